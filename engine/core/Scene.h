#pragma once
// The root of what is on screen. The director runs one scene at a time (runWithScene).
// A scene ignores its anchor for position, fills the window (content size = window size in
// points when created) and sits at (0, 0), so its space is window points.
//
// scheduleUpdate on a scene does not go through the scheduler's update pass: the director
// calls the running scene's update(dt) once per frame in its own slot of the step, after
// the actions and the posted functions (see Director.h).
#include "engine/core/Node.h"

namespace mp {

class Scene : public Node {
public:
    static RefPtr<Scene> create();

    Scene();

    void scheduleUpdate() override { wantsFrameUpdate_ = true; }
    void unscheduleUpdate() override { wantsFrameUpdate_ = false; }
    bool isUpdateScheduled() const override { return wantsFrameUpdate_; }
    // Also stops the scene's own frame update.
    void cleanup() override;

private:
    bool wantsFrameUpdate_ = false;
};

}  // namespace mp
