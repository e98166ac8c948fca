/*
 * Turns XML property-list text into a tree of PlistValue, and short geometry strings into points,
 * sizes and rectangles. parsePlist runs a Reader over the text: document() checks the <plist>
 * wrapper and hands the first tag inside to valueFrom(), which calls itself for the members of
 * arrays and dictionaries and uses leafText() for the rest. These methods share one position that
 * moves forward through the text and one error record that keeps the first failure, so a step that
 * fails returns at once and its callers pass the empty result up. The geometry functions work
 * apart from the Reader, on text already taken from a value, through parseNumbers().
 */
#include "engine/resources/Plist.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace mp {

// String, Date and Data share text_ and differ only in kind_. Each factory here fills the one
// field that fits its kind and leaves the others at their defaults, so check kind() before
// trusting an accessor: text() of an integer is just empty.
PlistValue PlistValue::string(std::string s, Kind kind) {
    PlistValue v;
    v.kind_ = kind;
    v.text_ = std::move(s);
    return v;
}
PlistValue PlistValue::integer(int64_t value) {
    PlistValue v;
    v.kind_ = Kind::Integer;
    v.integer_ = value;
    return v;
}
PlistValue PlistValue::real(double value) {
    PlistValue v;
    v.kind_ = Kind::Real;
    v.real_ = value;
    return v;
}
PlistValue PlistValue::boolean(bool value) {
    PlistValue v;
    v.kind_ = Kind::Bool;
    v.bool_ = value;
    return v;
}
PlistValue PlistValue::array(Array items) {
    PlistValue v;
    v.kind_ = Kind::Array;
    v.array_ = std::move(items);
    return v;
}
PlistValue PlistValue::dict(Dict items) {
    PlistValue v;
    v.kind_ = Kind::Dict;
    v.dict_ = std::move(items);
    return v;
}

// The pointer leads into this value's own map, so it is valid only while this dictionary lives and
// keeps the entry.
const PlistValue* PlistValue::find(const std::string& key) const {
    if (kind_ != Kind::Dict) return nullptr;
    auto it = dict_.find(key);
    return it == dict_.end() ? nullptr : &it->second;
}

namespace {

// One tag as readTag() leaves it, without attributes. closing and selfClosing are not both true
// after a successful read, because readTag() refuses </name/>.
struct Tag {
    std::string name;
    bool closing = false;      // </name>
    bool selfClosing = false;  // <name/>
};

// A recursive-descent reader for one document. It holds a view and not a copy, so the caller's
// text must outlive it. pos_ never passes xml_.size(), which the substr() calls rely on: a start
// beyond the end would throw.
class Reader {
public:
    explicit Reader(std::string_view xml) : xml_(xml) {}

    std::optional<PlistValue> document() {
        skipProlog();
        if (failed_) return std::nullopt;
        Tag root;
        if (!readTag(&root)) return std::nullopt;
        if (root.name != "plist" || root.closing) return fail("expected <plist>");
        if (root.selfClosing) return fail("empty <plist>");
        Tag first;
        if (!readTag(&first)) return std::nullopt;
        // The root value counts as depth 1; each array or dictionary around a value adds one.
        std::optional<PlistValue> value = valueFrom(first, 1);
        if (!value) return std::nullopt;
        Tag end;
        if (!readTag(&end)) return std::nullopt;
        if (end.name != "plist" || !end.closing) return fail("expected </plist>");
        skipSpaceAndComments();
        if (pos_ != xml_.size()) return fail("text after </plist>");
        return value;
    }

    const std::string& error() const { return error_; }

private:
    // Keeps only the first reason and its offset, so later failures cannot hide the cause.
    // Returning nullopt_t lets methods with different optional results all write "return
    // fail(...)".
    std::nullopt_t fail(const std::string& why) {
        if (!failed_) {
            failed_ = true;
            error_ = why + " at byte " + std::to_string(pos_);
        }
        return std::nullopt;
    }

    bool startsWith(std::string_view s) const { return xml_.substr(pos_, s.size()) == s; }

    // strchr also finds the terminating zero of its list, so without the extra test a zero byte in
    // the text would pass as white space.
    void skipSpace() {
        while (pos_ < xml_.size() && std::strchr(" \t\r\n", xml_[pos_]) && xml_[pos_] != '\0') ++pos_;
    }

