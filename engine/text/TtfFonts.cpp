/*
 * Opens TrueType faces on demand and keeps each under its file name and point size for later
 * calls. A request starts SDL_ttf if needed, looks in the cache, then opens the file, and on
 * failure asks again for the fallback face. The cache owns the fonts, so a returned pointer is
 * good only until the cache is cleared.
 */
#include "engine/text/TtfFonts.h"

#include <SDL_ttf.h>

#include <map>
#include <set>
#include <utility>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"

namespace mp {

namespace {

constexpr const char* kFallbackFont = kDefaultFontFile;

struct FontCache {
    // A missing font's entry shares the fallback's TTF_Font: each font is closed once.
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    // Left alone by clear(), so a file missing at two sizes, or again after a clear, is logged
    // once.
    std::set<std::string> reportedMissing;
    ~FontCache() { clear(); }
    void clear() {
        std::set<TTF_Font*> open;
        for (auto& entry : fonts) {
            if (entry.second) open.insert(entry.second);
        }
        for (TTF_Font* font : open) TTF_CloseFont(font);
        fonts.clear();
    }
};

FontCache& cache() {
    static FontCache fonts;
    return fonts;
}

bool ensureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        log("TextLayout: TTF_Init failed: %s", TTF_GetError());
        return false;
    }
    return true;
}

TTF_Font* openUncached(const std::string& file, int pointSize) {
    std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) return nullptr;
    return TTF_OpenFont(path.c_str(), pointSize);
}

}  // namespace

TTF_Font* openTtfFont(const std::string& file, int pointSize) {
    if (pointSize < 1) pointSize = 1;
    if (!ensureTtf()) return nullptr;
    FontCache& fonts = cache();
    auto key = std::make_pair(file, pointSize);
    auto it = fonts.fonts.find(key);
    if (it != fonts.fonts.end()) return it->second;
    TTF_Font* font = openUncached(file, pointSize);
    if (!font) {
        if (fonts.reportedMissing.insert(file).second) {
            log("TextLayout: cannot open font \"%s\", using %s", file.c_str(), kFallbackFont);
        }
        // Recurses one level at most: the second call has the fallback as its file, so a failure
        // there leaves font null.
        if (file != kFallbackFont) font = openTtfFont(kFallbackFont, pointSize);
    }
    // A null is stored too, which stops later requests from searching the disk again.
    fonts.fonts[key] = font;
    return font;
}

void closeTtfFonts() { cache().clear(); }

}  // namespace mp
