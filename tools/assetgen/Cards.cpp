/*
 * Draws placeholder hwatu cards from an id. cardInfo sorts the id into a kind, month and markings
 * using the tables at the top, and drawCard lays out the face from that record. Backs, dummies and
 * bonus cards have their own layouts and return early, while month cards share a paper, a flower
 * and a mark for their kind. Sizes follow from the requested width and height, so the same code
 * serves small and large pictures. Painting runs from back to front, so later marks cover earlier
 * ones.
 */
#include "Cards.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace assetgen {

namespace {
// Ids 0 to 47 run four to a month, so id / 4 + 1 is the month and id % 4 the place in it: 44 is
// the first card of month 12. An id in none of the light, animal, ribbon or double-pi tables is a
// plain pi.
constexpr int kLights[] = {0, 8, 28, 40, 44};
constexpr int kAnimals[] = {4, 12, 16, 20, 24, 29, 32, 36, 45};
constexpr int kRibbons[] = {1, 5, 9, 13, 17, 21, 25, 33, 37, 46};
// 32 is also in kAnimals, and cardInfo relies on that to mark an animal that can count as a double
// pi.
constexpr int kDoublePi[] = {32, 41, 47};
// A subset of kAnimals; it is looked up only once a card is known to be an animal.
constexpr int kBirds[] = {4, 12, 29};
// The three ribbon groups are subsets of kRibbons. 46 is in none of them and gets
// RibbonGroup::None.
constexpr int kRed[] = {1, 5, 9};
constexpr int kBlue[] = {21, 33, 37};
constexpr int kGrass[] = {13, 17, 25};

template <size_t N>
bool in(const int (&table)[N], int id) {
    return std::find(std::begin(table), std::end(table), id) != std::end(table);
}

const Rgba kPaper{250, 243, 226, 255};
const Rgba kInk{45, 35, 30, 255};
const Rgba kLightRed{205, 30, 35, 255};

const char* ribbonName(RibbonGroup g) {
    switch (g) {
        case RibbonGroup::Red: return "홍단";
        case RibbonGroup::Blue: return "청단";
        case RibbonGroup::Grass: return "초단";
        case RibbonGroup::None: break;
    }
    return "띠";
}

// The month's flower: a cluster of petals whose arrangement changes with the card's place
// in the month, so that the two plain pi of a month never look alike.
void drawFlower(Canvas& c, int month, int position, float x, float y, float w, float h) {
    Rgba colour = monthColour(month);
    // Months 4 and 11 get a brown stem, the others a green one.
    Rgba stem = month == 11 || month == 4 ? Rgba{70, 60, 50, 255} : Rgba{70, 120, 55, 255};
    float cx = x + w / 2, cy = y + h / 2;
    if (month == 8) {  // the moon over a dark hill
        fillCircle(c, cx, cy - h * 0.12f, std::min(w, h) * 0.28f, {245, 215, 90, 255});
        // The hill is a circle centred below the box, at 1.35 h with radius 0.75 h, so its top
        // reaches 0.6 h. The pixel box passed to fillShape cuts off the rest; fillCircle would
        // spill it over the lower part of the card.
        fillShape(
            c, static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w), static_cast<int>(y + h),
            [=](float px, float py) { return sdCircle(px, py, cx, y + h * 1.35f, h * 0.75f); }, darken(colour, 0.35f));
    }
    if (month == 12) {  // rain: slanted strokes
        for (int i = 0; i < 6; ++i) {
            // The six strokes start at 0.1 to 0.85 of the width, and each leans left by 0.12 of
            // it.
            float sx = x + w * (0.1f + 0.15f * static_cast<float>(i));
            drawLine(c, sx, y + h * 0.1f, sx - w * 0.12f, y + h * 0.55f, 2, {90, 120, 170, 255});
        }
    }
    drawLine(c, cx - w * 0.3f, y + h * 0.95f, cx + w * 0.15f, y + h * 0.15f, 3, stem);
    // Places 0 to 3 get 3 to 6 petals, and the 0.7 radian turn per place below sets them further
    // apart.
    int petals = 3 + position;
    float radius = std::min(w, h) * (month == 8 ? 0.09f : 0.13f);
    for (int i = 0; i < petals; ++i) {
        float angle =
            static_cast<float>(i) / static_cast<float>(petals) * 6.2832f + static_cast<float>(position) * 0.7f;
        // Every second petal sits further out, at 0.23 instead of 0.18 of the shorter side, which
        // makes the cluster less regular.
        float ring = std::min(w, h) * (0.18f + 0.05f * static_cast<float>(i % 2));
        float px = cx + std::cos(angle) * ring, py = cy + std::sin(angle) * ring * 0.9f;
        // The sine is squeezed to 0.08 h around 0.8 h, so the petals form a low band from 0.72 h
        // to 0.88 h and leave the moon clear.
        if (month == 8) py = y + h * 0.8f + std::sin(angle) * h * 0.08f;  // grass below the moon
        fillCircle(c, px, py, radius, colour);
        strokeCircle(c, px, py, radius, 1.2f, darken(colour, 0.35f));
    }
    // Drawn last so that the light heart lies on top of the petals; for month 8 it moves down with
    // them.
    fillCircle(c, cx, month == 8 ? y + h * 0.8f : cy, radius * 0.55f, lighten(colour, 0.55f));
}

