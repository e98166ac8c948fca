#pragma once
// The first profile of a new player, opened by the log-in screen once the server registered the
// account: up to three photos, a greeting, the region, gender and age. The region is sent at once
// when chosen (1043); the next button sends the birth date and gender (1061), then the greeting
// (1036), and runs the completion (the log-in screen goes on with the version check).
//
// A photo slot opens the tool selector (camera or album); the picture the phone returns replaces
// the texture "p_<own id>_<slot + 1>.png", shows in the slot and is uploaded as that profile
// photo. The popup lies at (-288, -512) in a centred screen, like the registration popup.
#include <cstdint>
#include <functional>
#include <string>

#include "app/popup/PopupLayer.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/MenuItem.h"

namespace mp {
class LayerColor;
class Menu;
class Label;
class MenuItem;
class Sprite;
}  // namespace mp

class CPopupSelect;
class CPopupProfile;

// The photo tool selector: a dark backdrop and a panel from the bottom with two tools (0 camera,
// 1 album) and a close button. Opening fades the backdrop to 192 in 0.5 s while the panel slides
// up in 0.25 s (sine ease-out); closing reverses both and gives the profile popup its touch back.
class CPopupProfileToolSelect : public CPopupLayer {
public:
    static constexpr float FADE_SECONDS = 0.5f;
    static constexpr float SLIDE_SECONDS = 0.25f;
    static constexpr uint8_t BACKDROP_ALPHA = 192;

    explicit CPopupProfileToolSelect(CPopupProfile* owner) : m_pOwner(owner) {}
    bool init() override;
    // Opens for photo slot `slot` (0..2).
    void openFor(int slot);
    void closeSelector();
    bool onBackButton() override;

    int getSlot() const { return m_nSlot; }
    mp::Sprite* getPanel() const { return m_pPanel; }
    mp::LayerColor* getBackdrop() const { return m_pBackdrop; }

private:
    CPopupProfile* m_pOwner;
    int m_nSlot = 0;
    mp::LayerColor* m_pBackdrop = nullptr;
    mp::Sprite* m_pPanel = nullptr;
};

class CPopupProfile : public CPopupLayer, public mp::EditBoxDelegate {
public:
    static constexpr float TOAST_SECONDS = 3.0f;
    static constexpr int GREETING_MAX_CHARACTERS = 40;
    static constexpr size_t GREETING_MAX_BYTES = 127;
    static constexpr int AGE_MAX_DIGITS = 3;
    static constexpr float PHOTO_SIDE = 92;
    static constexpr const char* TOAST_DIGITS_ONLY = "숫자만 입력해 주세요";
    static constexpr const char* TOAST_NO_GENDER = "성별을 선택해주세요!";
    static constexpr const char* TOAST_NO_AGE = "나이를 입력해주세요!";
    static constexpr const char* GENDER_NAMES[2] = {"남", "여"};

    using DoneAction = std::function<void(mp::Node* sender)>;
    static mp::RefPtr<CPopupProfile> create(DoneAction onDone);

    explicit CPopupProfile(DoneAction onDone);
    ~CPopupProfile() override;
    bool init() override;
    void onEnter() override;
    void openPopup() override;

    void CallBackGender(mp::MenuItem* sender);
    void CallBackLocation(mp::MenuItem* sender);
    void GetGender(int index);
    void GetLocation(int index);
    void CallBackSelectType(mp::MenuItem* sender, int slot);
    // A tool of the selector: asks the phone for a picture for `slot`.
    void CallBackProfile(int tool, int slot);
    // The picture the phone returned for `slot` (0..2). An image that cannot be decoded changes
    // nothing (one log line).
    void CallBackGetData(const char* data, int length, int slot);
    void CallBackNext(mp::MenuItem* sender);
    // The tool selector closed: the popup takes touches again.
    void ToolSelectorClosed();

    void editBoxTextChanged(mp::EditBox* box, const std::string& text) override;

    // "YYYY/00/00": the year `age` years before `currentYear`.
    static std::string BirthText(int currentYear, int age);

    int getGender() const { return m_nGender; }
    int getLocation() const { return m_nLocation; }
    mp::EditBox* getGreetingBox() const { return m_pGreetingBox.get(); }
    mp::EditBox* getAgeBox() const { return m_pAgeBox.get(); }
    mp::Label* getLocationLabel() const { return m_pLocationLabel; }
    mp::Label* getGenderLabel() const { return m_pGenderLabel; }
    mp::Sprite* getPhoto(int slot) const { return slot >= 0 && slot < 3 ? m_pPhotos[slot] : nullptr; }
    CPopupSelect* getLocationSelect() const { return m_pLocationSelect; }
    CPopupSelect* getGenderSelect() const { return m_pGenderSelect; }
    CPopupProfileToolSelect* getToolSelect() const { return m_pToolSelect; }

private:
    void buildWidgets();

    DoneAction m_fnDone;
    int32_t m_nGender = -1;
    int32_t m_nLocation = 0;  // index into g_strLocation
    bool m_bBuilt = false;
    mp::Sprite* m_pBoard = nullptr;
    mp::Node* m_pFrame = nullptr;
    mp::Sprite* m_pPhotos[3] = {};
    // Held, not only pointed at: the screen clears its nodes children first, so the boxes
    // would be gone before this popup, whose destructor still detaches itself from them.
    mp::RefPtr<mp::EditBox> m_pGreetingBox;
    mp::RefPtr<mp::EditBox> m_pAgeBox;
    mp::Label* m_pLocationLabel = nullptr;
    mp::Label* m_pGenderLabel = nullptr;
    CPopupSelect* m_pLocationSelect = nullptr;
    CPopupSelect* m_pGenderSelect = nullptr;
    CPopupProfileToolSelect* m_pToolSelect = nullptr;
};
