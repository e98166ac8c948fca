/*
 * Shows one home page's photo album, with a selector for where a new picture comes from. The album
 * fetches its photo indexes chunk by chunk until a zero ends the list, and only then builds
 * thumbnails, one page at first and more as the player scrolls near the bottom. setUserID has to
 * come before RefreshList, because the requests, picture names and button states read the stored
 * owner. Server answers arrive through the Recv methods, and deleting or uploading a photo ends in
 * a fresh RefreshList. Answers that arrive later hold weak references, since the page or a
 * thumbnail may be gone by then.
 */
#include "home/PhotoPage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/AppState.h"
#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/PlatformBridge.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/popup/PopupFrame.h"
#include "app/shell/PictureRequest.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/TextureCache.h"
#include "home/DeleteButton.h"
#include "net/MessageCatalogue.h"
#include "net/http/NetUtil.h"
#include "net/http/WebServices.h"

namespace {

// The key of the repeating list request: requestChunk schedules under it and RecvPhotoList
// unschedules by it, so both must use the same one.
constexpr const char* kRetry = "RetryPhotoList";
constexpr float kViewWidth = 520;
constexpr float kViewHeight = 560;
constexpr float kCell = 114;
// Used in full between rows but halved between columns: four cells and three gaps of 8 take 4 *
// 114 + 3 * 8 = 480 of the 520 units of width.
constexpr float kGap = 16;
constexpr int kPerRow = 4;
constexpr float kThumbSide = 100;

}  // namespace

// --- the tool selector ------------------------------------------------------------------------

mp::RefPtr<CPopupPhotoToolSelect> CPopupPhotoToolSelect::create(CloseCallback onClose, SelectCallback onSelect) {
    return mp::createNode<CPopupPhotoToolSelect>(std::move(onClose), std::move(onSelect));
}

CPopupPhotoToolSelect::CPopupPhotoToolSelect(CloseCallback onClose, SelectCallback onSelect)
    : m_fnClose(std::move(onClose)), m_fnSelect(std::move(onSelect)) {}

// Builds the selector in its closed state, with a fully transparent backdrop and the panel just
// below the screen. openPopup animates both from there.
bool CPopupPhotoToolSelect::init() {
    if (!CPopupLayer::init()) return false;
    auto backdrop = mp::LayerColor::create(mp::Color4B{0, 0, 0, 0}, 576, 1024);
    addChild(backdrop.get(), -1);
    m_pBackdrop = backdrop.get();
    auto panel = mp::Sprite::create("image_tool_bg.pvr.ccz");
    panel->setAnchorPoint(mp::Vec2(0.5f, 0));
    // The anchor is the bottom centre, so at y = -height the panel's top edge lies exactly on the
    // screen's lower edge.
    panel->setPosition(mp::Vec2(288, -panel->getContentSize().height));
    addChild(panel.get());
    m_pPanel = panel.get();
    const mp::Size size = panel->getContentSize();
    auto menu = mp::Menu::create();
    menu->setPosition(0, 0);
    panel->addChild(menu.get());
    for (int tool = 0; tool < 2; ++tool) {
        char normal[64];
        char selected[64];
        std::snprintf(normal, sizeof normal, "image_tool_btn_tool%02d_off.pvr.ccz", tool + 1);
        std::snprintf(selected, sizeof selected, "image_tool_btn_tool%02d_on.pvr.ccz", tool + 1);
        // The callbacks get the tool counted from 0, while the picture names count from 1. The
        // choice is reported before the close, so the receiver of the choice runs while the
        // selector is still open.
        auto button = MenuItemImage_createWithSpriteFrameName(normal, selected, [this, tool](mp::MenuItem*) {
            if (m_fnSelect) m_fnSelect(tool);
            if (m_fnClose) m_fnClose();
        });
        button->setPosition(size.width / 2 + (tool == 0 ? -100.5f : 100.5f), size.height * 0.45f);
        menu->addChild(button.get());
    }
    auto close = MenuItemImage_createWithSpriteFrameName("image_tool_btn_close_off.pvr.ccz",
                                                         "image_tool_btn_close_on.pvr.ccz", [this](mp::MenuItem*) {
                                                             if (m_fnClose) m_fnClose();
                                                         });
    close->setAnchorPoint(mp::Vec2(1, 1));
    close->setPosition(size.width - 10, size.height - 10);
    menu->addChild(close.get());
    return true;
}

