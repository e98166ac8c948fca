/*
 * Loads sprite sheets and keeps their frames under their names. Adding a sheet reads and parses
 * the plist, finds a texture among several candidate files, checks every cell against that texture
 * and only then registers the frames. Two maps are kept in step: one finds a frame by name and
 * holds the reference, the other records which frame each sheet put under which name, so that
 * removing a sheet does not take away a frame that has since replaced its own.
 */
#include "engine/resources/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteSheet.h"
#include "engine/resources/TextureCache.h"

namespace mp {

namespace {

// The slash is kept so that a file name can be appended directly: "ui/menu.plist" gives "ui/", and
// a path without a slash gives an empty string.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A dot before the last slash belongs to a folder, so "ui.v2/menu" comes back unchanged.
std::string withoutExtension(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

// The texture files to try for a sheet, in order.
std::vector<std::string> textureCandidates(const std::string& plist, const SpriteSheet& sheet) {
    std::vector<std::string> names;
    if (!sheet.textureFileName.empty()) {
        names.push_back(sheet.textureFileName.front() == '/' ? sheet.textureFileName
                                                             : folderOf(plist) + sheet.textureFileName);
    }
    std::string base = withoutExtension(plist);
    for (const char* ext : {".pvr.ccz", ".png"}) {
        std::string name = base + ext;
        // Avoids trying the metadata's file twice. For "ui/menu.plist" naming "menu.png" the list
        // is "ui/menu.png", "ui/menu.pvr.ccz". The result is never empty, which the log line using
        // candidates.front() relies on.
        if (names.empty() || names.front() != name) names.push_back(name);
    }
    return names;
}

// Whether the frame's cell lies inside the texture (a rotated cell is stored turned).
bool fitsTexture(const SpriteSheetFrame& frame, const Texture& texture) {
    // rect keeps the unrotated size, so a rotated 30x50 cell covers 50x30 in the texture. At x =
    // 100 it needs a width of 150.
    float w = frame.rotated ? frame.rect.size.height : frame.rect.size.width;
    float h = frame.rotated ? frame.rect.size.width : frame.rect.size.height;
    return frame.rect.origin.x + w <= float(texture.pixelsWide()) &&
           frame.rect.origin.y + h <= float(texture.pixelsHigh());
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (framesBySheet_.count(plist)) return true;
    std::string xml = FileUtils::instance().getStringFromFile(plist);
    // An empty file is reported the same way as one that cannot be read.
    if (xml.empty()) {
        log("SpriteFrameCache: cannot read sprite sheet \"%s\"", plist.c_str());
        return false;
    }
    std::string error;
    std::optional<SpriteSheet> sheet = parseSpriteSheet(xml, &error);
    if (!sheet) {
        log("SpriteFrameCache: bad sprite sheet \"%s\": %s", plist.c_str(), error.c_str());
        return false;
    }

    TextureCache& textures = TextureCache::instance();
    Texture* texture = nullptr;
    std::vector<std::string> candidates = textureCandidates(plist, *sheet);
    for (const std::string& name : candidates) {
        // Already cached (another sheet or the loading screen brought it), or on disk.
        texture = textures.getTextureForKey(name);
        if (!texture && FileUtils::instance().isFileExist(name)) texture = textures.addImage(name);
        if (texture) break;
    }
    if (!texture) {
        log("SpriteFrameCache: no texture for sprite sheet \"%s\" (tried \"%s\")", plist.c_str(),
            candidates.front().c_str());
        return false;
    }
    // All cells are checked before any is registered, so one bad frame leaves both maps as they
    // were.
    for (const SpriteSheetFrame& frame : sheet->frames) {
        if (!fitsTexture(frame, *texture)) {
            log("SpriteFrameCache: frame \"%s\" of \"%s\" lies outside its %dx%d texture", frame.name.c_str(),
                plist.c_str(), texture->pixelsWide(), texture->pixelsHigh());
            return false;
        }
    }

    // Creates the record even for a sheet without frames, so that it too counts as loaded.
    auto& added = framesBySheet_[plist];
    for (const SpriteSheetFrame& frame : sheet->frames) {
        RefPtr<SpriteFrame> made =
            SpriteFrame::create(texture, frame.rect, frame.rotated, frame.offset, frame.originalSize);
        // A plain pointer, kept to be compared on removal; frames_ holds the reference. If a name
        // occurs twice in the sheet, the later frame wins in both maps.
        added[frame.name] = made.get();
        frames_[frame.name] = made;
    }
    return true;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = framesBySheet_.find(plist);
    if (it == framesBySheet_.end()) return;
    for (const auto& [name, frame] : it->second) {
        auto current = frames_.find(name);
        // A different pointer means that another sheet or addSpriteFrame() has taken the name
        // over, and that frame stays.
        if (current != frames_.end() && current->second.get() == frame) frames_.erase(current);
    }
    framesBySheet_.erase(it);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    frames_[name] = frame;
}

// The sheet's record stays, so adding the same plist again returns early and does not bring the
// name back; remove the sheet first for that.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

// The pointer is borrowed from the cache. A caller that keeps it beyond the frame's removal needs
// a reference of its own.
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
