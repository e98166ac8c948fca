#pragma once
// Short generated sounds encoded as Ogg Vorbis: clicks, tones, chimes, sweeps, a ticking
// timer, a hummed "voice" for announcements and a small looping tune for the music.
#include <cstdint>
#include <string>
#include <vector>

#include "Manifest.h"

namespace assetgen {

constexpr int kSoundRate = 22050;

// Mono samples in -1..1 for the sound; the pitch is taken from the file name so that
// different effects sound different.
std::vector<float> synthesize(const SoundSpec& spec);
std::vector<uint8_t> encodeOggVorbis(const std::vector<float>& samples, uint32_t serial);

}  // namespace assetgen
