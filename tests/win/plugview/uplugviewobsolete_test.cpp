// Hosting of a first-generation plug-in editor with fake editors and fake native windows: idle
// calls, the plug-in resizing its own window, and what a plug-in without the extension gets.
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/plugview/uhostplugviewobsolete.h"
#include "sequencer/win/plugview/uplugviewobsolete.h"
#include "tests/win/plugview/plugviewfakes.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace plugtest;

namespace {

// A first-generation editor; offersExtension decides whether it answers the extension's id.
class OldEditor : public FObject, public IPluginEditorViewOld2 {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        // One pointer answers both ids, since the extension interface is also usable as the basic
        // one. With offersExtension off, the second id falls through to FObject, which makes the
        // object look like a plug-in that only knows the basic interface.
        if (iid == IPluginEditorViewOld::iid || (offersExtension && iid == IPluginEditorViewOld2::iid)) {
            addRef();
            *obj = static_cast<IPluginEditorViewOld2*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult attached(void* parent) override {
        // A null parent gets a different entry, so an attach without a real window fails the
        // sequence comparisons.
        journal.push_back(parent ? "old attached" : "old attached to nothing");
        return kResultOk;
    }
    tresult removed() override {
        journal.push_back("old removed");
        return kResultOk;
    }
    tresult idle() override {
        // Counted and not written to the journal, so idle steps never disturb the expected
        // sequences.
        ++idles;
        return kResultOk;
    }
    tresult onWheel(float) override {
        journal.push_back("old wheel");
        return kResultOk;
    }
    tresult onKeyDown(char8 key, int16 keyCode, int16) override {
        // The cast to an unsigned byte keeps the log the same on every platform: where char8 is
        // signed, 0xAC would otherwise print as -84 instead of 172.
        journal.push_back("old key down " + std::to_string(static_cast<uint8>(key)) + " " +
                          std::to_string(keyCode));
        return kResultOk;
    }
    tresult onSize(ViewRect* newSize) override {
        journal.push_back("old size " + text(*newSize));
        return kResultOk;
    }
    tresult onFocus(bool state) override {
        journal.push_back(state ? "old focus on" : "old focus off");
        return kResultOk;
    }
    tresult getSize(ViewRect* out) override {
        *out = size;
        return kResultOk;
    }
    tresult setFrame(IPluginEditorFrameOld* newFrame) override {
        journal.push_back(newFrame ? "old frame set" : "old frame cleared");
        frame = newFrame;
        return kResultOk;
    }
    tresult onKeyUp(char8, int16, int16) override {
        journal.push_back("old key up");
        return kResultOk;
    }

    bool offersExtension = true;
    ViewRect size{0, 0, 160, 90};
    IPluginEditorFrameOld* frame = nullptr;
    int32 idles = 0;
};

// Time for the controller that moves only when a test moves it. sleep adds the milliseconds to now
// and returns at once, so nothing really waits.
struct ObsoleteTestClock {
    static uint32 now;
    static uint32 tick() { return now; }
    static void sleep(int32 ms) { now += static_cast<uint32>(ms); }
};
uint32 ObsoleteTestClock::now = 0;
const UController::Clock obsoleteTestClock = {&ObsoleteTestClock::tick, &ObsoleteTestClock::sleep};

class OldPlugViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        FakeNative::install();
        ObsoleteTestClock::now = 10000;
        // Installed before the controller is made and put back only after it is deleted, so the
        // controller never runs on another clock. The previous clock is kept because the setting
        // is shared by the whole process.
        previousClock = UController::setClock(&obsoleteTestClock);
        controller = new UController;
        window = new FakeWindow(FRect(300, 200, 700, 500));
        ASSERT_TRUE(window->open());
        editor = new OldEditor;
    }
    void TearDown() override {
        if (window) {
            window->close();
            window->release();
        }
        editor->release();
        delete controller;
        UController::setClock(previousClock);
        FakeNative::uninstall();
    }
    UPlugViewObsolete* attachView() {
        editor->addRef();
        UView* made = UPlugViewObsolete::create(editor);
        // Moves the 160 by 90 view to (20, 30), giving (20, 30, 180, 120). The size is spelled out
        // because create makes an empty view when the editor lacks the extension.
        made->setSize(URect(FRect(20, 30, 20 + 160, 30 + 90)), false);
        // Drops whatever making and sizing the view logged, so the journal starts with the
        // attaching itself.
        journal.clear();
        EXPECT_TRUE(window->addSubView(made));
        return static_cast<UPlugViewObsolete*>(made);
    }

