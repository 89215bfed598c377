// The alternative key sets: what a store writes (the whole assignment, or with the storage filter
// only the marked commands), the set file names a typed name gives, listing, loading and deleting
// through the editor, "Toggle Alternate Key Commands" stepping through the sets, the copy of the
// program's sets on a first start, and sets that do not read.
#include "sequencer/ui/standard/galternatekeysets.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/standard/gcommandeditcontroller.h"
#include "sequencer/ui/standard/gcommandinformer.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "tests/support/outsidetool.h"
#include "tests/support/privatetmpfs.h"
#include "tests/support/scopedenv.h"
#include "tests/support/scriptedalerts.h"
#include "tests/support/scriptednames.h"
#include "tests/support/standardfolders.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/commandkeys.h"
#include "tests/support/ui/headlessmainloop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The three arguments are a character, a virtual key and the modifiers. A letter key fills the
// first and leaves the second 0; a function key does the opposite, so F5 is kF1 + 4 with no
// character. The rows of kSetTable give their keys in the same order, which is why kSetCtrlS finds
// Save and kSetF5 finds Record in a freshly registered manager.
constexpr UKeyCode kSetCtrlS('S', 0, UKeyCode::kControl);
constexpr UKeyCode kSetCtrlE('E', 0, UKeyCode::kControl);
constexpr UKeyCode kSetCtrlZ('Z', 0, UKeyCode::kControl);
constexpr UKeyCode kSetF5(0, UKeyCode::kF1 + 4, 0);
constexpr UKeyCode kSetF6(0, UKeyCode::kF1 + 5, 0);

// Export and Stop have no key on purpose of the checks below: a key found on one of them can only
// come from a binding or a loaded set. The row order matters too, since the stored layouts are
// compared as File, Edit, Transport. The count 5 is passed by hand wherever this table is
// registered, so a new row needs those calls changed as well.
const GCommandRow kSetTable[] = {
    {"File", "Save", 'S', 0, UKeyCode::kControl, nullptr, nullptr},
    {"File", "Export", 0, 0, 0, nullptr, nullptr},
    {"Edit", "Undo", 'Z', 0, UKeyCode::kControl, nullptr, nullptr},
    {"Transport", "Record", 0, UKeyCode::kF1 + 4, 0, nullptr, nullptr},
    {"Transport", "Stop", 0, 0, 0, nullptr, nullptr},
};

// The user settings folder at <temp>/config/Tolvane/Key Sets Test_64, the program folder at
// <temp>/program; the cycling index starts at 0.
class KeySetTest : public ::testing::Test {
protected:
    // The members are already built here, so XDG_CONFIG_HOME points into the temporary folder
    // before a test asks for a path. The application names must be set before the first path is
    // asked for, because they form part of the settings folder.
    void SetUp() override {
        temp.makeFolder("program");
        FNPath::setApplicationFolderNames(u"Tolvane", u"Key Sets Test");
        GAlternateKeySets::setCyclingIndex(0);
        manager.registerCommands(kSetTable, 5);
    }
    // The cycling index and the folder names are static state that outlives the fixture. Without
    // the reset, a later test in the same process would start at this test's index and look in its
    // folders.
    void TearDown() override {
        GAlternateKeySets::setCyclingIndex(0);
        FNPath::setApplicationFolderNames(nullptr, nullptr);
    }
    // The result is relative to the temporary folder, as its helpers expect. An empty name gives
    // the set folder itself, with a trailing slash.
    static std::string setFile(const std::string& name) {
        return std::string(kUser) + "/Alt_Keycommands/" + name;
    }
    // A set of the whole assignment of a manager whose only key binding is key on the command.
    void writeSet(const char16* name, const char8* category, const char8* command, const UKeyCode& key) {
        // A manager of its own keeps the fixture's bindings out of the set and leaves them
        // unchanged. clearKeys() drops the keys of the table, so that the stored assignment has
        // just the one binding. The ASSERTs leave only this helper: after a failure here the
        // calling test still runs on.
        GCommandManager source;
        source.registerCommands(kSetTable, 5);
        source.clearKeys();
        source.bindKey(category, command, key);
        FAttributes tree;
        ASSERT_TRUE(source.storeAttributes(tree));
        FNPath file;
        ASSERT_TRUE(GAlternateKeySets::pathFor(String(name), file));
        ASSERT_TRUE(GAlternateKeySets::write(file, tree));
    }
    // Gives "Category/Name", for example "File/Save" for Ctrl+S after registration, and an empty
    // string when no command has the key, so one string comparison covers both outcomes.
    std::string owner(const UKeyCode& key) const {
        GCommand* command = commandForKey(manager, key);
        return command ? utf8(command->getCategory()) + "/" + utf8(command->getName()) : "";
    }

