// The key-command editor's macros: new macros and their names, adding the selected command as a
// step (at the end, or after the focused step), the commands a macro may not hold, and deleting
// steps and macros with the focus moving to a neighbour.
#include "sequencer/ui/standard/gcommandeditcontroller.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gmacrocommand.h"
#include "sequencer/ui/standard/gmacrocommandinformer.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uview.h"
#include "tests/support/scriptedalerts.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An editor over a manager with macros enabled and five commands without keys. The tests change
// macros either directly in the manager, followed by a refresh of the trees, or through the
// editor's buttons, and compare the macro's steps with what the macro tree has in focus.
class MacroEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Macros have to be switched on for this manager, or the new-macro button makes nothing.
        manager.setMacrosEnabled(true);
        manager.registerCommand("File", "Save");
        manager.registerCommand("File", "Export");
        manager.registerCommand("Edit", "Undo");
        manager.registerCommand("Edit", "Redo");
        manager.registerCommand("Edit", "Copy");
        editor = new GCommandEditController(&manager, GCommandEditController::kEditorTemplateName);
    }
    void TearDown() override {
        for (UView* view : views) view->release();
        editor->release();
    }
    // The command tree supplies the command to add and the macro tree the place to put it, so most
    // tests need both. A view that could not be created is skipped here and caught by the checks
    // below.
    void buildTrees() {
        for (const char8* name :
             {GCommandEditController::kCommandTreeView, GCommandEditController::kMacroTreeView})
            if (UView* view = editor->createView(name, nullptr)) views.push_back(view);
        ASSERT_NE(editor->getMacroViewer(), nullptr);
        ASSERT_NE(editor->getCommandViewer(), nullptr);
    }
    // Gives null both for an unknown name and for a command of that name that is no macro, so the
    // cast is reached with a real macro alone.
    GMacroCommand* macro(const char8* name) {
        GCommand* found = manager.findCommand(GCommandManager::kMacroCategory, name);
        return found && found->isTypeOf("GMacroCommand") ? static_cast<GMacroCommand*>(found) : nullptr;
    }
    // A missing macro gives the same empty list as one without steps; where the difference
    // matters, the tests check macro() as well.
    std::vector<std::string> steps(const char8* name) {
        std::vector<std::string> out;
        if (GMacroCommand* found = macro(name))
            for (int32 i = 0; i < found->countSteps(); ++i) out.push_back(utf8(found->getStep(i)->getName()));
        return out;
    }
    // Needs the macro tree to be built, as the editor's pointer is followed without a check.
    GTree* macroTree() { return editor->getMacroTree()->getTree(); }
    // Focuses the macro tree entry of the macro (step: its step at that index).
    void focusMacro(const char8* name, int32 step = -1) {
        macroTree()->fetchAll();
        // On the first level: a macro may also show as a step of another.
        GTreeEntry* entry = macroTree()->getRoot()->findSubEntry(macro(name));
        ASSERT_NE(entry, nullptr) << name;
        if (step >= 0) {
            // The steps below a macro are fetched on their own before one is picked by its index.
            macroTree()->fetchContents(entry);
            entry = entry->getSubEntryAt(step);
            ASSERT_NE(entry, nullptr);
        }
        editor->getMacroViewer()->setFocusEntry(entry, false, false, true);
    }
    // The macro tree's focused entry as its title.
    std::string focused() {
        // A step's title carries its category, as in "File - Save", while a macro shows its bare
        // title, so the text also tells which level has the focus.
        GTreeEntry* entry = editor->getMacroViewer()->getFocusEntry();
        const char16* title = entry ? macroTree()->getEntryTitle(entry) : nullptr;
        return title ? utf8(title) : "";
    }
    void push(const char8* name) {
        UValue* value = editor->getValue(name);
        ASSERT_NE(value, nullptr) << name;
        // A press is the change to 1; the way back to 0 makes the next press count again.
        value->setValueWith(1, true);
        value->setValueWith(0, true);
    }

    GCommandManager manager;
    GCommandEditController* editor = nullptr;
    std::vector<UView*> views;
};

