#pragma once
// The base of the screens' own popups (bank, shops, options, ...). A screen creates its popups
// hidden and shows them with openPopup; closePopup hides them again. While hidden a popup takes
// no touches.
#include "engine/core/Layer.h"

class CPopupLayer : public mp::Layer {
public:
    // Created hidden, its touch off.
    [[nodiscard]] bool init() override;

    // Enables touch and shows the popup.
    virtual void openPopup();
    // Disables touch and hides the popup.
    virtual void closePopup();
    // The Back key while the popup is the top one: true when the popup consumed it. The base
    // consumes it; popups that close on Back override this.
    virtual bool onBackButton();
};
