/*
 * Lets the player edit their own nickname, greeting, location and profile photo. A nickname must
 * first pass a server check: the name sent is kept as pending, becomes the checked name when the
 * server finds it free, and Save works only while the box holds exactly that checked name. Save
 * sends the nickname and greeting, whereas a chosen location or photo goes to the server at once.
 * The stored nickname changes only when the server confirms the new one.
 */
#include "home/PopupEdit.h"

#include <algorithm>
#include <cstring>

#include "account/MemberBoard.h"
#include "account/PopupSelect.h"
#include "account/RegistrationRecords.h"
#include "app/AppState.h"
#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/Regions.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/popup/PopupFrame.h"
#include "app/shell/PictureRequest.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/TextureCache.h"
#include "home/HomeText.h"
#include "net/MessageCatalogue.h"
#include "net/http/NetUtil.h"
#include "net/http/WebServices.h"

namespace {

constexpr const char* kDefaultPhoto = "profile_photo_default.pvr.ccz";
constexpr float kPhotoSide = 80;

// The text cut to at most `maxBytes` bytes, before a character that would not fit whole.
std::string CutToBytes(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the byte
    // that starts one. With a limit of 127 and three-byte Hangul, byte 127 lies inside the 43rd
    // character; the cut falls back to 126 and keeps 42 whole ones.
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

}  // namespace

mp::RefPtr<CPopupEdit> CPopupEdit::create(CloseCallback onClose) {
    return mp::createNode<CPopupEdit>(std::move(onClose));
}

CPopupEdit::CPopupEdit(CloseCallback onClose) : m_fnClose(std::move(onClose)) {}

CPopupEdit::~CPopupEdit() {
    ForgetPictureRequests(this);
    // The boxes are reference counted and may outlive the popup, so they must drop their pointer
    // to it. They are still null if init failed early.
    for (mp::EditBox* box : {m_pNickBox.get(), m_pGreetingBox.get()})
        if (box) box->setDelegate(nullptr);
}

bool CPopupEdit::init() {
    if (!CPopupLayer::init()) return false;
    m_pBoard = member::AddBoard(this, "member_profile2_ttl.pvr.ccz");
    // The editor opens over the profile it edits: a second shade keeps that page from reading
    // through the board.
    auto shade = mp::LayerColor::create(mp::Color4B{0, 0, 0, 127}, mp::Director::kDesignSize);
    addChild(shade.get(), -1);
    // The fields lie on a layer over the board's area (450 x 552 around the centre, as the other
    // member popups' boards), so they keep their places whatever size the board's picture has.
    auto area = mp::Node::create();
    // The lower left corner of the area, at (63, 236); the positions of the fields below count
    // from it.
    area->setPosition(288 - 225, 512 - 276);
    addChild(area.get(), 1);
    mp::Node* board = area.get();
    m_pArea = board;
    auto nickCaption = mp::Label::createWithTTF("닉네임", member::FONT, 16);
    nickCaption->setAnchorPoint(mp::Vec2(0, 0));
    nickCaption->setPosition(38, 472);
    board->addChild(nickCaption.get());
    m_pNickBox = member::AddBox(board, mp::Size(260, 57), mp::Vec2(38, 470), mp::Vec2(0, 1), "닉네임", this);
    m_pGreetingBox =
        member::AddBox(board, mp::Size(374, 79), mp::Vec2(38, 380), mp::Vec2(0, 1), "인사말 (40자 이내)", this);
    // This limits characters, while the greeting sent is limited in bytes. Forty Hangul take 120
    // bytes and fit, but forty four-byte characters take 160, so editBoxTextChanged checks the
    // bytes as well.
    m_pGreetingBox->setMaxLength(GREETING_MAX_CHARACTERS);
    auto check = MenuItemImage_createWithSpriteFrameName("member_btn_overlap_off.pvr.ccz",
                                                         [this](mp::MenuItem*) { CallBackCheck(); });
    check->setPosition(360, 442);
    auto modify = MenuItemImage_createWithSpriteFrameName("member_btn_modify_off.pvr.ccz", [this](mp::MenuItem*) {
        if (m_fnPhoto) m_fnPhoto();
    });
    modify->setPosition(345, 252);
    // The own profile photo the modify button replaces.
    auto photo = mp::Sprite::create(kDefaultPhoto);
    photo->setPosition(345, 175);
    board->addChild(photo.get(), 1);
    m_pPhoto = photo.get();
    auto save = MenuItemImage_createWithSpriteFrameName("member_btn_save_off.pvr.ccz", nullptr,
                                                        "member_btn_save_disable.pvr.ccz",
                                                        [this](mp::MenuItem*) { CallBackSave(); });
    save->setPosition(225, 120);
    m_pSave = save.get();
    auto menu = mp::Menu::create({check.get(), modify.get(), save.get()});
    menu->setPosition(0, 0);
    board->addChild(menu.get(), 2);
    m_pLocation = member::AddChoiceField(board, menu.get(), mp::Size(200, 57), mp::Vec2(38, 280), "지역", "",
                                         [this](mp::MenuItem*) {
                                             // Typing is ended first, so that no box keeps the
                                             // focus under the region list.
                                             if (mp::EditBox* editing = mp::EditBox::focused()) editing->endEditing();
                                             m_pLocationSelect->openPopup();
                                         });

    // The list keeps the order of g_strLocation, because GetLocation uses the chosen position as
    // an index into that table.
    std::vector<std::string> regions(std::begin(g_strLocation), std::end(g_strLocation));
    auto regionList =
        CPopupSelect::create([this](int index) { GetLocation(index); }, "지역을 선택하세요.", std::move(regions));
    regionList->setPosition(mp::Vec2(288, 512));
    addChild(regionList.get(), 128);
    m_pLocationSelect = regionList.get();
    return true;
}

// Fills the fields from the current profile. The present nickname counts as already checked, so
// the player can save a new greeting without checking a name.
void CPopupEdit::openPopup(const std::string& greeting, int32_t location) {
    m_strChecked = g_STR_MyInfo.m_szNickName;
    m_pNickBox->setText(m_strChecked);
    m_pGreetingBox->setText(greeting);
    m_pLocation->setString(home::LocationName(location));
    showOwnPhoto();
    updateSave();
    CPopupLayer::openPopup();
    m_pBoard->setTouchEnabled(true);
    m_pArea->setTouchEnabled(true);
}

void CPopupEdit::showOwnPhoto() {
    if (mp::Texture* cached =
            mp::TextureCache::instance().getTextureForKey(GetProfilePhotoName(g_STR_MyInfo.m_llUserID, 1)))
        m_pPhoto->setTexture(cached);
    else
        m_pPhoto->setSpriteFrame(kDefaultPhoto);
    // The cached photo and the default picture can differ in size, so the scale is set anew after
    // each change.
    popup::ScaleLargerSideTo(m_pPhoto, kPhotoSide);
}

// Any edit of the nickname turns Save off, and typing the checked name again turns it back on
// without another request.
void CPopupEdit::updateSave() { m_pSave->setEnabled(m_pNickBox->getText() == m_strChecked); }

// A nickname that is too long is cleared completely, whereas a greeting is only cut to its byte
// limit. Save is updated after the clearing, so it judges the text that is really in the box.
void CPopupEdit::editBoxTextChanged(mp::EditBox* box, const std::string& text) {
    if (box == m_pNickBox.get()) {
        if (home::NicknameLength(text) > NICKNAME_MAX_COUNT) {
            CNotify::ViewToast(TOAST_TOO_LONG, TOAST_SECONDS);
            box->setText("");
        }
        updateSave();
    } else if (box == m_pGreetingBox.get() && text.size() > GREETING_MAX_BYTES) {
        box->setText(CutToBytes(text, GREETING_MAX_BYTES));
    }
}

void CPopupEdit::CallBackCheck() {
    const std::string name = m_pNickBox->getText();
    if (name.empty()) return;
    // The player can go on typing before the answer comes, so the name that was sent is kept apart
    // from the box.
    m_strPending = name;
    char body[32] = {};
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): at most 31 bytes into a zeroed field
    std::memcpy(body, name.data(), std::min(name.size(), sizeof body - 1));
    SendToSocialServer(FN_CS_REQ_CHECK_NICK, body, sizeof body);
}

