#pragma once
// One player's captured cards: four rows by kind, each filled from index 0 and
// ended by the first -1. The rows are read freely and changed only through the
// methods, which keep each row's depth, its cards as bits and the pi row's worth
// (scoring asks for them after every play).
#include <cstdint>

#include "rules/Card.h"

constexpr int kCapturedRows = 4;
constexpr int kCapturedRowSize = 28;
constexpr int ROW_LIGHT = 0;
constexpr int ROW_ANIMAL = 1;
constexpr int ROW_RIBBON = 2;
constexpr int ROW_PI = 3;

struct CapturedPiles {
    CardId rows[kCapturedRows][kCapturedRowSize];

    CapturedPiles() { clear(); }
    void clear();

    // Number of cards in the row: the index of its first -1, 28 for a full row.
    int depth(int row) const { return m_depth[row]; }
    // Sum of piWorth over the pi row.
    int piCount() const { return m_piWorth; }
    // One bit per card id 0..50 of the row.
    uint64_t rowBits(int row) const { return m_rowBits[row]; }
    bool contains(CardId card) const;
    bool rowContains(int row, CardId card) const { return hasCardBit(m_rowBits[row], card); }

    // Sorts the card into its row (lights, animals, ribbons, else pi) and appends it.
    // Returns false, storing nothing, when the row is full.
    bool add(CardId card);
    // Appends to a given row; false when full.
    bool appendToRow(int row, CardId card);
    // Removes the card from the row, closing the gap; false when it is not there.
    bool removeFromRow(int row, CardId card);
    // The double-pi choice: the September animal leaves the animal row for the pi
    // row. False when it is not among the animals.
    bool moveSeptemberAnimalToPi();

private:
    uint8_t m_depth[kCapturedRows];
    int32_t m_piWorth;
    uint64_t m_rowBits[kCapturedRows];
};

// Who holds the card: 0 the local player's piles, 1 the opponent's, -1 neither.
int checkCardOwn(const CapturedPiles& mine, const CapturedPiles& yours, CardId card);