TEST_F(MacroEditorTest, newMacrosCountOnFromTheTakenNames) {
    buildTrees();
    struct Step {
        const char8* existing; // made before the button is pressed; null for none
        std::string made;
    };
    // The steps add up: each leaves its macro behind for the next. The last one shows that the
    // first gap is taken and not the number after the highest: with 09 present and 01 and 02 in
    // use, the next is 03.
    const Step steps[] = {
        {nullptr, "New Command"},
        {nullptr, "New Command 01"},
        {nullptr, "New Command 02"},
        {"New Command 09", "New Command 03"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.made);
        if (step.existing) manager.addMacro(step.existing, nullptr);
        // Asked before the press, so looking up the name must not use it up: the button still has
        // to get the same one.
        EXPECT_EQ(utf8(editor->nextMacroName()), step.made);
        ScriptedAlerts alerts;
        push(GCommandEditController::kNewMacroName);
        ASSERT_NE(macro(step.made.c_str()), nullptr);
        EXPECT_EQ(utf8(macro(step.made.c_str())->getTitle()), step.made);
        EXPECT_EQ(focused(), step.made) << "the new macro is focused for renaming";
        EXPECT_TRUE(alerts.getQuestions().empty());
    }
}

TEST_F(MacroEditorTest, aNewMacroRenamedInPlaceShowsItsNameInBothTrees) {
    buildTrees();
    push(GCommandEditController::kNewMacroName);
    GMacroCommand* made = macro("New Command");
    ASSERT_NE(made, nullptr);
    GTreeEntry* entry = editor->getMacroViewer()->getFocusEntry();
    ASSERT_NE(entry, nullptr);
    // Makes sure the focus is on the new macro's own entry, as this is the entry renamed below.
    ASSERT_EQ(entry->getObject(), made);
    EXPECT_TRUE(editor->getMacroTree()->renameEntry(entry, u"Intro"));
    // The same object under a new name: renaming must not replace the macro, since other macros
    // may hold it as a step.
    EXPECT_EQ(macro("Intro"), made);
    EXPECT_EQ(macro("New Command"), nullptr);
    GTree* commands = editor->getCommandTree()->getTree();
    // Fills the command tree first, so that a missing entry means the macro is not listed and not
    // just that its category was not opened.
    commands->fetchAll();
    GTreeEntry* listed = commands->findEntryByObject(made);
    ASSERT_NE(listed, nullptr) << "the command tree lists the macro under its category";
    EXPECT_EQ(utf8(commands->getEntryTitle(listed)), "Intro");
    push(GCommandEditController::kNewMacroName);
    EXPECT_NE(macro("New Command"), nullptr) << "the first name is free again";
}

TEST_F(MacroEditorTest, aRefusedMacroCreatesAndShowsNothing) {
    buildTrees();
    // Switched off after the trees are built, so the refusal comes from the manager at the moment
    // of the press.
    manager.setMacrosEnabled(false);
    ScriptedAlerts alerts;
    push(GCommandEditController::kNewMacroName);
    EXPECT_EQ(manager.findCommand(GCommandManager::kMacroCategory, "New Command"), nullptr);
    EXPECT_TRUE(alerts.getQuestions().empty());
}

TEST_F(MacroEditorTest, addsTheSelectedCommandAtTheEndOrAfterTheFocusedStep) {
    buildTrees();
    GMacroCommand* intro = manager.addMacro("Intro", u"Intro");
    ASSERT_NE(intro, nullptr);
    intro->appendCommand(manager.findCommand("File", "Save"));
    intro->appendCommand(manager.findCommand("File", "Export"));
    // The steps were added behind the editor's back; the refresh brings them into the macro tree,
    // where focusMacro() looks for them.
    editor->refreshTrees();

    // With the macro itself in focus there is no step to insert after, so Copy goes to the end.
    focusMacro("Intro");
    editor->selectCommand("Edit", "Copy");
    push(GCommandEditController::kAddToMacroName);
    EXPECT_EQ(steps("Intro"), (std::vector<std::string>{"Save", "Export", "Copy"}));

    // With step 0 in focus the new one goes in at index 1, giving Save, Export, Export, Copy. The
    // same command may stand in a macro more than once.
    focusMacro("Intro", 0);
    editor->selectCommand("File", "Export");
    push(GCommandEditController::kAddToMacroName);
    EXPECT_EQ(steps("Intro"), (std::vector<std::string>{"Save", "Export", "Export", "Copy"}));
    EXPECT_EQ(focused(), "File - Export") << "the inserted step is focused";
    // Two steps now have the title "File - Export", so the index is what proves that the new one
    // has the focus.
    EXPECT_EQ(editor->getMacroViewer()->getFocusEntry()->getIndex(), 1);
    EXPECT_TRUE(editor->isModified());
}

