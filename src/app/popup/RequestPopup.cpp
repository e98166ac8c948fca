// Request popups: a yes and a no button, numbered kinds. Data arguments per kind (see
// Notify.h for how they are passed):
//   3   data: int hearts, data2: int gold price      4   data: name
//   6   data: int 1 (wall post) or 2 (secret post)    7   data: nickname, data2: badge name
//   8   data: the badge's stBadgeData record          11  data: nickname, data2: int reason index
//   13  data: nickname                                17  data: emoticon name
//   14  data: inviter's nickname, data2: int channel index, data3: an mp::Sprite** that
//       receives the photo sprite (valid while g_pInvitePopup is this board)
// The other kinds take no data.
#include <cstring>
#include <string>

#include "app/ChannelTables.h"
#include "app/MainScene.h"
#include "app/Notify.h"
#include "app/popup/BadgeData.h"
#include "app/popup/PopupFrame.h"
#include "app/popup/ReportReasons.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"

using namespace popup;

// The open invitation board, or null. RequestPopup sets it for kind 14, and the answer callback
// clears it once the board has shrunk. It does not own the board.
mp::Node* g_pInvitePopup = nullptr;

namespace {

constexpr mp::Vec2 kTitlePos{198, 304};
constexpr mp::Vec2 kTextPos{198, 200};
// IsKnownKind spells this number as a literal, so both must change together.
constexpr int kInviteKind = 14;

// Where the two buttons go and which pictures they use. The defaults suit the small board; a
// content builder may overwrite them before RequestPopup creates the buttons. The positions are
// upper-left corners, because the buttons are anchored at (0, 1).
struct Layout {
    mp::Vec2 yes{39, 110};
    mp::Vec2 no{213, 110};
    const char* yesNormal = "Popup_Btn_Yes_Off.pvr.ccz";
    const char* yesSelected = "Popup_Btn_Yes_On.pvr.ccz";
    const char* noNormal = "Popup_Btn_No_Off.pvr.ccz";
    const char* noSelected = "Popup_Btn_No_On.pvr.ccz";
};

// The usual content: a title and one outlined, wrapped text.
mp::Label* TitledText(mp::Node* board, const char* title, const std::string& text, float size, float wrap,
                      bool outlined = true) {
    AddSprite(board, title, kTitlePos);
    mp::Label* label = AddText(board, text, size, kTextPos, wrap);
    if (outlined) OutlineRequestText(label);
    return label;
}

// A zero-terminated text of a fixed-size field that may lack its terminator.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Without a record only the title is placed, and the popup still opens with its two buttons.
void BadgeUse(mp::Node* board, const stBadgeData* badge) {
    AddSprite(board, kNoticeTitle, kTitlePos);
    if (!badge) {
        mp::log("request popup 8: no badge record");
        return;
    }
    // The id is padded to four digits: badge 7 loads "badge0007.pvr.ccz".
    mp::Sprite* picture = AddSprite(board, Format("badge%04d.pvr.ccz", badge->m_nBadgeID), mp::Vec2(198, 245));
    picture->setScale(0.75f);
    OutlineRequestText(AddText(board, FieldText(badge->m_szName, sizeof badge->m_szName), 24, mp::Vec2(198, 195)));
    OutlineRequestText(
        AddText(board, FieldText(badge->m_szDescription, sizeof badge->m_szDescription), 18, mp::Vec2(198, 170)));
    OutlineRequestText(AddText(board, "지금 사용하시겠습니까?", 20, mp::Vec2(198, 132)));
}

// Fills the large invitation board and reports back in two ways: the photo sprite through
// `photoOut`, and the accept and reject buttons through `layout`.
void InvitationReceived(mp::Node* board, mp::Menu* menu, const char* nickname, int channel, void* photoOut,
                        Layout& layout) {
    // Taps outside the buttons are swallowed by a full-screen item under them.
    mp::RefPtr<mp::MenuItem> swallow = mp::MenuItem::create(mp::Director::kDesignSize);
    // The item is placed in the board's own coordinates. As the board sits at the screen centre
    // and grows to the window factors, a design-sized item at its middle covers the whole window.
    // Its z-order of -1 keeps it below the buttons added later.
    const mp::Size boardSize = board->getContentSize();
    swallow->setPosition(mp::Vec2(boardSize.width / 2, boardSize.height / 2));
    menu->addChild(swallow.get(), -1);

    AddSprite(board, "popup_ttl_21.pvr.ccz", mp::Vec2(198, 381));
    // The frame is added first but has z-order 1, so it is drawn over the photo at 0.
    AddSprite(board, kPhotoFrame, mp::Vec2(200, 278), 1);
    mp::Sprite* photo = AddSprite(board, kDefaultPhoto, mp::Vec2(200, 278), 0);
    ScaleLargerSideTo(photo, 106);
    // The caller gets a plain pointer to a child of the board, so it must not be used after the
    // board is gone. A null `photoOut` means the caller doesn't want it.
    if (photoOut) *static_cast<mp::Sprite**>(photoOut) = photo;

    // Stays 0 for a channel outside the table; the invitation is still shown and can be answered.
    long long stake = 0;
    if (channel >= 0 && channel < CHANNEL_COUNT)
        stake = g_nChannelStakeTable[channel];
    else
        mp::log("invitation popup: no channel %d, stake shown as 0", channel);
    // Built directly rather than with AddText because this text has a fixed box of 370 x 78, while
    // AddText can only limit the width.
    mp::RefPtr<mp::Label> text = mp::Label::createWithTTF(
        Format("%s님께서\n게임에 초대하셨습니다.\n(판돈 : %s냥)", nickname, MoneyText(stake).c_str()), kFontText, 20,
        mp::Size(370, 78), mp::TextHAlign::Center, mp::TextVAlign::Center);
    text->setPosition(mp::Vec2(200, 178));
    board->addChild(text.get());

    // The buttons sit 30 points higher than on the small board, at y 140 instead of 110.
    layout.yes = mp::Vec2(39, 140);
    layout.no = mp::Vec2(213, 140);
    layout.yesNormal = "btn_accept_off.pvr.ccz";
    layout.yesSelected = "btn_accept_on.pvr.ccz";
    layout.noNormal = "btn_reject_off.pvr.ccz";
    layout.noSelected = "btn_reject_on.pvr.ccz";
}

// Fills the board for `kind`; false for a kind that does not exist.
bool BuildContent(mp::Node* board, mp::Menu* menu, int kind, const void* data, const void* data2, void* data3,
                  Layout& layout) {
    switch (kind) {
        case 1:
            AddSprite(board, "Exit_Title.pvr.ccz", kTitlePos);
            AddSprite(board, "Exit_Text.pvr.ccz", kTextPos);
            return true;
        case 2:
            TitledText(board, kNoticeTitle, "황금이 부족합니다.\n황금을 구입하러 가시겠습니까?", 20, 360);
            return true;
        case 3:
            // The price comes first in the sentence but second in the arguments: data 10 and data2
            // 5 read as 5 gold for 10 hearts.
            TitledText(board, kNoticeTitle,
                       Format("황금 %d돈으로 하트 %d개를\n구입하시겠습니까?", IntArg(data2), IntArg(data)), 20, 360);
            return true;
        case 4:
            TitledText(board, kNoticeTitle, Format("%s님에게\n초대 SMS를 발송하시겠습니까?", TextArg(data)), 20, 340);
            return true;
        case 5: TitledText(board, kNoticeTitle, "사진을 확대하여 보시겠습니까?\n(황금 1개 소모)", 20, 340); return true;
        case 6: {
            // Null data counts as 0, which is neither post kind: the popup then opens with its
            // title and an empty text, and a line is logged.
            const int post = IntArg(data);
            std::string text;
            if (post == 1)
                text = "담벼락을 남기시겠습니까?\n(황금 1개 소모)";
            else if (post == 2)
                text = "비밀 담벼락을 남기시겠습니까?\n(황금 2개 소모)";
            else
                mp::log("request popup 6: no wall post kind %d", post);
            TitledText(board, kNoticeTitle, text, 20, 340);
            return true;
        }
        case 7:
            TitledText(board, kNoticeTitle,
                       Format("%s님에게\n%s 뱃지를 선물하시겠습니까?", TextArg(data), TextArg(data2)), 22, 340);
            return true;
        case 8: BadgeUse(board, static_cast<const stBadgeData*>(data)); return true;
        case 11: {
            // Null data2 also gives 0, which is a valid index and selects the first reason. An
            // index outside the table leaves the reason blank in the sentence.
            const int reason = IntArg(data2);
            const char* reasonText = "";
            if (reason >= 0 && reason < REPORT_REASON_COUNT)
                reasonText = g_strReportReason[reason];
            else
                mp::log("request popup 11: no report reason %d", reason);
            TitledText(board, "popup_ttl_25.pvr.ccz",
                       Format("%s님을\n%s의 사유로\n신고하시겠습니까?\n(허위신고시 제재를 받을 수 있습니다.)",
                              TextArg(data), reasonText),
                       20, 360);
            return true;
        }
        case 13:
            TitledText(board, "popup_ttl_21.pvr.ccz", Format("%s님에게\n초대메세지를 보내시겠습니까?", TextArg(data)),
                       20, 360);
            return true;
        case kInviteKind: InvitationReceived(board, menu, TextArg(data), IntArg(data2), data3, layout); return true;
        case 15:
            // Wrap 0 means that the lines break only at the newlines in the text; this is also the
            // one titled text without an outline.
            TitledText(board, kNoticeTitle,
                       "초대설정이 OFF로 설정되어\n초대 메세지를 보낼 수 없습니다.\n설정을 ON으로 변경하시겠습니까?",
                       20, 0, false);
            return true;
        case 17:
            TitledText(board, kNoticeTitle, Format("%s 이모티콘을\n 구입하시겠습니까?", TextArg(data)), 22, 340);
            return true;
        case 20:
            TitledText(board, kNoticeTitle, "담벼락 삭제시 황금1개가 소비됩니다.\n이용하시겠습니까?", 20, 360);
            return true;
        default: return false;
    }
}

// Must list the same kinds as the switch in BuildContent. RequestPopup ignores that function's
// result, so a kind listed only here would open a board with buttons and no content, and one
// listed only there would never be reached.
bool IsKnownKind(int kind) {
    switch (kind) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 11:
        case 13:
        case 14:
        case 15:
        case 17:
        case 20: return true;
        default: return false;
    }
}

