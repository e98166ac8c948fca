/*
 * Takes the player from a fresh server connection to the lobby. Once the connection flag is seen,
 * a readable phone number reveals the log-in button, and from there the path splits into log-in
 * and registration. Both fill g_STR_MyInfo and set m_bLoggedIn, then meet again at the notice
 * request, which leads through the version check, the notice list and its images to the welcome
 * banner and the mode change. Requests are guarded by keyed timers that the matching answer must
 * unschedule. Web answers for the roulette switch and the advertisement arrive independently of
 * this path.
 */
#include "account/Login.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "account/Loading.h"
#include "account/LoginPopups.h"
#include "account/LoginRecords.h"
#include "account/LoginState.h"
#include "account/MatgoPosition.h"
#include "account/PopupJoin.h"
#include "account/PopupLogin.h"
#include "account/PopupProfile.h"
#include "account/RegistrationRecords.h"
#include "app/AppState.h"
#include "app/MainScene.h"
#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/Options.h"
#include "app/PlatformBridge.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/option/LocalSettings.h"
#include "app/popup/PopupFrame.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/storage/Settings.h"
#include "net/MessageCatalogue.h"
#include "net/NetGlobals.h"
#include "net/PacketReader.h"
#include "net/SocketCallbacks.h"
#include "net/http/NetUtil.h"
#include "net/http/WebJson.h"
#include "net/http/WebServices.h"

namespace {

constexpr const char* kFontBold = "fonts/NanumGothicBold.ttf";
constexpr const char* kBackground = "Login_Bg.pvr.ccz";
constexpr const char* kSheets[] = {"Login.plist", "Login_Ani.plist"};
constexpr const char* kTextures[] = {"Login.pvr.ccz", "Login_Ani.pvr.ccz", "Login_Bg.pvr.ccz"};
constexpr int kZAdvertise = 127;

// Keys of the one-shot timers.
constexpr const char* kRetryLogin = "RetryLogin";
constexpr const char* kRetryOptionLoad = "RetryOptionLoad";
constexpr const char* kRetryNoti = "RetryNoti";
constexpr const char* kRetryJoin = "RetryJoin";

// The textures are removed by their full path in onExit; the bare name stands in when the lookup
// finds nothing.
std::string fullPathOr(const std::string& file) {
    const std::string full = mp::FileUtils::instance().fullPathForFilename(file);
    return full.empty() ? file : full;
}

// Today's local date as "%Y%m%d".
std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Eight digits and the terminator take nine of the sixteen bytes. The fixed width, such as
    // 20240305, lets GoMainMenu compare days as plain text.
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// Copies `text` into a zero-filled field, cut to leave room for the terminating zero.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
    // Clearing the whole field first leaves no old bytes behind a shorter text. A field of 8 given
    // ten characters keeps the first seven and a zero.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N - 1 ? text.size() : N - 1);
}

}  // namespace

// RecvRouletteSwitch compares the current layer's mode with this 0 to tell whether the log-in
// screen is still showing.
CLogin::CLogin() { m_nCurrentGameMode = 0; }

CLogin::~CLogin() = default;

bool CLogin::init() {
    // The previous loading screen's set goes before this screen loads its own sheets.
    CLoading::Release();
    return CParentLayer::init();
}

void CLogin::onEnter() {
    CParentLayer::onEnter();
    m_bExitAsked = false;
    mp::Audio::instance().playBackgroundMusic(BGM, true);
    // Comes before the build steps, since the log-in button is created from sprite frame names and
    // needs its sheet registered.
    for (const char* sheet : kSheets) mp::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);

    buildBackground();
    buildScreen();
    buildPopups();

    NetUtil::HttpRequestGet(GetRouletteSwitchURL().c_str(), this, &CLogin::RecvRouletteSwitch);
    NetUtil::HttpRequestGet(GetAdvertiseURL().c_str(), this, &CLogin::RecvAdvertise);

    setTouchEnabled(true);
    scheduleUpdate();
}

void CLogin::onExit() {
    // Undoes what onEnter registered: first the frames, then the textures, among them the
    // background, which has no sheet in kSheets.
    for (const char* sheet : kSheets) mp::SpriteFrameCache::instance().removeSpriteFramesFromFile(sheet);
    for (const char* texture : kTextures) mp::TextureCache::instance().removeTextureForKey(fullPathOr(texture));
    CParentLayer::onExit();
}

