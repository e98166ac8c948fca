#include "server/TransactionQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/base/Log.h"

namespace devserver {

namespace {
// Work in one transaction at most: a commit stays short, and what comes later waits little.
constexpr size_t kMaxBatch = 64;
}  // namespace

TransactionQueue::~TransactionQueue() {
    stop();
    if (m_nWalFd >= 0) ::close(m_nWalFd);
}

void TransactionQueue::start(const std::string& databasePath) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bRunning) return;
    if (m_nWalFd < 0) {
        // SQLite keeps the log next to the database as "<name>-wal" while a connection is
        // open; syncing any descriptor of the file syncs what the connection wrote to it.
        const std::string wal = databasePath + "-wal";
        m_nWalFd = ::open(wal.c_str(), O_RDWR | O_CLOEXEC);
        if (m_nWalFd < 0)
            mp::log("database: %s cannot be synced from here (%s); every commit syncs itself", wal.c_str(),
                    std::strerror(errno));
    }
    m_bRunning = true;
    m_bStopping = false;
    m_bServing = true;
    m_worker = std::thread([this] { serve(); });
    if (m_nWalFd >= 0) m_syncer = std::thread([this] { syncCommitted(); });
}

void TransactionQueue::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bRunning) return;
        m_bStopping = true;
    }
    m_ready.notify_all();
    m_worker.join();
    if (m_syncer.joinable()) m_syncer.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bRunning = false;
}

void TransactionQueue::relax() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bRelaxed = true;
}

bool TransactionQueue::run(const Work& work) {
    Item item;
    item.work = &work;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_bRunning && !m_bStopping) {
            m_waiting.push_back(&item);
            m_ready.notify_one();
            item.woken.wait(lock, [&item] { return item.done; });
            return item.ok;
        }
    }
    // No threads (not started, or stopping): the caller runs its own transaction, synced
    // by SQLite.
    std::lock_guard<std::mutex> dbLock(m_dbMutex);
    runBatch({&item});
    return item.ok;
}

void TransactionQueue::post(Work work) {
    auto item = std::make_unique<Item>();
    item->owned = std::move(work);
    item->work = &item->owned;
    item->detached = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nPosted;
        if (m_bRunning && !m_bStopping) {
            m_waiting.push_back(item.release());
            m_ready.notify_one();
            return;
        }
    }
    {
        std::lock_guard<std::mutex> dbLock(m_dbMutex);
        runBatch({item.get()});
    }
    if (!item->ok) mp::log("database: queued work failed; nothing of it was written");
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_nPostedDone;
    m_done.notify_all();
}

void TransactionQueue::awaitPosted() {
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint64_t posted = m_nPosted;
    m_done.wait(lock, [this, posted] { return m_nPostedDone >= posted; });
}

void TransactionQueue::finish(const std::vector<Item*>& items) {
    bool posted = false;
    for (Item* item : items) {
        if (!item->detached) {
            item->done = true;
            item->woken.notify_one();  // its caller cannot leave before this lock is released
            continue;
        }
        if (!item->ok) mp::log("database: queued work failed; nothing of it was written");
        delete item;
        ++m_nPostedDone;
        posted = true;
    }
    if (posted) m_done.notify_all();
}

void TransactionQueue::serve() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_ready.wait(lock, [this] { return m_bStopping || !m_waiting.empty(); });
        if (m_waiting.empty()) break;  // stopping, and nothing is left
        std::vector<Item*> batch;
        while (!m_waiting.empty() && batch.size() < kMaxBatch) {
            batch.push_back(m_waiting.front());
            m_waiting.pop_front();
        }
        const bool syncHere = m_nWalFd >= 0 && !m_bRelaxed;
        lock.unlock();
        {
            std::lock_guard<std::mutex> dbLock(m_dbMutex);
            // Only this thread's commits skip the disk; everyone else's stay synced.
            if (syncHere) m_db.exec("PRAGMA synchronous = NORMAL");
            runBatch(batch);
            if (syncHere) m_db.exec("PRAGMA synchronous = FULL");
        }
        lock.lock();
        if (syncHere) {
            m_unsynced.insert(m_unsynced.end(), batch.begin(), batch.end());
            m_committed.notify_one();
        } else {
            finish(batch);
        }
    }
    m_bServing = false;
    m_committed.notify_one();
}

void TransactionQueue::syncCommitted() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_committed.wait(lock, [this] { return !m_unsynced.empty() || !m_bServing; });
        if (m_unsynced.empty()) return;  // the first thread ended and everything is synced
        // One sync covers every batch committed before it starts.
        std::vector<Item*> covered;
        covered.swap(m_unsynced);
        lock.unlock();
        if (::fdatasync(m_nWalFd) != 0) {
            // The commits are made and visible; what failed is the disk under them.
            mp::log("database: the write-ahead log could not be synced: %s", std::strerror(errno));
        }
        lock.lock();
        finish(covered);
    }
}

void TransactionQueue::runBatch(const std::vector<Item*>& batch) {
    size_t next = 0;
    while (next < batch.size()) {
        if (!m_db.exec("BEGIN IMMEDIATE")) {
            for (; next < batch.size(); ++next) batch[next]->ok = false;
            return;
        }
        std::vector<Item*> members;
        bool lost = false;
        for (; next < batch.size() && !lost; ++next) {
            Item* item = batch[next];
            members.push_back(item);
            if (!m_db.exec("SAVEPOINT work")) {
                item->ok = false;
                continue;
            }
            item->ok = (*item->work)(m_db);
            if (!m_db.inTransaction()) {
                // SQLite rolled the whole transaction back on an error: the work before this
                // one in it is gone too; what follows starts a new transaction.
                lost = true;
                break;
            }
            if (!item->ok) m_db.exec("ROLLBACK TO work");
            m_db.exec("RELEASE work");
        }
        if (lost) {
            ++next;
        } else if (!m_db.exec("COMMIT")) {
            m_db.exec("ROLLBACK");
            lost = true;
        }
        if (lost) {
            for (Item* member : members) member->ok = false;
        }
    }
}

}  // namespace devserver
