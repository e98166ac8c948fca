#pragma once
// A fresh director with a running scene for each test; frames of 1/60 s on the virtual
// clock.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"

namespace mp::test {

constexpr float kFrame = 1.0f / 60.0f;

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Director::instance().reset();
        scene = Scene::create();
        Director::instance().runWithScene(scene);
    }
    void TearDown() override {
        scene = nullptr;
        Director::instance().reset();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) Director::instance().step(kFrame);
    }
    static Director& director() { return Director::instance(); }

    RefPtr<Scene> scene;
};

}  // namespace mp::test
