/*
 * Keeps a text box's string, its label and the single program-wide editing focus in step. A tap
 * must begin and end inside the box to reach beginEditing, which moves the focus, tells the
 * keyboard hook and then the delegate. Typed input passes through insertText or deleteBackward
 * into changeByTyping, which cuts it to length, redraws and reports it; setText takes a shorter
 * path that skips the delegate. Setters that affect the look end in refreshLabel, which rebuilds
 * the label from the fields.
 */
#include "engine/nodes/EditBox.h"

#include <string_view>
#include <vector>

#include "engine/input/TouchListener.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/TouchClip.h"
#include "engine/text/Utf8.h"

namespace mp {
namespace {

constexpr float kTextPadding = 5;  // between the box's sides and the text
constexpr const char* kPasswordDot = "\u25CF";

// Weak, so having the focus does not keep a box alive.
WeakRef<EditBox>& focusedBox() {
    static WeakRef<EditBox> box;
    return box;
}

EditBox::KeyboardHook& keyboardHook() {
    static EditBox::KeyboardHook hook;
    return hook;
}

void tellKeyboard(EditBox* focused) {
    // Calls a copy, so a hook that installs another hook does not destroy the function while it
    // runs. An empty hook is skipped.
    if (EditBox::KeyboardHook hook = keyboardHook()) hook(focused);
}

// The byte lengths of each code point.
std::vector<std::string_view> codePoints(std::string_view text) {
    // The views point into the caller's bytes, so that string must outlive them and stay
    // unchanged. The loop ends only if decode returns at least 1 for each step.
    std::vector<std::string_view> points;
    for (size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        const size_t len = utf8::decode(text, pos, &c);
        points.push_back(text.substr(pos, len));
        pos += len;
    }
    return points;
}

// Counts code points, not bytes: with count 2, "héllo" gives "hé", which is three bytes. A
// combining mark counts as a character of its own.
std::string firstCharacters(const std::string& text, int count) {
    if (count <= 0) return text;
    std::string out;
    int n = 0;
    for (std::string_view point : codePoints(text)) {
        if (n++ == count) break;
        out += point;
    }
    return out;
}

bool keyboardHas(EditBox::InputMode mode, std::string_view point) {
    if (point == "\r") return false;
    // A multi-byte character becomes '\0' here, which no digit or sign test matches, so the number
    // modes reject it.
    const char c = point.size() == 1 ? point[0] : '\0';
    const bool digit = c >= '0' && c <= '9';
    switch (mode) {
        case EditBox::InputMode::Numeric: return digit;
        case EditBox::InputMode::Decimal: return digit || c == '.' || c == '-';
        case EditBox::InputMode::PhoneNumber: return digit || c == '+' || c == '*' || c == '#' || c == '-';
        case EditBox::InputMode::Any: return true;
        default: return point != "\n";  // single-line keyboards
    }
}

}  // namespace

RefPtr<EditBox> EditBox::create(Size size, Scale9Sprite* background) {
    RefPtr<EditBox> box = createNode<EditBox>();
    if (background) {
        // Held before leaving its old parent, whose reference may be the last one.
        box->background_ = background;
        if (background->getParent()) background->removeFromParent(false);
        background->setAnchorPoint(Vec2(0, 0));
        background->setPosition(Vec2(0, 0));
        box->addChild(background, -1);
    }
    // Comes after the background is stored, so that the override sizes it too.
    box->setContentSize(size);
    return box;
}

EditBox::EditBox() : label_(Label::createWithTTF("", "fonts/NanumGothic.ttf", 20)), listener_(TouchListener::create()) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    label_->setAnchorPoint(Vec2(0, 0));
    label_->setPosition(Vec2(kTextPadding, 0));
    addChild(label_);
    listener_->swallow = true;
    // The box owns the listener, so a counted reference in these callbacks would form a cycle and
    // neither would be freed.
    WeakRef<EditBox> self(this);
    listener_->onBegan = [self](const Touch& t) {
        EditBox* b = self.get();
        return b && b->touchBegan(t);
    };
    listener_->onEnded = [self](const Touch& t) {
        if (EditBox* b = self.get()) b->touchEnded(t);
    };
    listener_->onCancelled = [self](const Touch&) {
        if (EditBox* b = self.get()) b->touchId_ = -1;
    };
    addTouchListener(listener_);
    refreshLabel();
}

EditBox::~EditBox() = default;

// ---- text ---------------------------------------------------------------------------------

void EditBox::setText(const std::string& utf8) {
    text_ = firstCharacters(utf8, maxLength_);
    refreshLabel();
}

void EditBox::setPlaceHolder(const std::string& utf8) {
    placeholder_ = utf8;
    refreshLabel();
}

void EditBox::setFont(const std::string& file, float size) {
    font_ = FontSpec{file, size};
    refreshLabel();
}

void EditBox::setFontColor(Color3B color) {
    fontColor_ = color;
    refreshLabel();
}

void EditBox::setPlaceholderFont(const std::string& file, float size) {
    placeholderFont_ = FontSpec{file, size};
    refreshLabel();
}

void EditBox::setPlaceholderFontColor(Color3B color) {
    placeholderColor_ = color;
    refreshLabel();
}

void EditBox::setPlaceholderFontSize(float size) {
    placeholderFont_.size = size;
    refreshLabel();
}

void EditBox::setInputFlag(InputFlag flag) {
    inputFlag_ = flag;
    refreshLabel();
}

void EditBox::setMaxLength(int characters) {
    maxLength_ = characters;
    // Going through setText cuts the text without telling the delegate. Raising the limit later
    // does not bring back what was cut.
    setText(text_);
}