    // Must agree with the names passed in SetUp(): the folder is built from them, with "_64" after
    // the second.
    static constexpr const char* kUser = "config/Tolvane/Key Sets Test_64";
    // Has to stay the first of the objects here, since configHome and folders call nativeOf() on
    // it in their initializers. Members are destroyed in reverse order, so it also outlives both.
    TempFolder temp;
    ScopedEnv configHome{"XDG_CONFIG_HOME", temp.nativeOf("config")};
    StandardFoldersAt folders{temp.nativeOf("program")};
    GCommandManager manager;
};

// Keeps the order of the names, so a comparison with its result also checks the order in which the
// sets are listed.
std::vector<std::string> setNamesOf(const std::vector<String>& names) {
    std::vector<std::string> out;
    for (const String& name : names) out.push_back(utf8(name));
    return out;
}

TEST_F(KeySetTest, aTypedNameBecomesOneFileInsideTheSetFolder) {
    struct Case {
        const char16* typed;
        const char* file; // null: refused
    };
    // Slash, backslash and control character are each replaced by one underscore, so "..\..\x"
    // becomes ".._.._x.xml" and can't climb out of the folder. An ending .xml is kept and not
    // doubled. A lone "/" is accepted because it turns into "_", while an empty name, "." and ".."
    // are refused.
    const Case cases[] = {
        {u"Live", "Live.xml"},
        {u"Live.xml", "Live.xml"},
        {u"a/b", "a_b.xml"},
        {u"..\\..\\x", ".._.._x.xml"},
        {u"tab\there", "tab_here.xml"},
        {u"/", "_.xml"},
        {u"", nullptr},
        {u".", nullptr},
        {u"..", nullptr},
    };
    FNPath folder;
    // These checks come before the loop because they describe the state after getFolder() alone:
    // asking for the path makes the settings folder, but the set folder inside it doesn't exist
    // yet.
    ASSERT_TRUE(GAlternateKeySets::getFolder(folder));
    EXPECT_TRUE(temp.exists(kUser)) << "the settings folder is made";
    EXPECT_FALSE(temp.exists(std::string(kUser) + "/Alt_Keycommands")) << "the set folder is not";
    for (const Case& c : cases) {
        SCOPED_TRACE(text8(c.typed));
        FNPath file;
        const bool taken = GAlternateKeySets::pathFor(String(c.typed), file);
        // A mismatch ends the test at once, as the lines after it use the path, which has a
        // meaning only for an accepted name.
        ASSERT_EQ(taken, c.file != nullptr);
        if (!c.file) continue;
        EXPECT_EQ(utf8(file.getName()), c.file);
        EXPECT_TRUE(file.isInside(folder));
    }
}

// The editor's tree with the storage filter on and the entries of the named commands (or
// categories, "Category/") marked.
struct MarkedEditor {
    // The views are created along with the controller because the tests work through them: mark()
    // walks the tree that getCommandTree() gives, and the list of sets is read and selected
    // through altSets.
    explicit MarkedEditor(GCommandManager& manager)
        : editor(new GCommandEditController(&manager, GCommandEditController::kEditorTemplateName)) {
        tree = editor->createView(GCommandEditController::kCommandTreeView, nullptr);
        altSets = editor->createView(GCommandEditController::kAltSetListView, nullptr);
    }
    // This struct owns one reference to each view and one to the controller. The views go first,
    // while the controller that made them still exists.
    ~MarkedEditor() {
        tree->release();
        altSets->release();
        editor->release();
    }
    // Only sets marks and never clears one, so a second call adds to the first. A name without a
    // matching entry is ignored silently; a misspelt one shows up later as a command absent from
    // the stored layout.
    void mark(const std::vector<std::string>& names) {
        GTree* model = editor->getCommandTree()->getTree();
        model->fetchAll();
        GTreeIterator it(model, GTreeIterator::kAll | GTreeIterator::kRecursive);
        while (!it.done()) {
            GTreeEntry* entry = it.next();
            CmObject* object = entry ? entry->getObject() : nullptr;
            if (!object) continue;
            std::string name;
            // The type is asked before each cast because the tree mixes both kinds of object. A
            // category gets a trailing slash, so "Edit/" can't be confused with a command such as
            // "Edit/Undo". An object of another type leaves the name empty, which matches none of
            // the names used here.
            if (object->isTypeOf("GCommand")) {
                auto* command = static_cast<GCommand*>(object);
                name = utf8(command->getCategory()) + "/" + utf8(command->getName());
            } else if (object->isTypeOf("GCommandCategory")) {
                name = utf8(static_cast<GCommandCategory*>(object)->getName()) + "/";
            }
            for (const std::string& wanted : names)
                if (wanted == name) entry->setFlag(GTreeEntry::kMark, true);
        }
    }

