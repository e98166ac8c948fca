#pragma once
// A player's rank and level as the lobby's summary and the profile page show them: the rank
// icon and text "user_level_ico%02d" / "user_level_txt%02d" of calcRank(money), the level
// number, the experience bar cut to the level's share and that share in percent.
#include "engine/base/Types.h"

namespace mp {
class Label;
class Node;
class Sprite;
}  // namespace mp

struct RankLevelLayout {
    mp::Vec2 rankIcon, rankText, level, expBar, percent, percentSign;  // the bar by its left edge
    const char* expBarFrame = "user_expbar.pvr.ccz";
    int z = 0;  // pictures at z, numbers above them
};

class RankLevelView {
public:
    // Adds the pieces to `parent` (rank 1, level 1, an empty bar until show()).
    void build(mp::Node* parent, const RankLevelLayout& layout);
    void show(long long money, int experience);

private:
    mp::Sprite* m_pRankIcon = nullptr;
    mp::Sprite* m_pRankText = nullptr;
    mp::Label* m_pLevel = nullptr;
    mp::Sprite* m_pExpBar = nullptr;
    mp::Label* m_pPercent = nullptr;
};
