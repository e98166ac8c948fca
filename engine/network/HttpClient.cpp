#include "engine/network/HttpClient.h"

#include <curl/curl.h>

#include <cstdio>
#include <deque>
#include <mutex>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/network/CurlGlobal.h"

namespace mp {

namespace {

using Clock = std::chrono::steady_clock;

// What the worker needs of a request: a plain copy, so the worker never touches reference counts.
struct Transfer {
    uint64_t id = 0;
    HttpRequest::Type type = HttpRequest::Type::Get;
    std::string url;
    std::vector<char> body;
    std::vector<std::string> headers;
    std::chrono::milliseconds connectTimeout{0};
    std::chrono::milliseconds readTimeout{0};
};

}  // namespace

// Ties answers in the main-thread queue to the client generation that asked for them. Read and
// written on the main thread only; cancelAll clears `client`, so late answers are dropped.
struct HttpClient::Link {
    HttpClient* client = nullptr;
};

struct HttpClient::Result {
    uint64_t id = 0;
    bool succeed = false;
    long code = 0;
    std::string error;
    std::vector<char> body;
    std::vector<std::string> headers;
};

namespace {

// One transfer running in the worker's multi handle.
struct Active {
    Transfer transfer;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpClient::Result result;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool connected = false;
    Clock::time_point lastActivity;
    curl_off_t sent = 0;
    curl_off_t received = 0;

    ~Active() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* active = static_cast<Active*>(user);
    active->result.body.insert(active->result.body.end(), data, data + size * count);
    active->lastActivity = Clock::now();
    return size * count;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* active = static_cast<Active*>(user);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) active->result.headers.push_back(std::move(line));
    active->lastActivity = Clock::now();
    return size * count;
}

// Progress in either direction counts as activity: a long upload is not a silent server.
int onProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto* active = static_cast<Active*>(user);
    if (sent != active->sent || received != active->received) {
        active->sent = sent;
        active->received = received;
        active->lastActivity = Clock::now();
    }
    return 0;
}

// Called once the connection is open, just before the request goes out: the read time-out
// starts counting here.
int onConnected(void* user, char*, char*, int, int) {
    auto* active = static_cast<Active*>(user);
    active->connected = true;
    active->lastActivity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

// Hands an answer to the main thread; it is dropped there when its client generation was cancelled.
void postResult(const std::shared_ptr<HttpClient::Link>& link, HttpClient::Result result) {
    runOnMainThread([link, result = std::move(result)]() mutable {
        if (link->client) {
            RefPtr<HttpClient> client(link->client);  // survives a cancel from inside the callback
            client->deliver(result);
        }
    });
}

}  // namespace

struct HttpClient::Worker {
    std::shared_ptr<HttpClient::Link> link;
    std::mutex mutex;
    std::deque<Transfer> incoming;
    bool stopping = false;
    CURLM* multi = nullptr;
    std::thread thread;

