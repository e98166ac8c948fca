/*
 * Reads the calling thread's CPU time from the POSIX thread clock, falling back to the steady wall
 * clock where that clock is missing or fails.
 */
#include "rules/ThreadClock.h"

#include <chrono>
#include <ctime>

double steadyMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double threadCpuMs() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) == 0) {
        return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
    }
#endif
    return steadyMs();
}
