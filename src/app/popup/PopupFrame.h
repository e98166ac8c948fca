#pragma once
// What every root-scene popup is built from: the window factors, the board that grows in and
// shrinks out, and small builders for the sprites, texts and buttons placed on it.
//
// Children of the root scene are placed in window points: a design position times the window
// factors. A board carries the window factors as its scale, so everything on it is placed in
// the board's own coordinates (origin at its lower-left corner).
#include <string>

#include "app/Notify.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/nodes/MenuItem.h"

namespace mp {
class Label;
class Menu;
class Node;
class Sprite;
}  // namespace mp

namespace popup {

inline constexpr const char* kFontText = "fonts/NanumGothicExtraBold.ttf";
inline constexpr const char* kNoticeTitle = "Popup_Title_Notice.pvr.ccz";
inline constexpr const char* kDefaultPhoto = "userphoto_default.pvr.ccz";
inline constexpr const char* kPhotoFrame = "popup_photo_frame.pvr.ccz";
inline constexpr float kGrowSeconds = 0.25f;
inline constexpr float kShrinkSeconds = 0.1f;

// (window width / 576, window height / 1024) of the root scene.
mp::Vec2 WindowFactors();
// A design position in window points.
mp::Vec2 ToWindow(mp::Vec2 design);

struct Board {
    mp::Sprite* board = nullptr;
    mp::Menu* menu = nullptr;
};

// A board from the sprite frame `frame` at the screen centre, on the root scene at z-order
// 127, starting at scale 0 and growing to the window factors in 0.25 s (back-out), with an
// empty button menu on it at z-order 128.
Board OpenBoard(const char* frame);

// Shrinks the board to 0 in 0.1 s, runs `between` (when set), then removes the board.
void ShrinkAndRemove(mp::Node* board, PopupAction between);

// A sprite on `parent`.
mp::Sprite* AddSprite(mp::Node* parent, const std::string& frame, mp::Vec2 position, int z = 0,
                      mp::Vec2 anchor = mp::Vec2(0.5f, 0.5f));
// A centred text in the popup font; wrapped at `wrapWidth` when it is above 0.
mp::Label* AddText(mp::Node* parent, const std::string& text, float size, mp::Vec2 position, float wrapWidth = 0);
// The 2-point outline of request-popup texts.
void OutlineRequestText(mp::Label* label);
// Scales `node` uniformly so that the larger side of its content is `side` points.
void ScaleLargerSideTo(mp::Node* node, float side);

// A button from two sprite frames, added to `menu`.
mp::MenuItemSprite* AddButton(mp::Menu* menu, const char* normal, const char* selected, mp::Vec2 anchor,
                              mp::Vec2 position, mp::MenuCallback callback);

// The current screen's touch (nothing when there is no screen).
void SetCurrentScreenTouch(bool enabled);

// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Money in Korean groups with only the highest group, as popups show it ("100억").
std::string MoneyText(long long money);

// The int a data argument points at, 0 for null.
inline int IntArg(const void* data) { return data ? *static_cast<const int*>(data) : 0; }
// The text a data argument points at, "" for null.
inline const char* TextArg(const void* data) { return data ? static_cast<const char*>(data) : ""; }

}  // namespace popup
