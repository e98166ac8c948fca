/*
 * Carries the player from one screen set to the next and hands over when two conditions are met.
 * Entering the screen unloads the recorded sheet set, records its own and requests one texture per
 * name. Loading counts the answers down while MinTimer sets a flag, and whichever finishes second
 * calls Complete, which registers the sprite frames and runs the stored action. The room answers
 * that arrive meanwhile are written to the global g_STR_UserInRoom, own player in entry 0 and
 * opponent in entry 1, before the root scene is told to change mode.
 */
#include "account/Loading.h"

#include <cstdlib>
#include <cstring>

#include "account/LoadingTips.h"
#include "app/LoadingCompletion.h"
#include "app/MainScene.h"
#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/PlatformBridge.h"
#include "app/RoomRecords.h"
#include "app/UserRecord.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "net/MessageCatalogue.h"
#include "net/Packet.h"
#include "net/PacketReader.h"
#include "rules/GameRecords.h"

// Static because the set is unloaded by a later screen: the next loading screen on entering, or
// the log-in screen in its init.
std::vector<std::string> CLoading::m_vecReleaseList;

namespace {

// Empty means the texture cache does the loading; RequestTexture tests for that on each call.
CLoading::TextureLoader g_textureLoader;

constexpr const char* kFont = "fonts/NanumGothicBold.ttf";
constexpr const char* kChannelRefused = "해당 채널에 입장할 수 없습니다.\n메뉴로 돌아갑니다.";
constexpr const char* kInviteUnknown = "초대 정보를 확인할 수 없습니다.\n메뉴로 돌아갑니다.";
constexpr uint8_t SEATED = 2;

// Gives the name under which Release drops a texture: the resolved full path, or the bare file
// name when the lookup finds nothing.
std::string texturePathOf(const std::string& name) {
    const std::string file = name + ".pvr.ccz";
    const std::string full = mp::FileUtils::instance().fullPathForFilename(file);
    return full.empty() ? file : full;
}

// The nickname is copied without conversion because the log-in stores it as UTF-8. The amount is a
// parameter since an accepted invitation uses the account's money and a join uses the figure in
// the server's seat entry.
void seatOwnPlayer(int64_t money) {
    _STR_UserInRoom& seat = g_STR_UserInRoom[0];
    seat.userId = g_STR_MyInfo.m_llUserID;
    seat.money = money;
    std::strncpy(seat.nickname, g_STR_MyInfo.m_szNickName, sizeof seat.nickname - 1);
    // strncpy writes no terminator when the source fills the space, so the last byte is set by
    // hand.
    seat.nickname[sizeof seat.nickname - 1] = '\0';
    seat.status = SEATED;
}

}  // namespace

CLoading::CLoading(std::vector<std::string> list, std::function<void()> onComplete)
    : m_vecLoadList(std::move(list)), m_fnComplete(std::move(onComplete)) {}

bool CLoading::init() {
    if (!CParentLayer::init()) return false;
    m_bMinTimeElapsed = false;
    // No keyboard listener of its own: the Back key does nothing while loading.
    return true;
}

void CLoading::onEnter() {
    CParentLayer::onEnter();

    auto dancer = mp::Sprite::create();
    dancer->setPosition(10, 81);
    addChild(dancer.get());
    dancer->runAction(MakeRepeatingFrameAnimation("Loading_Dancing_Pig%02d.pvr.ccz", 0, 3, 0.1f).get());

    const char* tip = kLoadingTips[static_cast<size_t>(lrand48() % static_cast<long>(kLoadingTips.size()))];
    auto label = mp::Label::createWithTTF(tip, kFont, 18);
    label->setColor(mp::Color3B{247, 255, 0});
    label->setPosition(0, -100);
    addChild(label.get());
    m_pTip = label.get();

    auto spinner = mp::Sprite::create();
    spinner->setPosition(1, -155);
    addChild(spinner.get());
    spinner->runAction(MakeRepeatingFrameAnimation("loading%02d.pvr.ccz", 0, 5, 0.1f).get());

    // Release has to run before the assignment: the other way round it would unload the set this
    // screen is about to request.
    Release();
    m_vecReleaseList = m_vecLoadList;

    // Set before the first request, because an answer given at once would find a count of 0 and be
    // lost. An empty list leaves 0, and the timer alone then completes the screen.
    m_nLoadingCount = static_cast<int>(m_vecLoadList.size());
    // The answers may come after this screen is gone (a disconnect swaps it out): they only
    // reach it while it lives.
    mp::WeakRef<CLoading> self(this);
    for (auto it = m_vecLoadList.rbegin(); it != m_vecLoadList.rend(); ++it) {
        RequestTexture(*it + ".pvr.ccz", [self](mp::Texture* texture) {
            if (CLoading* screen = self.get()) screen->Loading(texture);
        });
    }
    scheduleOnce(
        "MinTimer", [this](float dt) { MinTimer(dt); }, MIN_SECONDS);
}

void CLoading::SetTextureLoader(TextureLoader loader) { g_textureLoader = std::move(loader); }

void CLoading::RequestTexture(const std::string& file, std::function<void(mp::Texture*)> done) {
    if (g_textureLoader)
        g_textureLoader(file, std::move(done));
    else
        mp::TextureCache::instance().addImageAsync(file, std::move(done));
}

