/*
 * Gives each node test a clean engine: SetUp empties the director and both caches and starts a new
 * scene, and TearDown empties them again, because these singletons outlive the test. In between,
 * makeTexture and makeFrame put generated images into the caches for nodes to find by name, and
 * drawAlone sends one subtree to the recorder without running a frame. The PrintTo overloads give
 * rectNear and gtest's own failure messages readable values.
 */
#include "NodesFixture.h"

#include <cmath>
#include <sstream>

#include "engine/core/Node.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

namespace mp {

void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.minX() << ", " << r.minY() << ", " << r.size.width << " x " << r.size.height << ")";
}
void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
void PrintTo(const Color4B& c, std::ostream* os) {
    *os << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

}  // namespace mp

namespace mp::test {

::testing::AssertionResult rectNear(const Rect& actual, const Rect& expected, float tolerance) {
    // The tolerance is inclusive and applies to each number by itself: with 0.001, a width of
    // 100.0005 passes for 100 but 100.01 does not. A NaN fails, as its comparison is false.
    auto near = [tolerance](float a, float b) { return std::fabs(a - b) <= tolerance; };
    if (near(actual.minX(), expected.minX()) && near(actual.minY(), expected.minY()) &&
        near(actual.size.width, expected.size.width) && near(actual.size.height, expected.size.height)) {
        return ::testing::AssertionSuccess();
    }
    std::ostringstream os;
    PrintTo(actual, &os);
    os << " is not ";
    PrintTo(expected, &os);
    return ::testing::AssertionFailure() << os.str();
}

void RecordingRenderer::drawText(const TextRun& run, const Transform&) {
    // The run only points at its font and layout, so both are copied: tests read the record after
    // the draw call has returned.
    Text text{{}, *run.font, run.box, run.hAlign, run.vAlign, run.color, run.outlineSize, run.outlineColor};
    for (const TextLine& line : run.layout->lines) text.lines.push_back(line.text);
    texts.push_back(text);
}

void NodesTest::SetUp() {
    Director::instance().reset();
    SpriteFrameCache::instance().removeAll();
    TextureCache::instance().removeAll();
    // Only the test's own files: the generated art pack must not stand in for a file a
    // test means to be missing. (The Nanum fonts still come from the system.)
    FileUtils::instance().setSearchPaths({assets.path()});
    scene = Scene::create();
    Director::instance().runWithScene(scene);
}

void NodesTest::TearDown() {
    // The recorder is a member of the fixture and dies with it, while the director lives on and
    // would keep a dangling pointer.
    Director::instance().setRenderer(nullptr);  // a test may have drawn into its recorder
    scene = nullptr;
    Director::instance().reset();
    SpriteFrameCache::instance().removeAll();
    TextureCache::instance().removeAll();
}

void NodesTest::frames(int n) {
    for (int i = 0; i < n; ++i) Director::instance().step(kFrameTime);
}

void NodesTest::drawAlone(Node* node) {
    // A node without a parent, such as a bar that was never added to the scene, is drawn from the
    // identity.
    const Transform parent = node->getParent() ? node->getParent()->getNodeToWorldTransform() : Transform::identity();
    node->visit(recorder, parent, 255, false);
}

Texture* NodesTest::makeTexture(const std::string& key, int width, int height) {
    RefPtr<Texture> texture = Texture::create(key, width, height, patternPixels(width, height));
    TextureCache::instance().addTexture(texture, key);
    // The local reference ends here, so the raw pointer is good only while the cache or another
    // owner keeps the texture.
    return TextureCache::instance().getTextureForKey(key);
}

SpriteFrame* NodesTest::makeFrame(const std::string& name, int width, int height) {
    // The suffix keeps the two names apart: "card_01" names the frame, "card_01.texture" the
    // pixels beneath it.
    Texture* texture = makeTexture(name + ".texture", width, height);
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(texture), name);
    return SpriteFrameCache::instance().getSpriteFrameByName(name);
}

}  // namespace mp::test
