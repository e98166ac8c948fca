// libFuzzer target over the dispatch path: the real client on the headless engine (the
// account and table screens and the stand-ins), its connections up against a loopback sink that
// swallows whatever the client sends. An input is one screen selector byte, then records,
// each as a kind (1 byte), a body length (2 bytes, little-endian) and the body. A kind below
// the catalogue's size is a message: it goes through the received-message queue and one frame
// step, and a frame of virtual time passes after every fourth. The kinds after it are the
// web answers (notice list, exit advertisement, banners, forgotten account, a switch): the
// body is read by the client's reader of that answer.
//
// The client is shut down cleanly at exit (sound preload joined, HTTP worker stopped,
// sockets closed and their threads joined), and its web requests are dropped after every
// input, so leak detection stays on and reports only real leaks.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "account/AccountScreens.h"
#include "account/SoundPreload.h"
#include "app/MainScene.h"
#include "app/ParentLayer.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/FileUtils.h"
#include "engine/storage/SecureStore.h"
#include "engine/storage/Settings.h"
#include "net/ClientSocket.h"
#include "net/MessageCatalogue.h"
#include "net/NetGlobals.h"
#include "net/NetworkPacketQueue.h"
#include "net/SocketCallbacks.h"
#include "net/http/NetUtil.h"
#include "net/http/WebJson.h"
#include "net/http/WebServices.h"
#include "table/GamePlay.h"

namespace {

constexpr ENUM_CLIENT_GAME_MODE kScreens[] = {
    GAME_MODE_NONE,  // the logo, as the start-up builds it
    GAME_MODE_LOGIN,          GAME_MODE_LOADING_LOBBY,         GAME_MODE_LOADING_QUICK_JOIN,
    GAME_MODE_LOADING_INVITE, GAME_MODE_LOADING_INVITE_ACCEPT, GAME_MODE_LOBBY,
    GAME_MODE_TABLE,          GAME_MODE_TABLE_INVITE_WAIT,
};
constexpr size_t kCatalogueSize = sizeof kMessageCatalogue / sizeof kMessageCatalogue[0];

// The web answers, read as the client reads each of them.
void ReadWebAnswer(size_t kind, const std::string& body) {
    switch (kind) {
        case 0: {
            std::vector<stNoticeData> notices;
            ParseNoticeList(body, notices);
            break;
        }
        case 1: {
            stNoticeData ad;
            bool has = false;
            ParseAdvertise(body, ad, has);
            break;
        }
        case 2: {
            stBannerList banners;
            ParseBannerList(body, banners);
            break;
        }
        case 3: {
            stForgottenAccount account;
            ParseForgottenAccount(body, account);
            break;
        }
        default: IsSwitchOn(body); break;
    }
}
constexpr size_t kWebAnswerKinds = 5;

// A loopback port nothing listens on: the screens' web requests fail at once.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    ::close(fd);
    return ntohs(address.sin_port);
}

// Accepts every connection on a loopback port and reads everything sent on it.
int StartSink() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    std::thread([listener] {
        for (;;) {
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0) continue;
            std::thread([client] {
                char buffer[4096];
                while (::read(client, buffer, sizeof buffer) > 0) {}
                ::close(client);
            }).detach();
        }
    }).detach();
    return ntohs(address.sin_port);
}

void StartClient() {
    char folder[] = "/tmp/moonpine-fuzz-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    mp::FileUtils::instance().setWritablePath(folder);
    mp::Settings::instance().reopen(std::string(folder) + "/settings.dat");
    mp::SecureStore::setInstance(std::make_unique<mp::FileSecureStore>(folder));
    mp::Director::instance().reset();
    InstallAccountScreens();
    InstallTableScreens();
    InstallClientSocketCallbacks(g_GameServerSocket);
    InstallClientSocketCallbacks(g_SocialServerSocket);
    const std::string web = "http://127.0.0.1:" + std::to_string(ClosedPort());
    g_strURLWeb = g_strURLCms = web;
    g_strURLGetProfile = g_strURLGetPhoto = web + "/upload/up/upload_profile/";
    g_strURLImageUpload = web + "/upload/upload.aspx";
    const int port = StartSink();
    g_nGameServerPort = port;
    g_GameServerSocket.Connect("127.0.0.1", port);
    g_SocialServerSocket.SetAddress("127.0.0.1", port);
    if (!g_MainScene.init()) std::abort();
    mp::Director::instance().runWithScene(&g_MainScene);
}

void Enter(ENUM_CLIENT_GAME_MODE mode) {
    if (mode == GAME_MODE_NONE) {
        if (!g_MainScene.init()) std::abort();
    } else {
        g_MainScene.ChangeGameMode(mode);
        mp::Director::instance().step(0);
    }
}

// Popups and toasts left on the root scene by one input do not pile up over the run.
void RemoveRootPopups() {
    std::vector<mp::RefPtr<mp::Node>> leftovers;
    for (const auto& child : g_MainScene.getChildren())
        if (child.get() != g_MainScene.GetCurLayer() && child.get() != g_MainScene.m_pLoadingSprite)
            leftovers.push_back(child);
    for (auto& node : leftovers) node->removeFromParent();
}

// What the program does when it ends, so that nothing the client started is still running
// or holding memory when the leak check looks.
void StopClient() {
    StopSoundPreload();
    NetUtil::CancelAllRequest();
    g_GameServerSocket.Close();
    g_SocialServerSocket.Close();
    g_GameServerSocket.CloseThread();
    g_SocialServerSocket.CloseThread();
    g_NetworkPacket_Queue.Clear();
    mp::MainThreadQueue::instance().clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartClient();
    std::atexit(StopClient);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Enter(kScreens[data[0] % (sizeof kScreens / sizeof kScreens[0])]);
    size_t at = 1;
    for (int count = 0; at + 3 <= size; ++count) {
        const size_t kind = data[at] % (kCatalogueSize + kWebAnswerKinds);
        const size_t length = std::min<size_t>(static_cast<size_t>(data[at + 1] | (data[at + 2] << 8)), size - at - 3);
        at += 3;
        if (kind >= kCatalogueSize) {
            ReadWebAnswer(kind - kCatalogueSize, std::string(reinterpret_cast<const char*>(data + at), length));
            at += length;
            continue;
        }
        const MessageCatalogueEntry& entry = kMessageCatalogue[kind];
        _TPacket packet(entry.id, data + at, static_cast<uint32_t>(length));
        at += length;
        const std::vector<uint8_t> frame = packet.ToFrame();
        const bool social = entry.route == MessageRoute::SocialToClient || entry.route == MessageRoute::ClientToSocial;
        g_NetworkPacket_Queue.PushBack(social ? &g_SocialServerSocket : &g_GameServerSocket,
                                       reinterpret_cast<const char*>(frame.data()),
                                       static_cast<unsigned int>(frame.size()));
        mp::Director::instance().step(count % 4 == 3 ? 1.0f / 60.0f : 0.0f);
    }
    if (!g_MainScene.GetCurLayer()) std::abort();  // the client must always show a screen
    RemoveRootPopups();
    // The web requests this input's screens made are not carried into the next input.
    NetUtil::CancelAllRequest();
    return 0;
}
