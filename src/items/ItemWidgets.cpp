/*
 * Keeps a single selection per item class, puts player photos on sprites and stacks rows in a
 * scroll view. The selection lives in a slot outside the items, which they reach by reference and
 * update themselves as they are selected, deselected or destroyed.
 */
#include "items/ItemWidgets.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/TextureCache.h"
#include "net/http/NetUtil.h"
#include "net/http/WebServices.h"

namespace items {

// The slot outlives the item; left set, it would make the next clickSelect call into a destroyed
// node.
CSelectableItem::~CSelectableItem() {
    if (m_rSelected == this) m_rSelected = nullptr;
}

void CSelectableItem::setSelect(bool on) {
    m_bSelect = on;
    if (m_pSelectFrame) m_pSelectFrame->setVisible(on);
    if (on)
        m_rSelected = this;
    else if (m_rSelected == this)
        m_rSelected = nullptr;
}

bool CSelectableItem::clickSelect() {
    if (m_bSelect) return false;
    // The old item goes first: once setSelect(true) overwrites the slot, nothing here could find
    // it to hide its frame.
    if (m_rSelected) m_rSelected->setSelect(false);
    setSelect(true);
    return true;
}

namespace {

// Keeps the proportions: 200 x 100 with side 50 is scaled by 0.25 to 50 x 25. An empty size is
// skipped to avoid dividing by zero.
void FitLargerSide(mp::Sprite* sprite, float side) {
    const mp::Size size = sprite->getContentSize();
    const float larger = std::max(size.width, size.height);
    if (larger > 0) sprite->setScale(side / larger);
}

}  // namespace

void ShowPlayerPhoto(mp::Sprite* sprite, int64_t userId, float side, mp::Node* owner) {
    char key[48];
    std::snprintf(key, sizeof key, "p_%lld_1.png", static_cast<long long>(userId));
    if (mp::Texture* cached = mp::TextureCache::instance().getTextureForKey(key)) {
        sprite->setTexture(cached);
        FitLargerSide(sprite, side);
        return;
    }
    sprite->setSpriteFrame("userphoto_default.pvr.ccz");
    FitLargerSide(sprite, side);
    // Id 0 stands for no player to look up, so the default picture stays.
    if (userId == 0) return;
    NetUtil::LoadImage(
        GetProfilePhotoURL(userId, 1), key, owner,
        // The loader holds the owner, not the sprite: a sprite removed meanwhile is left alone.
        [shown = mp::WeakRef<mp::Sprite>(sprite), side](mp::Texture* texture) {
            mp::Sprite* target = shown.get();
            if (!texture || !target) return;
            target->setTexture(texture);
            FitLargerSide(target, side);
        },
        false);
}

void LayOutList(mp::ScrollView* scroll, const std::vector<mp::Node*>& rows, float gap) {
    float total = 0;
    for (mp::Node* row : rows) total += row->getContentSize().height + gap;
    const mp::Size view = scroll->getViewSize();
    // At least the view's height, so that a short list starts at the top of the view and not at
    // its bottom.
    const float height = std::max(view.height, total);
    scroll->setContainerSize(mp::Size(view.width, height));
    // y grows upwards, so rows are placed from the top edge down. Two rows 100 high with gap 10 in
    // a view 150 high give a container of 220 and rows at y 120 and 10.
    float top = height;
    for (mp::Node* row : rows) {
        top -= row->getContentSize().height;
        row->setPosition(0, top);
        top -= gap;
    }
    scroll->scrollToTop();
}

}  // namespace items
