// The key-command editor over a command manager of its own: binding a key (and the question when
// another command owns it), removing one, restoring a command's defaults or every default, finding
// a command by text or by key, the storage filter, the macro controls' visibility and what "OK"
// writes.
#include "sequencer/ui/standard/gcommandeditcontroller.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gkeycommand.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/standard/gcommandinformer.h"
#include "sequencer/ui/standard/ukeycodeedit.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "sequencer/win/urect.h"
#include "tests/support/scopedenv.h"
#include "tests/support/scriptedalerts.h"
#include "tests/support/standardfolders.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/commandkeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The keys the cases type and bind. Ctrl+S, Ctrl+Z and F5 belong to Save, Undo and Record in the
// fixture's table; Ctrl+Shift+K belongs to no command there, so it serves as the free key.
constexpr UKeyCode kCtrlS('S', 0, UKeyCode::kControl);
constexpr UKeyCode kCtrlZ('Z', 0, UKeyCode::kControl);
constexpr UKeyCode kCtrlShiftK('K', 0, UKeyCode::kControl | UKeyCode::kShift);
// A function key has no character: the first argument stays 0 and the key goes into the second,
// counted on from F1, so kF1 + 4 is F5.
constexpr UKeyCode kF5(0, UKeyCode::kF1 + 4, 0);

// Some changes of the selection reach the editor as deferred updates. No event loop runs here to
// hand them out, so a test calls this before it looks at what follows from a selection.
void deliverChanges() {
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
}

// The editor with the special views a template asks for, over a manager of the test's own.
class KeyEditorTest : public ::testing::Test {
protected:
    // Also called by hand from tests that want a new editor for each of their cases. The manager
    // is a member and is not made anew by that: the same table is registered into it once more.
    void SetUp() override {
        // Export, Redo and Stop start without a key, so a test can give them one and see where it
        // came from. The order of the rows matters too: the search test relies on Record coming
        // before Stop in Transport.
        const GCommandRow table[] = {
            {"File", "Save", 'S', 0, UKeyCode::kControl, nullptr, nullptr},
            {"File", "Export", 0, 0, 0, nullptr, nullptr},
            {"Edit", "Undo", 'Z', 0, UKeyCode::kControl, nullptr, nullptr},
            {"Edit", "Redo", 0, 0, 0, nullptr, nullptr},
            {"Transport", "Record", 0, UKeyCode::kF1 + 4, 0, nullptr, nullptr},
            {"Transport", "Stop", 0, 0, 0, nullptr, nullptr},
        };
        // The count is passed apart from the table and has to grow with it.
        manager.registerCommands(table, 6);
        editor = new GCommandEditController(&manager, GCommandEditController::kEditorTemplateName);
    }
    // The views go before the editor that created them. The list keeps its pointers, so a test
    // that calls this itself must clear the list before the next SetUp, or the fixture's own
    // TearDown would release the same views a second time.
    void TearDown() override {
        for (UView* view : views) view->release();
        editor->release();
    }
    // Creates a view the way a template would ask for it and notes it for TearDown. A null result
    // is handed back but not noted, so that TearDown can release without a check.
    UView* build(const char8* name) {
        UView* view = editor->createView(name, nullptr);
        if (view) views.push_back(view);
        return view;
    }
    // The editor gets to know its tree, key list and key input by creating them: before this call
    // its getters have nothing to return. A failing ASSERT here leaves this helper but not the
    // test that called it.
    void buildKeyViews() {
        ASSERT_NE(build(GCommandEditController::kCommandTreeView), nullptr);
        ASSERT_NE(build(GCommandEditController::kKeyListView), nullptr);
        ASSERT_NE(build(GCommandEditController::kKeyInputView), nullptr);
    }
    // Goes through the command tree, so the tree view has to be built first; without it the editor
    // ends up with no selected command.
    void select(const char8* category, const char8* name) {
        editor->selectCommand(category, name);
        deliverChanges();
    }
    // Gives the selection as "category/name", for example "File/Save", and an empty string when
    // nothing is selected.
    std::string selected() const {
        GCommand* command = editor->getSelectedCommand();
        return command ? utf8(command->getCategory()) + "/" + utf8(command->getName()) : "";
    }
    // Hands the key straight to the key input as if it had the keyboard focus; the input must
    // report the key as used. What it shows afterwards is the key that the assign and find buttons
    // work with.
    void type(const UKeyCode& key) {
        ASSERT_NE(editor->getKeyInput(), nullptr);
        EXPECT_TRUE(editor->getKeyInput()->onKeyDown(key));
    }
    // The list is tested inside the loop condition, so a key list that was not built reads the
    // same as an empty one. A test that expects no rows must therefore build the view first.
    std::vector<std::string> keyRows() const {
        std::vector<std::string> rows;
        UStringList* list = editor->getKeyList();
        for (int32 i = 0; list && i < list->getStrings().count(); ++i)
            rows.push_back(utf8(list->getString(i)));
        return rows;
    }
    // The "?" stands for a missing value and keeps that apart from the empty text, which means
    // that no command owns the key shown.
    std::string assigned() const {
        auto* value =
            static_cast<UStringValue*>(editor->getValue(GCommandEditController::kAssignedCommandName));
        return value ? utf8(value->getString()) : "?";
    }
    // Does what typing into the search field does. The edit alone runs the search, with no press
    // of the search button, and giving the same text again searches on from the selection.
    void setSearch(const char16* text) {
        auto* value = static_cast<UStringValue*>(editor->getValue(GCommandEditController::kSearchTextName));
        ASSERT_NE(value, nullptr);
        value->setString(text);
        value->valueEdited();
    }

