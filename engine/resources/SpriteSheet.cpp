/*
 * Turns the text of a sprite-sheet plist into a SpriteSheet, a flat list of frames with the
 * texture's name and size. parseSpriteSheet reads the metadata first, because the format number
 * decides which keys readFrame() looks up in each frame's dictionary. readFrame() takes its values
 * through a FrameReader, which remembers the first problem so that a whole frame can be read
 * before one check at the end. A single bad frame or alias fails the whole sheet.
 */
#include "engine/resources/SpriteSheet.h"

#include <cmath>

#include "engine/resources/Plist.h"

namespace mp {

namespace {

// Typed access to one frame's dictionary. A failed read returns a zero or default value and clears
// ok_, so results count only once ok() has been checked. It keeps references to the name and the
// dictionary, which must outlive it.
class FrameReader {
public:
    FrameReader(const std::string& name, const PlistValue& dict, std::string* error)
        : name_(name), dict_(dict), error_(error) {}

    bool ok() const { return ok_; }

    float number(const char* key) {
        const PlistValue* v = member(key);
        if (!v) return 0;
        if (!v->isNumber()) return bad(key), 0.0f;
        return static_cast<float>(v->number());
    }
    // Looks the key up directly and not through member(), because a missing flag is allowed; a
    // flag of another type is still an error.
    bool flag(const char* key, bool fallback) {
        const PlistValue* v = dict_.find(key);
        if (!v) return fallback;
        if (!v->isBool()) return bad(key), false;
        return v->boolValue();
    }
    Rect rect(const char* key) { return parsed<Rect>(key, parsePlistRect); }
    Vec2 point(const char* key) { return parsed<Vec2>(key, parsePlistPoint); }
    Size size(const char* key) { return parsed<Size>(key, parsePlistSize); }
    bool has(const char* key) const { return dict_.find(key) != nullptr; }

private:
    const PlistValue* member(const char* key) {
        const PlistValue* v = dict_.find(key);
        if (!v && ok_) {
            ok_ = false;
            if (error_) *error_ = "frame \"" + name_ + "\" has no " + key;
        }
        return v;
    }
    void bad(const char* key) {
        // error_ is written only while ok_ is still true, so the first message stays.
        if (ok_ && error_) *error_ = "frame \"" + name_ + "\" has a bad " + key;
        ok_ = false;
    }
    template <class T, class Parse>
    T parsed(const char* key, Parse parse) {
        const PlistValue* v = member(key);
        if (!v) return T();
        // A value that is not a string takes the same path as text that cannot be parsed, and both
        // are reported as bad.
        std::optional<T> value = v->isString() ? parse(v->text()) : std::nullopt;
        if (!value) return bad(key), T();
        return *value;
    }

