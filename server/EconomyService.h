#pragma once
// The lobby economy's requests on both ports. Game port: roulette tickets (10041 -> 20041),
// a ticket claim (10032, no answer), a spin (10033 -> 20033). Social port: the bank (1023 ->
// 2023, 1024 -> 2024, 1025 -> 2025), the free charge (1027 -> 2027), the lucky dip (1042 ->
// 2042), the rankings (1067 -> 2067, 1068 -> 2068) and the attendance board (1071 -> 2071).
//
// The servers authorise the own id before handing a request here (and the game server hands
// only requests of its logged-in account). Each request runs its checks and its changes in one
// transaction; a refusal changes nothing, answers as the protocol says and logs one line.
#include <cstdint>
#include <mutex>
#include <random>
#include <string>

#include "net/Packet.h"
#include "server/AccountStore.h"
#include "server/Connection.h"
#include "server/EconomyStore.h"
#include "server/EpochClock.h"

namespace devserver {

class EconomyService {
public:
    EconomyService(AccountStore& accounts, EpochClock clock, EconomySettings settings);

    // The body a request served here must at least have, 0 when it is not served here.
    static uint32_t MinimumBody(int32_t msgId);
    // Social requests are numbered below 10 000, the game port's from 10 001.
    static bool IsSocialRequest(int32_t msgId) { return MinimumBody(msgId) != 0 && msgId < 10000; }
    static bool IsGameRequest(int32_t msgId) { return MinimumBody(msgId) != 0 && msgId > 10000; }
    // Serves a request of `userId` (already authorised) whose body has its minimum size.
    void handle(Connection& connection, int64_t userId, const _TPacket& packet);

    // Free charges `userId` used on today's server day (20001 and 20023 carry it).
    int32_t freeChargesToday(int64_t userId);
    const EconomySettings& settings() const { return m_settings; }

private:
    void onBankState(Connection& connection, int64_t userId);
    void onBankMove(Connection& connection, int64_t userId, int32_t msgId, int64_t amount);
    void onFreeCharge(Connection& connection, int64_t userId);
    void onLuckyDip(Connection& connection, int64_t userId);
    void onRanking(Connection& connection, int64_t userId, int32_t msgId, int32_t kind);
    void onAttendance(Connection& connection, int64_t userId);
    void onTicketCount(Connection& connection, int64_t userId);
    void onTicketClaim(int64_t userId);
    void onSpin(Connection& connection, int64_t userId, int32_t wireKind);
    // A draw from `weights` (-1 when every weight is 0).
    int draw(const int32_t* weights, size_t count);

    AccountStore& m_accounts;
    EpochClock m_clock;
    EconomySettings m_settings;
    std::mutex m_randomMutex;
    std::mt19937_64 m_random;
};

// moonpine-server --grant EMAIL WHAT AMOUNT: adds AMOUNT (may be negative) of WHAT (tickets,
// gold, money, hearts or points) to the account, for trying things out. The exit code.
int RunGrantCommand(const std::string& databasePath, const std::string& email, const std::string& what,
                    const std::string& amountText);

}  // namespace devserver