    // Declared as a member, so it outlives the editor, which TearDown releases before the
    // fixture's members are destroyed.
    GCommandManager manager;
    GCommandEditController* editor = nullptr;
    std::vector<UView*> views;
};

// A button value acts when it turns non-zero.
void pushButton(GCommandEditController& editor, const char8* name) {
    UValue* value = editor.getValue(name);
    ASSERT_NE(value, nullptr) << name;
    // Going back to 0 arms the button again: without the second line the value would stay at 1 and
    // the next push would be no change from zero.
    value->setValueWith(1, true);
    value->setValueWith(0, true);
}

TEST_F(KeyEditorTest, publishesItsValuesUnderTheirTagsAndNames) {
    struct Case {
        const char8* name;
        int32 tag;
    };
    // Names and tags are written out here and not taken from the controller's constants, so that a
    // renamed value or a shifted number fails the test. Templates refer to values by such names.
    const Case cases[] = {
        {"ok", 1},
        {"resetAll", 10000},
        {"expandAll", 10001},
        {"collapseAll", 10002},
        {"assignedCommand", 10003},
        {"findCommandFromKey", 10004},
        {"removeKeyCommand", 10005},
        {"assignKeyCommand", 10006},
        {"resetCurrent", 10007},
        {"searchText", 10008},
        {"search", 10009},
        {"storageFilter", 10010},
        {"importKeyFile", 10011},
        {"storeAlternateSet", 10012},
        {"deleteAlternateSet", 10013},
        {"loadAlternateSet", 10014},
        {"showMacros", 10016},
        {"newMacro", 10017},
        {"deleteMacro", 10018},
        {"addToMacro", 10019},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UValue* value = editor->getValue(c.name);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->getTag(), c.tag);
    }
    // The key list is a view and not a value, so its name finds nothing here; it is reached
    // through getKeyList().
    EXPECT_EQ(editor->getValue("keyList"), nullptr);
    buildKeyViews();
    // Key files are not imported yet: the button shows nothing and changes nothing.
    ScriptedAlerts alerts;
    // The packed keys of Save are taken before and after the press, so a key that was added,
    // dropped or replaced would show.
    const std::vector<int32> before = boundPackedKeys(manager, "File", "Save");
    pushButton(*editor, GCommandEditController::kImportKeyFileName);
    EXPECT_TRUE(alerts.getQuestions().empty());
    EXPECT_EQ(boundPackedKeys(manager, "File", "Save"), before);
    EXPECT_FALSE(editor->isModified());
}

// A cloned editor has values of its own. If they still reported to the original, the press would
// mark the wrong editor as modified, which is why both flags are checked.
TEST_F(KeyEditorTest, aCopysButtonsActOnTheCopy) {
    auto* copy = static_cast<GCommandEditController*>(editor->clone());
    ASSERT_NE(copy, nullptr);
    // Scripted answers are button numbers counted from 1, so 1 is "Reset All" and 2 would be
    // "Cancel".
    ScriptedAlerts alerts({1});
    pushButton(*copy, GCommandEditController::kResetAllName);
    EXPECT_EQ(alerts.getQuestions().size(), 1u);
    EXPECT_TRUE(copy->isModified());
    EXPECT_FALSE(editor->isModified());
    copy->release();
}

