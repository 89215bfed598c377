// The preset list value: flat indexes over a list tree, the range with hook positions, texts,
// applying and its type tests, storing, removing and renaming with their questions, and the
// preset menus.
#include "sequencer/ui/presets/upresetlistvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/presets/ffilepresetlist.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/core/idialogs.h"
#include "tests/support/changerecorder.h"
#include "tests/support/scriptedalerts.h"
#include "tests/support/scriptednames.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A list from a pattern of names: "+name" a user preset, "-name" a read-only one, "[" opens a
// sub-list named by the next entry and "]" closes it. Each preset holds a string of its name.
FPresetList* treeOf(std::initializer_list<const char16*> entries) {
    // The returned list carries the reference it was created with, so the caller must release it;
    // ListRef does that in these tests. The vector serves as a stack: its last entry is the list
    // now being filled, its first stays the top list.
    auto* top = new FPresetList(u"Top");
    std::vector<FPresetList*> open{top};
    bool nextIsListName = false;
    for (const char16* entry : entries) {
        std::u16string text(entry);
        if (nextIsListName) {
            // The first entry after "[" is taken whole as a name, without a "+" or "-" mark. {"[",
            // "S", "+C", "]"} therefore gives a sub-list S that holds a user preset C.
            open.push_back(open.back()->addSubList(text.c_str()));
            nextIsListName = false;
        } else if (text == u"[") {
            nextIsListName = true;
        } else if (text == u"]") {
            // Brackets must balance: one "]" too many would pop the top list, and the next back()
            // on an empty vector is undefined.
            open.pop_back();
        } else {
            // A lone "+" gives an empty name, which is how an unnamed preset is written. An empty
            // entry is not allowed, since substr(1) throws on it.
            const std::u16string name = text.substr(1);
            // The new string is not released here; its creation reference is left to the list. A
            // "+" passes true, which makes a user preset, and any other mark a read-only one.
            open.back()->addPreset(new CmString(name.c_str()), name.c_str(), text[0] == u'+', -1);
        }
    }
    return top;
}

// Holds a list for a test; it goes after the values declared later, which do not hold pool
// lists themselves.
class ListRef {
public:
    // Takes over the creation reference without adding one, so a list held here must not be
    // released by the test as well. Copying is deleted because two holders would release the same
    // reference twice.
    explicit ListRef(FPresetList* list) : list(list) {}
    ~ListRef() { list->release(); }
    ListRef(const ListRef&) = delete;
    ListRef& operator=(const ListRef&) = delete;
    operator FPresetList*() const { return list; }
    FPresetList* operator->() const { return list; }

private:
    FPresetList* list;
};

// Takes any position of the value, not just a preset index: -1 for no preset, and the hook
// positions after the last preset.
std::string textAt(UPresetListValue& value, int32 position) {
    String text;
    value.textForValue(position, text);
    return utf8(text);
}

std::string shown(CmObject* object) {
    if (!object || !object->isTypeOf("CmString")) return "<none>";
    return text8(static_cast<CmString*>(object)->getText16());
}

} // namespace

TEST(UPresetListValueTest, FlatIndexesAreBreadthFirstAndTextsNameTheirSubList) {
    // The flat indexes are A 0, B 1, then in S: C 2, X 3 and the unnamed preset 4.
    ListRef list(treeOf({u"+A", u"+B", u"[", u"S", u"+C", u"+X", u"+", u"]"}));
    struct Case {
        int16 mode;
        int32 position;
        const char* text;
    };
    const Case cases[] = {
        {0, -1, "-"},
        {0, 0, "A"},
        {0, 1, "B"},
        {0, 2, "S - C"},
        {UPresetListValue::kNoSubListPrefix, 2, "C"},
        {0, 4, "S - Preset 5"}, // an empty name is numbered by its flat index
        {UPresetListValue::kNoSubListPrefix, 4, "Preset 5"},
    };
    for (const Case& c : cases) {
        UPresetListValue value(nullptr, list, c.mode);
        EXPECT_EQ(textAt(value, c.position), c.text) << c.mode << " " << c.position;
    }
    UPresetListValue value(nullptr, list, 0);
    FPresetList* found = nullptr;
    int32 presetIndex = -1;
    // Flat index 3 less the two presets of the top list leaves index 1 within S, which is X.
    // ASSERT is needed because found is dereferenced next.
    ASSERT_TRUE(value.locate(3, found, presetIndex));
    EXPECT_EQ(utf8(found->getName()), "S");
    EXPECT_EQ(presetIndex, 1);
    // Five presets take indexes 0 to 4, so 5 is the first one past the end, and -2 lies below even
    // the "no preset" value -1.
    EXPECT_FALSE(value.locate(5, found, presetIndex));
    EXPECT_FALSE(value.locate(-2, found, presetIndex));
    // The offset of a list is the flat index of its first preset: S comes after A and B, hence 2.
    EXPECT_EQ(value.getListOffset(list->getSubList(0)), 2);
    EXPECT_EQ(value.getListOffset(list), 0);
    // A list outside the tree has to give -1, since 0 is already the answer for the top list.
    FPresetList stranger(u"Stranger");
    EXPECT_EQ(value.getListOffset(&stranger), -1);
}

