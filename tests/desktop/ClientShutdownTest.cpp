// Quitting the program while the logo screen's sound preload runs. The preload thread calls
// the audio layer; it is stopped and joined before the audio layer is destroyed, so an exit
// at any point of the preload ends cleanly (the sanitizer build reports any late call).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "account/SoundPreload.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"

namespace {

// Preloads that take a moment each, as decoding a real file does, so that an exit lands in
// the middle of the list (87 files: about 90 ms in all).
class SlowPreloadBackend : public mp::RecordingAudioBackend {
public:
    void preloadEffect(const mp::AudioFile& file) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        RecordingAudioBackend::preloadEffect(file);
    }
};

TEST(ClientShutdown, ExitingDuringTheSoundPreloadEndsCleanlyEveryTime) {
    for (int run = 0; run < 25; ++run) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            mp::Audio::instance().setBackend(std::make_unique<SlowPreloadBackend>());
            StartSoundPreloadThread();
            // Each run exits at another point of the list.
            std::this_thread::sleep_for(std::chrono::milliseconds(run * 3));
            std::exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "run " << run << ": ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "run " << run << " (a sanitizer report exits with 1)";
    }
}

TEST(ClientShutdown, StoppingThePreloadJoinsItsThreadAndAStartAfterwardsRunsTheWholeList) {
    auto backend = std::make_unique<SlowPreloadBackend>();
    mp::RecordingAudioBackend* recording = backend.get();
    mp::Audio::instance().setBackend(std::move(backend));
    StartSoundPreloadThread();
    StopSoundPreload();
    EXPECT_FALSE(IsSoundPreloadRunning());
    const size_t stoppedAt = recording->callsOf("preloadEffect").size();
    EXPECT_LT(stoppedAt, SoundPreloadList().size()) << "stopped before the end of the list";

    recording->clearCalls();
    StartSoundPreloadThread();
    while (IsSoundPreloadRunning()) std::this_thread::yield();
    EXPECT_EQ(recording->callsOf("preloadEffect").size(), SoundPreloadList().size());
    mp::Audio::instance().setBackend(nullptr);
}

}  // namespace
