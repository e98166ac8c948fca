#pragma once
// A list-selection popup: a title bar over a scrolling list of rows, one row per item. Used for
// the mail domains of the log-in popup, and by registration and profile editing.
//
// Choosing row i calls the selection action with i and hides the popup. The owner shows it with
// openPopup and places it at (288, 512) on a layer whose origin is the lower-left corner of the
// design area (or at the centre of a centred screen).
//
// The panel is 324 wide and 62 + 70 * min(n, 10) high: at most ten 70-point rows are visible,
// longer lists scroll. A touch that moves 10 points or more from where it began is a drag: it
// never picks a row.
#include <functional>
#include <string>
#include <vector>

#include "app/popup/PopupLayer.h"
#include "engine/base/Types.h"

namespace mp {
class LayerColor;
class Menu;
class MenuItem;
class ScrollView;
}  // namespace mp

using SelectAction = std::function<void(int index)>;

class CPopupSelect : public CPopupLayer {
public:
    static constexpr float kRowHeight = 70;
    static constexpr int kVisibleRows = 10;
    static constexpr float kPanelWidth = 324;
    static constexpr float kTitleHeight = 62;
    static constexpr float kListWidth = 320;
    static constexpr float kDragDistance = 10;

    static mp::RefPtr<CPopupSelect> create(SelectAction onSelect, const char* title, std::vector<std::string> items);
    // The item texts as further arguments, ended by a null pointer.
    static mp::RefPtr<CPopupSelect> create(SelectAction onSelect, const char* title, const char* first, ...);

    CPopupSelect(SelectAction onSelect, std::string title, std::vector<std::string> items);
    [[nodiscard]] bool init() override;
    // Shows the list scrolled to its first item, no drag pending.
    void openPopup() override;

    // The popup takes every touch its rows do not: touches outside the list do nothing.
    bool onTouchBegan(const mp::Touch& touch) override;

    // A row was pressed: calls the selection action with its index and hides the popup.
    void CallBackSelect(mp::MenuItem* sender);

    // The panel's height for n items.
    static float PanelHeight(int itemCount);

    int getItemCount() const { return static_cast<int>(m_vItems.size()); }
    const std::vector<std::string>& getItems() const { return m_vItems; }
    mp::LayerColor* getPanel() const { return m_pPanel; }
    mp::ScrollView* getScrollView() const { return m_pScrollView; }
    mp::Menu* getItemMenu() const { return m_pItemMenu; }
    // Set while a touch drags the list.
    bool isDragging() const { return m_bDragging; }

private:
    // The drag watch: hears every touch on the popup before the rows do, without taking it.
    bool watchBegan(const mp::Touch& touch);
    void watchMoved(const mp::Touch& touch);
    void watchEnded(const mp::Touch& touch);

    SelectAction m_fnSelect;
    std::string m_strTitle;
    std::vector<std::string> m_vItems;
    mp::LayerColor* m_pPanel = nullptr;
    mp::ScrollView* m_pScrollView = nullptr;
    mp::Menu* m_pItemMenu = nullptr;
    bool m_bDragging = false;
    int m_nTouchId = -1;
    mp::Vec2 m_vTouchStart;  // in the popup's own coordinates
};
