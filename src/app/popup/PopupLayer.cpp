/*
 * Switches touch and visibility together, so a popup is either shown and touchable or hidden and
 * untouchable.
 */
#include "app/popup/PopupLayer.h"

bool CPopupLayer::init() {
    if (!mp::Layer::init()) return false;
    setVisible(false);
    setTouchEnabled(false);
    return true;
}

void CPopupLayer::openPopup() {
    setTouchEnabled(true);
    setVisible(true);
}

void CPopupLayer::closePopup() {
    setTouchEnabled(false);
    setVisible(false);
}

bool CPopupLayer::onBackButton() { return true; }