void CLogin::buildBackground() {
    // The background has no transparent pixels: it is kept without alpha.
    mp::Texture* texture = nullptr;
    if (mp::FileUtils::instance().isFileExist(kBackground))
        texture = mp::TextureCache::instance().addImage(kBackground, mp::PixelFormat::RGB888);
    // Without the file the texture stays null and the sprite is created by name instead, so there
    // is still a node to carry the version, title and dancer.
    auto background = texture ? mp::Sprite::createWithTexture(texture) : mp::Sprite::create(kBackground);
    background->setPosition(0, 0);
    addChild(background.get(), -1);

    const std::string version = GetPlatformBridge().getAppVersion().value_or("");
    auto versionLabel = mp::Label::createWithTTF(version, kFontBold, 16);
    versionLabel->setAnchorPoint(mp::Vec2(0, 1));
    versionLabel->setPosition(2, 1022);
    background->addChild(versionLabel.get());

    auto glow = mp::Sprite::create("Login_GameTitle.pvr.ccz");
    glow->setPosition(288, 756);
    glow->setScale(1.1f);
    glow->setVisible(false);
    background->addChild(glow.get());
    // The title starts at 0.1 s and takes 0.5 s to grow, so it is at full size at 0.6 s and the
    // glow appears behind it 0.4 s later. The repeating animation has to be last in the sequence
    // because it does not end.
    glow->runAction(mp::Sequence::create({mp::DelayTime::create(1.0), mp::Show::create(),
                                          MakeRepeatingFrameAnimation("Login_Title_Backlight%02d.pvr.ccz", 0, 1, 0.1f)})
                        .get());

    auto title = mp::Sprite::create("Login_GameTitle.pvr.ccz");
    title->setPosition(288, 766);
    title->setScale(0);
    background->addChild(title.get());
    title->runAction(
        mp::Sequence::create(
            {mp::DelayTime::create(0.1), mp::Ease::create(mp::ScaleTo::create(0.5, 1.0f).get(), mp::easing::bounceOut)})
            .get());

    auto dancer = mp::Sprite::create("Login_Dancing_Pig00.pvr.ccz");
    dancer->setAnchorPoint(mp::Vec2(0, 0));
    dancer->setPosition(77, 118);
    dancer->setScale(1.1f);
    background->addChild(dancer.get());
    dancer->runAction(MakeRepeatingFrameAnimation("Login_Dancing_Pig%02d.pvr.ccz", 0, 3, 0.1f).get());
}

void CLogin::buildScreen() {
    auto status = mp::Label::createWithTTF(TEXT_CONNECTING, kFontBold, 24);
    status->setPosition(0, 107);
    addChild(status.get(), 1);
    m_pStatus = status.get();
    auto progress = mp::Sprite::create("Login_Progress00.pvr.ccz");
    // A child of the status label, so hiding or showing the text takes the animation with it. The
    // right-hand anchor keeps it 6 units left of the text.
    progress->setAnchorPoint(mp::Vec2(1, 0.5f));
    progress->setPosition(-6, status->getContentSize().height / 2);
    status->addChild(progress.get());
    progress->runAction(MakeRepeatingFrameAnimation("Login_Progress%02d.pvr.ccz", 0, 5, 0.1f).get());

    auto button = MenuItemImage_createWithSpriteFrameName("btn_login_off.pvr.ccz", "btn_login_on.pvr.ccz",
                                                          [this](mp::MenuItem* sender) { CallBackOpenLogin(sender); });
    button->setAnchorPoint(mp::Vec2(0, 1));
    button->setPosition(-109, 59);
    // Stays hidden until checkPhone has found a usable phone number.
    button->setVisible(false);
    auto menu = mp::Menu::create({button.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), 1);
    m_pLoginButton = button.get();

    auto welcome = mp::Sprite::create("welcome.pvr.ccz");
    welcome->setPosition(0, 20);
    welcome->setVisible(false);
    // Lets the fade in showWelcome reach the greeting label, which is a child of this sprite.
    welcome->setCascadeOpacityEnabled(true);
    addChild(welcome.get(), 1);
    m_pWelcome = welcome.get();
}

// The local references end with this method; the child list keeps the popups alive for the plain
// pointers stored in the members. Update and no-SIM sit at 20, above log-in, registration and
// profile at 10, so they cover those when open.
void CLogin::buildPopups() {
    auto popupLogin =
        CPopupLogin::create([this](const char* email, const char* password) { CallBackLogin(email, password); },
                            [this](mp::MenuItem* sender) { CallBackJoin(sender); });
    // Half of 576 by 1024: this layer has its origin in the middle of the picture, and the shift
    // moves the popup's origin to the lower left corner.
    popupLogin->setPosition(-288, -512);
    addChild(popupLogin.get(), 10);
    m_pPopupLogin = popupLogin.get();

    // A popup that fails to build is left out of the log-in flow rather than shown half-made.
    auto update = mp::makeRef<CPopupUpdate>();
    if (!update->init()) mp::log("log-in screen: the update popup could not be built");
    addChild(update.get(), 20);
    m_pPopupUpdate = update.get();

    auto noSim = mp::makeRef<CPopupNoUSIM>([this] { ExitSequence(); });
    if (!noSim->init()) mp::log("log-in screen: the no-SIM popup could not be built");
    addChild(noSim.get(), 20);
    m_pPopupNoUSIM = noSim.get();

    auto join = CPopupJoin::create([this](_tagRegistUserNew2& record) { FN_CG_REQ_JOIN(&record, sizeof record); });
    addChild(join.get(), 10);
    auto profile = CPopupProfile::create([this](mp::Node*) { CallBackProfileNext(); });
    addChild(profile.get(), 10);
    SetRegistrationPopups(join.get(), profile.get());
}

