/*
 * Builds the path of an announcement from its set and a 1-based number, so set 1 gives the folder
 * "Announce/Set01/", and a number outside the name table gives an empty string.
 */
#include "app/SoundFiles.h"

#include <cstdio>

std::string AnnounceFile(int set, int number) {
    if (number < 1 || number > static_cast<int>(kAnnounceNames.size())) return "";
    char folder[32];
    std::snprintf(folder, sizeof folder, "Announce/Set%02d/", set);
    return std::string(folder) + kAnnounceNames[static_cast<size_t>(number - 1)] + ".ogg";
}
