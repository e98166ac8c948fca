// Where every card of the table rests, the moves that bring it there, the marks on the
// local hand and the point displays beside the seats.
#include <algorithm>
#include <cstdio>

#include "account/MatgoPosition.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "rules/Scoring.h"
#include "table/GamePlay.h"
#include "table/TableText.h"

namespace {

// Turns the card model in m_cards into sprites on the table. restPlaceOf looks up where a card
// lies and gives its position, scale and depth; placeAllCards applies that to the whole deck,
// creating sprites as cards first appear and hiding those with no place. Callers change the model
// first and then ask for the placement, which also refreshes the other hand and the marks on the
// local one. Dummy cards are followed by hand slot instead of by card. The point, go and pile
// displays are redrawn from the same model, with side 0 for the local player and side 1 for the
// other.
constexpr int kMoveTag = 7001;
constexpr int kMarkFirst = 100;
constexpr int kMarkFixed = 101;
constexpr int kMarkBomb = 102;
constexpr int kMarkShake = 103;
// These tags share the card sprite's children with the mission badge, which uses 104, so a new
// mark needs a number of its own.
constexpr int kMarkDim = 105;

// Stops only the earlier action with the move tag, so two moves never pull at one sprite while its
// other actions go on. Visibility, rotation and depth change at once, before the sprite travels.
// With zero or negative seconds it jumps to the end state. The sprite must not be null.
void moveSprite(mp::Sprite* sprite, mp::Vec2 to, float scale, int z, float seconds) {
    sprite->stopActionByTag(kMoveTag);
    sprite->setVisible(true);
    sprite->setRotation(0);
    if (sprite->getParent()) sprite->getParent()->reorderChild(sprite, z);
    if (seconds <= 0) {
        sprite->setPosition(to);
        sprite->setScale(scale);
        return;
    }
    auto move = mp::Spawn::create({mp::MoveTo::create(seconds, to), mp::ScaleTo::create(seconds, scale)});
    move->setTag(kMoveTag);
    sprite->runAction(move.get());
}

}  // namespace

std::string CardFrameName(int32_t card) {
    char name[32];
    std::snprintf(name, sizeof name, "card_%02d.pvr.ccz", static_cast<int>(card));
    return name;
}

// Returns the card's sprite, making it on first use; an invalid card gives null. The table node
// keeps the sprite alive and the array holds a plain pointer. A new sprite has no position yet, so
// the caller must place it.
mp::Sprite* CGamePlay::SetCardSprite(CardId card) {
    if (card < 0 || card >= kDeckCardCount) return nullptr;
    mp::Sprite*& slot = m_pCardSprite[static_cast<size_t>(card)];
    if (slot) return slot;
    auto sprite = mp::Sprite::create(CardFrameName(card));
    sprite->setScale(FIELD_SCALE);
    addChild(sprite.get(), Z_NEW_CARD);
    slot = sprite.get();
    return slot;
}

// Lookup only: the result is null for an invalid card and for one that has no sprite yet.
mp::Sprite* CGamePlay::cardSprite(CardId card) const {
    if (card < 0 || card >= kDeckCardCount) return nullptr;
    return m_pCardSprite[static_cast<size_t>(card)];
}

mp::Sprite* CGamePlay::handSprite(int slot) const {
    if (slot < 0 || slot >= kHandSize) return nullptr;
    const CardId card = m_cards.m_nMyHandCard[slot];
    // Several slots can hold the same DUMMY_CARD value, so the slot, not the card, identifies the
    // sprite.
    if (card == DUMMY_CARD) return m_pDummySprite[static_cast<size_t>(slot)];
    return cardSprite(card);
}

// Cards at one position fan out to the lower right by 10 and 14 units per slot, or by half of that
// from a depth of 3. Slot 3 in a stack of depth 4 is thus shifted by 15 and -21.
mp::Vec2 CGamePlay::fieldSlotPosition(int position, int slot, int depth) const {
    const mp::Vec2 p = g_STR_MatgoPosition[std::clamp(position, 0, kFieldPositions - 1)];
    const float s = depth < 3 ? 1.0f : 0.5f;
    return mp::Vec2(p.x + 10.0f * static_cast<float>(slot) * s, p.y - 14.0f * static_cast<float>(slot) * s);
}

mp::Vec2 CGamePlay::pileSlotPosition(int seat, int row, int index) const {
    const mp::Vec2* rows = seat == 0 ? g_STR_MyBadakCard : g_STR_YourBadakCard;
    const mp::Vec2 b = rows[std::clamp(row, 0, 3)];
    return mp::Vec2(b.x + 15.0f * static_cast<float>(index), b.y);
}

