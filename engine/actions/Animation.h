#pragma once
// Frame animations.
//
// An Animation is a read-only description: a list of sprite frames, the delay of each
// frame, how many times the list plays, and whether the node goes back to the frame it
// showed before once the animation ends. Many Animate actions may share one Animation:
// all running state lives in the Animate.
//
// Frames that are not in the sprite-frame cache keep their place in the list (as empty
// slots that show nothing new), so an animation lasts as long as it should even when its
// art is missing.
#include <map>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"

namespace mp {

class SpriteFrame;

class Animation : public Ref {
public:
    static RefPtr<Animation> create(std::vector<RefPtr<SpriteFrame>> frames, float delayPerFrame, unsigned loops = 1);
    // Frames looked up by name in the sprite-frame cache; unknown names log one line each.
    static RefPtr<Animation> createWithFrameNames(const std::vector<std::string>& names, float delayPerFrame,
                                                  unsigned loops = 1);

    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    size_t getFrameCount() const { return frames_.size(); }
    float getDelayPerUnit() const { return delay_; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    // frames * delay * loops, in seconds.
    double getDuration() const { return static_cast<double>(delay_) * static_cast<double>(frames_.size()) * loops_; }

    Animation(std::vector<RefPtr<SpriteFrame>> frames, float delay, unsigned loops);
    ~Animation() override;

private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_;
    unsigned loops_;
    bool restoreOriginalFrame_ = false;
};

// Shows the animation's frames on its node (through Node::setDisplayFrame): frame i of
// loop k from (k * n + i) * delay on. Ends on the last frame, or, when the animation
// restores, back on the frame the node showed when the action started (also when the
// action is stopped early).
class Animate : public Action {
public:
    static RefPtr<Animate> create(Animation* animation);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void updateAt(double elapsed) override;

    Animation* getAnimation() const { return animation_.get(); }

private:
    explicit Animate(RefPtr<Animation> animation);
    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> originalFrame_;
    long shown_ = -1;  // index into frames * loops of the frame last shown
};

// Animations kept by name for the whole run (the heart animation, set animations).
class AnimationCache {
public:
    static AnimationCache& instance();
    void addAnimation(Animation* animation, const std::string& name);
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAll();

private:
    std::map<std::string, RefPtr<Animation>> animations_;
};

}  // namespace mp
