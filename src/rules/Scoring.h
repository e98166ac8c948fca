#pragma once
// Points, multipliers and money of a game, as pure functions of a scoring context.
// Side 0 is the local player, side 1 the opponent. Every item and multiplier is an
// unsigned byte, as the result popup and the reports carry them.
#include <cstdint>

#include "rules/CapturedPiles.h"

// Mission slot states.
constexpr int32_t MISSION_OPEN = 0;
constexpr int32_t MISSION_ACHIEVED_BY_SIDE0 = 1;
constexpr int32_t MISSION_FAILED = 2;
constexpr int32_t MISSION_ACHIEVED_BY_SIDE1 = 3;

struct ScoreContext {
    const CapturedPiles* piles[2] = {nullptr, nullptr};
    int32_t goCount[2] = {0, 0};
    uint8_t shakeCount[2] = {0, 0};  // shakes plus three-card bombs
    uint8_t pushMultiplier = 1;      // 1, 2, 4, ...; 1 when no push is in force
    uint8_t missionMultiplier = 1;
    int32_t missionState[2] = {MISSION_OPEN, MISSION_OPEN};
    bool nineAnswered = false;  // the double-pi question of this game was answered
};

// Card points of one pile, item by item.
uint8_t lightPoints(const CapturedPiles& piles);
uint8_t animalPoints(const CapturedPiles& piles);
uint8_t ribbonPoints(const CapturedPiles& piles);
uint8_t piPoints(const CapturedPiles& piles);
bool hasGodori(const CapturedPiles& piles);
bool hasBlueRibbons(const CapturedPiles& piles);
bool hasRedRibbons(const CapturedPiles& piles);
bool hasGrassRibbons(const CapturedPiles& piles);
// Light + animal + ribbon + pi points and 5/3/3/3 for complete groups; no go score.
int cardPoints(const CapturedPiles& piles);

// The single-mode engine's count of a pile (card points, logged).
int SingleModeScoreCalc(const CapturedPiles& piles);

// Point items of a side.
uint8_t checkLightScore(const ScoreContext& ctx, int side);
uint8_t checkAnimalScore(const ScoreContext& ctx, int side);
uint8_t checkBandScore(const ScoreContext& ctx, int side);
uint8_t checkSkinScore(const ScoreContext& ctx, int side);
uint8_t checkKotori(const ScoreContext& ctx, int side);
uint8_t checkBlue(const ScoreContext& ctx, int side);
uint8_t checkRed(const ScoreContext& ctx, int side);
uint8_t checkGrass(const ScoreContext& ctx, int side);
uint8_t checkGoScore(const ScoreContext& ctx, int side);

// Multipliers: w is the winner, l the loser.
uint8_t checkGoMulti(const ScoreContext& ctx, int w);  // the byte item: 0 from ten gos on (2^8)
uint8_t checkShake(const ScoreContext& ctx, int w);
uint8_t checkPush(const ScoreContext& ctx);
uint8_t checkCounter(const ScoreContext& ctx, int l);
uint8_t checkLackLight(const ScoreContext& ctx, int l);
uint8_t checkLackAnimal(const ScoreContext& ctx, int l);
uint8_t checkLackSkin(const ScoreContext& ctx, int l);
uint8_t checkAnimalDouble(const ScoreContext& ctx, int w);
uint8_t checkMission(const ScoreContext& ctx, int w);

// Composites.
int32_t scorePoints(const ScoreContext& ctx, int w);
uint32_t scoreMultiplier(const ScoreContext& ctx, int w, int l);
int64_t scoreMoney(const ScoreContext& ctx, int w, int l, int64_t stake);

// Every item and multiplier of a winner, in the order the result shows them.
struct ScoreBreakdown {
    uint8_t goMulti, shakeMulti, pushMulti, goBak, lightBak, animalBak, piBak, animalDouble, mission;
    uint8_t goPoints, lightPoints, animalPoints, ribbonPoints, piPoints;
    uint8_t godoriPoints, bluePoints, redPoints, grassPoints;
    int32_t totalPoints() const;
    uint32_t totalMultiplier() const;
};
ScoreBreakdown scoreBreakdown(const ScoreContext& ctx, int w, int l);

// What the point display stores beside each side (read by the table effects).
struct PointDisplayCounts {
    int32_t points = 0;  // card points, no go score
    uint8_t lightCount = 0;
    uint8_t rainInThree = 0;  // the rain light is one of exactly three lights
    uint8_t birdCount = 0;
    uint8_t blueCount = 0;
    uint8_t grassCount = 0;
    uint8_t redCount = 0;
};
PointDisplayCounts pointDisplayCounts(const CapturedPiles& piles);

// The captured-row counters: card counts of rows 0..2 and the pi count of row 3.
struct PickCounts {
    int32_t value[kCapturedRows] = {0, 0, 0, 0};
};
PickCounts pickCounts(const CapturedPiles& piles);
