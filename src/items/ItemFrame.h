#pragma once
// The frame the item popups share (badge shop, bag, the lobby's shop): a black layer of alpha
// 192, the board "store_popup_bg.pvr.ccz" at (288, 496), a title, a tip bar and the close
// button at (489, 877); and small builders for their texts and tabs.
#include <functional>
#include <string>

#include "engine/base/Types.h"

namespace mp {
class Label;
class Node;
}  // namespace mp

class CTabView;

namespace items {

inline constexpr const char* kItemFont = "fonts/NanumGothicBold.ttf";

// Adds the frame to `popup`; the close button runs `onClose`.
void AddStoreFrame(mp::Node* popup, const char* title, const char* tipBar, std::function<void()> onClose,
                   mp::Vec2 titlePosition = mp::Vec2(288, 900), mp::Vec2 tipPosition = mp::Vec2(288, 110));
// A text in the item font.
mp::Label* AddLabel(mp::Node* parent, const std::string& text, float size, mp::Vec2 position, mp::Vec2 anchor);
// The tab buttons from `first` (their left edge), each 3 points right of the one before.
void PlaceTabs(CTabView* tabs, mp::Vec2 first);

}  // namespace items
