#pragma once
// Small pieces the item screens share: the selectable item of a grid (one selected item per
// class), a player's photo from the texture cache or the profile-image address, and a list
// laid out top-down in a scroll view.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Node.h"

namespace mp {
class ScrollView;
class Sprite;
}  // namespace mp

namespace items {

// An item of a grid of which one per class is selected. Each class keeps its selection in a
// class-wide slot that outlives openings of its popup; an item leaving clears the slot.
class CSelectableItem : public mp::Node {
public:
    explicit CSelectableItem(CSelectableItem*& selectedSlot) : m_rSelected(selectedSlot) {}
    ~CSelectableItem() override;
    bool isSelect() const { return m_bSelect; }
    // Shows or hides the selection frame (the slot follows).
    void setSelect(bool on);
    // Selects this item unless it already is: the class's previous item is deselected, then
    // `onSelected` runs. True when the selection changed.
    bool clickSelect();

protected:
    mp::Sprite* m_pSelectFrame = nullptr;

private:
    CSelectableItem*& m_rSelected;
    bool m_bSelect = false;
};

// Shows the photo of `userId` on `sprite`: the cached "p_%lld_1.png", else the default picture
// while it is fetched; the larger side scaled to `side`. `owner` holds the fetch.
void ShowPlayerPhoto(mp::Sprite* sprite, int64_t userId, float side, mp::Node* owner);

// Places `rows` top-down in `scroll` with `gap` points after each, and scrolls to the top.
void LayOutList(mp::ScrollView* scroll, const std::vector<mp::Node*>& rows, float gap);

}  // namespace items
