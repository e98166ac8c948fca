// The kept items script (tests/desktop/scripts/items.txt) in the desktop program's window under
// Xvfb against a development server in this process: the demo account owns an emoticon set, has
// a badge in use and presents of several kinds waiting; a richer neighbour heads the ranking.
// The badge shop, the bag, the badge tab and the gift box are photographed into screenshots/.
#include <gtest/gtest.h>

#include <ctime>

#include "DesktopScriptFixture.h"
#include "server/ItemStore.h"
#include "server/SqliteStatement.h"

namespace desktoptest {
namespace {

// The newest waiting present of `owner`.
int32_t NewestGift(devserver::SqliteDatabase& db, int64_t owner) {
    devserver::SqliteStatement select(db, "SELECT MAX(gift_key) FROM gift WHERE owner_id = ?1 AND taken_at IS NULL");
    return select.bind(1, owner).step() ? static_cast<int32_t>(select.columnInt(0)) : 0;
}

class DesktopItemsTest : public DesktopScriptTest {};

TEST_F(DesktopItemsTest, TheScriptPhotographsTheBadgeShopBagBadgesAndGiftBox) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    const int64_t demo = server().demoAccount().userId;
    int64_t neighbour = 0;
    ASSERT_EQ(server().accounts().addAccount({"neighbour@moonpine.local", "pw-other-1", "이웃사촌", 0}, &neighbour),
              devserver::AddAccountResult::Added);
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    ASSERT_TRUE(server().accounts().transact([&](devserver::SqliteDatabase& db) {
        devserver::SqliteStatement rich(db, "UPDATE account SET money = 90000000000, gold = 500 WHERE user_id = ?1");
        if (!rich.bind(1, neighbour).run()) return false;
        // A badge in use, two badge presents and a gold present waiting.
        if (devserver::BuyBadge(db, neighbour, demo, 7002, now).result != 1) return false;
        if (devserver::UseBadgeGift(db, demo, NewestGift(db, demo), now).result != 1) return false;
        for (int32_t badge : {7101, 7009})
            if (devserver::BuyBadge(db, neighbour, demo, badge, now).result != 1) return false;
        devserver::SqliteStatement gold(db,
                                        "INSERT INTO gift(owner_id, kind, item_id, amount, sender_id, text, sent_at) "
                                        "VALUES (?1, 1, 8002, 3, 0, '룰렛 당첨', ?2)");
        return gold.bind(1, demo).bind(2, now).run() && devserver::GiveEmoticonSet(db, demo, 3003, 7, now);
    }));
    const ProgramResult run = runKeptScript("items.txt", 240);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    expectPicturesDrawn(run, {"items-badgeshop.png", "items-bag.png", "items-badges.png", "items-giftbox.png"});
}

}  // namespace
}  // namespace desktoptest
