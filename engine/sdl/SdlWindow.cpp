/*
 * Opens the desktop window with its SDL renderer and translates SDL events into the touches, keys
 * and life-cycle calls of a Director. attach() hands the director the renderer and an event pump;
 * from then on pumpEvents() drains SDL's queue through handle(). The left mouse button plays a
 * single finger, whose state in touching_ and lastTouch_ is shared by the mouse and window events.
 * Typing goes to the focused EditBox, and text input is switched on and off to follow that focus.
 */
#include "engine/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/nodes/EditBox.h"
#include "engine/resources/TextureCache.h"

namespace mp {

namespace {

// There is one mouse and so one finger, and its touches all carry this id.
constexpr int kTouchId = 1;

KeyCode keyCodeFor(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Back;
        case SDLK_MENU:
        case SDLK_F1: return KeyCode::Menu;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Enter;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        default: return KeyCode::Unknown;
    }
}

}  // namespace

Size SdlWindow::fittedSize(Size design, Size usable) {
    // Leave room for the title bar and the panel; never scale up past the design size.
    const float roomW = usable.width - 16, roomH = usable.height - 48;
    // On a usable area of 1280 x 816 the height decides: (816 - 48) / 1024 = 0.75, so a 576 x 1024
    // design opens at 432 x 768.
    float scale = 1;
    if (roomW > 0 && roomH > 0) scale = std::min({1.0f, roomW / design.width, roomH / design.height});
    // The lower bound also covers a tiny or negative room. For a 576 x 1024 design it gives 144 x
    // 256, the minimum size set in open().
    scale = std::max(scale, 0.25f);
    return Size(std::round(design.width * scale), std::round(design.height * scale));
}

std::unique_ptr<SdlWindow> SdlWindow::open(const std::string& title, std::string* error) {
    // Reads SDL_GetError() at once. The failure paths below call it before they clean up, because
    // the clean-up could replace the message.
    auto fail = [&](const char* what) -> std::unique_ptr<SdlWindow> {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no display");
    // SDL looks at this hint when a texture is created, so it has to be set before the first
    // upload.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

    SDL_Rect usable{0, 0, 0, 0};
    Size size = Director::kDesignSize;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        size = fittedSize(Director::kDesignSize, Size(static_cast<float>(usable.w), static_cast<float>(usable.h)));
    }
    // With high-density windows allowed, the drawable may have more pixels than the size asked for
    // here; pixelSize() and touchPixels() allow for that.
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(size.width),
                         static_cast<int>(size.height), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::unique_ptr<SdlWindow> none = fail("cannot open a window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return none;
    }
    SDL_SetWindowMinimumSize(window, 144, 256);

    bool vsync = true;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        // No GPU (a virtual display): the software renderer, paced by the director's limiter.
        vsync = false;
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        std::unique_ptr<SdlWindow> none = fail("cannot create a renderer");
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return none;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        // Asking for vsync does not guarantee it, so the flag stays true only if the renderer
        // reports it.
        vsync = vsync && (info.flags & SDL_RENDERER_PRESENTVSYNC);
        log("window %d x %d, renderer %s%s", static_cast<int>(size.width), static_cast<int>(size.height), info.name,
            vsync ? " with vsync" : "");
    }
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, renderer, vsync));
}

SdlWindow::SdlWindow(SDL_Window* window, SDL_Renderer* renderer, bool vsync)
    : window_(window), sdlRenderer_(renderer), renderer_(std::make_unique<SdlRenderer>(renderer)), vsync_(vsync) {
    // SDL switches text input on by itself on desktops. It stays off here until followTextInput()
    // sees a box being edited.
    SDL_StopTextInput();
}

