// The tree viewer over the fixture tree: rows, indentation, icon widths and row counts under each
// option set; the options as stored; the focus and the selection after changes of the tree and
// of its entries; the name column widened to the content unless fixed, with the tooltip of a
// title that does not fit; a header click re-sorting the whole tree; and what a paint draws.
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/ui/window/windows/uschemecolor.h"
#include "tests/support/ui/fakewindowsystem.h"
#include "tests/support/ui/recordingdrawdevice.h"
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

// A viewer of 200 x 200 filling the test window, over the fixture tree.
class TreeViewerTest : public ViewTreeTest {
protected:
    // The viewer goes before the fixture whose informer it shows, and the base class comes last
    // since its window is used in the first step.
    void TearDown() override {
        window->removeAllSubViews();
        viewer = nullptr;
        fixture.reset();
        ViewTreeTest::TearDown();
    }

    // Replaces the viewer but keeps the fixture as long as the column setting matches. A test may
    // therefore prepare a fixture before calling this, and changes made to the tree or informer
    // carry over into the next viewer. A test whose cases alter the tree drops or replaces the
    // fixture itself in each round.
    GTreeViewer* make(int32 options, bool withColumns = false) {
        if (viewer) window->removeAllSubViews();
        // The null check has to come first, as the second condition reads through the fixture.
        if (!fixture || withColumns != fixture->informer->withColumns)
            fixture = std::make_unique<FixtureTree>(withColumns);
        viewer = new GTreeViewer(URect(FRect(0, 0, 200, 200)), fixture->informer, options);
        EXPECT_TRUE(window->addSubView(viewer));
        return viewer;
    }

    // Walks the row numbers upwards until locate() fails, which it does past the last row. The
    // result is what the viewer shows, from top to bottom; entries in collapsed folders are
    // missing from it.
    Titles rows() {
        Titles titles;
        for (int32 index = 0;; ++index) {
            // A new row in each round leaves the entry unset, so that locate() works from the
            // number alone.
            GTreeRow row;
            row.row = index;
            if (!viewer->locate(row)) break;
            titles.push_back(fixture->tree->getEntryTitle(row.entry));
        }
        return titles;
    }

    // The order matters to callers that compare the whole list: kick is expected before snare.
    std::vector<GTreeEntry*> selected() {
        std::vector<GTreeEntry*> entries;
        viewer->collectSelectedEntries(entries);
        return entries;
    }

    // The rectangle starts at the entry's indentation and covers icon box and title, not the width
    // of the view. The entry must have a visible row; for one in a collapsed folder the
    // expectation fails.
    FRect rowRect(GTreeEntry* entry) {
        GTreeRow row;
        row.entry = entry;
        URect rect;
        EXPECT_TRUE(viewer->locateRect(row, rect));
        return rect.rect;
    }

    ScopedDefaultScheme scheme;
    std::unique_ptr<FixtureTree> fixture;
    // Taken down by the window once added. Null means that make() has no earlier viewer to remove.
    GTreeViewer* viewer = nullptr;
};

TEST_F(TreeViewerTest, eachOptionSetShowsItsRowsIndentedFromItsMargins) {
    // Piano is missing because its folder Keys starts collapsed.
    const Titles all = {u"Library", u"Drums", u"kick", u"snare", u"Keys", u"Empty", u"notes", u"readme"};
    const Titles withoutRoot(all.begin() + 1, all.end());
    struct Case {
        const char* what;
        int32 options;
        Titles rows;
        int32 drumsLeft; // x of the folder at depth 1
        int32 firstTop;  // y of row 0
        int32 margin;
    };
    // A step of indentation is 20, so a folder at depth 1 starts at 6 + 20 = 26. With both grid
    // lines the margins drop to 0 and it starts at 20. Hiding the root removes a row but no step,
    // hence 26 again.
    const Case cases[] = {
        {"the whole tree", 0, all, 26, 6, 6},
        {"hideRoot: depth 1 still indents one step", GTreeViewer::kHideRoot, withoutRoot, 26, 6, 6},
        {"hideLeaves: only folders",
         GTreeViewer::kHideLeaves,
         {u"Library", u"Drums", u"Keys", u"Empty"},
         26,
         6,
         6},
        {"hideRoot and hideLeaves",
         GTreeViewer::kHideRoot | GTreeViewer::kHideLeaves,
         {u"Drums", u"Keys", u"Empty"},
         26,
         6,
         6},
        {"column header", GTreeViewer::kColumnHeader, all, 26, 6, 6},
        {"transparent", GTreeViewer::kTransparent, all, 26, 6, 6},
        {"fixed name column", GTreeViewer::kFixedNameColumn, all, 26, 6, 6},
        {"column lines alone keep the margins", GTreeViewer::kColumnLines, all, 26, 6, 6},
        {"row lines alone keep the margins", GTreeViewer::kRowLines, all, 26, 6, 6},
        {"both grid lines: no margins", GTreeViewer::kColumnLines | GTreeViewer::kRowLines, all, 20, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.options);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(viewer->getRowCount(), int32(c.rows.size()));
        // Starting from -1 makes sure that both margins are really written, also where the
        // expected value is 0.
        int32 left = -1;
        int32 top = -1;
        viewer->getMargins(left, top);
        EXPECT_EQ(left, c.margin);
        EXPECT_EQ(top, c.margin);
        EXPECT_EQ(rowRect(fixture->drums).left, c.drumsLeft);
        GTreeRow first;
        first.row = 0;
        URect firstRect;
        ASSERT_TRUE(viewer->locateRect(first, firstRect));
        EXPECT_EQ(firstRect.rect.top, c.firstTop);
        // With a margin of 6 this is y = 53: 53 - 6 = 47, and 47 / 16 gives 2 with 15 left over.
        // One pixel further down would be row 3.
        EXPECT_EQ(viewer->getRowAt(c.firstTop + 16 * 2 + 15), 2) << "the last pixel of row 2";
        URect content;
        viewer->computeContentSize(content);
        EXPECT_EQ(content.rect.getHeight(), int32(c.rows.size()) * 16 + 2 * c.margin)
            << "the hidden root counts in no height";
    }
}

// getOptions() does not return what the constructor was given: the bit for hiding leaves is stored
// inverted and the header bit is dropped. Code that passes stored options to a new viewer as they
// are would flip the leaves.
TEST_F(TreeViewerTest, theOptionsAreStoredAsTheViewerReadsThem) {
    struct Case {
        const char* what;
        int32 given;
        int32 stored;
        bool keySelector;
    };
    // The cases after the first one pass kHideLeaves as well, so that its inverted bit is stored
    // clear and the expected value shows nothing but the option under test.
    const Case cases[] = {
        {"leaves shown: the stored bit is set", 0, GTreeViewer::kHideLeaves, false},
        {"leaves hidden: the stored bit is clear", GTreeViewer::kHideLeaves, 0, false},
        {"the header bit is the tree view's", GTreeViewer::kColumnHeader | GTreeViewer::kHideLeaves, 0,
         false},
        {"type-ahead makes a key selector", GTreeViewer::kTypeAhead | GTreeViewer::kHideLeaves,
         GTreeViewer::kTypeAhead, true},
        {"other bits as given", GTreeViewer::kMultiSelect | GTreeViewer::kHideLeaves,
         GTreeViewer::kMultiSelect, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.given);
        EXPECT_EQ(viewer->getOptions(), c.stored);
        EXPECT_EQ(viewer->getKeySelector() != nullptr, c.keySelector);
    }
    // The parser yields options in the form the constructor takes: kHideLeaves is not inverted
    // here, so a text that does not mention leaves leaves its bit clear.
    EXPECT_EQ(GTreeViewer::parseStyle("hideRoot multiSelect"),
              GTreeViewer::kHideRoot | GTreeViewer::kMultiSelect);
    // The unknown word "list" adds nothing, and the two known words are recognised although no
    // space separates them.
    EXPECT_EQ(GTreeViewer::parseStyle("list transparentrubberSelect"),
              GTreeViewer::kTransparent | GTreeViewer::kRubberSelect)
        << "words are found anywhere in the text";
    EXPECT_EQ(GTreeViewer::parseStyle("HideRoot"), 0) << "case-sensitive";
}

