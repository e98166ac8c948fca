/*
 * Builds a new player's profile form and the photo tool selector that slides up over it. A slot's
 * upload button turns the board's touch off and opens the selector; choosing a tool closes the
 * selector and asks the phone for a picture, which comes back through CallBackGetData. The two
 * lists hand back an index, which is stored and shown in the form's labels. CallBackNext reads the
 * gender, age and greeting, sends them as two records and then runs the completion. The handlers
 * use the widget pointers unchecked, so buildWidgets has to run first; onEnter and openPopup both
 * call it.
 */
#include "account/PopupProfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "account/MemberBoard.h"
#include "account/PopupSelect.h"
#include "account/RegistrationRecords.h"
#include "app/AppState.h"
#include "app/Notify.h"
#include "app/PlatformBridge.h"
#include "app/Regions.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/popup/PopupFrame.h"
#include "app/shell/PictureRequest.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/TextureCache.h"
#include "net/MessageCatalogue.h"
#include "net/http/NetUtil.h"
#include "net/http/WebServices.h"

namespace {

constexpr const char* kLocationListTitle = "지역을 선택하세요.";
constexpr const char* kGenderListTitle = "성별을 선택하세요.";
constexpr int kListZ = 128;
constexpr int kToolSelectZ = 130;
constexpr float kSlotY = 85;
constexpr float kUploadDrop = 65;

// Slot centres in the photo frame's coordinates: 70, 186 and 302 for slots 0, 1 and 2. The photo
// and its upload button share this x.
float slotX(int slot) { return 70.0f + 116.0f * static_cast<float>(slot); }

// The text cut to at most `maxBytes` bytes, before a character that would not fit whole.
std::string cutToBytes(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[cut] is the first byte left out. While it is a UTF-8 continuation byte (10xxxxxx), the
    // cut lies inside a character and moves back to that character's start. With 43 Hangul
    // syllables of 3 bytes (129 bytes) and a limit of 127, byte 127 continues the syllable that
    // starts at 126, so 126 bytes remain.
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

}  // namespace

// ---- the tool selector ------------------------------------------------------------------------

bool CPopupProfileToolSelect::init() {
    if (!CPopupLayer::init()) return false;
    mp::RefPtr<mp::LayerColor> backdrop = mp::LayerColor::create(mp::Color4B{0, 0, 0, 0}, mp::Director::kDesignSize);
    addChild(backdrop.get(), -1);
    m_pBackdrop = backdrop.get();

    mp::RefPtr<mp::Sprite> panel = mp::Sprite::create("image_tool_bg.pvr.ccz");
    // Anchored at its bottom centre, the panel is just below the screen at y = -height and fully
    // shown at y = 0; the slides in openFor and closeSelector run between these two places.
    panel->setAnchorPoint(mp::Vec2(0.5f, 0));
    panel->setPosition(mp::Vec2(288, -panel->getContentSize().height));
    addChild(panel.get());
    m_pPanel = panel.get();

    const mp::Size size = panel->getContentSize();
    mp::RefPtr<mp::Menu> menu = mp::Menu::create();
    menu->setPosition(0, 0);
    panel->addChild(menu.get());
    for (int tool = 0; tool < 2; ++tool) {
        char normal[64];
        char selected[64];
        // The picture names count from 1, the tool numbers from 0: tool 0 loads "tool01".
        std::snprintf(normal, sizeof normal, "image_tool_btn_tool%02d_off.pvr.ccz", tool + 1);
        std::snprintf(selected, sizeof selected, "image_tool_btn_tool%02d_on.pvr.ccz", tool + 1);
        mp::RefPtr<mp::MenuItemImage> button = mp::MenuItemImage::create(normal, selected, [this, tool](mp::MenuItem*) {
            const int slot = m_nSlot;
            // Closing comes before the request, so the board takes touches again even if no
            // picture ever comes back.
            closeSelector();
            if (m_pOwner) m_pOwner->CallBackProfile(tool, slot);
        });
        button->setPosition(mp::Vec2(size.width * (tool == 0 ? 0.3f : 0.7f), size.height * 0.45f));
        menu->addChild(button.get());
    }
    mp::RefPtr<mp::MenuItemImage> close =
        mp::MenuItemImage::create("image_tool_btn_close_off.pvr.ccz", "image_tool_btn_close_on.pvr.ccz",
                                  [this](mp::MenuItem*) { closeSelector(); });
    close->setAnchorPoint(mp::Vec2(1, 1));
    close->setPosition(mp::Vec2(size.width - 10, size.height - 10));
    menu->addChild(close.get());
    return true;
}

// Keeps the slot for the tool buttons and starts the opening animation from its first frame. The
// slot is not checked here; CallBackGetData refuses one outside 0..2.
void CPopupProfileToolSelect::openFor(int slot) {
    m_nSlot = slot;
    CPopupLayer::openPopup();
    // A slot can be tapped while the selector is still sliding away, as the board has its touch
    // back by then. Stopping the old actions also drops the closing sequence's last step, which
    // would otherwise hide the selector just opened.
    m_pBackdrop->stopAllActions();
    m_pPanel->stopAllActions();
    m_pBackdrop->setOpacity(0);
    m_pBackdrop->runAction(mp::EaseSineOut(mp::FadeTo::create(FADE_SECONDS, BACKDROP_ALPHA).get()).get());
    m_pPanel->setPosition(mp::Vec2(288, -m_pPanel->getContentSize().height));
    m_pPanel->runAction(mp::EaseSineOut(mp::MoveTo::create(SLIDE_SECONDS, mp::Vec2(288, 0)).get()).get());
}

void CPopupProfileToolSelect::closeSelector() {
    // A selector that is already hidden neither animates nor tells the owner again.
    if (!isVisible()) return;
    setTouchEnabled(false);
    m_pBackdrop->stopAllActions();
    m_pPanel->stopAllActions();
    m_pBackdrop->runAction(mp::EaseSineOut(mp::FadeTo::create(FADE_SECONDS, 0).get()).get());
    mp::WeakRef<CPopupProfileToolSelect> self(this);
    // The slide takes 0.25 s and the delay the remaining 0.5 - 0.25 = 0.25 s, so closePopup runs
    // when the backdrop has finished fading. Hiding right after the slide would cut the fade off
    // halfway. The weak reference covers a selector destroyed before that step.
    m_pPanel->runAction(
        mp::Sequence::create(
            {mp::EaseSineOut(
                 mp::MoveTo::create(SLIDE_SECONDS, mp::Vec2(288, -m_pPanel->getContentSize().height)).get()),
             mp::DelayTime::create(FADE_SECONDS - SLIDE_SECONDS), mp::CallFunc::create([self] {
                 if (CPopupProfileToolSelect* selector = self.get()) selector->closePopup();
             })})
            .get());
    // The owner is told at the start of the animation, not at its end, so the form can be used
    // during the half second of fading.
    if (m_pOwner) m_pOwner->ToolSelectorClosed();
}

// Takes the same way out as the close button; hiding the layer directly would leave the board
// without touch.
bool CPopupProfileToolSelect::onBackButton() {
    closeSelector();
    return true;
}

// ---- the profile popup ------------------------------------------------------------------------

mp::RefPtr<CPopupProfile> CPopupProfile::create(DoneAction onDone) {
    return mp::createNode<CPopupProfile>(std::move(onDone));
}

CPopupProfile::CPopupProfile(DoneAction onDone) : m_fnDone(std::move(onDone)) {}

CPopupProfile::~CPopupProfile() {
    // Drops the requests registered under this popup, so that a late picture is not delivered to a
    // destroyed object.
    ForgetPictureRequests(this);
    // The boxes are null when the popup was never built. Otherwise they may outlive it through
    // other references and must not keep a delegate pointer to it.
    for (mp::EditBox* box : {m_pGreetingBox, m_pAgeBox})
        if (box) box->setDelegate(nullptr);
}

bool CPopupProfile::init() {
    if (!CPopupLayer::init()) return false;
    setPosition(mp::Vec2(-288, -512));
    return true;
}

void CPopupProfile::onEnter() {
    CPopupLayer::onEnter();
    buildWidgets();
}

void CPopupProfile::buildWidgets() {
    // Entering the scene and opening the popup can come in either order; the flag lets the first
    // of them build and makes later calls do nothing.
    if (m_bBuilt) return;
    m_bBuilt = true;

    m_pBoard = member::AddBoard(this, "member_profile2_ttl.pvr.ccz");

    mp::RefPtr<mp::Menu> menu = mp::Menu::create();
    menu->setPosition(0, 0);
    m_pBoard->addChild(menu.get(), 1);

    mp::RefPtr<mp::Sprite> frame = mp::Sprite::create("profile_photo_rect.pvr.ccz");
    frame->setAnchorPoint(mp::Vec2(0, 0));
    frame->setPosition(mp::Vec2(39, 289));
    m_pBoard->addChild(frame.get());
    m_pFrame = frame.get();
    // The upload buttons have a menu of their own inside the frame, so they share the photos'
    // coordinates; its z order of 1 keeps them above a photo that reaches down over them.
    mp::RefPtr<mp::Menu> uploads = mp::Menu::create();
    uploads->setPosition(0, 0);
    m_pFrame->addChild(uploads.get(), 1);
    for (int slot = 0; slot < 3; ++slot) {
        // Empty until CallBackGetData gives it a texture.
        mp::RefPtr<mp::Sprite> photo = mp::Sprite::create();
        photo->setPosition(mp::Vec2(slotX(slot), kSlotY));
        m_pFrame->addChild(photo.get());
        m_pPhotos[slot] = photo.get();
        mp::RefPtr<mp::MenuItemImage> upload =
            mp::MenuItemImage::create("member_btn_upload_off.pvr.ccz", "member_btn_upload_on.pvr.ccz",
                                      [this, slot](mp::MenuItem* sender) { CallBackSelectType(sender, slot); });
        upload->setPosition(mp::Vec2(slotX(slot), kSlotY - kUploadDrop));
        uploads->addChild(upload.get());
    }

    m_pGreetingBox =
        member::AddBox(m_pBoard, mp::Size(374, 79), mp::Vec2(38, 270), mp::Vec2(0, 1), "인사말 (40자 이내)", this);
    // This counts characters, while the record is limited in bytes. 40 Hangul syllables take 120
    // bytes and fit in 127, but 40 emoji of 4 bytes take 160, so editBoxTextChanged limits the
    // bytes as well.
    m_pGreetingBox->setMaxLength(GREETING_MAX_CHARACTERS);

    // The label starts with region 0, matching the initial m_nLocation; the gender label starts
    // empty, matching the "not chosen" value -1.
    m_pLocationLabel =
        member::AddChoiceField(m_pBoard, menu.get(), mp::Size(137, 57), mp::Vec2(38, 176), "지역", g_strLocation[0],
                               [this](mp::MenuItem* sender) { CallBackLocation(sender); });
    m_pGenderLabel = member::AddChoiceField(m_pBoard, menu.get(), mp::Size(107, 57), mp::Vec2(185, 176), "성별", "",
                                            [this](mp::MenuItem* sender) { CallBackGender(sender); });

    m_pAgeBox = member::AddBox(m_pBoard, mp::Size(107, 57), mp::Vec2(302, 176), mp::Vec2(0, 1), "나이", this);
    m_pAgeBox->setInputMode(mp::EditBox::InputMode::Numeric);
    m_pAgeBox->setMaxLength(AGE_MAX_DIGITS);

    mp::RefPtr<mp::MenuItemImage> next =
        mp::MenuItemImage::create("member_btn_next_off.pvr.ccz", "member_btn_next_on.pvr.ccz",
                                  [this](mp::MenuItem* sender) { CallBackNext(sender); });
    next->setAnchorPoint(mp::Vec2(0, 1));
    next->setPosition(mp::Vec2(148, 99));
    menu->addChild(next.get());

    // Copied in the order of g_strLocation, because GetLocation uses the row's index directly as
    // an index into that array.
    std::vector<std::string> regions(std::begin(g_strLocation), std::end(g_strLocation));
    mp::RefPtr<CPopupSelect> regionList =
        CPopupSelect::create([this](int index) { GetLocation(index); }, kLocationListTitle, std::move(regions));
    // CPopupSelect lays itself out around its own origin. (288, 512) inside this popup, which lies
    // at (-288, -512), puts that origin at the screen's centre.
    regionList->setPosition(mp::Vec2(288, 512));
    addChild(regionList.get(), kListZ);
    m_pLocationSelect = regionList.get();
    mp::RefPtr<CPopupSelect> genderList = CPopupSelect::create([this](int index) { GetGender(index); },
                                                               kGenderListTitle, {GENDER_NAMES[0], GENDER_NAMES[1]});
    genderList->setPosition(mp::Vec2(288, 512));
    addChild(genderList.get(), kListZ);
    m_pGenderSelect = genderList.get();

    mp::RefPtr<CPopupProfileToolSelect> tools = mp::makeRef<CPopupProfileToolSelect>(this);
    if (!tools->init()) mp::log("profile popup: the photo tool selector could not be built");
    addChild(tools.get(), kToolSelectZ);
    m_pToolSelect = tools.get();
}

void CPopupProfile::openPopup() {
    buildWidgets();
    CPopupLayer::openPopup();
    // Touch may still be off from an earlier visit to the tool selector, so each opening turns it
    // on.
    m_pBoard->setTouchEnabled(true);
}

void CPopupProfile::CallBackLocation(mp::MenuItem*) {
    // Ends typing before the list covers the form, so that input does not go on into a box behind
    // it. The gender list does the same.
    if (mp::EditBox* editing = mp::EditBox::focused()) editing->endEditing();
    m_pLocationSelect->openPopup();
}

void CPopupProfile::CallBackGender(mp::MenuItem*) {
    if (mp::EditBox* editing = mp::EditBox::focused()) editing->endEditing();
    m_pGenderSelect->openPopup();
}

void CPopupProfile::GetLocation(int index) {
    if (index < 0 || index >= LOCATION_COUNT) {
        mp::log("profile popup: no region %d", index);
        return;
    }
    m_nLocation = index;
    m_pLocationLabel->setString(g_strLocation[index]);
    // The server's region numbers start at 1, while m_nLocation keeps the 0-based index: row 0 is
    // sent as 1. Each choice sends a request, also when the same region is picked again.
    const _tagReqLocation request{g_STR_MyInfo.m_llUserID, index + 1};
    SendToSocialServer(FN_CS_REQ_LOCATION, &request, sizeof request);
}

void CPopupProfile::GetGender(int index) {
    if (index < 0 || index > 1) {
        mp::log("profile popup: no gender %d", index);
        return;
    }
    m_pGenderLabel->setString(GENDER_NAMES[index]);
    // Stored as it is sent, 1 or 2, so CallBackNext can take any value below 1 as "not chosen".
    m_nGender = index + 1;
}

void CPopupProfile::CallBackSelectType(mp::MenuItem*, int slot) {
    // Keeps taps from reaching the form under the selector; ToolSelectorClosed undoes it.
    m_pBoard->setTouchEnabled(false);
    m_pToolSelect->openFor(slot);
}

void CPopupProfile::ToolSelectorClosed() { m_pBoard->setTouchEnabled(true); }

void CPopupProfile::CallBackProfile(int tool, int slot) {
    // The phone's camera or album takes the app to the background: that is not a leave.
    g_bSleepThrough = true;
    // The player may leave the form while the camera or album is open, so the answer holds the
    // popup weakly and does nothing once it is gone. An empty picture leaves the slot unchanged.
    mp::WeakRef<CPopupProfile> self(this);
    AskShellForPicture(this, tool, true, [self, slot](const std::vector<uint8_t>& picture) {
        CPopupProfile* popup = self.get();
        if (!popup || picture.empty()) return;
        popup->CallBackGetData(reinterpret_cast<const char*>(picture.data()), static_cast<int>(picture.size()), slot);
    });
}

void CPopupProfile::CallBackGetData(const char* data, int length, int slot) {
    if (slot < 0 || slot > 2 || !data || length <= 0) {
        mp::log("profile popup: picture for slot %d of %d bytes refused", slot, length);
        return;
    }
    const std::vector<uint8_t> bytes(data, data + length);
    const std::string key = GetProfilePhotoName(g_STR_MyInfo.m_llUserID, slot + 1);
    mp::TextureCache& cache = mp::TextureCache::instance();
    // Decoded under a temporary key, so a picture that fails leaves both the cached photo and the
    // one on screen alone.
    mp::Texture* texture = cache.addImage(bytes, key + ".new", mp::PixelFormat::RGB888);
    if (!texture) {
        mp::log("profile popup: the picture for slot %d is not an image", slot);
        return;
    }
    // Only a picture that decoded replaces the slot's photo.
    cache.removeTextureForKey(key);
    // The texture gets its final key before the temporary one is removed, so it is in the cache
    // under at least one key throughout the swap.
    cache.addTexture(texture, key);
    cache.removeTextureForKey(key + ".new");
    mp::Sprite* photo = m_pPhotos[slot];
    photo->setTexture(texture);
    popup::ScaleLargerSideTo(photo, PHOTO_SIDE);
    // Uploads the bytes as the phone gave them, not the decoded RGB888 texture, and only after
    // they proved to be an image.
    NetUtil::UploadPhoto(g_STR_MyInfo.m_llUserID, slot + 1, data, static_cast<size_t>(length));
}

// Only the age is known, so month and day stay 00: 2024 and 25 give "1999/00/00". Even the largest
// age the box takes, 999, leaves a four-digit year (1025).
std::string CPopupProfile::BirthText(int currentYear, int age) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d/00/00", currentYear - age);
    return text;
}

