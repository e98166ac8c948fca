/*
 * Builds window-sized scenes and clears their frame-update flag on clean-up, since the base
 * clean-up does not touch that flag.
 */
#include "engine/core/Scene.h"

#include "engine/core/Director.h"

namespace mp {

RefPtr<Scene> Scene::create() { return createNode<Scene>(); }

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::instance().getWinSize());
}

void Scene::cleanup() {
    wantsFrameUpdate_ = false;
    Node::cleanup();
}

}  // namespace mp
