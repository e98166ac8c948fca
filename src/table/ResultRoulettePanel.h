#pragma once
// The roulette gauge under the result board: the roulette icon with the tickets held, the
// gauge of games played in a row toward the next ticket, and the games still needed. One
// counted game rises the panel into place and fills the gauge; a game that earns a ticket
// turns the icon, fills the gauge to the top and empties it.
#include <string>

#include "engine/core/Node.h"
#include "rules/GameResult.h"

namespace mp {
class Label;
class ProgressTimer;
class Sprite;
}  // namespace mp

class CResultRoulettePanel : public mp::Node {
public:
    bool init() override;

    // The panel's place when shown; it rises into it from this far below.
    void setHome(mp::Vec2 home);
    static constexpr float kRiseDistance = 228.0f;

    // The stored state: the tickets held and the games still needed for the next one.
    void showStored(const RouletteGauge& stored);
    // One game counted by the gauge, from `before` to `step.after`.
    void play(const RouletteGauge& before, const RouletteStep& step);
    void stop();

    float gaugePercent() const;
    mp::Sprite* icon() const { return m_pIcon; }
    const std::string& ticketText() const;
    const std::string& gamesText() const;

private:
    mp::Vec2 m_vHome;
    mp::Sprite* m_pIcon = nullptr;
    mp::ProgressTimer* m_pGauge = nullptr;
    mp::Label* m_pTickets = nullptr;
    mp::Label* m_pGames = nullptr;
};
