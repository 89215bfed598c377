// The key-command editor's presets: its "Preset" controller over the folder list "KeyCommands",
// for which the editor is the preset data interface. "Save Preset..." asks for a name and writes
// "Presets/KeyCommands/<name>.xml"; the presets are listed again by the next editor and recalled;
// a clash asks before overwriting, and a rename onto another preset's name is refused.
#include "sequencer/ui/standard/gcommandeditcontroller.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/upresetlistvalue.h"
#include "sequencer/ui/presets/window/upresetcontroller.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "tests/support/outsidetool.h"
#include "tests/support/scopedenv.h"
#include "tests/support/scriptedalerts.h"
#include "tests/support/scriptednames.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/commandkeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Six on from F1 is F7. Character and modifier are zero, so the virtual key alone identifies the
// binding.
constexpr UKeyCode kPresetF7(0, UKeyCode::kF1 + 6, 0);

// googletest builds a new fixture for each test, so bindings and preset files from one test do not
// reach the next. The tests change keys directly on the manager and use the editor only as the way
// to its presets.
class KeyPresetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The names are set through a static call and become part of the preset path, so they must
        // be in place before the first editor is made. presetFile() spells out the same names and
        // has to change with them.
        FNPath::setApplicationFolderNames(u"Tolvane", u"Key Presets Test");
        // Neither command has a key yet. Two are needed so that F7 can be moved from one to the
        // other before a preset is recalled.
        manager.registerCommand("File", "Save");
        manager.registerCommand("File", "Export");
    }
    void TearDown() override {
        // Changes still to be told hold their values (and the values their preset lists).
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        // Static state would outlast the fixture, so the names are set back to null, after the
        // deferred changes were delivered and not before.
        FNPath::setApplicationFolderNames(nullptr, nullptr);
    }

    // The caller owns the returned editor and ends with release(). The editor works on the
    // fixture's manager by address, so it has to be released inside the test.
    GCommandEditController* newEditor() {
        return new GCommandEditController(&manager, GCommandEditController::kEditorTemplateName);
    }
    // The pointer is borrowed: no reference is added, and a test that needs the value after the
    // editor's release must call addRef() first. The cast is unchecked and relies on kPresetObject
    // naming a UPresetController.
    static UPresetListValue* presetsOf(GCommandEditController& editor) {
        auto* controller = static_cast<UPresetController*>(
            FController::fromInterface(editor.getObject(GCommandEditController::kPresetObject)));
        return controller ? controller->getValue() : nullptr;
    }
    // The flat position of the hook's action (0 Save, 1 Remove, 2 Rename) after the presets.
    static int32 actionPosition(UPresetListValue& value, int32 action) {
        // The separator takes the position straight after the presets, hence the 1. With no
        // presets Save is at 0 + 1 + 0 = 1, with one preset it is at 2, so a position must be
        // worked out again after storing.
        return value.getList()->countPresets(true) + 1 + action;
    }
    // An unbound key gives the empty string, which lets tests compare against "" instead of
    // handling a null command.
    std::string owner(const UKeyCode& key) const {
        GCommand* command = commandForKey(manager, key);
        return command ? utf8(command->getName()) : "";
    }
    // Relative to the temporary folder: "config" is the directory that XDG_CONFIG_HOME is pointed
    // at below.
    static std::string presetFile(const std::string& name) {
        return "config/Tolvane/Key Presets Test_64/Presets/KeyCommands/" + name;
    }

    // The order of these members matters: configHome is initialised from temp, so temp must be
    // declared first, and destruction then runs in reverse, with the manager going first and the
    // folder last.
    TempFolder temp;
    ScopedEnv configHome{"XDG_CONFIG_HOME", temp.nativeOf("config")};
    GCommandManager manager;
};

