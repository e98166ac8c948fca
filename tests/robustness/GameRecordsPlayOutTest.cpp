// Game records with words anywhere in the 32-bit range, read from received bodies of any
// length and played out on a card state: nothing is indexed outside the state's arrays (the
// sanitizer build checks every access), and the piles, field positions and hands never hold
// more than they can.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "rules/Card.h"
#include "rules/PlayOut.h"
#include "rules/Random.h"
#include "tests/robustness/HostileBodies.h"

namespace robustnesstest {
namespace {

constexpr int64_t kLocal = 1001;
constexpr int64_t kOther = 2002;

// Words of every kind: near the card numbers, small codes, and the ends of the range.
int32_t HostileWord(CDrand48& random) {
    switch (random.lrand48() % 8) {
        case 0: return std::numeric_limits<int32_t>::min();
        case 1: return std::numeric_limits<int32_t>::max();
        case 2: return static_cast<int32_t>(random.lrand48()) * (random.lrand48() % 2 ? 1 : -1);
        case 3: return static_cast<int32_t>(random.lrand48() % 200) - 100;
        default: return static_cast<int32_t>(random.lrand48() % 60) - 3;
    }
}

// A record read from a body of random length (too short bodies are refused and leave the
// zeroed record), its 32-bit words hostile, its user id one of the seats or a stranger.
template <class Record>
Record HostileRecord(CDrand48& random) {
    Bytes body(sizeof(Record) + 8);
    for (size_t at = 0; at + 4 <= body.size(); at += 4) {
        const int32_t word = HostileWord(random);
        std::memcpy(body.data() + at, &word, 4);
    }
    Record record{};
    const size_t length =
        random.lrand48() % 5 == 0 ? static_cast<size_t>(random.lrand48()) % sizeof(Record) : body.size();
    if (readRecord(body.data(), length, record)) {
        EXPECT_GE(length, sizeof(Record));
    } else {
        EXPECT_LT(length, sizeof(Record));
    }
    return record;
}

int64_t HostileUser(CDrand48& random) {
    switch (random.lrand48() % 4) {
        case 0: return kLocal;
        case 1: return kOther;
        case 2: return 0;
        default: return static_cast<int64_t>(random.lrand48()) << 20;
    }
}

void ExpectSoundState(const GameCardState& s) {
    for (int p = 0; p < kFieldPositions; ++p) EXPECT_LE(s.checkBadakDepth(p), kFieldSlots);
    for (int seat = 0; seat < 2; ++seat) {
        EXPECT_LE(s.handCardCount(seat), kHandSize);
        EXPECT_GE(s.m_nYourHandCount, 0);
        EXPECT_LE(s.m_nYourHandCount, kHandSize);
        for (int row = 0; row < kCapturedRows; ++row) EXPECT_LE(s.pilesOf(seat).depth(row), kCapturedRowSize);
    }
}

TEST(GameRecordsPlayOut, EveryRecordKindWithHostileWordsKeepsTheStateSound) {
    CDrand48 random(1234567);
    for (int game = 0; game < 150; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        GameCardState s;
        s.seatUserId[0] = kLocal;
        s.seatUserId[1] = kOther;
        s.m_nFirstUserId = random.lrand48() % 2 ? kLocal : kOther;
        _tagShuffleCard deal = HostileRecord<_tagShuffleCard>(random);
        playOutDeal(s, deal, static_cast<int>(random.lrand48() % 4) - 1);
        ExpectSoundState(s);
        for (int turn = 0; turn < 40; ++turn) {
            std::string error;
            switch (random.lrand48() % 5) {
                case 0:
                case 1: {
                    auto r = HostileRecord<_tagRetPlayCard>(random);
                    r.userId = HostileUser(random);
                    playOutPlay(s, r, &error);
                    break;
                }
                case 2: {
                    auto r = HostileRecord<_tagRetPlayCard>(random);
                    r.userId = HostileUser(random);
                    playOutSameCardChoice(s, r, &error);
                    break;
                }
                case 3: {
                    auto r = HostileRecord<_tagRetShakeCard>(random);
                    r.userId = HostileUser(random);
                    playOutShake(s, r, &error);
                    auto nine = HostileRecord<_tagRetSelectNine>(random);
                    nine.userId = HostileUser(random);
                    playOutNineChoice(s, nine, &error);
                    break;
                }
                default: {
                    auto r = HostileRecord<_tagRetGoSTOP>(random);
                    r.userId = HostileUser(random);
                    playOutGoStop(s, r, &error);
                    break;
                }
            }
            ExpectSoundState(s);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace robustnesstest
