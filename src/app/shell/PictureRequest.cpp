/*
 * Matches the shell's later picture answers to the pages that asked, using a map from handle to
 * owner and completion. Registering, delivering, refusing and forgetting all work on that one map,
 * so a request ends by losing its entry, and a handle without an entry is simply unknown.
 */
#include "app/shell/PictureRequest.h"

#include <map>

#include "app/PlatformBridge.h"
#include "engine/base/Log.h"

namespace {

struct PendingPicture {
    // Only compared as an identity, never dereferenced.
    const void* owner;
    PictureCompletion completion;
};

int g_nLastPictureHandle = 0;
std::map<int, PendingPicture>& Pending() {
    static std::map<int, PendingPicture> pending;
    return pending;
}

int NextHandle() {
    // Never 0; after the largest int the counter starts again at 1 (a request that old is gone).
    g_nLastPictureHandle = g_nLastPictureHandle == INT32_MAX ? 1 : g_nLastPictureHandle + 1;
    return g_nLastPictureHandle;
}

}  // namespace

int RequestPicture(const void* owner, PictureCompletion completion) {
    // Forgetting comes first, so the new entry is not erased with the old. If a page holding
    // handle 4 asks again and gets 5, a late answer for 4 finds nothing.
    ForgetPictureRequests(owner);
    const int handle = NextHandle();
    Pending()[handle] = PendingPicture{owner, std::move(completion)};
    return handle;
}

int AskShellForPicture(const void* owner, int tool, bool kind, PictureCompletion completion) {
    const int handle = RequestPicture(owner, std::move(completion));
    // Asked only after registration, so the handle is already known whenever the answer comes.
    GetPlatformBridge().getPicture(tool, kind, handle);
    return handle;
}

void ForgetPictureRequests(const void* owner) {
    std::erase_if(Pending(), [owner](const auto& entry) { return entry.second.owner == owner; });
}

bool DeliverPicture(int handle, const std::vector<uint8_t>& picture) {
    const auto it = Pending().find(handle);
    if (it == Pending().end()) {
        mp::log("picture for request %d dropped: no page waits for it", handle);
        return false;
    }
    // Forgotten before it runs: the completion may ask for the next picture.
    PictureCompletion completion = std::move(it->second.completion);
    Pending().erase(it);
    if (completion) completion(picture);
    return true;
}

void RefusePicture(int handle, size_t bytes) {
    if (bytes == 0)
        mp::log("picture for request %d refused: the shell sent none", handle);
    else
        mp::log("picture of %zu bytes for request %d refused: larger than %zu bytes", bytes, handle, kMaxPictureBytes);
    // The completion is dropped without running, so the page is not told. Erasing an unknown
    // handle does nothing.
    Pending().erase(handle);
}

size_t PendingPictureRequests() { return Pending().size(); }
