#pragma once
// The engine's asynchronous HTTP client.
//
// `send` queues a request for the client's worker thread, which runs every queued transfer at
// once through libcurl. Each answer becomes an HttpResponse handed to the request's callback on
// the main thread through MainThreadQueue: never inside `send`, so a callback that sends the same
// request again after a failure does not recurse, and at most once per drain.
//
// Time-outs belong to the client and apply to requests sent after they were set: the connect
// time-out bounds opening the connection; the read time-out bounds every stretch without a byte
// moving either way once connected (waiting for the answer, or between two parts of it), so a
// long upload or download that keeps moving is not cut.
//
// `cancelAll` drops every pending request: their callbacks never run, even when the answer was
// already waiting in the main-thread queue, and their targets are released at once. The client
// stays usable. `destroyInstance` does the same to the shared client and forgets it; the next
// `getInstance` makes a new one.
//
// All member functions are called on the main thread.
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

namespace mp {

class HttpClient : public Ref {
public:
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{30000};
    static constexpr std::chrono::milliseconds kDefaultReadTimeout{60000};

    HttpClient();
    ~HttpClient() override;

    // The shared client, made on first use.
    static HttpClient* getInstance();
    // Cancels everything the shared client has pending and drops it.
    static void destroyInstance();
    // True while a shared client exists.
    static bool hasInstance();

    void setTimeoutForConnect(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
    std::chrono::milliseconds getTimeoutForConnect() const { return connectTimeout_; }
    void setTimeoutForRead(std::chrono::milliseconds timeout) { readTimeout_ = timeout; }
    std::chrono::milliseconds getTimeoutForRead() const { return readTimeout_; }

    void send(HttpRequest* request);
    void cancelAll();

    // Requests sent whose callback has not run yet.
    size_t pendingCount() const { return pending_.size(); }

    struct Result;
    struct Link;
    // Runs the callback of the request the result answers (main thread, from the queue).
    void deliver(Result& result);

private:
    struct Worker;

    std::chrono::milliseconds connectTimeout_ = kDefaultConnectTimeout;
    std::chrono::milliseconds readTimeout_ = kDefaultReadTimeout;
    uint64_t nextId_ = 1;
    std::unordered_map<uint64_t, RefPtr<HttpRequest>> pending_;
    std::shared_ptr<Link> link_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace mp
