// The attendance board: stamps of the days attended, today's stamp a second later, the money
// texts and pictures, two rewards kept inside their slot, and no board when today was
// recorded already.
#include "net/MessageCatalogue.h"
#include "tests/economy/EconomyScreenFixture.h"

namespace economytest {

namespace {

// Adds just the message builder; entering the lobby, delivering messages and looking for toasts
// come from the base fixture.
class AttendanceTest : public EconomyScreenTest {
protected:
    // 2071 with `days` and ten rewards: money 15 000 on slot 0, hearts 5 and gold 2 on slot 1,
    // hearts 3 elsewhere.
    static harness::Bytes Board(int32_t days) {
        // The body is a header of two int32, the day count and the number of rewards, followed by
        // five int32 per slot: a zero, two kinds, then their two amounts. A kind of 0 leaves that
        // half of the slot empty. Ten slots make 8 + 10 * 20 = 208 bytes, and the rows written
        // here must match the ten announced in the header.
        harness::Body body;
        body.i32(days).i32(10);
        body.i32(0).i32(kPrizeMoney).i32(0).i32(15000).i32(0);
        body.i32(0).i32(kPrizeHearts).i32(kPrizeGold).i32(5).i32(2);
        for (int slot = 2; slot < 10; ++slot) body.i32(0).i32(kPrizeHearts).i32(0).i32(3).i32(0);
        return body;
    }
};

}  // namespace

TEST_F(AttendanceTest, StampsShowTheDaysAttendedAndTodaysComesASecondLater) {
    // Slots count from zero, so the number of days attended is also the index of today's slot.
    // With 4 days, slots 0 to 3 are stamped and slot 4 is today's; 9 reaches the last slot.
    const struct {
        int32_t days;
        int stampsBefore;
        int today;
    } cases[] = {{0, 0, 0}, {4, 4, 4}, {9, 9, 9}};
    CMainMenu* menu = enterLobby();
    ASSERT_NE(menu, nullptr);
    CPresence* board = menu->attendanceBoard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        // One menu and one board serve all the cases, so popups of the previous round are cleared
        // before the next message arrives.
        removeRootPopups();
        deliver(social, FN_SC_ACK_CHECK_ATTEND, Board(c.days));
        ASSERT_TRUE(board->isVisible());
        EXPECT_FALSE(menu->isScreenTouchable());
        int shown = 0;
        // The total is counted over the whole board, so a stamp in a wrong place raises it too.
        // The check after it makes sure that today's slot is not among those counted.
        for (int slot = 0; slot < kAttendanceSlots; ++slot) shown += board->stampShown(slot) ? 1 : 0;
        EXPECT_EQ(shown, c.stampsBefore);
        EXPECT_FALSE(board->stampShown(c.today));
        // The extra 0.2 seconds carry the frames clearly past the one-second delay.
        stepSeconds(1.2);
        EXPECT_TRUE(board->stampShown(c.today));
        EXPECT_TRUE(toastShown(CPresence::TOAST));
        // The amount is in units of 만, so 15000 is 1억 plus 5000만. Slot 0 has one text because its
        // second kind is 0; slot 1 keeps the order of the message.
        EXPECT_EQ(board->slotTexts(0), (std::vector<std::string>{"1억 5000만냥"}));
        EXPECT_EQ(board->slotTexts(1), (std::vector<std::string>{"하트 5개", "황금 2개"}));
        // Closing the board here also matters for the next case: a board left open would satisfy
        // its visibility check without the new message.
        ASSERT_TRUE(harness::pressButton("popup_btn_confirm_off.pvr.ccz", board));
        EXPECT_FALSE(board->isVisible());
        EXPECT_TRUE(menu->isScreenTouchable());
    }
    // Already recorded today: no board, the lobby takes touches again.
    menu->setTouchEnabled(false);
    // 1000 stands in the day field where a count from 0 to 9 would be. Touch was switched off just
    // before, so the true expected below has to come from handling this message.
    deliver(social, FN_SC_ACK_CHECK_ATTEND, Board(1000));
    EXPECT_FALSE(board->isVisible());
    EXPECT_TRUE(menu->isScreenTouchable());
    // A body too short for its list shows nothing either.
    deliver(social, FN_SC_ACK_CHECK_ATTEND, harness::Body().i32(3).i32(10).i32(0));
    // The header announced ten rewards but a single int32 followed, where fifty are due.
    EXPECT_FALSE(board->isVisible());
}

