// Headless engine demo, replaced by a real scene once the engine core lands.
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"

int main() {
    mp::runOnMainThread([] { mp::log("moonpine-demo: engine base is up"); });
    mp::MainThreadQueue::instance().drain();
    return 0;
}
