// The key-command editor as a user meets it in the running program: "File" > "Key Commands..."
// opens the modal editor "Key Commands"; a search finds a command, a key typed into the key field
// is assigned to it, and a key another command owns asks before it is reassigned. With the
// key-command file switched on (tests/app/keyfilelive), "OK" writes "Key Commands" into the
// settings folder and the binding is back after a restart. Judged by the view map (an alert's
// message is the name of its text), the settings file and the editor's picture
// (test-artefacts/ui/prefs/).
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/liveprogramtest.h"
#include "tests/app/x11/mixdownroad.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using namespace livetest;

// The commands the road binds, as the editor's search finds them, and the key it moves between them.
constexpr const char* kUndo = "undo";
constexpr const char* kRedo = "redo";
constexpr const char* kFreeKey = "ctrl+shift+k";
// The questions as the view map names their texts (the line break shows as a space).
std::string reassignQuestion(const char* owner) {
    return std::string("\"Ctrl+Shift+K\" is already used as key command by \"") + owner +
           "\". Do you want to reassign this existing key command?";
}
constexpr const char* kRemoveQuestion = "Do you want to remove this key command \"Ctrl+Shift+K\" ?";
constexpr const char* kResetAllQuestion = "Do you want to reset all key commands?";
// Where the rows of the editor's key list lie below its top: a header, then rows of 16 pixels.
constexpr int kKeyListHeader = 16;
constexpr int kKeyListRow = 16;
constexpr int kShortWaitMs = 10000;
// The last key Undo has in the key file.
constexpr const char* kUndoLastKey =
    "string(//item[string[@name='Name' and @value='Undo']]/list[@name='Key']/item[last()]/@value)";

class KeyCommandEditor : public LiveProgramTest<> {
protected:
    KeyCommandEditor() : LiveProgramTest("e2e-keys") {}

    // The program (path; empty: the built MarrickLive) past its splash.
    void start(const std::string& path = {}) {
        LiveOptions options;
        options.program = path;
        std::string error;
        mainWindow = startPastSplash(program, x, options, &error);
        ASSERT_NE(mainWindow, 0u) << error;
    }
    // "File" > "Key Commands..." and the editor's window, once its command tree shows.
    void openEditor() {
        std::string error;
        ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
        ASSERT_TRUE(runFileMenuItem(program, "Key Commands...", &error)) << error;
        editor = x.waitForWindow("Key Commands", false, program.pid());
        ASSERT_NE(editor, 0u) << "no editor; the program wrote:\n" << program.log();
        MappedView tree;
        ASSERT_TRUE(program.waitForView("commandTree", tree)) << "the editor shows no command tree";
    }
    // The search field emptied and the text typed in: the editor searches on every change.
    void search(const char* text) {
        std::string error;
        ASSERT_TRUE(clickView(program, "searchText", &error)) << error;
        ASSERT_TRUE(pressKeys("End", &error)) << error;
        ASSERT_TRUE(pressKeysRepeated("BackSpace", kSearchErase, &error)) << error;
        ASSERT_TRUE(typeText(text, &error)) << error;
    }
    // The command the search finds gets the key typed into the key field: "Assign".
    void assign(const char* command, const char* key) {
        ASSERT_NO_FATAL_FAILURE(search(command));
        std::string error;
        ASSERT_TRUE(clickView(program, "keyInput", &error)) << error;
        ASSERT_TRUE(pressKeys(key, &error)) << error;
        ASSERT_TRUE(clickView(program, "assignKeyCommand", &error)) << error;
    }
    // Waits for the alert with that message and answers it with the button of that title.
    void answer(const std::string& question, const char* button) {
        MappedView shown;
        ASSERT_TRUE(program.waitForView(question, shown, kShortWaitMs))
            << "no question \"" << question << "\"; the map holds:\n"
            << mapNames();
        std::string error;
        ASSERT_TRUE(clickView(program, button, &error)) << error;
        ASSERT_TRUE(waitForNoView(program, "alert", kShortWaitMs)) << "the question stays";
    }
    // A click on a button of the editor.
    void press(const char* name) {
        std::string error;
        ASSERT_TRUE(clickView(program, name, &error)) << error;
    }
    // A click on a row of the key list (0: the first key of the selected command).
    void selectKeyRow(int row) {
        MappedView list;
        ASSERT_TRUE(program.waitForView("Keys", list)) << "no key list";
        const std::vector<MappedView> keys = program.findViews("Keys");
        // The label above it has the same name; the list is the taller one.
        for (const MappedView& view : keys)
            if (view.height > list.height) list = view;
        std::string error;
        ASSERT_TRUE(clickAt(list.left + list.width / 2,
                            list.top + kKeyListHeader + row * kKeyListRow + kKeyListRow / 2 + 1, &error))
            << error;
    }
    std::string mapNames() const {
        std::string names;
        for (const MappedView& view : program.viewMap()) names += view.name + "\n";
        return names;
    }
    void shot(const char* name) {
        std::string error;
        EXPECT_TRUE(x.waitUntilDrawn(editor)) << name << ": nothing was drawn";
        EXPECT_FALSE(screenshot(editor, name, &error, artefactsFolder("ui/prefs")).empty()) << error;
    }
    // The key-command settings file in the program's settings folder.
    std::string keyFile() const {
        return program.settingsFolder() + "/" + utf8(String(GCommandManager::kKeyCommandsFile)) + ".xml";
    }
    void quit() {
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(), 0) << program.endText();
    }

    static constexpr int kSearchErase = 12;
    WindowId mainWindow = 0;
    WindowId editor = 0;
};

