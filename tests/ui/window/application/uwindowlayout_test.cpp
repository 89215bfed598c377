/*
 * Checks how window layouts are captured, restored and stored. In the fixture tests, factories
 * that go by window labels recognise open windows for a capture and make them anew from the states
 * of a restore, while a shared journal records the order in which windows are opened, brought
 * forward and destroyed. Most restores start from layouts put together by hand, which lets a test
 * choose states and z-order freely. The form tests do without the fixture: they pass byte strings
 * and attribute trees to the readers, often with one number patched or the end cut off, and
 * compare what was read.
 */
#include "sequencer/ui/window/application/uwindowlayout.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/frootarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/window/application/uwindowfactory.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "tests/support/text.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/support/ui/windowlayoutbytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A journal window that also notes when it is brought to the front.
class LayoutStackedWindow : public JournalWindow {
public:
    using JournalWindow::JournalWindow;
    // Writes the line before calling the base class, so the journal gives the order in which the
    // restore asked for windows to be raised.
    void bringToFront() override {
        windowJournal.push_back(label + " front");
        JournalWindow::bringToFront();
    }
};

// A panel is no JournalWindow, so it carries its own label and writes its own "front" line. This
// lets a test compare the raising of panels and ordinary windows in one journal.
class LayoutStackedPanel : public UPanel {
public:
    explicit LayoutStackedPanel(const char* label)
        : UPanel(URect(FRect(10, 10, 110, 110)), 0, u"panel"), label(label) {}
    void bringToFront() override {
        windowJournal.push_back(label + " front");
        UPanel::bringToFront();
    }
    std::string label;
};

// Knows the windows whose label starts with its ID. Each state names the label of the window
// it opens ("label"); a state without one opens nothing. Windows it opens are floating and
// sizable; their position and size come from the state.
class LayoutLabelFactory : public UWindowFactory {
public:
    LayoutLabelFactory(const char* id, bool disposable, bool panels = false)
        : id(id), disposable(disposable), panels(panels) {}
    const char8* getFactoryID() override { return id.c_str(); }
    // Matches by prefix: the ID "tool" takes "tool A" and "tool stale" but not "other". A window
    // of a class labelOf does not know has an empty label and matches no ID that has characters.
    bool isFactoryOf(UWindow* window) override { return labelOf(window).rfind(id, 0) == 0; }
    bool isDisposable(UWindow*, FObject*) override { return disposable; }
    // Keeps the label and the sizable choice in members before calling the base class, because
    // createWindow receives the context but not the state. The journal line is written before the
    // window exists, and a state without a label leaves no line at all.
    UWindow* openWindow(FAttributes& state, FObject* context) override {
        String label;
        if (!state.getString("label", label)) return nullptr;
        // The list cursor shows whether the tree was rewound before this restore.
        String first;
        // Takes one entry and moves the cursor on. With the notes "first" and "second", a tree
        // that was not rewound would give "second" the next time; a state without notes leaves the
        // string empty and the line ends after the label.
        state.getNextFromStringList("notes", first);
        windowJournal.push_back("open " + text8(label) + (first.isEmpty() ? "" : " " + text8(first)));
        pendingLabel = text8(label);
        int64 fixed = 0;
        // A missing "fixed" key or a 0 makes the window sizable; 1 takes the sizable style away.
        pendingSizable = !state.getInt("fixed", fixed) || fixed == 0;
        return UWindowFactory::openWindow(state, context);
    }
    // Uses what openWindow stored just before, so it gives the right window only when reached
    // through openWindow.
    UWindow* createWindow(FObject*) override {
        UWindow* window = nullptr;
        if (panels)
            window = new LayoutStackedPanel(pendingLabel.c_str());
        else
            window = new LayoutStackedWindow(pendingLabel.c_str(), UWindow::kFloating, FRect(0, 0, 200, 100),
                                             (pendingSizable ? uint32(UWindow::kSizable) : 0u) |
                                                 UWindow::kMinimizeBox | UWindow::kMaximizeBox);
        return window;
    }
    // Adds the label that openWindow looks for. Without it a captured state would open nothing
    // when restored.
    bool storeWindowState(UWindow* window, FAttributes& state, FObject* context) override {
        state.setString8("label", labelOf(window).c_str());
        return UWindowFactory::storeWindowState(window, state, context);
    }
    // The panel needs a cast of its own because it does not derive from JournalWindow. Being
    // static, the function also serves the fixture for windows that no factory made.
    static std::string labelOf(UWindow* window) {
        if (auto* journal = dynamic_cast<JournalWindow*>(window)) return journal->label;
        if (auto* panel = dynamic_cast<LayoutStackedPanel*>(window)) return panel->label;
        return "";
    }

    std::string id;
    bool disposable;
    bool panels;
    std::string pendingLabel;
    bool pendingSizable = true;
};

class WindowLayoutTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The desktop takes the monitors over in updateScreenRect, so the two calls belong
        // together in this order. Tests that change the screen repeat both.
        platform.setMonitors({FRect(0, 0, 1920, 1080)});
        desktop->updateScreenRect();
    }
    // Drops two references for each factory: the registry's through unregisterFactory, then the
    // one from addFactory's new. The pointer must not be used between the release and the end of
    // the loop body.
    void TearDown() override {
        for (UWindowFactory* factory : factories) {
            manager().unregisterFactory(factory);
            factory->release();
        }
        WindowTest::TearDown();
    }
    UWindowManager& manager() { return *UWindowManager::instance(); }
    // Contains no registration call because constructing a factory already enters it in the
    // manager, as the first test shows. The list is there for TearDown, so a test must not release
    // a factory made here.
    LayoutLabelFactory* addFactory(const char* id, bool disposable, bool panels = false) {
        auto* factory = new LayoutLabelFactory(id, disposable, panels);
        factories.push_back(factory);
        return factory;
    }
    // Uses EXPECT because a fatal gtest assertion cannot stand in a function that returns a value.
    // A restore may destroy the window, after which the returned pointer must not be used; tests
    // then look the window up by its label.
    LayoutStackedWindow* open(const char* label, int32 type = UWindow::kFloating,
                              const FRect& frame = FRect(0, 0, 200, 100), uint32 style = UWindow::kSizable) {
        auto* window = new LayoutStackedWindow(label, type, frame, style);
        EXPECT_TRUE(window->open());
        return window;
    }
    // The labels of the desktop's windows, front-most first.
    std::vector<std::string> desktopLabels() {
        std::vector<std::string> labels;
        for (int32 i = 0; i < desktop->getWindowCount(); ++i)
            labels.push_back(LayoutLabelFactory::labelOf(desktop->getWindowAt(i)));
        return labels;
    }
    // Finds the word anywhere in a line and keeps the journal's order. Labels should therefore not
    // contain the words searched for, such as "open", "front" or "destroyed".
    std::vector<std::string> journalWith(const std::string& word) {
        std::vector<std::string> lines;
        for (const std::string& line : windowJournal)
            if (line.find(word) != std::string::npos) lines.push_back(line);
        return lines;
    }
    // Searches from the front, so of several windows with one label the front-most is returned,
    // and null when there is none.
    UWindow* windowLabelled(const std::string& label) {
        for (int32 i = 0; i < desktop->getWindowCount(); ++i)
            if (LayoutLabelFactory::labelOf(desktop->getWindowAt(i)) == label) return desktop->getWindowAt(i);
        return nullptr;
    }

    std::vector<UWindowFactory*> factories;
};

