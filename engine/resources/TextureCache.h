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
    Texture* addImage(const std::string& file);
    // Encoded bytes in memory (PNG, or the PVR forms); the key names the texture in the cache.
    Texture* addImage(const std::vector<uint8_t>& bytes, const std::string& key);
    // Reads and decodes on the loader thread; `done` runs on the main thread (when the
    // MainThreadQueue is drained) with the texture, or nullptr on failure. Always called.
    void addImageAsync(const std::string& file, std::function<void(Texture*)> done);

    Texture* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture* texture);
    // Drops every texture nobody but the cache holds.
    void removeUnusedTextures();
    void removeAll();
    size_t count() const { return textures_.size(); }

    // A shared magenta and black checker, plainly visible where art is missing.
    Texture* placeholder();

private:
    struct Job {
        std::string file;
        std::function<void(Texture*)> done;
    };
    void loaderLoop();

    std::map<std::string, RefPtr<Texture>> textures_;
    RefPtr<Texture> placeholder_;

    std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread loader_;
};

}  // namespace mp
