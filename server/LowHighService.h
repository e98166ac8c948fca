#pragma once
// The high-low game on the server. It deals every list (from an injectable dealer), keeps each
// account's list and open game in SQLite (`lowhigh`, one row per account, and `lowhigh_game`,
// one row per staked game), takes the stake and the retry price by its own table and pays
// each staked game once, by an amount of the form bet x 2^wins, each change of money or
// gold together with the game's change and a ledger row in one transaction.
//
// The guesses never reach the server (the client holds the cards and judges them), so the
// wins a client claims cannot be checked beyond their form and their consistency with the
// retries it bought; server/README.md says so.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/LowHigh.h"
#include "server/AccountStore.h"
#include "server/LowHighDealer.h"

namespace devserver {

// An account's high-low row as stored.
struct LowHighState {
    LowHighDeal cards{};
    bool staked = false;  // the list was staked: a new 10037 must come first
    int64_t gameId = 0;   // the open game, 0 when none
    int64_t bet = 0;
    int32_t nextIndex = 8;  // the card the next retry deals
    int32_t retries = 0;
    int32_t winsFloor = 0;      // the fewest wins the retries bought so far imply
    uint64_t connectionId = 0;  // the game connection that opened the game
    bool operator==(const LowHighState&) const = default;
};

// One staked game.
struct LowHighGame {
    int64_t gameId = 0;
    int64_t bet = 0;
    int32_t retries = 0;
    int64_t retryGold = 0;
    std::string outcome;  // "" while open; collected, given-up, retry-refused, claim-refused, left-open
    int32_t wins = -1;    // claimed wins of a settled game (-1 when the server never learnt them)
    int64_t payout = 0;
    bool operator==(const LowHighGame&) const = default;
};

class LowHighService {
public:
    LowHighService(AccountStore& accounts, std::shared_ptr<LowHighDealer> dealer);

    // Creates the tables when missing and settles, as given up, every game a previous run
    // left open (no connection of that run can still be playing it).
    bool open(std::string& error);

    // 10037: settles an open game as given up, deals a new list and keeps it.
    std::optional<LowHighDeal> deal(int64_t userId);
    // 10040: settles an open game, then stakes `bet` on the unstaked list.
    _tagRetLowHighStart start(int64_t userId, uint64_t connectionId, int32_t bet);
    // 10039: a lost guess reported and a retry bought for `price`; a refused retry settles the
    // game as lost, since no 10038 follows it.
    _tagRetLowHighRetry retry(int64_t userId, int32_t price);
    // 10038: collects or gives up the open game.
    _tagRetLowHighResult finish(int64_t userId, const _tagReqLowHighResult& claim);
    // A game left open: settled as given up (payout 0). With a connection id, only a game that
    // connection opened (the end of a connection must not end a game a newer one opened).
    void settleLeftOpen(int64_t userId, uint64_t connectionId, const char* why);

    std::optional<LowHighState> state(int64_t userId);
    std::vector<LowHighGame> games(int64_t userId);

private:
    AccountStore& m_accounts;
    std::shared_ptr<LowHighDealer> m_pDealer;
};

}  // namespace devserver
