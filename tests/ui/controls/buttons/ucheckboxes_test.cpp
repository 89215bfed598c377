// The check-box family: a click released inside toggles the value as one user edit (released
// outside changes nothing), a checked radio box refuses to uncheck itself, a push box sends the
// maximum then the minimum, Space toggles only inside a window and gives way to a key command
// outside dialogs, the width follows the title, and a bitmap box picks its frame by state.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/buttons/ubitmapcheckbox.h"
#include "sequencer/ui/controls/buttons/ucrossbox.h"
#include "sequencer/ui/controls/buttons/ucustomcheckbox.h"
#include "sequencer/ui/controls/buttons/ucustomradiobutton.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/support/ui/valuetest.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace {

using CheckEdits = EditNotes;
// Adds a settable script of mouse positions to any box class, so a drag can be played without a
// real mouse. setScript fills it in.
template <class Box> using ScriptedBox = ScriptedMouse<Box>;

using BoxMaker = std::function<UCheckBoxBase*(UValue*)>;

const URect kBoxFrame(FRect(0, 0, 120, 18));

// Gives a factory rather than a box, so each case can make its own box around its own value. Any
// name without a branch, "check" among them, ends at the plain UCustomCheckBox. A new kind needs a
// branch here and one in setScript that names the same class.
BoxMaker makerOf(const char8* kind) {
    const std::string name(kind);
    if (name == "cross") return [](UValue* v) { return new ScriptedBox<UCrossBox>(kBoxFrame, v, u"Use"); };
    if (name == "radio")
        return [](UValue* v) { return new ScriptedBox<UCustomRadioButton>(kBoxFrame, v, u"Use"); };
    // A push box is a UCustomCheckBox with a switch set, not a class of its own, so setScript
    // reaches it through its last branch.
    if (name == "push")
        return [](UValue* v) {
            auto* box = new ScriptedBox<UCustomCheckBox>(kBoxFrame, v, u"Use");
            box->setPush(true);
            return box;
        };
    // The closing true selects the radio variant, and no bitmap is given: these cases look at the
    // value, not at the drawing.
    if (name == "bitmap radio")
        return
            [](UValue* v) { return new ScriptedBox<UBitmapCheckBox>(kBoxFrame, v, u"Use", nullptr, true); };
    return [](UValue* v) { return new ScriptedBox<UCustomCheckBox>(kBoxFrame, v, u"Use"); };
}

// The cast is unchecked. It holds only for a box that makerOf built as ScriptedBox of the same
// class; with another Box the behaviour is undefined.
template <class Box> ScriptedBox<Box>* scripted(UCheckBoxBase* box) {
    return static_cast<ScriptedBox<Box>*>(box);
}

// Must be called before onMouseDown with the kind that was given to makerOf, since the kind alone
// decides the cast. An empty drag leaves the pointer at the press point, so the release counts as
// inside.
void setScript(const char8* kind, UCheckBoxBase* box, const std::deque<UPoint>& drag) {
    const std::string name(kind);
    if (name == "cross")
        scripted<UCrossBox>(box)->script = drag;
    else if (name == "radio")
        scripted<UCustomRadioButton>(box)->script = drag;
    else if (name == "bitmap radio")
        scripted<UBitmapCheckBox>(box)->script = drag;
    else
        scripted<UCustomCheckBox>(box)->script = drag;
}

class CheckBoxInWindow : public WindowTest {};

// A window that counts its immediate updates and says whether it collects them.
class UpdateCountingWindow : public JournalWindow {
public:
    using JournalWindow::JournalWindow;
    bool isCollectingUpdates() const override { return collecting; }
    // Only counts and does not call the base, so a test can tell how often a control asked for an
    // immediate update.
    void drawNow() override { ++updates; }
    bool collecting = false;
    int32 updates = 0;
};

} // namespace

