#pragma once
// The log-in screen (mode 2). It waits for the game connection, checks that the phone has a
// number, lets the player log in (or register), fills the user record from the answer, loads
// the options and the profile photos, reports the device, checks the client version against
// the server's, fetches the notices with their images, and then leaves for the lobby loading.
//
//   connecting ("서버에 접속 중") -> phone check -> log-in button / popup -> 10001 (5-s guard)
//   -> 20001 ("유저 정보를 불러오는 중") -> 1038/2038 ("버전을 확인하는 중", 3-s retry)
//   -> notices ("공지사항을 받아오는 중") -> welcome -> ChangeGameMode(7)
// A newer server version ends in the update popup, no phone number in the no-SIM popup. A lost
// game connection rebuilds the screen (the base Disconnect).
#include <cstdint>
#include <string>
#include <vector>

#include "app/ParentLayer.h"
#include "net/Packet.h"

namespace mp {
class HttpClient;
class HttpResponse;
class Label;
class MenuItem;
class Sprite;
class Texture;
}  // namespace mp

class CPopupLogin;
class CPopupJoin;
class CPopupProfile;
class CPopupUpdate;
class CPopupNoUSIM;
struct _tagRetCheckNoti;

class CLogin : public CParentLayer {
public:
    static constexpr float LOGIN_GUARD_SECONDS = 5.0f;
    static constexpr float RETRY_SECONDS = 3.0f;
    static constexpr float NOTI_DELAY_SECONDS = 0.2f;
    static constexpr const char* BGM = "Effect/Effect_Bg_Login.ogg";
    static constexpr const char* TEXT_CONNECTING = "서버에 접속 중";
    static constexpr const char* TEXT_LOADING_USER = "유저 정보를 불러오는 중";
    static constexpr const char* TEXT_CHECKING_VERSION = "버전을 확인하는 중";
    static constexpr const char* TEXT_LOADING_NOTICES = "공지사항을 받아오는 중";
    static constexpr const char* TOAST_ALREADY_CONNECTED = "이미 접속중인 계정입니다.";
    static constexpr const char* TOAST_WRONG_CREDENTIALS = "E-Mail 또는 암호를 확인하여 주십시오.";
    static constexpr const char* TOAST_FAILED = "로그인에 실패 하였습니다.";
    static constexpr const char* ADVERTISE_CLOSE = "popup_btn_close_off.pvr.ccz";

    CLogin();
    ~CLogin() override;

    [[nodiscard]] bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void OnRecvPacket(_TPacket* packet) override;
    void onKeyReleased(mp::KeyCode key) override;
    void Resume() override;

    // The log-in button: hides it and opens the log-in popup.
    void CallBackOpenLogin(mp::MenuItem* sender);
    // From the log-in popup.
    void CallBackLogin(const char* email, const char* password);
    void CallBackJoin(mp::MenuItem* sender);
    // From the registration popup: queues 1060 with its 712-byte record (3-s retry until 2060).
    void FN_CG_REQ_JOIN(const void* record, size_t size);
    // From the profile popup once registration is finished.
    void CallBackProfileNext();

    void FN_CG_REQ_LOGIN(const char* email, const char* password);
    void FN_CG_REQ_NOTI();
    void FN_GC_ACK_NOTI(const _tagRetCheckNoti& noti);
    void GoMainMenu();
    // Disables the screen; ends the application at once, or first shows the exit advertisement.
    void ExitSequence();

    // Reads the table's card positions from "txt/MatgoPosition.txt" (once per log-in).
    static void SetMatgoPosition();

    // The phone number as the log-in reads it: a "+" and a two-digit country code become a
    // leading 0, the rest is read as a decimal number; 0 when the phone has none.
    static int32_t ReadPhoneNumberValue();

    // For tests and the registration popup.
    CPopupLogin* GetPopupLogin() const { return m_pPopupLogin; }
    CPopupUpdate* GetPopupUpdate() const { return m_pPopupUpdate; }
    CPopupNoUSIM* GetPopupNoUSIM() const { return m_pPopupNoUSIM; }
    mp::Label* GetStatusLabel() const { return m_pStatus; }
    mp::MenuItem* GetLoginButton() const { return m_pLoginButton; }
    mp::Sprite* GetWelcome() const { return m_pWelcome; }
    bool IsExitAsked() const { return m_bExitAsked; }
    CPopupJoin* GetPopupJoin() const { return m_pPopupJoin; }
    CPopupProfile* GetPopupProfile() const { return m_pPopupProfile; }
    // The registration and profile popups the screen opens (it builds its own with the screen).
    void SetRegistrationPopups(CPopupJoin* join, CPopupProfile* profile);
    static constexpr const char* TOAST_JOIN_FAILED = "회원가입에 실패하였습니다. 잠시 후 다시 시도해 주세요.";

private:
    void buildBackground();
    void buildScreen();
    void buildPopups();
    void showStatus(const char* text);
    void checkPhone();

    void FN_GC_ACK_LOGIN(_TPacket* packet);
    void FN_GC_ACK_JOIN(_TPacket* packet);
    // 2060 with a result other than 1: says why and opens the registration popup again.
    void JoinRefused(int32_t result);
    // 2034, 2035 and 2046, for the registration popup.
    void RecvJoinCheck(_TPacket* packet);
    void RecvNoti(_TPacket* packet);
    void RetryLogin(float dt);
    void RetryOptionLoad(float dt);
    void RetryJoin(float dt);
    void putWelcomeLabel();
    void loadProfilePhotos();
    void sendDeviceInfo();

    void RecvRouletteSwitch(mp::HttpClient* client, mp::HttpResponse* response);
    void RecvAdvertise(mp::HttpClient* client, mp::HttpResponse* response);
    void RecvNoticeList(mp::HttpClient* client, mp::HttpResponse* response);
    void NoticeImageArrived(const std::string& url, bool downloaded);
    void showWelcome();

    std::string m_strEmail;
    std::string m_strPassword;
    mp::Label* m_pStatus = nullptr;
    mp::MenuItem* m_pLoginButton = nullptr;
    mp::Sprite* m_pWelcome = nullptr;
    CPopupLogin* m_pPopupLogin = nullptr;
    CPopupJoin* m_pPopupJoin = nullptr;
    CPopupProfile* m_pPopupProfile = nullptr;
    CPopupUpdate* m_pPopupUpdate = nullptr;
    CPopupNoUSIM* m_pPopupNoUSIM = nullptr;
    std::vector<uint8_t> m_vecJoinRecord;  // the last registration request, for its retry
    bool m_bExitAsked = false;
    bool m_bLoggedIn = false;      // a successful 20001 or 2060 was handled
    bool m_bJoinLogin = false;     // the 10001 after a registration waits for its 20001
    bool m_bNotiAnswered = false;  // the first 2038 was taken; repeats are ignored
    int m_nNoticeImagesDone = 0;
};

// Builds the log-in screen for mode 2.
mp::RefPtr<CParentLayer> CreateLoginScreen();