void CPopupPhotoToolSelect::openPopup() {
    CPopupLayer::openPopup();
    // A close may still be sliding out. Without this stop its last step would run later and close
    // the selector that has just been opened again.
    m_pBackdrop->stopAllActions();
    m_pPanel->stopAllActions();
    m_pBackdrop->setOpacity(0);
    m_pBackdrop->runAction(mp::FadeTo::create(0.5f, 192).get());
    m_pPanel->setPosition(mp::Vec2(288, -m_pPanel->getContentSize().height));
    m_pPanel->runAction(mp::EaseSineOut(mp::MoveTo::create(0.25f, mp::Vec2(288, 0)).get()).get());
}

// Slides the panel out and fades the backdrop, and lets the base class close the layer only when
// both are done. The touch goes off at once, before the animation starts.
void CPopupPhotoToolSelect::closePopup() {
    if (!isVisible()) return;
    setTouchEnabled(false);
    m_pBackdrop->stopAllActions();
    m_pPanel->stopAllActions();
    m_pBackdrop->runAction(mp::FadeTo::create(0.5f, 0).get());
    mp::WeakRef<CPopupPhotoToolSelect> self(this);
    // The slide takes 0.25 s and the delay another 0.25 s, which together match the 0.5 s fade.
    // Without the delay the layer would close with the backdrop half faded.
    m_pPanel->runAction(
        mp::Sequence::create(
            {mp::EaseSineOut(mp::MoveTo::create(0.25f, mp::Vec2(288, -m_pPanel->getContentSize().height)).get()),
             mp::DelayTime::create(0.25f), mp::CallFunc::create([self] {
                 // The call names the base class on purpose: a plain closePopup() would enter this
                 // override again and restart the animation instead of finishing it.
                 if (CPopupPhotoToolSelect* selector = self.get()) selector->CPopupLayer::closePopup();
             })})
            .get());
}

// Returns true when the press was used. The closing itself is left to m_fnClose, as with the close
// button, so the owner hears of it either way.
bool CPopupPhotoToolSelect::onBackButton() {
    if (!isVisible()) return false;
    if (m_fnClose) m_fnClose();
    return true;
}

// --- one thumbnail ----------------------------------------------------------------------------

mp::RefPtr<CPhotoPageItem> CPhotoPageItem::create(long long owner, int index, DeleteCallback onDelete,
                                                  ViewCallback onView) {
    return mp::createNode<CPhotoPageItem>(owner, index, std::move(onDelete), std::move(onView));
}

CPhotoPageItem::CPhotoPageItem(long long owner, int index, DeleteCallback onDelete, ViewCallback onView)
    : m_llOwnerID(owner), m_nIndex(index), m_fnDelete(std::move(onDelete)), m_fnView(std::move(onView)) {}

