/*
 * Keeps each row's card array in step with its depth, its card bits and, for the pi row, the
 * running worth. Appending and removing update them together, so membership tests and pi totals
 * need no scan of the row.
 */
#include "rules/CapturedPiles.h"

void CapturedPiles::clear() {
    for (auto& row : rows) {
        for (auto& slot : row) slot = CARD_NONE;
    }
    for (auto& depth : m_depth) depth = 0;
    for (auto& bits : m_rowBits) bits = 0;
    m_piWorth = 0;
}

bool CapturedPiles::contains(CardId card) const {
    for (int row = 0; row < kCapturedRows; ++row) {
        if (rowContains(row, card)) return true;
    }
    return false;
}

bool CapturedPiles::appendToRow(int row, CardId card) {
    const int n = depth(row);
    if (n >= kCapturedRowSize) return false;
    rows[row][n] = card;
    ++m_depth[row];
    // An id outside 0 to 50 has no bit, so it is stored in the row but contains does not find it.
    m_rowBits[row] |= cardBit(card);
    if (row == ROW_PI) m_piWorth += piWorth(card);
    return true;
}

bool CapturedPiles::add(CardId card) { return appendToRow(capturedRowOf(card), card); }

bool CapturedPiles::removeFromRow(int row, CardId card) {
    const int n = depth(row);
    for (int i = 0; i < n; ++i) {
        if (rows[row][i] != card) continue;
        for (int j = i; j + 1 < n; ++j) rows[row][j] = rows[row][j + 1];
        rows[row][n - 1] = CARD_NONE;
        --m_depth[row];
        if (row == ROW_PI) m_piWorth -= piWorth(card);
        bool another = false;  // a card listed twice keeps its bit
        for (int j = i; j + 1 < n; ++j) another |= rows[row][j] == card;
        if (!another) m_rowBits[row] &= ~cardBit(card);
        return true;
    }
    return false;
}

bool CapturedPiles::moveSeptemberAnimalToPi() {
    // Checked before the removal, so a full pi row leaves the card among the animals instead of
    // losing it.
    if (depth(ROW_PI) >= kCapturedRowSize) return false;
    if (!removeFromRow(ROW_ANIMAL, CARD_SEPTEMBER_ANIMAL)) return false;
    // Not add, which would sort card 32 back into the animal row.
    return appendToRow(ROW_PI, CARD_SEPTEMBER_ANIMAL);
}

int checkCardOwn(const CapturedPiles& mine, const CapturedPiles& yours, CardId card) {
    if (mine.contains(card)) return 0;
    if (yours.contains(card)) return 1;
    return -1;
}
