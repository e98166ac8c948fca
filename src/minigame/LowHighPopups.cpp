/*
 * Builds the high-low popups on one base layer and draws their amounts as rows of digit images.
 * Each `init` calls `initPopup` first, then hangs buttons, holder images and empty labels on the
 * shared background. The setters store a value and redraw what depends on it, so amounts can be
 * refreshed on the same object before another `Show`. A button press runs through `closeThen`, and
 * once the shrinking ends the CallBack method of that button calls the function stored at
 * creation.
 */
#include "minigame/LowHighPopups.h"

#include "app/MoneyUtil.h"
#include "app/popup/PopupFrame.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrameCache.h"
#include "minigame/LowHighSound.h"
#include "rules/LowHigh.h"

namespace {

constexpr const char* kSheet = "lowHigh/lowHighPopup.plist";
constexpr const char* kFont = "fonts/NanumGothicExtraBold.ttf";
constexpr float kGlyphOverlap = 2;
// Marks the win-count image so that the next `SetRate` can find the old one and remove it.
constexpr int TAG_WINS_IMAGE = 100;

}  // namespace

// ---- the common frame ------------------------------------------------------------------

bool CLowHighPopup::initPopup(const char* backgroundFrame) {
    if (!mp::Layer::init()) return false;
    // Loaded before the first sprite is made, because the background, the buttons and the glyphs
    // are all requested by frame name.
    mp::SpriteFrameCache::instance().addSpriteFramesWithFile(kSheet);
    mp::RefPtr<mp::LayerColor> dim = mp::LayerColor::create(mp::Color4B{0, 0, 0, 170}, mp::Director::kDesignSize);
    // The background is given no position and stays at the popup's own origin, so the dimming
    // layer is shifted left and down to spread around that point.
    dim->setPosition(-288, -512);
    addChild(dim.get(), 127);
    mp::RefPtr<mp::Sprite> background = mp::Sprite::create(backgroundFrame);
    addChild(background.get(), 128, TAG_BACKGROUND);
    // A plain pointer is enough here and for the menu: the parent holds the child after
    // `addChild`, while the local RefPtr ends with this function.
    m_pBackground = background.get();
    mp::RefPtr<mp::Menu> menu = mp::Menu::create();
    m_pBackground->addChild(menu.get(), 1);
    m_pMenu = menu.get();
    setSwallowsTouches(true);
    setVisible(false);
    setTouchEnabled(false);
    return true;
}

// Stays true during the closing animation too, since `closeThen` clears visibility only at its
// end.
bool CLowHighPopup::onTouchBegan(const mp::Touch&) { return isVisible(); }

void CLowHighPopup::Show() {
    m_bClosing = false;
    setVisible(true);
    setTouchEnabled(true);
    PlayLowHighSound("Effect/lowHigh/lhpopup.ogg");
    m_pBackground->stopAllActions();
    // The same scale at which `closeThen` ends, so opening and closing mirror each other.
    m_pBackground->setScale(0.25f);
    m_pBackground->runAction(mp::EaseOut(mp::ScaleTo::create(ANIMATION_SECONDS, 1.0f).get(), 0.4f).get());
}

// The empty function is tested before the call in `closeThen`, so the popup only hides and resets
// its state.
void CLowHighPopup::Hide() { closeThen(nullptr); }

void CLowHighPopup::closeThen(LowHighPopupCallback then) {
    // A second press while the popup closes must not answer twice.
    if (m_bClosing) return;
    m_bClosing = true;
    // The buttons stay dead while the background shrinks; the final step turns them on again for
    // the next `Show`.
    m_pMenu->setTouchEnabled(false);
    m_pBackground->stopAllActions();
    // The action holds the popup only weakly. If the popup is gone when the animation ends, the
    // lambda returns without touching it or calling `then`.
    mp::WeakRef<mp::Node> self(this);
    m_pBackground->runAction(
        mp::Sequence::create({mp::EaseOut(mp::ScaleTo::create(ANIMATION_SECONDS, 0.25f).get(), 0.4f),
                              mp::CallFunc::create([self, then = std::move(then)] {
                                  auto* popup = static_cast<CLowHighPopup*>(self.get());
                                  if (!popup) return;
                                  popup->setVisible(false);
                                  popup->setTouchEnabled(false);
                                  popup->m_pMenu->setTouchEnabled(true);
                                  popup->m_bClosing = false;
                                  // Runs last on purpose: a callback may show this same popup
                                  // again, and the resets above would undo that if they came
                                  // afterwards.
                                  if (then) then(popup);
                              })})
            .get());
}

