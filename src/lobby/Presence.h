#pragma once
// The attendance board: ten days in two rows with each day's rewards, stamps on the days
// attended, today's stamp pressed a second after the board shows, and the toast that today's
// reward waits in the gift box. The lobby shows it once per log-in, when the server's 2071
// says today was not recorded yet.
#include <functional>

#include "engine/core/Layer.h"
#include "rules/Economy.h"

namespace mp {
class Label;
class Sprite;
}  // namespace mp

// A money reward's text: n in units of 10 000 냥.
std::string AttendMoneyText(int32_t count);
// Its picture: "money1" up to 100, "money2" up to 200, "money3" up to 300, "money5" up to 500,
// "money4" above.
const char* AttendMoneyPicture(int32_t count);

class CPresence : public mp::Layer {
public:
    static constexpr const char* TOAST = "아이템은 선물함에서 확인하세요.";
    using CloseCallback = std::function<void()>;
    static mp::RefPtr<CPresence> create(CloseCallback onClose = nullptr);
    explicit CPresence(CloseCallback onClose);
    bool init() override;

    // The stamps of the first `days` - 1 slots show; today's is slot `days` - 1.
    void SetDays(int days);
    void SetLabel(int slot, const _tagAttendItem& item);
    void Show();
    void CallBackOk(mp::Node* sender);

    // 2071 as the lobby hands it: days 1000 keeps the board hidden (false).
    bool Apply(int32_t days, const _tagAttendItem* items, int count);

    // What the board shows, for its tests.
    bool stampShown(int slot) const;
    const std::vector<std::string>& slotTexts(int slot) const { return m_vTexts[slot]; }
    // The node holding a slot's pictures and texts.
    mp::Node* slotNode(int slot) const { return m_pSlots[slot]; }
    mp::Node* boardPicture() const { return m_pBoardPicture; }

private:
    CloseCallback m_fnClose;
    int m_nToday = 0;
    mp::Node* m_pBoard = nullptr;
    mp::Node* m_pBoardPicture = nullptr;
    mp::Node* m_pSlots[kAttendanceSlots] = {};
    mp::Sprite* m_pStamps[kAttendanceSlots] = {};
    std::vector<std::string> m_vTexts[kAttendanceSlots];
};
