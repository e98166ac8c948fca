/*
 * Shows how a game ended and lets the player go on, push or leave. init builds the board once; for
 * a result, setUserData must fill the texts, panels and buttons before openPopup, which takes the
 * win flag from the data kept there. After that two things run side by side: update counts the
 * number up, while actions on the child nodes drive the pictures, the panel turns and the
 * countdown. The buttons and the end of the countdown only report through the three callbacks;
 * closePopup is what stops the running parts and hides the popup.
 */
#include "table/PopupGameResult.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "app/MoneyUtil.h"
#include "app/NodeHelpers.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "table/ResultRoulettePanel.h"
#include "table/TableText.h"

namespace {

// Wait from openPopup to the countdown picture. Seven frames of 0.1 s and six of 1 s follow, so
// the exit comes at 5 + 0.7 + 6 = 11.7 s; a change here moves the moment the player leaves.
constexpr float kTimerShowSeconds = 5.0f;
// The shake starts at 5 + 0.7 + 2 = 7.7 s, as the third one-second frame begins. It runs as an
// action of its own, so it must be changed together with the delay above.
constexpr float kTimerShakeSeconds = 7.7f;
// Used for both the count-up and the first panel turn, so that the bonus panel flips in about when
// the number starts to move.
constexpr float kCountStartSeconds = 1.5f;
constexpr float kPanelFlipSeconds = 0.25f;
constexpr float kPanelStaySeconds = 1.5f;
constexpr float kFrameSeconds = 0.1f;
constexpr float kPhotoSide = 106.0f;
constexpr const char* kResultDigits = "fonts/ResultNumber.fnt";
constexpr const char* kDefaultPhoto = "userphoto_default.pvr.ccz";

// Places on the board (from its lower left).
const mp::Vec2 kTimerPlace(405, 614);
const mp::Vec2 kPhotoPlace(90, 430);
const mp::Vec2 kAmountPlace(270, 320);
const mp::Vec2 kPanelPlace(270, 172);
const mp::Vec2 kRoulettePlace(270, -75);

// The win, all-in and loss animations: frames played once, then frames repeated, at a place.
struct ResultAnimation {
    // A printf pattern that takes the frame number. Frames 0..onceLast play once, then onceLast +
    // 1..loopLast repeat.
    const char* pattern;
    int onceLast;
    int loopLast;
    mp::Vec2 place;
};
// At 0.1 s a frame, 0..6 play once in 0.7 s and then 7..10 repeat every 0.4 s.
constexpr ResultAnimation kWinAnimation{"Result_WinAni%02d.pvr.ccz", 6, 10, {104, 537}};
constexpr ResultAnimation kAllInAnimation{"Result_AllInAni%02d.pvr.ccz", 4, 6, {137, 588}};
constexpr ResultAnimation kLoseAnimation{"Result_LoseAni%02d.pvr.ccz", 5, 9, {106, 571}};

// Takes the amount without its sign, since callers put the sign and the 냥 around the result
// themselves. MoneyFormat reads the number as text, and 32 bytes hold the 20 digits of the largest
// uint64_t with its end mark.
std::string moneyDigits(uint64_t magnitude) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%" PRIu64, magnitude);
    char text[MONEY_FORMAT_MAX];
    MoneyFormat(text, digits, 2);
    return text;
}

// Negates in unsigned arithmetic, because the lowest int64_t has no positive counterpart: it comes
// out as 9223372036854775808, where a signed negation would overflow.
uint64_t magnitudeOf(int64_t value) {
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, as an empty one is found at each
// position and the loop would not end.
void replaceAll(std::string* text, const std::string& what, const std::string& with) {
    for (size_t at = text->find(what); at != std::string::npos; at = text->find(what, at + with.size()))
        text->replace(at, what.size(), with);
}

// Scales both directions alike so that the larger side becomes `side`: a 200 x 150 picture with
// side 106 gets 0.53 and shows as 106 x 79.5. A picture without a size keeps its scale, which
// avoids a division by zero.
void fitLargerSide(mp::Sprite* sprite, float side) {
    const mp::Size size = sprite->getContentSize();
    const float larger = std::max(size.width, size.height);
    if (larger > 0) sprite->setScale(side / larger);
}

// The returned pointer is borrowed: the parent keeps the label alive after addChild, and the
// caller must not hold it longer than the parent lives. addSprite works the same way.
mp::Label* addLabel(mp::Node* parent, const std::string& text, float size, mp::Vec2 anchor, mp::Vec2 place,
                    const char* font = kTableFontBold) {
    auto label = mp::Label::createWithTTF(text, font, size);
    label->setAnchorPoint(anchor);
    label->setPosition(place);
    parent->addChild(label.get(), 2);
    return label.get();
}

mp::Sprite* addSprite(mp::Node* parent, const char* frame, mp::Vec2 place, int z = 1) {
    auto sprite = mp::Sprite::create(frame);
    sprite->setPosition(place);
    parent->addChild(sprite.get(), z);
    return sprite.get();
}

}  // namespace