// Turns a point into a pair, which gtest can compare and print, so a failed check shows both
// coordinates.
std::pair<int32, int32> layoutXY(const UPoint& point) {
    return {point.x, point.y};
}

// A null label leaves the key out, which makes LayoutLabelFactory open nothing for the state. The
// size is fixed at 200 x 100, the size the scaling test calculates with. Callers pass the result
// to addState and do not release it.
UWindowState* labelledLayoutState(const char* factoryID, const char* label, int32 x, int32 y,
                                  bool minimized = false) {
    UWindowState* state = windowlayoutbytes::windowState(factoryID, x, y, 200, 100, minimized);
    if (label) state->getState()->setString8("label", label);
    return state;
}

TEST_F(WindowLayoutTest, factoriesAreHeldByTheManagerUntilUnregistered) {
    // Made without addFactory because the test gives up the references itself; TearDown would
    // release the factory a second time.
    auto* factory = new LayoutLabelFactory("tool", true);
    EXPECT_EQ(manager().countFactories(), 1);
    // One reference comes from new and one from the registry, which took the factory in during
    // construction.
    EXPECT_EQ(factory->getRefCount(), 2u) << "the registry holds a reference";
    EXPECT_EQ(manager().findFactory("tool"), factory);
    EXPECT_EQ(manager().findFactory("Tool"), nullptr) << "IDs are compared case-sensitively";
    EXPECT_EQ(manager().findFactory(nullptr), nullptr);
    EXPECT_EQ(manager().findFactoryFor(open("tool A")), factory);
    EXPECT_EQ(manager().findFactoryFor(open("other")), nullptr);
    factory->release();
    EXPECT_EQ(manager().countFactories(), 1) << "the registry's reference keeps it";
    // This drops the last reference, so the factory must not be touched afterwards.
    manager().unregisterFactory(factory);
    EXPECT_EQ(manager().countFactories(), 0);
}

TEST_F(WindowLayoutTest, withoutFactoriesACaptureHoldsNothingAndItsRestoreChangesNothing) {
    open("tool A");
    open("doc", UWindow::kDocument);
    UWindowLayout layout;
    EXPECT_FALSE(layout.restore(nullptr)) << "a layout without a capture is not restored";
    EXPECT_TRUE(layout.capture(nullptr));
    EXPECT_TRUE(layout.isCaptured());
    EXPECT_EQ(layout.countStates(), 0);
    EXPECT_TRUE(layout.getZOrder().empty());
    EXPECT_EQ(layout.getScreenWidth(), 0) << "outside a busy operation no screen size is recorded";
    // Discards the lines from opening the windows, so that a "destroyed" line found below could
    // come only from the restore.
    windowJournal.clear();
    EXPECT_TRUE(layout.restore(nullptr));
    EXPECT_TRUE(journalWith("destroyed").empty());
    EXPECT_EQ(desktop->getWindowCount(), 2);
}

TEST_F(WindowLayoutTest, aCaptureStoresFloatingWindowsFirstAndOwnersBeforeTheirWindows) {
    addFactory("tool", true);
    // The second argument makes windows of "doc" not disposable, yet the document window is
    // expected among the stored states. "other" belongs to no factory and is left out.
    addFactory("doc", false);
    // Desktop order, front-most first: tool B, doc, tool A, other.
    open("other");
    LayoutStackedWindow* toolA = open("tool A");
    LayoutStackedWindow* document = open("doc", UWindow::kDocument);
    // Opened last and therefore front-most; the child relation below is what moves it behind its
    // owner in the stored order.
    LayoutStackedWindow* toolB = open("tool B");
    // tool B belongs to the document window, which comes later among the candidates.
    document->addChildWindow(toolB);
    ASSERT_EQ(desktopLabels(), (std::vector<std::string>{"tool B", "doc", "tool A", "other"}));
    (void)toolA;

    UWindowLayout layout;
    layout.capture(nullptr);
    // The candidates are found as tool B, tool A, doc. The owner rule holds tool B back until doc
    // is stored, which gives tool A = 0, doc = 1, tool B = 2. Walking the candidates in the order
    // found then yields the z-order 2, 0, 1.
    std::vector<std::string> stored;
    for (int32 i = 0; i < layout.countStates(); ++i)
        stored.push_back(text8(layout.getState(i)->getState()->getString("label")));
    EXPECT_EQ(stored, (std::vector<std::string>{"tool A", "doc", "tool B"}));
    // The z-order walks the candidates as they were found (floating, then document windows).
    EXPECT_EQ(layout.getZOrder(), (std::vector<int32>{2, 0, 1}));
    EXPECT_EQ(layout.getState(1)->getFactoryID(), "doc");
}

