#pragma once
// NetUtil: the thin layer over the engine's HTTP client that every screen uses.
//
// Asynchronous requests go through the shared mp::HttpClient with a 2 s connect and a 3 s read
// time-out; their callbacks run on the main thread with the target held until then. Callers
// follow one convention:
//   1. a null response is ignored;
//   2. a failed response is sent again at once with RequestAgain (no delay; a screen that must
//      stop checks its own state first, and a screen swap cancels everything). After
//      kRequestAttempts tries in all it sends nothing and answers false: the caller then handles
//      the failure as an answer it cannot read, so an address that is gone for good neither
//      holds a screen for ever nor floods the web server;
//   3. a good text answer is read with HttpResponseToString, a good image with CacheImage;
//   4. the response is marked consumed after handling.
// A text answer's handler does all four with takeTextAnswer.
// CancelAllRequest drops every pending request: their callbacks never run.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/network/HttpClient.h"
#include "engine/resources/Texture.h"

namespace NetUtil {

inline constexpr std::chrono::milliseconds kConnectTimeout{2000};
inline constexpr std::chrono::milliseconds kReadTimeout{3000};

// Sends a prepared request through the shared client, with the time-outs above.
void Send(mp::HttpRequest* request);

// Asynchronous GET. `tag`, when not 0, names the request in the log (its decimal text).
// A null address sends nothing.
template <class T, class Owner>
void HttpRequestGet(const char* url, T* target, void (Owner::*callback)(mp::HttpClient*, mp::HttpResponse*),
                    void* userData = nullptr, int tag = 0) {
    if (!url) return;
    auto request = mp::HttpRequest::create();
    request->setRequestType(mp::HttpRequest::Type::Get);
    request->setUrl(url);
    request->setResponseCallback(target, callback);
    request->setUserData(userData);
    if (tag != 0) request->setTag(std::to_string(tag));
    Send(request.get());
}

// Asynchronous POST of `size` bytes of `body` with the given header lines. A null address, or
// a null body with a size, sends nothing.
template <class T, class Owner>
void HttpRequestPost(const char* url, const char* body, unsigned int size, const std::vector<std::string>& headers,
                     T* target, void (Owner::*callback)(mp::HttpClient*, mp::HttpResponse*), void* userData = nullptr) {
    if (!url || (!body && size > 0)) return;
    auto request = mp::HttpRequest::create();
    request->setRequestType(mp::HttpRequest::Type::Post);
    request->setUrl(url);
    request->setRequestData(body, size);
    request->setHeaders(headers);
    request->setResponseCallback(target, callback);
    request->setUserData(userData);
    Send(request.get());
}

// Sends the request a response answers once more: same address, body, headers, target,
// callback and user data. The rule for every failed answer. False (nothing sent, one log line)
// once the request has been tried kRequestAttempts times.
constexpr int kRequestAttempts = 10;
bool RequestAgain(mp::HttpResponse* response);

// Drops the shared client with every pending request; the next request makes a new client.
// The root scene calls it at every screen swap.
void CancelAllRequest();

// Logs "<tag> completed" (when the request has a tag) and "response code: %d"; on failure logs
// "response failed" and "error buffer: %s" and returns null. On success returns a zero-terminated
// copy of the body. A null response gives null.
std::unique_ptr<char[]> HttpResponseToString(mp::HttpResponse* response);

// The start of a text answer's handler, the convention above in one call: false for a null
// response and for a failed one that was sent again (the handler stops there). Otherwise the
// response is marked consumed and `text` holds the body, or null when the answer could not be
// had (the handler then treats it as an answer it cannot read).
[[nodiscard]] bool takeTextAnswer(mp::HttpResponse* response, std::unique_ptr<char[]>& text);

// libcurl write callback of the blocking GET: appends the chunk to `out`, returns its length.
size_t writer(char* data, size_t size, size_t count, std::string* out);

// Blocking GET through libcurl (redirects followed, headers not in the body, an error status is
// a failure). Returns libcurl's result code: 0 on success, 2 when libcurl failed to initialise.
// On failure `out` is cleared.
int HttpRequestGetSync(const char* url, std::string* out);
// The same into a caller's buffer: at most outSize - 1 bytes of the body and a terminating zero
// (outSize 0 copies nothing). A longer body is cut and logged. On failure `out` becomes "".
int HttpRequestGetSync(const char* url, char* out, size_t outSize);

// The texture-cache key of a downloaded image: the part of its address after the last "/".
std::string ImageKeyFromUrl(const std::string& url);

// Decodes a good image answer into the texture cache under `key`, as a 24-bit texture (no alpha)
// when `as24Bit`, else in the cache's default format; null (nothing cached) when the response
// failed or the bytes are not an image.
mp::Texture* CacheImage(mp::HttpResponse* response, const std::string& key, bool as24Bit = false);

// The picture that stands for a missing profile photo.
inline constexpr const char* DEFAULT_PHOTO_FILE = "userphoto_default.pvr.ccz";
// Keeps the texture of `file` (an asset) in the cache under `key` as well, for a photo that could
// not be downloaded; null when the asset is missing or does not decode.
mp::Texture* CacheFileImageAs(const std::string& key, const std::string& file = DEFAULT_PHOTO_FILE);

// The cached-or-downloaded image used by the screens: when `key` is in the texture cache, `done`
// runs at once with it and nothing is downloaded. Otherwise `url` is fetched; a good answer is
// cached under `key` and `done` runs with the texture on the main thread. A failed download is
// repeated at once when `retry`, up to kRequestAttempts tries in all; then, or at once without
// `retry`, `done` runs with null. `owner` is held until `done` has run; a cancel drops both, and
// so does an owner node that is no longer running when the answer comes (`done` then does not
// run; a good image is cached still).
// `as24Bit` as for CacheImage.
void LoadImage(const std::string& url, const std::string& key, mp::Ref* owner, std::function<void(mp::Texture*)> done,
               bool retry, bool as24Bit = false);

// The multipart body of a photo upload for user `userId`: the boundary line, the form-data line
// naming the user as the file, an empty line, the image bytes, and the boundary line again.
std::vector<char> MakeUploadBody(long long userId, const char* image, size_t size);
// The header lines of a photo upload.
std::vector<std::string> UploadHeaders();
// Uploads a photo as album photo (photoType 0) or profile photo 1 to 3. `done`, when given, runs
// on the main thread with the answer's status (0 when no answer came within the time-outs);
// `owner` is held until then. False (nothing sent) for another photo type or an empty image.
bool UploadPhoto(long long userId, int photoType, const char* image, size_t size,
                 std::function<void(long status)> done = nullptr, mp::Ref* owner = nullptr);
// Asks the upload service to delete album photo `index`; the answer is not read.
void DeletePhoto(long long userId, int index);

}  // namespace NetUtil