// onMouseDown plays the whole gesture, from press through drag to release, before it returns. That
// is why the edits, the value and the pressed flag can be checked straight after the call.
TEST(CheckBoxes, aClickTogglesAsAUserEditByKind) {
    struct Case {
        const char8* kind;
        int32 start;
        std::deque<UPoint> drag; // where the held mouse goes after the press at (3, 3)
        // What the controller was told, in order. An empty list means that no edit arrived at all,
        // which is stricter than an unchanged value.
        std::vector<int32> reported;
        int32 after;
    };
    // The box covers x 0 to 120 and y 0 to 18, so (200, 3) is outside and (4, 4) inside. Only the
    // last position counts: going out to 200 and back to (4, 4) still reports 1, while staying at
    // 200 reports nothing.
    const Case cases[] = {
        {"check", 0, {}, {1}, 1},
        {"check", 1, {}, {0}, 0},
        {"check", 0, {UPoint(200, 3)}, {}, 0},                // released outside
        {"check", 0, {UPoint(200, 3), UPoint(4, 4)}, {1}, 1}, // back inside before release
        {"cross", 0, {}, {1}, 1},
        {"radio", 0, {}, {1}, 1},
        {"radio", 1, {}, {}, 1}, // a checked radio button stays checked
        {"bitmap radio", 1, {}, {}, 1},
        {"push", 0, {}, {1, 0}, 0}, // maximum, then minimum: never stays checked
    };
    for (const Case& c : cases) {
        CheckEdits notes;
        auto* value = new UIntValue(0, 1);
        // The start value goes in before the controller is attached, so it cannot appear among the
        // noted edits.
        value->setValue(c.start);
        value->setController(&notes, 0, false);
        UCheckBoxBase* box = makerOf(c.kind)(value);
        setScript(c.kind, box, c.drag);
        EXPECT_TRUE(box->onMouseDown(UPoint(3, 3))) << c.kind;
        EXPECT_EQ(notes.states, c.reported) << c.kind << " from " << c.start;
        EXPECT_EQ(value->getValue(), c.after) << c.kind << " from " << c.start;
        EXPECT_EQ(box->getFlags() & UView::kPressed, 0u) << c.kind << ": not left pressed";
        box->release();
        // The notes live on the stack for one pass only, so the value must let go of them before
        // the pass ends. The value can still be used after the box is released, because the test
        // holds its own reference.
        value->setController(nullptr, 0, false);
        value->release();
    }
}

// A toggle, by click or by Space in a dialog, is one gesture: the value's controller sees one
// begin-edit/end-edit pair around its edits (two for a push box), and nothing for a gesture
// that changes nothing.
TEST_F(CheckBoxInWindow, eachToggleIsOneBracketedEdit) {
    const UKeyCode space(0, UKeyCode::kSpace, 0);
    struct Case {
        const char8* kind;
        bool byKey;
        int32 start;
        std::deque<UPoint> drag;
        std::vector<std::string> journal;
    };
    const std::string begin(UValue::kBeginEditMessage);
    const std::string end(UValue::kEndEditMessage);
    // The 7 in "edit 7" is the tag given to setController below. A push box goes to its maximum
    // and back inside one pair, hence two edits between one begin and one end. Where nothing
    // changes the journal must stay empty, without even an empty pair.
    const Case cases[] = {
        {"check", false, 0, {}, {begin, "edit 7", end}},
        {"check", false, 1, {}, {begin, "edit 7", end}},
        {"cross", false, 0, {}, {begin, "edit 7", end}},
        {"radio", false, 0, {}, {begin, "edit 7", end}},
        {"push", false, 0, {}, {begin, "edit 7", "edit 7", end}},
        {"check", false, 0, {UPoint(200, 3)}, {}}, // released outside: no gesture
        {"radio", false, 1, {}, {}},               // a checked radio button does nothing
        {"check", true, 0, {}, {begin, "edit 7", end}},
        {"push", true, 0, {}, {begin, "edit 7", "edit 7", end}},
        {"radio", true, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.byKey ? " by Space" : " by click") + " from " +
                     std::to_string(c.start));
        EditRecorder recorder;
        auto* value = new UIntValue(0, 1);
        value->setValue(c.start);
        value->setController(&recorder, 7, false);
        // Lets the value send its controller the begin and end messages that the expected journals
        // contain.
        value->setFlag(UValue::kSendEditMessages, true);
        UCheckBoxBase* box = makerOf(c.kind)(value);
        // Space needs a window; the click's scripted pointer is read only outside one.
        JournalWindow* window = nullptr;
        if (c.byKey) {
            window = new JournalWindow("w", UWindow::kModal);
            window->addSubView(box);
            // The key counts as taken even for the checked radio box, whose value stays put. Being
            // taken and changing something are separate answers, and the same holds for the click
            // below.
            EXPECT_TRUE(box->onKeyDown(space));
        } else {
            setScript(c.kind, box, c.drag);
            EXPECT_TRUE(box->onMouseDown(UPoint(3, 3)));
        }
        EXPECT_EQ(recorder.journal, c.journal);
        // Detach first, as the recorder ends with this pass. Then release either the window or the
        // box: addSubView handed the box to the window, so releasing both would give up the box
        // twice.
        value->setController(nullptr, 0, false);
        if (window)
            window->release();
        else
            box->release();
        value->release();
    }
}

