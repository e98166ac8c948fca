// Normal and pressed (or selected, or disabled) images of one button must look different,
// and the state is read from the frame name the way the art is named.
#include <gtest/gtest.h>

#include <regex>

#include "PackFixture.h"
#include "Styles.h"

namespace assetstest {
namespace {

using assetgen::ButtonState;

// Frame names are sorted into normal, pressed and disabled, and that sorting is then used to pair
// each pressed or disabled image with its normal one. The images of each pair are compared, and
// too small a difference fails. Pairs are found by rewriting the name and looking the result up
// among the pack's frames, so the last test depends on both the naming rules and the art.
TEST(ButtonArt, StateIsReadFromTheFrameName) {
    struct Case {
        const char* name;
        ButtonState state;
    };
    // The last marker decides, so on_off is normal and off_on is pressed. The letters "on" inside
    // a word do not count: Option and emoticon stay normal, while 02on and 100on_1 are pressed.
    const Case cases[] = {
        {"Popup_Btn_Yes_Off.pvr.ccz", ButtonState::Normal},
        {"Popup_Btn_Yes_On.pvr.ccz", ButtonState::Pressed},
        {"btn_login_on.pvr.ccz", ButtonState::Pressed},
        {"lowHighYesOnBtn.pvr.ccz", ButtonState::Pressed},
        {"lowHighYesOffBtn.pvr.ccz", ButtonState::Normal},
        {"hi_start_btn_02on.pvr.ccz", ButtonState::Pressed},
        {"hi_start_btn_01.pvr.ccz", ButtonState::Normal},
        {"100on_1.pvr.ccz", ButtonState::Pressed},
        {"100off.pvr.ccz", ButtonState::Normal},
        {"btn_betting03_lock.pvr.ccz", ButtonState::Disabled},
        {"member_btn_next_disable.pvr.ccz", ButtonState::Disabled},
        {"Option_Title.pvr.ccz", ButtonState::Normal},
        {"btn_emoticon.pvr.ccz", ButtonState::Normal},
        {"ico_on.pvr.ccz", ButtonState::Pressed},
        {"Select/select_item_on.pvr.ccz", ButtonState::Pressed},
        {"setup_btn_on_off.pvr.ccz", ButtonState::Normal},
        {"setup_btn_off_on.pvr.ccz", ButtonState::Pressed},
    };
    for (const Case& c : cases) EXPECT_EQ(assetgen::buttonStateFromName(c.name), c.state) << c.name;
}

// For every pressed or disabled image, its normal image by the naming rules of the art.
std::vector<std::pair<std::string, std::string>> statePairs() {
    // Each pattern is tied to the end of the name, and $1 puts the matched ending back. For
    // example, 100on_1.pvr.ccz becomes 100off.pvr.ccz, and in setup_btn_on_on.pvr.ccz only the
    // second "on" changes.
    const std::pair<std::regex, std::string> rules[] = {
        {std::regex("_on(\\.pvr\\.ccz)$"), "_off$1"},      {std::regex("_On(\\.pvr\\.ccz)$"), "_Off$1"},
        {std::regex("On(Btn\\.pvr\\.ccz)$"), "Off$1"},     {std::regex("_02on(\\.pvr\\.ccz)$"), "_01$1"},
        {std::regex("on_[12](\\.pvr\\.ccz)$"), "off$1"},   {std::regex("_lock(\\.pvr\\.ccz)$"), "_off$1"},
        {std::regex("_disable(\\.pvr\\.ccz)$"), "_off$1"},
    };
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto& images = allFrameImages();
    for (const auto& [name, image] : images) {
        if (assetgen::buttonStateFromName(name) == ButtonState::Normal) continue;
        for (const auto& [pattern, replacement] : rules) {
            std::string normal = std::regex_replace(name, pattern, replacement);
            // regex_replace returns the name unchanged when the pattern does not match, so an
            // equal name means the rule does not apply. The rewritten name must also exist in the
            // pack and read as normal.
            if (normal != name && images.count(normal) &&
                assetgen::buttonStateFromName(normal) == ButtonState::Normal) {
                pairs.emplace_back(normal, name);
                // The first rule that finds a normal image wins, so an image is paired at most
                // once.
                break;
            }
        }
    }
    return pairs;
}

TEST(ButtonArt, PressedAndDisabledImagesDifferFromTheNormalOne) {
    auto pairs = statePairs();
    // The pairing rules must find the pack's buttons, or this test checks nothing.
    ASSERT_GT(pairs.size(), 100u);
    for (const auto& [normal, other] : pairs) {
        // Both names were found in this map when the pairs were made, so at() finds them again.
        double share = differingShare(allFrameImages().at(normal), allFrameImages().at(other), 24);
        EXPECT_GT(share, 0.15) << normal << " and " << other << " look alike";
    }
    // Looks for known pairs by name, since the total could stay above 100 even if one naming rule
    // stopped matching.
    auto has = [&](const std::string& a, const std::string& b) {
        return std::find(pairs.begin(), pairs.end(), std::make_pair(a, b)) != pairs.end();
    };
    EXPECT_TRUE(has("Popup_Btn_Yes_Off.pvr.ccz", "Popup_Btn_Yes_On.pvr.ccz"));
    EXPECT_TRUE(has("lowHighYesOffBtn.pvr.ccz", "lowHighYesOnBtn.pvr.ccz"));
    EXPECT_TRUE(has("btn_betting07_off.pvr.ccz", "btn_betting07_lock.pvr.ccz"));
    EXPECT_TRUE(has("setup_btn_on_off.pvr.ccz", "setup_btn_on_on.pvr.ccz"));
}

}  // namespace
}  // namespace assetstest
