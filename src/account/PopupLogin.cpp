/*
 * Runs the log-in form, or passes it by: openPopup fills the boxes from the saved settings and,
 * with automatic log-in on and a password stored, gives them to m_fnLogin without showing
 * anything. LoginSucceed writes the boxes back as far as the two switches allow, and LoginRejected
 * turns automatic log-in off before it shows the form. Automatic log-in requires the saved e-mail,
 * so the code that changes one switch adjusts the other. The forgotten-password button works apart
 * from this, with a web request by phone number that RecvForgotten answers.
 */
#include "account/PopupLogin.h"

#include "account/LoginDomains.h"
#include "account/LoginRecords.h"
#include "account/MemberBoard.h"
#include "account/PopupSelect.h"
#include "app/Notify.h"
#include "app/PlatformBridge.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/option/LocalSettings.h"
#include "engine/actions/Ease.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/storage/Settings.h"
#include "net/MessageCatalogue.h"
#include "net/http/BuildConfig.h"
#include "net/http/NetUtil.h"
#include "net/http/WebJson.h"
#include "net/http/WebServices.h"

namespace {

constexpr const char* kFont = "fonts/NanumGothicExtraBold.ttf";
constexpr const char* kNoPhoneNumberToast = "번호 정보를 읽을 수 없습니다.";
constexpr float kNoPhoneNumberSeconds = 3;
// ReadPhoneNumber treats this all-zero number as no number at all.
constexpr const char* kNoPhoneNumber = "00000000000";
constexpr float kBoardGrowSeconds = 0.75f;
constexpr int kMsgForgottenFound = 5;
constexpr int kMsgForgottenNone = 6;

const mp::Color3B kSwitchLabel{255, 228, 78};

// A switch: the box as a button, its check mark on it and its label to its right.
mp::Sprite* addSwitch(mp::Menu* menu, mp::Vec2 position, const char* text, mp::MenuCallback callback) {
    mp::RefPtr<mp::MenuItemImage> box = mp::MenuItemImage::create("member_btn_checkbox.pvr.ccz", std::move(callback));
    box->setAnchorPoint(mp::Vec2(0, 0));
    box->setPosition(position);
    const mp::Size size = box->getContentSize();
    mp::RefPtr<mp::Sprite> mark = mp::Sprite::create("member_btn_check.pvr.ccz");
    mark->setPosition(mp::Vec2(size.width / 2, size.height / 2));
    box->addChild(mark.get());
    mp::RefPtr<mp::Label> label = mp::Label::createWithTTF(text, kFont, 18);
    label->setColor(kSwitchLabel);
    label->setAnchorPoint(mp::Vec2(0, 0.5f));
    label->setPosition(mp::Vec2(size.width + 10, size.height / 2));
    box->addChild(label.get());
    menu->addChild(box.get());
    // The mark is returned instead of the button because showing or hiding it is how a switch
    // displays its state. Mark and label are children of the box and move with it.
    return mark.get();
}

mp::MenuItemImage* addButton(mp::Menu* menu, const char* normal, const char* selected, mp::Vec2 position,
                             mp::MenuCallback callback) {
    mp::RefPtr<mp::MenuItemImage> button = mp::MenuItemImage::create(normal, selected, std::move(callback));
    button->setAnchorPoint(mp::Vec2(0, 1));
    button->setPosition(position);
    menu->addChild(button.get());
    return button.get();
}

void flushSettings() { mp::Settings::instance().flush(); }

}  // namespace

mp::RefPtr<CPopupLogin> CPopupLogin::create(LoginAction onLogin, mp::MenuCallback onJoin) {
    return mp::createNode<CPopupLogin>(std::move(onLogin), std::move(onJoin));
}

CPopupLogin::CPopupLogin(LoginAction onLogin, mp::MenuCallback onJoin)
    : m_fnLogin(std::move(onLogin)), m_fnJoin(std::move(onJoin)) {}

