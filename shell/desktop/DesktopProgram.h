#pragma once
// The desktop program: a window (or none), the sound backend, the client or a test scene,
// a script, and the frame loop until the director ends. Returns the exit status: 0, 1 when a
// script line failed, the run ended before its script did, or the window could not open,
// 2 for a script that cannot be read.
#include "shell/desktop/CommandLine.h"

namespace desktop {

int runDesktop(const CommandLine& options);

}  // namespace desktop
