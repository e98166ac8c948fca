// The node tree: z order with stable ties, tags and names, reorder, life-cycle hooks,
// transforms through scaled and offset parents, layers that ignore their anchor, opacity
// cascade.
#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "tests/engine_core/EngineFixture.h"

namespace mp::test {
namespace {

using NodeTree = EngineFixture;

std::vector<int> tagsOf(const Node* parent) {
    std::vector<int> tags;
    for (const auto& c : parent->getChildren()) tags.push_back(c->getTag());
    return tags;
}

TEST_F(NodeTree, ChildrenSortByZAndKeepArrivalOrderForEqualZ) {
    auto board = Node::create();
    const int zs[] = {5, 1, 5, -2, 1, 5};
    for (int i = 0; i < 6; ++i) board->addChild(Node::create(), zs[i], i);
    EXPECT_EQ(tagsOf(board), (std::vector<int>{3, 1, 4, 0, 2, 5}));
    // "Rises to depth 151+slot": a reordered child goes after its new equals.
    board->reorderChild(board->getChildByTag(0), 1);
    EXPECT_EQ(tagsOf(board), (std::vector<int>{3, 1, 4, 0, 2, 5}));
    board->reorderChild(board->getChildByTag(1), 5);
    EXPECT_EQ(tagsOf(board), (std::vector<int>{3, 4, 0, 2, 5, 1}));
    board->getChildByTag(3)->setLocalZOrder(100);
    EXPECT_EQ(tagsOf(board), (std::vector<int>{4, 0, 2, 5, 1, 3}));
    EXPECT_EQ(board->getChildByTag(3)->getLocalZOrder(), 100);
}

TEST_F(NodeTree, LookupByTagAndNameAllowsDuplicateTags) {
    auto root = Node::create();
    auto first = Node::create();
    auto second = Node::create();
    root->addChild(first, 128, 10000);
    root->addChild(second, 127, 10000);
    root->addChild(Node::create(), 0, "board");
    EXPECT_EQ(root->getChildByTag(10000), second.get()) << "the first in z order";
    EXPECT_NE(root->getChildByName("board"), nullptr);
    EXPECT_EQ(root->getChildByName("none"), nullptr);
    root->removeChildByTag(10000);
    EXPECT_EQ(root->getChildByTag(10000), first.get());
    EXPECT_EQ(root->getChildByTag(42), nullptr);
}

TEST_F(NodeTree, AddChildRefusesASecondParentAndCycles) {
    auto a = Node::create();
    auto b = Node::create();
    auto c = Node::create();
    a->addChild(b);
    b->addChild(c);
    a->addChild(c);  // c has a parent
    EXPECT_EQ(c->getParent(), b.get());
    c->addChild(a);  // a cycle
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(c->getChildrenCount(), 0u);
    b->addChild(b);
    EXPECT_EQ(b->getChildrenCount(), 1u);
}

struct HookLog : Node {
    HookLog(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    void onEnter() override {
        log_->push_back(name_ + ".enter");
        Node::onEnter();
    }
    void onExit() override {
        Node::onExit();
        log_->push_back(name_ + ".exit");
    }
    void cleanup() override {
        log_->push_back(name_ + ".cleanup");
        Node::cleanup();
    }
    std::vector<std::string>* log_;
    std::string name_;
};

TEST_F(NodeTree, OnEnterRunsInsideAddChildOnlyWhenTheParentIsRunning) {
    std::vector<std::string> log;
    auto screen = makeRef<HookLog>(&log, "screen");
    auto popup = makeRef<HookLog>(&log, "popup");
    screen->addChild(popup);
    EXPECT_TRUE(log.empty()) << "not in the running scene yet";
    EXPECT_FALSE(screen->isRunning());
    scene->addChild(screen);
    EXPECT_EQ(log, (std::vector<std::string>{"screen.enter", "popup.enter"})) << "at once, parent first";
    EXPECT_TRUE(popup->isRunning());
    log.clear();
    screen->removeFromParent(true);
    EXPECT_EQ(log, (std::vector<std::string>{"popup.exit", "screen.exit", "screen.cleanup", "popup.cleanup"}));
    EXPECT_FALSE(popup->isRunning());
}

TEST_F(NodeTree, ScreenAddedDuringTheScenesUpdateIsEnteredBeforeTheUpdateGoesOn) {
    struct Root : Scene {
        std::vector<std::string>* log;
        void update(float) override {
            auto screen = makeRef<HookLog>(log, "lobby");
            addChild(screen, 0);
            log->push_back("deliver message");
            unscheduleUpdate();
        }
    };
    std::vector<std::string> log;
    auto root = makeRef<Root>();
    root->log = &log;
    root->scheduleUpdate();
    director().runWithScene(root);
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"lobby.enter", "deliver message"}));
    director().runWithScene(nullptr);  // while `log` still exists
}

