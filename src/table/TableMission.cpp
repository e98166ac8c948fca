// The mission of an online game on the table: the board with the mission's cards and the
// multiplier, sliding in once both players have played their first turn, the ownership marks
// and the outcome after every change of the captured piles, and the badge on mission cards.
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "rules/Mission.h"
#include "table/GamePlay.h"
#include "table/TableText.h"

namespace {

// Shows the mission and follows it through the game. buildMissionBoard creates the closed board
// and hooks checkMissonCardOwn into CheckPoint; fillMission then stores the record and has
// setMission draw the contents. On each later check the captured piles decide which marks are
// visible and whether a mission has failed or succeeded. The result is kept in
// m_cards.m_nMissionState, so a settled mission is not evaluated again. The tag must differ from
// those of the hand marks, which are children of the same card sprites.
constexpr int kMissionBadgeTag = 104;
// Only x differs: the board opens by sliding 154 units to the left.
const mp::Vec2 kBoardClosed(288, 49);
const mp::Vec2 kBoardOpen(134, 49);

// Card centres on the board by layout, rows of column 0 then (two missions) column 1.
std::vector<mp::Vec2> slotCentres(MissionLayout layout) {
    switch (layout) {
        case MissionLayout::Three: return {{63, 122}, {103, 122}, {143, 122}};
        case MissionLayout::Four: return {{46, 122}, {84, 122}, {122, 122}, {160, 122}};
        case MissionLayout::Five: return {{61, 146}, {103, 146}, {145, 146}, {82, 86}, {124, 86}};
        case MissionLayout::Two: return {{77, 123}, {129, 123}};
        // The first two centres form mission 0's line and the last two mission 1's, the order in
        // which setMission uses them.
        case MissionLayout::TwoMissions: return {{56, 146}, {98, 146}, {56, 72}, {98, 72}};
        case MissionLayout::None: return {};
    }
    return {};
}

}  // namespace

// Has to run before the board is filled or moved, because setMission, openMission and closeMission
// use m_pMissionBoard without a null test.
void CGamePlay::buildMissionBoard() {
    auto board = mp::Sprite::create("Mission_Board.pvr.ccz");
    board->setAnchorPoint(mp::Vec2(0.1444f, 0.5f));
    board->setPosition(kBoardClosed);
    addChild(board.get(), Z_HAND_BOARD);
    m_pMissionBoard = board.get();
    m_fnMissionCheck = [this] { checkMissonCardOwn(); };
}

// The kind, slots and multiplier are stored before setMission, which reads all three.
void CGamePlay::fillMission(const _tagShuffleCard& record) {
    m_nMissionKind = record.missionKind;
    m_tMission = fillMissionSlots(record.missionKind, record.missionCards);
    // Scoring counts the multiplier's low byte.
    m_cards.m_nMissionMulti = static_cast<uint8_t>(record.missionReward & 0xFF);
    // The low byte can be 0 even when the reward is not: 256 gives 0 and is then counted as 1,
    // while 259 gives 3.
    if (m_cards.m_nMissionMulti == 0) m_cards.m_nMissionMulti = 1;
    setMission();
}

void CGamePlay::clearMissionBoard() {
    if (m_pMissionBoard) {
        // Walks a copy of the child list, because each removal changes the board's own list. The
        // copied references also keep the nodes alive during the loop.
        for (const auto& child : std::vector<mp::RefPtr<mp::Node>>(m_pMissionBoard->getChildren()))
            child->removeFromParent();
    }
    // These pointed at sprites just removed with the board's children, so they must not be used
    // again.
    for (auto& row : m_pMissionCard) row[0] = row[1] = nullptr;
    for (auto& row : m_pMissionMark)
        for (auto& column : row) column[0] = column[1] = nullptr;
    m_bMissionOpen = false;
}

// Rebuilds the board's contents from m_tMission and resets the mission states. It does not move
// the board.
void CGamePlay::setMission() {
    clearMissionBoard();
    const MissionLayout layout = missionLayout(m_tMission);
    const std::vector<mp::Vec2> centres = slotCentres(layout);
    size_t next = 0;
    for (int m = 0; m < kMissionColumns; ++m) {
        for (int r = 0; r < kMissionRows; ++r) {
            const CardId card = m_tMission.card[r][m];
            // Empty slots use up no centre, so the cards fill the layout without gaps. Cards
            // beyond the layout's centres are not drawn.
            if (card == CARD_NONE || next >= centres.size()) continue;
            auto sprite = mp::Sprite::create(CardFrameName(card));
            sprite->setScale(1.0f / 3.0f);
            sprite->setPosition(centres[next++]);
            m_pMissionBoard->addChild(sprite.get(), 0);
            m_pMissionCard[r][m] = sprite.get();
            const mp::Size size = sprite->getContentSize();
            for (int side = 0; side < 2; ++side) {
                char frame[40];
                std::snprintf(frame, sizeof frame, "Mission_Own%d.pvr.ccz", side);
                auto mark = mp::Sprite::create(frame);
                // A scale of 3 cancels the card's third, so the mark appears at its natural size.
                // Side 0 sits in the lower left corner and side 1 in the upper right, both hidden
                // until checkMissonCardOwn shows one.
                mark->setScale(3.0f);
                mark->setAnchorPoint(side == 0 ? mp::Vec2(0, 0) : mp::Vec2(1, 1));
                // Board units inside a card drawn at a third of its size.
                mark->setPosition(side == 0 ? mp::Vec2(5 * 3.0f, 7 * 3.0f)
                                            : mp::Vec2(size.width - 5 * 3.0f, size.height - 7 * 3.0f));
                mark->setVisible(false);
                sprite->addChild(mark.get());
                m_pMissionMark[r][m][side] = mark.get();
            }
        }
    }
    if (layout == MissionLayout::None && m_nMissionKind == MISSION_KIND_FORCED) {
        auto forced = mp::Sprite::create("Mission_Force.pvr.ccz");
        forced->setPosition(103, 123);
        m_pMissionBoard->addChild(forced.get(), 0);
    }
    if (m_nMissionKind != MISSION_KIND_NONE) {
        const float width = m_pMissionBoard->getContentSize().width;
        // With two missions the same multiplier is drawn twice, once for each line of cards.
        const int missions = layout == MissionLayout::TwoMissions ? 2 : 1;
        for (int i = 0; i < missions; ++i) {
            char frame[40];
            std::snprintf(frame, sizeof frame, "Mission_Multi_%02d.pvr.ccz", static_cast<int>(m_cards.m_nMissionMulti));
            auto multi = mp::Sprite::create(frame);
            multi->setAnchorPoint(mp::Vec2(1, 0));
            multi->setPosition(width, i == 0 ? 25.0f : 99.0f);
            m_pMissionBoard->addChild(multi.get(), 1);
            auto x = mp::Sprite::create("Mission_Multi_X.pvr.ccz");
            // Anchored by its right edge at the number's left edge, so the X stands directly
            // before the number.
            x->setAnchorPoint(mp::Vec2(1, 0));
            x->setPosition(0, 0);
            multi->addChild(x.get());
        }
    }
    initialMissionStates(m_nMissionKind, m_cards.m_nMissionState);
}

