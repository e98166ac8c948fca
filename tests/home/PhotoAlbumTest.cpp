// The photo album tab: chunks of 30 with their retry, pages, viewing one's own and another's
// photo (gold, the question, a liked photo, a failed download) and deleting.
#include <thread>

#include "app/popup/TabView.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/ScrollView.h"
#include "engine/resources/Image.h"
#include "engine/resources/TextureCache.h"
#include "net/http/WebServices.h"
#include "tests/home/HomeFixture.h"

namespace hometest {

namespace {

// Fixture for the photo album tests, which play the social server by hand: a test opens the album,
// reads the request bodies the client sent and delivers the answers itself.
class PhotoAlbumTest : public HomeTest {
protected:
    // Goes through the same callback as the tab buttons, with a null sender, so the tests start
    // from a freshly selected photo tab. Returns null if the home page did not open.
    CPhotoPage* openAlbum(const Profile& profile) {
        CPopupHomePage* page = open(profile);
        if (!page) return nullptr;
        page->tabs()->SelectCallback(nullptr, CPopupHomePage::TAB_PHOTO);
        return page->photoPage();
    }
    // A 2003 body: indices from `first` down, `count` of them, zeros after.
    static harness::Bytes Chunk(int first, int count) {
        harness::Body body;
        // An answer always carries 30 slots, however few are used: Chunk(6, 2) gives 6, 5 and then
        // 28 zeros, and Chunk(0, 0) is all zeros.
        for (int i = 0; i < 30; ++i) body.i32(i < count ? first - i : 0);
        return body;
    }
    // Puts a small picture into the texture cache under the album photo's name.
    static void cachePhoto(int64_t owner, int index) {
        // The picture is 8 by 8 with four bytes per pixel, encoded as PNG because the cache takes
        // encoded data here. The name must come from GetAlbumPhotoName, or the viewer would not
        // find the entry and would need a download.
        mp::Image image;
        image.width = 8;
        image.height = 8;
        image.rgba.assign(8 * 8 * 4, 200);
        const std::vector<uint8_t> png = mp::encodePng(image);
        ASSERT_NE(mp::TextureCache::instance().addImage(png, GetAlbumPhotoName(owner, index)), nullptr);
    }
};

}  // namespace

TEST_F(PhotoAlbumTest, ThirtyPhotosNeedTwoListRequestsAndThirtyOneShowAsTwoPages) {
    CPhotoPage* album = openAlbum(Profile{});
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_PHOTO_LIST));
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_PHOTO_LIST)[0], harness::Bytes(harness::Body().i64(kOtherId).i32(0)));
    // Indices 31 down to 2. All 30 slots are filled, so the client cannot tell yet whether the
    // list has ended and has to ask again.
    deliverAtOnce(social, FN_SC_ACK_PHOTO_LIST, Chunk(31, 30));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_PHOTO_LIST, 2));
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_PHOTO_LIST)[1], harness::Bytes(harness::Body().i64(kOtherId).i32(1)));
    // Items are built only when the list is complete, so a full first chunk leaves the page empty.
    EXPECT_TRUE(album->items().empty());
    // Index 1 followed by zeros. The first zero ends the list, giving 30 + 1 = 31 photos, of which
    // only the first page of 30 becomes items.
    deliverAtOnce(social, FN_SC_ACK_PHOTO_LIST, Chunk(1, 1));
    EXPECT_EQ(album->photos().size(), 31u);
    ASSERT_EQ(album->items().size(), 30u);
    EXPECT_EQ(album->items()[0]->index(), 31);
    album->scrollView()->setContentOffset(mp::Vec2(0, 0));
    album->onScroll();
    ASSERT_EQ(album->items().size(), 31u);
    EXPECT_EQ(album->items()[30]->index(), 1);
    // With every photo already shown, another scroll must not add an item twice.
    album->onScroll();
    EXPECT_EQ(album->items().size(), 31u);

    // Exactly 30: the second answer starts with 0.
    closeHome();
    album = openAlbum(Profile{});
    const size_t before = bodiesOf(social, FN_CS_REQ_PHOTO_LIST).size();
    deliverAtOnce(social, FN_SC_ACK_PHOTO_LIST, Chunk(30, 30));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_PHOTO_LIST, before + 1));
    deliverAtOnce(social, FN_SC_ACK_PHOTO_LIST, Chunk(0, 0));
    EXPECT_EQ(album->items().size(), 30u);
}

