// The node tree: z order with stable ties, tags and names, reorder, life-cycle hooks,
// transforms through scaled and offset parents, layers that ignore their anchor, opacity
// cascade.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/render/Renderer.h"
#include "tests/engine_core/EngineFixture.h"

namespace mp::test {
namespace {

using NodeTree = EngineFixture;

// Returns the tags in the stored child order without sorting them, so a comparison shows the order
// the tree itself keeps. The parent is only borrowed, and one without children gives an empty
// vector.
std::vector<int> tagsOf(const Node* parent) {
    std::vector<int> tags;
    for (const auto& c : parent->getChildren()) tags.push_back(c->getTag());
    return tags;
}

// Tags number the children by arrival, so a list of tags shows both the z order and how ties were
// broken.
TEST_F(NodeTree, ChildrenSortByZAndKeepArrivalOrderForEqualZ) {
    auto board = Node::create();
    const int zs[] = {5, 1, 5, -2, 1, 5};
    for (int i = 0; i < 6; ++i) board->addChild(Node::create(), zs[i], i);
    // Sorted by z, -2 holds tag 3, then 1 holds tags 1 and 4, then 5 holds tags 0, 2 and 5. Within
    // equal z the tags rise, which an unstable sort would not guarantee.
    EXPECT_EQ(tagsOf(board), (std::vector<int>{3, 1, 4, 0, 2, 5}));
    // "Rises to depth 151+slot": a reordered child goes after its new equals.
    board->reorderChild(board->getChildByTag(0), 1);
    // The list reads the same, yet tag 0 now belongs to the z 1 group, as its last member: 1, 4,
    // 0. Placing it before its equals would give 3, 0, 1, 4, 2, 5.
    EXPECT_EQ(tagsOf(board), (std::vector<int>{3, 1, 4, 0, 2, 5}));
    board->reorderChild(board->getChildByTag(1), 5);
    // Tag 1 leaves the z 1 group and lands behind 0's old companions 2 and 5, although it arrived
    // before both of them. A move counts as a new arrival.
    EXPECT_EQ(tagsOf(board), (std::vector<int>{3, 4, 0, 2, 5, 1}));
    // Changing z on the child itself must also reorder it in the parent's list: tag 3 goes from
    // -2, the front, to 100, the back.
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
    // The second node arrived later but has z 127 against 128, so it comes first in the list.
    // Duplicate tags are therefore resolved by z, not by arrival.
    EXPECT_EQ(root->getChildByTag(10000), second.get()) << "the first in z order";
    EXPECT_NE(root->getChildByName("board"), nullptr);
    EXPECT_EQ(root->getChildByName("none"), nullptr);
    // Takes out a single match, the same one the lookup finds. The other node with tag 10000 stays
    // and becomes the next result.
    root->removeChildByTag(10000);
    EXPECT_EQ(root->getChildByTag(10000), first.get());
    EXPECT_EQ(root->getChildByTag(42), nullptr);
}

// Refused calls must leave both nodes as they were, so each check looks at the parent or the child
// count after the attempt.
TEST_F(NodeTree, AddChildRefusesASecondParentAndCycles) {
    auto a = Node::create();
    auto b = Node::create();
    auto c = Node::create();
    a->addChild(b);
    b->addChild(c);
    a->addChild(c);  // c has a parent
    EXPECT_EQ(c->getParent(), b.get());
    // The chain is a, b, c, so making a a child of c would close a loop, and a walk down the tree
    // would never end. The refusal leaves a as a root and c without children.
    c->addChild(a);  // a cycle
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(c->getChildrenCount(), 0u);
    // A node is refused as its own child too. The count of 1 is c, added earlier.
    b->addChild(b);
    EXPECT_EQ(b->getChildrenCount(), 1u);
}

// Writes each life-cycle hook to a shared log. Where the entry stands relative to the base call
// decides the order seen: before it, the parent is logged ahead of its children, and after it,
// behind them. The log is borrowed and must outlive the node, because exit and cleanup still write
// to it.
struct HookLog : Node {
    HookLog(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    void onEnter() override {
        log_->push_back(name_ + ".enter");
        Node::onEnter();
    }
    // The base call comes first here, unlike in the other two hooks, so children have logged their
    // exit before this node does.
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
    // The link exists from here on, but neither node has a running ancestor, so no hook may fire.
    screen->addChild(popup);
    EXPECT_TRUE(log.empty()) << "not in the running scene yet";
    EXPECT_FALSE(screen->isRunning());
    scene->addChild(screen);
    EXPECT_EQ(log, (std::vector<std::string>{"screen.enter", "popup.enter"})) << "at once, parent first";
    EXPECT_TRUE(popup->isRunning());
    log.clear();
    screen->removeFromParent(true);
    // The whole subtree exits, children first, before any cleanup starts, and cleanup then goes
    // parent first. The local references keep both nodes alive for the checks that follow.
    EXPECT_EQ(log, (std::vector<std::string>{"popup.exit", "screen.exit", "screen.cleanup", "popup.cleanup"}));
    EXPECT_FALSE(popup->isRunning());
}

TEST_F(NodeTree, ScreenAddedDuringTheScenesUpdateIsEnteredBeforeTheUpdateGoesOn) {
    // The log pointer has no default, so it must be set before the first update runs.
    struct Root : Scene {
        std::vector<std::string>* log;
        void update(float) override {
            // The local reference ends with this call, and from then on the scene's child list
            // keeps the screen alive.
            auto screen = makeRef<HookLog>(log, "lobby");
            addChild(screen, 0);
            log->push_back("deliver message");
            // Makes the update run once. Without it the second frame would add another lobby and
            // double the log.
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
    // The lobby's exit and cleanup hooks write to the log, so the scene must be let go before the
    // log is destroyed.
    director().runWithScene(nullptr);  // while `log` still exists
}

TEST_F(NodeTree, ConvertsThroughScaledRotatedAndOffsetParents) {
    // A screen: layer at the window centre scaled by the window factors.
    director().setWindowSize({720, 1280});
    auto screen = Layer::create();
    screen->setAnchorPoint({0.5f, 0.5f});
    screen->setPosition(360, 640);
    // Both factors come to 1.25, so one unit of the screen is 1.25 points in either direction.
    screen->setScale(720.0f / 576, 1280.0f / 1024);
    scene->addChild(screen);
    // A layer's position places its origin whatever its anchor is. If the 0.5 anchor counted, a
    // layer with a size would have its origin shifted by half of that size.
    EXPECT_EQ(screen->convertToWorldSpace({0, 0}), Vec2(360, 640)) << "the screen's origin is the window centre";
    // -288 * 1.25 is -360 and -512 * 1.25 is -640, which cancel the centre position exactly. A 576
    // x 1024 area around the origin thus fills the window.
    EXPECT_EQ(screen->convertToWorldSpace({-288, -512}), Vec2(0, 0));
    EXPECT_EQ(screen->convertToWorldSpace({288, 512}), Vec2(720, 1280));

    auto card = Node::create();
    card->setContentSize({80, 120});
    card->setAnchorPoint({0.5f, 0.5f});
    card->setPosition(100, -200);
    card->setScale(0.5f);
    screen->addChild(card);
    // (40, 60) is the middle of an 80 x 120 card and so its anchor point. It lands on the card's
    // position: 360 + 125 = 485 and 640 - 250 = 390. The card's own scale has no effect there.
    const Vec2 centre = card->convertToWorldSpace({40, 60});
    EXPECT_NEAR(centre.x, 360 + 100 * 1.25f, 1e-3);
    EXPECT_NEAR(centre.y, 640 - 200 * 1.25f, 1e-3);
    const Vec2 corner = card->convertToWorldSpace({80, 120});
    // Half the card is 40 x 60, scaled by 0.5 and then by 1.25, which puts the corner 25 right of
    // the centre and 37.5 above it.
    EXPECT_NEAR(corner.x, centre.x + 40 * 0.5f * 1.25f, 1e-3);
    EXPECT_NEAR(corner.y, centre.y + 60 * 0.5f * 1.25f, 1e-3);
    const Vec2 back = card->convertToNodeSpace(corner);
    EXPECT_NEAR(back.x, 80, 1e-3);
    EXPECT_NEAR(back.y, 120, 1e-3);
    // The AR variant measures from the anchor point instead of the lower left corner, so the
    // centre gives 0 where the plain conversion gives 40.
    EXPECT_NEAR(card->convertToNodeSpaceAR(centre).x, 0, 1e-3);

    // Positive rotation turns clockwise: the right-hand edge goes down.
    card->setRotation(90);
    // This point lies 40 units right of the anchor. After a clockwise quarter turn with y up it
    // lies straight below, 25 points under the centre.
    const Vec2 right = card->convertToWorldSpace({80, 60});
    EXPECT_NEAR(right.x, centre.x, 1e-3);
    EXPECT_NEAR(right.y, centre.y - 40 * 0.5f * 1.25f, 1e-3);
    // Skew and the vertical-axis turn only change drawing.
    card->setRotation(0);
    card->setRotationY(90);
    card->setSkewX(15);
    // If the vertical-axis turn reached the conversion, 90 degrees would squeeze the corner onto
    // the centre's x. It stays 25 points to the right.
    EXPECT_NEAR(card->convertToWorldSpace({80, 120}).x, corner.x, 1e-3);
}

// The face-up high-low card: a turn about the vertical axis narrows the drawn card by
// |cos|, and skew (degrees) slants it (x moves by tan(skewX) * y, y by tan(skewY) * x,
// about the anchor). Both show in what is drawn, through the parents, and never in the
// space touches are tested in.
TEST_F(NodeTree, SkewAndTheVerticalTurnShowOnlyInWhatIsDrawn) {
    // A renderer that draws nothing and keeps the world transform passed to drawRect. The other
    // overrides are empty because the test's card calls drawRect alone.
    struct Recorder : Renderer {
        void beginFrame(Size, Size) override {}
        void endFrame() override {}
        void drawQuad(const TextureQuad&, const Transform&) override {}
        void drawRect(const Rect&, Color4B, const Transform& world) override { drawn.push_back(world); }
        void drawText(const TextRun&, const Transform&) override {}
        void pushClip(const Rect&, const Transform&) override {}
        void popClip() override {}
        std::vector<Transform> drawn;
    };
    struct Card : Node {
        // Rectangle and colour are left empty, since the test looks at the transform and nothing
        // else.
        void draw(Renderer& r, const Transform& world) override { r.drawRect({}, {}, world); }
    };
    // The angle is 0.15 degrees, not 15, turned into radians for std::tan.
    const float tan15 = std::tan(0.15f * 3.14159265f / 180);
    struct Case {
        const char* name;
        float rotationY, skewX, skewY;
        // The flat card spans 150 to 250 by 270 to 330 around its anchor at (200, 300). A turn of
        // 60 halves the width, cos 60 being 0.5, to 175 and 225. Skew x 45 moves x by the height
        // above the anchor: 150 - 30 = 120 and 250 + 30 = 280. At 180 the left edge stays left,
        // because the width uses |cos| and does not mirror.
        Vec2 lowerLeft, upperRight;  // the card's corners as drawn, in the board's space
    } cases[] = {
        {"flat", 0, 0, 0, {150, 270}, {250, 330}},
        {"turned 60", 60, 0, 0, {175, 270}, {225, 330}},
        {"edge-on", 90, 0, 0, {200, 270}, {200, 330}},
        {"turned 180: full width again", 180, 0, 0, {150, 270}, {250, 330}},
        {"skew x 45", 0, 45, 0, {120, 270}, {280, 330}},
        {"skew y 45", 0, 0, 45, {150, 220}, {250, 380}},
        {"the card's 0.15 on both axes",
         0,
         0.15f,
         0.15f,
         {150 - 30 * tan15, 270 - 50 * tan15},
         {250 + 30 * tan15, 330 + 50 * tan15}},
    };
    auto board = Node::create();
    board->setPosition(10, 20);
    board->setScale(2);
    auto card = makeRef<Card>();
    card->setContentSize({100, 60});
    card->setAnchorPoint({0.5f, 0.5f});
    card->setPosition(200, 300);
    board->addChild(card);
    const Transform boardWorld = board->getNodeToWorldTransform();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One card serves all cases, so all three values are set each time and nothing carries
        // over from the case before.
        card->setRotationY(c.rotationY);
        card->setSkewX(c.skewX);
        card->setSkewY(c.skewY);
        Recorder recorder;
        board->visit(recorder, Transform::identity(), 255, false);
        // Must stop the test on failure, because the next line reads the first element.
        ASSERT_EQ(recorder.drawn.size(), 1u);
        // Undoing the board's offset and scale of 2 brings the drawn transform back to board
        // space, where the expected corners are given.
        const Transform inBoard = boardWorld.inverse() * recorder.drawn[0];
        const Vec2 ll = inBoard.apply({0, 0}), ur = inBoard.apply({100, 60});
        EXPECT_NEAR(ll.x, c.lowerLeft.x, 1e-3);
        EXPECT_NEAR(ll.y, c.lowerLeft.y, 1e-3);
        EXPECT_NEAR(ur.x, c.upperRight.x, 1e-3);
        EXPECT_NEAR(ur.y, c.upperRight.y, 1e-3);
        // Touches see the plain card.
        EXPECT_NEAR(card->convertToWorldSpace({100, 60}).x, 10 + 2 * 250, 1e-3);
        EXPECT_NEAR(card->convertToWorldSpace({100, 60}).y, 20 + 2 * 330, 1e-3);
    }
}

TEST_F(NodeTree, BoundingBoxIsInTheParentsSpace) {
    auto sprite = Node::create();
    sprite->setContentSize({100, 50});
    sprite->setAnchorPoint({1, 0});
    sprite->setPosition(300, 10);
    sprite->setScale(2);
    // The size doubles to 200 x 100. With the anchor on the right edge the box ends at x 300, so
    // it starts at 300 - 200 = 100.
    EXPECT_EQ(sprite->getBoundingBox(), Rect(100, 10, 200, 100));
    sprite->setIgnoreAnchorPointForPosition(true);
    // Ignoring the anchor makes the position the lower left corner, so x becomes 300 while the
    // scaled size stays.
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
    // With cascading on, the shown value is the product of both opacities over 255. A child at 255
    // shows the parent's 128, and one at 128 shows 128 * 128 / 255, about 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    scene->addChild(parent);
    // Drawing a frame is what makes the walk visit the child, so the parent has to be in the
    // running scene first.
    frames(1);
    EXPECT_EQ(child->drawOpacity(), 64) << "the drawing walk uses the same rule";
}

TEST_F(NodeTree, RemoveAllChildrenEmptiesTheBoardAndFreesIt) {
    auto board = Node::create();
    // Weak references watch the cards without owning them. The loop's own reference ends with each
    // round, which leaves the board as the owner, and the inner child makes each card a small
    // subtree rather than a leaf.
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