// Either pointer may be null, and the code that uses them tests for that. CallBackJoin shows the
// log-in button again when there is no registration popup.
void CLogin::SetRegistrationPopups(CPopupJoin* join, CPopupProfile* profile) {
    m_pPopupJoin = join;
    m_pPopupProfile = profile;
}

void CLogin::showStatus(const char* text) {
    m_pStatus->setString(text);
    m_pStatus->setVisible(true);
}

// ---- per frame: the connection is up ----------------------------------------------------------

void CLogin::update(float) {
    // Reads and clears the flag in one atomic step, so a connection reported in between cannot be
    // lost and checkPhone runs once for each report.
    if (!g_bIsGameServerConnnected.exchange(false)) return;
    m_pStatus->setVisible(false);
    checkPhone();
}

// Returns 0 for a number that is absent, not positive or too large, so callers need a single test.
// "01000000000" loses its leading zero and gives 1000000000, which fits; 3000000000 is above
// 2147483647 and gives 0.
int32_t CLogin::ReadPhoneNumberValue() {
    const std::optional<std::string> number = CPopupLogin::ReadPhoneNumber();
    if (!number) return 0;
    const long long value = std::strtoll(number->c_str(), nullptr, 10);
    // The servers take the number as a 32-bit integer; a longer one cannot be sent.
    if (value <= 0 || value > INT32_MAX) return 0;
    return static_cast<int32_t>(value);
}

void CLogin::checkPhone() {
    if (ReadPhoneNumberValue() != 0) {
        m_pLoginButton->setVisible(true);
        return;
    }
    // Without a number the log-in button stays hidden, and the popup's callback leads to
    // ExitSequence.
    m_pPopupNoUSIM->openPopup();
}

// ---- log-in ----------------------------------------------------------------------------------

void CLogin::CallBackOpenLogin(mp::MenuItem*) {
    m_pLoginButton->setVisible(false);
    m_pPopupLogin->openPopup();
}

void CLogin::CallBackLogin(const char* email, const char* password) { FN_CG_REQ_LOGIN(email, password); }

void CLogin::CallBackJoin(mp::MenuItem*) {
    m_pPopupLogin->closePopup();
    if (m_pPopupJoin) {
        m_pPopupJoin->openPopup();
    } else {
        mp::log("registration is not available in this build");
        m_pLoginButton->setVisible(true);
    }
}

void CLogin::FN_CG_REQ_LOGIN(const char* email, const char* password) {
    // The arguments are copied before anything else is written, and both the request and
    // g_STR_LoginData are filled from these copies. A null pointer counts as empty text.
    m_strEmail = email ? email : "";
    m_strPassword = password ? password : "";
    _tagReqLogin request{};
    CopyField(request.m_szEmail, m_strEmail);
    CopyField(request.m_szPassword, m_strPassword);
    request.m_iServiceStore = g_iServiceStore;
    // The leading :: selects the message number; without it the name would mean this method.
    SendToGameServer(::FN_CG_REQ_LOGIN, &request, sizeof request);
    scheduleOnce(
        kRetryLogin, [this](float dt) { RetryLogin(dt); }, LOGIN_GUARD_SECONDS);
    CopyField(g_STR_LoginData.m_szEmail, m_strEmail);
    CopyField(g_STR_LoginData.m_szPassword, m_strPassword);
}

void CLogin::RetryLogin(float) {
    // No answer: the root scene finds the connection closed and this screen starts again.
    mp::log("no answer to the log-in request; the connection is closed");
    // Nothing is sent again, unlike in the other retry handlers.
    g_GameServerSocket.Close();
}

void CLogin::OnRecvPacket(_TPacket* packet) {
    switch (packet->m_nMsgID) {
        case ::FN_GC_ACK_LOGIN: FN_GC_ACK_LOGIN(packet); break;
        // Here the answer just stops the repeated request; its contents are not read in this
        // class.
        case FN_SC_ACK_LOAD_OPTION: unschedule(kRetryOptionLoad); break;
        case ::FN_GC_ACK_NOTI: RecvNoti(packet); break;
        case ::FN_GC_ACK_JOIN: FN_GC_ACK_JOIN(packet); break;
        case FN_SC_ACK_CHECK_EMAIL:
        case FN_SC_ACK_CHECK_NICK:
        case FN_SC_ACK_CHECK_PHONE: RecvJoinCheck(packet); break;
        default: break;
    }
}