mp::MenuItemSprite* CLowHighPopup::addButton(const char* off, const char* on, float x, float y,
                                             LowHighPopupCallback callback) {
    // The lambda keeps its own callback and hands `closeThen` a copy at each press, so the button
    // still works after the popup has been closed and reopened.
    return popup::AddButton(m_pMenu, off, on, mp::Vec2(0.5f, 0.5f), mp::Vec2(x, y),
                            [this, callback = std::move(callback)](mp::MenuItem*) { closeThen(callback); });
}

mp::Label* CLowHighPopup::addLabel(float size, float width, float height, float x, float y) {
    // Starts empty and is filled by the setters. The fixed box with centred alignment keeps text
    // of differing length centred in the same place.
    mp::RefPtr<mp::Label> label = mp::Label::createWithTTF("", kFont, size, mp::Size(width, height),
                                                           mp::TextHAlign::Center, mp::TextVAlign::Center);
    label->setPosition(x, y);
    m_pBackground->addChild(label.get(), 2);
    return label.get();
}

// ---- glyph rows ------------------------------------------------------------------------

LowHighGlyphRow& LowHighGlyphRow::digits(long long value, Digits set) {
    // One frame is appended per character: 120 in the small set adds "lhpopup1_2.pvr.ccz",
    // "lhpopup2_2.pvr.ccz" and "lhpopup0_2.pvr.ccz". Zero still gives one glyph, and frames added
    // earlier stay in front.
    const std::string text = std::to_string(value < 0 ? -value : value);
    for (char c : text)
        m_frames.push_back(popup::Format(set == Digits::Large ? "lhpopup%c.pvr.ccz" : "lhpopup%c_2.pvr.ccz", c));
    return *this;
}

LowHighGlyphRow& LowHighGlyphRow::glyph(const std::string& frame) {
    m_frames.push_back(frame);
    return *this;
}

void LowHighGlyphRow::placeCentred(mp::Node* holder, float x, float y) const { place(holder, x, y, 0.5f); }

void LowHighGlyphRow::placeFromRight(mp::Node* holder, float right, float y) const { place(holder, right, y, 1.0f); }

void LowHighGlyphRow::place(mp::Node* holder, float x, float y, float anchorX) const {
    // A holder carries one row at a time; without this removal the new amount would be drawn over
    // the old one.
    if (mp::Node* old = holder->getChildByName("glyphs")) old->removeFromParent();
    mp::RefPtr<mp::Node> row = mp::Node::create();
    float width = 0;
    float height = 0;
    for (const std::string& frame : m_frames) {
        mp::RefPtr<mp::Sprite> sprite = mp::Sprite::create(frame);
        // A width above 0 means a glyph is already placed, so the first one is not shifted. Glyphs
        // 20, 20 and 30 wide start at 0, 18 and 36, and the row is 66 wide.
        if (width > 0) width -= kGlyphOverlap;
        sprite->setAnchorPoint(mp::Vec2(0, 0.5f));
        sprite->setPosition(width, 0);
        width += sprite->getContentSize().width;
        height = std::max(height, sprite->getContentSize().height);
        row->addChild(sprite.get());
    }
    // A second pass is needed because the tallest glyph is known only after the loop; it centres
    // lower glyphs on the same middle line.
    for (const auto& child : row->getChildren()) child->setPositionY(height / 2);
    // The anchor works as a fraction of this size, so without it neither centring nor right
    // alignment would shift the row.
    row->setContentSize(mp::Size(width, height));
    row->setAnchorPoint(mp::Vec2(anchorX, 0.5f));
    row->setPosition(x, y);
    row->setName("glyphs");
    holder->addChild(row.get());
}

// ---- stop ------------------------------------------------------------------------------

