#pragma once
// The help tab of the options popup: the customer-service information and a button that
// opens the phone's mail app addressed to customer service.
#include "app/popup/TabView.h"

class CHelpPage : public CTabLayer {
public:
    static mp::RefPtr<CHelpPage> create();
    [[nodiscard]] bool init() override;
    void CallBackEMail();
};
