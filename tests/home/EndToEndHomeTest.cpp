// The home page end to end: the demo account's client visits another player's page (like,
// favourite, report, a normal and a secret message), edits its own profile, uploads a photo
// through the desktop bridge's picture, which another player views for 1 gold, deletes it, and
// deletes a message from its own wall. A third player reads the notice instead of the secret.
#include <filesystem>
#include <fstream>

#include "account/PopupSelect.h"
#include "app/popup/TabView.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/MenuItem.h"
#include "engine/resources/Image.h"
#include "home/BoardPage.h"
#include "home/PhotoPage.h"
#include "home/PopupEdit.h"
#include "home/PopupHomePage.h"
#include "lobby/Heart.h"
#include "lobby/LobbyScreens.h"
#include "lobby/MainMenu.h"
#include "net/MessageCatalogue.h"
#include "server/KoreanText.h"
#include "server/SocialHome.h"
#include "server/SqliteStatement.h"
#include "table/GamePlay.h"
#include "tests/lobby/LobbyEndToEndFixture.h"
#include "tests/server/WireClient.h"

namespace hometest {
namespace {

using servertest::WireClient;
using namespace std::chrono_literals;

class EndToEndHome : public lobbytest::LobbyEndToEndTest {
protected:
    void SetUp() override {
        lobbytest::LobbyEndToEndTest::SetUp();
        InstallTableScreens();
        m_strPhotoUrl = g_strURLGetPhoto;
        g_strURLGetPhoto = "http://127.0.0.1:" + std::to_string(server->ports().http) + IMAGE_PATH_PHOTO;
    }
    void TearDown() override {
        g_strURLGetPhoto = m_strPhotoUrl;
        lobbytest::LobbyEndToEndTest::TearDown();
    }
    // What `sql` counts; -1 without a row.
    int64_t count(const std::string& sql) { return scalar(sql, std::nullopt, -1); }
    int32_t gold(int64_t userId) { return server->accounts().findById(userId)->gold; }
    // A wire client logged in as `email` with its social connection speaking for it.
    struct Other {
        int64_t id = 0;
        WireClient game;
        WireClient social;
    };
    void logIn(Other& other, const std::string& email, int64_t id) {
        other.id = id;
        ASSERT_TRUE(other.game.connect(server->ports().game));
        ASSERT_TRUE(other.game.send(FN_CG_REQ_LOGIN, harness::Body().text(email, 64).text("pw-other-1", 32).i32(1)));
        ASSERT_TRUE(other.game.receive(30s));
        ASSERT_TRUE(other.social.connect(server->ports().social));
        // A visit of its own page binds the social connection.
        ASSERT_TRUE(
            other.social.request(FN_CS_REQ_VISIT_USER, harness::Body().i64(id).i64(id), FN_SC_ACK_VISIT_USER, 30s));
    }

