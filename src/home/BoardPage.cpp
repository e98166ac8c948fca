/*
 * Shows a guestbook wall, sends new messages and deletions to the social server and takes in its
 * lists. CBoardPage keeps the received records in m_vMemos and builds from them, page by page, the
 * CBoardPageItem rows listed in m_vItems. A tap on a write button only runs m_fnWrite;
 * CPopupBoardMsgCompose gathers the text and passes it to its register callback. setUserID must
 * come before RefreshList, since the requests carry the owner's id.
 */
#include "home/BoardPage.h"

#include <algorithm>
#include <cstring>

#include "app/AppState.h"
#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/PlatformBridge.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/popup/PopupFrame.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"
#include "home/DeleteButton.h"
#include "home/HomeText.h"
#include "net/MessageCatalogue.h"
#include "net/http/NetUtil.h"
#include "net/http/WebServices.h"

namespace {

constexpr const char* kFontExtraBold = "fonts/NanumGothicExtraBold.ttf";
// Names the scheduled resend, so that RecvList can cancel what request() started.
constexpr const char* kRetry = "RetryMemoList";
constexpr float kViewWidth = 520;
constexpr float kViewHeight = 560;
constexpr float kItemHeight = 110;
constexpr float kSpacer = 9;
constexpr float kButtonY = 122;
constexpr float kPhotoSide = 91;
// In a row: the writer's framed photo centred here, the text background from here on.
constexpr float kPhotoX = 50;
constexpr float kTextX = 100;

}  // namespace

// --- one message ------------------------------------------------------------------------------

mp::RefPtr<CBoardPageItem> CBoardPageItem::create(const _tagMemoInfoNew& memo, DeleteCallback onDelete) {
    return mp::createNode<CBoardPageItem>(memo, std::move(onDelete));
}

// The row keeps its own copy of the record, so it does not depend on m_vMemos, whose elements move
// or vanish as the list changes.
CBoardPageItem::CBoardPageItem(const _tagMemoInfoNew& memo, DeleteCallback onDelete)
    : m_tMemo(memo), m_fnDelete(std::move(onDelete)) {}