TEST_F(KeyEditorTest, selectingACommandListsItsKeys) {
    buildKeyViews();
    // bindKey does not take a key from its owner: F5 stays with Record, and Save ends up with
    // Ctrl+S and F7, which makes the two rows expected below.
    manager.bindKey("File", "Save", kF5 /* taken by Record: refused */);
    manager.bindKey("File", "Save", UKeyCode(0, UKeyCode::kF1 + 6, 0));
    select("File", "Save");
    EXPECT_EQ(selected(), "File/Save");
    const std::vector<std::string> rows = keyRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], utf8(UKeyCodeEdit::keyText(kCtrlS)));
    // The first row is selected without a click, so the remove button has a key to work on as soon
    // as a command is selected.
    EXPECT_EQ(editor->getKeyList()->getSelection(), 0);
    // A command without keys has to empty the list; otherwise Save's rows would stay on show under
    // Export.
    select("File", "Export");
    EXPECT_TRUE(keyRows().empty());
}

TEST_F(KeyEditorTest, assigningAKeyAsksOnlyWhenAnotherCommandOwnsIt) {
    struct Case {
        const char* label;
        UKeyCode typed; // empty: nothing typed
        std::vector<int32> answers;
        int32 questions;
        const char8* ownerAfter; // the command the key runs afterwards, "" for none
        bool modified;
    };
    // The one owner that can be asked about is Undo, as the expected question spells out
    // "Edit->Undo". Both cases with Ctrl+Z use the same manager, and the cancelled one stands
    // first, so it does not depend on what became of a key moved before.
    const Case cases[] = {
        {"a free key is bound at once", kCtrlShiftK, {}, 0, "Save", true},
        {"a key the command has already changes nothing", kCtrlS, {}, 0, "Save", false},
        {"cancelled, the key stays with its owner", kCtrlZ, {2}, 1, "Undo", false},
        {"confirmed, the key moves", kCtrlZ, {1}, 1, "Save", true},
        {"nothing typed, nothing happens", UKeyCode(), {}, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a new editor, so isModified() starts out false and the key input is
        // empty. The old views and editor are released first, and the list is cleared so that they
        // are not released again.
        TearDown();
        views.clear();
        SetUp();
        buildKeyViews();
        select("File", "Save");
        if (!c.typed.isEmpty()) type(c.typed);
        // Made after the typing and before the press, with the answers for this case alone. Cases
        // that expect no question supply no answer.
        ScriptedAlerts alerts(c.answers);
        pushButton(*editor, GCommandEditController::kAssignKeyCommandName);
        ASSERT_EQ(int32(alerts.getQuestions().size()), c.questions);
        if (c.questions) {
            const ScriptedAlerts::Question& asked = alerts.getQuestions().front();
            // The question writes the owner as "Edit->Undo", while the text beside the key input
            // writes "Edit - Undo": two formats that are checked separately.
            EXPECT_EQ(asked.text, "\"" + utf8(UKeyCodeEdit::keyText(c.typed)) +
                                      "\" is already used as key command by \"Edit->Undo\".\nDo you want to "
                                      "reassign this existing key command?");
            EXPECT_EQ(asked.buttons, (std::vector<std::string>{"Assign", "Cancel"}));
        }
        // With nothing typed there is no key to look up, so the last case is judged by its
        // question count and the modified flag alone.
        if (!c.typed.isEmpty()) {
            GCommand* owner = commandForKey(manager, c.typed);
            ASSERT_NE(owner, nullptr);
            EXPECT_EQ(utf8(owner->getName()), c.ownerAfter);
        }
        EXPECT_EQ(editor->isModified(), c.modified);
    }
}

TEST_F(KeyEditorTest, theKeyInputShowsWhichCommandOwnsTheKey) {
    buildKeyViews();
    // No command is selected in this test: the owner's name follows from the typed key by itself,
    // and a free key clears it again.
    type(kCtrlZ);
    EXPECT_EQ(assigned(), "Edit - Undo");
    type(kCtrlShiftK);
    EXPECT_EQ(assigned(), "");
    type(kF5);
    EXPECT_EQ(assigned(), "Transport - Record");
    // F5 was typed last and is still shown, so this looks up F5 and not one of the earlier keys.
    pushButton(*editor, GCommandEditController::kFindCommandFromKeyName);
    deliverChanges();
    EXPECT_EQ(selected(), "Transport/Record") << "the key's command is selected";
    // Record has one key in the table, so one row shows that the key list moved along with the
    // selection.
    EXPECT_EQ(keyRows().size(), 1u);
}

TEST_F(KeyEditorTest, removingAKeyAsksAndEmptiesTheKeyInputShowingIt) {
    buildKeyViews();
    // Selecting Undo also selects its first row, Ctrl+Z, which is the key the remove button takes.
    // Typing the same key afterwards makes the key input show it too, so that the test can see it
    // being emptied.
    select("Edit", "Undo");
    type(kCtrlZ);
    ASSERT_EQ(assigned(), "Edit - Undo");
    {
        // Each press has a script of its own in its own block, so the question counted here
        // belongs to the cancelled press alone.
        ScriptedAlerts alerts({2});
        pushButton(*editor, GCommandEditController::kRemoveKeyCommandName);
        ASSERT_EQ(alerts.getQuestions().size(), 1u);
        EXPECT_EQ(alerts.getQuestions()[0].text, "Do you want to remove this key command\n\"" +
                                                     utf8(UKeyCodeEdit::keyText(kCtrlZ)) + "\" ?");
        EXPECT_EQ(alerts.getQuestions()[0].buttons, (std::vector<std::string>{"Remove", "Cancel"}));
    }
    EXPECT_EQ(commandForKey(manager, kCtrlZ), manager.findCommand("Edit", "Undo")) << "Cancel keeps the key";
    {
        ScriptedAlerts alerts({1});
        pushButton(*editor, GCommandEditController::kRemoveKeyCommandName);
    }
    // Once confirmed, everything that showed the key has to let go of it: the manager's binding,
    // the row in the list, the text in the key input and the owner's name beside it.
    EXPECT_EQ(commandForKey(manager, kCtrlZ), nullptr);
    EXPECT_TRUE(keyRows().empty());
    EXPECT_TRUE(editor->getKeyInput()->getShownKeyText().isEmpty());
    EXPECT_EQ(assigned(), "");
    EXPECT_TRUE(editor->isModified());
}

TEST_F(KeyEditorTest, resettingOneCommandTakesItsDefaultKeyBack) {
    buildKeyViews();
    // Ctrl+S went to Export; Save got F7 instead.
    manager.unbindKey(kCtrlS);
    // Works because Ctrl+S was unbound just before; bindKey refuses a key that another command
    // still holds.
    manager.bindKey("File", "Export", kCtrlS);
    manager.bindKey("File", "Save", UKeyCode(0, UKeyCode::kF1 + 6, 0));
    select("File", "Save");
    // No answers are scripted, as this button is expected to act without asking, unlike the one
    // that resets all commands.
    ScriptedAlerts alerts;
    pushButton(*editor, GCommandEditController::kResetCurrentName);
    EXPECT_TRUE(alerts.getQuestions().empty()) << "no confirmation";
    // The whole list is compared, so this also proves that F7 is gone: a reset replaces the
    // present keys and does not add the default to them.
    EXPECT_EQ(boundPackedKeys(manager, "File", "Save"), std::vector<int32>{GKeyCommand::packKey(kCtrlS)});
    // Taking the default back removes it from the command that held it meanwhile. Export had no
    // other key and ends with none.
    EXPECT_EQ(countBoundKeys(manager, "File", "Export"), 0);
    EXPECT_EQ(keyRows().size(), 1u);
}

TEST_F(KeyEditorTest, resetAllAsksFirstAndCancelKeepsEveryBinding) {
    buildKeyViews();
    manager.unbindKey(kCtrlZ);
    // Redo can take Ctrl+Z because it was unbound first. The owner of this one key then tells
    // whether a reset took place: Redo before, Undo after.
    manager.bindKey("Edit", "Redo", kCtrlZ);
    struct Case {
        int32 answer;
        const char8* undoOwner;
    };
    // The three presses work on the same bindings, so the answers that must change nothing come
    // first and the confirming one last. The answer 0 names neither button and has to count as a
    // refusal.
    for (const Case& c : {Case{2, "Redo"}, Case{0, "Redo"}, Case{1, "Undo"}}) {
        SCOPED_TRACE(c.answer);
        ScriptedAlerts alerts({c.answer});
        pushButton(*editor, GCommandEditController::kResetAllName);
        ASSERT_EQ(alerts.getQuestions().size(), 1u);
        EXPECT_EQ(alerts.getQuestions()[0].text, "Do you want to reset all key commands?");
        EXPECT_EQ(alerts.getQuestions()[0].buttons, (std::vector<std::string>{"Reset All", "Cancel"}));
        EXPECT_EQ(utf8(commandForKey(manager, kCtrlZ)->getName()), c.undoOwner);
    }
    EXPECT_TRUE(editor->isModified());
}

TEST_F(KeyEditorTest, theSearchIgnoresCaseContinuesAfterTheSelectionAndWrapsOnce) {
    buildKeyViews();
    // Gives "undo" a second match in the same category, so that going on from a match can be told
    // apart from finding the first one again.
    manager.registerCommand("Edit", "Undo History", u"Undo History");
    struct Step {
        const char16* text;
        std::string found;
    };
    // The steps build on each other: each search starts from the command the step before left
    // selected. The last one finds nothing and must leave Stop selected.
    const Step steps[] = {
        {u"undo", "Edit/Undo"},
        {u"undo", "Edit/Undo History"}, // from the last match on
        {u"undo", "Edit/Undo"},         // wrapped to the top once
        {u"*ave", "File/Save"},         // a leading star gets no second one
        {u"Rec*", "Transport/Record"},
        // The category's name is tested with the first command tested and again at each new
        // category: after Record that is Stop.
        {u"transport", "Transport/Stop"},
        {u"nothing like it", "Transport/Stop"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(utf8(step.text));
        setSearch(step.text);
        EXPECT_EQ(selected(), step.found);
        // Just for the first step, the search button is pressed as well. Two presses go to Undo
        // History and back to Undo, so the second step starts from Undo as if the button had not
        // been used.
        if (&step == &steps[0]) {
            pushButton(*editor, GCommandEditController::kSearchName);
            EXPECT_EQ(selected(), "Edit/Undo History");
            pushButton(*editor, GCommandEditController::kSearchName);
            EXPECT_EQ(selected(), "Edit/Undo") << "wrapped";
        }
    }
    // Starting outside Transport, the search enters that category at Record and matches its name
    // there. Above, it started from Record, inside the category, and so landed on Stop.
    select("File", "Export");
    setSearch(u"TRANSPORT");
    EXPECT_EQ(selected(), "Transport/Record") << "a category match lands on the category's first command";
}

// Reset All rebuilds the command tree. The command selected before stays selected with its keys
// listed, so that a key typed next is bound to it and a search goes on from it (the search text
// the user typed before does not change, so it searches nothing by itself).
TEST_F(KeyEditorTest, resetAllKeepsTheSelectedCommandForTheKeysAndSearchesThatFollow) {
    buildKeyViews();
    // Leaves "undo" in the search field as well as selecting the command; the press of the search
    // button further down uses that text again.
    setSearch(u"undo");
    ASSERT_EQ(selected(), "Edit/Undo");
    // A second key for Undo, which the reset has to take away: the list must then show Ctrl+Z
    // alone, and Ctrl+Shift+K is free to be assigned again.
    manager.bindKey("Edit", "Undo", kCtrlShiftK);
    // Holds one answer, for the reset. The assignment further down concerns a key that is free by
    // then, so it needs none.
    ScriptedAlerts alerts({1});
    pushButton(*editor, GCommandEditController::kResetAllName);
    deliverChanges();
    EXPECT_EQ(selected(), "Edit/Undo");
    EXPECT_EQ(keyRows(), (std::vector<std::string>{"Ctrl+Z"})) << "the selected command's default keys";
    type(kCtrlShiftK);
    pushButton(*editor, GCommandEditController::kAssignKeyCommandName);
    EXPECT_EQ(utf8(commandForKey(manager, kCtrlShiftK)->getName()), "Undo");
    pushButton(*editor, GCommandEditController::kSearchName);
    // Undo History is not registered in this test, so the search runs past the end and comes back
    // to the command it started from.
    EXPECT_EQ(selected(), "Edit/Undo") << "the only match, reached by wrapping";
    setSearch(u"record");
    EXPECT_EQ(selected(), "Transport/Record");
}

TEST_F(KeyEditorTest, withoutACommandTreeTheTreeOperationsDoNothing) {
    // The key input is built because type() needs it; the tree and the key list are left out on
    // purpose. Each call below would otherwise work on the tree, so reaching the end without a
    // crash is part of the test.
    ASSERT_NE(build(GCommandEditController::kKeyInputView), nullptr);
    type(kCtrlZ);
    setSearch(u"undo");
    pushButton(*editor, GCommandEditController::kFindCommandFromKeyName);
    pushButton(*editor, GCommandEditController::kExpandAllName);
    editor->getValue(GCommandEditController::kStorageFilterName)->setValueWith(1, true);
    editor->refreshTrees();
    editor->selectCommand("Edit", "Undo");
    EXPECT_EQ(editor->getSelectedCommand(), nullptr);
    EXPECT_FALSE(editor->isModified());
}

TEST_F(KeyEditorTest, theStorageFilterAddsTheStoreColumnAndTheGridLines) {
    buildKeyViews();
    GTreeViewer* viewer = editor->getCommandViewer();
    ASSERT_NE(viewer, nullptr);
    // Reads the columns from the viewer at each call, since switching the filter changes them.
    auto columns = [&] {
        std::vector<std::string> names;
        UColumnList* list = viewer->getColumnList();
        for (int32 i = 0; list && i < list->getColumnCount(); ++i)
            names.push_back(utf8(list->getColumn(i)->getName()));
        return names;
    };
    EXPECT_EQ(columns(), (std::vector<std::string>{"Commands", "Keys"}));
    UValue* filter = editor->getValue(GCommandEditController::kStorageFilterName);
    // The filter is a state and not a button: it stays on at 1 until it is set to 0, so
    // pushButton() would switch it on and straight off again.
    filter->setValueWith(1, true);
    EXPECT_EQ(columns(), (std::vector<std::string>{"Commands", "Keys", "Store"}));
    EXPECT_TRUE(viewer->hasOption(GTreeViewerBase::kColumnLines) &&
                viewer->hasOption(GTreeViewerBase::kRowLines));
    EXPECT_TRUE(editor->getCommandTree()->isStorageFilterOn());
    // Switching off must undo all of it: the column, the grid lines and the tree's own flag.
    filter->setValueWith(0, true);
    EXPECT_EQ(columns(), (std::vector<std::string>{"Commands", "Keys"}));
    EXPECT_FALSE(viewer->hasOption(GTreeViewerBase::kColumnLines));
    EXPECT_FALSE(editor->getCommandTree()->isStorageFilterOn());
}

TEST_F(KeyEditorTest, theKeyCommandListShowsOnlyCommandsWithKeysAllExpanded) {
    UView* view = build(GCommandEditController::kKeyCommandListView);
    // The type is checked before the cast below, which checks nothing itself.
    ASSERT_TRUE(view && view->isTypeOf("GTreeView"));
    GTreeViewer* viewer = static_cast<GTreeView*>(view)->getTreeViewer();
    ASSERT_NE(viewer, nullptr);
    GTree* tree = viewer->getTree();
    // Entries are made on demand. Without this, Export might be missing merely because its
    // category had not been filled yet, and the next check would prove nothing.
    tree->fetchAll();
    EXPECT_EQ(tree->findEntryByObject(manager.findCommand("File", "Export")), nullptr);
    GTreeEntry* save = tree->findEntryByObject(manager.findCommand("File", "Save"));
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->getParentEntry()->isExpanded());
    EXPECT_EQ(editor->getCommandTree(), nullptr) << "not remembered by the editor";
}

TEST_F(KeyEditorTest, theMacroControlsStartHiddenAndEveryChangeOfShowMacrosToggles) {
    // A plain view plays the window. It is noted for release like the built ones, while the
    // controls leave it and come back as they are hidden and shown.
    auto* window = new UView(URect(FRect(0, 0, 400, 300)), nullptr);
    views.push_back(window);
    // The skin's push button draws a title of its own.
    auto* toggle = new UTextButton(URect(FRect(0, 0, 80, 20)), nullptr, u"showMacros", 0);
    auto* controls = new UView(URect(FRect(0, 30, 200, 120)), nullptr);
    window->addSubView(toggle);
    window->addSubView(controls);
    // The editor recognises the two views by the name of their template element, not by their
    // class, so any view can play the part.
    UIViewElement showMacros(u"showMacros");
    UIViewElement macroControls(u"macroControls");
    EXPECT_EQ(editor->onViewCreated(toggle, &showMacros), toggle);
    EXPECT_EQ(editor->onViewCreated(controls, &macroControls), controls);
    // The controls are taken out here and not when they are created: their parent has to be in
    // place by now, as the editor remembers it in order to put them back.
    editor->viewsAttached();
    EXPECT_EQ(controls->getParent(), nullptr);
    EXPECT_EQ(editor->getMacroParent(), window);
    EXPECT_EQ(utf8(toggle->getName()), "Show Macros");
    EXPECT_EQ(utf8(toggle->getTitle()), "Show Macros");
    UValue* show = editor->getValue(GCommandEditController::kShowMacrosName);
    const std::vector<std::pair<int32, bool>> changes = {{1, true}, {0, false}, {1, true}};
    for (const auto& [state, shown] : changes) {
        show->setValueWith(state, true);
        EXPECT_EQ(controls->getParent() == window, shown);
        EXPECT_EQ(utf8(toggle->getName()), shown ? "Hide Macros" : "Show Macros");
        EXPECT_EQ(utf8(toggle->getTitle()), shown ? "Hide Macros" : "Show Macros") << "the title drawn";
    }
    // The loop ends with the controls shown, so they are hidden once more: closing has to be
    // tested while they are outside the window and the editor still keeps them.
    show->setValueWith(0, true);
    FMessage closing(WindowMessage::kBeforeClose);
    EXPECT_EQ(editor->handleMessage(&closing), 1);
    EXPECT_EQ(editor->getMacroControls(), nullptr) << "the hidden controls are let go";
}

TEST_F(KeyEditorTest, hiddenMacroControlsFollowTheWindowsSizeByTheirAttachment) {
    struct Case {
        uint32 attach;
        FRect after;
        // The size the window really has before it grows; the last two cases replace it with an
        // empty one.
        FRect oldSize = FRect(0, 0, 400, 300);
    };
    const FRect before(300, 30, 380, 120);
    // The window grows from 400 by 300 to 500 by 350, so by 100 and 50. Attached to the right
    // alone, the controls move: 300 to 380 becomes 400 to 480. Attached left and right, they
    // stretch: 300 to 380 becomes 300 to 480. Top and bottom work the same way with 50, and
    // without an attachment the frame stays.
    const Case cases[] = {
        {0, before},
        {UView::kAttachRight, FRect(400, 30, 480, 120)},
        {UView::kAttachLeft | UView::kAttachRight, FRect(300, 30, 480, 120)},
        {UView::kAttachBottom, FRect(300, 80, 380, 170)},
        {UView::kAttachTop | UView::kAttachBottom, FRect(300, 30, 380, 170)},
        // The opening window's first sizing, from no size: the controls stay where the template
        // put them (moved by the whole width they would lie outside the window).
        {UView::kAttachRight, before, FRect()},
        {UView::kAttachBottom, before, FRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attach);
        TearDown();
        views.clear();
        SetUp();
        auto* window = new UView(URect(FRect(0, 0, 400, 300)), nullptr);
        views.push_back(window);
        auto* controls = new UView(URect(before), nullptr);
        controls->setAttach(c.attach);
        window->addSubView(new UView(URect(FRect(0, 0, 10, 10)), nullptr));
        window->addSubView(controls);
        UIViewElement named(u"macroControls");
        editor->onViewCreated(controls, &named);
        editor->viewsAttached();
        ASSERT_EQ(controls->getParent(), nullptr);
        // The controls are not among the window's subviews now, so resizing it cannot move them.
        // That is left to the message below, from which the editor works out the growth.
        window->setSize(URect(FRect(0, 0, 500, 350)), false);
        FMessage sized(WindowMessage::kSized);
        sized.setObject(WindowMessage::kWindowAttribute, window, 0);
        // The message carries the old size; the new one is the size the window has by then, so
        // setSize() has to come first.
        sized.setObject(WindowMessage::kOldSizeAttribute, new URect(c.oldSize), 1);
        EXPECT_EQ(editor->handleMessage(&sized), 1);
        EXPECT_EQ(controls->getFrameRect().rect, c.after);
    }
}

TEST_F(KeyEditorTest, beforeCloseRemembersTheSelectionAndBeforeOpenSelectsItAgain) {
    buildKeyViews();
    select("Transport", "Stop");
    FMessage closing(WindowMessage::kBeforeClose);
    EXPECT_EQ(editor->handleMessage(&closing), 1);
    // The remembered command is not kept in the editor but in a place shared by all of them, which
    // is how the second editor below can find it.
    EXPECT_EQ(utf8(GCommand::lastCommand().getName()), "Stop");
    EXPECT_EQ(editor->getKeyInput(), nullptr);

    auto* next = new GCommandEditController(&manager, GCommandEditController::kEditorTemplateName);
    // Built before the opening message, since selecting a command needs the tree. It does not go
    // through build(), so the test releases it itself.
    UView* tree = next->createView(GCommandEditController::kCommandTreeView, nullptr);
    FMessage opening(WindowMessage::kBeforeOpen);
    // Answers 0 although it restores the selection, whereas closing answers 1.
    EXPECT_EQ(next->handleMessage(&opening), 0);
    ASSERT_NE(next->getSelectedCommand(), nullptr);
    EXPECT_EQ(utf8(next->getSelectedCommand()->getName()), "Stop");
    tree->release();
    next->release();
}

TEST_F(KeyEditorTest, answersTheConditionThePresetAndTheCommandThatOpensIt) {
    // The condition follows the manager's present setting: it turns true on the same editor once
    // macros are enabled.
    EXPECT_FALSE(editor->checkCondition(GCommandEditController::kMacroCommandsCondition));
    manager.setMacrosEnabled(true);
    EXPECT_TRUE(editor->checkCondition(GCommandEditController::kMacroCommandsCondition));
    EXPECT_FALSE(editor->checkCondition("other"));
    FUnknown* presets = editor->getObject(GCommandEditController::kPresetObject);
    EXPECT_NE(presets, nullptr) << "the key-command presets' controller";
    EXPECT_EQ(editor->getObject(GCommandEditController::kPresetObject), presets) << "made once";
    EXPECT_EQ(editor->getObject("preset"), nullptr) << "the name is exact";

    struct Case {
        const char8* category;
        const char8* name;
        int32 answer;
    };
    // Just the command that opens the editor is answered with 1. Save is registered with the
    // manager and still gets 0, so the editor does not claim other commands.
    for (const Case& c : {Case{"File", "Key Commands", 1}, Case{"File", "Save", 0}}) {
        SCOPED_TRACE(c.name);
        auto* action = new GAction(c.category, c.name);
        FMessage message(GAction::kInterpretMessage);
        message.setObject(GAction::kActionAttribute, action, 2);
        EXPECT_EQ(editor->handleMessage(&message), c.answer);
        action->release();
    }
}

// The product that keeps no key file of its own writes none; a manager whose hooks are on
// writes the bindings the editor made, and the next start reads them back.
TEST(KeyEditorFile, okWritesTheKeyFileOnlyWhereTheManagerKeepsOne) {
    for (const bool hooks : {false, true}) {
        SCOPED_TRACE(hooks);
        TempFolder temp;
        // Sends the settings folder into the temporary one, so the run neither reads nor
        // overwrites the key file of the user who starts the tests.
        ScopedEnv configHome("XDG_CONFIG_HOME", temp.nativeOf("config"));
        temp.makeFolder("program");
        StandardFoldersAt folders(temp.nativeOf("program"));
        // These names are set for the whole process and form part of the file's path; they are
        // taken back at the end of each round so that later tests do not inherit them.
        FNPath::setApplicationFolderNames(u"Tolvane", u"Key Editor Test");
        const std::string file = "config/Tolvane/Key Editor Test_64/Key Commands.xml";
        {
            // Lives in a block of its own, so that the first manager is gone before the second
            // starts and the binding found later can have come from the file alone.
            GCommandManager manager;
            manager.setUsesDefaultsHooks(hooks);
            manager.registerCommand("File", "Save");
            manager.bindKey("File", "Save", kCtrlShiftK);
            auto* editor = new GCommandEditController(&manager, GCommandEditController::kEditorTemplateName);
            editor->getValue(GCommandEditController::kOkName)->setValueWith(1, true);
            editor->release();
        }
        EXPECT_EQ(temp.exists(file), hooks);
        if (hooks) {
            GCommandManager next;
            next.setUsesDefaultsHooks(true);
            next.registerCommand("File", "Save");
            // Save was registered here without a key, so Ctrl+Shift+K is bound to it afterwards if
            // the file was read.
            next.loadKeyCommandsFile();
            EXPECT_EQ(commandForKey(next, kCtrlShiftK), next.findCommand("File", "Save"));
        }
        FNPath::setApplicationFolderNames(nullptr, nullptr);
    }
}

// The editor runs as the modal dialog of the "KeyCommands" template titled "Key Commands"; only a
// confirmed run writes the key file.
TEST(KeyEditorFile, runsAsTheKeyCommandsDialogAndWritesTheFileWhenConfirmed) {
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        TempFolder temp;
        ScopedEnv configHome("XDG_CONFIG_HOME", temp.nativeOf("config"));
        temp.makeFolder("program");
        StandardFoldersAt folders(temp.nativeOf("program"));
        FNPath::setApplicationFolderNames(u"Tolvane", u"Key Editor Test");
        GCommandManager manager;
        manager.setUsesDefaultsHooks(true);
        manager.registerCommand("File", "Save");
        std::string asked;
        std::string title;
        bool isEditor = false;
        // The hook takes the place of the modal dialog: it notes what would be shown and returns
        // the user's decision. It refers to variables of this round, so it has to be removed
        // before they go out of scope.
        UStandardDialog::setHook(
            [&](const char8* templateName, FController* controller, const char16* shown) {
                asked = templateName ? templateName : "";
                title = shown ? utf8(shown) : "";
                isEditor = controller && controller->isTypeOf("GCommandEditController");
                return confirm;
            });
        // No key was edited, so the file checked below depends on the confirmation and not on
        // whether anything changed.
        EXPECT_EQ(GCommandEditController::runEditor(&manager), confirm);
        UStandardDialog::setHook(nullptr);
        EXPECT_EQ(asked, "KeyCommands");
        EXPECT_EQ(title, "Key Commands");
        EXPECT_TRUE(isEditor);
        EXPECT_EQ(temp.exists("config/Tolvane/Key Editor Test_64/Key Commands.xml"), confirm);
        FNPath::setApplicationFolderNames(nullptr, nullptr);
    }
}

} // namespace
