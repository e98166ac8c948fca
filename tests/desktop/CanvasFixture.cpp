/*
 * Gives each test a director, an off-screen canvas and a running scene, so that it can draw a
 * frame and read back pixels. SetUp() opens a 64 x 64 canvas, and a further open() replaces
 * director state, canvas and scene. The director is handed a pointer to the canvas's renderer, so
 * it is reset before the canvas is destroyed, both in open() and in TearDown().
 */
#include "CanvasFixture.h"

#include <cstdlib>

#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

namespace mp {
// GoogleTest finds this by argument-dependent lookup, so it must stay in the colour's own
// namespace.
void PrintTo(const Color4B& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace mp

namespace desktoptest {

::testing::AssertionResult colorNear(mp::Color4B actual, mp::Color4B expected, int tolerance) {
    // Differences are signed ints: with tolerance 6, 249 against 255 passes and 248 does not.
    const int d[4] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b, actual.a - expected.a};
    for (int v : d) {
        if (std::abs(v) > tolerance) {
            return ::testing::AssertionFailure()
                   << "got " << ::testing::PrintToString(actual) << ", expected " << ::testing::PrintToString(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

void CanvasTest::SetUp() { open(mp::Size(64, 64), 64, 64); }

void CanvasTest::open(mp::Size points, int pixelsWide, int pixelsHigh) {
    mp::Director& director = mp::Director::instance();
    director.reset();
    canvas.reset();
    std::string error;
    canvas = mp::OffscreenCanvas::create(pixelsWide, pixelsHigh, &error);
    ASSERT_TRUE(canvas) << error;
    canvas->renderer().setClearColor(mp::Color4B{0, 0, 0, 255});
    director.setWindowSize(points, mp::Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)));
    director.setRenderer(&canvas->renderer());
    scene = mp::Scene::create();
    director.runWithScene(scene);
}

void CanvasTest::drawFrame() { mp::Director::instance().step(1.0f / 60); }

void CanvasTest::TearDown() {
    mp::Director::instance().reset();
    scene = nullptr;
    canvas.reset();
    // The caches are shared by the whole process; emptying them keeps one test's images out of the
    // next.
    mp::SpriteFrameCache::instance().removeAll();
    mp::TextureCache::instance().removeAll();
}

}  // namespace desktoptest
