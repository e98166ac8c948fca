#include "engine/resources/TextureCache.h"

#include <memory>
#include <set>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Image.h"

namespace mp {

namespace {

struct LoadedFile {
    std::string fullPath;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> packed;  // in the requested format's layout
    bool decoded = false;
    std::string error;
};

// Finds, reads and decodes a file into `format`; safe on the loader thread. The file's bytes
// and the full-size decode are freed before it returns: only the packed pixels are kept.
LoadedFile loadImageFile(const std::string& file, PixelFormat format) {
    LoadedFile loaded;
    loaded.fullPath = FileUtils::instance().fullPathForFilename(file);
    if (loaded.fullPath.empty()) {
        loaded.error = "file not found";
        return loaded;
    }
    std::optional<Image> image;
    {
        const std::vector<uint8_t> bytes = FileUtils::instance().getDataFromFile(loaded.fullPath);
        image = decodeImage(bytes, &loaded.error);
    }
    if (!image) return loaded;
    loaded.width = image->width;
    loaded.height = image->height;
    loaded.packed = packPixels(std::move(image->rgba), format);
    loaded.decoded = true;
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
                              std::vector<uint8_t> packed, PixelFormat format, TextureSource source) {
    // Encoded bytes no smaller than the pixels are not worth keeping in their place.
    if (source.encoded && source.encoded->size() >= packed.size()) source.encoded.reset();
    RefPtr<Texture> texture = packed.empty() ? Texture::createReleased(key, width, height, format, source)
                                             : Texture::createPacked(key, width, height, std::move(packed), format);
    if (!texture) return nullptr;
    texture->setSource(std::move(source));
    entries_[key] = Entry{texture, fullPath};
    if (uploader_) uploader_(*texture);
    if (!keepPixels_) texture->releasePixels();
    return texture.get();
}

Texture* TextureCache::addImage(const std::string& file) { return addImage(file, defaultFormat_); }

Texture* TextureCache::addImage(const std::string& file, PixelFormat format) {
    if (Texture* cached = getTextureForKey(file)) return cached;
    LoadedFile loaded = loadImageFile(file, format);
    if (!loaded.decoded) {
        log("TextureCache: cannot load \"%s\": %s", file.c_str(), loaded.error.c_str());
        return nullptr;
    }
    return insert(file, loaded.fullPath, loaded.width, loaded.height, std::move(loaded.packed), format,
                  TextureSource{loaded.fullPath, nullptr});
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
    const int width = image->width, height = image->height;
    std::vector<uint8_t> packed = packPixels(std::move(image->rgba), format);
    return insert(key, "", width, height, std::move(packed), format,
                  TextureSource{"", std::make_shared<const std::vector<uint8_t>>(bytes)});
}

void TextureCache::addImageAsync(const std::string& file, std::function<void(Texture*)> done) {
    {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        jobs_.push_back(Job{file, defaultFormat_, keepPixels_ || uploader_ != nullptr, std::move(done)});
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
            // Decoded pixels wait for the main thread to take them; the loader does not run
            // further ahead than that, or a whole sheet set would wait in memory at once.
            jobsReady_.wait(lock, [this] {
                return stopping_ ||
                       (!jobs_.empty() && (!jobs_.front().needsPixels || pixelsWaiting_ < kMaxDecodedWaiting));
            });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            ++jobsInFlight_;
            if (job.needsPixels) ++pixelsWaiting_;
        }
        LoadedFile loaded = loadImageFile(job.file, job.format);
        // Nothing will read them (no renderer to upload to, nothing that keeps pixels): only
        // the size goes to the main thread.
        if (!job.needsPixels) std::vector<uint8_t>().swap(loaded.packed);
        // The cache and reference counts belong to the main thread: the texture is made there.
        runOnMainThread([this, job = std::move(job), loaded = std::move(loaded)]() mutable {
            {
                std::lock_guard<std::mutex> lock(jobsMutex_);
                --jobsInFlight_;
                if (job.needsPixels) --pixelsWaiting_;
            }
            jobsReady_.notify_one();
            // A synchronous load or another request may have cached it meanwhile.
            Texture* texture = getTextureForKey(job.file);
            if (!texture && loaded.decoded) {
                texture = insert(job.file, loaded.fullPath, loaded.width, loaded.height, std::move(loaded.packed),
                                 job.format, TextureSource{loaded.fullPath, nullptr});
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
        uint8_t* p = rgba.data();
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x, p += 4) {
                bool magenta = ((x / 4) + (y / 4)) % 2 == 0;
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
