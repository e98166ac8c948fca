// The SDL2_mixer backend on SDL's dummy audio driver (no sound card, as on CI): music and
// its pause, effects by id, preloading from another thread, files that are missing or do
// not decode, volumes.
#include "engine/sdl/SdlAudioBackend.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/resources/FileUtils.h"
#include "tests/harness/common/LogCapture.h"
#include "tests/harness/common/TempDir.h"

using namespace mp;

namespace desktoptest {
namespace {

// Drives a freshly opened SdlAudioBackend in each test and reads the result back through its own
// queries, through SDL_mixer's volume calls and through the captured log lines. SetUp opens the
// backend and resolves two sounds of the generated pack, which the tests pass in as AudioFile
// values, a name with its resolved path. Log lines are part of what is checked, so SetUp empties
// the capture once the backend is open. The last test hands the backend to an Audio and makes the
// same kind of calls by file name.
class SdlAudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before open, because SDL reads the variable when its audio starts. The final
        // 1 overwrites a value already in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        backend = SdlAudioBackend::open(&error);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use backend
        // without checking it again.
        ASSERT_TRUE(backend) << error;
        log.clear();  // the lines of the backend's use, not of its opening
        music = asset("Effect/Effect_Bg_Main.ogg");
        click = asset("Effect/Effect_Card_Normal.ogg");
    }
    // Ends the backend while log and folder still exist; left to the destructors, members go in
    // reverse order and both would be gone first. After the test that moved the backend away this
    // resets an empty pointer.
    void TearDown() override { backend.reset(); }
    // Only the sound's lines: other threads of the program (the heartbeat) log too.
    std::vector<std::string> audioLines() const { return log.linesStartingWith("Audio:"); }
    // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns one. A missing asset therefore fails the test but still yields an
    // AudioFile with an empty path.
    static AudioFile asset(const std::string& name) {
        AudioFile file{name, FileUtils::instance().fullPathForFilename(name)};
        EXPECT_FALSE(file.path.empty()) << "the generated pack has " << name;
        return file;
    }
    // A file that exists but is not a sound.
    AudioFile garbage() {
        // The file really exists, so the failure has to come from decoding it and not from finding
        // it.
        return AudioFile{"broken.ogg", folder.write("broken.ogg", "OggS but not really a sound file")};
    }

    std::unique_ptr<SdlAudioBackend> backend;
    mp::test::LogCapture log;
    AudioFile music, click;
    const mp::test::TempDir folder;
};

TEST_F(SdlAudioBackendTest, MusicPlaysPausesResumesAndStops) {
    backend->playMusic(music, true);
    EXPECT_TRUE(backend->musicPlaying());
    backend->pauseMusic();
    EXPECT_FALSE(backend->musicPlaying()) << "paused is not playing";
    backend->resumeMusic();
    EXPECT_TRUE(backend->musicPlaying());
    // The login track starts while the main one is still playing, with no stopMusic between them.
    backend->playMusic(asset("Effect/Effect_Bg_Login.ogg"), false);
    EXPECT_TRUE(backend->musicPlaying()) << "a new track replaces the old one";
    backend->stopMusic();
    EXPECT_FALSE(backend->musicPlaying());
    backend->resumeMusic();
    EXPECT_FALSE(backend->musicPlaying()) << "nothing to resume after a stop";
    EXPECT_TRUE(audioLines().empty());
}

TEST_F(SdlAudioBackendTest, EffectsAreStoppedByIdOrAllAtOnce) {
    backend->playEffect(1, click, EffectParams{true, 1, -1, 1});
    backend->playEffect(2, click, EffectParams{true, 1, 1, 0.5f});
    EXPECT_TRUE(backend->effectPlaying(1));
    EXPECT_TRUE(backend->effectPlaying(2));
    backend->stopEffect(1);
    EXPECT_FALSE(backend->effectPlaying(1));
    EXPECT_TRUE(backend->effectPlaying(2)) << "only the effect asked for stops";
    backend->stopEffect(1);   // again: nothing happens
    backend->stopEffect(77);  // never played
    backend->pauseAllEffects();
    backend->resumeAllEffects();
    EXPECT_TRUE(backend->effectPlaying(2));
    backend->playEffect(3, click, EffectParams{true, 1, 0, 1});
    backend->stopAllEffects();
    EXPECT_FALSE(backend->effectPlaying(2));
    EXPECT_FALSE(backend->effectPlaying(3));
    // Three plays under ids 1, 2 and 3 share one copy, and that copy is still counted after every
    // effect was stopped: stopping does not unload.
    EXPECT_EQ(backend->loadedEffects(), 1u) << "one decoded copy of the file for every play";
}

