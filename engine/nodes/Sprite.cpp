/*
 * Turns names, files and textures into a sprite frame and draws it stretched over the node's
 * content box. Named images and whole textures end in showNamed, which sets frame, name,
 * placeholder flag and size together, while setSpriteFrame with a frame object changes only the
 * frame and the size. The stored name therefore counts only while frame_ is still the frame that
 * showNamed recorded, which showsNamedFrame checks by comparing pointers.
 */
#include "engine/nodes/Sprite.h"

#include "engine/base/Log.h"
#include "engine/nodes/FrameImage.h"
#include "engine/render/Renderer.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

namespace mp {

RefPtr<Sprite> Sprite::create() { return createNode<Sprite>(); }

RefPtr<Sprite> Sprite::create(const std::string& frameOrFile) {
    RefPtr<Sprite> sprite = create();
    sprite->showFrameOrFile(frameOrFile);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    RefPtr<Sprite> sprite = create();
    if (SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(frameName)) {
        sprite->showNamed(frameName, frame, false);
    } else {
        log("Sprite: no sprite frame \"%s\"", frameName.c_str());
        sprite->showPlaceholder(frameName);
    }
    return sprite;
}

RefPtr<Sprite> Sprite::createWithFile(const std::string& file) {
    RefPtr<Sprite> sprite = create();
    sprite->showFile(file);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    RefPtr<Sprite> sprite = create();
    sprite->setSpriteFrame(frame);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture) {
    RefPtr<Sprite> sprite = create();
    sprite->setTexture(texture);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture, const Rect& rectInPixels) {
    RefPtr<Sprite> sprite = create();
    sprite->setTexture(texture);
    // setTexture has just named the image by the texture's key, and the cut keeps that name.
    if (texture) sprite->setTextureRect(rectInPixels);
    return sprite;
}

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite::~Sprite() = default;

// ---- image ------------------------------------------------------------------------------

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    frame_ = frame;
    // A null frame leaves the content size as it was, unlike setTexture(nullptr), which sets it to
    // zero.
    if (frame) setContentSize(frame->originalSize());
}

void Sprite::setSpriteFrame(const std::string& frameOrFile) { showFrameOrFile(frameOrFile); }

// frame_ is tested first because an empty sprite and an expired weak reference both give null,
// which would otherwise compare as a match.
bool Sprite::showsNamedFrame() const { return frame_ && frame_.get() == namedFrame_.get(); }

bool Sprite::isPlaceholder() const { return placeholder_ && showsNamedFrame(); }

const std::string& Sprite::getImageName() const {
    // Static because the method returns a reference, which must outlive the call.
    static const std::string kNone;
    return showsNamedFrame() ? name_ : kNone;
}

void Sprite::setTexture(Texture* texture) {
    if (!texture) {
        frame_ = nullptr;
        namedFrame_ = WeakRef<SpriteFrame>();
        name_.clear();
        placeholder_ = false;
        setContentSize(Size());
        return;
    }
    // The texture's own placeholder flag is passed on, so a placeholder texture given directly is
    // also shown at kPlaceholderSize.
    showNamed(texture->key(), SpriteFrame::create(texture), texture->isPlaceholder());
}

void Sprite::setTexture(const std::string& file) { showFile(file); }

Texture* Sprite::getTexture() const { return frame_ ? frame_->texture() : nullptr; }

void Sprite::setTextureRect(const Rect& rectInPixels) {
    Texture* texture = getTexture();
    if (!texture) return;
    // The rectangle counts from the texture's corner, not from the current cell, so successive
    // cuts replace each other instead of nesting.
    RefPtr<SpriteFrame> cell = SpriteFrame::create(texture, rectInPixels, false, Vec2(), rectInPixels.size);
    // A cell of the image keeps the image's name: it is still that picture, cut.
    const bool keepName = showsNamedFrame();
    frame_ = cell;
    // keepName had to be read before frame_ changed, as the two frames no longer match after that.
    // Both now point to the new cell, so the name stays valid.
    if (keepName) namedFrame_ = WeakRef<SpriteFrame>(cell.get());
    setContentSize(rectInPixels.size);
}

Rect Sprite::getTextureRect() const { return frame_ ? frame_->rect() : Rect(); }

void Sprite::showNamed(const std::string& name, RefPtr<SpriteFrame> frame, bool placeholder) {
    name_ = name;
    // Must come before the move below, which leaves `frame` null.
    namedFrame_ = WeakRef<SpriteFrame>(frame.get());
    placeholder_ = placeholder;
    frame_ = std::move(frame);
    // Reads frame_, since `frame` has been moved from. Unless `placeholder` is set, the frame must
    // not be null.
    setContentSize(placeholder_ ? kPlaceholderSize : frame_->originalSize());
}

void Sprite::showPlaceholder(const std::string& name) {
    showNamed(name, SpriteFrame::create(TextureCache::instance().placeholder()), true);
}

void Sprite::showFile(const std::string& file) {
    // The texture cache logs the one line when the file is missing or does not decode.
    if (Texture* texture = TextureCache::instance().addImage(file)) {
        showNamed(file, SpriteFrame::create(texture), false);
    } else {
        showPlaceholder(file);
    }
}

void Sprite::showFrameOrFile(const std::string& frameOrFile) {
    if (SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(frameOrFile)) {
        showNamed(frameOrFile, frame, false);
    } else if (!frameOrFile.empty() && FileUtils::instance().isFileExist(frameOrFile)) {
        showFile(frameOrFile);
    } else {
        // An empty name that matches no frame also ends here. The line is logged here because this
        // branch never asks the texture cache for the file.
        log("Sprite: no sprite frame or image file \"%s\"", frameOrFile.c_str());
        showPlaceholder(frameOrFile);
    }
}

// ---- drawing ----------------------------------------------------------------------------

void Sprite::draw(Renderer& renderer, const Transform& world) {
    if (!frame_ || !frame_->texture() || drawOpacity() == 0) return;
    // Built over the content size, so a frame 64 wide in a box set to 128 is drawn at twice its
    // width. An empty result draws nothing.
    std::optional<TextureQuad> quad = frameQuad(*frame_, getContentSize(), flipX_, flipY_);
    if (!quad) return;
    const Color3B c = getColor();
    quad->color = Color4B{c.r, c.g, c.b, drawOpacity()};
    renderer.drawQuad(*quad, world);
}

}  // namespace mp
