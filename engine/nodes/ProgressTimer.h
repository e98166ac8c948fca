#pragma once
// A bar that shows part of a sprite: timer bars, gauges and experience bars.
//
// Only the bar kind exists. The shown part is a rectangle of the sprite's box that grows
// with the percentage: along each axis whose change rate is 1 it covers `percentage` % of
// the length, placed around the midpoint (0 = grows from the left / bottom edge, 1 = from
// the right / top, 0.5 = from the middle outwards) and shifted back inside the box; along
// an axis whose change rate is 0 it always covers the whole length. The defaults are the
// horizontal bar that fills from the left: midpoint (0, 0), change rate (1, 0).
//
// The percentage (0..100, clamped) is set directly or animated with ProgressTo /
// ProgressFromTo. The timer's content size is its sprite's; its colour and opacity are
// passed on to the sprite. Anchor (0.5, 0.5).
#include "engine/actions/ProgressTarget.h"
#include "engine/core/Node.h"
#include "engine/nodes/Sprite.h"

namespace mp {

class ProgressTimer : public Node, public ProgressTarget {
public:
    enum class Type { Bar };

    static RefPtr<ProgressTimer> create(Sprite* sprite);

    ProgressTimer();
    ~ProgressTimer() override;

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }

    void setPercentage(float percentage) override;
    float getPercentage() const override { return percentage_; }
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return rate_; }

    // The shown part in the timer's node space.
    Rect shownRect() const;

    void setColor(Color3B color) override;
    void setOpacity(uint8_t opacity) override;

    void draw(Renderer& renderer, const Transform& world) override;

private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Bar;
    float percentage_ = 0;
    Vec2 midpoint_{0, 0};
    Vec2 rate_{1, 0};
};

}  // namespace mp
