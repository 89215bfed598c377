// The folder viewer over the fixture tree, headless: the rows of the shown folder, following a
// linked outline, entering folders and the parent with and without an outline, Return, a cell
// edit moved from cell to cell (also over hidden columns and when no cell takes it), Left and
// Right over the cells, the selection and focus kept across a rebuild, "Select All", the focus
// frame, and the folder, caption and explorer views around it.
//
// Drums holds kick and snare; the root holds Drums, Keys, Empty, notes and readme.
#include "sequencer/ui/trees/window/gfolderviewer.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/window/gexplorerview.h"
#include "sequencer/ui/trees/window/gfolderview.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/views/useparatorview.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/recordingdrawdevice.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/treefixture.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Titles = std::vector<std::u16string>;

// An informer for folder contents over the fixture tree: three columns (Name, Size, Kind), keys
// and saved selections by title, and cells taken where the test says.
class FolderInformer : public GTreeInformer {
public:
    // Far above the number of cells a moving edit can ask here: the two rows of Drums with three
    // columns make six cells, and the longest case expects five questions. Reaching the limit
    // therefore means the stepping went round without an end.
    static constexpr int32 kRefusalLimit = 200;

    explicit FolderInformer(GTree* tree) : GTreeInformer(tree, 0) {}
    // getEntryKey hands out its keys without giving up the reference from new, so they stay alive
    // as long as the informer does and are released here together.
    ~FolderInformer() override {
        for (CmObject* key : keys) key->release();
    }

    // Columns are given for a null object alone. Their widths of 120, 60 and 40 put the cells at
    // 0, 120 and 180 and the end of the last at 220, numbers the drawing and focus frame tests
    // count on. A change of a width here has to be carried over there.
    bool getColumns(CmObject* object, UColumnList& list, bool) override {
        if (!withColumns || object) return false;
        list.addColumn(120, u"Name", 20, UColumnList::kUntranslated);
        list.addColumn(60, u"Size", 20, UColumnList::kUntranslated);
        list.addColumn(40, u"Kind", 20, UColumnList::kUntranslated);
        return true;
    }
    // The click is recorded before the answer is found, so the list counts refused cells as well
    // as taken ones. A cell is taken when its title and column are both in the taken list; an
    // answer of false leaves the viewer to go on, to a rename or to the next cell.
    bool onCellClick(GTreeEntry* entry, const URect&, int32 column, CmObject*, int32 kind) override {
        clicks.push_back({title(entry), column, kind});
        // A stepping that never ends is stopped here, and the test fails on the count.
        if (int32(clicks.size()) >= kRefusalLimit) return true;
        for (const auto& cell : taken)
            if (cell.first == title(entry) && cell.second == column) return true;
        return false;
    }
    // Without keyed the answer is null, which leaves a viewer no key to look the focus up by and
    // makes it fall back on the row. With it every call makes a new string, kept in keys.
    CmObject* getEntryKey(GTreeEntry* entry) override {
        if (!keyed) return nullptr;
        keys.push_back(new CmString(title(entry).c_str()));
        return keys.back();
    }
    // The key is cast without a check because getEntryKey makes nothing but strings. Only direct
    // sub-entries are searched and the first with the title wins, so titles in a folder have to
    // differ for a key to name one entry.
    GTreeEntry* findEntryByKey(GTreeEntry* folder, CmObject* key) override {
        const auto* text = static_cast<CmString*>(key);
        for (GTreeEntry* sub = folder->getFirstSubEntry(); sub; sub = sub->getNextSibling())
            if (title(sub) == std::u16string(text->getString().text16())) return sub;
        return nullptr;
    }
    // Saves titles and not entry pointers, so the list stays usable when the entries themselves
    // are replaced before restoreSelection reads it.
    void saveSelection(CmObject* selection, CmContainer& list) override {
        CmIterator* it = static_cast<GSelection*>(selection)->newSelectionIterator();
        while (!it->isDone()) {
            auto* made = new CmString(title(static_cast<GTreeEntry*>(it->next())).c_str());
            list.add(made);
            // Gives up the reference from new and leaves the string to the list.
            made->release();
        }
        // The iterator was made for this call and belongs to the caller.
        delete it;
    }
    // Looks each saved title up among the folder's present sub-entries and adds what it finds to
    // the selection. A title that no longer occurs is passed over, and an empty list adds nothing.
    // The selection is not emptied first.
    void restoreSelection(GTreeEntry* folder, CmObject* selection, CmContainer& list) override {
        for (int32 index = 0; index < list.count(); ++index) {
            const std::u16string wanted(static_cast<CmString*>(list.at(index))->getString().text16());
            for (GTreeEntry* sub = folder->getFirstSubEntry(); sub; sub = sub->getNextSibling())
                if (title(sub) == wanted) static_cast<GSelection*>(selection)->add(sub);
        }
    }

    // No entry and an entry without a title both give an empty string, so a viewer without a focus
    // can be compared with u"" and needs no null check in the tests.
    std::u16string title(GTreeEntry* entry) const {
        const char16* text = entry ? tree->getEntryTitle(entry) : nullptr;
        return text ? text : u"";
    }

    struct Click {
        std::u16string entry;
        // Index of the asked column; a viewer without columns reports its single cell as column 0.
        int32 column;
        // How the cell was reached: 0 for the mouse presses tested here,
        // GFolderViewer::kMovedIntoCell when an edit moves in from another cell.
        int32 kind;
    };
    // makeTree sets this before a viewer is built, so the columns are there from the first time a
    // viewer asks.
    bool withColumns = false;
    bool keyed = false;
    // Title and column of the cells onCellClick answers true for. Tests change it between opening
    // a cell and moving on, so that the start cell and the destination can be taken separately.
    std::vector<std::pair<std::u16string, int32>> taken;
    std::vector<Click> clicks;
    std::vector<CmObject*> keys;
};

// The helpers work on the members viewer, outline and informer, so a test that builds its views by
// another way assigns these before calling rows, selected or press. A test looping over cases
// takes its views out of the window and releases the informer after each round, since the make
// functions overwrite the pointers without releasing anything.
class FolderViewerTest : public ViewTreeTest {
protected:
    // Goes from the users to the used: the views refer to the informer, the informer to the tree,
    // and the tree belongs to the fixture. In another order something would be torn down while
    // still referred to. The informer is already null when a looping test has cleaned up after its
    // last case.
    void TearDown() override {
        window->removeAllSubViews();
        if (informer) informer->release();
        informer = nullptr;
        fixture.reset();
        ViewTreeTest::TearDown();
    }

