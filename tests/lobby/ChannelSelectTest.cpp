// The channel choice: which channels open for which money, in both variants, the lock's entry
// popup, and the deal rates of 20034.
#include "lobby/ChannelSelect.h"

#include "app/ChannelTables.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {

namespace {

class ChannelSelect : public LobbyTest {};

std::string OpenChannels(const CPopupChannelSelect& popup) {
    std::string open;
    for (int i = 0; i < CHANNEL_COUNT; ++i)
        if (!popup.isLocked(i)) open += std::to_string(i);
    return open;
}

}  // namespace

TEST_F(ChannelSelect, TheOwnChoiceOpensTheChannelsThatAdmitTheMoney) {
    struct Case {
        long long money;
        const char* open;
    };
    const Case cases[] = {
        {0, "0"},        {299999, "0"},    {300000, "01"},         {2999999, "012"},
        {3000000, "02"}, {1000000, "012"}, {10000000000, "04567"}, {9999999999, "0456"},
    };
    CMainMenu* menu = enterLobby();
    ASSERT_NE(menu, nullptr);
    for (const Case& c : cases) {
        menu->channelPopup()->openPopup(c.money);
        EXPECT_EQ(OpenChannels(*menu->channelPopup()), c.open) << c.money;
        EXPECT_EQ(menu->channelPopup()->mode(), 0);
    }
}

TEST_F(ChannelSelect, TheInvitationVariantOpensOnlyWhatAdmitsBothPlayers) {
    struct Case {
        long long own, other;
        const char* open;
    };
    const Case cases[] = {
        {300000, 3000000, "0"},  // channel 1 admits one of them only
        {500000, 2000000, "01"},
        {10000000000, 300000000, "045"},
    };
    CMainMenu* menu = enterLobby();
    for (const Case& c : cases) {
        menu->channelPopup()->openPopup(c.own, c.other, "상대", 0);
        EXPECT_EQ(OpenChannels(*menu->channelPopup()), c.open) << c.own << " / " << c.other;
        EXPECT_EQ(menu->channelPopup()->mode(), 1);
    }
    EXPECT_NE(harness::findLabel("상대님과 플레이 할 판돈을 선택해주세요"), nullptr);
}

TEST_F(ChannelSelect, ALockExplainsTheEntryAndAChannelButtonJoins) {
    CMainMenu* menu = enterLobby();
    g_STR_MyInfo.m_llMoney = 3000000;
    menu->openChannelSelect();
    step(2);
    ASSERT_TRUE(harness::pressButton("btn_betting01_lock.pvr.ccz"));
    step(2);
    EXPECT_NE(harness::findSprite("popup_ttl_09.pvr.ccz"), nullptr);
    removeRootPopups();
    menu->channelPopup()->setTouchEnabled(true);
    const size_t joins = bodiesOf(game, FN_CG_REQ_JOIN_CHANNEL).size();
    ASSERT_TRUE(harness::pressButton("btn_betting02_off.pvr.ccz"));
    ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_JOIN_CHANNEL, joins + 1));
    EXPECT_EQ(harness::I32At(bodiesOf(game, FN_CG_REQ_JOIN_CHANNEL).back(), 0), 4);
    EXPECT_FALSE(menu->channelPopup()->isVisible());
    EXPECT_EQ(menu->currentChannel(), -1);  // only the answer changes the channel
}

}  // namespace lobbytest
