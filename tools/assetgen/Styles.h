#pragma once
// Drawing one manifest frame by its style: buttons, tabs, panels, backgrounds, titles,
// icons, animation frames, cards...
#include <string>

#include "Canvas.h"
#include "Manifest.h"
#include "Text.h"

namespace assetgen {

enum class ButtonState { Normal, Pressed, Disabled };

// Read from the frame name the way the art is named: "..._on", "...OnBtn", "..._02on",
// "100on_1" are the pressed / selected image; "_disable" and "_lock" the disabled one.
// The last "on" or "off" word counts: "setup_btn_on_off" is the ON button's normal image.
ButtonState buttonStateFromName(const std::string& frameName);

// The frame's base colour: the manifest's colour, or one picked from the name so that
// neighbouring frames differ.
Rgba baseColour(const FrameSpec& frame);

Canvas drawFrame(const FrameSpec& frame, TextRenderer& text);

}  // namespace assetgen