// The click is still answered with true, so it is used up by the box and not passed on, although
// the controller hears of no edit.
TEST(CheckBoxes, aDisabledValueTakesTheClickWithoutEffect) {
    CheckEdits notes;
    auto* value = new UIntValue(0, 1);
    value->setController(&notes, 0, false);
    value->plugSetEnabled(false);
    UCustomCheckBox box(kBoxFrame, value, u"Use");
    EXPECT_TRUE(box.onMouseDown(UPoint(3, 3)));
    EXPECT_TRUE(notes.states.empty());
    value->setController(nullptr, 0, false);
    value->release();
}

// With a range of 5 to 5 the value sits at its minimum and its maximum at once. A bare comparison
// with the maximum would call it checked, so this pins the other answer.
TEST(CheckBoxes, aValueWithEqualEndsNeverLooksChecked) {
    auto* value = new UIntValue(5, 5);
    UCustomCheckBox box(kBoxFrame, value, u"Use");
    EXPECT_FALSE(box.isChecked());
    value->release();
}

TEST_F(CheckBoxInWindow, spaceTogglesInADialogAndGivesWayToAKeyCommandElsewhere) {
    GCommandManager* commands = GCommandManager::instance();
    ASSERT_NE(commands, nullptr);
    const UKeyCode space(0, UKeyCode::kSpace, 0);
    struct Case {
        const char8* name;
        int32 windowType; // -1: in no window
        bool spaceCommand;
        bool radio;
        int32 start;
        // The result of onKeyDown. False leaves the key to others, which is how a command bound to
        // Space gets its turn.
        bool taken;
        int32 after;
    };
    // Only the document window yields to a bound Space; the modal, popup and render windows toggle
    // the box all the same. The popup case starts at 1 and ends at 0, so the downward toggle is
    // covered too.
    const Case cases[] = {
        {"in no window", -1, false, false, 0, false, 0},
        {"document window", UWindow::kDocument, false, false, 0, true, 1},
        {"document window, Space bound", UWindow::kDocument, true, false, 0, false, 0},
        {"dialog, Space bound", UWindow::kModal, true, false, 0, true, 1},
        {"popup, Space bound", UWindow::kPopup, true, false, 1, true, 0},
        {"render window, Space bound", UWindow::kRender, true, false, 0, true, 1},
        {"checked radio button", UWindow::kModal, false, true, 1, true, 1},
    };
    for (const Case& c : cases) {
        // The command manager is one shared instance, so a binding made here would reach the next
        // cases. The command is registered before the key is bound to it and removed at the end of
        // the pass.
        if (c.spaceCommand) {
            commands->registerCommand("Transport", "Start");
            ASSERT_TRUE(commands->bindKey("Transport", "Start", space));
        }
        auto* value = new UIntValue(0, 1);
        value->setValue(c.start);
        // The two branches give pointers to different classes, and the conditional needs one
        // common type, so one side is cast to the base.
        UCheckBoxBase* box =
            c.radio ? static_cast<UCheckBoxBase*>(new UCustomRadioButton(kBoxFrame, value, u"Loop"))
                    : new UCustomCheckBox(kBoxFrame, value, u"Loop");
        JournalWindow* window = nullptr;
        if (c.windowType >= 0) {
            window = new JournalWindow("w", c.windowType);
            window->addSubView(box);
        }
        EXPECT_EQ(box->onKeyDown(space), c.taken) << c.name;
        EXPECT_EQ(value->getValue(), c.after) << c.name;
        if (window)
            window->release();
        else
            box->release();
        value->release();
        if (c.spaceCommand) commands->removeCommand("Transport", "Start");
    }
}

TEST(CheckBoxes, theWidthFollowsTheTitleAndTheBoxSize) {
    auto* value = new UIntValue(0, 1);
    const UScheme* dialog = UScheme::getDialogScheme();
    // Measures with font 1 of the dialog scheme, or a default font when there is no such scheme,
    // so the expected width rests on the font in use and not on a fixed number.
    const UFont font = dialog ? dialog->getFont(1) : UFont();
    UCustomCheckBox box(URect(FRect(4, 2, 300, 20)), value, u"");
    // The right edge of 300 passed in is dropped: left 4 plus a box of 13 plus 4 gives 21. With a
    // title the extra is 9 plus the width of the text instead of 4.
    EXPECT_EQ(box.getFrameRect().rect, FRect(4, 2, 4 + 13 + 4, 20)) << "no title: the box and 4";
    box.setTitle(u"A much longer title");
    EXPECT_EQ(box.getFrameRect().rect.getWidth(), 13 + 9 + font.getStringWidth(u"A much longer title"));
    EXPECT_EQ(box.getFrameRect().rect.getHeight(), 18) << "the height stays";
    UBitmapCheckBox bare(URect(FRect(0, 0, 50, 20)), value, u"", nullptr);
    EXPECT_EQ(bare.getBoxSize(), 0);
    EXPECT_EQ(bare.getFrameRect().rect.getWidth(), 4) << "a bitmap box without bitmap has no box";
    value->release();
}

