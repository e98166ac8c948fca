// Requests built by the application shell, byte for byte as the servers read them.
#include "app/ServerRequests.h"

#include <cstring>

#include "app/Options.h"
#include "net/MessageCatalogue.h"
#include "tests/app/RootSceneFixture.h"

namespace apptest {
namespace {

using harness::Body;

// Each request is compared with a body written out field by field, so a changed order, width or
// sign of a field fails here. The user data request goes to the game server, while saving and
// loading options go through the social queue. That queue needs its connection up and then a frame
// for each message, so expectations for the bodies are set before the frames are stepped.
TEST_F(RootSceneTest, UserDataRefreshAsksWithTheOwnId) {
    g_STR_MyInfo.m_llUserID = -6573;  // ids are signed on the wire
    game.expect(FN_CG_REQ_USER_DATA, Body().i64(-6573));
    UserDataRefresh();
    EXPECT_TRUE(game.waitFor());
}

TEST_F(RootSceneTest, OptionsAreSavedWholeAndLoadedByOwnId) {
    g_STR_MyInfo.m_llUserID = 900;
    ResetOptionsToDefaults();
    // The channel and the emoticon set get different values that are not defaults, so two fields
    // written in each other's place would show up in the body.
    g_STR_Option.m_nLastChannel = 3;
    g_STR_Option.m_nEmoticonSet = 12;
    std::strcpy(g_STR_Option.m_szLastLoginDate, "20261223");

    social.expectConnection();
    CSave::Option_Save();
    CSave::Option_Load();
    ASSERT_TRUE(social.waitFor());
    social.expect(FN_CS_REQ_SAVE_OPTION, Body()
                                             .i64(900)
                                             .i32(3)  // last channel
                                             .i32(1)  // fifth switch
                                             .i32(1)  // sound
                                             .i32(1)  // voice
                                             .i32(1)  // vibration
                                             .text("20261223", 16)
                                             .text("", 32)
                                             .i32(0)     // review done
                                             .i32(12));  // emoticon set
    social.expect(FN_CS_REQ_LOAD_OPTION, Body().i64(900));
    // Two frames for two queued messages: the save leaves first and the load after it.
    step(2);
    EXPECT_TRUE(social.waitFor());
}

TEST(Options, DefaultsTurnEverySwitchOn) {
    // Fills every byte with a non-zero value first, so a field the reset forgets keeps 0x7F bytes
    // and fails its check, the strings included.
    std::memset(&g_STR_Option, 0x7F, sizeof g_STR_Option);
    ResetOptionsToDefaults();
    EXPECT_EQ(g_STR_Option.m_nLastChannel, 0);
    EXPECT_EQ(g_STR_Option.m_nSwitch5, 1);
    EXPECT_EQ(g_STR_Option.m_nSound, 1);
    EXPECT_EQ(g_STR_Option.m_nVoice, 1);
    EXPECT_EQ(g_STR_Option.m_nVibration, 1);
    EXPECT_STREQ(g_STR_Option.m_szLastLoginDate, "");
    EXPECT_STREQ(g_STR_Option.m_szSmsName, "");
    EXPECT_EQ(g_STR_Option.m_nReviewDone, 0);
    EXPECT_EQ(g_STR_Option.m_nEmoticonSet, 0);
}

}  // namespace
}  // namespace apptest