    const std::string& name_;
    const PlistValue& dict_;
    std::string* error_;
    bool ok_ = true;
};

// Offsets are left out because they may be negative: a trimmed cell's centre can lie on either
// side of the original's.
bool validGeometry(const SpriteSheetFrame& f) {
    return f.rect.origin.x >= 0 && f.rect.origin.y >= 0 && f.rect.size.width >= 0 && f.rect.size.height >= 0 &&
           f.originalSize.width >= 0 && f.originalSize.height >= 0;
}

std::optional<SpriteSheetFrame> readFrame(int format, const std::string& name, const PlistValue& dict,
                                          std::string* error) {
    SpriteSheetFrame frame;
    frame.name = name;
    FrameReader r(name, dict, error);
    switch (format) {
        case 0:
            frame.rect = Rect(r.number("x"), r.number("y"), r.number("width"), r.number("height"));
            frame.offset = Vec2(r.number("offsetX"), r.number("offsetY"));
            // This format's original size may carry a minus sign, which is dropped: -64 is read as
            // 64. In the other formats validGeometry() refuses a negative size.
            frame.originalSize = Size(std::abs(r.number("originalWidth")), std::abs(r.number("originalHeight")));
            break;
        case 1:
        case 2:
            frame.rect = r.rect("frame");
            // For format 1 the && stops before the lookup, so a "rotated" key there is ignored,
            // whatever its type.
            frame.rotated = format == 2 && r.flag("rotated", false);
            frame.offset = r.point("offset");
            frame.originalSize = r.size("sourceSize");
            break;
        case 3:
            frame.rect = r.rect("textureRect");
            frame.rotated = r.flag("textureRotated", false);
            frame.offset = r.point("spriteOffset");
            frame.originalSize = r.size("spriteSourceSize");
            break;
        // Not reached from parseSpriteSheet(), which has already limited the format to 0 to 3.
        default: break;
    }
    // Must come before the geometry check, since the zeros standing in for missing values would
    // pass it.
    if (!r.ok()) return std::nullopt;
    if (!validGeometry(frame)) {
        if (error) *error = "frame \"" + name + "\" has a negative size or position";
        return std::nullopt;
    }
    return frame;
}

}  // namespace

std::optional<SpriteSheet> parseSpriteSheet(std::string_view plistXml, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<SpriteSheet> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::string parseError;
    std::optional<PlistValue> root = parsePlist(plistXml, &parseError);
    if (!root) return fail(parseError);
    // find() would return nullptr on another kind of root; testing here gives the clearer message.
    if (!root->isDict()) return fail("the sheet is not a dictionary");
    const PlistValue* frames = root->find("frames");
    if (!frames || !frames->isDict()) return fail("the sheet has no frames");

    SpriteSheet sheet;
    if (const PlistValue* metadata = root->find("metadata")) {
        if (!metadata->isDict()) return fail("bad metadata");
        if (const PlistValue* format = metadata->find("format")) {
            // Only an <integer> is accepted, not a real or a string. Without the key, sheet.format
            // keeps its default.
            if (format->kind() != PlistValue::Kind::Integer) return fail("bad format");
            sheet.format = static_cast<int>(format->integerValue());
        }
        // The first usable name wins; an empty or non-string one is passed over. If neither is
        // usable the name stays empty, and SpriteFrameCache falls back on the plist's own base
        // name.
        for (const char* key : {"realTextureFileName", "textureFileName"}) {
            const PlistValue* name = metadata->find(key);
            if (name && name->isString() && !name->text().empty()) {
                sheet.textureFileName = name->text();
                break;
            }
        }
        // The size is optional: one that cannot be read is ignored and does not fail the sheet.
        if (const PlistValue* size = metadata->find("size"); size && size->isString()) {
            if (std::optional<Size> s = parsePlistSize(size->text())) sheet.textureSize = *s;
        }
    }
    if (sheet.format < 0 || sheet.format > 3) return fail("unsupported sheet format " + std::to_string(sheet.format));

    // The entries are a sorted map, so frames come out in name order and not in file order, each
    // followed by its aliases.
    for (const auto& [name, dict] : frames->entries()) {
        if (!dict.isDict()) return fail("frame \"" + name + "\" is not a dictionary");
        std::optional<SpriteSheetFrame> frame = readFrame(sheet.format, name, dict, error);
        // readFrame() has already written the reason, which fail() would overwrite.
        if (!frame) return std::nullopt;
        sheet.frames.push_back(*frame);
        // Format 3 may give the same cell more names.
        if (const PlistValue* aliases = dict.find("aliases"); aliases && aliases->isArray()) {
            for (const PlistValue& alias : aliases->items()) {
                if (!alias.isString() || alias.text().empty()) return fail("frame \"" + name + "\" has a bad alias");
                // An alias is a full frame of its own that differs only in name, so users of the
                // list need not know about aliases.
                SpriteSheetFrame copy = *frame;
                copy.name = alias.text();
                sheet.frames.push_back(std::move(copy));
            }
        }
    }
    return sheet;
}

}  // namespace mp