// The texture is not looked at, so a failed load counts as an answer and cannot hold the screen.
// With three sheets the count goes 2, 1, 0: if the last arrives at 1.4 s, MinTimer completes at 2
// s; if it arrives at 3.1 s, this method does.
void CLoading::Loading(mp::Texture*) {
    if (m_nLoadingCount > 0) --m_nLoadingCount;
    mp::log("%u", static_cast<unsigned>(m_nLoadingCount));
    if (m_nLoadingCount == 0 && m_bMinTimeElapsed) Complete();
}

void CLoading::MinTimer(float) {
    m_bMinTimeElapsed = true;
    if (m_nLoadingCount == 0) Complete();
}

void CLoading::Complete() {
    if (m_bCompleted) return;
    // Set before the action runs. Another answer after the count reached 0 would pass the test in
    // Loading again, and this flag keeps the action from running twice.
    m_bCompleted = true;
    for (auto it = m_vecLoadList.rbegin(); it != m_vecLoadList.rend(); ++it)
        mp::SpriteFrameCache::instance().addSpriteFramesWithFile(*it + ".plist");
    if (m_fnComplete)
        m_fnComplete();
    else
        mp::log("loading screen without a completion action");
}

void CLoading::Release() {
    // An empty list also skips the sweep of unused textures below.
    if (m_vecReleaseList.empty()) return;
    for (const std::string& name : m_vecReleaseList) {
        // The frames cut from a sheet are dropped before its texture, and the sweep for
        // unreferenced textures comes after the whole list.
        mp::SpriteFrameCache::instance().removeSpriteFramesFromFile(name + ".plist");
        mp::TextureCache::instance().removeTextureForKey(texturePathOf(name));
    }
    mp::TextureCache::instance().removeUnusedTextures();
    m_vecReleaseList.clear();
}

void CLoading::OnRecvPacket(_TPacket* packet) {
    switch (packet->m_nMsgID) {
        case FN_GC_ACK_INVITE_GAME: OnInviteAccepted(); break;
        case FN_GC_BROADCAST_INVITE_RESULT: OnInviteResult(packet); break;
        case FN_GC_BROADCAST_JOIN_ROOM_USER: OnJoinRoom(packet); break;
        default: break;
    }
}

void CLoading::OnInviteAccepted() {
    seatOwnPlayer(g_STR_MyInfo.m_llMoney);
    MainScene().ChangeGameMode(GAME_MODE_TABLE_INVITE_WAIT);
}

void CLoading::OnInviteResult(_TPacket* packet) {
    PacketReader reader(*packet);
    int32_t result = 0;
    // The result follows sixteen bytes that are not used here; a body too short to hold it is
    // ignored.
    reader.skip(16);
    if (!reader.readInt32(result)) return;
    if (result == 1) return;  // the join broadcast follows
    const char* text = (result == 2 || result == 5) ? kChannelRefused : kInviteUnknown;
    // The callback captures nothing of this screen, so it still works if the screen is gone when
    // the player closes the message.
    CNotify::openMsgPopup(0, text, nullptr, nullptr, [] { g_MainScene.ChangeGameMode(GAME_MODE_LOADING_LOBBY); });
}

void CLoading::OnJoinRoom(_TPacket* packet) {
    _tagJoinRoomUser join;
    if (!ReadPacketRecord(*packet, join)) return;
    if (join.kind != 10 && join.kind != 12) return;

    // Both entries are cleared first, so an opponent from an earlier room does not stay when the
    // broadcast lists the own player alone.
    g_STR_UserInRoom[0] = _STR_UserInRoom{};
    g_STR_UserInRoom[1] = _STR_UserInRoom{};
    // Keeps the index inside the two seats read here, whatever the packet says: -1 becomes 0 and 5
    // becomes 2.
    const int count = join.count < 0 ? 0 : (join.count > 2 ? 2 : join.count);
    for (int i = 0; i < count; ++i) {
        const _tagJoinSeat& entry = join.seats[i];
        // The own player is found by user id, not by position, and so lands in entry 0 even when
        // the server lists the opponent first.
        if (entry.userId == g_STR_MyInfo.m_llUserID) {
            seatOwnPlayer(entry.money);
            continue;
        }
        char nickname[sizeof entry.nickname + 1] = {};
        std::memcpy(nickname, entry.nickname, sizeof entry.nickname);  // one zero always follows
        _STR_UserInRoom& seat = g_STR_UserInRoom[1];
        seat.userId = entry.userId;
        seat.money = entry.money;
        EUCKRtoUTF8(nickname, seat.nickname, static_cast<int>(sizeof seat.nickname));
        seat.status = SEATED;
    }
    MainScene().ChangeGameMode(GAME_MODE_TABLE);
}

mp::RefPtr<CParentLayer> CreateLoadingScreen(ENUM_CLIENT_GAME_MODE mode) {
    auto screen = mp::makeRef<CLoading>(LoadingResourceList(mode), std::function<void()>());
    // The action is set after construction because it needs the pointer. It is a plain one: a
    // counted reference held by the screen's own action would keep the screen alive for good.
    CLoading* raw = screen.get();
    // The action belongs to the screen, so the screen is alive whenever it runs.
    raw->SetCompleteAction([raw, mode] { RunLoadingCompletion(mode, raw->Scene()); });
    return screen;
}
