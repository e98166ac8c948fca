#pragma once
// Test selectors over the headless engine.
//
// Finding: nodes under a root (the running scene when none is given), depth first in
// drawing order (back to front), the root included. A sprite matches a frame name when it
// was made from or set to that name (a placeholder for a missing image matches the name it
// stands for), or when it shows the frame the cache holds under that name (a frame set by
// an animation). Nine-slice boxes and progress timers match by their images too.
//
// Pressing: a real touch, sent through the director at the centre of the button, so
// everything that decides a real press (swallowing popups above it, disabled layers,
// hidden parents, the release point) decides this one as well.
//
// Time: the director's virtual clock; nothing here sleeps.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace mp {
class Label;
class MenuItemSprite;
class Node;
}  // namespace mp

namespace harness {

constexpr float kFrame = 1.0f / 60.0f;

// ---- finding ------------------------------------------------------------------------------
std::vector<mp::Node*> findAll(const std::function<bool(mp::Node*)>& match, mp::Node* root = nullptr);
std::vector<mp::Node*> findBySpriteFrame(const std::string& frameName, mp::Node* root = nullptr);
std::vector<mp::Label*> findByLabelText(const std::string& text, mp::Node* root = nullptr);
std::vector<mp::Node*> findByTag(int tag, mp::Node* root = nullptr);
// The first match (back to front), or null.
mp::Node* findSprite(const std::string& frameName, mp::Node* root = nullptr);
mp::Label* findLabel(const std::string& text, mp::Node* root = nullptr);
// Menu buttons whose normal image has that name.
std::vector<mp::MenuItemSprite*> findButtons(const std::string& normalImage, mp::Node* root = nullptr);

// ---- seeing -------------------------------------------------------------------------------
// In the running scene, visible itself and all the way up, drawn with an opacity above 0,
// and its box (its position, for a node without size) overlaps the window and the view of
// every scroll view it is in.
bool isVisibleOnScreen(const mp::Node* node);
// A button showing `normalImage` is visible on screen: what pressButton could tap. A popup
// built hidden until its answer has its buttons in the tree before they can be pressed.
bool buttonOnScreen(const std::string& normalImage, mp::Node* root = nullptr);
// The node's content box in window points (the axis-aligned box around it).
mp::Rect worldBox(const mp::Node* node);
mp::Vec2 worldCentre(const mp::Node* node);

// ---- touching -----------------------------------------------------------------------------
// One finger, in window points (converted to pixels for the director).
class Finger {
public:
    Finger();
    void down(mp::Vec2 points);
    void move(mp::Vec2 points);
    void up(mp::Vec2 points);
    void up() { up(last_); }
    void cancel();
    int id() const { return id_; }

private:
    int id_;
    mp::Vec2 last_;
};

// A touch that begins and ends at this point.
void tap(mp::Vec2 points);
// Taps the centre of the topmost button (last in drawing order) that is visible on screen
// and shows `normalImage` as its normal image. False, with nothing sent, when there is none.
bool pressButton(const std::string& normalImage, mp::Node* root = nullptr);
// Taps the centre of this node (an invisible hit-box item, a label item) when it is visible
// on screen. False, with nothing sent, otherwise.
bool pressItem(const mp::Node* item);

// ---- time ---------------------------------------------------------------------------------
void stepFrames(int frames, float dt = kFrame);
void stepSeconds(double seconds, float dt = kFrame);

}  // namespace harness
