/*
 * Reads the text lists of frames, fonts and sounds, checks them and builds a Manifest from them.
 * loadManifest fetches the files and parseManifest runs one parser per list; each parser gets its
 * lines, already split into words, from forEachManifestLine. The parsers share the error list and
 * a set of names already taken, so a name used in one list cannot be used again in another. Most
 * faults are collected rather than ending the run, and a single one is enough to withhold the
 * whole manifest.
 */
#include "Manifest.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "Utf8.h"

namespace assetgen {

namespace {

// Built on first use and then shared. All entries are opaque, with alpha 255.
const std::map<std::string, Rgba>& palette() {
    static const std::map<std::string, Rgba> colours = {
        {"red", {200, 40, 40, 255}},     {"orange", {235, 120, 30, 255}}, {"yellow", {235, 200, 40, 255}},
        {"green", {50, 150, 60, 255}},   {"teal", {30, 150, 150, 255}},   {"blue", {40, 90, 200, 255}},
        {"navy", {30, 45, 100, 255}},    {"purple", {120, 60, 170, 255}}, {"pink", {225, 100, 150, 255}},
        {"brown", {130, 85, 50, 255}},   {"grey", {120, 120, 125, 255}},  {"dark", {40, 40, 48, 255}},
        {"white", {245, 245, 240, 255}}, {"gold", {215, 170, 40, 255}},   {"black", {10, 10, 12, 255}},
        {"cream", {245, 235, 205, 255}}, {"sky", {110, 180, 235, 255}},   {"wood", {110, 70, 40, 255}},
    };
    return colours;
}

// Only a list of accepted names: a style missing here is reported by parseFrames.
const std::set<std::string>& styles() {
    static const std::set<std::string> names = {"button", "tab",   "panel",    "bg",      "title", "label", "icon",
                                                "heart",  "coin",  "arrow",    "check",   "close", "photo", "frame",
                                                "bar",    "nine",  "anim",     "spinner", "card",  "tag",   "star",
                                                "digit",  "gauge", "cardback", "shine",   "fan"};
    return names;
}

const std::set<std::string>& soundStyles() {
    static const std::set<std::string> names = {"click", "tone",  "chime", "rise", "fall",
                                                "noise", "music", "voice", "tick", "silence"};
    return names;
}

// Splits a line into words; a double-quoted word may hold blanks and the escapes \n, \" and \\.
std::optional<std::vector<std::string>> words(const std::string& line) {
    // A quoted word keeps one leading quote as a mark and loses its closing one, so callers can
    // tell an empty caption from a missing one. The line a "b c" gives the words a and "b c. The
    // result is empty for a blank or comment line and nullopt for an unclosed quote.
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // A # starts a comment only where a word would begin; a#b remains one word.
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // The closing quote ends the word at once, even with no blank after it, so "a"b
                // gives two words.
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size()) {
                    char e = line[i++];
                    // Apart from n, the escaped character stands for itself, which covers \" and
                    // \\.
                    word += e == 'n' ? '\n' : e;
                } else {
                    word += c;
                }
            }
            if (!closed) return std::nullopt;
            out.push_back("\"" + word);  // marks the word as quoted
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
            out.push_back(word);
        }
    }
    return out;
}

// The mark is unambiguous because words() reads every word that starts with a quote as a quoted
// one.
bool isQuoted(const std::string& w) { return !w.empty() && w[0] == '"'; }
std::string unquote(const std::string& w) { return isQuoted(w) ? w.substr(1) : w; }

// Accepts digits only, so the result is never negative. The limit of six digits keeps it at 999999
// or less, where std::stoi cannot overflow. `out` is untouched on failure.
bool parseInt(const std::string& s, int& out) {
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::stoi(s);
    return true;
}

// Splits at the first x: 64x32 gives 64 and 32, while 64x32x2 fails because 32x2 is not a number.
// `w` may already be set when the height turns out bad.
bool parseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    return parseInt(s.substr(0, x), w) && parseInt(s.substr(x + 1), h);
}

