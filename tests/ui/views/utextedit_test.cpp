// The one-line text field as the user types into it: the value is changed only by a commit
// (Return, Enter, or leaving the field with a changed text), and a commit reaches the value's
// controller as a user edit (message 1); Escape and leaving an unchanged field tell nobody.
#include "sequencer/ui/views/utextedit.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/win/window/mstextedit.h"
#include "tests/support/text.h"
#include "tests/support/ui/keystrokes.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// An edit field that answers the key-code field's type test: the native edit types nothing into
// such a field, since what it shows its own key handling writes.
class KeyCodeTextEdit : public UTextEdit {
public:
    using UTextEdit::UTextEdit;
    bool isTypeOf(const char8* name, bool checkBases = true) const override {
        return classNameIs(name, "UKeyCodeEdit") || UTextEdit::isTypeOf(name, checkBases);
    }
};

namespace {

// Records the edits its values report.
class TextEditEditListener : public FController {
public:
    void notify(CmObject* sender, int32 message) override {
        if (message != UValue::kChanged) return;
        String text;
        static_cast<UValue*>(sender)->toString(text);
        edits.push_back(utf8(text));
    }
    std::vector<std::string> edits;
};

class TextEditTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        window = new JournalWindow("w", UWindow::kDocument);
        ASSERT_TRUE(window->open());
        listener = new TextEditEditListener;
        value = new UStringValue(u"Track 001");
        value->setController(listener, 7, false);
        field = new UTextEdit(URect(FRect(10, 10, 200, 30)), value, "name");
        other = new UTextEdit(URect(FRect(10, 40, 200, 60)), nullptr);
        window->addSubView(field);
        window->addSubView(other);
    }
    void TearDown() override {
        window->close();
        value->setController(nullptr, 0, false);
        value->release();
        listener->release();
        DialogTest::TearDown();
    }
    void type(const std::vector<UKeyCode>& keys) {
        for (const UKeyCode& k : keys) UController::instance()->onKeyDown(k);
    }

    JournalWindow* window = nullptr;
    TextEditEditListener* listener = nullptr;
    UStringValue* value = nullptr;
    UTextEdit* field = nullptr;
    UTextEdit* other = nullptr;
};

