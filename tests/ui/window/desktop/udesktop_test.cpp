// The desktop's window registry, roles, activation, closing, focus, wheel routing and automation
// interface, with windows opened on fake platform windows and a controller on the test clock.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/istring.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/values/ivalueplug.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/desktop/idesktopautomation.h"
#include "sequencer/ui/window/desktop/ifocusnavigation.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/support/geometryprint.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A window that writes the messages it is handed into the journal.
class MessageWindow : public JournalWindow {
public:
    using JournalWindow::JournalWindow;
    // Writes the line before running the hook and the base class, so the journal keeps the order
    // of delivery even when the hook closes a window or moves the focus.
    int32 handleMessage(FMessage* message) override {
        std::string line = label + " " + message->getID();
        if (CmObject* view = message->getObject("View"))
            line += " " + std::string(static_cast<UView*>(view)->getName().text8());
        windowJournal.push_back(line);
        if (onMessage) onMessage(message);
        return JournalWindow::handleMessage(message);
    }
    bool onMouseExit(const UPoint& where) override {
        windowJournal.push_back(label + " exit");
        return JournalWindow::onMouseExit(where);
    }
    // Runs inside the delivery of a message; tests set it to change the desktop in the middle of a
    // broadcast or a focus change.
    std::function<void(FMessage*)> onMessage;
};

// A view that reports its focus changes, wheel notches and value queries to the same journal as
// the windows, so that one list shows the order across both.
class NamedView : public UView {
public:
    NamedView(const char16* name, const FRect& frame, bool focusable = true) : UView(URect(frame), name) {
        setFocusable(focusable);
    }
    void onFocusGained() override { windowJournal.push_back(std::string(getName().text8()) + " gained"); }
    void onFocusLost() override { windowJournal.push_back(std::string(getName().text8()) + " lost"); }
    // A notch is journaled with its axis even when the view refuses it; the result 1 or 0 tells
    // the sender whether it was taken.
    int32 handleMessage(FMessage* message) override {
        if (!message->isMessage(UDesktop::kWheelMessage)) return UView::handleMessage(message);
        windowJournal.push_back(std::string(getName().text8()) + " wheel " +
                                std::to_string(message->getInt(UDesktop::kWheelAxisKey)));
        return takesWheel ? 1 : 0;
    }
    // Without a value the view answers false and leaves no trace. With one it hands out the
    // pointer without adding a reference, so the test that set it must keep it alive meanwhile.
    bool getPlugValue(const UPoint& where, bool check, UValue*& out, String& valueName) override {
        if (!value) return false;
        windowJournal.push_back(std::string(getName().text8()) + " asked at " + std::to_string(where.x) +
                                "," + std::to_string(where.y) + (check ? " including" : ""));
        out = value;
        valueName.assign(getName());
        return true;
    }
    bool takesWheel = false;
    UValue* value = nullptr;
};

class Desktop : public ::testing::Test {
protected:
    // The order and count checks start from an empty registry, so a window still registered here
    // stops the test at once.
    void SetUp() override {
        windowJournal.clear();
        desktop = UDesktop::instance();
        ASSERT_NE(desktop, nullptr);
        ASSERT_EQ(desktop->getWindowCount(), 0);
    }
    void TearDown() override { windowJournal.clear(); }

    // The returned window is borrowed: tests end it with close() and do not release it, unlike the
    // windows they create with new and never open.
    MessageWindow* open(const char* label, int32 type = UWindow::kDocument, uint32 style = 0) {
        auto* window = new MessageWindow(label, type, FRect(100, 100, 500, 400), style);
        EXPECT_TRUE(window->open()) << label;
        return window;
    }
    // Lists the labels from front to back, as in "b panel a". The cast holds because the tests
    // register nothing but journal windows.
    std::string order() const {
        std::string text;
        for (int32 i = 0; i < desktop->getWindowCount(); ++i)
            text += (i ? " " : "") + static_cast<JournalWindow*>(desktop->getWindowAt(i))->label;
        return text;
    }

    // Members are destroyed in reverse order, so the desktop pointer and the window factory go
    // first, then the controller, while the clock and the platform handler still stand.
    FakeEventHandler platform;
    ScopedTestClock clock;
    UController controller;
    FakePlatformWindowFactory factory;
    UDesktop* desktop = nullptr;
};

} // namespace

TEST_F(Desktop, windowsRegisterFrontMostFirstAndMoveWithoutLeaving) {
    MessageWindow* a = open("a");
    MessageWindow* panel = open("panel", UWindow::kFloating);
    MessageWindow* b = open("b");
    struct Step {
        std::function<void()> act;
        std::string order;
        JournalWindow* frontDocument;
    };
    // Each step starts from the order the last one left. Moving b to the back turns "b panel a"
    // into "panel a b", which makes a the front document although the panel stands before it.
    const Step steps[] = {
        {[] {}, "b panel a", b},
        {[&] { desktop->moveToBack(b); }, "panel a b", a},
        {[&] { desktop->moveToBack(b); }, "panel a b", a},
        {[&] { desktop->moveToFront(b); }, "b panel a", b},
        {[&] { desktop->moveToFront(b); }, "b panel a", b},
        {[&] { desktop->registerWindow(a); }, "a b panel", a}, // once only, now in front
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(order(), s.order);
        EXPECT_EQ(desktop->findWindowOfType(UWindow::kDocument), s.frontDocument);
        EXPECT_TRUE(desktop->isFrontOfType(s.frontDocument));
        // Being in front is judged per type: the panel is the only floating window, so it stays
        // the front one of its type even at the very back.
        EXPECT_TRUE(desktop->isFrontOfType(panel));
    }
    EXPECT_FALSE(desktop->isFrontOfType(nullptr));
    EXPECT_EQ(desktop->findWindowOfType(UWindow::kModal), nullptr);
    for (MessageWindow* w : {a, panel, b}) w->close();
    EXPECT_EQ(desktop->getWindowCount(), 0);
}

