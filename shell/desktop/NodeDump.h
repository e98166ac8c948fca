#pragma once
// `dump`: the visible node tree as text, one node a line, indented by depth, in drawing
// order (back to front). Each line gives the node's kind, what it shows (frame or file name,
// label text, button image), its size, and where it is in design points (x right, y up from
// the lower left, the coordinates `tap <x> <y>` takes): the centre of what shows (images,
// texts, buttons, colour layers, text boxes), the origin of containers (scenes, layers,
// menus). Hidden nodes are left out with their subtree.
#include <string>

namespace mp {
class Node;
}

namespace desktop {

// The kind of a node as the dump names it ("Sprite", "Label", "MenuItemImage"...).
std::string nodeKind(const mp::Node* node);
// What the node shows: the frame name of an image, the text of a label, "" otherwise.
std::string nodeShows(const mp::Node* node);
std::string dumpVisibleTree(const mp::Node* root);

}  // namespace desktop
