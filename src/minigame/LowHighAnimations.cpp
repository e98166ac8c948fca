// The high-low layer's cards and animations: laying the face-up cards, presenting a card,
// turning it over, the judgement with its logos, signs and pot, and the retry's new card.
#include "app/MoneyUtil.h"
#include "app/popup/PopupFrame.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "minigame/LowHigh.h"
#include "minigame/LowHighPopups.h"
#include "minigame/LowHighSound.h"

namespace {

// One timing serves both the slide of a back to the presented place and the slide of a won face to
// the history row.
constexpr float kMoveSeconds = 0.25f;
// The time of half a turn: the back's half and the face's half follow each other, so a card is
// judged 0.5 s after the turn starts.
constexpr float kTurnSeconds = 0.25f;
// The sign's hiding, the right guess and the wrong guess all run on this one length, so the sign
// goes away together with the logos.
constexpr float kJudgeSeconds = 2.0f;
constexpr float kSkew = 0.15f;
const mp::Vec2 kPresented(442, 672);

// Won cards overlap in a row, 18 apart: the first (wins 0) lands at x 115, the eighth (wins 7) at
// 241.
mp::Vec2 HistoryPlace(int wins) { return mp::Vec2(115.0f + 18.0f * static_cast<float>(wins), 300); }

// A logo that lands: shown at scale 2, down to 0.95 in 0.15 s and to 1 in 0.05 s while it
// fades in over 0.2 s.
void LandLogo(mp::Sprite* logo) {
    // A landing that is still running would go on changing scale and opacity against the new one.
    logo->stopAllActions();
    logo->setVisible(true);
    logo->setScale(2.0f);
    logo->setOpacity(0);
    logo->runAction(
        mp::Spawn::create({mp::Sequence::create({mp::ScaleTo::create(0.15, 0.95f), mp::ScaleTo::create(0.05, 1.0f)}),
                           mp::FadeIn::create(0.2)})
            .get());
}

}  // namespace

// `cards` must hold at least kLowHighSlots entries. Slot 7 is played first and slot 0 last, so the
// first card of the list is the last one presented.
void CLowHigh::SetCards(const int* cards) {
    for (int slot = 0; slot < kLowHighSlots; ++slot) SetCard(slot, cards[slot]);
}

// Puts a new face into a slot, hidden, with its arrow and month hidden too. The background's child
// list owns the sprite; m_pFaceUp only points at it, so an old face must leave the background
// before the pointer is overwritten.
void CLowHigh::SetCard(int slot, int card) {
    const size_t s = static_cast<size_t>(slot);
    m_nPresented[s] = card;
    mp::Vec2 place(134.0f + 10.0f * static_cast<float>(slot), 672);
    if (m_pFaceUp[s]) {
        // A replaced face hands its position to the new one; only an empty slot uses the fan
        // place, x 134 for slot 0 up to 204 for slot 7.
        place = m_pFaceUp[s]->getPosition();
        m_pFaceUp[s]->removeFromParent();
    }
    mp::RefPtr<mp::Sprite> face = mp::Sprite::create(popup::Format("lowhighcard%02d.pvr.ccz", card));
    face->setPosition(place);
    face->setVisible(false);
    const mp::Size size = face->getContentSize();
    mp::Sprite* arrow = popup::AddSprite(face.get(), IsHighCard(card) ? "highArrow.pvr.ccz" : "lowArrow.pvr.ccz",
                                         mp::Vec2(0, size.height), 1, mp::Vec2(0, 1));
    arrow->setTag(TAG_CHILD_MARKER);
    arrow->setVisible(false);
    // Four cards make a month: card 23 gives 23 / 4 + 1 = 6, card 24 gives 7.
    mp::Sprite* month = popup::AddSprite(face.get(), popup::Format("lhmonth%d.pvr.ccz", card / 4 + 1),
                                         mp::Vec2(size.width, 0), 1, mp::Vec2(1, 0));
    month->setTag(TAG_CHILD_MONTH);
    month->setVisible(false);
    m_pBackground->addChild(face.get(), 20);
    m_pFaceUp[s] = face.get();
}

