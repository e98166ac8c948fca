// The channel choice: which channels open for which money, in both variants, the lock's entry
// popup, and the deal rates of 20034.
#include "lobby/ChannelSelect.h"

#include "app/ChannelTables.h"
#include "engine/base/StringFormat.h"
#include "net/Packet.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {

namespace {

class ChannelSelect : public LobbyTest {};

// Joins the indices of the unlocked channels in ascending order, so "012" means 0, 1 and 2 are
// open and the rest locked. This reads unambiguously only while every index is a single digit.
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
    // The amounts sit on the edges of the ranges. Channel 1 opens at exactly 300000 and is still
    // open at 2999999, but 3000000 locks it: its lower bound is inclusive and its upper one
    // exclusive. Channel 7 opens at exactly 10000000000.
    const Case cases[] = {
        {0, "0"},        {299999, "0"},    {300000, "01"},         {2999999, "012"},
        {3000000, "02"}, {1000000, "012"}, {10000000000, "04567"}, {9999999999, "0456"},
    };
    CMainMenu* menu = enterLobby();
    ASSERT_NE(menu, nullptr);
    for (const Case& c : cases) {
        // The same popup is opened again for each case without being closed, so every opening has
        // to work out all locks afresh.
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
    // The open set is the intersection of what each amount opens alone. In the first row 300000
    // gives "01" and 3000000 gives "02", which leaves "0".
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
    // openChannelSelect takes no amount, so the money has to be in place before the call. 3000000
    // locks channel 1 and opens channel 2, which gives one button of each kind to press.
    g_STR_MyInfo.m_llMoney = 3000000;
    menu->openChannelSelect();
    step(2);
    ASSERT_TRUE(harness::pressButton("btn_betting01_lock.pvr.ccz"));
    step(2);
    EXPECT_NE(harness::findSprite("popup_ttl_09.pvr.ccz"), nullptr);
    removeRootPopups();
    menu->channelPopup()->setTouchEnabled(true);
    // Counted before the press, so the wait below is for one more join than were already sent.
    const size_t joins = bodiesOf(game, FN_CG_REQ_JOIN_CHANNEL).size();
    ASSERT_TRUE(harness::pressButton("btn_betting02_off.pvr.ccz"));
    ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_JOIN_CHANNEL, joins + 1));
    // The message carries the channel's id, not its index: button 02 sends 4.
    EXPECT_EQ(harness::I32At(bodiesOf(game, FN_CG_REQ_JOIN_CHANNEL).back(), 0), 4);
    EXPECT_FALSE(menu->channelPopup()->isVisible());
    EXPECT_EQ(menu->currentChannel(), -1);  // only the answer changes the channel
}

TEST_F(ChannelSelect, TheEntryPopupSaysWhatMoneyTheChannelAdmits) {
    struct Case {
        long long money;
        int channel;
        const char* line;  // "" when neither range is named
    };
    // In the texts 30만 is 300000, 300만 is 3000000 and 100억 is 10000000000. Channel 7 has a
    // two-line wording of its own.
    const Case cases[] = {
        {299999, 1, "소지금 30만냥 이상 입장가능"},
        {3000001, 1, "소지금 300만냥 이하 입장가능"},
        {3000000, 1, ""},  // locked, yet at its upper bound exactly: only the rank panel
        {0, 7, "소지금 100억냥 이상의 회원만\n입장 가능한 채널입니다."},
    };
    CMainMenu* menu = enterLobby();
    ASSERT_NE(menu, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.money << " for channel " << c.channel);
        g_STR_MyInfo.m_llMoney = c.money;
        menu->openChannelSelect();
        step(2);
        ASSERT_TRUE(menu->channelPopup()->isLocked(c.channel));
        ASSERT_TRUE(harness::pressButton(mp::formatText("btn_betting%02d_lock.pvr.ccz", c.channel)));
        step(2);
        std::vector<mp::Label*> lines;
        // Gathers only labels visible on screen. Both spellings are searched, since channel 7's
        // text has a space in the phrase and the others do not.
        for (mp::Node* node : harness::findAll([](mp::Node* node) {
                 auto* label = dynamic_cast<mp::Label*>(node);
                 if (!label || !harness::isVisibleOnScreen(label)) return false;
                 const std::string& text = label->getString();
                 return text.find("입장가능") != std::string::npos || text.find("입장 가능한") != std::string::npos;
             }))
            lines.push_back(static_cast<mp::Label*>(node));
        if (*c.line == '\0') {
            // The streamed lines[0] is evaluated only when the check fails, so an empty list is
            // never indexed.
            EXPECT_TRUE(lines.empty()) << lines[0]->getString();
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0]->getString(), c.line);
        }
        EXPECT_EQ(harness::isVisibleOnScreen(harness::findSprite("entry_bg.pvr.ccz")), c.channel != 7);
        // Clears the popups and turns the menu's touch back on, so the next case starts from a
        // usable menu.
        removeRootPopups();
        menu->channelPopup()->closePopup();
        menu->setTouchEnabled(true);
    }
}

// Needs no lobby: it hands packets straight to the reader. The rate table is global, so it is
// zeroed before and after.
TEST(ChannelSelectDealTable, RowsOfTierZeroWithAKnownChannelSetTheirRate) {
    for (int32_t& rate : g_nChannelDealTable) rate = 0;
    auto deliver = [](const harness::Bytes& body) {
        const _TPacket packet(FN_GC_BROADCAST_CHANNEL_DEAL, body.data(), static_cast<uint32_t>(body.size()));
        return ReadChannelDealTable(packet);
    };
    // Channel id 9 is index 5, id 11 index 7; id 5 is no channel, and tier 1 is not ours.
    EXPECT_TRUE(deliver(
        harness::Body().i32(4).i32(0).i32(9).i32(5).i32(1).i32(2).i32(8).i32(0).i32(5).i32(7).i32(0).i32(11).i32(3)));
    // The body is a count, then rows of tier, channel id and rate. Of its four rows, (0, 9, 5) and
    // (0, 11, 3) land in slots 5 and 7; the other two change nothing.
    EXPECT_EQ(std::vector<int32_t>(std::begin(g_nChannelDealTable), std::end(g_nChannelDealTable)),
              (std::vector<int32_t>{0, 0, 0, 0, 0, 5, 0, 3}));
    // A count beyond the rows sent is refused whole.
    EXPECT_FALSE(deliver(harness::Body().i32(2).i32(0).i32(0).i32(9)));
    // The refused body did hold one complete row, with rate 9, and even that must not be applied.
    EXPECT_EQ(g_nChannelDealTable[0], 0);
    for (int32_t& rate : g_nChannelDealTable) rate = 0;
}

}  // namespace lobbytest
