#pragma once
// A function run every `interval` on a thread of its own until stop() (the server's sweeps:
// invitations that were never answered).
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace devserver {

class PeriodicTask {
public:
    PeriodicTask() = default;
    ~PeriodicTask() { stop(); }
    PeriodicTask(const PeriodicTask&) = delete;
    PeriodicTask& operator=(const PeriodicTask&) = delete;

    void start(std::chrono::milliseconds interval, std::function<void()> task);
    // Wakes the thread and waits for it; the task is not run again.
    void stop();

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bStopping = false;
    std::thread m_thread;
};

}  // namespace devserver
