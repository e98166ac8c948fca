/*
 * Builds the registration form once and leads it through the address check, the nickname check and
 * the phone check before a record is handed over. A check button keeps a copy of what it asked
 * about in m_szCheckEmail or m_szCheckNick, and a good answer promotes that copy to the verified
 * buffer. IsNextAllowed compares the live boxes with the verified copies, so edits need no
 * bookkeeping: a changed text closes the next button, and typing the confirmed text back opens it
 * again. The boxes must outlast the closing of the popup, because RecvCheckPhoneNum and
 * StoreCredentials read them afterwards.
 */
#include "account/PopupJoin.h"

#include <cstring>

#include "account/Login.h"
#include "account/LoginDomains.h"
#include "account/MemberBoard.h"
#include "account/PopupSelect.h"
#include "app/AppState.h"
#include "app/Notify.h"
#include "app/PlatformBridge.h"
#include "app/ServerRequests.h"
#include "app/option/LocalSettings.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/WebView.h"
#include "engine/storage/Settings.h"
#include "net/MessageCatalogue.h"
#include "net/http/BuildConfig.h"
#include "net/http/WebServices.h"

namespace {

constexpr const char* kFont = member::FONT;
constexpr const char* kLinkFont = "fonts/NanumGothicBold.ttf";
constexpr const char* kTermsText = "이용약관 / 개인정보수집 이용안내";
constexpr int kTermsViewZ = 129;

const mp::Color3B kLinkColour{255, 228, 78};

// A box with its top-left corner at `topLeft`.
mp::EditBox* makeBox(mp::Node* parent, mp::Size size, mp::Vec2 topLeft, const char* placeholder,
                     mp::EditBoxDelegate* delegate) {
    return member::AddBox(parent, size, topLeft, mp::Vec2(0, 1), placeholder, delegate);
}

mp::MenuItemImage* addButton(mp::Menu* menu, const char* normal, const char* selected, const char* disabled,
                             mp::Vec2 position, mp::Vec2 anchor, mp::MenuCallback callback) {
    mp::RefPtr<mp::MenuItemImage> button = mp::MenuItemImage::create(normal, selected, disabled, std::move(callback));
    button->setAnchorPoint(anchor);
    button->setPosition(position);
    menu->addChild(button.get());
    return button.get();
}

// Zeroes the whole array first, since the check buffers are sent at full size, and copies at most
// N - 1 bytes so that a terminating zero always remains. A 40-byte text in a 32-byte field keeps
// its first 31 bytes.
template <size_t N>
void copyField(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N - 1 ? text.size() : N - 1);
}

}  // namespace

mp::RefPtr<CPopupJoin> CPopupJoin::create(RegisterAction onJoin) {
    return mp::createNode<CPopupJoin>(std::move(onJoin));
}

CPopupJoin::CPopupJoin(RegisterAction onJoin) : m_fnRegister(std::move(onJoin)) {}

// The boxes are null when the popup was destroyed before its widgets were built.
CPopupJoin::~CPopupJoin() {
    // The boxes may outlive this popup for a moment (their removal runs after this destructor).
    for (mp::EditBox* box : {m_pIdBox, m_pDomainBox, m_pNickBox, m_pPasswordBox, m_pPasswordAgainBox})
        if (box) box->setDelegate(nullptr);
}

bool CPopupJoin::init() {
    if (!CPopupLayer::init()) return false;
    setPosition(mp::Vec2(-288, -512));
    LoadLoginDomains(CBuildConfig::instance());
    return true;
}

void CPopupJoin::onEnter() {
    CPopupLayer::onEnter();
    buildWidgets();
}