CPopupGameResult::CPopupGameResult(std::function<void()> onPush, std::function<void()> onContinue,
                                   std::function<void()> onExit)
    : m_fnPush(std::move(onPush)), m_fnContinue(std::move(onContinue)), m_fnExit(std::move(onExit)) {}

// Writes the stake shortened: a last group of four zeros is dropped, so "1만 0000" becomes "1만".
// The sign of the stake is dropped too.
std::string CPopupGameResult::formulaText(uint32_t points, uint32_t multiplier, int64_t stake) {
    std::string stakeText = moneyDigits(magnitudeOf(stake));
    // The leading space is part of the match, so only a whole zero group behind a larger unit is
    // cut; "5000" stays as it is. The size test keeps the subtraction below from wrapping and
    // leaves at least one character.
    const std::string cut = " 0000";
    if (stakeText.size() > cut.size() && stakeText.compare(stakeText.size() - cut.size(), cut.size(), cut) == 0)
        stakeText.resize(stakeText.size() - cut.size());
    char text[128];
    std::snprintf(text, sizeof text, "%u점 x %u배 x %s냥", points, multiplier, stakeText.c_str());
    return text;
}

// Zero gets a plus sign. The sign is written here because moneyDigits sees only the magnitude.
std::string CPopupGameResult::amountText(int64_t amount) {
    return std::string(amount < 0 ? "-" : "+") + moneyDigits(magnitudeOf(amount)) + "냥";
}

// Swaps the unit characters for the letters under which the bitmap font holds their pictures: "+1만
// 2000냥" becomes "+1D 2000E". Text for the amount label must pass through here, while the TTF
// labels take the plain form.
std::string CPopupGameResult::resultNumberText(int64_t amount) {
    std::string text = amountText(amount);
    replaceAll(&text, "경", "A");
    replaceAll(&text, "조", "B");
    replaceAll(&text, "억", "C");
    replaceAll(&text, "만", "D");
    replaceAll(&text, "냥", "E");
    return text;
}