// Finds the one conversion of a pattern: its position, length and kind.
struct Conversion {
    // `len` covers everything from the percent sign to the kind letter. In card_%02d the
    // conversion has pos 5, len 4, width 2 and kind d.
    size_t pos = 0, len = 0;
    int width = 0;
    char kind = 0;
};
// Returns nullopt for a pattern with no conversion, with more than one, or with one of an
// unsupported form. A width is read only after a 0, so %02d is accepted but %2d is not, and %%
// counts as unsupported.
std::optional<Conversion> findConversion(const std::string& pattern) {
    std::optional<Conversion> found;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        size_t j = i + 1;
        int width = 0;
        if (j < pattern.size() && pattern[j] == '0') {
            ++j;
            while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])))
                width = width * 10 + (pattern[j++] - '0');
        }
        if (j >= pattern.size()) return std::nullopt;
        char k = pattern[j];
        if (k != 'd' && k != 'u' && k != 'c') return std::nullopt;
        if (found) return std::nullopt;  // one conversion per name
        found = Conversion{i, j - i + 1, width, k};
        // Continues after the kind letter, as the conversion has been fully read.
        i = j;
    }
    return found;
}

// Searches on behind the inserted text, so a `to` that contains `from` cannot cause an endless
// loop. `from` must not be empty, since an empty string is found at every position.
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
}

std::string readFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    // Taken right after opening, so `ok` tells whether the file could be opened. An empty file
    // counts as read and gives empty text.
    ok = static_cast<bool>(in);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Calls `each` with the words of every line of `text` that has any, its line number and a
// function that reports a fault on that line of `file`; a line with an unterminated quote is
// reported and skipped.
using LineFail = std::function<void(const std::string&)>;
void forEachManifestLine(const std::string& text, const char* file, std::vector<ManifestError>& errors,
                         const std::function<void(const std::vector<std::string>&, int, const LineFail&)>& each) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Captures lineNo by reference, so one function serves all lines and reports the current one.
    // It refers to locals here and must not be kept after the call.
    const LineFail fail = [&](const std::string& msg) { errors.push_back({file, lineNo, msg}); };
    while (std::getline(in, raw)) {
        ++lineNo;
        auto w = words(raw);
        if (!w) {
            fail("unterminated quote");
            continue;
        }
        if (!w->empty()) each(*w, lineNo, fail);
    }
}

