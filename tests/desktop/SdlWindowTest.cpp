// The window's input and life cycle, with SDL's dummy video driver (no display):
// events are pushed into SDL's queue as the desktop would send them and read by the
// window's event pump.
#include "engine/sdl/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/input/KeyListener.h"
#include "engine/input/TouchListener.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Scale9Sprite.h"

using namespace mp;

namespace desktoptest {
namespace {

// Pushes synthetic SDL events into the queue and checks what comes out of the engine after
// SdlWindow::pumpEvents. The fixture opens a window, attaches it to the Director singleton and
// runs a scene whose touch and key listeners record what they receive, while this delegate counts
// the trips to the background and back. A pushed event has no effect until the next pumpEvents, so
// each test pushes first, pumps and then looks at the records.
class CountingDelegate : public AppDelegate {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { ++background; }
    void applicationWillEnterForeground() override { ++foreground; }
    // Counts and not flags, so that a second notification for the same change shows.
    int background = 0, foreground = 0;
};

struct SeenTouch {
    char phase;  // b(egan) m(oved) e(nded) c(ancelled)
    // In design points with y up, as the listener receives them, not in window coordinates.
    Vec2 points;
};

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both variables are set before the window opens, because SDL reads them when it starts
        // video and creates the renderer.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // Software drawing: a GL driver keeps memory until exit, which the leak checker
        // would report against us.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        // The Director is one object for the whole process; this clears what an earlier test left
        // in it.
        Director::instance().reset();
        std::string error;
        window = SdlWindow::open("test", &error);
        ASSERT_TRUE(window) << error;
        window->attach(Director::instance());
        Director::instance().setAppDelegate(&delegate);
        scene = Scene::create();
        Director::instance().runWithScene(scene);

        RefPtr<TouchListener> touches = TouchListener::create();
        touches->onBegan = [this](const Touch& t) {
            seen.push_back({'b', t.getLocation()});
            return true;
        };
        touches->onMoved = [this](const Touch& t) { seen.push_back({'m', t.getLocation()}); };
        touches->onEnded = [this](const Touch& t) { seen.push_back({'e', t.getLocation()}); };
        touches->onCancelled = [this](const Touch& t) { seen.push_back({'c', t.getLocation()}); };
        scene->addTouchListener(touches);
        RefPtr<KeyListener> keys = KeyListener::create();
        keys->onKeyPressed = [this](KeyCode k) { pressed.push_back(k); };
        keys->onKeyReleased = [this](KeyCode k) { released.push_back(k); };
        scene->addKeyListener(keys);
        // Brings pending platform events into the queue so that the flush on the next line can
        // drop them too.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // what opening the window queued
        // Pumps once more and then clears seen, so that a test starts with no recorded touches.
        window->pumpEvents();
        seen.clear();
    }
    void TearDown() override {
        // The Director outlives the fixture, so it must let go of the delegate before that member
        // is destroyed. The scene is given up next, and the window goes last.
        Director::instance().setAppDelegate(nullptr);
        Director::instance().reset();
        scene = nullptr;
        window.reset();
    }
    void pushMouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // Motion and button data share storage in SDL_Event's union, so the position must be
        // written to the member that matches the type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y;
            // The left button is marked as held on every motion, even one sent without a press. A
            // test that expects no touch from such a motion shows that the button event starts a
            // touch, not this mask.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.x = x, e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
        }
        // SDL copies the event into its queue, so the local may go out of scope and the same event
        // may be pushed again.
        SDL_PushEvent(&e);
    }
    void pushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        // Only the key code is filled in and the scancode stays 0, so these events can only be
        // recognised by their key code.
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    void pushWindow(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    // A window position (y down, window coordinates) as the design point a listener sees.
    Vec2 designPoint(int x, int y) const {
        // Read at each call, so the result follows a resize. In a window of 288 x 512, position
        // (100, 200) becomes x = 100 * 576 / 288 = 200 and y = 1024 - 200 * 1024 / 512 = 624.
        int w = 0, h = 0;
        SDL_GetWindowSize(window->sdlWindow(), &w, &h);
        return Vec2(static_cast<float>(x) * 576.0f / static_cast<float>(w),
                    1024.0f - static_cast<float>(y) * 1024.0f / static_cast<float>(h));
    }

    std::unique_ptr<SdlWindow> window;
    CountingDelegate delegate;
    RefPtr<Scene> scene;
    std::vector<SeenTouch> seen;
    std::vector<KeyCode> pressed, released;
};