// Five cards make a row: slot 7 is row 1, column 2, which is 206 units right of the row's start.
// Raising the hand changes only the height.
mp::Vec2 CGamePlay::handSlotPosition(int slot, bool raised) const {
    const int row = slot < 5 ? 0 : 1;
    const int column = slot < 5 ? slot : slot - 5;
    const float x = g_STR_MyCard[row].x + 103.0f * static_cast<float>(column);
    const float restY = row == 0 ? -410.0f : -489.0f;
    return mp::Vec2(x, raised ? g_STR_MyCard[row].y : restY);
}

// Searches the field, then both captured piles, then the local hand, and the first match wins. It
// returns false and leaves out untouched when the card is in none of them. The index is added to
// the depth so that later cards cover earlier ones.
bool CGamePlay::restPlaceOf(CardId card, RestPlace& out) const {
    if (card < 0 || card >= kDeckCardCount) return false;
    int slot = 0;
    const int position = m_cards.findOnField(card, &slot);
    if (position >= 0) {
        out.position = fieldSlotPosition(position, slot, m_cards.checkBadakDepth(position));
        out.scale = FIELD_SCALE;
        out.z = Z_FIELD + slot;
        return true;
    }
    for (int seat = 0; seat < 2; ++seat) {
        const CapturedPiles& piles = m_cards.pilesOf(seat);
        for (int row = 0; row < kCapturedRows; ++row) {
            for (int i = 0; i < piles.depth(row); ++i) {
                if (piles.rows[row][i] != card) continue;
                out.position = pileSlotPosition(seat, row, i);
                out.scale = FIELD_SCALE;
                out.z = (row == ROW_RIBBON ? Z_RIBBON : Z_PILE) + i;
                return true;
            }
        }
    }
    for (int i = 0; i < kHandSize; ++i) {
        if (m_cards.m_nMyHandCard[i] != card) continue;
        out.position = handSlotPosition(i, m_bHandRaised);
        out.scale = HAND_SCALE;
        out.z = Z_HAND + i;
        return true;
    }
    return false;
}

// Matches the dummy sprites to the slots that now hold dummies. All look alike, so existing ones
// are handed out in order, missing ones are made and the surplus is removed. With sprites at slots
// 2 and 6 and a single dummy now at slot 1, slot 1 takes the first and the second goes. A reused
// sprite keeps its old position until it is moved.
void CGamePlay::syncDummySprites() {
    std::vector<mp::Sprite*> sprites;
    for (auto& sprite : m_pDummySprite) {
        if (sprite) sprites.push_back(sprite);
        sprite = nullptr;
    }
    size_t next = 0;
    for (int i = 0; i < kHandSize; ++i) {
        if (m_cards.m_nMyHandCard[i] != DUMMY_CARD) continue;
        mp::Sprite* sprite = nullptr;
        if (next < sprites.size()) {
            sprite = sprites[next++];
        } else {
            auto made = mp::Sprite::create(CardFrameName(DUMMY_CARD));
            made->setScale(HAND_SCALE);
            made->setPosition(handSlotPosition(i, m_bHandRaised));
            addChild(made.get(), Z_HAND + i);
            sprite = made.get();
        }
        m_pDummySprite[static_cast<size_t>(i)] = sprite;
    }
    for (; next < sprites.size(); ++next) sprites[next]->removeFromParent();
}

void CGamePlay::placeAllCards(float seconds) {
    // Must come first, because the dummy loop below reads the slots this fills.
    syncDummySprites();
    for (CardId card = 0; card < kDeckCardCount; ++card) {
        RestPlace place;
        const bool shown = restPlaceOf(card, place);
        mp::Sprite* sprite = cardSprite(card);
        if (!sprite && shown) {
            // A card the table shows for the first time (a bonus card of the deal, a drawn
            // card) comes from the deck.
            sprite = SetCardSprite(card);
            sprite->setPosition(g_STR_MatgoBackCard);
        }
        if (!sprite) continue;
        if (shown) {
            moveSprite(sprite, place.position, place.scale, place.z, seconds);
        } else {
            sprite->setVisible(false);  // a card the table does not show (a hand it cannot see)
        }
    }
    for (int i = 0; i < kHandSize; ++i) {
        if (mp::Sprite* dummy = m_pDummySprite[static_cast<size_t>(i)])
            moveSprite(dummy, handSlotPosition(i, m_bHandRaised), HAND_SCALE, Z_HAND + i, seconds);
    }
    refreshOtherHand();
    refreshHandsCardState();
}