// Finds the back by tag, counting slots down from the wins: turn 0 is slot 7, turn 7 is slot 0.
// After the eighth win the turn is 8 and there is no back, so callers must expect null.
mp::Node* CLowHigh::presentedBack() const {
    const int turn = GetTurn();
    if (turn < 0 || turn > 7) return nullptr;
    return m_pBackground->getChildByTag(TAG_FACE_DOWN + 7 - turn);
}

// Slides the current turn's back to the presented place. The turn must already be the new one when
// this is called, since slot, back and stop button all follow from it.
void CLowHigh::NextAnimation() {
    const int turn = GetTurn();
    if (turn > 7) return;
    mp::Node* back = presentedBack();
    if (!back) return;
    PlayLowHighSound("Effect/lowHigh/lhcardmove.ogg");
    const size_t slot = static_cast<size_t>(7 - turn);
    back->runAction(mp::Sequence::create({mp::EaseIn(mp::MoveTo::create(kMoveSeconds, kPresented).get(), 0.25f),
                                          mp::CallFunc::create([this, back, slot, turn] {
                                              if (mp::Node* marker = back->getChildByTag(TAG_CHILD_MARKER))
                                                  marker->setVisible(true);
                                              // The face waits hidden under its back, ready for
                                              // ReverseAnimation to swap the two.
                                              m_pFaceUp[slot]->setPosition(back->getPosition());
                                              m_pFaceUp[slot]->setVisible(false);
                                              // Before the first win there is no pot to collect,
                                              // so stopping is offered from turn 1 on.
                                              if (turn > 0) {
                                                  m_pStopButton->setVisible(true);
                                                  m_pLabelMessage->setString(TEXT_CHOOSE_OR_STOP);
                                              }
                                          })})
                        .get());
}

// Turns the card over in two halves and then judges it. The guess must be stored in m_byChoseHigh
// beforehand, because JudgeAnimation reads it at the end of the chain.
void CLowHigh::ReverseAnimation() {
    mp::Node* back = presentedBack();
    if (!back) return;
    PlayLowHighSound("Effect/lowHigh/lhopencard.ogg");
    mp::Sprite* face = m_pFaceUp[static_cast<size_t>(7 - GetTurn())];
    back->setSkewX(kSkew);
    back->setSkewY(kSkew);
    back->runAction(mp::Sequence::create(
                        {mp::OrbitTurn::create(kTurnSeconds, 0, -90), mp::CallFunc::create([this, back, face] {
                             // At 90 degrees the back is edge-on and can't be seen, so the swap
                             // doesn't show; the face starts from the same edge.
                             back->setVisible(false);
                             face->setPosition(back->getPosition());
                             face->setRotationY(90);
                             face->setVisible(true);
                             face->setSkewX(kSkew);
                             face->setSkewY(kSkew);
                             if (mp::Node* month = face->getChildByTag(TAG_CHILD_MONTH)) month->setVisible(true);
                             face->runAction(mp::Sequence::create({mp::OrbitTurn::create(kTurnSeconds, 90, -90),
                                                                   mp::CallFunc::create([this] { JudgeAnimation(); })})
                                                 .get());
                         })})
                        .get());
}

// Compares the stored guess with the card of the current slot. The turn still counts the wins
// before this guess; afterRightGuess raises it later, so everything shown for the win uses turn +
// 1. Example: card 30 is month 8, a high card, so a guess of low is wrong.
void CLowHigh::JudgeAnimation() {
    const int turn = GetTurn();
    if (turn < 0 || turn > 7) return;
    const int32_t card = m_nPresented[static_cast<size_t>(7 - turn)];
    const bool right = m_byChoseHigh ? IsHighCard(card) : !IsHighCard(card);
    m_byOutcome = right ? 1 : 0;
    showSign(card);
    if (right)
        showRightGuess(card);
    else
        showWrongGuess();
}

void CLowHigh::showSign(int32_t card) {
    mp::Sprite* sign = IsHighCard(card) ? m_pHighSign : m_pLowSign;
    // Drops a pending hide of an earlier judgement, which would cut the new sign short.
    sign->stopAllActions();
    sign->setVisible(true);
    sign->runAction(mp::Sequence::create({mp::DelayTime::create(kJudgeSeconds), mp::Hide::create()}).get());
}

