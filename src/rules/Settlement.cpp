/*
 * Turns a win into points and multiplier, then into the payment, fee and bonuses. stopScore feeds
 * SettlementInput::score, from which settleGame works without touching any game state.
 */
#include "rules/Settlement.h"

#include <algorithm>
#include <limits>

namespace {

// a × b for non-negative values, held at the int64 maximum instead of overflowing.
int64_t saturatedProduct(int64_t a, int64_t b) {
    // Returning here also keeps the division below away from a zero b.
    if (a <= 0 || b <= 0) return 0;
    if (a > std::numeric_limits<int64_t>::max() / b) return std::numeric_limits<int64_t>::max();
    return a * b;
}

}  // namespace

StopScore stopScore(const ScoreContext& ctx, int winner, WinKind kind) {
    if (kind != WinKind::Stop) return StopScore{7, 1};
    return StopScore{scorePoints(ctx, winner), scoreMultiplier(ctx, winner, 1 - winner)};
}

SettlementAmounts settleGame(const SettlementInput& in) {
    SettlementAmounts out;
    out.full = saturatedProduct(saturatedProduct(in.score.points, int64_t{in.score.multiplier}), in.stake);
    out.amount = std::max<int64_t>(0, std::min({out.full, in.winnerMoney, in.loserMoney}));
    const int32_t rate = std::clamp(in.feePercent, 0, 100);
    // The cast drops fractions: 999 at 5 percent gives 49.
    out.fee = static_cast<int64_t>(static_cast<double>(out.amount) * (rate * 0.01));
    out.fee = std::clamp<int64_t>(out.fee, 0, out.amount);
    if (in.bonusLimit > 0) {
        for (int i = 0; i < kWinBonusKinds; ++i) {
            if (!in.bonusOn[i]) continue;
            // The part is counted in single precision, as the result popup counts it.
            const double part = static_cast<double>(static_cast<float>(out.full) * kWinBonusRates[i]);
            // Bonuses build on the full product, not the limited amount. Comparing before the cast
            // keeps oversized values out of int64: a full of 10000 with limit 2000 gives 2000 for
            // the 30 percent part.
            out.bonusParts[i] = part >= static_cast<double>(in.bonusLimit) ? in.bonusLimit : static_cast<int64_t>(part);
            out.bonus += out.bonusParts[i];
        }
    }
    return out;
}