CPopupLogin::~CPopupLogin() = default;

bool CPopupLogin::init() {
    if (!CPopupLayer::init()) return false;
    // Its own coordinates run over the design area from the lower-left corner of a centred screen.
    setPosition(mp::Vec2(-288, -512));
    LoadLoginDomains(CBuildConfig::instance());
    return true;
}

void CPopupLogin::onEnter() {
    CPopupLayer::onEnter();
    buildWidgets();
}

// Runs once, from whichever entry point needs the widgets first. It also loads both switches, so
// m_bSaveEmail and m_bAutoLogin reflect the settings only after this call.
void CPopupLogin::buildWidgets() {
    if (m_bBuilt) return;
    m_bBuilt = true;

    m_pBoard = member::AddBoard(this, "login_title.pvr.ccz");
    mp::RefPtr<mp::Scale9Sprite> field = mp::Scale9Sprite::create("login_rect.pvr.ccz", mp::Rect(10, 10, 1, 1));
    field->setContentSize(mp::Size(381, 233));
    field->setPosition(mp::Vec2(225, 349));
    m_pBoard->addChild(field.get());
    mp::RefPtr<mp::Menu> menu = mp::Menu::create();
    m_pBoard->addChild(menu.get(), 1);
    m_pMenu = menu.get();

    // The three boxes in the field frame.
    m_pIdBox = member::AddBox(field.get(), mp::Size(171, 56), mp::Vec2(20, 151), mp::Vec2(0, 0), "이메일");
    m_pIdBox->setInputMode(mp::EditBox::InputMode::EmailAddress);
    mp::RefPtr<mp::Label> at =
        mp::Label::createWithTTF("@", kFont, 20, mp::Size(34, 56), mp::TextHAlign::Center, mp::TextVAlign::Center);
    at->setAnchorPoint(mp::Vec2(0, 0));
    // The "@" starts at 20 + 171 = 191 and is 34 wide, ending at 225, where the domain box begins.
    at->setPosition(mp::Vec2(20 + 171, 151));
    field->addChild(at.get());
    m_pDomainBox = member::AddBox(field.get(), mp::Size(137, 56), mp::Vec2(225, 151), mp::Vec2(0, 0), "이메일");
    m_pDomainBox->setInputMode(mp::EditBox::InputMode::EmailAddress);
    m_pDomainBox->setEnabled(false);
    m_pPasswordBox = member::AddBox(field.get(), mp::Size(342, 56), mp::Vec2(20, 79), mp::Vec2(0, 0), "암호");
    m_pPasswordBox->setInputFlag(mp::EditBox::InputFlag::Password);

    // The domain-list opener lies exactly over the domain box, above it.
    mp::RefPtr<mp::Menu> openerMenu = mp::Menu::create();
    // The opener gets a menu inside the field frame, so it can use the same coordinates as the
    // domain box; m_pMenu hangs on the board and would need them shifted.
    field->addChild(openerMenu.get(), 1);
    m_pDomainOpener = member::AddDomainOpener(openerMenu.get(), mp::Size(137, 56), mp::Vec2(225, 151), mp::Vec2(0, 0),
                                              [this](mp::MenuItem* sender) { CallBackOpenDomainList(sender); });

    m_pSaveEmailMark = addSwitch(m_pMenu, mp::Vec2(53, 248), "이메일 저장",
                                 [this](mp::MenuItem* sender) { CallBackSaveEmail(sender); });
    m_pAutoLoginMark = addSwitch(m_pMenu, mp::Vec2(218, 248), "자동로그인 설정",
                                 [this](mp::MenuItem* sender) { CallBackAutoLogin(sender); });

    addButton(m_pMenu, "member_btn_login_off.pvr.ccz", "member_btn_login_on.pvr.ccz", mp::Vec2(230, 209),
              [this](mp::MenuItem* sender) { CallBackLogin(sender); });
    addButton(m_pMenu, "member_btn_pw_off.pvr.ccz", "member_btn_pw_on.pvr.ccz", mp::Vec2(46, 209),
              [this](mp::MenuItem* sender) { CallBackRemember(sender); });
    addButton(m_pMenu, "member_btn_join_off.pvr.ccz", "member_btn_join_on.pvr.ccz", mp::Vec2(48, 124),
              [this](mp::MenuItem* sender) {
                  if (m_fnJoin) m_fnJoin(sender);
              });

    // A password an older build left in the plain settings moves into the credential store now,
    // whatever the switches say, so it does not stay in that file.
    LoadSavedPassword();
    // A setting that was never stored counts as on.
    m_bSaveEmail = mp::Settings::instance().getBool(SETTING_SAVE_EMAIL, true);
    m_bAutoLogin = IsAutoLogin(true);
    m_pSaveEmailMark->setVisible(m_bSaveEmail);
    m_pAutoLoginMark->setVisible(m_bAutoLogin);
    // The settings page switches automatic log-in on by itself; it needs the e-mail as well.
    if (m_bAutoLogin && !m_bSaveEmail) {
        showSaveEmail(true);
        flushSettings();
    }

    m_pDomainSelect = member::AddDomainList(this, [this](int index) { CallBackSelectDomain(index); });
}