// Serves two log-ins, told apart by m_bJoinLogin: the one the player asked for, which sets up the
// user and starts the notice step, and the one sent after a registration, whose user is set up
// already.
void CLogin::FN_GC_ACK_LOGIN(_TPacket* packet) {
    _tagRetRegistUser record;
    // A body that cannot be read is no answer: the guard stays and restarts the screen.
    if (!ReadPacketRecord(*packet, record)) return;
    unschedule(kRetryLogin);
    // Tested before the results below because the registration has already set m_bLoggedIn. A
    // success would otherwise be logged as a second answer, and a refusal would show its toast but
    // leave the connection open.
    if (m_bJoinLogin) {
        // The log-in that follows a registration: the new player's session is already running.
        m_bJoinLogin = false;
        if (record.m_nResult == 1) {
            mp::log("the new account's game session is open");
            return;
        }
        CNotify::ViewToast(TOAST_FAILED, 3.0f);
        g_GameServerSocket.Close();
        return;
    }
    switch (record.m_nResult) {
        case 1: break;
        case 3: CNotify::ViewToast(TOAST_ALREADY_CONNECTED, 3.0f); return;
        case 4:
        case 5:
            CNotify::ViewToast(TOAST_WRONG_CREDENTIALS, 3.0f);
            // Wrong credentials are the one refusal the popup itself is told about.
            m_pPopupLogin->LoginRejected();
            return;
        case 6: CNotify::ViewToast(TOAST_FAILED, 3.0f); return;
        default: return;
    }
    if (m_bLoggedIn) {
        mp::log("a second log-in answer is ignored");
        return;
    }
    // Shared with the registration path, so the user is set up once whichever answer comes first.
    m_bLoggedIn = true;

    m_pPopupLogin->closePopup();
    showStatus(TEXT_LOADING_USER);
    // The server's field may be filled to its last byte, so it is terminated before it is read as
    // text. Conversion comes before setUserData because the greeting and the room seats use the
    // stored name as UTF-8.
    record.m_szNickName[sizeof record.m_szNickName - 1] = '\0';
    EUCKRtoUTF8(record.m_szNickName, record.m_szNickName, static_cast<int>(sizeof record.m_szNickName));
    g_STR_MyInfo.setUserData(&record);

    CSave::Option_Load();
    // Repeats the load until FN_SC_ACK_LOAD_OPTION arrives and unschedules this key.
    schedule(
        kRetryOptionLoad, [this](float dt) { RetryOptionLoad(dt); }, RETRY_SECONDS);
    // This step and the ones after it read the name or id from g_STR_MyInfo, so they have to
    // follow setUserData.
    putWelcomeLabel();
    loadProfilePhotos();
    sendDeviceInfo();
    scheduleOnce(
        "ReqNoti", [this](float) { FN_CG_REQ_NOTI(); }, NOTI_DELAY_SECONDS);
    GetPlatformBridge().setUserID(g_STR_MyInfo.m_llUserID);
    m_pPopupLogin->LoginSucceed();
    SetMatgoPosition();
}

void CLogin::RetryOptionLoad(float) { CSave::Option_Load(); }

void CLogin::putWelcomeLabel() {
    // Removes an earlier greeting, which carries tag 1, so that a second call replaces the text
    // instead of drawing over it.
    m_pWelcome->removeChildByTag(1);
    char text[128];
    std::snprintf(text, sizeof text, "%s님 환영합니다!", g_STR_MyInfo.m_szNickName);
    auto label = mp::Label::createWithTTF(text, kFontBold, 24, mp::Size(285, 0), mp::TextHAlign::Left);
    label->setAnchorPoint(mp::Vec2(0, 0.5f));
    label->setPosition(70, 34);
    m_pWelcome->addChild(label.get(), 0, 1);
}

void CLogin::loadProfilePhotos() {
    const long long id = g_STR_MyInfo.m_llUserID;
    for (int n = 1; n <= 3; ++n) {
        const std::string key = GetProfilePhotoName(id, n);
        // Each key is built from the user id and the photo number, 1 to 3. The callback holds its
        // own copy of the key, because the loop variable is gone when the answer comes; a null
        // texture passes that key to CacheFileImageAs.
        NetUtil::LoadImage(
            GetProfilePhotoURL(id, n), key, this,
            [key](mp::Texture* texture) {
                if (!texture) NetUtil::CacheFileImageAs(key);
            },
            false);
    }
}

