#include "engine/nodes/Menu.h"

#include <gtest/gtest.h>

#include "EngineSelectors.h"
#include "NodesFixture.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Layer.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

namespace mp::test {
namespace {

// A layer under everything that claims every touch that reaches it.
class TouchCatcher : public Layer {
public:
    bool onTouchBegan(const Touch&) override {
        ++began;
        return true;
    }
    int began = 0;
};

class MenuTest : public NodesTest {
protected:
    void SetUp() override {
        NodesTest::SetUp();
        catcher = createNode<TouchCatcher>();
        catcher->setTouchEnabled(true);
        scene->addChild(catcher, -10);
    }

    // A menu with one item of `size` at `position`, counting presses and the sender.
    RefPtr<MenuItem> addButton(Node* parent, Vec2 position, Size size, int tag = 0) {
        RefPtr<MenuItem> item = MenuItem::create(size, [this](MenuItem* sender) {
            ++presses;
            lastSender = sender ? sender->getTag() : -99;
        });
        item->setPosition(position);
        item->setTag(tag);
        RefPtr<Menu> menu = Menu::create({item.get()});
        parent->addChild(menu);
        return item;
    }

    RefPtr<TouchCatcher> catcher;
    int presses = 0;
    int lastSender = -1;
};

// The message popup's confirm button: a 100 x 40 item with anchor (0, 1) at (126, 110) on a
// 396 x 400 board scaled 0.5 at the centre of a screen; the screen is placed like every
// screen (origin at the window centre, scaled by window / design), on a 360 x 640 point
// window of 720 x 1280 pixels. Worked by hand, the item covers x 157.5..188.75,
// y 279.375..291.875 of the window.
TEST_F(MenuTest, ButtonInsideScaledOffsetParentsIsHitAtItsCentreAndMissedOutside) {
    director().setWindowSize(Size(360, 640), Size(720, 1280));
    RefPtr<Layer> screen = Layer::create();
    screen->setAnchorPoint(Vec2(0.5f, 0.5f));
    screen->setPosition(180, 320);
    screen->setScale(360.0f / 576, 640.0f / 1024);
    scene->addChild(screen);
    RefPtr<Node> board = Node::create();
    board->setContentSize(Size(396, 400));
    board->setAnchorPoint(Vec2(0.5f, 0.5f));
    board->setScale(0.5f);
    screen->addChild(board);
    RefPtr<MenuItem> confirm = addButton(board, Vec2(126, 110), Size(100, 40));
    confirm->setAnchorPoint(Vec2(0, 1));

    struct Case {
        const char* where;
        Vec2 point;
        bool pressed;
    };
    const std::vector<Case> cases = {
        {"centre", {173.125f, 285.625f}, true},          {"inside lower-left", {157.75f, 279.5f}, true},
        {"inside upper-right", {188.5f, 291.75f}, true}, {"left of it", {157.0f, 285.0f}, false},
        {"right of it", {189.25f, 285.0f}, false},       {"below it", {173.0f, 278.9f}, false},
        {"above it", {173.0f, 292.4f}, false},           {"the board's centre", {180.0f, 320.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        presses = 0;
        catcher->began = 0;
        harness::tap(c.point);
        EXPECT_EQ(presses, c.pressed ? 1 : 0);
        EXPECT_EQ(catcher->began, c.pressed ? 0 : 1);  // a miss falls through
    }
    // The selector finds the same centre.
    EXPECT_NEAR(harness::worldCentre(confirm).x, 173.125f, 1e-3);
    EXPECT_NEAR(harness::worldCentre(confirm).y, 285.625f, 1e-3);
}

TEST_F(MenuTest, RotatedParentsAreSeenThrough) {
    RefPtr<Node> turned = Node::create();
    turned->setPosition(300, 300);
    turned->setRotation(90);  // clockwise: the item's +x points down the screen
    scene->addChild(turned);
    addButton(turned, Vec2(50, 0), Size(20, 10));  // centre 50 along the turned x axis
    harness::tap(Vec2(300, 250));
    EXPECT_EQ(presses, 1);
    harness::tap(Vec2(350, 300));  // where it would be unturned
    EXPECT_EQ(presses, 1);
}

TEST_F(MenuTest, DisabledHiddenOrGatedItemsDoNotReact) {
    RefPtr<Layer> screen = Layer::create();
    scene->addChild(screen);
    RefPtr<Node> panel = Node::create();
    screen->addChild(panel);
    RefPtr<MenuItem> item = addButton(panel, Vec2(100, 100), Size(50, 50));
    Menu* menu = static_cast<Menu*>(item->getParent());

    struct Case {
        const char* what;
        std::function<void(bool)> set;  // true: the blocking state
    };
    const std::vector<Case> cases = {
        {"item disabled", [&](bool on) { item->setEnabled(!on); }},
        {"item hidden", [&](bool on) { item->setVisible(!on); }},
        {"menu disabled", [&](bool on) { menu->setEnabled(!on); }},
        {"menu touch off", [&](bool on) { menu->setTouchEnabled(!on); }},
        {"menu hidden", [&](bool on) { menu->setVisible(!on); }},
        {"owning layer touch off", [&](bool on) { screen->setTouchEnabled(!on); }},
        {"node between touch off", [&](bool on) { panel->setTouchEnabled(!on); }},
        {"ancestor hidden", [&](bool on) { panel->setVisible(!on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presses = 0;
        catcher->began = 0;
        c.set(true);
        harness::tap(Vec2(100, 100));
        EXPECT_EQ(presses, 0);
        EXPECT_EQ(catcher->began, 1);  // not swallowed: the touch went on below
        c.set(false);
        harness::tap(Vec2(100, 100));
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(catcher->began, 1);
    }
}

// Every item of a screen whose layer has touch off is silent, however deep.
TEST_F(MenuTest, LayerTouchOffSilencesEveryMenuUnderIt) {
    RefPtr<Layer> lobby = Layer::create();
    scene->addChild(lobby);
    RefPtr<Node> deep = Node::create();
    lobby->addChild(deep);
    RefPtr<Node> deeper = Node::create();
    deep->addChild(deeper);
    addButton(lobby, Vec2(50, 50), Size(40, 40), 1);
    addButton(deep, Vec2(150, 50), Size(40, 40), 2);
    addButton(deeper, Vec2(250, 50), Size(40, 40), 3);

    lobby->setTouchEnabled(true);
    lobby->setTouchEnabled(false);  // a popup or a request owns the lobby
    for (float x : {50.0f, 150.0f, 250.0f}) harness::tap(Vec2(x, 50));
    EXPECT_EQ(presses, 0);
    lobby->setTouchEnabled(true);
    for (float x : {50.0f, 150.0f, 250.0f}) harness::tap(Vec2(x, 50));
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(lastSender, 3);
}

TEST_F(MenuTest, ReleaseOutsideCancelsAndComingBackPresses) {
    makeFrame("btn_off", 40, 20);
    makeFrame("btn_on", 40, 20);
    RefPtr<MenuItemImage> button = MenuItemImage::create("btn_off", "btn_on", [this](MenuItem*) { ++presses; });
    button->setPosition(100, 100);
    scene->addChild(Menu::create({button.get()}));
    Node* normal = button->getNormalImage();
    Node* selected = button->getSelectedImage();

    harness::Finger finger;
    finger.down(Vec2(100, 100));
    EXPECT_TRUE(button->isSelected());
    EXPECT_TRUE(selected->isVisible());
    EXPECT_FALSE(normal->isVisible());
    finger.move(Vec2(200, 100));
    EXPECT_FALSE(button->isSelected());
    EXPECT_TRUE(normal->isVisible());
    finger.up(Vec2(200, 100));
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(catcher->began, 0);  // it began on the button: swallowed all the same

    finger.down(Vec2(100, 100));
    finger.move(Vec2(200, 100));
    finger.move(Vec2(105, 102));
    EXPECT_TRUE(button->isSelected());
    finger.up(Vec2(105, 102));
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(button->isSelected());

    finger.down(Vec2(100, 100));
    finger.cancel();
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(button->isSelected());

    // Disabled while held: lifting does nothing.
    finger.down(Vec2(100, 100));
    button->setEnabled(false);
    finger.up(Vec2(100, 100));
    EXPECT_EQ(presses, 1);
}

TEST_F(MenuTest, ATouchOnAButtonIsSwallowedAndOneBetweenButtonsIsNot) {
    addButton(scene, Vec2(100, 100), Size(40, 40));
    addButton(scene, Vec2(200, 100), Size(40, 40));
    harness::tap(Vec2(100, 100));
    harness::tap(Vec2(200, 100));
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(catcher->began, 0);
    harness::tap(Vec2(150, 100));
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(catcher->began, 1);
}

// A full-screen invisible item on a popup swallows taps around the popup's buttons; the
// buttons on top of it still get theirs.
TEST_F(MenuTest, TheTopmostOverlappingItemTakesTheTouch) {
    RefPtr<MenuItem> swallower = addButton(scene, Vec2(288, 512), Size(576, 1024), 14);
    Menu* menu = static_cast<Menu*>(swallower->getParent());
    RefPtr<MenuItem> yes = MenuItem::create(Size(100, 50), [this](MenuItem* s) {
        lastSender = s->getTag();
        ++presses;
    });
    yes->setTag(1);
    yes->setPosition(200, 300);
    menu->addChild(yes);
    harness::tap(Vec2(200, 300));
    EXPECT_EQ(lastSender, 1);
    harness::tap(Vec2(500, 900));
    EXPECT_EQ(lastSender, 14);
    EXPECT_EQ(catcher->began, 0);
    EXPECT_EQ(presses, 2);
}

// The popup's button closes the popup from its own callback.
TEST_F(MenuTest, ACallbackMayRemoveItsOwnMenu) {
    RefPtr<Node> popup = Node::create();
    scene->addChild(popup);
    WeakRef<Node> watch(popup.get());
    RefPtr<MenuItem> close = MenuItem::create(Size(40, 40), [this](MenuItem* sender) {
        ++presses;
        sender->getParent()->getParent()->removeFromParent();
    });
    close->setPosition(100, 100);
    popup->addChild(Menu::create({close.get()}));
    close = nullptr;
    popup = nullptr;  // the scene holds it now
    harness::tap(Vec2(100, 100));
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(watch.alive());
    harness::tap(Vec2(100, 100));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(catcher->began, 1);
}

// Tab buttons get their images after creation; the active tab shows a disabled image;
// sprites and labels added to an item stay on top of its images.
TEST_F(MenuTest, ImagesCanBeSetAfterCreationAndStayBelowTheItemsChildren) {
    makeFrame("tab_off", 80, 40);
    makeFrame("tab_on", 80, 40);
    makeFrame("tab_big", 120, 60);
    RefPtr<MenuItemImage> tab = MenuItemImage::create("", "", "", [this](MenuItem*) { ++presses; });
    EXPECT_EQ(tab->getNormalImage(), nullptr);
    RefPtr<Label> caption = Label::createWithTTF("랭킹", "fonts/NanumGothic.ttf", 18);
    tab->addChild(caption);
    tab->setNormalSpriteFrame("tab_off");
    tab->setSelectedSpriteFrame("tab_on");
    tab->setDisabledSpriteFrame("tab_on");
    EXPECT_EQ(tab->getContentSize(), Size(80, 40));
    EXPECT_EQ(tab->getChildren().back().get(), caption.get());

    tab->setEnabled(false);
    EXPECT_TRUE(tab->getDisabledImage()->isVisible());
    EXPECT_FALSE(tab->getNormalImage()->isVisible());
    tab->setEnabled(true);
    EXPECT_TRUE(tab->getNormalImage()->isVisible());
    EXPECT_FALSE(tab->getDisabledImage()->isVisible());

    // A bigger normal image makes a bigger button; the old one is gone from the item.
    Node* old = tab->getNormalImage();
    tab->setNormalSpriteFrame("tab_big");
    EXPECT_EQ(tab->getContentSize(), Size(120, 60));
    EXPECT_EQ(std::count_if(tab->getChildren().begin(), tab->getChildren().end(),
                            [&](const RefPtr<Node>& c) { return c.get() == old; }),
              0);
    tab->setPosition(300, 300);
    scene->addChild(Menu::create({tab.get()}));
    harness::tap(Vec2(300 + 55, 300));  // inside the new, wider box only
    EXPECT_EQ(presses, 1);
}

TEST_F(MenuTest, OneSpriteMayServeAsTwoImages) {
    makeFrame("btn_money01_off", 40, 40);
    makeFrame("btn_money01_on", 40, 40);
    RefPtr<Sprite> on = Sprite::create("btn_money01_on");
    RefPtr<MenuItemSprite> item = MenuItemSprite::create(Sprite::create("btn_money01_off"), on, on);
    item->setEnabled(false);
    EXPECT_TRUE(on->isVisible());
    EXPECT_EQ(on->getParent(), item.get());
    item->setDisabledImage(nullptr);  // still the selected image
    EXPECT_EQ(on->getParent(), item.get());
    EXPECT_FALSE(on->isVisible());
    EXPECT_TRUE(item->getNormalImage()->isVisible());
}

// The start button fades in with its screen: the item's opacity is its images'.
TEST_F(MenuTest, FadingAnItemFadesItsImages) {
    makeFrame("btn_start_off", 100, 50);
    makeFrame("btn_start_on", 100, 50);
    RefPtr<MenuItemImage> start = MenuItemImage::create("btn_start_off", "btn_start_on");
    scene->addChild(Menu::create({start.get()}));
    start->setOpacity(0);
    start->setColor(Color3B{127, 127, 127});
    for (Node* image : {start->getNormalImage(), start->getSelectedImage()}) {
        EXPECT_EQ(image->getOpacity(), 0);
        EXPECT_EQ(image->getColor(), (Color3B{127, 127, 127}));
    }
    start->runAction(FadeIn::create(0.2));
    frames(12);
    EXPECT_EQ(start->getNormalImage()->getOpacity(), 255);
    EXPECT_EQ(start->getSelectedImage()->getOpacity(), 255);
}

TEST_F(MenuTest, ButtonsWithMissingArtAreStillPressable) {
    LogCapture log;
    RefPtr<MenuItemImage> confirm = MenuItemImage::create(
        "Popup_Btn_Confirm_Off.pvr.ccz", "Popup_Btn_Confirm_On.pvr.ccz", [this](MenuItem*) { ++presses; });
    EXPECT_EQ(log.count(), 2u);  // one line per missing image
    EXPECT_EQ(confirm->getContentSize(), Sprite::kPlaceholderSize);
    confirm->setPosition(200, 200);
    scene->addChild(Menu::create({confirm.get()}));
    EXPECT_TRUE(harness::pressButton("Popup_Btn_Confirm_Off.pvr.ccz"));
    EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace mp::test