    GCommandEditController* editor;
    UView* tree = nullptr;
    UView* altSets = nullptr;
};

// "Category: command command ..." per category element, in order.
std::vector<std::string> storedLayout(FAttributes& tree) {
    std::vector<std::string> layout;
    // The count is taken first and the list rewound, so the reading starts at the first element
    // even if the tree was read before. A tree without categories has a count of 0 and gives an
    // empty layout.
    const int32 count = tree.getListCount(GCommandManager::kCategoriesMember);
    tree.rewindList(GCommandManager::kCategoriesMember);
    for (int32 i = 0; i < count; ++i) {
        // Each element fetched here comes with a reference that the loop gives back, for the
        // category as well as for its commands. A null before the count is reached ends the loop,
        // and the shorter layout then fails the comparison.
        FAttributes* category = tree.getNextFromSubList(GCommandManager::kCategoriesMember);
        if (!category) break;
        String name;
        category->getString(GCommandManager::kNameMember, name);
        std::string line = utf8(name) + ":";
        const int32 commands = category->getListCount(GCommandManager::kCommandsMember);
        category->rewindList(GCommandManager::kCommandsMember);
        for (int32 c = 0; c < commands; ++c) {
            FAttributes* command = category->getNextFromSubList(GCommandManager::kCommandsMember);
            if (!command) break;
            String commandName;
            command->getString(GCommandManager::kNameMember, commandName);
            line += " " + utf8(commandName);
            command->release();
        }
        category->release();
        layout.push_back(line);
    }
    return layout;
}

