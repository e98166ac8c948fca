// Pictures asked of the shell: numbered handles, one answer each, stale and unknown answers
// dropped, a page's requests gone with the page.
#include "app/shell/PictureRequest.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/harness/common/LogCapture.h"

namespace {

// The page's address identifies its requests. The destructor forgets them, because the callback
// holds this pointer and must not run once the page is gone.
struct Page {
    ~Page() { ForgetPictureRequests(this); }
    int ask() {
        return RequestPicture(this, [this](const std::vector<uint8_t>& picture) { received.push_back(picture); });
    }
    std::vector<std::vector<uint8_t>> received;
};

TEST(PictureRequestTest, TwoPagesGetTheirOwnPictureOnce) {
    Page album, profile;
    const int a = album.ask();
    const int p = profile.ask();
    EXPECT_NE(a, 0);
    EXPECT_NE(p, 0);
    EXPECT_NE(a, p);
    // Answered in the reverse order of asking, so the picture can only reach the right page
    // through its handle.
    EXPECT_TRUE(DeliverPicture(p, {1, 2, 3}));
    EXPECT_TRUE(DeliverPicture(a, {4}));
    EXPECT_EQ(profile.received, (std::vector<std::vector<uint8_t>>{{1, 2, 3}}));
    EXPECT_EQ(album.received, (std::vector<std::vector<uint8_t>>{{4}}));

    // Capturing starts after the two good deliveries, so the two lines counted below belong to the
    // dropped answers.
    mp::test::LogCapture log;
    EXPECT_FALSE(DeliverPicture(a, {5})) << "a second answer";
    EXPECT_FALSE(DeliverPicture(0, {5})) << "an unknown handle";
    EXPECT_EQ(album.received.size(), 1u);
    EXPECT_EQ(log.linesStartingWith("picture for request").size(), 2u);
}

TEST(PictureRequestTest, ANewRequestMakesTheEarlierOneStale) {
    Page page;
    const int first = page.ask();
    const int second = page.ask();
    // A page has one open request at a time: the second replaces the first, whose handle then no
    // longer delivers.
    EXPECT_EQ(PendingPictureRequests(), 1u);
    EXPECT_FALSE(DeliverPicture(first, {1}));
    EXPECT_TRUE(page.received.empty());
    EXPECT_TRUE(DeliverPicture(second, {2}));
    EXPECT_EQ(page.received.size(), 1u);
}

TEST(PictureRequestTest, AnswerAfterThePageIsGoneIsDropped) {
    int handle = 0;
    {
        Page page;
        // The handle outlives the page, as it would in the shell when a picture arrives late.
        handle = page.ask();
    }
    EXPECT_EQ(PendingPictureRequests(), 0u);
    EXPECT_FALSE(DeliverPicture(handle, {1}));
}

TEST(PictureRequestTest, ARefusedPictureForgetsTheRequest) {
    Page page;
    const int handle = page.ask();
    // The limit itself is still allowed; one byte more is too large.
    EXPECT_FALSE(PictureTooLarge(kMaxPictureBytes));
    EXPECT_TRUE(PictureTooLarge(kMaxPictureBytes + 1));
    mp::test::LogCapture log;
    // Refusing closes the request, so a later answer with the same handle finds nothing to deliver
    // to.
    RefusePicture(handle, kMaxPictureBytes + 1);
    EXPECT_TRUE(log.contains("refused"));
    EXPECT_FALSE(DeliverPicture(handle, {1}));
    EXPECT_TRUE(page.received.empty());
}

}  // namespace