bool CPopupGameResult::init() {
    if (!mp::Layer::init()) return false;
    // A dark veil over the table; the board in the middle, the roulette panel under it.
    auto veil = mp::LayerColor::create(mp::Color4B{0, 0, 0, 160}, mp::Director::kDesignSize);
    veil->setPosition(-288, -512);
    addChild(veil.get());
    auto board = mp::Sprite::create("Result_Board.pvr.ccz");
    board->setPosition(0, 40);
    addChild(board.get(), 1);
    m_pBoard = board.get();
    const mp::Size size = board->getContentSize();

    auto animation = mp::Sprite::create("Result_WinAni00.pvr.ccz");
    board->addChild(animation.get(), 3);
    m_pAnimation = animation.get();
    auto timer = addSprite(board.get(), "Popup_Timer00.pvr.ccz", kTimerPlace, 4);
    timer->setVisible(false);
    m_pTimer = timer;

    buildProfile(board.get());
    // The text is only a start value in the font's own letters; setUserData replaces it.
    auto amount = mp::Label::createWithBMFont(kResultDigits, "+0E", mp::TextHAlign::Center);
    amount->setAnchorPoint(mp::Vec2(0.5f, 0.5f));
    amount->setPosition(kAmountPlace);
    board->addChild(amount.get(), 2);
    m_pAmount = amount.get();
    m_pFormula = addLabel(board.get(), "", 22, mp::Vec2(0.5f, 0.5f), mp::Vec2(size.width / 2, 268));
    auto breakdown = mp::Label::createWithTTF("", kTableFontBold, 17, mp::Size(size.width - 40, 48),
                                              mp::TextHAlign::Center, mp::TextVAlign::Top);
    breakdown->setPosition(size.width / 2, 222);
    breakdown->setColor(mp::Color3B{200, 220, 255});
    board->addChild(breakdown.get(), 2);
    m_pBreakdown = breakdown.get();
    buildPanels(board.get());
    addSprite(board.get(), "Result_Money.pvr.ccz", mp::Vec2(150, 126));
    m_pNewMoney = addLabel(board.get(), "", 22, mp::Vec2(0, 0.5f), mp::Vec2(215, 126), kTableFontExtraBold);

    auto push =
        MenuItemImage_createWithSpriteFrameName("Result_Push2.pvr.ccz", "Result_Push2.pvr.ccz", [this](mp::MenuItem*) {
            // Calling an empty std::function throws, so the three callbacks are tested first and
            // may be left out by the owner.
            if (m_fnPush) m_fnPush();
        });
    m_pPushButton = push.get();
    auto again = MenuItemImage_createWithSpriteFrameName("Result_Btn_Continue_Off.pvr.ccz",
                                                         "Result_Btn_Continue_On.pvr.ccz", [this](mp::MenuItem*) {
                                                             if (m_fnContinue) m_fnContinue();
                                                         });
    m_pContinueButton = again.get();
    auto out = MenuItemImage_createWithSpriteFrameName("Result_Btn_Exit_Off.pvr.ccz", "Result_Btn_Exit_On.pvr.ccz",
                                                       [this](mp::MenuItem*) {
                                                           if (m_fnExit) m_fnExit();
                                                       });
    m_pExitButton = out.get();
    auto menu = mp::Menu::create({push.get(), again.get(), out.get()});
    menu->setPosition(0, 0);
    board->addChild(menu.get(), 2);

    auto roulette = mp::createNode<CResultRoulettePanel>();
    roulette->setHome(kRoulettePlace);
    roulette->setVisible(false);
    board->addChild(roulette.get(), 1);
    m_pRoulette = roulette.get();
    auto notice = mp::Label::createWithTTF("다음판부터 룰렛게이지가 발동합니다.", kTableFontBold, 20);
    notice->setPosition(size.width / 2, -40);
    notice->setColor(mp::Color3B{255, 230, 120});
    notice->setVisible(false);
    board->addChild(notice.get(), 1);
    m_pNotice = notice.get();

    // An empty node that exists to run the turns. Its action can be stopped without touching the
    // flip actions, which run on the panels themselves.
    auto turns = mp::Node::create();
    addChild(turns.get());
    m_pPanelTurns = turns.get();
    // The popup takes every touch while it is open: the table under it does not play.
    setTouchEnabled(true);
    setSwallowsTouches(true);
    return true;
}

// Creates the profile nodes with default pictures and texts and keeps pointers to those that
// showProfile changes later; the fixed captions are not kept.
void CPopupGameResult::buildProfile(mp::Node* board) {
    auto photo = mp::Sprite::create(kDefaultPhoto);
    photo->setPosition(kPhotoPlace);
    board->addChild(photo.get(), 1);
    fitLargerSide(photo.get(), kPhotoSide);
    m_pPhoto = photo.get();
    m_pRankIcon = addSprite(board, "user_level_ico01.pvr.ccz", mp::Vec2(172, 462));
    m_pRankText = addSprite(board, "user_level_txt01.pvr.ccz", mp::Vec2(242, 462));
    m_pNickname = addLabel(board, "", 20, mp::Vec2(0, 0.5f), mp::Vec2(298, 462));
    addSprite(board, "Result_Level.pvr.ccz", mp::Vec2(172, 422));
    m_pLevel = addLabel(board, "1", 20, mp::Vec2(0, 0.5f), mp::Vec2(198, 422), kTableFontExtraBold);
    addSprite(board, "Result_ExpBarBg.pvr.ccz", mp::Vec2(340, 422));
    auto bar = mp::ProgressTimer::create(mp::Sprite::create("Result_ExpBar.pvr.ccz").get());
    bar->setPosition(340, 422);
    board->addChild(bar.get(), 2);
    m_pExpBar = bar.get();
    m_pPercent = addLabel(board, "0%", 17, mp::Vec2(0, 0.5f), mp::Vec2(448, 422));
    addSprite(board, "Result_Exp.pvr.ccz", mp::Vec2(172, 384));
    m_pExpGain = addLabel(board, "0", 20, mp::Vec2(0, 0.5f), mp::Vec2(205, 384), kTableFontExtraBold);
}

