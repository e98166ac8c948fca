/*
 * Parses a font description into glyph, kerning and page tables, and caches the result by file
 * name. Each line is split into a tag and its values, and its numbers are range-checked as they
 * are read. Rules that span lines, such as glyphs naming existing pages, are checked after the
 * last line, because lines may come in any order. loadBitmapFont() hands out pointers owned by the
 * cache, and they stay valid until clearBitmapFonts().
 */
#include "engine/text/BitmapFont.h"

#include <cerrno>
#include <cstdlib>
#include <set>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/text/Utf8.h"

namespace mp {

const BitmapGlyph* BitmapFont::glyph(char32_t id) const {
    auto it = glyphs.find(id);
    return it == glyphs.end() ? nullptr : &it->second;
}

// The pair is ordered: an amount for A then V says nothing about V then A.
float BitmapFont::kerningBetween(char32_t first, char32_t second) const {
    auto it = kerning.find({first, second});
    return it == kerning.end() ? 0.0f : it->second;
}

// Kerning is added between neighbours that the font has. With advances 10 and 9 and a kerning of
// -1, the pair measures 10 - 1 + 9 = 18.
float BitmapFont::measure(std::string_view text) const {
    float width = 0;
    char32_t previous = 0;
    for (size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        pos += utf8::decode(text, pos, &c);
        const BitmapGlyph* g = glyph(c);
        // Skipping leaves `previous` unchanged, so the glyphs on either side of a missing
        // character are kerned as if they touched.
        if (!g) continue;
        if (previous) width += kerningBetween(previous, c);
        width += g->xAdvance;
        previous = c;
    }
    return width;
}

namespace {

// One "tag key=value key="quoted value"" line.
struct FntLine {
    std::string tag;
    std::map<std::string, std::string> values;
};

// A blank line is not an error: it yields an empty tag, which the parser skips. For `page id=0
// file="a b.png"` the tag is "page" and the values are id "0" and file "a b.png".
std::optional<FntLine> splitLine(std::string_view line, std::string* why) {
    FntLine out;
    size_t pos = 0;
    // A carriage return counts as a blank, so files with CRLF line ends parse too.
    auto skipSpaces = [&] {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r')) ++pos;
    };
    skipSpaces();
    size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\r') ++pos;
    out.tag = std::string(line.substr(start, pos - start));
    for (;;) {
        skipSpaces();
        if (pos >= line.size()) break;
        size_t keyStart = pos;
        while (pos < line.size() && line[pos] != '=' && line[pos] != ' ' && line[pos] != '\t') ++pos;
        // The equals sign must follow the key directly: "id =3" stops at the blank and "=3" has no
        // key, so both fail.
        if (pos >= line.size() || line[pos] != '=' || pos == keyStart) {
            *why = "expected key=value";
            return std::nullopt;
        }
        std::string key(line.substr(keyStart, pos - keyStart));
        ++pos;
        std::string value;
        // Quotes let a value contain blanks. There is no escape for a quote inside, so the next
        // one ends the value.
        if (pos < line.size() && line[pos] == '"') {
            size_t close = line.find('"', pos + 1);
            if (close == std::string_view::npos) {
                *why = "unterminated quote";
                return std::nullopt;
            }
            value = std::string(line.substr(pos + 1, close - pos - 1));
            pos = close + 1;
        } else {
            size_t valueStart = pos;
            while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\r') ++pos;
            value = std::string(line.substr(valueStart, pos - valueStart));
        }
        // A key repeated on the line keeps its last value.
        out.values[key] = value;
    }
    return out;
}

// Reads an integer member within [lo, hi]; a missing member takes `fallback` when it has one.
class Fields {
public:
    // Keeps a reference to the line and a pointer to the reason, so both must outlive this object.
    Fields(const FntLine& line, std::string* why) : line_(line), why_(why) {}
    bool ok() const { return ok_; }

