// The card-fan scene drawn off screen (the headless screenshot path): the same checks as
// the window's picture.
#include "shell/desktop/CardFanScene.h"

#include "CanvasFixture.h"
#include "CardFanChecks.h"

namespace desktoptest {
namespace {

TEST_F(CanvasTest, CardFanSceneDrawnOffScreenShowsCardsAndText) {
    open(mp::Director::kDesignSize, 576, 1024);
    mp::Director::instance().runWithScene(cardfan::createCardFanScene());
    drawFrame();
    mp::Director::instance().setRenderer(nullptr);
    mp::Director::instance().runWithScene(nullptr);
    expectCardFanPicture(canvas->width(), canvas->height(), [&](int x, int y) { return at(x, y); });
}

}  // namespace
}  // namespace desktoptest