TEST_F(KeyCommandEditor, fileKeyCommandsOpensTheEditorAndOkClosesIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openEditor());
    for (const char* view : {"searchText", "commandTree", "Keys", "keyInput", "assignKeyCommand",
                             "removeKeyCommand", "resetCurrent", "resetAll", "Show Macros", "standard.ok"}) {
        MappedView shown;
        EXPECT_TRUE(program.waitForView(view, shown, kShortWaitMs)) << "the editor shows no " << view;
    }
    shot("key-commands-editor");
    ASSERT_NO_FATAL_FAILURE(press("standard.ok"));
    EXPECT_TRUE(waitUntil([&] { return x.findWindows("Key Commands", false, program.pid()).empty(); }))
        << "OK left the editor open";
    quit();
    // The live product keeps its built-in keys: it writes no key file, also at its end.
    EXPECT_FALSE(waitForFile(keyFile(), 0)) << "the live program wrote " << keyFile();
}

// Each step's question tells who owns the key: the search found the command, the assignment took
// or kept it. Undo lies before Redo: a search for it from Redo finds it by wrapping round.
TEST_F(KeyCommandEditor, aKeyOwnedByAnotherCommandAsksBeforeItIsReassigned) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(assign(kUndo, kFreeKey));
    shot("key-commands-assigned");
    ASSERT_NO_FATAL_FAILURE(assign(kRedo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(answer(reassignQuestion("Edit->Undo"), "Cancel"));
    ASSERT_NO_FATAL_FAILURE(assign(kRedo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(answer(reassignQuestion("Edit->Undo"), "Assign"));
    ASSERT_NO_FATAL_FAILURE(assign(kUndo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(answer(reassignQuestion("Edit->Redo"), "Cancel"));
    quit();
}

// Remove, Reset and Reset All each let the key go; cancelled, they keep it. Whether a command
// still owns the key shows in the question the next assignment asks (or does not ask).
TEST_F(KeyCommandEditor, removeResetAndResetAllLetTheKeyGo) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(assign(kUndo, kFreeKey));
    // Undo's keys: its own, then the new one.
    ASSERT_NO_FATAL_FAILURE(selectKeyRow(1));
    ASSERT_NO_FATAL_FAILURE(press("removeKeyCommand"));
    ASSERT_NO_FATAL_FAILURE(answer(kRemoveQuestion, "Cancel"));
    ASSERT_NO_FATAL_FAILURE(press("removeKeyCommand"));
    ASSERT_NO_FATAL_FAILURE(answer(kRemoveQuestion, "Remove"));
    // Free again: Redo takes it without a question, and Undo is asked about Redo.
    ASSERT_NO_FATAL_FAILURE(assign(kRedo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(assign(kUndo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(answer(reassignQuestion("Edit->Redo"), "Assign"));

    // Reset gives Undo its built-in keys only.
    ASSERT_NO_FATAL_FAILURE(press("resetCurrent"));
    ASSERT_NO_FATAL_FAILURE(assign(kRedo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(assign(kUndo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(answer(reassignQuestion("Edit->Redo"), "Cancel"));

    // Reset All cancelled keeps Redo's key; confirmed, it takes it away.
    ASSERT_NO_FATAL_FAILURE(press("resetAll"));
    ASSERT_NO_FATAL_FAILURE(answer(kResetAllQuestion, "Cancel"));
    ASSERT_NO_FATAL_FAILURE(assign(kUndo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(answer(reassignQuestion("Edit->Redo"), "Cancel"));
    ASSERT_NO_FATAL_FAILURE(press("resetAll"));
    ASSERT_NO_FATAL_FAILURE(answer(kResetAllQuestion, "Reset All"));
    // Undo stays selected in the rebuilt tree: the search text does not change, and the key goes
    // to Undo.
    ASSERT_NO_FATAL_FAILURE(assign(kUndo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(assign(kRedo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(answer(reassignQuestion("Edit->Undo"), "Cancel"));
    quit();
}

// With the key-command file on, OK writes "Key Commands" into the settings folder; the next start
// reads it, so the key is still Undo's when Redo asks for it.
TEST_F(KeyCommandEditor, okWritesTheKeyFileAndTheBindingIsBackAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(start(SEQ_KEYFILELIVE_PATH));
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(assign(kUndo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(press("standard.ok"));
    ASSERT_TRUE(waitUntil([&] { return x.findWindows("Key Commands", false, program.pid()).empty(); }));
    const std::string file = keyFile();
    ASSERT_TRUE(waitForFile(file, kShortWaitMs)) << "OK wrote no " << file;
    ToolResult undoKeys;
    EXPECT_TRUE(waitUntil(
        [&] {
            undoKeys = xpathOf(file, kUndoLastKey);
            return undoKeys.ok() && undoKeys.output == "Ctrl+Shift+K";
        },
        kShortWaitMs))
        << "Undo's last key in the file: " << undoKeys.output;
    quit();
    ASSERT_NO_FATAL_FAILURE(start(SEQ_KEYFILELIVE_PATH));
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(assign(kRedo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(answer(reassignQuestion("Edit->Undo"), "Cancel"));
    quit();
}

// "Show Macros" shows the macro controls inside the editor's window, where the template put them.
TEST_F(KeyCommandEditor, showMacrosShowsTheMacroControlsInsideTheWindow) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(press("Show Macros"));
    MappedView controls, dialog;
    ASSERT_TRUE(program.waitForView("macroControls", controls, kShortWaitMs)) << "no macro controls";
    ASSERT_TRUE(program.waitForView("Key Commands", dialog, kShortWaitMs));
    EXPECT_TRUE(controls.left >= dialog.left && controls.top >= dialog.top &&
                controls.left + controls.width <= dialog.left + dialog.width &&
                controls.top + controls.height <= dialog.top + dialog.height)
        << "the macro controls lie at " << controls.left << "," << controls.top << ", outside the window at "
        << dialog.left << "," << dialog.top << " " << dialog.width << "x" << dialog.height;
    shot("key-commands-macros");
    quit();
}

} // namespace
