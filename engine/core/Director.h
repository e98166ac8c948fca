#pragma once
// The director: owns the frame step, the virtual clock, the window size, the running scene,
// and the engine's scheduler, action manager and input dispatcher.
//
// Frame step, step(dt), always in this order:
//   1. scheduler: per-frame node updates, then timers (Scheduler.h);
//   2. actions (ActionManager.h);
//   3. functions posted to the main thread (MainThreadQueue), in posting order;
//   4. the running scene's update(dt), when the scene scheduled its update (a scene's
//      scheduleUpdate asks for exactly this slot, once per frame);
//   5. drawing: the renderer's beginFrame, the scene walk, endFrame.
// Timers and actions advance by the same dt. Everything started during a step (timers,
// actions, per-frame updates) first advances in the next step.
//
// Clock. getTotalTime() is the sum of the dt of every step (virtual time: tests call
// step(1/60.f) and never sleep). run() is the real-time loop for programs: it steps at the
// animation interval with measured dt until end(). stopAnimation() freezes steps (step()
// does nothing); after startAnimation() the first dt does not include the time stopped.
//
// Window. Sizes in points (layout) and pixels (raw touches, display ratios). The design
// space of every screen is 576 x 1024, portrait.
//
// Input entry points (used by the SDL backend and by tests alike): touches in window
// pixels with y pointing up (origin at the lower left), converted to window points for
// the listeners; keys as KeyCode (the desktop maps Escape to Back).
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/actions/ActionManager.h"
#include "engine/base/Types.h"
#include "engine/core/Scheduler.h"
#include "engine/input/InputDispatcher.h"
#include "engine/render/HeadlessRenderer.h"

namespace mp {

class Node;
class Scene;

// The application's side of the start-up and background / foreground callbacks.
class AppDelegate {
public:
    virtual ~AppDelegate() = default;
    // Builds the first scene; false ends the program.
    [[nodiscard]] virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    // The director is ending (end() was called); the last chance to save.
    virtual void applicationWillTerminate() {}
};

class Director {
public:
    // The design space every screen is laid out in (portrait). The one place its size is written.
    static constexpr Size kDesignSize{576, 1024};
    // The scale that stretches the design space over a window of `window` points:
    // (width / 576, height / 1024).
    static constexpr Vec2 designScale(Size window) {
        return {window.width / kDesignSize.width, window.height / kDesignSize.height};
    }
    static constexpr double kDefaultAnimationInterval = 1.0 / 60.0;

    static Director& instance();
    // The director, or null once it has been destroyed at program exit (nodes with static
    // storage die after it).
    static Director* aliveInstance();
    ~Director();

    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actionManager_; }
    InputDispatcher& getInputDispatcher() { return input_; }

    // ---- window -------------------------------------------------------------------------
    void setWindowSize(Size points, Size pixels);
    void setWindowSize(Size both) { setWindowSize(both, both); }
    Size getWinSize() const { return winPoints_; }
    Size getWinSizeInPixels() const { return winPixels_; }
    // Window points -> window pixels and back (per axis).
    Vec2 pointsToPixels(Vec2 p) const;
    Vec2 pixelsToPoints(Vec2 p) const;

    // ---- scenes -------------------------------------------------------------------------
    // Makes `scene` the running scene at once (onEnter runs inside the call); a previous
    // scene is exited and cleaned up.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene) { runWithScene(scene); }
    Scene* getRunningScene() const { return scene_.get(); }
    // Called by a node that is destroyed: if it is the running scene (one with static
    // storage destroyed at program exit), the director lets go of it.
    void forgetDestroyedScene(const Node* scene);

    // ---- frames -------------------------------------------------------------------------
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    // One frame of dt seconds (see the order above). Ignored while the animation is
    // stopped, and while a step is already running.
    void step(float dt);
    double getTotalTime() const { return totalTime_; }
    uint64_t getFrameCount() const { return frames_; }
    // Steps `seconds` of virtual time in frames of `dt` (the last one shorter if needed).
    void advance(double seconds, float dt = static_cast<float>(kDefaultAnimationInterval));

    // Real-time loop: calls the event pump, then steps, at the animation interval, until
    // end(). Returns when the director ends.
    void run();
    // Called once per loop iteration before the step (the SDL backend reads its events
    // here). Empty by default.
    void setEventPump(std::function<void()> pump) { pump_ = std::move(pump); }
    // Ends the program: run() returns after the current iteration, the delegate's
    // applicationWillTerminate runs, the scene is exited and cleaned up.
    void end();
    bool isEnding() const { return ending_; }

    // ---- drawing ------------------------------------------------------------------------
    // The renderer the step draws with; not owned. nullptr restores the built-in headless one.
    void setRenderer(Renderer* renderer) { renderer_ = renderer ? renderer : &headless_; }
    Renderer& getRenderer() { return *renderer_; }
    HeadlessRenderer& getHeadlessRenderer() { return headless_; }

    // ---- application --------------------------------------------------------------------
    // Not owned. launch() calls its applicationDidFinishLaunching.
    void setAppDelegate(AppDelegate* delegate) { delegate_ = delegate; }
    AppDelegate* getAppDelegate() const { return delegate_; }
    [[nodiscard]] bool launch();
    // The platform reports the app going to the background / coming back: the delegate's
    // callbacks run (they normally stop and start the animation themselves).
    void enterBackground();
    void enterForeground();

    // ---- input --------------------------------------------------------------------------
    // Window pixels, y up.
    void touchBegan(int id, Vec2 pixels);
    void touchMoved(int id, Vec2 pixels);
    void touchEnded(int id, Vec2 pixels);
    void touchCancelled(int id, Vec2 pixels);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);

    // Back to the state of a fresh start (tests): drops the running scene (exited and
    // cleaned up), every timer and action, posted functions, pending touches; resets the
    // clock, the window to the design size and the animation interval. Keeps the delegate.
    void reset();

private:
    Director();
    void drawFrame();

    Scheduler scheduler_;
    ActionManager actionManager_;
    InputDispatcher input_;
    HeadlessRenderer headless_;
    Renderer* renderer_;
    AppDelegate* delegate_ = nullptr;

    RefPtr<Scene> scene_;
    Size winPoints_ = kDesignSize;
    Size winPixels_ = kDesignSize;
    double interval_ = kDefaultAnimationInterval;
    bool animating_ = true;
    bool resetDeltaOnNextFrame_ = true;
    bool ending_ = false;
    bool inStep_ = false;
    double totalTime_ = 0;
    uint64_t frames_ = 0;
    std::function<void()> pump_;
};

}  // namespace mp