TEST(UPresetListValueTest, HookPositionsFollowThePresetsAndRunTheirActions) {
    ListRef list(treeOf({u"+One", u"+Two", u"+Three"}));
    auto* settings = new CmString(u"Two");
    UPresetListValue value(settings, list, 0);
    EXPECT_EQ(value.getValue(), 1); // the preset equal to the object
    // With true the first action reads "Save Preset..."; the menu test further down passes false
    // and expects "Save Preset".
    auto* hook = new UPresetControllerHook(&value, true);
    value.addPresetHook(static_cast<CmObject*>(hook));
    // The hook's actions run after this release, so the value has to hold a reference of its own.
    hook->release();
    EXPECT_EQ(value.getMin(), -1);
    // Three presets take positions 0 to 2, and the hook's separator and three actions take 3 to 6.
    EXPECT_EQ(value.getMax(), 6);
    const char* texts[] = {"~-~", "Save Preset...", "Remove Preset", "Rename Preset"};
    for (int32 i = 0; i < 4; ++i) EXPECT_EQ(textAt(value, 3 + i), texts[i]);

    // A hook position is never kept as the value: after the separator the selection is back at
    // preset 1.
    value.setValue(3); // the separator does nothing
    EXPECT_EQ(value.getValue(), 1);
    EXPECT_EQ(list->countPresets(false), 3);
    // Position 5 is 3 presets plus hook entry 2. "Two" goes and "Three" moves up to index 1, yet
    // the value becomes -1 rather than silently pointing at the preset that took the place.
    value.setValue(5); // Remove
    EXPECT_EQ(value.getValue(), -1);
    EXPECT_EQ(list->countPresets(false), 2);
    EXPECT_EQ(text8(list->getPresetName(1)), "Three");
    settings->release();
}

TEST(UPresetListValueTest, SelectingAppliesAndSelectingAgainReappliesWithoutAChange) {
    ListRef list(treeOf({u"+Warm", u"+Cold"}));
    auto* settings = new CmString(u"none");
    UPresetListValue value(settings, list, 0);
    // Makes changes reach the recorder during setValue, so that the counts can be checked right
    // after it.
    value.setImmediateNotification(true);
    ChangeRecorder recorder;
    value.addDependent(&recorder);
    value.setValue(1);
    EXPECT_EQ(shown(value.getObject()), "Cold");
    // If the preset's own object were handed out, the edit below would alter the stored preset and
    // choosing it again could not bring "Cold" back.
    EXPECT_NE(value.getObject(), list->getPresetObject(1)); // a copy of the preset's object
    EXPECT_EQ(recorder.count(UValue::kChanged), 1);
    // The user changed the settings; choosing the same preset restores them, without a change.
    static_cast<CmString*>(value.getObject())->setText16(u"edited");
    value.setValue(1);
    EXPECT_EQ(shown(value.getObject()), "Cold");
    EXPECT_EQ(recorder.count(UValue::kChanged), 1);
    // The recorder is declared after the value and is destroyed before it, so it has to be
    // detached while both still exist.
    value.removeDependent(&recorder);
    // Gives up only the test's reference. The value is destroyed after this line and relies on its
    // own hold on its object, not on this one.
    settings->release();
}