bool CBoardPageItem::init() {
    if (!mp::Node::init()) return false;
    setContentSize(mp::Size(kViewWidth, kItemHeight));
    // A local copy lets the tap handler capture the id by value instead of reaching into the row.
    const int64_t writer = m_tMemo.m_llWriterID;
    // The frame opens the writer's home page.
    auto frame = MenuItemImage_createWithSpriteFrameName("hompy_board_userlist_frame.pvr.ccz", [writer](mp::MenuItem*) {
        CNotify::setLoading(true);
        // The own id fills bytes 0 to 7, the id of the player to visit bytes 8 to 15.
        uint8_t body[16];
        const int64_t ownId = g_STR_MyInfo.m_llUserID;
        std::memcpy(body, &ownId, 8);
        std::memcpy(body + 8, &writer, 8);
        SendToSocialServer(FN_CS_REQ_VISIT_USER, body, sizeof body);
    });
    frame->setPosition(kPhotoX, kItemHeight / 2);

    const std::string key = GetProfilePhotoName(writer, 1);
    auto photo = mp::Sprite::create(NetUtil::DEFAULT_PHOTO_FILE);
    photo->setPosition(kPhotoX, kItemHeight / 2);
    addChild(photo.get(), 1);
    m_pPhoto = photo.get();
    // The default picture and the fetched one alike fill the frame.
    popup::ScaleLargerSideTo(m_pPhoto, kPhotoSide);
    // If the row is gone when the image arrives, the weak reference yields null and the callback
    // stops.
    mp::WeakRef<CBoardPageItem> self(this);
    NetUtil::LoadImage(
        GetProfilePhotoURL(writer, 1), key, this,
        [self](mp::Texture* texture) {
            CBoardPageItem* item = self.get();
            if (!item || !texture) return;
            item->m_pPhoto->setTexture(texture);
            popup::ScaleLargerSideTo(item->m_pPhoto, kPhotoSide);
        },
        false);

    const bool secret = m_tMemo.m_nKind == 2;
    auto background = mp::Sprite::create(secret ? "board_secret_txt_bg.pvr.ccz" : "board_txt_bg.pvr.ccz");
    background->setAnchorPoint(mp::Vec2(0, 0.5f));
    background->setPosition(kTextX, kItemHeight / 2);
    addChild(background.get());
    const mp::Size bg = background->getContentSize();

    // The record holds EUC-KR while the label takes UTF-8. The label is a child of the background,
    // so its top left corner hangs 10 points below the background's top edge.
    auto text = mp::Label::createWithTTF(home::EucKrFieldToUtf8(m_tMemo.m_szText, sizeof m_tMemo.m_szText),
                                         kFontExtraBold, 19, mp::Size(300, 70));
    text->setAnchorPoint(mp::Vec2(0, 1));
    text->setPosition(38, bg.height - 10);
    background->addChild(text.get());
    m_pText = text.get();

    auto age = mp::Label::createWithTTF(home::AgeText(m_tMemo.m_nAgeHours), kFontExtraBold, 16);
    age->setAnchorPoint(mp::Vec2(1, 0));
    age->setPosition(secret ? mp::Vec2(bg.width - 40, 12) : mp::Vec2(bg.width - 5, 6));
    background->addChild(age.get());
    m_pAge = age.get();

    // At the background's top-right corner, 5 points out, inside the row.
    auto remove = home::CreateDeleteButton(mp::Vec2(kTextX + bg.width + 5, kItemHeight / 2 + bg.height / 2),
                                           mp::Vec2(1, 1), [this] {
                                               // Hands over the row itself, from which
                                               // CallBackDelete reads the memo id.
                                               if (m_fnDelete) m_fnDelete(this);
                                           });
    // The raw member pointers own nothing; the row's child tree keeps these nodes alive.
    m_pDelete = remove.get();
    auto menu = mp::Menu::create({frame.get(), remove.get()});
    // With the menu at the origin, item positions count in the row's own coordinates, so the frame
    // shares the photo's centre. Its z order of 2 puts it over the photo's 1.
    menu->setPosition(0, 0);
    addChild(menu.get(), 2);
    return true;
}

// Needs a finished init(): m_pDelete is null before it.
void CBoardPageItem::setDeleteMode(bool on) { m_pDelete->setVisible(on); }

// --- the composer -----------------------------------------------------------------------------

mp::RefPtr<CPopupBoardMsgCompose> CPopupBoardMsgCompose::create(CloseCallback onClose, RegisterCallback onRegister) {
    return mp::createNode<CPopupBoardMsgCompose>(std::move(onClose), std::move(onRegister));
}

CPopupBoardMsgCompose::CPopupBoardMsgCompose(CloseCallback onClose, RegisterCallback onRegister)
    : m_fnClose(std::move(onClose)), m_fnRegister(std::move(onRegister)) {}

CPopupBoardMsgCompose::~CPopupBoardMsgCompose() {
    // The edit box is reference counted and could outlive the popup, so it must not keep a pointer
    // to a destroyed delegate. It is still null if init() stopped early.
    if (m_pEditBox) m_pEditBox->setDelegate(nullptr);
}

bool CPopupBoardMsgCompose::init() {
    if (!CPopupLayer::init()) return false;
    // Starts fully transparent; openPopup(int) fades it in and closePopup() fades it out.
    auto shade = mp::LayerColor::create(mp::Color4B{0, 0, 0, 0}, 576, 1024);
    addChild(shade.get());
    m_pShade = shade.get();
    auto board = mp::Sprite::create("board_popup_bg.pvr.ccz");
    board->setPosition(288, 560);
    addChild(board.get(), 1);
    auto background = mp::Scale9Sprite::create("tempButton2.pvr.ccz");
    m_pEditBox = mp::EditBox::create(mp::Size(380, 190), background.get());
    m_pEditBox->setInputMode(mp::EditBox::InputMode::Any);
    m_pEditBox->setMaxLength(MAX_CHARACTERS);
    m_pEditBox->setFont(kFontExtraBold, 19);
    m_pEditBox->setFontColor(mp::Color3B{0, 0, 0});
    m_pEditBox->setTextHorizontalAlignment(mp::TextHAlign::Left);
    m_pEditBox->setTextVerticalAlignment(mp::TextVAlign::Top);
    m_pEditBox->setDelegate(this);
    m_pEditBox->setPosition(288, 580);
    addChild(m_pEditBox.get(), 2);
    auto save = MenuItemImage_createWithSpriteFrameName("popup_btn_save_off.pvr.ccz", "popup_btn_save_on.pvr.ccz",
                                                        [this](mp::MenuItem*) { CallBackSave(); });
    save->setPosition(288, 430);
    auto menu = mp::Menu::create({save.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), 2);
    return true;
}

