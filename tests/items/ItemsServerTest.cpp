// The development server's badges and presents over the wire: a purchase is paid in the
// transaction that writes the present, a present is taken or a badge put into use once, the
// same-kind rule holds, and every effect of use moves the database through the ledger.
#include <cstring>

#include "items/ItemCatalogue.h"
#include "items/ItemRecords.h"
#include "net/MessageCatalogue.h"
#include "server/ItemStore.h"
#include "tests/economy/EconomyServerFixture.h"

namespace servertest {

namespace {

// The body is two 8-byte ids and a 4-byte badge id, 20 bytes in this order, the buyer first.
harness::Bytes BuyBody(int64_t buyer, int64_t receiver, int32_t badgeId) {
    return harness::Body().i64(buyer).i64(receiver).i32(badgeId);
}
// Taking a present and using a badge share this body, so only the message number tells the server
// which of the two is asked.
harness::Bytes KeyBody(int64_t owner, int32_t key) { return harness::Body().i64(owner).i32(key); }

// A decoded gift-list answer. bodySize is kept even when the body does not decode, so a test can
// still compare the size that arrived with the one it expects.
struct GiftList {
    std::vector<_tagGiftInfo> gifts;
    _tagRetBadgeList badges{};
    size_t bodySize = 0;
};

// Splits the body into a 4-byte count, that many gift records and one fixed badge block. A body of
// another size gives an empty list with only bodySize filled in.
GiftList ReadGiftList(const harness::Bytes& body) {
    GiftList list;
    list.bodySize = body.size();
    const int32_t count = harness::I32At(body, 0);
    // The negative count is ruled out first because the cast to size_t would turn it into a huge
    // number. The exact size match then keeps both copies below inside the body.
    if (count < 0 || body.size() != 4 + size_t(count) * sizeof(_tagGiftInfo) + sizeof(_tagRetBadgeList)) return list;
    list.gifts.resize(size_t(count));
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0) std::memcpy(list.gifts.data(), body.data() + 4, list.gifts.size() * sizeof(_tagGiftInfo));
    std::memcpy(&list.badges, body.data() + 4 + list.gifts.size() * sizeof(_tagGiftInfo), sizeof list.badges);
    return list;
}

// Each request helper here sends one message on the player's social connection and reads the
// matching answer. The result codes the tests expect are 1 for done, 2 for refused and 3 for a
// price the buyer cannot pay; -1 means that no answer came.
class ItemsServerTest : public EconomyTest {
public:
    int32_t buy(Player& buyer, int64_t receiver, int32_t badgeId) {
        std::optional<harness::Bytes> answer =
            social(buyer, FN_CS_REQ_GIFT_BADGE, BuyBody(buyer.id, receiver, badgeId), FN_SC_ACK_SEND_GIFT);
        return answer ? harness::I32At(*answer, 0) : -1;
    }
    // The body carries the asking player's own id, so trying another player's present means
    // passing that present's key with one's own id.
    int32_t take(Player& player, int32_t key) {
        std::optional<harness::Bytes> answer =
            social(player, FN_CS_REQ_RECV_GIFT, KeyBody(player.id, key), FN_SC_ACK_RECV_GIFT);
        return answer ? harness::I32At(*answer, 0) : -1;
    }
    // Works on the key of a waiting badge present. Money, gold and hearts presents go through
    // take() instead, which refuses badges.
    int32_t use(Player& player, int32_t key) {
        std::optional<harness::Bytes> answer =
            social(player, FN_CS_REQ_USE_GIFT, KeyBody(player.id, key), FN_SC_ACK_USE_GIFT);
        return answer ? harness::I32At(*answer, 0) : -1;
    }
    // A missing answer fails the test but does not stop it; the caller goes on with an empty list.
    GiftList giftList(Player& player) {
        std::optional<harness::Bytes> answer =
            social(player, FN_CS_REQ_GIFT_LIST, OwnIdBody(player.id), FN_SC_ACK_GIFT_LIST);
        EXPECT_TRUE(answer);
        return answer ? ReadGiftList(*answer) : GiftList{};
    }
    // The asking player and the owner are separate because one player may read another's badges.
    // The answer is copied only when it has exactly the size of the record, otherwise the list
    // stays all zero and reads as having no badges.
    _tagRetBadgeList badgeList(Player& asking, int64_t owner) {
        _tagRetBadgeList list{};
        std::optional<harness::Bytes> answer =
            social(asking, FN_CS_REQ_BADGE_LIST, OwnIdBody(owner), FN_SC_ACK_BADGE_LIST);
        EXPECT_TRUE(answer);
        EXPECT_EQ(answer ? answer->size() : 0, sizeof list);
        if (answer && answer->size() == sizeof list) std::memcpy(&list, answer->data(), sizeof list);
        return list;
    }
    // The newest waiting present's key.
    int32_t newestGift(Player& player) {
        // Relies on the server listing the newest present first. It returns 0 when nothing waits,
        // and it does not look at the kind, so a test must read the key before it adds another
        // present.
        const GiftList list = giftList(player);
        return list.gifts.empty() ? 0 : list.gifts.front().m_nKey;
    }
    // A kind-1 present as the economy writes them.
    void addItemGift(int64_t owner, int32_t itemId, int64_t amount) {
        // Writes the row directly, without a purchase or a ledger row. Every such present has the
        // send time 0, so the time cannot tell two of them apart when they are listed.
        exec(
            "INSERT INTO gift(owner_id, kind, item_id, amount, sender_id, text, sent_at) "
            "VALUES (?1, 1, " +
                std::to_string(itemId) + ", ?2, 0, '출석 보상', 0)",
            owner, amount);
    }
    int64_t likesOf(int64_t target) {
        // Adds up the amounts rather than counting rows, since one like may count twice. SUM over
        // no rows is NULL, which COALESCE turns into 0.
        return scalar("SELECT COALESCE(SUM(amount), 0) FROM likes WHERE target_id = ?1", target);
    }
};

}  // namespace

