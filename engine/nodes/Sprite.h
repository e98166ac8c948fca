#pragma once
// A node that shows an image: a sprite frame (a sheet cell or a whole texture).
//
// Images by name follow one rule everywhere (create, setSpriteFrame(name), menu items):
// a sprite frame of that name first, then an image file of that name. When neither exists
// the sprite logs one line and shows the shared checker placeholder at kPlaceholderSize,
// so a screen without its art still lays out, draws something plainly wrong and keeps
// its touch areas. A file that exists but does not decode is logged by the texture cache
// (one line) and also gives the placeholder. Nothing here throws or returns null for a
// missing image.
//
// Geometry: anchor (0.5, 0.5); the content size is the frame's original (untrimmed) size,
// the texture's size for a texture, or the rectangle given to setTextureRect. The image is
// stretched over the content box if the content size is set to something else.
// Flipping mirrors the image inside its box; it does not change hit tests.
#include <string>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"

namespace mp {

class SpriteFrame;
class Texture;

class Sprite : public Node {
public:
    static constexpr Size kPlaceholderSize{64, 64};

    // An empty sprite (no image, content size 0): hosts a frame animation.
    static RefPtr<Sprite> create();
    // A sprite frame of that name, else an image file of that name, else the placeholder.
    static RefPtr<Sprite> create(const std::string& frameOrFile);
    // Only the frame cache; an unknown name gives the placeholder (one log line).
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& frameName);
    // Only a file, through the texture cache; a missing file gives the placeholder.
    static RefPtr<Sprite> createWithFile(const std::string& file);
    // null gives an empty sprite.
    static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    static RefPtr<Sprite> createWithTexture(Texture* texture);
    // A rectangle of the texture, in pixels from its top-left corner.
    static RefPtr<Sprite> createWithTexture(Texture* texture, const Rect& rectInPixels);

    Sprite();
    ~Sprite() override;

    // ---- image ---------------------------------------------------------------------------
    // Shows `frame` (null: nothing); the content size becomes its original size.
    void setSpriteFrame(SpriteFrame* frame);
    // By name, with the rule above.
    void setSpriteFrame(const std::string& frameOrFile);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // The name the current image was asked for by (frame or file name), or the texture's
    // key for a texture; "" for an image given as a SpriteFrame object. Test selectors and
    // logs use it.
    const std::string& getImageName() const;
    // True while the sprite shows the placeholder for an image it could not find.
    bool isPlaceholder() const;

    // The whole texture: the texture rectangle and the content size are reset to the new
    // texture's size (a photo replaced in place takes the new photo's size). null clears
    // the image.
    void setTexture(Texture* texture);
    // A file through the texture cache; a missing file gives the placeholder.
    void setTexture(const std::string& file);
    Texture* getTexture() const;
    // Shows only this rectangle of the current texture (pixels from its top-left); the
    // content size becomes its size.
    void setTextureRect(const Rect& rectInPixels);
    // The frame's cell in its texture, in pixels (unrotated size).
    Rect getTextureRect() const;

    void setFlippedX(bool flipped) { flipX_ = flipped; }
    void setFlippedY(bool flipped) { flipY_ = flipped; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    // ---- frame animation hook (Animate) --------------------------------------------------
    void setDisplayFrame(SpriteFrame* frame) override { setSpriteFrame(frame); }
    SpriteFrame* getDisplayFrame() const override { return frame_.get(); }

    void draw(Renderer& renderer, const Transform& world) override;

private:
    // Shows `frame` as the image called `name`.
    void showNamed(const std::string& name, RefPtr<SpriteFrame> frame, bool placeholder);
    void showPlaceholder(const std::string& name);
    void showFile(const std::string& file);
    void showFrameOrFile(const std::string& frameOrFile);

    RefPtr<SpriteFrame> frame_;
    bool showsNamedFrame() const;

    // The name of the image and the frame it gave; the name stands while that frame shows
    // (an animation that restores its original frame gets the name back). Watched, not
    // held: a picture the sprite no longer shows must not stay in memory for its name.
    std::string name_;
    WeakRef<SpriteFrame> namedFrame_;
    bool placeholder_ = false;
    bool flipX_ = false, flipY_ = false;
};

}  // namespace mp
