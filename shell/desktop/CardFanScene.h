#pragma once
// The card-fan test scene (`moonpine --scene cards`): a corner of the game table drawn with
// every kind of node the screens use, to look at the window backend and to test it.
//
// In design units around the centre: the table felt; the opponent's panel with a level in
// the bitmap font; the deck as one face-down card on the field; the player's hand of cards
// 0..11 face up in a fan above the wooden board; a nine-slice score box over a dimmed
// colour strip; the turn label in Korean; a confirm button. Tapping a card lifts it and
// names its month in the label; the button plays the lifted card onto the field.
#include "engine/base/Ref.h"

namespace mp {
class Scene;
}

namespace cardfan {

// Texts of the label, as scripts and tests look for them.
inline constexpr const char* kTurnText = "내 차례입니다. 낼 패를 고르세요";
inline constexpr const char* kButtonFrame = "Popup_Btn_Confirm_Off.pvr.ccz";
inline constexpr const char* kBackFrame = "card_54.pvr.ccz";
inline constexpr int kHandCards = 12;

// Loads the sheets it needs and builds the scene (nothing is missing from the placeholder
// pack; a missing sheet still builds, with the checker placeholders).
mp::RefPtr<mp::Scene> createCardFanScene();

}  // namespace cardfan
