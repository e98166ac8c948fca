#pragma once
// Writes the whole placeholder pack described by a manifest.
#include <string>
#include <vector>

#include "Manifest.h"

namespace assetgen {

struct PackStats {
    std::vector<std::string> files;  // every file written, relative to the output folder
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

// Keeps the output folder equal to the manifest across runs: removes the files the previous
// run listed in "<outDir>/.assetgen-files" that `written` no longer holds, then lists
// `written` there. A frame or sheet dropped from the manifest thus disappears from the
// pack instead of lingering where the engine would still find it.
void replaceFileList(const std::string& outDir, const std::vector<std::string>& written);

}  // namespace assetgen
