#pragma once
// A fresh director with a running scene, empty frame and texture caches, a private asset
// folder for each test; a renderer that records what nodes draw.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/text/TextLayout.h"

namespace mp {
// Readable failure messages for the engine's value types.
void PrintTo(const Rect& r, std::ostream* os);
void PrintTo(const Size& s, std::ostream* os);
void PrintTo(const Vec2& v, std::ostream* os);
void PrintTo(const Color4B& c, std::ostream* os);
}  // namespace mp

namespace mp::test {

// Rectangles equal to within rounding.
::testing::AssertionResult rectNear(const Rect& actual, const Rect& expected, float tolerance = 1e-3f);

// Keeps a copy of every call, in node space, with the transform it came with.
class RecordingRenderer : public Renderer {
public:
    struct Quad {
        TextureQuad quad;
        Transform world;
    };
    struct Text {
        std::vector<std::string> lines;
        FontSpec font;
        Rect box;
        TextHAlign hAlign;
        TextVAlign vAlign;
        Color4B color;
        float outlineSize;
        Color4B outlineColor;
    };
    struct SolidRect {
        Rect rect;
        Color4B color;
        Transform world;
    };

    void beginFrame(Size, Size) override {}
    void endFrame() override {}
    void drawQuad(const TextureQuad& quad, const Transform& world) override { quads.push_back({quad, world}); }
    void drawRect(const Rect& rect, Color4B color, const Transform& world) override {
        rects.push_back({rect, color, world});
    }
    void drawText(const TextRun& run, const Transform& world) override;
    void pushClip(const Rect& rect, const Transform& world) override {
        clips.push_back(world.applyToRect(rect));
        ++clipDepth;
    }
    void popClip() override { --clipDepth; }

    void clear() { *this = RecordingRenderer(); }

    std::vector<Quad> quads;
    std::vector<SolidRect> rects;
    std::vector<Text> texts;
    std::vector<Rect> clips;  // in window points
    int clipDepth = 0;
};

class NodesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void frames(int n);
    static Director& director() { return Director::instance(); }
    // Draws `node` alone (its subtree) into `recorder`, with the node's world transform.
    void drawAlone(Node* node);

    // A texture of width x height pixels kept in the texture cache under `key`.
    Texture* makeTexture(const std::string& key, int width, int height);
    // A sprite frame in the frame cache over a fresh texture.
    SpriteFrame* makeFrame(const std::string& name, int width, int height);

    RefPtr<Scene> scene;
    TempDir assets;
    SearchPathGuard searchPaths;
    RecordingRenderer recorder;
};

constexpr float kFrameTime = 1.0f / 60.0f;

}  // namespace mp::test
