// The player photo of the item rows against the loopback web server: an answer that comes
// after the row or its photo went away changes nothing.
#include "items/ItemWidgets.h"

#include <gtest/gtest.h>

#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/Image.h"
#include "engine/resources/TextureCache.h"
#include "net/http/NetUtil.h"
#include "net/http/WebServices.h"
#include "tests/harness/http/HttpTestServer.h"

namespace {

using namespace std::chrono_literals;

// Checks that a player photo arriving late neither crashes nor changes a row whose sprite or whole
// row has gone. SetUp points the profile URL at a local web server that holds its answer back; the
// test requests the photo, removes a node while the request is open, and then calls answer to
// release it. The director, texture cache and URL are shared by the process, so both SetUp and
// TearDown reset them.
class ItemWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mp::Director::instance().reset();
        mp::TextureCache::instance().removeAll();
        scene = mp::Scene::create();
        mp::Director::instance().runWithScene(scene);
        mp::Director::instance().step(0);
        savedProfileUrl = g_strURLGetProfile;
        g_strURLGetProfile = web.baseUrl() + IMAGE_PATH_PROFILE;
        // 4 by 2 pixels at 4 bytes each, so 32 bytes, all of value 200.
        mp::Image image{4, 2, std::vector<uint8_t>(4 * 2 * 4, 200)};
        const std::vector<uint8_t> png = mp::encodePng(image);
        web.serve(path(), std::string(png.begin(), png.end()), "image/png");
        web.hold(path());
    }
    void TearDown() override {
        // Requests are cancelled first, then work already queued for the main thread is drained,
        // all while the scene still exists.
        NetUtil::CancelAllRequest();
        mp::MainThreadQueue::instance().drain();
        g_strURLGetProfile = savedProfileUrl;
        scene = nullptr;
        mp::Director::instance().reset();
        mp::TextureCache::instance().removeAll();
    }
    static std::string path() { return std::string(IMAGE_PATH_PROFILE) + GetProfilePhotoName(kUserId, 1); }
    // Lets the held answer go and waits until it has been taken (its image cached).
    bool answer() {
        web.release(path());
        const std::string key = GetProfilePhotoName(kUserId, 1);
        const auto until = std::chrono::steady_clock::now() + 10s;
        // The photo name is also the cache key, so a texture under it shows that the answer was
        // processed. Stepping the director lets main-thread work run; after 10 seconds the wait
        // gives up.
        while (!mp::TextureCache::instance().getTextureForKey(key)) {
            if (std::chrono::steady_clock::now() > until) return false;
            mp::Director::instance().step(0);
        }
        mp::Director::instance().step(0);
        return true;
    }

    static constexpr int64_t kUserId = 4242;
    harness::HttpTestServer web;
    mp::RefPtr<mp::Scene> scene;
    std::string savedProfileUrl;
};

TEST_F(ItemWidgetsTest, APhotoArrivingAfterItsSpriteOrItsRowWentAwayChangesNothing) {
    struct Case {
        const char* name;
        bool rowLeaves;  // else only the sprite goes, the row stays on screen
    };
    for (const Case& c : {Case{"the sprite removed", false}, Case{"the row removed", true}}) {
        SCOPED_TRACE(c.name);
        // Both cases use the same user and key. A texture left from the first would end the wait
        // in answer at once, before the second photo had arrived.
        mp::TextureCache::instance().removeAll();
        auto row = mp::Node::create();
        scene->addChild(row.get());
        // Weak, so that the test does not keep the sprite alive. Once the inner block ends, the
        // row's child list is what holds it.
        mp::WeakRef<mp::Sprite> photo;
        {
            auto sprite = mp::Sprite::create();
            row->addChild(sprite.get());
            photo = sprite.get();
            items::ShowPlayerPhoto(sprite.get(), kUserId, 50, row.get());
        }
        ASSERT_TRUE(web.waitForRequests(path(), 1, 10s));
        mp::Texture* shown = photo->getTexture();
        if (c.rowLeaves) {
            // The local row reference keeps the row, and with it the sprite, alive off screen, so
            // the texture can still be compared afterwards.
            row->removeFromParent();
        } else {
            photo->removeFromParent();
            EXPECT_FALSE(photo.alive());
        }
        ASSERT_TRUE(answer());
        if (c.rowLeaves) {
            ASSERT_TRUE(photo.alive()) << "the row holds its sprite";
            EXPECT_EQ(photo->getTexture(), shown) << "the default picture stays";
        }
        // answer released the path, so it is held again for the next case.
        web.hold(path());
    }
}

}  // namespace