    // Replaces the tree and the informer of an earlier round. The caller must have removed the
    // views and released the old informer first, because assigning the fixture destroys the old
    // tree. The new informer comes with one reference, which the test holds.
    void makeTree(bool withColumns = false) {
        fixture = std::make_unique<FixtureTree>();
        informer = new FolderInformer(fixture->tree);
        informer->withColumns = withColumns;
    }
    // A tree view on the left and a folder viewer linked to its viewer on the right.
    GFolderViewer* makeLinked(bool withColumns = false) {
        // The tree view has to exist before the folder viewer, which takes the tree view's own
        // inner viewer as the outline to follow. Without a selection in the outline the folder
        // viewer shows no folder.
        makeTree(withColumns);
        treeView = new GTreeView(URect(FRect(0, 0, 100, 200)), informer, 0, 0, 16);
        window->addSubView(treeView);
        outline = treeView->getTreeViewer();
        viewer = new GFolderViewer(URect(FRect(100, 0, 200, 200)), outline);
        window->addSubView(viewer);
        return viewer;
    }
    // Without an outline the viewer shows nothing until a test calls setFolder on it.
    GFolderViewer* makeUnlinked(bool withColumns = false) {
        makeTree(withColumns);
        viewer = new GFolderViewer(URect(FRect(0, 0, 200, 200)), informer);
        window->addSubView(viewer);
        return viewer;
    }

    // Asks for row 0, 1, 2 and so on until locate refuses, so the first position past the end has
    // to be refused or the loop goes on. Each question uses a fresh GTreeRow, so nothing found for
    // one row helps the next.
    Titles rows() {
        Titles titles;
        for (int32 index = 0;; ++index) {
            GTreeRow row;
            row.row = index;
            if (!viewer->locate(row)) break;
            titles.push_back(informer->title(row.entry));
        }
        return titles;
    }
    // Reads the folder viewer unless another viewer is named. The titles come in the order in
    // which the viewer collects its entries, and the comparisons in the tests include that order.
    Titles selected(GTreeViewerBase* from = nullptr) {
        std::vector<GTreeEntry*> entries;
        (from ? from : viewer)->collectSelectedEntries(entries);
        Titles titles;
        for (GTreeEntry* entry : entries) titles.push_back(informer->title(entry));
        return titles;
    }
    std::u16string focus(GTreeViewerBase* from = nullptr) {
        return informer->title((from ? from : viewer)->getFocusEntry());
    }
    // Changes are queued by the update handler and reach their observers on delivery. Without this
    // a linked viewer would not yet have heard of a selection in its outline when the test looks.
    void deliver() { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }
    // Takes the way of a user's selection: the row is located by its entry, selected in the
    // outline, and the change delivered, upon which the folder viewer follows. The entry must have
    // a row in the outline. A failing ASSERT_TRUE leaves just this helper, and the calling test
    // runs on.
    void selectInOutline(GTreeEntry* entry) {
        GTreeRow row;
        row.entry = entry;
        URect rect;
        ASSERT_TRUE(outline->locateRect(row, rect));
        outline->selectRow(row, rect, true);
        deliver();
    }
    // Halfway down a row 16 high: row 3 covers 48 to 63 and gives y = 56. The default x lies right
    // of the icon.
    UPoint onRow(int32 row, int32 x = 60) { return UPoint(x, row * 16 + 8); }
    // Plays one whole mouse click. The event source and the controller are given the position in
    // screen coordinates, while onMouseDown gets it in the viewer's own. Buttons and modifiers are
    // cleared again afterwards so that a Shift from one press does not reach the next, and
    // deferred changes are delivered before the result goes back.
    bool press(const UPoint& where, bool doubleClick = false, int32 modifiers = 0) {
        UPoint screen(where);
        viewer->clientToScreen(screen);
        events.mouse = screen;
        events.buttons = 1;
        events.doubleClick = doubleClick;
        events.heldModifiers = modifiers;
        ui.setModifiers(modifiers);
        ui.setMouseEvent(screen, 1);
        // The button goes up at the first flush, so code that waits for the release inside
        // onMouseDown comes to an end. With the button held down for good such a wait would hang
        // the test.
        events.onFlush = [&] { events.buttons = 0; };
        const bool handled = viewer->onMouseDown(where);
        events.onFlush = nullptr;
        events.buttons = 0;
        events.doubleClick = false;
        events.heldModifiers = 0;
        ui.setModifiers(0);
        deliver();
        return handled;
    }
    // Sends the viewer either the question whether it can carry out the command or the command
    // itself, and returns its answer. The action is held until the message has been handled and
    // then released, since the message refers to it.
    int32 command(const char8* name, bool interpret) {
        auto* action = new GAction(GTreeViewerBase::kEditCategory, name);
        FMessage message(interpret ? GAction::kInterpretMessage : GAction::kCanInterpretMessage);
        message.setObject(GAction::kActionAttribute, action, 0);
        const int32 answer = viewer->handleMessage(&message);
        action->release();
        deliver();
        return answer;
    }

    // Members are built in this order and destroyed in reverse, so the scheme is in place before
    // the controller and the event source are built and goes after them.
    ScopedDefaultScheme scheme;
    UController ui;
    FakeEventHandler events;
    std::unique_ptr<FixtureTree> fixture;
    // Holds the one reference from new. Whoever releases it sets it to null, which is how TearDown
    // knows there is nothing left to do.
    FolderInformer* informer = nullptr;
    // This and the next two are borrowed pointers. They last as long as the views are in the
    // window, and removeAllSubViews ends their use.
    GTreeView* treeView = nullptr;
    GTreeViewer* outline = nullptr;
    GFolderViewer* viewer = nullptr;
};

