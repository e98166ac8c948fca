#include "app/DisplayRatio.h"

float g_fDisplayRatio_Width = 1.0f;
float g_fDisplayRatio_Height = 1.0f;

void ComputeDisplayRatios(float windowPixelsWide, float windowPixelsHigh) {
    g_fDisplayRatio_Width = windowPixelsWide / DESIGN_WIDTH;
    g_fDisplayRatio_Height = windowPixelsHigh / DESIGN_HEIGHT;
}

DesignPoint TouchToDesign(float pixelX, float pixelY) {
    return {pixelX / g_fDisplayRatio_Width - DESIGN_WIDTH / 2, pixelY / g_fDisplayRatio_Height - DESIGN_HEIGHT / 2};
}
