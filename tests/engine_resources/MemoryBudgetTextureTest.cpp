// What a texture keeps in memory: its pixels in the format it was loaded in (two bytes a pixel
// at RGBA4444), nothing once they are released when they can be decoded again, and the same
// pixels whenever something reads them back.
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Image.h"
#include "engine/resources/MemoryReport.h"
#include "engine/resources/Texture.h"
#include "engine/resources/TextureCache.h"

namespace mp {
namespace {

// The texture cache and the main-thread queue are process-wide, so each test starts with both
// emptied and leaves the cache empty with its usual settings. Otherwise textures or a changed
// pixel format would carry over into the next test.
class MemoryBudgetTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::instance().addSearchPath(dir.path(), true);
        MainThreadQueue::instance().clear();
        cache().removeAll();
        // The byte counts below rely on this default of two bytes a pixel.
        cache().setDefaultPixelFormat(PixelFormat::RGBA4444);
    }
    void TearDown() override {
        while (cache().pendingAsyncLoads() > 0) MainThreadQueue::instance().drain();
        // Comes after the pending loads have been drained, since a load finishing later could put
        // its texture back into the emptied cache.
        cache().removeAll();
        cache().setDefaultPixelFormat(PixelFormat::RGBA8888);
        cache().setKeepPixels(false);
    }
    static TextureCache& cache() { return TextureCache::instance(); }

    test::SearchPathGuard paths;
    test::TempDir dir;
};

TEST_F(MemoryBudgetTextureTest, EachFormatKeepsItsOwnBytesAPixelAndReadsBackAsTheQuantizedPicture) {
    const struct {
        PixelFormat format;
        size_t bytes;
    } cases[] = {{PixelFormat::RGBA8888, 4}, {PixelFormat::RGBA4444, 2}, {PixelFormat::RGB888, 3}};
    for (const auto& c : cases) {
        // 7 x 5 is 35 pixels, so the three formats should take 140, 70 and 105 bytes.
        std::vector<uint8_t> expected = test::patternPixels(7, 5);
        RefPtr<Texture> texture = Texture::create("t", 7, 5, expected, false, c.format);
        ASSERT_TRUE(texture);
        // Quantizes in place, and only after the texture was made from the full-precision pixels,
        // so the texture has to do its own reduction to match.
        quantizePixels(expected, c.format);
        EXPECT_EQ(texture->memoryBytes(), 7u * 5u * c.bytes) << static_cast<int>(c.format);
        EXPECT_EQ(texture->rgba(), expected) << static_cast<int>(c.format);
        EXPECT_EQ(texture->packedPixels(), packPixels(expected, c.format)) << "packing a quantized picture is lossless";
    }
}

TEST_F(MemoryBudgetTextureTest, AFileTextureFreesItsPixelsAndDecodesTheSameOnesAgainOnDemand) {
    dir.write("Sheet.pvr.ccz", test::makePvrCcz(16, 8, test::patternPixels(16, 8)));
    Texture* texture = cache().addImage("Sheet.pvr.ccz");
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->hasPixelsInMemory()) << "nothing reads them headless";
    EXPECT_EQ(texture->memoryBytes(), 0u);
    EXPECT_EQ(cache().memoryBytes(), 0u);
    // The size must outlive the pixels, since layout still needs it.
    EXPECT_EQ(texture->pixelsWide(), 16);

    std::vector<uint8_t> expected = test::patternPixels(16, 8);
    quantizePixels(expected, PixelFormat::RGBA4444);
    EXPECT_EQ(texture->rgba(), expected) << "a screenshot decodes them again";
    EXPECT_FALSE(texture->hasPixelsInMemory()) << "and does not keep them";

    // The bookkeeping: kept pixels are counted once however many keys hold the texture.
    cache().removeAll();
    // The cache was emptied first because a cached file is handed back as it is, with its pixels
    // already released. The old texture pointer must not be used after that, so it is fetched
    // again below.
    cache().setKeepPixels(true);
    texture = cache().addImage("Sheet.pvr.ccz");
    cache().addTexture(texture, "another key");
    EXPECT_TRUE(texture->hasPixelsInMemory());
    // 256 bytes for the one texture, not 512 for its two keys.
    EXPECT_EQ(cache().memoryBytes(), 16u * 8u * 2u);
    // 256 bytes are reported as 1 KB, so the figure is rounded up; a small texture does not vanish
    // from the report as 0.
    EXPECT_EQ(sampleMemory().textureKb, 1u);
}

