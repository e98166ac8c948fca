/*
 * Runs a task on its own thread, waiting one interval before the first run and again after each
 * run ends, until stopped.
 */
#include "server/PeriodicTask.h"

namespace devserver {

void PeriodicTask::start(std::chrono::milliseconds interval, std::function<void()> task) {
    // Assigning to a std::thread that is still joinable terminates the program, so an earlier
    // thread is joined first.
    stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = false;
    }
    m_thread = std::thread([this, interval, task = std::move(task)] {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_wake.wait_for(lock, interval, [this] { return m_bStopping; })) {
            // Unlocked so that stop() can set the flag during a run.
            lock.unlock();
            task();
            lock.lock();
        }
    });
}

void PeriodicTask::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace devserver