TEST(UPresetListValueTest, AValueFollowsAPresetAppliedByAnotherHolderOfTheSameObject) {
    ListRef list(treeOf({u"+Warm", u"+Cold"}));
    auto* settings = new CmString(u"none");
    UPresetListValue editor(settings, list, 0);
    UPresetListValue strip(settings, list, 0);
    // "none" equals neither preset, so both values start without a selection.
    EXPECT_EQ(strip.getValue(), -1);
    editor.setValue(1);
    // Applying swaps the object for a copy, so the second value must take over the new pointer,
    // not just the index. Otherwise it would go on showing an object that the editor no longer
    // uses.
    EXPECT_EQ(strip.getObject(), editor.getObject());
    EXPECT_EQ(strip.getValue(), 1);
    settings->release();
}

TEST(UPresetListValueTest, APresetObjectOfAnotherClassIsInvalid) {
    struct Case {
        const char* what;
        int16 mode;
        CmObject* stored;
        bool applied;
    };
    auto* snapshot = new FAttributes;
    // In snapshot mode the stored object is an attribute set, while the value's object stays a
    // CmString, as the type check below confirms for each case.
    snapshot->setString("s", u"restored");
    Case cases[] = {
        {"the pointed object's class", 0, new CmString(u"same"), true},
        {"another class", 0, new FAttributes, false},
        {"a snapshot", UPresetListValue::kAttributeSnapshots, snapshot, true},
        {"no snapshot", UPresetListValue::kAttributeSnapshots, new CmString(u"not a set"), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedAlerts alerts({1});
        ListRef list(new FPresetList(u"List"));
        // The case's object is handed to a list that lasts for one round, so each entry of the
        // table can be run only once.
        list->addPreset(c.stored, u"Stored", true, -1);
        auto* settings = new CmString(u"mine");
        UPresetListValue value(settings, list, c.mode);
        value.setValue(0);
        // A refused preset leaves the value at -1 instead of the index asked for, so the selection
        // does not name a preset that was not applied.
        EXPECT_EQ(value.getValue(), c.applied ? 0 : -1);
        EXPECT_EQ(value.getObject()->isTypeOf("CmString"), true); // never another class
        if (c.applied) {
            EXPECT_TRUE(alerts.getTexts().empty());
        } else {
            ASSERT_EQ(alerts.getTexts().size(), 1u);
            EXPECT_EQ(alerts.getTexts()[0], "Preset is invalid!");
            // The very same pointer is expected: a refused preset must leave the settings in
            // place, not swap them for an equal copy.
            EXPECT_EQ(value.getObject(), settings);
        }
        settings->release();
    }
}

TEST(UPresetListValueTest, StoringUnderAnExistingNameAsksFirst) {
    struct Case {
        const char* what;
        // Names typed into successive dialogs; a null entry cancels the dialog.
        std::vector<const char16*> names;
        // Answers to successive alerts: 1 goes on, to overwrite or to type another name, and 2
        // gives up.
        std::vector<int32> answers;
        bool stored;
        const char* presets;
        int32 selected;
        std::vector<std::string> questions;
    };
    const std::string overwrite = "There already is a preset named\n\"Mine\"!\nDo you want to overwrite it?";
    const std::string readOnly =
        "There already is a preset named\n\"Factory\"!\nIt is read only. You cannot overwrite it!";
    // The list starts as Mine 0, Factory 1, Other 2. A new name is added at 3 and selected there,
    // overwriting "Mine" keeps index 0, and whatever stores nothing leaves the value at -1.
    const Case cases[] = {
        {"a new name", {u"New"}, {}, true, "Mine,Factory,Other,New", 3, {}},
        {"overwrite a user preset in its place", {u"Mine"}, {1}, true, "Mine,Factory,Other", 0, {overwrite}},
        {"do not overwrite", {u"Mine"}, {2}, false, "Mine,Factory,Other", -1, {overwrite}},
        {"read-only, then another name",
         {u"Factory", u"Fresh"},
         {1},
         true,
         "Mine,Factory,Other,Fresh",
         3,
         {readOnly}},
        {"read-only, then give up", {u"Factory"}, {2}, false, "Mine,Factory,Other", -1, {readOnly}},
        {"cancelled", {nullptr}, {}, false, "Mine,Factory,Other", -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListRef list(treeOf({u"+Mine", u"-Factory", u"+Other"}));
        // The text equals no preset, so the value starts at -1 and the cases that store nothing
        // can expect -1 afterwards.
        auto* settings = new CmString(u"current");
        UPresetListValue value(settings, list, 0);
        ScriptedNames names(c.names);
        ScriptedAlerts alerts(c.answers);
        EXPECT_EQ(value.storePreset(nullptr), c.stored);
        std::string presets;
        for (int32 i = 0; i < list->countPresets(false); ++i)
            presets += (i ? "," : "") + text8(list->getPresetName(i));
        EXPECT_EQ(presets, c.presets);
        EXPECT_EQ(value.getValue(), c.selected);
        EXPECT_EQ(alerts.getTexts(), c.questions);
        if (c.stored) {
            // The value can index the list directly because there are no sub-lists: the flat index
            // and the index within the list are then the same.
            EXPECT_EQ(shown(list->getPresetObject(value.getValue())), "current");
            EXPECT_NE(list->getPresetObject(value.getValue()), settings); // a copy is kept
        }
        // The name dialog opens in each case, even the cancelled one. ASSERT guards the access to
        // the first title.
        ASSERT_FALSE(names.titles.empty());
        EXPECT_EQ(names.titles[0], "Type In Preset Name");
        settings->release();
    }
}

TEST(UPresetListValueTest, TheNameProposedIsTheCurrentUserPresets) {
    ListRef list(treeOf({u"+Mine", u"-Factory"}));
    auto* settings = new CmString(u"Mine");
    UPresetListValue value(settings, list, 0);
    {
        // Cancelling at once stores nothing, so the list is unchanged and only the proposed name
        // and the title are looked at.
        ScriptedNames names({nullptr});
        value.storePreset(u"Store");
        ASSERT_EQ(names.initials.size(), 1u);
        EXPECT_EQ(names.initials[0], "Mine");
        EXPECT_EQ(names.titles[0], "Store");
    }
    // Selects the read-only "Factory". Its name is not proposed, because storing under it would be
    // refused; the dialog starts empty.
    value.setValue(1);
    {
        ScriptedNames names({nullptr});
        value.storePreset(nullptr);
        EXPECT_EQ(names.initials[0], "");
    }
    settings->release();
}

TEST(UPresetListValueTest, RenamingRefusesAClashWithoutAskingAgain) {
    ListRef list(treeOf({u"+Mine", u"+Other", u"-Factory"}));
    auto* settings = new CmString(u"Mine");
    UPresetListValue value(settings, list, 0);
    {
        ScriptedAlerts alerts({1});
        // The second name would be used up only if the dialog opened again. One title and one
        // alert show that a clash ends the rename, whereas storing goes back to the dialog.
        ScriptedNames names({u"Other", u"Never asked"});
        EXPECT_FALSE(value.renameCurrentPreset(nullptr));
        EXPECT_EQ(alerts.getTexts().size(), 1u);
        EXPECT_EQ(names.titles.size(), 1u);
    }
    // A name passed in is used without opening the dialog. Giving the present name counts as
    // success but must not mark the name as edited.
    EXPECT_TRUE(value.renameCurrentPreset(u"Mine")); // the same name: nothing changes
    EXPECT_FALSE(list->isPresetNameEdited(0));
    EXPECT_TRUE(value.renameCurrentPreset(u"Renamed"));
    EXPECT_EQ(text8(list->getPresetName(0)), "Renamed");
    value.setValue(2);
    EXPECT_FALSE(value.canModifyCurrentPreset());
    EXPECT_FALSE(value.renameCurrentPreset(u"Anything"));
    // True here does not mean that a preset was removed: the read-only preset stays, all three are
    // still counted, and only the selection is cleared. With nothing selected the next call
    // returns false.
    EXPECT_TRUE(value.removeCurrentPreset()); // refused silently for read-only, deselects
    EXPECT_EQ(list->countPresets(false), 3);
    EXPECT_EQ(value.getValue(), -1);
    EXPECT_FALSE(value.removeCurrentPreset());
    settings->release();
}

TEST(UPresetListValueTest, AFolderListThatCannotWriteReportsNoStore) {
    TempFolder temp("presetvalue");
    ASSERT_TRUE(temp.ok());
    temp.makeFolder("Bank");
    // A folder takes the name under which the preset's file is first written, so saving "Blocked"
    // fails while other names in the same folder still work.
    temp.makeFolder("Bank/Blocked.xml.saving");
    auto* list = new FFilePresetList(temp.path("Bank", FPath::kFolder), nullptr);
    auto* settings = new CmString(u"x");
    UPresetListValue value(settings, list, 0);
    list->release(); // the value holds it
    {
        ScriptedNames names({u"Blocked"});
        EXPECT_FALSE(value.storePreset(nullptr));
        EXPECT_EQ(value.getValue(), -1);
    }
    {
        ScriptedNames names({u"Written"});
        EXPECT_TRUE(value.storePreset(nullptr));
        // Index 0 also shows that the failed "Blocked" left no entry behind.
        EXPECT_EQ(value.getValue(), 0);
        EXPECT_TRUE(temp.exists("Bank/Written.xml"));
    }
    // Applied from the file; a folder list's value does not re-select after outside changes.
    value.setValue(0);
    EXPECT_EQ(shown(value.getObject()), "x");
    static_cast<CmString*>(value.getObject())->setText16(u"changed");
    // "changed" equals no preset, so a value that selected again by comparing would drop to -1
    // here; it has to stay at 0.
    value.getObject()->notifyChanged(1);
    EXPECT_EQ(value.getValue(), 0);
    settings->release();
}

namespace {

// Writes the presets into <temp>/<folder> through a list of its own, so that a list made after
// it on the same folder starts unread.
void writeFolderPresets(const TempFolder& temp, const std::string& folder,
                        std::initializer_list<const char16*> names) {
    temp.makeFolder(folder);
    auto* writer = new FFilePresetList(temp.path(folder, FPath::kFolder), nullptr);
    for (const char16* name : names) {
        // The string lives on the stack for one round only, so this works with a folder list,
        // which writes the preset to a file, and not with a list that keeps the object itself.
        CmString settings(name);
        writer->addPreset(&settings, name, true, -1);
    }
    writer->release();
}

} // namespace

TEST(UPresetListValueTest, AValueOverAnUnreadFolderListOffersItsPresets) {
    TempFolder temp("presetvalue");
    ASSERT_TRUE(temp.ok());
    writeFolderPresets(temp, "Bank", {u"Warm", u"Cold"});
    {
        auto* writer = new FFilePresetList(temp.path("Bank", FPath::kFolder), nullptr);
        CmString soft(u"Soft");
        // The sub-list becomes a sub-folder of Bank, so a list made later on the same folder finds
        // "Soft" below "Pads".
        writer->addSubList(u"Pads")->addPreset(&soft, u"Soft", true, -1);
        writer->release();
    }
    struct Case {
        const char16* typed;
        int32 selected;
        const char* applied;
    };
    // Cold, Warm in code-unit order, then the sub-folder's preset.
    const Case cases[] = {{u"Warm", 1, "Warm"}, {u"Soft", 2, "Soft"}, {u"Missing", -1, "none"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(text8(c.typed));
        // Each case needs a fresh list, because the first look at the presets reads the folder and
        // the list would no longer be unread.
        auto* list = new FFilePresetList(temp.path("Bank", FPath::kFolder), nullptr);
        ASSERT_FALSE(list->isScanned());
        auto* settings = new CmString(u"none");
        UPresetListValue value(settings, list, 0);
        list->release(); // the value holds it
        // Cold 0, Warm 1 and Soft 2 give a maximum of 2. Asking for it has to make the list read
        // its folder first; an unread list would offer nothing.
        EXPECT_EQ(value.getMax(), 2);
        // A typed name is looked up in the sub-lists too. One that is not found selects nothing
        // and leaves the settings at "none".
        value.plugSetText(c.typed);
        EXPECT_EQ(value.getValue(), c.selected);
        EXPECT_EQ(shown(value.getObject()), c.applied);
        settings->release();
    }
}

TEST(UPresetListValueTest, OverwritingAFolderPresetThatCannotBeWrittenKeepsTheOldOne) {
    TempFolder temp("presetvalue");
    ASSERT_TRUE(temp.ok());
    writeFolderPresets(temp, "Bank", {u"Keep"});
    const std::string before = temp.readFile("Bank/Keep.xml");
    auto* list = new FFilePresetList(temp.path("Bank", FPath::kFolder), nullptr);
    auto* settings = new CmString(u"new state");
    UPresetListValue value(settings, list, 0);
    list->release();
    {
        // The file written beside it cannot be made.
        temp.makeFolder("Bank/Keep.xml.saving");
        ScriptedNames names({u"Keep"});
        ScriptedAlerts alerts({1}); // overwrite
        // The old file must survive byte for byte and the list must still count one preset, so the
        // existing preset may not be given up before the new file has been written.
        EXPECT_FALSE(value.storePreset(nullptr));
        ASSERT_TRUE(temp.exists("Bank/Keep.xml"));
        EXPECT_EQ(temp.readFile("Bank/Keep.xml"), before);
        EXPECT_EQ(list->countPresets(false), 1);
        // Clears the way for the second half, where the same store has to succeed. rmdir removes
        // only an empty folder, so success also shows that nothing was left in it.
        ASSERT_EQ(::rmdir(temp.nativeOf("Bank/Keep.xml.saving").c_str()), 0);
    }
    {
        ScriptedNames names({u"Keep"});
        ScriptedAlerts alerts({1});
        EXPECT_TRUE(value.storePreset(nullptr));
        EXPECT_EQ(value.getValue(), 0);
        EXPECT_EQ(list->countPresets(false), 1);
        CmObject* read = list->getPresetObject(0);
        EXPECT_EQ(shown(read), "new state");
        // A folder list hands out an object that the caller must release, unlike the lists held in
        // memory above, whose preset objects are used without a release.
        if (read) read->release();
    }
    settings->release();
}

TEST(UPresetListValueTest, SelectionFollowsThePresetIndexPastAPresetWithoutAnObject) {
    ListRef list(new FPresetList(u"List"));
    // A preset without an object still takes index 0, so "B" is at 2. Counting only the presets
    // with an object would give 1 and show the name "A".
    list->addPreset(nullptr, u"Unknown class", true, -1);
    list->addPreset(new CmString(u"A"), u"A", true, -1);
    list->addPreset(new CmString(u"B"), u"B", true, -1);
    auto* settings = new CmString(u"B");
    UPresetListValue value(settings, list, 0);
    EXPECT_EQ(value.getValue(), 2);
    String text;
    value.toString(text);
    EXPECT_EQ(utf8(text), "B");
    settings->release();
}

TEST(UPresetListValueTest, ANameSourceNamesTheStoreWithoutAsking) {
    struct Source : public IPresetNameSource {
        const char16* name = nullptr;
        CmObject* askedFor = nullptr;
        bool provideName(CmObject* object, String& out) override {
            // Recorded before the cancel check, so that the test can see which object was passed
            // even when the source refuses.
            askedFor = object;
            if (!name) return false;
            out = name;
            return true;
        }
    };
    struct Case {
        const char* what;
        const char16* name; // null: the source cancels
        bool stored;
        const char* presets;
    };
    const Case cases[] = {
        {"a new name", u"Bank 3", true, "Mine,Bank 3"},
        {"a taken name gives up without a question", u"Mine", false, "Mine"},
        {"cancelled", nullptr, false, "Mine"},
        {"an empty name stores nothing", u"", false, "Mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListRef list(treeOf({u"+Mine"}));
        auto* settings = new CmString(u"current");
        UPresetListValue value(settings, list, 0);
        Source source;
        source.name = c.name;
        value.setNameSource(&source);
        // Both dialogs are scripted though neither should open: had one been shown, its title or
        // text would be recorded and the checks for empty lists below would fail.
        ScriptedNames names({u"Typed"});
        ScriptedAlerts alerts({1});
        EXPECT_EQ(value.storePreset(nullptr), c.stored);
        // The source is given the live settings object, not the copy that goes into the list.
        EXPECT_EQ(source.askedFor, settings);
        EXPECT_TRUE(names.titles.empty());
        EXPECT_TRUE(alerts.getTexts().empty());
        std::string presets;
        for (int32 i = 0; i < list->countPresets(false); ++i)
            presets += (i ? "," : "") + text8(list->getPresetName(i));
        EXPECT_EQ(presets, c.presets);
        settings->release();
    }
}

TEST(UPresetListValueTest, AFolderListComparesTheNameItsFileWouldGive) {
    TempFolder temp("presetvalue");
    ASSERT_TRUE(temp.ok());
    writeFolderPresets(temp, "Bank", {u"a_b", u"Other"});
    auto* list = new FFilePresetList(temp.path("Bank", FPath::kFolder), nullptr);
    auto* settings = new CmString(u"new state");
    UPresetListValue value(settings, list, 0);
    list->release();
    {
        // "a/b" would be written to the file of "a_b": storing asks to overwrite it.
        ScriptedNames names({u"a/b"});
        ScriptedAlerts alerts({1});
        EXPECT_TRUE(value.storePreset(nullptr));
        ASSERT_EQ(alerts.getTexts().size(), 1u);
        EXPECT_EQ(alerts.getTexts()[0],
                  "There already is a preset named\n\"a_b\"!\nDo you want to overwrite it?");
        EXPECT_EQ(list->countPresets(false), 2);
        EXPECT_EQ(value.getValue(), 1); // Other, a_b in code-unit order
        CmObject* read = list->getPresetObject(1);
        EXPECT_EQ(shown(read), "new state");
        if (read) read->release();
    }
    value.setValue(0); // "Other"
    {
        // Renaming it to a name of the same file as another preset is refused with a message.
        ScriptedAlerts alerts({2});
        // The selected preset is "Other", so the file name "a_b" belongs to a different preset.
        // The refusal comes before any file is touched, and Other.xml is still there.
        EXPECT_FALSE(value.renameCurrentPreset(u"a/b"));
        EXPECT_EQ(alerts.getTexts().size(), 1u);
        EXPECT_TRUE(temp.exists("Bank/Other.xml"));
    }
    value.setValue(1); // "a_b"
    {
        // The name its own file already has is no change and no clash.
        ScriptedAlerts alerts({2});
        // The backslash also turns into "_", giving "a_b". That is the selected preset's own name,
        // so it must be left out of the clash check.
        EXPECT_TRUE(value.renameCurrentPreset(u"a\\b"));
        EXPECT_TRUE(alerts.getTexts().empty());
    }
    settings->release();
}

TEST(UPresetListValueTest, TargetFormStoresAndAppliesThroughItsProvider) {
    struct Provider : public IPresetDataProvider {
        std::u16string state = u"target state";
        std::string applied;
        // Returns a new object and keeps no pointer to it, so its reference passes to the caller.
        CmObject* getPresetData(FObject*) override { return new CmString(state.c_str()); }
        bool setPresetData(FObject*, CmObject* object) override {
            applied = shown(object);
            return true;
        }
    } provider;
    ListRef list(treeOf({u"+First"}));
    CmString target(u"the target");
    UPresetListValue value(&target, list, &provider, 0x7F);
    // 0x7F less bits 0, 2 and 3 (0x01, 0x04 and 0x08) is 0x72; bit 1 (0x02) remains in it.
    EXPECT_EQ(value.getMode(), 0x72); // bits 0, 2, 3 cleared, bit 1 set
    value.setValue(0);
    EXPECT_EQ(provider.applied, "First");
    ScriptedNames names({u"Second"});
    ASSERT_TRUE(value.storePreset(nullptr));
    // The stored text is the provider's state and not "the target", so the data came through the
    // provider and not from the target object itself.
    EXPECT_EQ(shown(list->getPresetObject(1)), "target state");
}

TEST(UPresetListValueTest, AValueMadeByClassNameIsEmpty) {
    FUnknown* made = ClassFactory::instance()->createInstance("UPresetListValue");
    ASSERT_NE(made, nullptr);
    // The factory returns an interface pointer, which must be turned into a CmObject before the
    // downcast to the value's class.
    auto* value = static_cast<UPresetListValue*>(castToCmObject(made));
    EXPECT_EQ(value->getList(), nullptr);
    EXPECT_EQ(value->getMode(), 0);
    EXPECT_EQ(value->getTarget(), nullptr);
    EXPECT_EQ(value->getValue(), -1);
    // Without a list the highest position is -1, the same as "no preset". That is why setting 3
    // below ends at -1.
    EXPECT_EQ(value->getMax(), -1);
    EXPECT_EQ(utf8(value->getNoneText()), "");
    EXPECT_FALSE(value->storePreset(nullptr));
    value->setValue(3);
    EXPECT_EQ(value->getValue(), -1);
    made->release();
}

TEST(UPresetListValueTest, MenuSelectionsAndTypedNamesSelectPresets) {
    ListRef list(treeOf({u"+A", u"[", u"S", u"+C", u"]", u"+B"}));
    auto* settings = new CmString(u"none");
    UPresetListValue value(settings, list, 0);
    FMessage select(UMenuItem::kSelectMessage);
    // The tag is a flat index: A 0, B 1, C 2. C gets 2 although its sub-list was added before B,
    // because the presets of the top list are numbered first.
    select.setInt(UMenuItem::kTagAttribute, 2);
    EXPECT_EQ(value.handleMessage(&select), 1);
    EXPECT_EQ(shown(value.getObject()), "C");
    value.plugSetText(u"B");
    EXPECT_EQ(value.getValue(), 1);
    // Names are compared with regard to case, so "b" matches nothing, and a name without a match
    // clears the selection instead of keeping "B".
    value.plugSetText(u"b");
    EXPECT_EQ(value.getValue(), -1);
    settings->release();
}

namespace {

// The menu as text: items "title:tag" (a check mark as "*"), sub-menus in brackets.
std::string menuText(UMenu* menu) {
    std::string out;
    for (int32 i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (!out.empty()) out += ",";
        // The comparison with the menu itself keeps the recursion from going round for ever should
        // an item lead back to the menu that holds it.
        if (UMenu* sub = UMenu::subMenuOf(item); sub && sub != menu && item->isTypeOf("UMenu")) {
            out += utf8(item->getTitle()) + "[" + menuText(sub) + "]";
            continue;
        }
        out += utf8(item->getTitle()) + ":" + std::to_string(item->getTag()) + (item->isChecked() ? "*" : "");
    }
    return out;
}

} // namespace

TEST(UPresetListValueTest, PresetMenusTagItemsWithTheirFlatIndexes) {
    ListRef list(treeOf({u"+A", u"[", u"S", u"+C", u"[", u"T", u"+D", u"]", u"]", u"+B"}));
    auto* settings = new CmString(u"C");
    struct Case {
        int16 mode;
        const char* menu;
    };
    // Both orders show the same tags: A 0, B 1, C 2, D 3, then the hook from 4 on. Only the
    // placing differs: mode 0 puts sub-menus before the presets, the other mode puts presets and
    // sub-menus in the order they were added.
    const Case cases[] = {
        {0, "S[T[D:3],C:2*],A:0,B:1,~-~:4,Save Preset:5,Remove Preset:6,Rename Preset:7"},
        {UPresetListValue::kDepthFirstMenu,
         "A:0,S[C:2*,T[D:3]],B:1,~-~:4,Save Preset:5,Remove Preset:6,Rename Preset:7"},
    };
    for (const Case& c : cases) {
        UPresetListValue value(settings, list, c.mode);
        value.setValue(2);
        auto* hook = new UPresetControllerHook(&value, false);
        value.addPresetHook(static_cast<CmObject*>(hook));
        hook->release();
        UMenu* menu = value.buildPresetMenu();
        EXPECT_EQ(menuText(menu), c.menu) << c.mode;
        menu->release();
    }
    // Built without a value: -1 checks no item, and the final true puts a separator with tag 0 in
    // front.
    UMenu* separated = buildPresetMenuBreadthFirst(list, -1, nullptr, nullptr, true);
    EXPECT_EQ(menuText(separated), "~-~:0,S[T[D:3],C:2],A:0,B:1");
    separated->release();
    settings->release();
}

TEST(UPresetListValueTest, ACopyHoldsItsOwnPointerAndFollowsTheOriginal) {
    ListRef list(treeOf({u"+Warm", u"+Cold"}));
    auto* settings = new CmString(u"none");
    UPresetListValue original(settings, list, 0);
    auto* copy = static_cast<UPresetListValue*>(original.clone());
    // The copy starts on the same settings object as the original and does not duplicate it; it
    // then follows when the original swaps that object.
    EXPECT_EQ(copy->getObject(), settings);
    EXPECT_EQ(copy->getList(), static_cast<FPresetList*>(list));
    original.setValue(0);
    EXPECT_EQ(copy->getObject(), original.getObject());
    EXPECT_EQ(copy->getValue(), 0);
    copy->release();
    // Applying replaces the object that the copy had also pointed at, so a copy still registered
    // with it would be reached after its release.
    original.setValue(1); // the copy's pointer has gone with it
    EXPECT_EQ(shown(original.getObject()), "Cold");
    settings->release();
}

TEST(UPresetListValueTest, WhileUpdatesAreSuspendedAValueIsOnlyStored) {
    ListRef list(treeOf({u"+Warm", u"+Cold"}));
    auto* settings = new CmString(u"none");
    UPresetListValue value(settings, list, 0);
    value.enableNotification(false);
    // While updates are suspended the range starts at 0, without the "no preset" position; it is
    // back at -1 once they are enabled again.
    EXPECT_EQ(value.getMin(), 0);
    value.setValue(1);
    EXPECT_EQ(value.getValue(), 1);
    EXPECT_EQ(shown(value.getObject()), "none"); // nothing applied
    value.enableNotification(true);
    EXPECT_EQ(value.getMin(), -1);
    settings->release();
}
