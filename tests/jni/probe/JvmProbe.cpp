// The test-only probe of the JVM test: native methods of moonpine.jvmtest.Probe that start a
// headless client inside libmoonpine.so (this library links it; there is one copy of the core
// in the process) and read its state. The Java thread that starts the client is its main
// thread and the only one that steps frames.
#include <jni.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "app/AppState.h"
#include "app/MainScene.h"
#include "app/ParentLayer.h"
#include "app/PlatformBridge.h"
#include "app/SocialQueue.h"
#include "app/UserRecord.h"
#include "app/shell/Contact.h"
#include "app/shell/PictureRequest.h"
#include "app/shell/ShellEntries.h"
#include "app/shell/Utf16Text.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "net/NetGlobals.h"
#include "net/Packet.h"

namespace {

std::thread::id g_mainThread;
std::mutex g_mutex;
std::vector<std::string> g_ranEntries;  // "entry@main" or "entry@other"
std::vector<uint8_t> g_picture;
int g_pictureAnswers = 0;

// A game server that accepts connections and counts those the client closed.
struct CountingListener {
    int fd = -1;
    int port = 0;
    std::atomic<int> accepted{0};
    std::atomic<int> closedByClient{0};

    bool start() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 8) != 0) return false;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        std::thread([this] {
            for (;;) {
                const int client = accept(fd, nullptr, nullptr);
                if (client < 0) return;
                ++accepted;
                std::thread([this, client] {
                    char buffer[256];
                    while (read(client, buffer, sizeof buffer) > 0) {}
                    ++closedByClient;
                    close(client);
                }).detach();
            }
        }).detach();
        return true;
    }
};
CountingListener g_game;

// A closed port for the social server: its messages stay queued.
int UnusedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

jstring Utf8(JNIEnv* env, const std::string& text) {
    const std::u16string utf16 = Utf8ToUtf16(text);
    return env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
}

std::string FromJava(JNIEnv* env, jstring text) {
    if (!text) return {};
    const jsize length = env->GetStringLength(text);
    std::u16string utf16(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(utf16.data()));
    return Utf16ToUtf8(utf16);
}

bool HasLabel(mp::Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<mp::Label*>(node); label && label->getString() == text) return true;
    for (const auto& child : node->getChildren())
        if (HasLabel(child.get(), text)) return true;
    return false;
}

jobjectArray Strings(JNIEnv* env, const std::vector<std::string>& values) {
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(values.size()), stringClass, nullptr);
    for (size_t i = 0; i < values.size(); ++i) {
        jstring value = Utf8(env, values[i]);
        env->SetObjectArrayElement(array, static_cast<jsize>(i), value);
        env->DeleteLocalRef(value);
    }
    env->DeleteLocalRef(stringClass);
    return array;
}

std::string OrMissing(const std::optional<std::string>& value) { return value ? *value : "<missing>"; }

}  // namespace