// Runs from onEnter, openPopup, ReopenKept and CallBackSelectDomain, whichever comes first; the
// flag makes later calls do nothing, so entering the scene again adds no second form.
void CPopupJoin::buildWidgets() {
    if (m_bBuilt) return;
    m_bBuilt = true;

    m_pBoard = member::AddBoard(this, "join_title.pvr.ccz");
    mp::RefPtr<mp::Node> form = mp::Node::create();
    m_pBoard->addChild(form.get());
    m_pForm = form.get();

    m_pIdBox = makeBox(m_pForm, mp::Size(138, 56), mp::Vec2(37, 455), "이메일", this);
    m_pIdBox->setInputMode(mp::EditBox::InputMode::EmailAddress);
    mp::RefPtr<mp::Label> at =
        mp::Label::createWithTTF("@", kFont, 20, mp::Size(34, 56), mp::TextHAlign::Center, mp::TextVAlign::Center);
    at->setAnchorPoint(mp::Vec2(0, 1));
    // The "@" fills the gap between the two boxes: it starts at 37 + 138 = 175 and is 34 wide, so
    // it ends at 209, where the domain box begins.
    at->setPosition(mp::Vec2(37 + 138, 455));
    m_pForm->addChild(at.get());
    m_pDomainBox = makeBox(m_pForm, mp::Size(113, 57), mp::Vec2(209, 455), "도메인", this);
    m_pDomainBox->setInputMode(mp::EditBox::InputMode::EmailAddress);
    // The domain comes from the list at first; only CallBackSelectDomain with the typed entry
    // opens this box for typing.
    m_pDomainBox->setEnabled(false);
    m_pNickBox = makeBox(m_pForm, mp::Size(284, 56), mp::Vec2(37, 381), "닉네임", this);
    m_pPasswordBox = makeBox(m_pForm, mp::Size(373, 56), mp::Vec2(37, 307), "암호", this);
    m_pPasswordBox->setInputFlag(mp::EditBox::InputFlag::Password);
    m_pPasswordBox->setMaxLength(PASSWORD_MAX_BYTES);
    m_pPasswordAgainBox = makeBox(m_pForm, mp::Size(373, 56), mp::Vec2(37, 233), "암호(확인)", this);
    m_pPasswordAgainBox->setInputFlag(mp::EditBox::InputFlag::Password);
    m_pPasswordAgainBox->setMaxLength(PASSWORD_MAX_BYTES);

    mp::RefPtr<mp::Menu> menu = mp::Menu::create();
    // Order 1 because the menu holds the domain opener, which has to lie over the domain box.
    m_pForm->addChild(menu.get(), 1);
    // The domain-list opener lies exactly over the domain box.
    m_pDomainOpener = member::AddDomainOpener(menu.get(), mp::Size(113, 57), mp::Vec2(209, 455), mp::Vec2(0, 1),
                                              [this](mp::MenuItem* sender) { CallBackOpenDomainList(sender); });

    addButton(menu.get(), "member_btn_overlap_off.pvr.ccz", "member_btn_overlap_on.pvr.ccz", "", mp::Vec2(328, 455),
              mp::Vec2(0, 1), [this](mp::MenuItem* sender) { CallBackCheckEMail(sender); });
    addButton(menu.get(), "member_btn_overlap_off.pvr.ccz", "member_btn_overlap_on.pvr.ccz", "", mp::Vec2(328, 381),
              mp::Vec2(0, 1), [this](mp::MenuItem* sender) { CallBackCheckNick(sender); });

    mp::MenuItemImage* agree = addButton(menu.get(), "member_btn_checkbox.pvr.ccz", "", "", mp::Vec2(68, 116),
                                         mp::Vec2(0, 0), [this](mp::MenuItem* sender) { CallBackAgree(sender); });
    mp::RefPtr<mp::Sprite> mark = mp::Sprite::create("member_btn_check.pvr.ccz");
    const mp::Size agreeSize = agree->getContentSize();
    mark->setPosition(mp::Vec2(agreeSize.width / 2, agreeSize.height / 2));
    agree->addChild(mark.get());
    m_pAgreeMark = mark.get();

    mp::RefPtr<mp::Label> link = mp::Label::createWithTTF(kTermsText, kLinkFont, 18);
    link->setColor(kLinkColour);
    mp::RefPtr<mp::MenuItemSprite> terms =
        mp::MenuItemSprite::create(link.get(), nullptr, [this](mp::MenuItem* sender) { CallBackOpenUseTerms(sender); });
    terms->setAnchorPoint(mp::Vec2(0, 0.5f));
    terms->setPosition(mp::Vec2(119, 138));
    menu->addChild(terms.get());

    mp::MenuItemImage* next = addButton(menu.get(), "member_btn_next_off.pvr.ccz", "member_btn_next_on.pvr.ccz",
                                        "member_btn_next_disable.pvr.ccz", mp::Vec2(149, 106), mp::Vec2(0, 1),
                                        [this](mp::MenuItem* sender) { CallBackNext(sender); });
    // Nothing is verified yet, so the button starts disabled; from here on applyNextRule decides.
    // It is the one button here given a picture for that state.
    next->setEnabled(false);
    m_pNextButton = next;

    m_pDomainSelect = member::AddDomainList(this, [this](int index) { CallBackSelectDomain(index); });
}