void parseFrames(const std::string& text, Manifest& m, std::vector<ManifestError>& errors,
                 std::set<std::string>& seen) {
    // Frames go to the sheet or files group declared last. The pointer is set again after each
    // push_back, because growing the container may move its elements.
    SheetSpec* current = nullptr;
    forEachManifestLine(
        text, "frames.txt", errors, [&](const std::vector<std::string>& t, int lineNo, const LineFail& fail) {
            if (t[0] == "sheet" || t[0] == "files") {
                SheetSpec s;
                s.standalone = t[0] == "files";
                if (!s.standalone) {
                    if (t.size() != 2) {
                        fail("sheet needs one base name");
                        return;
                    }
                    s.base = t[1];
                    // A repeated sheet is reported but still added, so the frames below it are
                    // checked too.
                    if (!seen.insert(s.plistPath()).second) fail("sheet " + s.base + " is declared twice");
                }
                m.sheets.push_back(s);
                current = &m.sheets.back();
                return;
            }
            if (!current) {
                fail("frame before the first sheet or files line");
                return;
            }
            // `k` is the next word to read. After the name come an optional range, the size, the
            // style with an optional colour, and an optional caption.
            size_t k = 1;
            std::vector<int> numbers;
            bool ranged = false;
            // A word made only of digits, dots and commas is taken as a range. A size such as
            // 64x32 contains an x and so falls through to the next step.
            if (k < t.size() && !t[k].empty() && t[k].find_first_not_of("0123456789.,") == std::string::npos) {
                auto r = parseRange(t[k]);
                if (!r) {
                    fail("bad range " + t[k]);
                    return;
                }
                numbers = *r;
                ranged = true;
                ++k;
            }
            int width = 0, height = 0;
            if (k >= t.size() || !parseSize(t[k], width, height)) {
                fail("expected <width>x<height>");
                return;
            }
            ++k;
            // parseSize accepts 0, so the lower bound is needed as well as the upper one.
            if (width < 1 || height < 1 || width > 2048 || height > 2048) {
                fail("size out of 1..2048");
                return;
            }
            if (k >= t.size() || isQuoted(t[k])) {
                fail("expected a style");
                return;
            }
            std::string style = t[k], colour;
            // button:red gives style button and colour red. Without a colon the colour stays empty
            // and is not checked. An unknown colour or style does not end the line, so later
            // faults on it are reported too.
            if (size_t colon = style.find(':'); colon != std::string::npos) {
                colour = style.substr(colon + 1);
                style = style.substr(0, colon);
                if (!paletteColour(colour)) fail("unknown colour " + colour);
            }
            if (!isKnownStyle(style)) fail("unknown style " + style);
            ++k;
            std::string caption;
            if (k < t.size()) {
                if (!isQuoted(t[k]) || k + 1 != t.size()) {
                    fail("the caption must be one quoted text at the end");
                    return;
                }
                caption = unquote(t[k]);
            }
            const std::string& pattern = t[0];
            bool hasConversion = findConversion(pattern).has_value();
            // Name and range must agree: a range without a conversion would give each frame the
            // same name, and a conversion without a range would have no number to put in.
            if (hasConversion != ranged) {
                fail(ranged ? "a range needs a printf conversion in the name" : "a printf name needs a range");
                return;
            }
            // -1 marks a frame without a number. It cannot clash with a real one, since parseRange
            // yields no negative values.
            if (!ranged) numbers = {-1};
            for (size_t position = 0; position < numbers.size(); ++position) {
                int n = numbers[position];
                FrameSpec f;
                f.pattern = pattern;
                f.index = n;
                // The place in the list, not the number itself: for 3,7..8 the indexes are 3, 7
                // and 8, the positions 0, 1 and 2, and rangeSize is 3.
                f.position = static_cast<int>(position);
                f.rangeSize = static_cast<int>(numbers.size());
                f.name = n < 0 ? pattern : formatPattern(pattern, n);
                f.width = width;
                f.height = height;
                f.style = style;
                f.colour = colour;
                f.caption = caption;
                // The caption gets the plain number even when the name pads it: 7 may be 07 in the
                // name but is 7 here.
                if (n >= 0) replaceAll(f.caption, "{n}", std::to_string(n));
                f.line = lineNo;
                // formatPattern returns an empty name for %c with a number above 9. Stopping here
                // gives one report instead of one for each remaining number.
                if (f.name.empty()) {
                    fail("cannot expand " + pattern);
                    break;
                }
                // Also catches a number repeated within one range, such as 1,1. The name must be
                // inserted before the frame is moved away below.
                if (!seen.insert(f.name).second) fail("duplicate name " + f.name);
                current->frames.push_back(std::move(f));
            }
        });
}

