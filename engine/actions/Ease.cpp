/*
 * Bends the progress of a wrapped action with a curve function. Ease takes its duration from the
 * inner action and starts and stops along with it; update() sends the curve's result to the inner
 * update(), so the inner step() is not used here. The free functions at the end pair an action
 * with one of the curves.
 */
#include "engine/actions/Ease.h"

#include <cmath>
#include <numbers>

#include "engine/base/Log.h"

namespace mp {
namespace easing {
namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

float backOut(float t) {
    constexpr float overshoot = 1.70158f;
    t -= 1;
    return t * t * ((overshoot + 1) * t + overshoot) + 1;
}

float bounceOut(float t) {
    // 7.5625 is 2.75 squared, so the first arc reaches 1 at t = 1/2.75. The later arcs are shifted
    // to their low points, 0.75, 0.9375 and 0.984375, and meet at 1.
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float bounceIn(float t) { return 1 - bounceOut(1 - t); }

float bounceInOut(float t) {
    if (t < 0.5f) return bounceIn(t * 2) * 0.5f;
    return bounceOut(t * 2 - 1) * 0.5f + 0.5f;
}

float sineIn(float t) { return 1 - std::cos(t * kPi / 2); }
float sineOut(float t) { return std::sin(t * kPi / 2); }
float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }

// At t = 0 the power is still 2^-10, about 0.00098; the subtracted term takes nearly all of it
// away and fades to 0 at t = 1.
float exponentialIn(float t) { return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1)) - 0.001f * (1 - t); }
float exponentialOut(float t) { return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }

// Nested easings can pass in a t just below 0, and std::pow of a negative base with a fractional
// exponent is NaN.
float in(float t, float rate) { return t <= 0 ? 0 : std::pow(t, rate); }
float out(float t, float rate) { return t <= 0 ? 0 : std::pow(t, 1 / rate); }

float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    // The quarter-period shift makes the sine -1 at t = 0, so the curve starts at 0. With period
    // 0.3, t = 0.15 gives 1 + 2^-1.5, about 1.35.
    const float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

}  // namespace easing

RefPtr<Ease> Ease::create(Action* inner, Curve curve) {
    // An empty std::function would throw when called, so it is refused here.
    if (!inner || !curve) return nullptr;
    if (inner->isEndless()) {
        log("Ease: an endless action cannot be eased");
        return nullptr;
    }
    return RefPtr<Ease>::adopt(new Ease(ActionPtr(inner), std::move(curve)));
}

Ease::Ease(ActionPtr inner, Curve curve)
    : Action(inner->getDuration()), inner_(std::move(inner)), curve_(std::move(curve)) {}

RefPtr<Action> Ease::clone() const { return withTag(create(inner_->clone(), curve_)); }

void Ease::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Ease::stop() {
    if (target_) inner_->stop();
    Action::stop();
}

// In nested easings t is the outer curve's result: an overshoot to 1.08 is cut to 1 here before it
// reaches the inner action.
void Ease::update(float t) {
    // The end is exact whatever the curve's rounding.
    inner_->update(t >= 1.0f ? 1.0f : curve_(t));
}

RefPtr<Ease> EaseBackOut(Action* inner) { return Ease::create(inner, easing::backOut); }
RefPtr<Ease> EaseBounceOut(Action* inner) { return Ease::create(inner, easing::bounceOut); }
RefPtr<Ease> EaseBounceInOut(Action* inner) { return Ease::create(inner, easing::bounceInOut); }
RefPtr<Ease> EaseSineIn(Action* inner) { return Ease::create(inner, easing::sineIn); }
RefPtr<Ease> EaseSineOut(Action* inner) { return Ease::create(inner, easing::sineOut); }
RefPtr<Ease> EaseSineInOut(Action* inner) { return Ease::create(inner, easing::sineInOut); }
RefPtr<Ease> EaseExponentialIn(Action* inner) { return Ease::create(inner, easing::exponentialIn); }
RefPtr<Ease> EaseExponentialOut(Action* inner) { return Ease::create(inner, easing::exponentialOut); }
RefPtr<Ease> EaseIn(Action* inner, float rate) {
    // `rate` is captured by value because the curve outlives this call; clone() copies it along
    // with the curve.
    return Ease::create(inner, [rate](float t) { return easing::in(t, rate); });
}
RefPtr<Ease> EaseOut(Action* inner, float rate) {
    return Ease::create(inner, [rate](float t) { return easing::out(t, rate); });
}
RefPtr<Ease> EaseElasticOut(Action* inner, float period) {
    return Ease::create(inner, [period](float t) { return easing::elasticOut(t, period); });
}

}  // namespace mp