TEST_F(Desktop, lookupsFindByNameControllerClassAndModel) {
    MessageWindow* first = open("first");
    MessageWindow* second = open("second");
    first->setName(u"Mixer");
    second->setName(u"Editor");
    auto* controllerA = new RecordingController("ctl");
    controllerA->answers["ModelCompare"] = 1;
    second->setController(controllerA);
    // Drops the test's own reference; the window's reference keeps the controller alive for the
    // lookups below.
    controllerA->release();
    CmObject model;

    EXPECT_EQ(desktop->findWindowByViewName(String(u"Mixer")), first);
    EXPECT_EQ(desktop->findWindowByViewName(String(u"mixer")), nullptr) << "names compare case-sensitively";
    EXPECT_EQ(desktop->findWindowByController(controllerA), second);
    EXPECT_EQ(desktop->findWindowByController(nullptr), nullptr);
    // The object was created as a RecordingController, so the lookup by class name accepts a base
    // class too.
    EXPECT_EQ(desktop->findWindowByControllerClass("FController"), second);
    EXPECT_EQ(desktop->findWindowByControllerClass(nullptr), second)
        << "a null class accepts the front window";
    EXPECT_EQ(desktop->findWindowByModel("UWindow", &model), second);
    EXPECT_EQ(desktop->findWindowByModel("UWindow", nullptr), second);
    EXPECT_EQ(desktop->findWindowByModel("UDesktop", &model), nullptr);
    CmArray found;
    // The result tells whether anything was collected: true with two windows here, false with an
    // untouched array for a class that no controller has.
    EXPECT_TRUE(desktop->collectWindowsOfClass("UWindow", &found));
    EXPECT_EQ(found.count(), 2);
    CmArray none;
    EXPECT_FALSE(desktop->collectWindowsByControllerClass("UMenu", &none));
    EXPECT_EQ(none.count(), 0);
    first->close();
    second->close();
}

TEST_F(Desktop, aClosedWindowLeavesEveryRoleAndADocumentBringsTheNextForward) {
    MessageWindow* other = open("other");
    MessageWindow* doc = open("doc");
    auto* view = new NamedView(u"field", FRect(10, 10, 50, 30));
    doc->addSubView(view);
    // Gives doc each role a window can hold, so that closing it has to clear all of them.
    desktop->setMouseWindow(doc);
    desktop->setCaptureWindow(doc);
    desktop->setMainWindow(doc);
    desktop->focusView(view);
    ASSERT_EQ(desktop->getFocusView(), view);
    desktop->windowActivated(doc, true);
    ASSERT_EQ(desktop->activeWindow(), doc);

    doc->close();
    EXPECT_EQ(desktop->getMouseWindow(), nullptr);
    EXPECT_EQ(desktop->getCaptureWindow(), nullptr);
    EXPECT_EQ(desktop->getMainWindow(), nullptr);
    EXPECT_EQ(desktop->getFocusView(), nullptr);
    EXPECT_EQ(desktop->activeWindow(), nullptr) << "the window is gone: no role may still point at it";
    // Closing only leaves a request behind; the next document is brought forward later, in the
    // controller's idle pass.
    EXPECT_TRUE(desktop->hasDesktopFlag(UDesktop::kBringDocumentToFront));

    FakePlatformWindow* fake = factory.fakeOf(other);
    ASSERT_NE(fake, nullptr);
    // Forgets the calls made while opening, so the one activation counted below can come only from
    // idle().
    fake->calls.clear();
    controller.idle();
    EXPECT_FALSE(desktop->hasDesktopFlag(UDesktop::kBringDocumentToFront));
    EXPECT_EQ(fake->callsStartingWith("activate").size(), 1u) << "the next document window comes forward";
    other->close();
}

TEST_F(Desktop, noDocumentComesForwardWhileAModalSectionRuns) {
    MessageWindow* other = open("other");
    MessageWindow* doc = open("doc");
    // Closing comes first, so the request to bring a document forward is already pending when the
    // modal section begins and idle() has to hold it back.
    doc->close();
    desktop->beginModalSection();
    factory.fakeOf(other)->calls.clear();
    controller.idle();
    EXPECT_TRUE(factory.fakeOf(other)->callsStartingWith("activate").empty());
    desktop->endModalSection();
    other->close();
}