// The label is centred in the square around the circle, with a text size of 1.1 r: a radius of 20
// gives size 22.
void markCircle(Canvas& c, TextRenderer& text, const char* label, float cx, float cy, float r, Rgba fill) {
    fillCircle(c, cx, cy, r, fill);
    strokeCircle(c, cx, cy, r, 2, {255, 255, 255, 255});
    TextStyle s{Face::ExtraBold, static_cast<int>(r * 1.1f), {255, 255, 255, 255}, 1, darken(fill, 0.5f)};
    text.drawCentred(c, label, s, cx - r, cy - r, 2 * r, 2 * r);
}

// Corner radius and text size both follow the height, so a tag 20 high gets size 15 text. The
// label box is 2 pixels narrower on each side to keep text off the border.
void markTag(Canvas& c, TextRenderer& text, const std::string& label, float x, float y, float w, float h, Rgba fill,
             Rgba ink) {
    fillRoundRect(c, x, y, w, h, h / 3, fill);
    strokeRoundRect(c, x, y, w, h, h / 3, 1.5f, darken(fill, 0.4f));
    TextStyle s{Face::ExtraBold, static_cast<int>(h * 0.75f), ink, 0, {}};
    text.drawCentred(c, label, s, x + 2, y, w - 4, h);
}
}  // namespace

// 51 and 52 are left out, so cardInfo throws for them as it does for ids out of range.
bool isDrawableCard(int id) { return (id >= 0 && id <= 50) || id == 53 || id == 54; }

// The ids from 48 up are settled first because the month formula holds only below 48; 54 would
// come out as month 14. For these cards the month keeps its default.
CardInfo cardInfo(int id) {
    if (!isDrawableCard(id)) throw std::invalid_argument("no card image for " + std::to_string(id));
    CardInfo info;
    if (id == 54) {
        info.kind = CardKind::Back;
        return info;
    }
    if (id == 53) {
        info.kind = CardKind::Dummy;
        info.piValue = 0;
        return info;
    }
    if (id >= 48) {
        info.kind = CardKind::Bonus;
        // 48 is worth three pi, 49 and 50 two each.
        info.piValue = id == 48 ? 3 : 2;
        return info;
    }
    info.month = id / 4 + 1;
    // The order of the tests decides the kind. 32 is in both the animal and the double-pi table
    // and must come out as an animal with alsoDoublePi set, while 41 and 47 fall through to the
    // last branch and become DoublePi.
    if (in(kLights, id)) {
        info.kind = CardKind::Light;
        info.rainLight = id == 44;
    } else if (in(kAnimals, id)) {
        info.kind = CardKind::Animal;
        info.bird = in(kBirds, id);
        info.alsoDoublePi = in(kDoublePi, id);
    } else if (in(kRibbons, id)) {
        info.kind = CardKind::Ribbon;
        info.ribbon = in(kRed, id)     ? RibbonGroup::Red
                      : in(kBlue, id)  ? RibbonGroup::Blue
                      : in(kGrass, id) ? RibbonGroup::Grass
                                       : RibbonGroup::None;
    } else {
        info.kind = in(kDoublePi, id) ? CardKind::DoublePi : CardKind::Pi;
        info.piValue = info.kind == CardKind::DoublePi ? 2 : 1;
    }
    return info;
}

