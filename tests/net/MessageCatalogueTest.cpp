/*
 * Checks the message table from two sides. One test walks the whole table and holds ids and names
 * to be unique, ids to lie in the range of their route, and the entries per route to add up. The
 * other compares chosen constants with literal ids and with the names the lookup returns, so a
 * renumbered constant shows up even when the table stays consistent with itself.
 */
#include "net/MessageCatalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

TEST(MessageCatalogue, HoldsEveryIdOnceWithItsRoute) {
    std::map<MessageRoute, int> perRoute;
    std::set<int32_t> ids;
    std::set<std::string> names;
    for (const MessageCatalogueEntry& e : kMessageCatalogue) {
        // insert() reports false in its second field when the value was already there, which is
        // how a duplicate is caught.
        EXPECT_TRUE(ids.insert(e.id).second) << "id twice: " << e.id;
        EXPECT_TRUE(names.insert(e.name).second) << "name twice: " << e.name;
        ++perRoute[e.route];
        // The ranges of the two servers never overlap.
        switch (e.route) {
            case MessageRoute::ClientToGame:
                EXPECT_TRUE((e.id >= 10001 && e.id <= 10041) || e.id == 15000) << e.name;
                break;
            case MessageRoute::GameToClient: EXPECT_TRUE(e.id >= 20001 && e.id <= 20041) << e.name; break;
            case MessageRoute::ClientToSocial: EXPECT_TRUE(e.id >= 1001 && e.id <= 1071) << e.name; break;
            case MessageRoute::SocialToClient: EXPECT_TRUE(e.id >= 2001 && e.id <= 2071) << e.name; break;
        }
    }
    // These totals are exact, so adding or removing a message means changing the number for its
    // route here as well.
    EXPECT_EQ(perRoute[MessageRoute::ClientToGame], 34 + 1);  // with the heartbeat
    EXPECT_EQ(perRoute[MessageRoute::GameToClient], 31);
    EXPECT_EQ(perRoute[MessageRoute::ClientToSocial], 49);
    EXPECT_EQ(perRoute[MessageRoute::SocialToClient], 40);
}

TEST(MessageCatalogue, NamesMatchTheirIds) {
    struct {
        int32_t constant;
        int32_t id;
        const char* name;
    } const cases[] = {
        {FN_CG_REQ_LOGIN, 10001, "FN_CG_REQ_LOGIN"},
        {FN_GC_ACK_LOGIN, 20001, "FN_GC_ACK_LOGIN"},
        {FN_CG_REQ_USER_CARD_SELECT, 10007, "FN_CG_REQ_USER_CARD_SELECT"},
        {FN_GC_BROADCAST_USER_SELECT_PUSH, 20014, "FN_GC_BROADCAST_USER_SELECT_PUSH"},
        {FN_CG_REQ_USER_DATA, 10023, "FN_CG_REQ_USER_DATA"},
        {FN_GC_ACK_USER_DATA, 20023, "FN_GC_ACK_USER_DATA"},
        {FN_CG_REQ_ROULETTE_TICKET_COUNT, 10041, "FN_CG_REQ_ROULETTE_TICKET_COUNT"},
        {FN_CG_HEARTBEAT, 15000, "FN_CG_HEARTBEAT"},
        {FN_CS_REQ_VISIT_USER, 1001, "FN_CS_REQ_VISIT_USER"},
        {FN_CG_REQ_NOTI, 1038, "FN_CG_REQ_NOTI"},
        {FN_GC_ACK_NOTI, 2038, "FN_GC_ACK_NOTI"},
        {FN_CG_REQ_JOIN, 1060, "FN_CG_REQ_JOIN"},
        {FN_GC_ACK_JOIN, 2060, "FN_GC_ACK_JOIN"},
        {FN_SC_ACK_GEN_HEART, 2002, "FN_SC_ACK_GEN_HEART"},
        {FN_SC_ACK_SEND_GIFT, 2008, "FN_SC_ACK_SEND_GIFT"},
        {FN_SC_ACK_LOAD_OPTION, 2032, "FN_SC_ACK_LOAD_OPTION"},
        {FN_SC_ACK_REFRESH, 2047, "FN_SC_ACK_REFRESH"},
        {FN_SC_ACK_JOIN_EVENT, 2066, "FN_SC_ACK_JOIN_EVENT"},
        {FN_CS_REQ_CHECK_ATTEND, 1071, "FN_CS_REQ_CHECK_ATTEND"},
        {FN_SC_ACK_CHECK_ATTEND, 2071, "FN_SC_ACK_CHECK_ATTEND"},
    };
    // The prefix does not tell the route: FN_CG_REQ_NOTI is 1038, which the range check above
    // accepts only for ClientToSocial.
    for (const auto& c : cases) {
        EXPECT_EQ(c.constant, c.id) << c.name;
        EXPECT_STREQ(MessageName(c.id), c.name);
    }
    // 10005 lies inside the client-to-game range but has no entry, so an id in range is not
    // necessarily a known one.
    EXPECT_STREQ(MessageName(10005), "unknown");
    EXPECT_EQ(FindMessage(0), nullptr);
    static_assert(FindMessage(20023)->id == 20023, "usable at compile time");
}