// Stacks the cell as thumbnail (1) below the menu (2), so the frame, which is also the view
// button, is drawn over the picture. The thumbnail starts without a texture and stays that way if
// the download brings none.
bool CPhotoPageItem::init() {
    if (!mp::Node::init()) return false;
    setContentSize(mp::Size(kCell, kCell));
    auto frame = MenuItemImage_createWithSpriteFrameName("hompy_photo_frame.pvr.ccz", [this](mp::MenuItem*) {
        if (m_fnView) m_fnView(m_llOwnerID, m_nIndex);
    });
    frame->setPosition(kCell / 2, kCell / 2);
    // The frame fits the cell whatever the picture's size.
    const mp::Size frameSize = frame->getContentSize();
    // A frame picture without a width keeps its scale, which avoids a division by zero. A frame
    // 228 wide would get the scale 114 / 228 = 0.5.
    if (frameSize.width > 0) frame->setScale(kCell / frameSize.width);
    auto thumb = mp::Sprite::create();
    thumb->setPosition(kCell / 2, kCell / 2);
    addChild(thumb.get(), 1);
    m_pThumb = thumb.get();
    // RefreshList can remove the thumbnail while its picture is still loading, so the callback
    // looks the item up again instead of using this.
    mp::WeakRef<CPhotoPageItem> self(this);
    NetUtil::LoadImage(
        GetAlbumThumbURL(m_llOwnerID, m_nIndex), GetAlbumThumbName(m_llOwnerID, m_nIndex), this,
        [self](mp::Texture* texture) {
            CPhotoPageItem* item = self.get();
            if (!item || !texture) return;
            item->m_pThumb->setTexture(texture);
            // The scale depends on the size of the picture, so it is set after the texture.
            popup::ScaleLargerSideTo(item->m_pThumb, kThumbSide);
        },
        false);
    auto remove = home::CreateDeleteButton(mp::Vec2(kCell - 12, kCell - 12), mp::Vec2(0.5f, 0.5f), [this] {
        if (m_fnDelete) m_fnDelete(this);
    });
    m_pDelete = remove.get();
    auto menu = mp::Menu::create({frame.get(), remove.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), 2);
    return true;
}

void CPhotoPageItem::setDeleteMode(bool on) { m_pDelete->setVisible(on); }

// --- the album --------------------------------------------------------------------------------

mp::RefPtr<CPhotoPage> CPhotoPage::create(UploadCallback onUpload, ViewCallback onView) {
    return mp::createNode<CPhotoPage>(std::move(onUpload), std::move(onView));
}

CPhotoPage::CPhotoPage(UploadCallback onUpload, ViewCallback onView)
    : m_fnUpload(std::move(onUpload)), m_fnView(std::move(onView)) {}

// CallBackReadPhoto registers its picture request under this page, and the request must not
// outlive it.
CPhotoPage::~CPhotoPage() { ForgetPictureRequests(this); }

bool CPhotoPage::init() {
    if (!CTabLayer::init()) return false;
    auto title = mp::Sprite::create("photo_title.pvr.ccz");
    title->setPosition(288, 790);
    addChild(title.get());
    auto scroll = mp::ScrollView::create(mp::Size(kViewWidth, kViewHeight));
    scroll->setDirection(mp::ScrollView::Direction::Vertical);
    scroll->setPosition(28, 170);
    scroll->setOnScroll([this](mp::ScrollView*) { onScroll(); });
    addChild(scroll.get(), 1);
    m_pScroll = scroll.get();
    auto upload = MenuItemImage_createWithSpriteFrameName("hompy_btn_upload_off.pvr.ccz", "hompy_btn_upload_on.pvr.ccz",
                                                          [this](mp::MenuItem*) {
                                                              if (m_fnUpload) m_fnUpload();
                                                          });
    upload->setPosition(200, 122);
    auto deleteMode = MenuItemImage_createWithSpriteFrameName("hompy_btn_del_off.pvr.ccz", "hompy_btn_del_on.pvr.ccz",
                                                              [this](mp::MenuItem*) { setDeleteMode(true); });
    deleteMode->setPosition(376, 122);
    auto done =
        MenuItemImage_createWithSpriteFrameName("hompy_btn_complete_off.pvr.ccz", "hompy_btn_complete_on.pvr.ccz",
                                                [this](mp::MenuItem*) { setDeleteMode(false); });
    done->setPosition(288, 122);
    m_pUpload = upload.get();
    m_pDeleteMode = deleteMode.get();
    m_pDone = done.get();
    auto menu = mp::Menu::create({upload.get(), deleteMode.get(), done.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), 2);
    return true;
}

// Only stores the owner and resets the buttons; the photos shown stay those of the previous owner
// until RefreshList runs. Leaving delete mode here also recomputes which buttons the new owner's
// page may show.
void CPhotoPage::setUserID(long long owner) {
    m_llOwnerID = owner;
    setDeleteMode(false);
}