void CGamePlay::SetBadakCardArrange(float seconds) {
    m_cards.arrangeBadak();
    placeAllCards(seconds);
}

// Sorting changes which slots hold dummies, so their sprites are matched again. Nothing moves
// here; the caller has to place the cards afterwards.
void CGamePlay::SetMyCardArrange() {
    m_cards.arrangeMyHand();
    syncDummySprites();
}

// Raises the hand for the local turn or lowers it for the other player's, switching the turn
// displays to match. The hand is sorted only when lowered, so slots keep their order while it is
// raised.
void CGamePlay::SetMyCardBoard(bool raise) {
    if (!raise) SetMyCardArrange();
    // Stored before anything moves, because later placements take the hand's height from it.
    m_bHandRaised = raise;
    m_pHandBoard->stopActionByTag(kMoveTag);
    auto move = mp::MoveTo::create(0.1, mp::Vec2(0, raise ? -393.0f : -442.0f));
    move->setTag(kMoveTag);
    m_pHandBoard->runAction(move.get());
    for (int i = 0; i < kHandSize; ++i) {
        if (mp::Sprite* sprite = handSprite(i))
            moveSprite(sprite, handSlotPosition(i, raise), HAND_SCALE, Z_HAND + i, 0.1f);
    }
    if (raise) {
        PlayEffectSound(33);
        m_pOtherHandTurn->setVisible(false);
        m_pTurnBoard->setVisible(true);
        m_pTurnMarker[0]->setVisible(true);
        m_pTurnMarker[1]->setVisible(false);
    } else {
        m_pTurnBoard->setVisible(false);
        m_pTurnMarker[0]->setVisible(false);
        m_pTurnMarker[1]->setVisible(true);
        m_pOtherHandTurn->setVisible(true);
    }
    refreshHandsCardState();
}

// Image n - 1 stands for a hand of n cards; a count of 0 hides them all.
void CGamePlay::refreshOtherHand() {
    for (int n = 1; n <= kHandSize; ++n)
        m_pOtherHandImage[static_cast<size_t>(n - 1)]->setVisible(n == m_cards.m_nYourHandCount);
}

// Marks each regular card of a face-up hand. An able card gets exactly one of the first three
// pictures, with bomb ahead of first and first ahead of fixed. Any other card is dimmed and may
// carry the shake or fixed picture as well. For example, an able card with check2Card and
// checkBadak2Card both true shows the bomb picture and no dimming.
void CGamePlay::refreshHandsCardState() {
    if (!m_bHandFaceUp) return;
    for (CardId card : m_cards.m_nMyHandCard) {
        if (!isRegularCard(card)) continue;
        mp::Sprite* sprite = cardSprite(card);
        if (!sprite) continue;
        const bool able = m_cards.checkAble(card);
        const bool three = m_cards.check3Card(card);
        const bool two = m_cards.check2Card(card);
        const bool bomb = able && (three || (two && m_cards.checkBadak2Card(card)));
        const bool first = m_cards.checkFirst(card);
        const bool fewerThanThree = m_cards.myHandCountOfMonth(cardMonth(card)) < 3;
        const bool shown[5] = {
            able && !bomb && first,
            (able && !bomb && !first) || (!able && fewerThanThree && m_cards.checkFixed(card) && two),
            bomb,
            !able && three,
            !able,
        };
        const int tags[5] = {kMarkFirst, kMarkFixed, kMarkBomb, kMarkShake, kMarkDim};
        const char* frames[4] = {"CardState_First.pvr.ccz", "CardState_Fixed.pvr.ccz", "CardState_Booom.pvr.ccz",
                                 "CardState_Shake.pvr.ccz"};
        const mp::Size size = sprite->getContentSize();
        for (int k = 0; k < 5; ++k) {
            mp::Node* mark = sprite->getChildByTag(tags[k]);
            // A mark is created only when first needed; later it is just shown or hidden.
            if (!mark && !shown[k]) continue;
            if (!mark) {
                if (k < 4) {
                    auto picture = mp::Sprite::create(frames[k]);
                    picture->setAnchorPoint(mp::Vec2(0, 1));
                    picture->setPosition(0, size.height);
                    picture->setScale(0.75f);
                    // The sprite holds the picture after the local pointer ends, so mark stays
                    // valid. Depth 2 keeps it above the dimming layer at depth 1.
                    sprite->addChild(picture.get(), 2, tags[k]);
                    mark = picture.get();
                } else {
                    auto dim = mp::LayerColor::create(mp::Color4B{0, 0, 0, 127}, size.width, size.height);
                    sprite->addChild(dim.get(), 1, tags[k]);
                    mark = dim.get();
                }
            }
            mark->setVisible(shown[k]);
        }
    }
}

