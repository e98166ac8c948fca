#pragma once
// The registration popup of the log-in screen: the e-mail address (id and mail domain, from the
// list or typed), a nickname and a password typed twice, the terms switch with its page, and the
// next button. The social server confirms that the address (1034 -> 2034) and the nickname
// (1035 -> 2035) are free; the next button asks whether the phone's number is registered yet
// (1046 -> 2046) and, when it is not, hands the finished 1060 record to the log-in screen.
//
// The next button is enabled exactly when the terms are accepted, the composed address and the
// nickname are the ones the server confirmed, both passwords are equal and no box is empty. The
// boxes keep what was typed when the popup closes for the registration; openPopup empties them,
// ReopenKept shows them again as they were (a registration the server refused).
//
// The credentials are remembered (automatic log-in on) only once the server registered the
// account: the log-in screen calls StoreCredentials on 2060 result 1, never before.
//
// The popup lies at (-288, -512) in a centred screen, so its own coordinates run from (0, 0) at
// the lower left to (576, 1024).
#include <cstdint>
#include <functional>
#include <string>

#include "account/RegistrationRecords.h"
#include "app/popup/PopupLayer.h"
#include "engine/nodes/EditBox.h"

namespace mp {
class Menu;
class MenuItem;
class Sprite;
class WebView;
}  // namespace mp

class CPopupSelect;

using RegisterAction = std::function<void(_tagRegistUserNew2& record)>;

class CPopupJoin : public CPopupLayer, public mp::EditBoxDelegate {
public:
    static constexpr float TOAST_SECONDS = 3.0f;
    static constexpr int EMAIL_MAX_BYTES = 63;
    static constexpr int PASSWORD_MAX_BYTES = 31;
    static constexpr int MSG_PHONE_REGISTERED = 4;
    static constexpr const char* TOAST_NICK_TOO_LONG = "입력된 닉네임이 너무 깁니다.\n(한글 5자, 영어, 숫자 10자)";
    static constexpr const char* TOAST_PASSWORD_HANGUL = "비밀번호에 한글을 사용하실 수 없습니다.";
    static constexpr const char* TOAST_PASSWORD_MISMATCH = "비밀번호가 맞지 않습니다. 다시 확인해주세요.";
    static constexpr const char* TOAST_EMAIL_TAKEN = "이미 사용중인 E-Mail입니다.";
    static constexpr const char* TOAST_EMAIL_MALFORMED = "E-Mail의 형식이 올바르지 않습니다.";
    static constexpr const char* TOAST_EMAIL_FREE = "사용가능한 E-Mail입니다.";
    static constexpr const char* TOAST_NICK_TAKEN = "이미 사용중인 닉네임입니다.";
    static constexpr const char* TOAST_NICK_FREE = "사용가능한 닉네임입니다.";
    static constexpr const char* TOAST_STORE_FAILED = "회원가입에 실패하였습니다. 잠시 후 다시 시도해 주세요.";

    static mp::RefPtr<CPopupJoin> create(RegisterAction onJoin);

    explicit CPopupJoin(RegisterAction onJoin);
    ~CPopupJoin() override;
    bool init() override;
    void onEnter() override;

    // Empties the five boxes, shows the list opener over a preset domain, accepts the terms,
    // disables the next button, shows the popup and logs the "try" event.
    void openPopup() override;
    // Shows the popup again with everything as it was left (the server refused the registration).
    void ReopenKept();

    void RecvCheckEMail(const _tagRetCheckEmail* answer);
    void RecvCheckNick(const _tagRetCheckNickName* answer);
    void RecvCheckPhoneNum(const int* result);

    void CallBackCheckEMail(mp::MenuItem* sender);
    void CallBackCheckNick(mp::MenuItem* sender);
    void CallBackAgree(mp::MenuItem* sender);
    void CallBackOpenUseTerms(mp::MenuItem* sender);
    void CallBackNext(mp::MenuItem* sender);
    // Chosen by the domain list: 0..6 a preset, 7 the typed domain.
    void CallBackSelectDomain(int index);
    void CallBackOpenDomainList(mp::MenuItem* sender);

    void editBoxTextChanged(mp::EditBox* box, const std::string& text) override;

    // After 2060 result 1: remembers the e-mail (id and domain) and the password with both
    // switches of the log-in popup on, and flushes the settings.
    void StoreCredentials();
    // A refused registration: the address or the nickname must be checked again.
    void ClearVerifiedEmail();
    void ClearVerifiedNick();

    // The address as sent for the check: the id box, "@", the preset domain or the typed one.
    std::string ComposeEmail() const;
    // Whether the client may ask the server about `email`: one "@" after a non-empty id, a "."
    // after the "@", at most 63 bytes.
    static bool IsEmailFormatValid(const std::string& email);
    // The next-button rule.
    bool IsNextAllowed() const;

    bool isAgreed() const { return m_bAgree; }
    int getDomainIndex() const { return m_nDomainIndex; }
    const char* getVerifiedEmail() const { return m_szVerifiedEmail; }
    const char* getVerifiedNick() const { return m_szVerifiedNick; }
    mp::EditBox* getIdBox() const { return m_pIdBox.get(); }
    mp::EditBox* getDomainBox() const { return m_pDomainBox.get(); }
    mp::EditBox* getNickBox() const { return m_pNickBox.get(); }
    mp::EditBox* getPasswordBox() const { return m_pPasswordBox.get(); }
    mp::EditBox* getPasswordAgainBox() const { return m_pPasswordAgainBox.get(); }
    mp::MenuItem* getDomainOpener() const { return m_pDomainOpener; }
    mp::MenuItem* getNextButton() const { return m_pNextButton; }
    mp::Sprite* getAgreeMark() const { return m_pAgreeMark; }
    CPopupSelect* getDomainSelect() const { return m_pDomainSelect; }
    mp::WebView* getTermsView() const { return m_pTermsView; }

private:
    void buildWidgets();
    void applyNextRule();
    // Keeps at most `maxBytes` bytes of the box's text, cut before a character that does not fit.
    static void limitBytes(mp::EditBox* box, const std::string& text, size_t maxBytes);

    RegisterAction m_fnRegister;
    bool m_bAgree = true;
    int32_t m_nDomainIndex = 0;
    char m_szCheckEmail[64] = {};
    char m_szCheckNick[32] = {};
    char m_szVerifiedEmail[64] = {};
    char m_szVerifiedNick[32] = {};

    bool m_bBuilt = false;
    mp::Node* m_pForm = nullptr;
    mp::Sprite* m_pBoard = nullptr;
    // Held, not only pointed at: the screen clears its nodes children first, so the boxes
    // would be gone before this popup, whose destructor still detaches itself from them.
    mp::RefPtr<mp::EditBox> m_pIdBox;
    mp::RefPtr<mp::EditBox> m_pDomainBox;
    mp::RefPtr<mp::EditBox> m_pNickBox;
    mp::RefPtr<mp::EditBox> m_pPasswordBox;
    mp::RefPtr<mp::EditBox> m_pPasswordAgainBox;
    mp::MenuItem* m_pDomainOpener = nullptr;
    mp::MenuItem* m_pNextButton = nullptr;
    mp::Sprite* m_pAgreeMark = nullptr;
    CPopupSelect* m_pDomainSelect = nullptr;
    mp::WebView* m_pTermsView = nullptr;
};