TEST_F(Desktop, weakReferencesAreClearedWhenTheirViewOrWindowDies) {
    MessageWindow* doc = open("doc");
    auto* focus = new NamedView(u"focus", FRect(0, 0, 50, 50));
    auto* wheel = new NamedView(u"wheel", FRect(60, 0, 110, 50));
    wheel->takesWheel = true;
    doc->addSubView(focus);
    doc->addSubView(wheel);
    desktop->focusView(focus);
    // The notch lands at (70, 10), inside the wheel view, which takes it and so becomes the
    // remembered wheel target.
    ASSERT_TRUE(desktop->routeWheel(0, 1, UPoint(70, 10), doc, 0));
    ASSERT_EQ(desktop->getWheelTarget(), wheel);

    // The views leave the tree with a reference of their own and are destroyed after.
    focus->addRef();
    wheel->addRef();
    doc->removeSubView(focus);
    doc->removeSubView(wheel);
    // Two rounds of release: the first leaves each view alive on one last reference, the second
    // destroys it.
    focus->release();
    wheel->release();
    focus->release();
    wheel->release();
    EXPECT_EQ(desktop->getFocusView(), nullptr);
    EXPECT_EQ(desktop->getWheelTarget(), nullptr);

    // A window destroyed without closing leaves the list and every role.
    auto* stray = new MessageWindow("stray", UWindow::kFloating);
    desktop->registerWindow(stray);
    desktop->setMouseWindow(stray);
    desktop->windowActivated(stray, true);
    // Destroys the window, as the test holds its only reference. From here stray is a dead
    // address, good only for being looked up.
    stray->release();
    EXPECT_FALSE(desktop->hasWindow(stray));
    EXPECT_EQ(desktop->getMouseWindow(), nullptr);
    EXPECT_EQ(desktop->activeWindow(), nullptr);
    doc->close();
}

