// The check boxes and the bitmap scroll bar of the fixture skin "valuedialogs" (template "Boxes")
// on a real X server, driven by the user's hand: a click toggles a check box (one edit each);
// Space toggles the focused check box of a dialog window even while a key command uses Space,
// and gives way to that command in a document window; holding the scroll bar's arrow steps once,
// waits half a second and then steps every 20 ms; dragging the thumb and turning the wheel move
// the value; each of these gestures is exactly one begin-edit/end-edit pair; a Ctrl+click returns
// the value to its default. A picture of the boxes is kept as boxes.png in
// <build>/test-artefacts/ui.
#include "tests/win/x11/skinwindow.h"
#include "tests/win/x11/typedwindow.h"

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/buttons/ucustomcheckbox.h"
#include "sequencer/ui/controls/ubitmapscrollbar.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/plat/window.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Notes the value at each idle step while the scroll bar's tracking loop holds the thread, and
// lets the button go once the press has lasted releaseAfterMs.
class HeldArrowWatch : public CmObject {
public:
    HeldArrowWatch(UValue* value, uint32 releaseAfterMs, std::function<void()> release)
        : value(value), releaseAfter(releaseAfterMs), letGo(std::move(release)) {}
    // The message is not looked at: each call counts as one idle step. The scroll bar keeps the
    // thread inside its own loop while the button is down, so the test body cannot let go; the
    // release has to come from here.
    int32 handleMessage(FMessage*) override {
        const uint32 now = UController::getTickCount();
        if (!started) {
            started = true;
            start = now;
        }
        // The value starts at 0, so the first entry is the first non-zero number; after that a
        // number is noted only when it differs from the last one. Readings 0, 0, 5, 5, 10 leave
        // two entries, for 5 and 10.
        const int32 number = value->getValue();
        if (changes.empty() ? number != 0 : number != changes.back().second)
            changes.emplace_back(now, number);
        // The unsigned difference stays right when the tick counter wraps. The flag is set before
        // the call, so the button is let go once even if the call leads to another idle step.
        if (!released && now - start >= releaseAfter) {
            released = true;
            letGo();
        }
        return 1;
    }
    UValue* value;
    uint32 releaseAfter;
    std::function<void()> letGo;
    bool started = false;
    bool released = false;
    uint32 start = 0;
    std::vector<std::pair<uint32, int32>> changes; // (tick, value) at each change
};

class BoxesOnScreen : public seamtest::SkinWindowTest {
protected:
    const char* skinFolder() const override { return "ui/skins/valuedialogs"; }
    const char8* templateName() const override { return "Boxes"; }
    // The names are the ones the tests later pass to view() and screenPoint(). The numbers given
    // to record() are the tags that come back in the journal as "edit <tag>". 250 is the default
    // that the Ctrl+click must restore.
    void publishValues(seamtest::SkinWindowController& values) override {
        armed = values.publish("boxArmed", new UIntValue(0, 1));
        crossed = values.publish("boxCross", new UIntValue(0, 1));
        scroll = values.publish("boxesScroll", new UIntDefValue(0, 1000, 250));
        values.record(armed, 1);
        values.record(crossed, 2);
        values.record(scroll, 3);
    }
    // This also runs after a failed ASSERT, so the flags tell what is still to be undone. A Ctrl
    // key left down stays down on the server, and the command manager is shared, so either would
    // carry over into later tests.
    void TearDown() override {
        if (ctrlDown) key(XK_Control_L, false);
        if (spaceBound) GCommandManager::instance()->removeCommand("Transport", "Start");
        seamtest::SkinWindowTest::TearDown();
    }
    // The journal entries of one tag's edit reports ("edit <tag>").
    int32 editsOf(int32 tag) const {
        // Entries are matched by their beginning, so a tag must not be the start of another: "edit
        // 1" would also match "edit 10". Tags 1 to 3 keep apart.
        int32 count = 0;
        for (const std::string& entry : controller().journal())
            if (entry.rfind("edit " + std::to_string(tag), 0) == 0) ++count;
        return count;
    }
    const seamtest::SkinWindowController& controller() const {
        return const_cast<BoxesOnScreen*>(this)->SkinWindowTest::controller();
    }
    void bindSpace() {
        GCommandManager* commands = GCommandManager::instance();
        ASSERT_NE(commands, nullptr);
        commands->registerCommand("Transport", "Start");
        ASSERT_TRUE(commands->bindKey("Transport", "Start", UKeyCode(0, UKeyCode::kSpace, 0)));
        spaceBound = true;
    }
    // Clear the journal before the gesture, as the whole of it is judged. The begin entry has to
    // be first and the end entry last, so value reports lie between them. An empty journal already
    // fails the two counts; the check keeps front() and back() off an empty vector.
    void expectOnePair(const char* gesture) {
        EXPECT_EQ(SkinWindowTest::controller().countEdits("BeginEdit"), 1) << gesture;
        EXPECT_EQ(SkinWindowTest::controller().countEdits("EndEdit"), 1) << gesture;
        const std::vector<std::string>& journal = SkinWindowTest::controller().journal();
        if (!journal.empty()) {
            EXPECT_EQ(journal.front(), UValue::kBeginEditMessage) << gesture;
            EXPECT_EQ(journal.back(), UValue::kEndEditMessage) << gesture;
        }
    }
    UBitmapScrollBar* bar() const { return static_cast<UBitmapScrollBar*>(view("boxesScroll")); }

