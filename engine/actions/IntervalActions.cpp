/*
 * Animates position, scale, rotation, opacity, colour, visibility and percentage as functions of a
 * progress value t. Where the start comes from the node, startWithTarget records it, and update
 * computes the new value from that record and t alone, so uneven frames add no drift.
 * startWithTarget therefore has to run before update. OrbitTurn and ProgressFromTo get their start
 * from create instead. Clones receive only what create was given, not the recorded start.
 */
#include "engine/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ProgressTarget.h"
#include "engine/core/Node.h"

namespace mp {
namespace {

// t is not clamped, so a value above 1 runs past b: lerp(10, 20, 1.2) gives 22.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Rounds to the nearest step, then clamps, because converting an out-of-range float to a byte is
// undefined. From 255 to 0 at t 0.5, 127.5 becomes 128; from 0 to 255 at t 1.2, 306 becomes 255.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    const float v = std::round(lerp(a, b, t));
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

float rotationOf(const Node* n, RotationAxis axis) {
    return axis == RotationAxis::Z ? n->getRotation() : n->getRotationY();
}

// Must choose the same property as rotationOf, or a turn would start from one axis and write to
// the other.
void setRotationOf(Node* n, RotationAxis axis, float degrees) {
    if (axis == RotationAxis::Z) {
        n->setRotation(degrees);
    } else {
        n->setRotationY(degrees);
    }
}

}  // namespace

// ---- MoveTo / MoveBy ------------------------------------------------------------------

RefPtr<MoveTo> MoveTo::create(double duration, Vec2 position) {
    return RefPtr<MoveTo>::adopt(new MoveTo(duration, position));
}
RefPtr<Action> MoveTo::clone() const { return withTag(create(duration_, end_)); }
void MoveTo::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    start_ = target->getPosition();
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t));
}

RefPtr<MoveBy> MoveBy::create(double duration, Vec2 delta) {
    return RefPtr<MoveBy>::adopt(new MoveBy(duration, delta));
}
RefPtr<Action> MoveBy::clone() const { return withTag(create(duration_, delta_)); }
void MoveBy::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Positions are measured from this point, not from the last frame: x 100 with a delta of 40
    // gives 110 at t 0.25. A position set by other code during the move is overwritten by the next
    // update.
    start_ = target->getPosition();
}
void MoveBy::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}

// ---- ScaleTo / ScaleBy ----------------------------------------------------------------

RefPtr<ScaleTo> ScaleTo::create(double duration, float sx, float sy) {
    return RefPtr<ScaleTo>::adopt(new ScaleTo(duration, sx, sy));
}
RefPtr<Action> ScaleTo::clone() const { return withTag(create(duration_, endX_, endY_)); }
void ScaleTo::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (target_) target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}

RefPtr<ScaleBy> ScaleBy::create(double duration, float sx, float sy) {
    return RefPtr<ScaleBy>::adopt(new ScaleBy(duration, sx, sy));
}
RefPtr<Action> ScaleBy::clone() const { return withTag(create(duration_, byX_, byY_)); }
void ScaleBy::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleBy::update(float t) {
    // The goal is the starting scale times the factor, per axis: from 2 with factor 1.5 the scale
    // is 2.5 at t 0.5 and 3 at t 1.
    if (target_) target_->setScale(lerp(startX_, startX_ * byX_, t), lerp(startY_, startY_ * byY_, t));
}

// ---- RotateTo / RotateBy / OrbitTurn --------------------------------------------------

RefPtr<RotateTo> RotateTo::create(double duration, float degrees, RotationAxis axis) {
    return RefPtr<RotateTo>::adopt(new RotateTo(duration, degrees, axis));
}
RefPtr<Action> RotateTo::clone() const { return withTag(create(duration_, end_, axis_)); }
void RotateTo::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // fmod keeps the sign, so 725 becomes 5 and -30 stays -30.
    start_ = std::fmod(rotationOf(target, axis_), 360.0f);
    float delta = std::fmod(end_ - start_, 360.0f);
    // After fmod the difference lies strictly between -360 and 360, so one correction is enough.
    // From 350 to 10 it is -340, which becomes +20; from 0 to 270 it is 270, which becomes -90.
    // Exactly 180 either way is left as it is.
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
    delta_ = delta;
}
// On the way the angle may leave the 0 to 360 range: from 350 by +20 it is 365 at t 0.75. A t
// above 1 also gives end_, so this turn does not swing past its goal.
void RotateTo::update(float t) {
    if (!target_) return;
    // Land exactly on the requested angle, not on an equivalent one.
    setRotationOf(target_, axis_, t >= 1.0f ? end_ : start_ + delta_ * t);
}

RefPtr<RotateBy> RotateBy::create(double duration, float degrees, RotationAxis axis) {
    return RefPtr<RotateBy>::adopt(new RotateBy(duration, degrees, axis));
}
RefPtr<Action> RotateBy::clone() const { return withTag(create(duration_, delta_, axis_)); }
void RotateBy::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Neither the start nor the delta is reduced to one turn, so a delta of 720 makes two full
    // turns.
    start_ = rotationOf(target, axis_);
}
void RotateBy::update(float t) {
    if (target_) setRotationOf(target_, axis_, start_ + delta_ * t);
}