TEST_F(KeySetTest, theStorageFilterChoosesWhatAStoreWrites) {
    struct Case {
        const char* what;
        bool filter;
        std::vector<std::string> marked;
        bool stored;
        std::vector<std::string> layout;
    };
    // The third case marks Stop before Save but expects File before Transport: the order comes
    // from the tree, not from the marking. The last one shows that a mark on a category doesn't
    // reach down to its commands, so "Edit/" stores nothing, just as no mark at all does.
    const Case cases[] = {
        {"filter off: everything",
         false,
         {},
         true,
         {"File: Save Export", "Edit: Undo", "Transport: Record Stop"}},
        {"two of one category", true, {"File/Save", "File/Export"}, true, {"File: Save Export"}},
        {"two categories in tree order",
         true,
         {"Transport/Stop", "File/Save"},
         true,
         {"File: Save", "Transport: Stop"}},
        {"nothing marked", true, {}, false, {}},
        {"only a category marked", true, {"Edit/"}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new editor for each case, so that marks and filter of the case before don't carry
        // over.
        MarkedEditor marked(manager);
        marked.editor->setStorageFilter(c.filter);
        marked.mark(c.marked);
        FAttributes tree;
        EXPECT_EQ(marked.editor->storeKeyCommands(tree), c.stored);
        EXPECT_EQ(storedLayout(tree), c.layout);
        // A refused store must leave the tree empty as well, not merely return false.
        if (!c.stored) {
            EXPECT_EQ(tree.countAttributes(), 0);
        }
    }
}

TEST_F(KeySetTest, aFilteredSetChangesOnlyItsCommandsWhenLoaded) {
    {
        // Save has Ctrl+S from the table and Export gets Ctrl+E, so the file holds these two
        // commands and nothing about Undo, Record or Stop. The block ends the editor and the
        // scripted names before the set is loaded elsewhere.
        MarkedEditor marked(manager);
        marked.editor->setStorageFilter(true);
        manager.bindKey("File", "Export", kSetCtrlE);
        marked.mark({"File/Save", "File/Export"});
        ScriptedNames names({u"Files"});
        marked.editor->storeAlternateSet();
    }
    ASSERT_TRUE(temp.exists(setFile("Files.xml")));
    // Another assignment: Ctrl+E on Stop, Export without keys, Undo on Ctrl+S.
    GCommandManager other;
    // Both keys of the set are in use by commands outside it, so loading has to take them away:
    // Ctrl+E moves from Stop to Export and Ctrl+S from Undo to Save.
    other.registerCommands(kSetTable, 5);
    other.clearKeys();
    other.bindKey("Transport", "Stop", kSetCtrlE);
    other.bindKey("Edit", "Undo", kSetCtrlS);
    other.bindKey("Transport", "Record", kSetF6);
    FNPath file;
    ASSERT_TRUE(GAlternateKeySets::pathFor(String(u"Files"), file));
    ASSERT_TRUE(GAlternateKeySets::apply(other, file));
    struct Case {
        UKeyCode key;
        const char* owner;
    };
    // Record isn't in the set and keeps its F6. F5 belongs to no command: clearKeys() removed it
    // from Record, and loading a filtered set doesn't bring the table's keys back for commands it
    // leaves out.
    const Case cases[] = {
        {kSetCtrlS, "File/Save"}, {kSetCtrlE, "File/Export"}, {kSetF6, "Transport/Record"}, {kSetF5, ""}};
    for (const Case& c : cases) {
        GCommand* command = commandForKey(other, c.key);
        EXPECT_EQ(command ? utf8(command->getCategory()) + "/" + utf8(command->getName()) : "", c.owner);
    }
}

TEST_F(KeySetTest, storingNamesTheSetAndReplacesOneOfTheSameName) {
    MarkedEditor marked(manager);
    auto* list = static_cast<UStringList*>(marked.altSets);
    {
        // One answer for each of the three stores below, used in order; the repeated "Live" is
        // what makes the second store a replacement.
        ScriptedNames names({u"Live", u"Live", u"Studio"});
        marked.editor->storeAlternateSet();
        ASSERT_TRUE(temp.exists(setFile("Live.xml")));
        const std::string first = temp.readFile(setFile("Live.xml"));
        EXPECT_TRUE(passesXmllint(first));
        EXPECT_NE(first.find("<KeyCommands"), std::string::npos) << first;
        // The new binding makes the second "Live" differ from the first. Without it both stores
        // would write the same assignment and the comparison below couldn't show a replacement.
        manager.bindKey("File", "Export", kSetCtrlE);
        marked.editor->storeAlternateSet();
        EXPECT_NE(temp.readFile(setFile("Live.xml")), first) << "replaced";
        marked.editor->storeAlternateSet();
        // Three stores ask for three names, so replacing an existing set doesn't ask for another
        // one. The name field starts empty.
        ASSERT_EQ(names.titles.size(), 3u);
        EXPECT_EQ(names.titles[0], "Name");
        EXPECT_EQ(names.initials[0], "");
    }
    // Three stores under two names leave two entries. The test never calls refreshAlternateSets(),
    // so the store itself has to bring the list up to date.
    ASSERT_EQ(list->getStrings().count(), 2);
    EXPECT_EQ(utf8(list->getString(0)), "Live");
    EXPECT_EQ(utf8(list->getString(1)), "Studio");
    EXPECT_EQ(setNamesOf(GAlternateKeySets::listNames()), (std::vector<std::string>{"Live", "Studio"}));
}

TEST_F(KeySetTest, aRefusedOrCancelledNameStoresNothing) {
    MarkedEditor marked(manager);
    // The null stands for a cancelled dialog; the other three are names that pathFor() refuses.
    ScriptedNames names({u"", u".", u"..", nullptr});
    for (int32 i = 0; i < 4; ++i) marked.editor->storeAlternateSet();
    EXPECT_TRUE(GAlternateKeySets::listSets().empty());
    // With an empty name the path is the set folder itself, so this checks that refused names
    // don't even create it.
    EXPECT_FALSE(temp.exists(setFile(""))) << "no set folder either";
}

TEST_F(KeySetTest, aFilteredStoreWithNothingMarkedWritesNoFile) {
    MarkedEditor marked(manager);
    // With the filter on and no mark there is nothing to store, so a valid name alone must not
    // produce a file.
    marked.editor->setStorageFilter(true);
    ScriptedNames names({u"Empty"});
    marked.editor->storeAlternateSet();
    EXPECT_FALSE(temp.exists(setFile("Empty.xml")));
}

TEST_F(KeySetTest, deletingAsksFirstAndLoadingAppliesTheSelectedSet) {
    // Both sets bind the same key to different commands, so the owner of F6 tells which of them
    // was loaded.
    writeSet(u"A", "File", "Export", kSetF6);
    writeSet(u"B", "Transport", "Stop", kSetF6);
    MarkedEditor marked(manager);
    auto* list = static_cast<UStringList*>(marked.altSets);
    marked.editor->refreshAlternateSets();
    ASSERT_EQ(list->getStrings().count(), 2);
    // Index 1 is B, since the sets are listed as A, B.
    list->setSelection(1);
    marked.editor->loadAlternateSet();
    EXPECT_EQ(owner(kSetF6), "Transport/Stop");
    EXPECT_TRUE(marked.editor->isModified()) << "a full refresh followed";
    {
        // The answers are button numbers counted from 1: the first question gets 2, Cancel, and B
        // stays; the second gets 1, Remove, and B goes. The selection has to survive the cancelled
        // attempt for the second call to delete the same set.
        ScriptedAlerts alerts({2, 1});
        marked.editor->deleteAlternateSet();
        EXPECT_TRUE(temp.exists(setFile("B.xml"))) << "cancelled";
        marked.editor->deleteAlternateSet();
        ASSERT_EQ(alerts.getQuestions().size(), 2u);
        EXPECT_EQ(alerts.getQuestions()[0].text, "Do you want to remove this key command set?");
        EXPECT_EQ(alerts.getQuestions()[0].buttons, (std::vector<std::string>{"Remove", "Cancel"}));
    }
    EXPECT_FALSE(temp.exists(setFile("B.xml")));
    EXPECT_TRUE(temp.exists(setFile("A.xml")));
    ASSERT_EQ(list->getStrings().count(), 1);
    // Clears the selection while A is still listed, so the missing question is due to the
    // selection and not to an empty list.
    list->setSelection(-1);
    ScriptedAlerts none;
    marked.editor->deleteAlternateSet();
    EXPECT_TRUE(none.getQuestions().empty()) << "nothing selected, nothing asked";
}

// The editor's buttons act on the sets, and opening the editor lists them.
TEST_F(KeySetTest, theButtonsAndOpeningTheEditorActOnTheSets) {
    writeSet(u"A", "File", "Export", kSetF6);
    MarkedEditor marked(manager);
    auto* list = static_cast<UStringList*>(marked.altSets);
    // The list is filled by this message alone; unlike the deletion test, this one doesn't call
    // refreshAlternateSets().
    FMessage opening(WindowMessage::kBeforeOpen);
    marked.editor->handleMessage(&opening);
    ASSERT_EQ(list->getStrings().count(), 1);
    EXPECT_EQ(utf8(list->getString(0)), "A");
    // Acts like a button pressed and let go: the value goes to 1 and back to 0, so the next push
    // of the same button is a change again. The ASSERT leaves only the lambda, not the test.
    auto push = [&](const char8* name) {
        UValue* value = marked.editor->getValue(name);
        ASSERT_NE(value, nullptr) << name;
        value->setValueWith(1, true);
        value->setValueWith(0, true);
    };
    {
        ScriptedNames names({u"B"});
        push(GCommandEditController::kStoreAlternateSetName);
    }
    EXPECT_TRUE(temp.exists(setFile("B.xml")));
    ASSERT_EQ(list->getStrings().count(), 2);
    // A is at index 0 again after the store added B. The same selection then serves the deletion,
    // which must remove A.
    list->setSelection(0);
    push(GCommandEditController::kLoadAlternateSetName);
    EXPECT_EQ(owner(kSetF6), "File/Export");
    ScriptedAlerts alerts({1});
    push(GCommandEditController::kDeleteAlternateSetName);
    EXPECT_FALSE(temp.exists(setFile("A.xml")));
    EXPECT_EQ(alerts.getQuestions().size(), 1u);
}

TEST_F(KeySetTest, theToggleStepsThroughTheSetsAndSaysWhichIsLoaded) {
    // Each set puts F6 on another command, so the owner of the key names the set just loaded. Four
    // toggles over three sets give A, B, C and A again, which covers the step from the last set
    // back to the first.
    writeSet(u"A", "File", "Save", kSetF6);
    writeSet(u"B", "File", "Export", kSetF6);
    writeSet(u"C", "Transport", "Stop", kSetF6);
    HeadlessMainLoop loop;
    const char* owners[] = {"File/Save", "File/Export", "Transport/Stop", "File/Save"};
    for (const char* expected : owners) {
        EXPECT_TRUE(GAlternateKeySets::loadNext(manager));
        EXPECT_EQ(owner(kSetF6), expected);
    }
    // One popup per successful load, so the texts have the same indexes as the owners: 0 and 3 are
    // both for A, the second time after the wrap.
    ASSERT_EQ(loop.popupTexts.size(), 4u);
    EXPECT_EQ(text8(loop.popupTexts[0].c_str()), "'A' Key Commands Loaded");
    EXPECT_EQ(text8(loop.popupTexts[2].c_str()), "'C' Key Commands Loaded");
    EXPECT_EQ(text8(loop.popupTexts[3].c_str()), "'A' Key Commands Loaded");
    EXPECT_EQ(loop.lastPopupMs, 1400);
}

TEST_F(KeySetTest, anIndexPastTheLastSetStartsAgainAtTheFirst) {
    writeSet(u"A", "File", "Save", kSetF6);
    writeSet(u"B", "File", "Export", kSetF6);
    // Such an index can remain when sets are deleted. With two sets, 5 is past the end, so the
    // toggle loads the set at 0 and leaves the index at 1, ready for B.
    GAlternateKeySets::setCyclingIndex(5);
    EXPECT_TRUE(GAlternateKeySets::loadNext(manager));
    EXPECT_EQ(owner(kSetF6), "File/Save");
    EXPECT_EQ(GAlternateKeySets::getCyclingIndex(), 1);
}

// A set that does not read is no success, and the next toggle goes on to the next set instead of
// trying the same file again.
TEST_F(KeySetTest, aSetThatDoesNotReadIsRefusedAndPassed) {
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"not XML", "not a set"},
        {"another document", "<?xml version=\"1.0\" encoding=\"utf-8\"?><Presets></Presets>"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The toggles of the case before moved the index on; A must be the next set again for the
        // unreadable file to be tried.
        GAlternateKeySets::setCyclingIndex(0);
        FNPath folder;
        ASSERT_TRUE(GAlternateKeySets::getFolder(folder));
        // The folder is made by hand because the bad file is written directly, before writeSet()
        // stores the first real set.
        temp.makeFolder(std::string(kUser) + "/Alt_Keycommands");
        temp.writeFile(setFile("A.xml"), c.content);
        writeSet(u"B", "Transport", "Stop", kSetF6);
        // The case before ended with B loaded, which took F5 from Record. Restoring the table's
        // keys makes F5 on Record a valid sign that the failed load changed nothing.
        manager.resetKeys();
        HeadlessMainLoop loop;
        EXPECT_FALSE(GAlternateKeySets::loadNext(manager));
        EXPECT_EQ(owner(kSetF5), "Transport/Record") << "nothing changed";
        EXPECT_TRUE(loop.popupTexts.empty());
        // The index moves from 0 to 1 although the load failed. If it stayed at 0, each further
        // toggle would meet the same bad file and B could never be reached.
        EXPECT_EQ(GAlternateKeySets::getCyclingIndex(), 1);
        EXPECT_TRUE(GAlternateKeySets::loadNext(manager));
        EXPECT_EQ(owner(kSetF6), "Transport/Stop");
    }
}