void CLowHigh::showRightGuess(int32_t card) {
    (void)card;
    PlayLowHighSound("Effect/lowHigh/lhvic.ogg");
    const int turn = GetTurn();
    LandLogo(m_pWinLogo);
    m_pWinGlow->stopAllActions();
    m_pWinGlow->setVisible(false);
    m_pWinGlow->setRotation(0);
    // The endless rotation never finishes, so it has to be the last step of the sequence; the glow
    // turns until stopAllActions ends it.
    m_pWinGlow->runAction(mp::Sequence::create({mp::DelayTime::create(0.3), mp::Show::create(),
                                                mp::RepeatForever::create(mp::RotateBy::create(0.5, 90).get())})
                              .get());

    // The multiplier is only a holder for the number's sprite; without this the previous win's
    // number would stay beneath the new one.
    m_pMultiplier->removeAllChildren();
    const mp::Size holder = m_pMultiplier->getContentSize();
    popup::AddSprite(m_pMultiplier, popup::Format("win%d.pvr.ccz", turn + 1), mp::Vec2(holder.width, holder.height / 2),
                     1, mp::Vec2(1, 0.5f));
    m_pMultiplier->stopAllActions();
    m_pMultiplier->setVisible(true);
    m_pMultiplier->setScale(1.4f);
    m_pMultiplier->runAction(mp::ScaleTo::create(0.25, 1.0f).get());

    const long long bet = GetMoney();
    // At turn 0 the first right guess uses exponent 1, so the label shows the bet times two.
    m_pLabelPot->setString(popup::Format("%sX%lld\n=%s", GetMoneyString(bet).c_str(), GetPowerOfTwo(turn + 1),
                                         GetMoneyString(LowHighPot(bet, turn + 1)).c_str()));
    m_pLabelPot->setVisible(true);

    mp::Sprite* judged = m_pFaceUp[static_cast<size_t>(7 - turn)];
    // History cards overlap, so each later win gets a higher z: 10 for the first, 17 for the
    // eighth.
    m_pBackground->reorderChild(judged, 10 + turn);
    // Runs on the layer, not on a logo, so stopping a logo's actions can't cancel the next step.
    // The face is held by plain pointer, so its slot must not get a new card before this has run.
    runAction(mp::Sequence::create({mp::DelayTime::create(kJudgeSeconds), mp::CallFunc::create([this, judged] {
                                        m_pWinLogo->setVisible(false);
                                        m_pWinGlow->stopAllActions();
                                        m_pWinGlow->setVisible(false);
                                        m_pHighSign->setVisible(false);
                                        m_pLowSign->setVisible(false);
                                        afterRightGuess(judged);
                                    })})
                  .get());
}

// Shrinks the won face into the history row and only then counts the win. The next back, or the
// popup after the eighth win, follows from the new count.
void CLowHigh::afterRightGuess(mp::Sprite* card) {
    const int turn = GetTurn();
    // Takes back the skew that ReverseAnimation gave the face for its turn.
    card->setSkewX(0);
    card->setSkewY(0);
    card->runAction(
        mp::Sequence::create({mp::EaseIn(mp::Spawn::create({mp::ScaleTo::create(kMoveSeconds, 0.75f),
                                                            mp::MoveTo::create(kMoveSeconds, HistoryPlace(turn))})
                                             .get(),
                                         0.25f),
                              mp::CallFunc::create([this, card] {
                                  if (mp::Node* month = card->getChildByTag(TAG_CHILD_MONTH)) month->setVisible(false);
                                  const int wins = GetTurn() + 1;
                                  // Must come before NextAnimation, which would otherwise look for
                                  // the back just turned over.
                                  SetTurn(wins);
                                  if (wins <= 7) {
                                      NextAnimation();
                                      if (mp::Node* arrow = card->getChildByTag(TAG_CHILD_MARKER))
                                          arrow->setVisible(true);
                                      m_pPlayMenu->setTouchEnabled(true);
                                      return;
                                  }
                                  if (mp::Node* arrow = card->getChildByTag(TAG_CHILD_MARKER)) arrow->setVisible(true);
                                  // At eight wins no slot is left, so the play menu isn't enabled
                                  // again and the popup takes over.
                                  m_pPopupWinEight->SetBaseMoney(GetMoney());
                                  m_pPopupWinEight->Show();
                              })})
            .get());
}

