// Sounds and effect animations of the table: the numbered effects and announcements, the
// landing of a card on the field, the bomb, and the set animations that lead to the change of
// turn.
#include <string>

#include "app/NodeHelpers.h"
#include "app/Options.h"
#include "app/PlatformBridge.h"
#include "app/SoundFiles.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "rules/Card.h"
#include "table/GamePlay.h"
#include "table/TableText.h"

namespace {

// Shared by two timers that must agree: how long a set's sprite stays, and when the chain of set
// animations moves on. With one value, the next set or the change of turn starts as the last
// picture goes.
constexpr float kSetShowSeconds = 1.5f;

}  // namespace

// Plays the frames first to last, both included, once; callers wrap it in a sequence or a repeat.
mp::RefPtr<mp::Action> MakeFrameAnimation(const char* pattern, int first, int last, float delay) {
    auto animation = mp::Animation::createWithFrameNames(NumberedFrameNames(pattern, first, last), delay);
    return mp::Animate::create(animation.get());
}

// Numbers start at 1, so effect 1 is entry 0 of kEffectFiles, and a number outside the table is
// ignored. Effect 25 is special: its handle is kept in m_nTimerSoundHandle. With sound switched
// off, the stored handle stays as it was.
void CGamePlay::PlayEffectSound(int number) {
    if (g_STR_Option.m_nSound == 0) return;
    if (number < 1 || number > kTableEffectCount) return;
    const unsigned handle =
        mp::Audio::instance().playEffect(kEffectFiles[static_cast<size_t>(number - 1)], number == 25);
    if (number == 25) m_nTimerSoundHandle = handle;
}

// Depends on the voice option, not the sound option, so either can be off alone. There is no range
// check here; an empty name from AnnounceFile means nothing is played.
void CGamePlay::PlayAnnounceSound(int number) {
    if (g_STR_Option.m_nVoice == 0) return;
    const std::string file = AnnounceFile(1, number);
    if (!file.empty()) mp::Audio::instance().playEffect(file);
}

void CGamePlay::playFrames(const char* pattern, int first, int last, mp::Vec2 at, float scale,
                           std::function<void()> then) {
    auto sprite = mp::Sprite::create();
    sprite->setPosition(at);
    sprite->setScale(scale);
    addChild(sprite.get(), Z_SPECIAL);
    sprite->runAction(
        mp::Sequence::create({MakeFrameAnimation(pattern, first, last, 0.1f).get(), mp::RemoveSelf::create()}).get());
    // The callback waits for the whole run plus 0.01 s: frames 0 to 9 give 10 * 0.1 + 0.01 = 1.01
    // s. The frame pattern doubles as the name of the delayed call.
    if (then) after(pattern, 0.1f * static_cast<float>(last - first + 1) + 0.01f, std::move(then));
}

// ---------------------------------------------------------------------------
// The landing of a card

