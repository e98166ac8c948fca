/*
 * Drives a text box through taps, typing and direct calls, and checks its text, its shown label,
 * the focus and the delegate calls. addBox puts a box on the fixture's scene and wires it to a
 * Recorder, whose list of strings lets a test compare a whole sequence of callbacks at once. Focus
 * and the keyboard hook belong to the EditBox class, not to one box, so they are shared by the
 * boxes of a test. typeText starts editing by itself on an enabled box, while insertText needs a
 * box that is already editing.
 */
#include "engine/nodes/EditBox.h"

#include <gtest/gtest.h>

#include "EngineSelectors.h"
#include "NodesFixture.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"

namespace mp::test {
namespace {

// Writes down every delegate call.
class Recorder : public EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { calls.push_back("began"); }
    void editBoxTextChanged(EditBox* box, const std::string& text) override {
        calls.push_back("changed:" + text);
        // Runs after the call is written down, so a change reported from inside it would show up
        // as a further entry.
        if (onChanged) onChanged(box, text);
    }
    void editBoxEditingDidEnd(EditBox*) override { calls.push_back("ended"); }
    void editBoxReturn(EditBox*) override { calls.push_back("return"); }

    std::vector<std::string> calls;
    std::function<void(EditBox*, const std::string&)> onChanged;
};

class EditBoxTest : public NodesTest {
protected:
    void TearDown() override {
        EditBox::setKeyboardHook(nullptr);  // a test's hook must not outlive it
        NodesTest::TearDown();
    }
    // The position is the box's centre: at (200, 300) a box 300 wide spans x 50 to 350. The frame
    // is registered first because the background sprite is created from it by name.
    RefPtr<EditBox> addBox(Vec2 position, Recorder* delegate) {
        makeFrame("txt_area.pvr.ccz", 40, 40);
        RefPtr<EditBox> box =
            EditBox::create(Size(300, 50), Scale9Sprite::create("txt_area.pvr.ccz", Rect(16, 16, 1, 1)));
        box->setPosition(position);
        box->setDelegate(delegate);
        scene->addChild(box);
        return box;
    }
    Recorder events;
};

TEST_F(EditBoxTest, ATapBeginsEditingAndTheDelegateHearsEachStepInOrder) {
    RefPtr<EditBox> email = addBox(Vec2(200, 300), &events);
    EXPECT_EQ(email->getBackground()->getPreferredSize(), Size(300, 50));
    harness::tap(Vec2(45, 300));  // just outside: the box spans 50..350
    EXPECT_FALSE(email->isEditing());
    harness::tap(Vec2(200, 300));
    EXPECT_TRUE(email->isEditing());
    EXPECT_EQ(EditBox::focused(), email.get());
    email->insertText("moon");
    email->insertText("pine");
    email->deleteBackward();
    email->pressReturn();
    EXPECT_FALSE(email->isEditing());
    EXPECT_EQ(email->getText(), "moonpin");
    // Each insert or deletion reports the whole new text, not the piece typed: "moonpine" loses
    // its last letter and becomes "moonpin". Return ends editing first, so "ended" comes before
    // "return".
    EXPECT_EQ(events.calls, (std::vector<std::string>{"began", "changed:moon", "changed:moonpine", "changed:moonpin",
                                                      "ended", "return"}));
    email->insertText("x");  // not editing: ignored
    EXPECT_EQ(email->getText(), "moonpin");
}

TEST_F(EditBoxTest, OnlyOneBoxEditsAtATime) {
    Recorder second;
    RefPtr<EditBox> a = addBox(Vec2(200, 300), &events);
    RefPtr<EditBox> b = addBox(Vec2(200, 500), &second);
    std::vector<EditBox*> keyboard;  // what the platform's keyboard was told
    // Captures a local by reference, so focus must not change after the test body returns; b gives
    // it up at the end of the body.
    EditBox::setKeyboardHook([&](EditBox* focused) { keyboard.push_back(focused); });
    a->typeText("a");
    b->typeText("b");
    // The first box lets go before the second takes over, so the hook hears a, then null, then b.
    EXPECT_EQ(keyboard, (std::vector<EditBox*>{a.get(), nullptr, b.get()}));
    EXPECT_FALSE(a->isEditing());
    EXPECT_TRUE(b->isEditing());
    EXPECT_EQ(events.calls, (std::vector<std::string>{"began", "changed:a", "ended"}));
    EXPECT_EQ(second.calls, (std::vector<std::string>{"began", "changed:b"}));
    b->removeFromParent();  // leaving the screen ends editing
    EXPECT_EQ(EditBox::focused(), nullptr);
    EXPECT_EQ(second.calls.back(), "ended");
    EXPECT_EQ(keyboard.back(), nullptr);
}

// The guestbook empties the box from inside textChanged.
TEST_F(EditBoxTest, SetTextFromInsideTextChangedWinsAndDoesNotCallBackAgain) {
    RefPtr<EditBox> box = addBox(Vec2(200, 300), &events);
    box->setPlaceHolder("내용을 입력하세요");
    events.onChanged = [](EditBox* b, const std::string& text) {
        if (text.find("욕") != std::string::npos) b->setText("");
    };
    box->typeText("안녕");
    box->typeText("욕");
    EXPECT_EQ(box->getText(), "");
    // The second change carries "안녕욕", which contains the searched syllable, so the callback
    // empties the box. That setText adds no fourth entry, and typeText must not put its own text
    // back afterwards.
    EXPECT_EQ(events.calls, (std::vector<std::string>{"began", "changed:안녕", "changed:안녕욕"}));
    // An empty box shows its placeholder even while it is being edited.
    EXPECT_EQ(box->getShownLabel()->getString(), "내용을 입력하세요");
    box->typeText("네");
    EXPECT_EQ(box->getText(), "네");
}

TEST_F(EditBoxTest, MaximumLengthCountsCharactersNotBytes) {
    RefPtr<EditBox> box = addBox(Vec2(200, 300), &events);
    box->setMaxLength(4);
    // A Hangul syllable takes three bytes in UTF-8, so the four allowed characters are 12 bytes
    // here. Two are already in, so only the first two of the next four fit.
    box->typeText("가나");
    box->typeText("다라마바");
    EXPECT_EQ(box->getText(), "가나다라");
    box->typeText("x");  // full: no change, no call
    EXPECT_EQ(events.calls.back(), "changed:가나다라");
    box->setText("abcdefgh");  // set text obeys the limit too
    EXPECT_EQ(box->getText(), "abcd");
    // Lowering the limit cuts text already in the box, from "abcd" to "ab".
    box->setMaxLength(2);
    EXPECT_EQ(box->getText(), "ab");
    box->deleteBackward();
    EXPECT_EQ(box->getText(), "a");
}

TEST_F(EditBoxTest, InputModesKeepWhatTheirKeyboardsCanType) {
    RefPtr<EditBox> box = addBox(Vec2(200, 300), &events);
    struct Case {
        EditBox::InputMode mode;
        const char* typed;
        const char* kept;
    };
    // Unwanted characters are dropped one by one and the rest is kept: "19a8.5" loses the letter
    // and the point and gives "1985".
    const std::vector<Case> cases = {
        {EditBox::InputMode::Numeric, "19a8.5", "1985"},
        {EditBox::InputMode::PhoneNumber, "010-1234 56#", "010-123456#"},
        {EditBox::InputMode::Decimal, "-3.5x", "-3.5"},
        {EditBox::InputMode::EmailAddress, "a@b.c", "a@b.c"},
        {EditBox::InputMode::Any, "두 줄\n메시지", "두 줄\n메시지"},
    };
    for (const Case& c : cases) {
        box->setText("");
        box->setInputMode(c.mode);
        box->typeText(c.typed);
        EXPECT_EQ(box->getText(), c.kept) << c.typed;
    }
    // A single-line keyboard's return key ends editing.
    box->setText("");
    box->setInputMode(EditBox::InputMode::EmailAddress);
    // The box is still editing from the cases above, so no "began" is expected below.
    events.calls.clear();
    // The newline acts as the return key, so "rest" comes after editing has ended and is dropped.
    box->typeText("id\nrest");
    EXPECT_EQ(box->getText(), "id");
    EXPECT_EQ(events.calls, (std::vector<std::string>{"changed:id", "ended", "return"}));
}

TEST_F(EditBoxTest, PasswordsShowDotsAndThePlaceholderHasItsOwnLook) {
    RefPtr<EditBox> box = addBox(Vec2(200, 300), &events);
    box->setFont("fonts/NanumGothicExtraBold.ttf", 20);
    box->setFontColor(Color3B::white());
    box->setPlaceHolder("비밀번호");
    box->setPlaceholderFontColor(Color3B{120, 120, 120});
    box->setPlaceholderFontSize(18);
    // This pointer is used again after the flag and the text change, so the box has to restyle the
    // same label, not replace it.
    Label* shown = box->getShownLabel();
    EXPECT_EQ(shown->getString(), "비밀번호");
    EXPECT_EQ(shown->getColor(), (Color3B{120, 120, 120}));
    EXPECT_EQ(shown->getFont().size, 18);

    box->setInputFlag(EditBox::InputFlag::Password);
    box->typeText("pw가1");
    EXPECT_EQ(box->getText(), "pw가1");
    // One dot per character: four dots, although the text is six bytes long.
    EXPECT_EQ(shown->getString(), "\u25CF\u25CF\u25CF\u25CF");
    EXPECT_EQ(shown->getColor(), Color3B::white());
    EXPECT_EQ(shown->getFont().file, "fonts/NanumGothicExtraBold.ttf");
    EXPECT_EQ(harness::findLabel("pw가1"), nullptr);  // the password is never on screen
}

TEST_F(EditBoxTest, ADisabledBoxIgnoresTapsAndTyping) {
    RefPtr<EditBox> domain = addBox(Vec2(200, 300), &events);
    domain->setText("naver.com");
    domain->setEnabled(false);
    harness::tap(Vec2(200, 300));
    domain->typeText("x");
    EXPECT_FALSE(domain->isEditing());
    EXPECT_EQ(domain->getText(), "naver.com");
    // Being empty also shows that setText does not report to the delegate.
    EXPECT_TRUE(events.calls.empty());

    domain->setEnabled(true);
    harness::tap(Vec2(200, 300));
    EXPECT_TRUE(domain->isEditing());
    domain->setEnabled(false);  // disabled while editing: editing ends
    EXPECT_FALSE(domain->isEditing());
    // Disabling ends editing without a "return", which is kept for the return key.
    EXPECT_EQ(events.calls, (std::vector<std::string>{"began", "ended"}));
}

}  // namespace
}  // namespace mp::test