TEST_F(KeyPresetTest, savePresetAsksForANameAndWritesThePresetFile) {
    GCommandEditController* editor = newEditor();
    UPresetListValue* presets = presetsOf(*editor);
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(presets->getList()->getStorageKind(), FPresetList::kFolder);
    // One before Save is the separator, position 0 while the list is empty. Choosing it must leave
    // the value at -1, no preset selected.
    presets->setValue(actionPosition(*presets, 0) - 1);
    EXPECT_EQ(presets->getValue(), -1) << "the separator does nothing";
    {
        // The scripted answer must be in place before setValue() triggers the save, because the
        // name is asked for during that call.
        ScriptedNames names({u"My Keys"});
        manager.bindKey("File", "Export", kPresetF7);
        // Read while the list is still empty, so it is 1. Once the preset is stored the same
        // action sits at 2.
        const int32 save = actionPosition(*presets, 0);
        presets->setValue(save);
        // Fatal on a mismatch, since the next line indexes the first title.
        ASSERT_EQ(names.titles.size(), 1u);
        EXPECT_EQ(names.titles[0], "Type In Preset Name");
    }
    ASSERT_TRUE(temp.exists(presetFile("My Keys.xml")));
    const std::string document = temp.readFile(presetFile("My Keys.xml"));
    EXPECT_TRUE(passesXmllint(document));
    EXPECT_NE(document.find("<KeyCommandsPreset>"), std::string::npos) << document;
    editor->release();
}

TEST_F(KeyPresetTest, theMenuOffersSavePresetWithDots) {
    GCommandEditController* editor = newEditor();
    UPresetListValue* presets = presetsOf(*editor);
    ASSERT_NE(presets, nullptr);
    // With no presets stored the menu holds just the separator and the three actions, at positions
    // 0 to 3, the layout that actionPosition() counts on. The caller releases the menu.
    UMenu* menu = presets->buildPresetMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> titles;
    for (int32 i = 0; i < menu->countItems(); ++i) titles.push_back(utf8(menu->getItem(i)->getTitle()));
    EXPECT_EQ(titles, (std::vector<std::string>{"~-~", "Save Preset...", "Remove Preset", "Rename Preset"}));
    menu->release();
    editor->release();
}

TEST_F(KeyPresetTest, aPresetIsListedByTheNextEditorAndRecalled) {
    {
        GCommandEditController* editor = newEditor();
        manager.bindKey("File", "Export", kPresetF7);
        ScriptedNames names({u"My Keys"});
        UPresetListValue* presets = presetsOf(*editor);
        // The name comes from the script above. The binding was made before this call, so the
        // preset records F7 on Export.
        ASSERT_TRUE(presets->storePreset(nullptr));
        // The first editor goes before the next is made, so the name found later must have been
        // listed from the folder.
        editor->release();
    }
    ASSERT_TRUE(temp.exists(presetFile("My Keys.xml")));
    // F7 is moved to Save so that the recall has something to undo. Were it still on Export, the
    // check on its owner would pass without any recall.
    manager.unbindKey(kPresetF7);
    manager.bindKey("File", "Save", kPresetF7);
    GCommandEditController* next = newEditor();
    UPresetListValue* presets = presetsOf(*next);
    ASSERT_EQ(presets->getList()->countPresets(true), 1);
    EXPECT_EQ(text8(presets->getList()->getPresetName(0)), "My Keys");
    // Presets come first in the flat list, so 0 is the only stored preset, and setting the value
    // recalls it.
    presets->setValue(0);
    EXPECT_EQ(owner(kPresetF7), "Export") << "recalled";
    EXPECT_TRUE(next->isModified()) << "a full refresh followed";
    next->release();
}