    // Skips past `terminator`; false when it never comes.
    bool skipPast(std::string_view terminator) {
        size_t at = xml_.find(terminator, pos_);
        if (at == std::string_view::npos) {
            // Moving to the end first makes the reported offset the length of the input.
            pos_ = xml_.size();
            fail("unterminated markup");
            return false;
        }
        pos_ = at + terminator.size();
        return true;
    }

    void skipSpaceAndComments() {
        for (;;) {
            skipSpace();
            if (startsWith("<!--")) {
                if (!skipPast("-->")) return;
            } else {
                return;
            }
        }
    }

    // Accepts a UTF-8 byte order mark at the very start only, then declarations, comments and a
    // DOCTYPE in whatever order they come, until something else appears.
    void skipProlog() {
        if (startsWith("\xEF\xBB\xBF")) pos_ += 3;
        for (;;) {
            skipSpaceAndComments();
            if (failed_) return;
            if (startsWith("<?")) {
                if (!skipPast("?>")) return;
            } else if (startsWith("<!DOCTYPE")) {
                if (!skipPast(">")) return;
            } else {
                return;
            }
        }
    }

    // Reads one whole tag and leaves pos_ just after its '>'. White space and comments before the
    // tag are skipped, which is what allows them between elements.
    bool readTag(Tag* tag) {
        skipSpaceAndComments();
        // The skip returns nothing, so an unterminated comment shows only in failed_.
        if (failed_) return false;
        if (pos_ >= xml_.size() || xml_[pos_] != '<') {
            fail("expected a tag");
            return false;
        }
        ++pos_;
        tag->closing = pos_ < xml_.size() && xml_[pos_] == '/';
        if (tag->closing) ++pos_;
        size_t nameStart = pos_;
        while (pos_ < xml_.size() && (std::isalnum(static_cast<unsigned char>(xml_[pos_])) || xml_[pos_] == '_'))
            ++pos_;
        tag->name = std::string(xml_.substr(nameStart, pos_ - nameStart));
        if (tag->name.empty()) {
            fail("bad tag name");
            return false;
        }
        // Attributes (only <plist version="1.0"> has any) are skipped, quotes respected.
        char quote = 0;
        // A '>' inside quotes does not end the tag, while a '<' outside them stops the loop and is
        // then reported as an unterminated tag.
        while (pos_ < xml_.size()) {
            char c = xml_[pos_];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>' || c == '<') {
                break;
            }
            ++pos_;
        }
        if (pos_ >= xml_.size() || xml_[pos_] != '>') {
            fail("unterminated tag");
            return false;
        }
        // The name ends before the '/', and the loop above runs over it, so looking one byte back
        // from '>' recognizes both <dict/> and <dict />.
        tag->selfClosing = pos_ > 0 && xml_[pos_ - 1] == '/';
        ++pos_;
        if (tag->closing && tag->selfClosing) {
            fail("bad closing tag");
            return false;
        }
        return true;
    }

