// Every message id of the catalogue, with every kind of broken body, delivered through the
// received-message queue and the frame step to each screen the client can show. The client
// must not crash (nor trip a sanitizer), and each screen must still run afterwards.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/robustness/HostileBodies.h"
#include "tests/robustness/HostileServerFixture.h"

namespace robustnesstest {
namespace {

struct ScreenCase {
    const char* name;
    ENUM_CLIENT_GAME_MODE mode;  // GAME_MODE_NONE: the first screen of the start-up (the logo)
    std::function<bool(CParentLayer*)> isExpected;
};

template <class Screen>
std::function<bool(CParentLayer*)> is() {
    return [](CParentLayer* layer) { return dynamic_cast<Screen*>(layer) != nullptr; };
}

const std::vector<ScreenCase>& screens() {
    static const std::vector<ScreenCase> table = {
        {"logo", GAME_MODE_NONE, is<CLogo>()},
        {"log-in", GAME_MODE_LOGIN, is<CLogin>()},
        {"lobby loading", GAME_MODE_LOADING_LOBBY, is<CLoading>()},
        {"quick-join loading", GAME_MODE_LOADING_QUICK_JOIN, is<CLoading>()},
        {"invitation loading", GAME_MODE_LOADING_INVITE, is<CLoading>()},
        {"accepted-invitation loading", GAME_MODE_LOADING_INVITE_ACCEPT, is<CLoading>()},
        {"lobby (stand-in)", GAME_MODE_LOBBY, is<CPlaceholderScreen>()},
        {"lobby without money (stand-in)", GAME_MODE_LOBBY_NO_MONEY, is<CPlaceholderScreen>()},
        {"table (stand-in)", GAME_MODE_TABLE, is<CPlaceholderScreen>()},
        {"invitation table (stand-in)", GAME_MODE_TABLE_INVITE_WAIT, is<CPlaceholderScreen>()},
    };
    return table;
}

class ScreenDispatchTest : public HostileServerTest {
protected:
    // Makes `screen` current (again, when a message moved the client elsewhere).
    CParentLayer* enter(const ScreenCase& screen) {
        removeRootPopups();
        if (screen.mode == GAME_MODE_NONE) {
            EXPECT_TRUE(g_MainScene.init());
        } else {
            g_MainScene.ChangeGameMode(screen.mode);
            pumpFrame();
        }
        return g_MainScene.GetCurLayer();
    }
    bool stillOn(CParentLayer* entered) const {
        return g_MainScene.GetCurLayer() == entered && entered->GetChangeGameMode() == GAME_MODE_NONE;
    }
};

TEST_F(ScreenDispatchTest, EveryMessageWithBrokenBodiesOnEveryScreen) {
    CDrand48 random(20261223);
    for (const ScreenCase& screen : screens()) {
        SCOPED_TRACE(screen.name);
        CParentLayer* current = enter(screen);
        ASSERT_TRUE(screen.isExpected(current)) << "the client did not show the " << screen.name << " screen";
        int reentries = 0;
        for (const MessageCatalogueEntry& entry : kMessageCatalogue) {
            for (const HostileBody& hostile : HostileBodiesFor(entry.id, random)) {
                if (!stillOn(current)) {
                    current = enter(screen);
                    ++reentries;
                    ASSERT_TRUE(screen.isExpected(current));
                }
                SCOPED_TRACE(std::string(entry.name) + ": " + hostile.what);
                receive(entry.id, hostile.body);
                pumpFrame();
                ASSERT_EQ(g_NetworkPacket_Queue.Size(), 0u);
            }
            // Timers and actions move on between messages too.
            step();
        }
        EXPECT_TRUE(screenStillSteps()) << "after " << reentries << " re-entries";
    }
}

TEST_F(ScreenDispatchTest, ProcessWideHandlersStillWorkAfterTheFlood) {
    // A flood of refused bodies leaves nothing behind that spoils the next sound message:
    // the heart answer still reaches the heart counter, the user data the user record.
    CDrand48 random(7);
    for (int32_t id : {FN_SC_ACK_GEN_HEART, FN_GC_ACK_USER_DATA, FN_SC_ACK_LOAD_OPTION, FN_SC_ACK_JOIN_EVENT}) {
        for (const HostileBody& hostile : HostileBodiesFor(id, random)) {
            receive(id, hostile.body);
            pumpFrame();
        }
    }
    log.clear();
    receive(FN_SC_ACK_GEN_HEART, harness::Body().i32(1).i32(7));
    harness::Body userData;
    userData.i64(4242).i64(123456).i32(77).zeros(20).i32(9).zeros(4).i32(2).zeros(16);
    ASSERT_EQ(userData.size(), 68u);
    receive(FN_GC_ACK_USER_DATA, userData);
    pumpFrame();
    pumpFrame();
    EXPECT_NE(std::find(log.begin(), log.end(), "heart:RecvGenHeartTimer 1 7"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "heart:setHeart 9"), log.end());
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, 123456);
    EXPECT_EQ(g_STR_MyInfo.m_iUserCash, 77);
    EXPECT_EQ(g_STR_MyInfo.m_nFreeChargeCount, 2);
}

}  // namespace
}  // namespace robustnesstest