TEST_F(KeyPresetTest, storingUnderAnExistingNameAsksBeforeOverwriting) {
    GCommandEditController* editor = newEditor();
    UPresetListValue* presets = presetsOf(*editor);
    {
        ScriptedNames names({u"My Keys"});
        // Stored while F7 is unbound. The binding made afterwards ensures that a second store
        // writes different text, which is how the loop tells an overwritten file from an untouched
        // one.
        ASSERT_TRUE(presets->storePreset(nullptr));
    }
    const std::string first = temp.readFile(presetFile("My Keys.xml"));
    manager.bindKey("File", "Export", kPresetF7);
    struct Case {
        int32 answer;
        bool stored;
    };
    // Answers count the buttons from 1, so 2 is "Cancel" and 1 is "Overwrite". Cancel has to run
    // first: after an overwrite the file would differ from the first text for good, and the
    // cancelled case would fail.
    for (const Case c : {Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(c.answer);
        ScriptedNames names({u"My Keys"});
        ScriptedAlerts alerts({c.answer});
        EXPECT_EQ(presets->storePreset(nullptr), c.stored);
        ASSERT_EQ(alerts.getQuestions().size(), 1u);
        EXPECT_EQ(alerts.getQuestions()[0].text,
                  "There already is a preset named\n\"My Keys\"!\nDo you want to overwrite it?");
        EXPECT_EQ(alerts.getQuestions()[0].buttons, (std::vector<std::string>{"Overwrite", "Cancel"}));
        EXPECT_EQ(temp.readFile(presetFile("My Keys.xml")) != first, c.stored);
    }
    // Overwriting replaces the entry; two stores under one name still leave one preset.
    EXPECT_EQ(presets->getList()->countPresets(true), 1);
    editor->release();
}

TEST_F(KeyPresetTest, renamingOntoAnotherPresetsNameIsRefusedAsReadOnly) {
    GCommandEditController* editor = newEditor();
    UPresetListValue* presets = presetsOf(*editor);
    {
        // The names are handed out in order, A to the first store and B to the second.
        ScriptedNames names({u"A", u"B"});
        ASSERT_TRUE(presets->storePreset(nullptr));
        // Clears the selection, so that B is stored with no preset chosen.
        presets->setValue(-1);
        ASSERT_TRUE(presets->storePreset(nullptr));
    }
    // Position 0 has to be A, since only then is B the name of another preset.
    presets->setValue(0);
    ScriptedAlerts alerts({1});
    EXPECT_FALSE(presets->renameCurrentPreset(u"B"));
    ASSERT_EQ(alerts.getQuestions().size(), 1u);
    EXPECT_EQ(alerts.getQuestions()[0].text,
              "There already is a preset named\n\"B\"!\nIt is read only. You cannot overwrite it!");
    EXPECT_TRUE(temp.exists(presetFile("A.xml")));
    EXPECT_TRUE(temp.exists(presetFile("B.xml")));
    editor->release();
}

// A preset holds what a stored set holds; only an attribute tree is applied.
TEST_F(KeyPresetTest, onlyAnAttributeTreeIsApplied) {
    GCommandEditController* editor = newEditor();
    manager.bindKey("File", "Export", kPresetF7);
    // The caller owns the returned data and releases it at the end of the test.
    CmObject* data = editor->getPresetData(nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->isTypeOf("FAttributes"));
    manager.unbindKey(kPresetF7);
    auto* text = new CmString(u"Categories");
    // The wrong type is tried first, while F7 is unbound and the editor unmodified, so that any
    // effect of the refused call would show in the two checks after it.
    EXPECT_FALSE(editor->setPresetData(nullptr, text));
    EXPECT_EQ(owner(kPresetF7), "");
    EXPECT_FALSE(editor->isModified());
    EXPECT_TRUE(editor->setPresetData(nullptr, data));
    EXPECT_EQ(owner(kPresetF7), "Export");
    text->release();
    data->release();
    editor->release();
}

// Views may hold the preset value after the editor went: it then asks the editor nothing.
TEST_F(KeyPresetTest, aValueThatOutlivesTheEditorStoresNothing) {
    GCommandEditController* editor = newEditor();
    UPresetListValue* presets = presetsOf(*editor);
    // This reference keeps the value alive through the editor's release and is given back on the
    // last line.
    presets->addRef();
    editor->release();
    // A name is ready, so the store cannot fail merely because the prompt went unanswered.
    ScriptedNames names({u"Late"});
    EXPECT_FALSE(presets->storePreset(nullptr));
    EXPECT_FALSE(temp.exists(presetFile("Late.xml")));
    presets->release();
}

} // namespace