// Resets the boxes first and then fills them from the settings, so a switch that is off leaves its
// box empty. The popup becomes visible only when no automatic log-in starts.
void CPopupLogin::openPopup() {
    buildWidgets();
    mp::Settings& settings = mp::Settings::instance();

    m_pIdBox->setText("");
    m_pPasswordBox->setText("");
    m_pDomainBox->setEnabled(false);
    m_pDomainOpener->setVisible(true);
    // A list left open when the popup was closed (the Back key) does not come back with it.
    m_pDomainSelect->closePopup();
    // Preset 0 is the starting point; with the e-mail switch off it remains the choice.
    CallBackSelectDomain(0);

    if (m_bSaveEmail) {
        std::string id = settings.getString(SETTING_EMAIL);
        // Older builds kept the whole address: keep only the part before "@" from now on.
        if (const size_t at = id.find('@'); at != std::string::npos) {
            id.resize(at);
            settings.setString(SETTING_EMAIL, id);
        }
        m_pIdBox->setText(id);
        int index = settings.getInt(SETTING_DOMAIN_NAME, 0);
        // A stored index outside the list falls back to the first preset.
        if (index < 0 || index > DOMAIN_TYPED_INDEX) index = 0;
        CallBackSelectDomain(index);
        // Restoring the typed entry hides the opener; it is shown again here so that another
        // domain can still be picked from the list.
        m_pDomainOpener->setVisible(true);
    }

    if (m_bAutoLogin) {
        m_pPasswordBox->setText(LoadSavedPassword());
        if (!m_pPasswordBox->getText().empty()) {
            const std::string email = ComposeEmail();
            const std::string password = m_pPasswordBox->getText();
            if (m_fnLogin) m_fnLogin(email.c_str(), password.c_str());
            // The popup stays hidden while the log-in runs. If it is refused, LoginRejected finds
            // it invisible and opens it.
            return;
        }
    }

    flushSettings();
    CPopupLayer::openPopup();
    // Stops a growth still running from an earlier opening, so that two scalings do not compete.
    // The board then grows from 0 to full size in 0.75 seconds, with the back-out easing applied
    // twice so that it overshoots and settles.
    m_pBoard->stopAllActions();
    m_pBoard->setScale(0);
    mp::RefPtr<mp::ScaleTo> grow = mp::ScaleTo::create(kBoardGrowSeconds, 1);
    mp::RefPtr<mp::Ease> once = mp::Ease::create(grow.get(), mp::easing::backOut);
    mp::RefPtr<mp::Ease> twice = mp::Ease::create(once.get(), mp::easing::backOut);
    m_pBoard->runAction(twice.get());
}