TEST_F(ItemsServerTest, APurchaseTheBuyerCannotMakeChangesNothing) {
    Player& buyer = addPlayer({1000000, 25, 30}, true);
    Player& receiver = addPlayer({}, true);
    const struct {
        int64_t receiver;
        int32_t badgeId;
        int32_t result;
        const char* why;
    } cases[] = {
        {receiver.id, 9999, 2, "a badge in no catalogue"},
        {receiver.id + 1000, 7002, 2, "nobody"},
        {buyer.id, 7002, 2, "oneself"},
        {receiver.id, 7009, 3, "110 gold, 25 held"},
    };
    // Holdings also counts waiting presents and ledger rows, so equality before and after shows
    // that a refusal wrote neither, besides taking no money or gold.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Holdings buyerBefore = holdings(buyer.id);
        const Holdings receiverBefore = holdings(receiver.id);
        EXPECT_EQ(buy(buyer, c.receiver, c.badgeId), c.result);
        EXPECT_EQ(holdings(buyer.id), buyerBefore);
        EXPECT_EQ(holdings(receiver.id), receiverBefore);
    }
    // Money below the common price (7101: 10 000 x 10 000 냥).
    setMoney(buyer.id, 99999999);
    // Taken after setMoney, which changes the money itself. The buyer is now one short of 10 000 x
    // 10 000 = 100 000 000.
    Holdings before = holdings(buyer.id);
    EXPECT_EQ(buy(buyer, receiver.id, 7101), 3);
    EXPECT_EQ(holdings(buyer.id), before);
    EXPECT_EQ(holdings(receiver.id).gifts, 0);

    // Exactly the price in gold, and in money: both taken, each with its ledger row.
    EXPECT_EQ(buy(buyer, receiver.id, 7002), 1);
    // The gold badge has just taken all 25 gold, so this purchase can be paid in money alone, and
    // both balances must end at exactly 0.
    setMoney(buyer.id, 100000000);
    EXPECT_EQ(buy(buyer, receiver.id, 7101), 1);
    const Holdings after = holdings(buyer.id);
    EXPECT_EQ(after.gold, 0);
    EXPECT_EQ(after.money, 0);
    // Two rows for the two purchases that went through; the five refused ones before them must
    // have left none.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM money_ledger WHERE user_id = ?1 AND reason = 'items.badge-buy'", buyer.id),
              2);
    const GiftList list = giftList(receiver);
    ASSERT_EQ(list.gifts.size(), 2u);
    EXPECT_EQ(list.gifts[0].m_nItemID, 7101);  // newest first
    EXPECT_EQ(list.gifts[1].m_nItemID, 7002);
    for (const _tagGiftInfo& gift : list.gifts) {
        EXPECT_EQ(gift.m_nKind, GIFT_KIND_BADGE);
        EXPECT_EQ(int64_t{gift.m_llSenderID}, buyer.id);  // a copy: the record is packed
        EXPECT_EQ(gift.m_nAmount, 0);
    }
    // "대저택 뱃지" in EUC-KR.
    EXPECT_EQ(std::string(list.gifts[1].m_szText), "\xB4\xEB\xC0\xFA\xC5\xC3 \xB9\xEE\xC1\xF6");
}

