/*
 * Builds a hidden attendance board once, then fills and shows it on demand. Apply is the entry
 * point: it rejects a day count it cannot use, sets the stamps, writes each slot's rewards, and
 * only then calls Show, which animates the stamp of the day stored by SetDays. SetDays must
 * therefore run before Show. The OK button hides the board again and hands control to the close
 * callback. Slots are numbered from 0, five to a row, and share one index across holders, stamps
 * and stored texts.
 */
#include "lobby/Presence.h"

#include <cstdio>

#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrameCache.h"

namespace {

constexpr const char* kFontBold = "fonts/NanumGothicBold.ttf";
constexpr mp::Color3B kDarkGrey{16, 16, 16};
constexpr float kColumns[5] = {70, 166, 262, 358, 468};
constexpr float kRowY[2] = {460, 277};
constexpr float kStampY[2] = {430, 247};
constexpr const char* kItemNames[3] = {"하트", "황금", "냥"};
// One reward's picture and text take this much height in a slot; a text is at most this wide
// (the columns are 96 points apart).
constexpr float kRewardStep = 60;
constexpr float kSlotTextWidth = 92;

// Must accept the same kinds as the branches in SetLabel: the number counted here fixes how high
// the rewards stack.
bool IsDrawableReward(int32_t kind) { return kind == kPrizeGold || kind == kPrizeHearts || kind == kPrizeMoney; }

}  // namespace

std::string AttendMoneyText(int32_t count) {
    char text[48];
    // The count is in units of 만, and 10000 of them make one 억: 9999 gives "9999만냥", 20000 gives
    // "2억냥", 12500 gives "1억 2500만냥".
    if (count < 10000)
        std::snprintf(text, sizeof text, "%d만냥", count);
    else if (count % 10000 == 0)
        std::snprintf(text, sizeof text, "%d억냥", count / 10000);
    else
        std::snprintf(text, sizeof text, "%d억 %d만냥", count / 10000, count % 10000);
    return text;
}

const char* AttendMoneyPicture(int32_t count) {
    if (count <= 100) return "money1.pvr.ccz";
    if (count <= 200) return "money2.pvr.ccz";
    if (count <= 300) return "money3.pvr.ccz";
    if (count <= 500) return "money5.pvr.ccz";
    return "money4.pvr.ccz";
}

CPresence::CPresence(CloseCallback onClose) : m_fnClose(std::move(onClose)) {}

mp::RefPtr<CPresence> CPresence::create(CloseCallback onClose) { return mp::createNode<CPresence>(std::move(onClose)); }

bool CPresence::init() {
    if (!mp::Layer::init()) return false;
    mp::SpriteFrameCache::instance().addSpriteFramesWithFile("Attendence/attendence.plist");
    auto shade = mp::LayerColor::create(mp::Color4B{0, 0, 0, 170}, 576, 1024);
    addChild(shade.get());
    auto board = mp::Sprite::create("AttendenceBG.pvr.ccz");
    board->setPosition(288, 512);
    addChild(board.get());
    m_pBoardPicture = board.get();
    auto slots = mp::Node::create();
    slots->setPosition(0, 0);
    addChild(slots.get(), 1);
    m_pBoard = slots.get();
    for (int slot = 0; slot < kAttendanceSlots; ++slot) {
        auto holder = mp::Node::create();
        // Slot 7 falls in column 2 of the lower row, so its holder sits at (262, 277) and its
        // stamp 30 points lower, at 247.
        holder->setPosition(kColumns[slot % 5], kRowY[slot / 5]);
        m_pBoard->addChild(holder.get());
        m_pSlots[slot] = holder.get();
        // The stamp hangs on the shared board node, not on the slot's holder, so SetLabel can
        // empty the holder without destroying it. Its z-order of 2 keeps it above the rewards.
        auto stamp = mp::Sprite::create("confirm_mark.pvr.ccz");
        stamp->setPosition(kColumns[slot % 5], kStampY[slot / 5]);
        stamp->setVisible(false);
        m_pBoard->addChild(stamp.get(), 2);
        m_pStamps[slot] = stamp.get();
    }
    auto ok = MenuItemImage_createWithSpriteFrameName("popup_btn_confirm_off.pvr.ccz", "popup_btn_confirm_on.pvr.ccz",
                                                      [this](mp::MenuItem* sender) { CallBackOk(sender); });
    ok->setPosition(288, 150);
    auto menu = mp::Menu::create({ok.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), 3);
    setVisible(false);
    setTouchEnabled(false);
    return true;
}

