/*
 * Builds frame lists and plays them on a node by turning elapsed time into a frame index. Animate
 * reads the shared Animation while it runs and keeps for itself just the node's earlier frame and
 * the last index shown. Progress given to update() is turned into seconds and joins the path of
 * updateAt(). AnimationCache holds a counted reference per name, so an animation dropped from it
 * lives on while an Animate still uses it.
 */
#include "engine/actions/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Timing.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"

namespace mp {

// ---- Animation ------------------------------------------------------------------------

Animation::Animation(std::vector<RefPtr<SpriteFrame>> frames, float delay, unsigned loops)
    : frames_(std::move(frames)), delay_(delay < 0 ? 0 : delay), loops_(loops) {}

Animation::~Animation() = default;

RefPtr<Animation> Animation::create(std::vector<RefPtr<SpriteFrame>> frames, float delayPerFrame, unsigned loops) {
    return makeRef<Animation>(std::move(frames), delayPerFrame, loops);
}

RefPtr<Animation> Animation::createWithFrameNames(const std::vector<std::string>& names, float delayPerFrame,
                                                  unsigned loops) {
    std::vector<RefPtr<SpriteFrame>> frames;
    frames.reserve(names.size());
    for (const auto& name : names) {
        SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(name);
        if (!frame) log("Animation: unknown sprite frame %s", name.c_str());
        // A null frame is kept: four names at 0.1 s still last 0.4 s when one is unknown.
        frames.emplace_back(frame);
    }
    return create(std::move(frames), delayPerFrame, loops);
}

// ---- Animate --------------------------------------------------------------------------

Animate::Animate(RefPtr<Animation> animation) : Action(animation->getDuration()), animation_(std::move(animation)) {}

RefPtr<Animate> Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    return RefPtr<Animate>::adopt(new Animate(RefPtr<Animation>(animation)));
}

RefPtr<Action> Animate::clone() const { return withTag(create(animation_.get())); }

void Animate::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    originalFrame_ = target->getDisplayFrame();
    // -1 matches no index, so the first update sets a frame even when that is index 0.
    shown_ = -1;
}

void Animate::stop() {
    // Restoring needs target_, so it comes before Action::stop().
    if (target_ && animation_->getRestoreOriginalFrame()) target_->setDisplayFrame(originalFrame_.get());
    originalFrame_ = nullptr;
    Action::stop();
}

void Animate::update(float t) { updateAt(static_cast<double>(t) * duration_); }

void Animate::updateAt(double elapsed) {
    const auto& frames = animation_->getFrames();
    const double delay = animation_->getDelayPerUnit();
    // With no frames or zero loops `total` would be 0, and std::clamp needs a lower bound that is
    // not above the upper one.
    if (!target_ || frames.empty() || animation_->getLoops() == 0) return;
    const long total = static_cast<long>(frames.size()) * animation_->getLoops();
    // Frame i shows from i * delay on (within the shared time tolerance).
    long index = delay > 0 ? static_cast<long>(std::floor((std::max(elapsed, 0.0) + kTimeEpsilon) / delay)) : total - 1;
    // Four frames, two loops, 0.1 s delay: 0.55 s gives index 5, which is frame 1 of the second
    // loop; 0.8 s gives 8, held at 7, the last frame.
    index = std::clamp(index, 0L, total - 1);
    if (index == shown_) return;
    shown_ = index;
    if (SpriteFrame* frame = frames[static_cast<size_t>(index) % frames.size()].get()) target_->setDisplayFrame(frame);
}

// ---- AnimationCache -------------------------------------------------------------------

AnimationCache& AnimationCache::instance() {
    static AnimationCache cache;
    return cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation) animations_[name] = animation;
}

// The pointer is borrowed: hold a RefPtr to keep the animation past its removal from the cache. An
// unknown name gives null.
Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) { animations_.erase(name); }

void AnimationCache::removeAll() { animations_.clear(); }

}  // namespace mp
