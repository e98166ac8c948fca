#include "RealTimeSteps.h"

#include <chrono>
#include <thread>

#include "EngineSelectors.h"
#include "engine/core/Director.h"

namespace harness {

bool stepInRealTime(const std::function<bool()>& done, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const long long frames = static_cast<long long>(seconds * 60);
    for (long long stepped = 0; stepped < frames || Clock::now() < until;) {
        if (done()) return true;
        // Frame n ends n frames after the start: it is stepped once that time has come.
        std::this_thread::sleep_until(start + frame * (stepped + 1));
        mp::Director::instance().step(kFrame);
        ++stepped;
    }
    return done();
}

}  // namespace harness
