#pragma once
// The pieces the account popups share (log-in, registration, first profile): the black layer of
// alpha 127 over the screen with the board "member_bg.pvr.ccz" at its centre, the title at the
// board's top left, and the text boxes on "txt_area.pvr.ccz" in white text with grey placeholders.
// The popups lie at (-288, -512) in a centred screen, so (288, 512) is the screen's centre.
#include <functional>

#include "engine/base/Types.h"
#include "engine/nodes/MenuItem.h"

namespace mp {
class EditBox;
class EditBoxDelegate;
class Label;
class Menu;
class Node;
class Sprite;
}  // namespace mp

class CPopupSelect;

namespace member {

inline constexpr const char* FONT = "fonts/NanumGothicExtraBold.ttf";

// Adds the dimmed layer and the board to `popup`, and the title (anchor (0, 1) at (14, 538)) to
// the board; returns the board.
mp::Sprite* AddBoard(mp::Node* popup, const char* titleFrame);

// A box of `size` whose `anchor` point lies at `position` on `parent`, showing `placeholder`
// while empty; `delegate` may be null.
mp::EditBox* AddBox(mp::Node* parent, mp::Size size, mp::Vec2 position, mp::Vec2 anchor, const char* placeholder,
                    mp::EditBoxDelegate* delegate = nullptr);

// A choice field: a box of `size` with its top left at `topLeft` on `parent`, `caption` above it,
// `shown` inside and a down arrow at its right; a tap anywhere on it runs `callback` (the hit box
// goes into `menu`). Returns the label showing the choice.
mp::Label* AddChoiceField(mp::Node* parent, mp::Menu* menu, mp::Size size, mp::Vec2 topLeft, const char* caption,
                          const char* shown, mp::MenuCallback callback);

// The mail-domain list opener: a hit box of `size` (its `anchor` point at `position`) with a down
// arrow at its right, lying over the domain box; added to `menu`.
mp::MenuItem* AddDomainOpener(mp::Menu* menu, mp::Size size, mp::Vec2 position, mp::Vec2 anchor,
                              mp::MenuCallback callback);
// The mail-domain list ("이메일을 선택해 주세요.": the presets, then "직접입력") at the screen's
// centre over `popup`, hidden; choosing entry i runs `onSelect(i)`.
CPopupSelect* AddDomainList(mp::Node* popup, std::function<void(int)> onSelect);

}  // namespace member