    UValue* armed = nullptr;
    UValue* crossed = nullptr;
    UValue* scroll = nullptr;
    bool ctrlDown = false;
    bool spaceBound = false;
};

} // namespace

TEST_F(BoxesOnScreen, aClickTogglesACheckBoxAsOneEdit) {
    ASSERT_NE(view("boxArmed"), nullptr);
    EXPECT_TRUE(view("boxCross")->isTypeOf("UCrossBox"));
    struct Case {
        const char8* box;
        UValue* value;
        int32 tag;
    };
    const Case cases[] = {{"boxArmed", armed, 1}, {"boxCross", crossed, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        for (const int32 expected : {1, 0}) {
            SkinWindowTest::controller().clearJournal();
            ASSERT_TRUE(clickAt(screenPoint(c.box, 6, 9)));
            EXPECT_TRUE(pump([&] { return c.value->getValue() == expected; })) << "the click toggled it";
            // The wait lets a surplus edit or a late end-edit arrive before the journal is
            // counted.
            settle(50);
            EXPECT_EQ(editsOf(c.tag), 1) << "one edit per click";
            expectOnePair(c.box);
        }
    }
    armed->setValue(1);
    settle(100);
    screenshot("boxes");
}

TEST_F(BoxesOnScreen, spaceTogglesTheFocusedBoxOfADialogEvenWhenAKeyCommandUsesIt) {
    // The document window: Space toggles its focused box until a key command has Space.
    auto* box = static_cast<UView*>(view("boxArmed"));
    box->takeFocus();
    settle(100);
    ASSERT_TRUE(box->hasFocus());
    ASSERT_TRUE(pressKey("space"));
    EXPECT_TRUE(pump([this] { return armed->getValue() == 1; })) << "no key command: the box takes Space";
    armed->setValue(0);
    bindSpace();
    ASSERT_TRUE(pressKey("space"));
    // Nothing is expected to change, so there is no condition to pump for; a fixed wait gives a
    // wrong toggle time to show.
    settle(200);
    EXPECT_EQ(armed->getValue(), 0) << "outside a dialog the key command takes Space";

    // A dialog window (type 2) with a check box of its own.
    auto* dialogValue = new UIntValue(0, 1);
    auto* dialog = new seamtest::TypedWindow(UWindow::kModal, 0, FRect(700, 100, 900, 200), u"Boxes Dialog");
    auto* inDialog = new UCustomCheckBox(URect(FRect(10, 10, 180, 28)), dialogValue, u"In the dialog");
    dialog->addSubView(inDialog);
    ASSERT_TRUE(dialog->open());
    dialog->addRef();
    // The first paint shows that the window is on screen. X refuses the input focus to a window
    // that is not viewable, so this wait has to come before XSetInputFocus.
    ASSERT_TRUE(pump([dialog] { return dialog->draws > 0; }));
    const plat::HWnd dialogHandle = seamtest::handleOf(dialog);
    XSetInputFocus(tester, dialogHandle, RevertToParent, CurrentTime);
    XSync(tester, False);
    // XSync only makes the server handle the tester's request; the program must also have noticed
    // the new focus before a key is sent.
    ASSERT_TRUE(pump([dialogHandle] { return plat::getFocus() == dialogHandle; }));
    inDialog->takeFocus();
    settle(100);
    ASSERT_TRUE(inDialog->hasFocus());
    // The key command bound above is still in force; what differs from the press that left the
    // document's box alone is the kind of window.
    ASSERT_TRUE(pressKey("space"));
    EXPECT_TRUE(pump([dialogValue] { return dialogValue->getValue() == 1; }))
        << "the dialog's box took Space";
    ASSERT_TRUE(pressKey("space"));
    EXPECT_TRUE(pump([dialogValue] { return dialogValue->getValue() == 0; }));
    dialog->close();
    dialog->release();
    dialogValue->release();
}

TEST_F(BoxesOnScreen, holdingTheArrowStepsOnceWaitsHalfASecondThenRepeatsEvery20Ms) {
    UBitmapScrollBar* scrollBar = bar();
    ASSERT_NE(scrollBar, nullptr);
    scroll->setValue(0);
    settle(100);
    const int32 length = scrollBar->getClientHeight();
    ASSERT_TRUE(moveTo(screenPoint("boxesScroll", 8, length - 4)));
    settle(100);
    SkinWindowTest::controller().clearJournal();
    // 800 ms covers the wait of 500 ms and 300 ms of repeats, room for about 15 steps of 20 ms.
    // The test asks for 8 changes in all, which leaves slack for a slow machine.
    HeldArrowWatch watch(scroll, 800, [this] { button(1, false); });
    // Added before the press, because handling the press holds the thread until the button is up.
    // It must be removed again before watch, a local object, goes away.
    UController::instance()->addIdleListener(&watch);
    button(1, true);
    EXPECT_TRUE(pump([&] { return watch.released; }, 5000));
    UController::instance()->removeIdleListener(&watch);
    if (!watch.released) button(1, false);
    settle(100);
    const int32 step = scrollBar->getLineStep();
    ASSERT_GE(watch.changes.size(), 4u) << "one step, then repeats";
    EXPECT_EQ(watch.changes[0].second, step) << "the first step at the press";
    const uint32 firstWait = watch.changes[1].first - watch.changes[0].first;
    EXPECT_GE(firstWait, 480u) << "half a second before the repeats";
    EXPECT_LE(firstWait, 600u);
    for (size_t i = 2; i < watch.changes.size(); ++i) {
        const uint32 gap = watch.changes[i].first - watch.changes[i - 1].first;
        EXPECT_GE(gap, 15u) << "repeat " << i;
        EXPECT_LE(gap, 60u) << "repeat " << i;
    }
    EXPECT_GE(watch.changes.size(), 8u) << "about 300 ms of repeats every 20 ms";
    expectOnePair("the held arrow");
}

TEST_F(BoxesOnScreen, aThumbDragAndTheWheelAreOneEditEachAndCtrlClickResets) {
    GEditModifierPool* pool = GEditModifierPool::instance();
    ASSERT_NE(pool, nullptr);
    if (!pool->getModifiers(UControl::kResetGroup)) {
        auto* group = new GEditModifiers(UControl::kResetGroup);
        group->setModifier(UControl::kResetFunction, UControl::kResetModifiers);
        pool->addModifiers(group);
        group->release();
    }
    UBitmapScrollBar* scrollBar = bar();
    ASSERT_NE(scrollBar, nullptr);
    scroll->setValue(0);
    settle(100);
    // Brings the thumb's place up to date for the value just set, so the press lands on the thumb
    // and not on the track beside it.
    scrollBar->computeThumb();
    const int32 thumbMiddle = scrollBar->getThumbStart() + scrollBar->getThumbLength() / 2;

    SkinWindowTest::controller().clearJournal();
    ASSERT_TRUE(dragFromTo(screenPoint("boxesScroll", 8, thumbMiddle),
                           screenPoint("boxesScroll", 8, thumbMiddle + 80)));
    EXPECT_TRUE(pump([this] { return scroll->getValue() > 0; })) << "the drag moved the value";
    settle(100);
    // 80 of the track's free length (track minus thumb) in a range of 1000.
    const int32 free = scrollBar->getTrackLength() - scrollBar->getThumbLength();
    ASSERT_GT(free, 0);
    // With a free length of 400, 80 pixels are 80 * 1000 / 400 = 200, and the allowed error is
    // 1000 / 400 + 2 = 4: one pixel's worth of value plus 2 for rounding.
    EXPECT_NEAR(scroll->getValue(), 80 * 1000 / free, 1000 / free + 2);
    expectOnePair("the thumb drag");

    const int32 beforeWheel = scroll->getValue();
    SkinWindowTest::controller().clearJournal();
    ASSERT_TRUE(moveTo(screenPoint("boxesScroll", 8, 150)));
    // X11 reports the wheel as buttons: a press and release of button 5 is one notch downwards.
    button(5, true);
    button(5, false);
    EXPECT_TRUE(pump([&] { return scroll->getValue() != beforeWheel; })) << "the wheel moved the value";
    settle(100);
    EXPECT_EQ(std::abs(scroll->getValue() - beforeWheel), 10) << "0.01 of the range a notch";
    expectOnePair("a wheel notch");

    SkinWindowTest::controller().clearJournal();
    key(XK_Control_L, true);
    // Noted right after the key goes down, so TearDown lets go of it if the ASSERT on the click
    // ends the test early.
    ctrlDown = true;
    settle(50);
    ASSERT_TRUE(clickAt(screenPoint("boxesScroll", 8, 150)));
    key(XK_Control_L, false);
    ctrlDown = false;
    EXPECT_TRUE(pump([this] { return scroll->getValue() == 250; })) << "Ctrl+click returns to the default";
    settle(100);
    expectOnePair("the reset click");
    screenshot("boxes-scrolled");
}
