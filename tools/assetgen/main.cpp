// moonpine-assetgen: writes the placeholder art, fonts and sounds the client loads.
//
//   moonpine-assetgen --manifest DIR --out DIR [--fonts DIR] [--copy ROOT FILE...] [--stamp FILE]
//   moonpine-assetgen --manifest DIR --check-sources DIR...
//
// --copy copies text assets (given relative to ROOT) into the pack unchanged, so that the
// output folder is a complete asset root. --check-sources lists every quoted asset name in
// the C++ sources under the folders that the manifest lacks, and fails when there is one.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Formats.h"
#include "Manifest.h"
#include "Pack.h"
#include "SourceCheck.h"

namespace {
int usage() {
    std::fprintf(stderr,
                 "usage: moonpine-assetgen --manifest DIR --out DIR [--fonts DIR] [--copy ROOT FILE...] "
                 "[--stamp FILE]\n"
                 "       moonpine-assetgen --manifest DIR --check-sources DIR...\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    std::string manifestDir, outDir, stamp, copyRoot;
    std::string fontDir = "/usr/share/fonts/truetype/nanum";
    std::vector<std::string> copies, sourceDirs;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--manifest")
            manifestDir = next();
        else if (a == "--out")
            outDir = next();
        else if (a == "--fonts")
            fontDir = next();
        else if (a == "--stamp")
            stamp = next();
        else if (a == "--copy") {
            copyRoot = next();
            while (i + 1 < argc && argv[i + 1][0] != '-') copies.push_back(argv[++i]);
        } else if (a == "--check-sources") {
            check = true;
            while (i + 1 < argc && argv[i + 1][0] != '-') sourceDirs.push_back(argv[++i]);
        } else {
            return usage();
        }
    }
    if (manifestDir.empty() || (!check && outDir.empty())) return usage();

    std::vector<assetgen::ManifestError> errors;
    auto manifest = assetgen::loadManifest(manifestDir, errors);
    if (!manifest) {
        for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.text().c_str());
        return 1;
    }

    if (check) {
        auto missing = assetgen::findMissingNames(*manifest, sourceDirs);
        for (const auto& m : missing)
            std::fprintf(stderr, "%s:%d: \"%s\" is not in the asset manifest\n", m.file.c_str(), m.line,
                         m.name.c_str());
        return missing.empty() ? 0 : 1;
    }

    try {
        auto start = std::chrono::steady_clock::now();
        assetgen::PackStats stats = assetgen::writePack(*manifest, outDir, fontDir);
        for (const std::string& rel : copies) {
            std::filesystem::path to = std::filesystem::path(outDir) / rel;
            std::filesystem::create_directories(to.parent_path());
            std::filesystem::copy_file(std::filesystem::path(copyRoot) / rel, to,
                                       std::filesystem::copy_options::overwrite_existing);
            stats.files.push_back(rel);
        }
        assetgen::replaceFileList(outDir, stats.files);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("assets: %d sheets, %d frames, %d textures, %d fonts, %d sounds, %zu text files in %.2f s\n",
                    stats.sheets, stats.frames, stats.standaloneTextures, stats.fonts, stats.sounds, copies.size(),
                    seconds);
        if (!stamp.empty()) assetgen::writeFile(stamp, std::string("ok\n"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "moonpine-assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
