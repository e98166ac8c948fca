// Invitations in the lobby: received (popup 14), accepted with and without a heart, refused,
// replaced by a newer one, withdrawn, a push invitation, and the inviter's own answer.
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {

namespace {

// Differs from kOwnId (41) and from the other ids used here (99, 77, 66, 55), so an answer sent to
// the wrong inviter shows up in its body.
constexpr int64_t kInviter = 88;

// Both directions of an invitation use this layout. With another player's id first, the fourth
// field is the channel id. With the own id first, the message answers the player's own invitation
// and the same field carries a result code, which is how the last test uses it.
harness::Bytes InviteBody(int64_t inviter, int64_t invitee, int32_t channel, const std::string& nickname) {
    return harness::Body().i64(inviter).i64(invitee).i64(0).i32(channel).text(nickname, 32);
}

class Invitation : public LobbyTest {
protected:
    // Enters the lobby when none is on screen and otherwise keeps the current one, so a second
    // call in one test reaches the lobby that already holds an invitation.
    CMainMenu* receive(int64_t inviter = kInviter, const std::string& nickname = "host", int32_t channelId = 9) {
        CMainMenu* menu = lobby() ? lobby() : enterLobby();
        deliver(game, FN_GC_ACK_INVITE_GAME, InviteBody(inviter, kOwnId, channelId, nickname));
        return menu;
    }
    // The 10028 bodies sent so far.
    std::vector<harness::Bytes> answers() { return bodiesOf(game, FN_CG_REQ_INVITE_ANSWER); }
    // The answer names the invitee first and the inviter second, the reverse of InviteBody(). It
    // ends in 2 for a refusal, where an acceptance ends in 1.
    static harness::Bytes Refusal(int64_t inviter) { return harness::Body().i64(kOwnId).i64(inviter).i32(2); }
};

}  // namespace

TEST_F(Invitation, AReceivedInvitationShowsTheInviterAndTheStakeOfItsChannel) {
    CMainMenu* menu = receive();
    ASSERT_NE(g_pInvitePopup, nullptr);
    EXPECT_NE(harness::findLabel("host님께서\n게임에 초대하셨습니다.\n(판돈 : 50만냥)"), nullptr);
    EXPECT_EQ(int64_t{g_tInviteGame.m_llInviterID}, kInviter);
    EXPECT_EQ(g_tInviteGame.m_nChannel, 5);  // channel id 9 is index 5
    EXPECT_STREQ(g_tInviteGame.m_szNickName, "host");
    EXPECT_FALSE(menu->isScreenTouchable());
}

TEST_F(Invitation, AcceptingWithAHeartGoesToTheInvitedTableAndWithoutOneRefuses) {
    CMainMenu* menu = receive();
    // The frames stepped below may replace the lobby with the loading screen, so `menu` must not
    // be used after them. askedMode() reads the lobby while it lives and the new screen's mode
    // afterwards.
    const mp::WeakRef<CMainMenu> asked(menu);
    ASSERT_TRUE(harness::pressButton("btn_accept_off.pvr.ccz"));
    stepSeconds(0.3);
    EXPECT_EQ(askedMode(asked), GAME_MODE_LOADING_INVITE_ACCEPT);
    // The table's loading screen answers with the invitation kept in g_tInviteGame.
    ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_INVITE_ANSWER));
    EXPECT_EQ(answers()[0], harness::Bytes(harness::Body().i64(kOwnId).i64(kInviter).i32(1)));
}

TEST_F(Invitation, AcceptingWithoutAHeartRefusesAndOffersTheHeartShop) {
    CMainMenu* menu = receive();
    const mp::WeakRef<CMainMenu> asked(menu);
    // Emptied after the invitation has arrived, so the popup opens as usual and the hearts are
    // counted when the button is pressed.
    CHeart::getInstance()->setHeart(0);
    ASSERT_TRUE(harness::pressButton("btn_accept_off.pvr.ccz"));
    stepSeconds(0.3);
    ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_INVITE_ANSWER));
    EXPECT_EQ(answers()[0], Refusal(kInviter));
    // A refusal also clears the kept invitation, leaving inviter 0. The acceptance in the test
    // above needs that record until the loading screen has answered from it.
    EXPECT_EQ(int64_t{g_tInviteGame.m_llInviterID}, 0);
    EXPECT_NE(askedMode(asked), GAME_MODE_LOADING_INVITE_ACCEPT);
    EXPECT_NE(harness::findLabel("하트가 부족하여\n게임에 참여할 수 없습니다."), nullptr);
}