TEST_F(WindowLayoutTest, aRestoreOpensTheStatesClosesDisposableWindowsAndRestacksTwiceAlike) {
    addFactory("tool", true);
    addFactory("doc", false);
    open("tool stale");
    open("doc kept", UWindow::kDocument);
    open("stranger");
    UWindowLayout layout;
    // A layout filled by hand does not count as captured, and restore refuses one without this
    // flag.
    layout.setFlag(UWindowLayout::kCaptured, true);
    layout.addState(labelledLayoutState("tool", "tool A", 10, 20));
    layout.addState(labelledLayoutState("tool", "tool B", 30, 40));
    // No factory with this ID is registered. The state is passed over and the restore still
    // succeeds.
    layout.addState(labelledLayoutState("unknown", "nobody", 0, 0));
    // Entries are state indices with the front-most first. With 1, 0 the window of state 0, "tool
    // A", is raised first and "tool B" last, so "tool B" ends on top.
    layout.addZOrder(1);
    layout.addZOrder(0);

    windowJournal.clear();
    ASSERT_TRUE(layout.restore(nullptr));
    EXPECT_EQ(journalWith("destroyed"), std::vector<std::string>{"tool stale destroyed"})
        << "only a disposable window the layout does not hold closes";
    // The first z-order entry ends in front.
    EXPECT_EQ(journalWith("front"), (std::vector<std::string>{"tool A front", "tool B front"}));
    UPoint position;
    windowLabelled("tool B")->getPosition(position);
    EXPECT_EQ(layoutXY(position), layoutXY(UPoint(30, 40)));
    // The flag marks a running restore and has to be off again afterwards; left on, it would make
    // the next restore fail, as the end of this test shows.
    EXPECT_FALSE(desktop->hasDesktopFlag(UDesktop::kRestoringLayout));

    // A second restore: the open tool windows are disposable and not the ones the states open,
    // so they give way to new ones; the same set stays open.
    const std::vector<std::string> before = desktopLabels();
    windowJournal.clear();
    ASSERT_TRUE(layout.restore(nullptr));
    EXPECT_EQ(journalWith("destroyed"), (std::vector<std::string>{"tool B destroyed", "tool A destroyed"}))
        << "in the desktop's order";
    // The windows are new objects, so the test compares how many there are and which labels they
    // have, not pointers or order.
    std::vector<std::string> after = desktopLabels();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(std::count(after.begin(), after.end(), "doc kept"), 1)
        << "a window that is not disposable stays";
    EXPECT_EQ(std::count(after.begin(), after.end(), "tool A"), 1);

    desktop->setDesktopFlag(UDesktop::kRestoringLayout, true);
    EXPECT_FALSE(layout.restore(nullptr)) << "no restore inside another";
    desktop->setDesktopFlag(UDesktop::kRestoringLayout, false);
}

// A z-order entry is an index into the states, not into the windows that were opened. State 0
// opens nothing here, so the two countings differ: entry 1 means "tool B" as a state, but would be
// "tool C" among the opened windows.
TEST_F(WindowLayoutTest, theZOrderFindsTheWindowOfItsOwnStateWhenAnEarlierStateOpenedNone) {
    addFactory("tool", true);
    struct Case {
        const char* behaviour;
        std::vector<int32> zOrder;
        std::vector<std::string> fronts; // in call order: the last one ends front-most
    };
    // Take 1, 2, 0. The entries are applied from the last to the first: 0 has no window, 2 raises
    // "tool C", 1 raises "tool B". A window the order does not name, such as "tool B" with 0, 2,
    // is not raised at all. An empty order behaves like 0, 1, 2.
    const std::vector<Case> cases = {
        // States: 0 opens nothing, 1 "tool B", 2 "tool C".
        {"B first, then C", {1, 2, 0}, {"tool C front", "tool B front"}},
        {"C first, then B", {2, 1, 0}, {"tool B front", "tool C front"}},
        {"an entry of the state without a window gives nothing", {0, 2}, {"tool C front"}},
        {"entries outside the states give nothing", {7, -1, 1}, {"tool B front"}},
        {"no z-order: creation order", {}, {"tool C front", "tool B front"}},
    };
    // Windows of the previous case are still open at the start of the next. Their factory calls
    // them disposable, so the restore closes them and no case needs cleaning up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        UWindowLayout layout;
        layout.setFlag(UWindowLayout::kCaptured, true);
        layout.addState(labelledLayoutState("tool", nullptr, 0, 0));
        layout.addState(labelledLayoutState("tool", "tool B", 10, 10));
        layout.addState(labelledLayoutState("tool", "tool C", 20, 20));
        for (int32 entry : c.zOrder) layout.addZOrder(entry);
        windowJournal.clear();
        ASSERT_TRUE(layout.restore(nullptr));
        EXPECT_EQ(journalWith("front"), c.fronts);
    }
}

TEST_F(WindowLayoutTest, panelsEndAboveTheOtherWindowsAndMinimisedWindowsStayBehind) {
    addFactory("tool", true);
    // The third argument makes this factory create panels instead of ordinary windows.
    addFactory("panel", true, true);
    UWindowLayout layout;
    layout.setFlag(UWindowLayout::kCaptured, true);
    layout.addState(labelledLayoutState("panel", "panel P", 10, 10));
    layout.addState(labelledLayoutState("tool", "tool A", 20, 20));
    layout.addState(labelledLayoutState("tool", "tool M", 30, 30, true));
    layout.addState(labelledLayoutState("panel", "panel Q", 40, 40));
    // The order is panel P, tool A, tool M, panel Q. Ordinary windows are raised first, from the
    // back: tool M is minimised and skipped, then tool A. The panels follow as Q, then P, so P
    // ends on top although tool A stands before Q in the order.
    for (int32 entry : {0, 1, 2, 3}) layout.addZOrder(entry);
    windowJournal.clear();
    ASSERT_TRUE(layout.restore(nullptr));
    // In each group the first entry of the order is brought forward last.
    EXPECT_EQ(journalWith("front"),
              (std::vector<std::string>{"tool A front", "panel Q front", "panel P front"}));
    UWindow* minimised = windowLabelled("tool M");
    ASSERT_NE(minimised, nullptr) << "a minimised window is reopened";
    EXPECT_TRUE(minimised->isMinimized());
}