    // Character data up to the next '<', with entities replaced.
    std::optional<std::string> readText() {
        std::string out;
        while (pos_ < xml_.size() && xml_[pos_] != '<') {
            char c = xml_[pos_];
            if (c != '&') {
                out.push_back(c);
                ++pos_;
                continue;
            }
            size_t semi = xml_.find(';', pos_);
            // The limit lets the ';' stand at most 10 bytes after the '&'. The longest hexadecimal
            // reference without leading zeros, &#x10FFFF;, has it at 9.
            if (semi == std::string_view::npos || semi - pos_ > 10) return fail("bad entity");
            std::string_view name = xml_.substr(pos_ + 1, semi - pos_ - 1);
            if (name == "lt")
                out.push_back('<');
            else if (name == "gt")
                out.push_back('>');
            else if (name == "amp")
                out.push_back('&');
            else if (name == "quot")
                out.push_back('"');
            else if (name == "apos")
                out.push_back('\'');
            else if (!name.empty() && name[0] == '#') {
                // strtoul needs a zero-terminated string, which a view into the text is not. "#65"
                // and "#x41" both give code point 65, the letter A.
                std::string digits(name.substr(1));
                int base = 10;
                if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
                    base = 16;
                    digits.erase(0, 1);
                }
                char* end = nullptr;
                unsigned long cp = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, base);
                // The empty case is tested first because end is still null then. Zero, values
                // beyond 0x10FFFF and the surrogates 0xD800 to 0xDFFF are refused, so appendUtf8()
                // gets only code points that UTF-8 can encode.
                if (digits.empty() || *end != '\0' || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                    return fail("bad character reference");
                }
                appendUtf8(out, static_cast<char32_t>(cp));
            } else {
                return fail("unknown entity");
            }
            pos_ = semi + 1;
        }
        return out;
    }

    // The first byte carries the length mark and the top bits, and each following byte carries six
    // more bits under 0x80. U+20AC takes the three-byte branch and becomes E2 82 AC.
    static void appendUtf8(std::string& out, char32_t cp) {
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }

    // The text of a leaf element whose opening tag was just read, through its closing tag.
    std::optional<std::string> leafText(const Tag& open) {
        // A self-closing leaf has no closing tag to read, so <string/> is simply empty text.
        if (open.selfClosing) return std::string();
        std::optional<std::string> text = readText();
        if (!text) return std::nullopt;
        Tag end;
        if (!readTag(&end)) return std::nullopt;
        // readText() stops at any '<', so this is where a child element inside a leaf is refused.
        // A comment may follow the text, but more text after the comment fails in readTag().
        if (!end.closing || end.name != open.name) return fail("expected </" + open.name + ">");
        return text;
    }

    // The result points into the argument's characters, so the string behind it must stay alive
    // and unchanged while the view is used.
    static std::string_view trimmed(std::string_view s) {
        while (!s.empty() && std::strchr(" \t\r\n", s.front())) s.remove_prefix(1);
        while (!s.empty() && std::strchr(" \t\r\n", s.back())) s.remove_suffix(1);
        return s;
    }

    // Builds the value whose opening tag the caller has already read, and consumes the text
    // through its closing tag.
    std::optional<PlistValue> valueFrom(const Tag& open, int depth) {
        // Bounds the recursion, so input cannot exhaust the stack by nesting: depth 64 is still
        // read, 65 fails.
        if (depth > kMaxPlistDepth) return fail("nesting too deep");
        if (open.closing) return fail("unexpected </" + open.name + ">");
        const std::string& name = open.name;
        if (name == "true" || name == "false") {
            // <true/> is complete as it stands, whereas <true></true> must still be read through
            // its closing tag.
            if (!open.selfClosing && !leafText(open)) return std::nullopt;
            return PlistValue::boolean(name == "true");
        }
        if (name == "string" || name == "date" || name == "data") {
            std::optional<std::string> text = leafText(open);
            if (!text) return std::nullopt;
            auto kind = name == "string" ? PlistValue::Kind::String
                        : name == "date" ? PlistValue::Kind::Date
                                         : PlistValue::Kind::Data;
            // Only the ends of data are trimmed; line breaks within it stay, and strings and dates
            // keep all their white space. The temporary string is built before the assignment, so
            // the view does not read characters being overwritten.
            if (kind == PlistValue::Kind::Data) *text = std::string(trimmed(*text));
            return PlistValue::string(std::move(*text), kind);
        }
        if (name == "integer") {
            std::optional<std::string> text = leafText(open);
            if (!text) return std::nullopt;
            std::string digits(trimmed(*text));
            char* end = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE
            // would make a good number fail.
            errno = 0;
            long long v = digits.empty() ? 0 : std::strtoll(digits.c_str(), &end, 10);
            // end must reach the terminating zero: "12px" stops at 'p' and is refused.
            if (digits.empty() || *end != '\0' || errno == ERANGE) return fail("bad integer");
            return PlistValue::integer(v);
        }
        if (name == "real") {
            std::optional<std::string> text = leafText(open);
            if (!text) return std::nullopt;
            std::string digits(trimmed(*text));
            char* end = nullptr;
            double v = digits.empty() ? 0 : std::strtod(digits.c_str(), &end);
            // The finite test refuses "inf" and "nan", which strtod accepts, and numbers too large
            // for a double, such as 1e999.
            if (digits.empty() || *end != '\0' || !std::isfinite(v)) return fail("bad real");
            return PlistValue::real(v);
        }
        if (name == "array") {
            PlistValue::Array items;
            if (open.selfClosing) return PlistValue::array(std::move(items));
            // Leaves only by the matching closing tag or by an error; when the text runs out,
            // readTag() fails.
            for (;;) {
                Tag tag;
                if (!readTag(&tag)) return std::nullopt;
                if (tag.closing) {
                    if (tag.name != "array") return fail("expected </array>");
                    return PlistValue::array(std::move(items));
                }
                std::optional<PlistValue> item = valueFrom(tag, depth + 1);
                if (!item) return std::nullopt;
                items.push_back(std::move(*item));
            }
        }
        if (name == "dict") {
            PlistValue::Dict entries;
            if (open.selfClosing) return PlistValue::dict(std::move(entries));
            for (;;) {
                Tag tag;
                if (!readTag(&tag)) return std::nullopt;
                if (tag.closing) {
                    if (tag.name != "dict") return fail("expected </dict>");
                    return PlistValue::dict(std::move(entries));
                }
                if (tag.name != "key") return fail("expected <key>");
                std::optional<std::string> key = leafText(tag);
                if (!key) return std::nullopt;
                Tag valueTag;
                if (!readTag(&valueTag)) return std::nullopt;
                // A key without a value ends up here with </dict> as valueTag, which valueFrom()
                // refuses as an unexpected closing tag.
                std::optional<PlistValue> value = valueFrom(valueTag, depth + 1);
                if (!value) return std::nullopt;
                // When a key is repeated, the last value replaces the earlier one.
                entries[*key] = std::move(*value);
            }
        }
        return fail("unknown element <" + name + ">");
    }

    std::string_view xml_;
    size_t pos_ = 0;
    bool failed_ = false;
    std::string error_;
};