// Some state is shared between a viewer and its clone and some is not: the column list is the same
// object, the key selector is a new one, and the registration with the informer counts separately
// for each.
TEST_F(TreeViewerTest, aCloneAttachesOnItsOwnAndGoesWithoutTakingTheOriginalAlong) {
    make(GTreeViewer::kTypeAhead | GTreeViewer::kMultiSelect, true);
    // A focus inside Drums gives the clone a focus entry and a current folder to take over,
    // neither of them null.
    viewer->setFocusEntry(fixture->kick, false, false, true);
    const int32 views = fixture->informer->countViews();
    auto* copy = static_cast<GTreeViewer*>(viewer->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(fixture->informer->countViews(), views + 1) << "its own place among the informer's views";
    EXPECT_EQ(copy->getOptions(), viewer->getOptions());
    EXPECT_EQ(copy->getColumnList(), viewer->getColumnList());
    EXPECT_EQ(copy->getFocusEntry(), fixture->kick);
    EXPECT_EQ(copy->getCurrentFolder(), fixture->drums);
    ASSERT_NE(copy->getKeySelector(), nullptr);
    EXPECT_NE(copy->getKeySelector(), viewer->getKeySelector()) << "a key selector of its own";
    EXPECT_EQ(copy->getEditState(), -1);
    // The copy was never added to a window, so the test releases it itself. The informer's count
    // must fall by exactly one, otherwise the original would have lost its place or the copy would
    // still be listed.
    copy->release();
    EXPECT_EQ(fixture->informer->countViews(), views);
    // The original still follows the tree.
    ASSERT_TRUE(fixture->tree->removeEntry(fixture->kick));
    // The entry has left the tree, so the fixture must not go on pointing to it.
    fixture->kick = nullptr;
    // The viewer learns of the removal through this announcement. Had releasing the copy cut off
    // the original, its focus would still be the removed entry.
    fixture->announceChange();
    EXPECT_EQ(viewer->getFocusEntry(), nullptr);
}

TEST_F(TreeViewerTest, aNewFolderIsOneUndoableStepAndBecomesTheFocus) {
    make(0);
    FixtureTree& f = *fixture;
    // Keys is a valid parent, so the missing default processor is the one reason for null here.
    EXPECT_EQ(viewer->createFolder(f.keys), nullptr) << "no processor: nothing is made";
    GActionProcessor history;
    GActionProcessorBase::setDefaultProcessor(&history);
    const int32 before = f.keys->subEntryCount();
    // The parent is reached through piano but is the same Keys as above, still collapsed at this
    // point. Creating the folder therefore has to open it.
    GTreeEntry* made = viewer->createFolder(f.piano->getParentEntry());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getParentEntry(), f.keys);
    EXPECT_TRUE(made->isExpandable());
    EXPECT_EQ(std::u16string(f.tree->getEntryTitle(made)), u"New Folder");
    EXPECT_TRUE(f.keys->isExpanded()) << "its parent opens to show it";
    EXPECT_EQ(viewer->getFocusEntry(), made);
    EXPECT_EQ(selected(), std::vector<GTreeEntry*>{made});
    ASSERT_NE(history.getUndoAction(), nullptr);
    EXPECT_TRUE(history.undo());
    // The undo has changed the tree, but the viewer hears of it with the deferred changes. Without
    // this delivery the focus check below would come too early.
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    EXPECT_EQ(f.keys->subEntryCount(), before);
    EXPECT_EQ(viewer->getFocusEntry(), nullptr) << "the folder left the tree";
    // A processor is set by now, so this null comes from the object, which has no entry in the
    // tree to put a folder under.
    EXPECT_EQ(viewer->createFolder(f.text(u"no entry holds it")), nullptr);
    // The history is a local object. Its steps are dropped while the tree still exists, and the
    // default processor is reset before the history goes out of scope, so that no later test finds
    // a dangling pointer.
    history.clear();
    GActionProcessorBase::setDefaultProcessor(nullptr);
}

