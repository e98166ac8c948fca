#include "engine/nodes/WebView.h"

#include <utility>

#include "engine/base/Log.h"

namespace mp {
namespace {

const char* const kOpenTimer = "webview.open";

WebView::OpenHook& openHook() {
    static WebView::OpenHook hook;
    return hook;
}

}  // namespace

WebView::OpenHook WebView::setOpenHook(OpenHook hook) { return std::exchange(openHook(), std::move(hook)); }

RefPtr<WebView> WebView::create(Size size) {
    RefPtr<WebView> view = createNode<WebView>();
    if (view) view->setContentSize(size);
    return view;
}

WebView::WebView() { setAnchorPoint(Vec2(0, 0)); }

void WebView::loadURL(const std::string& url) {
    if (url.empty()) {
        log("WebView: no address to open");
        return;
    }
    url_ = url;
    requestOpen();
}

void WebView::reload() {
    if (!url_.empty()) requestOpen();
}

void WebView::cleanup() {
    Node::cleanup();
    pending_ = false;
}

void WebView::requestOpen() {
    pending_ = true;
    // Every frame until the view is on screen; scheduled timers first fire in the next
    // frame, so the request never goes out inside the caller.
    schedule(kOpenTimer, [this](float) { openIfShown(); });
}

void WebView::openIfShown() {
    if (!isOnScreen()) return;
    pending_ = false;
    unschedule(kOpenTimer);
    const Size size = getContentSize();
    const Rect box = getNodeToWorldTransform().applyToRect(Rect(0, 0, size.width, size.height));
    // The hook may remove this view (a platform that answers at once); keep it for the call.
    RefPtr<WebView> self(this);
    const std::string url = url_;
    if (const OpenHook& hook = openHook()) {
        hook(url, box);
    } else {
        log("WebView: no platform to open %s", url.c_str());
    }
}

bool WebView::isOnScreen() const {
    if (!isRunning()) return false;
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

}  // namespace mp
