/*
 * Finds asset names quoted in C++ sources that the manifest does not provide. findMissingNames
 * gathers the source files and feeds each text to quotedAssetNames, a small scanner that tells
 * string literals from comments and character literals. Names that pass isCheckableName are looked
 * up in a set of all manifest names first; what is not there goes to manifestHasName, which turns
 * printf patterns into pieces and matches them against each name.
 */
#include "SourceCheck.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace assetgen {

namespace {
const char* kExtensions[] = {".pvr.ccz", ".plist", ".ogg", ".fnt"};

bool endsWith(const std::string& s, const std::string& suffix) {
    // The size test must come first: without it the subtraction would wrap for a string shorter
    // than the suffix.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isAssetName(const std::string& s) {
    for (const char* ext : kExtensions)
        if (endsWith(s, ext)) return true;
    return false;
}

// A printf pattern as a list of pieces: literal characters, "%d" (one or more digits),
// "%c" (any one character) and "%s" (any text, possibly empty).
struct Piece {
    enum Kind { Literal, Digits, AnyChar, AnyText } kind;
    char c = 0;
};

// nullopt when the name holds no conversion (it is then compared as it stands).
std::optional<std::vector<Piece>> patternPieces(const std::string& name) {
    std::vector<Piece> pieces;
    bool any = false;
    for (size_t i = 0; i < name.size(); ++i) {
        // "card_%02d.ogg" becomes the literals of "card_", one Digits piece and the literals of
        // ".ogg". A '%' that starts no conversion is kept as a literal.
        if (name[i] == '%' && i + 1 < name.size()) {
            if (name[i + 1] == '%') {
                pieces.push_back({Piece::Literal, '%'});
                ++i;
                continue;
            }
            // Skips the width and any 'l', so "%02d" and "%lu" are recognised. The width is not
            // stored: "%02d" also matches "7" or "123".
            size_t j = i + 1;
            while (j < name.size() && (std::isdigit(static_cast<unsigned char>(name[j])) || name[j] == 'l')) ++j;
            if (j < name.size() && std::isalpha(static_cast<unsigned char>(name[j]))) {
                char k = name[j];
                // Any other conversion letter counts as free text, the most permissive kind.
                pieces.push_back({k == 'd' || k == 'u' || k == 'i' ? Piece::Digits
                                  : k == 'c'                       ? Piece::AnyChar
                                                                   : Piece::AnyText});
                any = true;
                i = j;
                continue;
            }
        }
        pieces.push_back({Piece::Literal, name[i]});
    }
    if (!any) return std::nullopt;
    return pieces;
}

// Matches pieces from pi on against s from si on, backtracking where a piece can take several
// lengths. For "%d0.ogg" and "100.ogg", Digits first takes "1", fails at the second '0' where '.'
// is due, then takes "10" and succeeds.
bool matches(const std::vector<Piece>& p, size_t pi, const std::string& s, size_t si) {
    // The whole name must be used up, so a pattern cannot match a mere beginning.
    if (pi == p.size()) return si == s.size();
    switch (p[pi].kind) {
        case Piece::Literal: return si < s.size() && s[si] == p[pi].c && matches(p, pi + 1, s, si + 1);
        case Piece::AnyChar: return si < s.size() && matches(p, pi + 1, s, si + 1);
        case Piece::Digits:
            // Starts by consuming one character, so an empty run of digits never matches.
            for (size_t end = si; end < s.size() && std::isdigit(static_cast<unsigned char>(s[end])); ++end)
                if (matches(p, pi + 1, s, end + 1)) return true;
            return false;
        case Piece::AnyText:
            // Runs up to and including s.size(): the text may be empty or take all the rest.
            for (size_t end = si; end <= s.size(); ++end)
                if (matches(p, pi + 1, s, end)) return true;
            return false;
    }
    return false;
}
}  // namespace

std::vector<QuotedName> quotedAssetNames(const std::string& source, const std::string& fileName) {
    std::vector<QuotedName> out;
    // Separate states keep a quote inside a comment, or "//" inside a string, from being misread.
    enum { Code, String, Char, LineComment, BlockComment } state = Code;
    int line = 1, startLine = 1;
    std::string literal;
    for (size_t i = 0; i < source.size(); ++i) {
        char c = source[i];
        char next = i + 1 < source.size() ? source[i + 1] : '\0';
        if (c == '\n') ++line;
        switch (state) {
            case Code:
                if (c == '/' && next == '/')
                    state = LineComment, ++i;
                else if (c == '/' && next == '*')
                    state = BlockComment, ++i;
                else if (c == '"')
                    state = String, literal.clear(), startLine = line;
                else if (c == '\'')
                    state = Char;
                break;
            case String:
                // Takes the character after a backslash as it stands, so an escaped quote does not
                // end the literal.
                if (c == '\\' && i + 1 < source.size()) {
                    literal += next;
                    ++i;
                } else if (c == '"') {
                    if (isAssetName(literal)) out.push_back({fileName, startLine, literal});
                    state = Code;
                } else if (c == '\n') {
                    state = Code;  // not a literal after all (or a broken one)
                } else {
                    literal += c;
                }
                break;
            case Char:
                // Steps over the escaped character, so that '\'' is read as one literal. This
                // state also keeps '"' from opening a string.
                if (c == '\\')
                    ++i;
                else if (c == '\'' || c == '\n')
                    state = Code;
                break;
            case LineComment:
                if (c == '\n') state = Code;
                break;
            case BlockComment:
                if (c == '*' && next == '/') state = Code, ++i;
                break;
        }
    }
    return out;
}

bool isCheckableName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name[0] == '_') return false;
    for (const char* ext : kExtensions)
        if (endsWith(name, ext)) return name.size() > std::string(ext).size();
    return false;
}

// A plain name needs an exact match, a pattern needs one manifest name it can produce. The name
// list is rebuilt on each call, which is why findMissingNames asks its own set first.
bool manifestHasName(const Manifest& manifest, const std::string& name) {
    std::vector<std::string> names = manifest.allNames();
    auto pieces = patternPieces(name);
    if (!pieces) return std::find(names.begin(), names.end(), name) != names.end();
    for (const std::string& n : names)
        if (matches(*pieces, 0, n, 0)) return true;
    return false;
}

std::vector<QuotedName> findMissingNames(const Manifest& manifest, const std::vector<std::string>& dirs) {
    std::vector<QuotedName> missing;
    std::set<std::string> known;
    for (const std::string& n : manifest.allNames()) known.insert(n);
    std::vector<std::filesystem::path> files;
    for (const std::string& dir : dirs) {
        std::error_code ec;
        if (!std::filesystem::is_directory(dir, ec)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
            if (!entry.is_regular_file()) continue;
            std::string ext = entry.path().extension().string();
            if (ext == ".cpp" || ext == ".cc" || ext == ".h" || ext == ".hpp") files.push_back(entry.path());
        }
    }
    // Directory iteration has no defined order; sorting makes the report the same from run to run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        for (const QuotedName& q : quotedAssetNames(ss.str(), path.string())) {
            if (!isCheckableName(q.name)) continue;
            if (known.count(q.name) || manifestHasName(manifest, q.name)) continue;
            // Kept per occurrence: a name missing in three places is reported three times, each
            // with its file and line.
            missing.push_back(q);
        }
    }
    return missing;
}

}  // namespace assetgen
