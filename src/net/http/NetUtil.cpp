/*
 * Builds HTTP requests, hands them to the engine's shared client, and turns the answers into text
 * or cached textures. Asynchronous requests leave through Send, and a failed one goes round again
 * through RequestAgain, which counts the tries on the request itself rather than in a table here.
 * Text handlers start in takeTextAnswer, while LoadImage looks in the texture cache first and
 * fills it through CacheImage. The blocking GET bypasses the shared client and drives libcurl
 * directly, so CancelAllRequest does not reach it. The photo upload and deletion are sent once,
 * without a retry.
 */
#include "net/http/NetUtil.h"

#include <curl/curl.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/network/CurlGlobal.h"
#include "engine/resources/TextureCache.h"
#include "net/http/WebServices.h"

namespace NetUtil {

namespace {
// Shared by MakeUploadBody and UploadHeaders: the boundary named in the header must match the one
// in the body, or the server cannot find the parts.
const char kBoundary[] = "abcd#$%^";
}

// The time-outs are set on each send because they belong to the client, and CancelAllRequest may
// have destroyed the one that had them.
void Send(mp::HttpRequest* request) {
    mp::HttpClient* client = mp::HttpClient::getInstance();
    client->setTimeoutForConnect(kConnectTimeout);
    client->setTimeoutForRead(kReadTimeout);
    client->send(request);
}

bool RequestAgain(mp::HttpResponse* response) {
    if (!response || !response->getHttpRequest()) return false;
    mp::HttpRequest* failed = response->getHttpRequest();
    // The attempt number is that of the try that just failed: with a limit of 10, a failed try 9
    // sends try 10, and a failed try 10 ends here.
    if (failed->getAttempt() >= kRequestAttempts) {
        mp::log("%s given up after %d tries", failed->getUrl().c_str(), failed->getAttempt());
        return false;
    }
    auto again = failed->clone();
    // Without the raised number a dead address would be asked for ever.
    again->setAttempt(failed->getAttempt() + 1);
    Send(again.get());
    return true;
}

void CancelAllRequest() { mp::HttpClient::destroyInstance(); }

std::unique_ptr<char[]> HttpResponseToString(mp::HttpResponse* response) {
    if (!response) return nullptr;
    if (mp::HttpRequest* request = response->getHttpRequest(); request && !request->getTag().empty())
        mp::log("%s completed", request->getTag().c_str());
    mp::log("response code: %ld", response->getResponseCode());
    if (!response->isSucceed()) {
        mp::log("response failed");
        mp::log("error buffer: %s", response->getErrorBuffer().c_str());
        return nullptr;
    }
    const std::vector<char>& data = response->getResponseData();
    auto text = std::make_unique<char[]>(data.size() + 1);
    // An empty body skips the copy, since data() may then be null, and yields "" rather than null,
    // so callers can tell it from a failure.
    if (!data.empty()) std::memcpy(text.get(), data.data(), data.size());
    text[data.size()] = '\0';
    return text;
}

bool takeTextAnswer(mp::HttpResponse* response, std::unique_ptr<char[]>& text) {
    text.reset();
    if (!response) return false;
    // A response that was sent again returns before markConsumed. Once the tries are used up,
    // control falls through, and HttpResponseToString gives null for the failed response while the
    // result is still true.
    if (!response->isSucceed() && RequestAgain(response)) return false;
    text = HttpResponseToString(response);
    response->markConsumed();
    return true;
}

size_t writer(char* data, size_t size, size_t count, std::string* out) {
    // Returning less than the chunk's length makes libcurl abort the transfer with a write error.
    if (!out) return 0;
    out->append(data, size * count);
    return size * count;
}

int HttpRequestGetSync(const char* url, std::string* out) {
    if (out) out->clear();
    if (!mp::ensureCurlGlobalInit()) return CURLE_FAILED_INIT;
    CURL* curl = curl_easy_init();
    if (!curl) return CURLE_FAILED_INIT;
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url ? url : "");
    // Keeps libcurl from using signals for its time-outs, which is unsafe in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // Both lists are needed: this one covers the first address, the next one the redirects, so a
    // redirect to a file address, say, is refused.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kConnectTimeout.count()));
    // A server silent for the read time-out ends the transfer (less than 1 byte per second).
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl takes whole seconds here: 3000 ms becomes 3. A read time-out under 1000 ms would
    // become 0, which turns the check off. A slow transfer that keeps moving has no overall limit.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(kReadTimeout.count() / 1000));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writer);
    // Chunks gather in a local string, so a transfer that breaks off halfway leaves the caller's
    // string empty instead of partly filled.
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (code == CURLE_OK && out) *out = std::move(body);
    return code;
}

int HttpRequestGetSync(const char* url, char* out, size_t outSize) {
    std::string body;
    int code = HttpRequestGetSync(url, &body);
    if (!out || outSize == 0) return code;
    // One byte is kept for the terminating zero: a 20-byte body with outSize 16 gives n = 15, and
    // the cut is logged. On failure the body is already empty, so n is 0 and no cut is reported.
    size_t n = code == CURLE_OK ? std::min(body.size(), outSize - 1) : 0;
    if (n < body.size()) mp::log("%s: answer of %zu bytes cut to %zu", url, body.size(), n);
    std::memcpy(out, body.data(), n);
    out[n] = '\0';
    return code;
}