void CPopupGameResult::buildPanels(mp::Node* board) {
    // The dealer's share and the win bonuses share one place and take turns on a win.
    auto dealer = mp::Sprite::create("Result_Dealer_Board.pvr.ccz");
    // Both panels sit on the same spot, so at most one of them may be visible. The bonus panel
    // starts hidden, and setUserData and the turns keep to this rule.
    dealer->setPosition(kPanelPlace);
    board->addChild(dealer.get(), 1);
    m_pDealerPanel = dealer.get();
    const mp::Size size = dealer->getContentSize();
    addSprite(dealer.get(), "Result_Dealer_Title.pvr.ccz", mp::Vec2(62, size.height / 2));
    m_pDealerRate =
        addLabel(dealer.get(), "0", 20, mp::Vec2(0, 0.5f), mp::Vec2(116, size.height / 2), kTableFontExtraBold);
    m_pDealerFee = addLabel(dealer.get(), "", 18, mp::Vec2(1, 0.5f), mp::Vec2(size.width - 14, size.height / 2));
    auto bonus = mp::Sprite::create("Result_Bonus_Board.pvr.ccz");
    bonus->setPosition(kPanelPlace);
    bonus->setVisible(false);
    board->addChild(bonus.get(), 1);
    m_pBonusPanel = bonus.get();
    addSprite(bonus.get(), "Result_Bonus_Title.pvr.ccz", mp::Vec2(62, size.height / 2));
    m_pBonus = addLabel(bonus.get(), "", 18, mp::Vec2(1, 0.5f), mp::Vec2(size.width - 14, size.height / 2));
}

// Only fills the gauge; it does not make the panel or the popup visible.
void CPopupGameResult::showStoredGauge(const RouletteGauge& stored) { m_pRoulette->showStored(stored); }

// Copies the result and brings the nodes to their starting state. It also undoes what an earlier
// showing may have left behind, such as a number stopped in the middle of its pop or a panel in
// the middle of its flip.
void CPopupGameResult::setUserData(const Shown& shown) {
    m_tShown = shown;
    // The amount before fee and bonuses. On a win CountIncome moves it from here; on a loss it
    // stays.
    m_llShownAmount = shown.amount;
    m_pAmount->setString(resultNumberText(shown.amount));
    m_pAmount->setScale(1);
    m_pFormula->setString(formulaText(shown.points, shown.multiplier, shown.stake));
    m_pBreakdown->setString(shown.breakdown);
    // The limit at zero has to come before magnitudeOf, which would turn -500 into 500.
    m_pNewMoney->setString(moneyDigits(magnitudeOf(std::max<int64_t>(0, shown.figures.newMoney))) + "냥");
    showProfile(shown);
    m_pDealerRate->setString(std::to_string(shown.dealRate));
    m_pDealerFee->setString("-" + moneyDigits(magnitudeOf(shown.figures.fee)) + "냥 적립");
    m_pBonus->setString(moneyDigits(magnitudeOf(shown.figures.bonus)) + "냥");
    // The dealer's share belongs to a win. On a loss both panels stay hidden, as openPopup starts
    // the turns only for a win.
    m_pDealerPanel->setVisible(shown.win);
    m_pDealerPanel->setScale(1);
    m_pBonusPanel->setVisible(false);

    // The push button needs both the button set and a multiplier, because the multiplier names its
    // picture. With a multiplier of 0 the set falls back to the two-button layout.
    const bool three = shown.buttons == ResultButtons::PushContinueOut && shown.pushButtonMulti != 0;
    const bool two = shown.buttons != ResultButtons::Out;
    m_pPushButton->setVisible(three);
    if (three) {
        char frame[40];
        std::snprintf(frame, sizeof frame, "Result_Push%u.pvr.ccz", shown.pushButtonMulti);
        // The same picture serves both states, so the push button looks alike pressed and
        // released.
        m_pPushButton->setNormalImage(mp::Sprite::create(frame).get());
        m_pPushButton->setSelectedImage(mp::Sprite::create(frame).get());
    }
    m_pContinueButton->setVisible(two);
    const float middle = m_pBoard->getContentSize().width / 2;
    m_pPushButton->setPosition(middle, 60);
    // Three buttons stand at middle - 130, middle and middle + 130, two at middle - 110 and middle
    // + 110, and a lone exit button stands in the middle.
    m_pContinueButton->setPosition(middle - (three ? 130 : 110), 60);
    m_pExitButton->setPosition(two ? middle + (three ? 130 : 110) : middle, 60);
    m_pExitButton->setVisible(true);
}