TEST_F(TreeViewerTest, anIconBoxIsReservedOnlyForEntriesThatShowAnIcon) {
    make(0);
    struct Case {
        const char* what;
        // A pointer to a field of the fixture rather than to an entry: the table names the entry,
        // and the loop looks it up in the fixture in use.
        GTreeEntry* FixtureTree::*entry;
        int32 width;
        int32 depth;
    };
    const Case cases[] = {
        {"the root folder", &FixtureTree::root, 20, 0},
        {"a folder with sub-entries", &FixtureTree::drums, 20, 1},
        {"an empty folder", &FixtureTree::empty, 20, 1},
        {"the informer's icon", &FixtureTree::kick, 20, 2},
        {"no icon of its own: the title starts at the indentation", &FixtureTree::snare, 0, 2},
        {"an icon the informer refuses", &FixtureTree::notes, 0, 1},
        {"a plain read-only entry", &FixtureTree::readme, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GTreeEntry* entry = (*fixture).*c.entry;
        EXPECT_EQ(viewer->getIconWidth(entry), c.width);
        const FRect rect = rowRect(entry);
        // The left edge depends on the depth alone: 6 for the root, 26 at depth 1, 46 at depth 2,
        // whether or not an icon box follows.
        EXPECT_EQ(rect.left, c.depth * 20 + 6);
        // The icon box counts into the width. For kick that is 20 plus the title plus 4, for snare
        // just the title plus 4.
        EXPECT_EQ(rect.getWidth(), c.width + viewer->getTitleWidth(entry) + 4);
    }
    // The fixture is the same one, so kick still has its icon from the informer. The option alone
    // takes the box away, also from folders.
    make(GTreeViewer::kNoIcons);
    EXPECT_EQ(viewer->getIconWidth(fixture->kick), 0) << "no icon column";
    EXPECT_EQ(viewer->getIconWidth(fixture->drums), 0);
}

// In each case kick has the focus and kick and snare are selected before one change is made to the
// tree and announced. The checks then tell apart a focus that stays, one that moves up to a
// visible folder and one that is cleared.
TEST_F(TreeViewerTest, aChangeOfTheTreeClearsWhatLeftItAndRevealsAHiddenFocus) {
    enum class Change { removeSelectedNeighbour, removeFocus, collapseAncestor, removeUnrelated };
    struct Case {
        const char* what;
        Change change;
        bool focusKept;       // the focus is still kick
        bool focusOnDrums;    // the focus moved to the collapsed folder
        size_t selectedAfter; // how many entries stay selected
    };
    // Losing one selected entry empties the selection as a whole: after snare is removed kick is
    // no longer selected, though it keeps the focus. Collapsing Drums removes nothing, and the
    // selection of two shrinks to the folder itself.
    const Case cases[] = {
        {"a removed selected entry empties the whole selection", Change::removeSelectedNeighbour, true, false,
         0},
        {"a removed focus entry clears the focus", Change::removeFocus, false, false, 0},
        {"a collapsed ancestor takes the focus and the selection", Change::collapseAncestor, false, true, 1},
        {"a change elsewhere keeps focus and selection", Change::removeUnrelated, true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case has removed or collapsed something, so make() must build a new tree.
        fixture.reset();
        make(GTreeViewer::kMultiSelect);
        FixtureTree& f = *fixture;
        viewer->setFocusEntry(f.kick, false, false, true);
        GTreeRow snareRow;
        snareRow.entry = f.snare;
        URect snareRect;
        ASSERT_TRUE(viewer->locateRect(snareRow, snareRect));
        // With kMultiSelect this adds snare to the selection instead of replacing kick. The focus
        // stays on kick, which the cases rely on.
        viewer->selectRow(snareRow, snareRect, false);
        ASSERT_EQ(selected().size(), 2u);
        ASSERT_EQ(viewer->getFocusEntry(), f.kick);
        switch (c.change) {
        case Change::removeSelectedNeighbour:
            ASSERT_TRUE(f.tree->removeEntry(f.snare));
            // Removed entries are cleared in the fixture, so that a later use would meet null and
            // not a stale pointer.
            f.snare = nullptr;
            break;
        case Change::removeFocus:
            ASSERT_TRUE(f.tree->removeEntry(f.kick));
            f.kick = nullptr;
            break;
        case Change::collapseAncestor:
            ASSERT_TRUE(f.tree->setExpanded(f.drums, false));
            break;
        case Change::removeUnrelated:
            ASSERT_TRUE(f.tree->removeEntry(f.readme));
            f.readme = nullptr;
            break;
        }
        // Until now only the tree has changed. This announcement is what makes the viewer compare
        // its focus and selection with what is left.
        f.announceChange();
        if (c.focusKept) {
            EXPECT_EQ(viewer->getFocusEntry(), f.kick);
        }
        if (c.focusOnDrums) {
            EXPECT_EQ(viewer->getFocusEntry(), f.drums);
            ASSERT_EQ(selected().size(), 1u);
            EXPECT_EQ(selected()[0], f.drums);
        }
        // The remaining combination: the focus entry is gone and no collapsed folder takes its
        // place.
        if (!c.focusKept && !c.focusOnDrums) {
            EXPECT_EQ(viewer->getFocusEntry(), nullptr);
        }
        EXPECT_EQ(selected().size(), c.selectedAfter);
    }
}

TEST_F(TreeViewerTest, theFocusMakesItsFolderTheOpenCurrentFolderAndRevealsItself) {
    make(0);
    FixtureTree& f = *fixture;
    // Piano lies in Keys, which is collapsed at the start, so focusing it has to open the folder
    // before the row can be shown.
    viewer->setFocusEntry(f.piano, false, true, true);
    EXPECT_TRUE(f.keys->isExpanded()) << "the collapsed folder of the focus opens";
    EXPECT_EQ(viewer->getCurrentFolder(), f.keys);
    // The kOpen flag marks the current folder and is separate from being expanded. When the
    // current folder changes, it has to be taken off the old one.
    EXPECT_TRUE(f.keys->hasFlag(GTreeEntry::kOpen));
    ASSERT_EQ(selected().size(), 1u);
    EXPECT_EQ(selected()[0], f.piano);

    // The first flag is now set, unlike in the call above. Keys, opened for the old focus,
    // collapses again, while the new focus becomes its own current folder.
    viewer->setFocusEntry(f.drums, true, true, true);
    EXPECT_EQ(viewer->getCurrentFolder(), f.drums) << "a folder is its own current folder";
    EXPECT_FALSE(f.keys->hasFlag(GTreeEntry::kOpen)) << "the old current folder is shown closed";
    EXPECT_FALSE(f.keys->isExpanded()) << "the old focus's folders collapse";
}

// Kick lies in Drums and notes directly under the root. Even with multiple selection, choosing
// notes drops kick, leaving 1 entry; with the informer's flag both stay, giving 2.
TEST_F(TreeViewerTest, theSelectionStaysInOneFolderUnlessTheInformerSelectsEverywhere) {
    struct Case {
        const char* what;
        int32 informerFlags;
        size_t selectedAfter;
    };
    const Case cases[] = {
        {"another folder's entry is selected alone", 0, 1},
        {"the informer lets the selection span folders", GTreeInformer::kSelectAllEverywhere, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture, so that neither the informer's flags nor the tree's state carry over from
        // the previous case.
        fixture.reset();
        make(GTreeViewer::kMultiSelect);
        fixture->informer->setFlags(c.informerFlags);
        viewer->setFocusEntry(fixture->kick, false, false, true);
        GTreeRow notesRow;
        notesRow.entry = fixture->notes;
        URect rect;
        ASSERT_TRUE(viewer->locateRect(notesRow, rect));
        viewer->selectRow(notesRow, rect, false);
        EXPECT_EQ(selected().size(), c.selectedAfter);
    }
}

TEST_F(TreeViewerTest, selectAllTakesTheFolderOfTheFirstSelectedEntry) {
    make(GTreeViewer::kMultiSelect);
    viewer->setFocusEntry(fixture->kick, false, false, true);
    // Kick is the first selected entry, so the range is its folder Drums, which holds kick and
    // snare, and not the whole tree.
    viewer->selectAll(true);
    EXPECT_EQ(selected(), (std::vector<GTreeEntry*>{fixture->kick, fixture->snare}));
    // Inverting is not bound to that folder: of the 8 visible rows 2 were selected, so 6 are
    // selected now, the root and Drums among them.
    viewer->invertSelection();
    EXPECT_EQ(selected().size(), 6u) << "every other visible row";
    viewer->selectAll(false);
    EXPECT_TRUE(selected().empty());
}

TEST_F(TreeViewerTest, aRebuiltEntryKeepsTheCurrentFolderAndDropsItsDescendantsFromTheSelection) {
    make(GTreeViewer::kMultiSelect);
    FixtureTree& f = *fixture;
    viewer->setFocusEntry(f.kick, false, false, true);
    ASSERT_EQ(viewer->getCurrentFolder(), f.drums);
    // The flag is up just for the notification that follows, as if the folder's contents were
    // being replaced. Kick lies below Drums, so the viewer must let go of it in both focus and
    // selection.
    f.drums->setFlag(GTreeEntry::kRebuilding, true);
    viewer->informerEntryChanged(f.drums, 0);
    f.drums->setFlag(GTreeEntry::kRebuilding, false);
    EXPECT_EQ(viewer->getFocusEntry(), nullptr) << "the focus lay inside the rebuilt folder";
    EXPECT_TRUE(selected().empty());
    // The second notification, with the flag down again, ends the rebuild. Drums was the current
    // folder before, so it takes over the focus and the selection that the first notification had
    // emptied.
    viewer->informerEntryChanged(f.drums, GTreeInformer::kViewRebuild | GTreeInformer::kViewBatch);
    EXPECT_EQ(viewer->getFocusEntry(), f.drums);
    EXPECT_EQ(viewer->getCurrentFolder(), f.drums);
    EXPECT_EQ(selected(), std::vector<GTreeEntry*>{f.drums});
}

TEST_F(TreeViewerTest, anEntryChangeRepaintsItsRowOrTheWholeViewOrNothing) {
    struct Case {
        const char* what;
        int32 flags;
        bool moved;
        int32 height; // of the area invalidated; 0: nothing
    };
    const Case cases[] = {
        {"not batched: nothing is painted", 0, false, 0},
        {"batched: the row", GTreeInformer::kViewBatch, false, 16},
        {"moved by sorting: the whole view", GTreeInformer::kViewBatch, true, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(0);
        // Adding the new viewer to the window may already have invalidated areas, which must not
        // count for the change below.
        window->invalidated.clear();
        // The flag is set just around the notification and stands for an entry that sorting has
        // put elsewhere. Rows between its old and new place shift too, so repainting its own row
        // would not be enough.
        fixture->notes->setFlag(GTreeEntry::kMoved, c.moved);
        viewer->informerEntryChanged(fixture->notes, c.flags);
        fixture->notes->setFlag(GTreeEntry::kMoved, false);
        int32 height = 0;
        // The highest area tells the cases apart: 16 for one row, 200 for the whole view, and 0
        // when the list stays empty.
        for (const FRect& rect : window->invalidated) height = std::max(height, rect.getHeight());
        EXPECT_EQ(height, c.height);
    }
}

TEST_F(TreeViewerTest, selectObjectSelectsEveryEntryOfTheObjectAndRevealsThem) {
    make(GTreeViewer::kMultiSelect);
    FixtureTree& f = *fixture;
    // An object without an entry is reported by the result, with no selection to make.
    EXPECT_FALSE(viewer->selectObject(f.text(u"shown nowhere"), false));
    // Keys must start collapsed, or its being expanded later would not show that the selection
    // opened it.
    ASSERT_FALSE(f.keys->isExpanded());
    // The second argument asks for the other folders to collapse, so Drums closes while Keys opens
    // for piano.
    EXPECT_TRUE(viewer->selectObject(f.piano->getObject(), true));
    EXPECT_TRUE(f.keys->isExpanded()) << "its folder opens";
    EXPECT_FALSE(f.drums->isExpanded()) << "the others collapse";
    EXPECT_EQ(viewer->getFocusEntry(), f.piano);
    EXPECT_EQ(selected(), std::vector<GTreeEntry*>{f.piano});
}

TEST_F(TreeViewerTest, theNameColumnWidensToItsContentUnlessItIsFixed) {
    struct Case {
        const char* what;
        int32 options;
        bool widened;
        bool tooltip;
    };
    const Case cases[] = {
        {"automatic", 0, true, false},
        {"fixed: the long title is a tooltip", GTreeViewer::kFixedNameColumn, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made before make() and with columns, so that make() keeps it. The long title is then
        // already in the tree when the viewer is built.
        fixture = std::make_unique<FixtureTree>(true);
        GTreeEntry* longOne = fixture->tree->addEntry(
            fixture->root, fixture->text(u"a sample title much wider than the name column is"), nullptr, -1);
        make(c.options, true);
        ASSERT_TRUE(viewer->hasColumns());
        UColumnList* list = viewer->getColumnList();
        // The width the long row takes up, from the view's left edge: indentation of depth 1, icon
        // box, title and the 4 that each row adds. A column that widens ends up 6 wider than this.
        const int32 needed =
            viewer->getDepthX(1) + viewer->getIconWidth(longOne) + viewer->getTitleWidth(longOne) + 4;
        // If the title fitted into the name column, neither the widening nor the tooltip would be
        // put to the test.
        ASSERT_GT(needed, FixtureTreeInformer::kNameColumnWidth);
        const int32 width = list->findColumn(0)->getWidth();
        EXPECT_EQ(width, c.widened ? needed + 6 : FixtureTreeInformer::kNameColumnWidth);
        EXPECT_FALSE(list->findColumn(0)->getFlags() & UColumn::kMovable) << "the name column stays first";
        EXPECT_EQ(viewer->hasTooltip(), c.tooltip);
        String tip;
        const FRect rect = rowRect(longOne);
        // At x = 10 the point lies left of the title, which starts at the indentation, so the
        // tooltip belongs to the whole name cell and not just to the text.
        const UPoint inName(10, rect.top + 2);
        EXPECT_EQ(viewer->getTooltip(tip, &inName), c.tooltip);
        if (c.tooltip) {
            EXPECT_EQ(std::u16string(tip.text16()), u"a sample title much wider than the name column is");
            // The same row, but 10 into the next column, past the fixed width of the name column.
            const UPoint inSize(FixtureTreeInformer::kNameColumnWidth + 10, rect.top + 2);
            EXPECT_FALSE(viewer->getTooltip(tip, &inSize)) << "only in the name column";
        }
    }
}

// The viewer keeps each title's measured width. Whatever changes a title or the font it is
// measured in, or takes the widest entry away, the content is as wide as a new viewer finds it.
TEST_F(TreeViewerTest, theContentWidthFollowsRenamedTitlesAChangedFontAndRemovedEntries) {
    constexpr const char16* kWideTitle = u"a title wider than every other title of the tree";
    struct Case {
        const char* what;
        // The wide entry's title is its own name, not its object's.
        bool ownName;
        // Changes the tree or the font after the first measure (wide: null once it is gone).
        void (*change)(FixtureTree& tree, GTreeEntry*& wide, UFont& font);
    };
    const Case cases[] = {
        {"the object's title renamed in place", false,
         [](FixtureTree&, GTreeEntry*& wide, UFont&) {
             // The text changes inside the object, and no announceChange() follows. The viewer has
             // to notice that the width it kept belongs to another text.
             static_cast<CmString*>(wide->getObject())->setText16(u"short");
         }},
        {"an entry's own name renamed", true,
         [](FixtureTree&, GTreeEntry*& wide, UFont&) { ASSERT_TRUE(wide->setName(u"tiny")); }},
        {"the font made larger in place", false,
         [](FixtureTree&, GTreeEntry*&, UFont& font) { font.setSize(30); }},
        {"the widest entry removed", false,
         [](FixtureTree& fixture, GTreeEntry*& wide, UFont&) {
             fixture.tree->removeEntry(wide);
             wide = nullptr;
             // The viewer must look for a new widest entry, as none of the remaining widths has
             // changed.
             fixture.announceChange();
         }},
        {"the widest entry removed and a short one added in its place", true,
         [](FixtureTree& fixture, GTreeEntry*& wide, UFont&) {
             fixture.tree->removeEntry(wide);
             // The new entry may be given the memory of the removed one. A width kept by the
             // entry's address alone would then hand the old wide value to the short title.
             wide = fixture.tree->addEntry(fixture.drums, u"hat", -1);
             fixture.announceChange();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture = std::make_unique<FixtureTree>();
        // The test keeps using this pointer after its own release: the appearance holds the font,
        // so that changing its size later happens in the very object the viewer measures with.
        auto* font = new UFont(nullptr, 12);
        fixture->informer->getAppearance().setTextFont(font);
        font->release();
        // The two overloads differ in where the title comes from: the text given directly is the
        // entry's own name, while the other form shows the title of an object.
        GTreeEntry* wide =
            c.ownName ? fixture->tree->addEntry(fixture->drums, kWideTitle, -1)
                      : fixture->tree->addEntry(fixture->drums, fixture->text(kWideTitle), nullptr, -1);
        make(0);
        URect before;
        // The first measure fills the widths the viewer keeps. Without it, the later measure would
        // start from nothing and could not return a stale value.
        viewer->computeContentSize(before);
        ASSERT_GE(before.rect.getWidth(), viewer->getTitleWidth(wide)) << "the wide title sets the width";
        c.change(*fixture, wide, *font);

        URect kept;
        viewer->computeContentSize(kept);
        // A viewer that has measured nothing before gives the width to compare with. It is not
        // added to the window, so the test releases it at the end of the round.
        auto* fresh = new GTreeViewer(URect(FRect(0, 0, 200, 200)), fixture->informer, 0);
        URect measured;
        fresh->computeContentSize(measured);
        // Makes the comparison below meaningful: if the change left the width as it was, a stale
        // width would pass unnoticed.
        EXPECT_NE(measured.rect.getWidth(), before.rect.getWidth()) << "the change alters the width";
        EXPECT_EQ(kept.rect.getWidth(), measured.rect.getWidth());
        // Null after the case that removes the entry without a replacement.
        if (wide) {
            EXPECT_EQ(viewer->getTitleWidth(wide), fresh->getTitleWidth(wide));
        }
        fresh->release();
    }
}

TEST_F(TreeViewerTest, aHeaderClickThatReversesTheSortReSortsTheWholeTree) {
    make(0, true);
    FixtureTree& f = *fixture;
    // Both folders are marked as sorted, since the test is about the new order reaching a folder
    // below the root and not the root alone.
    f.root->setFlag(GTreeEntry::kSorted, true);
    f.drums->setFlag(GTreeEntry::kSorted, true);
    ASSERT_EQ(f.drums->getFirstSubEntry(), f.kick);
    UColumnList* list = viewer->getColumnList();
    list->setSortingColumn(0);
    // The order is reversed and marked as changed in one step, and columnsChanged() then announces
    // it. The tree is sorted again when the deferred changes are delivered, so the checks have to
    // wait for that.
    list->setFlags(list->getFlags() | UColumnList::kSortChanged | UColumnList::kDescending);
    list->columnsChanged();
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    // Column 0 in descending order appears as the key -1 in both folders. Kick came before snare,
    // so snare is now the first entry of Drums.
    EXPECT_EQ(f.root->getSortKey(), -1);
    EXPECT_EQ(f.drums->getSortKey(), -1) << "from the root down";
    EXPECT_EQ(f.drums->getFirstSubEntry(), f.snare) << "a folder below the root is re-sorted too";
}

TEST_F(TreeViewerTest, theViewerFollowsItsContentAndAFocusedRowIsScrolledIntoView) {
    // Not built with make(), because here the viewer sits inside a scroll view, and it is the
    // scroll view that the window gets.
    fixture = std::make_unique<FixtureTree>();
    viewer = new GTreeViewer(URect(FRect(0, 0, 180, 60)), fixture->informer, 0);
    auto* scroll = new UScrollView(URect(FRect(0, 0, 200, 60)), UScrollView::kVerticalBar, viewer);
    ASSERT_TRUE(window->addSubView(scroll));
    // The viewer was created 60 high and has grown to 8 * 16 + 12 = 140, so most of it lies
    // outside the scroll view.
    EXPECT_EQ(viewer->getFrameRect().rect.getHeight(), 8 * 16 + 12) << "as high as its rows";
    struct Case {
        const char* what;
        GTreeEntry* FixtureTree::*entry;
    };
    // The order matters, as each case starts from where the previous one left the view: the root
    // has to be scrolled back to after readme, and piano comes last because it adds a row.
    const Case cases[] = {
        {"down to the last row", &FixtureTree::readme},
        {"back up to the first", &FixtureTree::root},
        {"into a collapsed folder, which opens", &FixtureTree::piano},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GTreeEntry* entry = (*fixture).*c.entry;
        viewer->setFocusEntry(entry, false, true, true);
        // The row's place is checked after the deferred changes have been delivered, so that
        // opening a folder and the new height are taken into account.
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        URect visible;
        // The visible part is given in the viewer's own coordinates, the same that rowRect() uses,
        // so the two can be compared directly. The row must be visible in full, not just touched.
        ASSERT_TRUE(viewer->getVisibleClientRect(visible));
        const FRect row = rowRect(entry);
        EXPECT_LE(visible.rect.top, row.top);
        EXPECT_GE(visible.rect.bottom, row.bottom);
    }
    // Piano is the one row that Keys adds: 9 * 16 + 12 = 156. The viewer grows with the content
    // and not just when it is created.
    EXPECT_EQ(viewer->getFrameRect().rect.getHeight(), 9 * 16 + 12) << "the opened folder's row added";
}

TEST_F(TreeViewerTest, theSelectionsChangesReachTheInformerAndTheViewersDependents) {
    make(0);
    ViewChangeRecorder recorder;
    viewer->addDependent(&recorder);
    // A baseline, since building the viewer may already have caused selection changes.
    const int32 before = fixture->informer->selectionChanges;
    viewer->setFocusEntry(fixture->notes, false, false, true);
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    EXPECT_GT(fixture->informer->selectionChanges, before);
    EXPECT_FALSE(recorder.messages.empty());
    // The recorder is a local object and must be taken off the viewer, which outlives it.
    viewer->removeDependent(&recorder);

    // The generic editing layer sees the model objects behind the selected entries.
    GSelection* selection = viewer->getSelection();
    ASSERT_TRUE(selection->isTypeOf("GTreeSelection"));
    EXPECT_TRUE(selection->contains(fixture->notes->getObject()));
    // The caller owns the new iterator. It yields the object behind the entry and not the entry
    // itself.
    std::unique_ptr<CmIterator> objects(selection->newIterator());
    EXPECT_EQ(objects->next(), fixture->notes->getObject());
}

TEST_F(TreeViewerTest, settingTheFocusRowHandsEntrySelectedToTheWindowWhenAsked) {
    class MessageWindow : public TestWindow {
    public:
        using TestWindow::TestWindow;
        // Notes the entry the message carries and then passes the message on, so the window
        // behaves as usual otherwise.
        int32 handleMessage(FMessage* message) override {
            if (std::string(message->getID()) == GTreeViewer::kEntrySelected)
                heard.push_back(static_cast<GTreeEntry*>(message->getObject(GTreeViewer::kEntryAttribute)));
            return TestWindow::handleMessage(message);
        }
        std::vector<GTreeEntry*> heard;
    };
    // The base class's window does not record messages, so this test brings its own and has to
    // take it down itself at the end.
    auto* own = new MessageWindow(FRect(0, 0, 200, 200));
    fixture = std::make_unique<FixtureTree>();
    viewer = new GTreeViewer(URect(FRect(0, 0, 200, 200)), fixture->informer, 0);
    ASSERT_TRUE(own->addSubView(viewer));
    GTreeRow row;
    row.entry = fixture->notes;
    ASSERT_TRUE(viewer->locate(row));
    viewer->setFocusRow(row, false, true);
    EXPECT_TRUE(own->heard.empty()) << "only with the viewer flag";
    // Added to the flags already set, so that this bit is the one difference between the two
    // halves of the test.
    viewer->setViewerFlags(viewer->getViewerFlags() | GTreeViewer::kSendsEntrySelected);
    // The row still describes notes. Starting over with just the entry set lets locate() fill in
    // the number and depth of kick.
    row = GTreeRow();
    row.entry = fixture->kick;
    ASSERT_TRUE(viewer->locate(row));
    viewer->setFocusRow(row, false, true);
    // Comparing the whole list also shows that the message came once, and that setting the flag
    // did not send the earlier focus row afterwards.
    EXPECT_EQ(own->heard, std::vector<GTreeEntry*>{fixture->kick});
    own->removeAllSubViews();
    // The viewer left with its window, so the fixture's teardown must not find the old pointer.
    viewer = nullptr;
    own->release();
}

// The colour is exchanged in the informer's appearance and not in the viewer, so whatever else
// uses that appearance sees the dialog colour too. Just the standard list colour is exchanged; a
// colour an owner chose deliberately stays.
TEST_F(TreeViewerTest, aListInADialogTakesTheDialogListColour) {
    class DialogWindow : public TestWindow {
    public:
        using TestWindow::TestWindow;
        int32 getWindowType() const override { return type; }
        // Set before the window opens. As the cases use it, 2 is a dialog and 0 a document window.
        int32 type = 2;
    };
    struct Case {
        const char* what;
        int32 windowType;
        const char8* given;
        const char8* shown;
    };
    const Case cases[] = {
        {"the list colour in a dialog", 2, GTreeViewer::kListBackColour, GTreeViewer::kListDialogBackColour},
        {"the list colour in a document window", 0, GTreeViewer::kListBackColour,
         GTreeViewer::kListBackColour},
        {"another colour in a dialog", 2, "trackListItemNormal", "trackListItemNormal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* dialog = new DialogWindow(FRect(0, 0, 200, 200));
        dialog->type = c.windowType;
        // The viewer writes into the appearance, so each case needs an informer whose background
        // has not been exchanged yet.
        fixture = std::make_unique<FixtureTree>();
        auto* colour = new USchemeColor(c.given, 0);
        fixture->informer->getAppearance().setBackground(colour);
        colour->release();
        auto* own = new GTreeViewer(URect(FRect(0, 0, 200, 200)), fixture->informer, 0);
        ASSERT_TRUE(dialog->open());
        // The viewer cannot know what kind of window it belongs to before it is added to one, so
        // the colour is read after this step.
        ASSERT_TRUE(dialog->addSubView(own));
        auto* shown = dynamic_cast<USchemeColor*>(fixture->informer->getAppearance().getBackground());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(std::string(String(shown->getColorName()).text8()), c.shown);
        dialog->removeAllSubViews();
        dialog->release();
    }
}

// --- drawing ---

class TreeViewerDrawingTest : public TreeViewerTest {
protected:
    // Draws the whole 200 x 200 area straight into a new recording device, without going through
    // the window. The next call replaces the device, so a reference from an earlier call must not
    // be used after it.
    RecordingDrawDevice& paint() {
        device = std::make_unique<RecordingDrawDevice>();
        viewer->drawContent(*device, URect(FRect(0, 0, 200, 200)));
        return *device;
    }
    static bool hasString(const RecordingDrawDevice& d, const std::u16string& text) {
        for (const std::u16string& s : d.strings)
            if (s == text) return true;
        return false;
    }
    // Looks the colour up by its index in the appearance the viewer draws with, so the tests do
    // not depend on the values in the scheme.
    static uint32 colour(GTreeViewer* viewer, int32 index) {
        return viewer->getInformer()->getAppearance().getColour(index);
    }
    std::unique_ptr<RecordingDrawDevice> device;
};

TEST_F(TreeViewerDrawingTest, theHiddenRootIsNotPaintedAndItsChildrenStartAtTheFirstRow) {
    make(GTreeViewer::kHideRoot);
    RecordingDrawDevice& d = paint();
    EXPECT_FALSE(hasString(d, u"Library"));
    ASSERT_FALSE(d.strings.empty());
    EXPECT_EQ(d.strings[0], u"Drums");
    // Row 0 starts at the margin, so the hidden root leaves no gap above Drums. The title's left
    // edge is 6 + 20 of indentation plus the icon box of 20, in all 46.
    EXPECT_EQ(d.stringBoxes[0].top, 6);
    EXPECT_EQ(d.stringBoxes[0].left, 26 + 20) << "after the folder's icon box";
}

TEST_F(TreeViewerDrawingTest, selectedAndDropTargetEntriesAreFilledInTheirColours) {
    make(0);
    FixtureTree& f = *fixture;
    viewer->setFocusEntry(f.kick, false, false, true);
    // The drop target belongs to the informer, while the selection belongs to the viewer. Snare is
    // not selected, so its fill can come from the drop target alone.
    f.informer->setDropTarget(f.snare);
    RecordingDrawDevice& d = paint();
    const FRect kick = rowRect(f.kick);
    const FRect snare = rowRect(f.snare);
    bool kickFilled = false;
    bool snareFilled = false;
    for (const RecordingDrawDevice::Fill& fill : d.fills) {
        // The fill leaves out the icon box: kick has one and is filled from 46 + 20 = 66, while
        // snare has none and is filled from 46. Comparing the top and left corner finds the fill
        // among the others.
        if (fill.rect.top == kick.top && fill.rect.left == kick.left + 20)
            kickFilled = fill.color == colour(viewer, GTreeViewer::kSelectionColour);
        if (fill.rect.top == snare.top && fill.rect.left == snare.left)
            snareFilled = fill.color == colour(viewer, GTreeViewer::kDropTargetColour);
    }
    EXPECT_TRUE(kickFilled);
    EXPECT_TRUE(snareFilled);
    for (size_t i = 0; i < d.strings.size(); ++i) {
        const bool highlighted = d.strings[i] == u"kick" || d.strings[i] == u"snare";
        // Checks both directions: the two highlighted titles must have the selected text colour,
        // and no other title may have it.
        EXPECT_EQ(d.stringColors[i] == colour(viewer, GTreeViewer::kSelectedTextColour), highlighted)
            << std::string(d.strings[i].begin(), d.strings[i].end());
    }
}

TEST_F(TreeViewerDrawingTest, theBuiltInFolderIsDrawnForFoldersAndAnOpenOneGetsItsFlap) {
    make(0);
    FixtureTree& f = *fixture;
    // The focus makes Drums the current folder and so gives it the kOpen flag. The flaps below
    // nevertheless go by being expanded, as the root gets one too.
    viewer->setFocusEntry(f.kick, false, false, true);
    ASSERT_TRUE(f.drums->hasFlag(GTreeEntry::kOpen));
    RecordingDrawDevice& d = paint();
    // The folder bodies (14 x 12 from x + 3) and the open folders' flaps (from x): with leaves
    // shown a folder with sub-entries is drawn open while it is expanded.
    int32 bodies = 0;
    std::vector<int32> flaps;
    // The recording knows polygons by their bounding box, so body and flap are told apart by size:
    // 14 x 12 and 17 x 6.
    for (const RecordingDrawDevice::Fill& fill : d.polygonFills) {
        if (fill.rect.getWidth() == 14 && fill.rect.getHeight() == 12) bodies++;
        if (fill.rect.getWidth() == 17 && fill.rect.getHeight() == 6) flaps.push_back(fill.rect.top);
        EXPECT_EQ(fill.color, colour(viewer, GTreeViewer::kFolderColour));
    }
    EXPECT_EQ(bodies, 4) << "Library, Drums, Keys and Empty";
    // The body of 12 is centred in the row of 16, which leaves 2 above it, and the flap starts 6
    // further down: 8 in all. For the root's row at 6 that is 14, for Drums at 22 it is 30.
    const int32 c = (16 - 12) / 2 + 6; // the flap's top below the row's
    EXPECT_EQ(flaps, (std::vector<int32>{rowRect(f.root).top + c, rowRect(f.drums).top + c}))
        << "the expanded root and Drums, not the collapsed Keys";
}

TEST_F(TreeViewerDrawingTest, anEntryWhoseIconIsRefusedGetsNoIconNotEvenAFolder) {
    make(0);
    FixtureTree& f = *fixture;
    // Kick normally shows an icon from the informer, so it is both added to the refused objects
    // and taken out of those with an icon.
    f.informer->refused.insert(f.kick->getObject());
    f.informer->iconed.erase(f.kick->getObject());
    RecordingDrawDevice& d = paint();
    // Folders in other rows are still drawn. What must stay empty is the stretch between the top
    // and bottom of kick's row, for polygons and bitmaps alike.
    const FRect kick = rowRect(f.kick);
    for (const RecordingDrawDevice::Fill& fill : d.polygonFills)
        EXPECT_FALSE(fill.rect.top >= kick.top && fill.rect.bottom <= kick.bottom)
            << "no folder in kick's row";
    for (const RecordingDrawDevice::BitmapCopy& copy : d.bitmaps)
        EXPECT_FALSE(copy.destination.top >= kick.top && copy.destination.bottom <= kick.bottom);
}

TEST_F(TreeViewerDrawingTest, theFocusFrameIsDrawnWhenTheViewerHasTheFocusOrAlways) {
    struct Case {
        const char* what;
        int32 options;
        bool frame;
    };
    const Case cases[] = {
        {"without the keyboard focus", 0, false},
        {"always", GTreeViewer::kFocusAlways, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.options);
        // The viewer has a focus entry in both cases, but the test does not give it the keyboard
        // focus. The option alone decides whether the frame appears.
        viewer->setFocusEntry(fixture->snare, false, false, false);
        RecordingDrawDevice& d = paint();
        bool framed = false;
        const FRect snare = rowRect(fixture->snare);
        for (const RecordingDrawDevice::Fill& frame : d.frames)
            if (frame.rect.top == snare.top && frame.rect.left == snare.left &&
                frame.color == colour(viewer, GTreeViewer::kFocusColour))
                framed = true;
        EXPECT_EQ(framed, c.frame);
    }
}

TEST_F(TreeViewerDrawingTest, treeLinesRunFromTheFolderDownToItsLastVisibleChild) {
    struct Case {
        const char* what;
        int32 options;
        bool line;
    };
    const Case cases[] = {
        {"tree lines", 0, true},
        {"no tree lines", GTreeViewer::kNoTreeLines, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.options);
        // Painted once before, as a window does: the counts of visible descendants are cached
        // then, and the collapse below must not leave a stale one.
        paint();
        // Expanding Keys, collapsing everything and opening Drums again changes the number of
        // visible descendants several times after the first paint has cached it. The line must
        // follow the final state.
        ASSERT_TRUE(fixture->tree->setExpanded(fixture->keys, true));
        viewer->expandAll(false);
        fixture->tree->setExpanded(fixture->drums, true);
        fixture->announceChange();
        RecordingDrawDevice& d = paint();
        const FRect drums = rowRect(fixture->drums);
        const FRect snare = rowRect(fixture->snare);
        bool vertical = false;
        // Drums' row spans 22 to 38 and starts at 26, so the line runs at x = 36 from y = 38.
        // Snare's row starts at 54, which puts the lower end at 54 + 8 = 62. Clearing the lowest
        // bit rounds both ends down to even positions.
        for (const RecordingDrawDevice::Fill& line : d.lines)
            if (line.rect.left == drums.left + 10 && line.rect.right == drums.left + 10 &&
                line.rect.top == (drums.bottom & ~1) && line.rect.bottom == ((snare.top + 8) & ~1))
                vertical = true;
        EXPECT_EQ(vertical, c.line) << "from below the folder's row to the middle of its last child";
    }
}

TEST_F(TreeViewerDrawingTest, gridLinesSeparateTheColumnsAndTheRows) {
    struct Case {
        const char* what;
        int32 options;
        int32 columnLines; // vertical grid lines
        int32 rowLines;    // horizontal grid lines
    };
    const Case cases[] = {
        {"no grid", 0, 0, 0},
        {"between the columns, none after the last", GTreeViewer::kColumnLines, 1, 0},
        {"after the last column too", GTreeViewer::kColumnLines | GTreeViewer::kOpenLastColumn, 2, 0},
        {"below every row", GTreeViewer::kRowLines, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.options, true);
        RecordingDrawDevice& d = paint();
        // Tree lines are recorded in the same list, so the grid is picked out by its colour.
        const uint32 grid = colour(viewer, GTreeViewer::kGridColour);
        // Read back from the list, because the name column may have widened to its content.
        const int32 nameWidth = viewer->getColumnList()->findColumn(0)->getWidth();
        int32 vertical = 0;
        int32 horizontal = 0;
        for (const RecordingDrawDevice::Fill& line : d.lines) {
            if (line.color != grid) continue;
            if (line.rect.left == line.rect.right) {
                // A column's line takes the last pixel that still belongs to it, hence the - 1.
                // The second position is allowed here in each case; whether it may occur is
                // decided by the count below.
                vertical++;
                EXPECT_TRUE(line.rect.left == nameWidth - 1 ||
                            line.rect.left == nameWidth + FixtureTreeInformer::kSizeColumnWidth - 1);
            } else if (line.rect.top == line.rect.bottom) {
                horizontal++;
                // Rows end at 22, 38 and so on, so without the margin of 6 the position is a
                // multiple of 16. The margin is there because no case turns on both kinds of grid
                // line.
                EXPECT_EQ((line.rect.top - 6) % 16, 0) << "at a row's bottom";
            }
        }
        EXPECT_EQ(vertical, c.columnLines);
        EXPECT_EQ(horizontal, c.rowLines);
    }
}

TEST_F(TreeViewerDrawingTest, fullRowSelectionFillsTheSelectedRowsAcrossTheView) {
    make(GTreeViewer::kFullRowSelect);
    viewer->setFocusEntry(fixture->notes, false, false, true);
    RecordingDrawDevice& d = paint();
    // This gives the row's top and bottom, 102 and 118 for row 6. The band itself must run from 0
    // to 200, past the indentation and the title on both sides.
    const FRect notes = rowRect(fixture->notes);
    bool band = false;
    for (const RecordingDrawDevice::Fill& fill : d.fills)
        band = band || (fill.rect == FRect(0, notes.top, 200, notes.bottom) &&
                        fill.color == colour(viewer, GTreeViewer::kFullRowColour));
    EXPECT_TRUE(band);
}

TEST_F(TreeViewerDrawingTest, aTransparentViewerPaintsNoBackground) {
    const FRect all(0, 0, 200, 200);
    make(0);
    bool background = false;
    // Looping over a member of what paint() returns is fine because the device is kept by the
    // fixture and is not a temporary. A fill of exactly the whole area counts as the background.
    for (const RecordingDrawDevice::Fill& fill : paint().fills) background = background || fill.rect == all;
    EXPECT_TRUE(background);
    make(GTreeViewer::kTransparent);
    background = false;
    for (const RecordingDrawDevice::Fill& fill : paint().fills) background = background || fill.rect == all;
    EXPECT_FALSE(background);
}

} // namespace

// Contents on demand: the folder object "Takes" delivers "take 1" when its contents are asked
// for, and notes whether the busy cursor showed meanwhile.
class FetchingTreeInformer : public FixtureTreeInformer {
public:
    using FixtureTreeInformer::FixtureTreeInformer;
    // Recognised by identity, so the entry counts as a folder although nothing lies below it yet.
    bool isFolder(CmObject* object, GTreeEntry*) override { return object == folder; }
    // Answers false for any other object, leaving the container untouched.
    bool getSubObjects(CmObject* object, CmContainer& objects, int32&) override {
        if (object != folder) return false;
        UDesktop* desktop = UDesktop::instance();
        // One element per fetch, so the list shows both how often the contents were asked for and
        // whether the cursor was busy each time. Without a desktop it notes false.
        busyWhileFetching.push_back(desktop && desktop->isBusyCursorShown());
        objects.add(take);
        return true;
    }
    // Plain pointers without a reference of their own. The test that sets them keeps both objects
    // until the informer has been released.
    CmObject* folder = nullptr;
    CmObject* take = nullptr;
    std::vector<bool> busyWhileFetching;
};

TEST_F(TreeViewerTest, aFolderOpenedBySelectingItShowsTheBusyCursorWhileItsContentsAreFetched) {
    FakeWindowSystem system;
    // Headless there is no stock cursor: the desktop's busy cursor is one registered here.
    auto* hourglass = new UCursor();
    UCursor::registerCursor(hourglass, "wait");
    auto* takes = new CmString(u"Takes");
    auto* take = new CmString(u"take 1");
    auto* tree = new GTree(u"Root", nullptr, GTree::kSharesObjects);
    auto* informer = new FetchingTreeInformer(tree, 0);
    informer->folder = takes;
    informer->take = take;
    GTreeEntry* folder = tree->addEntry(tree->getRoot(), takes, nullptr, -1);
    // The entry has to be expandable before its contents exist, as there would be no reason to
    // fetch anything otherwise.
    ASSERT_TRUE(folder && folder->isExpandable());
    auto* treeViewer = new GTreeViewer(URect(FRect(0, 0, 200, 200)), informer, 0);
    ASSERT_TRUE(window->addSubView(treeViewer));
    UDesktop* desktop = UDesktop::instance();
    ASSERT_NE(desktop, nullptr);
    // The state is compared with the one before, so the test does not assume what the desktop
    // starts with.
    const bool busyBefore = desktop->isBusyCursorShown();
    treeViewer->setFocusEntry(nullptr, false, false, false);
    GTreeRow row;
    row.entry = folder;
    ASSERT_TRUE(treeViewer->locate(row));
    // Selecting the row makes the folder the current one, and that is what asks for its contents;
    // the test never expands it itself.
    treeViewer->setFocusRow(row, false, true);
    EXPECT_EQ(treeViewer->getCurrentFolder(), folder);
    // Exactly one element: the contents were fetched once, not already while the tree or viewer
    // was built, and the cursor was busy at that moment.
    EXPECT_EQ(informer->busyWhileFetching, std::vector<bool>{true});
    EXPECT_EQ(desktop->isBusyCursorShown(), busyBefore) << "the cursor is restored afterwards";
    // Taken down from the outside in: the viewer first, then the informer, the tree and last the
    // objects they refer to.
    window->removeAllSubViews();
    informer->release();
    tree->release();
    take->release();
    takes->release();
    // The name must stop pointing to the cursor before the cursor is released, or later tests
    // would find a dangling one under it.
    UCursor::registerCursor(nullptr, "wait");
    hourglass->release();
}

TEST_F(TreeViewerDrawingTest, theTreeLineOfAFolderWithMoreRowsThanItsCacheHoldsReachesItsLastChild) {
    // The entry's cache holds counts up to 32767; this folder shows more children than that.
    constexpr int32 kChildren = 33000;
    UpdateHandler::instance(true);
    auto* tree = new GTree(u"Root", nullptr, GTree::kSharesObjects);
    auto* informer = new FixtureTreeInformer(tree, 0);
    GTreeEntry* big = tree->addEntry(tree->getRoot(), u"Big", -1);
    // Marked as not expandable, so that the children are plain leaves and each adds one row.
    for (int32 i = 0; i < kChildren; ++i)
        tree->addEntry(big, u"take", -1)->setFlag(GTreeEntry::kExpandable, false);
    tree->setExpanded(big, true);
    auto* treeViewer = new GTreeViewer(URect(FRect(0, 0, 200, 200)), informer, 0);
    ASSERT_TRUE(window->addSubView(treeViewer));
    GTreeRow bigRow;
    bigRow.entry = big;
    URect bigRect;
    ASSERT_TRUE(treeViewer->locateRect(bigRow, bigRect));
    // Root is row 0 and Big row 1, so the children take rows 2 to 33001 and the last one is row
    // kChildren + 1. Its top is 6 + 33001 * 16 = 528022.
    const int32 lastTop = treeViewer->getRowTop(kChildren + 1);
    const int32 lineX = int32(bigRect.rect.left) + 10;
    // The middle of the last row, rounded down to an even position like the ends of the other tree
    // lines: 528022 + 8 = 528030.
    const int32 lastMiddle = (lastTop + 8) & ~1;
    // Painted twice: the count is made on the first paint and read from the cache on the second.
    for (const char* pass : {"counted", "cached"}) {
        SCOPED_TRACE(pass);
        RecordingDrawDevice d;
        // Paints just the last child's row and the 40 above it. Big's own row is far outside this
        // strip, so the line's end has to come from the count of its rows.
        treeViewer->drawContent(d, URect(FRect(0, lastTop - 40, 200, lastTop + 16)));
        bool reaches = false;
        // The upper end is left out of the comparison, since it lies far above the painted strip.
        // A count cut off at 32767 would end the line more than 200 rows too early.
        for (const RecordingDrawDevice::Fill& line : d.lines)
            if (line.rect.left == lineX && line.rect.right == lineX && line.rect.bottom == lastMiddle)
                reaches = true;
        EXPECT_TRUE(reaches) << "the folder's line runs down to the middle of its last child";
    }
    window->removeAllSubViews();
    informer->release();
    tree->release();
}