TEST_F(FolderViewerTest, theRowsAreTheShownFoldersSubEntriesAtFlatRowPositions) {
    struct Case {
        const char* what;
        bool linked;
        int32 folder; // 0 none, 1 the root, 2 Drums, 3 Empty
        Titles rows;
    };
    const Case cases[] = {
        {"unlinked, no folder yet", false, 0, {}},
        {"unlinked, the root", false, 1, {u"Drums", u"Keys", u"Empty", u"notes", u"readme"}},
        {"unlinked, a folder", false, 2, {u"kick", u"snare"}},
        {"unlinked, an empty folder", false, 3, {}},
        {"linked, the outline's current folder", true, 2, {u"kick", u"snare"}},
        {"linked, no current folder", true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.linked)
            makeLinked();
        else
            makeUnlinked();
        GTreeEntry* folders[] = {nullptr, fixture->root, fixture->drums, fixture->empty};
        if (c.linked && folders[c.folder]) selectInOutline(folders[c.folder]);
        if (!c.linked) viewer->setFolder(folders[c.folder]);
        EXPECT_EQ(viewer->getShownFolder(), folders[c.folder]);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(viewer->getRowCount(), int32(c.rows.size()));
        URect content;
        viewer->computeContentSize(content);
        // The rows at 16 pixels each plus 12: the root's five rows give 92, the two of Drums 44.
        // An empty folder still has the 12, while no folder at all has no height, which is why the
        // case's folder and not its row count decides.
        EXPECT_EQ(content.rect.getHeight(), c.folder ? int32(c.rows.size()) * 16 + 12 : 0);
        if (!c.rows.empty()) {
            // Despite its name this is the last row: 4 in the root, 1 in Drums.
            GTreeRow second;
            second.row = int32(c.rows.size()) - 1;
            URect rect;
            ASSERT_TRUE(viewer->locateRect(second, rect));
            EXPECT_EQ(rect.rect.top, second.row * 16) << "no top margin";
            EXPECT_EQ(rect.rect.left, 6);
            // The last line of pixels still belongs to the row: row 4 of the root starts at 64,
            // and y = 79 must give 4 and not 5.
            EXPECT_EQ(viewer->getRowAt(second.row * 16 + 15), second.row);
            EXPECT_EQ(informer->title(viewer->getFocusEntry()), c.rows[0]) << "focused on the first";
        }
        // Views go before the informer they refer to, and both before the next round replaces the
        // tree. The null keeps TearDown from releasing the informer twice after the last case.
        window->removeAllSubViews();
        informer->release();
        informer = nullptr;
    }
}

TEST_F(FolderViewerTest, aFolderSelectedInTheOutlineReplacesTheListAndItsCaption) {
    makeLinked();
    auto* title = new GFolderTitleView(URect(FRect(0, 0, 200, 20)), viewer);
    window->addSubView(title);
    selectInOutline(fixture->drums);
    // Selects snare so that the change to Keys below has a selection to lose.
    viewer->setRowSelected(1, true);
    EXPECT_EQ(selected(), Titles{u"snare"});
    EXPECT_EQ(std::u16string(title->getName().text16()), u"Library\\Drums");

    selectInOutline(fixture->keys);
    EXPECT_EQ(rows(), Titles{u"piano"});
    EXPECT_EQ(selected(), Titles{}) << "the old folder's selection is emptied";
    EXPECT_EQ(focus(), u"piano");
    // The caption is the path from the root down, the titles joined by a single backslash; the
    // root's title is Library.
    EXPECT_EQ(std::u16string(title->getName().text16()), u"Library\\Keys");
}

// With an outline the folder changes by a detour: the viewer has the outline select the folder,
// and the outline's change brings the viewer there. Without one the viewer changes its own folder.
// The tests of the outline's selection therefore apply to the linked cases alone.
TEST_F(FolderViewerTest, enteringAFolderAndItsParentWorkWithAndWithoutAnOutline) {
    struct Case {
        const char* what;
        bool linked;
        bool collapseParentFirst;
    };
    const Case cases[] = {
        {"linked: the outline selects the folder", true, false},
        {"linked: a collapsed parent is expanded in the outline first", true, true},
        {"unlinked: the viewer shows the folder itself", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.linked) {
            makeLinked();
            selectInOutline(fixture->root);
        } else {
            makeUnlinked();
            viewer->setFolder(fixture->root);
        }
        // With the root collapsed Drums has no row in the outline that could be selected, so
        // entering it must expand the root first. The folder viewer still lists the root's
        // entries, and the double click finds Drums in row 0 as before.
        if (c.collapseParentFirst) fixture->tree->setExpanded(fixture->root, false);
        // Drums is row 0 of the root; a double click on its icon enters it.
        press(onRow(0, 10), true);
        deliver();
        EXPECT_EQ(viewer->getShownFolder(), fixture->drums);
        EXPECT_EQ(rows(), (Titles{u"kick", u"snare"}));
        if (c.linked) {
            EXPECT_EQ(outline->getCurrentFolder(), fixture->drums);
            EXPECT_EQ(selected(outline), Titles{u"Drums"});
            EXPECT_TRUE(fixture->root->isExpanded());
        }
        viewer->selectParent();
        deliver();
        EXPECT_EQ(viewer->getShownFolder(), fixture->root) << "back to the parent";
        window->removeAllSubViews();
        informer->release();
        informer = nullptr;
    }
}