// A macro that is a step of another macro shows no steps of its own: with it focused, the new
// step goes into the macro the user looks at, right after it, and the inner macro (which other
// macros may use too) stays as it was.
TEST_F(MacroEditorTest, aMacroFocusedAsAStepTakesTheNewStepAfterItInItsOwner) {
    buildTrees();
    GMacroCommand* outer = manager.addMacro("Outer", u"Outer");
    GMacroCommand* inner = manager.addMacro("Inner", u"Inner");
    ASSERT_TRUE(outer && inner);
    ASSERT_TRUE(outer->appendCommand(inner));
    ASSERT_TRUE(outer->appendCommand(manager.findCommand("File", "Save")));
    editor->refreshTrees();

    // Focuses Inner where it shows as the first step of Outer, not its own entry on the first
    // level, which would make Inner the target.
    focusMacro("Outer", 0);
    editor->selectCommand("Edit", "Copy");
    push(GCommandEditController::kAddToMacroName);
    EXPECT_EQ(steps("Outer"), (std::vector<std::string>{"Inner", "Copy", "Save"}));
    // Copy must not land in Inner, although Inner is the macro in focus.
    EXPECT_TRUE(steps("Inner").empty());
    EXPECT_EQ(editor->getMacroViewer()->getFocusEntry()->getIndex(), 1) << "the inserted step is focused";
}

TEST_F(MacroEditorTest, refusesUndoRedoAndCyclesWithTheAlertAndItselfSilently) {
    buildTrees();
    GMacroCommand* outer = manager.addMacro("Outer", u"Outer");
    GMacroCommand* inner = manager.addMacro("Inner", u"Inner");
    ASSERT_TRUE(outer && inner);
    ASSERT_TRUE(outer->appendCommand(inner));
    editor->refreshTrees();
    struct Case {
        const char8* target;
        const char8* category;
        const char8* name;
        int32 alerts;
    };
    // Outer already holds Inner, so adding Outer to Inner would close a circle. Each case aims at
    // Inner, which has to stay empty throughout, so no case leaves anything behind for the next.
    const Case cases[] = {
        {"Inner", "Edit", "Undo", 1},
        {"Inner", "Edit", "Redo", 1},
        // Inner would come to run itself through Outer: the macros' own rule refuses it.
        {"Inner", GCommandManager::kMacroCategory, "Outer", 1},
        // A macro added directly to itself is simply not added.
        {"Inner", GCommandManager::kMacroCategory, "Inner", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + "/" + c.name);
        focusMacro(c.target);
        editor->selectCommand(c.category, c.name);
        // Without a selected command nothing would be added either, and the case would pass for
        // the wrong reason.
        ASSERT_NE(editor->getSelectedCommand(), nullptr);
        ScriptedAlerts alerts({1});
        push(GCommandEditController::kAddToMacroName);
        ASSERT_EQ(int32(alerts.getQuestions().size()), c.alerts);
        if (c.alerts) {
            EXPECT_EQ(alerts.getQuestions()[0].text, "This command is not allowed to be used in a macro!");
        }
        EXPECT_TRUE(steps(c.target).empty());
    }
    EXPECT_EQ(steps("Outer"), std::vector<std::string>{"Inner"});
}

