#include "shell/desktop/CardFanScene.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchListener.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrameCache.h"

using namespace mp;

namespace cardfan {

namespace {

constexpr const char* kFont = "fonts/NanumGothic.ttf";
constexpr const char* kBoldFont = "fonts/NanumGothicBold.ttf";
constexpr float kCardScale = 0.78f;
constexpr float kFanStep = 7.0f;  // degrees between neighbouring cards
constexpr float kLift = 0.15f;
// The fan turns about a point this many card heights below the cards.
constexpr float kFanAnchorY = -1.45f;  // a lifted card rises by this share of its height

std::string cardFrame(int card) {
    char name[32];
    std::snprintf(name, sizeof name, "card_%02d.pvr.ccz", card);
    return name;
}

// The scene's state: which card is lifted, and the nodes the taps change.
class Table : public Layer {
public:
    bool init() override;

private:
    void buildField();
    void buildHand();
    void buildInfo();
    void lift(int card);
    void playLifted();
    // The card under a point of the table layer, topmost first, or -1.
    int cardAt(Vec2 tablePoint) const;

    std::vector<RefPtr<Sprite>> hand_;
    RefPtr<Label> turnLabel_;
    RefPtr<Label> scoreLabel_;
    int lifted_ = -1;
    int played_ = 0;
};

bool Table::init() {
    if (!Layer::init()) return false;
    setContentSize(Director::kDesignSize);
    RefPtr<Sprite> felt = Sprite::create("image/bg.pvr.ccz");
    felt->setPosition(0, 0);
    addChild(felt, -10);
    buildInfo();
    buildField();
    buildHand();

    RefPtr<TouchListener> touches = TouchListener::create();
    touches->onBegan = [this](const Touch& touch) {
        const int card = cardAt(convertToNodeSpace(touch.getLocation()));
        if (card < 0) return false;
        lift(card);
        return true;
    };
    addTouchListener(touches);
    return true;
}

void Table::buildInfo() {
    // The opponent's panel, top left, with a level number in the bitmap font.
    RefPtr<Sprite> panel = Sprite::create("image/userinfo.pvr.ccz");
    panel->setPosition(-180, 420);
    addChild(panel, 1);
    RefPtr<Label> name = Label::createWithTTF("상대방", kBoldFont, 24);
    name->setPosition(90, 92);
    panel->addChild(name);
    RefPtr<Label> level = Label::createWithBMFont("fonts/LevelNumber.fnt", "27");
    level->setPosition(90, 42);
    panel->addChild(level);

    // The score box: a nine-slice box stretched over a dimmed strip across the table.
    RefPtr<LayerColor> strip = LayerColor::create(Color4B{0, 0, 0, 110}, Director::kDesignSize.width, 96);
    strip->setPosition(-288, 230);
    addChild(strip, 1);
    RefPtr<Scale9Sprite> box = Scale9Sprite::create("Toast_Rect.pvr.ccz", Rect(10, 10, 4, 4));
    box->setPreferredSize(Size(400, 70));
    box->setPosition(0, 278);
    addChild(box, 2);
    scoreLabel_ = Label::createWithTTF("고도리  ·  홍단  —  3점", kBoldFont, 28, Size(380, 60), TextHAlign::Center,
                                       TextVAlign::Center);
    scoreLabel_->setColor(Color3B{255, 226, 120});
    scoreLabel_->setPosition(200, 35);
    box->addChild(scoreLabel_);
}

void Table::buildField() {
    // The deck: one card face down, a little turned, as dealt.
    RefPtr<Sprite> deck = Sprite::create(kBackFrame);
    deck->setScale(kCardScale);
    deck->setRotation(-8);
    deck->setPosition(-70, 50);
    addChild(deck, 2);
    RefPtr<Label> left = Label::createWithTTF("남은 패 21장", kFont, 20);
    left->setPosition(-70, -50);
    addChild(left, 2);

    turnLabel_ = Label::createWithTTF(kTurnText, kBoldFont, 30);
    turnLabel_->enableOutline(Color4B{20, 30, 20, 255}, 2);
    turnLabel_->setPosition(0, -150);
    addChild(turnLabel_, 5);

    RefPtr<MenuItemImage> play =
        MenuItemImage::create(kButtonFrame, "Popup_Btn_Confirm_On.pvr.ccz", [this](MenuItem*) { playLifted(); });
    play->setPosition(196, -236);
    RefPtr<Menu> menu = Menu::create({play.get()});
    menu->setPosition(0, 0);
    addChild(menu, 6);
}

void Table::buildHand() {
    RefPtr<Sprite> board = Sprite::create("image/board.pvr.ccz");
    board->setPosition(0, -422);
    addChild(board, 3);
    // The fan: every card turns about one point below the board, so the cards spread like a
    // hand held in front of the player.
    const Vec2 pivot(0, -600);
    for (int card = 0; card < kHandCards; ++card) {
        RefPtr<Sprite> sprite = Sprite::create(cardFrame(card));
        sprite->setScale(kCardScale);
        sprite->setAnchorPoint(Vec2(0.5f, kFanAnchorY));
        sprite->setPosition(pivot);
        sprite->setRotation((static_cast<float>(card) - (kHandCards - 1) / 2.0f) * kFanStep);
        sprite->setTag(card);
        addChild(sprite, 10 + card);
        hand_.push_back(sprite);
    }
}

int Table::cardAt(Vec2 point) const {
    for (auto it = hand_.rbegin(); it != hand_.rend(); ++it) {
        const Sprite* sprite = it->get();
        if (!sprite->isVisible()) continue;
        const Vec2 local = sprite->convertToNodeSpace(convertToWorldSpace(point));
        const Size size = sprite->getContentSize();
        if (local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height) return sprite->getTag();
    }
    return -1;
}

void Table::lift(int card) {
    if (lifted_ >= 0) hand_[static_cast<size_t>(lifted_)]->setAnchorPoint(Vec2(0.5f, kFanAnchorY));
    lifted_ = card == lifted_ ? -1 : card;
    if (lifted_ < 0) {
        turnLabel_->setString(kTurnText);
        return;
    }
    hand_[static_cast<size_t>(lifted_)]->setAnchorPoint(Vec2(0.5f, kFanAnchorY - kLift));
    turnLabel_->setString(std::to_string(card / 4 + 1) + "월 패를 골랐습니다");
}

void Table::playLifted() {
    if (lifted_ < 0) {
        turnLabel_->setString("먼저 패를 고르세요");
        return;
    }
    Sprite* card = hand_[static_cast<size_t>(lifted_)].get();
    const int month = lifted_ / 4 + 1;
    lifted_ = -1;
    // The card leaves the hand and lands face up on the field beside the deck.
    const Vec2 field(40.0f + static_cast<float>(played_ % 3) * 40.0f, 60.0f - static_cast<float>(played_ / 3) * 20.0f);
    ++played_;
    const Size size = card->getContentSize();
    const Vec2 shown = convertToNodeSpace(card->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    card->setAnchorPoint(Vec2(0.5f, 0.5f));
    card->setPosition(shown);
    card->runAction(
        Spawn::create({MoveTo::create(0.25, field), RotateTo::create(0.25, 4.0f * static_cast<float>(played_))}));
    card->setLocalZOrder(4 + played_);
    turnLabel_->setString(std::to_string(month) + "월 패를 냈습니다");
}

}  // namespace

RefPtr<Scene> createCardFanScene() {
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    frames.addSpriteFramesWithFile("InGame/InGame_Card.plist");
    frames.addSpriteFramesWithFile("Popup.plist");

    RefPtr<Scene> scene = Scene::create();
    RefPtr<Table> table = createNode<Table>();
    // Laid out in design units around the window centre, as every screen is.
    const Size win = Director::instance().getWinSize();
    table->setIgnoreAnchorPointForPosition(true);
    table->setPosition(win.width / 2, win.height / 2);
    table->setScale(win.width / Director::kDesignSize.width, win.height / Director::kDesignSize.height);
    scene->addChild(table);
    return scene;
}

}  // namespace cardfan
