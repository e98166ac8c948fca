#pragma once
// The answer to one HttpRequest, handed to its callback on the main thread.
//
// `isSucceed()` is true only when the transfer completed and the server answered with a 2xx
// status; a time-out, a refused connection or an error status is a failure with the reason in
// the error buffer. The body is kept either way (an error page can be logged).
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/network/HttpRequest.h"

namespace mp {

class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request) : request_(request) {}

    HttpRequest* getHttpRequest() const { return request_.get(); }

    bool isSucceed() const { return succeed_; }
    long getResponseCode() const { return responseCode_; }
    const std::string& getErrorBuffer() const { return errorBuffer_; }
    const std::vector<char>& getResponseData() const { return data_; }
    // Raw header lines of the answer, each without its line end.
    const std::vector<std::string>& getResponseHeaders() const { return headers_; }

    // Callers mark the body consumed once they handled it; the memory is released at once.
    void markConsumed() {
        consumed_ = true;
        std::vector<char>().swap(data_);
    }
    bool isConsumed() const { return consumed_; }

    void setSucceed(bool succeed) { succeed_ = succeed; }
    void setResponseCode(long code) { responseCode_ = code; }
    void setErrorBuffer(std::string text) { errorBuffer_ = std::move(text); }
    void setResponseData(std::vector<char> data) { data_ = std::move(data); }
    void setResponseHeaders(std::vector<std::string> headers) { headers_ = std::move(headers); }

private:
    RefPtr<HttpRequest> request_;
    bool succeed_ = false;
    bool consumed_ = false;
    long responseCode_ = 0;
    std::string errorBuffer_;
    std::vector<char> data_;
    std::vector<std::string> headers_;
};

}  // namespace mp