// Boxes that share more than an edge.
bool Overlap(const mp::Rect& a, const mp::Rect& b) {
    // The comparisons are strict, so boxes that merely touch do not count: 0 to 10 and 10 to 20
    // give 10 < 10, which is false.
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

TEST_F(AttendanceTest, TwoRewardsStayInsideTheirSlotAndTheBoard) {
    CMainMenu* menu = enterLobby();
    ASSERT_NE(menu, nullptr);
    CPresence* board = menu->attendanceBoard();
    // Every slot with two rewards, the widest texts and tallest pictures among them.
    harness::Body body;
    body.i32(0).i32(kAttendanceSlots);
    // The three pairs rotate through the slots, so money, gold and hearts each appear once as the
    // first and once as the second reward.
    const int32_t kinds[3][2] = {{kPrizeMoney, kPrizeHearts}, {kPrizeGold, kPrizeMoney}, {kPrizeHearts, kPrizeGold}};
    for (int slot = 0; slot < kAttendanceSlots; ++slot) {
        const int32_t* pair = kinds[slot % 3];
        // The amounts follow both kinds and depend on them. Money above 10000 needs both 억 and 만
        // in its text, which makes it long.
        body.i32(0).i32(pair[0]).i32(pair[1]).i32(pair[0] == kPrizeMoney ? 15000 : 5);
        body.i32(pair[1] == kPrizeMoney ? 10500 : 5);
    }
    deliver(social, FN_SC_ACK_CHECK_ATTEND, body);
    ASSERT_TRUE(board->isVisible());
    const mp::Rect inside = harness::worldBox(board->boardPicture());
    struct Drawn {
        int slot;
        int reward;  // 0 the first, 1 the second
        mp::Rect box;
    };
    std::vector<Drawn> drawn;
    for (int slot = 0; slot < kAttendanceSlots; ++slot) {
        // Stops the test here when a slot is incomplete, because the numbering of rewards below
        // relies on two per slot.
        ASSERT_EQ(board->slotTexts(slot).size(), 2u) << slot;
        const auto& children = board->slotNode(slot)->getChildren();
        ASSERT_EQ(children.size(), 4u) << "a picture and a text for each reward";
        // Children 0 and 1 belong to the first reward and 2 and 3 to the second, so i / 2 gives
        // the reward. This holds while a reward's picture and text are added next to each other.
        for (size_t i = 0; i < children.size(); ++i)
            drawn.push_back({slot, static_cast<int>(i / 2), harness::worldBox(children[i].get())});
    }
    for (const Drawn& d : drawn) {
        EXPECT_TRUE(d.box.minX() >= inside.minX() && d.box.maxX() <= inside.maxX() && d.box.minY() >= inside.minY() &&
                    d.box.maxY() <= inside.maxY())
            << "slot " << d.slot << " reward " << d.reward << " leaves the board " << d.box.minX() << ","
            << d.box.minY() << " " << d.box.maxX() << "," << d.box.maxY() << " board " << inside.minX() << ","
            << inside.minY() << " " << inside.maxX() << "," << inside.maxY();
        // Boxes are compared across slots and between the two rewards of a slot. A box is not
        // compared with itself or with its partner, since a text may lie over its own picture.
        for (const Drawn& other : drawn) {
            if (&other == &d || (other.slot == d.slot && other.reward == d.reward)) continue;
            EXPECT_FALSE(Overlap(d.box, other.box))
                << "slot " << d.slot << " reward " << d.reward << " over slot " << other.slot << " reward "
                << other.reward << " " << d.box.minX() << "," << d.box.minY() << " " << d.box.maxX() << ","
                << d.box.maxY() << " / " << other.box.minX() << "," << other.box.minY() << " " << other.box.maxX()
                << "," << other.box.maxY();
        }
    }
}

TEST_F(AttendanceTest, MoneyRewardsReadInTheirUnitsWithTheirPictures) {
    enterLobby();  // the fixture expects the lobby\'s social connection
    const struct {
        int32_t count;
        const char* text;
        const char* picture;
    } cases[] = {
        {15000, "1억 5000만냥", "money4.pvr.ccz"}, {10000, "1억냥", "money4.pvr.ccz"},
        {500, "500만냥", "money5.pvr.ccz"},        {300, "300만냥", "money3.pvr.ccz"},
        {101, "101만냥", "money2.pvr.ccz"},        {100, "100만냥", "money1.pvr.ccz"},
        {501, "501만냥", "money4.pvr.ccz"},
    };
    // The picture does not simply grow with the amount: exactly 500 gives money5, while 501 and
    // 10000 both give money4. The rows on either side of 100 and 500 pin those borders.
    for (const auto& c : cases) {
        EXPECT_EQ(AttendMoneyText(c.count), c.text);
        // Compares characters; a plain equality on two C strings would compare their addresses.
        EXPECT_STREQ(AttendMoneyPicture(c.count), c.picture) << c.count;
    }
}

}  // namespace economytest
