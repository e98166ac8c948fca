// Emoticons at the table: the button's popup and the bubble beside the sender's seat, with
// the motion each emoticon number plays.
#include <cstdio>
#include <map>

#include "app/Options.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "net/MessageCatalogue.h"
#include "rules/GameRecords.h"
#include "table/GamePlay.h"
#include "table/PopupEmoticon.h"

namespace {

// Stands both for table entries without a motion and for unknown emoticons; baseMotion turns it
// into null, and the picture stays still.
constexpr int kNoMotion = -1;

mp::RefPtr<mp::Action> baseMotion(int base) {
    // The steps of a repeated motion must cancel out, as +7 and -7 do, or the picture would drift
    // or grow with each round.
    auto forever = [](std::vector<mp::ActionPtr> steps) {
        return mp::RepeatForever::create(mp::Sequence::create(std::move(steps)).get());
    };
    switch (base) {
        case 0: return forever({mp::ScaleTo::create(0.75, 1.25f), mp::ScaleTo::create(0.75, 1.0f)});
        case 1: return forever({mp::MoveBy::create(0.03, mp::Vec2(7, 0)), mp::MoveBy::create(0.03, mp::Vec2(-7, 0))});
        case 2: return forever({mp::MoveBy::create(0.1, mp::Vec2(0, 10)), mp::MoveBy::create(0.1, mp::Vec2(0, -10))});
        // The one motion that does not repeat: it grows to 1.5 in half a second and stays there.
        case 3: {
            auto bounce = mp::Ease::create(mp::ScaleTo::create(0.5, 1.5f).get(), mp::easing::bounceInOut);
            return mp::Ease::create(bounce.get(), mp::easing::sineInOut);
        }
        case 4: return forever({mp::MoveBy::create(0.2, mp::Vec2(0, 5)), mp::MoveBy::create(0.2, mp::Vec2(0, -5))});
        default: return nullptr;
    }
}

}  // namespace

// The table is built on the first call and kept.
int EmoticonMotion(int32_t value) {
    static const std::map<int32_t, int> table = [] {
        const int rows[5][6] = {
            {0, 1, kNoMotion, 2, 4, 3}, {2, 0, 1, 0, 3, 2},         {0, 2, 4, 1, 2, 0},
            {0, 4, 2, 1, 3, 3},         {0, 2, 4, 1, kNoMotion, 3},
        };
        std::map<int32_t, int> m;
        for (int set = 0; set < 5; ++set)
            for (int index = 0; index < 6; ++index) m[(3001 + set) * 100 + index] = rows[set][index];
        return m;
    }();
    const auto found = table.find(value);
    return found == table.end() ? kNoMotion : found->second;
}

void CGamePlay::buildEmoticonPopup() {
    // Choosing an emoticon only sends a request with the local player's id; no bubble is drawn
    // here.
    auto popup = mp::makeRef<CPopupEmoticon>(g_STR_Option.m_nEmoticonSet, [this](int32_t value) {
        const _tagEmoticon body{localId(), value};
        sendRequest(::FN_CG_REQ_EMOTICON, &body, sizeof body);
    });
    // On failure m_pEmoticonPopup is not set, which is why EmoticonCallback tests it before
    // opening.
    if (!popup->init()) return;
    popup->setPosition(80, 150);
    addChild(popup.get(), Z_POPUP);
    m_pEmoticonPopup = popup.get();
}

void CGamePlay::EmoticonCallback() {
    if (m_pEmoticonPopup) m_pEmoticonPopup->openPopup();
}

void CGamePlay::showEmoticon(int seat, int32_t value) {
    if (seat != 0 && seat != 1) {
        mp::log("table: an emoticon from a player who is not seated is not shown");
        return;
    }
    char name[48];
    // Dropping the last two digits gives the set's background: 300203 uses emoticon3002_bg, while
    // the picture's name below takes the full number.
    std::snprintf(name, sizeof name, "emoticon%04d_bg.pvr.ccz", static_cast<int>(value / 100));
    auto bubble = mp::Sprite::create(name);
    bubble->setAnchorPoint(mp::Vec2(0, 0.664f));
    bubble->setPosition(seat == 0 ? mp::Vec2(-99, -141) : mp::Vec2(-99, 336));
    // Starts at zero so that the first action can grow the bubble to full size.
    bubble->setScale(0);
    bubble->setName("EmoticonBubble");
    addChild(bubble.get(), 233);
    std::snprintf(name, sizeof name, "emoticon%06d.pvr.ccz", static_cast<int>(value));
    auto picture = mp::Sprite::create(name);
    picture->setPosition(86, 66);
    // As a child, the picture scales and disappears with the bubble, while its own motion runs
    // independently.
    bubble->addChild(picture.get());
    if (auto motion = baseMotion(EmoticonMotion(value))) picture->runAction(motion.get());
    // The bubble lasts 0.35 + 1.5 + 0.1 = 1.95 s. Removing it also ends the picture's endless
    // motion.
    bubble->runAction(
        mp::Sequence::create({mp::Ease::create(mp::ScaleTo::create(0.35, 1.0f).get(), mp::easing::bounceOut),
                              mp::DelayTime::create(1.5), mp::ScaleTo::create(0.1, 0.0f), mp::Hide::create(),
                              mp::RemoveSelf::create()})
            .get());
}
