/*
 * Drives an Audio object through play, pause, stop, volume and preload calls and checks what
 * reaches its backend. The backend is a recorder that lists each call and tracks the current music
 * and active effects, so no sound device is needed. Audio owns the backend, while the tests look
 * into it through a plain pointer. Stub sound files in a temporary search folder decide which
 * names count as found.
 */
#include "engine/audio/Audio.h"

#include <gtest/gtest.h>

#include <thread>

#include "Fixtures.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/resources/FileUtils.h"

namespace mp {
namespace {

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The true argument puts the folder ahead of the existing ones, so the stubs are found
        // first.
        FileUtils::instance().addSearchPath(dir.path(), true);
        for (const char* name : {"Effect/Effect_Bg_Login.ogg", "Effect/Effect_Bg_Main.ogg", "Effect/Effect_25.ogg",
                                 "Effect/Effect_1.ogg", "Announce/Set01/Announce_Stop.ogg"}) {
            // Four bytes are enough, since the recorder needs the file to exist and not to be
            // playable.
            dir.write(name, std::string("OggS"));
        }
        auto backend = std::make_unique<RecordingAudioBackend>();
        // Taken before the move, which leaves the local unique_ptr empty.
        recording = backend.get();
        audio = std::make_unique<Audio>(std::move(backend));
    }
    test::TempDir dir;
    // Built before SetUp changes the search path, and destroyed before dir because members go in
    // reverse order.
    test::SearchPathGuard guard;
    std::unique_ptr<Audio> audio;
    // Not owned; usable only while audio still holds this backend.
    RecordingAudioBackend* recording = nullptr;
};

TEST_F(AudioTest, BackgroundMusicPlaysPausesResumesAndStops) {
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("Effect/Effect_Bg_Login.ogg", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(recording->currentMusic(), "Effect/Effect_Bg_Login.ogg");
    ASSERT_EQ(recording->callsOf("playMusic").size(), 1u);
    EXPECT_TRUE(recording->callsOf("playMusic")[0].loop);

    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(recording->musicPaused());
    audio->pauseBackgroundMusic();  // already paused: nothing more reaches the backend
    EXPECT_EQ(recording->callsOf("pauseMusic").size(), 1u);
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    // Resume restarts the track by stop, then play.
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying()) << "a stopped track does not resume";
    audio->playBackgroundMusic("Effect/Effect_Bg_Main.ogg", true);
    EXPECT_EQ(recording->currentMusic(), "Effect/Effect_Bg_Main.ogg");

    std::vector<std::string> ops;
    for (const AudioCall& call : recording->calls()) ops.push_back(call.op);
    // Two requests leave no entry: the second pause and the resume after the stop. Audio filters
    // both before they reach the backend.
    EXPECT_EQ(ops, (std::vector<std::string>{"playMusic", "pauseMusic", "resumeMusic", "stopMusic", "playMusic"}));
}

TEST_F(AudioTest, EffectsGetDistinctIdsAndStopOneByOne) {
    unsigned once = audio->playEffect("Effect/Effect_1.ogg");
    unsigned timer = audio->playEffect("Effect/Effect_25.ogg", true, 1.0f, 0.0f, 1.0f);
    unsigned voice = audio->playEffect("Announce/Set01/Announce_Stop.ogg", false, 1.5f, -0.5f, 0.25f);
    EXPECT_NE(once, 0u);
    EXPECT_NE(once, timer);
    EXPECT_NE(timer, voice);
    // The two effects that do not loop are listed as well: in the recorder an effect stays active
    // until it is stopped.
    EXPECT_EQ(recording->activeEffects(), (std::set<unsigned>{once, timer, voice}));

    std::vector<AudioCall> plays = recording->callsOf("playEffect");
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[1].name, "Effect/Effect_25.ogg");
    EXPECT_TRUE(plays[1].loop);
    // These values are in range and exact in binary, so they must arrive unchanged and can be
    // compared with ==.
    EXPECT_EQ(plays[2].pitch, 1.5f);
    EXPECT_EQ(plays[2].pan, -0.5f);
    EXPECT_EQ(plays[2].gain, 0.25f);

    audio->stopEffect(timer);
    EXPECT_EQ(recording->activeEffects(), (std::set<unsigned>{once, voice}));
    audio->stopEffect(0);  // the id of nothing
    // Still one, from stopping the timer: id 0 is not passed on.
    EXPECT_EQ(recording->callsOf("stopEffect").size(), 1u);

    audio->pauseAllEffects();
    EXPECT_TRUE(recording->effectsPaused());
    audio->resumeAllEffects();
    EXPECT_FALSE(recording->effectsPaused());
    audio->stopAllEffects();
    EXPECT_TRUE(recording->activeEffects().empty());
}

