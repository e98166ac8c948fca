#pragma once
// The table scene (`moonpine --scene table`): the game table screen alone, without a server,
// waiting with its play-alone button; pressing it plays single-mode games against the
// computer (seeded with --seed N). For looking at the table in a window and for driving it
// with a script's clicks.
#include "engine/base/Ref.h"

namespace mp {
class Scene;
}

namespace tablescene {

// Loads the table's sheets and the card positions and builds the scene.
mp::RefPtr<mp::Scene> createTableScene();

}  // namespace tablescene
