#pragma once
// Buttons of a Menu (Menu.h decides when they are pressed).
//
// MenuItem is an invisible hit box of its content size: the full-screen swallowers of
// popups, transparent areas over a domain box or a label. MenuItemSprite shows a normal
// image, and optionally a selected image (while a finger is on it) and a disabled image
// (while it is disabled); when one of those is missing the normal image shows instead.
// MenuItemImage does the same with images named like sprites (a frame first, then a
// file). The images are children of the item placed at its origin, below every other
// child, so sprites and labels added to an item sit on top of its images even when the
// images are set or swapped later.
//
// The callback receives the item that was pressed (its tag tells buttons apart). An item
// keeps its tag, callback and children across image swaps. Anchor (0.5, 0.5); the content
// size of an image item is its normal image's size.
#include <functional>
#include <string>

#include "engine/core/Node.h"

namespace mp {

class MenuItem;
using MenuCallback = std::function<void(MenuItem* sender)>;

class MenuItem : public Node {
public:
    static RefPtr<MenuItem> create(Size size = Size(), MenuCallback callback = nullptr);

    MenuItem();

    void setCallback(MenuCallback callback) { callback_ = std::move(callback); }
    bool hasCallback() const { return static_cast<bool>(callback_); }

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }

    // A finger went down on the item / left it or lifted.
    virtual void selected();
    virtual void unselected();
    // Runs the callback with this item as the sender, when the item is enabled. The item
    // stays alive during the call even if the callback removes it.
    virtual void activate();

    // Whether a point in world space (window points) lies on the item's content box, seen
    // through every parent's position, scale and rotation.
    bool containsWorldPoint(Vec2 worldPoint) const;

private:
    MenuCallback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

class MenuItemSprite : public MenuItem {
public:
    static RefPtr<MenuItemSprite> create(Node* normal, Node* selected = nullptr, Node* disabled = nullptr,
                                         MenuCallback callback = nullptr);
    static RefPtr<MenuItemSprite> create(Node* normal, Node* selected, MenuCallback callback) {
        return create(normal, selected, nullptr, std::move(callback));
    }

    // null removes that image. A new normal image sets the item's content size.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return selectedImage_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }

    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;

    // The images are the item's look: fading or tinting the item fades or tints them
    // (images set later keep their own until the next change).
    void setOpacity(uint8_t opacity) override;
    void setColor(Color3B color) override;

private:
    void replaceImage(RefPtr<Node>& slot, Node* image);
    void showCurrentImage();

    RefPtr<Node> normal_, selectedImage_, disabled_;
};

class MenuItemImage : public MenuItemSprite {
public:
    // "" leaves that image unset.
    static RefPtr<MenuItemImage> create(const std::string& normal, const std::string& selected = "",
                                        const std::string& disabled = "", MenuCallback callback = nullptr);
    static RefPtr<MenuItemImage> create(const std::string& normal, MenuCallback callback) {
        return create(normal, "", "", std::move(callback));
    }
    static RefPtr<MenuItemImage> create(const std::string& normal, const std::string& selected, MenuCallback callback) {
        return create(normal, selected, "", std::move(callback));
    }

    // By name ("" removes the image).
    void setNormalSpriteFrame(const std::string& name);
    void setSelectedSpriteFrame(const std::string& name);
    void setDisabledSpriteFrame(const std::string& name);
};

// The name of the image a node shows (a Sprite's or a Scale9Sprite's image name), "" for
// anything else. Finds buttons by their normal image.
const std::string& imageNameOf(const Node* image);

}  // namespace mp
