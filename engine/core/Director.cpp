/*
 * Drives the engine frame by frame: run() pumps events, measures the time passed and calls step(),
 * while advance() calls step() with a fixed dt and no waiting. A step hands one dt to the
 * scheduler, the actions and the running scene, then draws. Scene changes go through
 * runWithScene(), which reset() and the end of run() also use to drop the last scene. Touches and
 * keys are passed to the input dispatcher together with whichever scene is running.
 */
#include "engine/core/Director.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/base/MainThreadQueue.h"
#include "engine/core/Scene.h"
#include "engine/core/Timing.h"

namespace mp {
namespace {
Director* g_director = nullptr;
}  // namespace

Director& Director::instance() {
    static Director director;
    return director;
}

Director* Director::aliveInstance() { return g_director; }

Director::Director() : renderer_(&headless_) { g_director = this; }

Director::~Director() {
    // Program exit. Programs end the scene themselves (run() does, on end()); what is
    // still here is only released: no exit hooks run this late, when other singletons
    // may already be gone. Nodes destroyed from here on have nothing to unregister from.
    actionManager_.clear();
    scheduler_.clear();
    g_director = nullptr;
    scene_ = nullptr;
}

void Director::forgetDestroyedScene(const Node* scene) {
    if (scene_ && static_cast<const Node*>(scene_.get()) == scene) {
        // Its storage is going away (a scene with static storage, destroyed at exit
        // before the director): let go of it without touching it again.
        scene_.detach();
        input_.clear();
    }
}

// ---- window ---------------------------------------------------------------------------

void Director::setWindowSize(Size points, Size pixels) {
    winPoints_ = points;
    winPixels_ = pixels;
    // The running scene fills the window.
    if (scene_) scene_->setContentSize(points);
}

Vec2 Director::pointsToPixels(Vec2 p) const {
    // A width of 0 gives a scale of 1 instead of a division by zero. With 576 points over 1152
    // pixels the scale is 2, so x = 100 becomes 200.
    const float sx = winPoints_.width > 0 ? winPixels_.width / winPoints_.width : 1;
    const float sy = winPoints_.height > 0 ? winPixels_.height / winPoints_.height : 1;
    return {p.x * sx, p.y * sy};
}

Vec2 Director::pixelsToPoints(Vec2 p) const {
    const float sx = winPixels_.width > 0 ? winPoints_.width / winPixels_.width : 1;
    const float sy = winPixels_.height > 0 ? winPoints_.height / winPixels_.height : 1;
    return {p.x * sx, p.y * sy};
}

// ---- scenes ---------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    // Running the current scene again is a no-op: it is neither exited nor entered a second time.
    if (scene == scene_.get()) return;
    // The move leaves scene_ null, so getRunningScene() returns null while the old scene's exit
    // hooks run. The local reference keeps that scene alive until this function returns, after the
    // new one has entered.
    RefPtr<Scene> old = std::move(scene_);
    input_.clear();
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    scene_ = scene;
    if (scene_) scene_->onEnter();
}

// ---- frames ---------------------------------------------------------------------------

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0) interval_ = seconds;
}

void Director::stopAnimation() { animating_ = false; }

void Director::startAnimation() {
    // Only a real restart discards the elapsed time; calling this while already animating leaves
    // the next dt as measured.
    if (!animating_) resetDeltaOnNextFrame_ = true;
    animating_ = true;
}

void Director::step(float dt) {
    // A step requested from inside a timer, action or posted function returns here, so frames
    // never nest.
    if (!animating_ || inStep_) return;
    if (dt < 0) dt = 0;
    inStep_ = true;
    // Both are told of the new frame before either updates, because a timer run by the scheduler
    // may start an action that must wait for the next step.
    scheduler_.beginFrame();
    actionManager_.beginFrame();

    scheduler_.update(dt);
    actionManager_.update(dt);
    MainThreadQueue::instance().drain();
    // The local reference keeps the scene alive if its own update replaces it. It is read after
    // the drain, so a scene switched in by a posted function is the one updated.
    if (RefPtr<Scene> scene = scene_; scene && scene->isUpdateScheduled()) scene->update(dt);

    totalTime_ += dt;
    ++frames_;
    drawFrame();
    inStep_ = false;
}

