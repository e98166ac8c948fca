#include "engine/resources/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Image.h"

namespace mp {

namespace {

// Reads and decodes a file; safe on the loader thread.
std::optional<Image> loadImageFile(const std::string& file, std::string* error) {
    std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) {
        *error = "file not found";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes = FileUtils::instance().getDataFromFile(path);
    return decodeImage(bytes, error);
}

}  // namespace

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        stopping_ = true;
    }
    jobsReady_.notify_all();
    if (loader_.joinable()) loader_.join();
}

Texture* TextureCache::addImage(const std::string& file) {
    if (Texture* cached = getTextureForKey(file)) return cached;
    std::string error;
    std::optional<Image> image = loadImageFile(file, &error);
    if (!image) {
        log("TextureCache: cannot load \"%s\": %s", file.c_str(), error.c_str());
        return nullptr;
    }
    RefPtr<Texture> texture = Texture::create(file, image->width, image->height, std::move(image->rgba));
    textures_[file] = texture;
    return texture.get();
}

Texture* TextureCache::addImage(const std::vector<uint8_t>& bytes, const std::string& key) {
    if (Texture* cached = getTextureForKey(key)) return cached;
    std::string error;
    std::optional<Image> image = decodeImage(bytes, &error);
    if (!image) {
        log("TextureCache: cannot decode image \"%s\": %s", key.c_str(), error.c_str());
        return nullptr;
    }
    RefPtr<Texture> texture = Texture::create(key, image->width, image->height, std::move(image->rgba));
    textures_[key] = texture;
    return texture.get();
}

void TextureCache::addImageAsync(const std::string& file, std::function<void(Texture*)> done) {
    {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        jobs_.push_back(Job{file, std::move(done)});
        if (!loader_.joinable()) loader_ = std::thread([this] { loaderLoop(); });
    }
    jobsReady_.notify_one();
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
        }
        std::string error;
        std::optional<Image> image = loadImageFile(job.file, &error);
        // The cache and the reference counts belong to the main thread: the texture is made there.
        runOnMainThread([this, file = std::move(job.file), done = std::move(job.done), image = std::move(image),
                         error = std::move(error)]() mutable {
            Texture* texture = getTextureForKey(file);
            if (!texture && image) {
                RefPtr<Texture> made = Texture::create(file, image->width, image->height, std::move(image->rgba));
                textures_[file] = made;
                texture = made.get();
            }
            if (!texture) log("TextureCache: cannot load \"%s\": %s", file.c_str(), error.c_str());
            if (done) done(texture);
        });
    }
}

Texture* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& key) { textures_.erase(key); }

void TextureCache::removeTexture(Texture* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->referenceCount() == 1) {
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAll() { textures_.clear(); }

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
