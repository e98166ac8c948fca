#pragma once
// The high-low game's sounds ("Effect/lowHigh/..."), played only while the voice switch of
// the options is on.
void PlayLowHighSound(const char* file);