void CPresence::SetDays(int days) {
    // Clamped so that Show can index the stamps with it whatever was passed in.
    m_nToday = std::clamp(days - 1, 0, kAttendanceSlots - 1);
    for (int slot = 0; slot < kAttendanceSlots; ++slot) m_pStamps[slot]->setVisible(slot < days - 1);
}

void CPresence::SetLabel(int slot, const _tagAttendItem& item) {
    if (slot < 0 || slot >= kAttendanceSlots) return;
    mp::Node* holder = m_pSlots[slot];
    // The old nodes and texts go first, so filling a slot twice replaces its rewards.
    NodeChildrenClear(holder);
    m_vTexts[slot].clear();
    const std::pair<int32_t, int32_t> rewards[2] = {{item.m_nKind1, item.m_nCount1}, {item.m_nKind2, item.m_nCount2}};
    // The last reward drawn sits on the slot's row; one before it stacks above: the board has
    // room above each row, none below the lower one.
    int drawable = 0;
    // Counted ahead because the first reward's height depends on how many follow it.
    for (const auto& reward : rewards) drawable += IsDrawableReward(reward.first) ? 1 : 0;
    int shown = 0;
    for (const auto& [kind, count] : rewards) {
        std::string text;
        const char* picture = nullptr;
        char line[64];
        if (kind == kPrizeGold) {
            std::snprintf(line, sizeof line, "%s %d개", kItemNames[1], count);
            text = line;
            picture = "goldbar1.pvr.ccz";
        } else if (kind == kPrizeHearts) {
            std::snprintf(line, sizeof line, "%s %d개", kItemNames[0], count);
            text = line;
            picture = count > 4 ? "heart2.pvr.ccz" : "heart1.pvr.ccz";
        } else if (kind == kPrizeMoney) {
            text = AttendMoneyText(count);
            picture = AttendMoneyPicture(count);
        } else {
            continue;  // none, or a kind the board cannot draw
        }
        // With two drawable rewards the first gets y = 60 and the second 0; a lone reward gets 0,
        // even when it is the second of the pair.
        const float y = kRewardStep * static_cast<float>(drawable - 1 - shown);
        auto sprite = mp::Sprite::create(picture);
        sprite->setPosition(0, 20 + y);
        sprite->setScale(0.6f);
        holder->addChild(sprite.get());
        auto label = mp::Label::createWithTTF(text, kFontBold, 18);
        label->setColor(kDarkGrey);
        label->setPosition(0, -8 + y);
        const float width = label->getContentSize().width;
        // Shrinks only texts that are too wide: one of 115 points is scaled by 0.8 to 92.
        if (width > kSlotTextWidth) label->setScale(kSlotTextWidth / width);
        holder->addChild(label.get());
        m_vTexts[slot].push_back(text);
        ++shown;
    }
}

void CPresence::Show() {
    setVisible(true);
    setTouchEnabled(true);
    mp::Sprite* stamp = m_pStamps[m_nToday];
    // Ends a sequence left from an earlier Show, which could otherwise reveal the stamp early and
    // repeat the toast. The stamp then waits hidden at double size, appears after a second and
    // shrinks to normal in 0.1 s before the toast.
    stamp->stopAllActions();
    stamp->setVisible(false);
    stamp->setScale(2.0f);
    stamp->runAction(
        mp::Sequence::create({mp::DelayTime::create(1.0), mp::Show::create(), mp::ScaleTo::create(0.1, 1.0f),
                              mp::CallFunc::create([] { CNotify::ViewToast(TOAST, 3.0f); })}));
}

void CPresence::CallBackOk(mp::Node*) {
    setVisible(false);
    setTouchEnabled(false);
    // Called last, so the callback finds the board already hidden and its touch off.
    if (m_fnClose) m_fnClose();
}

bool CPresence::Apply(int32_t days, const _tagAttendItem* items, int count) {
    // A refusal comes before any change, so the board stays as it was.
    if (days == kAttendanceShown || days < 0 || days >= kAttendanceSlots) return false;
    // `days` counts the days already stamped, hence the + 1: with 3, slots 0 to 2 show stamps and
    // slot 3 is today's. A `count` below the number of slots leaves the remaining slots' contents
    // untouched.
    SetDays(days + 1);
    for (int slot = 0; slot < count && slot < kAttendanceSlots; ++slot) SetLabel(slot, items[slot]);
    Show();
    return true;
}

bool CPresence::stampShown(int slot) const {
    // Reads the live visibility, so today's slot gives false until Show's delay has run out.
    return slot >= 0 && slot < kAttendanceSlots && m_pStamps[slot]->isVisible();
}