TEST_F(Desktop, anActiveWindowThatDiesWithTheFocusInsideAsksNothingOfItself) {
    // The window's destructor runs with its derived part gone: a deactivation there would ask
    // the focus view for its window and reach the window's pure getWindowType().
    const struct {
        const char* name;
        bool quit; // closed by the quit's closing of every window, else destroyed without closing
    } cases[] = {{"destroyed without closing", false}, {"closed by the quit (last: the quit stays)", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageWindow* doc = nullptr;
        if (c.quit) {
            doc = open("doc");
        } else {
            doc = new MessageWindow("doc", UWindow::kDocument, FRect(100, 100, 500, 400), 0);
            desktop->registerWindow(doc);
        }
        // The field sits one level down in a group that takes no focus itself, so its window is
        // found only by way of its parent.
        auto* group = new NamedView(u"group", FRect(0, 0, 200, 100), false);
        auto* field = new NamedView(u"field", FRect(10, 10, 50, 30));
        group->addSubView(field);
        doc->addSubView(group);
        desktop->windowActivated(doc, true);
        // Focus, editing and main window are set after the activation, so the window dies while it
        // is active and holds all of them at once.
        desktop->focusView(field);
        desktop->setEditingView(field);
        desktop->setMainWindow(doc);
        ASSERT_EQ(desktop->activeWindow(), doc);
        ASSERT_EQ(desktop->getFocusView(), field);

        if (c.quit)
            EXPECT_TRUE(controller.quit());
        else
            doc->release();
        EXPECT_EQ(desktop->getWindowCount(), 0);
        EXPECT_EQ(desktop->activeWindow(), nullptr);
        EXPECT_EQ(desktop->getFocusView(), nullptr);
        EXPECT_EQ(desktop->getEditingView(), nullptr);
        EXPECT_EQ(desktop->getMainWindow(), nullptr);
    }
}

TEST_F(Desktop, theCaptureGoesToOneWindowAndEndsTheHoverOfTheOthers) {
    MessageWindow* a = open("a");
    MessageWindow* b = open("b");
    MessageWindow* under = open("under");
    // Never opened, so it is missing from the registry and has to be released by hand at the end.
    auto* render = new MessageWindow("render", UWindow::kRender);
    struct Step {
        UWindow* window;
        UWindow* holder;
        bool hoverEnds; // the window under the mouse got its mouse exit
    };
    // The capture carries over from step to step, while the mouse window is set to under again
    // each time. In the first step a takes the capture and under loses its hover; in the second
    // nothing changes hands, so under keeps it.
    const Step steps[] = {
        {a, a, true},          {a, a, false}, // already holding it: nothing
        {render, a, false},                   // render windows are refused
        {b, b, true},          {nullptr, nullptr, false},
        {under, under, false}, // the window under the mouse keeps its hover
    };
    for (const Step& s : steps) {
        desktop->setMouseWindow(under);
        desktop->setCaptureWindow(s.window);
        EXPECT_EQ(desktop->getCaptureWindow(), s.holder);
        EXPECT_EQ(desktop->getMouseWindow() == nullptr, s.hoverEnds);
    }
    // Two requests for a reach the platform as one "setMouseCapture 1"; the "setMouseCapture 0"
    // follows when b takes over.
    EXPECT_EQ(factory.fakeOf(a)->callsStartingWith("setMouseCapture"),
              (std::vector<std::string>{"setMouseCapture 1", "setMouseCapture 0"}));
    desktop->setCaptureWindow(nullptr);
    render->release();
    for (MessageWindow* w : {a, b, under}) w->close();
}

TEST_F(Desktop, onlyOrdinaryWindowsBecomeTheActiveWindow) {
    class Watcher : public FObject {
    public:
        // Ignores the desktop's other notifications, so changes counts changes of the active
        // window alone.
        void update(FUnknown*, int32 message) override {
            if (message == UDesktop::kActiveWindowChanged) ++changes;
        }
        int changes = 0;
    } watcher;
    MessageWindow* doc = open("doc");
    MessageWindow* panel = open("panel", UWindow::kFloating);
    // Clears what opening the windows may have recorded, before the watcher is attached, so its
    // count starts from a known state.
    desktop->windowActivated(doc, false);
    desktop->addDependent(&watcher);
    struct Step {
        UWindow* window;
        bool active;
        UWindow* recorded;
        int changes;
    };
    // Only a newly recorded window is announced: clearing the record in the third step leaves the
    // count at 2, and recording doc again raises it to 3.
    const Step steps[] = {
        {doc, true, doc, 1},
        {panel, true, panel, 2},
        {doc, false, nullptr, 2}, // deactivating any window clears the record
        {doc, true, doc, 3},
    };
    for (const Step& s : steps) {
        desktop->windowActivated(s.window, s.active);
        EXPECT_EQ(desktop->activeWindow(), s.recorded);
        EXPECT_EQ(watcher.changes, s.changes);
    }
    // The watcher lives on the stack, so it must be taken off the desktop before the function
    // returns.
    desktop->removeDependent(&watcher);
    for (MessageWindow* w : {doc, panel}) w->close();
}

TEST_F(Desktop, activationMovesTheFocusUnlessALayoutIsBeingRestored) {
    MessageWindow* doc = open("doc");
    auto* field = new NamedView(u"field", FRect(0, 0, 50, 20));
    doc->addSubView(field);
    // Sets the window's own memory of its focus view; the desktop takes the focus from there when
    // the window is activated.
    doc->setFocusView(field);
    for (bool restoring : {false, true}) {
        SCOPED_TRACE(restoring);
        desktop->setDesktopFlag(UDesktop::kRestoringLayout, restoring);
        desktop->windowActivated(doc, true);
        // While a layout is being restored the focus stays where it is, and activateFocusOf
        // reports that by answering false.
        EXPECT_EQ(desktop->getFocusView(), restoring ? nullptr : field);
        EXPECT_EQ(desktop->activeWindow(), doc) << "the active window is recorded either way";
        EXPECT_EQ(desktop->activateFocusOf(doc), !restoring);
        desktop->windowActivated(doc, false);
        EXPECT_EQ(desktop->getFocusView(), nullptr);
    }
    // The last round leaves the flag set, and the desktop must not go on treating activations as
    // part of a restore.
    desktop->setDesktopFlag(UDesktop::kRestoringLayout, false);
    doc->close();
}

TEST_F(Desktop, modalSectionsNestAndAnUnbalancedEndStaysAtZero) {
    // The count runs 1, 2, 1, 0, 0, 1, 0. The fifth step is the unbalanced end: had it gone down
    // to -1, the next begin would only reach 0 and the desktop would not be modal.
    const struct {
        int delta;
        bool modal;
    } steps[] = {{+1, true}, {+1, true}, {-1, true}, {-1, false}, {-1, false}, {+1, true}, {-1, false}};
    for (const auto& s : steps) {
        if (s.delta > 0)
            desktop->beginModalSection();
        else
            desktop->endModalSection();
        EXPECT_EQ(desktop->isModal(), s.modal);
        // Asked as a window, the desktop answers the same for both of its modal questions.
        const UWindow* asWindow = desktop;
        EXPECT_EQ(asWindow->isModal(), s.modal);
        EXPECT_EQ(asWindow->isModalWithoutLoop(), s.modal);
        EXPECT_GE(desktop->getModalCount(), 0);
    }
}

TEST_F(Desktop, aRefusedQuitKeepsEveryWindow) {
    MessageWindow* a = open("a");
    MessageWindow* b = open("b", UWindow::kFloating);
    MessageWindow* c = open("c");
    // The front window c would agree to close, and yet it must survive b's refusal, so the windows
    // have to be asked before the first one is closed.
    b->closable = false;
    EXPECT_FALSE(controller.quit());
    EXPECT_FALSE(controller.isQuitting());
    EXPECT_FALSE(desktop->isClosing()) << "the closing flag is cleared again";
    EXPECT_EQ(desktop->getWindowCount(), 3);
    for (JournalWindow* w : {a, b, c}) EXPECT_TRUE(desktop->hasWindow(w)) << w->label;

    b->closable = true;
    EXPECT_TRUE(controller.quit());
    EXPECT_TRUE(controller.isQuitting());
    EXPECT_EQ(desktop->getWindowCount(), 0);
    // After a quit that went through, the closing flag stays set, unlike after the refused one.
    EXPECT_TRUE(desktop->isClosing());
}

// The filter chooses by window type, and the result tells whether any window was closed: with no
// modal window open the answer is false and all three stay.
TEST_F(Desktop, closeWindowsClosesWhatTheFilterAccepts) {
    struct Case {
        int32 type;
        int closed;
        bool answer;
    };
    const Case cases[] = {
        {UWindow::kDocument, 2, true}, {UWindow::kModal, 0, false}, {UWindow::kFloating, 1, true}};
    class OfType : public UWindowFilter {
    public:
        explicit OfType(int32 type) : type(type) {}
        bool accept(UWindow* w) override { return w->getWindowType() == type; }
        int32 type;
    };
    for (const Case& c : cases) {
        // Each round opens its own three windows; those the filter leaves are closed from the
        // front until the registry is empty, so the next round counts from zero.
        open("d1");
        open("p", UWindow::kFloating);
        open("d2");
        OfType filter(c.type);
        EXPECT_EQ(desktop->closeWindows(filter), c.answer);
        EXPECT_EQ(desktop->getWindowCount(), 3 - c.closed);
        while (desktop->getWindowCount() > 0) desktop->getWindowAt(0)->close();
    }
}

TEST_F(Desktop, aBroadcastSkipsTheWindowsClosedOnTheWay) {
    // Opened back to front: a ends up in front and gets the message first, in time to close b
    // before its turn.
    MessageWindow* c = open("c");
    MessageWindow* b = open("b");
    MessageWindow* a = open("a");
    a->onMessage = [&](FMessage* m) {
        if (m->isMessage("Refresh")) b->close();
    };
    FMessage refresh("Refresh");
    EXPECT_EQ(desktop->handleMessage(&refresh), 1);
    // The journal shows both halves of the rule: no "b Refresh" between a and c, and "b destroyed"
    // only after c has been served.
    EXPECT_EQ(windowJournal, (std::vector<std::string>{"a Refresh", "c Refresh", "b destroyed"}))
        << "b is skipped, and lives until the message has gone round";
    // The hook captures b, which is gone by now, so it is removed before a handles any further
    // message.
    a->onMessage = nullptr;
    a->close();
    c->close();
}

TEST_F(Desktop, movingTheFocusTellsBothViewsAndTheirWindows) {
    MessageWindow* left = open("left");
    MessageWindow* right = open("right");
    auto* one = new NamedView(u"one", FRect(0, 0, 50, 20));
    auto* two = new NamedView(u"two", FRect(0, 0, 50, 20));
    left->addSubView(one);
    right->addSubView(two);
    desktop->setFocusView(one);
    windowJournal.clear();
    desktop->setFocusView(two);
    // The old side is finished before the new one starts: the view loses the focus and its window
    // hears of it, then the new view gains it and its window is told.
    EXPECT_EQ(windowJournal, (std::vector<std::string>{"one lost", "left OnViewLooseFocus one", "two gained",
                                                       "right OnViewTakeFocus two"}));
    EXPECT_EQ(desktop->getLastFocusView(), one) << "remembered while the application is active";

    // A focus change caused by a focus change is dropped.
    right->onMessage = [&](FMessage* m) {
        // This runs while the focus is leaving two. If the nested request were carried out, the
        // focus would end on one instead of on nothing.
        if (m->isMessage("OnViewLooseFocus")) desktop->setFocusView(one);
    };
    windowJournal.clear();
    desktop->setFocusView(nullptr);
    EXPECT_EQ(desktop->getFocusView(), nullptr);
    right->onMessage = nullptr;

    desktop->setFocusView(two);
    // Dropping the focus from two made it the remembered view, and giving the focus back to it
    // does not change that.
    ASSERT_EQ(desktop->getLastFocusView(), two);
    desktop->restoreFocus(); // the remembered view is no ancestor of the focus view: the focus goes
    EXPECT_EQ(desktop->getFocusView(), nullptr);
    left->close();
    right->close();
}

TEST_F(Desktop, tabWalksTheFocusableViewsAndWraps) {
    MessageWindow* doc = open("doc");
    doc->setSize(URect(FRect(100, 100, 500, 400)), false);
    // The views a, b and skip share a row inside the group, and c lies below it directly in the
    // window. The group itself is no stop for Tab.
    auto* group = new UView(URect(FRect(0, 0, 300, 100)), u"group");
    auto* a = new NamedView(u"a", FRect(0, 0, 50, 20));
    auto* b = new NamedView(u"b", FRect(60, 0, 110, 20));
    auto* skip = new NamedView(u"skip", FRect(120, 0, 170, 20), false);
    auto* c = new NamedView(u"c", FRect(0, 150, 50, 170));
    group->addSubView(a);
    group->addSubView(b);
    group->addSubView(skip);
    doc->addSubView(group);
    doc->addSubView(c);
    const UKeyCode tab(0, UKeyCode::kTab, 0);
    const UKeyCode backTab(0, UKeyCode::kTab, UKeyCode::kShift);
    struct Step {
        UKeyCode key;
        UView* focus;
        bool handled;
    };
    // The focus carries over from step to step: from b the walk passes over skip, which cannot
    // take the focus, and goes on to c. The last two keys are not handled and leave the focus on
    // c.
    const Step steps[] = {
        {tab, a, true}, // no focus yet: the first candidate
        {tab, b, true},
        {tab, c, true},     // out of the group to the next one
        {tab, a, true},     // wraps around
        {backTab, c, true}, // and backwards
        {UKeyCode(0, UKeyCode::kTab, UKeyCode::kControl), c, false},
        {UKeyCode(0, UKeyCode::kRight, 0), c, false}, // the arrows move only between controls
    };
    for (const Step& s : steps) {
        EXPECT_EQ(desktop->onNavigationKey(s.key), s.handled);
        EXPECT_EQ(desktop->getFocusView(), s.focus)
            << (desktop->getFocusView() ? desktop->getFocusView()->getName().text8() : "none");
    }
    desktop->focusView(b);
    // The third argument picks the direction: 1 searches sideways and 2 vertically, with the first
    // argument choosing right or down when true. The view skip does lie to the right of b, but it
    // cannot take the focus.
    EXPECT_FALSE(desktop->navigateFocus(true, false, 1, 0)) << "nothing lies to the right of b";
    EXPECT_EQ(desktop->getFocusView(), b);
    EXPECT_TRUE(desktop->navigateFocus(false, false, 1, 0));
    // Both a and c end at x 50, left of b, which starts at 60; a is on b's own row while c is 130
    // units lower, so a is nearer.
    EXPECT_EQ(desktop->getFocusView(), a) << "the nearest of the views to the left";
    EXPECT_TRUE(desktop->navigateFocus(true, false, 2, 0));
    EXPECT_EQ(desktop->getFocusView(), c) << "the one below";
    doc->close();
}

TEST_F(Desktop, aWheelNotchSticksToItsViewWithinASecondAndFivePixels) {
    MessageWindow* doc = open("doc");
    auto* list = new NamedView(u"list", FRect(0, 0, 100, 100));
    auto* knob = new NamedView(u"knob", FRect(0, 100, 100, 200));
    list->takesWheel = true;
    knob->takesWheel = true;
    doc->addSubView(list);
    doc->addSubView(knob);
    struct Step {
        uint32 after;
        UPoint point;
        const char* taker;
    };
    // Time and distance count from the last notch, not from the first. In the third step the
    // pointer went from (50, 101) to (53, 105), which is 3 across and 4 down, so exactly 5 pixels,
    // and 999 ms passed: both limits still hold. Measured from the first notch, both would be
    // exceeded.
    const Step steps[] = {
        {0, UPoint(50, 98), "list"},
        {200, UPoint(50, 101), "list"},  // 3 pixels on, though the knob is under the pointer now
        {999, UPoint(53, 105), "list"},  // 5 pixels from the last point
        {1001, UPoint(53, 105), "knob"}, // more than a second later
        {10, UPoint(50, 30), "list"},    // more than 5 pixels away
    };
    // The clock moves before the notch is sent, so after is the pause since the previous step.
    for (const Step& s : steps) {
        TestClock::advance(s.after);
        windowJournal.clear();
        EXPECT_TRUE(desktop->routeWheel(0, -1, s.point, doc, 0));
        ASSERT_FALSE(windowJournal.empty());
        // The number after "wheel" is the axis: a notch in the second argument arrives as 1, and
        // the one in the first argument further down as 2.
        EXPECT_EQ(windowJournal.back(), std::string(s.taker) + " wheel 1");
        EXPECT_EQ(desktop->getWheelTarget()->getName(), String(s.taker));
    }
    windowJournal.clear();
    EXPECT_TRUE(desktop->routeWheel(2, 0, UPoint(50, 30), doc, 1));
    EXPECT_EQ(windowJournal, std::vector<std::string>{"list wheel 2"}) << "only the axis that moved";

    MessageWindow* other = open("other");
    desktop->setCaptureWindow(other);
    EXPECT_FALSE(desktop->routeWheel(0, 1, UPoint(50, 30), doc, 0)) << "another window holds the capture";
    // The capture is given back before its window closes, so the refusal above depends on the
    // capture alone.
    desktop->setCaptureWindow(nullptr);
    other->close();
    doc->close();
}

TEST_F(Desktop, componentsFindTheValueUnderTheMouseThroughAutomation) {
    MessageWindow* doc = open("doc");
    // The fader's frame is relative to the panel, so it starts at (30, 40) in the window. The
    // mouse at (35, 50) is therefore at (5, 10) in the fader's own coordinates.
    auto* panel = new NamedView(u"panel", FRect(10, 10, 210, 210), false);
    auto* fader = new NamedView(u"fader", FRect(20, 30, 60, 130), false);
    auto* value = new UIntValue(0, 100);
    value->setValue(42);
    fader->value = value;
    panel->addSubView(fader);
    doc->addSubView(panel);
    desktop->setMouseWindow(doc);
    // The move gives the window a mouse position, which the automation interface later uses to
    // look for a value.
    doc->handleMouseEvent(UWindow::kMouseMove, UPoint(35, 50), 0, 0);

    ClassFactory* classes = ClassFactory::instance();
    // All three ids must lead to the desktop's own automation object; each one created is released
    // again, while the pointer from getAutomation() is borrowed.
    const TUID ids[] = {IDesktopAutomation::iid, IDesktopAutomation::iid2, IDesktopAutomation::iid3};
    for (const TUID& id : ids) {
        FUnknown* made = classes->createInstance(id);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made, static_cast<FUnknown*>(desktop->getAutomation()));
        made->release();
    }
    IDesktopAutomation* automation = desktop->getAutomation();
    windowJournal.clear();
    // The plug comes with a reference for the caller, released once its value has been read.
    IValuePlug* plug = automation->getValueAtMouse();
    ASSERT_NE(plug, nullptr);
    EXPECT_EQ(plug->getValue(), 42);
    plug->release();
    EXPECT_EQ(windowJournal, std::vector<std::string>{"fader asked at 5,10"})
        << "in the view's own coordinates";

    // The incoming pointer is junk on purpose: findValueAtMouse must overwrite it without calling
    // through it.
    IValuePlug* inOut = reinterpret_cast<IValuePlug*>(1);
    EXPECT_EQ(automation->findValueAtMouse(&inOut, nullptr), kResultOk);
    ASSERT_NE(inOut, nullptr);
    inOut->release();
    EXPECT_EQ(automation->getFrontDocumentWindow(), doc->getWindowInterface());
    // No floating window is open, so there is no panel to report.
    EXPECT_EQ(automation->getFrontPanel(), nullptr);

    // The panel ends at (210, 210), so no view with a value lies under this point; the call
    // answers kResultFalse and leaves null.
    doc->handleMouseEvent(UWindow::kMouseMove, UPoint(300, 300), 0, 0);
    inOut = nullptr;
    EXPECT_EQ(automation->findValueAtMouse(&inOut, nullptr), kResultFalse);
    EXPECT_EQ(inOut, nullptr);
    value->release();
    doc->close();
}

