// The desktop bridge's "getPicture": the file named by device.picture, delivered on the main
// thread to the request that asked; without the key nothing is delivered.
#include <gtest/gtest.h>

#include <fstream>

#include "app/shell/PictureRequest.h"
#include "engine/base/MainThreadQueue.h"
#include "shell/desktop/bridge/DesktopBridge.h"
#include "tests/harness/common/TempDir.h"

namespace hometest {

TEST(DesktopPicture, TheConfiguredFileReachesTheRequestOnTheMainThreadAndNothingElse) {
    mp::test::TempDir folder;
    const std::string file = folder.file("picture.png");
    const std::string bytes = "\x89PNG not really, but bytes";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // bridge reads it.
    std::ofstream(file, std::ios::binary) << bytes;
    // Only the address matters: it identifies whose requests are forgotten at the end of each
    // round.
    int owner = 0;
    struct Case {
        const char* what;
        std::optional<std::string> picture;
        bool delivered;
        bool forgotten;
    };
    // Delivery and forgetting are separate outcomes: a missing file drops the request without
    // calling back, while a missing key leaves it pending.
    const Case cases[] = {
        {"the configured file", file, true, true},
        {"no key", std::nullopt, false, false},
        {"a missing file", folder.file("missing.png"), false, true},
    };
    for (const Case& c : cases) {
        DesktopBridgeSettings settings;
        settings.picture = c.picture;
        CDesktopBridge bridge(settings);
        std::vector<uint8_t> got;
        bool called = false;
        const int handle = RequestPicture(&owner, [&](const std::vector<uint8_t>& picture) {
            called = true;
            got = picture;
        });
        bridge.getPicture(1, false, handle);
        EXPECT_FALSE(called) << c.what << ": not before the main thread runs";
        mp::MainThreadQueue::instance().drain();
        EXPECT_EQ(called, c.delivered) << c.what;
        if (c.delivered) { EXPECT_EQ(std::string(got.begin(), got.end()), bytes) << c.what; }
        EXPECT_EQ(PendingPictureRequests() == 0, c.forgotten) << c.what;
        // The "no key" round leaves its request pending, which would spoil the next round's count
        // of zero. The callback also refers to called and got, which end with this round.
        ForgetPictureRequests(&owner);
    }
}

}  // namespace hometest