void CLogin::sendDeviceInfo() {
    mp::Settings& settings = mp::Settings::instance();
    const std::string storedPushId = settings.getString(SETTING_PUSH_ID, "");
    const int storedPhone = settings.getInt(SETTING_PHONE_NUMBER, 0);
    const std::string pushId = GetPlatformBridge().getGDMID().value_or("");
    const int32_t phone = ReadPhoneNumberValue();
    // Sends when at least one value differs from the stored pair. A device with neither push id
    // nor number matches the defaults, empty and 0, and sends nothing.
    if (pushId == storedPushId && phone == storedPhone) return;

    _tagReqDeviceInfo info{};
    info.m_llUserID = g_STR_MyInfo.m_llUserID;
    info.m_nPhoneNum = phone;
    CopyField(info.m_szPushID, pushId);
    SendToSocialServer(FN_CS_REQ_DEVICE_INFO, &info, sizeof info);
    // Stored right after sending, without waiting for an answer; the next log-in with the same
    // values then stops at the comparison above.
    settings.setString(SETTING_PUSH_ID, pushId);
    settings.setInt(SETTING_PHONE_NUMBER, phone);
    settings.flush();
}

// ---- version and notices ------------------------------------------------------------------

void CLogin::FN_CG_REQ_NOTI() {
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    SendToSocialServer(::FN_CG_REQ_NOTI, &ownId, sizeof ownId);
    // Each call arms the next one, so the request repeats every RETRY_SECONDS until RecvNoti
    // unschedules the key.
    scheduleOnce(
        kRetryNoti, [this](float) { FN_CG_REQ_NOTI(); }, RETRY_SECONDS);
}

void CLogin::RecvNoti(_TPacket* packet) {
    PacketReader reader(*packet);
    _tagRetCheckNoti noti;
    reader.skip(8);
    reader.readInt32(noti.m_iVersion);
    reader.readUInt32(noti.m_nHeartCount);
    // The three fields are four bytes each, so a body long enough for this last one also held the
    // two before it. If it fails, the retry timer is left running.
    if (!reader.readInt32(noti.m_nNextHeartSec)) return;
    // A retry may have been answered twice: the version and the notices are checked once.
    if (m_bNotiAnswered) return;
    m_bNotiAnswered = true;
    unschedule(kRetryNoti);
    showStatus(TEXT_CHECKING_VERSION);
    // The record is captured by value, since the local one is gone when the timer fires.
    scheduleOnce(
        "AckNoti", [this, noti](float) { FN_GC_ACK_NOTI(noti); }, NOTI_DELAY_SECONDS);
}

void CLogin::FN_GC_ACK_NOTI(const _tagRetCheckNoti& noti) {
    unschedule(kRetryNoti);
    // A newer version on the server ends the path here: with 105 against an own 104 the update
    // popup opens and no notices are requested, so the lobby is not reached. Equal or lower
    // versions go on.
    if (noti.m_iVersion > g_nGameVersion) {
        mp::log("--pRecvPacket.m_tNotiInfo.m_iVersion = %d > g_nGameVersion = %d", noti.m_iVersion, g_nGameVersion);
        m_pPopupUpdate->openPopup();
        return;
    }
    showStatus(TEXT_LOADING_NOTICES);
    g_NoticeData.Clear();
    // Reset before the list is requested, because NoticeImageArrived compares this counter with
    // the number of notices.
    m_nNoticeImagesDone = 0;
    NetUtil::HttpRequestGet(GetNoticeListURL().c_str(), this, &CLogin::RecvNoticeList);
    InitHeartCounter(noti.m_nHeartCount, noti.m_nNextHeartSec);
}

void CLogin::RecvNoticeList(mp::HttpClient*, mp::HttpResponse* response) {
    std::unique_ptr<char[]> body;
    if (!NetUtil::takeTextAnswer(response, body)) return;
    std::vector<stNoticeData> notices;
    // An answer that cannot be read shows no notices: the player still reaches the lobby.
    if (!body || !ParseNoticeList(body.get(), notices)) notices.clear();

    g_NoticeData.Clear();
    g_NoticeData.m_nCount = static_cast<int>(notices.size());
    for (const stNoticeData& notice : notices) {
        // The two lists share their index: entry n of one belongs to entry n of the other.
        g_NoticeData.m_vecImageUrl.push_back(notice.imgurl);
        g_NoticeData.m_vecLinkUrl.push_back(notice.linkurl);
    }
    if (notices.empty()) {
        showWelcome();
        return;
    }
    // A loop of its own, so that g_NoticeData is complete before the first image can answer. It
    // walks the local list and not the shared one.
    for (const stNoticeData& notice : notices) {
        const std::string url = notice.imgurl;
        NetUtil::LoadImage(
            url, url, this, [this, url](mp::Texture* texture) { NoticeImageArrived(url, texture != nullptr); }, true);
    }
}

// Three notices on two addresses give three answers: the counter goes 1, 2, 3 and matches
// m_nCount, while the set holds two addresses at most. The test for equality means that a further
// answer would not start the welcome again.
void CLogin::NoticeImageArrived(const std::string& url, bool downloaded) {
    // An image that could not be had still counts, so the log-in goes on (its notice opens
    // without the picture).
    if (downloaded) g_NoticeData.m_setDownloaded.insert(url);
    // Counted per notice, so two notices with the same image still finish the list.
    if (++m_nNoticeImagesDone == g_NoticeData.m_nCount) showWelcome();
}

