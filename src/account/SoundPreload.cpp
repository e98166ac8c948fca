#include "account/SoundPreload.h"

#include <pthread.h>

#include <cstdio>
#include <mutex>
#include <thread>

#include "app/Notify.h"
#include "engine/audio/Audio.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/resources/FileUtils.h"

namespace {

// The announcement names of set 1, kept in 128-byte slots like the table's own copy.
// clang-format off
constexpr char kAnnounceNames[35][128] = {
    "Announce_1Go",          "Announce_2Go",
    "Announce_3Go",          "Announce_4Go",
    "Announce_5Go",          "Announce_6Go",
    "Announce_7Go",          "Announce_8Go",
    "Announce_Boom2",        "Announce_3Bbuck",
    "Announce_B3Light",      "Announce_3Light",
    "Announce_4Light",       "Announce_5Light",
    "Announce_Shake2",       "Announce_Second",
    "Announce_First",        "Announce_Sweep",
    "Announce_Steal",        "Announce_Bbuck",
    "Announce_Card_Get_Bbuck", "Announce_Card_Get_Bbuck_Self",
    "Announce_Bbuck_First",  "Announce_Grass",
    "Announce_Blue",         "Announce_Red",
    "Announce_President",    "Announce_Ddadak",
    "Announce_Kotori",       "Announce_Shake",
    "Announce_Jjok",         "Announce_Mission_Success",
    "Announce_Nagari",       "Announce_Boom",
    "Announce_Stop",
};
// clang-format on

std::vector<std::string> makeList() {
    std::vector<std::string> list = {
        "Effect/Effect_Card_Weak.ogg",
        "Effect/Effect_Card_Normal.ogg",
        "Effect/Effect_Card_Strong.ogg",
        "Effect/Effect_Card_Throw.ogg",
        "Effect/Effect_Card_Shuffle.ogg",
        "Effect/Effect_Card_Field_Flip.ogg",
        "Effect/Effect_Card_Air.ogg",
        "Effect/Effect_Card_Air2.ogg",
        "Effect/Effect_Card_Get.ogg",
        "Effect/Effect_Card_Steal.ogg",
        "Effect/Effect_Boom.ogg",
        "Effect/Effect_Bbuck.ogg",
        "Effect/Effect_Sweep.ogg",
        "Effect/Effect_Warning.ogg",
        "Effect/Effect_BRC.ogg",
        "Effect/Effect_Ddadak.ogg",
        "Effect/Effect_Shake.ogg",
        "Effect/Effect_Stop.ogg",
        "Effect/Effect_Light.ogg",
        "Effect/Effect_Kotori.ogg",
        "Effect/Effect_Bbuck_First.ogg",
        "Effect/Effect_Popup.ogg",
        "Effect/Effect_Go12.ogg",
        "Effect/Effect_Go3.ogg",
        "Effect/Effect_Timer.ogg",
        "Effect/Effect_Visit.ogg",
        "Effect/Effect_Exit.ogg",
        "Effect/Effect_First.ogg",
        "Effect/Effect_Second.ogg",
        "Effect/Effect_Mission_Open.ogg",
        "Effect/Effect_Mission_Success.ogg",
        "Effect/Effect_Mission_Failed.ogg",
        "Effect/Effect_Turn.ogg",
        "Effect/Effect_OK.ogg",
        "Effect/Effect_Cancel.ogg",
        "Effect/Effect_Result_Win.ogg",
        "Effect/Effect_Result_Lose.ogg",
        "Effect/Effect_Result_Lose_AllIn.ogg",
        "Effect/Effect_Result_Win_Big.ogg",
        "Effect/Effect_Game_Start.ogg",
        "Effect/Effect_Roulette_Recv.ogg",
        "Effect/Effect_Roulette_Spin.ogg",
        "Effect/Effect_Roulette_Start.ogg",
        "Effect/lowHigh/lhbetbtn.ogg",
        "Effect/lowHigh/lhcardmove.ogg",
        "Effect/lowHigh/lhlose.ogg",
        "Effect/lowHigh/lhopencard.ogg",
        "Effect/lowHigh/lhpopup.ogg",
        "Effect/lowHigh/lhretry.ogg",
        "Effect/lowHigh/lhselectmoney.ogg",
        "Effect/lowHigh/lhstartmusic.ogg",
        "Effect/lowHigh/lhvic.ogg",
    };
    char set[16];
    std::snprintf(set, sizeof set, "Announce/Set%02d/", 1);
    for (const auto& name : kAnnounceNames) list.push_back(std::string(set) + name + ".ogg");
    return list;
}

}  // namespace

const std::vector<std::string>& SoundPreloadList() {
    static const std::vector<std::string> list = makeList();
    return list;
}

void RunSoundPreload(const SoundPreloader& preload, const std::atomic<bool>* stop) {
    mp::runOnMainThread([] { CNotify::setLoading(true); });
    for (const std::string& file : SoundPreloadList()) {
        if (stop && stop->load()) break;
        preload(file);
    }
    mp::runOnMainThread([] { CNotify::setLoading(false); });
}

namespace {

// The one preload thread of the process.
class PreloadThread {
public:
    ~PreloadThread() { stop(); }

    void start() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_thread.joinable() && !m_bDone.load()) return;
        if (m_thread.joinable()) m_thread.join();
        m_bStop = false;
        m_bDone = false;
        m_thread = std::thread([this] {
            pthread_setname_np(pthread_self(), "effectload");
            RunSoundPreload([](const std::string& file) { mp::Audio::instance().preloadEffect(file); }, &m_bStop);
            m_bDone = true;
        });
    }
    void stop() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    bool running() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_thread.joinable() && !m_bDone.load();
    }

private:
    std::mutex m_mutex;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bDone{false};
};

PreloadThread& Preloader() {
    // Statics are destroyed in the reverse order of their construction: everything the
    // thread calls is made first, so at exit the thread is joined before any of it goes.
    // The file list too: built by the thread on its first run, it would otherwise go first.
    mp::Audio::instance();
    mp::FileUtils::instance();
    mp::MainThreadQueue::instance();
    SoundPreloadList();
    static PreloadThread preloader;
    return preloader;
}

}  // namespace

void StartSoundPreloadThread() { Preloader().start(); }
void StopSoundPreload() { Preloader().stop(); }
bool IsSoundPreloadRunning() { return Preloader().running(); }
