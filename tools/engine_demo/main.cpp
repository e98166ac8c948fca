// moonpine-demo: the headless engine at work, until the desktop program exists.
//
// Builds a small screen the way the client's screens are built (a layer at the window
// centre in design units, sprites from a sheet, a label, a progress bar, a menu button
// inside a scaled popup board), runs a few actions on the virtual clock, presses the
// button with a real touch through the director, and prints what happened at each step.
// Art comes from a sheet made in memory, so the demo needs no asset files; one image is
// asked for by a name that does not exist to show the placeholder and its log line.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

using namespace mp;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kFont = "fonts/NanumGothic.ttf";

// A one-colour texture cut into named frames side by side.
void addDemoSheet() {
    struct Cell {
        const char* name;
        int width, height;
    };
    const std::vector<Cell> cells = {{"card_01", 60, 90},
                                     {"Popup_Board_S.pvr.ccz", 396, 400},
                                     {"btn_ok_off", 120, 50},
                                     {"btn_ok_on", 120, 50},
                                     {"main_expbar", 300, 20}};
    int sheetWidth = 0, sheetHeight = 0;
    for (const Cell& c : cells) {
        sheetWidth += c.width;
        sheetHeight = std::max(sheetHeight, c.height);
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(sheetWidth) * static_cast<size_t>(sheetHeight) * 4, 200);
    RefPtr<Texture> texture = Texture::create("demo_sheet", sheetWidth, sheetHeight, std::move(rgba));
    TextureCache::instance().addTexture(texture, "demo_sheet");
    int x = 0;
    for (const Cell& c : cells) {
        const Size size(static_cast<float>(c.width), static_cast<float>(c.height));
        SpriteFrameCache::instance().addSpriteFrame(
            SpriteFrame::create(texture, Rect(static_cast<float>(x), 0, size.width, size.height), false, Vec2(), size),
            c.name);
        x += c.width;
    }
}

void say(const char* what) { std::printf("[%5.2f s] %s\n", Director::instance().getTotalTime(), what); }
// From inside a frame step (action callbacks): the clock moves on at the end of the step,
// so the frame being run ends one frame later than the clock says.
void sayInFrame(const char* what) { std::printf("[%5.2f s] %s\n", Director::instance().getTotalTime() + kFrame, what); }

void advance(double seconds) { Director::instance().advance(seconds, kFrame); }

// A real touch at a world point (window points), sent through the director in pixels.
void tapAt(Vec2 points) {
    Director& director = Director::instance();
    director.touchBegan(1, director.pointsToPixels(points));
    director.touchEnded(1, director.pointsToPixels(points));
}

}  // namespace