TEST_F(NodeTree, ConvertsThroughScaledRotatedAndOffsetParents) {
    // A screen: layer at the window centre scaled by the window factors.
    director().setWindowSize({720, 1280});
    auto screen = Layer::create();
    screen->setAnchorPoint({0.5f, 0.5f});
    screen->setPosition(360, 640);
    screen->setScale(720.0f / 576, 1280.0f / 1024);
    scene->addChild(screen);
    EXPECT_EQ(screen->convertToWorldSpace({0, 0}), Vec2(360, 640)) << "the screen's origin is the window centre";
    EXPECT_EQ(screen->convertToWorldSpace({-288, -512}), Vec2(0, 0));
    EXPECT_EQ(screen->convertToWorldSpace({288, 512}), Vec2(720, 1280));

    auto card = Node::create();
    card->setContentSize({80, 120});
    card->setAnchorPoint({0.5f, 0.5f});
    card->setPosition(100, -200);
    card->setScale(0.5f);
    screen->addChild(card);
    const Vec2 centre = card->convertToWorldSpace({40, 60});
    EXPECT_NEAR(centre.x, 360 + 100 * 1.25f, 1e-3);
    EXPECT_NEAR(centre.y, 640 - 200 * 1.25f, 1e-3);
    const Vec2 corner = card->convertToWorldSpace({80, 120});
    EXPECT_NEAR(corner.x, centre.x + 40 * 0.5f * 1.25f, 1e-3);
    EXPECT_NEAR(corner.y, centre.y + 60 * 0.5f * 1.25f, 1e-3);
    const Vec2 back = card->convertToNodeSpace(corner);
    EXPECT_NEAR(back.x, 80, 1e-3);
    EXPECT_NEAR(back.y, 120, 1e-3);
    EXPECT_NEAR(card->convertToNodeSpaceAR(centre).x, 0, 1e-3);

    // Positive rotation turns clockwise: the right-hand edge goes down.
    card->setRotation(90);
    const Vec2 right = card->convertToWorldSpace({80, 60});
    EXPECT_NEAR(right.x, centre.x, 1e-3);
    EXPECT_NEAR(right.y, centre.y - 40 * 0.5f * 1.25f, 1e-3);
    // Skew and the vertical-axis turn only change drawing.
    card->setRotation(0);
    card->setRotationY(90);
    card->setSkewX(15);
    EXPECT_NEAR(card->convertToWorldSpace({80, 120}).x, corner.x, 1e-3);
}

TEST_F(NodeTree, BoundingBoxIsInTheParentsSpace) {
    auto sprite = Node::create();
    sprite->setContentSize({100, 50});
    sprite->setAnchorPoint({1, 0});
    sprite->setPosition(300, 10);
    sprite->setScale(2);
    EXPECT_EQ(sprite->getBoundingBox(), Rect(100, 10, 200, 100));
    sprite->setIgnoreAnchorPointForPosition(true);
    EXPECT_EQ(sprite->getBoundingBox(), Rect(300, 10, 200, 100));
}

TEST_F(NodeTree, OpacityCascadesOnlyWhenTheParentAsksForIt) {
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(255);
    EXPECT_EQ(child->getDisplayedOpacity(), 255) << "screens fade parent and child explicitly";
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    scene->addChild(parent);
    frames(1);
    EXPECT_EQ(child->drawOpacity(), 64) << "the drawing walk uses the same rule";
}

TEST_F(NodeTree, RemoveAllChildrenEmptiesTheBoardAndFreesIt) {
    auto board = Node::create();
    std::vector<WeakRef<Node>> cards;
    for (int i = 0; i < 10; ++i) {
        auto c = Node::create();
        c->addChild(Node::create());
        board->addChild(c, i);
        cards.emplace_back(c.get());
    }
    board->removeAllChildren();
    EXPECT_EQ(board->getChildrenCount(), 0u);
    for (auto& c : cards) EXPECT_FALSE(c.alive());
}

}  // namespace
}  // namespace mp::test
