/*
 * Turns a manifest into files on disk. writePack walks the sheets, fonts and sounds, queues one
 * job per texture, sheet, font or sound, and notes the file names while queueing; parallelFor then
 * runs the queue on worker threads that share one TextRenderer. A job does its own drawing,
 * encoding and writing, so jobs need no order among themselves. replaceFileList is a separate
 * step: it compares a list of written names with the one saved by an earlier run and deletes what
 * dropped out.
 */
#include "Pack.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "BitmapFontWriter.h"
#include "Formats.h"
#include "Packer.h"
#include "SoundWriter.h"
#include "Styles.h"
#include "Text.h"

namespace assetgen {

namespace {
// 32-bit FNV-1a. Unlike std::hash it gives the same value on every platform, and the cast keeps
// bytes above 127 from being sign-extended.
uint32_t hashName(const std::string& s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

std::string fileNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the trailing slash so that a file name can be glued on: "fonts/A.fnt" gives "fonts/",
// "A.fnt" gives "".
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

void writeSheet(const SheetSpec& sheet, const std::string& outDir, TextRenderer& text) {
    std::vector<Canvas> pictures;
    std::vector<PackItem> items;
    // Index i means the same frame in sheet.frames, pictures, items and the packed positions, so
    // nothing may be skipped or reordered here.
    for (const FrameSpec& f : sheet.frames) {
        pictures.push_back(drawFrame(f, text));
        items.push_back({f.width, f.height});
    }
    Canvas texture(4, 4);  // a sheet without frames still has a (transparent) texture
    std::vector<PlistFrame> frames;
    if (!items.empty()) {
        auto packed = packShelves(items);
        // Thrown on a worker thread; parallelFor carries it back to the caller of writePack.
        if (!packed) throw std::runtime_error("sheet " + sheet.base + " does not fit 2048 x 2048: split it");
        texture = Canvas(packed->width, packed->height);
        for (size_t i = 0; i < pictures.size(); ++i) {
            texture.copyFrom(pictures[i], packed->x[i], packed->y[i]);
            frames.push_back(
                {sheet.frames[i].name, packed->x[i], packed->y[i], sheet.frames[i].width, sheet.frames[i].height});
        }
    }
    writeFile(outDir + "/" + sheet.texturePath(), encodePvrCcz(texture));
    // The plist names its texture without a folder, since both paths come from sheet.base and the
    // two files lie side by side.
    writeFile(outDir + "/" + sheet.plistPath(),
              spriteSheetPlist(frames, fileNameOf(sheet.texturePath()), texture.width, texture.height));
}

// Runs job(i) for i in 0..count-1 on a few threads; the first failure is rethrown.
void parallelFor(size_t count, const std::function<void(size_t)>& job) {
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
    // worker.
    unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            // The atomic counter hands each index to exactly one worker. A failed job does not
            // stop the others: the rest of the queue still runs.
            for (size_t i = next++; i < count; i = next++) {
                try {
                    job(i);
                } catch (...) {
                    std::lock_guard lock(failureMutex);
                    if (!failure) failure = std::current_exception();
                }
            }
        });
    // Joining comes first because the workers use this function's locals by reference, and because
    // `failure` is read below without the lock.
    for (auto& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
}
}  // namespace

PackStats writePack(const Manifest& manifest, const std::string& outDir, const std::string& fontDir) {
    TextRenderer text(fontDir);
    PackStats stats;
    // Sheets, standalone textures, fonts and sounds are independent: draw them side by side.
    std::vector<std::function<void()>> jobs;
    for (const SheetSpec& sheet : manifest.sheets) {
        if (sheet.standalone) {
            for (const FrameSpec& f : sheet.frames) {
                jobs.push_back([&, f] { writeFile(outDir + "/" + f.name, encodePvrCcz(drawFrame(f, text))); });
                stats.files.push_back(f.name);
                ++stats.standaloneTextures;
            }
            continue;
        }
        // `sheet` refers into the manifest, not to a loop copy, so the capture outlives the
        // iteration; parallelFor returns before the manifest can go away.
        jobs.push_back([&] { writeSheet(sheet, outDir, text); });
        stats.files.push_back(sheet.texturePath());
        stats.files.push_back(sheet.plistPath());
        ++stats.sheets;
        stats.frames += static_cast<int>(sheet.frames.size());
    }
    for (const FontSpec& font : manifest.fonts) {
        jobs.push_back([&] {
            BitmapFontFiles files = makeBitmapFont(font, text);
            writeFile(outDir + "/" + font.file, files.fnt);
            // The page goes into the font's own folder; the path must stay equal to the one listed
            // in stats.files below.
            writeFile(outDir + "/" + folderOf(font.file) + pageFileName(font), files.page);
        });
        stats.files.push_back(font.file);
        stats.files.push_back(folderOf(font.file) + pageFileName(font));
        ++stats.fonts;
    }
    for (const SoundSpec& sound : manifest.sounds) {
        jobs.push_back(
            [&] { writeFile(outDir + "/" + sound.file, encodeOggVorbis(synthesize(sound), hashName(sound.file))); });
        stats.files.push_back(sound.file);
        ++stats.sounds;
    }
    parallelFor(jobs.size(), [&](size_t i) { jobs[i](); });
    return stats;
}

void replaceFileList(const std::string& outDir, const std::vector<std::string>& written) {
    const std::string listPath = outDir + "/.assetgen-files";
    std::set<std::string> keep(written.begin(), written.end());
    std::ifstream previous(listPath);
    std::string line;
    // Without an earlier list the stream fails at once and nothing is removed.
    while (std::getline(previous, line)) {
        // Only plain relative names inside the folder: a damaged list must not reach outside it.
        if (line.empty() || line[0] == '/' || line.find("..") != std::string::npos || keep.count(line)) continue;
        // The error code keeps remove from throwing, so a file that is already gone does not end
        // the run.
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(outDir) / line, ec);
    }
    std::string list;
    for (const std::string& f : written) list += f + "\n";
    // Written last: if the run stops during the removals, the old list survives and the next run
    // can finish them.
    writeFile(listPath, list);
}

}  // namespace assetgen