TEST_F(Invitation, RefusingAnswersTwoAndGivesTheLobbyItsTouchBack) {
    CMainMenu* menu = receive();
    ASSERT_TRUE(harness::pressButton("btn_reject_off.pvr.ccz"));
    stepSeconds(0.3);
    ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_INVITE_ANSWER));
    EXPECT_EQ(answers()[0], Refusal(kInviter));
    EXPECT_TRUE(menu->isScreenTouchable());
    EXPECT_EQ(g_pInvitePopup, nullptr);
}

TEST_F(Invitation, ANewerInvitationReplacesTheOlderWhichIsRefused) {
    receive(kInviter, "first");
    // Channel id 2 is index 1, whose stake is 3000냥. The older invitation's id 9 is index 5 at
    // 50만냥, so the label also shows that the channel was replaced along with the name.
    receive(99, "second", 2);
    ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_INVITE_ANSWER));
    EXPECT_EQ(answers()[0], Refusal(kInviter));
    EXPECT_EQ(int64_t{g_tInviteGame.m_llInviterID}, 99);
    EXPECT_EQ(harness::findByLabelText("first님께서\n게임에 초대하셨습니다.\n(판돈 : 50만냥)").size(), 0u);
    EXPECT_NE(harness::findLabel("second님께서\n게임에 초대하셨습니다.\n(판돈 : 3000냥)"), nullptr);
    // A push invitation replaces it the same way.
    lobby()->ReceivePushInvitation(77, kOwnId, 11, "push");
    // The push call bypasses the fake server, so deliver() does no stepping here and the frames
    // are run by hand. Id 11 then becomes index 7.
    step(2);
    ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_INVITE_ANSWER, 2));
    EXPECT_EQ(answers()[1], Refusal(99));
    EXPECT_EQ(g_tInviteGame.m_nChannel, 7);
    // One for somebody else is not this player's.
    lobby()->ReceivePushInvitation(66, kOwnId + 1, 0, "other");
    EXPECT_EQ(int64_t{g_tInviteGame.m_llInviterID}, 77);
}

TEST_F(Invitation, AWithdrawnInvitationClosesItsPopupAndSaysTheGameIsGone) {
    CMainMenu* menu = receive();
    // The same code 2 that refuses an invitation, sent here by the server with the inviter first,
    // withdraws it.
    deliver(game, FN_GC_BROADCAST_INVITE_RESULT, harness::Body().i64(kInviter).i64(kOwnId).i32(2));
    EXPECT_EQ(g_pInvitePopup, nullptr);
    EXPECT_EQ(int64_t{g_tInviteGame.m_llInviterID}, 0);
    EXPECT_NE(harness::findLabel("해당 게임이 존재하지 않습니다."), nullptr);
    EXPECT_TRUE(menu->isScreenTouchable());
}

TEST_F(Invitation, TheServersAnswerToTheOwnInvitationEntersTheTableOrSaysWhyNot) {
    struct Case {
        int32_t code;
        bool toTable;
    };
    game.ignore(FN_CG_REQ_INVITE_GAME);  // the table's loading screen sends the invitation again
    // Codes 1 and 3 lead to the table and 2 does not. The code travels in InviteBody()'s channel
    // field, and the own id as inviter marks the message as an answer.
    for (const Case& c : {Case{1, true}, Case{3, true}, Case{2, false}}) {
        SCOPED_TRACE(c.code);
        CMainMenu* menu = enterLobby();
        const mp::WeakRef<CMainMenu> asked(menu);
        // Seat 0 is filled when a case goes to the table, so it is emptied first. Otherwise the
        // refused case would find the id left by the one before.
        g_STR_UserInRoom[0] = _STR_UserInRoom{};
        deliver(game, FN_GC_ACK_INVITE_GAME, InviteBody(kOwnId, 55, c.code, ""));
        EXPECT_EQ(askedMode(asked) == GAME_MODE_LOADING_INVITE, c.toTable);
        EXPECT_EQ(g_STR_UserInRoom[0].userId, c.toTable ? kOwnId : 0);
        EXPECT_EQ(harness::findLabel("상대방이 현재 초대를 받을 수 없습니다.") != nullptr, !c.toTable);
        // Popups and toasts hang on the root scene and not on the lobby, so a mode change alone
        // would leave them for the next case to find. Going to the log-in then makes the next
        // enterLobby() a fresh entry.
        removeRootPopups();
        g_MainScene.ChangeGameMode(GAME_MODE_LOGIN);
        step(2);
    }
}

}  // namespace lobbytest
