/*
 * Compares the player's money with the lower and upper bound of one channel and writes a condition
 * line only when it falls outside them. It then asks the rank lookup for a span and lays that many
 * icon and caption pairs on a panel; the top channel swaps both for a fixed text.
 */
#include "app/popup/ChannelEntryPanel.h"

#include "app/ChannelTables.h"
#include "app/UserRecord.h"
#include "app/popup/PopupFrame.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

using namespace popup;

namespace {
constexpr int kTopChannel = 7;  // admits only the richest: a fixed text instead of ranks
constexpr float kRankSpread = 230;
}  // namespace

ChannelRankSpan ChannelEntryRanks(int index) {
    switch (index) {
        case 1: return {2, 4};
        case 2:
        case 3: return {4, 4};
        case 4: return {7, 5};
        case 5: return {9, 6};
        case 6: return {11, 4};
        default: return {0, 0};
    }
}

void BuildChannelEntry(mp::Node* board, int index) {
    AddSprite(board, "popup_ttl_09.pvr.ccz", mp::Vec2(198, 304));
    if (index < 0 || index >= CHANNEL_COUNT) {
        mp::log("channel entry popup: no channel %d", index);
        return;
    }
    const long long money = g_STR_MyInfo.m_llMoney;
    // The table holds all lower bounds first and the upper bounds CHANNEL_COUNT entries later, so
    // the index check above guards both reads.
    const long long lowest = g_llChannelTable[index];
    const long long upper = g_llChannelTable[index + CHANNEL_COUNT];
    std::string condition;
    if (money < lowest)
        condition = "소지금 " + MoneyText(lowest) + "냥 이상 입장가능";
    else if (money > upper)
        condition = "소지금 " + MoneyText(upper) + "냥 이하 입장가능";
    mp::Label* line = AddText(board, condition, 22, mp::Vec2(198, 243));

    mp::Sprite* panel = AddSprite(board, "entry_bg.pvr.ccz", mp::Vec2(198, 171));
    const ChannelRankSpan ranks = ChannelEntryRanks(index);
    for (int i = 0; i < ranks.count; ++i) {
        // Each rank is centred in an equal share of the spread: channel 1 shows ranks 2 to 5 in
        // steps of 57.5, at x 114.75, 172.25, 229.75 and 287.25.
        const float x = 86 + (kRankSpread / static_cast<float>(ranks.count)) * (static_cast<float>(i) + 0.5f);
        const int rank = ranks.first + i;
        AddSprite(panel, Format("user_level_ico%02d.pvr.ccz", rank), mp::Vec2(x, 54));
        AddSprite(panel, Format("user_level_txt%02d.pvr.ccz", rank), mp::Vec2(x, 24));
    }

    // The rank span is empty here, so the panel carries no icons and is hidden with the condition
    // line.
    if (index == kTopChannel) {
        line->setVisible(false);
        panel->setVisible(false);
        AddText(board, "소지금 100억냥 이상의 회원만\n입장 가능한 채널입니다.", 22, mp::Vec2(198, 200));
    }
}
