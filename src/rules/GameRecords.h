#pragma once
// The table's game records: request bodies it sends and the broadcasts it receives.
// The server and the single-mode engine build the same records. All are packed,
// little-endian, with their sizes fixed by static_assert.
//
// Packing is to 4 bytes: every field of these layouts lies on a multiple of 4, so
// the layouts are exactly the wire's while the int32 fields and arrays stay aligned
// in memory. The 64-bit fields may sit on an odd multiple of 4: read them by value
// (never bind a reference to one).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "game records are laid out little-endian and copied as they stand");

// The kind of a play record (and the go/stop record's choice).
enum ePlayState : int32_t {
    _ePlayStateNormal = 1,
    _ePlayStateNone = 2,
    _ePlayStateBonus = 3,
    _ePlayStateSelectCard = 4,
    _ePlayStateSelectNine = 5,
    _ePlayStateWin = 6,
    _ePlayStateGo = 7,
    _ePlayStateStop = 8,
    _ePlayStateNagari = 10,
    _ePlayStateWinEnd = 11,
    _ePlayStateWinThreeBBuck = 12,
};

#pragma pack(push, 4)

// 10007 FN_CG_REQ_USER_CARD_SELECT: one card, a two-card bomb or a three-card bomb.
struct _tagReqPlayCard {
    int32_t count;
    int32_t cards[4];
};
static_assert(sizeof(_tagReqPlayCard) == 20);

// 20007 and 20013: one play.
struct _tagRetPlayCard {
    int64_t userId;
    uint8_t reserved0[8];
    int32_t playState;
    int32_t playedCards[3];
    int32_t nextCards[4];
    int32_t takenCards[10];
    int32_t stolenPi[10];
    int32_t handChoice[2];
    int32_t flipChoice[2];
    int32_t reserved1[74];
    int32_t score;
};
static_assert(sizeof(_tagRetPlayCard) == 444);
static_assert(offsetof(_tagRetPlayCard, playState) == 16);
static_assert(offsetof(_tagRetPlayCard, takenCards) == 48);
static_assert(offsetof(_tagRetPlayCard, handChoice) == 128);
static_assert(offsetof(_tagRetPlayCard, score) == 440);

// 20006: the deal.
struct _tagShuffleCard {
    int32_t startKind;
    int32_t missionKind;
    int32_t missionCards[4];
    int32_t missionReward;
    int32_t hand[10];
    int32_t field[12][6];
    int32_t dealBonus[3];
    int32_t fieldPresident[4];
    int64_t presidentUserId[2];
    int32_t resultExtra[5];
};
static_assert(sizeof(_tagShuffleCard) == 420);
static_assert(offsetof(_tagShuffleCard, field) == 68);
static_assert(offsetof(_tagShuffleCard, presidentUserId) == 384);

// 20008: a first-turn pick.
struct _tagSelectFirstTurn {
    int32_t kind;
    int64_t userId;
    int32_t cardIndex;
    int32_t cardValue;
    int64_t firstUserId;
};
static_assert(sizeof(_tagSelectFirstTurn) == 28);

// 20009: the double-pi answer.
struct _tagRetSelectNine {
    int32_t reserved0;
    int64_t userId;
    int32_t choice;  // 1 moved to the pi row, 2 kept among the animals
    int32_t playState;
    uint8_t reserved1[8];
    int32_t score;
};
static_assert(sizeof(_tagRetSelectNine) == 32);

// 20010 and 20014: go or stop, and the push/settlement broadcast.
struct _tagRetGoSTOP {
    int64_t userId;
    int32_t choice;  // 7 go, 8 stop
    int32_t score;
    int32_t goCount;
    int32_t multiplier;
    uint8_t reserved0[8];
    int32_t presidentMark;  // 7 for a president win when the table builds the record
    uint8_t reserved1[56];
    int32_t pushMultiplier;
    uint8_t reserved2[4];
    int64_t chooserMoney;
    int64_t otherMoney;
    uint8_t reserved3[8];
};
static_assert(sizeof(_tagRetGoSTOP) == 124);
static_assert(offsetof(_tagRetGoSTOP, presidentMark) == 32);
static_assert(offsetof(_tagRetGoSTOP, pushMultiplier) == 92);
static_assert(offsetof(_tagRetGoSTOP, chooserMoney) == 100);

// 20011: the president answer.
struct _tagRetSelectChongtong {
    int32_t kind;  // 1 plays on, 13 takes the win
    int64_t userId;
    int32_t month;
};
static_assert(sizeof(_tagRetSelectChongtong) == 16);

// 20012: a shake shown.
struct _tagRetShakeCard {
    int64_t userId;
    int32_t cards[3];
};
static_assert(sizeof(_tagRetShakeCard) == 20);