void expectNear(Vec2 actual, Vec2 expected) {
    // Half a point of slack covers rounding on the way from window coordinates to design points.
    EXPECT_NEAR(actual.x, expected.x, 0.5f);
    EXPECT_NEAR(actual.y, expected.y, 0.5f);
}

TEST_F(SdlWindowTest, TheWindowIsTheDesignSpaceScaledToFit) {
    EXPECT_EQ(Director::instance().getWinSize(), Director::kDesignSize) << "points are the design space";
    const Size pixels = Director::instance().getWinSizeInPixels();
    EXPECT_GT(pixels.width, 0);
    EXPECT_NEAR(pixels.width / pixels.height, 576.0f / 1024.0f, 0.01f);
    // Fitting: scaled down to the usable height with room for the title bar, never up.
    EXPECT_EQ(SdlWindow::fittedSize(Size(576, 1024), Size(1366, 768)), Size(405, 720));
    EXPECT_EQ(SdlWindow::fittedSize(Size(576, 1024), Size(1920, 1080)), Size(576, 1024)) << "fits: not scaled up";
    // Here the width decides: 484 is 16 less than the screen's 500, and 484 * 1024 / 576 = 860.4
    // gives the height 860.
    EXPECT_EQ(SdlWindow::fittedSize(Size(576, 1024), Size(500, 1200)), Size(484, 860)) << "a narrow screen";
}

TEST_F(SdlWindowTest, TheLeftButtonIsOneFingerPressDragRelease) {
    pushMouse(SDL_MOUSEMOTION, 10, 10);  // moving without a press is no touch
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    pushMouse(SDL_MOUSEMOTION, 120, 260);
    pushMouse(SDL_MOUSEBUTTONUP, 130, 300);
    // One pump works through all four events in order, and only three of them become touches.
    window->pumpEvents();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].phase, 'b');
    expectNear(seen[0].points, designPoint(100, 200));
    EXPECT_EQ(seen[1].phase, 'm');
    expectNear(seen[1].points, designPoint(120, 260));
    EXPECT_EQ(seen[2].phase, 'e');
    expectNear(seen[2].points, designPoint(130, 300));

    SDL_Event right{};
    right.type = SDL_MOUSEBUTTONDOWN;
    right.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&right);
    window->pumpEvents();
    EXPECT_EQ(seen.size(), 3u) << "other buttons are not fingers";
}

TEST_F(SdlWindowTest, LosingFocusWithTheButtonDownCancelsTheTouch) {
    pushMouse(SDL_MOUSEBUTTONDOWN, 50, 50);
    pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    pushMouse(SDL_MOUSEBUTTONUP, 60, 60);  // never reaches anyone: the touch is over
    window->pumpEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].phase, 'c');
    // Checks the dispatcher as well as the listener: the cancelled touch must not stay behind as
    // an active one.
    EXPECT_EQ(Director::instance().getInputDispatcher().activeTouches(), 0u);
}