TEST_F(PhotoAlbumTest, AnUnansweredChunkIsAskedForAgainEveryThreeSeconds) {
    CPhotoPage* album = openAlbum(own());
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_PHOTO_LIST));
    // Just past the three second retry interval, with no answer delivered in between.
    stepSeconds(3.1);
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_PHOTO_LIST, 2));
    deliverAtOnce(social, FN_SC_ACK_PHOTO_LIST, Chunk(2, 2));
    ASSERT_EQ(album->items().size(), 2u);
    // Long enough for two more retries, so a timer still running after the answer would show up in
    // the count below.
    stepSeconds(7);
    // Viewing the own photo sends 1004, which comes after anything sent before it.
    album->CallBackViewPhoto(kOwnId, 2);
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_VIEW_PHOTO));
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_PHOTO_LIST).size(), 2u);
}

TEST_F(PhotoAlbumTest, OwnPhotosAreFreeAndAnotherPlayersNeedGoldAndTheQuestion) {
    // With no gold at all, the request below proves that an own photo is sent without a price
    // check or a question.
    g_STR_MyInfo.m_iUserCash = 0;
    CPhotoPage* album = openAlbum(own());
    deliverAtOnce(social, FN_SC_ACK_PHOTO_LIST, Chunk(3, 1));
    ASSERT_TRUE(harness::pressButton("hompy_photo_frame.pvr.ccz"));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_VIEW_PHOTO));
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_VIEW_PHOTO)[0], harness::Bytes(harness::Body().i64(kOwnId).i32(3)));
    (void)album;
    closeHome();

    openAlbum(Profile{});
    deliverAtOnce(social, FN_SC_ACK_PHOTO_LIST, Chunk(5, 1));
    ASSERT_TRUE(harness::pressButton("hompy_photo_frame.pvr.ccz"));
    stepSeconds(0.2);
    EXPECT_NE(harness::findLabel("황금이 부족합니다.\n황금을 구입하러 가시겠습니까?"), nullptr);
    ASSERT_TRUE(harness::pressButton("Popup_Btn_No_Off.pvr.ccz"));
    stepSeconds(0.3);
    // The one request is still that of the own photo above, as the recorded bodies outlive
    // closeHome. Declining the purchase must send nothing.
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_VIEW_PHOTO).size(), 1u);
    // The popup has to give the touch back, since the same frame is pressed again next.
    EXPECT_TRUE(lobby()->homePage()->contentTouch());

    // Exactly the price named in the question, so this is the lowest amount that gets past the
    // gold check.
    g_STR_MyInfo.m_iUserCash = 1;
    ASSERT_TRUE(harness::pressButton("hompy_photo_frame.pvr.ccz"));
    stepSeconds(0.2);
    EXPECT_NE(harness::findLabel("사진을 확대하여 보시겠습니까?\n(황금 1개 소모)"), nullptr);
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Yes_Off.pvr.ccz"));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_VIEW_PHOTO, 2));
    // The id in the body is kOwnId although the album belongs to kOtherId, so it names the player
    // who is looking and not the album's owner.
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_VIEW_PHOTO)[1], harness::Bytes(harness::Body().i64(kOwnId).i32(5)));
}