TEST_F(TextEditTest, onlyACommitChangesTheValueAndTellsItsController) {
    struct Case {
        const char* name;
        std::vector<UKeyCode> keys;
        bool leaveField;
        std::string value;
        std::vector<std::string> edits;
    };
    const Case cases[] = {
        {"typing alone changes nothing", {key(UKeyCode::kEnd), typed(u'X')}, false, "Track 001", {}},
        // Taking the focus selects the whole text; End puts the caret behind it.
        {"Return commits",
         {key(UKeyCode::kEnd), key(UKeyCode::kBackspace), key(UKeyCode::kBackspace),
          key(UKeyCode::kBackspace), typed(u'K'), key(UKeyCode::kReturn)},
         false,
         "Track K",
         {"Track K"}},
        {"Enter commits",
         {key(UKeyCode::kHome), typed(u'A'), key(UKeyCode::kEnter)},
         false,
         "ATrack 001",
         {"ATrack 001"}},
        {"leaving a changed field commits",
         {key(UKeyCode::kEnd), typed(u'2')},
         true,
         "Track 0012",
         {"Track 0012"}},
        {"leaving an unchanged field tells nobody",
         {key(UKeyCode::kLeft), key(UKeyCode::kRight)},
         true,
         "Track 001",
         {}},
        {"Escape puts the value back", {typed(u'Z'), key(UKeyCode::kEscape)}, true, "Track 001", {}},
        {"Delete at the caret",
         {key(UKeyCode::kHome), key(UKeyCode::kDelete), key(UKeyCode::kReturn)},
         false,
         "rack 001",
         {"rack 001"}},
        // The space bar comes as its named key, as the command table writes it.
        {"the space bar types a space",
         {key(UKeyCode::kEnd), key(UKeyCode::kSpace), typed(u'B'), key(UKeyCode::kReturn)},
         false,
         "Track 001 B",
         {"Track 001 B"}},
        {"Shift+Space types a space too",
         {key(UKeyCode::kHome), key(UKeyCode::kSpace, UKeyCode::kShift), key(UKeyCode::kReturn)},
         false,
         " Track 001",
         {" Track 001"}},
        {"Control+Space is a command, not text",
         {key(UKeyCode::kEnd), key(UKeyCode::kSpace, UKeyCode::kControl), key(UKeyCode::kReturn)},
         false,
         "Track 001",
         {"Track 001"}},
        {"Control strokes are commands, not text",
         {key(UKeyCode::kEnd), UKeyCode(u's', 0, UKeyCode::kControl), key(UKeyCode::kReturn)},
         false,
         "Track 001",
         {"Track 001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value->setString(u"Track 001");
        listener->edits.clear();
        field->takeFocus();
        ASSERT_TRUE(field->hasFocus());
        type(c.keys);
        if (c.leaveField) other->takeFocus();
        EXPECT_EQ(utf8(value->getString()), c.value);
        EXPECT_EQ(listener->edits, c.edits);
        other->takeFocus();
        listener->edits.clear();
    }
}

TEST_F(TextEditTest, withoutTheFocusTheFieldFollowsTheValue) {
    value->setString(u"Kick");
    field->notify(value, UValue::kChanged); // the broadcast the update handler delivers
    EXPECT_EQ(utf8(field->getText()), "Kick");
    field->takeFocus();
    field->onKeyDown(key(UKeyCode::kEnd));
    field->onKeyDown(typed(u'!'));
    value->setString(u"Snare");
    field->notify(value, UValue::kChanged);
    EXPECT_EQ(utf8(field->getText()), "Kick!") << "an edit in progress is kept";
}

TEST_F(TextEditTest, theTextNeverGrowsBeyondItsMaximumLength) {
    field->setMaxLength(4);
    field->takeFocus();
    field->setEditText(u"");
    for (char16 c : std::u16string(u"abcdef")) field->onKeyDown(typed(c));
    EXPECT_EQ(utf8(field->getText()), "abcd");
    field->setEditText(u"0123456789");
    EXPECT_EQ(utf8(field->getText()), "0123");
    EXPECT_EQ(field->getCaret(), 4);
}

TEST_F(TextEditTest, aDialogFieldCommitsAndPassesReturnAndEscapeOn) {
    field->setPassesDialogKeys(true);
    field->takeFocus();
    field->onKeyDown(key(UKeyCode::kEnd));
    EXPECT_TRUE(field->onKeyDown(typed(u'9')));
    EXPECT_FALSE(field->onKeyDown(key(UKeyCode::kReturn))) << "the dialog gets Return too";
    EXPECT_EQ(utf8(value->getString()), "Track 0019");
    field->onKeyDown(typed(u'x'));
    EXPECT_FALSE(field->onKeyDown(key(UKeyCode::kEscape)));
    EXPECT_EQ(utf8(field->getText()), "Track 0019");
}

// Typing in a field never runs a key command: every stroke without Ctrl, Alt or Meta stays in
// the field (Space starts the transport, Shift+Return records, keypad keys locate), and the
// space bar and the keypad type their characters. Strokes with Ctrl, Alt or Meta and Tab go on.
TEST_F(TextEditTest, keepsEveryStrokeWithoutACommandModifierAndTypesSpaceAndKeypadKeys) {
    constexpr uint8 kShift = UKeyCode::kShift, kCtrl = UKeyCode::kControl, kAlt = UKeyCode::kAlternate;
    struct Case {
        const char* name;
        UKeyCode stroke;
        bool kept;
        const char* text; // the field's text afterwards, from "Track 001" with the caret at the end
    };
    const Case cases[] = {
        {"Space", key(UKeyCode::kSpace), true, "Track 001 "},
        {"Shift+Space", key(UKeyCode::kSpace, kShift), true, "Track 001 "},
        {"Pad 7", key(UKeyCode::kPad0 + 7), true, "Track 0017"},
        {"Pad 0", key(UKeyCode::kPad0), true, "Track 0010"},
        {"Pad +", key(UKeyCode::kPadPlus), true, "Track 001+"},
        {"Pad -", key(UKeyCode::kPadMinus), true, "Track 001-"},
        {"Pad .", key(UKeyCode::kPadDecimal), true, "Track 001."},
        {"Pad *", key(34), true, "Track 001*"},
        {"Pad /", key(39), true, "Track 001/"},
        {"Shift+Return commits", key(UKeyCode::kReturn, kShift), true, "Track 001"},
        {"F2", key(41), true, "Track 001"},
        {"Up", key(UKeyCode::kUp), true, "Track 001"},
        {"Ctrl+Space", key(UKeyCode::kSpace, kCtrl), false, "Track 001"},
        {"Ctrl+Return", key(UKeyCode::kReturn, kCtrl), false, "Track 001"},
        {"Ctrl+Pad *", key(34, kCtrl), false, "Track 001"},
        {"Alt+H", UKeyCode(u'h', 0, kAlt), false, "Track 001"},
        {"Tab", key(UKeyCode::kTab), false, "Track 001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value->setString(u"Track 001");
        field->takeFocus();
        ASSERT_TRUE(field->hasFocus());
        field->onKeyDown(key(UKeyCode::kEnd));
        EXPECT_EQ(field->onKeyDown(c.stroke), c.kept);
        EXPECT_EQ(utf8(field->getText()), c.text);
        other->takeFocus();
    }
}

// A value longer than the field's maximum is shown cut, but only a change of the user's is ever
// committed: focusing the field and leaving it keeps the value whole.
TEST_F(TextEditTest, leavingAFieldTheUserDidNotChangeKeepsALongValueWhole) {
    field->setMaxLength(8);
    value->setString(u"Festival of the Longest Production Name");
    listener->edits.clear();
    field->takeFocus();
    EXPECT_EQ(utf8(field->getText()), "Festival");
    field->onKeyDown(key(UKeyCode::kLeft));
    other->takeFocus();
    EXPECT_EQ(utf8(value->getString()), "Festival of the Longest Production Name");
    EXPECT_TRUE(listener->edits.empty());
    // A change of the user's is committed as shown.
    field->takeFocus();
    field->onKeyDown(key(UKeyCode::kEnd));
    field->onKeyDown(key(UKeyCode::kBackspace));
    other->takeFocus();
    EXPECT_EQ(utf8(value->getString()), "Festiva");
}

TEST_F(TextEditTest, aKeyCodeFieldTypesNothingButTakesAPaste) {
    auto* keys = new KeyCodeTextEdit(URect(FRect(10, 70, 200, 90)), nullptr, "keys");
    window->addSubView(keys);
    keys->takeFocus();
    ASSERT_TRUE(keys->isEditing());
    MsTextEdit* edit = keys->getNativeEdit();
    type({key(UKeyCode::kEnd), typed(u'a'), typed(u'7')});
    EXPECT_EQ(edit->text(), u"") << "typing inserts nothing";
    const std::string pasted = "Ctrl+K";
    EXPECT_TRUE(edit->pasteBytes(std::vector<uint8>(pasted.begin(), pasted.end())));
    EXPECT_EQ(edit->text(), u"Ctrl+K");
    window->removeSubView(keys);
    keys->release();
}

} // namespace