// Shows the first logo for 0.45 s, then the second with a pulsing glow for the remaining 1.55 s,
// which makes the same 2 s as a right guess.
void CLowHigh::showWrongGuess() {
    PlayLowHighSound("Effect/lowHigh/lhlose.ogg");
    LandLogo(m_pLoseLogo);
    m_pLoseLogo2->stopAllActions();
    m_pLoseLogo2->setVisible(false);
    m_pLoseGlow->stopAllActions();
    m_pLoseGlow->setVisible(false);
    // A pulse stopped midway leaves the glow at some scale between 1 and 1.1.
    m_pLoseGlow->setScale(1.0f);
    runAction(
        mp::Sequence::create(
            {mp::DelayTime::create(0.45), mp::CallFunc::create([this] {
                 m_pLoseLogo->setVisible(false);
                 m_pLoseLogo2->setVisible(true);
                 m_pLoseGlow->setVisible(true);
                 m_pLoseGlow->runAction(
                     mp::RepeatForever::create(
                         mp::Sequence::create({mp::ScaleTo::create(0.3, 1.1f), mp::ScaleTo::create(0.3, 1.0f)}).get())
                         .get());
             }),
             mp::DelayTime::create(kJudgeSeconds - 0.45), mp::CallFunc::create([this] {
                 m_pLoseLogo->setVisible(false);
                 m_pLoseLogo2->setVisible(false);
                 m_pLoseGlow->stopAllActions();
                 m_pLoseGlow->setVisible(false);
                 afterWrongGuess();
             })})
            .get());
}

// Chooses the popup by the wins so far. The turn isn't changed by a loss, so a retry plays the
// same slot again.
void CLowHigh::afterWrongGuess() {
    const int turn = GetTurn();
    if (turn <= kLowHighMaxRetryWins) {
        setGameTouch(false);
        m_pPopupDefeat->SetBaseMoney(GetMoney());
        // This popup gets the factor the lost guess would have reached: at turn 2, the power for
        // 3.
        m_pPopupDefeat->SetRate(static_cast<int>(GetPowerOfTwo(turn + 1)));
        m_pPopupDefeat->SetRetryGold(GetRetryGold());
        // With the list used up there is no card left to retry with.
        m_pPopupDefeat->SetRetryAvailable(m_nNextCard < kLowHighCardCount);
        m_pPopupDefeat->Show();
        return;
    }
    setGameTouch(false);
    // Unlike the retry popup, this one is given the number of wins itself, not a power of two.
    m_pPopupDefeatFifth->SetRate(turn);
    m_pPopupDefeatFifth->SetBaseMoney(GetMoney());
    m_pPopupDefeatFifth->Show();
}

// Presents a fresh card from the received list in the slot that was lost. Does nothing once the
// list is used up.
void CLowHigh::ReplaceCard() {
    if (m_nNextCard > kLowHighCardCount - 1) return;
    const int turn = GetTurn();
    const int slot = 7 - turn;
    // The slot's own fan place, written from the turn: turn 2 is slot 5, and 204 - 20 equals 134 +
    // 50.
    const mp::Vec2 place(204.0f - 10.0f * static_cast<float>(turn), 672);
    // NextAnimation finds the back by tag, so it has to be laid first.
    layBack(slot, place, 17 - turn);
    m_pFaceUp[static_cast<size_t>(slot)]->setVisible(false);
    // The lost face still lies at the presented place; SetCard copies its position to the new
    // face, so it is moved before the call.
    m_pFaceUp[static_cast<size_t>(slot)]->setPosition(place);
    SetCard(slot, m_nCards[static_cast<size_t>(m_nNextCard)]);
    ++m_nNextCard;
    NextAnimation();
    m_pPlayMenu->setTouchEnabled(true);
}