// Reads "{a,b,...}" numbers after stripping every brace; `count` numbers are required.
bool parseNumbers(std::string_view text, float* out, int count) {
    // Braces turn into spaces, so one loop reads points and rectangles alike: "{{1,2},{3,4}}"
    // becomes "  1,2 , 3,4  ". Returning false may leave out partly written, so the callers use it
    // only after true.
    std::string cleaned;
    int depth = 0;
    for (char c : text) {
        if (c == '{') {
            ++depth;
            cleaned.push_back(' ');
        } else if (c == '}') {
            // Catches a closing brace that comes before its opening one, as in "}{", which the
            // final count alone would miss.
            if (--depth < 0) return false;
            cleaned.push_back(' ');
        } else {
            cleaned.push_back(c);
        }
    }
    if (depth != 0) return false;
    const char* p = cleaned.c_str();
    for (int i = 0; i < count; ++i) {
        while (*p == ' ' || *p == '\t') ++p;
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // end == p means that strtod found no number, as in "{,2}".
        if (end == p || !std::isfinite(v)) return false;
        out[i] = static_cast<float>(v);
        p = end;
        while (*p == ' ' || *p == '\t') ++p;
        if (i + 1 < count) {
            if (*p != ',') return false;
            ++p;
        }
    }
    while (*p == ' ' || *p == '\t') ++p;
    // Anything left over fails the whole text: with count 2, "{1,2,3}" stops at ",3".
    return *p == '\0';
}

}  // namespace

// error is written only on failure and keeps its old content on success.
std::optional<PlistValue> parsePlist(std::string_view xml, std::string* error) {
    Reader reader(xml);
    std::optional<PlistValue> value = reader.document();
    if (!value && error) *error = reader.error();
    return value;
}

std::optional<Vec2> parsePlistPoint(std::string_view text) {
    float v[2];
    if (!parseNumbers(text, v, 2)) return std::nullopt;
    return Vec2(v[0], v[1]);
}

std::optional<Size> parsePlistSize(std::string_view text) {
    float v[2];
    if (!parseNumbers(text, v, 2)) return std::nullopt;
    return Size(v[0], v[1]);
}

// The numbers come in the order x, y, width, height; negative sizes pass here and are left to the
// caller to judge.
std::optional<Rect> parsePlistRect(std::string_view text) {
    float v[4];
    if (!parseNumbers(text, v, 4)) return std::nullopt;
    return Rect(v[0], v[1], v[2], v[3]);
}

}  // namespace mp
