/*
 * Accumulates elapsed time in step() and passes it through updateAt(), which turns it into a
 * fraction for update().
 */
#include "engine/actions/Action.h"

#include <algorithm>

#include "engine/core/Timing.h"

namespace mp {

void Action::startWithTarget(Node* target) {
    target_ = target;
    elapsed_ = 0;
    done_ = false;
}

void Action::stop() { target_ = nullptr; }

double Action::step(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    if (timeReached(elapsed_, duration_)) {
        done_ = true;
        // At 0.4 of 0.5 s, a dt of 0.3 leaves 0.2 for the next item.
        const double left = std::max(0.0, elapsed_ - duration_);
        updateAt(duration_);
        return left;
    }
    updateAt(elapsed_);
    return 0;
}

void Action::update(float) {}

void Action::updateAt(double elapsed) {
    if (timeReached(elapsed, duration_)) {
        update(1.0f);
    } else {
        // Negative times show the start; an infinite duration_ keeps the fraction at 0.
        update(static_cast<float>(std::max(0.0, elapsed) / duration_));
    }
}

}  // namespace mp