std::string CPopupLogin::ComposeEmail() const {
    return (m_pIdBox ? m_pIdBox->getText() : std::string()) + "@" +
           ChosenDomain(m_nDomainIndex, m_pDomainBox ? m_pDomainBox->getText() : std::string());
}

void CPopupLogin::CallBackLogin(mp::MenuItem*) {
    const std::string email = ComposeEmail();
    const std::string password = m_pPasswordBox->getText();
    // Both pointers refer to local strings and are valid only during the call, so a callback that
    // needs them longer has to copy them.
    if (m_fnLogin) m_fnLogin(email.c_str(), password.c_str());
}

// Sets the flag, the mark and the setting together so they cannot disagree. Like showAutoLogin, it
// neither touches the other switch nor flushes; the callers do both where needed.
void CPopupLogin::showSaveEmail(bool on) {
    m_bSaveEmail = on;
    m_pSaveEmailMark->setVisible(on);
    mp::Settings::instance().setBool(SETTING_SAVE_EMAIL, on);
}

void CPopupLogin::showAutoLogin(bool on) {
    m_bAutoLogin = on;
    m_pAutoLoginMark->setVisible(on);
    mp::Settings::instance().setBool(SETTING_AUTO_LOGIN, on);
    // Without automatic log-in nothing needs the password: it is not kept.
    if (!on) ForgetSavedPassword();
}

void CPopupLogin::CallBackSaveEmail(mp::MenuItem*) {
    showSaveEmail(!m_bSaveEmail);
    // With both switches on, a tap here turns off the saved e-mail and then automatic log-in too,
    // which also drops the saved password. Switching the e-mail back on does not bring automatic
    // log-in back.
    if (!m_bSaveEmail && m_bAutoLogin) showAutoLogin(false);
    flushSettings();
}

void CPopupLogin::CallBackAutoLogin(mp::MenuItem*) {
    showAutoLogin(!m_bAutoLogin);
    // The reverse link: with both off, turning automatic log-in on also turns on the saved e-mail.
    // Turning it off leaves the e-mail switch alone.
    if (m_bAutoLogin && !m_bSaveEmail) showSaveEmail(true);
    flushSettings();
}

void CPopupLogin::TurnOffAutoLogin() {
    // May be called before the popup was entered, and the switch's mark must exist to be changed.
    buildWidgets();
    showAutoLogin(false);
    flushSettings();
}

void CPopupLogin::LoginRejected() {
    // This has to come before openPopup: with automatic log-in still on, openPopup would send the
    // refused password again instead of showing the form. A form already visible keeps what was
    // typed.
    TurnOffAutoLogin();
    if (!isVisible()) openPopup();
}

void CPopupLogin::CallBackSelectDomain(int index) {
    buildWidgets();
    // An index outside the list is logged and the current choice stays.
    if (index < 0 || index > DOMAIN_TYPED_INDEX) {
        mp::log("log-in popup: no mail domain %d", index);
        return;
    }
    m_nDomainIndex = index;
    if (index < DOMAIN_PRESET_COUNT) {
        m_pDomainBox->setText(DomainBoxText(index));
    } else {
        // The typed entry starts with the domain last stored by LoginSucceed or by the
        // registration popup, and the box is opened for editing.
        m_pDomainBox->setText(mp::Settings::instance().getString(SETTING_DOMAIN));
        m_pDomainBox->setEnabled(true);
        // Until the popup is opened again the typed domain stays: the list cannot come back.
        m_pDomainOpener->setVisible(false);
    }
    flushSettings();
}

void CPopupLogin::CallBackOpenDomainList(mp::MenuItem*) {
    // Ends any edit in progress, so no box behind the list keeps the keyboard.
    if (mp::EditBox* editing = mp::EditBox::focused()) editing->endEditing();
    m_pDomainSelect->openPopup();
}

