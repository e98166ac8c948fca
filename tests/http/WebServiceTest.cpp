// The web-service addresses and the readers of their JSON answers.
#include <gtest/gtest.h>

#include "net/http/BuildConfig.h"
#include "net/http/WebJson.h"
#include "net/http/WebServices.h"

namespace {

// Checks the address builders against a loaded configuration and the JSON readers against literal
// bodies. The fixture's tests depend on process-wide state: configuration text goes into the one
// CBuildConfig instance, and ApplyWebAddresses then brings the addresses in line with it, so
// loading has to come first. The WebJsonTest cases need no fixture, because each reader gets its
// body as an argument, returns whether it was accepted and fills an output argument. Several of
// them hand in a pre-filled output to prove that a refused body leaves it as it was.
class WebServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        CBuildConfig::instance().reset();
        // Each key feeds its own group of expected addresses: web.url the notice, ad, banner and
        // terms pages, cms.url the switches and the password check, server.host the upload
        // addresses on port 8088. Three different hosts make a mixed-up key show as a wrong
        // address.
        CBuildConfig::instance().loadText(
            "server.host = game.example\n"
            "web.url = http://web.example\n"
            "cms.url = http://cms.example:81\n");
        // The g_strURL strings are read directly by the test, with no call that could refresh
        // them, so they must be brought up to date after the text is loaded.
        ApplyWebAddresses(CBuildConfig::instance());
    }
    void TearDown() override {
        // Resetting the configuration is not enough; the addresses are applied again so that the
        // example hosts do not stay behind for later tests in the same process.
        CBuildConfig::instance().reset();
        ApplyWebAddresses(CBuildConfig::instance());
    }
};

}  // namespace