    explicit Worker(std::shared_ptr<HttpClient::Link> generation) : link(std::move(generation)) {
        multi = curl_multi_init();
        thread = std::thread([this] { run(); });
    }

    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
        curl_multi_cleanup(multi);
    }

    void add(Transfer transfer) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            incoming.push_back(std::move(transfer));
        }
        curl_multi_wakeup(multi);
    }

    void start(std::unique_ptr<Active>& active) {
        const Transfer& t = active->transfer;
        CURL* easy = curl_easy_init();
        active->easy = easy;
        active->result.id = t.id;
        active->lastActivity = Clock::now();
        curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
        // Addresses come from servers' answers (notice images, banners): web schemes only, so
        // none can make the client read a local file or speak another protocol.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.connectTimeout.count()));
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, active->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, active.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, active.get());
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, onConnected);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, active.get());
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, active.get());
        // A cancel must not wait for a name lookup still running in libcurl's resolver thread.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, active.get());
        for (const auto& line : t.headers) active->headerList = curl_slist_append(active->headerList, line.c_str());
        if (active->headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, active->headerList);
        if (t.type == HttpRequest::Type::Post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.body.data());
        }
        curl_multi_add_handle(multi, easy);
    }

    void finish(Active& active, CURLcode code) {
        curl_multi_remove_handle(multi, active.easy);
        Result& r = active.result;
        curl_easy_getinfo(active.easy, CURLINFO_RESPONSE_CODE, &r.code);
        if (code != CURLE_OK) {
            r.error = active.errorBuffer[0] ? active.errorBuffer : curl_easy_strerror(code);
        } else if (r.code < 200 || r.code > 299) {
            r.error = "HTTP status " + std::to_string(r.code);
        } else {
            r.succeed = true;
        }
        postResult(link, std::move(r));
    }

    void run() {
        std::unordered_map<uint64_t, std::unique_ptr<Active>> running;
        for (;;) {
            std::deque<Transfer> fresh;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping) break;
                fresh.swap(incoming);
            }
            for (auto& t : fresh) {
                auto active = std::make_unique<Active>();
                active->transfer = std::move(t);
                start(active);
                uint64_t id = active->transfer.id;
                running.emplace(id, std::move(active));
            }

            int stillRunning = 0;
            curl_multi_perform(multi, &stillRunning);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Active* active = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &active);
                CURLcode code = msg->data.result;
                finish(*active, code);
                running.erase(active->transfer.id);
            }

            // The read time-out: a connected transfer that heard nothing for too long fails.
            auto now = Clock::now();
            for (auto it = running.begin(); it != running.end();) {
                Active& a = *it->second;
                if (a.connected && now - a.lastActivity >= a.transfer.readTimeout) {
                    std::snprintf(a.errorBuffer, sizeof a.errorBuffer, "read time-out after %lld ms",
                                  static_cast<long long>(a.transfer.readTimeout.count()));
                    finish(a, CURLE_OPERATION_TIMEDOUT);
                    it = running.erase(it);
                } else {
                    ++it;
                }
            }

            curl_multi_poll(multi, nullptr, 0, 20, nullptr);
        }
        for (auto& [id, active] : running) curl_multi_remove_handle(multi, active->easy);
    }
};

HttpClient::HttpClient() : link_(std::make_shared<HttpClient::Link>()) { link_->client = this; }

HttpClient::~HttpClient() { cancelAll(); }

namespace {
HttpClient* g_sharedClient = nullptr;

// Stops the shared client's worker at exit, before libcurl's global clean-up runs.
struct SharedClientExit {
    ~SharedClientExit() { HttpClient::destroyInstance(); }
};
}  // namespace

HttpClient* HttpClient::getInstance() {
    if (!g_sharedClient) {
        ensureCurlGlobalInit();
        static SharedClientExit atExit;
        g_sharedClient = new HttpClient();
    }
    return g_sharedClient;
}

void HttpClient::destroyInstance() {
    if (!g_sharedClient) return;
    HttpClient* client = g_sharedClient;
    g_sharedClient = nullptr;
    client->cancelAll();
    client->release();
}

bool HttpClient::hasInstance() { return g_sharedClient != nullptr; }

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    uint64_t id = nextId_++;
    pending_.emplace(id, RefPtr<HttpRequest>(request));

    if (!ensureCurlGlobalInit()) {
        // Answered through the queue like any failure; a cancel before then drops it.
        Result failed;
        failed.id = id;
        failed.error = "libcurl failed to initialise";
        postResult(link_, std::move(failed));
        return;
    }
    if (!worker_) worker_ = std::make_unique<Worker>(link_);

    Transfer t;
    t.id = id;
    t.type = request->getRequestType();
    t.url = request->getUrl();
    t.body = request->getRequestData();
    t.headers = request->getHeaders();
    t.connectTimeout = connectTimeout_;
    t.readTimeout = readTimeout_;
    worker_->add(std::move(t));
}

void HttpClient::cancelAll() {
    // Answers already in the main-thread queue carry the old link and are dropped there.
    link_->client = nullptr;
    link_ = std::make_shared<HttpClient::Link>();
    link_->client = this;
    worker_.reset();  // stops and joins the worker; transfers in flight are abandoned
    // Released after the worker is gone; a target's destructor may send or cancel again.
    auto dropped = std::move(pending_);
    pending_.clear();
    dropped.clear();
}

void HttpClient::deliver(Result& result) {
    auto it = pending_.find(result.id);
    if (it == pending_.end()) return;
    RefPtr<HttpRequest> request = std::move(it->second);
    pending_.erase(it);

    auto response = makeRef<HttpResponse>(request.get());
    response->setSucceed(result.succeed);
    response->setResponseCode(result.code);
    response->setErrorBuffer(std::move(result.error));
    response->setResponseData(std::move(result.body));
    response->setResponseHeaders(std::move(result.headers));
    if (const auto& callback = request->getCallback()) callback(this, response.get());
}

}  // namespace mp