mp::RefPtr<CPopupLowHighStop> CPopupLowHighStop::create(LowHighPopupCallback onYes, LowHighPopupCallback onNo) {
    return mp::createNode<CPopupLowHighStop>(std::move(onYes), std::move(onNo));
}

CPopupLowHighStop::CPopupLowHighStop(LowHighPopupCallback onYes, LowHighPopupCallback onNo)
    : m_fnYes(std::move(onYes)), m_fnNo(std::move(onNo)) {}

bool CPopupLowHighStop::init() {
    // Must come first: `addButton` needs `m_pMenu`, and the sprites and labels need
    // `m_pBackground`.
    if (!initPopup("logHighStopBG.pvr.ccz")) return false;
    addButton("lowHighYesOffBtn.pvr.ccz", "lowHighYesOnBtn.pvr.ccz", 140, 68,
              [this](CLowHighPopup*) { CallBackYes(); });
    addButton("lowHighNoOffBtn.pvr.ccz", "lowHighNoOnBtn.pvr.ccz", 342, 68, [this](CLowHighPopup*) { CallBackNo(); });
    m_pPotRow = popup::AddSprite(m_pBackground, "en_1.pvr.ccz", mp::Vec2(238, 342), 1);
    m_pRateRow = popup::AddSprite(m_pBackground, "ne_1.pvr.ccz", mp::Vec2(237, 264), 1);
    m_pLabel = addLabel(22, 400, 56, 237, 208);
    return true;
}

// Either setter redraws everything from both stored values, so they may be called in any order;
// the display is right once both have run.
void CPopupLowHighStop::SetBaseMoney(long long money) {
    m_llBaseMoney = money;
    SetWinningMoney();
}

void CPopupLowHighStop::SetRate(long long rate) {
    m_llRate = rate;
    SetWinningMoney();
}

void CPopupLowHighStop::SetWinningMoney() {
    const long long pot = m_llBaseMoney * m_llRate;
    LowHighGlyphRow row;
    // Amounts are split into groups of 100,000,000 and 10,000. A pot of 1,234,560,000 gives 12,
    // "ex_3.pvr.ccz", 3456, "ex_2.pvr.ccz"; below 100,000,000 the first group is left out, and a
    // remainder under 10,000 is not drawn.
    if (pot >= 100000000) row.digits(pot / 100000000, LowHighGlyphRow::Digits::Large).glyph("ex_3.pvr.ccz");
    row.digits((pot / 10000) % 10000, LowHighGlyphRow::Digits::Large).glyph("ex_2.pvr.ccz").glyph("en_2.pvr.ccz");
    const mp::Size holder = m_pPotRow->getContentSize();
    row.placeCentred(m_pPotRow, holder.width / 2, holder.height / 2);
    LowHighGlyphRow rate;
    // The glyph rows differ in meaning: the upper one shows the present pot, while this one and
    // the label look one win ahead. With base 1,000,000 and rate 4 the pot is 4,000,000, the rate
    // reads 8 and the label names 8,000,000.
    rate.digits(2 * m_llRate, LowHighGlyphRow::Digits::Small).glyph("ne_2.pvr.ccz");
    const mp::Size rateHolder = m_pRateRow->getContentSize();
    rate.placeCentred(m_pRateRow, rateHolder.width / 2, rateHolder.height / 2);
    m_pLabel->setString(
        popup::Format("%s 획득 가능\n그만하시겠습니까 ?", GetMoneyString(2 * m_llRate * m_llBaseMoney).c_str()));
}

void CPopupLowHighStop::CallBackYes() {
    // Reached from the button only after the popup has hidden; calling this method directly skips
    // the closing animation.
    if (m_fnYes) m_fnYes(this);
}

void CPopupLowHighStop::CallBackNo() {
    if (m_fnNo) m_fnNo(this);
}

// ---- defeat ----------------------------------------------------------------------------

mp::RefPtr<CPopupLowHighDefeat> CPopupLowHighDefeat::create(LowHighPopupCallback onGiveUp,
                                                            LowHighPopupCallback onRetry) {
    return mp::createNode<CPopupLowHighDefeat>(std::move(onGiveUp), std::move(onRetry));
}

