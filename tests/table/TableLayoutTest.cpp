// The table's layout on a built table: field fans, the marks on the local hand, the point
// digits and the captured-row badges; and the sounds: effects follow the sound option,
// announcements the voice switch, and a critical landing vibrates when vibration is on.
#include <cmath>

#include "app/Options.h"
#include "app/PlatformBridge.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/nodes/Label.h"
#include "tests/table/TableFixture.h"

// Reaches the table's card state and private steps, as the rules core's functions would.
class CTableTestAccess {
public:
    // Hands out a reference, so a test edits the table's own cards in place; nothing on screen
    // moves until placeAllCards or CheckPoint runs.
    static GameCardState& cards(CGamePlay& t) { return t.m_cards; }
    static void handFaceUp(CGamePlay& t) { t.m_bHandFaceUp = true; }
    // The landing is played from a copy: m_tLaid takes the cards as they stand at this call, so a
    // test must finish editing the field before it hits. The play record is cleared but for the
    // local player's id, so nothing from an earlier play carries over.
    static void hit(CGamePlay& t, CardId card) {
        t.m_tLaid = t.m_cards;
        t.m_tPlay = _tagRetPlayCard{};
        t.m_tPlay.userId = t.localId();
        t.Hit_Effect(t.cardSprite(card), card);
    }
};

