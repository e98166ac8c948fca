#pragma once
// The economy's popups in the real lobby on the headless engine against the fake servers: the
// lobby fixture, with the economy's requests recorded so that each test checks what it sent.
#include "engine/storage/Settings.h"
#include "lobby/Bank.h"
#include "lobby/Charge.h"
#include "lobby/FriendListPage.h"
#include "lobby/LuckyDip.h"
#include "lobby/Presence.h"
#include "lobby/Ranking.h"
#include "lobby/Roulette.h"
#include "tests/lobby/LobbyFixture.h"

namespace economytest {

using lobbytest::kOwnId;

class EconomyScreenTest : public lobbytest::LobbyTest {
protected:
    void SetUp() override {
        lobbytest::LobbyTest::SetUp();
        for (int32_t id : {FN_CG_REQ_ROULETTE, FN_CG_REQ_ROULETTE_TICKET}) game.ignore(id);
        for (int32_t id : {FN_CS_REQ_BANK_BALANCE, FN_CS_REQ_BANK_DEPOSIT, FN_CS_REQ_BANK_WITHDRAW,
                           FN_CS_REQ_FREE_CHARGE, FN_CS_REQ_OPEN_LUCKYDIP, FN_CS_REQ_RANK_MONEY, FN_CS_REQ_RANK_GOOD})
            social.ignore(id);
        g_STR_MyInfo.m_nFreeChargeCount = 0;
        g_STR_MyInfo.m_nLuckyDipGauge = 0;
        g_STR_MyInfo.m_bPremium = 0;
    }
    static void setStoredTickets(int tickets) {
        char key[64];
        std::snprintf(key, sizeof key, "%lld:RouletteTicket", static_cast<long long>(kOwnId));
        mp::Settings::instance().setInt(key, tickets);
    }
    // Steps frames until `count` messages `id` arrived at `server`, then a little more, and
    // tells how many there are (a request that must not be sent is checked after a later one).
    size_t countOf(harness::FakeServer& server, int32_t id) { return bodiesOf(server, id).size(); }
};

}  // namespace economytest
