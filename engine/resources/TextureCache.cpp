#include "engine/resources/TextureCache.h"

#include <set>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Image.h"

namespace mp {

namespace {

struct LoadedFile {
    std::string fullPath;
    std::optional<Image> image;
    std::string error;
};

// Finds, reads and decodes a file; safe on the loader thread.
LoadedFile loadImageFile(const std::string& file) {
    LoadedFile loaded;
    loaded.fullPath = FileUtils::instance().fullPathForFilename(file);
    if (loaded.fullPath.empty()) {
        loaded.error = "file not found";
        return loaded;
    }
    std::vector<uint8_t> bytes = FileUtils::instance().getDataFromFile(loaded.fullPath);
    loaded.image = decodeImage(bytes, &loaded.error);
    return loaded;
}

}  // namespace

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

// The loader thread uses both; made first, they are destroyed after the cache joins it.
TextureCache::TextureCache() {
    FileUtils::instance();
    MainThreadQueue::instance();
}

TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        stopping_ = true;
    }
    jobsReady_.notify_all();
    if (loader_.joinable()) loader_.join();
}

Texture* TextureCache::insert(const std::string& key, const std::string& fullPath, int width, int height,
                              std::vector<uint8_t> rgba, PixelFormat format) {
    RefPtr<Texture> texture = Texture::create(key, width, height, std::move(rgba), false, format);
    if (!texture) return nullptr;
    entries_[key] = Entry{texture, fullPath};
    return texture.get();
}

Texture* TextureCache::addImage(const std::string& file) {
    if (Texture* cached = getTextureForKey(file)) return cached;
    LoadedFile loaded = loadImageFile(file);
    if (!loaded.image) {
        log("TextureCache: cannot load \"%s\": %s", file.c_str(), loaded.error.c_str());
        return nullptr;
    }
    return insert(file, loaded.fullPath, loaded.image->width, loaded.image->height, std::move(loaded.image->rgba),
                  defaultFormat_);
}

Texture* TextureCache::addImage(const std::vector<uint8_t>& bytes, const std::string& key) {
    return addImage(bytes, key, defaultFormat_);
}

Texture* TextureCache::addImage(const std::vector<uint8_t>& bytes, const std::string& key, PixelFormat format) {
    if (Texture* cached = getTextureForKey(key)) return cached;
    std::string error;
    std::optional<Image> image = decodeImage(bytes, &error);
    if (!image) {
        log("TextureCache: cannot decode image \"%s\": %s", key.c_str(), error.c_str());
        return nullptr;
    }
    return insert(key, "", image->width, image->height, std::move(image->rgba), format);
}

void TextureCache::addImageAsync(const std::string& file, std::function<void(Texture*)> done) {
    {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        jobs_.push_back(Job{file, defaultFormat_, std::move(done)});
        if (!loader_.joinable()) loader_ = std::thread([this] { loaderLoop(); });
    }
    jobsReady_.notify_one();
}

size_t TextureCache::pendingAsyncLoads() const {
    std::lock_guard<std::mutex> lock(jobsMutex_);
    return jobs_.size() + jobsInFlight_;
}

void TextureCache::loaderLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(jobsMutex_);
            jobsReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            ++jobsInFlight_;
        }
        LoadedFile loaded = loadImageFile(job.file);
        // The cache and reference counts belong to the main thread: the texture is made there.
        runOnMainThread([this, job = std::move(job), loaded = std::move(loaded)]() mutable {
            {
                std::lock_guard<std::mutex> lock(jobsMutex_);
                --jobsInFlight_;
            }
            // A synchronous load or another request may have cached it meanwhile.
            Texture* texture = getTextureForKey(job.file);
            if (!texture && loaded.image) {
                texture = insert(job.file, loaded.fullPath, loaded.image->width, loaded.image->height,
                                 std::move(loaded.image->rgba), job.format);
            }
            if (!texture) log("TextureCache: cannot load \"%s\": %s", job.file.c_str(), loaded.error.c_str());
            if (job.done) job.done(texture);
        });
    }
}

void TextureCache::addTexture(Texture* texture, const std::string& key) {
    if (!texture) return;
    entries_[key] = Entry{texture, ""};
}

Texture* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second.texture.get();
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (entries_.erase(key) != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.fullPath.empty() && it->second.fullPath == key) {
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTexture(Texture* texture) {
    if (!texture) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.texture.get() == texture) {
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeUnusedTextures() {
    // A texture kept under several keys holds one reference per key: it is unused when
    // those are all the references it has.
    std::map<Texture*, int> heldByCache;
    for (const auto& entry : entries_) ++heldByCache[entry.second.texture.get()];
    std::set<Texture*> unused;
    for (const auto& [texture, held] : heldByCache) {
        if (texture->referenceCount() == held) unused.insert(texture);
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (unused.count(it->second.texture.get())) {
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAll() { entries_.clear(); }

size_t TextureCache::memoryBytes() const {
    std::set<const Texture*> counted;
    size_t bytes = 0;
    for (const auto& entry : entries_) {
        if (counted.insert(entry.second.texture.get()).second) bytes += entry.second.texture->memoryBytes();
    }
    return bytes;
}

Texture* TextureCache::placeholder() {
    if (!placeholder_) {
        // 16 x 16 pixels of 4 x 4 magenta and black squares.
        constexpr int kSide = 16;
        std::vector<uint8_t> rgba(kSide * kSide * 4);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                bool magenta = ((x / 4) + (y / 4)) % 2 == 0;
                uint8_t* p = &rgba[(y * kSide + x) * 4];
                p[0] = magenta ? 255 : 0;
                p[1] = 0;
                p[2] = magenta ? 255 : 0;
                p[3] = 255;
            }
        }
        placeholder_ = Texture::create("__placeholder__", kSide, kSide, std::move(rgba), true);
    }
    return placeholder_.get();
}

}  // namespace mp