int main() {
    Director& director = Director::instance();
    director.setWindowSize(Size(360, 640), Size(720, 1280));
    addDemoSheet();

    RefPtr<Scene> scene = Scene::create();
    director.runWithScene(scene);

    // A screen: origin at the window centre, design units of 576 x 1024.
    const Size win = director.getWinSize();
    RefPtr<Layer> screen = Layer::create();
    screen->setAnchorPoint(Vec2(0.5f, 0.5f));
    screen->setPosition(win.width / 2, win.height / 2);
    screen->setScale(win.width / Director::kDesignSize.width, win.height / Director::kDesignSize.height);
    scene->addChild(screen);

    RefPtr<Sprite> card = Sprite::create("card_01");
    card->setPosition(-200, -300);
    screen->addChild(card, 6);
    RefPtr<Sprite> missing = Sprite::create("card_99");  // logs one line, shows the checker
    missing->setPosition(200, -300);
    screen->addChild(missing, 6);

    RefPtr<Label> title = Label::createWithTTF("문파인 엔진 데모", kFont, 32);
    title->setPosition(0, 400);
    title->setOpacity(0);
    screen->addChild(title);

    RefPtr<ProgressTimer> bar = ProgressTimer::create(Sprite::create("main_expbar"));
    bar->setPosition(0, 300);
    screen->addChild(bar);

    // A popup board that grows in, with a confirm button on it.
    RefPtr<LayerColor> cover = LayerColor::create(Color4B{0, 0, 0, 0}, Director::kDesignSize);
    cover->setPosition(-288, -512);
    screen->addChild(cover, 127);
    RefPtr<Sprite> board = Sprite::create("Popup_Board_S.pvr.ccz");
    board->setPosition(288, 512);
    board->setScale(0);
    cover->addChild(board);
    int presses = 0;
    RefPtr<MenuItemImage> ok = MenuItemImage::create("btn_ok_off", "btn_ok_on", [&](MenuItem* sender) {
        ++presses;
        std::printf("[%5.2f s] button %d pressed: the board shrinks and removes itself\n", director.getTotalTime(),
                    sender->getTag());
        title->setString("확인을 눌렀습니다");
        board->runAction(Sequence::create(
            {ScaleTo::create(0.1, 0), CallFunc::create([] { sayInFrame("board gone"); }), RemoveSelf::create()}));
    });
    ok->setTag(7);
    ok->setAnchorPoint(Vec2(0, 1));
    ok->setPosition(126, 110);
    board->addChild(Menu::create({ok.get()}), 128);

    std::printf("window %.0f x %.0f points, %.0f x %.0f pixels\n", win.width, win.height,
                director.getWinSizeInPixels().width, director.getWinSizeInPixels().height);
    std::printf("card content size %.0f x %.0f; missing image is a placeholder: %s\n", card->getContentSize().width,
                card->getContentSize().height, missing->isPlaceholder() ? "yes" : "no");
    std::printf("title \"%s\" measures %.1f x %.1f points\n", title->getString().c_str(), title->getContentSize().width,
                title->getContentSize().height);

    card->runAction(
        Sequence::create({MoveTo::create(0.5, Vec2(0, -100)), CallFunc::create([] { sayInFrame("card landed"); })}));
    title->runAction(FadeIn::create(0.25));
    bar->runAction(ProgressTo::create(1.0, 75));
    cover->runAction(FadeTo::create(0.15, 192));
    board->runAction(
        Sequence::create({EaseBackOut(ScaleTo::create(0.25, 1)), CallFunc::create([] { sayInFrame("board open"); })}));

    say("scene built, actions started");
    advance(0.25);
    std::printf("[%5.2f s] title opacity %d, card at (%.1f, %.1f), bar %.1f %%\n", director.getTotalTime(),
                title->getOpacity(), card->getPositionX(), card->getPositionY(), bar->getPercentage());
    advance(0.75);
    std::printf("[%5.2f s] card at (%.1f, %.1f), bar %.1f %%, cover alpha %d\n", director.getTotalTime(),
                card->getPositionX(), card->getPositionY(), bar->getPercentage(), cover->getOpacity());

    // Press the confirm button at its centre, as a finger would.
    const Vec2 centre = ok->convertToWorldSpace(Vec2(ok->getContentSize().width / 2, ok->getContentSize().height / 2));
    std::printf("[%5.2f s] touching the button at (%.1f, %.1f) points\n", director.getTotalTime(), centre.x, centre.y);
    tapAt(centre);
    advance(0.2);
    tapAt(centre);  // the board is gone: nothing is pressed
    std::printf("[%5.2f s] presses %d, title now \"%s\", board still on screen: %s\n", director.getTotalTime(), presses,
                title->getString().c_str(), board->getParent() ? "yes" : "no");

    const HeadlessRenderer::Counts& drawn = director.getHeadlessRenderer().lastFrame();
    std::printf("last frame drew %d quads, %d rectangles, %d texts over %llu frames\n", drawn.quads, drawn.rects,
                drawn.texts, static_cast<unsigned long long>(director.getFrameCount()));

    const bool ok_run = presses == 1 && !board->getParent() && bar->getPercentage() == 75;
    director.reset();
    SpriteFrameCache::instance().removeAll();
    TextureCache::instance().removeAll();
    return ok_run ? 0 : 1;
}
