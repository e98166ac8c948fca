#pragma once
// The sound calls the game makes: one background track and any number of effects.
// Names are asset names ("Effect/Effect_Bg_Main.ogg"), resolved through FileUtils; a
// missing file logs one line (once per name) and plays nothing, but the call still goes
// to the backend so that headless runs can see what was asked.
//
// Main thread only, except preloadEffect, which any thread may call.
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace mp {

class Audio {
public:
    // Starts with a RecordingAudioBackend; the desktop program installs the SDL one.
    static Audio& instance();
    Audio();
    explicit Audio(std::unique_ptr<AudioBackend> backend);

    // Stops what the old backend was playing, then hands over (the volumes carry across).
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }

    void playBackgroundMusic(const std::string& file, bool loop = false);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;

    // Returns the effect's id for stopEffect (never 0).
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    // Thread-safe: the loading screen preloads from a worker thread.
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);

    float backgroundMusicVolume() const { return musicVolume_; }
    float effectsVolume() const { return effectsVolume_; }
    // Clamped to 0 .. 1.
    void setBackgroundMusicVolume(float volume);
    void setEffectsVolume(float volume);

private:
    enum class MusicState { Stopped, Playing, Paused };
    AudioFile resolve(const std::string& name);

    mutable std::mutex mutex_;  // guards backend_ for preloadEffect, and missingReported_
    std::unique_ptr<AudioBackend> backend_;
    std::set<std::string> missingReported_;
    MusicState music_ = MusicState::Stopped;
    unsigned nextEffectId_ = 1;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

}  // namespace mp