extern "C" {

// Entry points may be called before this: their work waits in the main-thread queue.
JNIEXPORT jboolean JNICALL Java_moonpine_jvmtest_Probe_startClient(JNIEnv*, jclass) {
    g_mainThread = std::this_thread::get_id();
    SetShellEntryObserver([](const char* entry) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_ranEntries.push_back(std::string(entry) + (std::this_thread::get_id() == g_mainThread ? "@main" : "@other"));
    });
    if (!g_game.start()) return JNI_FALSE;
    g_nGameServerPort = g_game.port;
    g_nSocialServerPort = UnusedPort();
    mp::Director::instance().setWindowSize(mp::Size(576, 1024), mp::Size(576, 1024));
    static CAppDelegate app("127.0.0.1");
    return app.applicationDidFinishLaunching() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_moonpine_jvmtest_Probe_step(JNIEnv*, jclass, jint frames) {
    for (int i = 0; i < frames; ++i) mp::Director::instance().step(1.0f / 60.0f);
}

JNIEXPORT jint JNICALL Java_moonpine_jvmtest_Probe_pendingMainThreadWork(JNIEnv*, jclass) {
    return static_cast<jint>(mp::MainThreadQueue::instance().pending());
}

JNIEXPORT jobjectArray JNICALL Java_moonpine_jvmtest_Probe_ranEntries(JNIEnv* env, jclass) {
    std::lock_guard<std::mutex> lock(g_mutex);
    jobjectArray result = Strings(env, g_ranEntries);
    g_ranEntries.clear();
    return result;
}

JNIEXPORT jboolean JNICALL Java_moonpine_jvmtest_Probe_quitQuestionOpen(JNIEnv*, jclass) {
    return g_bQuitGame ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_moonpine_jvmtest_Probe_ending(JNIEnv*, jclass) {
    return mp::Director::instance().isEnding() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_moonpine_jvmtest_Probe_showsText(JNIEnv* env, jclass, jstring text) {
    return HasLabel(&g_MainScene, FromJava(env, text)) ? JNI_TRUE : JNI_FALSE;
}

// "name|number|invited" of each contact, in list order.
JNIEXPORT jobjectArray JNICALL Java_moonpine_jvmtest_Probe_contacts(JNIEnv* env, jclass) {
    std::vector<std::string> rows;
    for (const CContact& c : CContact::m_vecContact)
        rows.push_back(std::string(c.m_szName) + "|" + c.m_szPhone + "|" + (c.m_bInvitedThisMonth ? "1" : "0"));
    return Strings(env, rows);
}

JNIEXPORT void JNICALL Java_moonpine_jvmtest_Probe_changeMode(JNIEnv*, jclass, jint mode) {
    g_MainScene.ChangeGameMode(static_cast<ENUM_CLIENT_GAME_MODE>(mode));
}

JNIEXPORT jint JNICALL Java_moonpine_jvmtest_Probe_currentMode(JNIEnv*, jclass) {
    return g_MainScene.GetCurLayer() ? g_MainScene.GetCurLayer()->GetCurrentGameMode() : -1;
}

JNIEXPORT jint JNICALL Java_moonpine_jvmtest_Probe_gameConnectionsAccepted(JNIEnv*, jclass) {
    return g_game.accepted.load();
}

JNIEXPORT jint JNICALL Java_moonpine_jvmtest_Probe_gameConnectionsClosed(JNIEnv*, jclass) {
    return g_game.closedByClient.load();
}

JNIEXPORT void JNICALL Java_moonpine_jvmtest_Probe_setUserId(JNIEnv*, jclass, jlong id) {
    g_STR_MyInfo.m_llUserID = id;
}

JNIEXPORT jint JNICALL Java_moonpine_jvmtest_Probe_storeKind(JNIEnv*, jclass) { return g_iServiceStore; }

// The head of the social send queue: id, then the body; empty when nothing waits.
JNIEXPORT jbyteArray JNICALL Java_moonpine_jvmtest_Probe_socialQueueHead(JNIEnv* env, jclass) {
    std::vector<uint8_t> bytes;
    if (const _TPacket* head = g_SocialSendQueue.Front()) bytes = head->ToFrame();
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    return array;
}

JNIEXPORT void JNICALL Java_moonpine_jvmtest_Probe_receiveSocial(JNIEnv* env, jclass, jint msgId, jbyteArray body) {
    const jsize length = env->GetArrayLength(body);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    env->GetByteArrayRegion(body, 0, length, reinterpret_cast<jbyte*>(bytes.data()));
    const std::vector<uint8_t> frame = _TPacket(msgId, bytes.data(), static_cast<uint32_t>(bytes.size())).ToFrame();
    g_NetworkPacket_Queue.PushBack(&g_SocialServerSocket, reinterpret_cast<const char*>(frame.data()),
                                   static_cast<unsigned>(frame.size()));
}

// The device facts through the bridge: version, phone, model, push id, store.
JNIEXPORT jobjectArray JNICALL Java_moonpine_jvmtest_Probe_deviceFacts(JNIEnv* env, jclass) {
    CPlatformBridge& bridge = GetPlatformBridge();
    const std::optional<int> store = bridge.getStore();
    return Strings(env,
                   {OrMissing(bridge.getAppVersion()), OrMissing(bridge.getPhoneNum()), OrMissing(bridge.getModel()),
                    OrMissing(bridge.getGDMID()), store ? std::to_string(*store) : "<missing>"});
}

// UTF-8 -> EUC-KR into a field of `field` bytes -> UTF-8 again, through the shell's charset.
JNIEXPORT jstring JNICALL Java_moonpine_jvmtest_Probe_euckrRoundTrip(JNIEnv* env, jclass, jstring text, jint field) {
    const std::string utf8 = FromJava(env, text);
    std::vector<char> euckr(static_cast<size_t>(field)), back(64);
    UTF8toEUCKR(utf8.c_str(), euckr.data(), field);
    EUCKRtoUTF8(euckr.data(), back.data(), static_cast<int>(back.size()));
    return Utf8(env, back.data());
}

// Every action of the bridge once, with fixed arguments the Java side checks.
JNIEXPORT void JNICALL Java_moonpine_jvmtest_Probe_callActions(JNIEnv*, jclass) {
    CPlatformBridge& bridge = GetPlatformBridge();
    bridge.appUpdate();
    bridge.openURL("https://example.org/공지?a=1");
    bridge.sendEMail();
    bridge.openTNK();
    static int owner = 0;
    AskShellForPicture(&owner, 1, true, [](const std::vector<uint8_t>& picture) {
        g_picture = picture;
        ++g_pictureAnswers;
    });
    bridge.recvInviteGame();
    char sms[64] = {};
    UTF8toEUCKR("솔방이의 초대", sms, sizeof sms);
    bridge.sendSMS("01077778888", sms);
    bridge.kakaolink(sms);
    bridge.Vibrate(250);
    bridge.setUserID(-5);
    LogEvent("LOGIN", "CHANNEL_SELECTION", "삼천냥");
    bridge.showExitQuestion();
}

// How many pictures arrived and the bytes of the last one.
JNIEXPORT jbyteArray JNICALL Java_moonpine_jvmtest_Probe_picture(JNIEnv* env, jclass) {
    if (g_pictureAnswers == 0) return nullptr;
    jbyteArray array = env->NewByteArray(static_cast<jsize>(g_picture.size()));
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(g_picture.size()),
                            reinterpret_cast<const jbyte*>(g_picture.data()));
    return array;
}

JNIEXPORT jint JNICALL Java_moonpine_jvmtest_Probe_pictureAnswers(JNIEnv*, jclass) { return g_pictureAnswers; }
JNIEXPORT jint JNICALL Java_moonpine_jvmtest_Probe_pendingPictures(JNIEnv*, jclass) {
    return static_cast<jint>(PendingPictureRequests());
}

// `count` EUC-KR -> UTF-8 conversions through the shell in this one native call; how many
// gave the expected text.
JNIEXPORT jint JNICALL Java_moonpine_jvmtest_Probe_convertMany(JNIEnv*, jclass, jint count) {
    int good = 0;
    for (int i = 0; i < count; ++i) {
        char text[32] = "\xC8\xAB\xB1\xE6\xB5\xBF";  // 홍길동
        EUCKRtoUTF8(text, text, sizeof text);
        if (std::strcmp(text, "홍길동") == 0) ++good;
    }
    return good;
}

// A native thread named "effectload" (as the sound preload) asks the shell for the model and
// ends; it attaches itself and is detached when it ends.
JNIEXPORT jstring JNICALL Java_moonpine_jvmtest_Probe_modelFromNativeThread(JNIEnv* env, jclass) {
    std::string model;
    std::thread worker([&model] {
        pthread_setname_np(pthread_self(), "effectload");
        model = OrMissing(GetPlatformBridge().getModel());
    });
    worker.join();
    return Utf8(env, model);
}

}  // extern "C"