void CPopupEdit::RecvCheckNick(const _tagRetCheckNickName* result) {
    if (result && result->m_nResult == 1) {
        CNotify::ViewToast(TOAST_FREE, TOAST_SECONDS);
        // Takes over the name that was sent, not the one in the box. If "abc" was checked and the
        // box now says "abcd", "abc" becomes the checked name and Save stays off.
        m_strChecked = m_strPending;
    } else {
        CNotify::ViewToast(TOAST_TAKEN, TOAST_SECONDS);
    }
    updateSave();
}

// Sends the nickname only if it differs and a change is still available, then always the greeting.
// It closes without waiting for the answers; RecvChangekNick handles the nickname's later.
void CPopupEdit::CallBackSave() {
    if (m_pNickBox->getText() != m_strChecked) return;
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    if (m_strChecked != g_STR_MyInfo.m_szNickName && g_STR_MyInfo.m_bHasChangeNick == 1) {
        uint8_t body[40] = {};
        std::memcpy(body, &ownId, 8);
        // The own ID fills bytes 0 to 7 and the name at most bytes 8 to 38, so byte 39 stays 0 and
        // ends the text.
        std::memcpy(body + 8, m_strChecked.data(), std::min<size_t>(m_strChecked.size(), 31));
        // RecvChangekNick stores the pending name, which may still be one from an earlier check
        // that was found taken.
        m_strPending = m_strChecked;
        SendToSocialServer(FN_CS_REQ_CHANGE_NICK, body, sizeof body);
    }
    _tagReqSaveProfile greeting{};
    greeting.m_llUserID = ownId;
    const std::string text = CutToBytes(m_pGreetingBox->getText(), GREETING_MAX_BYTES);
    // The text is copied without an end mark; the zeroed struct supplies the zeros after it.
    std::memcpy(greeting.m_szGreeting, text.data(), text.size());
    SendToSocialServer(FN_CS_REQ_SAVE_PROFILE, &greeting, sizeof greeting);
    // Passes on the cut text, so the page shows the same greeting the server received.
    if (m_fnGreeting) m_fnGreeting(text);
    if (m_fnClose) m_fnClose();
}

