#pragma once
// Sound on the desktop through SDL2_mixer: one music track (loops or plays once) and up to
// kChannels effects at a time.
//
// open() fails (null, with the reason) when no audio device opens; the program then keeps
// the headless backend and the game runs silent. With SDL_AUDIODRIVER=dummy the device opens
// and plays into nothing, which is how CI runs it.
//
// A sound whose file was not found (AudioFile::path empty) plays nothing: Audio has already
// logged it. A file that exists but does not decode logs one line, once per file.
// Pitch is not supported by the mixer and is ignored; pan and gain are.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace mp {

class SdlAudioBackend : public AudioBackend {
public:
    static constexpr int kChannels = 32;

    static std::unique_ptr<SdlAudioBackend> open(std::string* error);
    ~SdlAudioBackend() override;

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

    // Whether effect `id` is still sounding (it may have ended by itself).
    bool effectPlaying(unsigned id) const;
    size_t loadedEffects() const;

private:
    SdlAudioBackend();
    // The decoded effect, loading it on first use; null when it cannot be decoded.
    Mix_Chunk* chunk(const AudioFile& file);
    // The channel effect `id` plays on, or -1 when it has ended or was replaced.
    int channelOf(unsigned id) const;
    void applyChannelVolume(int channel);
    void reportOnce(const std::string& path, const char* what);

    mutable std::mutex mutex_;  // chunks_ and reported_: preloading runs on any thread
    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> reported_;

    Mix_Music* music_ = nullptr;
    std::map<unsigned, int> effectChannels_;  // effect id -> channel
    std::vector<unsigned> channelOwner_;      // channel -> effect id playing there
    std::vector<float> channelGain_;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
};

}  // namespace mp