namespace tabletest {
namespace {

class TableLayout : public TableTest {
protected:
    // Gives a test a table whose cards are reset and whose hand is face up, so that it can set out
    // its own position. A null table is passed on, and each caller asserts on it before use.
    CGamePlay* built() {
        CGamePlay* t = enterTable(1);
        if (t) {
            CTableTestAccess::cards(*t).resetForNewGame();
            CTableTestAccess::handFaceUp(*t);
        }
        return t;
    }
    static void setHand(GameCardState& s, std::initializer_list<CardId> cards) {
        std::fill(std::begin(s.m_nMyHandCard), std::end(s.m_nMyHandCard), CARD_NONE);
        int i = 0;
        for (CardId c : cards) s.m_nMyHandCard[i++] = c;
    }
    // A mark that was never attached and one that is merely hidden both read as not shown. The
    // card's sprite itself must exist.
    static bool markShown(CGamePlay& t, CardId card, int tag) {
        mp::Node* mark = t.cardSprite(card)->getChildByTag(tag);
        return mark && mark->isVisible();
    }
};

TEST_F(TableLayout, AFieldPositionFansAtHalfSpacingFromThreeCards) {
    CGamePlay* t = built();
    ASSERT_NE(t, nullptr);
    GameCardState& s = CTableTestAccess::cards(*t);
    // The first index is the field position, the second the card's place in the stack there.
    s.m_nBadakCard[2][0] = 8;
    s.m_nBadakCard[2][1] = 9;
    s.m_nBadakCard[5][0] = 20;
    s.m_nBadakCard[5][1] = 21;
    s.m_nBadakCard[5][2] = 22;
    t->placeAllCards(0);
    const mp::Vec2 p2 = g_STR_MatgoPosition[2];
    const mp::Vec2 p5 = g_STR_MatgoPosition[5];
    EXPECT_EQ(t->cardSprite(9)->getPosition(), mp::Vec2(p2.x + 10, p2.y - 14));
    EXPECT_EQ(t->cardSprite(22)->getPosition(), mp::Vec2(p5.x + 10, p5.y - 14));  // 5 and 7 per card
    // The middle card is what shows the halved spacing: the third card, at 2 x 5 and 2 x -7, lands
    // on the same offset of 10 and -14 as the second card of a pair.
    EXPECT_EQ(t->cardSprite(21)->getPosition(), mp::Vec2(p5.x + 5, p5.y - 7));
    EXPECT_EQ(t->cardSprite(22)->getLocalZOrder(), CGamePlay::Z_FIELD + 2);
    // A captured pi row: 15 points a card from its row's point, depth 151 + index.
    s.m_nMyBadakCard.add(2);
    s.m_nMyBadakCard.add(3);
    t->placeAllCards(0);
    EXPECT_EQ(t->cardSprite(3)->getPosition(), mp::Vec2(g_STR_MyBadakCard[ROW_PI].x + 15, g_STR_MyBadakCard[ROW_PI].y));
    EXPECT_EQ(t->cardSprite(3)->getLocalZOrder(), CGamePlay::Z_PILE + 1);
}

// One hand position and the marks expected on `card`. The name becomes part of the test's name, so
// it must be unique and hold only letters, digits and underscores.
struct MarkCase {
    const char* name;
    // All of `field` is laid on field position 0, so a case should list cards of one month there;
    // `captured` goes to the opponent's row.
    std::vector<CardId> hand, field, captured;
    CardId card;
    bool first, fixed, bomb, shake, dim;
};

class TableHandMarks : public TableLayout, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(TableHandMarks, ShowWhatTheCardCanDo) {
    const MarkCase& c = GetParam();
    CGamePlay* t = built();
    ASSERT_NE(t, nullptr);
    GameCardState& s = CTableTestAccess::cards(*t);
    // Unused slots need CARD_NONE, because 0 is a real card.
    std::fill(std::begin(s.m_nMyHandCard), std::end(s.m_nMyHandCard), CARD_NONE);
    for (size_t i = 0; i < c.hand.size(); ++i) s.m_nMyHandCard[i] = c.hand[i];
    for (size_t i = 0; i < c.field.size(); ++i) s.m_nBadakCard[0][i] = c.field[i];
    for (CardId card : c.captured) s.m_nYourBadakCard.add(card);
    t->placeAllCards(0);
    // Each mark is checked for absence as well as presence, so a case also fails on a mark too
    // many.
    EXPECT_EQ(markShown(*t, c.card, 100), c.first) << c.name << " first";
    EXPECT_EQ(markShown(*t, c.card, 101), c.fixed) << c.name << " fixed";
    EXPECT_EQ(markShown(*t, c.card, 102), c.bomb) << c.name << " bomb";
    EXPECT_EQ(markShown(*t, c.card, 103), c.shake) << c.name << " shake";
    EXPECT_EQ(markShown(*t, c.card, 105), c.dim) << c.name << " dim";
}

// Four consecutive numbers make a month, so 4 to 7 belong together. With 5 on the field and 6
// captured, the 4 in hand can only be contested by 7, and its mark changes from first to fixed.
// Three in hand with the month absent show shake and dim together, as there is nothing to take.
// Card 48 lies past the twelve months (0 to 47) and is not even dimmed, though nothing on the
// field matches it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableHandMarks,
    ::testing::Values(MarkCase{"MonthOnFieldNoneCaptured", {4, 20}, {5}, {}, 4, true, false, false, false, false},
                      MarkCase{"OneOfTheMonthCaptured", {4, 20}, {5}, {6}, 4, false, true, false, false, false},
                      MarkCase{"ThreeInHandMonthOnField", {4, 5, 6}, {7}, {}, 4, false, false, true, false, false},
                      MarkCase{"ThreeInHandMonthAbsent", {4, 5, 6}, {20}, {}, 4, false, false, false, true, true},
                      MarkCase{"TwoInHandTwoOnField", {4, 5}, {6, 7}, {}, 4, false, false, true, false, false},
                      MarkCase{"NothingToTake", {4, 20}, {9}, {}, 4, false, false, false, false, true},
                      MarkCase{"ABonusCardCarriesNoMark", {48, 20}, {9}, {}, 48, false, false, false, false, false}),
    [](const ::testing::TestParamInfo<MarkCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(TableLayout, PointDigitsAndRowBadges) {
    CGamePlay* t = built();
    ASSERT_NE(t, nullptr);
    t->Set_Sprite_Point_Number(0, 12345);
    // Picks the digits by image prefix and by their height of -130.5, which keeps out other
    // sprites whose names start with "point".
    auto digits = harness::findAll([](mp::Node* n) {
        auto* s = dynamic_cast<mp::Sprite*>(n);
        return s && s->getImageName().rfind("point", 0) == 0 && std::fabs(s->getPositionY() + 130.5f) < 0.01f;
    });
    ASSERT_EQ(digits.size(), 5u) << "five digits, smaller";
    EXPECT_FLOAT_EQ(digits[0]->getScale(), 0.65f);
    t->Set_Sprite_Point_Number(0, 7);
    EXPECT_NE(harness::findSprite("point7.pvr.ccz"), nullptr);
    GameCardState& s = CTableTestAccess::cards(*t);
    s.m_nMyBadakCard.add(CARD_BONUS_THREE);
    s.m_nMyBadakCard.add(2);
    // The bonus card counts three and card 2 counts one, which gives the 4 looked for below.
    t->CheckPoint();
    EXPECT_NE(harness::findLabel("4"), nullptr) << "the pi badge counts pi, the bonus card as three";
}

class TableEffects : public TableLayout {
protected:
    void SetUp() override {
        TableLayout::SetUp();
        auto backend = std::make_unique<mp::RecordingAudioBackend>();
        // The audio singleton takes over the backend, so this plain pointer is good only until
        // TearDown replaces it.
        audio = backend.get();
        mp::Audio::instance().setBackend(std::move(backend));
        SetPlatformBridge(&bridge);
    }
    void TearDown() override {
        // The bridge is a member of the fixture, so the global pointer has to be dropped before
        // the fixture is destroyed.
        SetPlatformBridge(nullptr);
        mp::Audio::instance().setBackend(nullptr);
        TableLayout::TearDown();
    }
    // Lists the effects that reached the backend since the last clearCalls, in order; a sound held
    // back by an option leaves no entry.
    std::vector<std::string> played() const {
        std::vector<std::string> names;
        for (const auto& call : audio->callsOf("playEffect")) names.push_back(call.name);
        return names;
    }
    struct VibrationBridge : CNoPlatformBridge {
        void Vibrate(int ms) override { vibrations.push_back(ms); }
        std::vector<int> vibrations;
    } bridge;
    mp::RecordingAudioBackend* audio = nullptr;
};

TEST_F(TableEffects, EffectsFollowTheSoundOptionAnnouncementsTheVoiceSwitch) {
    CGamePlay* t = built();
    ASSERT_NE(t, nullptr);
    // Drops whatever was played while the table was being entered, so the exact list below holds
    // only this test's sounds.
    audio->clearCalls();
    g_STR_Option.m_nSound = 0;
    g_STR_Option.m_nVoice = 1;
    t->PlayEffectSound(25);
    t->PlayEffectSound(9);
    t->PlayAnnounceSound(13);
    EXPECT_EQ(played(), std::vector<std::string>{"Announce/Set01/Announce_4Light.ogg"});
    audio->clearCalls();
    g_STR_Option.m_nSound = 1;
    g_STR_Option.m_nVoice = 0;
    t->PlayEffectSound(11);
    // An unknown number must be passed over quietly: the list below still has one entry, from
    // effect 11.
    t->PlayEffectSound(41);  // no such effect
    t->PlayAnnounceSound(11);
    EXPECT_EQ(played(), std::vector<std::string>{"Effect/Effect_Boom.ogg"});
}

TEST_F(TableEffects, ACriticalLandingVibratesOnlyWithVibrationOn) {
    CGamePlay* t = built();
    ASSERT_NE(t, nullptr);
    GameCardState& s = CTableTestAccess::cards(*t);
    // Four cards at one position: a critical landing.
    for (int i = 0; i < 4; ++i) s.m_nBadakCard[0][i] = 8 + i;
    t->placeAllCards(0);
    g_STR_Option.m_nSound = 1;
    g_STR_Option.m_nVibration = 0;
    audio->clearCalls();
    // Card 11 is the last of the stack 8 to 11. With vibration off the landing keeps its normal
    // sound and only the vibration is missing.
    CTableTestAccess::hit(*t, 11);
    EXPECT_TRUE(bridge.vibrations.empty());
    EXPECT_EQ(played(), std::vector<std::string>{"Effect/Effect_Card_Normal.ogg"});
    g_STR_Option.m_nVibration = 1;
    CTableTestAccess::hit(*t, 11);
    // One entry of 200 ms: the first hit added nothing.
    EXPECT_EQ(bridge.vibrations, std::vector<int>{200});
    // Two cards, nothing special: the weak landing, no vibration.
    s.m_nBadakCard[0][2] = s.m_nBadakCard[0][3] = CARD_NONE;
    audio->clearCalls();
    CTableTestAccess::hit(*t, 9);
    EXPECT_EQ(played(), std::vector<std::string>{"Effect/Effect_Card_Weak.ogg"});
    // The list is never cleared, so a size still at 1 means the weak landing added no vibration
    // although the option is on.
    EXPECT_EQ(bridge.vibrations.size(), 1u);
}

}  // namespace
}  // namespace tabletest
