/*
 * Implements pressable items, from a bare hit box to buttons that switch between up to three
 * images. The base class holds the enabled and selected flags and runs the callback; the sprite
 * class overrides the state changes to update the flags first and then choose which image is
 * visible. Image changes go through replaceImage(), which keeps the three slots and the child list
 * in agreement. The image class only turns names into sprites for those slots.
 */
#include "engine/nodes/MenuItem.h"

#include <limits>

#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"

namespace mp {
namespace {
// Images sit below every child a screen adds to the item.
constexpr int kImageZOrder = std::numeric_limits<int>::min() / 2;
}  // namespace

// ---- MenuItem ---------------------------------------------------------------------------

RefPtr<MenuItem> MenuItem::create(Size size, MenuCallback callback) {
    RefPtr<MenuItem> item = createNode<MenuItem>();
    item->setContentSize(size);
    item->setCallback(std::move(callback));
    return item;
}

MenuItem::MenuItem() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    // A disabled item cannot remain selected, so enabling it again shows it unpressed.
    if (!enabled) selected_ = false;
}

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> keepAlive(this);
    // A copy: the callback may replace itself (a button that swaps its action).
    MenuCallback callback = callback_;
    callback(this);
}

bool MenuItem::containsWorldPoint(Vec2 worldPoint) const {
    const Size size = getContentSize();
    // Brings the point into the item's own space instead of the box into the world, so a plain
    // rectangle test still works when the item is rotated or scaled.
    return Rect(0, 0, size.width, size.height).contains(convertToNodeSpace(worldPoint));
}

// ---- MenuItemSprite ---------------------------------------------------------------------

RefPtr<MenuItemSprite> MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, MenuCallback callback) {
    RefPtr<MenuItemSprite> item = createNode<MenuItemSprite>();
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    item->setCallback(std::move(callback));
    return item;
}

// Puts an image in a slot, detaches the old one if no slot needs it any more, and adopts the new
// one as a child. The slot is a reference to one of the three members, so the search for remaining
// uses must come after the assignment.
void MenuItemSprite::replaceImage(RefPtr<Node>& slot, Node* image) {
    if (slot == image) return;
    RefPtr<Node> old = std::move(slot);
    slot = image;
    // One node may serve in two slots (the "on" image also shown while disabled).
    const bool oldStillUsed = old && (old == normal_ || old == selectedImage_ || old == disabled_);
    if (old && !oldStillUsed) old->removeFromParent(true);
    // An image already attached through another slot is not added a second time.
    if (image && image->getParent() != this) {
        // The slot already holds a reference, so the image survives being detached from its former
        // parent.
        if (image->getParent()) image->removeFromParent(false);
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        addChild(image, kImageZOrder);
    }
    showCurrentImage();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    // Runs even when replaceImage() returned early, so setting the same image again picks up a
    // changed size. Removing the image leaves the hit box as it was.
    if (image) setContentSize(image->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(selectedImage_, image); }

void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(disabled_, image); }

void MenuItemSprite::setEnabled(bool enabled) {
    // The base call comes first because showCurrentImage() reads the flags it changes.
    MenuItem::setEnabled(enabled);
    showCurrentImage();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    showCurrentImage();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    showCurrentImage();
}

void MenuItemSprite::setOpacity(uint8_t opacity) {
    MenuItem::setOpacity(opacity);
    // A node used in two slots is visited twice, which does no harm since the same value is set
    // again.
    for (Node* image : {normal_.get(), selectedImage_.get(), disabled_.get()}) {
        if (image) image->setOpacity(opacity);
    }
}

void MenuItemSprite::setColor(Color3B color) {
    MenuItem::setColor(color);
    for (Node* image : {normal_.get(), selectedImage_.get(), disabled_.get()}) {
        if (image) image->setColor(color);
    }
}

// Disabled wins over selected, and a missing image falls back to the normal one. With no normal
// image either, nothing is shown.
void MenuItemSprite::showCurrentImage() {
    Node* shown = normal_.get();
    if (!isEnabled() && disabled_)
        shown = disabled_.get();
    else if (isEnabled() && isSelected() && selectedImage_)
        shown = selectedImage_.get();
    // Everything is hidden before one image is shown: with a node shared by two slots, setting
    // visibility slot by slot could hide it again.
    for (Node* image : {normal_.get(), selectedImage_.get(), disabled_.get()}) {
        if (image) image->setVisible(false);
    }
    if (shown) shown->setVisible(true);
}

// ---- MenuItemImage ----------------------------------------------------------------------

namespace {
RefPtr<Node> imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    return Sprite::create(name);
}
}  // namespace

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                            const std::string& disabled, MenuCallback callback) {
    RefPtr<MenuItemImage> item = createNode<MenuItemImage>();
    item->setNormalSpriteFrame(normal);
    item->setSelectedSpriteFrame(selected);
    item->setDisabledSpriteFrame(disabled);
    item->setCallback(std::move(callback));
    return item;
}

// The temporary reference from imageNamed() lasts until the call ends, by which time the slot
// holds its own.
void MenuItemImage::setNormalSpriteFrame(const std::string& name) { setNormalImage(imageNamed(name)); }

void MenuItemImage::setSelectedSpriteFrame(const std::string& name) { setSelectedImage(imageNamed(name)); }

void MenuItemImage::setDisabledSpriteFrame(const std::string& name) { setDisabledImage(imageNamed(name)); }

// ---- names ------------------------------------------------------------------------------

const std::string& imageNameOf(const Node* image) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    if (auto* sprite = dynamic_cast<const Sprite*>(image)) return sprite->getImageName();
    if (auto* box = dynamic_cast<const Scale9Sprite*>(image)) return box->getImageName();
    return kNone;
}

}  // namespace mp