TEST_F(Desktop, isAWindowThatNeverOpensNorClosesNorAnswersAsAWindow) {
    EXPECT_EQ(desktop->getWindowType(), UWindow::kDesktopType);
    EXPECT_FALSE(desktop->open());
    desktop->close();
    EXPECT_EQ(UDesktop::instance(), desktop) << "closing the desktop does nothing";
    IWindow* asWindow = nullptr;
    // The desktop is a UWindow by inheritance, yet it must refuse the window interface and leave
    // the pointer null.
    EXPECT_NE(desktop->queryInterface(IWindow::iid, reinterpret_cast<void**>(&asWindow)), kResultOk);
    EXPECT_EQ(asWindow, nullptr);
    FObject* port = desktop->getDrawPort();
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(port->isTypeOf("UScreen", true));
    port->release();

    auto* owned = new MessageWindow("owned", UWindow::kFloating);
    auto* owner = open("owner");
    // The window gets its owner first, so the desktop's later attempt to adopt it has to leave
    // that owner in place.
    owner->addChildWindow(owned);
    desktop->addChildWindow(owned);
    EXPECT_EQ(owned->getOwner(), owner) << "only a window without an owner becomes the desktop's child";
    auto* loose = new MessageWindow("loose", UWindow::kFloating);
    desktop->addChildWindow(loose);
    EXPECT_EQ(loose->getOwner(), desktop);
    // Both child windows were never opened, so they are taken from their owners by hand and then
    // released by the test.
    desktop->removeChildWindow(loose);
    owner->removeChildWindow(owned);
    owned->release();
    loose->release();
    owner->close();
}

