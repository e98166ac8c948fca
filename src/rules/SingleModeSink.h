#pragma once
// Where the single-mode engine delivers the records the game server would
// broadcast. The table implements it with its broadcast handlers (through its action
// queue); a headless table implements it to run games without a screen.
#include "rules/GameRecords.h"

class ISingleModeSink {
public:
    virtual ~ISingleModeSink() = default;
    virtual void FN_GC_BROADCAST_START_GAME(const _tagShuffleCard& record) = 0;
    virtual void FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE(const _tagSelectFirstTurn& record) = 0;
    virtual void BroadcastPlayCard(const _tagRetPlayCard& record) = 0;
    // The play record completed by the same-card choice.
    virtual void BroadcastSelectCard(const _tagRetPlayCard& record) = 0;
    virtual void FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE(const _tagRetShakeCard& record) = 0;
    virtual void BroadcastUserPresident(const _tagRetSelectChongtong& record) = 0;
    virtual void FN_GC_BROADCAST_9_SSANG_PI_CHOICE(const _tagRetSelectNine& record) = 0;
    virtual void FN_GC_BROADCAST_USER_GO_STOP_CHOICE(const _tagRetGoSTOP& record) = 0;
};