void parseFonts(const std::string& text, Manifest& m, std::vector<ManifestError>& errors, std::set<std::string>& seen) {
    forEachManifestLine(text, "fonts.txt", errors,
                        [&](const std::vector<std::string>& t, int lineNo, const LineFail& fail) {
                            FontSpec f;
                            // The word count is tested first, so the accesses to t[4] and t[2]
                            // stay in bounds. parseInt fills in f.size as part of the check.
                            if (t.size() < 5 || !isQuoted(t[4]) || !parseInt(t[2], f.size)) {
                                fail("expected <file> <face> <size> <colour> \"<characters>\"");
                                return;
                            }
                            f.file = t[0];
                            f.face = t[1];
                            f.colour = t[3];
                            f.characters = decodeUtf8(unquote(t[4]));
                            f.line = lineNo;
                            if (f.face != "regular" && f.face != "bold" && f.face != "extrabold")
                                fail("unknown face " + f.face);
                            if (!paletteColour(f.colour)) fail("unknown colour " + f.colour);
                            if (f.size < 6 || f.size > 128) fail("font size out of 6..128");
                            if (f.characters.empty()) fail("a font needs characters");
                            // The remaining words are X=text pairs that set what is drawn for a
                            // character. A bad pair is reported and the next one is still checked.
                            for (size_t k = 5; k < t.size(); ++k) {
                                std::string item = unquote(t[k]);
                                // The key is decoded before it is measured, so a Korean syllable
                                // of three bytes counts as one character. With no = the whole item
                                // is taken as key, and the test on `eq` below rejects it. As the
                                // split is at the first =, that character cannot itself be a key.
                                std::u32string key = decodeUtf8(item.substr(0, item.find('=')));
                                size_t eq = item.find('=');
                                if (eq == std::string::npos || key.size() != 1 || eq + 1 >= item.size()) {
                                    fail("expected X=text, got " + item);
                                    continue;
                                }
                                if (f.characters.find(key[0]) == std::u32string::npos)
                                    fail("X=text names a character the font lacks");
                                // If a character is given twice, the last text wins.
                                f.drawnAs[key[0]] = item.substr(eq + 1);
                            }
                            if (!seen.insert(f.file).second) fail("duplicate name " + f.file);
                            m.fonts.push_back(std::move(f));
                        });
}

void parseSounds(const std::string& text, Manifest& m, std::vector<ManifestError>& errors,
                 std::set<std::string>& seen) {
    forEachManifestLine(text, "sounds.txt", errors,
                        [&](const std::vector<std::string>& t, int lineNo, const LineFail& fail) {
                            if (t.size() != 3) {
                                fail("expected <file> <style> <seconds>");
                                return;
                            }
                            SoundSpec s;
                            s.file = t[0];
                            s.style = t[1];
                            s.line = lineNo;
                            try {
                                size_t used = 0;
                                s.seconds = std::stof(t[2], &used);
                                // std::stof stops at the first character it cannot use: for 1.5s
                                // it reads 3 of 4 characters. The throw sends such leftovers to
                                // the same handler as text that is no number at all.
                                if (used != t[2].size()) throw std::invalid_argument("trailing");
                            } catch (const std::exception&) {
                                fail("bad duration " + t[2]);
                                return;
                            }
                            if (!isKnownSoundStyle(s.style)) fail("unknown sound style " + s.style);
                            if (s.seconds < 0.05f || s.seconds > 30) fail("duration out of 0.05..30 s");
                            // At least five characters means a name before the extension, and the
                            // test also keeps the substr start from going below zero.
                            if (s.file.size() < 5 || s.file.substr(s.file.size() - 4) != ".ogg")
                                fail("sound files end in .ogg");
                            if (!seen.insert(s.file).second) fail("duplicate name " + s.file);
                            m.sounds.push_back(std::move(s));
                        });
}

}  // namespace

std::string ManifestError::text() const { return file + ":" + std::to_string(line) + ": " + message; }

std::optional<Rgba> paletteColour(const std::string& name) {
    auto it = palette().find(name);
    if (it == palette().end()) return std::nullopt;
    return it->second;
}

bool isKnownStyle(const std::string& style) { return styles().count(style) != 0; }
bool isKnownSoundStyle(const std::string& style) { return soundStyles().count(style) != 0; }

