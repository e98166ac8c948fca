#pragma once
// Every screen is laid out in a 576 x 1024 portrait design space around the window centre.
// The ratios turn design units into window pixels.

constexpr float DESIGN_WIDTH = 576.0f;
constexpr float DESIGN_HEIGHT = 1024.0f;

extern float g_fDisplayRatio_Width;   // window width in pixels / 576
extern float g_fDisplayRatio_Height;  // window height in pixels / 1024

void ComputeDisplayRatios(float windowPixelsWide, float windowPixelsHigh);

// A raw touch in window pixels as design coordinates around the centre (x -288..288,
// y -512..512), as screens that read raw touches need it.
struct DesignPoint {
    float x, y;
};
DesignPoint TouchToDesign(float pixelX, float pixelY);
