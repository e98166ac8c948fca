/*
 * Draws the gauge of games toward the next ticket and plays the step that one finished game adds.
 * setHome must come before play, because the rise ends at the stored home and stop returns the
 * panel there. showStored sets a state without movement, while play starts from the earlier state
 * and runs the panel's rise, the gauge and the icon as separate actions on their own nodes.
 */
#include "table/ResultRoulettePanel.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "table/TableText.h"

namespace {

constexpr float kRiseSeconds = 1.0f;
constexpr float kFillDelay = 1.0f;
constexpr float kFillSeconds = 0.5f;
// The gauge starts at 1 s and is full 0.25 s later, so the icon begins to turn at the moment the
// gauge reaches the top.
constexpr float kTurnDelay = 1.25f;
constexpr float kTurnSeconds = 3.0f;
// Four full turns, so the icon ends at the angle it started from.
constexpr float kTurnDegrees = 1440.0f;
constexpr float kTopSeconds = 0.25f;

// With 3 of 5 games the gauge stands at 60. A need of zero or less gives an empty gauge instead of
// a division by zero.
float percentOf(int32_t points, int32_t needed) {
    if (needed <= 0) return 0;
    return 100.0f * static_cast<float>(points) / static_cast<float>(needed);
}

std::string gamesLeftText(int32_t games) { return std::to_string(games) + "판"; }

}  // namespace

bool CResultRoulettePanel::init() {
    if (!mp::Node::init()) return false;
    auto board = mp::Sprite::create("Result_Roulette_Board.pvr.ccz");
    addChild(board.get());
    // The panel takes the size of its picture. With the picture anchored at the corner and the
    // panel at its middle, the home place means the middle of the board.
    setContentSize(board->getContentSize());
    board->setAnchorPoint(mp::Vec2(0, 0));
    setAnchorPoint(mp::Vec2(0.5f, 0.5f));
    const mp::Size size = board->getContentSize();
    auto icon = mp::Sprite::create("Result_Roulette_Icon.pvr.ccz");
    icon->setPosition(55, size.height / 2);
    addChild(icon.get(), 1);
    m_pIcon = icon.get();
    auto tickets = mp::Label::createWithTTF("0", kTableFontExtraBold, 20);
    tickets->setAnchorPoint(mp::Vec2(0.5f, 0.5f));
    tickets->setPosition(95, 28);
    tickets->enableOutline(mp::Color4B{0, 0, 0, 255}, 2);
    addChild(tickets.get(), 2);
    m_pTickets = tickets.get();
    auto text = mp::Label::createWithTTF("룰렛게이지 발동!!\n연속으로 다음판을 진행시 게이지가 상승합니다.",
                                         kTableFontBold, 15);
    text->setAnchorPoint(mp::Vec2(0, 0.5f));
    text->setPosition(115, size.height - 32);
    addChild(text.get(), 1);
    auto gaugeBack = mp::Sprite::create("Result_Roulette_GaugeBg.pvr.ccz");
    gaugeBack->setAnchorPoint(mp::Vec2(0, 0.5f));
    gaugeBack->setPosition(115, 30);
    addChild(gaugeBack.get(), 1);
    auto gauge = mp::ProgressTimer::create(mp::Sprite::create("Result_Roulette_Gauge.pvr.ccz").get());
    // The back is anchored at its left edge and the gauge at its middle, so half the width brings
    // the two over each other.
    gauge->setPosition(115 + gaugeBack->getContentSize().width / 2, 30);
    addChild(gauge.get(), 2);
    m_pGauge = gauge.get();
    auto games = mp::Label::createWithTTF(gamesLeftText(gamesPerRouletteTicket(0)), kTableFontExtraBold, 20);
    games->setAnchorPoint(mp::Vec2(1, 0.5f));
    games->setPosition(size.width - 16, 30);
    games->setColor(mp::Color3B{255, 220, 80});
    addChild(games.get(), 1);
    m_pGames = games.get();
    return true;
}

void CResultRoulettePanel::setHome(mp::Vec2 home) {
    m_vHome = home;
    setPosition(home);
}

void CResultRoulettePanel::showStored(const RouletteGauge& stored) {
    // The number of games a ticket costs is looked up by the tickets already earned today, and
    // both the text and the gauge are measured against it.
    const int32_t needed = gamesPerRouletteTicket(stored.ticketsToday);
    m_pTickets->setString(std::to_string(stored.tickets));
    m_pGames->setString(gamesLeftText(needed - stored.points));
    m_pGauge->setPercentage(percentOf(stored.points, needed));
}

void CResultRoulettePanel::play(const RouletteGauge& before, const RouletteStep& step) {
    // Must come first: stop puts the panel back home and clears old actions, which would otherwise
    // undo the start place and fight with the new ones.
    stop();
    setPosition(m_vHome.x, m_vHome.y - kRiseDistance);
    runAction(mp::EaseBounceOut(mp::MoveTo::create(kRiseSeconds, m_vHome).get()).get());
    // Starts from the earlier points, with a negative count taken as empty. Start and end use the
    // same need: from 2 to 3 of 5 the gauge moves from 40 to 60.
    m_pGauge->setPercentage(percentOf(std::max(0, before.points), step.needed));
    if (step.earned) {
        m_pIcon->runAction(mp::Sequence::create({mp::DelayTime::create(kTurnDelay),
                                                 mp::EaseIn(mp::RotateBy::create(kTurnSeconds, kTurnDegrees).get(), 2)})
                               .get());
        // An earned ticket fills the gauge to 100 and empties it, whatever points remain in the
        // step.
        m_pGauge->runAction(
            mp::Sequence::create({mp::DelayTime::create(kFillDelay), mp::ProgressTo::create(kTopSeconds, 100),
                                  mp::ProgressTo::create(kTopSeconds, 0)})
                .get());
    } else {
        m_pGauge->runAction(
            mp::Sequence::create({mp::DelayTime::create(kFillDelay),
                                  mp::ProgressTo::create(kFillSeconds, percentOf(step.after.points, step.needed))})
                .get());
    }
    // The texts show the new state at once and do not wait for the gauge.
    m_pTickets->setString(std::to_string(step.after.tickets));
    m_pGames->setString(gamesLeftText(step.gamesLeft));
}

void CResultRoulettePanel::stop() {
    stopAllActions();
    m_pIcon->stopAllActions();
    // A turn cut short would leave the icon at an angle. The gauge keeps the value it had reached,
    // and play sets its own start value.
    m_pIcon->setRotation(0);
    m_pGauge->stopAllActions();
    setPosition(m_vHome);
}

float CResultRoulettePanel::gaugePercent() const { return m_pGauge->getPercentage(); }
const std::string& CResultRoulettePanel::ticketText() const { return m_pTickets->getString(); }
const std::string& CResultRoulettePanel::gamesText() const { return m_pGames->getString(); }
