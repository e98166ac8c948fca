/*
 * Builds the pictures and numbers of a player's rank and level once, then updates them in place.
 * build() hands the nodes to the parent and keeps plain pointers to those that change; show()
 * derives the rank from money and the level from experience. The pointers own nothing, so show()
 * must not run after the parent's nodes are destroyed.
 */
#include "app/RankLevelView.h"

#include <algorithm>
#include <string>

#include "app/MoneyUtil.h"
#include "engine/base/StringFormat.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "rules/LevelTable.h"

void RankLevelView::build(mp::Node* parent, const RankLevelLayout& layout) {
    auto rankIcon = mp::Sprite::create("user_level_ico01.pvr.ccz");
    rankIcon->setPosition(layout.rankIcon);
    parent->addChild(rankIcon.get(), layout.z);
    m_pRankIcon = rankIcon.get();
    auto rankText = mp::Sprite::create("user_level_txt01.pvr.ccz");
    rankText->setPosition(layout.rankText);
    parent->addChild(rankText.get(), layout.z);
    m_pRankText = rankText.get();
    auto expBar = mp::Sprite::create(layout.expBarFrame);
    // Anchored at the left edge so that scaling in x shortens the bar from the right.
    expBar->setAnchorPoint(mp::Vec2(0, 0.5f));
    expBar->setPosition(layout.expBar);
    parent->addChild(expBar.get(), layout.z);
    m_pExpBar = expBar.get();
    auto level = mp::Label::createWithBMFont("fonts/level_num.fnt", "1");
    level->setPosition(layout.level);
    parent->addChild(level.get(), layout.z + 1);
    m_pLevel = level.get();
    auto percent = mp::Label::createWithBMFont("fonts/ExpPerNumber.fnt", "0");
    percent->setPosition(layout.percent);
    parent->addChild(percent.get(), layout.z + 1);
    m_pPercent = percent.get();
    auto percentSign = mp::Sprite::create("percent.pvr.ccz");
    percentSign->setPosition(layout.percentSign);
    parent->addChild(percentSign.get(), layout.z + 1);
}

void RankLevelView::show(long long money, int experience) {
    // build() sets all the pointers together, so this one test makes show() do nothing before it.
    if (!m_pRankIcon) return;
    const int rank = calcRank(money);
    m_pRankIcon->setSpriteFrame(mp::formatText("user_level_ico%02d.pvr.ccz", rank));
    m_pRankText->setSpriteFrame(mp::formatText("user_level_txt%02d.pvr.ccz", rank));
    const int level = calcLevel(experience);
    // The clamp keeps the bar within its full width and the number within 0 to 100.
    const float fraction = std::clamp(calcExpPer(level, experience), 0.0f, 1.0f);
    m_pLevel->setString(std::to_string(level));
    m_pExpBar->setScaleX(fraction);
    // The cast cuts decimals: 0.755 shows 75, and 100 appears only with a full bar.
    m_pPercent->setString(std::to_string(static_cast<int>(fraction * 100)));
}