// Reached with an empty notice list or after the last image. The banner is shown at opacity 0,
// fades in for 0.5 s and stays for 1 s, so GoMainMenu runs after about 1.5 s.
void CLogin::showWelcome() {
    m_pStatus->setVisible(false);
    m_pWelcome->setVisible(false);
    m_pWelcome->setOpacity(0);
    m_pWelcome->runAction(mp::Sequence::create({mp::Show::create(), mp::FadeIn::create(0.5), mp::DelayTime::create(1.0),
                                                mp::CallFunc::create([this] { GoMainMenu(); })})
                              .get());
}

void CLogin::GoMainMenu() {
    const std::string today = TodayText();
    // Any difference counts, not just a later date: stored 20240305 and today 20240306 make this
    // the first log-in of the day, and so does an empty stored date.
    if (today != g_STR_Option.m_szLastLoginDate) {
        MainScene().m_bFirstLoginToday = true;
        CopyField(g_STR_Option.m_szLastLoginDate, today);
    }
    // Set before the mode change, so the flags are in place for whatever screen follows.
    MainScene().m_bFirstEnterLobby = true;
    MainScene().ChangeGameMode(GAME_MODE_LOADING_LOBBY);
    // Like the date above, the channel must be changed before Option_Save to be part of what is
    // saved.
    g_STR_Option.m_nLastChannel = 0;
    // The options live on the server: without saving, the next log-in of the day would read
    // the old date back and count as the first again.
    CSave::Option_Save();
}

// ---- registration ---------------------------------------------------------------------------

void CLogin::FN_CG_REQ_JOIN(const void* record, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(record);
    // The bytes are kept in a member because RetryJoin sends them again after the popup's record
    // may be gone. Unlike the log-in guard, this timer repeats and leaves the connection open.
    m_vecJoinRecord.assign(bytes, bytes + size);
    SendToSocialServer(::FN_CG_REQ_JOIN, m_vecJoinRecord.data(), static_cast<uint32_t>(m_vecJoinRecord.size()));
    schedule(
        kRetryJoin, [this](float dt) { RetryJoin(dt); }, RETRY_SECONDS);
    // E-mail at offset 0, password at 64, as in the log-in data.
    _STR_LoginData data{};
    // The smaller of the two sizes bounds the copy, so a short record leaves the rest of the
    // structure zero.
    std::memcpy(&data, m_vecJoinRecord.data(), std::min(sizeof data, m_vecJoinRecord.size()));
    data.m_szEmail[sizeof data.m_szEmail - 1] = '\0';
    data.m_szPassword[sizeof data.m_szPassword - 1] = '\0';
    // FN_GC_ACK_JOIN takes the credentials for the new account's first log-in from here.
    g_STR_LoginData = data;
}

void CLogin::RetryJoin(float) {
    SendToSocialServer(::FN_CG_REQ_JOIN, m_vecJoinRecord.data(), static_cast<uint32_t>(m_vecJoinRecord.size()));
}

void CLogin::FN_GC_ACK_JOIN(_TPacket* packet) {
    _tagRetRegistUser record;
    if (!ReadPacketRecord(*packet, record)) return;
    mp::log("FN_GC_ACK_JOIN -> %d", record.m_nResult);
    // Any answer that can be read ends the repetition, a refusal too, since the player then has to
    // correct the form.
    unschedule(kRetryJoin);
    // A request that was sent twice can be answered twice. Once the account exists, a late
    // refusal, for example that the e-mail is taken, must not reopen the form.
    if (m_bLoggedIn) return;
    if (record.m_nResult != 1) {
        JoinRefused(record.m_nResult);
        return;
    }
    m_bLoggedIn = true;
    record.m_szNickName[sizeof record.m_szNickName - 1] = '\0';
    EUCKRtoUTF8(record.m_szNickName, record.m_szNickName, static_cast<int>(sizeof record.m_szNickName));
    g_STR_MyInfo.setUserData(&record);
    // A new account saves the defaults, where the log-in path loads the stored options instead.
    ResetOptionsToDefaults();
    CSave::Option_Save();
    putWelcomeLabel();
    if (m_pPopupJoin) m_pPopupJoin->closePopup();
    if (m_pPopupProfile) m_pPopupProfile->openPopup();
    const _tagReqUpdateDone report{g_STR_MyInfo.m_llUserID, g_nGameVersion};
    SendToSocialServer(FN_CS_REQ_UPDATE_DONE, &report, sizeof report);
    mp::Settings::instance().setBool(SETTING_UPDATE, false);
    mp::Settings::instance().flush();
    GetPlatformBridge().setUserID(g_STR_MyInfo.m_llUserID);
    LogEvent("LOGIN", "TUTORIAL", "completion");
    g_bBeginner = true;
    SetMatgoPosition();
    // Remembered only now that the account exists: automatic log-in with them can succeed.
    if (m_pPopupJoin) m_pPopupJoin->StoreCredentials();
    // The game session of the new account, so that the servers take its requests from now on.
    const _STR_LoginData credentials = g_STR_LoginData;
    // Set before sending, so that the answer takes the short branch in FN_GC_ACK_LOGIN. It also
    // leaves the notice step to CallBackProfileNext.
    m_bJoinLogin = true;
    FN_CG_REQ_LOGIN(credentials.m_szEmail, credentials.m_szPassword);
}