TEST_F(SdlWindowTest, KeysMapToTheEnginesCodesAndEscapeIsBack) {
    const struct {
        SDL_Keycode sdl;
        KeyCode engine;
    } keys[] = {{SDLK_ESCAPE, KeyCode::Back}, {SDLK_AC_BACK, KeyCode::Back}, {SDLK_RETURN, KeyCode::Enter},
                {SDLK_SPACE, KeyCode::Space}, {SDLK_LEFT, KeyCode::Left},    {SDLK_MENU, KeyCode::Menu}};
    for (const auto& k : keys) {
        pushKey(SDL_KEYDOWN, k.sdl);
        pushKey(SDL_KEYUP, k.sdl);
    }
    pushKey(SDL_KEYDOWN, SDLK_q);  // no meaning in the game
    window->pumpEvents();
    // The exact count also proves that the unmapped q produced no key code. It has to hold before
    // the loop below indexes both lists.
    ASSERT_EQ(pressed.size(), std::size(keys));
    ASSERT_EQ(released.size(), std::size(keys));
    for (size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_EQ(pressed[i], keys[i].engine) << i;
        EXPECT_EQ(released[i], keys[i].engine) << i;
    }
}

TEST_F(SdlWindowTest, MinimisingEntersTheBackgroundOnceAndRestoringComesBack) {
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    window->pumpEvents();
    EXPECT_EQ(delegate.background, 1);
    EXPECT_EQ(delegate.foreground, 0);
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    // A window coming back can report both restored and shown; together they must count as one
    // return to the foreground.
    pushWindow(SDL_WINDOWEVENT_SHOWN);
    window->pumpEvents();
    EXPECT_EQ(delegate.foreground, 1);
    pushWindow(SDL_WINDOWEVENT_RESTORED);  // restored from maximised: was never away
    window->pumpEvents();
    EXPECT_EQ(delegate.foreground, 1);
}

TEST_F(SdlWindowTest, ResizingFollowsThePixelsAndKeepsTheDesignPoints) {
    std::vector<Size> told;
    window->setOnResize([&](Size pixels) { told.push_back(pixels); });
    SDL_SetWindowSize(window->sdlWindow(), 300, 600);
    pushWindow(SDL_WINDOWEVENT_SIZE_CHANGED);
    window->pumpEvents();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), Size(300, 600));
    EXPECT_EQ(Director::instance().getWinSizeInPixels(), Size(300, 600));
    EXPECT_EQ(Director::instance().getWinSize(), Director::kDesignSize);
    // 300 x 600 does not have the design's shape, so the two axes scale differently: 150 * 576 /
    // 300 = 288 and 1024 - 300 * 1024 / 600 = 512, still the middle of the design.
    pushMouse(SDL_MOUSEBUTTONDOWN, 150, 300);
    window->pumpEvents();
    ASSERT_FALSE(seen.empty());
    expectNear(seen.back().points, Vec2(288, 512));
}

TEST_F(SdlWindowTest, TypingGoesToTheBoxBeingEdited) {
    RefPtr<EditBox> box = EditBox::create(Size(300, 60), nullptr);
    scene->addChild(box);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Each of the two syllables takes three bytes in UTF-8, so with the closing zero 7 of the
    // field's 32 bytes are used.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "맞고");
    SDL_PushEvent(&text);
    window->pumpEvents();
    EXPECT_EQ(box->getText(), "") << "nothing is typed into a box that is not being edited";

    box->beginEditing();
    window->pumpEvents();
    EXPECT_TRUE(SDL_IsTextInputActive()) << "the input method opens for the box";
    SDL_PushEvent(&text);
    // The key is queued between two texts and must be handled in that order: the first text, then
    // one syllable less, then the text again. Removing a single byte would leave a broken
    // character.
    pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
    SDL_PushEvent(&text);
    window->pumpEvents();
    EXPECT_EQ(box->getText(), "맞맞고") << "backspace takes one character";
    box->endEditing();
    window->pumpEvents();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(SdlWindowTest, ClosingTheWindowEndsTheDirector) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Only the Director's state is checked; the window object itself stays until TearDown.
    window->pumpEvents();
    EXPECT_TRUE(Director::instance().isEnding());
}

}  // namespace
}  // namespace desktoptest