TEST_F(AudioTest, OutOfRangeParametersAreClamped) {
    audio->playEffect("Effect/Effect_1.ogg", false, -2.0f, 5.0f, 3.0f);
    AudioCall call = recording->callsOf("playEffect").back();
    // Pitch is only required to end up above zero, while pan 5 and gain 3 must both become exactly
    // 1.
    EXPECT_GT(call.pitch, 0.0f);
    EXPECT_EQ(call.pan, 1.0f);
    EXPECT_EQ(call.gain, 1.0f);
    audio->setBackgroundMusicVolume(1.5f);
    audio->setEffectsVolume(-1.0f);
    // The clamped value must show in both places: what Audio reports and what the backend was
    // sent.
    EXPECT_EQ(audio->backgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio->effectsVolume(), 0.0f);
    EXPECT_EQ(recording->callsOf("setMusicVolume").back().volume, 1.0f);
    EXPECT_EQ(recording->callsOf("setEffectsVolume").back().volume, 0.0f);
}

TEST_F(AudioTest, MissingSoundsPlayNothingAndAreLoggedOncePerName) {
    test::LogCapture logs;
    audio->playEffect("Effect/lowHigh/lhWin.ogg");
    audio->playEffect("Effect/lowHigh/lhWin.ogg");
    audio->playBackgroundMusic("Effect/NoSuchTrack.ogg", true);
    // Three requests but two names, so the repeated effect adds no second line.
    EXPECT_EQ(logs.count(), 2u);
    EXPECT_TRUE(logs.contains("Effect/lowHigh/lhWin.ogg"));
    EXPECT_TRUE(recording->activeEffects().empty());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // The request is still visible to a headless run.
    ASSERT_EQ(recording->callsOf("playEffect").size(), 2u);
    EXPECT_FALSE(recording->callsOf("playEffect")[0].found);
}

TEST_F(AudioTest, PreloadIsSafeFromManyThreads) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        std::string name = "Effect/Effect_" + std::to_string(100 + i) + ".ogg";
        dir.write(name, std::string("OggS"));
        names.push_back(name);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the threads run; the rest is
        // shared by reference.
        threads.emplace_back([&, t] {
            // Thread t takes names t, t + 4, t + 8 and so on, which gives each of the four threads
            // ten names and no overlap.
            for (size_t i = size_t(t); i < names.size(); i += 4) audio->preloadEffect(names[i]);
        });
    }
    // The main thread keeps playing meanwhile.
    for (int i = 0; i < 50; ++i) audio->stopEffect(audio->playEffect("Effect/Effect_1.ogg"));
    // The threads use locals of this test, so they must end before the results are read or those
    // locals go away.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(recording->preloaded(), std::set<std::string>(names.begin(), names.end()));
    // Together with the set above this shows that each of the 40 names was preloaded exactly once,
    // with no call lost between threads.
    EXPECT_EQ(recording->callsOf("preloadEffect").size(), names.size());

    audio->unloadEffect(names[0]);
    EXPECT_EQ(recording->preloaded().count(names[0]), 0u);
}

TEST_F(AudioTest, ANewBackendTakesOverWithTheVolumes) {
    audio->setEffectsVolume(0.5f);
    audio->playBackgroundMusic("Effect/Effect_Bg_Main.ogg", true);
    auto next = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend* second = next.get();
    audio->setBackend(std::move(next));
    // The track started on the old backend is not carried over; the effects volume is.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(second->callsOf("setEffectsVolume").back().volume, 0.5f);
    audio->playEffect("Effect/Effect_1.ogg");
    EXPECT_EQ(second->activeEffects().size(), 1u);
    // The pointer names the replaced backend, so it is cleared to keep it from being used again.
    recording = nullptr;
}

TEST(AudioInstanceTest, TheApplicationAudioStartsHeadless) {
    // The pointer form of dynamic_cast gives null for another backend type, so a mismatch fails
    // the check and does not throw. The instance is shared by the whole process, so this holds
    // only while no other test replaces its backend.
    auto* recording = dynamic_cast<RecordingAudioBackend*>(&Audio::instance().backend());
    EXPECT_NE(recording, nullptr);
}

}  // namespace
}  // namespace mp
