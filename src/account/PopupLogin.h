#pragma once
// The log-in popup of the log-in screen: the e-mail id, the mail domain (from a list or typed),
// the password, the two switches (remember the e-mail, log in automatically), the log-in,
// forgotten-account and registration buttons.
//
// The log-in screen creates it hidden and opens it with openPopup, which logs in at once
// without showing anything when automatic log-in is on and a password is remembered. After a
// successful log-in answer the screen calls LoginSucceed, which remembers what was used.
//
// The popup lies at (-288, -512) in a centred screen, so its own coordinates run from (0, 0)
// at the lower left to (576, 1024). The remembered password lives only in the protected
// credential store (app/option/LocalSettings.h), never in the plain settings.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/popup/PopupLayer.h"
#include "engine/nodes/MenuItem.h"

namespace mp {
class EditBox;
class HttpClient;
class HttpResponse;
class Menu;
class Sprite;
}  // namespace mp

class CPopupSelect;

// The log-in action: the composed e-mail address and the password.
using LoginAction = std::function<void(const char* email, const char* password)>;

class CPopupLogin : public CPopupLayer {
public:
    static mp::RefPtr<CPopupLogin> create(LoginAction onLogin, mp::MenuCallback onJoin);

    CPopupLogin(LoginAction onLogin, mp::MenuCallback onJoin);
    ~CPopupLogin() override;
    // Stores both actions; the widgets are built when the popup is entered.
    [[nodiscard]] bool init() override;
    void onEnter() override;

    // Fills the boxes from the stored settings, then logs in at once (automatic log-in with a
    // remembered password; the popup stays hidden) or shows the popup.
    void openPopup() override;

    // The log-in button: composes the e-mail and calls the log-in action.
    void CallBackLogin(mp::MenuItem* sender);
    // The two switches; automatic log-in is never on while the e-mail switch is off.
    void CallBackSaveEmail(mp::MenuItem* sender);
    void CallBackAutoLogin(mp::MenuItem* sender);
    // Chosen by the domain list: 0..6 a preset, 7 the typed domain.
    void CallBackSelectDomain(int index);
    // The domain-list opener.
    void CallBackOpenDomainList(mp::MenuItem* sender);
    // Forgotten-account lookup by the phone's number, answered to RecvForgotten.
    void CallBackRemember(mp::MenuItem* sender);
    void RecvForgotten(mp::HttpClient* client, mp::HttpResponse* response);

    // After a successful log-in answer: remembers the e-mail and the password as the switches
    // say, and reports the update to the social server when the player came from the store.
    void LoginSucceed();
    // After a rejected password: automatic log-in off (the e-mail switch stays) and the
    // remembered password forgotten, so a stale password is not tried again.
    void TurnOffAutoLogin();
    // A log-in answer refused the credentials: TurnOffAutoLogin, then the popup is opened again
    // when it was not showing (the attempt was automatic).
    void LoginRejected();

    // The phone's number as the national number: a "+" with a two-digit country code in front
    // becomes a leading "0" ("+821012345678" -> "01012345678"). nullopt when the phone gives no
    // usable number (no method, empty, too short for its prefix, or "00000000000").
    static std::optional<std::string> ReadPhoneNumber();
    // "010-1234-5678": the first three digits, the next four and the rest, joined by "-"; a
    // number shorter than seven characters is shown as it is.
    static std::string FormatPhoneNumber(const std::string& number);

    // The address sent for log-in: the id box's text, "@", then the preset domain of the chosen
    // entry, or the domain box's text for the typed domain.
    std::string ComposeEmail() const;

    bool isSaveEmail() const { return m_bSaveEmail; }
    bool isAutoLogin() const { return m_bAutoLogin; }
    int getDomainIndex() const { return m_nDomainIndex; }
    mp::EditBox* getIdBox() const { return m_pIdBox; }
    mp::EditBox* getDomainBox() const { return m_pDomainBox; }
    mp::EditBox* getPasswordBox() const { return m_pPasswordBox; }
    mp::MenuItem* getDomainOpener() const { return m_pDomainOpener; }
    CPopupSelect* getDomainSelect() const { return m_pDomainSelect; }
    mp::Sprite* getBoard() const { return m_pBoard; }

private:
    void buildWidgets();
    void showSaveEmail(bool on);
    void showAutoLogin(bool on);

    LoginAction m_fnLogin;
    mp::MenuCallback m_fnJoin;
    bool m_bSaveEmail = true;
    bool m_bAutoLogin = true;
    int32_t m_nDomainIndex = 0;
    CPopupSelect* m_pDomainSelect = nullptr;

    bool m_bBuilt = false;
    mp::Sprite* m_pBoard = nullptr;
    mp::Menu* m_pMenu = nullptr;
    mp::EditBox* m_pIdBox = nullptr;
    mp::EditBox* m_pDomainBox = nullptr;
    mp::EditBox* m_pPasswordBox = nullptr;
    mp::MenuItem* m_pDomainOpener = nullptr;
    mp::Sprite* m_pSaveEmailMark = nullptr;
    mp::Sprite* m_pAutoLoginMark = nullptr;
    // The number the forgotten-account lookup asked about; shown in its answer.
    std::string m_strLookupNumber;
};
