/*
 * Feeds small XML property lists to parsePlist and checks the tree of values it returns, or that
 * it returns nothing and gives a reason. Most documents are a body placed by wrap inside a
 * standard header and root element; cases about the root itself are written out whole. The
 * geometry test covers the separate string parsers for points, sizes and rects, which take text
 * such as "{1,2}" and need no document. The tests share no state.
 */
#include "engine/resources/Plist.h"

#include <gtest/gtest.h>

namespace mp {
namespace {

// The declaration and DOCTYPE make the parser skip a real file's preamble before it reaches the
// root. The body goes in unescaped, so tests can put broken markup there.
std::string wrap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

TEST(PlistTest, ReadsEveryValueKind) {
    std::string error;
    auto root = parsePlist(wrap(R"(<dict>
      <!-- a comment between members -->
      <key>name</key><string>Login &amp; &lt;title&gt; &#x1F642; &#54620;</string>
      <key>count</key><integer> -42 </integer>
      <key>ratio</key><real>0.25</real>
      <key>yes</key><true/>
      <key>no</key><false/>
      <key>empty</key><string/>
      <key>when</key><date>2013-05-01T00:00:00Z</date>
      <key>blob</key><data>
        AAEC
      </data>
      <key>list</key><array><integer>1</integer><array/><dict/></array>
    </dict>)"),
                           &error);
    ASSERT_TRUE(root) << error;
    ASSERT_TRUE(root->isDict());
    // Named entities and both forms of character reference become UTF-8: hexadecimal 1F642 takes
    // four bytes, and decimal 54620, which is 0xD55C, takes the three bytes ED 95 9C.
    EXPECT_EQ(root->find("name")->text(), "Login & <title> \xF0\x9F\x99\x82 \xED\x95\x9C");
    // The spaces around the number in the source are ignored.
    EXPECT_EQ(root->find("count")->integerValue(), -42);
    EXPECT_DOUBLE_EQ(root->find("ratio")->number(), 0.25);
    EXPECT_TRUE(root->find("yes")->boolValue());
    EXPECT_FALSE(root->find("no")->boolValue());
    // Tells a stored false from a value that is not a boolean at all.
    EXPECT_TRUE(root->find("no")->isBool());
    EXPECT_EQ(root->find("empty")->text(), "");
    EXPECT_EQ(root->find("when")->kind(), PlistValue::Kind::Date);
    // Data stays as its base64 text with the surrounding whitespace removed; it is not decoded to
    // bytes.
    EXPECT_EQ(root->find("blob")->text(), "AAEC");
    const PlistValue* list = root->find("list");
    ASSERT_TRUE(list && list->isArray());
    // The empty array and dict count as items, so self-closing containers keep their place in the
    // list.
    ASSERT_EQ(list->items().size(), 3u);
    EXPECT_TRUE(list->items()[1].isArray());
    EXPECT_TRUE(list->items()[2].isDict());
    EXPECT_EQ(root->find("missing"), nullptr);
    // A lookup on something other than a dict gives null, so callers can chain without checking
    // the kind first.
    EXPECT_EQ(list->find("anything"), nullptr);
}

TEST(PlistTest, MalformedDocumentsAreRejectedWithAReason) {
    // Each document has one fault. Among the less obvious: 1e999 is beyond the range of a double
    // (about 1.8e308), D800 is half of a surrogate pair and no character by itself, and the
    // unterminated comment swallows the closing root tag too.
    struct Case {
        const char* name;
        std::string xml;
    } cases[] = {
        {"empty", ""},
        {"no plist root", "<dict></dict>"},
        {"unclosed plist", "<plist><dict></dict>"},
        {"unclosed dict", wrap("<dict><key>a</key><string>b</string>")},
        {"mismatched close", wrap("<dict><key>a</key><string>b</integer></dict>")},
        {"value without key", wrap("<dict><string>b</string></dict>")},
        {"key without value", wrap("<dict><key>a</key></dict>")},
        {"unknown element", wrap("<dict><key>a</key><float>1</float></dict>")},
        {"bad integer", wrap("<integer>12a</integer>")},
        {"empty integer", wrap("<integer></integer>")},
        {"integer overflow", wrap("<integer>99999999999999999999999</integer>")},
        {"bad real", wrap("<real>1.5.2</real>")},
        {"infinite real", wrap("<real>1e999</real>")},
        {"unknown entity", wrap("<string>&nbsp;</string>")},
        {"unterminated entity", wrap("<string>&amp</string>")},
        {"bad character reference", wrap("<string>&#xD800;</string>")},
        {"zero character reference", wrap("<string>&#0;</string>")},
        {"unterminated comment", wrap("<!-- <string>a</string>")},
        {"unterminated tag", "<plist><dict"},
        {"text after the end", wrap("<string>a</string>") + "trailing"},
        {"two root values", wrap("<string>a</string><string>b</string>")},
        {"stray close", wrap("</dict>")},
        {"self-closing close", wrap("<dict></dict/>")},
        {"binary plist", std::string("bplist00\x01\x02", 10)},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parsePlist(c.xml, &error)) << c.name;
        // A failure without a message is a failure here as well, since the reason is all a caller
        // has to report.
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(PlistTest, NestingIsBoundedSoHostileInputCannotExhaustTheStack) {
    // Opens and closes the given number of arrays inside each other, so the document is well
    // formed and only its depth can be at fault.
    auto nested = [](int depth) {
        std::string xml;
        for (int i = 0; i < depth; ++i) xml += "<array>";
        for (int i = 0; i < depth; ++i) xml += "</array>";
        return wrap(xml);
    };
    // The limit is inclusive: exactly kMaxPlistDepth arrays pass, and one more is refused.
    EXPECT_TRUE(parsePlist(nested(kMaxPlistDepth)));
    std::string error;
    EXPECT_FALSE(parsePlist(nested(kMaxPlistDepth + 1), &error));
    EXPECT_NE(error.find("deep"), std::string::npos) << error;
    // Far past the limit, the parser has to give up early instead of recursing to the bottom. The
    // error argument may be left out.
    EXPECT_FALSE(parsePlist(nested(100000)));
}

TEST(PlistTest, GeometryStrings) {
    EXPECT_EQ(parsePlistRect("{{2,4},{30,40}}"), Rect(2, 4, 30, 40));
    EXPECT_EQ(parsePlistRect("{{ 2.5 , -4 }, { 30 , 40 }}"), Rect(2.5f, -4, 30, 40));
    EXPECT_EQ(parsePlistPoint("{-1.5,2}"), Vec2(-1.5f, 2));
    EXPECT_EQ(parsePlistSize("{64,32}"), Size(64, 32));
    // None of these is a point or a rect, so every string is tried on both parsers. They cover
    // missing and extra numbers, missing braces, empty fields and trailing text.
    const char* bad[] = {"",      "{}",          "{1}",    "{1,2",   "1,2}",  "{1,2,3}",
                         "{a,b}", "{{1,2},{3}}", "{1,,2}", "{1,2}x", "}{1,2{"};
    for (const char* text : bad) {
        EXPECT_FALSE(parsePlistPoint(text)) << text;
        EXPECT_FALSE(parsePlistRect(text)) << text;
    }
    // Kept out of the list above because it is a valid point; only the rect parser must refuse it.
    EXPECT_FALSE(parsePlistRect("{1,2}"));
}

}  // namespace
}  // namespace mp