TEST_F(WindowLayoutTest, withAFrameWindowMaximisingWaitsForTheEndAndTheFirstInTheOrderWins) {
    addFactory("tool", true);
    addFactory("doc", false);
    // The flag switches the desktop to the behaviour with a frame window. It is set by hand here
    // and taken back at the end of the test.
    desktop->setDesktopFlag(UDesktop::kFrameWindowExists, true);
    LayoutStackedWindow* kept =
        open("doc kept", UWindow::kDocument, FRect(0, 0, 300, 200), UWindow::kMaximizeBox);
    // The window is maximised before the restore and checked to be so; otherwise finding it not
    // maximised afterwards would prove nothing.
    kept->setMaximized(true);
    ASSERT_TRUE(kept->isMaximized());
    UWindowLayout layout;
    layout.setFlag(UWindowLayout::kCaptured, true);
    // Both states ask to be maximised, but one window can win. The z-order below starts with 1, so
    // that is "tool B", although "tool A" comes first among the states.
    for (const char* label : {"tool A", "tool B"}) {
        UWindowState* state = labelledLayoutState("tool", label, 10, 10);
        state->getState()->setInt("Maximized", 1);
        layout.addState(state);
    }
    layout.addZOrder(1);
    layout.addZOrder(0);
    ASSERT_TRUE(layout.restore(nullptr));
    EXPECT_FALSE(kept->isMaximized()) << "a restore takes the maximised windows back first";
    UWindow* a = windowLabelled("tool A");
    UWindow* b = windowLabelled("tool B");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(b->isMaximized()) << "the first entry of the order";
    EXPECT_FALSE(a->isMaximized());
    EXPECT_FALSE(a->getStateFlags() & UWindow::kLayoutMaximized) << "the pending flag is cleared";
    EXPECT_FALSE(b->getStateFlags() & UWindow::kLayoutMaximized);
    desktop->setDesktopFlag(UDesktop::kFrameWindowExists, false);
}

