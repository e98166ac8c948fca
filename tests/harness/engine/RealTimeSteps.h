#pragma once
// Frames of the director's virtual clock stepped at the pace of the wall clock, for a client
// that waits on something running in real time (a server in another thread or process): its
// time-outs then last what they would on a phone, however slow the machine is.
#include <functional>

namespace harness {

// Steps frames until `done` holds, never letting the virtual clock pass the wall time since
// the call began (a frame that is due is stepped at once; a late one catches up, a machine
// that cannot keep up only slows the virtual clock). Gives up once `seconds` passed on both
// clocks: the bound covers waits on the virtual clock (an animation) as well.
bool stepInRealTime(const std::function<bool()>& done, double seconds);

}  // namespace harness
