/*
 * Exercises the shared texture cache through its public calls: loading files and byte buffers,
 * keys and aliases, removal, background loads and pixel formats. Each fixture test writes its own
 * images to a temporary folder on the search path, then checks the answers by pointer, by key and
 * by pixels. The cache, the main-thread queue and the search paths are process-wide, so the
 * fixture resets or restores them around each test. Background answers reach a test only after it
 * waits for the loader and then drains the queue itself.
 */
#include "engine/resources/TextureCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Fixtures.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Image.h"
#include "engine/resources/SpriteFrame.h"

namespace mp {
namespace {

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::instance().addSearchPath(dir.path(), true);
        // The queue and the cache outlive a single test, so leftovers of an earlier one would show
        // up in this test's counts and lookups.
        MainThreadQueue::instance().clear();
        cache().removeAll();
        cache().setDefaultPixelFormat(PixelFormat::RGBA8888);
    }
    void TearDown() override {
        // The order matters: the loader first hands over what it still has, the drain then runs
        // those answers, and only after that is the cache emptied.
        waitForLoader();
        MainThreadQueue::instance().drain();
        cache().removeAll();
        // A test may leave another default behind, which would change the pixels of files loaded
        // by later tests.
        cache().setDefaultPixelFormat(PixelFormat::RGBA8888);
    }
    static TextureCache& cache() { return TextureCache::instance(); }

    std::vector<uint8_t> pngOf(int w, int h) { return encodePng(Image{w, h, test::patternPixels(w, h)}); }

    // Waits (bounded) for the loader thread to hand every request to the main-thread queue.
    // This waits on real work on another thread; nothing here depends on the frame clock.
    static void waitForLoader() {
        // Only an upper limit for a stuck loader. Running into it is not reported here; the checks
        // after the wait have to notice.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Relies on a load counting as pending until its queued answer has run. With 5 pending and
        // 3 queued, two are still with the loader and the loop goes on; at 5 and 5 it ends.
        while (cache().pendingAsyncLoads() > MainThreadQueue::instance().pending() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
    }

    test::TempDir dir;
    // Built before SetUp adds the folder, so the saved paths do not include it. Declared after
    // `dir`, it is destroyed first: the paths are restored before the folder is deleted.
    test::SearchPathGuard guard;
};

TEST_F(TextureCacheTest, FilesLoadOnceUnderTheirName) {
    // Width and height differ, so a mix-up of the two would show in the checks below.
    dir.write("Main/Banner/banner01.pvr.ccz", test::makePvrCcz(6, 4, test::patternPixels(6, 4)));
    dir.write("photo.png", pngOf(3, 5));

    Texture* banner = cache().addImage("Main/Banner/banner01.pvr.ccz");
    ASSERT_NE(banner, nullptr);
    // The key is the name as it was asked for, not the full path in the temporary folder.
    EXPECT_EQ(banner->key(), "Main/Banner/banner01.pvr.ccz");
    EXPECT_EQ(banner->pixelsWide(), 6);
    EXPECT_EQ(banner->pixelsHigh(), 4);
    EXPECT_EQ(banner->contentSize(), Size(6, 4));
    EXPECT_EQ(banner->rgba(), test::patternPixels(6, 4));
    EXPECT_FALSE(banner->isPlaceholder());

    Texture* photo = cache().addImage("photo.png");
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->contentSize(), Size(3, 5));

    // Loading again does not read the file again: the cached texture comes back even after
    // the file is gone.
    std::filesystem::remove(dir.file("photo.png"));
    EXPECT_EQ(cache().addImage("photo.png"), photo);
    EXPECT_EQ(cache().getTextureForKey("photo.png"), photo);
    // Two files, two entries: the repeated load of the photo added none.
    EXPECT_EQ(cache().count(), 2u);
}

