#pragma once
// The client's answers to the engine's start-up and background callbacks.
#include <string>

#include "engine/core/Director.h"

class CAppDelegate : public mp::AppDelegate {
public:
    // `serverHost` serves both the game port and the social port (a setting of the build).
    explicit CAppDelegate(std::string serverHost);

    // Starts the shell's services, reads the store kind, computes the display ratios, runs
    // the root scene (the logo screen), installs the socket callbacks, starts the game
    // connection and stores the social server's address for connection on demand.
    [[nodiscard]] bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    std::string m_strServerHost;
};
