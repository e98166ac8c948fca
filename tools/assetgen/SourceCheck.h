#pragma once
// Finds asset names that C++ sources ask for but the manifest lacks: every string literal
// ending in ".pvr.ccz", ".plist", ".ogg" or ".fnt". A printf pattern ("card_%02d.pvr.ccz",
// "Announce/Set%02d/%s.ogg") must match at least one manifest name. Fragments that only
// make sense glued to another text (".pvr.ccz", "_off.pvr.ccz") are left alone.
#include <string>
#include <vector>

#include "Manifest.h"

namespace assetgen {

struct QuotedName {
    std::string file;
    int line = 0;
    std::string name;
};

// The asset-name literals of one source text (comments are skipped).
std::vector<QuotedName> quotedAssetNames(const std::string& source, const std::string& fileName);
// True when `name` may be checked: neither empty before its extension nor a fragment.
bool isCheckableName(const std::string& name);
// True when the manifest holds the name, or a name the pattern can produce.
bool manifestHasName(const Manifest& manifest, const std::string& name);
// Scans .cpp, .cc, .h and .hpp files under the folders (missing folders are skipped).
std::vector<QuotedName> findMissingNames(const Manifest& manifest, const std::vector<std::string>& dirs);

}  // namespace assetgen