TEST_F(PhotoAlbumTest, ALikedPhotoOpensWithItsLikeButtonDisabledAndALikeIsSentOnce) {
    openAlbum(own());
    deliverAtOnce(social, FN_SC_ACK_PHOTO_LIST, Chunk(4, 2));
    // With both pictures cached, the viewer can open as soon as the answer is delivered, without
    // waiting for a download.
    cachePhoto(kOwnId, 4);
    cachePhoto(kOwnId, 3);
    CPopupHomePage* page = lobby()->homePage();
    ASSERT_TRUE(harness::pressItem(page->photoPage()->items()[0]));
    // The answer holds the result, whether the player already likes the photo, and the number of
    // likes: here success, liked, 6.
    deliverAtOnce(social, FN_SC_ACK_VIEW_PHOTO, harness::Body().i32(1).i32(1).i32(6));
    ASSERT_NE(page->photoViewer(), nullptr);
    EXPECT_NE(harness::findLabel("6명 좋아요!", page->photoViewer()), nullptr);
    EXPECT_FALSE(harness::findButtons("photoview_favorite_off.pvr.ccz", page->photoViewer())[0]->isEnabled());
    ASSERT_TRUE(harness::pressButton("photoview_close_off.pvr.ccz"));
    EXPECT_EQ(page->photoViewer(), nullptr);

    ASSERT_TRUE(harness::pressItem(page->photoPage()->items()[1]));
    deliverAtOnce(social, FN_SC_ACK_VIEW_PHOTO, harness::Body().i32(1).i32(0).i32(2));
    ASSERT_NE(page->photoViewer(), nullptr);
    ASSERT_TRUE(harness::pressButton("photoview_favorite_off.pvr.ccz"));
    // The answer said 2 likes, and the label goes to 3 on the press itself, without an answer to
    // the like being delivered.
    EXPECT_NE(harness::findLabel("3명 좋아요!", page->photoViewer()), nullptr);
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_LIKE_PHOTO));
    // The 3 here is the photo's index, as items()[1] of Chunk(4, 2) is photo 3. It only happens to
    // equal the new like count.
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_LIKE_PHOTO)[0],
              harness::Bytes(harness::Body().i64(kOwnId).i64(kOwnId).i32(3)));
    EXPECT_FALSE(harness::findButtons("photoview_favorite_off.pvr.ccz", page->photoViewer())[0]->isEnabled());
    // Result 0 shows nothing and gives the touch back.
    lobby()->onKeyReleased(mp::KeyCode::Back);
    ASSERT_TRUE(harness::pressItem(page->photoPage()->items()[1]));
    deliverAtOnce(social, FN_SC_ACK_VIEW_PHOTO, harness::Body().i32(0).i32(0).i32(0));
    EXPECT_EQ(page->photoViewer(), nullptr);
    EXPECT_TRUE(page->contentTouch());
}

TEST_F(PhotoAlbumTest, APhotoThatCannotBeDownloadedShowsTheRetryToast) {
    // The loopback web server has no such photo.
    openAlbum(own());
    deliverAtOnce(social, FN_SC_ACK_PHOTO_LIST, Chunk(8, 1));
    CPopupHomePage* page = lobby()->homePage();
    ASSERT_TRUE(harness::pressItem(page->photoPage()->items()[0]));
    deliverAtOnce(social, FN_SC_ACK_VIEW_PHOTO, harness::Body().i32(1).i32(0).i32(0));
    bool toast = false;
    // The download runs in real time, so the loop steps the game and sleeps between checks. It
    // gives up after 1000 rounds, at least ten seconds, and leaves at the first sight of the
    // toast.
    for (int i = 0; i < 1000 && !toast; ++i) {
        step();
        toast = toastShown(CPhotoPage::TOAST_TRY_LATER);
        if (!toast) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(toast);
    EXPECT_EQ(page->photoViewer(), nullptr);
}

TEST_F(PhotoAlbumTest, DeleteModeSendsTheDeletionAndReloads) {
    CPhotoPage* album = openAlbum(own());
    deliverAtOnce(social, FN_SC_ACK_PHOTO_LIST, Chunk(6, 2));
    ASSERT_TRUE(harness::pressButton("hompy_btn_del_off.pvr.ccz"));
    ASSERT_TRUE(album->deleteMode());
    EXPECT_FALSE(shown(harness::findButtons("hompy_btn_upload_off.pvr.ccz", album)[0]));
    // Counted before the deletion, so that the reload is recognised as one request more than this.
    const size_t asked = bodiesOf(social, FN_CS_REQ_PHOTO_LIST).size();
    ASSERT_TRUE(harness::pressItem(album->items()[1]->deleteButton()));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_DELETE_PHOTO));
    // Chunk(6, 2) lists 6 and 5, so the second item must delete photo 5.
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_DELETE_PHOTO)[0], harness::Bytes(harness::Body().i64(kOwnId).i32(5)));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_PHOTO_LIST, asked + 1));
    ASSERT_TRUE(harness::pressButton("hompy_btn_complete_off.pvr.ccz"));
    EXPECT_FALSE(album->deleteMode());
    // Another player's album has no upload or delete.
    closeHome();
    album = openAlbum(Profile{});
    // The buttons still exist in another player's album and are merely hidden, which is why the
    // test looks them up and checks their visibility.
    EXPECT_FALSE(shown(harness::findButtons("hompy_btn_upload_off.pvr.ccz", album)[0]));
    EXPECT_FALSE(shown(harness::findButtons("hompy_btn_del_off.pvr.ccz", album)[0]));
}

}  // namespace hometest