// Opens an empty composer for one kind of message. The kind is only stored here, and CallBackSave
// later passes it on with the text.
void CPopupBoardMsgCompose::openPopup(int kind) {
    m_nKind = kind;
    m_pEditBox->setText("");
    CPopupLayer::openPopup();
    // A closing fade may still be running. Stopping it also drops its last step, which would close
    // the popup just reopened.
    m_pShade->stopAllActions();
    m_pShade->setOpacity(0);
    m_pShade->runAction(mp::EaseSineOut(mp::FadeTo::create(0.5f, 192).get()).get());
}

// Closes in two stages: editing and touches end at once, then the shade fades for 0.5 s, and only
// after that does the base class close the popup.
void CPopupBoardMsgCompose::closePopup() {
    if (!isVisible()) return;
    if (m_pEditBox->isEditing()) m_pEditBox->endEditing();
    setTouchEnabled(false);
    m_pShade->stopAllActions();
    // The fade outlasts this call, so its last step holds the popup weakly and does nothing once
    // the popup is gone.
    mp::WeakRef<CPopupBoardMsgCompose> self(this);
    m_pShade->runAction(mp::Sequence::create({mp::FadeTo::create(0.5f, 0), mp::CallFunc::create([self] {
                                                  if (CPopupBoardMsgCompose* popup = self.get())
                                                      popup->CPopupLayer::closePopup();
                                              })})
                            .get());
}

// A hidden popup returns false and leaves the key alone. A visible one does not close itself: it
// runs m_fnClose and returns true.
bool CPopupBoardMsgCompose::onBackButton() {
    if (!isVisible()) return false;
    if (m_fnClose) m_fnClose();
    return true;
}

void CPopupBoardMsgCompose::editBoxEditingDidBegin(mp::EditBox*) { g_bSleepThrough = true; }

// An empty text is ignored and the popup stays open. Otherwise the register callback runs before
// the close callback; its pointer refers to the local copy here and is valid only during that
// call.
void CPopupBoardMsgCompose::CallBackSave() {
    const std::string text = m_pEditBox->getText();
    if (text.empty()) return;
    if (m_fnRegister) m_fnRegister(text.c_str(), m_nKind);
    if (m_fnClose) m_fnClose();
}

// --- the wall ---------------------------------------------------------------------------------

mp::RefPtr<CBoardPage> CBoardPage::create(WriteCallback onWrite) {
    return mp::createNode<CBoardPage>(std::move(onWrite));
}

CBoardPage::CBoardPage(WriteCallback onWrite) : m_fnWrite(std::move(onWrite)) {}

