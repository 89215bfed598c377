// The window controller's values acting on its window, the window's messages updating the
// values, and the full-screen window's monitor, size and closing keys.
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/window/windows/ufullscreenwindow.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/ui/window/windows/uwindowcontroller.h"
#include "tests/support/ui/uwindowfixture.h"

namespace {

// Links a value controller to an owner that windows can carry as their controller. The values find
// their window through that owner, so openOwned() is the step that joins the two: until it has
// run, getWindow() answers null.
class WindowControllerTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        owner = new RecordingController("owner");
        values = new UWindowController;
        values->setWindowController(owner);
    }
    // Gives up the references that SetUp() got from new, the values before the owner they are
    // linked to.
    void TearDown() override {
        values->release();
        owner->release();
        WindowTest::TearDown();
    }
    // The name "w" matters: the closing tests look for "w destroyed" in the journal.
    JournalWindow* openOwned(uint32 style) {
        JournalWindow* window = openWindow("w", UWindow::kDocument, style);
        window->setController(owner);
        return window;
    }
    RecordingController* owner = nullptr;
    UWindowController* values = nullptr;
};

} // namespace

TEST_F(WindowControllerTest, publishesFiveNamedValues) {
    const char8* names[] = {"window.minimize", "window.maximize", "window.close", "window.title",
                            "window.opacity"};
    for (const char8* name : names) EXPECT_NE(values->findValue(name), nullptr) << name;
    EXPECT_EQ(values->findValue("window.other"), nullptr);
    EXPECT_EQ(values->getMinimizeValue()->getTag(), UWindowController::kMinimizeTag);
    EXPECT_EQ(values->getMaximizeValue()->getTag(), UWindowController::kMaximizeTag);
    EXPECT_EQ(values->getCloseValue()->getTag(), UWindowController::kCloseTag);
    EXPECT_EQ(values->getOpacityValue()->getTag(), UWindowController::kOpacityTag);
    EXPECT_EQ(values->getOpacityValue()->getMax(), 100);
    EXPECT_EQ(values->getWindow(), nullptr) << "no window has the controller yet";
}

TEST_F(WindowControllerTest, editedValuesActOnTheWindowWhenItsStyleAllows) {
    struct Case {
        const char* name;
        uint32 style;
        // A member pointer, so that one loop can edit whichever value the row names.
        UValue* (UWindowController::*value)() const;
        bool expectMinimized;
        bool expectMaximized;
        // 1 when the window followed the edit, 0 when its style refused and the value was set
        // back.
        int32 valueAfter;
    };
    const Case cases[] = {
        {"minimize with a minimize box", UWindow::kMinimizeBox, &UWindowController::getMinimizeValue, true,
         false, 1},
        {"minimize without one springs back", 0, &UWindowController::getMinimizeValue, false, false, 0},
        {"maximize with a maximize box", UWindow::kMaximizeBox, &UWindowController::getMaximizeValue, false,
         true, 1},
        {"maximize without one springs back", 0, &UWindowController::getMaximizeValue, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JournalWindow* window = openOwned(c.style);
        // The window of the previous row is closed by now, so the same values object has to find
        // the new one through the owner.
        ASSERT_EQ(values->getWindow(), window);
        UValue* value = (values->*c.value)();
        // Nothing posted is delivered before the checks, so the window has to follow or refuse
        // within this call.
        value->setValueWith(1, true);
        EXPECT_EQ(window->isMinimized(), c.expectMinimized);
        EXPECT_EQ(window->isMaximized(), c.expectMaximized);
        EXPECT_EQ(value->getValue(), c.valueAfter);
        // The values outlive each window. Row one leaves minimize at 1 and row two edits the same
        // value, which has to start from 0 again.
        value->setValue(0);
        window->close();
    }
}

TEST_F(WindowControllerTest, aTrueCloseValuePostsTheClose) {
    JournalWindow* window = openOwned(0);
    // Writing 0 is the counter-check: even after delivery the window is still open.
    values->getCloseValue()->setValueWith(0, true);
    deliverPosted();
    EXPECT_TRUE(window->isWindowOpen());
    values->getCloseValue()->setValueWith(1, true);
    EXPECT_TRUE(window->isWindowOpen()) << "the close is posted, not done in the edit";
    // Cleared after the edit, so a "w destroyed" found below can only come from the delivery. The
    // journal is asked because the window itself may no longer be touched by then.
    windowJournal.clear();
    deliverPosted();
    EXPECT_NE(std::find(windowJournal.begin(), windowJournal.end(), "w destroyed"), windowJournal.end());
}

// A refused close leaves the window open and the close control usable: the next true asks again.
TEST_F(WindowControllerTest, aRefusedCloseCanBeAskedAgain) {
    JournalWindow* window = openOwned(0);
    window->closable = false;
    values->getCloseValue()->setValueWith(1, true);
    deliverPosted();
    EXPECT_TRUE(window->isWindowOpen());
    // Back at 0 after the refusal, so the next write of 1 is a change again.
    EXPECT_EQ(values->getCloseValue()->getValue(), 0);
    window->closable = true;
    values->getCloseValue()->setValueWith(1, true);
    windowJournal.clear();
    deliverPosted();
    EXPECT_NE(std::find(windowJournal.begin(), windowJournal.end(), "w destroyed"), windowJournal.end());
}

TEST_F(WindowControllerTest, opacityNeedsATransparentWindow) {
    struct Case {
        uint32 style;
        bool changes;
    };
    const Case cases[] = {{UWindow::kTransparent, true}, {0, false}};
    for (const Case& c : cases) {
        JournalWindow* window = openOwned(c.style);
        // Drops the calls recorded while the window was opened, leaving only what the opacity edit
        // causes.
        factory.made.back()->calls.clear();
        values->getOpacityValue()->setValueWith(40, true);
        EXPECT_EQ(!factory.made.back()->callsStartingWith("setOpacity").empty(), c.changes) << c.style;
        window->close();
    }
}

TEST_F(WindowControllerTest, windowMessagesUpdateTheValues) {
    JournalWindow* window = openOwned(UWindow::kMinimizeBox | UWindow::kMaximizeBox);
    // The state is set on the window first and the message is then built by hand and passed
    // straight to the values.
    window->setMaximized(true);
    FMessage message(WindowMessage::kMaximized);
    message.setObject(WindowMessage::kWindowAttribute, window, 0);
    // The answer does not tell whether a value changed: this message answers 0 and still sets
    // maximize to 1, the title message answers 1, and an unknown message answers 0 as well.
    EXPECT_EQ(values->handleMessage(&message), 0);
    EXPECT_EQ(values->getMaximizeValue()->getValue(), 1);
    EXPECT_EQ(values->getMinimizeValue()->getValue(), 0);

    window->setTitle(u"Mixer");
    // This message carries no text, so the "Mixer" found in the value was read from the window.
    FMessage title(WindowMessage::kTitle);
    EXPECT_EQ(values->handleMessage(&title), 1);
    EXPECT_EQ(values->getTitleValue()->getString(), String(u"Mixer"));
    FMessage other("Something");
    EXPECT_EQ(values->handleMessage(&other), 0);
    window->close();
}
