#pragma once
// What a picture of the card-fan scene must show, wherever it was drawn (the window under
// Xvfb, or off screen): the places come from the scene itself, built on the headless engine
// at the design size, and are scaled to the picture.
#include <functional>

#include "engine/base/Types.h"

namespace desktoptest {

using PixelAt = std::function<mp::Color4B(int x, int y)>;

// Checks with EXPECT_*: every face-up card shows its face (bright card stock) at a part of
// it no other card covers, the card back shows its red, the table around them is felt
// green, and the turn label has white text pixels where it stands and none just above.
// Builds and then drops the scene on the director: call it with no other scene running.
void expectCardFanPicture(int width, int height, const PixelAt& pixel);

}  // namespace desktoptest