bool CBoardPage::init() {
    if (!CTabLayer::init()) return false;
    auto title = mp::Sprite::create("board_title.pvr.ccz");
    title->setPosition(288, 790);
    addChild(title.get());
    auto scroll = mp::ScrollView::create(mp::Size(kViewWidth, kViewHeight));
    scroll->setDirection(mp::ScrollView::Direction::Vertical);
    scroll->setPosition(30, 170);
    scroll->setOnScroll([this](mp::ScrollView*) { onScroll(); });
    addChild(scroll.get(), 1);
    m_pScroll = scroll.get();

    auto deleteMode = MenuItemImage_createWithSpriteFrameName("hompy_btn_del_off.pvr.ccz", "hompy_btn_del_on.pvr.ccz",
                                                              [this](mp::MenuItem* item) { CallBackDeleteMode(item); });
    auto done =
        MenuItemImage_createWithSpriteFrameName("hompy_btn_complete_off.pvr.ccz", "hompy_btn_complete_on.pvr.ccz",
                                                [this](mp::MenuItem* item) { CallBackConfirm(item); });
    auto write = MenuItemImage_createWithSpriteFrameName("hompy_btn_write_off.pvr.ccz", "hompy_btn_write_on.pvr.ccz",
                                                         [this](mp::MenuItem* item) {
                                                             if (m_fnWrite) m_fnWrite(item, 1);
                                                         });
    // These three share one spot, with their right edges at x 278. Once setUserID has run, the
    // owner sees either the delete-mode or the done button there, and a visitor sees the write
    // button.
    for (mp::MenuItemSprite* right : {deleteMode.get(), done.get(), write.get()}) {
        right->setAnchorPoint(mp::Vec2(1, 0.5f));
        right->setPosition(278, kButtonY);
    }
    auto writeOwn = MenuItemImage_createWithSpriteFrameName(
        "hompy_btn_write_self_off.pvr.ccz", "hompy_btn_write_self_on.pvr.ccz", [this](mp::MenuItem* item) {
            if (m_fnWrite) m_fnWrite(item, 1);
        });
    auto secret = MenuItemImage_createWithSpriteFrameName("hompy_btn_secret_off.pvr.ccz", "hompy_btn_secret_on.pvr.ccz",
                                                          [this](mp::MenuItem* item) {
                                                              if (m_fnWrite) m_fnWrite(item, 2);
                                                          });
    // This pair shares the spot to the right, with left edges at x 298: the owner's button writes
    // kind 1, the visitor's kind 2.
    for (mp::MenuItemSprite* left : {writeOwn.get(), secret.get()}) {
        left->setAnchorPoint(mp::Vec2(0, 0.5f));
        left->setPosition(298, kButtonY);
    }
    m_pDeleteMode = deleteMode.get();
    m_pDone = done.get();
    m_pWrite = write.get();
    m_pWriteOwn = writeOwn.get();
    m_pWriteSecret = secret.get();
    auto menu = mp::Menu::create({deleteMode.get(), done.get(), write.get(), writeOwn.get(), secret.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), 2);
    return true;
}

// Picks the buttons for the owner or a visitor and resets the delete-mode flag. It requests
// nothing and leaves the listed rows in place; RefreshList replaces them.
void CBoardPage::setUserID(long long owner) {
    m_llOwnerID = owner;
    const bool own = owner == g_STR_MyInfo.m_llUserID;
    m_pWriteOwn->setVisible(own);
    m_pDeleteMode->setVisible(own);
    m_pWrite->setVisible(!own);
    m_pWriteSecret->setVisible(!own);
    m_pDone->setVisible(false);
    m_bDeleteMode = false;
}

// m_vItems holds bare pointers to the container's children, so both are emptied together. The
// height goes back to 0 because layoutItems measures growth from the previous height. The records
// in m_vMemos are left alone.
void CBoardPage::clearItems() {
    NodeChildrenClear(m_pScroll->getContainer());
    m_vItems.clear();
    m_pScroll->setContainerSize(mp::Size(kViewWidth, 0));
}

// Asks for one page of the wall. The page number is kept in m_nPageRequested because the answer's
// record has no page field: RecvList takes this number as the page that arrived.
void CBoardPage::request(int page) {
    m_nPageRequested = page;
    CNotify::setLoading(true);
    // Owner and page are read at each send, not when the resend is scheduled, so a repeat asks for
    // the page last requested.
    const auto send = [this] {
        // The owner's id fills bytes 0 to 7, the page number bytes 8 to 11.
        uint8_t body[12];
        const int64_t owner = m_llOwnerID;
        const int32_t page32 = m_nPageRequested;
        std::memcpy(body, &owner, 8);
        std::memcpy(body + 8, &page32, 4);
        SendToSocialServer(FN_CS_REQ_MEMO_LIST, body, sizeof body);
    };
    send();
    // Re-sent every 3 s until an answer comes.
    schedule(
        kRetry, [send](float) { send(); }, RETRY_SECONDS);
}

