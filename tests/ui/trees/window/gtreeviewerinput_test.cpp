// The tree viewer's input and editing over the fixture tree, headless: clicks with Shift and
// Ctrl, ranges from the first-added entry, drags over rows, the keys, the edit commands through
// "CanInterpret" and "Interpret" with the informer's flags, the in-place rename and drops.
//
// Rows of the fixture (root shown): 0 Library, 1 Drums, 2 kick, 3 snare, 4 Keys, 5 Empty,
// 6 notes, 7 readme.
#include "sequencer/ui/trees/window/gtreeviewer.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/treefixture.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Titles = std::vector<std::u16string>;

// Common ground for the input tests: a viewer over a fresh fixture tree, placed in the window of
// the base class, with a scripted event handler and a controller in place of real input. A test
// calls make() for a viewer, acts through press(), click(), key() or command(), and reads the
// outcome back as titles, so a failed comparison shows names instead of pointers.
class TreeInputTest : public ViewTreeTest {
protected:
    void SetUp() override {
        ViewTreeTest::SetUp();
        // Commands run by the viewer are recorded in this test's own history, which lets the tests
        // count, undo and redo steps. The processor is a member, so TearDown has to unset it
        // before the object dies.
        GActionProcessorBase::setDefaultProcessor(&history);
    }
    void TearDown() override {
        // An edit still open would finish as the viewer leaves the window and post its reset to
        // the viewer, a message that holds the viewer and that no test delivers.
        if (viewer) viewer->setEditControl(nullptr);
        // The viewer leaves the window while the tree and informer it was built on still exist;
        // the fixture is reset only further down. The pointer is dangling from here on and is
        // nulled at once.
        window->removeAllSubViews();
        viewer = nullptr;
        // The steps in the history may still refer to entries of the fixture tree, so they are
        // dropped before the tree is.
        history.clear();
        GActionProcessorBase::setDefaultProcessor(nullptr);
        fixture.reset();
        ViewTreeTest::TearDown();
    }

    // Gives a new viewer over a new tree and can be called many times in one test, once per table
    // row. The old viewer has to be out of the window before its fixture is replaced. Neither an
    // open edit nor the history is reset here: loops that open an edit close it themselves at the
    // end of a round, and those that leave undo steps behind clear the history.
    GTreeViewer* make(int32 options) {
        if (viewer) window->removeAllSubViews();
        fixture = std::make_unique<FixtureTree>();
        viewer = new GTreeViewer(URect(FRect(0, 0, 200, 200)), fixture->informer, options);
        EXPECT_TRUE(window->addSubView(viewer));
        return viewer;
    }

    // Looks an entry up by its visible row: locate() fills in the entry when only the row number
    // is set, and a failed lookup gives null. Row numbers shift when a folder is expanded or rows
    // are deleted, so the table at the top of the file holds only for an untouched tree.
    GTreeEntry* at(int32 index) {
        GTreeRow row;
        row.row = index;
        return viewer->locate(row) ? row.entry : nullptr;
    }
    // The reverse lookup, from entry to rectangle in the viewer's coordinates. The EXPECT records
    // a failure but does not stop the test, so an entry without a row yields the default
    // rectangle.
    FRect rowRect(GTreeEntry* entry) {
        GTreeRow row;
        row.entry = entry;
        URect rect;
        EXPECT_TRUE(viewer->locateRect(row, rect));
        return rect.rect;
    }
    // A point on the entry's title.
    UPoint onTitle(GTreeEntry* entry) {
        // Measured from the right end of the row's rectangle, so the same offsets work at each
        // depth of indentation.
        const FRect rect = rowRect(entry);
        return UPoint(rect.right - 3, rect.top + 8);
    }
    // The event handler and the controller are fed screen points here while onMouseDown() gets
    // client points, so each scripted position passes through this conversion.
    UPoint toScreen(const UPoint& where) {
        UPoint screen(where);
        viewer->clientToScreen(screen);
        return screen;
    }

    // A press at where with the modifiers held; the pointer then walks path, one point per event
    // flush, and the button comes up after the last.
    bool press(const UPoint& where, int32 modifiers = 0, bool doubleClick = false,
               const std::vector<UPoint>& path = {}, bool escapeAtEnd = false) {
        // The same press is announced twice, to the event handler that the tracking polls and to
        // the controller; position and modifiers must agree in both.
        const UPoint screen = toScreen(where);
        events.mouse = screen;
        events.buttons = 1;
        events.heldModifiers = modifiers;
        events.doubleClick = doubleClick;
        ui.setModifiers(modifiers);
        ui.setMouseEvent(screen, 1);
        size_t next = 0;
        // Each flush of the tracking loop plays one step of the script. With a path of two points
        // the first flush moves to point 0, the second to point 1 and the third lets go of the
        // button; with an empty path the first flush already releases. With escapeAtEnd the button
        // stays down and only Escape can end the loop.
        events.onFlush = [&] {
            if (next < path.size())
                events.mouse = toScreen(path[next++]);
            else if (escapeAtEnd)
                events.escape = true;
            else
                events.buttons = 0;
        };
        // The whole gesture happens inside this call: a tracking loop in the viewer keeps flushing
        // events, and thereby calling the lambda above, until the script ends it.
        const bool handled = viewer->onMouseDown(where);
        // The lambda refers to locals of this function, so it must be gone before the return. The
        // input state is put back to idle as well, or the next press would start with leftover
        // modifiers or a double click.
        events.onFlush = nullptr;
        events.buttons = 0;
        events.escape = false;
        events.doubleClick = false;
        events.heldModifiers = 0;
        ui.setModifiers(0);
        return handled;
    }
    bool click(GTreeEntry* entry, int32 modifiers = 0, bool doubleClick = false) {
        return press(onTitle(entry), modifiers, doubleClick);
    }
    // Takes the virtual key first, whereas UKeyCode wants the character first. Character keys such
    // as '+' are sent with a virtual key of 0.
    bool key(uint8 virtualKey, uint8 modifiers = 0, char16 character = 0) {
        return viewer->onKeyDown(UKeyCode(character, virtualKey, modifiers));
    }
    // Sends one command to the viewer as a message, either to ask whether it can run (interpret
    // false) or to run it. The answer is a number and not a yes or no: the tests below see -1, 0,
    // 1 and 2.
    int32 command(const char8* category, const char8* name, bool interpret) {
        auto* action = new GAction(category, name);
        FMessage message(interpret ? GAction::kInterpretMessage : GAction::kCanInterpretMessage);
        message.setObject(GAction::kActionAttribute, action, 0);
        const int32 answer = viewer->handleMessage(&message);
        // The reference from new is given back once the viewer has answered; the deferred changes
        // are then delivered, so that the caller looks at a tree and viewer that have caught up
        // with the command.
        action->release();
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        return answer;
    }
    // Titles come in the order in which the viewer collects the entries. Tests that care only
    // about which entries are selected pass both sides through sorted().
    Titles selectedTitles() {
        std::vector<GTreeEntry*> entries;
        viewer->collectSelectedEntries(entries);
        Titles titles;
        for (GTreeEntry* entry : entries) titles.push_back(fixture->tree->getEntryTitle(entry));
        return titles;
    }
    // Takes its argument by value, so the caller's list keeps its order.
    static Titles sorted(Titles titles) {
        std::sort(titles.begin(), titles.end());
        return titles;
    }
    // No focus reads as an empty title, which no fixture entry has, so the two cannot be confused.
    std::u16string focusTitle() {
        GTreeEntry* focus = viewer->getFocusEntry();
        return focus ? std::u16string(fixture->tree->getEntryTitle(focus)) : u"";
    }
    // Walks the direct children in sibling order, straight from the tree. It sees the contents of
    // collapsed folders too, and nothing of deeper levels.
    Titles children(GTreeEntry* folder) {
        Titles titles;
        for (GTreeEntry* sub = folder->getFirstSubEntry(); sub; sub = sub->getNextSibling())
            titles.push_back(fixture->tree->getEntryTitle(sub));
        return titles;
    }
    // Null both when no edit is open and when the open control is not a text edit; the type check
    // is what makes the static_cast valid.
    UTextEdit* renameEdit() {
        CmObject* control = viewer->getEditControl();
        return control && control->isTypeOf("UTextEdit") ? static_cast<UTextEdit*>(control) : nullptr;
    }