TEST_F(TextureCacheTest, MissingOrBrokenFilesGiveNullAndOneLogLine) {
    // This file exists, so it gets past the search and fails in decoding, while the first case
    // fails in the search itself.
    dir.write("broken.pvr.ccz", std::string("CCZ!garbage"));
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {{"nowhere.pvr.ccz", "not found"}, {"broken.pvr.ccz", "CCZ"}};
    for (const Case& c : cases) {
        // A new capture for each file, so the count of one belongs to that file alone.
        test::LogCapture logs;
        EXPECT_EQ(cache().addImage(c.file), nullptr) << c.file;
        // Has to be an ASSERT: the messages below index the first line.
        ASSERT_EQ(logs.count(), 1u) << c.file;
        EXPECT_TRUE(logs.contains(c.file)) << logs.lines()[0];
        EXPECT_TRUE(logs.contains(c.reason)) << logs.lines()[0];
        EXPECT_EQ(cache().getTextureForKey(c.file), nullptr);
    }
    Texture* placeholder = cache().placeholder();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isPlaceholder());
    EXPECT_EQ(cache().placeholder(), placeholder);
    EXPECT_GT(placeholder->pixelsWide(), 0);
    // Clearly visible: both magenta and black are in it.
    const auto& px = placeholder->rgba();
    bool magenta = false, black = false;
    // Four bytes per pixel, red, green, blue, alpha; the alpha is left out of both tests.
    for (size_t i = 0; i < px.size(); i += 4) {
        magenta |= px[i] == 255 && px[i + 1] == 0 && px[i + 2] == 255;
        black |= px[i] == 0 && px[i + 1] == 0 && px[i + 2] == 0;
    }
    EXPECT_TRUE(magenta && black);
}

TEST_F(TextureCacheTest, DownloadedBytesAndAliasesShareTheCache) {
    std::vector<uint8_t> body = pngOf(4, 4);
    // Bytes have no file name, so the caller supplies the key.
    Texture* photo = cache().addImage(body, "p_42_1.png");
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->key(), "p_42_1.png");
    EXPECT_EQ(cache().getTextureForKey("p_42_1.png"), photo);

    test::LogCapture logs;
    // The start of a web page in place of an image, as a server may send with an error. It must
    // give null and leave no entry under the key.
    EXPECT_EQ(cache().addImage(std::vector<uint8_t>{'<', 'h', 't', 'm', 'l', '>'}, "p_42_2.png"), nullptr);
    EXPECT_EQ(logs.count(), 1u);
    EXPECT_EQ(cache().getTextureForKey("p_42_2.png"), nullptr);

    // A failed download shows the default photo under the photo's key.
    dir.write("userphoto_default.pvr.ccz", test::makePvrCcz(2, 2, test::patternPixels(2, 2)));
    Texture* fallback = cache().addImage("userphoto_default.pvr.ccz");
    cache().addTexture(fallback, "p_42_2.png");
    EXPECT_EQ(cache().getTextureForKey("p_42_2.png"), fallback);
    // Removing the alias leaves the original.
    cache().removeTextureForKey("p_42_2.png");
    EXPECT_EQ(cache().getTextureForKey("p_42_2.png"), nullptr);
    EXPECT_EQ(cache().getTextureForKey("userphoto_default.pvr.ccz"), fallback);
    // removeTexture drops every key of a texture.
    cache().addTexture(fallback, "p_7_1.png");
    cache().removeTexture(fallback);
    EXPECT_EQ(cache().getTextureForKey("p_7_1.png"), nullptr);
    EXPECT_EQ(cache().getTextureForKey("userphoto_default.pvr.ccz"), nullptr);
}