TEST_F(WindowLayoutTest, aSmallerScreenScalesPositionsAndSizesALargerOneNever) {
    addFactory("tool", true);
    // One stored size, the screen it is restored on, and the expected position and size of the
    // sizable window "tool S". The other two windows are checked against the same case further
    // down.
    struct Case {
        const char* behaviour;
        int32 storedWidth, storedHeight;
        FRect screen;
        UPoint position, size;
    };
    // Stored at (1000, 500) with 200 x 100.
    const std::vector<Case> cases = {
        {"2560 x 1440 on 1920 x 1080: 0.75", 2560, 1440, FRect(0, 0, 1920, 1080), UPoint(750, 375),
         UPoint(150, 75)},
        {"on 3840 x 2160: as stored", 2560, 1440, FRect(0, 0, 3840, 2160), UPoint(1000, 500),
         UPoint(200, 100)},
        {"1920 x 1200 on 1920 x 1080: y 0.9", 1920, 1200, FRect(0, 0, 1920, 1080), UPoint(1000, 450),
         UPoint(200, 90)},
        {"no stored size: as stored", 0, 0, FRect(0, 0, 1280, 1024), UPoint(1000, 500), UPoint(200, 100)},
        {"truncated toward zero", 3000, 3000, FRect(0, 0, 2000, 2000), UPoint(666, 333), UPoint(133, 66)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        platform.setMonitors({c.screen});
        desktop->updateScreenRect();
        UWindowLayout layout;
        layout.setFlag(UWindowLayout::kCaptured, true);
        layout.setScreenSize(c.storedWidth, c.storedHeight);
        // Three windows share one frame and differ in one respect: S is sizable, M is minimised
        // and F has a fixed size. Differing results thus come from that property alone.
        layout.addState(labelledLayoutState("tool", "tool S", 1000, 500));
        layout.addState(labelledLayoutState("tool", "tool M", 1000, 500, true));
        UWindowState* fixed = labelledLayoutState("tool", "tool F", 1000, 500);
        // LayoutLabelFactory reads this key and creates the window without the sizable style.
        fixed->getState()->setInt("fixed", 1);
        layout.addState(fixed);
        // The windows of the previous case are closed by this restore, so the lookups by label
        // below find the new ones.
        ASSERT_TRUE(layout.restore(nullptr));
        UPoint position, size;
        windowLabelled("tool S")->getPosition(position);
        windowLabelled("tool S")->getSize(size);
        EXPECT_EQ(layoutXY(position), layoutXY(c.position));
        EXPECT_EQ(layoutXY(size), layoutXY(c.size));
        windowLabelled("tool M")->getPosition(position);
        EXPECT_EQ(layoutXY(position), layoutXY(UPoint(1000, 500)))
            << "a minimised window is not moved by the scaling";
        windowLabelled("tool F")->getPosition(position);
        windowLabelled("tool F")->getSize(size);
        EXPECT_EQ(layoutXY(position), layoutXY(c.position)) << "a window of fixed size is moved";
        EXPECT_EQ(layoutXY(size), layoutXY(UPoint(200, 100))) << "but keeps its size";
    }
}

TEST_F(WindowLayoutTest, aStateTreeIsRewoundBeforeEachRestore) {
    addFactory("tool", true);
    UWindowLayout layout;
    layout.setFlag(UWindowLayout::kCaptured, true);
    UWindowState* state = labelledLayoutState("tool", "tool A", 0, 0);
    state->getState()->addToStringList("notes", "first");
    state->getState()->addToStringList("notes", "second");
    layout.addState(state);
    // Restoring twice is the point: opening the window takes one note from the list, so the first
    // restore leaves the cursor behind "first". If the layout did not rewind the tree, the second
    // round would journal "open tool A second".
    for (int i = 0; i < 2; ++i) {
        windowJournal.clear();
        ASSERT_TRUE(layout.restore(nullptr));
        EXPECT_EQ(journalWith("open"), std::vector<std::string>{"open tool A first"}) << i;
    }
}

TEST_F(WindowLayoutTest, theDocumentLayoutGoesAroundTheExistingMainWindow) {
    // Not disposable, so the restore cannot close the main window and has to give it its state
    // instead.
    addFactory("main", false);
    addFactory("tool", true);
    LayoutStackedWindow* mainWindow = open("main", UWindow::kDocument, FRect(0, 0, 800, 600));
    open("tool A");
    ASSERT_FALSE(manager().isRestoring());

    platform.setMonitors({FRect(0, 0, 2560, 1440)});
    desktop->updateScreenRect();
    // Unlike the plain capture in the earlier test, this one records the screen size. The caller
    // owns the returned layout, which is released at the end of the test.
    UWindowLayout* layout = manager().createDocumentLayout(nullptr);
    EXPECT_EQ(layout->getScreenWidth(), 2560) << "the document layout records the screen";
    EXPECT_EQ(layout->getScreenHeight(), 1440);
    EXPECT_EQ(layout->getID(), -1);
    EXPECT_FALSE(manager().isRestoring()) << "the busy flag is set only for the capture";
    ASSERT_EQ(layout->countStates(), 2);

    // The main window moves; the tool window goes. Restoring brings both back: the main window
    // is given its state, not opened again.
    mainWindow->setPosition(UPoint(300, 300));
    windowLabelled("tool A")->close();
    platform.setMonitors({FRect(0, 0, 1920, 1080)});
    desktop->updateScreenRect();
    windowJournal.clear();
    // The caller sets the busy flag before the restore, and restoreDocumentLayout clears it
    // whether or not it succeeds.
    manager().setRestoring();
    EXPECT_TRUE(manager().restoreDocumentLayout(mainWindow, nullptr, layout));
    EXPECT_FALSE(manager().isRestoring());
    // The line for "main" is missing because its factory was not asked to open a window; the
    // existing object received the state.
    EXPECT_EQ(journalWith("open"), std::vector<std::string>{"open tool A"});
    ASSERT_NE(windowLabelled("tool A"), nullptr);
    UPoint position;
    // The stored position is (0, 0), which stays (0, 0) at any scale, so the smaller screen does
    // not alter the expected value.
    mainWindow->getPosition(position);
    EXPECT_EQ(layoutXY(position), layoutXY(UPoint(0, 0))) << "the main window's own state, scaled";

    // Anything but a layout: the main window is shown and brought to the front.
    windowJournal.clear();
    // Any object may be passed as the layout. One of another class is refused with false, but the
    // main window still has to come to the front so that the user is not left without it.
    FAttributes notALayout;
    manager().setRestoring();
    EXPECT_FALSE(manager().restoreDocumentLayout(mainWindow, nullptr, &notALayout));
    EXPECT_FALSE(manager().isRestoring());
    EXPECT_EQ(journalWith("front"), std::vector<std::string>{"main front"});
    // A layout without the main window's state: the same.
    UWindowLayout other;
    // Captured but without states: the flag alone is not enough, the main window's own state has
    // to be among them.
    other.setFlag(UWindowLayout::kCaptured, true);
    windowJournal.clear();
    EXPECT_FALSE(manager().restoreDocumentLayout(mainWindow, nullptr, &other));
    EXPECT_EQ(journalWith("front"), std::vector<std::string>{"main front"});
    layout->release();
}

TEST(WindowState, theFrameComesFromPositionAndSize) {
    struct Case {
        const char* behaviour;
        bool position, size, minimized;
        bool answer;
        FRect frame;
    };
    // The frame is the position plus the size: (40, 30) with 200 x 100 gives the corners (40, 30)
    // and (240, 130). Without a size 10 by 10 is used, giving (50, 40). Without a position, or
    // when minimised, there is no frame.
    const std::vector<Case> cases = {
        {"position and size", true, true, false, true, FRect(40, 30, 240, 130)},
        {"no size: 10 by 10", true, false, false, true, FRect(40, 30, 50, 40)},
        {"no position", false, true, false, false, FRect()},
        {"minimised", true, true, true, false, FRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // The tree goes to the state built below, and the test does not release it.
        auto* tree = new FAttributes;
        if (c.position) tree->setObject("Position", new UPoint(40, 30), true);
        if (c.size) tree->setObject("Size", new UPoint(200, 100), true);
        if (c.minimized) tree->setInt("Minimized", 1);
        UWindowState state("tool", tree);
        FRect frame;
        std::string name;
        EXPECT_EQ(state.getFrame(frame, name), c.answer);
        // The name is filled in even when there is no frame, so a caller can use it after a false
        // result.
        EXPECT_EQ(name, "tool");
        if (c.answer) {
            EXPECT_EQ(frame, c.frame);
        }
    }
    UWindowState empty;
    FRect frame;
    // Starts with some text, so that the empty name expected below must have been written by
    // getFrame.
    std::string name = "x";
    EXPECT_FALSE(empty.getFrame(frame, name));
    EXPECT_EQ(name, "") << "a state made by class name has an empty factory ID";
    EXPECT_FALSE(empty.restoreInto(nullptr));
}

// The bytes with the int32 at `at` replaced, in the archive's byte order.
std::string layoutWithInt32(std::string bytes, size_t at, int32 value) {
    // Writing through the same stream class yields the archive's byte order without spelling it
    // out. Exactly four bytes are exchanged, so later offsets stay valid, and because the string
    // was passed by value the caller's bytes are unchanged.
    FMemoryStream field;
    field.writeInt32(value);
    bytes.replace(at, 4, static_cast<const char*>(field.getData()), 4);
    return bytes;
}

// What a read layout holds.
struct LayoutRead {
    // The result of load. When it is false, the tests compare the number of states but not the
    // remaining fields.
    bool ok;
    int32 states;
    std::vector<int32> zOrder;
    int16 flags;
    int32 width, height;
    bool trees;        // the states carry attribute trees
    int64 legacyBytes; // the first state's legacy block, -1 without one
};

LayoutRead readLayoutBinary(const std::string& bytes) {
    FMemoryStream stream;
    stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    UWindowLayout layout;
    // Sets a size that no case expects. A version without a stored screen size has to reset it to
    // 0; if load left the fields alone, the 9 would show up.
    layout.setScreenSize(9, 9);
    // The values in braces are evaluated from left to right, so load has run before the getters
    // read the layout. Moving ok behind the other members would record the layout before it was
    // loaded.
    LayoutRead read{layout.load(reader),
                    layout.countStates(),
                    layout.getZOrder(),
                    layout.getFlags(),
                    layout.getScreenWidth(),
                    layout.getScreenHeight(),
                    false,
                    -1};
    // Null when no state was read; the defaults false and -1 then remain.
    if (UWindowState* first = layout.getState(0)) {
        read.trees = first->getState() != nullptr;
        if (first->getLegacyData()) read.legacyBytes = first->getLegacyData()->getSize();
    }
    return read;
}

// The cases go down from the newest version, and each shows what a file of that age lacks. Below 5
// the screen size is 0, below 4 the states hold legacy blocks instead of trees, version 1 has no
// flags and counts as captured, and version 0 also has no z-order.
TEST(WindowLayoutForm, everyBinaryVersionReadsWithItsFieldsAndBounds) {
    UWindowLayout layout;
    windowlayoutbytes::fillTwoToolWindows(layout);
    layout.setFlag(UWindowLayout::kLocked, true);
    const int16 flags = layout.getFlags(); // captured and locked
    EXPECT_EQ(flags, int16(0x000A)) << "files store captured as 0x2 and locked as 0x8";
    using windowlayoutbytes::olderBinary;
    struct Case {
        const char* behaviour;
        std::string bytes;
        LayoutRead expected;
    };
    // The version is the first int32 of the data, so offset 0 patches it. In the cut case the
    // fields after the states take 22 bytes: 4 for the z-order count, 8 for its two entries, 2 for
    // the flags and 8 for the screen size. Ten bytes more reach into the second state, which
    // leaves one complete state.
    const std::vector<Case> cases = {
        {"version 5", windowlayoutbytes::binary(layout), {true, 2, {1, 0}, flags, 2560, 1440, true, -1}},
        {"above 5 reads as 5",
         layoutWithInt32(windowlayoutbytes::binary(layout), 0, 9),
         {true, 2, {1, 0}, flags, 2560, 1440, true, -1}},
        {"version 4: no screen size", olderBinary(4, layout), {true, 2, {1, 0}, flags, 0, 0, true, -1}},
        {"version 3: the data word, then the flags",
         olderBinary(3, layout),
         {true, 2, {1, 0}, flags, 0, 0, false, 16}},
        {"version 2: the flags", olderBinary(2, layout), {true, 2, {1, 0}, flags, 0, 0, false, 16}},
        {"version 1: captured",
         olderBinary(1, layout),
         {true, 2, {1, 0}, UWindowLayout::kCaptured, 0, 0, false, 16}},
        {"version 0: no z-order, not captured", olderBinary(0, layout), {true, 2, {}, 0, 0, 0, false, 16}},
        {"a legacy block of 1048575 bytes",
         olderBinary(0, layout, UWindowLayout::kMaxLegacyStateBytes),
         {true, 2, {}, 0, 0, 0, false, UWindowLayout::kMaxLegacyStateBytes}},
        {"a legacy block above 1048575 bytes",
         olderBinary(0, layout, 4, UWindowLayout::kMaxLegacyStateBytes + 1),
         {false, 0, {}, 0, 0, 0, false, 0}},
        {"a legacy block longer than the data",
         olderBinary(2, layout, 4, 400),
         {false, 1, {}, 0, 0, 0, false, 0}},
        {"a negative version",
         layoutWithInt32(windowlayoutbytes::binary(layout), 0, -5),
         {false, 0, {}, 0, 0, 0, false, -1}},
        // The z-order count and entries, the flags and the screen size follow the states.
        {"cut inside the second state",
         windowlayoutbytes::binary(layout).substr(0, windowlayoutbytes::binary(layout).size() - 22 - 10),
         {false, 1, {}, 0, 0, 0, true, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const LayoutRead read = readLayoutBinary(c.bytes);
        EXPECT_EQ(read.ok, c.expected.ok);
        EXPECT_EQ(read.states, c.expected.states) << "the states read so far are kept";
        // The fields that follow the states in an expected value are fillers when the read fails,
        // so they are not compared.
        if (!c.expected.ok) continue;
        EXPECT_EQ(read.zOrder, c.expected.zOrder);
        EXPECT_EQ(read.flags, c.expected.flags);
        EXPECT_EQ(read.width, c.expected.width);
        EXPECT_EQ(read.height, c.expected.height);
        EXPECT_EQ(read.trees, c.expected.trees);
        EXPECT_EQ(read.legacyBytes, c.expected.legacyBytes);
    }
}

TEST(WindowLayoutForm, countsBeyondTheBoundsFailTheRead) {
    UWindowLayout layout;
    windowlayoutbytes::fillTwoToolWindows(layout);
    // The state count follows the version and the name record.
    FMemoryStream header;
    // Rebuilds the start of the data to measure it. The length of the two fields is what counts,
    // and it gives the position of the state count in version 5 and version 2 alike.
    header.writeInt32(5);
    header.writeStringRecord(layout.getName());
    const size_t countAt = static_cast<size_t>(header.getSize());
    const std::string v5 = windowlayoutbytes::binary(layout);
    const std::string v2 = windowlayoutbytes::olderBinary(2, layout);
    auto withCount = layoutWithInt32;
    // Counts back from the end: 2 bytes of flags, 8 for the two entries, 8 for the screen size and
    // 4 for the count itself. This holds only while the layout has exactly two z-order entries.
    const size_t zOrderAt = v5.size() - 2 - 8 - 8 - 4; // before entries, flags and screen size
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"1001 states", withCount(v5, countAt, UWindowLayout::kMaxStates + 1)},
        {"a negative state count", withCount(v5, countAt, -1)},
        {"1001 legacy states", withCount(v2, countAt, UWindowLayout::kMaxStates + 1)},
        {"a z-order longer than the states", withCount(v5, zOrderAt, 3)},
        {"a negative z-order count", withCount(v5, zOrderAt, -2)},
    };
    // Writes the 2 that is already there. If zOrderAt pointed anywhere else, this would damage the
    // data, and the failures below could have the wrong cause.
    EXPECT_TRUE(readLayoutBinary(withCount(v5, zOrderAt, 2)).ok) << "the unchanged count reads";
    for (const auto& [behaviour, bytes] : cases) {
        SCOPED_TRACE(behaviour);
        EXPECT_FALSE(readLayoutBinary(bytes).ok);
    }

    // Files keep their counts within these numbers: a count at the bound is taken and reading
    // goes on until the data ends (the states read are kept); one above is refused before any
    // state is read.
    struct Bound {
        const char* behaviour;
        std::string bytes;
        bool refused;
    };
    // The bounds are written as plain numbers, not as the class's constants, so that changing a
    // constant fails here instead of quietly shifting the expectation with it.
    const std::vector<Bound> bounds = {
        {"1000 states", withCount(v5, countAt, 1000), false},
        {"1001 states", withCount(v5, countAt, 1001), true},
        {"1000 legacy states", withCount(v2, countAt, 1000), false},
        {"1001 legacy states", withCount(v2, countAt, 1001), true},
        {"a legacy block of 1048575 bytes", windowlayoutbytes::olderBinary(0, layout, 4, 1048575), false},
        {"a legacy block of 1048576 bytes", windowlayoutbytes::olderBinary(0, layout, 4, 1048576), true},
    };
    for (const Bound& bound : bounds) {
        SCOPED_TRACE(bound.behaviour);
        const LayoutRead read = readLayoutBinary(bound.bytes);
        EXPECT_FALSE(read.ok) << "the data ends early";
        // Neither kind can succeed, since the data holds two states or a block of 4 bytes. The
        // number of states tells them apart: refused counts leave 0, while an accepted count lets
        // at least one state be added before the data runs out.
        if (bound.refused) {
            EXPECT_EQ(read.states, 0);
        } else {
            EXPECT_GE(read.states, 1);
        }
    }
}

TEST(WindowLayoutForm, theAttributeFormKeepsItsStoredKeys) {
    // Settings files and the project's XML form hold these names.
    UWindowLayout layout;
    windowlayoutbytes::fillTwoToolWindows(layout);
    layout.setID(3);
    layout.setFlag(UWindowLayout::kLocked, true);
    FAttributes tree;
    layout.storeAttributes(tree);
    // Spelled out instead of using the class's key constants, so that changing the text of a
    // constant is noticed.
    for (const char8* key :
         {"Name", "Window States", "Z-Order", "ScreenWidth", "ScreenHeight", "Locked", "ID"})
        EXPECT_TRUE(tree.contains(key)) << key;
    // The list is read through a cursor, which has to stand at the start for the first entry to be
    // returned.
    tree.rewindList("Window States");
    FAttributes* first = tree.getNextFromSubList("Window States");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(text8(first->getString("Factory ID")), layout.getState(0)->getFactoryID());
    EXPECT_NE(first->getAttributes("State"), nullptr);
    // getNextFromSubList returned a reference of its own, which the test has to give back.
    first->release();

    // A tree written under those names reads.
    FAttributes stored;
    stored.setString("Name", String(u"Stored"));
    auto* state = new FAttributes;
    state->setString8("Factory ID", "ToolWindow");
    // Holds a position but no size, which is enough for a frame, so getFrame below succeeds.
    auto* frame = new FAttributes;
    frame->setObject("Position", new UPoint(5, 6), true);
    state->setObject("State", frame, true);
    stored.addToSubList("Window States", state);
    stored.addToIntList("Z-Order", 0);
    stored.setInt("ScreenWidth", 1600);
    stored.setInt("ScreenHeight", 900);
    stored.setInt("Locked", 1);
    stored.setInt("ID", 7);
    UWindowLayout read;
    read.restoreAttributes(stored);
    EXPECT_EQ(text8(read.getName()), "Stored");
    ASSERT_EQ(read.countStates(), 1);
    EXPECT_EQ(read.getState(0)->getFactoryID(), "ToolWindow");
    FRect rect;
    std::string name;
    EXPECT_TRUE(read.getState(0)->getFrame(rect, name));
    EXPECT_EQ(read.getZOrder(), std::vector<int32>{0});
    EXPECT_EQ(read.getScreenWidth(), 1600);
    EXPECT_EQ(read.getScreenHeight(), 900);
    EXPECT_TRUE(read.isLocked());
    EXPECT_EQ(read.getID(), 7);
}

TEST(WindowLayoutForm, theLegacyListSelectsOneLayout) {
    UWindowLayout first, second;
    windowlayoutbytes::fillTwoToolWindows(first);
    second.setName(String(u"Second"));
    // The two entries have different versions, 2 and 5. The reader therefore has to get past each
    // layout by its own format to reach the next one and the index behind them.
    const std::string a = windowlayoutbytes::olderBinary(2, first);
    const std::string b = windowlayoutbytes::binary(second);
    struct Case {
        const char* behaviour;
        std::string bytes;
        const char* name; // null: no layout
    };
    // The index stands at the end of the list. In the last case the 8 bytes in front and both
    // layouts are kept and the index is cut off, so no layout can be chosen although both would
    // read.
    const std::vector<Case> cases = {
        {"the second", windowlayoutbytes::legacyList({a, b}, 1), "Second"},
        {"the first", windowlayoutbytes::legacyList({a, b}, 0), "Two Tools"},
        {"an index outside", windowlayoutbytes::legacyList({a, b}, 2), nullptr},
        {"a negative index", windowlayoutbytes::legacyList({a, b}, -1), nullptr},
        {"the empty-list marker", std::string("\xff\xff\xff\xff", 4), nullptr},
        {"a layout that does not read", windowlayoutbytes::legacyList({a.substr(0, 20), b}, 0), nullptr},
        {"no index", windowlayoutbytes::legacyList({a, b}, 0).substr(0, 8 + a.size() + b.size()), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        FMemoryStream stream;
        stream.writeRaw(c.bytes.data(), static_cast<int64>(c.bytes.size()));
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        // A layout that comes back belongs to the caller: its count is 1, and it is released at
        // the end of the loop body.
        UWindowLayout* read = UWindowManager::instance()->readLegacyLayouts(reader);
        EXPECT_EQ(read != nullptr, c.name != nullptr);
        if (read && c.name) {
            EXPECT_EQ(text8(read->getName()), c.name);
            EXPECT_EQ(read->getRefCount(), 1u);
        }
        if (read) read->release();
    }
}

TEST(WindowLayoutForm, theFlatRecordOfEarlierProjectsStillReads) {
    // What earlier builds stored as the "WindowLayouts" root: class "UWindowLayouts", version 1.
    UWindowLayouts flat;
    for (const char* id : {"ProjectWindow", "MixerWindow"}) {
        auto* tree = new FAttributes;
        // Repeats the ID inside the tree, so that the test can tell whether the tree was stored
        // along with the factory ID.
        tree->setString8("label", id);
        flat.addState(new UWindowState(id, tree));
    }
    FMemoryStream file;
    {
        // The inner block ends the writer's life before the stream is rewound and read.
        FRootArchive writer(&file);
        writer.addRoot("WindowLayouts", &flat);
        ASSERT_TRUE(writer.save(FRootArchive::kProjectType));
    }
    file.rewind();
    FRootArchive archive(&file);
    ASSERT_TRUE(archive.open(FRootArchive::kProjectType));
    EXPECT_STREQ(archive.getRootClassName(0), "UWindowLayouts");
    // Asks for "UWindowLayout" although the stored class is "UWindowLayouts". The static cast
    // below depends on getRoot returning an object of the requested kind or null.
    CmObject* object = archive.getRoot("WindowLayouts", nullptr, "UWindowLayout");
    ASSERT_NE(object, nullptr) << "the earlier class is a window layout";
    auto* layout = static_cast<UWindowLayout*>(object);
    // Nothing set the captured flag on the flat record; reading it has to supply the flag, because
    // restore refuses a layout without it.
    EXPECT_TRUE(layout->isCaptured()) << "it can be restored";
    ASSERT_EQ(layout->countStates(), 2);
    EXPECT_EQ(layout->getState(1)->getFactoryID(), "MixerWindow");
    EXPECT_EQ(text8(layout->getState(1)->getState()->getString("label")), "MixerWindow");
    object->release();

    const std::string whole = windowlayoutbytes::binary(flat);
    struct Case {
        const char* behaviour;
        std::string bytes;
    };
    // The record begins with a version of 2 bytes and an entry count of 4 bytes, the most
    // significant byte first. The third case replaces the count 2 with 3. The strings are given
    // their lengths because they start with a zero byte, where a plain literal would end.
    const std::vector<Case> damaged = {
        {"another record version", std::string("\0\2", 2) + whole.substr(2)},
        {"cut inside an entry", whole.substr(0, whole.size() / 2)},
        {"more entries than stored", whole.substr(0, 2) + std::string("\0\0\0\3", 4) + whole.substr(6)},
    };
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.behaviour);
        FMemoryStream stream;
        stream.writeRaw(c.bytes.data(), static_cast<int64>(c.bytes.size()));
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        UWindowLayouts target;
        EXPECT_FALSE(target.load(reader));
        // Differs from UWindowLayout's own form, which keeps the states read before an error: here
        // a failed load leaves none.
        EXPECT_EQ(target.countStates(), 0);
    }
}

TEST(WindowLayoutForm, theAttributeFormKeepsWhatItNames) {
    UWindowLayout layout;
    windowlayoutbytes::fillTwoToolWindows(layout);
    layout.setID(4);
    layout.setFlag(UWindowLayout::kLocked, true);
    layout.setFlag(UWindowLayout::kWorkspace, true);
    FAttributes tree;
    layout.storeAttributes(tree);
    EXPECT_EQ(tree.getListCount(UWindowLayout::kWindowStatesKey), 2);
    EXPECT_EQ(tree.getListCount(UWindowLayout::kZOrderKey), 2);
    EXPECT_EQ(tree.getIntValue(UWindowLayout::kScreenWidthKey), 2560);
    EXPECT_EQ(tree.getIntValue(UWindowLayout::kLockedKey), 1);
    EXPECT_EQ(tree.getIntValue(UWindowLayout::kIDKey), 4);

    UWindowLayout read;
    read.restoreAttributes(tree);
    EXPECT_TRUE(read.isCaptured());
    EXPECT_TRUE(read.isLocked());
    EXPECT_FALSE(read.hasFlag(UWindowLayout::kWorkspace)) << "the workspace flag is not stored";
    EXPECT_EQ(read.getID(), 4);
    EXPECT_EQ(text8(read.getName()), "Two Tools");
    EXPECT_EQ(read.getZOrder(), layout.getZOrder());
    ASSERT_EQ(read.countStates(), 2);
    EXPECT_EQ(read.getState(1)->getFactoryID(), "ToolWindow");
    FRect frame;
    std::string name;
    ASSERT_TRUE(read.getState(1)->getFrame(frame, name));
    EXPECT_EQ(frame, FRect(1600, 800, 1900, 1000));

    // The same through an XML document, as settings and the project's XML form keep it.
    const std::string xml = windowlayoutbytes::xml(layout);
    FMemoryStream document;
    document.writeRaw(xml.data(), static_cast<int64>(xml.size()));
    document.rewind();
    UWindowLayout fromXml;
    ASSERT_TRUE(FXmlRootArchive::readObjectFromXml(&document, windowlayoutbytes::kXmlRoot, &fromXml));
    EXPECT_EQ(fromXml.getZOrder(), layout.getZOrder());
    ASSERT_EQ(fromXml.countStates(), 2);
    ASSERT_TRUE(fromXml.getState(0)->getFrame(frame, name));
    EXPECT_EQ(frame, FRect(400, 200, 700, 400));
    EXPECT_EQ(fromXml.getScreenHeight(), 1440);

    // Reading again replaces; an unlocked layout without screen size leaves the keys out.
    UWindowLayout plain;
    FAttributes plainTree;
    // Nothing was set on this layout, so the optional keys stay away, but the ID is written with
    // its default of -1.
    plain.storeAttributes(plainTree);
    for (const char8* key :
         {UWindowLayout::kWindowStatesKey, UWindowLayout::kZOrderKey, UWindowLayout::kScreenWidthKey,
          UWindowLayout::kScreenHeightKey, UWindowLayout::kLockedKey})
        EXPECT_FALSE(plainTree.contains(key)) << key;
    EXPECT_EQ(plainTree.getIntValue(UWindowLayout::kIDKey), -1);
    // The target still holds two states, the locked flag and a screen size from the earlier read.
    // Keys missing from the tree must reset them, not leave the old values.
    read.restoreAttributes(plainTree);
    EXPECT_EQ(read.countStates(), 0);
    EXPECT_FALSE(read.isLocked());
    EXPECT_EQ(read.getScreenWidth(), 0);

    // A z-order longer than the states (which no capture makes) is cut to them, as the binary
    // form requires, so that the layout is written in a form that reads back.
    FAttributes overlong;
    auto* stateTree = new FAttributes;
    stateTree->setString8(UWindowState::kFactoryIDKey, "ToolWindow");
    overlong.addToSubList(UWindowLayout::kWindowStatesKey, stateTree);
    // Three entries for a single state: 1 and 2 point at nothing and are dropped, which leaves 0.
    for (int64 entry : {0, 1, 2}) overlong.addToIntList(UWindowLayout::kZOrderKey, entry);
    read.restoreAttributes(overlong);
    EXPECT_EQ(read.getZOrder(), std::vector<int32>{0});
    FMemoryStream written;
    {
        CmBinaryArchive writer(&written, true);
        // Writing and loading prove the cut was needed, since the binary reader refuses a z-order
        // longer than the states.
        ASSERT_TRUE(read.save(writer));
    }
    written.rewind();
    CmBinaryArchive reader(&written, false);
    UWindowLayout again;
    EXPECT_TRUE(again.load(reader));

    // A copy keeps everything and owns its own states.
    UWindowLayout* copy = static_cast<UWindowLayout*>(layout.clone());
    EXPECT_TRUE(copy->isEqual(&layout));
    EXPECT_EQ(copy->getID(), 4);
    // The clone keeps the workspace flag, although the attribute form drops it.
    EXPECT_TRUE(copy->hasFlag(UWindowLayout::kWorkspace));
    // The trees are different objects, so changing a state of the copy does not reach into the
    // original.
    EXPECT_NE(copy->getState(0)->getState(), layout.getState(0)->getState());
    copy->release();
}

} // namespace