TEST_F(WebServiceTest, AddressesOfEveryService) {
    // The second argument of GetUploadURL picks the form: 0 gives UpPhoto without a PhotoType, 2
    // gives UpProfile with PhotoType=2, and 4 gives an empty string instead of an address. The ids
    // include a negative one and one beyond 32 bits, which would come out changed if the name were
    // built through a narrower or unsigned type.
    struct Case {
        std::string got, expected;
    } cases[] = {
        {GetNoticeListURL(), "http://web.example/noti/noti_img.asp"},
        {GetAdvertiseURL(), "http://web.example/end/ad.asp"},
        {GetBannerURL("01012345678"), "http://web.example/noti/banner_new.asp?number=01012345678"},
        {GetTermsURL(), "http://web.example/clause.asp"},
        {GetRouletteSwitchURL(), "http://cms.example:81/user/RouletteTime.asp"},
        {GetInviteSwitchURL(), "http://cms.example:81/user/InviteMatch.asp"},
        {GetCheckPwdURL("01012345678"), "http://cms.example:81/user/CheckPwd.asp?ph=01012345678"},
        {g_strURLGetProfile, "http://game.example:8088/upload/up/upload_profile/"},
        {g_strURLGetPhoto, "http://game.example:8088/upload/up/upload_photo/"},
        {g_strURLImageUpload, "http://game.example:8088/upload/upload.aspx"},
        {GetProfilePhotoURL(42, 1), "http://game.example:8088/upload/up/upload_profile/p_42_1.png"},
        {GetProfilePhotoName(-6573, 3), "p_-6573_3.png"},
        {GetProfilePhotoName(9000000000123LL, 2), "p_9000000000123_2.png"},
        {GetAlbumPhotoURL(42, 17), "http://game.example:8088/upload/up/upload_photo/42_17.png"},
        {GetAlbumThumbURL(42, 17), "http://game.example:8088/upload/up/upload_photo/42_17_s.png"},
        {GetUploadURL(42, 0), "http://game.example:8088/upload/upload.aspx?userid=42&Func=UpPhoto"},
        {GetUploadURL(42, 2), "http://game.example:8088/upload/upload.aspx?userid=42&Func=UpProfile&PhotoType=2"},
        {GetUploadURL(42, 4), ""},
        {GetDeletePhotoURL(42, 5), "http://game.example:8088/upload/upload.aspx?Func=DelPhoto&userid=42&IDX=5"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST_F(WebServiceTest, PhoneNumbersCannotChangeTheQuery) {
    // Unescaped, the & would start a second number parameter and the # would cut off the rest as a
    // fragment.
    EXPECT_EQ(GetBannerURL("010&number=1#x"), "http://web.example/noti/banner_new.asp?number=010%26number%3D1%23x");
    // The plus must become %2B because query readers commonly take a bare plus for a space; the
    // space itself becomes %20.
    EXPECT_EQ(GetCheckPwdURL("+82 10/../"), "http://cms.example:81/user/CheckPwd.asp?ph=%2B82%2010%2F..%2F");
    // One three-byte UTF-8 character gives three escapes, while the unreserved marks pass
    // unchanged. Where char is signed these bytes are negative, so they must be treated as
    // unsigned when the hex digits are made.
    EXPECT_EQ(URLEncode("\xED\x95\x9C-._~"), "%ED%95%9C-._~");
}

TEST(WebJsonTest, NoticeListReadsEntriesUpToItsCount) {
    std::vector<stNoticeData> list;
    // The count is 2 but three entries are listed, so the third is left out.
    ASSERT_TRUE(ParseNoticeList(
        R"({"count":2,"data":[{"imgurl":"http://a/1.png","linkurl":""},{"imgurl":"http://a/2.png","linkurl":"http://l"},)"
        R"({"imgurl":"http://a/3.png","linkurl":""}]})",
        list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].imgurl, "http://a/1.png");
    EXPECT_EQ(list[0].linkurl, "");
    EXPECT_EQ(list[1].linkurl, "http://l");

    // The same list still holds two entries here, so an empty result shows that success replaces
    // the old content.
    ASSERT_TRUE(ParseNoticeList(R"({"count":0,"data":[]})", list));
    EXPECT_TRUE(list.empty());
}

TEST(WebJsonTest, NoticeListWithMissingOrWronglyTypedMembersIsRefused) {
    // Count must be a whole number: text, a fraction and a boolean are not converted, and a
    // negative value or one beyond 32 bits is refused. Every counted entry needs both members as
    // text.
    const char* bad[] = {
        "",
        "not json",
        "[1,2]",
        R"({"count":1})",
        R"({"data":[]})",
        R"({"count":"1","data":[{"imgurl":"u","linkurl":"l"}]})",
        R"({"count":1.5,"data":[{"imgurl":"u","linkurl":"l"}]})",
        R"({"count":true,"data":[]})",
        R"({"count":1,"data":{"imgurl":"u","linkurl":"l"}})",
        R"({"count":2,"data":[{"imgurl":"u","linkurl":"l"}]})",  // more counted than listed
        R"({"count":-1,"data":[]})",
        R"({"count":99999999999,"data":[]})",
        R"({"count":1,"data":[{"linkurl":"l"}]})",
        R"({"count":1,"data":[{"imgurl":7,"linkurl":"l"}]})",
        R"({"count":1,"data":[{"imgurl":"u","linkurl":null}]})",
        R"({"count":1,"data":["u"]})",
        R"({"count":1,"data":[{"imgurl":"u","linkurl":"l"}])",  // cut short
    };
    for (const char* body : bad) {
        std::vector<stNoticeData> list = {{"kept", "kept"}};
        EXPECT_FALSE(ParseNoticeList(body, list)) << body;
        // Stops the test on a wrong size, since the next line indexes the first entry.
        ASSERT_EQ(list.size(), 1u) << body;
        EXPECT_EQ(list[0].imgurl, "kept") << body;
    }
}

TEST(WebJsonTest, DeeplyNestedAnswerIsRefusedWithoutExhaustingTheStack) {
    std::vector<stNoticeData> list = {{"kept", "kept"}};
    // Puts the arrays in a member the reader does not use, so only their depth can decide the
    // result.
    const auto nested = [](size_t depth) {
        return "{\"count\":0,\"data\":[],\"x\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    EXPECT_TRUE(ParseNoticeList(nested(60), list));  // unknown members are ignored
    EXPECT_TRUE(list.empty());
    list = {{"kept", "kept"}};
    // 64 keeps the limit close above the accepted 60; a million levels would overflow the stack of
    // a parser that recursed without a bound.
    for (size_t depth : {size_t{64}, size_t{1000000}}) {
        EXPECT_FALSE(ParseNoticeList(nested(depth), list)) << depth;  // no answer nests like that
        EXPECT_EQ(list.size(), 1u) << depth;
    }
    EXPECT_FALSE(ParseNoticeList("{\"count\":0,\"data\":" + std::string(1000000, '['), list));
}

TEST(WebJsonTest, ExitAdvertiseIsOneObject) {
    stNoticeData ad;
    bool has = false;
    ASSERT_TRUE(ParseAdvertise(R"({"count":1,"data":{"linkurl":"http://l","imgurl":"http://i/ad.png"}})", ad, has));
    EXPECT_TRUE(has);
    EXPECT_EQ(ad.imgurl, "http://i/ad.png");
    EXPECT_EQ(ad.linkurl, "http://l");

    // Having no advertisement is a successful answer: the reader returns true and reports the
    // absence through has.
    ASSERT_TRUE(ParseAdvertise(R"({"count":0})", ad, has));
    EXPECT_FALSE(has);

    const char* bad[] = {
        R"({"count":1,"data":[{"linkurl":"l","imgurl":"i"}]})",
        R"({"count":1})",
        R"({"count":1,"data":{"linkurl":"l"}})",
        R"({"count":1,"data":{"linkurl":"l","imgurl":1}})",
        R"({"data":{"linkurl":"l","imgurl":"i"}})",
        "{",
    };
    for (const char* body : bad) {
        stNoticeData kept{"kept", "kept"};
        bool keptHas = true;
        EXPECT_FALSE(ParseAdvertise(body, kept, keptHas)) << body;
        EXPECT_EQ(kept.imgurl, "kept") << body;
    }
}

TEST(WebJsonTest, BannersReadBothShapes) {
    stBannerList banners;
    ASSERT_TRUE(ParseBannerList(
        R"({"bigbanner":{"count":2,"data":[{"imgurl":"i1","linkurl":"l1"},{"imgurl":"i2","linkurl":"l2","ment":"안녕","subment":"s"}]},)"
        R"("smallbanner":{"idx_1":1,"idx_2":2}})",
        banners));
    ASSERT_EQ(banners.banners.size(), 2u);
    EXPECT_EQ(banners.banners[1].imgurl, "i2");
    EXPECT_EQ(banners.banners[1].ment, "안녕");
    EXPECT_EQ(banners.banners[1].subment, "s");
    EXPECT_EQ(banners.banners[0].ment, "");
    EXPECT_EQ(banners.idx1, 1);
    EXPECT_EQ(banners.idx2, 2);

    // The flat shape has no smallbanner, so idx1 must fall back from the 1 read above to 0.
    ASSERT_TRUE(ParseBannerList(R"({"count":1,"data":[{"imgurl":"i","linkurl":"l","ment":"m"}]})", banners));
    ASSERT_EQ(banners.banners.size(), 1u);
    EXPECT_EQ(banners.banners[0].ment, "m");
    EXPECT_EQ(banners.idx1, 0);

    // ment may be missing, but a present one of the wrong type refuses the whole answer, as does a
    // malformed smallbanner.
    const char* bad[] = {
        R"({"bigbanner":[]})",
        R"({"bigbanner":{"count":1,"data":[]}})",
        R"({"bigbanner":{"count":1,"data":[{"imgurl":"i","linkurl":"l","ment":3}]}})",
        R"({"bigbanner":{"count":0,"data":[]},"smallbanner":{"idx_1":"1","idx_2":2}})",
        R"({"bigbanner":{"count":0,"data":[]},"smallbanner":5})",
        R"({"smallbanner":{"idx_1":1,"idx_2":2}})",
    };
    for (const char* body : bad) {
        stBannerList kept;
        kept.idx1 = 9;
        EXPECT_FALSE(ParseBannerList(body, kept)) << body;
        EXPECT_EQ(kept.idx1, 9) << body;
    }
}

TEST(WebJsonTest, ForgottenAccountResultIsAText) {
    // parsed tells whether the answer was well formed, found whether it names an account; result
    // "0" is parsed but not found. With result "1" both email and pwd are required, and a missing
    // pwd leaves even the readable email unset.
    struct Case {
        const char* body;
        bool parsed;
        bool found;
        const char* email;
    } cases[] = {
        {R"({"result":"1","email":"ab***@x.com","pwd":"고객센터 문의"})", true, true, "ab***@x.com"},
        {R"({"result":"0"})", true, false, ""},
        {R"({"result":"0","email":5})", true, false, ""},  // nothing else is read without an account
        {R"({"result":1,"email":"e","pwd":"p"})", false, false, ""},
        {R"({"result":"1","email":"e"})", false, false, ""},
        {R"({"result":"1","pwd":"p"})", false, false, ""},
        {R"({"email":"e","pwd":"p"})", false, false, ""},
        {"", false, false, ""},
    };
    for (const auto& c : cases) {
        stForgottenAccount account;
        EXPECT_EQ(ParseForgottenAccount(c.body, account), c.parsed) << c.body;
        EXPECT_EQ(account.found, c.found) << c.body;
        EXPECT_EQ(account.email, c.email) << c.body;
    }
}

TEST(WebJsonTest, SwitchIsOnOnlyForALeadingY) {
    // Only the first byte counts, so a trailing line break does no harm but a leading space
    // switches off. The last body is given its length, as otherwise the string would end at the
    // zero byte and repeat the empty case.
    struct Case {
        std::string body;
        bool on;
    } cases[] = {{"Y", true},  {"YES", true}, {"Y\r\n", true}, {"N", false},
                 {"y", false}, {"", false},   {" Y", false},   {std::string("\0Y", 2), false}};
    for (const auto& c : cases) EXPECT_EQ(IsSwitchOn(c.body), c.on) << c.body;
}