void CGamePlay::openMission() {
    // The flag makes repeated calls harmless: the sound and the slide happen once until
    // clearMissionBoard resets it.
    if (m_nMissionKind == MISSION_KIND_NONE || m_bMissionOpen || m_bSingleMode) return;
    PlayEffectSound(30);
    m_bMissionOpen = true;
    // Ends a slide still under way, which would otherwise compete with the new one.
    m_pMissionBoard->stopAllActions();
    m_pMissionBoard->runAction(mp::MoveTo::create(0.5, kBoardOpen).get());
}

void CGamePlay::closeMission() {
    m_pMissionBoard->stopAllActions();
    m_pMissionBoard->runAction(mp::MoveTo::create(0.5, kBoardClosed).get());
}

// Marks are updated before the outcome is handled, so they show the deciding state and then stay,
// as a settled mission is skipped. A mark value that matches neither side hides both marks of that
// card.
void CGamePlay::checkMissonCardOwn() {
    for (int m = 0; m < kMissionColumns; ++m) {
        if (missionSettled(m_cards.m_nMissionState[m])) continue;
        const MissionCheck check = evaluateMission(m_tMission, m, m_cards.m_nMyBadakCard, m_cards.m_nYourBadakCard);
        for (int r = 0; r < kMissionRows; ++r) {
            for (int side = 0; side < 2; ++side)
                if (mp::Sprite* mark = m_pMissionMark[r][m][side]) mark->setVisible(check.mark[r] == side);
        }
        if (check.fail) MissionFail(m);
        if (check.succeededSide >= 0) MissionSuccess(m, m_cards.seatUserId[check.succeededSide]);
    }
}

// Plays on a temporary sprite above the cards and the multiplier, which removes itself at the end.
// The announcement follows the frames and a 0.2 s pause; 0 means none.
void CGamePlay::missionAnimation(const char* pattern, int sound, int announce) {
    PlayEffectSound(sound);
    auto ani = mp::Sprite::create();
    ani->setPosition(103, 99);
    m_pMissionBoard->addChild(ani.get(), 2);
    std::vector<mp::ActionPtr> steps = {MakeFrameAnimation(pattern, 0, 8, 0.1f), mp::DelayTime::create(0.2)};
    if (announce) steps.push_back(mp::CallFunc::create([this, announce] { PlayAnnounceSound(announce); }));
    steps.push_back(mp::RemoveSelf::create());
    ani->runAction(mp::Sequence::create(std::move(steps)).get());
}

void CGamePlay::MissionFail(int mission) {
    // Together with the state change below, this keeps later checks from playing the failure
    // again.
    if (m_cards.m_nMissionState[mission] != MISSION_OPEN) return;
    m_cards.m_nMissionState[mission] = missionStateAfterFail(m_cards.m_nMissionState[mission]);
    missionAnimation("Mission_Fail%02d.pvr.ccz", 32, 0);
}

void CGamePlay::MissionSuccess(int mission, int64_t userId) {
    if (missionSettled(m_cards.m_nMissionState[mission])) return;
    // Turns the user id back into a side, 0 for the local player and 1 for anyone else.
    const int side = userId == localId() ? 0 : 1;
    m_cards.m_nMissionState[mission] = missionStateAfterSuccess(m_cards.m_nMissionState[mission], side);
    missionAnimation("Mission_Success%02d.pvr.ccz", 31, 32);
}

// Adds the badge to mission cards that already have a sprite, so it has to be called again after
// new sprites appear. The tag test prevents a second badge. It sits in the upper right corner,
// clear of the hand marks in the upper left.
void CGamePlay::refresMissionCardState() {
    if (!m_bMissionOpen) return;
    for (CardId card = 0; card < kRegularCardCount; ++card) {
        mp::Sprite* sprite = cardSprite(card);
        if (!sprite || !m_tMission.holds(card) || sprite->getChildByTag(kMissionBadgeTag)) continue;
        auto badge = mp::Sprite::create("CardState_Mission.pvr.ccz");
        badge->setAnchorPoint(mp::Vec2(1, 1));
        badge->setPosition(sprite->getContentSize().width, sprite->getContentSize().height);
        badge->setScale(0.75f);
        badge->setTag(kMissionBadgeTag);
        sprite->addChild(badge.get());
    }
}