Rgba ribbonColour(RibbonGroup g) {
    switch (g) {
        case RibbonGroup::Red: return {215, 35, 45, 255};
        case RibbonGroup::Blue: return {35, 75, 200, 255};
        case RibbonGroup::Grass: return {45, 150, 65, 255};
        case RibbonGroup::None: break;
    }
    // Reached for a ribbon without a group, such as 46.
    return {170, 95, 70, 255};
}

Rgba monthColour(int month) {
    static const Rgba colours[12] = {{40, 125, 60, 255}, {215, 60, 110, 255}, {240, 145, 180, 255},
                                     {70, 55, 85, 255},  {115, 80, 195, 255}, {200, 30, 95, 255},
                                     {185, 65, 50, 255}, {95, 95, 110, 255},  {230, 180, 30, 255},
                                     {230, 95, 25, 255}, {85, 70, 45, 255},   {60, 90, 145, 255}};
    // A month outside 1 to 12 gets a neutral grey instead of reading past the table.
    return month >= 1 && month <= 12 ? colours[month - 1] : Rgba{128, 128, 128, 255};
}

const char* monthFlower(int month) {
    static const char* names[12] = {"송학",   "매조", "벚꽃", "흑싸리", "난초", "모란",
                                    "홍싸리", "공산", "국진", "단풍",   "오동", "비"};
    // Out of range gives an empty string, not null, so the result can go straight into a
    // std::string.
    return month >= 1 && month <= 12 ? names[month - 1] : "";
}

Canvas drawCardBack(int width, int height, TextRenderer& text) {
    Canvas c(width, height);
    float w = static_cast<float>(width), h = static_cast<float>(height);
    float r = std::min(w, h) * 0.08f;
    fillRoundRect(c, 0, 0, w, h, r, {165, 20, 30, 255});
    // A diamond lattice, the way hwatu backs are printed.
    float step = std::max(8.0f, w / 7);
    // Each line runs h to the right while crossing the height, so the starts begin at -h to cover
    // the left side as well. At width 110 the lines are about 15.7 apart.
    for (float d = -h; d < w + h; d += step) {
        drawLine(c, d, 0, d + h, h, 1.5f, {120, 10, 20, 255});
        drawLine(c, d, h, d + h, 0, 1.5f, {120, 10, 20, 255});
    }
    // The border comes after the lattice so that it covers the line ends along the edges.
    strokeRoundRect(c, 0, 0, w, h, r, std::max(2.0f, w * 0.04f), {60, 5, 10, 255});
    // The inset is 0.08 of the width on both axes, which keeps the gold frame equally far from all
    // four sides of a tall card.
    strokeRoundRect(c, w * 0.08f, w * 0.08f, w * 0.84f, h - w * 0.16f, r * 0.6f, 1.5f, {230, 190, 90, 255});
    float e = std::min(w, h) * 0.2f;
    fillCircle(c, w / 2, h / 2, e, {95, 10, 15, 255});
    strokeCircle(c, w / 2, h / 2, e, 2, {230, 190, 90, 255});
    TextStyle s{Face::ExtraBold, static_cast<int>(e), {230, 190, 90, 255}, 0, {}};
    text.drawCentred(c, "화투", s, w / 2 - e, h / 2 - e, 2 * e, 2 * e);
    return c;
}