CPopupLowHighDefeat::CPopupLowHighDefeat(LowHighPopupCallback onGiveUp, LowHighPopupCallback onRetry)
    : m_fnGiveUp(std::move(onGiveUp)), m_fnRetry(std::move(onRetry)) {}

bool CPopupLowHighDefeat::init() {
    if (!initPopup("lowHighDefeatBG.pvr.ccz")) return false;
    addButton("lowHighGiveUpOffBtn.pvr.ccz", "lowHighGiveUpOnBtn.pvr.ccz", 145, 50,
              [this](CLowHighPopup*) { CallBackGiveUp(); });
    m_pRetry = addButton("re_off.pvr.ccz", "re_on.pvr.ccz", 342, 50, [this](CLowHighPopup*) { CallBackRetry(); });
    mp::RefPtr<mp::Label> buttonGold =
        mp::Label::createWithTTF("", kFont, 18, mp::Size(32, 24), mp::TextHAlign::Right, mp::TextVAlign::Center);
    buttonGold->setAnchorPoint(mp::Vec2(1, 0));
    buttonGold->setPosition(153, 25);
    // As a child of the button, the price disappears together with it in `SetRetryAvailable`.
    m_pRetry->addChild(buttonGold.get(), 1);
    m_pButtonGold = buttonGold.get();
    m_pBetRow = popup::AddSprite(m_pBackground, "ex_1.pvr.ccz", mp::Vec2(435, 325), 1, mp::Vec2(1, 0));
    // The anchor is the lower right corner, so enlarging leaves the right edge in place; the glyph
    // row inside is enlarged along with its holder.
    m_pBetRow->setScale(1.21f);
    m_pRateRow = popup::AddSprite(m_pBackground, "ne_1.pvr.ccz", mp::Vec2(237, 220), 1);
    m_pGoldBar = popup::AddSprite(m_pBackground, "lhgoldbar.pvr.ccz", mp::Vec2(175, 286), 1, mp::Vec2(0, 0));
    m_pLabel = addLabel(24, 400, 28, 237, 175);
    return true;
}

void CPopupLowHighDefeat::SetBaseMoney(long long money) {
    m_llBaseMoney = money;
    LowHighGlyphRow row;
    row.digits(money / 10000, LowHighGlyphRow::Digits::Large).glyph("ex_2.pvr.ccz");
    const mp::Size holder = m_pBetRow->getContentSize();
    // The right end is fixed 8 points inside the holder and longer amounts grow to the left:
    // 350,000 is drawn as 35 and the unit glyph.
    row.placeFromRight(m_pBetRow, holder.width - 8, holder.height / 2);
    SetWinningMoney();
}

void CPopupLowHighDefeat::SetRate(int rate) {
    m_nRate = rate;
    LowHighGlyphRow row;
    row.digits(rate, LowHighGlyphRow::Digits::Small).glyph("ne_2.pvr.ccz");
    const mp::Size holder = m_pRateRow->getContentSize();
    row.placeCentred(m_pRateRow, holder.width / 2, holder.height / 2);
    SetWinningMoney();
}

// The rate is used as given, not doubled as in `CPopupLowHighStop`, so the caller passes the
// multiplier of the next win: 4 with base 1,000,000 shows 4,000,000.
void CPopupLowHighDefeat::SetWinningMoney() {
    m_pLabel->setString(
        popup::Format("%s 획득 가능", GetMoneyString(static_cast<long long>(m_nRate) * m_llBaseMoney).c_str()));
}

void CPopupLowHighDefeat::SetRetryGold(int gold) {
    m_nRetryGold = gold;
    const std::string text = popup::Format("%d", gold);
    m_pButtonGold->setString(text);
    // Null until the first call; later calls swap the old label for a new one.
    if (m_pBarGold) m_pBarGold->removeFromParent();
    mp::RefPtr<mp::Label> barGold =
        mp::Label::createWithTTF(text, kFont, 22, mp::Size(40, 28), mp::TextHAlign::Center, mp::TextVAlign::Center);
    barGold->setAnchorPoint(mp::Vec2(0, 0));
    // The box is in the background's coordinates, and the label is a child of the background too,
    // so its corner can be used directly. A right edge at 215 and a bottom at 286 put the label at
    // (213, 284).
    const mp::Rect bar = m_pGoldBar->getBoundingBox();
    barGold->setPosition(bar.maxX() - 2, bar.minY() - 2);
    m_pBackground->addChild(barGold.get(), 2);
    m_pBarGold = barGold.get();
}

