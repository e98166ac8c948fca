// On a window of another shape than the design, root-scene popups are placed in window points
// and carry the window factors as their scale.
#include "engine/nodes/Scale9Sprite.h"
#include "engine/resources/Texture.h"
#include "tests/popup/PopupFixture.h"

namespace popuptest {
namespace {

class WideWindowTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        if (HasFatalFailure()) return;
        mp::Director::instance().setWindowSize(mp::Size(720, 1024), mp::Size(720, 1024));
        ASSERT_TRUE(g_MainScene.init());  // starts over with the new window size
        screen = showScreen(GAME_MODE_LOBBY, GAME_MODE_LOBBY, "lobby");
        ASSERT_NE(screen, nullptr);
        screen->setTouchEnabled(true);
    }
};

TEST_F(WideWindowTest, BoardsToastsAndImagesCarryTheWindowFactors) {
    mp::Node* board = CNotify::openMsgPopup(10);
    ASSERT_NE(board, nullptr);
    Advance(0.3);
    EXPECT_EQ(board->getPosition(), mp::Vec2(360, 512));
    EXPECT_FLOAT_EQ(board->getScaleX(), 1.25f);
    EXPECT_FLOAT_EQ(board->getScaleY(), 1.0f);
    // A button on the board is pressed where it is drawn.
    bool confirmed = false;
    board->removeFromParent();
    board = CNotify::openMsgPopup(10, nullptr, nullptr, nullptr, [&] { confirmed = true; });
    Advance(0.3);
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Confirm_Off.pvr.ccz", board));
    EXPECT_TRUE(confirmed);

    CNotify::ViewToast("넓은 화면", 1.0f);
    mp::Node* toast = RootChildrenAt(CNotify::Z_TOAST).back();
    ASSERT_NE(dynamic_cast<mp::Scale9Sprite*>(toast), nullptr);
    EXPECT_EQ(toast->getPosition(), mp::Vec2(360, 192));
    EXPECT_FLOAT_EQ(toast->getScaleX(), 1.25f);

    mp::RefPtr<mp::Texture> picture =
        mp::Texture::create("wide.png", 576, 1024, std::vector<uint8_t>(4 * 576 * 1024, 90));
    CNotify::openNoticePopup(picture.get(), "", nullptr);
    Advance(0.6);
    mp::Node* dim = harness::findByTag(CNotify::TAG_NOTICE, &g_MainScene).at(0);
    mp::Node* image = dim->getChildren().at(0).get();
    EXPECT_EQ(image->getPosition(), mp::Vec2(360, 512));
    EXPECT_FLOAT_EQ(image->getScaleX(), 1.25f);
    EXPECT_EQ(harness::worldBox(image).size.width, 720) << "the notice covers the window";
    ASSERT_TRUE(harness::pressButton("popup_btn_close_off.pvr.ccz", dim));
}

}  // namespace
}  // namespace popuptest