TEST_F(TextureCacheTest, RemovalWorksByKeyOrByFullPath) {
    dir.write("R-18/r-18.pvr.ccz", test::makePvrCcz(2, 2, test::patternPixels(2, 2)));
    ASSERT_NE(cache().addImage("R-18/r-18.pvr.ccz"), nullptr);
    std::string fullPath = FileUtils::instance().fullPathForFilename("R-18/r-18.pvr.ccz");
    // Makes sure the name resolved into this test's folder, so that the path removed next is that
    // of the file just loaded.
    ASSERT_EQ(fullPath, dir.file("R-18/r-18.pvr.ccz"));
    cache().removeTextureForKey(fullPath);
    EXPECT_EQ(cache().getTextureForKey("R-18/r-18.pvr.ccz"), nullptr);

    ASSERT_NE(cache().addImage("R-18/r-18.pvr.ccz"), nullptr);
    cache().removeTextureForKey("R-18/r-18.pvr.ccz");
    // Counting as well as looking up shows that no entry stays behind under another spelling.
    EXPECT_EQ(cache().count(), 0u);
    cache().removeTextureForKey("never-there");  // harmless
}

TEST_F(TextureCacheTest, UnusedMeansNothingButTheCacheHoldsIt) {
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) dir.write(name, pngOf(2, 2));
    Texture* a = cache().addImage("a.png");
    Texture* b = cache().addImage("b.png");
    Texture* c = cache().addImage("c.png");
    Texture* d = cache().addImage("d.png");
    ASSERT_TRUE(a && b && c && d);
    RefPtr<Texture> heldBySprite(a);
    // Holds `b` indirectly: the frame refers to the texture, and the test holds the frame.
    RefPtr<SpriteFrame> frame = SpriteFrame::create(b, Rect(0, 0, 1, 1), false, Vec2(), Size(1, 1));
    cache().addTexture(c, "alias-of-c");  // two keys, no user: still unused

    cache().removeUnusedTextures();
    EXPECT_EQ(cache().getTextureForKey("a.png"), a);
    EXPECT_EQ(cache().getTextureForKey("b.png"), b);
    EXPECT_EQ(cache().getTextureForKey("c.png"), nullptr);
    EXPECT_EQ(cache().getTextureForKey("alias-of-c"), nullptr);
    EXPECT_EQ(cache().getTextureForKey("d.png"), nullptr);

    // The texture outlives its removal from the cache while someone holds it.
    cache().removeAll();
    EXPECT_EQ(heldBySprite->pixelsWide(), 2);
    // `b` has no RefPtr of its own here; the frame alone has kept it alive.
    EXPECT_EQ(frame->texture(), b);
}

TEST_F(TextureCacheTest, AsyncLoadsAnswerOnTheMainThreadOnceEachEvenOnFailure) {
    dir.write("Popup.pvr.ccz", test::makePvrCcz(8, 8, test::patternPixels(8, 8)));
    dir.write("Rank.png", pngOf(4, 2));
    // Begins with the PNG signature but goes on as text, so only its first bytes look like an
    // image.
    dir.write("bad.png", std::string("\x89PNG\r\n\x1a\nnot really"));

    std::thread::id mainThread = std::this_thread::get_id();
    struct Answer {
        std::string file;
        Texture* texture;
        bool onMainThread;
    };
    // Needs no lock as long as the callbacks run inside drain() on the test's own thread, which
    // onMainThread checks.
    std::vector<Answer> answers;
    // Requests go out from the last name to the first, as the loading screen issues them.
    const char* files[] = {"bad.png", "missing.pvr.ccz", "Rank.png", "Popup.pvr.ccz", "Popup.pvr.ccz"};
    for (const char* file : files) {
        // `file` is captured by value because the callback runs after the loop variable is gone;
        // the locals taken by reference are still alive at the drain.
        cache().addImageAsync(file, [&, file](Texture* t) {
            answers.push_back({file, t, std::this_thread::get_id() == mainThread});
        });
    }
    EXPECT_TRUE(answers.empty()) << "answers wait for the main thread's queue";
    test::LogCapture logs;
    waitForLoader();
    MainThreadQueue::instance().drain();

    // An ASSERT, as the lines below index five answers.
    ASSERT_EQ(answers.size(), 5u);
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].file, files[i]) << "answers come in request order";
        EXPECT_TRUE(answers[i].onMainThread);
    }
    EXPECT_EQ(answers[0].texture, nullptr);
    EXPECT_EQ(answers[1].texture, nullptr);
    ASSERT_NE(answers[2].texture, nullptr);
    EXPECT_EQ(answers[2].texture->contentSize(), Size(4, 2));
    ASSERT_NE(answers[3].texture, nullptr);
    EXPECT_EQ(answers[3].texture, answers[4].texture) << "the same file is one texture";
    EXPECT_EQ(cache().getTextureForKey("Popup.pvr.ccz"), answers[3].texture);
    // The two are bad.png and missing.pvr.ccz; the repeated request for Popup.pvr.ccz adds no
    // line.
    EXPECT_EQ(logs.count(), 2u) << "one line per failed file";

    // Nothing more arrives later.
    MainThreadQueue::instance().drain();
    EXPECT_EQ(answers.size(), 5u);
}

