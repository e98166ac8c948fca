/*
 * Builds one fixed list of sound files and feeds it, file by file, to a preload function, normally
 * on a single worker thread held by a function-local static. Starting, stopping and querying go
 * through one mutex, while the worker itself reports back only through atomics, so a stop can wait
 * for it under the lock.
 */
#include "account/SoundPreload.h"

#include <pthread.h>

#include <cstdio>
#include <mutex>
#include <thread>

#include "app/Notify.h"
#include "app/SoundFiles.h"
#include "engine/audio/Audio.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/resources/FileUtils.h"

namespace {

std::vector<std::string> makeList() {
    std::vector<std::string> list(kEffectFiles.begin(), kEffectFiles.end());
    for (const char* lowHigh : {
             "Effect/lowHigh/lhbetbtn.ogg",
             "Effect/lowHigh/lhcardmove.ogg",
             "Effect/lowHigh/lhlose.ogg",
             "Effect/lowHigh/lhopencard.ogg",
             "Effect/lowHigh/lhpopup.ogg",
             "Effect/lowHigh/lhretry.ogg",
             "Effect/lowHigh/lhselectmoney.ogg",
             "Effect/lowHigh/lhstartmusic.ogg",
             "Effect/lowHigh/lhvic.ogg",
         })
        list.emplace_back(lowHigh);
    // Announcement numbers start at 1, so the loop runs up to and including the size of the name
    // table.
    for (int number = 1; number <= static_cast<int>(kAnnounceNames.size()); ++number)
        list.push_back(AnnounceFile(1, number));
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
        // Leaving the loop rather than the function matters: the busy indicator is still switched
        // off after a stopped run.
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
        // A finished thread stays joinable until it is joined, and assigning a new thread over a
        // joinable one would terminate the program.
        if (m_thread.joinable()) m_thread.join();
        // Both flags are reset before the thread exists; a stop flag left from an earlier run
        // would end the new one before its first file.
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
        // The flag is set before the join, so the wait lasts at most for the file being loaded.
        // The worker never takes the mutex, so joining under it cannot deadlock.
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
