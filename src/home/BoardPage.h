#pragma once
// The guestbook tab of a home page: the owner's wall, 20 messages a page in the order the
// social server sends them, loaded page by page as the list is scrolled. Visitors write for
// gold (1 normal, 2 secret), the owner for free; the owner deletes one message at a time for
// 1 gold. A secret text is shown only to its writer and to the page's owner.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/popup/PopupLayer.h"
#include "app/popup/TabView.h"
#include "engine/nodes/EditBox.h"
#include "home/HomeRecords.h"

namespace mp {
class Label;
class LayerColor;
class MenuItemSprite;
class ScrollView;
class Sprite;
}  // namespace mp

// One message of the wall.
class CBoardPageItem : public mp::Node {
public:
    using DeleteCallback = std::function<void(CBoardPageItem*)>;
    static mp::RefPtr<CBoardPageItem> create(const _tagMemoInfoNew& memo, DeleteCallback onDelete);
    CBoardPageItem(const _tagMemoInfoNew& memo, DeleteCallback onDelete);
    bool init() override;
    void setDeleteMode(bool on);

    const _tagMemoInfoNew& memo() const { return m_tMemo; }
    mp::Label* textLabel() const { return m_pText; }
    mp::Label* ageLabel() const { return m_pAge; }
    mp::MenuItemSprite* deleteButton() const { return m_pDelete; }

private:
    _tagMemoInfoNew m_tMemo;
    DeleteCallback m_fnDelete;
    mp::Sprite* m_pPhoto = nullptr;
    mp::Label* m_pText = nullptr;
    mp::Label* m_pAge = nullptr;
    mp::MenuItemSprite* m_pDelete = nullptr;
};

// The message composer.
class CPopupBoardMsgCompose : public CPopupLayer, public mp::EditBoxDelegate {
public:
    static constexpr int MAX_CHARACTERS = 32;
    using CloseCallback = std::function<void()>;
    using RegisterCallback = std::function<void(const char* text, int kind)>;
    static mp::RefPtr<CPopupBoardMsgCompose> create(CloseCallback onClose, RegisterCallback onRegister);
    CPopupBoardMsgCompose(CloseCallback onClose, RegisterCallback onRegister);
    ~CPopupBoardMsgCompose() override;
    bool init() override;
    using CPopupLayer::openPopup;
    void openPopup(int kind);
    void closePopup() override;
    bool onBackButton() override;
    void editBoxEditingDidBegin(mp::EditBox* box) override;
    void CallBackSave();

    int kind() const { return m_nKind; }
    mp::EditBox* editBox() const { return m_pEditBox.get(); }

private:
    CloseCallback m_fnClose;
    RegisterCallback m_fnRegister;
    int m_nKind = 1;
    mp::LayerColor* m_pShade = nullptr;
    mp::RefPtr<mp::EditBox> m_pEditBox;
};

class CBoardPage : public CTabLayer {
public:
    static constexpr float RETRY_SECONDS = 3.0f;
    static constexpr float NEXT_PAGE_OFFSET = -300.0f;
    static constexpr const char* SECRET_NOTICE = "미니홈피 주인만 볼 수 있는 비밀 담벼락입니다.";
    using WriteCallback = std::function<void(mp::Node* sender, int kind)>;

    static mp::RefPtr<CBoardPage> create(WriteCallback onWrite);
    explicit CBoardPage(WriteCallback onWrite);
    bool init() override;

    void setUserID(long long owner);
    void RefreshList();
    void RecvList(const _tagRetMemoListNew* list);
    void LoadPage(int page);
    void CallBackRegister(const char* text, int kind);
    void CallBackDelete(CBoardPageItem* item);
    void CallBackDeleteMode(mp::Node* sender);
    void CallBackConfirm(mp::Node* sender);
    void setDeleteMode(bool on);
    void SelectCallback() override;
    void UnselectCallback() override;
    // The scroll view moved: past the threshold the next page is asked for.
    void onScroll();

    long long owner() const { return m_llOwnerID; }
    const std::vector<_tagMemoInfoNew>& stored() const { return m_vMemos; }
    const std::vector<CBoardPageItem*>& items() const { return m_vItems; }
    bool deleteMode() const { return m_bDeleteMode; }
    bool requestOutstanding() const { return m_bRequesting; }
    int pageRequested() const { return m_nPageRequested; }
    mp::ScrollView* scrollView() const { return m_pScroll; }

private:
    void request(int page);
    void layoutItems();
    void clearItems();

    WriteCallback m_fnWrite;
    long long m_llOwnerID = 0;
    std::vector<_tagMemoInfoNew> m_vMemos;
    int m_nPageRequested = 0;
    int m_nPageShown = 0;
    bool m_bRequesting = false;
    bool m_bDeleteMode = false;
    std::vector<CBoardPageItem*> m_vItems;
    mp::ScrollView* m_pScroll = nullptr;
    mp::MenuItemSprite* m_pDeleteMode = nullptr;
    mp::MenuItemSprite* m_pDone = nullptr;
    mp::MenuItemSprite* m_pWrite = nullptr;
    mp::MenuItemSprite* m_pWriteOwn = nullptr;
    mp::MenuItemSprite* m_pWriteSecret = nullptr;
};
