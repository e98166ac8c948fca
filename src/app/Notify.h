#pragma once
// Talking to the player from anywhere: toasts, the busy indicator, numbered message and
// request popups, the full-screen image popup and the notice popup. Everything is attached to
// the root scene, not to the current screen, so it does not depend on which screen is showing
// and stays open across a screen swap.
//
// Root-scene z-orders: busy indicator 126, message and request popups 127 (their button menu
// 128 on the board), toasts and image/notice popups 128.
//
// Data arguments of the numbered popups point at the value they stand for, and a null pointer
// stands for an absent value (0, an empty text): a text is a `const char*` (UTF-8), an int is a
// `const int*`, a photo is an `mp::Sprite*`. The values are read while the popup opens; the
// caller keeps ownership. Which argument means what is listed with each kind in the popup
// files (src/app/popup/).
#include <functional>
#include <string>

namespace mp {
class Node;
class Texture;
}  // namespace mp

using PopupAction = std::function<void()>;

// The board of the open invitation-received popup (request kind 14), or null. Whoever removes
// that board clears it; the popup clears it itself when it closes through one of its buttons.
extern mp::Node* g_pInvitePopup;

class CNotify {
public:
    static constexpr int Z_POPUP = 127;
    static constexpr int Z_POPUP_MENU = 128;
    static constexpr int Z_TOAST = 128;
    static constexpr int Z_IMAGE_POPUP = 128;
    // The notice popup's colour layer carries this tag: screens test for it to know whether a
    // notice is still open. Several notices may be open at once.
    static constexpr int TAG_NOTICE = 10000;

    // A short text that fades in (0.25 s), stays, fades out (0.25 s) and removes itself: it
    // lasts exactly `seconds` (at least the two fades). Toasts are not queued: a second one is
    // drawn over the first at the same place.
    static void ViewToast(const char* text, float seconds);
    static void ViewToast(const std::string& text, float seconds);

    // The busy indicator of the root scene: on fades it in over 0.25 s; off fades it out and
    // hides it.
    static void setLoading(bool on);

    // A message popup with one confirm button. Confirm runs `onConfirm` at the press, then the
    // board shrinks in 0.1 s and removes itself. The current screen keeps its touch: callers
    // that must block it do so themselves. An unknown kind opens nothing (one log line).
    // Returns the board, or null.
    static mp::Node* openMsgPopup(int kind, const void* data = nullptr, const void* data2 = nullptr,
                                  const void* data3 = nullptr, PopupAction onConfirm = nullptr);

    // A request popup with a yes and a no button. A press shrinks the board in 0.1 s, then runs
    // that button's action, then removes the board. Kinds 1, 4, 7, 8 and 17 disable the current
    // screen's touch first (the callers' actions enable it again). An unknown kind opens
    // nothing (one log line). Returns the board, or null.
    static mp::Node* RequestPopup(int kind, PopupAction onYes = nullptr, PopupAction onNo = nullptr,
                                  const void* data = nullptr, const void* data2 = nullptr, void* data3 = nullptr);

    // An image file shown over the whole screen; a tap anywhere closes it. Disables the
    // current screen's touch until then.
    static void openImgPopup(const char* imageFile);

    // A server notice (usually a downloaded texture) dropping in from the top. With a link, a
    // tap on the image opens it and closes the notice; without one a tap does nothing. The
    // close button removes the notice at once and runs `onClose`. Disables the current
    // screen's touch; a tap on the link enables it again, the close action decides itself.
    static void openNoticePopup(mp::Texture* image, const char* link, PopupAction onClose = nullptr);
};
