#pragma once
// The table tests of a lost game connection: the log-in record the client sends again, the
// drop and the way back to the rejoin request, and the rejoin answer (20025) the server sends.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "rules/Card.h"
#include "rules/GameRecords.h"
#include "tests/table/TableFixture.h"

namespace tabletest {

// Rejoined (result 1) with the turn `turnUserId`'s: the field cards one to a position in the
// given order, and the cards that went to the other player's piles meanwhile; nothing else.
inline _tagRetRejoinGame rejoinAnswer(int64_t turnUserId, std::initializer_list<CardId> field = {},
                                      std::initializer_list<CardId> takenMeanwhile = {}) {
    _tagRetRejoinGame answer{};
    answer.result = 1;
    answer.turnUserId = turnUserId;
    std::fill(std::begin(answer.takenCards), std::end(answer.takenCards), CARD_NONE);
    std::fill(&answer.field[0][0], &answer.field[0][0] + 72, CARD_NONE);
    int position = 0;
    for (CardId card : field)
        if (position < 12) answer.field[position++][0] = card;
    std::copy(takenMeanwhile.begin(), takenMeanwhile.end(), answer.takenCards);
    return answer;
}

// A table fixture (`Base`, an online table test) whose connection can be lost and found again.
template <class Base>
class RejoinTest : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        // Every byte set, so the log-in sent again is told by its bytes.
        for (size_t i = 0; i < sizeof g_STR_LoginData; ++i)
            reinterpret_cast<uint8_t*>(&g_STR_LoginData)[i] = static_cast<uint8_t>(i + 1);
    }
    harness::Body loginRecord() const { return harness::Body().raw(&g_STR_LoginData, sizeof g_STR_LoginData); }
    // Drops the connection and follows the client back to its rejoin request; with `t`, the
    // table shows it waits for the connection meanwhile.
    void dropAndRelogin(const CGamePlay* t = nullptr) {
        this->game.closeConnection().expectConnection().expect(FN_CG_REQ_LOGIN, harness::BodyIs(loginRecord()));
        ASSERT_TRUE(this->game.waitFor(std::chrono::seconds(10), [this] { this->step(); }));
        if (t) {
            EXPECT_TRUE(t->m_bWaitReconnect);
            EXPECT_TRUE(t->spinnerShown());
        }
        this->game.send(FN_GC_ACK_LOGIN, harness::Body().i64(kLocalId).i32(1))
            .expect(FN_CG_REQ_REJOIN_GAME, harness::BodyIs(harness::Body().i64(kLocalId)));
        ASSERT_TRUE(this->game.waitFor(std::chrono::seconds(10), [this] { this->step(); }));
    }
};

}  // namespace tabletest
