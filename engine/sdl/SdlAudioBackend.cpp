/*
 * Plays one music track and a set of overlapping effects through SDL2_mixer. open() brings up the
 * audio subsystem and then the mixer, and the destructor frees the sound data before closing both.
 * An effect goes from its file through chunk(), which decodes and caches it, to a free mixer
 * channel, and channelOf() later leads from the effect's id back to that channel. mutex_ covers
 * the decoded sounds and the reported paths, so preloading may run on another thread; the channel
 * tables are used without a lock.
 */
#include "engine/sdl/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace mp {

namespace {

// Rounds to the mixer's whole steps: with MIX_MAX_VOLUME at 128, 0.5 gives 64 and anything above 1
// gives 128.
int mixerVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (error) *error = std::string("no audio device: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
}

SdlAudioBackend::SdlAudioBackend() : channelOwner_(kChannels, 0), channelGain_(kChannels, 1.0f) {}

SdlAudioBackend::~SdlAudioBackend() {
    // Channels and music are halted before their data is freed, and the data is freed while the
    // mixer is still open.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, chunk] : chunks_) {
        if (chunk) Mix_FreeChunk(chunk);
    }
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::reportOnce(const std::string& path, const char* what) {
    // Called with mutex_ held or from the main thread only for music; the set is guarded.
    if (reported_.insert(path).second) log("Audio: cannot %s \"%s\": %s", what, path.c_str(), Mix_GetError());
}

// ---- music -------------------------------------------------------------------------------

void SdlAudioBackend::playMusic(const AudioFile& file, bool loop) {
    stopMusic();
    if (file.path.empty()) return;
    music_ = Mix_LoadMUS(file.path.c_str());
    if (!music_) {
        std::lock_guard<std::mutex> lock(mutex_);
        reportOnce(file.path, "play music");
        return;
    }
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    // For music, -1 loops for ever and 1 plays once. After a failure here music_ stays loaded but
    // silent, and the next stopMusic() frees it.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        reportOnce(file.path, "play music");
    }
}

void SdlAudioBackend::stopMusic() {
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
}

void SdlAudioBackend::pauseMusic() {
    if (music_) Mix_PauseMusic();
}

void SdlAudioBackend::resumeMusic() {
    if (music_) Mix_ResumeMusic();
}

// Mix_PlayingMusic() also answers yes for paused music, hence the last test.
bool SdlAudioBackend::musicPlaying() const { return music_ && Mix_PlayingMusic() && !Mix_PausedMusic(); }

void SdlAudioBackend::setMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    Mix_VolumeMusic(mixerVolume(musicVolume_));
}

// ---- effects -----------------------------------------------------------------------------

Mix_Chunk* SdlAudioBackend::chunk(const AudioFile& file) {
    if (file.path.empty()) return nullptr;
    // Held during the load too, so two threads that want the same file decode it once and share
    // the result.
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = chunks_.find(file.path); it != chunks_.end()) return it->second;
    Mix_Chunk* loaded = Mix_LoadWAV(file.path.c_str());
    if (!loaded) reportOnce(file.path, "decode sound");
    // A file that does not decode stays null: it is not read again on every play.
    chunks_[file.path] = loaded;
    return loaded;
}

void SdlAudioBackend::preloadEffect(const AudioFile& file) { chunk(file); }

void SdlAudioBackend::unloadEffect(const AudioFile& file) {
    if (file.path.empty()) return;
    Mix_Chunk* gone = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = chunks_.find(file.path);
        if (it == chunks_.end()) return;
        gone = it->second;
        // A null entry is erased as well, so a file that failed to decode is tried again at its
        // next use; reported_ still keeps it from being logged twice.
        chunks_.erase(it);
    }
    // Mix_FreeChunk halts every channel still playing it.
    if (gone) Mix_FreeChunk(gone);
}

int SdlAudioBackend::channelOf(unsigned id) const {
    auto it = effectChannels_.find(id);
    if (it == effectChannels_.end()) return -1;
    const int channel = it->second;
    // Channels are reused: if effect 7 ended on channel 3 and effect 9 now plays there, the map
    // may still say 3 for 7, but the owner is 9. A paused channel counts as playing.
    if (channelOwner_[static_cast<size_t>(channel)] != id || !Mix_Playing(channel)) return -1;
    return channel;
}

void SdlAudioBackend::applyChannelVolume(int channel) {
    // A channel has a single volume, so the overall level and the effect's own gain are
    // multiplied: 0.5 and 0.5 give 32 of 128.
    Mix_Volume(channel, mixerVolume(effectsVolume_ * channelGain_[static_cast<size_t>(channel)]));
}

void SdlAudioBackend::playEffect(unsigned id, const AudioFile& file, const EffectParams& params) {
    // Forget effects that have ended, so the map stays as small as what is sounding.
    for (auto it = effectChannels_.begin(); it != effectChannels_.end();) {
        it = channelOf(it->first) < 0 ? effectChannels_.erase(it) : std::next(it);
    }
    Mix_Chunk* sound = chunk(file);
    if (!sound) return;
    // Here 0 extra loops means played once, unlike the count passed for music.
    const int channel = Mix_PlayChannel(-1, sound, params.loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return;  // every channel busy: this effect is dropped
    channelOwner_[static_cast<size_t>(channel)] = id;
    channelGain_[static_cast<size_t>(channel)] = std::clamp(params.gain, 0.0f, 1.0f);
    effectChannels_[id] = channel;
    applyChannelVolume(channel);
    const float pan = std::clamp(params.pan, -1.0f, 1.0f);
    // Only the far side is turned down: pan 0.5 gives left 128 and right 255, and pan -1 gives
    // left 255 and right 0.
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - pan)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + pan)));
    Mix_SetPanning(channel, left, right);
}

void SdlAudioBackend::stopEffect(unsigned id) {
    // Looked up before the erase, since channelOf() reads the map. An ended effect yields -1, so
    // whatever now plays on its old channel goes on.
    const int channel = channelOf(id);
    effectChannels_.erase(id);
    if (channel >= 0) Mix_HaltChannel(channel);
}

void SdlAudioBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
    effectChannels_.clear();
}

void SdlAudioBackend::pauseAllEffects() { Mix_Pause(-1); }
void SdlAudioBackend::resumeAllEffects() { Mix_Resume(-1); }

void SdlAudioBackend::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    for (int channel = 0; channel < kChannels; ++channel) applyChannelVolume(channel);
}

bool SdlAudioBackend::effectPlaying(unsigned id) const { return channelOf(id) >= 0; }

size_t SdlAudioBackend::loadedEffects() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(std::count_if(chunks_.begin(), chunks_.end(), [](const auto& e) { return e.second; }));
}

}  // namespace mp
