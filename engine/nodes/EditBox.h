#pragma once
// A one-box text entry: e-mail and password fields, the age, nicknames, the guestbook
// composer.
//
// The box has a size, a nine-slice background, the text in its font and colour (or the
// placeholder in its own colour and size while the text is empty), an input mode and
// flag (a password shows one dot per character), a maximum length in characters and an
// alignment.
//
// Editing. A tap that ends inside an enabled box begins editing (on the phone this is
// where the keyboard opens); only one box edits at a time, so beginning one ends the
// other. Typed text arrives through insertText / deleteBackward / pressReturn: the
// platform's keyboard calls them on focused(), tests call typeText. Text beyond the
// maximum length is cut at a character boundary; the numeric and phone modes keep only
// the characters those keyboards have.
//
// The delegate hears, in order: editing began; text changed after every typed change
// (never after setText); editing ended; then return when the player pressed return.
// setText may be called from inside any of these, textChanged included (the guestbook
// empties the box from there): it replaces the text without calling the delegate again,
// and the change being delivered does not overwrite it.
//
// A disabled box takes no taps and ignores typing; disabling the box being edited ends
// its editing. Anchor (0.5, 0.5).
#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "engine/text/TextLayout.h"

namespace mp {

class EditBox;
class Label;
class Scale9Sprite;
class TouchListener;
struct Touch;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxTextChanged(EditBox*, const std::string& /*text*/) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    virtual void editBoxReturn(EditBox*) {}
};

class EditBox : public Node {
public:
    enum class InputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
    enum class InputFlag { None, Password, Sensitive, InitialCapsWord, InitialCapsSentence, InitialCapsAllCharacters };

    // background: the nine-slice box drawn behind the text (may be null).
    static RefPtr<EditBox> create(Size size, Scale9Sprite* background);

    EditBox();
    ~EditBox() override;

    // ---- text -------------------------------------------------------------------------
    void setText(const std::string& utf8);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& utf8);
    const std::string& getPlaceHolder() const { return placeholder_; }

    void setFont(const std::string& file, float size);
    void setFontColor(Color3B color);
    Color3B getFontColor() const { return fontColor_; }
    void setPlaceholderFont(const std::string& file, float size);
    void setPlaceholderFontColor(Color3B color);
    void setPlaceholderFontSize(float size);

    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return inputFlag_; }
    // In characters; 0 or less: no limit. Shortens the current text when needed.
    void setMaxLength(int characters);
    int getMaxLength() const { return maxLength_; }
    void setTextHorizontalAlignment(TextHAlign align);
    void setTextVerticalAlignment(TextVAlign align);

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // Not owned: the delegate (usually the popup that holds the box) outlives the box or
    // clears itself.
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    // The label on screen: the text (dots for a password) or the placeholder.
    Label* getShownLabel() const { return label_.get(); }
    Scale9Sprite* getBackground() const { return background_.get(); }

    // ---- editing ----------------------------------------------------------------------
    bool isEditing() const;
    // The box being edited, or null.
    static EditBox* focused();
    void beginEditing();
    void endEditing();
    // Keyboard input into this box while it edits (ignored otherwise).
    void insertText(const std::string& utf8);
    void deleteBackward();
    void pressReturn();
    // Called with the box that begins editing, and with null when editing ends: the
    // platform shows or hides its keyboard (the desktop starts or stops text input). One
    // hook for the program; empty by default.
    using KeyboardHook = std::function<void(EditBox* focused)>;
    static void setKeyboardHook(KeyboardHook hook);

    // Test hook: begins editing if the box is not editing yet (as a tap would), then types
    // `utf8` as one keyboard input.
    void typeText(const std::string& utf8);

    void setContentSize(Size size) override;
    void onExit() override;

private:
    bool touchBegan(const Touch& touch);
    void touchEnded(const Touch& touch);
    // Changes the text as typed: filtered, cut to the maximum length, then told.
    void changeByTyping(std::string text);
    std::string accepted(const std::string& typed) const;
    void refreshLabel();

    std::string text_;
    std::string placeholder_;
    FontSpec font_{"fonts/NanumGothic.ttf", 20};
    FontSpec placeholderFont_{"fonts/NanumGothic.ttf", 20};
    Color3B fontColor_ = Color3B::white();
    Color3B placeholderColor_{120, 120, 120};
    InputMode inputMode_ = InputMode::Any;
    InputFlag inputFlag_ = InputFlag::None;
    int maxLength_ = 0;
    TextHAlign hAlign_ = TextHAlign::Left;
    TextVAlign vAlign_ = TextVAlign::Center;
    bool enabled_ = true;
    EditBoxDelegate* delegate_ = nullptr;

    RefPtr<Scale9Sprite> background_;
    RefPtr<Label> label_;
    RefPtr<TouchListener> listener_;
    int touchId_ = -1;
};

}  // namespace mp
