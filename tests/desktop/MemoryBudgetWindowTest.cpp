// In the window (SDL's dummy video driver, software drawing) a texture goes to the renderer as
// soon as the cache makes it and keeps no decoded pixels in process memory after that; drawing
// it uploads nothing again. Loads through the loader thread arrive the same way.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Image.h"
#include "engine/resources/TextureCache.h"
#include "engine/sdl/SdlWindow.h"
#include "tests/harness/common/SearchPathGuard.h"
#include "tests/harness/common/TempDir.h"

using namespace mp;

namespace desktoptest {
namespace {

std::vector<uint8_t> Picture(int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 37 % 256);
    return encodePng(Image{w, h, rgba});
}

class MemoryBudgetWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        Director::instance().reset();
        FileUtils::instance().addSearchPath(dir.path(), true);
        TextureCache::instance().removeAll();
        TextureCache::instance().setDefaultPixelFormat(PixelFormat::RGBA4444);
        std::string error;
        window = SdlWindow::open("test", &error);
        ASSERT_TRUE(window) << error;
        window->attach(Director::instance());
        scene = Scene::create();
        Director::instance().runWithScene(scene);
    }
    void TearDown() override {
        while (TextureCache::instance().pendingAsyncLoads() > 0) MainThreadQueue::instance().drain();
        Director::instance().reset();
        scene = nullptr;
        TextureCache::instance().removeAll();
        TextureCache::instance().setDefaultPixelFormat(PixelFormat::RGBA8888);
        window.reset();
    }
    const TextureUploads& uploads() { return window->renderer().textureUploads(); }

    test::SearchPathGuard paths;
    test::TempDir dir;
    std::unique_ptr<SdlWindow> window;
    RefPtr<Scene> scene;
};

TEST_F(MemoryBudgetWindowTest, ATextureIsUploadedWhenMadeAndKeepsNoPixelsAfterwards) {
    dir.write("Sheet.png", Picture(64, 32));
    Texture* texture = TextureCache::instance().addImage("Sheet.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(uploads().uploadCount(), 1u) << "uploaded as it was made";
    EXPECT_FALSE(texture->hasPixelsInMemory());
    EXPECT_EQ(TextureCache::instance().memoryBytes(), 0u);

    auto sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(288, 512);
    scene->addChild(sprite.get());
    Director::instance().step(1.0f / 60);
    Director::instance().step(1.0f / 60);
    EXPECT_EQ(uploads().uploadCount(), 1u) << "drawing reads nothing again";
}

TEST_F(MemoryBudgetWindowTest, LoadsThroughTheLoaderThreadArriveUploadedWithoutPixels) {
    for (int i = 0; i < 5; ++i) dir.write("Set" + std::to_string(i) + ".png", Picture(16 + i, 16));
    std::vector<Texture*> arrived;
    for (int i = 0; i < 5; ++i)
        TextureCache::instance().addImageAsync("Set" + std::to_string(i) + ".png",
                                               [&](Texture* t) { arrived.push_back(t); });
    // The loader runs at most a couple of textures ahead of the main thread: it goes on as
    // the main thread takes them.
    while (arrived.size() < 5) MainThreadQueue::instance().drain();
    for (Texture* texture : arrived) {
        ASSERT_NE(texture, nullptr);
        EXPECT_FALSE(texture->hasPixelsInMemory()) << texture->key();
    }
    EXPECT_EQ(uploads().uploadCount(), 5u);
    EXPECT_EQ(uploads().size(), 5u);
    EXPECT_EQ(TextureCache::instance().memoryBytes(), 0u);
    // What the driver holds for them: 4 bytes a pixel, although the cache's format is 16-bit.
    EXPECT_EQ(uploads().driverBytes(), size_t{(16 + 17 + 18 + 19 + 20) * 16 * 4});

    // A released texture's upload goes with it at the end of the next frame.
    TextureCache::instance().removeAll();
    Director::instance().step(1.0f / 60);
    EXPECT_EQ(uploads().size(), 0u);
    EXPECT_EQ(uploads().driverBytes(), 0u);
}

}  // namespace
}  // namespace desktoptest
