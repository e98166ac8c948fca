// Message popups: one confirm button, numbered kinds. Data arguments per kind (see Notify.h
// for how they are passed):
//   0   data: text                      5   data, data2, data3: looked-up value, id, password
//   3   data: photo sprite, data2: int multiplier
//   6   data: text                      7   data: int amount in 만냥
//   8   data: int level                 9   data: int prize kind, data2: int amount
//   15, 16  data: nickname, data2: texture-cache key of the photo (text)
//   18  data: nickname                  22  data: int channel index 0..7
// The other kinds take no data.
#include "app/MainScene.h"
#include "app/Notify.h"
#include "app/popup/ChannelEntryPanel.h"
#include "app/popup/PopupFrame.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/TextureCache.h"
#include "net/http/BuildConfig.h"

using namespace popup;

namespace {

constexpr mp::Vec2 kTitlePos{198, 304};
constexpr mp::Vec2 kTextPos{198, 200};
constexpr float kTextSize = 20;
constexpr float kLargeTextSize = 24;
constexpr float kWrapWidth = 360;

void NoticeText(mp::Node* board, const std::string& text, float size = kTextSize, float wrap = 0) {
    AddSprite(board, kNoticeTitle, kTitlePos);
    AddText(board, text, size, kTextPos, wrap);
}

// Title, panel, an icon on the panel and the text under it: hearts and the network.
void HeartLayout(mp::Node* board, const char* text) {
    AddSprite(board, "popup_need_heart_title.pvr.ccz", kTitlePos);
    AddSprite(board, "Popup_level_bg.pvr.ccz", mp::Vec2(198, 227));
    AddSprite(board, "ico_heart.pvr.ccz", mp::Vec2(198, 224));
    AddText(board, text, kTextSize, mp::Vec2(198, 152));
}

void NetworkLayout(mp::Node* board, const char* text) {
    AddSprite(board, kNoticeTitle, kTitlePos);
    mp::Sprite* panel = AddSprite(board, "Popup_level_bg.pvr.ccz", mp::Vec2(198, 227));
    const mp::Size size = panel->getContentSize();
    AddSprite(panel, "ico_network.pvr.ccz", mp::Vec2(size.width / 2, size.height / 2 + 3));
    AddText(board, text, kTextSize, mp::Vec2(198, 152));
}

// A photo in the photo frame: the frame above, the photo below it, its larger side 106.
void FramedPhoto(mp::Node* board, mp::Sprite* photo) {
    AddSprite(board, kPhotoFrame, mp::Vec2(198, 260), 1);
    photo->setPosition(mp::Vec2(198, 260));
    ScaleLargerSideTo(photo, 106);
    board->addChild(photo, 0);
}

// Kind 3 is handed a sprite the caller made; one that already sits somewhere is shown as a
// copy of its image, so the popup never steals a node from another parent.
mp::RefPtr<mp::Sprite> PhotoFromArg(const void* data) {
    auto* given = const_cast<mp::Sprite*>(static_cast<const mp::Sprite*>(data));
    if (!given) return mp::Sprite::create(kDefaultPhoto);
    if (!given->getParent()) return mp::RefPtr<mp::Sprite>(given);
    return mp::Sprite::createWithSpriteFrame(given->getSpriteFrame());
}

mp::RefPtr<mp::Sprite> PhotoFromTextureKey(const char* key) {
    if (key && *key)
        if (mp::Texture* texture = mp::TextureCache::instance().getTextureForKey(key))
            return mp::Sprite::createWithTexture(texture);
    return mp::Sprite::create(kDefaultPhoto);
}

// Kind 9: the prize icon and its text side by side, 10 points apart, centred on (200, 210).
void PrizeLayout(mp::Node* board, int prizeKind, int amount) {
    AddSprite(board, "popup_ttl_12.pvr.ccz", kTitlePos);
    const char* icon = nullptr;
    std::string text;
    switch (prizeKind) {
        case 8001:
            icon = "gift_heart.pvr.ccz";
            text = Format("하트 %d개", amount);
            break;
        case 8002:
            icon = "gift_gold.pvr.ccz";
            text = Format("황금 %d개", amount);
            break;
        case 8003:
            icon = "gift_money.pvr.ccz";
            text = "게임머니 " + MoneyText(static_cast<long long>(amount) * 10000) + "냥";
            break;
        default: mp::log("prize popup: unknown prize kind %d", prizeKind); break;
    }
    if (icon) {
        mp::Sprite* iconSprite = AddSprite(board, icon, mp::Vec2(0, 210), 0, mp::Vec2(0, 0.5f));
        mp::Label* label = AddText(board, text, kTextSize, mp::Vec2(0, 210));
        label->setAnchorPoint(mp::Vec2(0, 0.5f));
        const float iconWidth = iconSprite->getContentSize().width;
        const float total = iconWidth + 10 + label->getContentSize().width;
        const float left = 200 - total / 2;
        iconSprite->setPositionX(left);
        label->setPositionX(left + iconWidth + 10);
    }
    AddSprite(board, "popup_txt_11.pvr.ccz", mp::Vec2(200, 150));
}

void LevelUpLayout(mp::Node* board, int level) {
    AddSprite(board, "levelup_title.pvr.ccz", kTitlePos);
    AddSprite(board, "level.pvr.ccz", mp::Vec2(198, 210), 0, mp::Vec2(1, 0));
    mp::RefPtr<mp::Label> number = mp::Label::createWithBMFont("fonts/LevelNumber.fnt", std::to_string(level));
    number->setAnchorPoint(mp::Vec2(0, 0));
    number->setPosition(mp::Vec2(201, 210));
    board->addChild(number.get());
    AddSprite(board, "levelup_reward.pvr.ccz", mp::Vec2(200, 120), 0, mp::Vec2(0.5f, 0));
}

std::string PrizeDeliveryText() {
    const CBuildConfig& config = CBuildConfig::instance();
    return std::string(
               "당첨을 축하드립니다!\n당첨된 상품은 매주 월요일\nSMS(문자)를 통해 일괄 발송됩니다.\n\n"
               "문의사항은 고객센터로 문의바랍니다.\n") +
           config.get("cs.email") + "\n" + config.get("cs.phone");
}

// Fills the board for `kind`; false for a kind that does not exist.
bool BuildContent(mp::Node* board, int kind, const void* data, const void* data2, const void* data3) {
    switch (kind) {
        case 0: NoticeText(board, TextArg(data), kLargeTextSize, kWrapWidth); return true;
        case 1:
        case 2: HeartLayout(board, "하트가 부족하여\n게임에 참여할 수 없습니다."); return true;
        case 3: {
            mp::RefPtr<mp::Sprite> photo = PhotoFromArg(data);
            FramedPhoto(board, photo.get());
            AddText(board, Format("밀기 선택으로\n이번판은 X%d배로 진행됩니다.", IntArg(data2)), kTextSize,
                    mp::Vec2(198, 145));
            return true;
        }
        case 4:
            NoticeText(board,
                       "죄송합니다.\n해당 번호로 이미 가입된 계정이 있습니다.\n계정을 잊으셨다면\n이전 화면의 "
                       "[암호찾기]를 이용해주세요.",
                       kTextSize, kWrapWidth);
            return true;
        case 5:
            NoticeText(board,
                       Format("%s로 등록된 계정은\n다음과 같습니다.\n아이디 : %s\n비밀번호 : %s", TextArg(data),
                              TextArg(data2), TextArg(data3)),
                       kLargeTextSize, kWrapWidth);
            return true;
        case 6: NoticeText(board, Format("%s로 등록된 계정이 없습니다.", TextArg(data)), kLargeTextSize); return true;
        case 7: NoticeText(board, Format("%d만냥이 충전되었습니다!", IntArg(data)), kLargeTextSize); return true;
        case 8: LevelUpLayout(board, IntArg(data)); return true;
        case 9: PrizeLayout(board, IntArg(data), IntArg(data2)); return true;
        case 10: NoticeText(board, "소지금이 부족합니다!", kLargeTextSize); return true;
        case 13: NetworkLayout(board, "서버와의 연결이 끊겼습니다.\n다시 접속해 주세요."); return true;
        case 14:
            NoticeText(
                board,
                "상대방의 네트워크 접속이\n불안정하여 연결이 지연되고 있습니다.\n\n게임을 종료하지 마시고\n잠시만 "
                "기다려 주세요.");
            return true;
        case 15:
        case 16: {
            mp::RefPtr<mp::Sprite> photo = PhotoFromTextureKey(static_cast<const char*>(data2));
            FramedPhoto(board, photo.get());
            const std::string text =
                kind == 15 ? Format("%s님이\n초대를 거절했습니다.", TextArg(data))
                           : Format("%s님이\n초대에 응답하지 않았습니다.\n로비로 돌아갑니다.", TextArg(data));
            AddText(board, text, kTextSize, mp::Vec2(198, 145));
            return true;
        }
        case 17: NoticeText(board, "해당 게임이 존재하지 않습니다."); return true;
        case 18:
            AddSprite(board, "popup_ttl_24.pvr.ccz", kTitlePos);
            AddText(board,
                    Format("%s님의 초대설정이\nOff로 설정되어 초대장을\n보낼 수 없습니다.\n다른 상대를 찾아보세요!",
                           TextArg(data)),
                    kTextSize, kTextPos);
            return true;
        case 19:
            AddSprite(board, "popup_ttl_24.pvr.ccz", kTitlePos);
            AddText(board,
                    "소지금이 부족합니다!\n\n게임초대와 게임신청은 소지금이\n20만냥 이상일때 이용 할 수 있습니다.",
                    kTextSize, kTextPos);
            return true;
        case 20:
            AddSprite(board, "popup_ttl_24.pvr.ccz", kTitlePos);
            AddText(board, "상대방이 현재 초대를 받을 수 없습니다.", kTextSize, kTextPos);
            return true;
        case 22: BuildChannelEntry(board, IntArg(data)); return true;
        case 23: HeartLayout(board, "상대방이 하트가 부족하여\n게임에서 퇴장하였습니다!"); return true;
        case 24: NoticeText(board, "이모티콘은\n[내홈피 -> 내 이모티콘]\n에서 사용할 수 있습니다."); return true;
        case 26: return true;  // the review board is all artwork; its buttons are added below
        case 27:
            NoticeText(board,
                       "룰렛이 부족합니다.\n룰렛은 다른 유저와 연속으로 게임 플레이시\n발동되는 [룰렛 게이지]를 "
                       "채우면\n획득 할 수 있습니다.\n룰렛을 획득하여\n대박 행운의 주인공이 되어보세요!!");
            return true;
        case 28: NoticeText(board, PrizeDeliveryText()); return true;
        default: return false;
    }
}

bool IsKnownKind(int kind) {
    switch (kind) {
        case 11:
        case 12:
        case 21:
        case 25: return false;
        default: return kind >= 0 && kind <= 28;
    }
}

}  // namespace

