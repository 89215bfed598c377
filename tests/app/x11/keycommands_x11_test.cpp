// The key-command editor as a user meets it in the running program: "File" > "Key Commands..."
// opens the modal editor "Key Commands"; a search finds a command, a key typed into the key field
// is assigned to it, and a key another command owns asks before it is reassigned. With the
// key-command file switched on (tests/app/keyfilelive), "OK" writes "Key Commands" into the
// settings folder and the binding is back after a restart; with macros kept as well ("--macros"),
// the macro pane makes, numbers and renames macros in place. An alternative key set stored from
// the editor is toggled back by the key given to "Toggle Alternate Key Commands"; a preset saved
// from the editor's preset menu is recalled after a restart, beside the pool's own files. Judged by the view
// map (an alert's message is the name of its text), the settings file and the editor's picture
// (test-artefacts/ui/prefs/).
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/fpresetpool.h"
#include "sequencer/ui/presets/presetfiles.h"
#include "sequencer/ui/standard/galternatekeysets.h"
#include "sequencer/ui/standard/gcommandeditcontroller.h"
#include "tests/app/keyfilelive/keyfilelive.h"
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/liveprogramtest.h"
#include "tests/app/x11/mixdownroad.h"
#include "tests/app/x11/windowpixels.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace livetest;