// Delete mode needs the player's own album, whatever the caller asks for. On the own page either
// upload and delete show, or done alone; on another player's page all three are hidden.
void CPhotoPage::setDeleteMode(bool on) {
    const bool own = m_llOwnerID == g_STR_MyInfo.m_llUserID;
    m_bDeleteMode = own && on;
    m_pUpload->setVisible(own && !m_bDeleteMode);
    m_pDeleteMode->setVisible(own && !m_bDeleteMode);
    m_pDone->setVisible(m_bDeleteMode);
    for (CPhotoPageItem* item : m_vItems) item->setDeleteMode(m_bDeleteMode);
}

// m_vItems holds plain pointers to children of the scroll container, so the two are always emptied
// together. The height returns to 0 because layoutItems measures growth from the previous height.
void CPhotoPage::clearItems() {
    NodeChildrenClear(m_pScroll->getContainer());
    m_vItems.clear();
    m_nPagesShown = 0;
    m_pScroll->setContainerSize(mp::Size(kViewWidth, 0));
}

// Asks for chunk m_nChunk now and again every RETRY_SECONDS until RecvPhotoList stops the timer.
// The chunk number advances only after that stop, so a repeat asks for the same chunk.
void CPhotoPage::requestChunk() {
    const auto send = [this] {
        // The body is packed by hand, the owner in bytes 0 to 7 and the chunk in bytes 8 to 11. A
        // struct of the same two fields could be padded to 16 bytes.
        uint8_t body[12];
        const int64_t owner = m_llOwnerID;
        const int32_t chunk = m_nChunk;
        std::memcpy(body, &owner, 8);
        std::memcpy(body + 8, &chunk, 4);
        SendToSocialServer(FN_CS_REQ_PHOTO_LIST, body, sizeof body);
    };
    send();
    schedule(
        kRetry, [send](float) { send(); }, RETRY_SECONDS);
}

// Starts the album over from chunk 0. m_bLoaded must be false before the request goes out, as
// RecvPhotoList drops answers while it is true; it also keeps onScroll from adding pages to a
// half-read list.
void CPhotoPage::RefreshList() {
    CNotify::setLoading(true);
    m_vPhotos.clear();
    clearItems();
    m_nChunk = 0;
    m_bLoaded = false;
    requestChunk();
}

// Collects one chunk of indexes and either asks for the next or shows the first page. Nothing is
// drawn before the whole list is known, so the loading sign stays on across all chunks.
void CPhotoPage::RecvPhotoList(const _tagRetCheckPhotoList* list) {
    unschedule(kRetry);
    if (!list || m_bLoaded) return;
    bool ended = false;
    for (int32_t index : list->m_nPhotoIdx) {
        // Zero marks the end of the list, not a photo. An album that exactly fills its chunks
        // therefore takes one more request, whose answer starts with 0 and adds nothing.
        if (index == 0) {
            ended = true;
            break;
        }
        m_vPhotos.push_back(index);
    }
    if (!ended) {
        ++m_nChunk;
        requestChunk();
        return;
    }
    m_bLoaded = true;
    CNotify::setLoading(false);
    LoadPage(0);
    // layoutItems keeps the old scroll position relative to the top, so a fresh list is moved to
    // its start explicitly.
    m_pScroll->scrollToTop();
}

