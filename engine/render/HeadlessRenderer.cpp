/*
 * Counts draw calls instead of drawing. Each call adds to the frame in progress and to the running
 * totals, and endFrame() publishes the finished frame as lastFrame_.
 */
#include "engine/render/HeadlessRenderer.h"

#include <algorithm>

namespace mp {

void HeadlessRenderer::beginFrame(Size, Size) { current_ = {}; }

void HeadlessRenderer::endFrame() {
    current_.frames = 1;
    ++totals_.frames;
    lastFrame_ = current_;
}

void HeadlessRenderer::drawQuad(const TextureQuad&, const Transform&) {
    ++current_.quads;
    ++totals_.quads;
}

void HeadlessRenderer::drawRect(const Rect&, Color4B, const Transform&) {
    ++current_.rects;
    ++totals_.rects;
}

void HeadlessRenderer::drawText(const TextRun&, const Transform&) {
    ++current_.texts;
    ++totals_.texts;
}

void HeadlessRenderer::pushClip(const Rect&, const Transform&) {
    ++current_.clips;
    ++totals_.clips;
    ++current_.clipDepth;
    current_.maxClipDepth = std::max(current_.maxClipDepth, current_.clipDepth);
    // The peak comes from the frame's own nesting; totals_.clipDepth itself stays 0.
    totals_.maxClipDepth = std::max(totals_.maxClipDepth, current_.clipDepth);
}

void HeadlessRenderer::popClip() {
    // An unmatched pop is ignored, so the depth cannot go negative.
    if (current_.clipDepth > 0) --current_.clipDepth;
}

}  // namespace mp