void CGamePlay::Hit_Effect(mp::Sprite* card, CardId id) {
    if (!card) return;
    const GameCardState& laid = m_tLaid;
    const int position = laid.findOnField(id);
    // A card that is not on the field counts as depth 1 and so gets the plain landing below.
    const int n = position >= 0 ? laid.checkBadakDepth(position) : 1;
    const mp::Vec2 at = card->getPosition();
    if (n <= 1) {
        playFrames("InGame_Effect_Air%02d.pvr.ccz", 0, 3, at, 1.0f, nullptr);
        PlayEffectSound(7);
        const int playedPosition = laid.findOnField(m_nPlayedCard);
        // Effect 8 is added to effect 7 when a card other than the played one lands alone while
        // the played card also lies alone in its pile.
        if (id != m_nPlayedCard && playedPosition >= 0 && laid.checkBadakDepth(playedPosition) == 1) PlayEffectSound(8);
        return;
    }
    playFrames("InGame_Effect_Hit%02d.pvr.ccz", 0, 2, at + mp::Vec2(41, 58), 1.0f, nullptr);
    const int seat = seatOf(m_tPlay.userId);
    // A hit is critical for a bonus card, a pile of more than three, a jjok, or a ppuk with more
    // than two cards in the pile.
    bool critical = isBonusCard(id) || n > 3 || m_tEvents.jjok || (m_tEvents.ppuk && n > 2);
    // A filled second slot means that several cards were played together; then each of them lands
    // as critical.
    for (int32_t c : m_tPlay.playedCards) critical |= c == id && m_tPlay.playedCards[1] != CARD_NONE;
    if (seat >= 0 && position >= 0) {
        const PointDisplayCounts& counts = m_tDisplayCounts[seat];
        // Looks at the whole pile, not just the landing card. For example, with blueCount at 2,
        // any card of g_nCheongDan in the pile makes the hit critical, while with 3 it no longer
        // does. Lights differ: they count from 2 upwards.
        for (int slot = 0; slot < n; ++slot) {
            const CardId c = laid.m_nBadakCard[position][slot];
            if (checkGwang(static_cast<uint8_t>(c)) && counts.lightCount > 1) critical = true;
            if (isGroupMember(g_nGodori, c) && counts.birdCount == 2) critical = true;
            if (isGroupMember(g_nCheongDan, c) && counts.blueCount == 2) critical = true;
            if (isGroupMember(g_nHongDan, c) && counts.redCount == 2) critical = true;
            if (isGroupMember(g_nChoDan, c) && counts.grassCount == 2) critical = true;
        }
    }
    if (!critical) {
        PlayEffectSound(1);
        return;
    }
    // Plays on top of the ordinary hit frames already started, and effect 2 replaces effect 1. The
    // vibration has its own option and works with sound off.
    playFrames("InGame_Effect_Critical%02d.pvr.ccz", 0, 2, at - mp::Vec2(35, 54), 1.0f, nullptr);
    PlayEffectSound(2);
    if (g_STR_Option.m_nVibration != 0) GetPlatformBridge().Vibrate(200);
}

// The sound at 0.4 s and the voice at 0.9 s both start before the ten frames end, so the
// continuation, at 1.01 s, comes after them.
void CGamePlay::BombAni(std::function<void()> then) {
    after("BombSound", 0.4f, [this] { PlayEffectSound(11); });
    after("BombVoice", 0.9f, [this] { PlayAnnounceSound(34); });
    playFrames("Bomb%02d.pvr.ccz", 0, 9, mp::Vec2(0, 0), 1.0f, std::move(then));
}

// ---------------------------------------------------------------------------
// Set animations: lights, godori, blue, red, grass, then the change of turn

namespace {

// A set animation's sprite: frames first..onceLast once, then loopFirst..loopLast for ever,
// removed after the set's 1.5 s.
void showSetFrames(mp::Node* table, const char* pattern, int first, int onceLast, int loopFirst, int loopLast,
                   mp::Vec2 at) {
    auto sprite = mp::Sprite::create();
    sprite->setPosition(at);
    table->addChild(sprite.get(), CGamePlay::Z_SPECIAL);
    std::vector<mp::RefPtr<mp::Action>> steps;
    // Passing onceLast below first, as in 0, -1, skips the one-time part and leaves only the loop.
    if (onceLast >= first) steps.push_back(MakeFrameAnimation(pattern, first, onceLast, 0.1f));
    steps.push_back(mp::RepeatForever::create(MakeFrameAnimation(pattern, loopFirst, loopLast, 0.1f).get()));
    sprite->runAction(steps.size() == 1 ? steps[0].get() : mp::Sequence::create({steps[0], steps[1]}).get());
    // The loop has no end of its own, so this second action runs beside it and removes the sprite.
    sprite->runAction(mp::Sequence::create({mp::DelayTime::create(kSetShowSeconds), mp::RemoveSelf::create()}).get());
}

}  // namespace

