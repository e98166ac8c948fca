/*
 * Plays a sound effect, checking `m_nVoice` afresh on each call.
 */
#include "minigame/LowHighSound.h"

#include "app/Options.h"
#include "engine/audio/Audio.h"

void PlayLowHighSound(const char* file) {
    if (g_STR_Option.m_nVoice == 0) return;
    mp::Audio::instance().playEffect(file);
}
