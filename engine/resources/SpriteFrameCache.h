#pragma once
// Sprite frames by name, filled from property-list sprite sheets (formats 0 to 3).
// Main thread only.
#include <map>
#include <string>

#include "engine/resources/SpriteFrame.h"

namespace mp {

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    // Reads the sheet and the texture its metadata names ("realTextureFileName", then
    // "textureFileName", relative to the plist's folder), or else the .pvr.ccz / .png of the
    // same base name. Returns false with one log line when the sheet or its texture cannot
    // be read. A sheet already loaded is not read again.
    bool addSpriteFramesWithFile(const std::string& plist);
    void removeSpriteFramesFromFile(const std::string& plist);

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    // nullptr when unknown; no log, callers decide.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const;
    void removeAll();
    size_t count() const { return frames_.size(); }

private:
    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    // The frames each sheet added; a name another sheet took over since is left alone.
    std::map<std::string, std::map<std::string, const SpriteFrame*>> framesBySheet_;
};

}  // namespace mp
