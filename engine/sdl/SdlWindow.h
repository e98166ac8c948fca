#pragma once
// The desktop window: the 576 x 1024 portrait design space, scaled down to fit the screen,
// resizable. Its points are always the design size; its pixels follow the window, so every
// screen laid out in design units stretches with it (as on a phone of that shape).
//
// Input, read once per frame by pumpEvents (install it as the director's event pump):
// - the left mouse button is one finger: press, drag, release; losing focus with the button
//   down cancels the touch;
// - Escape (and the Android back key) is KeyCode::Back; arrows, Return, Space and Menu map
//   to their codes;
// - while an EditBox is being edited, typed text, Backspace and Return go to it instead;
// - minimising the window enters the background, restoring it comes back to the foreground;
// - closing the window ends the director.
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/sdl/SdlRenderer.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace mp {

class Director;

class SdlWindow {
public:
    // Opens the window, or returns null with the reason in `error` (no display, no renderer).
    static std::unique_ptr<SdlWindow> open(const std::string& title, std::string* error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // The initial window size: the design size scaled down (never up) to fit `usable`
    // (the desktop's usable area) with room for the title bar.
    static Size fittedSize(Size design, Size usable);

    // Makes the director draw into this window, sizes it, and installs pumpEvents as its
    // event pump. The window must outlive the attachment (detach undoes it).
    void attach(Director& director);
    void detach(Director& director);

    // Reads every pending event (see the top).
    void pumpEvents();
    // Called after the window's pixel size changed, with the new size (the client computes
    // its display ratios from it).
    void setOnResize(std::function<void(Size pixels)> onResize) { onResize_ = std::move(onResize); }

    // Queues a left-button press and release at a point in design points (converted to the
    // window's coordinates), read by the next pumpEvents as the mouse's own. False when SDL
    // refused the events.
    bool pushClick(Vec2 points);

    SdlRenderer& renderer() { return *renderer_; }
    Size pixelSize() const;
    bool hasVsync() const { return vsync_; }
    SDL_Window* sdlWindow() const { return window_; }

private:
    SdlWindow(SDL_Window* window, SDL_Renderer* renderer, bool vsync);
    void handle(const SDL_Event& event);
    void resized();
    // A mouse position in window coordinates as renderer pixels, y up.
    Vec2 touchPixels(int x, int y) const;
    void cancelTouch();
    void followTextInput();

    SDL_Window* window_;
    SDL_Renderer* sdlRenderer_;
    std::unique_ptr<SdlRenderer> renderer_;
    bool vsync_;
    Director* director_ = nullptr;
    std::function<void(Size)> onResize_;
    bool touching_ = false;
    Vec2 lastTouch_;
    bool minimised_ = false;
    bool textInput_ = false;
};

}  // namespace mp