    // A failure returns 0 and clears ok(), so a caller can read several members in a row and check
    // once. The fallback covers a missing member only; one that is present but malformed or out of
    // range still fails.
    long integer(const char* key, long lo, long hi, std::optional<long> fallback = std::nullopt) {
        auto it = line_.values.find(key);
        if (it == line_.values.end()) {
            if (fallback) return *fallback;
            return fail(std::string("no ") + key);
        }
        const std::string& text = it->second;
        char* end = nullptr;
        errno = 0;
        // strtol is not called for empty text and `end` stays null, so the test below must look at
        // text.empty() before it reads *end.
        long v = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || errno == ERANGE || v < lo || v > hi) {
            return fail(std::string("bad ") + key + " \"" + text + "\"");
        }
        return v;
    }
    std::string text(const char* key) const {
        auto it = line_.values.find(key);
        return it == line_.values.end() ? std::string() : it->second;
    }
    bool has(const char* key) const { return line_.values.count(key) != 0; }

private:
    long fail(const std::string& why) {
        // Keeps the first reason; later failures on the same line do not replace it.
        if (ok_) *why_ = why;
        ok_ = false;
        return 0;
    }
    const FntLine& line_;
    std::string* why_;
    bool ok_ = true;
};

// Generous bounds: a glyph sheet is never larger than a texture, nor a font this big.
constexpr long kMaxCoord = 8192;
constexpr long kMaxMetric = 4096;
// Up to 64 pages, so page ids run from 0 to 63.
constexpr long kMaxPages = 64;
constexpr long kMaxCodePoint = 0x10FFFF;

}  // namespace

// Returns a font only if the whole text passes. `error` may be null; otherwise it receives the
// line number and the reason.
std::optional<BitmapFont> parseBitmapFont(std::string_view text, std::string* error) {
    BitmapFont font;
    bool sawCommon = false;
    int pageCount = 0;
    std::set<long> pageIds;
    std::map<long, std::string> pagesById;
    size_t lineNumber = 0;
    std::string why;
    auto fail = [&](const std::string& reason) -> std::optional<BitmapFont> {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + reason;
        return std::nullopt;
    };
    // A UTF-8 byte order mark would otherwise become part of the first tag and make it unknown.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // With <=, a text ending in a newline gives one last empty line, which is skipped. When no
    // newline is left, `end` is the text's size and `start` moves past it, which ends the loop.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (raw.find('\0') != std::string_view::npos) return fail("binary data");
        std::optional<FntLine> line = splitLine(raw, &why);
        if (!line) return fail(why);
        if (line->tag.empty()) continue;
        Fields f(*line, &why);
        if (line->tag == "info") {
            font.face = f.text("face");
            // The size may be negative in the file; -32 is stored as 32.
            font.size = float(std::labs(f.integer("size", -kMaxMetric, kMaxMetric, 0)));
        } else if (line->tag == "common") {
            font.lineHeight = float(f.integer("lineHeight", 1, kMaxMetric));
            font.base = float(f.integer("base", 0, kMaxMetric, 0));
            font.scaleW = int(f.integer("scaleW", 0, kMaxCoord, 0));
            font.scaleH = int(f.integer("scaleH", 0, kMaxCoord, 0));
            // Without a pages member exactly one page is expected. An explicit 0 turns off the
            // count comparison further down.
            pageCount = int(f.integer("pages", 0, kMaxPages, 1));
            sawCommon = true;
        } else if (line->tag == "page") {
            long id = f.integer("id", 0, kMaxPages - 1);
            std::string file = f.text("file");
            // These checks wait for ok() so that a bad id is reported as such by the common check
            // at the end of the loop.
            if (f.ok() && file.empty()) return fail("page without a file");
            if (f.ok() && (file.front() == '/' || file.find("..") != std::string::npos)) {
                return fail("page file outside the font's folder");
            }
            if (f.ok() && !pageIds.insert(id).second) return fail("page " + std::to_string(id) + " given twice");
            pagesById[id] = file;
        } else if (line->tag == "chars") {
            // The count must be a number in range, but it is not compared with the glyphs read.
            f.integer("count", 0, kMaxCodePoint, 0);
        } else if (line->tag == "char") {
            BitmapGlyph g;
            g.id = char32_t(f.integer("id", 0, kMaxCodePoint));
            g.rect = Rect(float(f.integer("x", 0, kMaxCoord)), float(f.integer("y", 0, kMaxCoord)),
                          float(f.integer("width", 0, kMaxCoord)), float(f.integer("height", 0, kMaxCoord)));
            g.xOffset = float(f.integer("xoffset", -kMaxMetric, kMaxMetric, 0));
            g.yOffset = float(f.integer("yoffset", -kMaxMetric, kMaxMetric, 0));
            g.xAdvance = float(f.integer("xadvance", -kMaxMetric, kMaxMetric));
            g.page = int(f.integer("page", 0, kMaxPages - 1, 0));
            // A glyph id given again replaces the earlier glyph.
            if (f.ok()) font.glyphs[g.id] = g;
        } else if (line->tag == "kernings") {
            f.integer("count", 0, 1L << 24, 0);
        } else if (line->tag == "kerning") {
            char32_t first = char32_t(f.integer("first", 0, kMaxCodePoint));
            char32_t second = char32_t(f.integer("second", 0, kMaxCodePoint));
            float amount = float(f.integer("amount", -kMaxMetric, kMaxMetric));
            if (f.ok()) font.kerning[{first, second}] = amount;
        } else {
            return fail("unknown line \"" + line->tag + "\"");
        }
        if (!f.ok()) return fail(why);
    }
    lineNumber = 0;
    if (!sawCommon) return fail("no common line");
    if (font.glyphs.empty()) return fail("no glyphs");
    // Pages are numbered 0..n-1 with none missing.
    for (long i = 0; i < long(pagesById.size()); ++i) {
        // Ids 0 and 2 make two pages, so the loop looks for 0 and 1 and reports page 1 as missing.
        if (!pagesById.count(i)) return fail("page " + std::to_string(i) + " is missing");
        // Appending in id order makes the index in `pages` equal the page id, which glyphs use to
        // refer to their page.
        font.pages.push_back(pagesById[i]);
    }
    if (font.pages.empty()) return fail("no page image");
    if (pageCount && int(font.pages.size()) != pageCount) return fail("page count does not match the pages");
    for (const auto& [id, g] : font.glyphs) {
        if (g.page >= int(font.pages.size())) return fail("glyph " + std::to_string(id) + " is on a missing page");
        // Checked only when both sheet dimensions are given. Touching the edge is allowed: x 240
        // with width 16 ends at 256 on a sheet 256 wide.
        if (font.scaleW && font.scaleH && (g.rect.maxX() > float(font.scaleW) || g.rect.maxY() > float(font.scaleH))) {
            return fail("glyph " + std::to_string(id) + " lies outside its page");
        }
    }
    return font;
}