// Adds the thumbnails of one page below those already there. With 30 a page and 70 photos, page 2
// starts at 60 and the loop ends at 69. Pages must be loaded in order, because an item's place
// follows from its position in m_vItems.
void CPhotoPage::LoadPage(int page) {
    const size_t first = static_cast<size_t>(page) * PHOTO_CHUNK;
    // Page 0 passes even when the album is empty, so that the page count and the layout are still
    // set.
    if (first >= m_vPhotos.size() && page > 0) return;
    for (size_t i = first; i < m_vPhotos.size() && i < first + PHOTO_CHUNK; ++i) {
        auto item = CPhotoPageItem::create(
            m_llOwnerID, m_vPhotos[i],
            [this](CPhotoPageItem* sender) {
                uint8_t body[12];
                const int64_t owner = m_llOwnerID;
                const int32_t index = sender->index();
                std::memcpy(body, &owner, 8);
                std::memcpy(body + 8, &index, 4);
                // The index is read and the delete request sent before RefreshList, which removes
                // the thumbnails, the sender among them.
                SendToSocialServer(FN_CS_REQ_DELETE_PHOTO, body, sizeof body);
                RefreshList();
            },
            [this](long long owner, int index) { CallBackViewPhoto(owner, index); });
        // A page scrolled in during delete mode has to show its delete buttons like the earlier
        // ones.
        item->setDeleteMode(m_bDeleteMode);
        m_pScroll->getContainer()->addChild(item.get());
        m_vItems.push_back(item.get());
    }
    // The count goes up before the layout moves the scroll offset, since onScroll takes the next
    // page number from it.
    m_nPagesShown = page + 1;
    layoutItems();
}

void CPhotoPage::layoutItems() {
    // Rounds up to whole rows: 30 photos give (30 + 3) / 4 = 8 rows and a height of 8 * 130 =
    // 1040.
    const size_t rows = (m_vItems.size() + kPerRow - 1) / kPerRow;
    const float height = static_cast<float>(rows) * (kCell + kGap);
    const float previous = m_pScroll->getContainerSize().height;
    const mp::Vec2 offset = m_pScroll->getContentOffset();
    m_pScroll->setContainerSize(mp::Size(kViewWidth, height));
    for (size_t i = 0; i < m_vItems.size(); ++i) {
        const auto row = static_cast<float>(i / kPerRow);
        const auto column = static_cast<float>(i % kPerRow);
        // y counts from the bottom of the container, so the first row gets the highest value. With
        // two rows the height is 260: photo 0 lies at (0, 130) and photo 5, in row 1 and column 1,
        // at (122, 0).
        m_vItems[i]->setPosition(column * (kCell + kGap / 2), height - (row + 1) * (kCell + kGap));
    }
    // Taller content pushes the existing rows up, so the offset drops by the same amount and the
    // view stands still. Going from 30 to 60 photos raises the height from 1040 to 1950 and lowers
    // the offset by 910.
    m_pScroll->setContentOffset(mp::Vec2(offset.x, offset.y - (height - previous)));
}

void CPhotoPage::onScroll() {
    if (!m_bLoaded) return;
    // The offset rises towards 0 as the player nears the bottom, so the next page loads once less
    // than 230 units remain below the view.
    if (m_pScroll->getContentOffset().y <= NEXT_PAGE_OFFSET) return;
    if (static_cast<size_t>(m_nPagesShown) * PHOTO_CHUNK >= m_vPhotos.size()) return;
    LoadPage(m_nPagesShown);
}

// Asks the server for a photo at once when it is the player's own, otherwise after a confirmation,
// or offers the shop when there is no gold. Touch goes off first and comes back when the player
// declines or when RecvViewPhoto gets the answer.
void CPhotoPage::CallBackViewPhoto(long long owner, int index) {
    setTouch(false);
    // RecvViewPhoto and likeViewedPhoto take the index from here, so it must be set before the
    // request leaves.
    m_nViewIndex = index;
    // Captures the index by value, because the confirmation popup runs it after this method has
    // returned.
    const auto ask = [index] {
        CNotify::setLoading(true);
        uint8_t body[12];
        const int64_t ownId = g_STR_MyInfo.m_llUserID;
        const int32_t index32 = index;
        std::memcpy(body, &ownId, 8);
        std::memcpy(body + 8, &index32, 4);
        SendToSocialServer(FN_CS_REQ_VIEW_PHOTO, body, sizeof body);
    };
    if (owner == g_STR_MyInfo.m_llUserID) {
        ask();
        return;
    }
    if (g_STR_MyInfo.m_iUserCash <= 0) {
        CNotify::RequestPopup(
            2,
            [this] {
                if (m_fnShop) m_fnShop();
            },
            [this] { setTouch(true); });
        return;
    }
    CNotify::RequestPopup(
        5,
        [ask] {
            ask();
            GetPlatformBridge().logEvent("MENU", "GOLD_USE", "사진확대");
        },
        [this] { setTouch(true); });
}

