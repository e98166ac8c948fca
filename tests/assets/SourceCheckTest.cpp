// Code must not ask for art, sounds or fonts the pack does not have.
#include "SourceCheck.h"

#include <gtest/gtest.h>

#include "PackFixture.h"

namespace assetstest {
namespace {

// rfind with start 0 can match only at the beginning, which makes it a prefix test. A file
// sub/table.h under the fixture folder comes out as "sub/table.h"; a path from elsewhere is
// returned unchanged.
std::string relative(const std::string& path) {
    std::string root = std::string(MOONPINE_TEST_FIXTURES) + "/source_check/";
    return path.rfind(root, 0) == 0 ? path.substr(root.size()) : path;
}

TEST(SourceCheck, ReportsExactlyTheMissingNamesOfTheFixture) {
    auto missing = assetgen::findMissingNames(manifest(), {std::string(MOONPINE_TEST_FIXTURES) + "/source_check"});
    std::vector<std::string> found;
    for (const auto& m : missing) found.push_back(relative(m.file) + ":" + std::to_string(m.line) + " " + m.name);
    // Vectors compare by length and order too, so an extra find or a changed scan order fails just
    // as a missing one does.
    EXPECT_EQ(found, (std::vector<std::string>{
                         "screen.cpp:6 no_such_frame.pvr.ccz",
                         "screen.cpp:8 Missing/Sheet.plist",
                         "screen.cpp:10 nocard_%02d.pvr.ccz",
                         "screen.cpp:20 after_char_literal.pvr.ccz",
                         "sub/table.h:4 Effect/Effect_Gone.ogg",
                     }));
}

TEST(SourceCheck, FindsLiteralsAndSkipsCommentsAndFragments) {
    // The y name is in a line comment and the z name in a block comment, so neither is expected.
    // "not.png" is a literal without one of the looked-for endings, and the quote in '"' must not
    // open a string.
    auto names = assetgen::quotedAssetNames(
        "a(\"x.pvr.ccz\"); // \"y.pvr.ccz\"\n/* \"z.ogg\" */ b(\"w.fnt\", \"p.plist\", \"not.png\", '\"');\n", "f.cpp");
    // Guards the indexing of names[0] to names[2] below.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].name, "x.pvr.ccz");
    EXPECT_EQ(names[1].name, "w.fnt");
    // Lines count from 1, and the newline that ends the line comment has to be counted for this to
    // be 2.
    EXPECT_EQ(names[1].line, 2);
    EXPECT_EQ(names[2].name, "p.plist");
    // Bare endings and suffixes are pieces that code joins to a stem, so they name no file by
    // themselves.
    for (const char* fragment : {".pvr.ccz", "_off.pvr.ccz", "_lock.pvr.ccz", ".plist", ""})
        EXPECT_FALSE(assetgen::isCheckableName(fragment)) << fragment;
    EXPECT_TRUE(assetgen::isCheckableName("a.pvr.ccz"));
}

// A name with printf fields counts as known when the manifest holds a name it could produce; a
// name without fields is looked up as it stands. The card_%02d pair shows that the ending matters:
// .pvr.ccz is known, .plist is not.
TEST(SourceCheck, PatternsMatchTheNamesTheyCanProduce) {
    struct Case {
        const char* name;
        bool known;
    };
    const Case cases[] = {
        {"card_%02d.pvr.ccz", true},
        {"user_level_ico%02d.pvr.ccz", true},
        {"%dGo%02d.pvr.ccz", true},
        {"%s%02d.pvr.ccz", true},
        {"roulette_%s_prize%02d.pvr.ccz", true},
        {"Announce/Set%02d/%s.ogg", true},
        {"emoticon%06d.pvr.ccz", true},
        {"lhpopup%c_2.pvr.ccz", true},
        {"p_%lld_%d.pvr.ccz", false},
        {"card_%02d.plist", false},
        {"Login_Bg.pvr.ccz", true},
        {"Login.pvr.ccz", true},
        {"Ani/useheart.plist", true},
        {"fonts/num_badge.fnt", true},
        {"Effect/lowHigh/lhvic.ogg", true},
        {"Effect/Effect_Nothing.ogg", false},
    };
    for (const Case& c : cases) EXPECT_EQ(assetgen::manifestHasName(manifest(), c.name), c.known) << c.name;
}

// The real client sources: every name they quote is in the pack.
TEST(SourceCheck, ClientSourcesAskOnlyForNamesInThePack) {
    std::string root = MOONPINE_TEST_SOURCE_ROOT;
    auto missing = assetgen::findMissingNames(manifest(), {root + "/src", root + "/shell"});
    // One failure for each name, so a single run lists all that is missing.
    for (const auto& m : missing)
        ADD_FAILURE() << m.file << ":" << m.line << ": \"" << m.name << "\" is not in assets/manifest";
}

}  // namespace
}  // namespace assetstest