namespace {

// A view that steers the focus inside it: forward always goes to its chosen view.
class SteeringView : public NamedView, public IFocusNavigation {
public:
    using NamedView::NamedView;
    // A successful query hands out a reference, hence the addRef. The cast matters because the
    // interface is a second base, whose address differs from that of the view.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IFocusNavigation::iid) {
            addRef();
            *obj = static_cast<IFocusNavigation*>(this);
            return kResultOk;
        }
        return NamedView::queryInterface(iid, obj);
    }
    // Calls through either base have to reach the one count kept by the view.
    uint32 addRef() override { return NamedView::addRef(); }
    uint32 release() override { return NamedView::release(); }
    // Null means no choice: the search then falls back to the order of the views, as it does here
    // for going backwards.
    UView* getNextFocusView(UView*, bool forward, bool, int32) override { return forward ? chosen : nullptr; }
    UView* chosen = nullptr;
};

} // namespace

TEST_F(Desktop, anAncestorThatSteersTheFocusIsAskedFirst) {
    MessageWindow* doc = open("doc");
    auto* steering = new SteeringView(u"steering", FRect(0, 0, 300, 100), false);
    auto* a = new NamedView(u"a", FRect(0, 0, 50, 20));
    auto* b = new NamedView(u"b", FRect(60, 0, 110, 20));
    auto* c = new NamedView(u"c", FRect(120, 0, 170, 20));
    steering->addSubView(a);
    steering->addSubView(b);
    steering->addSubView(c);
    doc->addSubView(steering);
    steering->chosen = c;
    desktop->focusView(a);
    // By order alone the next view after a would be b, so reaching c proves that the steering view
    // was asked first.
    EXPECT_TRUE(desktop->navigateFocus(true, false, 0, 0));
    EXPECT_EQ(desktop->getFocusView(), c) << "the steering view chose, skipping b";
    EXPECT_TRUE(desktop->navigateFocus(false, false, 0, 0));
    EXPECT_EQ(desktop->getFocusView(), b) << "no choice backwards: the order decides";

    // Remote-focus navigation (flags bit 1) skips the views kept out of it.
    steering->chosen = nullptr;
    // The focus stands on b at this point, so c would be next in order; with c left out, the walk
    // wraps to a.
    c->setExcludedFromRemoteFocus(true);
    EXPECT_TRUE(desktop->navigateFocus(true, false, 0, 1));
    EXPECT_EQ(desktop->getFocusView(), a) << "c is skipped and the order wraps";
    doc->close();
}