    const UController::Clock* previousClock = nullptr;
    UController* controller = nullptr;
    FakeWindow* window = nullptr;
    OldEditor* editor = nullptr;
};

TEST_F(OldPlugViewTest, createTakesTheSizeFromTheExtensionOnly) {
    struct Case {
        bool extension;
        FRect frame;
    };
    // The same editor reports 160 by 90 in both passes. Without the extension that size is not
    // taken, and the view starts out empty.
    for (const Case& c : {Case{true, FRect(0, 0, 160, 90)}, Case{false, FRect(0, 0, 0, 0)}}) {
        editor->offersExtension = c.extension;
        editor->addRef();
        UView* made = UPlugViewObsolete::create(editor);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->isTypeOf("UPlugViewObsolete"));
        EXPECT_EQ(made->getFrameRect().rect, c.frame);
        EXPECT_TRUE(made->isFocusable());
        made->release();
    }
    // Each pass added a reference that create handed to the view, and releasing the view gave it
    // back.
    EXPECT_EQ(editor->getRefCount(), 1);
}

TEST_F(OldPlugViewTest, aHostViewComesBackAsTheViewItPresents) {
    UView* skin = new UView(URect(FRect(0, 0, 40, 40)), u"skin");
    auto* host = new UHostPlugViewObsolete(skin);
    host->addRef();
    UView* made = UPlugViewObsolete::create(host);
    EXPECT_EQ(made, skin);
    EXPECT_EQ(host->getRefCount(), 1) << "create released the caller's reference";
    EXPECT_TRUE(journal.empty()) << joined(journal);
    host->release();
    // made and skin are the same object with two references, so both releases are needed.
    made->release();
    skin->release();
}

TEST_F(OldPlugViewTest, attachesIntoAChildWindowAndGetsOneIdlePerIdleStep) {
    UPlugViewObsolete* view = attachView();
    EXPECT_EQ(joined(journal),
              joined({"old frame set", "create UPlugViewWindowClassOld in 0x100 at (20, 30, 180, 120)",
                      "old attached"}));
    // Here the native window points straight back to the view; there is no wrapper object between
    // them. The child window is also created at its full rectangle instead of being placed later.
    EXPECT_EQ(FakeNative::lastUserData, static_cast<void*>(view));
    for (int32 step = 1; step <= 3; ++step) {
        // The clock stands still between steps, so each idle step finds exactly 20 ms more than
        // the one before and must produce one call.
        ObsoleteTestClock::now += 20;
        controller->idle();
        EXPECT_EQ(editor->idles, step);
    }
    journal.clear();
    ASSERT_TRUE(window->removeSubView(view));
    EXPECT_EQ(joined(journal), joined({"old removed", "old frame cleared", "destroy 0x300"}));
    controller->idle();
    EXPECT_EQ(editor->idles, 3) << "no idle calls once removed";
    view->release();
}

// A window released while open takes its views with it without removing them: the view must
// not stay on the controller's idle list, and the editor hears of its removal.
TEST_F(OldPlugViewTest, aViewGoneWithItsOpenWindowLeavesTheIdleListAndRemovesItsEditor) {
    UPlugViewObsolete* view = attachView();
    // Establishes that the view was on the list, without which the later check would prove
    // nothing.
    ASSERT_TRUE(controller->isIdleListener(view));
    journal.clear();
    window->release();
    window = nullptr;
    // The view no longer exists here, so the pointer may be compared but not called through.
    EXPECT_FALSE(controller->isIdleListener(view)) << "the idle step would call a view that is gone";
    EXPECT_EQ(joined(journal), joined({"old removed", "old frame cleared", "destroy 0x300"}));
    EXPECT_EQ(editor->frame, nullptr);
}

