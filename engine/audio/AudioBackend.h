#pragma once
// What plays the sounds. Audio (Audio.h) keeps ids and state and calls a backend: the SDL
// mixer one on the desktop, RecordingAudioBackend headless and in tests.
//
// Every call comes from the main thread except preloadEffect, which may come from any
// thread at any time: backends make it safe.
#include <string>

namespace mp {

// A sound as the game names it and where it was found ("" when no asset folder has it:
// the backend then plays nothing).
struct AudioFile {
    std::string name;
    std::string path;
};

struct EffectParams {
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;   // -1 left .. 1 right
    float gain = 1.0f;  // 0 .. 1
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual void playMusic(const AudioFile& file, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // False once a track that does not loop has ended.
    virtual bool musicPlaying() const = 0;

    // `id` is chosen by Audio, never 0, never reused in a run.
    virtual void playEffect(unsigned id, const AudioFile& file, const EffectParams& params) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void preloadEffect(const AudioFile& file) = 0;
    virtual void unloadEffect(const AudioFile& file) = 0;

    // 0 .. 1.
    virtual void setMusicVolume(float volume) = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

}  // namespace mp
