#pragma once
// The headless backend: plays nothing, remembers every call in order, and keeps the state
// a real mixer would have (music playing or paused, which effects are running) so tests can
// read both. Thread-safe. Keeps the latest kMaxCalls calls.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace mp {

struct AudioCall {
    std::string op;      // "playMusic", "stopMusic", "playEffect", "preloadEffect", ...
    std::string name;    // the asset name, for calls about a file
    bool found = false;  // whether the file was found
    unsigned id = 0;     // effect calls
    bool loop = false;
    float pitch = 1, pan = 0, gain = 1;
    float volume = 0;  // volume calls
};

class RecordingAudioBackend : public AudioBackend {
public:
    static constexpr size_t kMaxCalls = 4096;

    void playMusic(const AudioFile& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool musicPlaying() const override;

    void playEffect(unsigned id, const AudioFile& file, const EffectParams& params) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void preloadEffect(const AudioFile& file) override;
    void unloadEffect(const AudioFile& file) override;
    void setMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;

    std::vector<AudioCall> calls() const;
    // The calls named `op`, oldest first.
    std::vector<AudioCall> callsOf(const std::string& op) const;
    void clearCalls();

    std::string currentMusic() const;  // "" when none
    bool musicPaused() const;
    // Effects started and not stopped. A recording has no clock, so a one-shot effect stays
    // listed until it is stopped.
    std::set<unsigned> activeEffects() const;
    bool effectsPaused() const;
    std::set<std::string> preloaded() const;

private:
    void record(AudioCall call);

    mutable std::mutex mutex_;
    std::vector<AudioCall> calls_;
    std::string music_;
    bool musicPaused_ = false;
    std::map<unsigned, std::string> effects_;
    bool effectsPaused_ = false;
    std::set<std::string> preloaded_;
};

}  // namespace mp