// 10013: the same-card picks (-1 where nothing was asked).
struct _tagReqSameCardChoice {
    int32_t handPick;
    int32_t flipPick;
};
static_assert(sizeof(_tagReqSameCardChoice) == 8);

// 20004: a seat entry of the join record, and the record.
struct _tagJoinSeat {
    int64_t userId;
    uint8_t reserved0[8];
    int64_t money;
    char nickname[32];  // EUC-KR, zero-terminated
};
static_assert(sizeof(_tagJoinSeat) == 56);

struct _tagJoinRoomUser {
    int32_t kind;
    int32_t count;
    _tagJoinSeat seats[2];
    int32_t extra[2];
};
static_assert(sizeof(_tagJoinRoomUser) == 128);

// 20015: a player left.
struct _tagExitRoomUser {
    int64_t userId;
    int32_t kind;
};
static_assert(sizeof(_tagExitRoomUser) == 12);

// 20016: the computer takes over the seat of the player who left.
struct _tagRetOtherPlayerInfo {
    uint8_t reserved0[8];
    int32_t result;  // must be 1
    int32_t hand[10];
    uint8_t reserved1[208];
    int32_t deck[24];  // dealing order, drawn from the end; entries below 0 skipped
};
static_assert(sizeof(_tagRetOtherPlayerInfo) == 356);
static_assert(offsetof(_tagRetOtherPlayerInfo, deck) == 260);

// 20025: the rejoin answer.
struct _tagRetRejoinGame {
    int32_t result;  // 1 rejoined, 2 not yet, 3 no game
    int64_t turnUserId;
    uint8_t reserved0[264];
    int32_t takenCards[52];
    int32_t field[12][6];
    uint8_t reserved1[8];
    int32_t goCount;
};
static_assert(sizeof(_tagRetRejoinGame) == 784);
static_assert(offsetof(_tagRetRejoinGame, goCount) == 780);
static_assert(offsetof(_tagRetRejoinGame, takenCards) == 276);
static_assert(offsetof(_tagRetRejoinGame, field) == 484);

// 10017: the report of a game played against the computer after a take-over.
struct _tagReqSoloResult {
    int64_t userId;
    int64_t otherUserId;
    int32_t notWon;
    int32_t totalScore;
    int32_t multiplier;
    int32_t redRibbons;
    int32_t grassRibbons;
    int32_t blueRibbons;
    int32_t godori;
    int32_t lightCount;
    int32_t rainLight;
    int32_t jjokCount;
    int32_t sweepCount;
    int32_t goScore;
    int32_t missionWon;
    uint8_t reserved[8];
};
static_assert(sizeof(_tagReqSoloResult) == 76);

// 10026: the stopper's own count when it differs from the stop record.
struct _tagReqScoreReport {
    int64_t userId;
    int32_t myLights[5];
    int32_t myAnimals[9];
    int32_t myRibbons[10];
    int32_t myPi[27];
    int32_t otherLights[5];
    int32_t otherAnimals[9];
    int32_t otherRibbons[10];
    int32_t otherPi[27];
    int32_t totalScore;
    int32_t lackSkin;
    int32_t lackLight;
    int32_t animalDouble;
    int32_t mission;
    int32_t otherGoMulti;
    int32_t pushLog2;
    int32_t goCount;
    int32_t shakeCount;
};
static_assert(sizeof(_tagReqScoreReport) == 452);
static_assert(offsetof(_tagReqScoreReport, otherLights) == 212);
static_assert(offsetof(_tagReqScoreReport, totalScore) == 416);

// 20017: money change.
struct _tagMoneyChange {
    int64_t money;
    int32_t extra;
};
static_assert(sizeof(_tagMoneyChange) == 12);

// 10021 / 20021: an emoticon or an exit reservation.
struct _tagEmoticon {
    int64_t userId;
    int32_t value;
};
static_assert(sizeof(_tagEmoticon) == 12);

// 10035: a badge in use.
struct _tagReqBadgeItem {
    int64_t userId;
    int32_t entryKey;
    int32_t itemId;
};
static_assert(sizeof(_tagReqBadgeItem) == 16);

#pragma pack(pop)

// Reads a record from a received body. A body shorter than the record is refused
// (false, the record untouched); extra trailing bytes are ignored.
template <typename Record>
bool readRecord(const void* body, size_t length, Record& out) {
    if (body == nullptr || length < sizeof(Record)) return false;
    std::memcpy(&out, body, sizeof(Record));
    return true;
}

// Copies a record into a body buffer of at least sizeof(Record) bytes.
template <typename Record>
void writeRecord(const Record& record, void* body) {
    std::memcpy(body, &record, sizeof(Record));
}