TEST_F(OldPlugViewTest, withoutTheExtensionItAttachesAndGetsIdleAndKeyDownOnly) {
    // Switched off before the view is made, so the view never gets hold of the extension.
    editor->offersExtension = false;
    UPlugViewObsolete* view = attachView();
    controller->idle();
    EXPECT_EQ(editor->idles, 1);
    journal.clear();
    // The basic interface takes a char8, so only the low byte of the character goes through, while
    // the key code 3 arrives unchanged.
    EXPECT_TRUE(view->onKeyDown(UKeyCode(0x20AC, 3, 0)));
    // Without the extension there is nobody to pass a key up to, so it must be reported as
    // unhandled.
    EXPECT_FALSE(view->onKeyUp(UKeyCode('a', 0, 0)));
    view->onFocusGained();
    view->onFocusLost();
    // The low byte of U+20AC.
    EXPECT_EQ(joined(journal), joined({"old key down 172 3"}));
}

TEST_F(OldPlugViewTest, withTheExtensionFocusAndKeyUpArrive) {
    UPlugViewObsolete* view = attachView();
    journal.clear();
    EXPECT_TRUE(view->onKeyUp(UKeyCode('a', 0, 0)));
    view->onFocusGained();
    view->onFocusLost();
    FMessage wheel(UDesktop::kWheelMessage);
    wheel.setFloat(UDesktop::kWheelDistanceKey, 1.0);
    EXPECT_EQ(view->handleMessage(&wheel), 1);
    EXPECT_EQ(joined(journal), joined({"old key up", "old focus on", "old focus off", "old wheel"}));
}

TEST_F(OldPlugViewTest, thePlugInResizingItsWindowResizesViewThenWindowOnce) {
    UPlugViewObsolete* view = attachView();
    // The window's layout passes a size down while it grows; the view must ignore it, and a
    // request that arrives meanwhile is refused.
    tresult nestedAnswer = kResultOk;
    window->onSetSize = [&](const FRect&) {
        view->setSize(URect(FRect(0, 0, 1, 1)), true);
        ViewRect again{0, 0, 10, 10};
        nestedAnswer = view->resizeView(editor, &again);
    };
    journal.clear();
    // The plug-in's window is now 200 by 120 instead of 160 by 90, so the view ends at (220, 150)
    // and the window grows by 40 and 30, from (700, 500) to (740, 530). The 1 by 1 size set by the
    // callback must leave no mark.
    view->childSized(200, 120);
    EXPECT_EQ(view->getFrameRect().rect, FRect(20, 30, 220, 150));
    EXPECT_EQ(window->getFrameRect().rect, FRect(300, 200, 740, 530));
    EXPECT_EQ(nestedAnswer, kResultFalse);
    EXPECT_FALSE(view->isResizing());
    // The editor hears the new size once, although both the view and the window changed.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "old size (0, 0, 200, 120)"), 1) << joined(journal);

    struct Case {
        bool otherView;
        bool nullSize;
        ViewRect size;
    };
    OldEditor other;
    const Case refused[] = {
        {true, false, ViewRect{0, 0, 5, 5}},
        {false, true, ViewRect{0, 0, 5, 5}},
        {false, false, ViewRect{0, 0, -3, 5}},
        {false, false, ViewRect{0, 0, 5, 70000}},
    };
    // Copied by value because resizeView takes a pointer to a modifiable rectangle and the table
    // is const.
    for (Case c : refused) {
        EXPECT_EQ(view->resizeView(c.otherView ? &other : editor, c.nullSize ? nullptr : &c.size),
                  kResultFalse);
        EXPECT_EQ(view->getFrameRect().rect, FRect(20, 30, 220, 150));
    }
    ViewRect same{0, 0, 200, 120};
    journal.clear();
    // The view already is 200 by 120, so the request succeeds without anything being passed on to
    // the plug-in.
    EXPECT_EQ(view->resizeView(editor, &same), kResultOk);
    EXPECT_TRUE(journal.empty()) << "nothing changes: " << joined(journal);
}

} // namespace