// Kinds that turn off the current screen's touch when they open. The invitation isn't among them;
// it has its own item that swallows taps.
bool BlocksScreen(int kind) { return kind == 1 || kind == 4 || kind == 7 || kind == 8 || kind == 17; }

}  // namespace

mp::Node* CNotify::RequestPopup(int kind, PopupAction onYes, PopupAction onNo, const void* data, const void* data2,
                                void* data3) {
    // Checked before anything is built, so an unknown kind leaves the scene and the screen's touch
    // unchanged, and neither action will run.
    if (!IsKnownKind(kind)) {
        mp::log("request popup: no kind %d", kind);
        return nullptr;
    }
    const bool invite = kind == kInviteKind;
    Board popup = OpenBoard(invite ? "Popup_Board_L.pvr.ccz" : "Popup_Board_S.pvr.ccz");
    if (invite) g_pInvitePopup = popup.board;
    if (BlocksScreen(kind)) SetCurrentScreenTouch(false);

    // BuildContent has to run before the buttons are added, since it may change their places and
    // pictures.
    Layout layout;
    BuildContent(popup.board, popup.menu, kind, data, data2, data3, layout);

    mp::Node* board = popup.board;
    mp::Menu* menu = popup.menu;
    // The action runs once the board has shrunk; the menu is off from the press on, so the
    // other button cannot answer as well.
    auto answer = [board, menu](PopupAction action) {
        // Makes one callback per button; both share the board and menu and differ only in the
        // action. The plain pointers hold because the callback belongs to a button in that menu on
        // that board.
        return [board, menu, action = std::move(action)](mp::MenuItem*) {
            menu->setEnabled(false);
            ShrinkAndRemove(board, [board, action] {
                // The comparison protects a newer invitation: if another board has taken the
                // pointer meanwhile, closing this one leaves it alone. Clearing comes before the
                // action, so an action that opens a new invitation doesn't have its pointer wiped
                // afterwards.
                if (g_pInvitePopup == board) g_pInvitePopup = nullptr;
                // An empty action is allowed; the button then just closes the popup.
                if (action) action();
            });
        };
    };
    AddButton(menu, layout.yesNormal, layout.yesSelected, mp::Vec2(0, 1), layout.yes, answer(std::move(onYes)));
    AddButton(menu, layout.noNormal, layout.noSelected, mp::Vec2(0, 1), layout.no, answer(std::move(onNo)));
    // The root scene owns the board, so the returned pointer is good only until an answer has
    // removed it.
    return board;
}
