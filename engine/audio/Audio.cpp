/*
 * Turns asset names into files, keeps the music state, volumes and effect ids, and passes the
 * calls on to a replaceable backend. backend_ is never null, as a recording backend stands in for
 * a null one. mutex_ keeps a preload on another thread from meeting a backend swap.
 */
#include "engine/audio/Audio.h"

#include <algorithm>

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

namespace mp {

Audio& Audio::instance() {
    static Audio audio;
    return audio;
}

Audio::Audio() : Audio(std::make_unique<RecordingAudioBackend>()) {}

Audio::Audio(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    if (!backend_) backend_ = std::make_unique<RecordingAudioBackend>();
}

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<RecordingAudioBackend>();
    // Held through the swap, so the old backend is not destroyed while preloadEffect is using it.
    std::lock_guard<std::mutex> lock(mutex_);
    backend_->stopMusic();
    backend_->stopAllEffects();
    music_ = MusicState::Stopped;
    backend_ = std::move(backend);
    // A new backend does not know the volumes set earlier, so they are sent again.
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
}

// Locks mutex_ itself when the file is missing. Callers must not hold it already, since std::mutex
// is not recursive; preloadEffect resolves before it locks.
AudioFile Audio::resolve(const std::string& name) {
    AudioFile file{name, FileUtils::instance().fullPathForFilename(name)};
    if (file.path.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (missingReported_.insert(name).second) log("Audio: no sound file \"%s\"", name.c_str());
    }
    return file;
}

void Audio::playBackgroundMusic(const std::string& file, bool loop) {
    AudioFile resolved = resolve(file);
    backend_->playMusic(resolved, loop);
    // With a missing file the state is Stopped, so later pause and resume calls do nothing.
    music_ = resolved.path.empty() ? MusicState::Stopped : MusicState::Playing;
}

void Audio::stopBackgroundMusic() {
    backend_->stopMusic();
    music_ = MusicState::Stopped;
}

void Audio::pauseBackgroundMusic() {
    if (music_ != MusicState::Playing) return;
    backend_->pauseMusic();
    music_ = MusicState::Paused;
}

void Audio::resumeBackgroundMusic() {
    if (music_ != MusicState::Paused) return;
    backend_->resumeMusic();
    music_ = MusicState::Playing;
}

// music_ stays Playing when a track runs out, so the backend is asked as well.
bool Audio::isBackgroundMusicPlaying() const { return music_ == MusicState::Playing && backend_->musicPlaying(); }

unsigned Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    unsigned id = nextEffectId_++;
    // Past the largest unsigned value the counter wraps to 0, which stopEffect treats as no
    // effect, so it moves on to 1.
    if (nextEffectId_ == 0) nextEffectId_ = 1;
    EffectParams params;
    params.loop = loop;
    params.pitch = std::max(0.01f, pitch);
    params.pan = std::clamp(pan, -1.0f, 1.0f);
    params.gain = std::clamp(gain, 0.0f, 1.0f);
    backend_->playEffect(id, resolve(file), params);
    return id;
}

void Audio::stopEffect(unsigned id) {
    if (id != 0) backend_->stopEffect(id);
}

void Audio::stopAllEffects() { backend_->stopAllEffects(); }
void Audio::pauseAllEffects() { backend_->pauseAllEffects(); }
void Audio::resumeAllEffects() { backend_->resumeAllEffects(); }

void Audio::preloadEffect(const std::string& file) {
    AudioFile resolved = resolve(file);
    std::lock_guard<std::mutex> lock(mutex_);
    backend_->preloadEffect(resolved);
}

void Audio::unloadEffect(const std::string& file) {
    // Looks the path up directly rather than through resolve, so unloading a missing name logs
    // nothing.
    AudioFile resolved{file, FileUtils::instance().fullPathForFilename(file)};
    std::lock_guard<std::mutex> lock(mutex_);
    backend_->unloadEffect(resolved);
}

void Audio::setBackgroundMusicVolume(float volume) {
    // The clamped value is stored, so 1.4 is kept as 1 and setBackend later passes on the same
    // figure.
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    backend_->setMusicVolume(musicVolume_);
}

void Audio::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    backend_->setEffectsVolume(effectsVolume_);
}

}  // namespace mp