// Four requests are on the wire before the first answer is read. Gold goes 60, 35, 10, and the
// remaining two purchases must be refused because 10 is below 25.
TEST_F(ItemsServerTest, PurchasesSentTogetherNeverSpendMoreThanTheAccountHolds) {
    // 60 gold pays for two 25-gold badges, not three.
    Player& buyer = addPlayer({1000000, 60, 30}, true);
    Player& receiver = addPlayer();
    // The requests are sent straight on this connection because social() waits for each answer,
    // which would keep the purchases from overlapping.
    buyer.social = std::make_unique<WireClient>(socialPort());
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(buyer.social->send(FN_CS_REQ_GIFT_BADGE, BuyBody(buyer.id, receiver.id, 7002)));
    int sent = 0;
    for (int i = 0; i < 4; ++i) {
        std::optional<harness::Bytes> answer = expect(*buyer.social, FN_SC_ACK_SEND_GIFT);
        ASSERT_TRUE(answer);
        if (harness::I32At(*answer, 0) == 1) ++sent;
    }
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(holdings(buyer.id).gold, 10);
    EXPECT_EQ(holdings(receiver.id).gifts, 2);
    // Two purchases at -25 each give -50, which agrees with the gold falling from 60 to 10. The
    // starting gold itself has no ledger row.
    EXPECT_EQ(scalar("SELECT COALESCE(SUM(delta_gold), 0) FROM money_ledger WHERE user_id = ?1", buyer.id), -50);
}