void CPopupEdit::RecvChangekNick(const _tagRetUpdateNickname* result) {
    if (!result || result->m_nResult != 1) {
        // The name was taken meanwhile: the old one stays.
        CNotify::ViewToast(TOAST_TAKEN, TOAST_SECONDS);
        return;
    }
    std::snprintf(g_STR_MyInfo.m_szNickName, sizeof g_STR_MyInfo.m_szNickName, "%s", m_strPending.c_str());
    // The change is used up, so CallBackSave sends no further nickname. A refused name returns
    // above and keeps the flag as it was.
    g_STR_MyInfo.m_bHasChangeNick = 0;
    if (m_fnNickname) m_fnNickname(m_strPending);
}

// Shows and sends the chosen region at once, without waiting for Save. The table counts from 0 and
// the request from 1, so the first entry is sent as 1.
void CPopupEdit::GetLocation(int index) {
    if (index < 0 || index >= LOCATION_COUNT) {
        mp::log("profile editor: no location %d", index);
        return;
    }
    m_pLocation->setString(g_strLocation[index]);
    const _tagReqLocation request{g_STR_MyInfo.m_llUserID, index + 1};
    SendToSocialServer(FN_CS_REQ_LOCATION, &request, sizeof request);
}

bool CPopupEdit::clickBackButton() {
    if (!isVisible()) return false;
    // An open region list takes the back press for itself; the editor closes only on the next one.
    if (m_pLocationSelect && m_pLocationSelect->isVisible()) {
        m_pLocationSelect->closePopup();
        return true;
    }
    if (m_fnClose) m_fnClose();
    return true;
}

void CPopupEdit::CallBackReadPhoto(int tool) {
    g_bSleepThrough = true;
    // The popup may be gone when the phone returns the picture, so the callback checks for it
    // first.
    mp::WeakRef<CPopupEdit> self(this);
    AskShellForPicture(this, tool, true, [self](const std::vector<uint8_t>& picture) {
        CPopupEdit* popup = self.get();
        if (!popup || picture.empty()) return;
        popup->CallBackPhotoData(reinterpret_cast<const char*>(picture.data()), static_cast<int>(picture.size()));
    });
}

// Shows the new photo straight away and then uploads it to slot 1. Decoding comes first, so data
// that is not an image is neither shown nor sent.
void CPopupEdit::CallBackPhotoData(const char* data, int length) {
    if (!data || length <= 0) return;
    const std::vector<uint8_t> bytes(data, data + length);
    const std::string key = GetProfilePhotoName(g_STR_MyInfo.m_llUserID, 1);
    mp::TextureCache& cache = mp::TextureCache::instance();
    // Decoded under a temporary key, so a failure leaves the old photo in the cache untouched.
    mp::Texture* texture = cache.addImage(bytes, key + ".new", mp::PixelFormat::RGB888);
    if (!texture) {
        mp::log("profile editor: the picture is not an image");
        return;
    }
    cache.removeTextureForKey(key);
    // The texture gets its final key before the temporary one is removed, so the cache holds it
    // throughout. showOwnPhoto then finds it under the usual name.
    cache.addTexture(texture, key);
    cache.removeTextureForKey(key + ".new");
    showOwnPhoto();
    // The callback captures nothing of the popup, so the upload can finish after the editor has
    // closed.
    NetUtil::UploadPhoto(g_STR_MyInfo.m_llUserID, 1, data, static_cast<size_t>(length), [](long status) {
        if (status != 200) CNotify::ViewToast("잠시 후 다시 시도해주세요.", 3.0f);
    });
}
