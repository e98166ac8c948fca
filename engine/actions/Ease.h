#pragma once
// Easing: an action whose progress follows a curve instead of a straight line. The wrapped
// action keeps its duration; easings nest (an eased action can be eased again). Only
// finite actions can be eased (an endless one gives null and one log line). Easing a
// Sequence drives its items forward only: with a curve that overshoots, the items (and
// any CallFunc among them) complete the first time the curve reaches their end.
#include <functional>

#include "engine/actions/Action.h"

namespace mp {

// Curves map progress 0..1 to eased progress (0 -> 0, 1 -> 1; some overshoot between).
namespace easing {
float backOut(float t);
float bounceOut(float t);
float bounceIn(float t);
float bounceInOut(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float exponentialIn(float t);
float exponentialOut(float t);
float in(float t, float rate);   // t^rate
float out(float t, float rate);  // t^(1/rate)
float elasticOut(float t, float period = 0.3f);
}  // namespace easing

class Ease : public Action {
public:
    using Curve = std::function<float(float)>;

    static RefPtr<Ease> create(Action* inner, Curve curve);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    Action* getInner() const { return inner_.get(); }

private:
    Ease(ActionPtr inner, Curve curve);
    ActionPtr inner_;
    Curve curve_;
};

// The named easings.
RefPtr<Ease> EaseBackOut(Action* inner);
RefPtr<Ease> EaseBounceOut(Action* inner);
RefPtr<Ease> EaseBounceInOut(Action* inner);
RefPtr<Ease> EaseSineIn(Action* inner);
RefPtr<Ease> EaseSineOut(Action* inner);
RefPtr<Ease> EaseSineInOut(Action* inner);
RefPtr<Ease> EaseExponentialIn(Action* inner);
RefPtr<Ease> EaseExponentialOut(Action* inner);
RefPtr<Ease> EaseIn(Action* inner, float rate);
RefPtr<Ease> EaseOut(Action* inner, float rate);
RefPtr<Ease> EaseElasticOut(Action* inner, float period = 0.3f);

}  // namespace mp
