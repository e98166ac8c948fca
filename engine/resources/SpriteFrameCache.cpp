#include "engine/resources/SpriteFrameCache.h"

#include "engine/base/Log.h"

namespace mp {

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    log("SpriteFrameCache: cannot read sprite sheet \"%s\"", plist.c_str());
    return false;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = framesBySheet_.find(plist);
    if (it == framesBySheet_.end()) return;
    for (const std::string& name : it->second) frames_.erase(name);
    framesBySheet_.erase(it);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    frames_[name] = frame;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

bool SpriteFrameCache::hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }

void SpriteFrameCache::removeAll() {
    frames_.clear();
    framesBySheet_.clear();
}

}  // namespace mp
