// The card faces a player must read at a glance: month colour, kind mark, ribbon colour,
// and no two faces alike.
#include <gtest/gtest.h>

#include <cstdio>

#include "Cards.h"
#include "PackFixture.h"
#include "engine/base/StringFormat.h"

namespace assetstest {
namespace {

using assetgen::CardKind;
using assetgen::RibbonGroup;

// Looks the name up in the shared map of decoded frames. A missing name records a test failure but
// does not stop the caller, which gets a default-constructed image instead. That image is static,
// so the returned reference stays valid in both cases.
const mp::Image& frame(const std::string& name) {
    static const mp::Image empty;
    auto it = allFrameImages().find(name);
    if (it == allFrameImages().end()) {
        ADD_FAILURE() << "no frame " << name;
        return empty;
    }
    return it->second;
}

// Compares red, green and blue within the tolerance, but alpha must be exactly 255, so a
// half-transparent pixel of the right colour does not match. The alpha given in c is not looked
// at. There is no bounds check: x and y must lie inside the image. In a 110-pixel-wide card, (8,
// 19) is byte (19 * 110 + 8) * 4 = 8392.
bool near(const mp::Image& img, int x, int y, assetgen::Rgba c, int tolerance) {
    const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance &&
           std::abs(p[2] - c.b) <= tolerance && p[3] == 255;
}

// The rectangle is half-open: x1 and y1 are outside it, so passing an image's width and height
// covers it completely. Each match adds 1 because the bool converts to an int.
int countNear(const mp::Image& img, int x0, int y0, int x1, int y1, assetgen::Rgba c, int tolerance) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += near(img, x, y, c, tolerance);
    return n;
}

// The deck as players know it: month by month, which card is what.
TEST(CardArt, CardTableMatchesTheDeck) {
    struct Row {
        int id;
        CardKind kind;
        RibbonGroup ribbon;
        bool bird;
        int pi;
    };
    // A selection of ids rather than the full deck. The month has no column because it is derived
    // from the id in the loop below.
    const Row rows[] = {
        {0, CardKind::Light, RibbonGroup::None, false, 1},     {1, CardKind::Ribbon, RibbonGroup::Red, false, 1},
        {2, CardKind::Pi, RibbonGroup::None, false, 1},        {4, CardKind::Animal, RibbonGroup::None, true, 1},
        {5, CardKind::Ribbon, RibbonGroup::Red, false, 1},     {8, CardKind::Light, RibbonGroup::None, false, 1},
        {9, CardKind::Ribbon, RibbonGroup::Red, false, 1},     {12, CardKind::Animal, RibbonGroup::None, true, 1},
        {13, CardKind::Ribbon, RibbonGroup::Grass, false, 1},  {16, CardKind::Animal, RibbonGroup::None, false, 1},
        {17, CardKind::Ribbon, RibbonGroup::Grass, false, 1},  {21, CardKind::Ribbon, RibbonGroup::Blue, false, 1},
        {25, CardKind::Ribbon, RibbonGroup::Grass, false, 1},  {28, CardKind::Light, RibbonGroup::None, false, 1},
        {29, CardKind::Animal, RibbonGroup::None, true, 1},    {31, CardKind::Pi, RibbonGroup::None, false, 1},
        {32, CardKind::Animal, RibbonGroup::None, false, 1},   {33, CardKind::Ribbon, RibbonGroup::Blue, false, 1},
        {37, CardKind::Ribbon, RibbonGroup::Blue, false, 1},   {40, CardKind::Light, RibbonGroup::None, false, 1},
        {41, CardKind::DoublePi, RibbonGroup::None, false, 2}, {44, CardKind::Light, RibbonGroup::None, false, 1},
        {45, CardKind::Animal, RibbonGroup::None, false, 1},   {46, CardKind::Ribbon, RibbonGroup::None, false, 1},
        {47, CardKind::DoublePi, RibbonGroup::None, false, 2}, {48, CardKind::Bonus, RibbonGroup::None, false, 3},
        {49, CardKind::Bonus, RibbonGroup::None, false, 2},    {50, CardKind::Bonus, RibbonGroup::None, false, 2},
        {53, CardKind::Dummy, RibbonGroup::None, false, 0},    {54, CardKind::Back, RibbonGroup::None, false, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        assetgen::CardInfo info = assetgen::cardInfo(r.id);
        EXPECT_EQ(info.kind, r.kind);
        EXPECT_EQ(info.ribbon, r.ribbon);
        EXPECT_EQ(info.bird, r.bird);
        EXPECT_EQ(info.piValue, r.pi);
        // Four consecutive ids share a month: integer division puts 0..3 in month 1 and 44..47 in
        // month 12. From 48 on, a card belongs to no month and must report 0.
        EXPECT_EQ(info.month, r.id < 48 ? r.id / 4 + 1 : 0);
    }
    EXPECT_TRUE(assetgen::cardInfo(32).alsoDoublePi);
    EXPECT_TRUE(assetgen::cardInfo(44).rainLight);
    // Besides the ids outside both ends, 51 and 52 must throw: they are a gap between the bonus
    // cards and the dummy at 53.
    for (int id : {-1, 51, 52, 55}) EXPECT_THROW(assetgen::cardInfo(id), std::invalid_argument) << id;
}

TEST(CardArt, EveryCardFaceDiffersFromEveryOther) {
    std::vector<int> ids;
    for (int id = 0; id <= 50; ++id) ids.push_back(id);
    // 51 and 52 are left out because cardInfo rejects them as cards.
    ids.push_back(53);
    ids.push_back(54);
    // With j below i, each pair is compared once and no card with itself: 53 faces make 53 * 52 /
    // 2 = 1378 comparisons. Two images of different size count as wholly different and pass.
    for (size_t i = 0; i < ids.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            double share = differingShare(frame(mp::formatText("card_%02d.pvr.ccz", ids[i])),
                                          frame(mp::formatText("card_%02d.pvr.ccz", ids[j])));
            EXPECT_GT(share, 0.005) << "card " << ids[i] << " looks like card " << ids[j];
        }
    for (int i = 0; i <= 49; ++i)
        for (int j = 0; j < i; ++j)
            EXPECT_GT(differingShare(frame(mp::formatText("lowhighcard%02d.pvr.ccz", i)),
                                     frame(mp::formatText("lowhighcard%02d.pvr.ccz", j))),
                      0.005)
                << "high-low card " << i << " looks like " << j;
}

// The full-size face: the month disc sits in the top-left corner, the ribbon down the
// right of the picture, the light mark in the lower middle.
TEST(CardArt, FacesShowMonthColourRibbonColourAndLightMark) {
    for (int id = 0; id < 48; ++id) {
        SCOPED_TRACE(id);
        const mp::Image& card = frame(mp::formatText("card_%02d.pvr.ccz", id));
        // The checks below read fixed pixel positions without bounds checks, so a card of another
        // width has to end the test here.
        ASSERT_EQ(card.width, 110);
        assetgen::CardInfo info = assetgen::cardInfo(id);
        EXPECT_TRUE(near(card, 8, 19, assetgen::monthColour(info.month), 3)) << "month disc colour";
        // Card 46 is a ribbon card whose group is None, so ribbonColour must give a usable colour
        // for None too.
        if (info.kind == CardKind::Ribbon) {
            EXPECT_TRUE(near(card, 79, 70, assetgen::ribbonColour(info.ribbon), 3)) << "ribbon colour";
        }
        // The area is 70 by 50 pixels, 3500 in all. A light needs more than 600 red ones and any
        // other card fewer than 50, so a count from 50 to 600 fails whatever the kind.
        int red = countNear(card, 20, 110, 90, 160, {205, 30, 35, 255}, 3);
        if (info.kind == CardKind::Light) {
            EXPECT_GT(red, 600) << "light mark";
        } else {
            EXPECT_LT(red, 50) << "only lights carry the red mark";
        }
    }
    // Twelve months, twelve colours far enough apart to be told apart.
    for (int a = 1; a <= 12; ++a)
        for (int b = 1; b < a; ++b) {
            assetgen::Rgba x = assetgen::monthColour(a), y = assetgen::monthColour(b);
            // The distance is the sum of the three channel differences. Two colours 20 apart in
            // two channels and equal in the third reach exactly 40, which is not enough.
            int d = std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b);
            EXPECT_GT(d, 40) << "months " << a << " and " << b;
        }
}

TEST(CardArt, BackIsRedAndDummyIsGrey) {
    const mp::Image& back = frame("card_54.pvr.ccz");
    int red = countNear(back, 0, 0, back.width, back.height, {165, 20, 30, 255}, 4);
    EXPECT_GT(red, back.width * back.height / 3);
    const mp::Image& dummy = frame("card_53.pvr.ccz");
    // The two greys are 20 apart and the tolerance is 4, so their ranges (red 146..154 and
    // 126..134) cannot overlap and no pixel is counted twice.
    int grey = countNear(dummy, 0, 0, dummy.width, dummy.height, {150, 150, 155, 255}, 4) +
               countNear(dummy, 0, 0, dummy.width, dummy.height, {130, 130, 135, 255}, 4);
    EXPECT_GT(grey, dummy.width * dummy.height / 3);
    const mp::Image& smallBack = frame("lowhighcard49.pvr.ccz");
    EXPECT_GT(countNear(smallBack, 0, 0, smallBack.width, smallBack.height, {165, 20, 30, 255}, 4),
              smallBack.width * smallBack.height / 3);
}

}  // namespace
}  // namespace assetstest
