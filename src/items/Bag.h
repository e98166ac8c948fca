#pragma once
// The bag of the own home page: the owned emoticon sets (g_vecHaveEmoticon), a preview of the
// selected set, and the use button that equips it for the table (saved with the options).
#include <functional>
#include <vector>

#include "app/popup/PopupLayer.h"
#include "app/popup/TabView.h"
#include "items/EmoticonCatalogue.h"
#include "items/ItemWidgets.h"

namespace mp {
class Label;
class MenuItemSprite;
class Node;
class ScrollView;
class Sprite;
}  // namespace mp

class CEmoticonBagItem : public items::CSelectableItem {
public:
    using SelectCallback = std::function<void(const stEmoticonData&)>;
    static constexpr float SIDE = 110;
    static mp::RefPtr<CEmoticonBagItem> create(const stEmoticonData& data, SelectCallback onSelect);
    CEmoticonBagItem(const stEmoticonData& data, SelectCallback onSelect);
    bool init() override;
    void CallBackClick(mp::Node* sender);
    static CEmoticonBagItem* getSelect();
    static void Unselect();
    const stEmoticonData& data() const { return m_tData; }

private:
    static CSelectableItem* s_pSelected;
    stEmoticonData m_tData;
    SelectCallback m_fnSelect;
};

class CEmoticonBag : public CTabLayer {
public:
    static mp::RefPtr<CEmoticonBag> create();
    bool init() override;
    // Rebuilds the grid from the owned sets and clicks the equipped one (else the first).
    void SelectCallback() override;
    void CallBackItemSelect(const stEmoticonData& set);
    // Equips the selected set: the options are saved, the use button goes off.
    void CallBackItemEquip(mp::Node* sender);

    size_t itemCount() const { return m_vItems.size(); }
    CEmoticonBagItem* item(size_t index) const { return index < m_vItems.size() ? m_vItems[index] : nullptr; }
    mp::Label* nameLabel() const { return m_pName; }
    mp::Label* daysLabel() const { return m_pDays; }
    mp::Sprite* daysIcon() const { return m_pDaysIcon; }
    mp::MenuItemSprite* useButton() const { return m_pUse; }
    mp::Node* pictures() const { return m_pPictures; }

private:
    mp::ScrollView* m_pScroll = nullptr;
    std::vector<CEmoticonBagItem*> m_vItems;
    mp::Label* m_pName = nullptr;
    mp::Label* m_pDescription = nullptr;
    mp::Sprite* m_pDaysIcon = nullptr;
    mp::Label* m_pDays = nullptr;
    mp::Node* m_pPictures = nullptr;
    mp::MenuItemSprite* m_pUse = nullptr;
};

class CPopupBag : public CPopupLayer {
public:
    using CloseCallback = std::function<void()>;
    static constexpr int PAGE_EMOTICON = 0;
    static mp::RefPtr<CPopupBag> create(CloseCallback onClose);
    explicit CPopupBag(CloseCallback onClose);
    bool init() override;
    using CPopupLayer::openPopup;
    void openPopup(int page);
    bool onBackButton() override;
    CEmoticonBag* emoticonBag() const { return m_pEmoticon; }

private:
    CloseCallback m_fnClose;
    CTabView* m_pTabs = nullptr;
    CEmoticonBag* m_pEmoticon = nullptr;
};