// Handles the answer to a view request. The loading sign stays on after a success until the
// picture itself has arrived, and goes off here only when the server refused.
void CPhotoPage::RecvViewPhoto(const _tagRetViewLargePhoto* view) {
    setTouch(true);
    // Gold may have been spent.
    UserDataRefresh();
    if (!view || view->m_nResult != 1) {
        CNotify::setLoading(false);
        return;
    }
    m_bViewLiked = view->m_nLiked == 1;
    m_nViewLikes = view->m_nLikeCount;
    // The index and the like state are copied for the callback: another view could overwrite the
    // members while this picture is still loading.
    const int index = m_nViewIndex;
    const bool liked = m_bViewLiked;
    const int likes = m_nViewLikes;
    mp::WeakRef<CPhotoPage> self(this);
    NetUtil::LoadImage(
        GetAlbumPhotoURL(m_llOwnerID, index), GetAlbumPhotoName(m_llOwnerID, index), this,
        [self, index, liked, likes](mp::Texture* texture) {
            // Comes before the check of the page, so the loading sign also goes away when the page
            // is gone by then.
            CNotify::setLoading(false);
            CPhotoPage* page = self.get();
            if (!page) return;
            if (!texture) {
                CNotify::ViewToast(TOAST_TRY_LATER, 3.0f);
                return;
            }
            if (page->m_fnView) page->m_fnView(texture, index, liked, likes);
        },
        false);
}

// Sends 20 packed bytes: the player's own ID at 0, the album owner's at 8 and the photo index at
// 16. It relies on m_nViewIndex still naming the photo on screen.
void CPhotoPage::likeViewedPhoto() {
    uint8_t body[20];
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    const int64_t owner = m_llOwnerID;
    const int32_t index = m_nViewIndex;
    std::memcpy(body, &ownId, 8);
    std::memcpy(body + 8, &owner, 8);
    std::memcpy(body + 16, &index, 4);
    SendToSocialServer(FN_CS_REQ_LIKE_PHOTO, body, sizeof body);
}

void CPhotoPage::CallBackReadPhoto(int tool) {
    // The phone's camera or album takes the app to the background: that is not a leave.
    g_bSleepThrough = true;
    // The player may take long over the picture, and the page can be gone when it comes back. An
    // empty picture is ignored without a message.
    mp::WeakRef<CPhotoPage> self(this);
    AskShellForPicture(this, tool, false, [self](const std::vector<uint8_t>& picture) {
        CPhotoPage* page = self.get();
        if (!page || picture.empty()) return;
        page->CallBackPhotoData(reinterpret_cast<const char*>(picture.data()), static_cast<int>(picture.size()));
    });
}

// Uploads into slot 0, the album; the profile editor uses slot 1. Failure is told in two places:
// an upload that could not start is reported at the end, one the server refused in the callback.
void CPhotoPage::CallBackPhotoData(const char* data, int length) {
    if (!data || length <= 0) return;
    mp::WeakRef<CPhotoPage> self(this);
    const bool sent = NetUtil::UploadPhoto(
        g_STR_MyInfo.m_llUserID, 0, data, static_cast<size_t>(length),
        [self](long status) {
            CPhotoPage* page = self.get();
            // Only the reload needs the page, so a failed upload is reported even after the page
            // has gone.
            if (status != 200) {
                CNotify::ViewToast(TOAST_TRY_LATER, 3.0f);
                return;
            }
            // The album reloads so the new photo shows.
            if (page) page->RefreshList();
        },
        this);
    if (!sent) CNotify::ViewToast(TOAST_TRY_LATER, 3.0f);
}
