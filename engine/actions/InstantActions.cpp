/*
 * Changes the target node, or calls a closure, each time update is called, whatever progress value
 * is passed in. Without a target, update does nothing. Clones are built from the values given to
 * create and go through withTag, so a copy never carries over a target from here.
 */
#include "engine/actions/InstantActions.h"

#include "engine/core/Node.h"

namespace mp {

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) {
    return RefPtr<CallFunc>::adopt(new CallFunc(std::move(fn)));
}
RefPtr<Action> CallFunc::clone() const { return withTag(create(fn_)); }
void CallFunc::update(float) {
    if (!target_ || !fn_) return;
    // The closure may drop the last reference to this action (by cleaning up its node):
    // keep it alive for the call.
    RefPtr<Action> keep(this);
    fn_();
}

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) {
    return RefPtr<CallFuncN>::adopt(new CallFuncN(std::move(fn)));
}
RefPtr<Action> CallFuncN::clone() const { return withTag(create(fn_)); }
void CallFuncN::update(float) {
    if (!target_ || !fn_) return;
    RefPtr<Action> keep(this);
    // The closure may take the node out of the scene; this reference keeps the pointer it receives
    // valid until it returns.
    RefPtr<Node> node(target_);
    fn_(node);
}

RefPtr<Show> Show::create() { return RefPtr<Show>::adopt(new Show()); }
RefPtr<Action> Show::clone() const { return withTag(create()); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

RefPtr<Hide> Hide::create() { return RefPtr<Hide>::adopt(new Hide()); }
RefPtr<Action> Hide::clone() const { return withTag(create()); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

RefPtr<Place> Place::create(Vec2 position) { return RefPtr<Place>::adopt(new Place(position)); }
RefPtr<Action> Place::clone() const { return withTag(create(position_)); }
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

RefPtr<RemoveSelf> RemoveSelf::create() { return RefPtr<RemoveSelf>::adopt(new RemoveSelf()); }
RefPtr<Action> RemoveSelf::clone() const { return withTag(create()); }
void RemoveSelf::update(float) {
    // Keep this the last statement: the clean-up may release the node and this action with it.
    if (target_) target_->removeFromParent(true);
}

}  // namespace mp
