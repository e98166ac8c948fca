#pragma once
// Writes the whole placeholder pack described by a manifest.
#include <string>

#include "Manifest.h"

namespace assetgen {

struct PackStats {
    int sheets = 0;
    int frames = 0;
    int standaloneTextures = 0;
    int fonts = 0;
    int sounds = 0;
};

// Draws every sheet and standalone texture, writes the bitmap fonts and the sounds under
// `outDir`. `fontDir` holds the Nanum TrueType files. Throws std::runtime_error on failure
// (a sheet that does not fit 2048 x 2048, an unwritable folder, a missing font).
PackStats writePack(const Manifest& manifest, const std::string& outDir, const std::string& fontDir);

}  // namespace assetgen
