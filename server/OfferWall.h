#pragma once
// The offer wall's rewards on the social server (1047 -> 2047).
//
// The advertising offer wall has its own server, which tells ours what a player earned; the
// client only reports the points the shell showed. So a claim is granted only against a
// credit the trusted side recorded: 1047 {own id, int64 points} from the bound account claims
// that account's oldest unclaimed credit of exactly those points. In one transaction the
// account gets points x 10,000 냥 (with a ledger row) and the credit is marked claimed;
// the answer is 2047 {int32 1, int32 points}. Without such a credit: 2047 {0, 0} and nothing
// changes. `moonpine-server --offerwall-credit EMAIL POINTS` stands in for the offer wall's
// server and records a credit.
#include <cstdint>
#include <string>

#include "net/Packet.h"
#include "server/AccountStore.h"
#include "server/Connection.h"

namespace devserver {

class OfferWall {
public:
    static constexpr int64_t kMoneyPerPoint = 10000;
    // The most points one credit may carry (the answer holds them as an int32).
    static constexpr int64_t kMaxPoints = 1000000;

    // Creates the credit table when missing.
    explicit OfferWall(AccountStore& accounts);

    // Records a credit of `points` for the account of `email`; false with `error` set.
    bool addCredit(const std::string& email, int64_t points, std::string& error);

    // Claims a credit of exactly `points` for `userId`; the points credited, 0 when none.
    int32_t claim(int64_t userId, int64_t points);

    // 1047 from the bound account `userId` (the body holds at least 16 bytes): the claim and
    // its answer 2047.
    void onReward(Connection& connection, int64_t userId, const _TPacket& packet);

    // Unclaimed credits of an account (tests, tools).
    int64_t openCredits(int64_t userId);

private:
    AccountStore& m_accounts;
};

// `moonpine-server --db FILE --offerwall-credit EMAIL POINTS`: records one credit; the exit
// status (0, 1 when it could not be stored, 2 for points that are not a number).
int RunOfferWallCreditCommand(const std::string& databasePath, const std::string& email, const std::string& pointsText);

}  // namespace devserver
