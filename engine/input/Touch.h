#pragma once
// One finger on the screen. Locations are in world space (window points, y up, origin at
// the lower left); the raw location is in window pixels, y up, as the backend reported it.
#include "engine/base/Types.h"

namespace mp {

struct Touch {
    int id = 0;
    Vec2 location;          // now, window points
    Vec2 previousLocation;  // at the previous event of this touch
    Vec2 startLocation;     // where it began
    Vec2 locationInPixels;  // now, window pixels (y up)

    Vec2 getLocation() const { return location; }
    Vec2 getPreviousLocation() const { return previousLocation; }
    Vec2 getStartLocation() const { return startLocation; }
    Vec2 getLocationInPixels() const { return locationInPixels; }
    Vec2 getDelta() const { return location - previousLocation; }
};

}  // namespace mp
