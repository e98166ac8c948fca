#pragma once
// The placeholder pack's manifests: what every sheet, frame, standalone texture, bitmap
// font and sound is called and how it is drawn. The generator, the pack's tests and the
// source check all read these files, so a name exists in exactly one place.
//
// frames.txt, one frame per line:
//     sheet <base>            frames below go into <base>.plist over <base>.pvr.ccz
//     files                   frames below are written as standalone textures
//     <name> [<range>] <W>x<H> <style>[:<colour>] ["caption"]
// <name> may hold one printf conversion (%d, %u, %02d, %04d, %06d, %c); <range> lists the
// numbers it takes ("0..9", "0..50,53,54"). "{n}" in the caption becomes the number.
//
// fonts.txt:  <file.fnt> <regular|bold|extrabold> <size> <colour> "<characters>" [X=text ...]
//             (X=text draws the character X as `text`, for unit glyphs)
// sounds.txt: <file.ogg> <style> <seconds>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

struct FrameSpec {
    std::string name;     // as the client asks for it, e.g. "card_07.pvr.ccz"
    std::string pattern;  // the manifest's name before expansion, e.g. "card_%02d.pvr.ccz"
    int index = -1;       // the number the pattern was expanded with, -1 for plain names
    int position = 0;     // place of `index` in its range (0 for plain names)
    int rangeSize = 1;    // how many frames the range expands to
    int width = 0;
    int height = 0;
    std::string style;
    std::string colour;  // palette name, "" for the style's choice
    std::string caption;
    int line = 0;  // where it stands in the manifest
};

struct SheetSpec {
    std::string base;  // "Popup", "InGame/Emoticon/Emoticon3001"; "" for standalone files
    bool standalone = false;
    std::vector<FrameSpec> frames;
    std::string plistPath() const { return base + ".plist"; }
    std::string texturePath() const { return base + ".pvr.ccz"; }
};

struct FontSpec {
    std::string file;  // "fonts/ResultNumber.fnt"
    std::string face;
    int size = 0;
    std::string colour;
    std::u32string characters;
    std::map<char32_t, std::string> drawnAs;
    int line = 0;
};

struct SoundSpec {
    std::string file;  // "Effect/Effect_Card_Weak.ogg"
    std::string style;
    float seconds = 0;
    int line = 0;
};

struct Manifest {
    std::vector<SheetSpec> sheets;  // standalone files form sheets with standalone = true
    std::vector<FontSpec> fonts;
    std::vector<SoundSpec> sounds;

    // Every frame and standalone texture name, every sheet's .plist and texture name,
    // every font and sound file.
    std::vector<std::string> allNames() const;
    const FrameSpec* findFrame(const std::string& name) const;
};

struct ManifestError {
    std::string file;
    int line = 0;
    std::string message;
    std::string text() const;
};

// Expands one printf conversion with `n`; "" when `pattern` holds none or an unsupported one.
std::string formatPattern(const std::string& pattern, int n);
// Parses "0..9,12" into the numbers; nullopt when malformed.
std::optional<std::vector<int>> parseRange(const std::string& text);

// Reads frames.txt, fonts.txt and sounds.txt from `dir`. Duplicate names, sizes out of
// 1..2048, unknown styles or colours and malformed lines are errors.
std::optional<Manifest> loadManifest(const std::string& dir, std::vector<ManifestError>& errors);
std::optional<Manifest> parseManifest(const std::string& framesText, const std::string& fontsText,
                                      const std::string& soundsText, std::vector<ManifestError>& errors);

// Palette shared by the manifest and the styles.
std::optional<Rgba> paletteColour(const std::string& name);
bool isKnownStyle(const std::string& style);
bool isKnownSoundStyle(const std::string& style);

}  // namespace assetgen