// The command manager answers the toggle with the editor's loader: -1 without sets.
TEST_F(KeySetTest, theToggleActionIsRefusedWithoutSets) {
    // No set is written in this test and the temporary folder is its own, so there is nothing to
    // step to. The two calls differ only in the flag, and the refusal shows in the one with true.
    GAction action("Transport", GCommandManager::kToggleAlternateKeyCommandsName);
    EXPECT_EQ(GAction::send(&action, true), -1);
    EXPECT_EQ(GAction::send(&action, false), 1);
}

TEST_F(KeySetTest, setsLargerThanTheirBoundAreNotRead) {
    writeSet(u"Big", "Transport", "Stop", kSetF6);
    std::string content = temp.readFile(setFile("Big.xml"));
    // Spaces after the root element keep the XML well formed, so only the size can be the reason
    // for the refusal. The set's own bytes come on top of kMaxFileBytes, which puts the file over
    // the bound.
    content.append(size_t(GAlternateKeySets::kMaxFileBytes), ' ');
    temp.writeFile(setFile("Big.xml"), content);
    FAttributes tree;
    FNPath file;
    ASSERT_TRUE(GAlternateKeySets::pathFor(String(u"Big"), file));
    EXPECT_FALSE(GAlternateKeySets::read(file, tree));
    EXPECT_FALSE(GAlternateKeySets::loadNext(manager));
    EXPECT_EQ(owner(kSetF5), "Transport/Record");
}