TEST_F(MacroEditorTest, deletingAStepMovesTheFocusToANeighbour) {
    buildTrees();
    GMacroCommand* intro = manager.addMacro("Intro", u"Intro");
    GMacroCommand* single = manager.addMacro("Single", u"Single");
    intro->appendCommand(manager.findCommand("File", "Save"));
    intro->appendCommand(manager.findCommand("File", "Export"));
    intro->appendCommand(manager.findCommand("Edit", "Copy"));
    single->appendCommand(manager.findCommand("Edit", "Copy"));
    editor->refreshTrees();
    struct Case {
        const char8* macro;
        int32 step;
        std::vector<std::string> left;
        std::string focus;
    };
    // The first two cases follow on from each other. Save, Export, Copy loses index 1 and becomes
    // Save, Copy, with the focus on Save before the gap. That loses index 0, where nothing stands
    // before it, so the focus goes to Copy behind it.
    const Case cases[] = {
        {"Intro", 1, {"Save", "Copy"}, "File - Save"}, // the previous sibling
        {"Intro", 0, {"Copy"}, "Edit - Copy"},         // the next sibling
        {"Single", 0, {}, "Single"},                   // the only step: its macro
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        focusMacro(c.macro, c.step);
        push(GCommandEditController::kDeleteMacroName);
        EXPECT_EQ(steps(c.macro), c.left);
        EXPECT_EQ(focused(), c.focus);
    }
    EXPECT_NE(manager.findCommand("Edit", "Copy"), nullptr) << "a removed step stays registered";
}

TEST_F(MacroEditorTest, deletingAMacroUsedElsewhereNamesTheFirstUserAndAsks) {
    buildTrees();
    GMacroCommand* shared = manager.addMacro("Shared", u"Shared");
    GMacroCommand* first = manager.addMacro("First", u"First");
    GMacroCommand* second = manager.addMacro("Second", u"Second");
    // Both macros use Shared, but the question names just one of them, First, which was added
    // before Second.
    first->appendCommand(shared);
    second->appendCommand(shared);
    editor->refreshTrees();
    {
        focusMacro("Shared");
        // Answer 2 is "Cancel", the second button.
        ScriptedAlerts alerts({2});
        push(GCommandEditController::kDeleteMacroName);
        ASSERT_EQ(alerts.getQuestions().size(), 1u);
        EXPECT_EQ(alerts.getQuestions()[0].text,
                  "This macro is used in another macro ('First'). Deleting it will "
                  "remove it from that macro as well.");
        EXPECT_EQ(alerts.getQuestions()[0].buttons, (std::vector<std::string>{"Delete", "Cancel"}));
    }
    EXPECT_NE(macro("Shared"), nullptr) << "Cancel keeps the macro";
    {
        // Focused again, so that the second press does not depend on where the cancelled one left
        // the focus.
        focusMacro("Shared");
        ScriptedAlerts alerts({1});
        push(GCommandEditController::kDeleteMacroName);
    }
    EXPECT_EQ(macro("Shared"), nullptr);
    // The step disappears from both users, including Second, which the question did not mention.
    EXPECT_TRUE(steps("First").empty());
    EXPECT_TRUE(steps("Second").empty());
    macroTree()->fetchAll();
    // First and Second remain on the first level; the entry of the deleted macro is gone.
    EXPECT_EQ(macroTree()->getRoot()->subEntryCount(), 2) << "the tree follows";
}

TEST_F(MacroEditorTest, withoutTheMacroTreeOnlyANewMacroIsMade) {
    // Just the command tree is built, so Save can be selected but no macro can have the focus.
    // Adding and deleting then have no target and must leave Intro as it is.
    if (UView* view = editor->createView(GCommandEditController::kCommandTreeView, nullptr))
        views.push_back(view);
    GMacroCommand* intro = manager.addMacro("Intro", u"Intro");
    editor->selectCommand("File", "Save");
    push(GCommandEditController::kAddToMacroName);
    push(GCommandEditController::kDeleteMacroName);
    EXPECT_EQ(intro->countSteps(), 0);
    EXPECT_NE(macro("Intro"), nullptr);
    // A new macro needs no focused entry, so it is made in the manager even when there is no tree
    // to show it.
    push(GCommandEditController::kNewMacroName);
    EXPECT_NE(macro("New Command"), nullptr);
}

} // namespace