void Director::drawFrame() {
    Renderer& r = *renderer_;
    r.beginFrame(winPoints_, winPixels_);
    if (RefPtr<Scene> scene = scene_) scene->visit(r, Transform::identity(), 255, false);
    r.endFrame();
}

void Director::advance(double seconds, float dt) {
    if (dt <= 0) return;
    double left = seconds;
    // The tolerance keeps a rounding remainder from causing one more tiny step. Advancing 0.05 by
    // 0.02 steps 0.02, 0.02 and 0.01. The time left shrinks even when step() ignores the call, so
    // the loop ends while the animation is stopped.
    while (left > kTimeEpsilon) {
        const float d = static_cast<float>(std::min<double>(dt, left));
        step(d);
        left -= d;
    }
}

void Director::run() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!ending_) {
        const auto frameStart = Clock::now();
        if (pump_) pump_();
        if (ending_) break;
        // Measured after the pump: the foreground event that restarts the animation comes
        // through it, and whatever time the pump spent before that belongs to the time away.
        const auto now = Clock::now();
        // The first iteration and the first after a restart therefore step with a dt of 0.
        if (resetDeltaOnNextFrame_) {
            last = now;
            resetDeltaOnNextFrame_ = false;
        }
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (animating_) step(static_cast<float>(dt));
        // Counted from the start of the iteration, so the work done is part of the interval. After
        // an overlong frame this moment has already passed and the loop goes on at once.
        const auto next =
            frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval_));
        std::this_thread::sleep_until(next);
    }
    // The delegate is called while the scene is still running, so it can read the scene's state
    // before the exit below.
    if (delegate_) delegate_->applicationWillTerminate();
    runWithScene(nullptr);
}

void Director::end() { ending_ = true; }

// ---- application ----------------------------------------------------------------------

bool Director::launch() { return delegate_ && delegate_->applicationDidFinishLaunching(); }

void Director::enterBackground() {
    if (delegate_) delegate_->applicationDidEnterBackground();
}

void Director::enterForeground() {
    if (delegate_) delegate_->applicationWillEnterForeground();
}

// ---- input ----------------------------------------------------------------------------

void Director::touchBegan(int id, Vec2 pixels) { input_.touchBegan(scene_.get(), id, pixelsToPoints(pixels), pixels); }
void Director::touchMoved(int id, Vec2 pixels) { input_.touchMoved(scene_.get(), id, pixelsToPoints(pixels), pixels); }
void Director::touchEnded(int id, Vec2 pixels) { input_.touchEnded(scene_.get(), id, pixelsToPoints(pixels), pixels); }
void Director::touchCancelled(int id, Vec2 pixels) {
    input_.touchCancelled(scene_.get(), id, pixelsToPoints(pixels), pixels);
}
void Director::keyPressed(KeyCode key) { input_.keyPressed(scene_.get(), key); }
void Director::keyReleased(KeyCode key) { input_.keyReleased(scene_.get(), key); }

// ---- reset ----------------------------------------------------------------------------

void Director::reset() {
    // The scene goes first, so that timers, actions or functions its exit hooks add are wiped by
    // the clears that follow.
    runWithScene(nullptr);
    actionManager_.clear();
    scheduler_.clear();
    input_.clear();
    MainThreadQueue::instance().clear();
    headless_.reset();
    renderer_ = &headless_;
    winPoints_ = winPixels_ = kDesignSize;
    interval_ = kDefaultAnimationInterval;
    animating_ = true;
    resetDeltaOnNextFrame_ = true;
    ending_ = false;
    totalTime_ = 0;
    frames_ = 0;
    pump_ = nullptr;
}

}  // namespace mp
