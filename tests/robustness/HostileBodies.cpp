/*
 * Turns a message id into a list of labelled broken bodies for robustness tests. A fixed table
 * gives the regular size of each message and, for counted lists, where the count sits and how long
 * an entry is. HostileBodiesFor looks the id up through ShapeOf and derives its bodies from that
 * shape: wrong lengths, extreme or plausible words, and counts that do not match the data. Random
 * content comes from the caller's generator, so a fixed seed with the same sequence of calls gives
 * the same bodies again.
 */
#include "tests/robustness/HostileBodies.h"

#include <cstring>
#include <limits>
#include <map>

#include "net/MessageCatalogue.h"
#include "net/Packet.h"

namespace robustnesstest {

namespace {

// Sizes as the client sends its requests and the servers their answers; counted lists give the count's offset and the
// entry size.
const std::map<int32_t, BodyShape>& shapes() {
    // Built on the first call and shared by later ones; ShapeOf compares iterators from two calls,
    // so both must see the same map. In a row such as {4 + 68 * 3, 0, 68} the count is the word at
    // offset 0 and three entries of 68 bytes follow it. Each id needs a single row, because the
    // map silently keeps just one of two equal keys.
    static const std::map<int32_t, BodyShape> table = {
        // client requests (what the development server reads)
        {FN_CG_REQ_LOGIN, {100}},
        {FN_CG_REQ_JOIN_CHANNEL, {4}},
        {FN_CG_REQ_USER_LIST, {8}},
        {FN_CG_REQ_JOIN_ROOM, {8}},
        {FN_CG_REQ_GAME_READY, {8}},
        {FN_CG_REQ_USER_CARD_SELECT, {20}},
        {FN_CG_REQ_SUN_SELECT_CARD_CHOICE, {4}},
        {FN_CG_REQ_9_SSANG_PI_CHOICE, {4}},
        {FN_CG_REQ_USER_GO_STOP_CHOICE, {4}},
        {FN_CG_REQ_USER_PRESIDENT_CHOICE, {4}},
        {FN_CG_REQ_SHAKE_CHOICE, {12}},
        {FN_CG_REQ_USER_SAME_CARD_CHOICE, {8}},
        {FN_CG_REQ_RESULT_CHOICE, {4}},
        {FN_CG_REQ_EXIT_ROOM, {8}},
        {FN_CG_REQ_EXPIRE_WAIT, {8}},
        {FN_CG_REQ_SOLO_RESULT, {76}},
        {FN_CG_REQ_EMOTICON, {12}},
        {FN_CG_REQ_USER_DATA, {8}},
        {FN_CG_REQ_REJOIN_GAME, {8}},
        {FN_CG_REQ_SCORE_REPORT, {452}},
        {FN_CG_REQ_INVITE_GAME, {60}},
        {FN_CG_REQ_INVITE_ANSWER, {20}},
        {FN_CG_REQ_INVITE_CANCEL, {60}},
        {FN_CG_REQ_USER_STATE, {8}},
        {FN_CG_REQ_EMOTICON_LIST, {8}},
        {FN_CG_REQ_ROULETTE_TICKET, {8}},
        {FN_CG_REQ_ROULETTE, {12}},
        {FN_CG_REQ_CHANNEL_DEAL, {8}},
        {FN_CG_REQ_BADGE_ITEM, {16}},
        {FN_CG_REQ_LOWHIGH_CARDS, {8}},
        {FN_CG_REQ_LOWHIGH_RESULT, {28}},
        {FN_CG_REQ_LOWHIGH_RETRY, {12}},
        {FN_CG_REQ_LOWHIGH_START, {12}},
        {FN_CG_REQ_ROULETTE_TICKET_COUNT, {8}},
        {FN_CG_HEARTBEAT, {0}},
        {FN_CS_REQ_VISIT_USER, {16}},
        {FN_CS_REQ_GEN_HEART, {8}},
        {FN_CS_REQ_PHOTO_LIST, {12}},
        {FN_CS_REQ_VIEW_PHOTO, {12}},
        {FN_CS_REQ_LIKE_PHOTO, {20}},
        {FN_CS_REQ_MEMO_LIST, {12}},
        {FN_CS_REQ_GIFT_BADGE, {20}},
        {FN_CS_REQ_USE_GIFT, {12}},
        {FN_CS_REQ_BADGE_LIST, {8}},
        {FN_CS_REQ_FAVORITE_ADD, {16}},
        {FN_CS_REQ_FAVORITE_DEL, {16}},
        {FN_CS_REQ_BUY_ITEM, {12}},
        {FN_CS_REQ_RECV_GIFT, {12}},
        {FN_CS_REQ_GIFT_LIST, {8}},
        {FN_CS_REQ_BANK_BALANCE, {8}},
        {FN_CS_REQ_BANK_DEPOSIT, {16}},
        {FN_CS_REQ_BANK_WITHDRAW, {16}},
        {FN_CS_REQ_FREE_CHARGE, {8}},
        {FN_CS_REQ_LIKE, {16}},
        {FN_CS_REQ_DELETE_PHOTO, {12}},
        {FN_CS_REQ_SAVE_OPTION, {84}},
        {FN_CS_REQ_LOAD_OPTION, {8}},
        {FN_CS_REQ_CHECK_EMAIL, {64}},
        {FN_CS_REQ_CHECK_NICK, {32}},
        {FN_CS_REQ_SAVE_PROFILE, {136}},
        {FN_CS_REQ_CHANGE_NICK, {40}},
        {FN_CG_REQ_NOTI, {8}},
        {FN_CS_REQ_REVIEW_DONE, {8}},
        {FN_CS_REQ_SMS_INVITE, {12}},
        {FN_CS_REQ_OPEN_LUCKYDIP, {8}},
        {FN_CS_REQ_LOCATION, {12}},
        {FN_CS_REQ_CHECK_PHONE, {4}},
        {FN_CS_REQ_OFFERWALL_REWARD, {16}},
        {FN_CS_REQ_LEVEL_UP, {12}},
        {FN_CS_REQ_VISIT_COUNT, {8}},
        {FN_CS_REQ_CHANNEL_USER_LIST, {12}},
        {FN_CS_REQ_FRIEND_LIST, {8}},
        {FN_CS_REQ_UPDATE_DONE, {12}},
        {FN_CS_REQ_WRITE_MEMO, {276}},
        {FN_CS_REQ_REPORT_USER, {20}},
        {FN_CG_REQ_JOIN, {712}},
        {FN_CS_REQ_REGIST_PROFILE, {60}},
        {FN_CS_REQ_DEVICE_INFO, {524}},
        {FN_CS_REQ_ALLOW_INVITE, {12}},
        {FN_CS_REQ_DELETE_MEMO, {12}},
        {FN_CS_REQ_JOIN_EVENT, {4}},
        {FN_CS_REQ_RANK_MONEY, {12}},
        {FN_CS_REQ_RANK_GOOD, {12}},
        {FN_CS_REQ_CHECK_ATTEND, {8}},
        // game server
        {FN_GC_ACK_LOGIN, {92}},
        {FN_GC_ACK_JOIN_CHANNEL, {8}},
        {FN_GC_ACK_USER_LIST, {4 + 68 * 3, 0, 68}},
        {FN_GC_BROADCAST_JOIN_ROOM_USER, {128}},
        {FN_GC_BROADCAST_START_GAME, {420}},
        {FN_GC_BROADCAST_USER_CARD_SELECT, {444}},
        {FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, {28}},
        {FN_GC_BROADCAST_9_SSANG_PI_CHOICE, {32}},
        {FN_GC_BROADCAST_USER_GO_STOP_CHOICE, {124}},
        {FN_GC_BROADCAST_USER_PRESIDENT_CHOICE, {16}},
        {FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE, {20}},
        {FN_GC_BROADCAST_USER_SAME_CARD_CHOICE, {444}},
        {FN_GC_BROADCAST_USER_SELECT_PUSH, {124}},
        {FN_GC_BROADCAST_EXIT_ROOM_USER, {12}},
        {FN_GC_BROADCAST_OTHER_PLAYER_INFO, {356}},
        {FN_GC_BROADCAST_MONEY_CHANGE, {12}},
        {FN_GC_BROADCAST_EMOTICON, {12}},
        {FN_GC_ACK_USER_DATA, {68}},
        {FN_GC_ACK_REJOIN_GAME, {784}},
        {FN_GC_ACK_INVITE_GAME, {60}},
        {FN_GC_BROADCAST_INVITE_RESULT, {20}},
        {FN_GC_ACK_USER_STATE, {4}},
        {FN_GC_ACK_EMOTICON_LIST, {4 + 8 * 3, 0, 8}},
        {FN_GC_ACK_ROULETTE, {20}},
        {FN_GC_BROADCAST_CHANNEL_DEAL, {4 + 12 * 3, 0, 12}},
        {FN_GC_BROADCAST_RESULT_BONUS, {8}},
        {FN_GC_ACK_LOWHIGH_CARDS, {192}},
        {FN_GC_ACK_LOWHIGH_RESULT, {12}},
        {FN_GC_ACK_LOWHIGH_RETRY, {8}},
        {FN_GC_ACK_LOWHIGH_START, {12}},
        {FN_GC_ACK_ROULETTE_TICKET_COUNT, {4}},
        // social server
        {FN_SC_ACK_VISIT_USER, {240}},
        {FN_SC_ACK_GEN_HEART, {8}},
        {FN_SC_ACK_PHOTO_LIST, {120}},
        {FN_SC_ACK_VIEW_PHOTO, {12}},
        {FN_SC_ACK_MEMO_LIST, {5520}},
        {FN_SC_ACK_BADGE_LIST, {11200}},
        {FN_SC_ACK_GIFT_LIST, {4 + 76 * 2 + 11200, 0, 76}},
        {FN_SC_ACK_BANK_BALANCE, {16}},
        {FN_SC_ACK_FREE_CHARGE, {16}},
        {FN_SC_ACK_DELETE_PHOTO, {8}},
        {FN_SC_ACK_LOAD_OPTION, {4 + 76, 0, 1}},
        {FN_GC_ACK_NOTI, {1172}},
        {FN_SC_ACK_SMS_INVITE, {12}},
        {FN_SC_ACK_OPEN_LUCKYDIP, {12}},
        {FN_SC_ACK_VISIT_COUNT, {8}},
        {FN_SC_ACK_CHANNEL_USER_LIST, {6800}},
        {FN_SC_ACK_FRIEND_LIST, {4 + 56 * 3, 0, 56}},
        {FN_GC_ACK_JOIN, {92}},
        {FN_SC_ACK_RANK_MONEY, {6016}},
        {FN_SC_ACK_RANK_GOOD, {5612}},
        {FN_SC_ACK_CHECK_ATTEND, {8 + 20 * 10, 4, 20}},
    };
    return table;
}

// Writes the value in the machine's own byte order. A word that would not fit entirely is dropped
// without an error, so callers may aim at offset 0 of an empty body, as happens for a message of
// size 0.
void putWord(Bytes& body, size_t offset, int32_t value) {
    if (offset + 4 <= body.size()) std::memcpy(body.data() + offset, &value, 4);
}

// Every aligned 32-bit word of the body set to `value`.
Bytes everyWord(size_t size, int32_t value) {
    // Starts from zeros, so up to three bytes after the last whole word stay zero when the size is
    // no multiple of four.
    Bytes body(size, 0);
    for (size_t at = 0; at + 4 <= size; at += 4) putWord(body, at, value);
    return body;
}

}  // namespace

// An id that has no row gets a default-constructed shape instead of an error, so a message added
// to the catalogue needs its row here to be tested at its real size.
BodyShape ShapeOf(int32_t id) {
    const auto found = shapes().find(id);
    return found == shapes().end() ? BodyShape{} : found->second;
}

// Uses one draw per byte and keeps bits 7 to 14 of it. Size 0 gives an empty body and leaves the
// generator untouched.
Bytes RandomBytes(CDrand48& random, size_t size) {
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(random.lrand48() >> 7);
    return bytes;
}

// The order of the steps is part of the result: each random body advances the shared generator, so
// adding, removing or moving one changes the random bodies after it, including those of ids
// handled later. The labels tell the cases apart.
std::vector<HostileBody> HostileBodiesFor(int32_t id, CDrand48& random) {
    const BodyShape shape = ShapeOf(id);
    const size_t size = shape.size;
    std::vector<HostileBody> out;
    out.push_back({"empty", {}});
    // The guard matters because size is unsigned: for an empty message, size - 1 would wrap to a
    // huge length.
    if (size > 0) out.push_back({"one byte short", RandomBytes(random, size - 1)});
    out.push_back({"exact size, random", RandomBytes(random, size)});
    out.push_back({"exact size, zeros", Bytes(size, 0)});

    // No zero anywhere: every text field runs to the end of its field (and of the body).
    Bytes noZero = RandomBytes(random, size);
    // Only the zero bytes are replaced; the others keep their random value.
    for (auto& b : noZero) b = b == 0 ? 0xB0 : b;
    out.push_back({"texts without their zero", noZero});

    // The value -1 sets every bit, the two limits provoke overflow in sums and index arithmetic,
    // and 1 is a small value that passes many range checks.
    for (int32_t extreme : {-1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 1})
        out.push_back({"every word " + std::to_string(extreme), everyWord(size, extreme)});

    // Small words: result codes, kinds, states and indices just around their ranges.
    Bytes small(size, 0);
    // The remainder 0 to 19 less 3 gives words from -3 to 16.
    for (size_t at = 0; at + 4 <= size; at += 4) putWord(small, at, static_cast<int32_t>(random.lrand48() % 20) - 3);
    out.push_back({"small words", small});
    // Card-like words with result 1 first: the answers most handlers act on.
    Bytes cards(size, 0);
    // These words run from -2 to 57.
    for (size_t at = 0; at + 4 <= size; at += 4) putWord(cards, at, static_cast<int32_t>(random.lrand48() % 60) - 2);
    // Has to follow the loop, which also fills word 0.
    putWord(cards, 0, 1);
    out.push_back({"card words, result 1", cards});

    // A negative offset marks a message without a counted list. A counted row needs a size of at
    // least countOffset + 4, or the unsigned subtraction below wraps, and an entry size other than
    // zero.
    if (shape.countOffset >= 0) {
        // Whole entries that fit behind the count. For size 208, offset 0 and entry size 68 this
        // is (208 - 0 - 4) / 68 = 3, so the first count tried is 4, one entry too many. Data that
        // follows the list counts as room too.
        const size_t capacity = (size - static_cast<size_t>(shape.countOffset) - 4) / shape.entrySize;
        for (int32_t count : {static_cast<int32_t>(capacity + 1), 100000, std::numeric_limits<int32_t>::max(), -1,
                              std::numeric_limits<int32_t>::min()}) {
            Bytes body = RandomBytes(random, size);
            // The count overwrites random bytes, so a reader that accepts it goes on to random
            // entries.
            putWord(body, static_cast<size_t>(shape.countOffset), count);
            out.push_back({"count " + std::to_string(count), body});
        }
        // A count that fits the body but not any list a client would keep.
        Bytes big = RandomBytes(random, PACKET_MAX_BODY_LENGTH);
        // The division rounds down, so the last counted entry still ends inside the body and a
        // check against the body length alone lets this count through.
        putWord(big, static_cast<size_t>(shape.countOffset),
                static_cast<int32_t>((PACKET_MAX_BODY_LENGTH - static_cast<size_t>(shape.countOffset) - 4) /
                                     shape.entrySize));
        out.push_back({"longest body, count filling it", big});
    }
    out.push_back({"one byte more", RandomBytes(random, size + 1)});
    // For a message of size 0 this is another empty body.
    out.push_back({"twice the size", RandomBytes(random, size * 2)});
    out.push_back({"longest body", RandomBytes(random, PACKET_MAX_BODY_LENGTH)});
    // Lengths from 0 to 2047, chosen without regard to the shape.
    for (int i = 0; i < 3; ++i)
        out.push_back({"garbage", RandomBytes(random, static_cast<size_t>(random.lrand48() % 2048))});
    return out;
}

}  // namespace robustnesstest
