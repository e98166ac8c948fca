#pragma once
// What ProgressTo / ProgressFromTo act on: a node kind that shows a percentage (the bar
// progress timer) implements this beside deriving from Node. The actions do nothing on
// nodes that do not implement it.
namespace mp {

class ProgressTarget {
public:
    virtual ~ProgressTarget() = default;
    // 0..100
    virtual void setPercentage(float percentage) = 0;
    virtual float getPercentage() const = 0;
};

}  // namespace mp
