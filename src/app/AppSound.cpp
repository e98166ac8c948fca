/*
 * Forwards the shell's stop, pause and resume requests to the shared audio layer, each covering
 * both the background music and the effects.
 */
#include "app/AppSound.h"

#include "engine/audio/Audio.h"

void StopAllSounds() {
    mp::Audio& audio = mp::Audio::instance();
    audio.stopAllEffects();
    audio.stopBackgroundMusic();
}

void PauseAllSounds() {
    mp::Audio& audio = mp::Audio::instance();
    audio.pauseBackgroundMusic();
    audio.pauseAllEffects();
}

void ResumeAllSounds() {
    mp::Audio& audio = mp::Audio::instance();
    audio.resumeBackgroundMusic();
    audio.resumeAllEffects();
}