// Gives the number in national form, or nothing when the platform has none, when a "+" number is
// too short to convert, or when the result is empty or all zeros.
std::optional<std::string> CPopupLogin::ReadPhoneNumber() {
    std::optional<std::string> number = GetPlatformBridge().getPhoneNum();
    if (!number) return std::nullopt;
    if (!number->empty() && (*number)[0] == '+') {
        // "+82" and the national number without its leading zero.
        if (number->size() < 4) return std::nullopt;
        // Two characters go and the third is overwritten: "+821012345678" becomes "21012345678"
        // and then "01012345678". The length test above guarantees that a character is left to
        // overwrite.
        number->erase(0, 2);
        (*number)[0] = '0';
    }
    // Tested after the conversion, so an all-zero number in international form is caught as well.
    if (number->empty() || *number == kNoPhoneNumber) return std::nullopt;
    return number;
}

std::string CPopupLogin::FormatPhoneNumber(const std::string& number) {
    // substr(7) throws on a text shorter than 7, so such a number is returned as it is.
    // "01012345678" becomes "010-1234-5678", and the ten-digit "0111234567" becomes
    // "011-1234-567".
    if (number.size() < 7) return number;
    return number.substr(0, 3) + "-" + number.substr(3, 4) + "-" + number.substr(7);
}

void CPopupLogin::CallBackRemember(mp::MenuItem*) {
    std::optional<std::string> number = ReadPhoneNumber();
    if (!number) {
        CNotify::ViewToast(kNoPhoneNumberToast, kNoPhoneNumberSeconds);
        return;
    }
    // Kept in a member because the answer arrives in a later call, where RecvForgotten shows the
    // number again.
    m_strLookupNumber = *number;
    NetUtil::HttpRequestGet(GetCheckPwdURL(m_strLookupNumber).c_str(), this, &CPopupLogin::RecvForgotten);
}

void CPopupLogin::RecvForgotten(mp::HttpClient*, mp::HttpResponse* response) {
    std::unique_ptr<char[]> body;
    // When no text answer can be taken from the response, the lookup ends here without a message
    // of its own.
    if (!NetUtil::takeTextAnswer(response, body)) return;
    const std::string shown = FormatPhoneNumber(m_strLookupNumber);
    stForgottenAccount account;
    // An answer that cannot be read finds no account: the player is told so, nothing more.
    if (body && ParseForgottenAccount(body.get(), account) && account.found) {
        CNotify::openMsgPopup(kMsgForgottenFound, shown.c_str(), account.email.c_str(), account.pwd.c_str());
    } else {
        CNotify::openMsgPopup(kMsgForgottenNone, shown.c_str());
    }
}

// Stores the log-in data from the boxes, so they must still hold what was sent. With the e-mail
// switch off, the three address settings keep their old values.
void CPopupLogin::LoginSucceed() {
    buildWidgets();
    mp::Settings& settings = mp::Settings::instance();
    if (m_bSaveEmail) {
        // Id, index and domain are written together because openPopup restores the address from
        // all three.
        settings.setString(SETTING_EMAIL, m_pIdBox->getText());
        settings.setInt(SETTING_DOMAIN_NAME, m_nDomainIndex);
        settings.setString(SETTING_DOMAIN, ChosenDomain(m_nDomainIndex, m_pDomainBox->getText()));
    }
    if (m_bAutoLogin) StoreSavedPassword(m_pPasswordBox->getText());
    // A pending update is reported once: the flag is cleared after sending, so the next log-in
    // does not repeat it. The report carries the user id from g_STR_MyInfo, which therefore has to
    // be filled in before this call.
    if (settings.getBool(SETTING_UPDATE, false)) {
        _tagReqUpdateDone report{g_STR_MyInfo.m_llUserID, g_nGameVersion};
        SendToSocialServer(FN_CS_REQ_UPDATE_DONE, &report, sizeof report);
        settings.setBool(SETTING_UPDATE, false);
    }
    // One flush at the end covers the address, the password switch's data and the cleared update
    // flag.
    flushSettings();
}