TEST_F(Desktop, whileAViewIsEditedTheWheelGoesToItAlone) {
    MessageWindow* doc = open("doc");
    auto* edit = new NamedView(u"edit", FRect(0, 0, 100, 20));
    auto* list = new NamedView(u"list", FRect(0, 30, 100, 130));
    edit->takesWheel = true;
    list->takesWheel = true;
    doc->addSubView(edit);
    doc->addSubView(list);
    // The point (10, 40) lies in list and outside edit, so list becomes the sticky target before
    // any edit begins.
    ASSERT_TRUE(desktop->routeWheel(0, 1, UPoint(10, 40), doc, 0));
    ASSERT_EQ(desktop->getWheelTarget(), list);
    desktop->setEditingView(edit);
    windowJournal.clear();
    // Same point as before: the edited view gets the notch although the pointer is over list.
    EXPECT_TRUE(desktop->routeWheel(0, 1, UPoint(10, 40), doc, 0));
    EXPECT_EQ(windowJournal, std::vector<std::string>{"edit wheel 1"});
    EXPECT_EQ(desktop->getWheelTarget(), nullptr) << "the sticky target is dropped";
    edit->takesWheel = false;
    // A refusal by the edited view ends the search, even though list lies under the pointer and
    // would take the notch.
    EXPECT_FALSE(desktop->routeWheel(0, 1, UPoint(10, 40), doc, 0)) << "nobody else is asked";
    // A null window ends the edit without naming the window it runs in.
    desktop->endEditing(nullptr);
    EXPECT_EQ(desktop->getEditingView(), nullptr);
    doc->close();
}

