#pragma once
// The game-guide tab of the options popup: nine pages of text read from the assets
// ("Tip/Tip01.txt" .. "Tip/Tip09.txt"), each with its title picture, a page counter and
// arrows that wrap around (before page 1 comes page 9, after page 9 page 1).
#include <array>
#include <string>

#include "app/popup/TabView.h"

namespace mp {
class Label;
class ScrollView;
class Sprite;
}  // namespace mp

class CTipPage : public CTabLayer {
public:
    static constexpr int PAGE_COUNT = 9;
    static constexpr float TEXT_WIDTH = 420;
    static constexpr float VIEW_HEIGHT = 437;

    static mp::RefPtr<CTipPage> create();
    [[nodiscard]] bool init() override;

    // Shows page `page` (1..9): its title only, the counter, its text scrolled to the top.
    void ShowPage(int page);
    void CallBackPrev();
    void CallBackNext();
    int getPage() const { return m_nPage; }
    // The text and the title picture of page `page` (1..9); empty and null for another page.
    const std::string& getText(int page) const;

    mp::ScrollView* getScrollView() const { return m_pScrollView; }
    mp::Label* getTextLabel() const { return m_pText; }
    mp::Label* getCounter() const { return m_pCounter; }
    mp::Sprite* getTitle(int page) const;

    // Entering the tab starts at page 1 with the text scrollable; leaving stops the scrolling.
    void SelectCallback() override;
    void UnselectCallback() override;

private:
    // The slot of page 1..9 in the arrays below.
    static size_t slot(int page) { return static_cast<size_t>(page - 1); }
    std::array<std::string, PAGE_COUNT> m_vTexts;
    std::array<mp::Sprite*, PAGE_COUNT> m_vTitles{};
    mp::ScrollView* m_pScrollView = nullptr;
    mp::Label* m_pText = nullptr;
    mp::Label* m_pCounter = nullptr;
    int m_nPage = 1;
};
