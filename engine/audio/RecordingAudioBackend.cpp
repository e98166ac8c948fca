/*
 * Plays no sound: it logs each call it receives and keeps a small model of what would be playing.
 * The methods lock mutex_, append to calls_ through record, then update the model, so the log and
 * the model change together even when a preload comes from another thread. A file with an empty
 * path is logged as not found and does not become active or preloaded.
 */
#include "engine/audio/RecordingAudioBackend.h"

namespace mp {

namespace {
AudioCall fileCall(const char* op, const AudioFile& file) {
    AudioCall call;
    call.op = op;
    call.name = file.name;
    call.found = !file.path.empty();
    return call;
}
AudioCall plainCall(const char* op) {
    AudioCall call;
    call.op = op;
    return call;
}
}  // namespace

// The caller must hold mutex_. When the log is full the older half goes at once, so the shift is
// not paid on every call: with a limit of 10, the eleventh call drops 5 and leaves 6.
void RecordingAudioBackend::record(AudioCall call) {
    if (calls_.size() >= kMaxCalls) calls_.erase(calls_.begin(), calls_.begin() + kMaxCalls / 2);
    calls_.push_back(std::move(call));
}

void RecordingAudioBackend::playMusic(const AudioFile& file, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    AudioCall call = fileCall("playMusic", file);
    call.loop = loop;
    record(call);
    // An empty music_ means no track, so a missing file also ends the one that was current.
    music_ = file.path.empty() ? "" : file.name;
    musicPaused_ = false;
}

void RecordingAudioBackend::stopMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    record(plainCall("stopMusic"));
    music_.clear();
    musicPaused_ = false;
}

void RecordingAudioBackend::pauseMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    record(plainCall("pauseMusic"));
    // The call is logged either way, but the flag is set only with a track, so musicPaused() is
    // never true without music.
    if (!music_.empty()) musicPaused_ = true;
}

void RecordingAudioBackend::resumeMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    record(plainCall("resumeMusic"));
    musicPaused_ = false;
}

bool RecordingAudioBackend::musicPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Nothing here follows time: a track that does not loop counts as playing until it is paused,
    // stopped or replaced.
    return !music_.empty() && !musicPaused_;
}

void RecordingAudioBackend::playEffect(unsigned id, const AudioFile& file, const EffectParams& params) {
    std::lock_guard<std::mutex> lock(mutex_);
    AudioCall call = fileCall("playEffect", file);
    call.id = id;
    call.loop = params.loop;
    call.pitch = params.pitch;
    call.pan = params.pan;
    call.gain = params.gain;
    record(call);
    // The entry stays until stopEffect or stopAllEffects, even for an effect that does not loop.
    if (!file.path.empty()) effects_[id] = file.name;
}

void RecordingAudioBackend::stopEffect(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    AudioCall call = plainCall("stopEffect");
    call.id = id;
    record(call);
    // Erasing an unknown id does nothing, so stopping twice only adds a log entry.
    effects_.erase(id);
}

void RecordingAudioBackend::stopAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    record(plainCall("stopAllEffects"));
    effects_.clear();
    // Also lifts the pause, so effects started afterwards are not reported as paused.
    effectsPaused_ = false;
}

void RecordingAudioBackend::pauseAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    record(plainCall("pauseAllEffects"));
    // One flag covers the effects as a group. It is set even when none are active, and playEffect
    // does not clear it.
    effectsPaused_ = true;
}

void RecordingAudioBackend::resumeAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    record(plainCall("resumeAllEffects"));
    effectsPaused_ = false;
}

void RecordingAudioBackend::preloadEffect(const AudioFile& file) {
    std::lock_guard<std::mutex> lock(mutex_);
    record(fileCall("preloadEffect", file));
    // A set, so preloading the same name twice leaves one entry, and a single unload removes it.
    if (!file.path.empty()) preloaded_.insert(file.name);
}

void RecordingAudioBackend::unloadEffect(const AudioFile& file) {
    std::lock_guard<std::mutex> lock(mutex_);
    record(fileCall("unloadEffect", file));
    preloaded_.erase(file.name);
}

// Volumes exist only in the log; no current value is kept.
void RecordingAudioBackend::setMusicVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    AudioCall call = plainCall("setMusicVolume");
    call.volume = volume;
    record(call);
}

void RecordingAudioBackend::setEffectsVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    AudioCall call = plainCall("setEffectsVolume");
    call.volume = volume;
    record(call);
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// recording.
std::vector<AudioCall> RecordingAudioBackend::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

// Matches the whole op string, such as "playEffect", and keeps the order of the calls. Entries
// already dropped by record are not found.
std::vector<AudioCall> RecordingAudioBackend::callsOf(const std::string& op) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<AudioCall> out;
    for (const AudioCall& call : calls_) {
        if (call.op == op) out.push_back(call);
    }
    return out;
}

void RecordingAudioBackend::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Empties the log alone; music, active effects and preloaded names stay as they are.
    calls_.clear();
}

std::string RecordingAudioBackend::currentMusic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return music_;
}

bool RecordingAudioBackend::musicPaused() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicPaused_;
}

// Gives the ids without their names. Paused effects are included, as pausing does not remove
// entries.
std::set<unsigned> RecordingAudioBackend::activeEffects() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::set<unsigned> ids;
    for (const auto& entry : effects_) ids.insert(entry.first);
    return ids;
}

bool RecordingAudioBackend::effectsPaused() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return effectsPaused_;
}

std::set<std::string> RecordingAudioBackend::preloaded() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return preloaded_;
}

}  // namespace mp