void EditBox::setTextHorizontalAlignment(TextHAlign align) {
    hAlign_ = align;
    refreshLabel();
}

void EditBox::setTextVerticalAlignment(TextVAlign align) {
    vAlign_ = align;
    refreshLabel();
}

void EditBox::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) endEditing();
}

void EditBox::setContentSize(Size size) {
    Node::setContentSize(size);
    if (background_) background_->setPreferredSize(size);
    if (label_) refreshLabel();
}

void EditBox::refreshLabel() {
    const Size size = getContentSize();
    const bool showPlaceholder = text_.empty();
    std::string shown;
    if (showPlaceholder) {
        shown = placeholder_;
    } else if (inputFlag_ == InputFlag::Password) {
        for (size_t i = 0, n = codePoints(text_).size(); i < n; ++i) shown += kPasswordDot;
    } else {
        shown = text_;
    }
    label_->setFont(showPlaceholder ? placeholderFont_ : font_);
    label_->setColor(showPlaceholder ? placeholderColor_ : fontColor_);
    label_->setAlignment(hAlign_, vAlign_);
    // Padding is taken from both sides: a box 100 wide leaves 90 for the text. The floor of 1
    // keeps a tiny box from giving a zero or negative size.
    label_->setDimensions(std::max(size.width - 2 * kTextPadding, 1.0f), std::max(size.height, 1.0f));
    label_->setString(shown);
}

// ---- editing ------------------------------------------------------------------------------

bool EditBox::isEditing() const { return focusedBox().get() == this; }

EditBox* EditBox::focused() { return focusedBox().get(); }

void EditBox::setKeyboardHook(KeyboardHook hook) { keyboardHook() = std::move(hook); }

void EditBox::beginEditing() {
    if (!enabled_ || isEditing()) return;
    RefPtr<EditBox> keepAlive(this);
    // The other box finishes first, so the hook hears null and then this box, and the old
    // delegate's end comes before the new one's begin.
    if (EditBox* other = focused()) other->endEditing();
    focusedBox() = WeakRef<EditBox>(this);
    tellKeyboard(this);
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::endEditing() {
    if (!isEditing()) return;
    RefPtr<EditBox> keepAlive(this);
    // The focus is cleared before anyone is told, so a nested endEditing from the hook or delegate
    // returns at once.
    focusedBox() = WeakRef<EditBox>();
    tellKeyboard(nullptr);
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

void EditBox::changeByTyping(std::string text) {
    text = firstCharacters(text, maxLength_);
    // Typing into a full box ends here: with a limit of 4, "abcd" plus "e" is cut back to "abcd"
    // and the delegate hears nothing.
    if (text == text_) return;
    text_ = std::move(text);
    refreshLabel();
    if (delegate_) {
        RefPtr<EditBox> keepAlive(this);
        const std::string delivered = text_;  // the delegate may setText meanwhile
        delegate_->editBoxTextChanged(this, delivered);
    }
}

void EditBox::insertText(const std::string& utf8) {
    if (!enabled_ || !isEditing()) return;
    std::string typed;
    bool pressedReturn = false;
    // In Numeric mode "12a\n3" types "12": the letter is dropped, the newline stops the loop and
    // the "3" is lost. The change is reported before the return.
    for (std::string_view point : codePoints(utf8)) {
        if (point == "\n" && inputMode_ != InputMode::Any) {
            pressedReturn = true;  // single-line keyboards: the return key
            break;
        }
        if (keyboardHas(inputMode_, point)) typed += point;
    }
    if (!typed.empty()) changeByTyping(text_ + typed);
    if (pressedReturn) pressReturn();
}

void EditBox::deleteBackward() {
    if (!enabled_ || !isEditing() || text_.empty()) return;
    std::vector<std::string_view> points = codePoints(text_);
    // Removes one whole code point: "aé" is three bytes and its last character two, so one byte is
    // kept.
    const size_t keep = text_.size() - points.back().size();
    changeByTyping(text_.substr(0, keep));
}

void EditBox::pressReturn() {
    if (!isEditing()) return;
    RefPtr<EditBox> keepAlive(this);
    // Ends editing first, so a delegate that begins editing again from editBoxReturn is not undone
    // afterwards.
    endEditing();
    if (delegate_) delegate_->editBoxReturn(this);
}

void EditBox::typeText(const std::string& utf8) {
    if (!enabled_) return;
    beginEditing();
    insertText(utf8);
}

void EditBox::onExit() {
    endEditing();
    // A touch id left behind would make touchBegan refuse later touches once the box is back on
    // screen.
    touchId_ = -1;
    Node::onExit();
}

// ---- touches ------------------------------------------------------------------------------

bool EditBox::touchBegan(const Touch& touch) {
    // -1 means no touch is being followed; a second finger is refused until the first ends or is
    // cancelled.
    if (!enabled_ || touchId_ != -1) return false;
    const Size size = getContentSize();
    if (!Rect(0, 0, size.width, size.height).contains(convertToNodeSpace(touch.location))) return false;
    if (!shownThroughClips(this, touch.location)) return false;
    touchId_ = touch.id;
    return true;
}

void EditBox::touchEnded(const Touch& touch) {
    if (touch.id != touchId_) return;
    // Released wherever the finger lifts, so a tap that ends outside still leaves the box ready
    // for the next.
    touchId_ = -1;
    const Size size = getContentSize();
    const bool inside = Rect(0, 0, size.width, size.height).contains(convertToNodeSpace(touch.location)) &&
                        shownThroughClips(this, touch.location);
    // Enabled is tested again because the box may have been disabled while the finger was down.
    if (inside && enabled_ && !insideDraggedClip(this)) beginEditing();
}

}  // namespace mp