void CPopupGameResult::showProfile(const Shown& shown) {
    char frame[48];
    std::snprintf(frame, sizeof frame, "user_level_ico%02d.pvr.ccz", shown.rank);
    const mp::SpriteFrameCache& frames = mp::SpriteFrameCache::instance();
    // A rank without a picture of its own keeps the one shown before; the icon and the text are
    // tested separately.
    if (frames.hasSpriteFrame(frame)) m_pRankIcon->setSpriteFrame(frame);
    std::snprintf(frame, sizeof frame, "user_level_txt%02d.pvr.ccz", shown.rank);
    if (frames.hasSpriteFrame(frame)) m_pRankText->setSpriteFrame(frame);
    char key[48];
    std::snprintf(key, sizeof key, "p_%lld_1.png", static_cast<long long>(shown.userId));
    // Takes the photo only if it is already in the texture cache under this user's key; otherwise
    // the default picture is set, so that no photo of an earlier result remains.
    if (mp::Texture* photo = mp::TextureCache::instance().getTextureForKey(key))
        m_pPhoto->setTexture(photo);
    else
        m_pPhoto->setSpriteFrame(kDefaultPhoto);
    // The new picture may have another size than the last one, so the scale is worked out again.
    fitLargerSide(m_pPhoto, kPhotoSide);
    m_pNickname->setString(shown.nickname);
    m_pLevel->setString(std::to_string(shown.level));
    // The fill is limited to 0..1 and cut, not rounded: 0.999 shows as 99%, and 100% appears only
    // for a full bar. The bar takes the same whole number as the label, so the two agree.
    const int percent = static_cast<int>(std::clamp(shown.expFill, 0.0f, 1.0f) * 100);
    m_pPercent->setString(std::to_string(percent) + "%");
    m_pExpBar->setPercentage(static_cast<float>(percent));
    m_pExpGain->setString(std::to_string(shown.expGain));
}

const std::string& CPopupGameResult::amountLabelText() const { return m_pAmount->getString(); }

// Restarts the parts from zero, so a popup that was closed halfway opens again from the beginning.
// The data must already be set, as the win flag picks the animation and decides on the count-up
// and the panel turns.
void CPopupGameResult::openPopup(const Gauge& gauge) {
    setVisible(true);
    m_fCountTime = 0;
    m_fCountDelay = 0;
    m_bCounting = m_tShown.win;
    scheduleUpdate();
    startAnimation();
    if (m_tShown.win) startPanelTurns();
    // The countdown: the picture from 5 s, frames 0..6 at 0.1 s and 7..12 at 1 s, then out;
    // it shakes sideways from 7.7 s.
    m_pTimer->stopAllActions();
    m_pTimer->setPosition(kTimerPlace);
    m_pTimer->setVisible(false);
    m_pTimer->setSpriteFrame("Popup_Timer00.pvr.ccz");
    m_pTimer->runAction(
        mp::Sequence::create({mp::DelayTime::create(kTimerShowSeconds), mp::Show::create(),
                              MakeFrameAnimation("Popup_Timer%02d.pvr.ccz", 0, 6, kFrameSeconds),
                              MakeFrameAnimation("Popup_Timer%02d.pvr.ccz", 7, 12, 1.0f), mp::CallFunc::create([this] {
                                  if (m_fnExit) m_fnExit();
                              })})
            .get());
    // Runs beside the sequence above on the same sprite, so stopAllActions on the timer ends both.
    m_pTimer->runAction(mp::Sequence::create({mp::DelayTime::create(kTimerShakeSeconds), MakeSidewaysShake()}).get());
    m_pRoulette->setVisible(gauge.on);
    m_pNotice->setVisible(!gauge.on && gauge.notice);
    if (gauge.on) m_pRoulette->play(gauge.before, gauge.step);
}

