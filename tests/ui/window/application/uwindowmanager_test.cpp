/*
 * Exercises the window manager's workspaces and window layouts: making, switching, locking,
 * storing and restoring them, and driving them through menus, key commands and the organizer.
 * Three fixtures build on each other: the first prepares manager, desktop and window factory, the
 * second opens a document, the third adds the organizer's controller and lists. Window
 * arrangements travel through the factory, which writes a journal window's label into a layout's
 * state and finds the window by that label again on restore. The manager, the dialog hook, the
 * alert hook and the file-scope records outlive a single test, so SetUp and TearDown bring them to
 * a known state, and their order matters. Many tables are cumulative: a row starts from what the
 * row before it left behind.
 */
#include "sequencer/ui/window/application/uwindowmanager.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/dialogs/unumericinput.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/unewlayoutdialog.h"
#include "sequencer/ui/window/application/uwindowfactory.h"
#include "sequencer/ui/window/application/uwindowlayout.h"
#include "sequencer/ui/window/application/uwindowmanagercontroller.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/commandkeys.h"
#include "tests/support/ui/fakeplatformmenu.h"
#include "tests/support/ui/recordingdrawdevice.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Knows the journal windows whose label starts with "ws"; a state names the window's label and
// an open window of that label is reused, so a restore moves the windows it finds.
class WorkspaceWindowFactory : public UWindowFactory {
public:
    const char8* getFactoryID() override { return "ws"; }
    // rfind with start position 0 can match only at the front, so this is a "starts with" test. A
    // window that is no JournalWindow has the label "" and is therefore not claimed.
    bool isFactoryOf(UWindow* window) override { return labelOf(window).rfind("ws", 0) == 0; }
    // Every window of this factory may be closed by a restore. The switching tests depend on it: a
    // "ws" window that the target workspace does not hold has to disappear.
    bool isDisposable(UWindow*, FObject*) override { return true; }
    // createWindow receives no state, so the label is parked in pending before the base class
    // takes over. A state without a label is refused with null, since there would be nothing to
    // match a window by.
    UWindow* openWindow(FAttributes& state, FObject* context) override {
        String label;
        if (!state.getString("label", label)) return nullptr;
        pending = text8(label);
        return UWindowFactory::openWindow(state, context);
    }
    // Returns the open window with the pending label if there is one; otherwise a new 200 by 100
    // window at the origin. Handing back the open window lets a test check that a restore moved
    // it, and keeps a restore from producing a second window of the same label.
    UWindow* createWindow(FObject*) override {
        if (UDesktop* desktop = UDesktop::instance())
            for (int32 i = 0; i < desktop->getWindowCount(); ++i)
                if (labelOf(desktop->getWindowAt(i)) == pending) return desktop->getWindowAt(i);
        return new JournalWindow(pending.c_str(), UWindow::kFloating, FRect(0, 0, 200, 100),
                                 UWindow::kSizable);
    }
    // Adds the label to what the base class stores. openWindow needs this key to find the window
    // again, and labelsIn reads it to tell which windows a layout captured.
    bool storeWindowState(UWindow* window, FAttributes& state, FObject* context) override {
        state.setString8("label", labelOf(window).c_str());
        return UWindowFactory::storeWindowState(window, state, context);
    }
    // The empty string stands for "not a journal window", so the desktop's other windows can be
    // passed in without a check beforehand.
    static std::string labelOf(UWindow* window) {
        auto* journal = dynamic_cast<JournalWindow*>(window);
        return journal ? journal->label : std::string();
    }
    // Written by openWindow and read by createWindow during the same restore; it has no meaning
    // outside that pair.
    std::string pending;
};

// Returns a new layout whose reference belongs to the caller, who must release it. The captured
// flag is set by hand because no windows are recorded here. The default ID -1 means that the
// layout has no ID.
UWindowLayout* namedLayout(const char* name, int32 id = -1) {
    auto* layout = new UWindowLayout;
    layout->setName(String(name));
    layout->setID(id);
    layout->setFlag(UWindowLayout::kCaptured, true);
    return layout;
}

// Reduces a list to its names in list order, so that one comparison checks count, order and
// content together.
std::vector<std::string> namesOf(const UWindowManager::LayoutList& list) {
    std::vector<std::string> names;
    for (UWindowLayout* layout : list) names.push_back(text8(layout->getName()));
    return names;
}

// The settings-file form with the given global layouts and options.
void setGlobals(UWindowManager& manager, const std::vector<const char*>& names, bool autoInstantiate = true,
                bool useIDs = false, bool projectLayouts = false) {
    FAttributes tree;
    // IDs run from 1 in list order: {"Mix", "Record"} gives Mix the ID 1 and Record the ID 2.
    // Position and ID therefore differ by one, which the tests of selection by ID use.
    int32 id = 1;
    for (const char* name : names) {
        UWindowLayout* layout = namedLayout(name, id++);
        auto* entry = new FAttributes;
        // The entry is a stored copy of the layout, so the layout itself can be released straight
        // away.
        layout->storeAttributes(*entry);
        layout->release();
        tree.addToSubList(UWindowManager::kLayoutsKey, entry);
    }
    // The three options are written even when they are off. restoreAttributes leaves an option
    // alone when its key is absent, so a value from an earlier call would otherwise survive.
    tree.setInt(UWindowManager::kAutoInstantiateKey, autoInstantiate ? 1 : 0);
    tree.setInt(UWindowManager::kUseLayoutIDsKey, useIDs ? 1 : 0);
    tree.setInt(UWindowManager::kUseProjectLayoutsKey, projectLayouts ? 1 : 0);
    // Replaces the global layouts as a whole; an empty name list empties them. Existing workspaces
    // are not rebuilt by this, so a test that wants them to follow the new layouts calls
    // resetWorkspaces afterwards.
    manager.restoreAttributes(tree);
}

// These two live at file scope because the dialog hook is a plain function without a context
// argument. SetUp puts them back to "cancel" and "no titles" for each test.
int32 dialogAnswer = 0; // 1 confirm, 0 cancel
std::vector<std::string> dialogTitles;
// Stands in for the layout dialog and answers at once. The title is recorded before the answer is
// looked at, so a cancelled dialog leaves its trace too; the layout is renamed only on
// confirmation.
bool recordingLayoutDialog(UWindowLayout& layout, const char16* title) {
    dialogTitles.push_back(text8(title));
    if (dialogAnswer) layout.setName(String("Named"));
    return dialogAnswer != 0;
}

// Base fixture: one 1920 by 1080 monitor, the manager switched on, the recording dialog in place
// and a factory for the "ws" windows.
class WorkspacesTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The monitor is set before the desktop reads its screen rectangle. A later test expects
        // the width 1920 in a captured workspace.
        platform.setMonitors({FRect(0, 0, 1920, 1080)});
        desktop->updateScreenRect();
        UWindowManager::enable();
        UWindowManager::setLayoutDialog(&recordingLayoutDialog);
        dialogTitles.clear();
        dialogAnswer = 0;
        factory = new WorkspaceWindowFactory;
        // Runs last, when the manager is on and the dialog hook is set, so the test body begins
        // with one workspace and a clear modified mark.
        reset();
    }
    void TearDown() override {
        // The workspaces are reset while the manager is still switched on and the factory still
        // registered; the steps below then take these away.
        reset();
        manager().setDocumentOpen(false);
        // Unregistering comes before the release, so the manager is not left with a factory whose
        // reference has been given up.
        manager().unregisterFactory(factory);
        factory->release();
        UWindowManager::setLayoutDialog(nullptr);
        UWindowManager::switchOff();
        WindowTest::TearDown();
    }
    UWindowManager& manager() { return *UWindowManager::instance(); }
    // No global layouts, the default options, one workspace "Main", nothing modified.
    void reset() {
        // The layouts have to go first. With automatic instantiation on, resetWorkspaces copies
        // the global layouts, and only an empty list yields the single workspace "Main".
        setGlobals(manager(), {});
        manager().resetWorkspaces();
        manager().setCurrentProject(nullptr);
        // Comes last, so that marks set by the three calls before it are wiped as well.
        manager().clearModified();
    }
    // Opens a sizable floating window, 200 by 100, with its top left corner at x, y. Labels have
    // to start with "ws" for the factory to take the window into a workspace.
    JournalWindow* openAt(const char* label, int32 x, int32 y) {
        auto* window =
            new JournalWindow(label, UWindow::kFloating, FRect(x, y, x + 200, y + 100), UWindow::kSizable);
        // An EXPECT rather than an ASSERT, because GoogleTest's fatal assertions can only be used
        // in functions that return void.
        EXPECT_TRUE(window->open());
        return window;
    }
    // The label must not be empty. labelOf gives "" for windows of other classes, so only a match
    // on a real label guarantees that the static_cast meets a JournalWindow. Returns null when no
    // such window is open, which tests use to check that one was closed.
    JournalWindow* find(const char* label) {
        for (int32 i = 0; i < desktop->getWindowCount(); ++i)
            if (WorkspaceWindowFactory::labelOf(desktop->getWindowAt(i)) == label)
                return static_cast<JournalWindow*>(desktop->getWindowAt(i));
        return nullptr;
    }
    // "x,y"; "none" without a window.
    static std::string positionOf(UWindow* window) {
        if (!window) return "none";
        UPoint position;
        window->getPosition(position);
        return std::to_string(position.x) + "," + std::to_string(position.y);
    }
    // The labels stored in a layout's states, in list order.
    static std::vector<std::string> labelsIn(const UWindowLayout* layout) {
        std::vector<std::string> labels;
        // A null layout gives an empty list, because the condition tests the pointer before it is
        // used.
        for (int32 i = 0; layout && i < layout->countStates(); ++i) {
            String label;
            // A state without attributes still adds an entry, an empty label, so the result has as
            // many elements as the layout has states.
            if (layout->getState(i)->getState()) layout->getState(i)->getState()->getString("label", label);
            labels.push_back(text8(label));
        }
        return labels;
    }
    WorkspaceWindowFactory* factory = nullptr;
};