// The gains show the unit of each item: a money present of 50 pays 50 000, while gold and hearts
// are paid one for one.
TEST_F(ItemsServerTest, APresentIsTakenOnceAndOnlyByItsOwner) {
    Player& owner = addPlayer({1000, 1, 2}, true);
    Player& other = addPlayer({}, true);
    const struct {
        int32_t itemId;
        int64_t amount;
        Holdings gain;
    } cases[] = {
        {GIFT_ITEM_MONEY, 50, {50000, 0, 0}},
        {GIFT_ITEM_GOLD, 3, {0, 3, 0}},
        {GIFT_ITEM_HEARTS, 40, {0, 0, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.itemId);
        addItemGift(owner.id, c.itemId, c.amount);
        const int32_t key = newestGift(owner);
        ASSERT_NE(key, 0);
        const Holdings otherBefore = holdings(other.id);
        // The stranger tries first, while the present still waits. After the owner has taken it, a
        // refusal would say nothing about ownership.
        EXPECT_EQ(take(other, key), 2);
        EXPECT_EQ(holdings(other.id), otherBefore);
        const Holdings before = holdings(owner.id);
        EXPECT_EQ(take(owner, key), 1);
        const Holdings after = holdings(owner.id);
        EXPECT_EQ(after.money - before.money, c.gain.money);
        EXPECT_EQ(after.gold - before.gold, c.gain.gold);
        EXPECT_EQ(after.hearts - before.hearts, c.gain.hearts);
        // The effect and its ledger row go together: one taking adds exactly one row, and the
        // repeated taking below must add none.
        EXPECT_EQ(after.ledgerRows, before.ledgerRows + 1);
        EXPECT_EQ(take(owner, key), 2);
        EXPECT_EQ(holdings(owner.id), after);
    }
    EXPECT_TRUE(giftList(owner).gifts.empty());
    // A badge present is not taken with 1017, and an unknown item is refused.
    Player& buyer = addPlayer({1000000, 50, 30}, true);
    ASSERT_EQ(buy(buyer, owner.id, 7005), 1);
    EXPECT_EQ(take(owner, newestGift(owner)), 2);
    addItemGift(owner.id, 8003, 5);
    const Holdings before = holdings(owner.id);
    EXPECT_EQ(take(owner, newestGift(owner)), 2);
    EXPECT_EQ(holdings(owner.id), before);
    // Both refused presents, the badge and the unknown item, are still waiting; a refusal does not
    // use a present up.
    EXPECT_EQ(giftList(owner).gifts.size(), 2u);
}

TEST_F(ItemsServerTest, ABadgeInUseBlocksItsKindUntilItsTimeRunsOut) {
    Player& giver = addPlayer({1000000, 100, 30}, true);
    Player& owner = addPlayer({}, true);
    ASSERT_EQ(buy(giver, owner.id, 7006), 1);
    // The key is read before the second purchase, because newestGift() would return the later
    // badge afterwards.
    const int32_t first = newestGift(owner);
    ASSERT_EQ(buy(giver, owner.id, 7002), 1);
    const int32_t second = newestGift(owner);
    EXPECT_EQ(use(owner, first), 1);
    EXPECT_EQ(use(owner, first), 2);  // used once
    // The other win-bonus badge waits while the first is in use.
    EXPECT_EQ(use(owner, second), 2);
    // The used badge has left the presents and the refused one has stayed, which is what lets it
    // be used further down.
    EXPECT_EQ(giftList(owner).gifts.size(), 1u);

    // The giver asks here, so this also shows that a player can read the badges of someone else.
    _tagRetBadgeList list = badgeList(giver, owner.id);
    EXPECT_EQ(list.m_tBadge[0].m_nBadgeID, 7006);
    EXPECT_EQ(int64_t{list.m_tBadge[0].m_llGiverID}, giver.id);  // a copy: packed
    EXPECT_EQ(list.m_tBadge[0].m_nState, BADGE_STATE_IN_USE);
    EXPECT_EQ(list.m_tBadge[0].m_nRemainTime, 60);
    // A key of 0 marks an unused slot, so the list ends here.
    EXPECT_EQ(list.m_tBadge[1].m_nKey, 0);

    // Minutes round up; at the end the badge is expired with no time left.
    const struct {
        // Seconds since the badge was put into use. With 60 minutes in all, 30 s leaves 59.5
        // minutes, shown as 60; 59 min 59 s leaves one second, shown as 1; at 3600 s the badge is
        // expired.
        int64_t at;
        int32_t state;
        int32_t remain;
    } times[] = {{30, 1, 60}, {59 * 60, 1, 1}, {59 * 60 + 59, 1, 1}, {60 * 60, 2, 0}, {90 * 60, 2, 0}};
    const int64_t start = now();
    for (const auto& t : times) {
        SCOPED_TRACE(t.at);
        // advance() moves the clock by a step, so the time already passed is subtracted from the
        // target. The rows must therefore stay in rising order.
        advance(start + t.at - now());
        list = badgeList(owner, owner.id);
        EXPECT_EQ(list.m_tBadge[0].m_nState, t.state);
        EXPECT_EQ(list.m_tBadge[0].m_nRemainTime, t.remain);
    }
    // The same present that was refused earlier is accepted now, since the expired badge no longer
    // holds the kind.
    EXPECT_EQ(use(owner, second), 1);
    list = badgeList(owner, owner.id);
    EXPECT_EQ(list.m_tBadge[0].m_nBadgeID, 7002);  // in use first
    EXPECT_EQ(list.m_tBadge[0].m_nState, BADGE_STATE_IN_USE);
    EXPECT_EQ(list.m_tBadge[1].m_nBadgeID, 7006);
    EXPECT_EQ(list.m_tBadge[1].m_nState, BADGE_STATE_EXPIRED);
    EXPECT_EQ(list.m_tBadge[2].m_nKey, 0);
    // The gift list carries the same badges after its presents.
    const GiftList gifts = giftList(owner);
    EXPECT_EQ(gifts.gifts.size(), 0u);
    EXPECT_EQ(gifts.badges.m_tBadge[0].m_nBadgeID, 7002);
    EXPECT_EQ(gifts.badges.m_tBadge[1].m_nBadgeID, 7006);
}

// One owner goes through all the effects in turn, so badges left in use by an earlier step still
// matter later. The clock is moved on wherever a running badge would block the next one.
TEST_F(ItemsServerTest, UsingABadgeAppliesItsEffect) {
    Player& giver = addPlayer({2000000000, 1000, 30}, true);
    Player& owner = addPlayer({90000, 0, 30}, true);
    Player& fan = addPlayer({}, true);
    // Buys the badge and uses the newest present, which is the one just bought. The purchase has
    // its own check, so the returned code speaks for the use alone.
    auto useNew = [&](int32_t badgeId) {
        EXPECT_EQ(buy(giver, owner.id, badgeId), 1);
        return use(owner, newestGift(owner));
    };
    // Gold badges: expired at once, so a second of the kind is not blocked.
    const struct {
        int32_t badgeId;
        int64_t gold;
        int64_t hearts;
    } grants[] = {{7009, 100, 0}, {7010, 50, 0}, {7011, 30, 0}, {7012, 10, 0}, {7101, 0, 10}};
    for (const auto& g : grants) {
        SCOPED_TRACE(g.badgeId);
        const Holdings before = holdings(owner.id);
        EXPECT_EQ(useNew(g.badgeId), 1);
        const Holdings after = holdings(owner.id);
        EXPECT_EQ(after.gold - before.gold, g.gold);
        EXPECT_EQ(after.hearts - before.hearts, g.hearts);  // past the regeneration cap of 30
    }
    EXPECT_EQ(holdings(owner.id).hearts, 40);
    // A second hearts badge waits for the first.
    EXPECT_EQ(buy(giver, owner.id, 7107), 1);
    EXPECT_EQ(use(owner, newestGift(owner)), 2);

    // A like badge is a like from the giver; the doubled-likes badge makes each like count twice.
    EXPECT_EQ(likesOf(owner.id), 0);
    EXPECT_EQ(useNew(7109), 1);
    EXPECT_EQ(likesOf(owner.id), 1);
    EXPECT_EQ(scalar("SELECT liker_id FROM likes WHERE target_id = ?1", owner.id), giver.id);
    advance(11 * 60);  // the like badge's 10 minutes are over
    EXPECT_EQ(useNew(7005), 1);
    std::optional<harness::Bytes> liked =
        social(fan, FN_CS_REQ_LIKE, harness::Body().i64(fan.id).i64(owner.id), FN_SC_ACK_LIKE);
    ASSERT_TRUE(liked);
    // One like came from the like badge and the fan's single like counts two, 1 + 2 = 3.
    EXPECT_EQ(likesOf(owner.id), 3);

    // The free-charge badges add their share to each free charge.
    auto charged = [&] {
        // The money is emptied first, so after the charge the balance equals the charged amount.
        // That amount is the 64-bit number at byte 8 of the answer.
        setMoney(owner.id, 0);
        std::optional<harness::Bytes> answer =
            social(owner, FN_CS_REQ_FREE_CHARGE, OwnIdBody(owner.id), FN_SC_ACK_FREE_CHARGE);
        EXPECT_TRUE(answer);
        return answer ? harness::I64At(*answer, 8) : 0;
    };
    // The plain charge is 100 000. This badge adds half of it for 150 000, and 7008 adds three
    // tenths for 130 000. After 61 minutes each has run out, so the last charge is the plain one
    // again.
    EXPECT_EQ(useNew(7004), 1);
    EXPECT_EQ(charged(), 150000);
    EXPECT_EQ(holdings(owner.id).money, 150000);
    advance(61 * 60);
    EXPECT_EQ(useNew(7008), 1);
    EXPECT_EQ(charged(), 130000);
    advance(61 * 60);
    EXPECT_EQ(charged(), 100000);
    // Win-bonus and experience badges are recorded in use with their time.
    EXPECT_EQ(useNew(7001), 1);
    const _tagRetBadgeList list = badgeList(owner, owner.id);
    // Slot 0 holds it although earlier badges are still listed, because badges in use come before
    // expired ones.
    EXPECT_EQ(list.m_tBadge[0].m_nBadgeID, 7001);
    EXPECT_EQ(list.m_tBadge[0].m_nRemainTime, 60);
}

TEST_F(ItemsServerTest, ListBodiesHaveTheirSizesAndTheGiftListItsCap) {
    Player& owner = addPlayer({}, true);
    Player& visitor = addPlayer({}, true);
    // Even with no presents the body carries the count and the whole badge block, so its size is
    // never just 4.
    GiftList list = giftList(owner);
    EXPECT_EQ(list.bodySize, 4 + sizeof(_tagRetBadgeList));
    EXPECT_TRUE(list.gifts.empty());
    EXPECT_EQ(badgeList(visitor, owner.id).m_tBadge[0].m_nKey, 0);
    EXPECT_EQ(badgeList(visitor, owner.id + 1000).m_tBadge[0].m_nKey, 0);  // nobody: an empty list

    // The amount numbers the presents in the order they were written. With five more than the cap,
    // amounts 0 to 4 are the ones left out and the newest has GIFT_LIST_MAX + 4.
    for (int i = 0; i < GIFT_LIST_MAX + 5; ++i) addItemGift(owner.id, GIFT_ITEM_MONEY, i);
    list = giftList(owner);
    ASSERT_EQ(list.gifts.size(), size_t(GIFT_LIST_MAX));
    EXPECT_EQ(list.bodySize, 4 + GIFT_LIST_MAX * sizeof(_tagGiftInfo) + sizeof(_tagRetBadgeList));
    EXPECT_EQ(list.gifts.front().m_nAmount, GIFT_LIST_MAX + 4);  // newest first
    EXPECT_GT(list.gifts.front().m_nKey, list.gifts.back().m_nKey);
    // The date is the server's (Korea time): epoch 0 is 1970-01-01 09:00.
    const _tagGiftInfo& gift = list.gifts.front();
    // The five fields are year, month, day, hour and minute.
    EXPECT_EQ(std::vector<int32_t>(gift.m_nDate, gift.m_nDate + 5), (std::vector<int32_t>{1970, 1, 1, 9, 0}));
    // "출석 보상" in EUC-KR.
    EXPECT_EQ(std::string(gift.m_szText), "\xC3\xE2\xBC\xAE \xBA\xB8\xBB\xF3");
}

// Sets are given directly in the database and then read over the game connection, while the clock
// is moved through the seven days of the longer one.
TEST_F(ItemsServerTest, EmoticonSetsAreListedUntilTheirDaysRunOut) {
    Player& player = addPlayer();
    auto listed = [&] {
        std::optional<harness::Bytes> answer =
            game(player, FN_CG_REQ_EMOTICON_LIST, OwnIdBody(player.id), FN_GC_ACK_EMOTICON_LIST);
        EXPECT_TRUE(answer);
        std::vector<std::pair<int32_t, int32_t>> sets;
        if (!answer) return sets;
        const int32_t count = harness::I32At(*answer, 0);
        // Each entry is 8 bytes, the set id and then the days left. max() keeps a negative count
        // from becoming a huge size in the cast.
        EXPECT_EQ(answer->size(), 4 + 8 * size_t(std::max(count, 0)));
        for (int32_t i = 0; i < count; ++i)
            sets.emplace_back(harness::I32At(*answer, 4 + 8 * size_t(i)), harness::I32At(*answer, 8 + 8 * size_t(i)));
        return sets;
    };
    using Sets = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(listed(), Sets{});
    // The last two calls, with player set id 0 and set 3006, must be refused. The negation turns
    // those refusals into success, so the whole transaction is true only if all four calls behave.
    ASSERT_TRUE(server().accounts().transact([&](devserver::SqliteDatabase& db) {
        return devserver::GiveEmoticonSet(db, player.id, 3002, 7, now()) &&
               devserver::GiveEmoticonSet(db, player.id, 3005, 1, now()) &&
               !devserver::GiveEmoticonSet(db, player.id, 0, 7, now()) &&
               !devserver::GiveEmoticonSet(db, player.id, 3006, 7, now());
    }));
    EXPECT_EQ(listed(), (Sets{{3002, 7}, {3005, 1}}));
    advance(12 * 3600);  // days round up
    // After half a day 6.5 days are left of one set, shown as 7, and half a day of the other,
    // shown as 1. At a full day the second is gone and the first shows 6.
    EXPECT_EQ(listed(), (Sets{{3002, 7}, {3005, 1}}));
    advance(12 * 3600);
    EXPECT_EQ(listed(), (Sets{{3002, 6}}));
    advance(6 * 24 * 3600);
    EXPECT_EQ(listed(), Sets{});
    // Another player's id is not answered for: the next answer is the player's own.
    Player& other = addPlayer();
    ASSERT_TRUE(server().accounts().transact(
        [&](devserver::SqliteDatabase& db) { return devserver::GiveEmoticonSet(db, other.id, 3001, 7, now()); }));
    // The other player owns a set and this one has none. If the server answered this request,
    // listed() would read that answer first and find set 3001 instead of an empty list.
    ASSERT_TRUE(player.game->send(FN_CG_REQ_EMOTICON_LIST, OwnIdBody(other.id)));
    EXPECT_EQ(listed(), Sets{});
}

}  // namespace servertest
