#pragma once
// The first screen of every run: loads the sprite sheets every later screen shares (behind
// the first frame, through the loader thread; all of them are in before the log-in screen),
// shows the age-rating mark for 3 s, starts the sound preload, and then asks for the log-in
// screen.
#include <array>

#include "app/ParentLayer.h"

class CLogo : public CParentLayer {
public:
    static constexpr float LOGO_SECONDS = 3.0f;
    static constexpr const char* AGE_RATING_MARK = "R-18/r-18.pvr.ccz";
    // The shared sheets, loaded once and kept for the whole run.
    static constexpr std::array<const char*, 13> SHARED_SHEETS = {
        "Popup.plist",
        "Popup2.plist",
        "Popup3.plist",
        "Image_Tool.plist",
        "Rank.plist",
        "Loading.plist",
        "Order.plist",
        "InGame/Emoticon/Emoticon0000.plist",
        "InGame/Emoticon/Emoticon3001.plist",
        "InGame/Emoticon/Emoticon3002.plist",
        "InGame/Emoticon/Emoticon3003.plist",
        "InGame/Emoticon/Emoticon3004.plist",
        "InGame/Emoticon/Emoticon3005.plist",
    };

    ~CLogo() override;
    void onEnter() override;
    // Timer target: the log-in screen.
    void goLogin(float dt);
};