// Shows the reason, withdraws the check of the refused field and brings the form back. A taken
// nickname clears the nickname check and leaves the e-mail check standing, so the player repeats
// just that one. Password and phone refusals clear neither.
void CLogin::JoinRefused(int32_t result) {
    mp::log("registration refused (%d)", result);
    if (!m_pPopupJoin) return;
    switch (result) {
        case JOIN_EMAIL_TAKEN:
            CNotify::ViewToast(CPopupJoin::TOAST_EMAIL_TAKEN, CPopupJoin::TOAST_SECONDS);
            m_pPopupJoin->ClearVerifiedEmail();
            break;
        case JOIN_NICK_TAKEN:
            CNotify::ViewToast(CPopupJoin::TOAST_NICK_TAKEN, CPopupJoin::TOAST_SECONDS);
            m_pPopupJoin->ClearVerifiedNick();
            break;
        case JOIN_PHONE_TAKEN: CNotify::openMsgPopup(CPopupJoin::MSG_PHONE_REGISTERED); break;
        case JOIN_EMAIL_MALFORMED:
            CNotify::ViewToast(CPopupJoin::TOAST_EMAIL_MALFORMED, CPopupJoin::TOAST_SECONDS);
            m_pPopupJoin->ClearVerifiedEmail();
            break;
        case JOIN_NICK_NOT_ALLOWED:
            CNotify::ViewToast(CPopupJoin::TOAST_NICK_TOO_LONG, CPopupJoin::TOAST_SECONDS);
            m_pPopupJoin->ClearVerifiedNick();
            break;
        case JOIN_PASSWORD_NOT_ALLOWED:
            CNotify::ViewToast(CPopupJoin::TOAST_PASSWORD_HANGUL, CPopupJoin::TOAST_SECONDS);
            break;
        default: CNotify::ViewToast(TOAST_JOIN_FAILED, CPopupJoin::TOAST_SECONDS); break;
    }
    m_pPopupJoin->ReopenKept();
}

void CLogin::RecvJoinCheck(_TPacket* packet) {
    PacketReader reader(*packet);
    int32_t result = 0;
    if (!reader.readInt32(result) || !m_pPopupJoin) return;
    switch (packet->m_nMsgID) {
        case FN_SC_ACK_CHECK_EMAIL: {
            // The answer objects live on the stack, so the popup may use the pointers during the
            // call but must not keep them.
            const _tagRetCheckEmail answer{result};
            m_pPopupJoin->RecvCheckEMail(&answer);
            break;
        }
        case FN_SC_ACK_CHECK_NICK: {
            const _tagRetCheckNickName answer{result};
            m_pPopupJoin->RecvCheckNick(&answer);
            break;
        }
        // Stands for the phone check, as OnRecvPacket routes three messages here and the other two
        // have their own case. A fourth message would need a case too, or it would be taken for a
        // phone answer.
        default: m_pPopupJoin->RecvCheckPhoneNum(&result); break;
    }
}

void CLogin::CallBackProfileNext() {
    if (m_pPopupProfile) m_pPopupProfile->closePopup();
    showStatus(TEXT_LOADING_USER);
    // Registration joins the log-in path here. From the notice request on, both run through the
    // same steps.
    scheduleOnce(
        "ReqNoti", [this](float) { FN_CG_REQ_NOTI(); }, NOTI_DELAY_SECONDS);
}

// ---- keys, exit, foreground --------------------------------------------------------------------

void CLogin::onKeyReleased(mp::KeyCode key) {
    if (key != mp::KeyCode::Back) return;
    // The Back key undoes one step at a time: registration returns to the log-in popup, the log-in
    // popup returns to the button, and with neither open it asks whether to leave.
    if (m_pPopupJoin && m_pPopupJoin->isVisible()) {
        m_pPopupJoin->closePopup();
        m_pPopupLogin->openPopup();
        return;
    }
    if (m_pPopupLogin->isVisible()) {
        m_pPopupLogin->closePopup();
        m_pLoginButton->setVisible(true);
        return;
    }
    if (m_bExitAsked) return;
    // Keeps further presses from stacking more questions. Cancelling clears it, and so does
    // entering the screen again.
    m_bExitAsked = true;
    // The question may be answered after this screen is gone; the weak reference then gives null
    // and nothing is done.
    mp::WeakRef<CLogin> self(this);
    CNotify::RequestPopup(
        1,
        [self] {
            if (CLogin* screen = self.get()) screen->ExitSequence();
        },
        [self] {
            if (CLogin* screen = self.get()) {
                screen->m_bExitAsked = false;
                screen->setTouchEnabled(true);
            }
        });
}