void CPopupProfile::CallBackNext(mp::MenuItem*) {
    // Both checks come before the first request, so an incomplete form sends nothing. An empty
    // greeting is accepted.
    if (m_nGender < 1) {
        CNotify::ViewToast(TOAST_NO_GENDER, TOAST_SECONDS);
        return;
    }
    if (m_pAgeBox->getText().empty()) {
        CNotify::ViewToast(TOAST_NO_AGE, TOAST_SECONDS);
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int age = std::atoi(m_pAgeBox->getText().c_str());

    _tagReqRegistProfile profile{};
    profile.m_llUserID = g_STR_MyInfo.m_llUserID;
    profile.m_iServiceStore = g_iServiceStore;
    profile.m_nGender = m_nGender;
    // tm_year counts from 1900, so 124 stands for 2024.
    const std::string birth = BirthText(local.tm_year + 1900, age);
    // The record starts zeroed and at most its size minus one is copied, so the text keeps its
    // terminating zero.
    std::memcpy(profile.m_szBirth, birth.data(), std::min(birth.size(), sizeof profile.m_szBirth - 1));
    SendToSocialServer(FN_CS_REQ_REGIST_PROFILE, &profile, sizeof profile);

    _tagReqSaveProfile greeting{};
    greeting.m_llUserID = g_STR_MyInfo.m_llUserID;
    // Cut again although the box already limits its text, because the copy below takes its length
    // from this string alone.
    const std::string text = cutToBytes(m_pGreetingBox->getText(), GREETING_MAX_BYTES);
    std::memcpy(greeting.m_szGreeting, text.data(), text.size());
    SendToSocialServer(FN_CS_REQ_SAVE_PROFILE, &greeting, sizeof greeting);

    // Runs as soon as both records are handed over, without waiting for an answer from the server.
    if (m_fnDone) m_fnDone(this);
}

void CPopupProfile::editBoxTextChanged(mp::EditBox* box, const std::string& text) {
    if (box == m_pAgeBox) {
        // One wrong character clears the whole box: "2a" becomes empty, not "2". An empty text
        // passes this test, so the clearing itself cannot raise a second toast.
        if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            CNotify::ViewToast(TOAST_DIGITS_ONLY, TOAST_SECONDS);
            box->setText("");
        }
    } else if (box == m_pGreetingBox) {
        // The record carries 127 bytes of greeting: the box takes no more.
        if (text.size() > GREETING_MAX_BYTES) box->setText(cutToBytes(text, GREETING_MAX_BYTES));
    }
}
