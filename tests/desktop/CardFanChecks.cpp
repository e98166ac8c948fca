/*
 * Finds where the cards, the turn label and bare table lie by building the scene and asking its
 * nodes, then samples those places in a finished picture through the caller's pixel function.
 * Positions are kept in design points and scaled to the picture's size, so one set of checks
 * serves any resolution. Colours are judged by loose tests and pixel counts, which leaves room for
 * filtering and blending.
 */
#include "CardFanChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "EngineSelectors.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "shell/desktop/CardFanScene.h"

using namespace mp;

namespace desktoptest {

namespace {

struct Places {
    std::vector<Vec2> faces;  // design points, one per hand card, on a part nothing covers
    Vec2 back;
    Rect label;  // the turn label's box, design points
    Vec2 felt;   // bare table
};

Places placesInTheScene() {
    Director& director = Director::instance();
    // Drops whatever the director was running, so the caller's picture must already be drawn.
    director.reset();
    RefPtr<Scene> scene = cardfan::createCardFanScene();
    director.runWithScene(scene);
    Places places;
    for (int card = 0; card < cardfan::kHandCards; ++card) {
        char name[32];
        std::snprintf(name, sizeof name, "card_%02d.pvr.ccz", card);
        Node* sprite = harness::findSprite(name);
        EXPECT_NE(sprite, nullptr) << name;
        // EXPECT does not stop the function. A card that is not found is skipped, and the size
        // check in expectCardFanPicture() then ends the test.
        if (!sprite) continue;
        // The left edge of each card shows: the next card lies over its right part.
        const Size size = sprite->getContentSize();
        // Fractions of the card's own size: on a 100 x 200 card this is the local point (12, 90),
        // carried through the card's rotation and position.
        places.faces.push_back(sprite->convertToWorldSpace(Vec2(size.width * 0.12f, size.height * 0.45f)));
    }
    // The back's lattice, between its edge and the emblem in the middle.
    if (Node* back = harness::findSprite(cardfan::kBackFrame)) {
        const Size size = back->getContentSize();
        places.back = back->convertToWorldSpace(Vec2(size.width * 0.3f, size.height * 0.75f));
    }
    if (Label* label = harness::findLabel(cardfan::kTurnText)) places.label = harness::worldBox(label);
    // A fixed point, not read from a node: it has to stay clear of the cards and the label if the
    // layout changes.
    places.felt = Vec2(60, 700);
    // Only plain values are left in `places`, so the nodes may go now.
    director.reset();
    return places;
}

// Testing the smallest channel asks for bright and nearly neutral: (250, 240, 190) passes, (255,
// 255, 150) does not.
bool isCardStock(Color4B c) { return std::min({c.r, c.g, c.b}) > 185; }
bool isFelt(Color4B c) { return c.g > c.r + 25 && c.g > c.b + 25; }
// Red must lead as well as be strong: (150, 80, 100) passes, while (150, 100, 100) fails on green.
bool isCardBackRed(Color4B c) { return c.r > 110 && c.r > c.g + 60 && c.r > c.b + 40; }
bool isWhiteText(Color4B c) { return std::min({c.r, c.g, c.b}) > 200; }

}  // namespace

void expectCardFanPicture(int width, int height, const PixelAt& pixel) {
    const Places places = placesInTheScene();
    const float sx = static_cast<float>(width) / Director::kDesignSize.width;
    const float sy = static_cast<float>(height) / Director::kDesignSize.height;
    // Design y runs up from the bottom and picture rows run down from the top, hence height - y
    // before scaling.
    auto toPixel = [&](Vec2 p) {
        return std::pair<int, int>(static_cast<int>(std::lround(p.x * sx)),
                                   static_cast<int>(std::lround((Director::kDesignSize.height - p.y) * sy)));
    };
    // How many pixels of the 7 x 7 patch around a design point pass `test`.
    auto centre = [&](Vec2 p) {
        // Only words the failure message, giving the middle pixel's position and colour.
        const auto [x, y] = toPixel(p);
        const Color4B c = pixel(x, y);
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is (" + std::to_string(c.r) + ", " +
               std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
    };
    // A patch has 49 pixels, so a threshold of 45 asks for nearly all and 20 for about two fifths.
    // Coordinates are not clamped: a point must lie at least 3 pixels inside the picture.
    auto patch = [&](Vec2 p, bool (*test)(Color4B)) {
        const auto [cx, cy] = toPixel(p);
        int n = 0;
        for (int y = cy - 3; y <= cy + 3; ++y) {
            for (int x = cx - 3; x <= cx + 3; ++x) n += test(pixel(x, y)) ? 1 : 0;
        }
        return n;
    };

    ASSERT_EQ(places.faces.size(), static_cast<size_t>(cardfan::kHandCards));
    for (size_t card = 0; card < places.faces.size(); ++card) {
        EXPECT_GE(patch(places.faces[card], isCardStock), 20)
            << "card " << card << " shows its face: " << centre(places.faces[card]);
        EXPECT_EQ(patch(places.faces[card], isFelt), 0) << "card " << card << " is not bare table";
    }
    EXPECT_GE(patch(places.back, isCardBackRed), 40) << "the card back is red: " << centre(places.back);
    EXPECT_EQ(patch(places.back, isCardStock), 0) << "the card back is not a face";
    EXPECT_GE(patch(places.felt, isFelt), 45) << "the table is felt green: " << centre(places.felt);

    // The label: white glyphs inside its box, none in the band just above it.
    const auto [x0, yTop] = toPixel(Vec2(places.label.minX(), places.label.maxY()));
    const auto [x1, yBottom] = toPixel(Vec2(places.label.maxX(), places.label.minY()));
    ASSERT_GT(x1 - x0, 100) << "the label has a width";
    int inside = 0, above = 0;
    for (int y = yTop; y < yBottom; ++y) {
        for (int x = x0; x < x1; ++x) inside += isWhiteText(pixel(x, y)) ? 1 : 0;
    }
    const int band = yBottom - yTop;
    // A band as tall as the label, ending 4 pixels clear of it: for rows 300 to 339 it covers 256
    // to 295.
    for (int y = yTop - band - 4; y < yTop - 4; ++y) {
        for (int x = x0; x < x1; ++x) above += isWhiteText(pixel(x, y)) ? 1 : 0;
    }
    // More than a twentieth of the box must be white: over 400 pixels for a box of 200 x 40.
    EXPECT_GT(inside, (x1 - x0) * band / 20) << "text pixels where the label is";
    EXPECT_EQ(above, 0) << "and none on the bare table above it";
}

}  // namespace desktoptest