TEST_F(Desktop, aWindowThatTakesTheActivationEndsTheEditAndOneThatDoesNotLeavesIt) {
    struct Case {
        const char* name;
        int32 type;
        uint32 style;
        bool editing; // the edit still runs afterwards
    };
    // The type and the style are tried separately: a child window and a document window with
    // kNoActivate each leave the edit running.
    const Case cases[] = {
        {"a document window", UWindow::kDocument, 0, false},
        {"a child window", UWindow::kChild, 0, true},
        {"a no-activate window", UWindow::kDocument, UWindow::kNoActivate, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageWindow* doc = open("doc");
        auto* edit = new NamedView(u"edit", FRect(0, 0, 100, 20));
        doc->addSubView(edit);
        desktop->focusView(edit);
        desktop->setEditingView(edit);
        ASSERT_EQ(desktop->getFocusView(), edit);
        MessageWindow* other = open("other", c.type, c.style);
        // Editing and focus go together: when the new window takes the activation, the desktop
        // drops both and doc loses its own remembered focus view.
        EXPECT_EQ(desktop->getEditingView() == edit, c.editing);
        EXPECT_EQ(desktop->getFocusView() == edit, c.editing);
        EXPECT_EQ(doc->getFocusView() == edit, c.editing) << "the window forgets it as well";
        other->close();
        doc->close();
        // Where the edit survived the second window, closing the window it runs in has to end it.
        EXPECT_EQ(desktop->getEditingView(), nullptr) << "the edit's window went";
    }
}

TEST_F(Desktop, endingAnEditOrTheActivationTouchesOnlyTheEditedWindow) {
    MessageWindow* doc = open("doc");
    MessageWindow* other = open("other");
    auto* group = new UView(URect(FRect(0, 0, 300, 100)), u"group");
    auto* edit = new NamedView(u"edit", FRect(0, 0, 100, 20));
    // The group has to accept the focus, or it could not become the remembered view that
    // restoreFocus() returns to below.
    group->setFocusable(true);
    group->addSubView(edit);
    doc->addSubView(group);
    desktop->focusView(edit);
    desktop->setEditingView(edit);

    // An edit ends only for the window that contains the edited view, so naming other here changes
    // nothing.
    desktop->endEditing(other);
    EXPECT_EQ(desktop->getEditingView(), edit) << "another window's end leaves the edit";
    desktop->endEditing(doc);
    EXPECT_EQ(desktop->getEditingView(), nullptr);
    EXPECT_EQ(desktop->getFocusView(), nullptr);

    // The focus returns to a remembered ancestor of the focus view.
    desktop->focusView(group);
    desktop->focusView(edit);
    // Moving the focus from group to edit remembers group. As group contains edit, restoreFocus()
    // moves there instead of dropping the focus.
    ASSERT_EQ(desktop->getLastFocusView(), group);
    desktop->restoreFocus();
    EXPECT_EQ(desktop->getFocusView(), group);
    EXPECT_EQ(doc->getFocusView(), group);

    // Losing the application's activation ends an edit without forgetting the remembered view,
    // and takes the focus from any other view together with the remembered one.
    desktop->focusView(edit);
    desktop->setEditingView(edit);
    desktop->activate(false);
    EXPECT_EQ(desktop->getEditingView(), nullptr);
    EXPECT_EQ(desktop->getFocusView(), nullptr);
    // The edited view stays remembered after the edit ends this way; the plain focus on group,
    // taken away below, leaves nothing remembered.
    EXPECT_EQ(desktop->getLastFocusView(), edit);
    desktop->focusView(group);
    desktop->activate(false);
    EXPECT_EQ(desktop->getFocusView(), nullptr);
    EXPECT_EQ(desktop->getLastFocusView(), nullptr);
    other->close();
    doc->close();
}
