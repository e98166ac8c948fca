#pragma once
// A nine-slice box: an image cut by its cap insets into corners that keep their size,
// edges that stretch along one axis and a centre that stretches along both, drawn over
// the node's content size (the toast box, the log-in board, edit-box backgrounds).
//
// The image is named as for Sprite (a frame first, then a file; the placeholder when
// neither exists). Cap insets are in pixels of the image, from its top-left corner:
// (x, y) is the size of the top-left corner, (width, height) the size of the stretching
// centre; the right and bottom borders are what is left. Insets with an empty size, or
// insets that do not fit the image, cut it in thirds instead. When the box is smaller
// than its two borders, the borders shrink in proportion and the centre disappears.
//
// Anchor (0.5, 0.5); the content size (the preferred size) starts as the image's size.
#include <string>

#include "engine/core/Node.h"
#include "engine/nodes/Sprite.h"

namespace mp {

class Scale9Sprite : public Node {
public:
    static RefPtr<Scale9Sprite> create(const std::string& frameOrFile, const Rect& capInsets = Rect());
    static RefPtr<Scale9Sprite> createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());

    Scale9Sprite();
    ~Scale9Sprite() override;

    void setCapInsets(const Rect& insets) { insets_ = insets; }
    Rect getCapInsets() const { return insets_; }
    void setPreferredSize(Size size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }

    SpriteFrame* getSpriteFrame() const { return image_->getSpriteFrame(); }
    const std::string& getImageName() const { return image_->getImageName(); }
    bool isPlaceholder() const { return image_->isPlaceholder(); }

    void draw(Renderer& renderer, const Transform& world) override;

private:
    // Holds the image the name resolved to (never a child: it is not drawn itself).
    RefPtr<Sprite> image_;
    Rect insets_;
};

}  // namespace mp
