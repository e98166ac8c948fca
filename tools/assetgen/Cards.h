#pragma once
// The hwatu card faces: month, flower colour, kind mark and bonus value drawn so that a
// Go-Stop player can read a card at a glance. The generator keeps its own small card
// table; the rules library is not a dependency of the art.
#include <string>

#include "Canvas.h"
#include "Text.h"

namespace assetgen {

enum class CardKind { Light, Animal, Ribbon, Pi, DoublePi, Bonus, Dummy, Back };
enum class RibbonGroup { None, Red, Blue, Grass };

struct CardInfo {
    CardKind kind = CardKind::Pi;
    int month = 0;  // 1..12 for regular cards, 0 otherwise
    RibbonGroup ribbon = RibbonGroup::None;
    bool bird = false;          // one of the three godori birds
    bool alsoDoublePi = false;  // the September animal
    int piValue = 1;            // pi the card counts for in the pi row
    bool rainLight = false;
};

// For card numbers 0..50, 53 (dummy) and 54 (face down). Other numbers are a programming error.
CardInfo cardInfo(int id);
bool isDrawableCard(int id);
Rgba monthColour(int month);
Rgba ribbonColour(RibbonGroup group);  // the ribbon drawn on the card and its kind tag
const char* monthFlower(int month);    // "송학", "매조", ...

// Draws card `id` filling a w x h picture.
Canvas drawCard(int id, int width, int height, TextRenderer& text);
Canvas drawCardBack(int width, int height, TextRenderer& text);

}  // namespace assetgen