namespace {
struct BitmapFontCache {
    std::map<std::string, std::unique_ptr<BitmapFont>> fonts;  // nullptr: known bad
};
BitmapFontCache& fontCache() {
    static BitmapFontCache cache;
    return cache;
}
}  // namespace

const BitmapFont* loadBitmapFont(const std::string& file) {
    auto& fonts = fontCache().fonts;
    auto it = fonts.find(file);
    // A null entry is a remembered failure, so a bad file is neither read nor logged again until
    // the cache is cleared.
    if (it != fonts.end()) return it->second.get();
    std::unique_ptr<BitmapFont> loaded;
    std::string text = FileUtils::instance().getStringFromFile(file);
    if (text.empty()) {
        log("BitmapFont: cannot read \"%s\"", file.c_str());
    } else {
        std::string error;
        std::optional<BitmapFont> font = parseBitmapFont(text, &error);
        if (!font) {
            log("BitmapFont: bad font \"%s\": %s", file.c_str(), error.c_str());
        } else {
            size_t slash = file.rfind('/');
            std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
            // For "fonts/ui.fnt" the page "ui_0.png" becomes "fonts/ui_0.png"; a name without a
            // slash adds no folder.
            for (std::string& page : font->pages) page = folder + page;
            loaded = std::make_unique<BitmapFont>(std::move(*font));
        }
    }
    // Taken before the move below, which leaves `loaded` null. The font itself stays at the same
    // address.
    const BitmapFont* result = loaded.get();
    fonts[file] = std::move(loaded);
    return result;
}

// Destroys the cached fonts, so pointers from loadBitmapFont() must not be used afterwards.
// Failures are forgotten as well, and the next load tries those files again.
void clearBitmapFonts() { fontCache().fonts.clear(); }

}  // namespace mp
