#pragma once
// The two popups of the log-in screen that end the log-in: the update popup (a newer client
// is on the store) and the no-SIM popup (no phone number). Both are created hidden with the
// screen, lie over it on a black layer of alpha 127, and block what is below them.
#include <functional>

#include "app/popup/PopupLayer.h"

namespace mp {
class Sprite;
}

class CLoginBoardPopup : public CPopupLayer {
public:
    [[nodiscard]] bool init() override;
    mp::Sprite* getBoard() const { return m_pBoard; }

protected:
    // Builds the dimmed layer, the board "Popup_Board_S.pvr.ccz" at the centre and its title.
    void buildBoard();
    mp::Sprite* m_pBoard = nullptr;
};

// "Update": sets the "Update" setting, opens the store page and ends the application.
class CPopupUpdate : public CLoginBoardPopup {
public:
    static constexpr const char* TEXT =
        "새로운 기능 추가, 성능 개선된 버전이\n출시되었답니다.^^\n\n지금 마켓으로 이동해\n업데이트받고 직접 "
        "확인해보세요.";
    [[nodiscard]] bool init() override;
    void CallBackUpdate();
};

// The confirm button runs the screen's exit sequence.
class CPopupNoUSIM : public CLoginBoardPopup {
public:
    static constexpr const char* TEXT =
        "유심칩이 제거된 휴대폰으로는 게임을 이용하실수 없습니다.\n\n유심칩을 장착하시고 재실행해주시길 바랍니다.";
    explicit CPopupNoUSIM(std::function<void()> onConfirm) : m_fnConfirm(std::move(onConfirm)) {}
    [[nodiscard]] bool init() override;

private:
    std::function<void()> m_fnConfirm;
};
