#pragma once
// One asynchronous HTTP request: method, address, header lines, body bytes, a text tag for the
// log, opaque user data, and the callback that receives the answer.
//
// The target named with the callback is held (reference counted) by the request, so it stays
// alive until the callback has run or the request was dropped by HttpClient::cancelAll. Requests,
// their targets and callbacks are touched on the main thread only; the HTTP worker works on a
// plain copy of the transfer data.
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Ref.h"

namespace mp {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { Get, Post };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    static RefPtr<HttpRequest> create() { return makeRef<HttpRequest>(); }
    // A new request with the same method, address, headers, body, tag, user data, attempt,
    // target and callback: what a caller sends again after a failed answer.
    RefPtr<HttpRequest> clone() const;

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }

    void setRequestData(const char* data, size_t size) {
        if (data)
            data_.assign(data, data + size);
        else
            data_.clear();
    }
    const std::vector<char>& getRequestData() const { return data_; }

    // Whole header lines, for example "Content-Type: text/plain".
    void setHeaders(std::vector<std::string> headers) { headers_ = std::move(headers); }
    const std::vector<std::string>& getHeaders() const { return headers_; }

    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }

    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    // Which try of the same request this is: 1 for the first send; a clone keeps it, and the
    // caller that sends a clone again counts it up.
    void setAttempt(int attempt) { attempt_ = attempt; }
    int getAttempt() const { return attempt_; }

    // The member callback of `target` (a method of its class or of a base), which is held until
    // the callback has run.
    template <class T, class Owner>
    void setResponseCallback(T* target, void (Owner::*method)(HttpClient*, HttpResponse*)) {
        static_assert(std::is_base_of_v<Owner, T>, "the callback must be a method of the target");
        setResponseCallback(target, [target, method](HttpClient* client, HttpResponse* response) {
            (target->*method)(client, response);
        });
    }
    // A function callback; `target` (may be null) is held until it has run.
    void setResponseCallback(Ref* target, Callback callback) {
        target_ = target;
        callback_ = std::move(callback);
    }
    // A callback without a target (nothing is held beyond what the function captures).
    void setResponseCallback(Callback callback) { setResponseCallback(nullptr, std::move(callback)); }
    Ref* getTarget() const { return target_.get(); }
    const Callback& getCallback() const { return callback_; }

private:
    Type type_ = Type::Get;
    std::string url_;
    std::vector<char> data_;
    std::vector<std::string> headers_;
    std::string tag_;
    void* userData_ = nullptr;
    int attempt_ = 1;
    RefPtr<Ref> target_;
    Callback callback_;
};

}  // namespace mp
