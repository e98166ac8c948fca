#pragma once
// A web page over part of the screen (the terms page of the registration popup).
//
// The engine draws no web pages; the platform shows them. A web view is a node of its
// content size (anchor (0, 0), so its position is its lower-left corner) that asks the
// platform, through one hook, to open its page, passing the view's box in window points:
// a platform that can lay a page over the window puts it there, the others (the phone's
// shell, the desktop) open the page in the browser.
//
// When the request goes out, decided once:
// - In the first frame step in which the view has a page to show and is on screen (in the
//   running scene and visible all the way up), never inside loadURL: a view made and
//   loaded from a button's callback asks in the next frame; one loaded while hidden or
//   before it is added asks once it is shown.
// - Once per loadURL or reload: leaving and re-entering the scene does not ask again.
// - Removal with clean-up before that frame drops the request (the popup is gone).
// - With no hook installed the request is logged (one line) and nothing opens; an empty
//   address is refused with a log line and keeps the page the view had.
// Main thread only.
#include <functional>
#include <string>

#include "engine/core/Node.h"

namespace mp {

class WebView : public Node {
public:
    // url: the page; windowBox: the view's content box in window points (y up).
    using OpenHook = std::function<void(const std::string& url, const Rect& windowBox)>;
    // One hook for the program (it forwards to the platform's "open a web page").
    // Empty by default; returns the previous hook.
    static OpenHook setOpenHook(OpenHook hook);

    static RefPtr<WebView> create(Size size = Size());

    WebView();

    void loadURL(const std::string& url);
    // Asks for the current page again (nothing without one).
    void reload();
    const std::string& getURL() const { return url_; }
    // True while a request waits for the view to be on screen.
    bool isRequestPending() const { return pending_; }

    // Also drops a request still waiting (see the top).
    void cleanup() override;

private:
    void requestOpen();
    void openIfShown();
    bool isOnScreen() const;

    std::string url_;
    bool pending_ = false;
};

}  // namespace mp