TEST_F(KeySetTest, theProgramsSetsAreCopiedOnceWhenTheUserHasNone) {
    EXPECT_EQ(countProcedures(true, GAlternateKeySets::kMigrationProcedure, 50), 1);
    struct Case {
        const char* what;
        bool shipped;
        bool userFolder;
        std::vector<std::string> listed;
    };
    // What counts is whether the user's folder exists, not whether it holds sets: an empty one is
    // left empty. With nothing to copy, migrate() still reports success.
    const Case cases[] = {
        {"first start", true, false, {"Factory"}},
        {"the user's folder exists, empty", true, true, {}},
        {"nothing shipped", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a place of its own, because a folder copied in the first would otherwise
        // count as the user's in the next.
        TempFolder place;
        place.makeFolder("program");
        StandardFoldersAt here(place.nativeOf("program"), place.nativeOf("user"));
        place.makeFolder("user");
        if (c.shipped) {
            place.makeFolder("program/Alt_Keycommands");
            place.writeFile("program/Alt_Keycommands/Factory.xml", "<KeyCommands/>");
        }
        if (c.userFolder) place.makeFolder("user/Alt_Keycommands");
        EXPECT_TRUE(GAlternateKeySets::migrate());
        EXPECT_EQ(setNamesOf(GAlternateKeySets::listNames()), c.listed);
    }
}

// A store that cannot be written whole leaves the set it would replace as it was.
TEST_F(KeySetTest, aStoreOnAFullDiskLeavesTheOldSetWhole) {
    // When the helper returns true this run of the body is finished. The call has to come first,
    // since the lines after it mount a file system.
    if (runInPrivateMountNamespace()) return;
    temp.makeFolder("user");
    // The folder made just before serves as the mount point. Its 64 KiB are the whole space for
    // the old set, the filler and the attempted store.
    PrivateTmpfs disk(temp.nativeOf("user"), 64 * 1024);
    ASSERT_TRUE(disk.isMounted()) << disk.error();
    StandardFoldersAt here(temp.nativeOf("program"), temp.nativeOf("user"));
    writeSet(u"Live", "Transport", "Stop", kSetF6);
    const std::string old = temp.readFile("user/Alt_Keycommands/Live.xml");
    ASSERT_FALSE(old.empty());
    // Fill the disk, then store a set several pages long under the same name.
    {
        // The loop offers 64 blocks of 4096 bytes, 256 KiB, four times what the disk holds, so it
        // stops at a failed write and not at its count. The block closes the stream, which flushes
        // what is left, before the store is tried.
        std::ofstream filler(temp.nativeOf("user/filler"), std::ios::binary);
        const std::string block(4096, 'x');
        for (int32 i = 0; i < 64 && filler; ++i) filler.write(block.data(), std::streamsize(block.size()));
    }
    GCommandManager big;
    for (int32 i = 0; i < 200; ++i) {
        const std::string name = "Command " + std::to_string(i);
        big.registerCommand("Many", name.c_str());
        // Letters repeat every 26 commands and modifiers every 8, so a pair comes back after 104:
        // command 104 asks for the same key as command 0. The test needs only a large tree, not
        // unique keys.
        big.bindKey("Many", name.c_str(), UKeyCode(char16(u'A' + i % 26), 0, uint8(i % 8)));
    }
    FAttributes tree;
    ASSERT_TRUE(big.storeAttributes(tree));
    FNPath file;
    ASSERT_TRUE(GAlternateKeySets::pathFor(String(u"Live"), file));
    // Both results matter: the failure has to be reported, and the file must still equal the copy
    // read before the disk was filled, so a truncated or half-written set would show.
    EXPECT_FALSE(GAlternateKeySets::write(file, tree));
    EXPECT_EQ(temp.readFile("user/Alt_Keycommands/Live.xml"), old);
}

} // namespace
