#pragma once
// Textures by name. Loading a file that is missing or does not decode logs one line and
// returns nullptr; callers show placeholder() in its place.
//
// Main thread only, except that addImageAsync decodes on a loader thread and hands the
// result back through the MainThreadQueue.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/resources/Texture.h"

namespace mp {

class TextureCache {
public:
    static TextureCache& instance();
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // .png, .pvr.ccz and .pvr files, found through FileUtils; the key is the name as given.
    // A name already in the cache returns the cached texture without reading the file.
    Texture* addImage(const std::string& file);
    Texture* addImage(const std::string& file, PixelFormat format);
    // Encoded bytes in memory (PNG, JPEG, or the PVR forms) kept under `key`.
    Texture* addImage(const std::vector<uint8_t>& bytes, const std::string& key);
    Texture* addImage(const std::vector<uint8_t>& bytes, const std::string& key, PixelFormat format);
    // Reads and decodes on the loader thread; `done` runs on the main thread (when the
    // MainThreadQueue is drained) with the texture, or nullptr on failure. Always called,
    // once per request. (A cache other than instance() must stay alive until the queue has
    // run the answers it posted.)
    void addImageAsync(const std::string& file, std::function<void(Texture*)> done);
    // Files waiting for or being decoded by the loader thread.
    size_t pendingAsyncLoads() const;

    // Files and bytes are loaded in this format (RGBA8888 until the application says otherwise).
    void setDefaultPixelFormat(PixelFormat format) { defaultFormat_ = format; }
    PixelFormat defaultPixelFormat() const { return defaultFormat_; }

    // Runs on the main thread for every texture the cache makes, as soon as it is made (the
    // window's renderer uploads it there). Null: none.
    void setUploader(std::function<void(Texture&)> uploader) { uploader_ = std::move(uploader); }
    // Whether textures keep their decoded pixels after they are made (and, in the window,
    // uploaded). Off by default: a texture that can be decoded again from its file or its
    // encoded bytes frees them, and whatever reads them back (a screenshot off screen, a
    // test) decodes them again on demand.
    void setKeepPixels(bool keep) { keepPixels_ = keep; }
    bool keepsPixels() const { return keepPixels_; }

    // Keeps `texture` under another key as well (the default photo standing in for a
    // download that failed). Replaces whatever the key held.
    void addTexture(Texture* texture, const std::string& key);

    Texture* getTextureForKey(const std::string& key) const;
    // `key` is a cache key, or the full path of a file the cache loaded.
    void removeTextureForKey(const std::string& key);
    // Removes every key under which this texture is kept.
    void removeTexture(Texture* texture);
    // Drops every texture nothing but the cache refers to (no sprite, no sprite frame).
    void removeUnusedTextures();
    void removeAll();
    size_t count() const { return entries_.size(); }
    // The pixel bytes of the cached textures, each counted once however many keys it has.
    size_t memoryBytes() const;

    // A shared magenta and black checker, plainly visible where art is missing.
    Texture* placeholder();

private:
    struct Entry {
        RefPtr<Texture> texture;
        std::string fullPath;  // "" for textures made from bytes
    };
    struct Job {
        std::string file;
        PixelFormat format;
        bool needsPixels;  // false: the loader hands back only the size
        std::function<void(Texture*)> done;
    };
    static constexpr size_t kMaxDecodedWaiting = 2;
    // `packed` in `format`'s layout (empty: made released, decoded again from `source` on
    // demand); `source` says where it can be decoded again.
    Texture* insert(const std::string& key, const std::string& fullPath, int width, int height,
                    std::vector<uint8_t> packed, PixelFormat format, TextureSource source);
    void loaderLoop();

    std::map<std::string, Entry> entries_;
    RefPtr<Texture> placeholder_;
    PixelFormat defaultFormat_ = PixelFormat::RGBA8888;
    std::function<void(Texture&)> uploader_;
    bool keepPixels_ = false;

    mutable std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    std::deque<Job> jobs_;
    size_t jobsInFlight_ = 0;
    size_t pixelsWaiting_ = 0;  // decoded pixels on their way to the main thread
    bool stopping_ = false;
    std::thread loader_;
};

}  // namespace mp