// The refresh visits only cards still in the hand, so a card that leaves it would keep its last
// marks without this. The mission badge is not touched.
void CGamePlay::clearHandMarks(CardId card) {
    mp::Sprite* sprite = cardSprite(card);
    if (!sprite) return;
    for (int tag : {kMarkFirst, kMarkFixed, kMarkBomb, kMarkShake, kMarkDim}) {
        if (mp::Node* mark = sprite->getChildByTag(tag)) mark->setVisible(false);
    }
}

// ---------------------------------------------------------------------------
// Point displays

void CGamePlay::Check_Draw_MyPoint() {
    m_tDisplayCounts[0] = pointDisplayCounts(m_cards.m_nMyBadakCard);
    m_nDisplayedPoints[0] = m_tDisplayCounts[0].points;
    Set_Sprite_Point_Number(0, m_nDisplayedPoints[0]);
}

void CGamePlay::Check_Draw_YourPoint() {
    m_tDisplayCounts[1] = pointDisplayCounts(m_cards.m_nYourBadakCard);
    m_nDisplayedPoints[1] = m_tDisplayCounts[1].points;
    Set_Sprite_Point_Number(1, m_nDisplayedPoints[1]);
}

// Replaces the side's digits, last digit first and going left from x 244.5. For 120 the 0 stands
// at 244.5, the 2 at 221.5 and the 1 at 198.5. Negative points are drawn as 0. Five or more digits
// use the smaller, tighter form, and at most seven are drawn.
void CGamePlay::Set_Sprite_Point_Number(int side, int points) {
    if (side < 0 || side > 1) return;
    for (mp::Sprite* digit : m_vPointDigits[side]) digit->removeFromParent();
    m_vPointDigits[side].clear();
    std::vector<int> digits;
    int value = std::max(points, 0);
    // The body runs once even for 0, so a zero is still drawn.
    do {
        digits.push_back(value % 10);
        value /= 10;
    } while (value > 0 && digits.size() < 7);
    const bool small = digits.size() >= 5;
    for (size_t k = 0; k < digits.size(); ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "point%d.pvr.ccz", digits[k]);
        auto sprite = mp::Sprite::create(name);
        const float fk = static_cast<float>(k);
        if (small) {
            sprite->setScale(0.65f);
            sprite->setPosition(244.5f - 15.0f * fk, side == 0 ? -130.5f : 300.5f);
        } else {
            sprite->setPosition(244.5f - 23.0f * fk, side == 0 ? -124.5f : 307.5f);
        }
        addChild(sprite.get(), 2);
        m_vPointDigits[side].push_back(sprite.get());
    }
}

void CGamePlay::CheckGoCnt() {
    for (int side = 0; side < 2; ++side) {
        if (m_pGoSprite[side]) m_pGoSprite[side]->removeFromParent();
        char name[32];
        // The clamp keeps the frame name to a single digit.
        std::snprintf(name, sizeof name, "go%d.pvr.ccz", std::clamp(m_cards.m_nGoCount[side], 0, 9));
        auto sprite = mp::Sprite::create(name);
        sprite->setPosition(122.5f, side == 0 ? -120.0f : 309.0f);
        addChild(sprite.get(), 2);
        m_pGoSprite[side] = sprite.get();
    }
}

void CGamePlay::CheckPickCard() {
    for (int side = 0; side < 2; ++side) {
        const PickCounts counts = pickCounts(m_cards.pilesOf(side));
        for (int row = 0; row < 4; ++row) {
            const int value = counts.value[row];
            m_pCountLabel[side][row]->setString(std::to_string(value));
            m_pCountBadge[side][row]->setVisible(value != 0);
        }
    }
}

// Redraws everything that depends on the captured piles. buildMissionBoard sets the mission hook,
// and the test lets this run before that.
void CGamePlay::CheckPoint() {
    Check_Draw_MyPoint();
    Check_Draw_YourPoint();
    if (m_fnMissionCheck) m_fnMissionCheck();
    CheckPickCard();
}