mp::Node* CNotify::openMsgPopup(int kind, const void* data, const void* data2, const void* data3,
                                PopupAction onConfirm) {
    if (!IsKnownKind(kind)) {
        mp::log("message popup: no kind %d", kind);
        return nullptr;
    }
    const bool review = kind == 26;
    Board popup = OpenBoard(review ? "popup_review_bg.pvr.ccz" : "Popup_Board_S.pvr.ccz");
    BuildContent(popup.board, kind, data, data2, data3);

    mp::Node* board = popup.board;
    mp::Menu* menu = popup.menu;
    // One press closes the popup: the menu is switched off at once, so a second tap during the
    // shrink cannot run the action again.
    auto confirm = [board, menu, onConfirm = std::move(onConfirm)](mp::MenuItem*) {
        mp::RefPtr<mp::Node> keep(board);
        menu->setEnabled(false);
        if (onConfirm) onConfirm();
        ShrinkAndRemove(board, nullptr);
    };
    if (review) {
        AddButton(menu, "popup_btn_review_off.pvr.ccz", "popup_btn_review_on.pvr.ccz", mp::Vec2(0, 1),
                  mp::Vec2(126, 106), confirm);
        AddButton(menu, "popup_btn_close_off.pvr.ccz", "popup_btn_close_on.pvr.ccz", mp::Vec2(0.5f, 0.5f),
                  mp::Vec2(382, 416), [board, menu](mp::MenuItem*) {
                      menu->setEnabled(false);
                      ShrinkAndRemove(board, nullptr);
                  });
    } else {
        AddButton(menu, "Popup_Btn_Confirm_Off.pvr.ccz", "Popup_Btn_Confirm_On.pvr.ccz", mp::Vec2(0, 1),
                  mp::Vec2(126, 110), confirm);
    }
    return board;
}