// A win goes before all-in, so a win that is also all-in shows the win animation.
void CPopupGameResult::startAnimation() {
    const ResultAnimation& a = m_tShown.win ? kWinAnimation : m_tShown.allIn ? kAllInAnimation : kLoseAnimation;
    m_pAnimation->stopAllActions();
    m_pAnimation->setPosition(a.place);
    // Sets the first frame at once, so the last picture of an earlier animation is not seen.
    m_pAnimation->setSpriteFrame(NumberedFrameNames(a.pattern, 0, 0).front());
    m_pAnimation->runAction(
        mp::Sequence::create({MakeFrameAnimation(a.pattern, 0, a.onceLast, kFrameSeconds),
                              MakeRepeatingFrameAnimation(a.pattern, a.onceLast + 1, a.loopLast, kFrameSeconds)})
            .get());
}

void CPopupGameResult::startPanelTurns() {
    // From 1.5 s the bonus panel and the dealer panel take turns: each flips in for 0.25 s
    // and stays 1.5 s.
    auto flipIn = [](mp::Node* in, mp::Node* out) {
        return mp::CallFunc::create([in, out] {
            out->setVisible(false);
            in->setVisible(true);
            in->setScale(1, 0);
            in->stopAllActions();
            in->runAction(mp::ScaleTo::create(kPanelFlipSeconds, 1, 1).get());
        });
    };
    // A full round takes 2 x 1.75 = 3.5 s. From the opening, the bonus panel comes at 1.5 s, the
    // dealer panel at 3.25 s and the bonus panel again at 5 s.
    auto round = mp::Sequence::create(
        {flipIn(m_pBonusPanel, m_pDealerPanel), mp::DelayTime::create(kPanelFlipSeconds + kPanelStaySeconds),
         flipIn(m_pDealerPanel, m_pBonusPanel), mp::DelayTime::create(kPanelFlipSeconds + kPanelStaySeconds)});
    m_pPanelTurns->stopAllActions();
    m_pPanelTurns->runAction(
        mp::Sequence::create({mp::DelayTime::create(kCountStartSeconds), mp::RepeatForever::create(round.get())})
            .get());
}

// Cancels the automatic exit and leaves the rest of the popup running.
void CPopupGameResult::stopTimer() {
    m_pTimer->stopAllActions();
    m_pTimer->setVisible(false);
}

void CPopupGameResult::closePopup() {
    // Hiding alone would not be enough: the countdown waits on an invisible sprite, so actions go
    // on while a node is hidden and the exit callback would still come.
    stopTimer();
    m_bCounting = false;
    unscheduleUpdate();
    m_pPanelTurns->stopAllActions();
    m_pAnimation->stopAllActions();
    m_pAmount->stopAllActions();
    m_pRoulette->stop();
    setVisible(false);
}

void CPopupGameResult::update(float dt) {
    // update stays scheduled until closePopup; once the count is done, or on a loss, it does
    // nothing.
    if (m_bCounting) CountIncome(dt);
}

void CPopupGameResult::CountIncome(float dt) {
    // The count-up starts 1.5 s after opening and moves the number over one second from the
    // amount to the amount less the fee plus the bonuses; then the number pops.
    if (m_fCountDelay < kCountStartSeconds) {
        // The frame that passes 1.5 s still returns here, so counting begins with the next one and
        // the time beyond the limit is not carried over.
        m_fCountDelay += dt;
        return;
    }
    // Held at 1, so a long frame cannot count past the final amount, and the test below is met
    // exactly once per opening.
    m_fCountTime = std::min(1.0f, m_fCountTime + dt);
    m_llShownAmount = m_tShown.figures.countedAmount(m_fCountTime);
    m_pAmount->setString(resultNumberText(m_llShownAmount));
    if (m_fCountTime >= 1.0f) {
        m_bCounting = false;
        popNumber();
    }
}

void CPopupGameResult::popNumber() {
    // Waits 0.2 s, then grows to 1.25 and back to 1 within 0.3 s.
    m_pAmount->runAction(mp::Sequence::create({mp::DelayTime::create(0.2), mp::ScaleTo::create(0.15, 1.25f),
                                               mp::ScaleTo::create(0.15, 1.0f)})
                             .get());
}
