#pragma once
// Drawing real pictures in tests: a fresh director whose window is `points` in size, drawing
// into an off-screen canvas of `pixels`, and a running scene to add nodes to.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/sdl/OffscreenCanvas.h"

namespace mp {
void PrintTo(const Color4B& c, std::ostream* os);
}

namespace desktoptest {

// Channels within `tolerance` of each other (linear filtering and blending round).
::testing::AssertionResult colorNear(mp::Color4B actual, mp::Color4B expected, int tolerance = 6);

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Builds the director and canvas; tests that want other sizes call it again.
    void open(mp::Size points, int pixelsWide, int pixelsHigh);
    // One frame step, drawn into the canvas.
    void drawFrame();
    mp::Color4B at(int x, int y) const { return canvas->pixel(x, y); }

    std::unique_ptr<mp::OffscreenCanvas> canvas;
    mp::RefPtr<mp::Scene> scene;
};

}  // namespace desktoptest
