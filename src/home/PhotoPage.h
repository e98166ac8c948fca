#pragma once
// The photo album tab of a home page: thumbnails four to a row, 30 a page. Anyone views a photo
// in full (1 gold on another player's page) and likes it; the owner uploads photos from the
// phone and deletes them.
#include <cstdint>
#include <functional>
#include <vector>

#include "app/popup/PopupLayer.h"
#include "app/popup/TabView.h"
#include "home/HomeRecords.h"

namespace mp {
class LayerColor;
class MenuItemSprite;
class ScrollView;
class Sprite;
class Texture;
}  // namespace mp

// The photo tool selector (camera 0, album 1): a dark backdrop and a panel from the bottom.
class CPopupPhotoToolSelect : public CPopupLayer {
public:
    using CloseCallback = std::function<void()>;
    using SelectCallback = std::function<void(int tool)>;
    static mp::RefPtr<CPopupPhotoToolSelect> create(CloseCallback onClose, SelectCallback onSelect);
    CPopupPhotoToolSelect(CloseCallback onClose, SelectCallback onSelect);
    bool init() override;
    void openPopup() override;
    void closePopup() override;
    bool onBackButton() override;
    // Who the next choice is for (the album or the profile editor).
    void setSelectCallback(SelectCallback onSelect) { m_fnSelect = std::move(onSelect); }

private:
    CloseCallback m_fnClose;
    SelectCallback m_fnSelect;
    mp::LayerColor* m_pBackdrop = nullptr;
    mp::Sprite* m_pPanel = nullptr;
};

class CPhotoPageItem : public mp::Node {
public:
    using DeleteCallback = std::function<void(CPhotoPageItem*)>;
    using ViewCallback = std::function<void(long long owner, int index)>;
    static mp::RefPtr<CPhotoPageItem> create(long long owner, int index, DeleteCallback onDelete, ViewCallback onView);
    CPhotoPageItem(long long owner, int index, DeleteCallback onDelete, ViewCallback onView);
    bool init() override;
    void setDeleteMode(bool on);
    int index() const { return m_nIndex; }
    mp::MenuItemSprite* deleteButton() const { return m_pDelete; }

private:
    long long m_llOwnerID;
    int m_nIndex;
    DeleteCallback m_fnDelete;
    ViewCallback m_fnView;
    mp::Sprite* m_pThumb = nullptr;
    mp::MenuItemSprite* m_pDelete = nullptr;
};

class CPhotoPage : public CTabLayer {
public:
    static constexpr float RETRY_SECONDS = 3.0f;
    static constexpr float NEXT_PAGE_OFFSET = -230.0f;
    static constexpr const char* TOAST_TRY_LATER = "잠시 후 다시 시도해주세요.";
    using UploadCallback = std::function<void()>;
    using ViewCallback = std::function<void(mp::Texture* photo, int index, bool liked, int likes)>;
    using TouchCallback = std::function<void(bool enabled)>;

    static mp::RefPtr<CPhotoPage> create(UploadCallback onUpload, ViewCallback onView);
    CPhotoPage(UploadCallback onUpload, ViewCallback onView);
    ~CPhotoPage() override;
    bool init() override;

    void setUserID(long long owner);
    void RefreshList();
    void RecvPhotoList(const _tagRetCheckPhotoList* list);
    void RecvViewPhoto(const _tagRetViewLargePhoto* view);
    void CallBackViewPhoto(long long owner, int index);
    void CallBackReadPhoto(int tool);
    void CallBackPhotoData(const char* data, int length);
    void setDeleteMode(bool on);
    void LoadPage(int page);
    void onScroll();
    // The photo on screen was liked (the viewer's like button).
    void likeViewedPhoto();

    // The home page's touch and its way to the shop.
    TouchCallback m_fnSetTouch;
    std::function<void()> m_fnShop;

    const std::vector<int>& photos() const { return m_vPhotos; }
    const std::vector<CPhotoPageItem*>& items() const { return m_vItems; }
    int chunk() const { return m_nChunk; }
    bool deleteMode() const { return m_bDeleteMode; }
    mp::ScrollView* scrollView() const { return m_pScroll; }

private:
    void requestChunk();
    void clearItems();
    void layoutItems();
    void setTouch(bool on) {
        if (m_fnSetTouch) m_fnSetTouch(on);
    }

    UploadCallback m_fnUpload;
    ViewCallback m_fnView;
    long long m_llOwnerID = 0;
    std::vector<int> m_vPhotos;
    int m_nChunk = 0;
    int m_nPagesShown = 0;
    bool m_bLoaded = false;
    bool m_bDeleteMode = false;
    int m_nViewIndex = 0;
    bool m_bViewLiked = false;
    int m_nViewLikes = 0;
    std::vector<CPhotoPageItem*> m_vItems;
    mp::ScrollView* m_pScroll = nullptr;
    mp::MenuItemSprite* m_pUpload = nullptr;
    mp::MenuItemSprite* m_pDeleteMode = nullptr;
    mp::MenuItemSprite* m_pDone = nullptr;
};
