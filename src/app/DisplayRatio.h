#pragma once
// Every screen is laid out in the 576 x 1024 portrait design space (mp::Director::kDesignSize)
// around the window centre. The ratios turn design units into window pixels.

extern float g_fDisplayRatio_Width;   // window width in pixels / 576
extern float g_fDisplayRatio_Height;  // window height in pixels / 1024

void ComputeDisplayRatios(float windowPixelsWide, float windowPixelsHigh);

// A raw touch in window pixels as design coordinates around the centre (x -288..288,
// y -512..512), as screens that read raw touches need it.
struct DesignPoint {
    float x, y;
};
DesignPoint TouchToDesign(float pixelX, float pixelY);