    std::string m_strPhotoUrl;
};

}  // namespace

TEST_F(EndToEndHome, AVisitAnEditAPhotoAndTheGuestbookGoThroughTheServer) {
    int64_t neighbourId = 0;
    int64_t thirdId = 0;
    ASSERT_EQ(server->accounts().addAccount({"neighbour@moonpine.local", "pw-other-1", "이웃사촌", 0}, &neighbourId),
              devserver::AddAccountResult::Added);
    ASSERT_EQ(server->accounts().addAccount({"third@moonpine.local", "pw-other-1", "구경꾼", 0}, &thirdId),
              devserver::AddAccountResult::Added);
    // The picture the desktop's album delivers.
    mp::Image image;
    image.width = 220;
    image.height = 110;
    image.rgba.assign(220 * 110 * 4, 150);
    const std::vector<uint8_t> png = mp::encodePng(image);
    const std::string picture = serverFolder + "/album.png";
    std::ofstream(picture, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    DesktopBridgeSettings device;
    device.phoneNum = "+821012345678";
    device.picture = picture;
    bridge = std::make_unique<CDesktopBridge>(device);
    SetPlatformBridge(bridge.get());

    ASSERT_NE(typeLogIn(accounttest::kPassword), nullptr);
    ASSERT_TRUE(stepUntil([this] { return lobby() && lobby()->currentChannel() >= 0; }, 60)) << "no lobby";
    // The first entry of the day shows the attendance board over everything: the player closes it.
    ASSERT_TRUE(stepUntil([] { return g_STR_MyInfo.m_llUserID != 0; }, 10));
    ASSERT_TRUE(press("popup_btn_confirm_off.pvr.ccz")) << "no attendance board";
    const int64_t demoId = g_STR_MyInfo.m_llUserID;
    const int32_t demoGold = gold(demoId);
    ASSERT_GE(demoGold, 4);

    // --- another player's page: like, favourite, report --------------------------------------
    CPopupHomePage* page = visit(neighbourId);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->nickname(), "이웃사촌");
    ASSERT_TRUE(press("hompy_btn_like_off.pvr.ccz", page));
    ASSERT_TRUE(stepUntil([&] { return count("SELECT COUNT(*) FROM likes") == 1; }, 30));
    ASSERT_TRUE(stepUntil([&] { return page->profilePage()->likeCount() == 1; }, 30));
    ASSERT_TRUE(press("hompy_btn_favorite_off.pvr.ccz", page));
    ASSERT_TRUE(stepUntil([&] { return page->profilePage()->favorite(); }, 30));
    EXPECT_EQ(count("SELECT COUNT(*) FROM favorite"), 1);
    ASSERT_TRUE(press("btn_report_off.pvr.ccz", page));
    ASSERT_TRUE(stepUntil([&] { return page->reportSelect()->isVisible(); }, 10));
    stepUntil([] { return false; }, 0.5);
    ASSERT_TRUE(harness::pressItem(harness::findLabel("불법 광고, 홍보 유도", page->reportSelect())));
    ASSERT_TRUE(press("Popup_Btn_Yes_Off.pvr.ccz"));
    ASSERT_TRUE(stepUntil([&] { return count("SELECT COUNT(*) FROM report WHERE reason = 1") == 1; }, 30));

    // --- a normal and a secret message on its wall ---------------------------------------------
    stepUntil([] { return false; }, 3.5);  // the toast goes
    page->tabs()->SelectCallback(nullptr, CPopupHomePage::TAB_BOARD);
    const auto write = [&](const char* button, const std::string& text) {
        ASSERT_TRUE(press(button, page));
        ASSERT_TRUE(press("Popup_Btn_Yes_Off.pvr.ccz"));
        ASSERT_TRUE(stepUntil([&] { return page->composer()->isVisible(); }, 10));
        page->composer()->editBox()->typeText(text);
        ASSERT_TRUE(press("popup_btn_save_off.pvr.ccz", page->composer()));
        // The composer fades out; until it is gone, a back press closes it, not the page.
        ASSERT_TRUE(stepUntil([&] { return !page->composer()->isVisible(); }, 5));
    };
    write("hompy_btn_write_off.pvr.ccz", "안녕 이웃");
    ASSERT_TRUE(stepUntil([&] { return count("SELECT COUNT(*) FROM memo") == 1; }, 30));
    EXPECT_EQ(gold(demoId), demoGold - 1);
    write("hompy_btn_secret_off.pvr.ccz", "비밀 한마디");
    ASSERT_TRUE(stepUntil([&] { return count("SELECT COUNT(*) FROM memo") == 2; }, 30));
    EXPECT_EQ(gold(demoId), demoGold - 3);
    // The writer reads its own secret on the reloaded wall.
    ASSERT_TRUE(stepUntil(
        [&] {
            for (CBoardPageItem* item : page->boardPage()->items())
                if (item->textLabel()->getString() == "비밀 한마디") return true;
            return false;
        },
        30));
    // A third player reads the notice instead.
    Other third;
    logIn(third, "third@moonpine.local", thirdId);
    const std::optional<harness::WireFrame> wall =
        third.social.request(FN_CS_REQ_MEMO_LIST, harness::Body().i64(neighbourId).i32(0), FN_SC_ACK_MEMO_LIST, 30s);
    ASSERT_TRUE(wall);
    const std::string body(wall->body.begin(), wall->body.end());
    EXPECT_EQ(body.find(*devserver::Utf8ToEucKr("비밀 한마디")), std::string::npos);
    EXPECT_NE(body.find(*devserver::Utf8ToEucKr(devserver::kSecretMemoNotice)), std::string::npos);
    EXPECT_NE(body.find(*devserver::Utf8ToEucKr("안녕 이웃")), std::string::npos);
    lobby()->onKeyReleased(mp::KeyCode::Back);
    ASSERT_TRUE(stepUntil([&] { return !page->isVisible(); }, 5));

    // --- the own page: the greeting, seen by the next visitor ----------------------------------
    page = visit(demoId);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(press("hompy_btn_profile_off.pvr.ccz", page));
    page->editor()->greetingBox()->setText("");
    page->editor()->greetingBox()->typeText("어서 오세요");
    ASSERT_TRUE(press("member_btn_save_off.pvr.ccz", page->editor()));
    ASSERT_TRUE(stepUntil(
        [&] {
            std::optional<harness::WireFrame> seen;
            seen = third.social.request(FN_CS_REQ_VISIT_USER, harness::Body().i64(thirdId).i64(demoId),
                                        FN_SC_ACK_VISIT_USER, 30s);
            return seen && std::string(seen->body.begin() + 92, seen->body.begin() + 92 + 16)
                                   .find(*devserver::Utf8ToEucKr("어서 오세요")) == 0;
        },
        30));

    // --- a photo from the album, viewed by another for 1 gold, then deleted -----------------
    page->tabs()->SelectCallback(nullptr, CPopupHomePage::TAB_PHOTO);
    ASSERT_TRUE(press("hompy_btn_upload_off.pvr.ccz", page));
    ASSERT_TRUE(press("image_tool_btn_tool02_off.pvr.ccz", page->toolSelect()));
    ASSERT_TRUE(stepUntil([&] { return count("SELECT COUNT(*) FROM photo") == 1; }, 30)) << "no upload";
    ASSERT_TRUE(stepUntil([&] { return page->photoPage()->items().size() == 1; }, 30)) << "the album did not reload";
    const int32_t photoIdx = page->photoPage()->items()[0]->index();
    const std::filesystem::path stored =
        server->settings().photoFolder + "/" + std::to_string(demoId) + "_" + std::to_string(photoIdx) + ".png";
    EXPECT_TRUE(std::filesystem::exists(stored));
    const int32_t thirdGold = gold(thirdId);
    const std::optional<harness::WireFrame> viewed = third.social.request(
        FN_CS_REQ_VIEW_PHOTO, harness::Body().i64(thirdId).i32(photoIdx), FN_SC_ACK_VIEW_PHOTO, 30s);
    ASSERT_TRUE(viewed);
    EXPECT_EQ(harness::I32At(viewed->body, 0), 1);
    EXPECT_EQ(gold(thirdId), thirdGold - 1);
    ASSERT_TRUE(press("hompy_btn_del_off.pvr.ccz", page->photoPage()));
    ASSERT_TRUE(stepUntil([&] { return harness::pressItem(page->photoPage()->items()[0]->deleteButton()); }, 10));
    ASSERT_TRUE(stepUntil([&] { return !std::filesystem::exists(stored); }, 30)) << "the files stayed";
    EXPECT_EQ(count("SELECT COUNT(*) FROM photo WHERE deleted = 1"), 1);

    // --- the owner deletes a message from its own wall for 1 gold ------------------------------
    const harness::Bytes memo = harness::Body().i32(1).i64(demoId).i64(thirdId).text("구경 왔어요", 256);
    ASSERT_TRUE(third.social.request(FN_CS_REQ_WRITE_MEMO, memo, FN_SC_ACK_WRITE_MEMO, 30s));
    page->tabs()->SelectCallback(nullptr, CPopupHomePage::TAB_BOARD);
    page->boardPage()->RefreshList();
    ASSERT_TRUE(stepUntil([&] { return page->boardPage()->items().size() == 1; }, 30));
    const int32_t before = gold(demoId);
    ASSERT_TRUE(press("hompy_btn_del_off.pvr.ccz", page->boardPage()));
    ASSERT_TRUE(press("Popup_Btn_Yes_Off.pvr.ccz"));
    ASSERT_TRUE(stepUntil([&] { return harness::pressItem(page->boardPage()->items()[0]->deleteButton()); }, 10));
    ASSERT_TRUE(stepUntil([&] { return count("SELECT COUNT(*) FROM memo WHERE deleted = 1") == 1; }, 30));
    EXPECT_EQ(gold(demoId), before - 1);
}

}  // namespace hometest