// Starts a fresh registration, unlike ReopenKept. The domain box is emptied with the others and
// then gets preset 0's text, because IsNextAllowed refuses any empty box, including this one.
void CPopupJoin::openPopup() {
    buildWidgets();
    for (mp::EditBox* box : {m_pIdBox, m_pDomainBox, m_pNickBox, m_pPasswordBox, m_pPasswordAgainBox}) box->setText("");
    m_pDomainBox->setEnabled(false);
    m_pDomainOpener->setVisible(true);
    m_pDomainSelect->closePopup();
    m_nDomainIndex = 0;
    m_pDomainBox->setText(DomainBoxText(0));
    // One zero byte empties each buffer, as they are read as C strings. Clearing the check copies
    // matters too: an answer to a question sent before the reopening then finds an empty copy and
    // cannot verify anything.
    m_szCheckEmail[0] = m_szCheckNick[0] = m_szVerifiedEmail[0] = m_szVerifiedNick[0] = '\0';
    m_bAgree = true;
    m_pAgreeMark->setVisible(true);
    m_pNextButton->setEnabled(false);
    if (m_pTermsView) m_pTermsView->setVisible(false);
    CPopupLayer::openPopup();
    LogEvent("LOGIN", "TUTORIAL", "try");
}

void CPopupJoin::ReopenKept() {
    buildWidgets();
    CPopupLayer::openPopup();
    // The verified copies may have been cleared since the button was last set, so the rule is
    // applied again.
    applyNextRule();
}

std::string CPopupJoin::ComposeEmail() const {
    return (m_pIdBox ? m_pIdBox->getText() : std::string()) + "@" +
           ChosenDomain(m_nDomainIndex, m_pDomainBox ? m_pDomainBox->getText() : std::string());
}

bool CPopupJoin::IsEmailFormatValid(const std::string& email) {
    // The 63-byte limit is what m_szCheckEmail holds besides its terminating zero, so copyField
    // never shortens an address that passed here.
    if (email.empty() || email.size() > static_cast<size_t>(EMAIL_MAX_BYTES)) return false;
    const size_t at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) return false;
    return email.find('.', at + 1) != std::string::npos;
}

bool CPopupJoin::IsNextAllowed() const {
    // The id box stands for all five: they are built together, so past this line the others can be
    // used without a test.
    if (!m_pIdBox) return false;
    if (!m_bAgree) return false;
    for (const mp::EditBox* box : {m_pIdBox, m_pDomainBox, m_pNickBox, m_pPasswordBox, m_pPasswordAgainBox})
        if (box->getText().empty()) return false;
    // The empty test comes first because an empty buffer means "not confirmed". The comparison
    // uses the boxes as they are now, so switching the domain after a check is enough to close the
    // button.
    if (m_szVerifiedEmail[0] == '\0' || ComposeEmail() != m_szVerifiedEmail) return false;
    if (m_szVerifiedNick[0] == '\0' || m_pNickBox->getText() != m_szVerifiedNick) return false;
    return m_pPasswordBox->getText() == m_pPasswordAgainBox->getText();
}

// Called after every event that can change the outcome. The button is still null if
// ClearVerifiedEmail or ClearVerifiedNick comes before the widgets are built.
void CPopupJoin::applyNextRule() {
    if (m_pNextButton) m_pNextButton->setEnabled(IsNextAllowed());
}

void CPopupJoin::limitBytes(mp::EditBox* box, const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return;
    // The text is longer than maxBytes here, so text[cut] is a valid index. UTF-8 continuation
    // bytes have the form 10xxxxxx: with eleven 3-byte characters and a limit of 31, byte 31 is
    // inside the eleventh, the loop steps back to its first byte at 30, and ten whole characters
    // stay.
    size_t cut = maxBytes;
    // Back to the start of the character that would not fit whole.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    box->setText(text.substr(0, cut));
}