TEST_F(SdlAudioBackendTest, MissingFilesAreSilentAndBrokenOnesLogOnce) {
    const AudioFile missing{"Effect/None.ogg", ""};  // Audio found no such file and said so
    backend->playMusic(missing, true);
    backend->playEffect(1, missing, EffectParams{});
    backend->preloadEffect(missing);
    EXPECT_FALSE(backend->musicPlaying());
    EXPECT_FALSE(backend->effectPlaying(1));
    EXPECT_TRUE(audioLines().empty()) << "the missing file was already reported by Audio";

    const AudioFile broken = garbage();
    backend->playEffect(2, broken, EffectParams{});
    backend->playEffect(3, broken, EffectParams{});
    backend->preloadEffect(broken);
    EXPECT_FALSE(backend->effectPlaying(2));
    const std::vector<std::string> logs = audioLines();
    ASSERT_EQ(logs.size(), 1u) << "one line for the file, however often it is played";
    EXPECT_NE(logs[0].find(broken.path), std::string::npos) << logs[0];
    // The log lines were copied before this call, so whatever it logs is not part of the single
    // line checked above.
    backend->playMusic(broken, false);
    EXPECT_FALSE(backend->musicPlaying());
}

TEST_F(SdlAudioBackendTest, PreloadingFromOtherThreadsDecodesEachFileOnce) {
    std::vector<std::thread> loaders;
    for (int i = 0; i < 4; ++i) loaders.emplace_back([this] { backend->preloadEffect(click); });
    // After the joins all four requests are finished, so the count below is final. A std::thread
    // destroyed while still joinable would end the program.
    for (std::thread& t : loaders) t.join();
    EXPECT_EQ(backend->loadedEffects(), 1u);
    backend->playEffect(1, click, EffectParams{true, 1, 0, 1});
    EXPECT_TRUE(backend->effectPlaying(1));
    backend->unloadEffect(click);
    EXPECT_EQ(backend->loadedEffects(), 0u);
    EXPECT_FALSE(backend->effectPlaying(1)) << "unloading stops what still played it";
}

TEST_F(SdlAudioBackendTest, VolumesReachTheMixer) {
    backend->setMusicVolume(0.5f);
    // Passing -1 as the volume only reads the current one. MIX_MAX_VOLUME is 128, so 0.5 has to
    // arrive as 64.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    backend->playMusic(music, true);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2) << "a new track keeps the volume";
    backend->setMusicVolume(3);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME) << "clamped";
    backend->setEffectsVolume(0);
    // With channel -1 the mixer returns the average over its channels, so 0 means that none is
    // audible and MIX_MAX_VOLUME below means that all are at full volume.
    EXPECT_EQ(Mix_Volume(-1, -1), 0) << "every channel silent";
    backend->setEffectsVolume(1);
    EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME);
}

TEST_F(SdlAudioBackendTest, TheGamesSoundCallsPlayThroughIt) {
    // Ownership moves into audio and the fixture's backend is null from here on, so the rest of
    // the test must go through audio.
    Audio audio(std::move(backend));
    audio.playBackgroundMusic("Effect/Effect_Bg_Main.ogg", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    const unsigned id = audio.playEffect("Effect/Effect_Card_Normal.ogg", true);
    // The cast holds because the object inside audio is the very one SetUp opened. It is needed
    // for effectPlaying.
    auto& sdl = static_cast<SdlAudioBackend&>(audio.backend());
    EXPECT_TRUE(sdl.effectPlaying(id));
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopEffect(id);
    EXPECT_FALSE(sdl.effectPlaying(id));
    audio.playBackgroundMusic("Effect/NoSuchTrack.ogg", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audioLines().size(), 1u) << "one line for the missing track";
}

}  // namespace
}  // namespace desktoptest