// Throws std::invalid_argument, through cardInfo, for an id that has no picture.
Canvas drawCard(int id, int width, int height, TextRenderer& text) {
    CardInfo info = cardInfo(id);
    if (info.kind == CardKind::Back) return drawCardBack(width, height, text);
    Canvas c(width, height);
    float w = static_cast<float>(width), h = static_cast<float>(height);
    float r = std::min(w, h) * 0.08f;
    float u = w / 110.0f;  // layout unit: the full-size card is 110 wide
    // Scales a measure given for the 110 wide card: px(15) is 7.5 on a card 55 wide.
    auto px = [u](float v) { return v * u; };

    if (info.kind == CardKind::Dummy) {
        fillRoundRect(c, 0, 0, w, h, r, {150, 150, 155, 255});
        // The stripes rise to the right from (d, h) to (d + h, 0), so they too start at -h to fill
        // the top left corner.
        for (float d = -h; d < w; d += px(12)) drawLine(c, d, h, d + h, 0, px(3), {130, 130, 135, 255});
        strokeRoundRect(c, 0, 0, w, h, r, px(3), {70, 70, 75, 255});
        TextStyle s{Face::ExtraBold, static_cast<int>(px(30)), {255, 255, 255, 255}, 2, {70, 70, 75, 255}};
        text.drawCentred(c, "더미", s, 0, h * 0.3f, w, h * 0.2f);
        TextStyle small{Face::Bold, static_cast<int>(px(15)), {40, 40, 45, 255}, 0, {}};
        text.drawCentred(c, "뒤집기만", small, 0, h * 0.55f, w, h * 0.15f);
        return c;
    }

    if (info.kind == CardKind::Bonus) {
        fillRoundRectGradient(c, 0, 0, w, h, r, {255, 225, 110, 255}, {220, 160, 30, 255});
        strokeRoundRect(c, 0, 0, w, h, r, px(3), {120, 70, 10, 255});
        strokeRoundRect(c, px(7), px(7), w - px(14), h - px(14), r * 0.6f, px(1.5f), {255, 250, 220, 255});
        TextStyle title{Face::ExtraBold, static_cast<int>(px(20)), {150, 30, 20, 255}, 0, {}};
        text.drawCentred(c, "보너스", title, px(8), h * 0.08f, w - px(16), h * 0.16f);
        float cy = h * 0.47f;
        // The two two-pi cards carry different discs, as the printed ones carry different pictures.
        Rgba disc = id == 50 ? Rgba{30, 80, 175, 255} : Rgba{190, 30, 30, 255};
        fillCircle(c, w / 2, cy, px(30), disc);
        strokeCircle(c, w / 2, cy, px(30), px(3), {255, 245, 200, 255});
        TextStyle big{Face::ExtraBold, static_cast<int>(px(34)), {255, 255, 255, 255}, 0, {}};
        text.drawCentred(c, "+" + std::to_string(info.piValue), big, w / 2 - px(30), cy - px(30), px(60), px(60));
        TextStyle kind{Face::ExtraBold, static_cast<int>(px(20)), {60, 30, 10, 255}, 0, {}};
        // Follows the pi value, not the id, so it agrees with the number on the disc.
        text.drawCentred(c, info.piValue == 3 ? "쓰리피" : "투피", kind, px(6), h * 0.72f, w - px(12), h * 0.13f);
        TextStyle corner{Face::Bold, static_cast<int>(px(11)), {110, 60, 10, 255}, 0, {}};
        // 49 and 50 share the same value and title, so the printed id helps to tell them apart.
        text.drawCentred(c, "No." + std::to_string(id), corner, w - px(44), h - px(22), px(38), px(16));
        return c;
    }

    Rgba colour = monthColour(info.month);
    fillRoundRect(c, 0, 0, w, h, r, kPaper);
    strokeRoundRect(c, 0, 0, w, h, r, px(3), darken(colour, 0.4f));

    // Month number in the corner, the flower's name beside it.
    fillCircle(c, px(19), px(19), px(15), colour);
    TextStyle num{Face::ExtraBold, static_cast<int>(px(18)), {255, 255, 255, 255}, 1, darken(colour, 0.5f)};
    text.drawCentred(c, std::to_string(info.month), num, px(4), px(4), px(30), px(30));
    TextStyle name{Face::Bold, static_cast<int>(px(15)), kInk, 0, {}};
    text.drawCentred(c, std::string(monthFlower(info.month)) + " " + std::to_string(info.month) + "월", name, px(36),
                     px(6), w - px(40), px(26));

    int position = id % 4;
    // The flower box ends at 0.4 h + px(36), which leaves 4 units before the mark area that starts
    // at markTop.
    drawFlower(c, info.month, position, px(8), px(36), w - px(16), h * 0.4f);

    float markTop = h * 0.4f + px(40);
    // The 18 units taken off keep the bottom free for the corner label. A 110 by 170 card has
    // markTop = 108 and markH = 170 - 108 - 18 = 44.
    float markH = h - markTop - px(18);
    switch (info.kind) {
        case CardKind::Light:
            // The radius is capped by the mark area as well, so on a short card the disc does not
            // run into the flower: with markH = 44 it is 22, not 24.
            markCircle(c, text, "광", w / 2, markTop + markH / 2, std::min(markH / 2, px(24)), kLightRed);
            if (info.rainLight)
                markTag(c, text, "비광", px(6), px(40), px(40), px(18), {60, 90, 145, 255}, {255, 255, 255, 255});
            break;
        case CardKind::Animal: {
            markTag(c, text, "열끗", px(15), markTop + markH * 0.15f, w - px(30), markH * 0.7f, {250, 200, 60, 255},
                    kInk);
            if (info.bird)
                markTag(c, text, "고도리", px(6), px(40), px(52), px(18), {40, 40, 45, 255}, {255, 230, 90, 255});
            // This tag is aligned to the right and the bird tag to the left. On a 110 wide card
            // they span 64 to 104 and 6 to 58, so they would not collide on one card.
            if (info.alsoDoublePi)
                markTag(c, text, "쌍피", w - px(46), px(40), px(40), px(18), {120, 40, 160, 255}, {255, 255, 255, 255});
            break;
        }
        case CardKind::Ribbon: {
            Rgba rc = ribbonColour(info.ribbon);
            // The strip starts at 0.62 of the width and is painted over the flower already drawn.
            // It shares its colour with the tag below, so the group shows in both places.
            float rx = w * 0.62f, rw = px(22);
            fillRoundRect(c, rx, px(34), rw, h * 0.42f, px(3), rc);
            strokeRoundRect(c, rx, px(34), rw, h * 0.42f, px(3), px(1.5f), darken(rc, 0.4f));
            markTag(c, text, std::string("띠 ") + ribbonName(info.ribbon), px(10), markTop + markH * 0.15f, w - px(20),
                    markH * 0.7f, rc, {255, 255, 255, 255});
            break;
        }
        case CardKind::DoublePi:
            markTag(c, text, "쌍피", px(15), markTop + markH * 0.15f, w - px(30), markH * 0.7f, {120, 40, 160, 255},
                    {255, 255, 255, 255});
            fillCircle(c, px(12), markTop + markH / 2, px(4), {120, 40, 160, 255});
            fillCircle(c, w - px(12), markTop + markH / 2, px(4), {120, 40, 160, 255});
            break;
        // Only plain pi get here, since the back, dummy and bonus cards have returned above.
        default:
            markTag(c, text, "피", w * 0.3f, markTop + markH * 0.15f, w * 0.4f, markH * 0.7f, {235, 230, 215, 255},
                    kInk);
            break;
    }
    // Month and place in the month, so that every face is told apart.
    TextStyle corner{Face::Bold, static_cast<int>(px(11)), darken(colour, 0.3f), 0, {}};
    // The place is shown counting from 1: id 29 has month 8 and position 1, so it reads 8-2.
    text.drawCentred(c, std::to_string(info.month) + "-" + std::to_string(position + 1), corner, w - px(40), h - px(20),
                     px(34), px(16));
    return c;
}

}  // namespace assetgen