// Polices nickname and password while they are typed; the id and domain boxes only cause the rule
// to be applied again. A refused text empties the box instead of being shortened, and the rule at
// the end then sees the empty box.
void CPopupJoin::editBoxTextChanged(mp::EditBox* box, const std::string& text) {
    const int length = static_cast<int>(text.size());
    if (box == m_pNickBox) {
        if (NicknameCount(text.data(), length) > NICKNAME_MAX_COUNT) {
            CNotify::ViewToast(TOAST_NICK_TOO_LONG, TOAST_SECONDS);
            box->setText("");
        }
    } else if (box == m_pPasswordBox || box == m_pPasswordAgainBox) {
        if (PasswordHasHangul(text.data(), length)) {
            CNotify::ViewToast(TOAST_PASSWORD_HANGUL, TOAST_SECONDS);
            box->setText("");
        } else {
            // The record has 31 bytes for the password: the box takes no more.
            limitBytes(box, text, PASSWORD_MAX_BYTES);
        }
        // The texts are read after the limit above was applied. With the password "abcd", typing
        // "ab" stays silent, while "abx" or "abcde" brings the toast. Later edits of the first
        // password box show no toast, but the next button still closes.
        if (box == m_pPasswordAgainBox) {
            const std::string& again = m_pPasswordAgainBox->getText();
            const std::string& password = m_pPasswordBox->getText();
            // Told once the confirmation can no longer become the password by typing on.
            if (!again.empty() && again != password && password.compare(0, again.size(), again) != 0)
                CNotify::ViewToast(TOAST_PASSWORD_MISMATCH, TOAST_SECONDS);
        }
    }
    applyNextRule();
}

void CPopupJoin::CallBackCheckEMail(mp::MenuItem*) {
    const std::string email = ComposeEmail();
    // An address the server could only refuse is not sent: it is told at once.
    if (!IsEmailFormatValid(email)) {
        CNotify::ViewToast(TOAST_EMAIL_MALFORMED, TOAST_SECONDS);
        return;
    }
    // RecvCheckEMail reads only a result code from the answer, so this copy is the record of which
    // address was asked about; the box may hold another text by then.
    copyField(m_szCheckEmail, email);
    SendToSocialServer(FN_CS_REQ_CHECK_EMAIL, m_szCheckEmail, sizeof m_szCheckEmail);
}

// Result 1 means free, 2 malformed, and any other value is told as taken. A refusal leaves an
// earlier confirmed address in place, so going back to that address needs no new check.
void CPopupJoin::RecvCheckEMail(const _tagRetCheckEmail* answer) {
    if (!answer) return;
    if (answer->m_nResult == 2) {
        CNotify::ViewToast(TOAST_EMAIL_MALFORMED, TOAST_SECONDS);
    } else if (answer->m_nResult != 1) {
        CNotify::ViewToast(TOAST_EMAIL_TAKEN, TOAST_SECONDS);
    } else if (!IsEmailFormatValid(m_szCheckEmail)) {
        CNotify::ViewToast(TOAST_EMAIL_MALFORMED, TOAST_SECONDS);
    } else {
        CNotify::ViewToast(TOAST_EMAIL_FREE, TOAST_SECONDS);
        // Both buffers are 64 bytes, so the whole copy brings the terminating zero along.
        std::memcpy(m_szVerifiedEmail, m_szCheckEmail, sizeof m_szVerifiedEmail);
    }
    applyNextRule();
}

void CPopupJoin::CallBackCheckNick(mp::MenuItem*) {
    copyField(m_szCheckNick, m_pNickBox->getText());
    // The whole 32-byte buffer is sent, zero-filled behind the nickname.
    SendToSocialServer(FN_CS_REQ_CHECK_NICK, m_szCheckNick, sizeof m_szCheckNick);
}

// Works like RecvCheckEMail without the format test: if the popup was reopened meanwhile, an empty
// copy is stored, and IsNextAllowed counts that as not confirmed.
void CPopupJoin::RecvCheckNick(const _tagRetCheckNickName* answer) {
    if (!answer) return;
    if (answer->m_nResult != 1) {
        CNotify::ViewToast(answer->m_nResult == 2 ? TOAST_NICK_TOO_LONG : TOAST_NICK_TAKEN, TOAST_SECONDS);
    } else {
        CNotify::ViewToast(TOAST_NICK_FREE, TOAST_SECONDS);
        std::memcpy(m_szVerifiedNick, m_szCheckNick, sizeof m_szVerifiedNick);
    }
    applyNextRule();
}

void CPopupJoin::CallBackSelectDomain(int index) {
    buildWidgets();
    // An index outside the list leaves the previous choice untouched.
    if (index < 0 || index > DOMAIN_TYPED_INDEX) {
        mp::log("registration popup: no mail domain %d", index);
        return;
    }
    m_nDomainIndex = index;
    if (index < DOMAIN_PRESET_COUNT) {
        m_pDomainBox->setText(DomainBoxText(index));
    } else {
        // The typed domain starts empty, which closes the next button until something is entered.
        // The opener is hidden so that taps reach the box, and it stays hidden until openPopup.
        m_pDomainBox->setText("");
        m_pDomainBox->setEnabled(true);
        m_pDomainOpener->setVisible(false);
    }
    applyNextRule();
}

