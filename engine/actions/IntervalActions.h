#pragma once
// Actions that change one property of their node over a duration. Each reads its starting
// value from the node when it starts (so a clone run later starts from wherever the node
// is then) and ends exactly on its end value.
#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace mp {

class MoveTo : public Action {
public:
    static RefPtr<MoveTo> create(double duration, Vec2 position);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    MoveTo(double d, Vec2 end) : Action(d), end_(end) {}
    Vec2 end_, start_;
};

class MoveBy : public Action {
public:
    static RefPtr<MoveBy> create(double duration, Vec2 delta);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    MoveBy(double d, Vec2 delta) : Action(d), delta_(delta) {}
    Vec2 delta_, start_;
};

class ScaleTo : public Action {
public:
    static RefPtr<ScaleTo> create(double duration, float scale) { return create(duration, scale, scale); }
    static RefPtr<ScaleTo> create(double duration, float sx, float sy);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    ScaleTo(double d, float sx, float sy) : Action(d), endX_(sx), endY_(sy) {}
    float endX_, endY_, startX_ = 1, startY_ = 1;
};

// Multiplies the node's scale by (sx, sy) over the duration.
class ScaleBy : public Action {
public:
    static RefPtr<ScaleBy> create(double duration, float factor) { return create(duration, factor, factor); }
    static RefPtr<ScaleBy> create(double duration, float sx, float sy);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    ScaleBy(double d, float sx, float sy) : Action(d), byX_(sx), byY_(sy) {}
    float byX_, byY_, startX_ = 1, startY_ = 1;
};

// Which rotation a rotate action drives: the usual one (z, in the screen's plane) or the
// turn about the vertical axis (y, drawn as width * |cos|).
enum class RotationAxis { Z, Y };

// Turns to an angle the short way round (at most 180 degrees).
class RotateTo : public Action {
public:
    static RefPtr<RotateTo> create(double duration, float degrees, RotationAxis axis = RotationAxis::Z);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateTo(double d, float deg, RotationAxis axis) : Action(d), end_(deg), axis_(axis) {}
    float end_, start_ = 0, delta_ = 0;
    RotationAxis axis_;
};

class RotateBy : public Action {
public:
    static RefPtr<RotateBy> create(double duration, float degrees, RotationAxis axis = RotationAxis::Z);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateBy(double d, float deg, RotationAxis axis) : Action(d), delta_(deg), axis_(axis) {}
    float delta_, start_ = 0;
    RotationAxis axis_;
};

// A card flip seen as a camera orbiting about the vertical axis: the turn goes from
// `startAngle` by `deltaAngle` degrees (the node's rotationY is set to the angle, so it is
// drawn `width * |cos(angle)|` wide). A turn from 0 by -90 ends edge-on; a second from 90
// by -90 opens the new face.
class OrbitTurn : public Action {
public:
    static RefPtr<OrbitTurn> create(double duration, float startAngle, float deltaAngle);
    RefPtr<Action> clone() const override;
    void update(float t) override;

private:
    OrbitTurn(double d, float start, float delta) : Action(d), start_(start), delta_(delta) {}
    float start_, delta_;
};

// Opacity from its value at the start to `opacity`.
class FadeTo : public Action {
public:
    static RefPtr<FadeTo> create(double duration, uint8_t opacity);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(double d, uint8_t to) : Action(d), to_(to) {}
    uint8_t to_, from_ = 255;
};

// FadeTo 255 / FadeTo 0, from the opacity the node has when the fade starts.
class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(double duration);
    RefPtr<Action> clone() const override;

private:
    explicit FadeIn(double d) : FadeTo(d, 255) {}
};

class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(double duration);
    RefPtr<Action> clone() const override;

private:
    explicit FadeOut(double d) : FadeTo(d, 0) {}
};

class TintTo : public Action {
public:
    static RefPtr<TintTo> create(double duration, Color3B color);
    static RefPtr<TintTo> create(double duration, uint8_t r, uint8_t g, uint8_t b) {
        return create(duration, Color3B{r, g, b});
    }
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    TintTo(double d, Color3B to) : Action(d), to_(to) {}
    Color3B to_, from_;
};

// Waits.
class DelayTime : public Action {
public:
    static RefPtr<DelayTime> create(double duration);
    RefPtr<Action> clone() const override;

private:
    explicit DelayTime(double d) : Action(d) {}
};

// Toggles visibility `times` times over the duration; the node ends as visible as it was.
class Blink : public Action {
public:
    static RefPtr<Blink> create(double duration, int times);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    Blink(double d, int times) : Action(d), times_(times < 1 ? 1 : times) {}
    int times_;
    bool wasVisible_ = true;
};

// Percentage of a node that implements ProgressTarget (the bar progress timer), from its
// value at the start (ProgressTo) or from a given value (ProgressFromTo).
class ProgressTo : public Action {
public:
    static RefPtr<ProgressTo> create(double duration, float percentage);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    ProgressTo(double d, float to) : Action(d), to_(to) {}
    float to_, from_ = 0;
};

class ProgressFromTo : public Action {
public:
    static RefPtr<ProgressFromTo> create(double duration, float from, float to);
    RefPtr<Action> clone() const override;
    void update(float t) override;

private:
    ProgressFromTo(double d, float from, float to) : Action(d), from_(from), to_(to) {}
    float from_, to_;
};

}  // namespace mp