TEST_F(WorkspacesTest, aNewProjectGetsOneWorkspacePerGlobalLayoutOrMain) {
    struct Case {
        const char* behaviour;
        std::vector<const char*> globals;
        bool autoInstantiate;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"copies of the global layouts", {"Mix", "Record", "Edit"}, true, {"Mix", "Record", "Edit"}},
        {"the option off", {"Mix", "Record", "Edit"}, false, {"Main"}},
        {"no global layouts", {}, true, {"Main"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        setGlobals(manager(), c.globals, c.autoInstantiate);
        // Setting the global layouts leaves the workspaces alone; this call is what builds them
        // anew from the layouts and the option.
        manager().resetWorkspaces();
        EXPECT_EQ(namesOf(manager().getWorkspaces()), c.expected);
        EXPECT_EQ(manager().getActiveWorkspaceIndex(), 0);
        for (UWindowLayout* workspace : manager().getWorkspaces()) {
            EXPECT_TRUE(workspace->hasFlag(UWindowLayout::kWorkspace));
            // Compares addresses, not names: a workspace shared with the global list would let
            // changes to the workspace alter the preset.
            for (UWindowLayout* global : manager().getGlobalLayouts())
                EXPECT_NE(workspace, global) << "copies";
        }
        // The project layouts are the global layout objects themselves.
        ASSERT_EQ(manager().getProjectLayoutList().size(), manager().getGlobalLayouts().size());
        for (size_t i = 0; i < manager().getGlobalLayouts().size(); ++i) {
            EXPECT_EQ(manager().getProjectLayoutList()[i], manager().getGlobalLayouts()[i]);
            // Two references, one for each of the two lists that hold the object. A higher count
            // would mean that something else keeps it, a lower one that a list holds it without a
            // reference.
            EXPECT_EQ(manager().getGlobalLayouts()[i]->getRefCount(), 2);
        }
    }
}

TEST_F(WorkspacesTest, aStoredProjectTreeRestoresItsWorkspaces) {
    // Stored: one workspace "Stage" (ID 4) and a project layout, active index as given.
    auto stored = [](int64 active, bool withProjectLayouts) {
        // The caller receives the tree with its reference and releases it after restoring.
        auto* tree = new FAttributes;
        auto* spaces = new FAttributes;
        UWindowLayout* stage = namedLayout("Stage", 4);
        auto* entry = new FAttributes;
        stage->storeAttributes(*entry);
        stage->release();
        spaces->addToSubList(UWindowManager::kLayoutsKey, entry);
        spaces->setInt(UWindowManager::kActiveWorkspaceKey, active);
        // The final true hands the nested object over to the tree, which is why spaces is not
        // released here.
        tree->setObject(UWindowManager::kWorkspacesKey, spaces, true);
        if (withProjectLayouts) {
            auto* layouts = new FAttributes;
            UWindowLayout* own = namedLayout("Own");
            auto* layoutEntry = new FAttributes;
            own->storeAttributes(*layoutEntry);
            own->release();
            layouts->addToSubList(UWindowManager::kLayoutsKey, layoutEntry);
            tree->setObject(UWindowManager::kProjectLayoutsKey, layouts, true);
        }
        return tree;
    };
    // Four global layouts against one stored workspace: the stored one takes position 0, and
    // positions 1 to 3 are filled from the global layouts at the same positions. G1 therefore does
    // not appear.
    setGlobals(manager(), {"G1", "G2", "G3", "G4"});
    FAttributes* tree = stored(0, true);
    ASSERT_TRUE(manager().restoreWorkspaces(*tree));
    tree->release();
    EXPECT_EQ(namesOf(manager().getWorkspaces()), (std::vector<std::string>{"Stage", "G2", "G3", "G4"}))
        << "the stored workspace, then copies of global layouts 2 to 4";
    for (size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(manager().getWorkspaces()[i]->hasFlag(UWindowLayout::kWorkspace));
    EXPECT_EQ(manager().getActiveWorkspaceIndex(), 0);
    EXPECT_EQ(manager().getWorkspaces()[0]->getID(), 4);
    EXPECT_EQ(namesOf(manager().getProjectLayoutList()), (std::vector<std::string>{"Own"}));

    // Active index 7 against a list of one. With a single global layout there is also nothing to
    // fill up, so the list stays at "Stage" alone.
    tree = stored(7, false);
    setGlobals(manager(), {"G1"});
    ASSERT_TRUE(manager().restoreWorkspaces(*tree));
    tree->release();
    EXPECT_EQ(namesOf(manager().getWorkspaces()), (std::vector<std::string>{"Stage"}));
    EXPECT_EQ(manager().getActiveWorkspace(), nullptr) << "an index outside the list selects none";
    // This tree has no project layouts entry, so the list from the first restore is still in
    // place.
    EXPECT_EQ(namesOf(manager().getProjectLayoutList()), (std::vector<std::string>{"Own"})) << "kept";

    // A tree without workspaces is refused before anything changes; the names are compared to show
    // that the old list was not cleared on the way.
    FAttributes empty;
    EXPECT_FALSE(manager().restoreWorkspaces(empty));
    EXPECT_EQ(namesOf(manager().getWorkspaces()), (std::vector<std::string>{"Stage"})) << "unchanged";
}

TEST_F(WorkspacesTest, storedWorkspacesAndCurrentLayoutsReadBack) {
    setGlobals(manager(), {"Mix", "Record"});
    manager().resetWorkspaces();
    FAttributes tree;
    manager().storeWorkspaces(tree);
    FAttributes* layouts = tree.getAttributes(UWindowManager::kProjectLayoutsKey);
    ASSERT_NE(layouts, nullptr);
    EXPECT_EQ(layouts->getListCount(UWindowManager::kLayoutsKey), 2)
        << "with the project layouts off, the global layouts are written";
    FAttributes* spaces = tree.getAttributes(UWindowManager::kWorkspacesKey);
    ASSERT_NE(spaces, nullptr);
    EXPECT_EQ(spaces->getIntValue(UWindowManager::kActiveWorkspaceKey), 0);
    EXPECT_EQ(spaces->getListCount(UWindowManager::kLayoutsKey), 2);

    // Instantiation is switched off and the workspaces reset, which leaves only "Main". Mix and
    // Record can then come from nowhere but the tree; with the option still on, copies of the
    // global layouts would give the same names.
    manager().setAutoInstantiate(false);
    manager().resetWorkspaces();
    ASSERT_TRUE(manager().restoreWorkspaces(tree));
    EXPECT_EQ(namesOf(manager().getWorkspaces()), (std::vector<std::string>{"Mix", "Record"}));
}

TEST_F(WorkspacesTest, activatingCapturesTheLeftWorkspaceAndALockedOneComesBack) {
    manager().setAutoInstantiate(false);
    manager().resetWorkspaces();
    // newWorkspace activates what it makes, so the step back to 0 is needed before wsA is opened.
    // Workspace 1 is left without windows at that point.
    ASSERT_EQ(manager().newWorkspace(false), 1);
    ASSERT_TRUE(manager().activateWorkspace(0));
    openAt("wsA", 100, 100);
    // Adding a workspace marks the project as modified. The mark is cleared here so that the later
    // check sees only the effect of switching.
    manager().clearModified();

    ASSERT_TRUE(manager().activateWorkspace(1));
    EXPECT_EQ(labelsIn(manager().getWorkspaces()[0]), (std::vector<std::string>{"wsA"}))
        << "the left workspace holds the windows it was left with";
    EXPECT_TRUE(manager().getWorkspaces()[0]->hasFlag(UWindowLayout::kWorkspace));
    EXPECT_EQ(text8(manager().getWorkspaceName(0)), "Main");
    EXPECT_EQ(find("wsA"), nullptr) << "the second workspace was left without windows";
    EXPECT_FALSE(manager().isModified()) << "switching is no change of the project";
    // Activating is refused for an active workspace that is not locked, while the same call
    // succeeds further down once the workspace is locked.
    EXPECT_FALSE(manager().activateWorkspace(1)) << "the active, unlocked workspace again does nothing";
    // The restoring state lasts only for the duration of an activation and must be over when the
    // call returns.
    EXPECT_FALSE(manager().isRestoring());

    // Locking the active workspace keeps the present arrangement.
    openAt("wsB", 300, 300);
    // wsB was opened after workspace 1 became active, so it is in the workspace only because
    // locking captures the present windows.
    ASSERT_TRUE(manager().toggleWorkspaceLock(1));
    UWindowLayout* locked = manager().getWorkspaces()[1];
    EXPECT_TRUE(locked->isLocked());
    EXPECT_EQ(manager().getActiveWorkspace(), locked);
    EXPECT_EQ(locked->getScreenWidth(), 1920) << "captured while busy: the screen size is recorded";
    EXPECT_FALSE(manager().isModified()) << "lock changes are no change of the project";

    // The window moves after the lock was set. The locked workspace still holds 300,300, so
    // activating it again has to bring the window back from 700,600.
    find("wsB")->setPosition(UPoint(700, 600));
    ASSERT_TRUE(manager().activateWorkspace(1)) << "a locked active workspace restores again";
    EXPECT_EQ(positionOf(find("wsB")), "300,300");

    // Back to the first: the arrangement it was left with.
    ASSERT_TRUE(manager().activateWorkspace(0));
    EXPECT_EQ(positionOf(find("wsA")), "100,100");
    EXPECT_EQ(find("wsB"), nullptr) << "a disposable window the workspace does not hold is closed";
    EXPECT_TRUE(manager().getWorkspaces()[1]->isLocked()) << "a locked workspace is not recaptured";
    EXPECT_EQ(labelsIn(manager().getWorkspaces()[1]), (std::vector<std::string>{"wsB"}));

    // Unlocking and locking an inactive workspace change only the flag.
    ASSERT_TRUE(manager().toggleWorkspaceLock(1));
    EXPECT_FALSE(manager().getWorkspaces()[1]->isLocked());
    ASSERT_TRUE(manager().toggleWorkspaceLock(1));
    EXPECT_TRUE(manager().getWorkspaces()[1]->isLocked());
    EXPECT_EQ(labelsIn(manager().getWorkspaces()[1]), (std::vector<std::string>{"wsB"}));
}

TEST_F(WorkspacesTest, newWorkspacesAndLayoutsAreNamedNumberedAndAnswered) {
    manager().setAutoInstantiate(false);
    manager().resetWorkspaces();
    ASSERT_EQ(manager().newWorkspace(false), 1);
    EXPECT_EQ(manager().newWorkspace(false), 2);
    EXPECT_EQ(text8(manager().getWorkspaceName(2)), "Workspace 3");
    EXPECT_EQ(manager().getActiveWorkspaceIndex(), 2) << "a new workspace becomes active";
    EXPECT_TRUE(manager().isModified());
    // Three workspaces have the indexes 0 to 2, so index 3 lies just outside and gives a
    // substitute text instead of a name.
    EXPECT_EQ(text8(manager().getWorkspaceName(3)), "Not found");

    struct Case {
        const char* behaviour;
        bool withDialog;
        int32 answer;
        int32 expected;
        std::vector<std::string> names;
    };
    // The rows build on each other. The cancelled dialog uses up no number: after "Layout 1" and
    // "Named" the list has two entries, and the next default name is "Layout 3".
    const std::vector<Case> cases = {
        {"without dialog: the new position", false, 0, 0, {"Layout 1"}},
        {"a cancelled dialog changes nothing", true, 0, -1, {"Layout 1"}},
        {"a confirmed dialog names it", true, 1, 1, {"Layout 1", "Named"}},
        {"without dialog again", false, 0, 2, {"Layout 1", "Named", "Layout 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        dialogAnswer = c.answer;
        dialogTitles.clear();
        EXPECT_EQ(manager().newLayout(c.withDialog), c.expected);
        EXPECT_EQ(namesOf(manager().getGlobalLayouts()), c.names);
        // Comparing the whole list of titles also shows that no dialog opens when none was asked
        // for.
        EXPECT_EQ(dialogTitles,
                  c.withDialog ? std::vector<std::string>{"New Window Layout"} : std::vector<std::string>{});
        if (c.expected >= 0) {
            EXPECT_TRUE(manager().getCurrentLayout()->isCaptured());
        }
    }
    // Both calls ask through the dialog and are cancelled. The count stays at 3, and the two
    // recorded titles prove that each call reached its dialog instead of failing earlier.
    dialogAnswer = 0;
    dialogTitles.clear();
    EXPECT_EQ(manager().newWorkspace(true), -1);
    EXPECT_EQ(manager().countWorkspaces(), 3);
    EXPECT_FALSE(manager().recaptureLayout());
    EXPECT_EQ(dialogTitles, (std::vector<std::string>{"New Workspace", "Recapture Layout"}));
}

TEST_F(WorkspacesTest, restoringALayoutMovesTheActiveWorkspaceAlong) {
    manager().setAutoInstantiate(false);
    manager().resetWorkspaces();
    // wsA is opened before newLayout so that the layout captures it at 100,100. It is moved
    // afterwards, so only a restore can explain the old position.
    openAt("wsA", 100, 100);
    ASSERT_EQ(manager().newLayout(false), 0);
    // The ID is set after the capture and differs from the workspace's own, so a later 8 on the
    // workspace can only have come from the layout.
    manager().setLayoutID(0, 8);
    find("wsA")->setPosition(UPoint(400, 400));

    ASSERT_TRUE(manager().restoreLayout(0));
    EXPECT_EQ(positionOf(find("wsA")), "100,100");
    UWindowLayout* active = manager().getActiveWorkspace();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(manager().getActiveWorkspaceIndex(), 0);
    EXPECT_EQ(text8(active->getName()), "Main") << "the workspace keeps its name";
    EXPECT_EQ(active->getID(), 8) << "and takes the layout's ID";
    EXPECT_TRUE(active->hasFlag(UWindowLayout::kWorkspace));
    // The workspace takes over the layout's arrangement and ID but remains an object of its own.
    EXPECT_NE(active, manager().getGlobalLayouts()[0]);

    // A locked workspace stays as it is.
    manager().toggleWorkspaceLock(0);
    // The pointer is fetched again because locking the active workspace recaptures it. The checks
    // below compare against this entry.
    active = manager().getActiveWorkspace();
    // The layout now has ID 9 while the locked workspace has 8. Restoring the layout succeeds, yet
    // neither the workspace object nor its ID may change.
    manager().setLayoutID(0, 9);
    ASSERT_TRUE(manager().restoreLayout(0));
    EXPECT_EQ(manager().getActiveWorkspace(), active);
    EXPECT_EQ(active->getID(), 8);

    EXPECT_FALSE(manager().restoreLayout(5));
}

TEST_F(WorkspacesTest, removingTheCurrentLayoutOrTheActiveWorkspace) {
    setGlobals(manager(), {"Mix", "Record"});
    manager().resetWorkspaces();
    // Makes "Record" the current layout, so removing index 1 removes the very entry that the
    // manager calls current. The current layout must then be null and not move on to a neighbour.
    ASSERT_TRUE(manager().restoreLayout(1));
    EXPECT_EQ(manager().getCurrentLayoutIndex(), 1);
    manager().removeLayout(1);
    EXPECT_EQ(manager().getCurrentLayout(), nullptr);
    EXPECT_EQ(namesOf(manager().getGlobalLayouts()), (std::vector<std::string>{"Mix"}));

    EXPECT_FALSE(manager().removeWorkspace(0)) << "the active workspace stays";
    EXPECT_TRUE(manager().removeWorkspace(1));
    // After the first removal only index 0 is left, so the same index is now outside the list.
    EXPECT_FALSE(manager().removeWorkspace(1));
    EXPECT_EQ(namesOf(manager().getWorkspaces()), (std::vector<std::string>{"Mix"}));

    // Copies between the lists.
    manager().layoutToWorkspace(0);
    EXPECT_EQ(namesOf(manager().getWorkspaces()), (std::vector<std::string>{"Mix", "Mix"}));
    EXPECT_TRUE(manager().getWorkspaces()[1]->hasFlag(UWindowLayout::kWorkspace));
    ASSERT_TRUE(manager().workspaceToLayout(1));
    // The workspace flag is dropped on the way back, so the copy counts as a plain layout. The
    // global list now has two entries.
    EXPECT_FALSE(manager().getGlobalLayouts()[1]->hasFlag(UWindowLayout::kWorkspace));
    // wsA is opened after workspace 0 was last captured. Finding it in the new layout, index 2,
    // shows that the active workspace is copied from the windows as they are and not from its
    // stored states.
    openAt("wsA", 10, 10);
    ASSERT_TRUE(manager().workspaceToLayout(0)) << "the active workspace: the present windows";
    EXPECT_EQ(labelsIn(manager().getGlobalLayouts()[2]), (std::vector<std::string>{"wsA"}));
    EXPECT_FALSE(manager().workspaceToLayout(9));
}

TEST_F(WorkspacesTest, idsSelectTheFirstMatchingEntry) {
    manager().setAutoInstantiate(false);
    manager().resetWorkspaces();
    manager().newWorkspace(false);
    manager().newWorkspace(false);
    // Both get ID 5 on purpose: the search must settle on the lower position, 1.
    manager().setWorkspaceID(1, 5);
    manager().setWorkspaceID(2, 5);
    setGlobals(manager(), {"A", "B"}, false); // IDs 1 and 2
    const struct {
        int32 id;
        bool inWorkspaces;
        // -1 is looked up like any other number and finds "Main", which has no ID. The last row
        // asks the layouts for 5, an ID that only workspaces have, and must find nothing.
        int32 expected;
    } cases[] = {{5, true, 1}, {-1, true, 0}, {7, true, -1}, {2, false, 1}, {5, false, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(manager().indexOfID(c.id, c.inWorkspaces), c.expected) << c.id << " " << c.inWorkspaces;
}

TEST_F(WorkspacesTest, theSettingsAndBinaryFormsReadBack) {
    // Automatic instantiation is off and layout IDs are on, the opposite of a new manager's
    // instantiation default, so the copy below can only get these values by loading.
    setGlobals(manager(), {"Mix", "Record"}, false, true, false);
    FAttributes settings;
    manager().storeAttributes(settings);
    EXPECT_EQ(settings.getIntValue(UWindowManager::kUseLayoutIDsKey), 1);
    EXPECT_EQ(settings.getIntValue(UWindowManager::kAutoInstantiateKey), 0);

    FMemoryStream stream;
    {
        // The archive lives in its own scope and is gone before the stream is rewound and read.
        // The second argument selects writing; the reading archive passes false.
        CmBinaryArchive archive(&stream, true);
        ASSERT_TRUE(manager().save(archive));
    }
    // A second manager beside the shared instance, so the loaded state cannot be confused with the
    // saved one. It is released at the end of the test.
    auto* copy = new UWindowManager;
    EXPECT_TRUE(copy->hasOption(UWindowManager::kAutoInstantiate)) << "on by default";
    stream.rewind();
    {
        CmBinaryArchive archive(&stream, false);
        ASSERT_TRUE(copy->load(archive));
    }
    EXPECT_EQ(namesOf(copy->getGlobalLayouts()), (std::vector<std::string>{"Mix", "Record"}));
    EXPECT_TRUE(copy->hasOption(UWindowManager::kUseLayoutIDs));
    EXPECT_FALSE(copy->hasOption(UWindowManager::kAutoInstantiate));

    // Another version reads nothing more; the -1 marker is an empty list.
    struct Case {
        const char* behaviour;
        int32 version;
        int32 marker;
        bool expected;
        size_t layouts;
    };
    // Both loads answer true. The version alone decides whether the list is touched: version 2
    // keeps the two layouts, version 1 with the marker -1 empties them.
    const Case cases[] = {{"version 2", 2, 0, true, 2}, {"empty list", 1, -1, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // Two layouts and automatic instantiation are put in place before each load, so 2
        // afterwards means "left alone" and 0 means "emptied".
        setGlobals(*copy, {"Mix", "Record"});
        FMemoryStream bytes;
        // The fields are written by hand in the order in which the load reads them: version,
        // options word, then the list's marker.
        bytes.writeInt32(c.version);
        bytes.writeInt16(0);
        bytes.writeInt32(c.marker);
        bytes.writeInt16(-1);
        bytes.rewind();
        CmBinaryArchive archive(&bytes, false);
        EXPECT_EQ(copy->load(archive), c.expected);
        EXPECT_EQ(copy->getGlobalLayouts().size(), c.layouts);
    }

    // setGlobals had switched the option on just before the version 1 load, so it can only be off
    // because the options word 0 was taken over.
    EXPECT_FALSE(copy->hasOption(UWindowManager::kAutoInstantiate)) << "the options word read";
    copy->setAutoInstantiate(true);
    // Holds a single option and no layouts. Absent layouts empty the list, whereas an absent
    // option keeps its value; instantiation is switched on first so that this can be seen.
    FAttributes partial;
    partial.setInt(UWindowManager::kUseLayoutIDsKey, 0);
    copy->restoreAttributes(partial);
    EXPECT_TRUE(copy->getGlobalLayouts().empty());
    EXPECT_FALSE(copy->hasOption(UWindowManager::kUseLayoutIDs));
    EXPECT_TRUE(copy->hasOption(UWindowManager::kAutoInstantiate)) << "an absent option is left";
    copy->release();
}

TEST_F(WorkspacesTest, theProjectDocumentHandsItsTreeOverOnlyWhileSwitchedOn) {
    setGlobals(manager(), {"Mix", "Record"});
    // The project object lives on the stack, so the manager must let go of it before the test
    // returns; the last line does that.
    FObject root;
    manager().setCurrentProject(&root);
    // Null means that the project has no stored tree, and the workspaces are then built from the
    // global layouts without marking the project as modified.
    manager().setProjectLayouts(nullptr);
    EXPECT_EQ(namesOf(manager().getWorkspaces()), (std::vector<std::string>{"Mix", "Record"})) << "reset";
    EXPECT_FALSE(manager().isModified());
    EXPECT_TRUE(manager().isPerProjectLayout());
    // The tree comes with a reference that the caller has to release once it has been handed back.
    CmObject* tree = manager().takeProjectLayouts();
    ASSERT_NE(tree, nullptr);
    manager().resetWorkspaces();
    // Brings the count to three: Mix, Record and a new one. The count of 2 after the next call
    // therefore comes from the tree.
    manager().newWorkspace(false);
    manager().setProjectLayouts(tree);
    EXPECT_EQ(manager().countWorkspaces(), 2) << "restored from the tree";
    tree->release();

    // The instance stays usable after switching off; what changes is that it hands out no tree,
    // answers messages with -1 and leaves the settings file alone.
    UWindowManager::switchOff();
    EXPECT_FALSE(manager().isPerProjectLayout());
    EXPECT_EQ(manager().takeProjectLayouts(), nullptr);
    manager().setProjectLayouts(nullptr);
    EXPECT_EQ(manager().countWorkspaces(), 2) << "nothing happens while off";
    FMessage message(GAction::kInterpretMessage);
    EXPECT_EQ(manager().handleMessage(&message), -1);
    EXPECT_FALSE(manager().readSettings());
    EXPECT_FALSE(manager().writeSettings());
    // Switched on again so that TearDown finds the manager as SetUp left it.
    UWindowManager::enable();
    manager().setCurrentProject(nullptr);
}

TEST_F(WorkspacesTest, theLayoutDialogNamesTheLayoutOnlyWhenConfirmed) {
    struct Case {
        const char* behaviour;
        bool workspace;
        int32 result;
        bool accepted;
        bool ended;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"OK takes the text", false, UModalDialog::kOkTag, true, true, "Mixing"},
        {"Cancel keeps the name", true, UModalDialog::kCancelTag, false, true, "Old"},
        {"another result is ignored", false, 5, false, false, "Old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        UWindowLayout* layout = namedLayout("Old");
        layout->setFlag(UWindowLayout::kWorkspace, c.workspace);
        // The same title is given in every row although the first layout is no workspace. The
        // field's name must therefore follow the layout's flag and not the title.
        auto* dialog = new UNewLayoutDialog(layout, u"New Workspace");
        ASSERT_NE(dialog->getField(), nullptr);
        EXPECT_EQ(text8(dialog->getField()->getText()), "Old");
        EXPECT_EQ(text8(dialog->getField()->getName()), c.workspace ? "Workspace Name" : "Layout Name");
        EXPECT_EQ(dialog->getFrameRect().rect.getWidth(), 350);
        dialog->getField()->setEditText(u"Mixing");
        // The dialog is ended directly, without a modal loop. A result that is neither OK nor
        // Cancel leaves it open, so neither accepted nor ended becomes true.
        dialog->endDialog(c.result);
        EXPECT_EQ(dialog->isAccepted(), c.accepted);
        EXPECT_EQ(dialog->hasEnded(), c.ended);
        EXPECT_EQ(text8(layout->getName()), c.name);
        dialog->release();
        layout->release();
    }
}

TEST_F(WorkspacesTest, theSettingsFileIsReadAndWrittenOnlyWhileSwitchedOn) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    // Points the settings folder into the temporary folder, so the test neither reads nor
    // overwrites the settings of the user who runs it.
    ScopedEnv configHome("XDG_CONFIG_HOME", temp.nativeOf("config"));
    FNPath::setApplicationFolderNames(u"Tolvane", u"Layout Test");
    const std::string file = "config/Tolvane/Layout Test_64/Window Layouts.xml";

    // Instantiation off and IDs on are the reverse of what the later setGlobals call with no names
    // sets, so the options checked at the end must have come from the file.
    setGlobals(manager(), {"Mix", "Record"}, false, true);
    UWindowManager::switchOff();
    EXPECT_FALSE(manager().writeSettings());
    EXPECT_FALSE(temp.exists(file)) << "never written while off";
    UWindowManager::enable();
    ASSERT_TRUE(manager().writeSettings());
    EXPECT_TRUE(temp.exists(file));

    // Empties the list so that the refused read can be told from a successful one: it has to stay
    // empty until the manager is switched on again.
    setGlobals(manager(), {});
    UWindowManager::switchOff();
    EXPECT_FALSE(manager().readSettings());
    EXPECT_TRUE(manager().getGlobalLayouts().empty()) << "never read while off";
    UWindowManager::enable();
    ASSERT_TRUE(manager().readSettings());
    EXPECT_EQ(namesOf(manager().getGlobalLayouts()), (std::vector<std::string>{"Mix", "Record"}));
    EXPECT_TRUE(manager().hasOption(UWindowManager::kUseLayoutIDs));
    EXPECT_FALSE(manager().hasOption(UWindowManager::kAutoInstantiate));
    // The folder names are shared by the whole process and are cleared so that later tests do not
    // inherit them.
    FNPath::setApplicationFolderNames(nullptr, nullptr);
}

// ---- Workspaces menus and commands

// "title" per item; "[x]" marks a checked item, "(off)" a disabled one.
std::vector<std::string> itemsOf(const UMenu& menu) {
    std::vector<std::string> items;
    for (int32 i = 0; i < menu.countItems(); ++i) {
        UMenuItem* item = menu.getItem(i);
        std::string text = text8(item->getTitle());
        if (item->isChecked()) text += " [x]";
        if (!item->isEnabled()) text += " (off)";
        items.push_back(text);
    }
    return items;
}

// Sends a command the way a key binding would. A null category leaves the action out of the
// message altogether, which is a different case from an unknown action. The message takes over the
// new GAction, so it is not released here.
int32 sendCommand(UWindowManager& manager, const char8* category, const char8* name) {
    FMessage message(GAction::kInterpretMessage);
    if (category) message.setObject(GAction::kActionAttribute, new GAction(category, name), true);
    return manager.handleMessage(&message);
}

// Imitates the choice of a menu item: only the tag travels in the message, so the manager has to
// derive list and position from the number.
int32 selectTag(UWindowManager& manager, int32 tag) {
    FMessage message(UMenuItem::kSelectMessage);
    message.setInt(UMenuItem::kTagAttribute, tag);
    return manager.handleMessage(&message);
}

// Adds an open document, without which the manager neither fills its menus nor acts on commands.
// Automatic instantiation is off, so a test starts with "Main" and adds the workspaces it needs.
class WorkspaceCommandsTest : public WorkspacesTest {
protected:
    void SetUp() override {
        WorkspacesTest::SetUp();
        manager().setAutoInstantiate(false);
        manager().resetWorkspaces();
        manager().setDocumentOpen(true);
    }
    // Workspaces "Main", "Workspace 2" ... up to count, with the IDs given (the rest -1), the
    // first active.
    void makeWorkspaces(int32 count, const std::vector<int32>& ids = {}) {
        while (manager().countWorkspaces() < count) manager().newWorkspace(false);
        // IDs are given by position; {3, -1, 7} leaves the second workspace without one. Adding
        // workspaces makes the newest active, hence the step back to the first at the end.
        for (size_t i = 0; i < ids.size(); ++i) manager().setWorkspaceID(static_cast<int32>(i), ids[i]);
        manager().activateWorkspace(0);
    }
};

TEST_F(WorkspaceCommandsTest, theMenuListsNineWorkspacesAndMarksTheActiveAndLockedOnes) {
    // More workspaces than the menu shows, so the list is cut off after nine and ends with
    // "More...". Four leading items, nine workspaces and that entry make 14.
    makeWorkspaces(12);
    // The dot behind a number marks a locked workspace: "(2.)" against "(3)".
    manager().toggleWorkspaceLock(1);
    UMenu* menu = manager().createWorkspacesMenu();
    std::vector<std::string> expected = {"Lock Active Workspace", "New Workspace",     "Organize...", "~-~",
                                         "(1) - Main [x]",        "(2.) - Workspace 2"};
    for (int32 n = 3; n <= 9; ++n)
        expected.push_back("(" + std::to_string(n) + ") - Workspace " + std::to_string(n));
    expected.push_back("More...");
    EXPECT_EQ(itemsOf(*menu), expected);
    // "More..." shares the organizer's tag, since the organizer can show the entries that the menu
    // leaves out.
    EXPECT_EQ(menu->getItem(13)->getTag(), UWindowManager::kOrganizeTag);
    // Item 5 is the workspace at index 1, and its tag is two above that of "New Workspace".
    // Workspace tags thus begin one above that item's tag.
    EXPECT_EQ(menu->getItem(5)->getTag(), UWindowManager::kNewWorkspaceTag + 2);
    EXPECT_EQ(menu->getItem(4)->getTarget(), &manager());

    // Every change refills the menus; the Window menu names the active workspace.
    EXPECT_EQ(text8(manager().getWindowMenuTitle()), "Window (1)");
    // The menu is not created again: the same object must show the new texts, because the manager
    // refills the menus it has made.
    manager().activateWorkspace(1);
    EXPECT_EQ(text8(manager().getWindowMenuTitle()), "Window (2.)");
    EXPECT_EQ(itemsOf(*menu)[0], "Unlock Active Workspace");
    EXPECT_EQ(itemsOf(*menu)[5], "(2.) - Workspace 2 [x]");

    // Without a project the menu is empty and disabled, the title plain.
    manager().setDocumentOpen(false);
    EXPECT_EQ(menu->countItems(), 0);
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_EQ(text8(manager().getWindowMenuTitle()), "Window");
    manager().setDocumentOpen(true);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(menu->countItems(), 14);

    // A refresh of the menu leaves the items as the fill made them.
    manager().resetWorkspaces();
    manager().activateWorkspace(0);
    menu->canSelect();
    EXPECT_TRUE(menu->getItem(2)->isEnabled());
    EXPECT_TRUE(menu->getItem(4)->isChecked());

    // The manager refills its menus on each change, so this one is taken off its list before the
    // reference is given up.
    manager().removeWorkspacesMenu(menu);
    menu->release();
}

TEST_F(WorkspaceCommandsTest, keyCommandsSelectWorkspacesByPositionOrID) {
    makeWorkspaces(3, {3, -1, 7});
    struct Case {
        const char* behaviour;
        bool useIDs;
        const char8* category;
        const char8* name;
        int32 expected;
        int32 active;
    };
    // The active column carries over from row to row. "Workspace 7" by ID reaches index 2, and
    // "Workspace 2" then finds no such ID and leaves 2 active. A command of this category counts
    // as handled (1) even when it selects nothing; a foreign category gives 0 and a missing action
    // -1.
    const std::vector<Case> cases = {
        {"by position", false, "Workspaces", "Workspace 2", 1, 1},
        {"by ID", true, "Workspaces", "Workspace 7", 1, 2},
        {"an ID nobody has", true, "Workspaces", "Workspace 2", 1, 2},
        {"ID 3", true, "Workspaces", "Workspace 3", 1, 0},
        {"number 0", false, "Workspaces", "Workspace 0", 1, 0},
        {"an unknown name", false, "Workspaces", "Foo", 1, 0},
        {"a position outside", false, "Workspaces", "Workspace 9", 1, 0},
        {"another category", false, "Transport", "Workspace 2", 0, 0},
        {"no action", false, nullptr, nullptr, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        manager().setUseLayoutIDs(c.useIDs);
        EXPECT_EQ(sendCommand(manager(), c.category, c.name), c.expected);
        EXPECT_EQ(manager().getActiveWorkspaceIndex(), c.active);
    }
    manager().setUseLayoutIDs(false);
    // "Workspace X" asks for the number; a cancelled prompt answers -1.
    UNumericInput::setCancel();
    EXPECT_EQ(sendCommand(manager(), "Workspaces", "Workspace X"), -1);
    // The number counts from 1 like the command names, so answer 3 activates index 2.
    UNumericInput::setAnswer(true, 3);
    EXPECT_EQ(sendCommand(manager(), "Workspaces", "Workspace X"), 1);
    EXPECT_EQ(manager().getActiveWorkspaceIndex(), 2);
    UNumericInput::setCancel();
    manager().activateWorkspace(0);
    ASSERT_EQ(sendCommand(manager(), "Workspaces", "Lock/Unlock Active Workspace"), 1);
    EXPECT_TRUE(manager().getActiveWorkspace()->isLocked());

    // Layouts: "Layout N" restores position N - 1 (or the layout of ID N).
    setGlobals(manager(), {"A", "B"}, false); // IDs 1, 2
    EXPECT_EQ(sendCommand(manager(), "Window Layout", "Layout 2"), 1);
    EXPECT_EQ(manager().getCurrentLayoutIndex(), 1);
    // With IDs on, "Layout 1" looks for ID 1, which is layout A at index 0. The layout current
    // before was B, so the change is visible.
    manager().setUseLayoutIDs(true);
    EXPECT_EQ(sendCommand(manager(), "Window Layout", "Layout 1"), 1);
    EXPECT_EQ(manager().getCurrentLayoutIndex(), 0);
    EXPECT_EQ(sendCommand(manager(), "Window Layout", "New"), 1);
    // A single title in the whole test: restoring layouts and switching workspaces asked nothing.
    EXPECT_EQ(dialogTitles, (std::vector<std::string>{"New Window Layout"}));
    EXPECT_EQ(manager().countLayouts(), 2) << "the cancelled dialog adds nothing";

    manager().setDocumentOpen(false);
    // Workspace 0 is active at this point, so an interpreted command would have moved the index to
    // 1.
    EXPECT_EQ(sendCommand(manager(), "Workspaces", "Workspace 2"), 0) << "not interpreted without a project";
    EXPECT_EQ(manager().getActiveWorkspaceIndex(), 0);
}

TEST_F(WorkspaceCommandsTest, menuTagsChooseWhatTheyName) {
    makeWorkspaces(3);
    setGlobals(manager(), {"A", "B"}, false);
    struct Case {
        const char* behaviour;
        int32 tag;
        int32 active;
        int32 current;
    };
    // Expected values again carry over. The new workspace item opens the dialog, which is
    // cancelled, so the count checked after the loop is still 3. Tags that match nothing are
    // answered with 1 all the same.
    const std::vector<Case> cases = {
        {"a workspace item", UWindowManager::kFirstWorkspaceTag + 2, 2, -1},
        {"a layout item", UWindowManager::kFirstLayoutTag + 1, 2, 1},
        {"new workspace, cancelled", UWindowManager::kNewWorkspaceTag, 2, 1},
        {"a tag outside both lists", UWindowManager::kFirstWorkspaceTag + 50, 2, 1},
        {"an unknown tag", 77777, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        EXPECT_EQ(selectTag(manager(), c.tag), 1);
        EXPECT_EQ(manager().getActiveWorkspaceIndex(), c.active);
        EXPECT_EQ(manager().getCurrentLayoutIndex(), c.current);
    }
    EXPECT_EQ(manager().countWorkspaces(), 3);
    EXPECT_EQ(selectTag(manager(), UWindowManager::kLockTag), 1);
    EXPECT_TRUE(manager().getActiveWorkspace()->isLocked());
    manager().setDocumentOpen(false);
    // Without a document a menu choice is answered with -1, whereas a key command gets 0 in the
    // same state.
    EXPECT_EQ(selectTag(manager(), UWindowManager::kFirstWorkspaceTag), -1);
    EXPECT_EQ(manager().getActiveWorkspaceIndex(), 2);
}

TEST_F(WorkspaceCommandsTest, switchingOnRegistersTheWorkspaceKeys) {
    struct Case {
        const char8* name;
        UKeyCode key;
    };
    const Case cases[] = {
        {"New", UKeyCode(0, UKeyCode::kPad0, UKeyCode::kControl)},
        {"Lock/Unlock Active Workspace", UKeyCode(0, UKeyCode::kPad0, UKeyCode::kAlternate)},
        {"Organize", UKeyCode(u'W', 0, 0)},
        {"Workspace 1", UKeyCode(0, UKeyCode::kPad0 + 1, UKeyCode::kAlternate)},
        {"Workspace 9", UKeyCode(0, UKeyCode::kPad9, UKeyCode::kAlternate)},
        {"Workspace X", UKeyCode(0, UKeyCode::kPad0, UKeyCode::kAlternate | UKeyCode::kControl)},
    };
    GCommandManager* commands = GCommandManager::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A command can have several keys; the first one is taken as the binding to check.
        const std::vector<UKeyCode> keys = boundKeys(*commands, "Workspaces", c.name);
        ASSERT_FALSE(keys.empty());
        EXPECT_TRUE(keys.front().isEqual(c.key));
    }
    // A key command reaches the manager through the command targets.
    makeWorkspaces(2);
    GAction action("Workspaces", "Workspace 2");
    FMessage message(GAction::kInterpretMessage);
    // The false leaves ownership here because the action is on the stack. It is declared before
    // the message and is therefore destroyed after it.
    message.setObject(GAction::kActionAttribute, &action, false);
    EXPECT_EQ(commands->sendToTargets(&message), 1);
    EXPECT_EQ(manager().getActiveWorkspaceIndex(), 1);
}

TEST_F(WorkspaceCommandsTest, theApplicationBindsTheItemsToTheirKeyCommands) {
    makeWorkspaces(3, {3, -1, 7});
    manager().setUseLayoutIDs(true);
    // The application has to exist before the menu is made, because the items are bound to its
    // commands when the menu is filled.
    auto* application = new GApplication(1, u"Workspaces");
    ASSERT_EQ(GApplication::instance(), application);
    UMenu* menu = manager().createWorkspacesMenu();
    // The command an item performs, "" for an item that is not bound.
    auto commandOf = [menu](int32 index) {
        // A bound item has a command as its target. The cast gives null for an unbound one, whose
        // target is another object, and "" is returned.
        auto* command = dynamic_cast<GCommand*>(menu->getItem(index)->getTarget());
        return command ? text8(command->getCategory()) + "/" + text8(command->getName()) : std::string();
    };
    EXPECT_EQ(commandOf(0), "Workspaces/Lock/Unlock Active Workspace");
    EXPECT_EQ(commandOf(1), "Workspaces/New");
    EXPECT_EQ(commandOf(2), "Workspaces/Organize");
    // The number comes from the ID and not from the position: the first workspace has ID 3 and is
    // bound to "Workspace 3", the third has ID 7. The second has no ID, and a command of that
    // number would reach nothing.
    EXPECT_EQ(commandOf(4), "Workspaces/Workspace 3");
    EXPECT_EQ(commandOf(5), "") << "no ID: not bound";
    EXPECT_EQ(commandOf(6), "Workspaces/Workspace 7");
    UKeyCode key;
    ASSERT_TRUE(menu->getItem(6)->getKey(key)) << "the item shows the command's key";
    EXPECT_TRUE(key.isEqual(UKeyCode(0, UKeyCode::kPad0 + 7, UKeyCode::kAlternate)));
    // The title still counts positions, so item 6 reads 3 although its command and key say 7.
    EXPECT_EQ(text8(menu->getItem(6)->getTitle()), "(3) - Workspace 3") << "its own title stays";

    // Performing the bound command activates the workspace of that ID.
    auto* command = static_cast<GCommand*>(menu->getItem(6)->getTarget());
    command->perform(0);
    EXPECT_EQ(manager().getActiveWorkspaceIndex(), 2);

    manager().removeWorkspacesMenu(menu);
    menu->release();
    application->release();
}

// ---- The organizer

int32 alertsShown = 0;
std::string lastAlert;
// Takes the place of the alert box: counts the call, keeps the text and returns at once, so no
// test waits for a click.
int32 countingAlert(const char16* text, int32, const char16*, const char16*, const char16*) {
    ++alertsShown;
    lastAlert = text8(text);
    return 1;
}

// Builds the organizer's controller and its two lists directly, without window or skin. A test
// calls openOrganizer itself, once the entries that the lists should show at first are in place.
class OrganizerTest : public WorkspaceCommandsTest {
protected:
    void SetUp() override {
        WorkspaceCommandsTest::SetUp();
        alertsShown = 0;
        previousAlert = setAlertHook(&countingAlert);
    }
    void TearDown() override {
        // The pointers stay null in a test that does not call openOrganizer. Lists and controller
        // are released before the base TearDown resets the manager they show.
        if (workspaces) workspaces->release();
        if (layouts) layouts->release();
        if (organizer) organizer->release();
        setAlertHook(previousAlert);
        WorkspaceCommandsTest::TearDown();
    }
    void openOrganizer() {
        organizer = new UWindowManagerController;
        workspaces = organizer->makeList(true, FRect());
        layouts = organizer->makeList(false, FRect());
    }
    // A button is a value that goes to its maximum and back to 0. Both changes are sent, yet one
    // press must act once, as the count of 4 after "newWorkspace" shows. A failed ASSERT leaves
    // only this helper; the test itself goes on.
    void press(const char8* name) {
        UValue* value = organizer->findValue(name);
        ASSERT_NE(value, nullptr) << name;
        value->setValueWith(value->getMax(), true);
        value->setValueWith(0, true);
    }
    static std::vector<int32> selectedRows(UMatrixView* view) {
        std::vector<int32> rows;
        for (int32 row = 0; row < view->getRowCount(); ++row)
            if (view->isRowSelected(row)) rows.push_back(row);
        return rows;
    }
    AlertHook previousAlert = nullptr;
    UWindowManagerController* organizer = nullptr;
    UMatrixView* workspaces = nullptr;
    UMatrixView* layouts = nullptr;
};

TEST_F(OrganizerTest, theListsShowTheManagersEntriesAndFollowIt) {
    makeWorkspaces(3, {-1, 4, -1});
    setGlobals(manager(), {"A", "B"}, false);
    manager().activateWorkspace(2);
    // The workspace is activated first because the layout's ID goes to whichever workspace is
    // active at that moment.
    manager().restoreLayout(1); // the active workspace takes the layout's ID 2
    openOrganizer();
    EXPECT_EQ(organizer->findValue("keepOpen")->getValue(), 1);
    EXPECT_EQ(organizer->findValue("useIDs")->getValue(), 0);
    EXPECT_EQ(workspaces->getRowCount(), 3);
    EXPECT_EQ(workspaces->getColumnCount(), 4);
    EXPECT_EQ(layouts->getColumnCount(), 3);
    EXPECT_EQ(selectedRows(workspaces), (std::vector<int32>{2})) << "the active workspace";
    EXPECT_EQ(selectedRows(layouts), (std::vector<int32>{1})) << "the current layout";

    auto* def = static_cast<ULayoutMatrixDef*>(workspaces->getDefinition());
    struct Case {
        bool useIDs;
        int32 column;
        int32 row;
        std::string expected;
    };
    // Each row is option, column, row and text. Row 0 has no ID: its cell is empty while IDs are
    // off and shows "-" while they are on. Row 7 lies outside the list and still gets a text.
    const Case cases[] = {{false, 0, 1, "2"}, {false, 1, 0, "Main"}, {false, 3, 1, "4"},
                          {false, 3, 0, ""},  {true, 3, 0, "-"},     {false, 1, 7, "Not found"}};
    for (const Case& c : cases) {
        manager().setUseLayoutIDs(c.useIDs);
        String text;
        EXPECT_TRUE(def->getCellText(c.column, c.row, text));
        EXPECT_EQ(text8(text), c.expected) << c.column << "/" << c.row << " ids " << c.useIDs;
    }
    manager().setUseLayoutIDs(false);

    manager().newWorkspace(false);
    EXPECT_EQ(workspaces->getRowCount(), 4) << "the manager's changes reach the lists";

    // The ID popup's entries: "Undefined", a separator, 1 to 9.
    const struct {
        int32 leaf;
        int32 id;
    } choices[] = {
        {0, -1}, {1, ULayoutMatrixDef::kNoChoice}, {2, 1}, {10, 9}, {-1, ULayoutMatrixDef::kNoChoice}};
    // From the third entry on the ID is the entry's index minus one, so 2 gives 1 and 10 gives 9.
    // A dismissed popup (-1) and the separator need a value of their own, because the ID -1 is
    // itself a choice: "Undefined".
    for (const auto& choice : choices)
        EXPECT_EQ(ULayoutMatrixDef::idForChoice(choice.leaf), choice.id) << choice.leaf;
}

TEST_F(OrganizerTest, buttonsAddRemoveAndCopyTheSelectedRows) {
    makeWorkspaces(3);
    manager().activateWorkspace(1);
    openOrganizer();

    // dialogAnswer is 0, so any dialog would cancel. That the count rises shows that the
    // organizer's button adds without asking.
    press("newWorkspace");
    EXPECT_EQ(manager().countWorkspaces(), 4);
    EXPECT_EQ(workspaces->getRowCount(), 4);
    EXPECT_EQ(selectedRows(workspaces), (std::vector<int32>{3})) << "the new row is selected";
    // The new workspace had become active. Index 1 is activated again so that the removal below
    // meets the active entry in the middle of the selection.
    manager().activateWorkspace(1);

    // Rows 1 to 3 selected while row 2 is active: rows 1 and 3 go, the alert shows once.
    workspaces->selectRow(0, true);
    // The second argument true starts a new selection, false adds to it. Counted from 0, the rows
    // 0, 1 and 2 are "Main", the active "Workspace 2" and "Workspace 3"; "Workspace 4" is not
    // selected and stays.
    workspaces->selectRow(1, false);
    workspaces->selectRow(2, false);
    press("removeWorkspace");
    EXPECT_EQ(alertsShown, 1);
    EXPECT_EQ(lastAlert, "The active workspace cannot be removed!");
    EXPECT_EQ(namesOf(manager().getWorkspaces()), (std::vector<std::string>{"Workspace 2", "Workspace 4"}));
    EXPECT_EQ(workspaces->getRowCount(), 2);

    press("newLayout");
    EXPECT_EQ(namesOf(manager().getGlobalLayouts()), (std::vector<std::string>{"Layout 1"}));
    EXPECT_EQ(selectedRows(layouts), (std::vector<int32>{0}));
    press("layout2workspace");
    EXPECT_EQ(manager().countWorkspaces(), 3);
    // The list now reads "Workspace 2", "Workspace 4" and the copy of the layout, so row 1 is
    // "Workspace 4".
    workspaces->selectRow(1, true);
    press("workspace2layout");
    EXPECT_EQ(namesOf(manager().getGlobalLayouts()), (std::vector<std::string>{"Layout 1", "Workspace 4"}));

    // Switches act on every change.
    organizer->findValue("useIDs")->setValueWith(1, true);
    EXPECT_TRUE(manager().hasOption(UWindowManager::kUseLayoutIDs));
    manager().clearModified();
    organizer->findValue("autoInstantiateLayouts")->setValueWith(0, true);
    EXPECT_FALSE(manager().hasOption(UWindowManager::kAutoInstantiate));
    EXPECT_FALSE(manager().isModified()) << "the option bit only";
    // Makes sure that there is a current layout to lose; otherwise the null check after the switch
    // would prove nothing.
    ASSERT_NE(manager().getCurrentLayout(), nullptr);
    organizer->findValue("projectLayouts")->setValueWith(1, true);
    EXPECT_TRUE(manager().hasOption(UWindowManager::kUseProjectLayouts));
    EXPECT_EQ(manager().getCurrentLayout(), nullptr) << "the current layout was one of the other list";
    // Without a current layout there is nothing to recapture, so the call is refused.
    EXPECT_FALSE(manager().recaptureLayout());
    EXPECT_EQ(layouts->getRowCount(), manager().countLayouts());
    organizer->findValue("projectLayouts")->setValueWith(0, true);
}

TEST_F(OrganizerTest, theLockColumnAndTheKeysActOnTheSelection) {
    makeWorkspaces(3);
    openOrganizer();
    auto* def = static_cast<ULayoutMatrixDef*>(workspaces->getDefinition());
    workspaces->selectRow(1, true);
    workspaces->selectRow(2, false);
    // The click falls on one row, but both selected rows change their lock. Answering true tells
    // the view that the click is used up, which keeps it from reducing the selection to the
    // clicked row.
    EXPECT_TRUE(def->cellClicked(workspaces, ULayoutMatrixDef::kLockColumn, 2, false)) << "handled first";
    EXPECT_FALSE(manager().getWorkspaces()[0]->isLocked());
    EXPECT_TRUE(manager().getWorkspaces()[1]->isLocked());
    EXPECT_TRUE(manager().getWorkspaces()[2]->isLocked());
    EXPECT_EQ(selectedRows(workspaces), (std::vector<int32>{1, 2})) << "the selection stays";
    // A click in the name column is passed on, so the view can do its ordinary selecting.
    EXPECT_FALSE(def->cellClicked(workspaces, ULayoutMatrixDef::kNameColumn, 2, false));

    // Rows 1 and 2 are selected, and only one workspace can be active, so the upper one is taken.
    EXPECT_TRUE(def->onKeyDown(UKeyCode(0, UKeyCode::kReturn, 0)));
    EXPECT_EQ(manager().getActiveWorkspaceIndex(), 1) << "the first selected row";
    workspaces->deselectAll();
    // Enter stays handled even without a selection; Escape and letters are passed on to whoever
    // else wants them.
    EXPECT_TRUE(def->onKeyDown(UKeyCode(0, UKeyCode::kEnter, 0)))
        << "nothing selected: handled, nothing happens";
    EXPECT_EQ(manager().getActiveWorkspaceIndex(), 1);
    EXPECT_FALSE(def->onKeyDown(UKeyCode(0, UKeyCode::kEscape, 0)));
    EXPECT_FALSE(def->onKeyDown(UKeyCode(u'a', 0, 0)));

    // With "keepOpen" off an activation closes the organizer; without its window nothing else.
    organizer->findValue("keepOpen")->setValueWith(0, true);
    // Row 2 alone is selected, and a different workspace was active before, so the index shows
    // that the activation happened although the organizer has no window to close.
    workspaces->selectRow(2, true);
    press("activateWorkspace");
    EXPECT_EQ(manager().getActiveWorkspaceIndex(), 2);
}

TEST_F(OrganizerTest, cellsMarkTheActiveWorkspaceTheLocksAndDimmedNumbers) {
    makeWorkspaces(2, {-1, 6});
    manager().toggleWorkspaceLock(1);
    openOrganizer();
    auto* def = static_cast<ULayoutMatrixDef*>(workspaces->getDefinition());
    UScheme* previous = UScheme::getDefaultScheme();
    // The default scheme is shared by the process. The extra reference keeps the old one alive
    // while another is the default, so that it can be put back at the end. There may be none,
    // hence the null checks.
    if (previous) previous->addRef();
    auto* scheme = new UScheme;
    scheme->initColors();
    scheme->setColor(ULayoutMatrixDef::kActiveColor, UColor(0xFF112233u));
    scheme->setColor(ULayoutMatrixDef::kDimmedColor, UColor(0xFF445566u));
    scheme->setColor(ULayoutMatrixDef::kLockBoxColor, UColor(0xFF778899u));
    UScheme::setDefaultScheme(scheme);
    // The default now holds the scheme, so it can still be read below after this reference is
    // given up.
    scheme->release();
    // The expected colours are read back from the scheme instead of repeating the literals, so
    // they are compared in the form in which drawing receives them.
    const uint32 active = scheme->getColor(ULayoutMatrixDef::kActiveColor).getARGB();
    const uint32 dimmed = scheme->getColor(ULayoutMatrixDef::kDimmedColor).getARGB();
    const uint32 box = scheme->getColor(ULayoutMatrixDef::kLockBoxColor).getARGB();
    const URect cell(FRect(0, 0, 40, 16));
    struct Case {
        const char* behaviour;
        bool useIDs;
        int32 column;
        int32 row;
        std::vector<uint32> fills;
        std::u16string text;
        bool dimmedText;
    };
    // Workspace 0 is active, workspace 1 is locked and has ID 6. The option decides which of
    // number and ID is dimmed: with IDs on it is the number, with IDs off the ID.
    const std::vector<Case> cases = {
        {"the active workspace's number", false, ULayoutMatrixDef::kNumberColumn, 0, {active}, u"1", false},
        {"another number", false, ULayoutMatrixDef::kNumberColumn, 1, {}, u"2", false},
        {"numbers dim while IDs are on", true, ULayoutMatrixDef::kNumberColumn, 1, {}, u"2", true},
        {"IDs dim while they are off", false, ULayoutMatrixDef::kIDColumn, 1, {}, u"6", true},
        {"the lock box", false, ULayoutMatrixDef::kLockColumn, 1, {box}, u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        manager().setUseLayoutIDs(c.useIDs);
        RecordingDrawDevice port;
        // The font colour is taken before drawing. It serves as the expected colour of undimmed
        // text and, after the call, shows that a dimmed cell did not leave its colour behind for
        // the next one.
        const uint32 plain = port.font.getColor().getARGB();
        def->drawCell(port, cell, c.column, c.row);
        std::vector<uint32> fills;
        for (const auto& fill : port.fills) fills.push_back(fill.color);
        EXPECT_EQ(fills, c.fills);
        // An empty text marks the lock case, where a box is drawn and no string. In the 40 by 16
        // cell the box is 12 by 12: two units in from the left, the top and the bottom.
        if (c.text.empty()) {
            EXPECT_TRUE(port.strings.empty());
            ASSERT_EQ(port.fills.size(), 1u);
            EXPECT_EQ(port.fills[0].rect, FRect(2, 2, 14, 14)) << "a square inside the cell";
        } else {
            ASSERT_EQ(port.strings.size(), 1u);
            EXPECT_EQ(port.strings[0], c.text);
            EXPECT_EQ(port.stringColors[0], c.dimmedText ? dimmed : plain);
        }
        EXPECT_EQ(port.font.getColor().getARGB(), plain) << "the row's colour is given back";
    }
    UScheme::setDefaultScheme(previous);
    if (previous) previous->release();
}

TEST_F(OrganizerTest, theIDPopupSetsTheChosenIDOnlyWhileIDsAreOn) {
    makeWorkspaces(2, {-1, 5});
    openOrganizer();
    auto* def = static_cast<ULayoutMatrixDef*>(workspaces->getDefinition());
    FakePlatformMenus menus;
    struct Case {
        const char* behaviour;
        bool useIDs;
        int32 row;
        std::string choice;
        bool shown;
        int32 id;
    };
    // The IDs carry over: row 0 goes from none to 4 and then 9, and keeps 9 when the popup is
    // dismissed. In the last row "1" is ready to be chosen, so an unwanted popup would show up as
    // ID 1.
    const std::vector<Case> cases = {
        {"choosing 4", true, 0, "4", true, 4},
        {"choosing 9", true, 0, "9", true, 9},
        {"choosing Undefined", true, 1, "Undefined", true, -1},
        {"dismissed", true, 0, "", true, 9},
        {"IDs off: no popup", false, 0, "1", false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        manager().setUseLayoutIDs(c.useIDs);
        menus.popupChoice = c.choice;
        // Throws away what the log already holds, so the count below covers this click alone.
        menus.takeLog();
        // The click counts as handled even when IDs are off and no popup appears.
        EXPECT_TRUE(def->cellClicked(workspaces, ULayoutMatrixDef::kIDColumn, c.row, false));
        const std::vector<std::string> log = menus.takeLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "popup"), c.shown ? 1 : 0);
        EXPECT_EQ(manager().getWorkspaces()[static_cast<size_t>(c.row)]->getID(), c.id);
    }
}

TEST_F(OrganizerTest, opensOnceFromTheSkinsTemplate) {
    // At this point the wizard in place has no organizer template; opening must simply do nothing.
    manager().openOrganizer();
    EXPECT_EQ(desktop->findWindowByControllerClass("UWindowManagerController"), nullptr)
        << "a skin without the template shows nothing";

    UIWizard* previous = UIWizard::instance();
    // Keeps the previous wizard alive while the test's own one is installed, because it is put
    // back at the end.
    previous->addRef();
    auto* wizard = new UIWizard;
    UIWizard::setInstance(wizard);
    auto* description = new UIDescription;
    // The smallest template the controller can work with: a root under the organizer's name and
    // three children, whose names tell the controller where to put the two lists and the title.
    auto* root = new UIViewElement("View", UWindowManager::kOrganizerTemplate, FRect(0, 0, 600, 300));
    root->addChild(
        new UIViewElement("View", UWindowManagerController::kWorkspaceListView, FRect(0, 0, 300, 200)));
    root->addChild(
        new UIViewElement("View", UWindowManagerController::kLayoutListView, FRect(300, 0, 600, 200)));
    root->addChild(
        new UIViewElement("Label", UWindowManagerController::kLayoutsTitleView, FRect(0, 210, 300, 230)));
    description->addTemplate(root);
    wizard->setDescription(description);

    manager().openOrganizer();
    UWindow* window = desktop->findWindowByControllerClass("UWindowManagerController");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getWindowType(), UWindow::kFloating);
    // The number of windows is noted after the first opening, so the second call can be checked
    // for not adding one.
    const int32 windows = desktop->getWindowCount();
    manager().openOrganizer();
    EXPECT_EQ(desktop->getWindowCount(), windows) << "an open organizer is raised, not made again";

    // Its controller made the lists and titled the label.
    auto* organizer =
        dynamic_cast<UWindowManagerController*>(FController::fromInterface(window->getController()));
    // This local organizer belongs to its window. The fixture's member of the same name stays
    // null, so TearDown does not release the controller a second time.
    ASSERT_NE(organizer, nullptr);
    ASSERT_NE(organizer->getWorkspaceList(), nullptr);
    EXPECT_EQ(organizer->getWorkspaceList()->getRowCount(), manager().countWorkspaces());
    ASSERT_NE(organizer->getLayoutList(), nullptr);
    ASSERT_NE(organizer->getLayoutsTitle(), nullptr);
    EXPECT_EQ(text8(organizer->getLayoutsTitle()->getName()), "Workspace Presets (Global)");
    // The title names the list in use, so switching the option must change the label of the open
    // window at once.
    organizer->findValue("projectLayouts")->setValueWith(1, true);
    EXPECT_EQ(text8(organizer->getLayoutsTitle()->getName()), "Workspace Presets (in Project)");
    organizer->findValue("projectLayouts")->setValueWith(0, true);
    organizer->closeOrganizer();
    // Posted messages are delivered before the window is looked up again, so that a close which
    // finishes through the queue is complete by then.
    deliverPosted();
    EXPECT_EQ(desktop->findWindowByControllerClass("UWindowManagerController"), nullptr);

    description->release();
    UIWizard::setInstance(previous);
}

} // namespace