void CPopupJoin::CallBackOpenDomainList(mp::MenuItem*) {
    // Ends any edit in progress, so the list does not open while a box behind it still has the
    // keyboard.
    if (mp::EditBox* editing = mp::EditBox::focused()) editing->endEditing();
    m_pDomainSelect->openPopup();
}

void CPopupJoin::CallBackAgree(mp::MenuItem*) {
    m_bAgree = !m_bAgree;
    m_pAgreeMark->setVisible(m_bAgree);
    applyNextRule();
}

void CPopupJoin::CallBackOpenUseTerms(mp::MenuItem*) {
    // The page view is made on the first tap and kept as a child of the popup; later taps show it
    // again and reload the address. openPopup hides it.
    if (!m_pTermsView) {
        mp::RefPtr<mp::WebView> view = mp::WebView::create(mp::Size(490, 768));
        view->setPosition(mp::Vec2(43, 128));
        addChild(view.get(), kTermsViewZ);
        m_pTermsView = view.get();
    }
    m_pTermsView->setVisible(true);
    m_pTermsView->loadURL(GetTermsURL());
}

void CPopupJoin::CallBackNext(mp::MenuItem*) {
    // The rule is tested here as well, so a call that does not come through the enabled button
    // asks nothing.
    if (!IsNextAllowed()) return;
    const int32_t phone = CLogin::ReadPhoneNumberValue();
    SendToSocialServer(FN_CS_REQ_CHECK_PHONE, &phone, sizeof phone);
}

// Last step of the form: result 1 lets the registration go on, any other value stops it with a
// message and leaves the popup open.
void CPopupJoin::RecvCheckPhoneNum(const int* result) {
    if (!result) return;
    if (*result != 1) {
        CNotify::openMsgPopup(MSG_PHONE_REGISTERED);
        return;
    }
    // The form may have changed while the answer was on its way.
    if (!IsNextAllowed()) {
        mp::log("registration popup: the form changed before the phone check answered; not sent");
        return;
    }
    // Closing empties no box, so the password can still be read below.
    closePopup();
    _tagRegistUserNew2 record{};
    // IsNextAllowed has just shown that the verified copies equal the boxes, so the record carries
    // exactly what the server confirmed.
    copyField(record.m_szEmail, m_szVerifiedEmail);
    copyField(record.m_szPassword, m_pPasswordAgainBox->getText());
    copyField(record.m_szNickName, m_szVerifiedNick);
    record.m_nPhoneNum = CLogin::ReadPhoneNumberValue();
    copyField(record.m_szModel, GetPlatformBridge().getModel().value_or(""));
    record.m_iServiceStore = g_iServiceStore;
    // The callback gets a reference to a local record whose password is wiped right after, so it
    // must have used or copied what it needs before it returns.
    if (m_fnRegister) m_fnRegister(record);
    std::memset(record.m_szPassword, 0, sizeof record.m_szPassword);
}

void CPopupJoin::StoreCredentials() {
    // Without widgets there are no boxes to read.
    if (!m_bBuilt) return;
    mp::Settings& settings = mp::Settings::instance();
    settings.setBool(SETTING_AUTO_LOGIN, true);
    settings.setBool(SETTING_SAVE_EMAIL, true);
    StoreSavedPassword(m_pPasswordAgainBox->getText());
    // The id is stored without its domain; the index and the domain go under their own keys, from
    // which the log-in popup puts the address together again.
    settings.setString(SETTING_EMAIL, m_pIdBox->getText());
    settings.setInt(SETTING_DOMAIN_NAME, m_nDomainIndex);
    settings.setString(SETTING_DOMAIN, ChosenDomain(m_nDomainIndex, m_pDomainBox->getText()));
    settings.flush();
}

void CPopupJoin::ClearVerifiedEmail() {
    // The next button stays closed until a new check succeeds, even if the address in the boxes is
    // unchanged.
    m_szVerifiedEmail[0] = '\0';
    applyNextRule();
}

void CPopupJoin::ClearVerifiedNick() {
    m_szVerifiedNick[0] = '\0';
    applyNextRule();
}