void CLogin::ExitSequence() {
    setTouchEnabled(false);
    mp::Texture* image = mp::TextureCache::instance().getTextureForKey(ADVERTISE_IMAGE_KEY);
    // The picture is in the cache if RecvAdvertise had it loaded; otherwise the program ends at
    // once.
    if (!image) {
        mp::Director::instance().end();
        return;
    }
    const mp::Vec2 factors = popup::WindowFactors();
    auto picture = mp::Sprite::createWithTexture(image);
    picture->setScale(factors.x, factors.y);
    auto tapImage = mp::MenuItemSprite::create(picture.get(), nullptr, [](mp::MenuItem*) {
        GetPlatformBridge().openURL(g_strAdvUrl);
        mp::Director::instance().end();
    });
    // Scaling the picture leaves its content size unchanged, so the item gets the scaled size
    // itself. An image of 576 by 1024 with factors of 1.25 gives a touch area of 720 by 1280.
    tapImage->setContentSize(mp::Size(static_cast<float>(image->pixelsWide()) * factors.x,
                                      static_cast<float>(image->pixelsHigh()) * factors.y));
    auto close = MenuItemImage_createWithSpriteFrameName(ADVERTISE_CLOSE, "popup_btn_close_on.pvr.ccz",
                                                         [](mp::MenuItem*) { mp::Director::instance().end(); });
    close->setAnchorPoint(mp::Vec2(1, 1));
    close->setScale(factors.x, factors.y);
    close->setPosition(popup::ToWindow(mp::Vec2(566, 1014)));

    const mp::Vec2 centre = popup::ToWindow(mp::Vec2(288, 512));
    // Starts at the left edge at its final height and slides to the centre in 0.25 s, running
    // slightly past it before settling.
    tapImage->setPosition(mp::Vec2(0, centre.y));
    auto menu = mp::Menu::create({tapImage.get(), close.get()});
    menu->setPosition(0, 0);
    // Added to the root scene and not to this layer, which is why the positions above are
    // converted to window coordinates.
    MainScene().addChild(menu.get(), kZAdvertise);
    tapImage->runAction(mp::Ease::create(mp::MoveTo::create(0.25, centre).get(), mp::easing::backOut).get());
}

void CLogin::Resume() {
    // Stopping first makes the music start again from the beginning.
    mp::Audio::instance().stopBackgroundMusic();
    mp::Audio::instance().playBackgroundMusic(BGM, true);
}

// ---- web answers -----------------------------------------------------------------------------

void CLogin::RecvRouletteSwitch(mp::HttpClient*, mp::HttpResponse* response) {
    std::unique_ptr<char[]> body;
    if (!NetUtil::takeTextAnswer(response, body)) return;
    // Once the log-in has handed over to another screen, the answer is too late to matter.
    CParentLayer* current = MainScene().GetCurLayer();
    if (!current || current->GetCurrentGameMode() != 0 || current->GetChangeGameMode() != GAME_MODE_NONE) return;
    // A missing body or one that does not read as on gives 0. An answer dropped by the test above
    // leaves the old value.
    g_bGoldRouletteEnable = body && IsSwitchOn(body.get()) ? 1 : 0;
}

void CLogin::RecvAdvertise(mp::HttpClient*, mp::HttpResponse* response) {
    std::unique_ptr<char[]> body;
    if (!NetUtil::takeTextAnswer(response, body)) return;
    stNoticeData advertise;
    bool hasAdvertise = false;
    if (!body || !ParseAdvertise(body.get(), advertise, hasAdvertise) || !hasAdvertise) return;
    // The link is stored before the image is requested, so by the time the image arrives and
    // ExitSequence can show it, a tap has its address.
    g_strAdvUrl = advertise.linkurl;
    NetUtil::LoadImage(
        advertise.imgurl, ADVERTISE_IMAGE_KEY, this, [](mp::Texture*) {}, true);
}

void CLogin::SetMatgoPosition() {
    const std::string text = mp::FileUtils::instance().getStringFromFile(MATGO_POSITION_FILE);
    const int read = ReadMatgoPositions(text);
    // A short count is logged and does not stop the log-in or the registration, both of which call
    // this.
    if (read < 28) mp::log("%s: %d of 28 positions", MATGO_POSITION_FILE, read);
}

// The screen is just constructed here; running init, which unloads the previous sheet set, is left
// to the caller.
mp::RefPtr<CParentLayer> CreateLoginScreen() { return mp::makeRef<CLogin>(); }
