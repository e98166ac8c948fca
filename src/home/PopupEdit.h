#pragma once
// The profile editor of the own home page: the nickname (changed once, after the server found
// it free), the greeting, the location and the profile photo.
#include <cstdint>
#include <functional>
#include <string>

#include "app/popup/PopupLayer.h"
#include "engine/nodes/EditBox.h"
#include "home/HomeRecords.h"

namespace mp {
class Label;
class MenuItemSprite;
class Sprite;
}  // namespace mp

class CPopupSelect;

class CPopupEdit : public CPopupLayer, public mp::EditBoxDelegate {
public:
    static constexpr float TOAST_SECONDS = 3.0f;
    static constexpr int GREETING_MAX_CHARACTERS = 40;
    static constexpr size_t GREETING_MAX_BYTES = 127;
    static constexpr const char* TOAST_TOO_LONG = "입력된 닉네임이 너무 깁니다.\n(한글 5자, 영어, 숫자 10자)";
    static constexpr const char* TOAST_FREE = "사용가능한 닉네임입니다.";
    static constexpr const char* TOAST_TAKEN = "이미 사용중인 닉네임입니다.";

    using CloseCallback = std::function<void()>;
    // The greeting saved, and the nickname changed (the home page and the lobby show them).
    using GreetingCallback = std::function<void(const std::string& greeting)>;
    using NicknameCallback = std::function<void(const std::string& nickname)>;
    // The photo button: the home page opens the tool selector.
    using PhotoCallback = std::function<void()>;

    static mp::RefPtr<CPopupEdit> create(CloseCallback onClose);
    explicit CPopupEdit(CloseCallback onClose);
    ~CPopupEdit() override;
    bool init() override;

    using CPopupLayer::openPopup;
    void openPopup(const std::string& greeting, int32_t location);
    void RecvCheckNick(const _tagRetCheckNickName* result);
    void RecvChangekNick(const _tagRetUpdateNickname* result);
    void GetLocation(int index);
    bool clickBackButton();
    bool onBackButton() override { return clickBackButton(); }
    void CallBackCheck();
    void CallBackSave();
    // The picture the phone returned for the profile photo (slot 1).
    void CallBackPhotoData(const char* data, int length);
    void CallBackReadPhoto(int tool);

    void editBoxTextChanged(mp::EditBox* box, const std::string& text) override;

    GreetingCallback m_fnGreeting;
    NicknameCallback m_fnNickname;
    PhotoCallback m_fnPhoto;

    const std::string& checkedNickname() const { return m_strChecked; }
    mp::EditBox* nicknameBox() const { return m_pNickBox.get(); }
    mp::EditBox* greetingBox() const { return m_pGreetingBox.get(); }
    mp::MenuItemSprite* saveButton() const { return m_pSave; }
    mp::Label* locationLabel() const { return m_pLocation; }
    mp::Sprite* photo() const { return m_pPhoto; }

private:
    void updateSave();
    // The cached own profile photo, or the default picture.
    void showOwnPhoto();

    CloseCallback m_fnClose;
    std::string m_strChecked;
    std::string m_strPending;  // the nickname sent with 1037
    mp::RefPtr<mp::EditBox> m_pNickBox;
    mp::RefPtr<mp::EditBox> m_pGreetingBox;
    mp::Node* m_pBoard = nullptr;
    mp::Node* m_pArea = nullptr;
    mp::Label* m_pLocation = nullptr;
    mp::Sprite* m_pPhoto = nullptr;
    mp::MenuItemSprite* m_pSave = nullptr;
    CPopupSelect* m_pLocationSelect = nullptr;
};
