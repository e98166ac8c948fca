/*
 * Initialises libcurl once per process, on the first call; the function-local static makes
 * concurrent first callers wait for that one result.
 */
#include "engine/network/CurlGlobal.h"

#include <curl/curl.h>

namespace mp {

namespace {
struct CurlGlobal {
    CURLcode code;
    CurlGlobal() : code(curl_global_init(CURL_GLOBAL_DEFAULT)) {}
    ~CurlGlobal() {
        if (code == CURLE_OK) curl_global_cleanup();
    }
};
}  // namespace

bool ensureCurlGlobalInit() {
    static CurlGlobal global;
    return global.code == CURLE_OK;
}

}  // namespace mp