// Starts the wall over from page 0. The records go along with the rows, because RecvList skips ids
// it already holds and would keep the old copies.
void CBoardPage::RefreshList() {
    m_vMemos.clear();
    clearItems();
    m_nPageShown = 0;
    // The request for page 0 does not set this flag; the empty m_vMemos holds onScroll back until
    // messages arrive.
    m_bRequesting = false;
    request(0);
}

void CBoardPage::onScroll() {
    if (m_bRequesting || m_vMemos.empty()) return;
    // The offset rises towards 0 at the list's end. A full first page is 2389 high in a view of
    // 560, so it starts at -1829, and the next page is asked for above -300.
    if (m_pScroll->getContentOffset().y <= NEXT_PAGE_OFFSET) return;
    // Set before the request, so that further scroll events do not ask for the same page again.
    m_bRequesting = true;
    request(m_nPageShown + 1);
}

// Takes in one answer: masks secret texts, stores the messages with new ids, then has LoadPage
// build the rows. The retry is cancelled first, as an answer has come.
void CBoardPage::RecvList(const _tagRetMemoListNew* list) {
    unschedule(kRetry);
    if (!list) return;
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    size_t added = 0;
    int walked = 0;
    // A full page has no end mark, so the count bounds the walk as well. Known messages count in
    // `walked` too, which keeps a page of repeats from passing for an empty one.
    for (; walked < MEMO_PAGE && list->m_tList[walked].m_llWriterID != 0; ++walked) {
        _tagMemoInfoNew memo = list->m_tList[walked];
        // A text may fill its field without a zero; this ends it within the record.
        memo.m_szText[sizeof memo.m_szText - 1] = '\0';
        // A secret text is shown only to its writer and to the page's owner.
        if (memo.m_nKind == 2 && memo.m_llWriterID != ownId && m_llOwnerID != ownId) {
            // The notice overwrites the stored copy itself, so neither the row nor stored() can
            // give out the secret text.
            std::memset(memo.m_szText, 0, sizeof memo.m_szText);
            UTF8toEUCKR(SECRET_NOTICE, memo.m_szText, static_cast<int>(sizeof memo.m_szText));
        }
        // A resend can bring the same page twice; a message whose id is already stored is not
        // stored again.
        const bool known = std::any_of(m_vMemos.begin(), m_vMemos.end(), [&](const _tagMemoInfoNew& stored) {
            return stored.m_nMemoID == memo.m_nMemoID;
        });
        if (known) continue;
        m_vMemos.push_back(memo);
        ++added;
    }
    CNotify::setLoading(false);
    if (walked == 0) {
        // An empty page (after the last one): nothing changes.
        m_bRequesting = false;
        return;
    }
    m_nPageShown = m_nPageRequested;
    LoadPage(m_nPageShown);
    // Only the first page jumps to the top; later ones must leave the reader's position alone.
    if (m_nPageShown == 0) m_pScroll->scrollToTop();
    // For a page loaded by scrolling, the flag drops only after layoutItems has moved the offset,
    // so a scroll event raised by that move asks for nothing.
    m_bRequesting = false;
    (void)added;
}

// Adds rows for one page's slice of m_vMemos, behind the rows already there. Page 2 covers indexes
// 40 to 59, or fewer if the records end sooner.
void CBoardPage::LoadPage(int page) {
    const size_t first = static_cast<size_t>(page) * MEMO_PAGE;
    for (size_t i = first; i < m_vMemos.size() && i < first + MEMO_PAGE; ++i) {
        auto item = CBoardPageItem::create(m_vMemos[i], [this](CBoardPageItem* sender) { CallBackDelete(sender); });
        // A page that arrives during delete mode must show its delete buttons too.
        item->setDeleteMode(m_bDeleteMode);
        m_pScroll->getContainer()->addChild(item.get());
        m_vItems.push_back(item.get());
    }
    layoutItems();
}

