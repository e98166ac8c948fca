/*
 * Keeps pages and tab buttons as pairs at the same index and switches between them. No index of
 * the chosen tab is stored: page visibility is that state, set by SelectCallback and read back by
 * getActiveLayer. A button press and the initial selection both go through SelectCallback, so
 * pages get the same notifications either way.
 */
#include "app/popup/TabView.h"

#include "engine/nodes/Menu.h"

mp::RefPtr<CTabView> CTabView::createWithPages(std::initializer_list<CTabLayer*> pages) {
    mp::RefPtr<CTabView> view = mp::createNode<CTabView>();
    mp::RefPtr<mp::Menu> menu = mp::Menu::create();
    view->m_pMenu = menu.get();
    view->addChild(menu.get(), 1);
    CTabView* self = view.get();
    for (CTabLayer* page : pages) {
        if (!page) break;
        // Taken before the pair is appended, so it equals the new pair's position: the first page
        // gets 0, the second 1.
        const int index = static_cast<int>(self->m_vTabs.size());
        page->setPosition(mp::Vec2(0, 0));
        self->addChild(page);
        mp::RefPtr<mp::MenuItemImage> button = mp::MenuItemImage::create("");
        // The raw self pointer avoids a reference cycle, since the view holds the menu that holds
        // this button.
        button->setCallback([self, index](mp::MenuItem* sender) { self->SelectCallback(sender, index); });
        menu->addChild(button.get());
        self->m_vTabs.emplace_back(mp::RefPtr<CTabLayer>(page), button.get());
    }
    view->setTouchEnabled(true);
    // Pages after the first get UnselectCallback here although they were never chosen. With no
    // pages the index check returns at once.
    view->SelectCallback(nullptr, 0);
    return view;
}

mp::MenuItemImage* CTabView::getButton(int index) const {
    return index >= 0 && index < getTabCount() ? m_vTabs[static_cast<size_t>(index)].second : nullptr;
}

CTabLayer* CTabView::getLayer(int index) const {
    return index >= 0 && index < getTabCount() ? m_vTabs[static_cast<size_t>(index)].first.get() : nullptr;
}

CTabLayer* CTabView::getActiveLayer() const {
    for (const auto& tab : m_vTabs)
        if (tab.first->isVisible()) return tab.first.get();
    return nullptr;
}

void CTabView::setButtonImages(int index, const char* normal, const char* selected) {
    mp::MenuItemImage* button = getButton(index);
    if (!button) return;
    button->setNormalSpriteFrame(normal);
    button->setSelectedSpriteFrame(selected);
    button->setDisabledSpriteFrame(selected);
}

void CTabView::setTouchEnabled(bool enabled) {
    m_pMenu->setTouchEnabled(enabled);
    if (CTabLayer* page = getActiveLayer()) page->setTouchEnabled(enabled);
}

void CTabView::SelectCallback(mp::MenuItem*, int index) {
    if (index < 0 || index >= getTabCount()) return;
    const auto selected = static_cast<size_t>(index);
    // All other pages are hidden before the chosen one is shown, so getActiveLayer finds a single
    // page afterwards. With three tabs, choosing 2 runs UnselectCallback on pages 0 and 1,
    // whichever was showing, then SelectCallback on page 2.
    for (size_t i = 0; i < m_vTabs.size(); ++i) {
        if (i == selected) continue;
        CTabLayer* page = m_vTabs[i].first.get();
        page->setVisible(false);
        page->setTouchEnabled(false);
        m_vTabs[i].second->setEnabled(true);
        page->UnselectCallback();
    }
    CTabLayer* chosen = m_vTabs[selected].first.get();
    chosen->setVisible(true);
    chosen->setTouchEnabled(true);
    m_vTabs[selected].second->setEnabled(false);
    chosen->SelectCallback();
}