// "/photo/12.jpg" gives "12.jpg", an address ending in "/" gives "", and one without a slash is
// its own key. Folders do not count, so equal file names share one key.
std::string ImageKeyFromUrl(const std::string& url) {
    size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

mp::Texture* CacheImage(mp::HttpResponse* response, const std::string& key, bool as24Bit) {
    if (!response || !response->isSucceed()) return nullptr;
    const std::vector<char>& data = response->getResponseData();
    std::vector<uint8_t> bytes(data.begin(), data.end());
    mp::TextureCache& cache = mp::TextureCache::instance();
    mp::Texture* texture = cache.addImage(bytes, key, as24Bit ? mp::PixelFormat::RGB888 : cache.defaultPixelFormat());
    if (!texture) mp::log("%s: the answer is not an image", key.c_str());
    return texture;
}

mp::Texture* CacheFileImageAs(const std::string& key, const std::string& file) {
    mp::TextureCache& cache = mp::TextureCache::instance();
    mp::Texture* texture = cache.addImage(file);
    // The same texture then answers to the key too, so a later LoadImage for that key finds it and
    // does not download while the entry stays cached.
    if (texture) cache.addTexture(texture, key);
    return texture;
}

void LoadImage(const std::string& url, const std::string& key, mp::Ref* owner, std::function<void(mp::Texture*)> done,
               bool retry, bool as24Bit) {
    // On a hit `done` runs before LoadImage returns, so the caller must have its state ready
    // before the call.
    if (mp::Texture* cached = mp::TextureCache::instance().getTextureForKey(key)) {
        if (done) done(cached);
        return;
    }
    auto request = mp::HttpRequest::create();
    request->setRequestType(mp::HttpRequest::Type::Get);
    request->setUrl(url);
    request->setTag(key);
    // The request holds the owner, not what `done` changes (its children, say): an owner node
    // that left the scene meanwhile (a list cleared, a popup closed) gets no answer. A good
    // image is cached all the same, for the next one who asks.
    mp::Node* ownerNode = dynamic_cast<mp::Node*>(owner);
    // The order matters: retry first, then cache, then test the owner, so the image is kept even
    // if the owner has left. An owner that is null or not a node leaves ownerNode null, and `done`
    // runs without that test.
    request->setResponseCallback(
        owner, [key, done = std::move(done), retry, as24Bit, ownerNode](mp::HttpClient*, mp::HttpResponse* response) {
            if (!response) return;
            if (!response->isSucceed() && retry && RequestAgain(response)) return;
            mp::Texture* texture = CacheImage(response, key, as24Bit);
            response->markConsumed();
            if (ownerNode && !ownerNode->isRunning()) return;
            if (done) done(texture);
        });
    Send(request.get());
}

std::vector<char> MakeUploadBody(long long userId, const char* image, size_t size) {
    std::string head = std::string("--") + kBoundary + "\r\n" +
                       "Content-Disposition: form-data; name=\"uploadfile\"; filename=\"" + std::to_string(userId) +
                       "\"\r\n\r\n";
    std::string tail = std::string("\r\n--") + kBoundary + "\r\n";
    std::vector<char> body;
    body.reserve(head.size() + size + tail.size());
    body.insert(body.end(), head.begin(), head.end());
    if (image && size) body.insert(body.end(), image, image + size);
    body.insert(body.end(), tail.begin(), tail.end());
    return body;
}

std::vector<std::string> UploadHeaders() {
    return {"Connection: Keep-Alive;", std::string("Content-Type: multipart/form-data; boundary=") + kBoundary};
}

bool UploadPhoto(long long userId, int photoType, const char* image, size_t size, std::function<void(long status)> done,
                 mp::Ref* owner) {
    std::string url = GetUploadURL(userId, photoType);
    // An empty address is how an unsupported photo type shows up here.
    if (url.empty() || !image || size == 0) {
        mp::log("photo upload refused: photo type %d, %zu bytes", photoType, size);
        return false;
    }
    std::vector<char> body = MakeUploadBody(userId, image, size);
    auto request = mp::HttpRequest::create();
    request->setRequestType(mp::HttpRequest::Type::Post);
    request->setUrl(url);
    request->setRequestData(body.data(), body.size());
    request->setHeaders(UploadHeaders());
    // Without `done` no callback is set, so the owner is not attached to the request. Unlike
    // LoadImage, the callback does not test whether the owner is still running.
    if (done)
        request->setResponseCallback(owner, [done = std::move(done)](mp::HttpClient*, mp::HttpResponse* response) {
            done(response ? response->getResponseCode() : 0);
        });
    Send(request.get());
    return true;
}

// With no callback set, a failed deletion is neither repeated nor reported to the caller.
void DeletePhoto(long long userId, int index) {
    auto request = mp::HttpRequest::create();
    request->setRequestType(mp::HttpRequest::Type::Get);
    request->setUrl(GetDeletePhotoURL(userId, index));
    Send(request.get());
}

}  // namespace NetUtil
