#pragma once
// Talking to the player from anywhere: everything is attached to the root scene, not to the
// current screen, so it does not depend on which screen is showing.
#include <string>

class CNotify {
public:
    static constexpr int Z_TOAST = 128;

    // A short text that fades in (0.25 s), stays, fades out (0.25 s) and removes itself: it
    // lasts exactly `seconds`. Toasts are not queued: a second one is drawn over the first.
    static void ViewToast(const char* text, float seconds);
    static void ViewToast(const std::string& text, float seconds);

    // The busy indicator of the root scene: on fades it in over 0.25 s; off fades it out and
    // hides it.
    static void setLoading(bool on);
};
