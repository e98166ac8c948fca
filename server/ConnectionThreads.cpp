#include "server/ConnectionThreads.h"

namespace devserver {

void ConnectionThreads::spawn(std::shared_ptr<Connection> connection, std::function<void()> serve) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bStopping) {
        connection->shutdown();
        return;
    }
    reapLocked();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([serve = std::move(serve), done] {
        serve();
        done->store(true);
    });
    m_entries.push_back({std::move(connection), std::move(thread), std::move(done)});
}

void ConnectionThreads::reapLocked() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void ConnectionThreads::stopAll() {
    std::list<Entry> entries;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
        entries.swap(m_entries);
    }
    for (Entry& entry : entries) entry.connection->shutdown();
    for (Entry& entry : entries)
        if (entry.thread.joinable()) entry.thread.join();
}

size_t ConnectionThreads::liveCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    reapLocked();
    return m_entries.size();
}

}  // namespace devserver