SdlWindow::~SdlWindow() {
    // Detaching comes first, while everything the director and the texture cache point to still
    // exists. SdlRenderer goes next, because the SDL_Renderer it draws with has to outlive it, and
    // the window follows last.
    if (director_) detach(*director_);
    renderer_.reset();
    SDL_DestroyRenderer(sdlRenderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Size SdlWindow::pixelSize() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdlRenderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

void SdlWindow::attach(Director& director) {
    director_ = &director;
    director.setRenderer(renderer_.get());
    director.setWindowSize(Director::kDesignSize, pixelSize());
    // The pump captures `this`, so the window must be detached before it goes away; the destructor
    // sees to that.
    director.setEventPump([this] { pumpEvents(); });
    // Textures go to the renderer as soon as they are made, and keep no pixels after that.
    TextureCache::instance().setUploader([renderer = renderer_.get()](Texture& texture) { renderer->upload(texture); });
}

void SdlWindow::detach(Director& director) {
    // Ignores a director that is not the attached one, so a stale call cannot cut off the current
    // one.
    if (director_ != &director) return;
    director.setRenderer(nullptr);
    director.setEventPump(nullptr);
    TextureCache::instance().setUploader(nullptr);
    director_ = nullptr;
}

Vec2 SdlWindow::touchPixels(int x, int y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Size pixels = pixelSize();
    const float sx = ww > 0 ? pixels.width / static_cast<float>(ww) : 1;
    const float sy = wh > 0 ? pixels.height / static_cast<float>(wh) : 1;
    // The mouse reports window units with y down; touches are pixels with y up. In a 432 x 768
    // window with 864 x 1536 pixels, a click at (100, 68) becomes (200, 1400).
    return Vec2(static_cast<float>(x) * sx, pixels.height - static_cast<float>(y) * sy);
}

void SdlWindow::cancelTouch() {
    if (!touching_) return;
    // Cleared before the director is told, so a window that is minimised and then loses focus
    // cancels the touch only once.
    touching_ = false;
    if (director_) director_->touchCancelled(kTouchId, lastTouch_);
}

void SdlWindow::resized() {
    const Size pixels = pixelSize();
    // The design size stays fixed and only the pixels change, so the scene is stretched and not
    // laid out for a new size. onResize_ runs after the director knows the new size.
    if (director_) director_->setWindowSize(Director::kDesignSize, pixels);
    if (onResize_) onResize_(pixels);
}

// Text goes to the box being edited; the desktop's input method is open only meanwhile.
void SdlWindow::followTextInput() {
    const bool editing = EditBox::focused() != nullptr;
    // SDL is called only when the focus state changes, not on each pump.
    if (editing == textInput_) return;
    textInput_ = editing;
    if (editing) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

// Works through SDL's queue, so the click reaches handle() at the next pump just like a real one.
// In a 432 x 768 window with a 576 x 1024 design, the point (288, 256) becomes x = 216 and y =
// 576, counted from the top.
bool SdlWindow::pushClick(Vec2 points) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Size design = director_ ? director_->getWinSize() : Director::kDesignSize;
    const int x = static_cast<int>(std::lround(points.x / design.width * static_cast<float>(ww)));
    const int y = static_cast<int>(std::lround((1.0f - points.y / design.height) * static_cast<float>(wh)));
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = SDL_GetWindowID(window_);
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.clicks = 1;
    press.button.x = x;
    press.button.y = y;
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    release.button.state = SDL_RELEASED;
    return SDL_PushEvent(&press) == 1 && SDL_PushEvent(&release) == 1;
}

void SdlWindow::pumpEvents() {
    // Checked before polling because the game may have moved the focus since the last pump, and
    // again afterwards because the events just handled may have moved it.
    followTextInput();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    followTextInput();
}

void SdlWindow::handle(const SDL_Event& event) {
    // Without a director the events are still taken off the queue, but dropped.
    if (!director_) return;
    Director& director = *director_;
    switch (event.type) {
        case SDL_QUIT: director.end(); break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED: resized(); break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    cancelTouch();
                    // The flag pairs the calls: each enterBackground() is followed by at most one
                    // enterForeground(), though several of the events below may arrive for one
                    // restore, and SHOWN also comes when the window first appears.
                    if (!minimised_) {
                        minimised_ = true;
                        director.enterBackground();
                    }
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (minimised_) {
                        minimised_ = false;
                        director.enterForeground();
                    }
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // The release may never reach us (SDL keeps the mouse while the window
                    // has focus, not after): the finger is gone.
                    cancelTouch();
                    break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // A second press during a touch is ignored, so the director gets one touchBegan() per
            // touch.
            if (event.button.button != SDL_BUTTON_LEFT || touching_) break;
            touching_ = true;
            lastTouch_ = touchPixels(event.button.x, event.button.y);
            director.touchBegan(kTouchId, lastTouch_);
            break;
        case SDL_MOUSEMOTION:
            // Moving the mouse with no button held is not a touch. Neither is dragging on after a
            // cancelled touch, until the next press.
            if (!touching_) break;
            lastTouch_ = touchPixels(event.motion.x, event.motion.y);
            director.touchMoved(kTouchId, lastTouch_);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT || !touching_) break;
            touching_ = false;
            lastTouch_ = touchPixels(event.button.x, event.button.y);
            director.touchEnded(kTouchId, lastTouch_);
            break;
        case SDL_TEXTINPUT:
            if (EditBox* box = EditBox::focused()) box->insertText(event.text.text);
            break;
        case SDL_KEYDOWN: {
            EditBox* box = EditBox::focused();
            const SDL_Keycode key = event.key.keysym.sym;
            // Handled before the repeat test further down, so holding backspace keeps deleting.
            if (box && key == SDLK_BACKSPACE) {
                box->deleteBackward();
                break;
            }
            // While a box is edited, Enter belongs to it and does not reach the director. Repeats
            // are swallowed too, so holding the key counts as one press.
            if (box && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) {
                if (!event.key.repeat) box->pressReturn();
                break;
            }
            if (event.key.repeat) break;
            const KeyCode code = keyCodeFor(key);
            if (code != KeyCode::Unknown) director.keyPressed(code);
            break;
        }
        case SDL_KEYUP: {
            const KeyCode code = keyCodeFor(event.key.keysym.sym);
            if (code == KeyCode::Unknown) break;
            // The press went to the box, so the director must not see a release without it.
            if (EditBox::focused() && code == KeyCode::Enter) break;
            director.keyReleased(code);
            break;
        }
        default: break;
    }
}

}  // namespace mp