    ScopedDefaultScheme scheme;
    UController ui;
    FakeEventHandler events;
    GActionProcessor history;
    // Owns the tree and the informer that the viewer works on, hence it must outlive the viewer.
    std::unique_ptr<FixtureTree> fixture;
    // Not owned here: the window holds the viewer, and removing the sub views ends its use. Null
    // means that make() has not run yet, which both make() and TearDown check.
    GTreeViewer* viewer = nullptr;
};

// Being constexpr, these int32 values may stand in a braced list for the uint8 modifiers of a key
// step; a plain variable would be rejected there as narrowing.
constexpr int32 kShift = UKeyCode::kShift;
constexpr int32 kCtrl = UKeyCode::kControl;

// Shows what a plain, a Ctrl and a Shift click do to the selection and the focus. In the
// first-added case rows 4 and 6 are selected and 7 is clicked with Shift: the range runs from 4,
// giving rows 4 to 7, whereas a range from the focus at 6 would leave out row 5.
TEST_F(TreeInputTest, clicksSelectToggleAndExtendFromTheFirstAddedEntry) {
    struct Click {
        int32 row;
        int32 modifiers;
    };
    // The focus is expected separately from the selection because the two can part: taking row 2
    // out with Ctrl leaves only snare selected, yet the focus rests on kick.
    struct Case {
        const char* what;
        int32 options;
        int32 informerFlags;
        std::vector<Click> clicks;
        Titles selected;
        std::u16string focus;
    };
    const int32 multi = GTreeViewer::kMultiSelect;
    const Case cases[] = {
        {"a click selects the row alone", multi, 0, {{2, 0}, {3, 0}}, {u"snare"}, u"snare"},
        {"Ctrl adds a row", multi, 0, {{2, 0}, {3, kCtrl}}, {u"kick", u"snare"}, u"snare"},
        {"Ctrl on a selected row takes it out",
         multi,
         0,
         {{2, 0}, {3, kCtrl}, {2, kCtrl}},
         {u"snare"},
         u"kick"},
        {"Shift extends from the first-added entry, not from the focus",
         multi,
         0,
         {{4, 0}, {6, kCtrl}, {7, kShift}},
         {u"Keys", u"Empty", u"notes", u"readme"},
         u"readme"},
        {"a Shift range leaves out rows of other depths",
         multi,
         0,
         {{1, 0}, {6, kShift}},
         {u"Drums", u"Keys", u"Empty", u"notes"},
         u"notes"},
        {"unless the informer selects everywhere",
         multi,
         GTreeInformer::kSelectAllEverywhere,
         {{1, 0}, {6, kShift}},
         {u"Drums", u"kick", u"snare", u"Keys", u"Empty", u"notes"},
         u"notes"},
        {"Shift upwards", multi, 0, {{7, 0}, {5, kShift}}, {u"Empty", u"notes", u"readme"}, u"Empty"},
        {"without multiSelect Shift and Ctrl select one row",
         0,
         0,
         {{2, 0}, {3, kShift}, {4, kCtrl}},
         {u"Keys"},
         u"Keys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.options);
        fixture->informer->setFlags(c.informerFlags);
        // The row is looked up anew for every click, after the earlier clicks have had their
        // effect.
        for (const Click& one : c.clicks) press(onTitle(at(one.row)), one.modifiers);
        // Compared without regard to order, since a range may be built upwards or added to out of
        // row order.
        EXPECT_EQ(sorted(selectedTitles()), sorted(c.selected));
        EXPECT_EQ(focusTitle(), c.focus);
    }
}

// A press on the empty area clears both selection and focus, or neither with kKeepSelection. In
// both cases the viewer reports the press as not handled.
TEST_F(TreeInputTest, aClickBelowTheRowsClearsTheSelectionUnlessItIsKept) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "cleared");
        make(GTreeViewer::kMultiSelect | (keep ? GTreeViewer::kKeepSelection : 0));
        click(fixture->kick);
        // Eight rows do not reach down to y 190 in this 200 pixel high view, so the point hits no
        // row.
        EXPECT_FALSE(press(UPoint(50, 190))) << "not handled";
        EXPECT_EQ(selectedTitles(), keep ? Titles{u"kick"} : Titles{});
        EXPECT_EQ(viewer->getFocusEntry(), keep ? fixture->kick : nullptr);
    }
}