// Returns true when a set is shown, and next then runs after 1.5 s. On false next is never called,
// so the caller must go on by itself. The group indexes the count arrays, m_nAnnounced and the
// tables below, so their orders must match.
bool CGamePlay::setAnimation(int group, int seat, std::function<void()> next) {
    if (seat < 0) return false;
    const int other = 1 - seat;
    const PointDisplayCounts& own = m_tDisplayCounts[seat];
    const PointDisplayCounts& theirs = m_tDisplayCounts[other];
    const uint8_t counts[5] = {own.lightCount, own.birdCount, own.blueCount, own.redCount, own.grassCount};
    const uint8_t otherCounts[5] = {theirs.lightCount, theirs.birdCount, theirs.blueCount, theirs.redCount,
                                    theirs.grassCount};
    const uint8_t count = counts[group];
    // Each count is announced once: going from 2 to 3 lights shows again, staying at 3 does not. A
    // count below 2 returns before the record is written, so falling to 1 and coming back to 2
    // stays silent.
    if (count == m_nAnnounced[group][seat] || count < 2) return false;
    // Skips a set the opponent has already blocked. Three of the five lights on the other side
    // leave at most two here, while in the other groups one card is enough to block.
    if (group == 0 ? otherCounts[0] > 2 : otherCounts[group] > 0) return false;
    m_nAnnounced[group][seat] = count;
    const bool local = seat == 0;
    if (group == 0) {
        const char* pattern = nullptr;
        mp::Vec2 at(-131, local ? -228.0f : 374.0f);
        int voice = 0;
        // Two lights give only the warning picture and effect 14, with no voice; three or more get
        // effect 19 and an announcement.
        if (count == 2) {
            pattern = "LightW%02d.pvr.ccz";
            at = mp::Vec2(-188, local ? -208.0f : 400.0f);
            PlayEffectSound(14);
        } else {
            // The rain light matters only at exactly three lights, where it selects another
            // picture and voice 11 instead of 12.
            const bool rain = m_cards.pilesOf(seat).rowContains(ROW_LIGHT, CARD_RAIN_LIGHT);
            if (count == 3) {
                pattern = rain ? "B3LightS%02d.pvr.ccz" : "3LightS%02d.pvr.ccz";
                voice = rain ? 11 : 12;
            } else if (count == 4) {
                pattern = "4LightS%02d.pvr.ccz";
                voice = 13;
            } else {
                pattern = "5LightS%02d.pvr.ccz";
                voice = 14;
            }
            PlayEffectSound(19);
            PlayAnnounceSound(voice);
        }
        showSetFrames(this, pattern, 0, -1, 0, 3, at);  // four frames, looping
    } else {
        // Slot 0 is a filler in these tables, because lights are handled in the branch above.
        static const char* const kWarn[5] = {nullptr, "KotoriW%02d.pvr.ccz", "BlueW%02d.pvr.ccz", "RedW%02d.pvr.ccz",
                                             "GrassW%02d.pvr.ccz"};
        static const char* const kDone[5] = {nullptr, "KotoriS%02d.pvr.ccz", "BlueS%02d.pvr.ccz", "RedS%02d.pvr.ccz",
                                             "GrassS%02d.pvr.ccz"};
        static const int kVoice[5] = {0, 29, 25, 26, 24};
        if (count == 2) {
            showSetFrames(this, kWarn[group], 0, -1, 0, 3, mp::Vec2(0, local ? -208.0f : 400.0f));
            PlayEffectSound(14);
        } else {
            showSetFrames(this, kDone[group], 0, 7, 8, 9, mp::Vec2(0, local ? -166.0f : 352.0f));
            PlayEffectSound(group == 1 ? 20 : 15);
            const int voice = kVoice[group];
            // The voice starts 0.1 s after the effect sound.
            after("SetVoice", 0.1f, [this, voice] { PlayAnnounceSound(voice); });
        }
    }
    after("SetShown", kSetShowSeconds, std::move(next));
    return true;
}

// Entry to the chain. A set with nothing to show passes straight on in the same call, so a turn
// without sets reaches ChangeTurn at once, and each shown set adds 1.5 s. An unseated player gets
// false from every step and also ends there.
void CGamePlay::LightAni() {
    if (!setAnimation(0, seatOf(m_tPlay.userId), [this] { KotoriAni(); })) KotoriAni();
}
void CGamePlay::KotoriAni() {
    if (!setAnimation(1, seatOf(m_tPlay.userId), [this] { BlueAni(); })) BlueAni();
}
void CGamePlay::BlueAni() {
    if (!setAnimation(2, seatOf(m_tPlay.userId), [this] { RedAni(); })) RedAni();
}
void CGamePlay::RedAni() {
    if (!setAnimation(3, seatOf(m_tPlay.userId), [this] { GrassAni(); })) GrassAni();
}
// Last link: both outcomes lead to ChangeTurn, so the turn passes whether or not this set is
// shown.
void CGamePlay::GrassAni() {
    if (!setAnimation(4, seatOf(m_tPlay.userId), [this] { ChangeTurn(); })) ChangeTurn();
}
