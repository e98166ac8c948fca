#pragma once
// The renderer of tests, servers and CI: draws nothing, counts what it was asked to draw
// (tests read the counts to see that a node kind reached the renderer).
#include "engine/render/Renderer.h"

namespace mp {

class HeadlessRenderer : public Renderer {
public:
    struct Counts {
        int frames = 0;
        int quads = 0;
        int rects = 0;
        int texts = 0;
        int clips = 0;
        int clipDepth = 0;  // current nesting, 0 between frames when pushes and pops pair up
        int maxClipDepth = 0;
    };

    void beginFrame(Size windowPoints, Size windowPixels) override;
    void endFrame() override;
    void drawQuad(const TextureQuad& quad, const Transform& world) override;
    void drawRect(const Rect& rect, Color4B color, const Transform& world) override;
    void drawText(const TextRun& run, const Transform& world) override;
    void pushClip(const Rect& rect, const Transform& world) override;
    void popClip() override;

    // Totals since construction or the last reset.
    const Counts& totals() const { return totals_; }
    // Counts of the last finished frame.
    const Counts& lastFrame() const { return lastFrame_; }
    void reset() {
        totals_ = {};
        lastFrame_ = {};
        current_ = {};
    }

private:
    Counts totals_;
    Counts current_;
    Counts lastFrame_;
};

}  // namespace mp