TEST_F(MemoryBudgetTextureTest, AsyncLoadsHandBackOnlyTheSizeWhenNothingReadsThePixels) {
    dir.write("A.pvr.ccz", test::makePvrCcz(32, 32, test::patternPixels(32, 32)));
    dir.write("B.png", encodePng(Image{4, 2, test::patternPixels(4, 2)}));
    // Filled by callbacks that run while the queue is drained on this thread, so no lock is
    // needed. The checks by index expect answers in the order of the requests.
    std::vector<Texture*> answers;
    for (const char* file : {"A.pvr.ccz", "B.png", "A.pvr.ccz"})
        cache().addImageAsync(file, [&](Texture* t) { answers.push_back(t); });
    while (answers.size() < 3) MainThreadQueue::instance().drain();
    ASSERT_NE(answers[0], nullptr);
    ASSERT_NE(answers[1], nullptr);
    // The same file asked for twice gives one shared texture, which is why the cache counts 2 and
    // not 3.
    EXPECT_EQ(answers[2], answers[0]);
    EXPECT_EQ(answers[0]->pixelsWide(), 32);
    EXPECT_EQ(answers[1]->pixelsHigh(), 2);
    EXPECT_EQ(cache().count(), 2u);
    EXPECT_EQ(cache().memoryBytes(), 0u);
    std::vector<uint8_t> expected = test::patternPixels(4, 2);
    quantizePixels(expected, PixelFormat::RGBA4444);
    // Only the size came back from the load, so this read has to decode the file again, and the
    // result is quantized to the default format.
    EXPECT_EQ(answers[1]->rgba(), expected);
}

TEST_F(MemoryBudgetTextureTest, PixelsWithNothingToDecodeThemFromAreKept) {
    // Made from pixels (nothing to decode again), or set by hand afterwards.
    RefPtr<Texture> made = Texture::create("made", 4, 4, test::patternPixels(4, 4), false, PixelFormat::RGBA4444);
    // A refusal must leave the pixels in place, as they are the only copy.
    EXPECT_FALSE(made->releasePixels());
    EXPECT_TRUE(made->hasPixelsInMemory());

    dir.write("C.pvr.ccz", test::makePvrCcz(8, 8, test::patternPixels(8, 8)));
    Texture* texture = cache().addImage("C.pvr.ccz");
    // New pixels, here with a new size too, cut the tie to the file: decoding it again would bring
    // back the old 8 x 8 picture.
    ASSERT_TRUE(texture->setPixels(2, 2, test::patternPixels(2, 2)));
    EXPECT_FALSE(texture->releasePixels()) << "the file no longer holds these pixels";
    EXPECT_EQ(texture->memoryBytes(), 2u * 2u * 2u);

    // Encoded bytes stand in for their pixels only when they are the smaller.
    const std::vector<uint8_t> small = encodePng(Image{64, 64, std::vector<uint8_t>(64 * 64 * 4, 200)});
    // One flat colour compresses to far less than its 64 * 64 * 2 = 8192 bytes in RGBA4444, so the
    // PNG is kept and the pixels are dropped.
    Texture* flat = cache().addImage(small, "flat");
    EXPECT_FALSE(flat->hasPixelsInMemory());
    std::vector<uint8_t> noisy(8 * 8 * 4);
    // Since 7919 % 251 is 138, the bytes run 0, 138, 25 and so on, repeating only after 251 steps.
    // That gives PNG almost nothing to compress in these 256 bytes.
    for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = static_cast<uint8_t>(i * 7919 % 251);
    Texture* busy = cache().addImage(encodePng(Image{8, 8, noisy}), "busy");
    EXPECT_TRUE(busy->hasPixelsInMemory()) << "a PNG larger than its 128 pixel bytes";
}

TEST_F(MemoryBudgetTextureTest, AFileChangedOnDiskIsNotShownAtTheWrongSize) {
    dir.write("D.pvr.ccz", test::makePvrCcz(8, 8, test::patternPixels(8, 8)));
    Texture* texture = cache().addImage("D.pvr.ccz");
    // The texture already released its 8 x 8 pixels, so the next read goes to this 4 x 4 file. The
    // answer must be empty pixels and a log line, because callers size their work by the width and
    // height they were given at load.
    dir.write("D.pvr.ccz", test::makePvrCcz(4, 4, test::patternPixels(4, 4)));
    test::LogCapture logs;
    EXPECT_TRUE(texture->rgba().empty());
    EXPECT_TRUE(logs.contains("cannot decode \"D.pvr.ccz\" again"));
}

// The benchmark's line: the window's figures add the driver's part and the rest, never a
// negative rest when the driver's estimate exceeds what is resident.
TEST(MemoryBudgetLine, HeadlessAndWindowLines) {
    // The sample's fields are resident, peak, texture count, texture KB and driver KB, as the
    // expected lines show. With driver KB at 0 the last two figures are left out. Otherwise own_kb
    // is resident less driver: 9000 - 6000 = 3000, while 5000 - 6000 is held at 0.
    struct Case {
        MemorySample sample;
        const char* line;
    } cases[] = {
        {{2048, 4096, 12, 300, 0}, "memory screen=lobby rss_kb=2048 peak_kb=4096 textures=12 texture_kb=300"},
        {{9000, 9500, 12, 0, 6000},
         "memory screen=lobby rss_kb=9000 peak_kb=9500 textures=12 texture_kb=0 driver_kb=6000 own_kb=3000"},
        {{5000, 5000, 1, 0, 6000},
         "memory screen=lobby rss_kb=5000 peak_kb=5000 textures=1 texture_kb=0 driver_kb=6000 own_kb=0"},
    };
    for (const Case& c : cases) EXPECT_EQ(memoryLine("lobby", c.sample), c.line);
}

}  // namespace
}  // namespace mp
