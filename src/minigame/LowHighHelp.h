#pragma once
// The high-low help screen: the rules as artwork over a dimmed screen, with a close button.
#include <functional>

#include "engine/core/Layer.h"

namespace mp {
class Sprite;
}

class CLowHighHelp : public mp::Layer {
public:
    static constexpr int TAG_IMAGE = 100000;
    static mp::RefPtr<CLowHighHelp> create(std::function<void()> onClose);
    explicit CLowHighHelp(std::function<void()> onClose) : m_fnClose(std::move(onClose)) {}
    bool init() override;

    // Visible and touchable, "lhpopup.ogg", the image grows from 0.25 to 1 in 0.15 s.
    void Show();
    // The image shrinks to 0.25 in 0.15 s and the help hides; the close callback runs at once.
    void Close();
    mp::Sprite* image() const { return m_pImage; }
    // While shown the help takes every touch its close button does not.
    bool onTouchBegan(const mp::Touch& touch) override;

private:
    std::function<void()> m_fnClose;
    mp::Sprite* m_pImage = nullptr;
};