// Places all rows anew, since y counts from the bottom and a taller container shifts every row.
// For 20 rows the height is 9 + 20 * 119 = 2389; the first row sits at y 2270 and the last at 9,
// just above the closing spacer.
void CBoardPage::layoutItems() {
    // Top down: a spacer, then each item followed by a spacer.
    const float height = kSpacer + static_cast<float>(m_vItems.size()) * (kItemHeight + kSpacer);
    // The old height and offset must be read before the container is resized.
    const float previous = m_pScroll->getContainerSize().height;
    const mp::Vec2 offset = m_pScroll->getContentOffset();
    m_pScroll->setContainerSize(mp::Size(kViewWidth, height));
    float top = height - kSpacer;
    for (CBoardPageItem* item : m_vItems) {
        item->setPosition(0, top - kItemHeight);
        top -= kItemHeight + kSpacer;
    }
    // The rows already on screen stay where they were.
    m_pScroll->setContentOffset(mp::Vec2(offset.x, offset.y - (height - previous)));
}

// Sends a message for this wall without adding a row for it. `text` must be a zero-terminated
// string, not null. It goes out as UTF-8, while the texts of a received list are read as EUC-KR.
void CBoardPage::CallBackRegister(const char* text, int kind) {
    CNotify::setLoading(false);
    // Zero-filled, and at most 255 of the 256 text bytes are copied, so the text stays terminated.
    _tagReqWriteMemo request{};
    request.m_nKind = kind;
    request.m_llOwnerID = m_llOwnerID;
    request.m_llUserID = g_STR_MyInfo.m_llUserID;
    // The edit box's UTF-8, cut before a character that does not fit whole.
    size_t length = std::min(std::strlen(text), sizeof request.m_szText - 1);
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    std::memcpy(request.m_szText, text, length);
    SendToSocialServer(FN_CS_REQ_WRITE_MEMO, &request, sizeof request);
    GetPlatformBridge().logEvent("MENU", "GOLD_USE", (std::string(kind == 1 ? "" : "비밀") + "담벼락이용").c_str());
}

void CBoardPage::CallBackDelete(CBoardPageItem* item) {
    if (!item) return;
    // The owner's id fills bytes 0 to 7, the memo id bytes 8 to 11.
    uint8_t body[12];
    const int64_t owner = m_llOwnerID;
    const int32_t memoId = item->memo().m_nMemoID;
    std::memcpy(body, &owner, 8);
    std::memcpy(body + 8, &memoId, 4);
    SendToSocialServer(FN_CS_REQ_DELETE_MEMO, body, sizeof body);
    // The list comes back with 2064.
    m_vMemos.erase(std::remove_if(m_vMemos.begin(), m_vMemos.end(),
                                  [memoId](const _tagMemoInfoNew& memo) { return memo.m_nMemoID == memoId; }),
                   m_vMemos.end());
    setDeleteMode(false);
    // The row behind `item` goes with all the others, so `item` must not be used from here on. The
    // remaining records stay in m_vMemos without rows.
    clearItems();
    m_pScroll->scrollToTop();
}

// With no cash left, popup 2 gets an empty callback and delete mode stays off. Otherwise the mode
// starts only when popup 20 runs the callback given to it.
void CBoardPage::CallBackDeleteMode(mp::Node*) {
    if (g_STR_MyInfo.m_iUserCash <= 0) {
        CNotify::RequestPopup(2, [] {});
        return;
    }
    CNotify::RequestPopup(20, [this] { setDeleteMode(true); });
}

void CBoardPage::CallBackConfirm(mp::Node*) { setDeleteMode(false); }

// Rows follow `on` whoever owns the wall, while the done and delete-mode buttons swap places for
// the owner only and stay hidden for a visitor.
void CBoardPage::setDeleteMode(bool on) {
    m_bDeleteMode = on;
    for (CBoardPageItem* item : m_vItems) item->setDeleteMode(on);
    const bool own = m_llOwnerID == g_STR_MyInfo.m_llUserID;
    m_pDone->setVisible(own && on);
    m_pDeleteMode->setVisible(own && !on);
}

// Gives the list back the touches that UnselectCallback takes away.
void CBoardPage::SelectCallback() { m_pScroll->setTouchEnabled(true); }

void CBoardPage::UnselectCallback() { m_pScroll->setTouchEnabled(false); }
