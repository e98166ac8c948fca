#pragma once
// The generated pack and its manifest, read once for all tests of this binary.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Manifest.h"
#include "engine/resources/Image.h"
#include "engine/resources/SpriteSheet.h"
#include "tests/harness/common/Files.h"

namespace assetstest {

std::string packPath(const std::string& name);
using mp::test::readFileBytes;
using mp::test::readFileText;

// The manifest the pack was drawn from (the test fails when it does not parse).
const assetgen::Manifest& manifest();

struct DecodedSheet {
    mp::SpriteSheet sheet;
    mp::Image texture;
};
// Parses "<base>.plist" and decodes its texture with the engine's readers; nullopt, with
// the reason in `error`, when either fails.
std::optional<DecodedSheet> decodeSheet(const std::string& base, std::string* error);
// Every frame of the pack by name, cut out of its sheet or read from its own file.
const std::map<std::string, mp::Image>& allFrameImages();

mp::Image crop(const mp::Image& image, int x, int y, int w, int h);
// Share of pixels (0..1) whose channels differ by more than `tolerance` somewhere.
double differingShare(const mp::Image& a, const mp::Image& b, int tolerance = 8);

}  // namespace assetstest