TEST_F(TextureCacheTest, PixelFormatsKeepWhatThePhoneKeeps) {
    // The values tell the conversions apart: 0x09 becomes 0x11 by rounding but would be 0x00 if
    // its low four bits were cut off, and the alphas 0x40 and 0x00 both have to turn into 0xFF in
    // RGB888.
    Image image{2, 1, {0x12, 0x8F, 0xFF, 0x40, 0x00, 0x07, 0x09, 0x00}};
    std::vector<uint8_t> body = encodePng(image);
    struct Case {
        PixelFormat format;
        std::vector<uint8_t> expected;
    } cases[] = {
        {PixelFormat::RGBA8888, image.rgba},
        // Nearest of 16 levels, widened back: 0x12 -> 1 -> 0x11, 0x8F -> 8 -> 0x88, 0x07 -> 0, 0x09 -> 1.
        {PixelFormat::RGBA4444, {0x11, 0x88, 0xFF, 0x44, 0x00, 0x00, 0x11, 0x00}},
        {PixelFormat::RGB888, {0x12, 0x8F, 0xFF, 0xFF, 0x00, 0x07, 0x09, 0xFF}},
    };
    for (const Case& c : cases) {
        // One key per format, so that an entry from the turn before cannot answer for this one.
        std::string key = "photo-" + std::to_string(int(c.format));
        Texture* t = cache().addImage(body, key, c.format);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->pixelFormat(), c.format);
        EXPECT_EQ(t->rgba(), c.expected) << key;
    }
    // The default applies to files and bytes loaded afterwards.
    cache().setDefaultPixelFormat(PixelFormat::RGB888);
    dir.write("Login_Bg.png", body);
    Texture* bg = cache().addImage("Login_Bg.png");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->pixelFormat(), PixelFormat::RGB888);
    // The first pixel's alpha was 0x40 in the file, so 0xFF shows that the new default was
    // applied.
    EXPECT_EQ(bg->rgba()[3], 0xFF);
}

// Checks that pixel data is accepted only when it fits the size at four bytes per pixel, and that
// a refused change leaves the texture as it was. No cache is involved, so it runs without the
// fixture.
TEST(TextureTest, PixelChangesBumpTheGeneration) {
    RefPtr<Texture> t = Texture::create("k", 1, 1, {1, 2, 3, 4});
    ASSERT_TRUE(t);
    uint64_t before = t->generation();
    EXPECT_TRUE(t->setPixels(2, 1, {1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_NE(t->generation(), before);
    EXPECT_EQ(t->contentSize(), Size(2, 1));
    uint64_t after = t->generation();
    // 3 by 3 pixels need 36 bytes and only 3 are given, so the call is refused and neither size
    // nor generation may move.
    EXPECT_FALSE(t->setPixels(3, 3, {1, 2, 3}));
    EXPECT_EQ(t->generation(), after);
    EXPECT_EQ(t->pixelsWide(), 2);
    EXPECT_FALSE(Texture::create("bad", 2, 2, {1, 2, 3}));
}

}  // namespace
}  // namespace mp
