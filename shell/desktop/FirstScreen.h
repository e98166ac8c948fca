#pragma once
// The desktop's first screen until the logo and log-in screens exist: the title picture,
// the name of the screen it stands in for, and the state of the game connection, so that a
// person who starts the program sees that the client runs and whether it reached a server.
//
// Standing in for the log-in screen it stays put when the connection is closed and opens
// it again every few seconds (the screen base would ask for the log-in screen again,
// rebuilding this one every frame while no server answers).
#include <string>

#include "app/ParentLayer.h"

namespace mp {
class Label;
}

class CDesktopFirstScreen : public CParentLayer {
public:
    static constexpr float kReconnectSeconds = 3.0f;

    // Both report mode 0, as the logo and log-in screens do.
    CDesktopFirstScreen(std::string standsFor, bool isLogin);
    [[nodiscard]] bool init() override;
    void Disconnect() override;

    // The status line as shown.
    std::string statusText() const;

private:
    void refresh(float dt);

    std::string m_strStandsFor;
    bool m_bLogin;
    mp::RefPtr<mp::Label> m_pStatus;
    float m_fSinceReconnect = kReconnectSeconds;
};

// Installs the stand-ins for the logo and log-in screens.
void InstallDesktopFirstScreens();