// While the button is held the range follows the pointer in both directions. In the case of 4,
// then 5, 6, 7 and back to 5, the rows 6 and 7 drop out again and Keys and Empty remain.
TEST_F(TreeInputTest, draggingOverRowsExtendsTheRangeAndKeepsWhatWasSelectedBefore) {
    struct Case {
        const char* what;
        std::vector<int32> before; // rows clicked first (the first plain, the others with Ctrl)
        int32 pressRow;
        int32 modifiers;
        std::vector<int32> path;
        Titles selected;
    };
    // In the Shift case rows 5 and 6 are selected and the press on 7 extends from row 5. Dragged
    // up to 4, the range becomes 4 to 5: readme falls out since only this press had added it,
    // while notes stays because it was selected before.
    const Case cases[] = {
        {"down over three rows", {}, 4, 0, {5, 6}, {u"Keys", u"Empty", u"notes"}},
        {"down and back up", {}, 4, 0, {5, 6, 7, 5}, {u"Keys", u"Empty"}},
        {"rows of another depth stay out", {}, 1, 0, {2, 3, 4}, {u"Drums", u"Keys"}},
        {"a Shift range dragged back keeps the rows selected before it",
         {5, 6},
         7,
         kShift,
         {6, 5, 4},
         {u"Empty", u"notes", u"Keys"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(GTreeViewer::kMultiSelect);
        // With moving switched off, the walk over the rows is tracked as a selection and does not
        // turn into a drag of the entries.
        viewer->setMoveAllowed(false);
        for (size_t i = 0; i < c.before.size(); ++i) click(at(c.before[i]), i == 0 ? 0 : kCtrl);
        std::vector<UPoint> path;
        // The points are in client coordinates, 8 pixels below each row's top; press() converts
        // them when it plays them.
        for (int32 row : c.path) path.push_back(UPoint(60, viewer->getRowTop(row) + 8));
        EXPECT_TRUE(press(onTitle(at(c.pressRow)), c.modifiers, false, path));
        EXPECT_EQ(sorted(selectedTitles()), sorted(c.selected));
    }
}

// With kRubberSelect the same walk over rows 4 to 6 selects all three. A later plain click on one
// of them leaves the three selected, unlike a click on an unselected row.
TEST_F(TreeInputTest, aRubberBandOverRowsSelectsThemAndAClickInASelectionKeepsIt) {
    make(GTreeViewer::kMultiSelect | GTreeViewer::kRubberSelect);
    viewer->setMoveAllowed(false);
    const std::vector<UPoint> path = {UPoint(60, viewer->getRowTop(5) + 8),
                                      UPoint(60, viewer->getRowTop(6) + 8)};
    EXPECT_TRUE(press(onTitle(fixture->keys), 0, false, path));
    EXPECT_EQ(sorted(selectedTitles()), sorted({u"Keys", u"Empty", u"notes"}));
    // With the band a click on a selected entry does not track a new selection.
    viewer->setRenameAllowed(false);
    // Renaming is off for this click because a click on an already selected title would otherwise
    // open the rename edit.
    press(onTitle(fixture->empty));
    EXPECT_EQ(sorted(selectedTitles()), sorted({u"Keys", u"Empty", u"notes"}));
}

// Calls clickSelect() directly, since its return value is the point here and press() hands back
// only what onMouseDown() makes of it.
TEST_F(TreeInputTest, escapeEndsTheTrackingAtOnce) {
    make(GTreeViewer::kMultiSelect);
    viewer->setMoveAllowed(false);
    const UPoint start = onTitle(fixture->keys);
    events.mouse = toScreen(start);
    events.buttons = 1;
    ui.setMouseEvent(events.mouse, 1);
    // The button stays down and the pointer never moves, so nothing but Escape can end the loop.
    // If Escape were ignored, this test would hang.
    events.onFlush = [&] { events.escape = true; };
    EXPECT_TRUE(viewer->clickSelect(start, false)) << "Escape answers true on the same row";
    events.onFlush = nullptr;
    events.escape = false;
    events.buttons = 0;
}

// A stop request (a window resized under the held mouse) ends the tracking as a released button
// would, at its next step; a request made before a tracking starts is forgotten by it.
TEST_F(TreeInputTest, aStopRequestEndsTheTrackingAndAnEarlierOneIsForgotten) {
    // Both cases walk the same path over rows 5 and 6 from a press on row 4; they differ only in
    // when the stop is requested.
    struct Case {
        const char* what;
        bool requestBefore; // a request made before the press
        bool requestOnFirstStep;
        Titles selected;
    };
    const Case cases[] = {
        {"stopped at the first step", false, true, {u"Keys"}},
        {"an earlier request does not end the next tracking", true, false, {u"Keys", u"Empty", u"notes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(GTreeViewer::kMultiSelect);
        viewer->setMoveAllowed(false);
        // The request is made through a static function, not on one viewer, so it could linger
        // into a later tracking. This case proves that a new tracking starts by dropping it.
        if (c.requestBefore) GTreeViewer::stopTracking();
        const UPoint start = onTitle(at(4));
        events.mouse = toScreen(start);
        events.buttons = 1;
        ui.setMouseEvent(events.mouse, 1);
        const std::vector<int32> path = {5, 6};
        int32 steps = 0;
        // In the first case flush 1 asks for the stop and also moves the pointer to row 5; the
        // selection must stay at Keys, so that move may not count any more. In the second case
        // flushes 1 and 2 move to rows 5 and 6 and flush 3 releases the button.
        events.onFlush = [&] {
            if (steps == 0 && c.requestOnFirstStep) GTreeViewer::stopTracking();
            if (steps < int32(path.size()))
                events.mouse = toScreen(UPoint(60, viewer->getRowTop(path[size_t(steps)]) + 8));
            else
                events.buttons = 0;
            // A tracking that never ends lets go of the button after a while.
            if (++steps > 20) events.buttons = 0;
        };
        viewer->clickSelect(start, false);
        events.onFlush = nullptr;
        events.buttons = 0;
        // Counts the flushes: 1 when the stop takes effect at once, otherwise two path points plus
        // the release, which makes 3. A higher count in the first case would mean that the
        // tracking went on after the request.
        EXPECT_EQ(steps, c.requestOnFirstStep ? 1 : int32(path.size()) + 1);
        EXPECT_EQ(sorted(selectedTitles()), sorted(c.selected));
    }
}

// The first click selects Keys and the second one, on the title that is now selected, decides: it
// opens the rename, or with kClickSelectsOnly or kNoRenaming it leaves Keys as the only selection.
TEST_F(TreeInputTest, aClickOnASelectedTitleRenamesItOrMakesItTheOnlySelection) {
    struct Case {
        const char* what;
        int32 informerFlags;
        bool twoSelected;
        bool renames;
        Titles selected;
    };
    const Case cases[] = {
        {"one selected: the rename starts", 0, false, true, {u"Keys"}},
        {"several selected: the rename starts as well", 0, true, true, {u"Keys", u"Empty"}},
        {"several selected, click selects only", GTreeInformer::kClickSelectsOnly, true, false, {u"Keys"}},
        {"renaming disabled", GTreeInformer::kNoRenaming, false, false, {u"Keys"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(GTreeViewer::kMultiSelect);
        viewer->setMoveAllowed(false);
        fixture->informer->setFlags(c.informerFlags);
        click(fixture->keys);
        // The Ctrl click leaves Keys selected and adds Empty, so the click that follows lands on
        // one of two selected entries.
        if (c.twoSelected) click(fixture->empty, kCtrl);
        EXPECT_EQ(renameEdit(), nullptr) << "a first click only selects";
        click(fixture->keys);
        EXPECT_EQ(renameEdit() != nullptr, c.renames);
        // The selected titles of a case are checked only where no rename starts; in the renaming
        // cases that column is not compared.
        if (!c.renames) {
            EXPECT_EQ(selectedTitles(), c.selected);
        }
        // Closes the edit while its viewer is still in the window, before the next round's make()
        // replaces it.
        viewer->setEditControl(nullptr);
    }
}

// Activation reaches the informer with kind 0 for a single click and 1 for a double click. A
// single click is passed on only when renaming is disabled. A double click that the informer
// declines, or never hears of because of kNoActivation, toggles the folder instead.
TEST_F(TreeInputTest, clicksActivateCellsAsTheInformerAndTheRenameRuleSay) {
    struct Case {
        const char* what;
        int32 informerFlags;
        bool doubleClick;
        bool takes;
        int32 kind; // -1: the informer hears nothing
        bool toggled;
    };
    const Case cases[] = {
        {"a single click with renaming only selects", 0, false, false, -1, false},
        {"with renaming disabled a single click activates with kind 0", GTreeInformer::kNoRenaming, false,
         false, 0, false},
        {"a double click activates with kind 1", 0, true, true, 1, false},
        {"a declined double click toggles the folder", 0, true, false, 1, true},
        {"without activation a double click toggles", GTreeInformer::kNoActivation, true, false, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(0);
        viewer->setMoveAllowed(false);
        fixture->informer->setFlags(c.informerFlags);
        fixture->informer->takesClicks = c.takes;
        press(onTitle(fixture->keys), 0, c.doubleClick);
        // A kind of -1 demands that the informer was not called at all, which is more than being
        // called and declining.
        if (c.kind < 0) {
            EXPECT_TRUE(fixture->informer->clicks.empty());
        } else {
            // An ASSERT and not an EXPECT, because the next lines index the list; on failure it
            // leaves the whole test, remaining cases included.
            ASSERT_EQ(fixture->informer->clicks.size(), 1u);
            EXPECT_EQ(fixture->informer->clicks[0].entry, fixture->keys);
            EXPECT_EQ(fixture->informer->clicks[0].kind, c.kind);
        }
        EXPECT_EQ(fixture->keys->isExpanded(), c.toggled);
        // Holds in every case: whatever the click activates or toggles, it has selected its row
        // too.
        EXPECT_EQ(selectedTitles(), Titles{u"Keys"});
    }
}

// A press on the expand box opens the folder and must leave the selection as it was, here empty.
TEST_F(TreeInputTest, anExpandBoxClickExpandsWithoutSelecting) {
    make(0);
    URect box;
    // Asks the viewer for the box at depth 1, that of Keys below the root, and at the top of row
    // 4. The press then goes to the middle of the box, so the test does not depend on its size.
    viewer->getExpanderRect(1, viewer->getRowTop(4), box);
    EXPECT_TRUE(press(UPoint((box.rect.left + box.rect.right) / 2, (box.rect.top + box.rect.bottom) / 2)));
    EXPECT_TRUE(fixture->keys->isExpanded());
    EXPECT_EQ(selectedTitles(), Titles{});
}

// Each case starts from one selected row, plays its keys and compares focus, selection and the
// expansion of two folders. Drums starts expanded and Keys collapsed, so a change to either shows.
// Left and Right have two meanings each: they change a folder where there is something to change,
// and move the focus otherwise.
TEST_F(TreeInputTest, keysMoveTheFocusExpandCollapseAndExtend) {
    struct Step {
        uint8 key;
        uint8 modifiers;
        char16 character;
    };
    struct Case {
        const char* what;
        int32 options;
        int32 startRow; // -1: no focus
        std::vector<Step> keys;
        std::u16string focus;
        Titles selected;
        bool keysExpanded;
        bool drumsExpanded;
    };
    const int32 multi = GTreeViewer::kMultiSelect;
    // Shift+Up works on the moving end of the range. From row 4, two Shift+Down steps reach 5 and
    // 6, and one Shift+Up goes back to 5, which leaves Keys and Empty selected with the focus on
    // Empty.
    const Case cases[] = {
        {"Down", 0, 1, {{UKeyCode::kDown, 0, 0}}, u"kick", {u"kick"}, false, true},
        {"Up", 0, 2, {{UKeyCode::kUp, 0, 0}}, u"Drums", {u"Drums"}, false, true},
        {"Up at the first row stays", 0, 0, {{UKeyCode::kUp, 0, 0}}, u"Library", {u"Library"}, false, true},
        {"Down at the last row stays", 0, 7, {{UKeyCode::kDown, 0, 0}}, u"readme", {u"readme"}, false, true},
        {"Home", 0, 4, {{UKeyCode::kHome, 0, 0}}, u"Library", {u"Library"}, false, true},
        {"End", 0, 1, {{UKeyCode::kEnd, 0, 0}}, u"readme", {u"readme"}, false, true},
        {"without a focus Down takes the first row",
         0,
         -1,
         {{UKeyCode::kDown, 0, 0}},
         u"Library",
         {u"Library"},
         false,
         true},
        {"Right expands a collapsed folder",
         0,
         4,
         {{UKeyCode::kRight, 0, 0}},
         u"Keys",
         {u"Keys"},
         true,
         true},
        {"Right on an expanded folder moves down",
         0,
         1,
         {{UKeyCode::kRight, 0, 0}},
         u"kick",
         {u"kick"},
         false,
         true},
        {"Right on a leaf moves down", 0, 6, {{UKeyCode::kRight, 0, 0}}, u"readme", {u"readme"}, false, true},
        {"Left collapses an expanded folder",
         0,
         1,
         {{UKeyCode::kLeft, 0, 0}},
         u"Drums",
         {u"Drums"},
         false,
         false},
        {"Left on a leaf selects its parent",
         0,
         2,
         {{UKeyCode::kLeft, 0, 0}},
         u"Drums",
         {u"Drums"},
         false,
         true},
        {"'+' and '-'", 0, 4, {{0, 0, u'+'}}, u"Keys", {u"Keys"}, true, true},
        {"'-' collapses", 0, 1, {{0, 0, u'-'}}, u"Drums", {u"Drums"}, false, false},
        {"Shift+Down extends the range",
         multi,
         4,
         {{UKeyCode::kDown, kShift, 0}, {UKeyCode::kDown, kShift, 0}},
         u"notes",
         {u"Keys", u"Empty", u"notes"},
         false,
         true},
        {"Shift+Up moves the end back",
         multi,
         4,
         {{UKeyCode::kDown, kShift, 0}, {UKeyCode::kDown, kShift, 0}, {UKeyCode::kUp, kShift, 0}},
         u"Empty",
         {u"Keys", u"Empty"},
         false,
         true},
        {"Shift without multiSelect does nothing",
         0,
         4,
         {{UKeyCode::kDown, kShift, 0}},
         u"Keys",
         {u"Keys"},
         false,
         true},
        {"Ctrl+Down moves only the focus",
         multi,
         4,
         {{UKeyCode::kDown, kCtrl, 0}, {UKeyCode::kDown, kCtrl, 0}},
         u"notes",
         {u"Keys"},
         false,
         true},
        {"type-ahead", GTreeViewer::kTypeAhead, 1, {{0, 0, u'n'}}, u"notes", {u"notes"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.options);
        // The start row is selected as well as focused, which is why the Ctrl+Down case still
        // expects Keys to be selected after the focus has moved on to notes. A start of -1 leaves
        // the viewer without focus or selection.
        if (c.startRow >= 0) {
            GTreeRow row;
            row.row = c.startRow;
            ASSERT_TRUE(viewer->locate(row));
            viewer->setFocusRow(row, false, true);
        }
        // The viewer takes each key as handled even where nothing moves, such as Up at the first
        // row or Shift+Down without multi selection.
        for (const Step& step : c.keys) EXPECT_TRUE(key(step.key, step.modifiers, step.character));
        EXPECT_EQ(focusTitle(), c.focus);
        // Compared in order, without sorting, unlike in the mouse tests.
        EXPECT_EQ(selectedTitles(), c.selected);
        EXPECT_EQ(fixture->keys->isExpanded(), c.keysExpanded);
        EXPECT_EQ(fixture->drums->isExpanded(), c.drumsExpanded);
    }
}

// Return tries three things in turn: the informer may open the entry; if it declines, the rename
// starts; if renaming is disabled, the folder toggles. Each case removes one more possibility from
// the front of that chain.
TEST_F(TreeInputTest, returnOpensRenamesOrToggles) {
    struct Case {
        const char* what;
        int32 informerFlags;
        bool takes;
        bool renames;
        bool toggled;
    };
    const Case cases[] = {
        {"the informer opens it", 0, true, false, false},
        {"not opened: the rename starts", 0, false, true, false},
        {"no renaming: the folder toggles", GTreeInformer::kNoRenaming, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(0);
        fixture->informer->setFlags(c.informerFlags);
        fixture->informer->takesClicks = c.takes;
        viewer->setFocusEntry(fixture->keys, false, false, true);
        EXPECT_TRUE(key(UKeyCode::kReturn));
        EXPECT_EQ(renameEdit() != nullptr, c.renames);
        EXPECT_EQ(fixture->keys->isExpanded(), c.toggled);
        if (c.takes) {
            // The informer can tell Return from a mouse click by the kind it is given.
            ASSERT_EQ(fixture->informer->clicks.size(), 1u);
            EXPECT_EQ(fixture->informer->clicks[0].kind, GTreeViewer::kOpenKind);
        }
        viewer->setEditControl(nullptr);
    }
}

// Only asks whether the commands are available. The answer is -1 where the informer forbids
// deleting or does not handle copy or paste, and 0 where selection, focus or options do not allow
// the command. The flags against renaming and activation also give 0, not -1. Toggle Selection
// answers 2 already when asked.
TEST_F(TreeInputTest, theCommandsAnswerAsTheSelectionAndTheInformerFlagsAllow) {
    const char8* edit = GTreeViewer::kEditCategory;
    struct Case {
        const char* what;
        int32 options;
        int32 informerFlags;
        bool withSelection;
        // The category is part of each case because Toggle Selection belongs to the navigation
        // category and the other commands to the edit category.
        const char8* category;
        const char8* name;
        int32 can;
    };
    const int32 multi = GTreeViewer::kMultiSelect;
    const Case cases[] = {
        {"Delete", 0, 0, true, edit, GTreeViewer::kDeleteCommand, 1},
        {"Delete refused by the informer", 0, GTreeInformer::kNoDeleting, true, edit,
         GTreeViewer::kDeleteCommand, -1},
        {"Delete without selection", 0, 0, false, edit, GTreeViewer::kDeleteCommand, 0},
        {"Select All", multi, 0, true, edit, GTreeViewer::kSelectAllCommand, 1},
        {"Select All without multiSelect", 0, 0, true, edit, GTreeViewer::kSelectAllCommand, 0},
        {"Select None", 0, 0, true, edit, GTreeViewer::kSelectNoneCommand, 1},
        {"Select None with nothing selected", 0, 0, false, edit, GTreeViewer::kSelectNoneCommand, 0},
        {"Select None kept selection", GTreeViewer::kKeepSelection, 0, true, edit,
         GTreeViewer::kSelectNoneCommand, 0},
        {"Copy not handled by the informer", 0, 0, true, edit, GTreeViewer::kCopyCommand, -1},
        {"Copy", 0, GTreeInformer::kHandlesCopy, true, edit, GTreeViewer::kCopyCommand, 1},
        {"Copy without selection", 0, GTreeInformer::kHandlesCopy, false, edit, GTreeViewer::kCopyCommand, 0},
        {"Paste not handled by the informer", 0, 0, true, edit, GTreeViewer::kPasteCommand, -1},
        {"Rename", 0, 0, true, edit, GTreeViewer::kRenameCommand, 1},
        {"Rename disabled", 0, GTreeInformer::kNoRenaming, true, edit, GTreeViewer::kRenameCommand, 0},
        {"Rename without focus", 0, 0, false, edit, GTreeViewer::kRenameCommand, 0},
        {"Open", 0, 0, true, edit, GTreeViewer::kOpenCommand, 1},
        {"Open without activation", 0, GTreeInformer::kNoActivation, true, edit, GTreeViewer::kOpenCommand,
         0},
        {"Toggle Selection", multi, 0, true, GTreeViewer::kNavigateCategory,
         GTreeViewer::kToggleSelectionCommand, 2},
        {"Toggle Selection without multiSelect", 0, 0, true, GTreeViewer::kNavigateCategory,
         GTreeViewer::kToggleSelectionCommand, 0},
        {"another command", 0, 0, true, edit, "Cut", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.options);
        fixture->informer->setFlags(c.informerFlags);
        // Sets focus and selection together, so a case without selection has no focus either; that
        // is what the Rename without focus case relies on.
        if (c.withSelection) viewer->setFocusEntry(fixture->kick, false, false, true);
        EXPECT_EQ(command(c.category, c.name, false), c.can);
        EXPECT_EQ(renameEdit(), nullptr) << "asking changes nothing";
        // A question must leave no trace: no edit has opened and the selection is the one set up
        // above, even for commands that would delete or clear it.
        EXPECT_EQ(selectedTitles(), c.withSelection ? Titles{u"kick"} : Titles{});
    }
}

// Runs the selection commands one after another on the same viewer, each starting from what the
// last one left.
TEST_F(TreeInputTest, selectionCommandsChangeTheSelection) {
    make(GTreeViewer::kMultiSelect);
    fixture->informer->setFlags(GTreeInformer::kSelectAllEverywhere);
    viewer->setFocusEntry(fixture->kick, false, false, true);
    EXPECT_EQ(command(GTreeViewer::kEditCategory, GTreeViewer::kSelectAllCommand, true), 2);
    // All eight visible rows, root and both deeper levels included, under the flag that selects at
    // every depth.
    EXPECT_EQ(selectedTitles().size(), 8u);
    EXPECT_EQ(command(GTreeViewer::kEditCategory, GTreeViewer::kSelectNoneCommand, true), 1);
    EXPECT_EQ(selectedTitles(), Titles{});
    // Select None has emptied the selection but left the focus on kick, so the toggle has an entry
    // to act on: the first one selects it, the second takes it out.
    EXPECT_EQ(command(GTreeViewer::kNavigateCategory, GTreeViewer::kToggleSelectionCommand, true), 2);
    EXPECT_EQ(selectedTitles(), Titles{u"kick"});
    EXPECT_EQ(command(GTreeViewer::kNavigateCategory, GTreeViewer::kToggleSelectionCommand, true), 2);
    EXPECT_EQ(selectedTitles(), Titles{});
}

// Deletes, undoes and redoes. After a removal the selection goes to the row where the first
// removed entry stood: without rows 2 and 3, row 2 is Keys. If that row is gone too, the last one
// is taken: without rows 6 and 7 the last row is 5, Empty.
TEST_F(TreeInputTest, deleteRemovesTheSelectionAsOneUndoableStep) {
    struct Case {
        const char* what;
        std::vector<int32> rows;
        Titles left;
        std::u16string focus;
    };
    const Case cases[] = {
        {"two entries of one folder: the row of the first is selected",
         {2, 3},
         {u"Drums", u"Keys", u"Empty", u"notes", u"readme"},
         u"Keys"},
        {"the last rows select the new last row", {6, 7}, {u"Drums", u"Keys", u"Empty"}, u"Empty"},
        {"the root is never removed", {0}, {u"Drums", u"Keys", u"Empty", u"notes", u"readme"}, u"Library"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(GTreeViewer::kMultiSelect);
        fixture->informer->setFlags(GTreeInformer::kSelectAllEverywhere);
        // The fixture's readme is read-only; without this flag the case that deletes the last two
        // rows could not remove it.
        fixture->readme->setFlag(GTreeEntry::kEditable, true);
        // The previous round ends with its deletion redone, so the step is still in the history
        // and would spoil the check for a single step.
        history.clear();
        for (size_t i = 0; i < c.rows.size(); ++i) press(onTitle(at(c.rows[i])), i == 0 ? 0 : kCtrl);
        // Both folders are noted before the command, because the first case takes its entries from
        // Drums and the second from the root.
        const Titles before = children(fixture->root);
        const Titles drumsBefore = children(fixture->drums);
        EXPECT_EQ(command(GTreeViewer::kEditCategory, GTreeViewer::kDeleteCommand, true), 1);
        Titles all = children(fixture->root);
        EXPECT_EQ(all, c.left);
        EXPECT_EQ(focusTitle(), c.focus);
        EXPECT_EQ(selectedTitles(), Titles{c.focus});
        // For the root the command still answers 1, but nothing is removed and no empty step may
        // be recorded, so there is nothing to undo or redo.
        if (c.rows[0] == 0) {
            EXPECT_EQ(history.getUndoAction(), nullptr) << "nothing to undo";
            continue;
        }
        ASSERT_NE(history.getUndoAction(), nullptr);
        EXPECT_TRUE(history.undo());
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        EXPECT_EQ(history.getUndoAction(), nullptr) << "one step";
        // Undo puts the entries back behind their siblings, not at their old places, so only the
        // set of titles can be compared.
        EXPECT_EQ(sorted(children(fixture->root)), sorted(before)) << "undone removals go to the end";
        EXPECT_EQ(sorted(children(fixture->drums)), sorted(drumsBefore));
        EXPECT_TRUE(history.redo());
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        // The order is checked again here: the entries that were not deleted have kept theirs
        // through undo and redo.
        EXPECT_EQ(children(fixture->root), c.left);
    }
}

// Runs a rename through the edit control from opening it to the undo step. Folders and object
// entries are both covered, since the title of the latter is changed through the informer, which
// may refuse.
TEST_F(TreeInputTest, renameInPlaceGivesTheTypedTitleAndIgnoresEmptyOrUnchangedText) {
    struct Case {
        const char* what;
        bool folder;
        const char16* typed;
        bool refused;
        std::u16string title;
    };
    const Case cases[] = {
        {"a folder takes the new name", true, u"Toms", false, u"Toms"},
        {"an object entry is renamed by the informer", false, u"bass drum", false, u"bass drum"},
        {"the informer refuses", false, u"bass drum", true, u"kick"},
        {"empty text does nothing", true, u"", false, u"Keys"},
        {"unchanged text does nothing", true, u"Keys", false, u"Keys"},
        {"a name with separators is only text", true, u"../up/there", false, u"../up/there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(0);
        fixture->informer->refuseRenames = c.refused;
        GTreeEntry* entry = c.folder ? fixture->keys : fixture->kick;
        viewer->setFocusEntry(entry, false, false, true);
        // Running the command only opens the edit; the title changes when text is committed to it.
        ASSERT_EQ(command(GTreeViewer::kEditCategory, GTreeViewer::kRenameCommand, true), 1);
        UTextEdit* edit = renameEdit();
        ASSERT_NE(edit, nullptr);
        EXPECT_GE(edit->getFrameRect().rect.getWidth(), GTreeViewer::kMinEditWidth);
        EXPECT_EQ(viewer->getEditState(), GTreeViewer::kRenaming);
        EXPECT_EQ(viewer->getEditedEntry(), entry);
        // Setting the text through the edit's value stands for typing and confirming. The rename
        // has taken effect once the deferred changes are delivered, so the title is read only
        // after that.
        edit->getValue()->plugSetText(c.typed);
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        EXPECT_EQ(std::u16string(fixture->tree->getEntryTitle(entry)), c.title);
        // A title with separators in it must not be taken for a path that moves the entry to
        // another folder.
        EXPECT_EQ(entry->getParentEntry(), c.folder ? fixture->root : fixture->drums)
            << "it stays where it was";
        viewer->setEditControl(nullptr);
        EXPECT_EQ(viewer->getEditControl(), nullptr);
        // A rename is one undo step; one that changed nothing leaves nothing to undo.
        const std::u16string old = c.folder ? u"Keys" : u"kick";
        // A refused rename ends here too: its title equals the old one, just as with empty or
        // unchanged text, and none of them may leave a step in the history.
        if (c.title == old) {
            EXPECT_EQ(history.getUndoAction(), nullptr) << "nothing to undo";
        } else {
            ASSERT_NE(history.getUndoAction(), nullptr);
            EXPECT_TRUE(history.undo());
            UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
            EXPECT_EQ(std::u16string(fixture->tree->getEntryTitle(entry)), old) << "undone";
            EXPECT_EQ(history.getUndoAction(), nullptr) << "one step";
            EXPECT_TRUE(history.redo());
            UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
            EXPECT_EQ(std::u16string(fixture->tree->getEntryTitle(entry)), c.title) << "redone";
        }
        // After the redo the rename is again a step that could be undone; it is cleared so that
        // the next case starts with an empty history.
        history.clear();
    }
}

// The informer rebuilds its contents in answer to the rename, so the entry being renamed leaves
// the tree while the viewer is still busy with it. The viewer must not touch the entry after that
// point.
TEST_F(TreeInputTest, aRenameAfterWhichTheInformerDropsTheEntryReadsNothingOfIt) {
    // Contents made on demand keep no undo step, so the rename command's reference on the entry
    // goes as soon as the rename is done; the informer's rebuild has taken the tree's.
    struct Case {
        const char* what;
        bool fetched;
        bool undoable;
    };
    const Case cases[] = {
        {"contents made on demand", true, false},
        {"contents of its own", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(0);
        fixture->informer->dropsRenamed = true;
        // The flag goes on the folder, not on the renamed entry: it is the contents of Drums that
        // count as made on demand.
        fixture->drums->setFlag(GTreeEntry::kContentsFetched, c.fetched);
        viewer->setFocusEntry(fixture->kick, false, false, true);
        ASSERT_EQ(command(GTreeViewer::kEditCategory, GTreeViewer::kRenameCommand, true), 1);
        UTextEdit* edit = renameEdit();
        ASSERT_NE(edit, nullptr);
        edit->getValue()->plugSetText(u"bass drum");
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        // Confirms that the informer really dropped kick during the rename; otherwise the test
        // would pass without reaching the situation it is meant for.
        EXPECT_EQ(children(fixture->drums), Titles{u"snare"});
        EXPECT_EQ(history.getUndoAction() != nullptr, c.undoable);
        viewer->setEditControl(nullptr);
        history.clear();
    }
}

// A title of one letter, shown without an icon, gives a row far narrower than the minimum, so the
// width found here can only come from the lower limit.
TEST_F(TreeInputTest, theRenameRectangleIsNeverNarrowerThanSixtyPixels) {
    make(GTreeViewer::kNoIcons);
    GTreeEntry* shortOne = fixture->tree->addEntry(fixture->root, u"a", -1);
    // The entry was added to the tree directly, so the change is announced before the viewer is
    // asked to focus it.
    fixture->announceChange();
    viewer->setFocusEntry(shortOne, false, false, true);
    ASSERT_TRUE(viewer->startRename(shortOne));
    ASSERT_NE(renameEdit(), nullptr);
    EXPECT_GE(renameEdit()->getFrameRect().rect.getWidth(), GTreeViewer::kMinEditWidth);
    EXPECT_FALSE(viewer->startRename(fixture->readme)) << "a read-only entry is not renamed";
}

// The message that ends an edit names it by tag, so a late message for an earlier edit cannot
// close the one that is open now.
TEST_F(TreeInputTest, resetEditControlEndsTheEditWithItsTagOnly) {
    make(0);
    viewer->setFocusEntry(fixture->keys, false, false, true);
    ASSERT_TRUE(viewer->startRename(fixture->keys));
    // Read while the edit is open, since the control is gone after the reset. The tags of rename
    // edits lie at -1000 or below.
    const int32 tag = renameEdit()->getValue()->getTag();
    EXPECT_LE(tag, -1000);
    FMessage other(GTreeViewer::kResetEditControl);
    other.setInt(GTreeViewer::kTagAttribute, tag + 1);
    // A message with a foreign tag is still answered with 1, so the answer does not tell whether
    // an edit was closed; only the control itself does.
    EXPECT_EQ(viewer->handleMessage(&other), 1);
    EXPECT_NE(renameEdit(), nullptr) << "another edit's tag";
    FMessage reset(GTreeViewer::kResetEditControl);
    reset.setInt(GTreeViewer::kTagAttribute, tag);
    // Marks the edit as canceled, and the title below is still Keys.
    reset.setInt(GTreeViewer::kCanceledAttribute, 1);
    EXPECT_EQ(viewer->handleMessage(&reset), 1);
    EXPECT_EQ(viewer->getEditControl(), nullptr);
    EXPECT_EQ(std::u16string(fixture->tree->getEntryTitle(fixture->keys)), u"Keys");
}

// Adds drag and drop to the input fixture. The drops are made by calling the viewer directly with
// a drag pack, without a mouse gesture.
class TreeDropTest : public TreeInputTest {
protected:
    // A drag of the viewer's own selection; with copy the drop is a copy.
    int32 drop(const UPoint& where, bool copy) {
        auto* pack = new UDragPack(viewer->getTreeSelection(), viewer, UDragPack::kAllowCopy);
        // The copy flag is added to the flags already set; assigning it alone would take away
        // kAllowCopy.
        if (copy) pack->setFlags(pack->getFlags() | UDragPack::kCopy);
        const int32 result = viewer->onDrop(where, pack);
        // The pack is released before the deferred changes are delivered, so nothing that happens
        // later can count on it.
        pack->release();
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        return result;
    }
    UPoint onRow(int32 row) { return UPoint(60, viewer->getRowTop(row) + 8); }
};

// The search for a target goes upwards row by row: from readme in row 7 past notes in row 6, both
// leaves, to the folder Empty in row 5. With kNoDropSearch only row 7 itself is asked and there is
// no target. Below the rows the root takes the drop.
TEST_F(TreeDropTest, aDropFindsTheNearestAcceptingRowAboveAndBelowTheRowsTheRoot) {
    struct Case {
        const char* what;
        int32 options;
        int32 row; // -1: below the rows
        std::u16string target;
    };
    const Case cases[] = {
        {"onto a folder", 0, 4, u"Keys"},
        {"a leaf goes up to the folder above", 0, 7, u"Empty"},
        {"only the row under the pointer", GTreeViewer::kNoDropSearch, 7, u""},
        {"below the last row the root", 0, -1, u"Library"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.options);
        viewer->setFocusEntry(fixture->kick, false, false, true);
        auto* pack = new UDragPack(viewer->getTreeSelection(), viewer, 0);
        const UPoint where = c.row < 0 ? UPoint(60, 190) : onRow(c.row);
        // Asking also records the target that it found, which is what getDropTarget() reads next.
        // An empty title in the table means both a refusal and no target.
        EXPECT_EQ(viewer->canAcceptDrag(where, pack), !c.target.empty());
        GTreeEntry* target = viewer->getDropTarget();
        EXPECT_EQ(target ? std::u16string(fixture->tree->getEntryTitle(target)) : u"", c.target);
        // The target outlives the question, so it is cleared explicitly, as for a drag that leaves
        // without dropping.
        viewer->clearDropHighlight(pack);
        EXPECT_EQ(viewer->getDropTarget(), nullptr);
        pack->release();
    }
}

// The two entries arrive behind piano in the order they had in Drums. One undo takes both back,
// and here the old order is restored in both folders.
TEST_F(TreeDropTest, aDropOntoAFolderMovesTheEntriesAsOneUndoableStep) {
    make(GTreeViewer::kMultiSelect);
    click(fixture->kick);
    click(fixture->snare, kCtrl);
    EXPECT_EQ(drop(onRow(4), false), UDragPack::kMoved);
    EXPECT_EQ(children(fixture->keys), (Titles{u"piano", u"kick", u"snare"}));
    EXPECT_EQ(children(fixture->drums), Titles{});
    ASSERT_NE(history.getUndoAction(), nullptr);
    EXPECT_TRUE(history.undo());
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    EXPECT_EQ(history.getUndoAction(), nullptr) << "one step";
    EXPECT_EQ(children(fixture->drums), (Titles{u"kick", u"snare"}));
    EXPECT_EQ(children(fixture->keys), Titles{u"piano"});
}

// The viewer leaves a copy to the informer and reports what the informer decided. If it declines,
// the drop must not fall back to a move, so Drums keeps both entries either way.
TEST_F(TreeDropTest, aCopyDropIsTheInformersAndMovesNothingWhenItDeclines) {
    for (const bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "the informer copies" : "the informer declines");
        make(0);
        fixture->informer->takesCopies = takes;
        click(fixture->kick);
        EXPECT_EQ(drop(onRow(4), true), takes ? UDragPack::kCopied : UDragPack::kNothingDropped);
        // The informer is asked exactly once in both rounds, also when it declines.
        ASSERT_EQ(fixture->informer->copied.size(), 1u);
        EXPECT_EQ(fixture->informer->copied[0].target, fixture->keys);
        EXPECT_EQ(children(fixture->drums), (Titles{u"kick", u"snare"})) << "a copy never moves the entry";
        // The viewer adds no step of its own to the history for a copy.
        EXPECT_EQ(history.getUndoAction(), nullptr);
    }
}

} // namespace

namespace {

// With kHoverReports three pointer events give three reports: over Keys in row 4, below the rows
// with a null entry, and on leaving the view with row -1. Without the option the informer hears
// nothing, though the move is still handled.
TEST_F(TreeInputTest, hoverReportsTheEntryUnderThePointerOnlyWhenAsked) {
    for (const bool reports : {false, true}) {
        SCOPED_TRACE(reports ? "reports" : "quiet");
        make(reports ? GTreeViewer::kHoverReports : 0);
        EXPECT_TRUE(viewer->onMouseMove(onTitle(fixture->keys)));
        viewer->onMouseMove(UPoint(60, 190));
        viewer->onMouseExit(UPoint(60, 190));
        const auto& seen = fixture->informer->hovers;
        if (!reports) {
            EXPECT_TRUE(seen.empty());
            continue;
        }
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].entry, fixture->keys);
        EXPECT_EQ(seen[0].row, 4);
        EXPECT_EQ(seen[0].column, -1) << "no columns";
        EXPECT_EQ(seen[1].entry, nullptr) << "below the rows";
        EXPECT_EQ(seen[2].row, -1) << "leaving the view";
    }
}

// Gaining and losing the focus must each repaint the focus row, except with kMovingEdit, where
// neither does.
TEST_F(TreeInputTest, gainingAndLosingTheFocusRepaintsTheFocusRowUnlessAnEditMoves) {
    for (const bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "an edit moves" : "plain");
        make(moving ? GTreeViewer::kMovingEdit : 0);
        viewer->setFocusEntry(fixture->keys, false, false, true);
        const FRect row = rowRect(fixture->keys);
        for (const bool gained : {true, false}) {
            // Cleared before each of the two events, or the repaint on gaining the focus would be
            // counted for losing it as well.
            window->invalidated.clear();
            if (gained)
                viewer->onFocusGained();
            else
                viewer->onFocusLost();
            // One invalidated rectangle has to cover the full height of the row; a larger one
            // counts too. The viewer sits at the window's origin, so its row coordinates can be
            // compared directly with those of the window.
            const bool touched =
                std::any_of(window->invalidated.begin(), window->invalidated.end(),
                            [&](const FRect& r) { return r.top <= row.top && r.bottom >= row.bottom; });
            EXPECT_EQ(touched, !moving) << (gained ? "gained" : "lost");
        }
    }
}

TEST_F(TreeInputTest, aRightClickSelectsTheRowUnderItBeforeTheMenuIsBuilt) {
    make(GTreeViewer::kMultiSelect);
    click(fixture->kick);
    click(fixture->snare, kCtrl);
    // Sends the context menu message for an entry's title. The selection changes while the message
    // is handled, although the answer is 0 in both calls.
    auto contextAt = [&](GTreeEntry* entry) {
        const UPoint where = onTitle(entry);
        ui.setMouseEvent(toScreen(where), 4);
        FMessage message(kContextMenuMessage);
        message.setObject(kContextWhereKey, new UPoint(where), 1);
        return viewer->handleMessage(&message);
    };
    EXPECT_EQ(contextAt(fixture->kick), 0);
    EXPECT_EQ(sorted(selectedTitles()), (Titles{u"kick", u"snare"})) << "a selected row keeps the selection";
    // Keys is not part of the selection, so the right click replaces kick and snare with it; the
    // menu then concerns the row under the pointer.
    EXPECT_EQ(contextAt(fixture->keys), 0);
    EXPECT_EQ(selectedTitles(), Titles{u"Keys"});
}

// A pack without a source view carries a plain object instead of a tree selection. The viewer puts
// it into the folder as a new entry and reports a copy, although the pack has no copy flag, and
// the insertion is one step that can be undone.
TEST_F(TreeDropTest, objectsDraggedFromElsewhereAreInsertedIntoTheFolder) {
    make(0);
    CmObject* dropped = fixture->text(u"conga");
    auto* pack = new UDragPack(dropped, nullptr, 0);
    EXPECT_TRUE(viewer->canAcceptDrag(onRow(5), pack));
    EXPECT_EQ(viewer->onDrop(onRow(5), pack), UDragPack::kCopied);
    pack->release();
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    EXPECT_EQ(children(fixture->empty), Titles{u"conga"});
    ASSERT_NE(history.getUndoAction(), nullptr);
    EXPECT_TRUE(history.undo());
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    EXPECT_EQ(children(fixture->empty), Titles{});
}

// The refusal has to hold at both stages. onDrop() is called here in spite of the refused
// question, which shows that it decides for itself and does not rely on canAcceptDrag() having
// been asked.
TEST_F(TreeDropTest, anInformerThatRefusesDropsTakesNone) {
    make(0);
    fixture->informer->setFlags(GTreeInformer::kNoActivation);
    viewer->setFocusEntry(fixture->kick, false, false, true);
    auto* pack = new UDragPack(viewer->getTreeSelection(), viewer, 0);
    EXPECT_FALSE(viewer->canAcceptDrag(onRow(4), pack));
    EXPECT_EQ(viewer->onDrop(onRow(4), pack), UDragPack::kNothingDropped);
    pack->release();
    EXPECT_EQ(children(fixture->drums), (Titles{u"kick", u"snare"}));
}

} // namespace
