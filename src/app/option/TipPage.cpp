/*
 * Shows tip texts one page at a time, each with its own title, in a scrolling label. All texts are
 * read and all titles created in init, so turning a page only toggles titles, swaps the text and
 * resizes the scroll container. Each page change goes through ShowPage, which keeps the page
 * number, counter, title and text in step. Pages count from 1 and pass through slot before they
 * index the arrays.
 */
#include "app/option/TipPage.h"

#include <algorithm>
#include <cstring>

#include "app/popup/PopupFrame.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/FileUtils.h"

namespace {

constexpr const char* kFont = "fonts/NanumGothicBold.ttf";

// The text of a tip file up to its first zero byte; a missing file is an empty page.
std::string ReadTip(int page) {
    std::string text = mp::FileUtils::instance().getStringFromFile(popup::Format("Tip/Tip%02d.txt", page));
    // The search is bounded by the size, so a text without a zero byte keeps its full length.
    text.resize(strnlen(text.c_str(), text.size()));
    return text;
}

}  // namespace

mp::RefPtr<CTipPage> CTipPage::create() { return mp::createNode<CTipPage>(); }

const std::string& CTipPage::getText(int page) const {
    // The function returns a reference, so the empty string for a bad page has to outlive the
    // call.
    static const std::string kNone;
    return page >= 1 && page <= PAGE_COUNT ? m_vTexts[slot(page)] : kNone;
}

mp::Sprite* CTipPage::getTitle(int page) const {
    return page >= 1 && page <= PAGE_COUNT ? m_vTitles[slot(page)] : nullptr;
}

bool CTipPage::init() {
    if (!CTabLayer::init()) return false;
    for (int page = 1; page <= PAGE_COUNT; ++page) m_vTexts[slot(page)] = ReadTip(page);

    popup::AddSprite(this, "tip_txt_bg.pvr.ccz", mp::Vec2(62, 219), 0, mp::Vec2(0, 0));
    mp::Sprite* counterBack = popup::AddSprite(this, "page_bg.pvr.ccz", mp::Vec2(236, 158), 0, mp::Vec2(0, 0));
    mp::RefPtr<mp::Label> counter =
        mp::Label::createWithTTF("", kFont, 18, mp::Size(), mp::TextHAlign::Center, mp::TextVAlign::Center);
    const mp::Size backSize = counterBack->getContentSize();
    // The position is relative to the backing sprite, which keeps the counter centred on it
    // whatever the image size.
    counter->setPosition(mp::Vec2(backSize.width / 2, backSize.height / 2));
    counterBack->addChild(counter.get());
    m_pCounter = counter.get();

    for (int page = 1; page <= PAGE_COUNT; ++page) {
        // Title images count from 0 while pages count from 1, so page 1 uses help_ttl00.
        mp::Sprite* title = popup::AddSprite(this, popup::Format("help_ttl%02d.pvr.ccz", page - 1), mp::Vec2(359, 757));
        // The pig stands against the title's left edge, whatever the title's width.
        popup::AddSprite(title, "help_pig.pvr.ccz", mp::Vec2(0, title->getContentSize().height / 2), 0,
                         mp::Vec2(1, 0.5f));
        m_vTitles[slot(page)] = title;
    }

    mp::RefPtr<mp::ScrollView> scroll = mp::ScrollView::create(mp::Size(TEXT_WIDTH, VIEW_HEIGHT));
    scroll->setDirection(mp::ScrollView::Direction::Vertical);
    scroll->setPosition(mp::Vec2(79, 248));
    addChild(scroll.get());
    m_pScrollView = scroll.get();
    // The width is fixed for wrapping and the height is left open, so the label grows with its
    // text and ShowPage can read the result.
    mp::RefPtr<mp::Label> text = mp::Label::createWithTTF("", kFont, 22, mp::Size(TEXT_WIDTH, 0));
    text->setAnchorPoint(mp::Vec2(0, 1));
    scroll->getContainer()->addChild(text.get());
    m_pText = text.get();

    mp::RefPtr<mp::Menu> menu = mp::Menu::create();
    addChild(menu.get(), 1);
    popup::AddButton(menu.get(), "btn_arrow01_off.pvr.ccz", "btn_arrow01_on.pvr.ccz", mp::Vec2(0, 0.5f),
                     mp::Vec2(169, 179), [this](mp::MenuItem*) { CallBackPrev(); });
    popup::AddButton(menu.get(), "btn_arrow02_off.pvr.ccz", "btn_arrow02_on.pvr.ccz", mp::Vec2(1, 0.5f),
                     mp::Vec2(403, 179), [this](mp::MenuItem*) { CallBackNext(); });

    // This comes last because ShowPage uses the titles, the counter, the label and the scroll view
    // without null checks.
    ShowPage(1);
    return true;
}

void CTipPage::ShowPage(int page) {
    // A page out of range leaves the current page as it is.
    if (page < 1 || page > PAGE_COUNT) return;
    m_nPage = page;
    for (int i = 1; i <= PAGE_COUNT; ++i) m_vTitles[slot(i)]->setVisible(i == page);
    m_pCounter->setString(popup::Format("%d / %d", page, PAGE_COUNT));
    m_pText->setString(m_vTexts[slot(page)]);
    // The text hangs from the top of a container at least as tall as the view.
    const float height = std::max(m_pText->getContentSize().height, VIEW_HEIGHT);
    // The height is measured after the new text is set. A text 100 units taller than the view
    // leaves 100 units to scroll, and a shorter one leaves none.
    m_pScrollView->setContainerSize(mp::Size(TEXT_WIDTH, height));
    // The label is anchored at its top left corner, so its position is the top edge of the
    // container.
    m_pText->setPosition(mp::Vec2(0, height));
    // The scroll offset of the previous page must not carry over to the new text.
    m_pScrollView->scrollToTop();
}

// Paging wraps around, so going back from page 1 shows the last page.
void CTipPage::CallBackPrev() { ShowPage(m_nPage == 1 ? PAGE_COUNT : m_nPage - 1); }

void CTipPage::CallBackNext() { ShowPage(m_nPage == PAGE_COUNT ? 1 : m_nPage + 1); }

// Each visit starts at page 1. Touch goes on here and off in UnselectCallback, so the scroll view
// does not take drags while another tab is selected.
void CTipPage::SelectCallback() {
    ShowPage(1);
    m_pScrollView->setTouchEnabled(true);
}

void CTipPage::UnselectCallback() { m_pScrollView->setTouchEnabled(false); }