TEST_F(FolderViewerTest, aClickSelectsActivatesTheCellRenamesTheTitleOrOnlyClosesACell) {
    // The root's rows: 0 Drums, 1 Keys, 2 Empty, 3 notes, 4 readme; notes has no icon.
    struct Press {
        int32 row;
        // An x of 10 means different things by row: on Drums it hits the icon, on notes, which has
        // none, the title. That is why the same number starts a rename in one case and just
        // selects in another.
        int32 x;
        int32 modifiers;
    };
    struct Case {
        const char* what;
        bool renaming;
        bool informerTakes; // notes' name cell
        std::vector<Press> presses;
        bool moveFocusToKeysFirst; // between the presses, as the keys would
        Titles selected;
        bool renames;
        // The kinds the informer should have been asked with, in order. An empty list says that it
        // was not asked at all, which is stricter than being asked and refusing.
        std::vector<int32> cellKinds;
    };
    const Case cases[] = {
        {"a click on a title starts its rename at once",
         true,
         false,
         {{3, 10, 0}},
         false,
         {u"notes"},
         true,
         {0}},
        {"unless the informer takes the click first",
         true,
         true,
         {{3, 10, 0}},
         false,
         {u"notes"},
         false,
         {0}},
        {"a click on a folder's icon only selects", true, false, {{0, 10, 0}}, false, {u"Drums"}, false, {}},
        {"without renaming the click activates the cell",
         false,
         false,
         {{3, 10, 0}},
         false,
         {u"notes"},
         false,
         {0}},
        {"Shift extends the selection and activates nothing",
         true,
         false,
         {{0, 10, 0}, {2, 10, UKeyCode::kShift}},
         false,
         {u"Drums", u"Keys", u"Empty"},
         false,
         {}},
        {"a click after an active cell whose row lost the selection only closes that cell",
         true,
         true,
         {{3, 10, 0}, {2, 10, 0}},
         true,
         {u"Keys"},
         false,
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeUnlinked();
        viewer->setFolder(fixture->root);
        viewer->setRenameAllowed(c.renaming);
        if (c.informerTakes) informer->taken.push_back({u"notes", 0});
        for (size_t i = 0; i < c.presses.size(); ++i) {
            // In the last case the first press leaves notes' cell active in row 3, and the focus
            // then goes to Keys without closing it. The second press, on Empty in row 2, is used
            // up by closing the cell: the selection stays on Keys and the informer is not asked a
            // second time.
            if (i == 1 && c.moveFocusToKeysFirst) {
                EXPECT_EQ(viewer->getActivatedRow(), 3) << "the informer took the cell";
                viewer->setFocusEntry(fixture->keys, false, false, true);
            }
            EXPECT_TRUE(press(onRow(c.presses[i].row, c.presses[i].x), false, c.presses[i].modifiers));
        }
        EXPECT_EQ(selected(), c.selected);
        EXPECT_EQ(viewer->getEditControl() != nullptr, c.renames);
        std::vector<int32> kinds;
        for (const FolderInformer::Click& click : informer->clicks) kinds.push_back(click.kind);
        EXPECT_EQ(kinds, c.cellKinds);
        // Ends a rename that a case left open before the viewer is taken out of the window.
        viewer->setEditControl(nullptr);
        window->removeAllSubViews();
        informer->release();
        informer = nullptr;
    }
}

// Return tries three things in turn: the informer may take the cell, then the name column may
// rename, and then a folder is entered. Keys made read-only shows the last step: the informer
// refuses, the rename is not possible, so the folder opens. For notes in column 1 none of them
// applies and the key is answered with false.
TEST_F(FolderViewerTest, returnOpensTheCellRenamesOrEntersAFolder) {
    struct Case {
        const char* what;
        // A pointer to member, because the table is written before a tree exists. Each round
        // applies it to its own fixture and gets that round's entry.
        GTreeEntry* FixtureTree::*focus;
        int32 editedColumn;
        bool informerTakes;
        bool renaming;
        bool readOnly;
        bool answer;
        bool renames;
        bool enters;
    };
    const Case cases[] = {
        {"the informer takes the cell", &FixtureTree::notes, 0, true, true, false, true, false, false},
        {"the name column renames", &FixtureTree::notes, 0, false, true, false, true, true, false},
        {"a folder outside the name column is entered", &FixtureTree::drums, 1, false, true, false, true,
         false, true},
        {"without renaming a folder is entered", &FixtureTree::drums, 0, false, false, false, true, false,
         true},
        {"a folder that does not rename is entered", &FixtureTree::keys, 0, false, true, true, true, false,
         true},
        {"any other entry answers false", &FixtureTree::notes, 1, false, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeUnlinked(true);
        viewer->setFolder(fixture->root);
        GTreeEntry* entry = (*fixture).*c.focus;
        if (c.readOnly) entry->setFlag(GTreeEntry::kEditable, false);
        if (c.informerTakes) informer->taken.push_back({informer->title(entry), c.editedColumn});
        viewer->setRenameAllowed(c.renaming);
        viewer->setFocusEntry(entry, false, false, true);
        // The edited column moves the way Left and Right move it.
        while (viewer->getEditedColumn() != c.editedColumn) viewer->onLeftRight(false);
        EXPECT_EQ(viewer->onKeyDown(UKeyCode(0, UKeyCode::kReturn, 0)), c.answer);
        EXPECT_EQ(viewer->getEditControl() != nullptr, c.renames);
        EXPECT_EQ(viewer->getShownFolder(), c.enters ? entry : fixture->root);
        viewer->setEditControl(nullptr);
        window->removeAllSubViews();
        informer->release();
        informer = nullptr;
    }
}

TEST_F(FolderViewerTest, aCellEditMovesFromCellToCellAndEndsWhenNoCellTakesIt) {
    using Cells = std::vector<std::pair<std::u16string, int32>>;
    struct Case {
        const char* what;
        std::u16string start;
        int32 startColumn;
        uint8 key;
        uint8 modifiers;
        Cells taken;
        bool hideSize;
        std::u16string focus; // where the edit went
        int32 column;
        // Counts the questions up to and including the cell that takes the edit. From kick's
        // column 0 to snare's column 1 these are kick 1, kick 2, snare 0 and snare 1, so 4. When
        // no cell takes it, the other five of the six are asked and the start is not asked again.
        // By rows there is one other cell in the column, so 1.
        int32 tried; // cells the informer was asked
    };
    const Case cases[] = {
        {"Tab: the next cell", u"kick", 0, UKeyCode::kTab, 0, {{u"kick", 1}}, false, u"kick", 1, 1},
        {"Tab at the last column: the first cell of the row below",
         u"kick",
         2,
         UKeyCode::kTab,
         0,
         {{u"snare", 0}},
         false,
         u"snare",
         0,
         1},
        {"Tab in the last row wraps to the first",
         u"snare",
         2,
         UKeyCode::kTab,
         0,
         {{u"kick", 0}},
         false,
         u"kick",
         0,
         1},
        {"Shift+Tab at the first column: the last cell of the row above",
         u"snare",
         0,
         UKeyCode::kTab,
         UKeyCode::kShift,
         {{u"kick", 2}},
         false,
         u"kick",
         2,
         1},
        {"Down keeps the column", u"kick", 1, UKeyCode::kDown, 0, {{u"snare", 1}}, false, u"snare", 1, 1},
        {"cells not taken are passed over",
         u"kick",
         0,
         UKeyCode::kTab,
         0,
         {{u"snare", 1}},
         false,
         u"snare",
         1,
         4},
        {"a hidden column is skipped", u"kick", 0, UKeyCode::kTab, 0, {{u"snare", 0}}, true, u"snare", 0, 2},
        {"PgDown ends the edit and keeps the column",
         u"kick",
         1,
         UKeyCode::kPageDown,
         0,
         {},
         false,
         u"kick",
         1,
         0},
        {"no cell taken: one cycle, then the edit ends",
         u"kick",
         0,
         UKeyCode::kTab,
         0,
         {},
         false,
         u"kick",
         0,
         5},
        {"no cell taken by rows either", u"kick", 1, UKeyCode::kUp, 0, {}, false, u"kick", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeUnlinked(true);
        // With renaming on, a name cell the informer refuses would open a rename and stop the
        // stepping there, so the cases about refused cells would end too early.
        viewer->setRenameAllowed(false);
        viewer->setFolder(fixture->drums);
        if (c.hideSize) {
            // The column is made hideable before it is hidden, and the answer is asserted so that
            // the case cannot run with Size still showing.
            viewer->getColumnList()->findColumn(1)->setFlag(UColumn::kHideable, true);
            ASSERT_TRUE(viewer->getColumnList()->setColumnVisible(1, false));
        }
        GTreeEntry* start = informer->title(fixture->kick) == c.start ? fixture->kick : fixture->snare;
        viewer->setFocusEntry(start, false, false, true);
        // For the moment only the start cell is taken, so that openFocus below succeeds through
        // the informer.
        informer->taken = {{c.start, c.startColumn}};
        // Opens the start cell's edit through the informer, which takes it.
        while (viewer->getEditedColumn() != c.startColumn) viewer->onLeftRight(false);
        ASSERT_TRUE(viewer->openFocus());
        // A plain view plays the open cell's editor, since this informer makes none. The viewer
        // then has an edit to move when the key arrives.
        auto* control = new UView(URect(FRect(0, 0, 10, 10)), nullptr);
        viewer->setEditControl(control);
        // From here on the destination alone is taken, and the click that opened the start cell is
        // dropped so that only questions raised by the key are counted.
        informer->taken = c.taken;
        informer->clicks.clear();
        EXPECT_TRUE(viewer->onKeyDown(UKeyCode(0, c.key, c.modifiers)));
        EXPECT_EQ(focus(), c.focus);
        EXPECT_EQ(viewer->getEditedColumn(), c.column);
        EXPECT_EQ(int32(informer->clicks.size()), c.tried) << "the stepping ended";
        for (const FolderInformer::Click& click : informer->clicks)
            EXPECT_EQ(click.kind, GFolderViewer::kMovedIntoCell);
        // Empty in every case: the old control goes when the edit leaves its cell, and this
        // informer puts none into the new one even where it takes the cell.
        EXPECT_EQ(viewer->getEditControl(), nullptr);
        window->removeAllSubViews();
        informer->release();
        informer = nullptr;
    }
}

TEST_F(FolderViewerTest, aCellEditMovedIntoTheNameColumnRenamesOverTheTitle) {
    // Tab from kick's last cell (or, without columns, from kick) moves the edit into snare's name
    // cell, which no informer takes, so snare's rename opens there.
    struct Case {
        const char* what;
        bool withColumns;
        int32 margin;
    };
    const Case cases[] = {
        {"columns, the usual margin", true, GTreeViewerBase::kDefaultMargin},
        {"columns, a wide margin", true, 40},
        {"no columns, the usual margin", false, GTreeViewerBase::kDefaultMargin},
        {"no columns, a wide margin", false, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeUnlinked(c.withColumns);
        viewer->setMargins(c.margin, GTreeViewerBase::kDefaultMargin);
        viewer->setRenameAllowed(true);
        viewer->setFolder(fixture->drums);
        viewer->setFocusEntry(fixture->kick, false, false, true);
        // The last column of the row, so that a single Tab reaches snare's name cell. Without
        // columns a row is one cell, numbered 0, and the Tab leaves it at once.
        const int32 startColumn = c.withColumns ? 2 : 0;
        while (viewer->getEditedColumn() != startColumn) viewer->onLeftRight(false);
        informer->taken = {{u"kick", startColumn}};
        ASSERT_TRUE(viewer->openFocus());
        viewer->setEditControl(new UView(URect(FRect(0, 0, 10, 10)), nullptr));
        // With nothing taken the informer refuses snare's name cell, which leaves the way free for
        // the viewer's own rename.
        informer->taken.clear();
        EXPECT_TRUE(viewer->onKeyDown(UKeyCode(0, UKeyCode::kTab, 0)));
        ASSERT_EQ(focus(), u"snare");
        CmObject* control = viewer->getEditControl();
        // Checked before the cast below, which does not test the type itself.
        ASSERT_TRUE(control && control->isTypeOf("UTextEdit")) << "the rename is open";
        const FRect frame = static_cast<UTextEdit*>(control)->getFrameRect().rect;
        // The edit covers the title: it starts where the title starts (the margin, then the
        // icon) less the rename's 2 pixels, in the name column's band of snare's row.
        EXPECT_EQ(frame.left, c.margin + viewer->getIconWidth(fixture->snare) - 2);
        // Snare is row 1, and the edit stands out 2 pixels above and below it: with rows of 16 it
        // reaches from 14 to 34.
        EXPECT_EQ(frame.top, GTreeViewerBase::kDefaultRowHeight - 2);
        EXPECT_EQ(frame.bottom, 2 * GTreeViewerBase::kDefaultRowHeight + 2);
        // With columns the cell moved right by the margin ends the margin beyond the name
        // column (120 wide), and the rename adds 5 pixels.
        if (c.withColumns) {
            // The wide margin gives 120 + 40 + 5 = 165.
            EXPECT_EQ(frame.right, 120 + c.margin + 5);
        }
        viewer->setEditControl(nullptr);
        window->removeAllSubViews();
        informer->release();
        informer = nullptr;
    }
}

TEST_F(FolderViewerTest, leftAndRightStepOverTheVisibleColumnsAndWrapIntoTheNextRow) {
    struct Case {
        const char* what;
        bool hideSize;
        // One entry for each key press, in order: true is Left, false is Right. Three times Right
        // from kick's column 0 goes to 1, 2 and then snare's 0, and a Left after that comes back
        // to kick's 2. With Size hidden two presses are enough for snare: 2, then 0.
        std::vector<bool> lefts;
        int32 column;
        std::u16string focus;
    };
    const Case cases[] = {
        {"Right", false, {false}, 1, u"kick"},
        {"Right twice", false, {false, false}, 2, u"kick"},
        {"Right past the last: the first column of the row below", false, {false, false, false}, 0, u"snare"},
        {"Left at the first column: the last column of the row above",
         false,
         {false, false, false, true},
         2,
         u"kick"},
        {"a hidden column is passed over", true, {false}, 2, u"kick"},
        {"and counts in no wrap", true, {false, false}, 0, u"snare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeUnlinked(true);
        viewer->setFolder(fixture->drums);
        if (c.hideSize) {
            viewer->getColumnList()->findColumn(1)->setFlag(UColumn::kHideable, true);
            ASSERT_TRUE(viewer->getColumnList()->setColumnVisible(1, false));
        }
        viewer->setFocusEntry(fixture->kick, false, false, true);
        ASSERT_EQ(viewer->getEditedColumn(), 0) << "a shown folder starts at the name column";
        for (const bool left : c.lefts) viewer->onLeftRight(left);
        EXPECT_EQ(viewer->getEditedColumn(), c.column);
        EXPECT_EQ(focus(), c.focus);
        window->removeAllSubViews();
        informer->release();
        informer = nullptr;
    }
    // A viewer that has never shown a folder; TearDown clears this one away.
    makeUnlinked(true);
    EXPECT_EQ(viewer->getEditedColumn(), -1) << "before any folder, no column";
}

// Two viewers share one informer and stand on different entries, so a selection saved in a common
// place would show up in the wrong viewer. The entries are not really replaced: Keys is still row
// 1 of the root, and looking by key or by row has to lead to the same entry.
TEST_F(FolderViewerTest, aRebuildRestoresEachViewersOwnSelectionAndFocus) {
    struct Case {
        const char* what;
        bool keyed;
    };
    const Case cases[] = {{"the focus found again by key", true}, {"the focus found again by row", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeUnlinked();
        informer->keyed = c.keyed;
        viewer->setFolder(fixture->root);
        auto* other = new GFolderViewer(URect(FRect(0, 0, 200, 200)), informer);
        window->addSubView(other);
        other->setFolder(fixture->root);
        viewer->setFocusEntry(fixture->keys, false, false, true);
        other->setFocusEntry(fixture->notes, false, false, true);
        // The informer's rebuild of the root, as it tells its views.
        fixture->root->setFlag(GTreeEntry::kRebuilding, true);
        viewer->informerEntryChanged(fixture->root, 0);
        other->informerEntryChanged(fixture->root, 0);
        fixture->root->setFlag(GTreeEntry::kRebuilding, false);
        EXPECT_EQ(selected(), Titles{}) << "emptied while the entries are rebuilt";
        const int32 after = GTreeInformer::kViewRebuild | GTreeInformer::kViewBatch;
        viewer->informerEntryChanged(fixture->root, after);
        other->informerEntryChanged(fixture->root, after);
        EXPECT_EQ(selected(), Titles{u"Keys"});
        EXPECT_EQ(focus(), u"Keys");
        EXPECT_EQ(selected(other), Titles{u"notes"}) << "not the other viewer's selection";
        EXPECT_EQ(focus(other), u"notes");
        window->removeAllSubViews();
        informer->release();
        informer = nullptr;
    }
}

// The question and the command are answered differently. The first gives 0 and leaves the
// selection as it was, the second gives 1 and selects all five rows of the root.
TEST_F(FolderViewerTest, selectAllIsNotOfferedButCarriedOut) {
    makeUnlinked();
    viewer->setFolder(fixture->root);
    EXPECT_EQ(command(GTreeViewerBase::kSelectAllCommand, false), 0);
    EXPECT_EQ(selected(), Titles{});
    EXPECT_EQ(command(GTreeViewerBase::kSelectAllCommand, true), 1);
    EXPECT_EQ(selected(), (Titles{u"Drums", u"Keys", u"Empty", u"notes", u"readme"}));
}

TEST_F(FolderViewerTest, aHeaderClickSortsOrReversesOnlyTheShownFolder) {
    struct Case {
        const char* what;
        int32 listFlags;
        // An empty list does not mean that no rows are expected; it marks the case whose order is
        // checked against the tree's own comparison.
        Titles rows;
    };
    const Case cases[] = {
        {"a new sort column re-sorts the folder", UColumnList::kSortChanged, {}},
        {"a new direction reverses it",
         UColumnList::kSortChanged | UColumnList::kDirectionChanged,
         {u"readme", u"notes", u"Empty", u"Keys", u"Drums"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeUnlinked(true);
        fixture->root->setFlag(GTreeEntry::kSorted, true);
        // Drums is marked as sorted too, so that its unchanged order shows that the header click
        // was confined to the shown folder and not that Drums could not be sorted.
        fixture->drums->setFlag(GTreeEntry::kSorted, true);
        viewer->setFolder(fixture->root);
        UColumnList* list = viewer->getColumnList();
        list->setSortingColumn(0);
        // The change flags tell the viewer what happened and have to be set before the
        // notification, which it receives at the delivery two lines on.
        list->setFlags(list->getFlags() | UColumnList::kSortColumns | c.listFlags);
        list->notifyChanged(UColumnList::kChangedMessage);
        deliver();
        if (c.rows.empty()) {
            // In the tree's own order.
            GTreeEntry* previous = nullptr;
            for (GTreeEntry* sub = fixture->root->getFirstSubEntry(); sub;
                 previous = sub, sub = sub->getNextSibling())
                if (previous) {
                    // Neighbours may compare as equal, so the check allows 0 and asks merely that
                    // no entry comes before a smaller one.
                    EXPECT_LE(fixture->tree->compareEntries(previous, sub), 0);
                }
            // The fixture's order differs from the sorted one, so this fails if the header change
            // did nothing at all.
            EXPECT_NE(rows(), (Titles{u"Drums", u"Keys", u"Empty", u"notes", u"readme"}));
        } else {
            EXPECT_EQ(rows(), c.rows);
        }
        EXPECT_EQ(fixture->tree->getEntryTitle(fixture->drums->getFirstSubEntry()), std::u16string(u"kick"))
            << "other folders keep their order";
        window->removeAllSubViews();
        informer->release();
        informer = nullptr;
    }
}

TEST_F(FolderViewerTest, cellsAreDrawnByTheInformerAndSelectedRowsAreFilledWhole) {
    class DrawingInformer : public FolderInformer {
    public:
        using FolderInformer::FolderInformer;
        // Records the question and then refuses column 0 unless drawsNames is set. A refused name
        // cell is the viewer's to draw, and the other cells count as drawn.
        bool drawCell(GTreeEntry* entry, UDrawPort&, const URect& cell, int32 column, int32 row) override {
            cells.push_back({title(entry), column, row, cell.rect.left});
            return drawsNames || column != 0;
        }
        struct Cell {
            std::u16string entry;
            int32 column;
            int32 row;
            int32 left;
        };
        std::vector<Cell> cells;
        bool drawsNames = false;
    };
    for (const bool drawsNames : {false, true}) {
        SCOPED_TRACE(drawsNames ? "the informer draws the name cells" : "the viewer draws the names");
        fixture = std::make_unique<FixtureTree>();
        // Built by hand because makeTree makes the plain FolderInformer. The base pointer below
        // refers to the same object and its single reference, so the helpers and the clean-up work
        // as elsewhere.
        auto* drawing = new DrawingInformer(fixture->tree);
        drawing->withColumns = true;
        drawing->drawsNames = drawsNames;
        informer = drawing;
        viewer = new GFolderViewer(URect(FRect(0, 0, 300, 100)), informer);
        window->addSubView(viewer);
        viewer->setFolder(fixture->drums);
        viewer->setFocusEntry(fixture->snare, false, false, true);
        RecordingDrawDevice device;
        drawing->cells.clear();
        // The recording device is no draw port: the informer is asked only through a port.
        viewer->drawContent(device, URect(FRect(0, 0, 300, 100)));
        EXPECT_TRUE(drawing->cells.empty());
        const uint32 selection = informer->getAppearance().getColour(GTreeViewerBase::kSelectionColour);
        bool wholeRow = false;
        // Snare is row 1 and starts at y = 16. The fill has to begin at 0 and reach at least 220,
        // the sum of the three widths, so that a fill of the name cell alone does not pass.
        for (const RecordingDrawDevice::Fill& fill : device.fills)
            if (fill.color == selection && fill.rect.left == 0 && fill.rect.top == 16 &&
                fill.rect.right >= 220)
                wholeRow = true;
        EXPECT_TRUE(wholeRow) << "the selected row is filled over the whole width";
        // Kick's name must appear with either setting of drawsNames: without a port the informer
        // is not asked, and the viewer draws the title itself.
        bool namesDrawn = false;
        for (const std::u16string& text : device.strings) namesDrawn = namesDrawn || text == u"kick";
        EXPECT_TRUE(namesDrawn);

        drawing->cells.clear();
        UDrawPort port(viewer);
        viewer->drawContent(port, URect(FRect(0, 0, 300, 100)));
        std::vector<std::pair<std::u16string, int32>> asked;
        for (const DrawingInformer::Cell& cell : drawing->cells) asked.push_back({cell.entry, cell.column});
        // Row by row and from left to right within a row. The name cells are in the list for both
        // settings, because the informer is asked before the viewer falls back on its own drawing.
        const std::vector<std::pair<std::u16string, int32>> expected = {
            {u"kick", 0}, {u"kick", 1}, {u"kick", 2}, {u"snare", 0}, {u"snare", 1}, {u"snare", 2}};
        EXPECT_EQ(asked, expected);
        for (const DrawingInformer::Cell& cell : drawing->cells) {
            if (cell.column == 1) {
                EXPECT_EQ(cell.left, 120);
            }
            if (cell.column == 2) {
                EXPECT_EQ(cell.left, 180);
            }
        }
        window->removeAllSubViews();
        informer->release();
        informer = nullptr;
    }
}

TEST_F(FolderViewerTest, aShownFolderThatLeavesTheTreeLeavesAnEmptyList) {
    makeUnlinked();
    viewer->setFolder(fixture->keys);
    // Taking Keys out of the tree may drop the last other reference. This one keeps the entry
    // valid for the fixture's pointer until the release at the end.
    fixture->keys->addRef();
    ASSERT_TRUE(fixture->tree->removeEntry(fixture->keys));
    // Removing the entry and telling the views are separate steps; the viewer lets go of the
    // folder once it has been told.
    fixture->announceChange();
    EXPECT_EQ(viewer->getShownFolder(), nullptr);
    EXPECT_EQ(viewer->getRowCount(), 0);
    fixture->keys->release();
}

TEST_F(FolderViewerTest, theFocusFrameOutlinesTheRowOrOnlyTheFocusedCell) {
    for (const bool withColumns : {false, true}) {
        SCOPED_TRACE(withColumns ? "columns: the cell" : "one column: the whole row");
        makeUnlinked(withColumns);
        viewer->setFolder(fixture->drums);
        viewer->takeFocus();
        ASSERT_TRUE(viewer->hasFocus());
        viewer->setFocusEntry(fixture->snare, false, false, true);
        if (withColumns)
            while (viewer->getEditedColumn() != 1) viewer->onLeftRight(false);
        RecordingDrawDevice device;
        viewer->drawContent(device, URect(FRect(0, 0, 200, 200)));
        const uint32 focusColour = informer->getAppearance().getColour(GTreeViewerBase::kFocusColour);
        std::vector<FRect> frames;
        for (const RecordingDrawDevice::Fill& frame : device.frames)
            if (frame.color == focusColour) frames.push_back(frame.rect);
        ASSERT_EQ(frames.size(), 1u);
        // The Size cell starts at 120 and is 60 wide, and its frame ends one pixel short of the
        // next cell, at 179. Without columns the frame runs over the full 200 of the viewer. Both
        // lie in snare's row, from 16 on.
        const FRect expected = withColumns ? FRect(120, 16, 179, 32) : FRect(0, 16, 200, 32);
        EXPECT_EQ(frames[0].left, expected.left);
        EXPECT_EQ(frames[0].right, expected.right);
        EXPECT_EQ(frames[0].top, expected.top);
        window->removeAllSubViews();
        informer->release();
        informer = nullptr;
    }
}

// --- the views around it ---

TEST_F(FolderViewerTest, theExplorerViewsFolderPaneFollowsItsTreePane) {
    struct Case {
        const char* what;
        const char16* columnTitle;
        bool showTitle;
        uint64 folderStyle;
    };
    const Case cases[] = {
        {"with caption and header", u"Folders", true, 0x18803 | UScrollView::kHeader},
        {"with caption", nullptr, true, 0x18803},
        {"without caption: a horizontal bar and a frame", nullptr, false, 0x11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeTree();
        auto* explorer =
            new GExplorerView(URect(FRect(0, 0, 200, 200)), informer, c.columnTitle, c.showTitle, 80, 16);
        window->addSubView(explorer);
        ASSERT_NE(explorer->getTreeView(), nullptr);
        ASSERT_NE(explorer->getFolderView(), nullptr);
        EXPECT_EQ(explorer->getTitleView() != nullptr, c.showTitle);
        EXPECT_NE(explorer->getSeparator(), nullptr);
        // Automatic bars come and go with the content; the rest of the style stays as made.
        const uint64 kept = UScrollView::kHeader | UScrollView::kFrame | UScrollView::kRepaintOnScroll |
                            UScrollView::kAutoHorizontalBar | UScrollView::kAutoVerticalBar;
        EXPECT_EQ(explorer->getFolderView()->getStyle() & kept, c.folderStyle & kept);
        if (!c.showTitle) {
            // The horizontal bar is not part of the mask above and so has to be tested separately.
            EXPECT_TRUE(explorer->getFolderView()->getStyle() & UScrollView::kHorizontalBar);
        }
        const int32 treeWidth = explorer->getTreeView()->getFrameRect().rect.getWidth();
        EXPECT_LE(treeWidth, 80);
        // The divider takes its room out of the tree pane, so the pane may be narrower than the 80
        // asked for by up to the divider's size.
        EXPECT_GE(treeWidth, 80 - USeparatorView::getDefaultDividerSize()) << "room made for the divider";
        UColumnList* treeColumns = explorer->getTreeView()->getTreeViewer()->getColumnList();
        // A tree pane made without a column title may have no column list at all, which counts as
        // no columns.
        EXPECT_EQ(treeColumns ? treeColumns->getColumnCount() : 0, c.columnTitle ? 1 : 0);
        EXPECT_FALSE(explorer->getTreeView()->getTreeViewer()->showsLeaves()) << "folders only";

        // The helpers are pointed at the viewers inside the explorer, so that selectInOutline and
        // rows drive the two panes. They are set back to null after the views are gone.
        outline = explorer->getTreeView()->getTreeViewer();
        viewer = explorer->getFolderView()->getFolderViewer();
        ASSERT_EQ(viewer->getLinkedViewer(), outline);
        selectInOutline(fixture->drums);
        EXPECT_EQ(rows(), (Titles{u"kick", u"snare"}));
        if (c.showTitle) {
            EXPECT_EQ(std::u16string(explorer->getTitleView()->getName().text16()), u"Library\\Drums");
        }

        // A copy has no subviews, so it names no panes.
        auto* copy = static_cast<GExplorerView*>(explorer->clone());
        EXPECT_EQ(copy->getTreeView(), nullptr);
        EXPECT_EQ(copy->getFolderView(), nullptr);
        copy->release();
        window->removeAllSubViews();
        outline = nullptr;
        viewer = nullptr;
        informer->release();
        informer = nullptr;
    }
}

TEST_F(FolderViewerTest, aRowOutOfSightIsScrolledIntoTheFolderView) {
    makeTree();
    // Room for two rows of the root's five.
    auto* view = new GFolderView(URect(FRect(0, 0, 150, 40)), informer, 0, 16);
    window->addSubView(view);
    viewer = view->getFolderViewer();
    viewer->setFolder(fixture->root);
    EXPECT_FALSE(viewer->scrollRowVisible(0)) << "already visible";
    // The answer says whether anything was scrolled. Row 4 covers 64 to 80, outside the first 40
    // pixels, so the view has to move; asked again it finds the row in sight and answers false.
    EXPECT_TRUE(viewer->scrollRowVisible(4));
    deliver();
    URect visible;
    ASSERT_TRUE(viewer->getVisibleClientRect(visible));
    EXPECT_LE(visible.rect.top, 4 * 16);
    EXPECT_GE(visible.rect.bottom, 5 * 16);
    EXPECT_FALSE(viewer->scrollRowVisible(4)) << "nothing more to scroll";
    // Not added to any view, so it has no scroll view to move and has to be released by the test.
    auto* loose = new GFolderViewer(URect(FRect(0, 0, 10, 10)), informer);
    EXPECT_FALSE(loose->scrollRowVisible(0)) << "no scroll view around it";
    loose->release();
}

TEST_F(FolderViewerTest, theFolderViewsBuildTheirViewerLinkedOrOnItsOwn) {
    makeTree();
    auto* tree = new GTreeView(URect(FRect(0, 0, 100, 100)), informer, 0, 0, 16);
    window->addSubView(tree);
    auto* byView = new GFolderView(URect(FRect(0, 0, 100, 100)), tree, UScrollView::kHeader, 16);
    auto* byViewer = new GFolderView(URect(FRect(0, 0, 100, 100)), tree->getTreeViewer(), 0, 16);
    auto* own = new GFolderView(URect(FRect(0, 0, 100, 100)), informer, 0, 16);
    EXPECT_EQ(byView->getFolderViewer()->getLinkedViewer(), tree->getTreeViewer());
    EXPECT_NE(byView->getHeaderView(), nullptr) << "a header over the contents' columns";
    EXPECT_EQ(byViewer->getFolderViewer()->getLinkedViewer(), tree->getTreeViewer());
    EXPECT_EQ(own->getFolderViewer()->getLinkedViewer(), nullptr);
    EXPECT_EQ(own->getFolderViewer()->getInformer(), informer);
    // The caption watches the viewer inside own, and for that reason it is released before own at
    // the end. None of the three folder views is in the window, so each is released by hand; the
    // tree view is the window's.
    auto* title = new GFolderTitleView(URect(FRect(0, 0, 100, 20)), own->getFolderViewer());
    // The client area of the 100 by 20 caption leaves 2 pixels free at the left, 1 at the right
    // and 2 at the bottom.
    EXPECT_EQ(title->getClientRect().rect.left, 2);
    EXPECT_EQ(title->getClientRect().rect.right, 99);
    EXPECT_EQ(title->getClientRect().rect.bottom, 18);
    own->getFolderViewer()->setFolder(fixture->keys);
    // No delivery comes between setFolder and this check: the caption must be right at once when
    // the folder is set directly.
    EXPECT_EQ(std::u16string(title->getName().text16()), u"Library\\Keys");
    own->getFolderViewer()->setFolder(nullptr);
    EXPECT_TRUE(title->getName().isEmpty()) << "no stale path";
    title->release();
    byView->release();
    byViewer->release();
    own->release();
}

} // namespace