// The box starts 10 wide, too narrow for its title, so the width checked below can only come from
// a new measurement with the font just set.
TEST(CheckBoxes, theOwnFontSetsTheFlagAndResizes) {
    auto* value = new UIntValue(0, 1);
    UCrossBox box(URect(FRect(0, 0, 10, 18)), value, u"Title");
    EXPECT_EQ(box.getFont(), nullptr);
    UFont big(0, 40, 0, 0, 1.0f);
    box.setFont(big);
    EXPECT_NE(box.getCheckFlags() & UCheckBoxBase::kOwnFont, 0);
    ASSERT_NE(box.getFont(), nullptr);
    EXPECT_EQ(box.getFrameRect().rect.getWidth(), 13 + 9 + big.getStringWidth(u"Title"));
    // The clone carries the flags over, own font included, and refers to the same value object,
    // not to a copy of it. It has its own reference count and is released separately.
    auto* copy = static_cast<UCrossBox*>(box.clone());
    EXPECT_EQ(copy->getCheckFlags(), box.getCheckFlags());
    EXPECT_EQ(copy->getValue(), value);
    copy->release();
    value->release();
}

TEST(CheckBoxes, aBitmapBoxPicksItsFrameByState) {
    struct Case {
        bool checked;
        bool enabled;
        bool pressed;
        int32 frame;
    };
    // Frames come in two runs of three, unchecked from 0 and checked from 3, each ordered normal,
    // pressed, disabled. Checked, disabled and pressed gives 3 + 2 = 5, not 4.
    const Case cases[] =
        {
            {false, true, false, 0}, {false, true, true, 1}, {false, false, false, 2},
            {true, true, false, 3},  {true, true, true, 4},  {true, false, false, 5},
            {true, false, true, 5}, // disabled wins over pressed
        };
    for (const Case& c : cases)
        EXPECT_EQ(UBitmapCheckBox::frameIndex(c.checked, c.enabled, c.pressed), c.frame)
            << c.checked << c.enabled << c.pressed;
}

TEST(CheckBoxes, eachClassAnswersItsOwnNameAndItsBases) {
    auto* value = new UIntValue(0, 1);
    UCustomCheckBox check(kBoxFrame, value, u"a");
    UCrossBox cross(kBoxFrame, value, u"a");
    UCustomRadioButton radio(kBoxFrame, value, u"a");
    UBitmapCheckBox bitmap(kBoxFrame, value, u"a", nullptr, true);
    for (UCheckBoxBase* box : std::initializer_list<UCheckBoxBase*>{&check, &cross, &radio, &bitmap}) {
        EXPECT_TRUE(box->isTypeOf("UCheckBoxBase")) << box->getClassName();
        EXPECT_TRUE(box->isTypeOf("UControl")) << box->getClassName();
    }
    EXPECT_STREQ(bitmap.getClassName(), "UBitmapCheckBox") << "the radio variant keeps the name";
    EXPECT_NE(radio.getCheckFlags() & UCheckBoxBase::kRadio, 0);
    // The bitmap box was made with true as its last argument, and this flag is what sets it apart
    // from a plain bitmap box, as the class name stays the same.
    EXPECT_NE(bitmap.getCheckFlags() & UCheckBoxBase::kRadio, 0);
    EXPECT_EQ(check.getCheckFlags() & UCheckBoxBase::kRadio, 0);
    value->release();
}

TEST_F(CheckBoxInWindow, losingTheFocusUpdatesTheWindowAtOnceUnlessItCollectsUpdates) {
    struct Case {
        const char* name;
        bool collecting;
        int32 updates;
    };
    const Case cases[] = {{"updating at once", false, 1}, {"collecting updates", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* value = new UIntValue(0, 1);
        auto* box = new UCustomCheckBox(kBoxFrame, value, u"Loop");
        auto* window = new UpdateCountingWindow("w", UWindow::kModal);
        window->addSubView(box);
        // Set only after the box was added. The expected count of 0 therefore also requires that
        // adding a box draws nothing at once by itself.
        window->collecting = c.collecting;
        box->onFocusLost();
        EXPECT_EQ(window->updates, c.updates);
        window->release();
        value->release();
    }
}
