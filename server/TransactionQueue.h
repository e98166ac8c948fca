#pragma once
// The store's transactions, run by one thread of their own. A caller hands its work over
// and waits; the thread takes every piece of work waiting, runs each in its own savepoint
// inside one SQLite transaction and commits them together. Callers never hand the database
// lock to one another (under load each such handover waits for a sleeping thread to be
// scheduled), and a burst of settlements costs a few commits, not one apiece. A piece of
// work that fails is rolled back to its savepoint alone.
//
// Durability: when the write-ahead log can be synced from here, a batch is committed
// without waiting for the disk and a second thread syncs the log for every batch committed
// up to then while the next batch runs; a caller returns once the sync covered its
// commit, exactly as after a synced commit. Otherwise each commit syncs in SQLite itself.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/SqliteStatement.h"

namespace devserver {

class TransactionQueue {
public:
    using Work = std::function<bool(SqliteDatabase&)>;

    // `dbMutex` guards `db` for everyone else who uses it directly.
    TransactionQueue(SqliteDatabase& db, std::mutex& dbMutex) : m_db(db), m_dbMutex(dbMutex) {}
    ~TransactionQueue();
    TransactionQueue(const TransactionQueue&) = delete;
    TransactionQueue& operator=(const TransactionQueue&) = delete;

    // Starts the threads for the database at `databasePath` (whose log it syncs).
    void start(const std::string& databasePath);
    // Runs what waits, then ends the threads; later work runs on its caller's thread.
    void stop();
    // Commits stop waiting for the disk (the connection's own setting, synchronous NORMAL,
    // holds for them too): a killed process loses nothing committed, a power cut may.
    void relax();

    // Runs `work` in a transaction: true once it returned true and was committed (and
    // synced), false when it returned false or the transaction failed (nothing of it
    // written). `work` must not use the store again.
    bool run(const Work& work);
    // Queues `work` and returns at once: it runs after everything queued before it, and
    // everything queued after it sees what it wrote. A failure is only logged.
    void post(Work work);
    // Returns once everything posted before the call is done (committed, or failed).
    void awaitPosted();

private:
    struct Item {
        const Work* work = nullptr;
        Work owned;             // a posted item's work
        bool detached = false;  // posted: nobody waits, it is deleted when done
        bool done = false;
        bool ok = false;
        // Its caller waits here alone: waking every waiter at each batch would have them all
        // fight for the queue's lock.
        std::condition_variable woken;
    };
    // Under m_mutex: tells the waiters of these items (deletes the posted ones).
    void finish(const std::vector<Item*>& items);
    void serve();
    void syncCommitted();
    // Under the database lock: the items in as few transactions as it takes.
    void runBatch(const std::vector<Item*>& batch);

    SqliteDatabase& m_db;
    std::mutex& m_dbMutex;
    int m_nWalFd = -1;  // the write-ahead log, synced by the second thread
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_committed;
    std::condition_variable m_done;  // posted items done (awaitPosted)
    std::deque<Item*> m_waiting;
    std::vector<Item*> m_unsynced;  // committed, waiting for the sync of the log
    uint64_t m_nPosted = 0;         // items posted so far
    uint64_t m_nPostedDone = 0;     // of those, done (they finish in the order posted)
    bool m_bRelaxed = false;
    bool m_bRunning = false;
    bool m_bStopping = false;
    bool m_bServing = false;  // the first thread still runs (the second syncs until it ends)
    std::thread m_worker;
    std::thread m_syncer;
};

}  // namespace devserver
