#pragma once
// A tab widget: pages with one tab button each. The chosen tab's page is shown and touchable
// and its button is disabled (so it shows its selected image and cannot be pressed again);
// every other page is hidden and silent.
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/nodes/MenuItem.h"

namespace mp {
class Menu;
}

// A page of a tab view. The tab view calls SelectCallback when the page is shown and
// UnselectCallback when it is hidden.
class CTabLayer : public mp::Layer {
public:
    virtual void SelectCallback() {}
    virtual void UnselectCallback() {}
};

class CTabView : public mp::Layer {
public:
    // The pages in tab order, ended by a null pointer (or by the end of the list). Each page
    // is placed at (0, 0) and gets an empty tab button whose images the owner sets
    // afterwards (setButtonImages). Tab 0 is selected.
    template <class... More>
    static mp::RefPtr<CTabView> create(CTabLayer* page, More*... more) {
        return createWithPages({page, static_cast<CTabLayer*>(more)...});
    }
    static mp::RefPtr<CTabView> createWithPages(std::initializer_list<CTabLayer*> pages);

    // The tab button / page of tab `index`, null outside the tabs.
    mp::MenuItemImage* getButton(int index) const;
    CTabLayer* getLayer(int index) const;
    // The first visible page (the chosen one).
    CTabLayer* getActiveLayer() const;
    int getTabCount() const { return static_cast<int>(m_vTabs.size()); }
    // Normal and selected images of a tab button; the selected one is also its disabled image.
    void setButtonImages(int index, const char* normal, const char* selected);

    // The button menu and the active page only.
    void setTouchEnabled(bool enabled) override;
    // Shows tab `index` (an index outside the tabs changes nothing).
    void SelectCallback(mp::MenuItem* sender, int index);

private:
    std::vector<std::pair<mp::RefPtr<CTabLayer>, mp::MenuItemImage*>> m_vTabs;
    mp::Menu* m_pMenu = nullptr;
};