void CPopupLowHighDefeat::SetRetryAvailable(bool available) { m_pRetry->setVisible(available); }

void CPopupLowHighDefeat::CallBackGiveUp() {
    if (m_fnGiveUp) m_fnGiveUp(this);
}

void CPopupLowHighDefeat::CallBackRetry() {
    if (m_fnRetry) m_fnRetry(this);
}

// ---- defeat after the fifth win --------------------------------------------------------

mp::RefPtr<CPopupLowHighDefeatAfterFifthWin> CPopupLowHighDefeatAfterFifthWin::create(LowHighPopupCallback onOk) {
    return mp::createNode<CPopupLowHighDefeatAfterFifthWin>(std::move(onOk));
}

CPopupLowHighDefeatAfterFifthWin::CPopupLowHighDefeatAfterFifthWin(LowHighPopupCallback onOk)
    : m_fnOk(std::move(onOk)) {}

bool CPopupLowHighDefeatAfterFifthWin::init() {
    if (!initPopup("lowhighvict_f.pvr.ccz")) return false;
    addButton("ok_off.pvr.ccz", "ok_on.pvr.ccz", 237, 50, [this](CLowHighPopup*) { CallBackOk(); });
    m_pLabel = addLabel(22, 406, 45, 237, 177);
    return true;
}

// The argument is a number of wins, not a multiplier; `LowHighPot` turns it into the amount. It is
// put whole into one frame name, so 6 picks "lhpopup6_2.pvr.ccz".
void CPopupLowHighDefeatAfterFifthWin::SetRate(int wins) {
    m_nRate = wins;
    m_pBackground->removeChildByTag(TAG_WINS_IMAGE);
    mp::Sprite* image =
        popup::AddSprite(m_pBackground, popup::Format("lhpopup%d_2.pvr.ccz", wins), mp::Vec2(288, 222), 1);
    image->setTag(TAG_WINS_IMAGE);
    SetWinningMoney();
}

void CPopupLowHighDefeatAfterFifthWin::SetBaseMoney(long long money) {
    m_llBaseMoney = money;
    SetWinningMoney();
}

void CPopupLowHighDefeatAfterFifthWin::SetWinningMoney() {
    m_pLabel->setString(popup::Format("소실 금액 : %s", GetMoneyString(LowHighPot(m_llBaseMoney, m_nRate)).c_str()));
}

void CPopupLowHighDefeatAfterFifthWin::CallBackOk() {
    if (m_fnOk) m_fnOk(this);
}

// ---- eight wins ------------------------------------------------------------------------

mp::RefPtr<CPopupLowHighWinEightTimes> CPopupLowHighWinEightTimes::create(LowHighPopupCallback onOk) {
    return mp::createNode<CPopupLowHighWinEightTimes>(std::move(onOk));
}

CPopupLowHighWinEightTimes::CPopupLowHighWinEightTimes(LowHighPopupCallback onOk) : m_fnOk(std::move(onOk)) {}

bool CPopupLowHighWinEightTimes::init() {
    if (!initPopup("lowhighvict8.pvr.ccz")) return false;
    addButton("ok_off.pvr.ccz", "ok_on.pvr.ccz", 239, 48, [this](CLowHighPopup*) { CallBackOk(); });
    m_pLabel = addLabel(22, 406, 45, 237, 179);
    return true;
}

void CPopupLowHighWinEightTimes::SetBaseMoney(long long money) {
    m_llBaseMoney = money;
    SetWinningMoney();
}

void CPopupLowHighWinEightTimes::SetWinningMoney() {
    // 256 is 2 to the eighth, one doubling per win, so a base of 1,000,000 shows 256,000,000. The
    // product is computed in `long long`.
    m_pLabel->setString(popup::Format("획득 금액 : %s", GetMoneyString(m_llBaseMoney * RATE).c_str()));
}

void CPopupLowHighWinEightTimes::CallBackOk() {
    if (m_fnOk) m_fnOk(this);
}