// The commands the road binds, as the editor's search finds them, and the key it moves between them.
constexpr const char* kUndo = "undo";
constexpr const char* kRedo = "redo";
constexpr const char* kFreeKey = "ctrl+shift+k";
// The command the key-command program files for the alternative sets' toggle, and the key the
// case gives it.
constexpr const char* kToggle = "toggle alternate";
constexpr const char* kToggleKey = "ctrl+shift+j";
// The name prompt of a stored set, and the name typed.
constexpr const char* kSetPrompt = "Name";
constexpr const char* kSetName = "Live";
// The editor's preset menu, its entry, the name prompt and the name typed; a folder preset's
// element is the list's name with this suffix.
constexpr const char* kPresetMenu = "preset control";
constexpr const char* kSavePreset = "Save Preset...";
constexpr const char* kPresetPrompt = "Type In Preset Name";
constexpr const char* kPresetName = "My Keys";
constexpr const char* kPresetSuffix = presetfiles::kElementSuffix;
// The lists seeded into the pool's files, and their presets.
constexpr const char* kPoolListId = "Seeded Pool";
constexpr const char* kPoolPreset = "Pool One";
constexpr const char* kOwnListId = "Seeded Own";
constexpr const char* kOwnPreset = "Own One";
// The questions as the view map names their texts (the line break shows as a space).
std::string reassignQuestion(const char* owner) {
    return std::string("\"Ctrl+Shift+K\" is already used as key command by \"") + owner +
           "\". Do you want to reassign this existing key command?";
}
constexpr const char* kRemoveQuestion = "Do you want to remove this key command \"Ctrl+Shift+K\" ?";
constexpr const char* kResetAllQuestion = "Do you want to reset all key commands?";
constexpr const char* kNotInMacroAlert = "This command is not allowed to be used in a macro!";
// The show-macros button as the view map names it (after its title) and the macro tree (after
// its column).
constexpr const char* kShowMacros = "Show Macros";
constexpr const char* kMacroTree = "Macros";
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
    void start(const std::string& path = {}, const std::vector<std::string>& arguments = {}) {
        LiveOptions options;
        options.program = path;
        options.arguments = arguments;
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

    // "Show Macros" and the macro pane inside the window.
    void showMacros() {
        ASSERT_NO_FATAL_FAILURE(press(kShowMacros));
        MappedView controls;
        ASSERT_TRUE(program.waitForView("macroControls", controls, kShortWaitMs)) << "no macro controls";
    }
    // The in-place rename: a text edit opens over a row of the macro tree, its frame a line of one
    // colour across most of the tree (a selected row's colour spans its title only). The edit is a
    // view without a name, so the map does not show it.
    bool renameOpen() const {
        const std::vector<MappedView> trees = program.findViews(kMacroTree);
        if (trees.empty()) return false;
        const MappedView& tree = trees.front();
        const WindowPixels pixels = grabWindow(x, editor);
        const uint32_t background = pixels.at(tree.left + tree.width / 2 - pixels.screenLeft,
                                              tree.top + tree.height - kKeyListRow / 2 - pixels.screenTop);
        for (int y = tree.top + kKeyListHeader; y < tree.top + tree.height; ++y) {
            int run = 0;
            uint32_t last = background;
            for (int left = tree.left; left < tree.left + tree.width; ++left) {
                const uint32_t colour = pixels.at(left - pixels.screenLeft, y - pixels.screenTop);
                run = colour != background && colour == last ? run + 1 : 0;
                last = colour;
                if (run >= tree.width * 3 / 4) return true;
            }
        }
        return false;
    }
    bool waitForRename() const {
        return waitUntil([&] { return renameOpen(); }, kShortWaitMs);
    }
    // A click on a row of the macro tree (0: the first macro).
    void clickMacroRow(int row) {
        MappedView tree;
        ASSERT_TRUE(program.waitForView(kMacroTree, tree, kShortWaitMs)) << "no macro tree";
        std::string error;
        ASSERT_TRUE(clickAt(tree.left + kMacroTitleX,
                            tree.top + kKeyListHeader + kMacroTreeTop + row * kKeyListRow + kKeyListRow / 2,
                            &error))
            << error;
    }
    // A click selects the row, a second one (no double click) renames its title in place; the
    // text typed replaces the title, Return commits it.
    void renameMacro(int row, const char* name) {
        ASSERT_NO_FATAL_FAILURE(clickMacroRow(row));
        std::this_thread::sleep_for(std::chrono::milliseconds(kBeyondDoubleClickMs));
        ASSERT_NO_FATAL_FAILURE(clickMacroRow(row));
        ASSERT_TRUE(waitForRename()) << "no rename of macro row " << row;
        std::string error;
        ASSERT_TRUE(typeText(name, &error)) << error;
        ASSERT_TRUE(pressKeys("Return", &error)) << error;
        ASSERT_TRUE(waitUntil([&] { return !renameOpen(); }, kShortWaitMs)) << "the rename stays open";
    }
    // Waits for the prompt window of that title, types the text into its field and confirms it.
    void typeIntoPrompt(const char* title, const char* text) {
        const WindowId prompt = x.waitForWindow(title, false, program.pid(), kShortWaitMs);
        ASSERT_NE(prompt, 0u) << "no prompt \"" << title << "\"";
        std::string error;
        ASSERT_TRUE(focusWindow(prompt, &error)) << error;
        // What the field offers goes first.
        ASSERT_TRUE(pressKeys("End", &error)) << error;
        ASSERT_TRUE(pressKeysRepeated("BackSpace", kSearchErase, &error)) << error;
        ASSERT_TRUE(typeText(text, &error)) << error;
        ASSERT_TRUE(pressKeys("Return", &error)) << error;
        ASSERT_TRUE(
            waitUntil([&] { return x.findWindows(title, false, program.pid()).empty(); }, kShortWaitMs))
            << "the prompt \"" << title << "\" stays";
    }
    // The alternative key sets' folder in the program's settings folder.
    std::string setFolder() const {
        return program.settingsFolder() + "/" + utf8(String(GAlternateKeySets::kFolderName));
    }
    // "Save Preset..." of the preset menu, and the name typed into its prompt.
    void savePreset() {
        ASSERT_NO_FATAL_FAILURE(press(kPresetMenu));
        ASSERT_NO_FATAL_FAILURE(press(kSavePreset));
        ASSERT_NO_FATAL_FAILURE(typeIntoPrompt(kPresetPrompt, kPresetName));
    }
    std::string overwriteQuestion() const {
        return std::string("There already is a preset named \"") + kPresetName +
               "\"! Do you want to overwrite it?";
    }
    // The program's presets folder (the pool's files and a folder per folder list).
    std::string presetsFolder() const {
        return program.settingsFolder() + "/" + utf8(String(presetfiles::kPresetsFolderName));
    }
    std::string poolFile() const {
        return presetsFolder() + "/" + utf8(String(presetfiles::kPoolFileName)) + ".xml";
    }
    std::string ownFile() const { return presetsFolder() + "/" + kOwnListId + ".pxml"; }
    // A pool list and an own-file list with one preset each, written by the pool's own writer
    // where the program reads them at its start.
    void seedPoolFiles() {
        std::error_code made;
        std::filesystem::create_directories(presetsFolder(), made);
        ASSERT_FALSE(made) << made.message();
        FPresetPool pool;
        pool.getPoolList(String(kPoolListId).text16(), false)
            ->addPreset(new CmString(u"pool state"), String(kPoolPreset).text16(), true, -1);
        pool.getPoolList(String(kOwnListId).text16(), true)
            ->addPreset(new CmString(u"own state"), String(kOwnPreset).text16(), true, -1);
        const FNPath folder(FNFileSystem::fromNativePath(presetsFolder().c_str()).text16(), FPath::kFolder);
        ASSERT_TRUE(pool.writePresets(folder));
        rememberPoolFiles();
    }
    // The file's inode: a file the program replaced (written beside, renamed over) has a new one.
    static ino_t inodeOf(const std::string& file) {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
    }
    void rememberPoolFiles() { poolInodes = {inodeOf(poolFile()), inodeOf(ownFile())}; }
    // Both pool files written anew by the program's end, well formed, under the document element
    // "Presets", each with its preset.
    void expectPoolFiles() {
        const std::pair<ino_t, ino_t> before = poolInodes;
        rememberPoolFiles();
        EXPECT_NE(poolInodes.first, before.first) << "the program did not write " << poolFile();
        EXPECT_NE(poolInodes.second, before.second) << "the program did not write " << ownFile();
        for (const auto& [file, preset] :
             {std::pair{poolFile(), kPoolPreset}, std::pair{ownFile(), kOwnPreset}}) {
            ASSERT_TRUE(waitForFile(file, 0)) << "no " << file;
            expectWellFormed(file);
            EXPECT_EQ(xpathOf(file, "name(/*)").output, presetfiles::kDocumentElement) << file;
            EXPECT_EQ(xpathOf(file, std::string("count(//*[@value='") + preset + "'])").output, "1")
                << file << " lost its preset:\n"
                << fileText(file);
        }
    }
    void expectWellFormed(const std::string& file) {
        const std::vector<std::string> lint{"xmllint", "--noout", file};
        const ToolResult result = runToolWithin(lint);
        EXPECT_TRUE(result.ok()) << result.describe(lint);
    }
    // The last key of a command of the key-commands tree in that file ("" when it has none).
    static std::string keyOf(const std::string& file, const char* command) {
        const std::string item = std::string("//item[string[@name='Name' and @value='") + command + "']]";
        const ToolResult several =
            xpathOf(file, "string(" + item + "/list[@name='Key']/item[last()]/@value)");
        if (several.ok() && !several.output.empty()) return several.output;
        return xpathOf(file, "string(" + item + "/string[@name='Key']/@value)").output;
    }
    static std::string fileText(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void closeEditorWithOk() {
        ASSERT_NO_FATAL_FAILURE(press("standard.ok"));
        ASSERT_TRUE(waitUntil([&] { return x.findWindows("Key Commands", false, program.pid()).empty(); }))
            << "OK left the editor open";
    }
    // Waits until the key file names exactly these macros, in this order.
    bool waitForMacroNames(const std::vector<std::string>& names) const {
        std::string found;
        const bool same = waitUntil(
            [&] {
                found.clear();
                const ToolResult count = xpathOf(keyFile(), "count(//list[@name='Macros']/item)");
                if (!count.ok() || count.output != std::to_string(names.size())) return false;
                bool all = true;
                for (size_t i = 0; i < names.size(); ++i) {
                    const ToolResult name =
                        xpathOf(keyFile(), "string(//list[@name='Macros']/item[" + std::to_string(i + 1) +
                                               "]/string[@name='Name']/@value)");
                    found += name.output + ";";
                    all = all && name.ok() && name.output == names[i];
                }
                return all;
            },
            kShortWaitMs);
        if (!same) ADD_FAILURE() << "the key file's macros: " << found;
        return same;
    }

    static constexpr int kSearchErase = 20;
    std::pair<ino_t, ino_t> poolInodes;
    // The macro tree's rows lie a little below its column header; a title starts 30 pixels in.
    static constexpr int kMacroTreeTop = 4;
    static constexpr int kMacroTitleX = 40;
    static constexpr int kBeyondDoubleClickMs = 800;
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

// The macro pane needs the key-command program with macros kept (the live product has none).
// "New Macro" names a macro "New Command", then "New Command 01", and renames it in place at
// once; each keeps its name when the rename is committed untouched, and both are renamed in place
// by typing later. Undo is never a step: adding it asks nothing but shows the warning, and the
// macro stays empty. Judged by the key file, which holds the macros with their steps.
TEST_F(KeyCommandEditor, newMacrosAreNumberedRenamedInPlaceAndRefuseUndo) {
    ASSERT_NO_FATAL_FAILURE(start(SEQ_KEYFILELIVE_PATH, {keyfilelive::kMacrosSwitch}));
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(showMacros());
    std::string error;
    for (int i = 0; i < 2; ++i) {
        ASSERT_NO_FATAL_FAILURE(press("newMacro"));
        ASSERT_TRUE(waitForRename()) << "New Macro started no rename";
        if (i == 1) shot("key-commands-new-macro");
        ASSERT_TRUE(pressKeys("Return", &error)) << error;
    }
    ASSERT_NO_FATAL_FAILURE(closeEditorWithOk());
    EXPECT_TRUE(waitForMacroNames({"New Command", "New Command 01"}));

    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(showMacros());
    ASSERT_NO_FATAL_FAILURE(renameMacro(0, "Count In"));
    ASSERT_NO_FATAL_FAILURE(renameMacro(1, "Drums Off"));
    shot("key-commands-macros-renamed");
    // The search selects Undo in the command tree; the first macro has the focus.
    ASSERT_NO_FATAL_FAILURE(search(kUndo));
    ASSERT_NO_FATAL_FAILURE(clickMacroRow(0));
    ASSERT_NO_FATAL_FAILURE(press("addToMacro"));
    ASSERT_NO_FATAL_FAILURE(answer(kNotInMacroAlert, "OK"));
    ASSERT_NO_FATAL_FAILURE(closeEditorWithOk());
    EXPECT_TRUE(waitForMacroNames({"Count In", "Drums Off"}));
    EXPECT_EQ(xpathOf(keyFile(), "count(//list[@name='Macros']/item/list[@name='Commands']/item)").output,
              "0")
        << "a macro took a step";
    quit();
}

// A set stored from the editor is a file of its own in "Alt_Keycommands"; once a binding has
// changed, "Toggle Alternate Key Commands" (by the key the case gave it) applies the set again,
// says so, and the key is back with the command the set gave it.
TEST_F(KeyCommandEditor, aStoredKeySetIsToggledBackByItsKey) {
    ASSERT_NO_FATAL_FAILURE(start(SEQ_KEYFILELIVE_PATH));
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(assign(kToggle, kToggleKey));
    ASSERT_NO_FATAL_FAILURE(assign(kUndo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(press("storeAlternateSet"));
    ASSERT_NO_FATAL_FAILURE(typeIntoPrompt(kSetPrompt, kSetName));
    const std::string file = setFolder() + "/" + kSetName + ".xml";
    ASSERT_TRUE(waitForFile(file, kShortWaitMs)) << "Store wrote no " << file;
    const ToolResult lint = runToolWithin({"xmllint", "--noout", file});
    EXPECT_TRUE(lint.ok()) << lint.describe({"xmllint", "--noout", file});
    EXPECT_EQ(xpathOf(file, "name(/*)").output, "KeyCommands");
    EXPECT_EQ(
        xpathOf(
            file,
            "string(//item[string[@name='Name' and @value='Undo']]/list[@name='Key']/item[last()]/@value)")
            .output,
        "Ctrl+Shift+K");
    shot("key-commands-set-stored");

    // The key moves to Redo, then the toggle gives it back to Undo.
    ASSERT_NO_FATAL_FAILURE(assign(kRedo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(answer(reassignQuestion("Edit->Undo"), "Assign"));
    ASSERT_NO_FATAL_FAILURE(closeEditorWithOk());
    std::string error;
    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(pressKeys(kToggleKey, &error)) << error;
    MappedView loaded;
    EXPECT_TRUE(
        program.waitForView(std::string("'") + kSetName + "' Key Commands Loaded", loaded, kShortWaitMs))
        << "no notification of the loaded set";
    EXPECT_FALSE(screenshot(x.rootWindow(), "key-sets-toggled", &error, artefactsFolder("ui/prefs")).empty())
        << error;
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(assign(kRedo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(answer(reassignQuestion("Edit->Undo"), "Cancel"));
    quit();
}

// The editor's "Preset" menu keeps key-command presets as files of their own: "Save Preset..."
// asks for a name and writes "Presets/KeyCommands/<name>.xml"; the same name again asks before it
// overwrites (Cancel keeps the file, Overwrite replaces it). The next start lists the preset and
// choosing it brings its binding back. Beside them the pool's own files, seeded with the
// program's writers before the first start, go through both runs: the program reads
// "RAMPresets.xml" and a ".pxml" and writes them back at its end, well formed, with every preset.
TEST_F(KeyCommandEditor, keyCommandPresetsAndThePoolFilesSurviveARestart) {
    ASSERT_NO_FATAL_FAILURE(seedPoolFiles());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(assign(kUndo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(savePreset());
    const std::string file = presetsFolder() + "/" + utf8(String(GCommandEditController::kPresetListName)) +
                             "/" + kPresetName + ".xml";
    ASSERT_TRUE(waitForFile(file, kShortWaitMs)) << "Save Preset wrote no " << file;
    expectWellFormed(file);
    EXPECT_EQ(xpathOf(file, "name(/*)").output,
              std::string(GCommandEditController::kPresetListName) + kPresetSuffix);
    EXPECT_EQ(keyOf(file, "Undo"), "Ctrl+Shift+K");
    shot("key-commands-preset-saved");

    // The key moves to Redo; saved under the same name, Cancel keeps the file as it was.
    ASSERT_NO_FATAL_FAILURE(assign(kRedo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(answer(reassignQuestion("Edit->Undo"), "Assign"));
    const std::string first = fileText(file);
    ASSERT_NO_FATAL_FAILURE(savePreset());
    ASSERT_NO_FATAL_FAILURE(answer(overwriteQuestion(), "Cancel"));
    EXPECT_EQ(fileText(file), first) << "Cancel changed the preset";
    ASSERT_NO_FATAL_FAILURE(savePreset());
    ASSERT_NO_FATAL_FAILURE(answer(overwriteQuestion(), "Overwrite"));
    EXPECT_TRUE(waitUntil([&] { return keyOf(file, "Redo") == "Ctrl+Shift+K"; }, kShortWaitMs))
        << "Overwrite kept the old preset:\n"
        << fileText(file);
    expectWellFormed(file);
    ASSERT_NO_FATAL_FAILURE(closeEditorWithOk());
    quit();
    ASSERT_NO_FATAL_FAILURE(expectPoolFiles());

    // The next start begins with the built-in keys; the preset gives Redo the key again.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(press(kPresetMenu));
    ASSERT_NO_FATAL_FAILURE(press(kPresetName));
    ASSERT_NO_FATAL_FAILURE(assign(kUndo, kFreeKey));
    ASSERT_NO_FATAL_FAILURE(answer(reassignQuestion("Edit->Redo"), "Cancel"));
    ASSERT_NO_FATAL_FAILURE(closeEditorWithOk());
    quit();
    ASSERT_NO_FATAL_FAILURE(expectPoolFiles());
}

} // namespace