RefPtr<OrbitTurn> OrbitTurn::create(double duration, float startAngle, float deltaAngle) {
    return RefPtr<OrbitTurn>::adopt(new OrbitTurn(duration, startAngle, deltaAngle));
}
RefPtr<Action> OrbitTurn::clone() const { return withTag(create(duration_, start_, delta_)); }
// The node's own angle is not read: the first update jumps to the given arc. From 0 by -90 it is
// at -45 when t is 0.5.
void OrbitTurn::update(float t) {
    if (target_) target_->setRotationY(start_ + delta_ * t);
}

// ---- fades and tint -------------------------------------------------------------------

RefPtr<FadeTo> FadeTo::create(double duration, uint8_t opacity) {
    return RefPtr<FadeTo>::adopt(new FadeTo(duration, opacity));
}
RefPtr<Action> FadeTo::clone() const { return withTag(create(duration_, to_)); }
void FadeTo::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // FadeIn and FadeOut inherit this and update; they differ only in the target opacity their
    // constructors pass.
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}

RefPtr<FadeIn> FadeIn::create(double duration) { return RefPtr<FadeIn>::adopt(new FadeIn(duration)); }
// Overridden so that the copy is again a FadeIn, built from the duration alone, as the constructor
// supplies the 255.
RefPtr<Action> FadeIn::clone() const { return withTag(create(duration_)); }
RefPtr<FadeOut> FadeOut::create(double duration) { return RefPtr<FadeOut>::adopt(new FadeOut(duration)); }
RefPtr<Action> FadeOut::clone() const { return withTag(create(duration_)); }

RefPtr<TintTo> TintTo::create(double duration, Color3B color) {
    return RefPtr<TintTo>::adopt(new TintTo(duration, color));
}
RefPtr<Action> TintTo::clone() const { return withTag(create(duration_, to_)); }
void TintTo::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    from_ = target->getColor();
}
void TintTo::update(float t) {
    if (target_) {
        target_->setColor({lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)});
    }
}

// ---- DelayTime / Blink ----------------------------------------------------------------

RefPtr<DelayTime> DelayTime::create(double duration) { return RefPtr<DelayTime>::adopt(new DelayTime(duration)); }
// There is no update of its own here: the node is left alone and the action contributes only its
// duration.
RefPtr<Action> DelayTime::clone() const { return withTag(create(duration_)); }

RefPtr<Blink> Blink::create(double duration, int times) { return RefPtr<Blink>::adopt(new Blink(duration, times)); }
RefPtr<Action> Blink::clone() const { return withTag(create(duration_, times_)); }
void Blink::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Kept for both ways of ending, the last update and stop, so a node hidden at the start ends
    // hidden.
    wasVisible_ = target->isVisible();
}
void Blink::update(float t) {
    if (!target_) return;
    // Handled apart because at t 1 the remainder below would be about 0, the hidden half, and the
    // node would end hidden.
    if (t >= 1.0f) {
        target_->setVisible(wasVisible_);
        return;
    }
    // Each blink is a hidden half followed by a shown half.
    const float slice = 1.0f / static_cast<float>(times_);
    // With times_ 2 a slice is 0.5: t 0.1 is hidden, 0.3 shown and 0.6 hidden again. The
    // constructor raises times_ to at least 1, so the division above never meets zero.
    const float within = std::fmod(std::max(t, 0.0f), slice);
    target_->setVisible(within >= slice / 2);
}
// An early stop may fall in a hidden half, so visibility is put back first, while target_ is still
// at hand for it.
void Blink::stop() {
    if (target_) target_->setVisible(wasVisible_);
    Action::stop();
}

// ---- progress -------------------------------------------------------------------------

RefPtr<ProgressTo> ProgressTo::create(double duration, float percentage) {
    return RefPtr<ProgressTo>::adopt(new ProgressTo(duration, percentage));
}
RefPtr<Action> ProgressTo::clone() const { return withTag(create(duration_, to_)); }
void ProgressTo::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    auto* bar = dynamic_cast<ProgressTarget*>(target);
    // The 0 for other nodes is never shown, since update makes the same cast and skips them.
    from_ = bar ? bar->getPercentage() : 0;
}
void ProgressTo::update(float t) {
    // The cast goes sideways from Node to an unrelated base, which needs dynamic_cast; it also
    // yields null for a null target_, so no separate check is needed.
    if (auto* bar = dynamic_cast<ProgressTarget*>(target_)) bar->setPercentage(lerp(from_, to_, t));
}

RefPtr<ProgressFromTo> ProgressFromTo::create(double duration, float from, float to) {
    return RefPtr<ProgressFromTo>::adopt(new ProgressFromTo(duration, from, to));
}
RefPtr<Action> ProgressFromTo::clone() const { return withTag(create(duration_, from_, to_)); }
void ProgressFromTo::update(float t) {
    if (auto* bar = dynamic_cast<ProgressTarget*>(target_)) bar->setPercentage(lerp(from_, to_, t));
}

}  // namespace mp