// Puts `n` in place of the conversion: card_%02d with 7 gives card_07. An empty result means
// failure, either a negative number, a pattern without exactly one usable conversion, or a number
// that %c cannot hold.
std::string formatPattern(const std::string& pattern, int n) {
    auto conv = findConversion(pattern);
    if (!conv || n < 0) return "";
    std::string value;
    // %c stands for a single digit character here, so only 0 to 9 fit.
    if (conv->kind == 'c') {
        if (n > 9) return "";
        value = std::string(1, static_cast<char>('0' + n));
    } else {
        value = std::to_string(n);
        // Only a short number is padded, and the test keeps the unsigned subtraction from
        // wrapping. A long one is kept whole: 123 with width 2 stays 123.
        if (static_cast<int>(value.size()) < conv->width)
            value.insert(0, static_cast<size_t>(conv->width) - value.size(), '0');
    }
    std::string out = pattern;
    out.replace(conv->pos, conv->len, value);
    return out;
}

// Expands 1..3,7 to 1, 2, 3, 7, keeping the written order and any repeats. Both ends are included,
// so 5..5 is one number, while 5..2 is rejected.
std::optional<std::vector<int>> parseRange(const std::string& text) {
    std::vector<int> out;
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, ',')) {
        size_t dots = part.find("..");
        int a = 0, b = 0;
        if (dots == std::string::npos) {
            // An empty part fails here, so 1,,2 is rejected. A single comma at the end is
            // accepted, as getline then finds no further part.
            if (!parseInt(part, a)) return std::nullopt;
            b = a;
        } else if (!parseInt(part.substr(0, dots), a) || !parseInt(part.substr(dots + 2), b) || b < a) {
            return std::nullopt;
        }
        for (int i = a; i <= b; ++i) out.push_back(i);
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::vector<std::string> Manifest::allNames() const {
    std::vector<std::string> names;
    for (const auto& s : sheets) {
        // A sheet adds its plist and texture as files of their own; a files group has neither and
        // adds just its frames.
        if (!s.standalone) {
            names.push_back(s.plistPath());
            names.push_back(s.texturePath());
        }
        for (const auto& f : s.frames) names.push_back(f.name);
    }
    for (const auto& f : fonts) names.push_back(f.file);
    for (const auto& s : sounds) names.push_back(s.file);
    return names;
}

// A linear search that returns the first match or null. The pointer leads into this manifest, so
// it is valid only while the manifest lives and its sheets are not changed.
const FrameSpec* Manifest::findFrame(const std::string& name) const {
    for (const auto& s : sheets)
        for (const auto& f : s.frames)
            if (f.name == name) return &f;
    return nullptr;
}

std::optional<Manifest> parseManifest(const std::string& framesText, const std::string& fontsText,
                                      const std::string& soundsText, std::vector<ManifestError>& errors) {
    Manifest m;
    std::set<std::string> seen;
    // `errors` may already hold entries from the caller, so success is judged by whether it grew,
    // not by whether it is empty.
    size_t before = errors.size();
    // All the lists are parsed even after a fault, so one run reports as much as possible. The
    // order decides who is blamed for a clash: a font that reuses a frame's name is reported, not
    // the frame.
    parseFrames(framesText, m, errors, seen);
    parseFonts(fontsText, m, errors, seen);
    parseSounds(soundsText, m, errors, seen);
    if (errors.size() != before) return std::nullopt;
    return m;
}

std::optional<Manifest> loadManifest(const std::string& dir, std::vector<ManifestError>& errors) {
    std::string texts[3];
    const char* files[3] = {"frames.txt", "fonts.txt", "sounds.txt"};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        texts[i] = readFile(dir + "/" + files[i], ok);
        if (!ok) {
            // Stops at the first file that cannot be opened, before any parsing, so a missing list
            // is not mistaken for an empty one.
            errors.push_back({files[i], 0, "cannot read " + dir + "/" + files[i]});
            return std::nullopt;
        }
    }
    return parseManifest(texts[0], texts[1], texts[2], errors);
}

}  // namespace assetgen
