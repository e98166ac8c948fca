#pragma once
// The development server with two logged-in players seated at one room, each played by
// a ScriptedPlayer on its own thread, and the server's time-outs shortened.
#include <memory>
#include <thread>

#include "tests/server/ScriptedPlayer.h"
#include "tests/server/ServerFixture.h"

namespace servertest {

struct SeatedPlayer {
    std::unique_ptr<WireClient> client;
    std::unique_ptr<ScriptedPlayer> player;
    int64_t userId = 0;
};

class GameTest : public ServerTest {
protected:
    void adjust(devserver::ServerSettings& settings) override;
    // Short time-outs for the tests that wait for them (the others act long before).
    virtual devserver::GameTimeouts timeouts() const;

    // Two accounts logged in and seated at a new room of channel 0; both tables built.
    void seatTwo(int64_t money0 = 1'000'000, int64_t money1 = 1'000'000);
    // Both players play `games` games, each on its own thread; false when either stopped
    // before (nothing arrived for `idle`).
    bool playBoth(int games, std::chrono::milliseconds idle = 20s);

    int64_t money(int64_t userId);
    int64_t hearts(int64_t userId);
    void setMoney(int64_t userId, int64_t money);
    void setHearts(int64_t userId, int64_t hearts);

    SeatedPlayer seats[2];
    int64_t roomId = 0;
};

}  // namespace servertest
