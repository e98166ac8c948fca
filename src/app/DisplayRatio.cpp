/*
 * Keeps the window-to-design ratios, which stay at 1 until computed, and uses them to convert
 * touches.
 */
#include "app/DisplayRatio.h"

#include "engine/core/Director.h"

float g_fDisplayRatio_Width = 1.0f;
float g_fDisplayRatio_Height = 1.0f;

void ComputeDisplayRatios(float windowPixelsWide, float windowPixelsHigh) {
    const mp::Vec2 ratio = mp::Director::designScale(mp::Size(windowPixelsWide, windowPixelsHigh));
    g_fDisplayRatio_Width = ratio.x;
    g_fDisplayRatio_Height = ratio.y;
}

DesignPoint TouchToDesign(float pixelX, float pixelY) {
    const mp::Size design = mp::Director::kDesignSize;
    // With a width ratio of 2, pixel 864 becomes 864 / 2 - 288 = 144.
    return {pixelX / g_fDisplayRatio_Width - design.width / 2, pixelY / g_fDisplayRatio_Height - design.height / 2};
}
