// Presets and preset lists: the list operations by preset index, both stored forms (attribute
// sets and the binary archive) and what a forged stored list may not do.
#include "sequencer/ui/presets/fpresetlist.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A list built from a pattern: "P" a user preset, "R" a read-only preset, "S" an empty sub-list;
// items are named by their kind and position ("P0", "S1", ...), each preset holding a string
// object of its name.
FPresetList* listOf(const std::string& pattern) {
    auto* list = new FPresetList(u"Top");
    for (size_t i = 0; i < pattern.size(); ++i) {
        const std::string name = std::string(1, pattern[i]) + std::to_string(i);
        String text(name.c_str());
        text.toWideString();
        if (pattern[i] == 'S')
            list->addSubList(text.text16());
        else
            list->addPreset(new CmString(text.text16()), text.text16(), pattern[i] == 'P', -1);
    }
    return list;
}

// The items' names in order, sub-lists in brackets.
std::string itemsOf(const FPresetList& list) {
    std::string out;
    for (int32 i = 0; i < list.countAllItems(); ++i) {
        if (!out.empty()) out += ",";
        FPresetItem* item = list.itemAt(i);
        out += item->isList() ? "[" + utf8(item->getName()) + "]" : utf8(item->getName());
    }
    return out;
}

} // namespace

TEST(FPresetListTest, PresetsOrderByCodeUnitsSoUpperCaseComesFirst) {
    FPreset upper(nullptr, u"Bass"), lower(nullptr, u"acid"), same(nullptr, u"Bass");
    EXPECT_LT(upper.compare(&lower), 0);
    EXPECT_GT(lower.compare(&upper), 0);
    EXPECT_EQ(upper.compare(&same), 0);
}

TEST(FPresetListTest, AddPresetGoesBeforeTheIndexedPresetCountingPresetsOnly) {
    struct Case {
        const char* pattern;
        int32 index;
        int32 answer;
        const char* items;
    };
    const Case cases[] = {
        {"PSPP", 2, 2, "P0,[S1],P2,New,P3"}, // between the second and third preset: item position 3
        {"PSPP", -1, 3, "P0,[S1],P2,P3,New"},
        {"PSPP", 0, 0, "New,P0,[S1],P2,P3"},
        {"PSPP", 7, 7, "P0,[S1],P2,P3,New"}, // fewer presets: at the end
        {"", -1, 0, "New"},
        {"SS", 0, 0, "[S0],[S1],New"},
    };
    for (const Case& c : cases) {
        FPresetList* list = listOf(c.pattern);
        EXPECT_EQ(list->addPreset(nullptr, u"New", true, c.index), c.answer) << c.pattern << " " << c.index;
        EXPECT_EQ(itemsOf(*list), c.items) << c.pattern << " " << c.index;
        list->release();
    }
}

TEST(FPresetListTest, PresetIndexesSkipSubListsAndTheirPresets) {
    FPresetList* list = listOf("SPRSP");
    list->getSubList(0)->addPreset(nullptr, u"Inner", true, -1);
    EXPECT_EQ(list->countPresets(false), 3);
    EXPECT_EQ(list->countPresets(true), 4);
    EXPECT_EQ(text8(list->getPresetName(0)), "P1");
    EXPECT_EQ(text8(list->getPresetName(2)), "P4");
    EXPECT_EQ(list->getPresetName(3), nullptr);
    EXPECT_EQ(list->getPresetName(-1), nullptr);
    EXPECT_EQ(list->countSubLists(), 2);
    EXPECT_EQ(utf8(list->getSubList(1)->getName()), "S3");
    EXPECT_EQ(list->getSubList(2), nullptr);
    EXPECT_EQ(list->findSubList(u"S3"), list->getSubList(1));
    EXPECT_EQ(list->findSubList(u"s3"), nullptr);
    list->release();
}

TEST(FPresetListTest, ItemsByKindAreCountedFoundAndInserted) {
    FPresetList* list = listOf("PSPS");
    list->getSubList(1)->addPreset(nullptr, u"Inner", true, -1);
    list->getSubList(1)->addSubList(u"Deep");
    struct Count {
        bool presets, lists, recursive;
        int32 expected;
    };
    const Count counts[] = {
        {true, true, false, 4}, {true, false, false, 2}, {false, true, false, 2}, {true, true, true, 6},
        {true, false, true, 3}, {false, true, true, 3},  {false, false, true, 0},
    };
    for (const Count& c : counts)
        EXPECT_EQ(list->countItems(c.presets, c.lists, c.recursive), c.expected)
            << c.presets << c.lists << c.recursive;

    EXPECT_EQ(utf8(list->getItem(1, true, true)->getName()), "S1");
    EXPECT_EQ(utf8(list->getItem(1, true, false)->getName()), "P2");
    EXPECT_EQ(utf8(list->getItem(1, false, true)->getName()), "S3");
    EXPECT_EQ(list->getItem(0, false, false), nullptr);

    list->insertItem(1, new FPreset(nullptr, u"A"), true, false);    // before the second preset
    list->insertItem(0, new FPresetList(u"L"), false, true);         // before the first sub-list
    list->insertItem(9, new FPreset(nullptr, u"Z"), true, false);    // fewer: at the end
    list->insertItem(0, new FPreset(nullptr, u"First"), true, true); // position of all items
    EXPECT_EQ(itemsOf(*list), "First,P0,[L],[S1],A,P2,[S3],Z");
    list->release();
}

TEST(FPresetListTest, ReadOnlyPresetsRefuseRenameAndRemove) {
    FPresetList* list = listOf("RP");
    EXPECT_FALSE(list->renamePreset(0, u"Other"));
    EXPECT_EQ(text8(list->getPresetName(0)), "R0");
    EXPECT_FALSE(list->isPresetNameEdited(0));
    EXPECT_FALSE(list->removePreset(0));
    EXPECT_FALSE(list->renamePreset(5, u"Other"));

    ASSERT_TRUE(list->renamePreset(1, u"Mine"));
    EXPECT_EQ(text8(list->getPresetName(1)), "Mine");
    EXPECT_TRUE(list->isPresetNameEdited(1));
    // The edited name is stored without "Unrenamed"; the read-only one with "No Modify".
    FAttributes edited, readOnly;
    list->presetAt(1)->storeAttributes(edited);
    list->presetAt(0)->storeAttributes(readOnly);
    EXPECT_FALSE(edited.contains(FPreset::kUnrenamedKey));
    EXPECT_FALSE(edited.contains(FPreset::kNoModifyKey));
    EXPECT_EQ(readOnly.getIntValue(FPreset::kUnrenamedKey), 1);
    EXPECT_EQ(readOnly.getIntValue(FPreset::kNoModifyKey), 1);
    list->clearPresetNameEdited(1);
    EXPECT_FALSE(list->isPresetNameEdited(1));

    EXPECT_TRUE(list->removeReadOnlyPresets());
    EXPECT_FALSE(list->removeReadOnlyPresets());
    EXPECT_TRUE(list->removePreset(0));
    EXPECT_EQ(list->countPresets(false), 0);
    list->release();
}

TEST(FPresetListTest, PresetFlagsComeBackFromTheirAttributeKeys) {
    struct Case {
        int64 noModify, unrenamed; // 0: key absent
        bool canModify, nameEdited;
    };
    const Case cases[] = {
        {0, 0, true, true}, // neither key: modifiable and edited
        {1, 0, false, true},  {0, 1, true, false},
        {1, 1, false, false}, {7, 0, false, true}, // any non-zero integer counts
    };
    for (const Case& c : cases) {
        FAttributes set;
        set.setString(FPreset::kNameKey, u"Lead");
        if (c.noModify) set.setInt(FPreset::kNoModifyKey, c.noModify);
        if (c.unrenamed) set.setInt(FPreset::kUnrenamedKey, c.unrenamed);
        FPreset preset;
        ASSERT_TRUE(preset.restoreAttributes(set));
        EXPECT_EQ(utf8(preset.getName()), "Lead");
        EXPECT_EQ(preset.canModify(), c.canModify) << c.noModify << " " << c.unrenamed;
        EXPECT_EQ(preset.isNameEdited(), c.nameEdited) << c.noModify << " " << c.unrenamed;
    }
}

TEST(FPresetListTest, AttributeFormRoundTripsItemsAndSubLists) {
    FPresetList* list = listOf("PRS");
    list->getSubList(0)->addPreset(new CmString(u"inner"), u"Inner", true, -1);
    list->setName(u"Shown");
    FAttributes set;
    ASSERT_TRUE(list->storeAttributes(set));
    FPresetList back;
    ASSERT_TRUE(back.restoreAttributes(set));
    EXPECT_EQ(utf8(back.getId()), "Top");
    EXPECT_EQ(utf8(back.getName()), "Shown");
    EXPECT_EQ(itemsOf(back), "P0,R1,[S2]");
    EXPECT_FALSE(back.canModifyPreset(1));
    ASSERT_NE(back.getPresetObject(0), nullptr);
    EXPECT_TRUE(back.getPresetObject(0)->isEqual(list->getPresetObject(0)));
    EXPECT_EQ(text8(back.getSubList(0)->getPresetName(0)), "Inner");
    list->release();

    // An empty list stores nothing worth keeping.
    FPresetList empty(u"Empty");
    FAttributes none;
    EXPECT_FALSE(empty.storeAttributes(none));
}

TEST(FPresetListTest, RestoringNeedsAnIdAndTakesTheNameFromIt) {
    FAttributes noId;
    noId.setString(FPresetList::kNameKey, u"Name");
    noId.addToObjectList(FPresetList::kItemsKey, new FPreset(nullptr, u"P"), true);
    FPresetList* list = listOf("PP");
    EXPECT_FALSE(list->restoreAttributes(noId));
    EXPECT_EQ(list->countAllItems(), 0);

    FAttributes idOnly;
    idOnly.setString(FPresetList::kIdKey, u"Bank");
    EXPECT_TRUE(list->restoreAttributes(idOnly));
    EXPECT_EQ(utf8(list->getName()), "Bank");
    list->release();
}

TEST(FPresetListTest, OlderFormIsReadOnlyWithoutItems) {
    auto presetSet = [](const char16* name) {
        auto* set = new FAttributes;
        set->setString(FPreset::kNameKey, name);
        return set;
    };
    auto subListSet = [](const char16* id) {
        auto* set = new FAttributes;
        set->setString(FPresetList::kIdKey, id);
        return set;
    };
    FAttributes older;
    older.setString(FPresetList::kIdKey, u"Old");
    older.addToSubList(FPresetList::kOldSubListsKey, subListSet(u"Sub"));
    older.addToSubList(FPresetList::kOldPresetsKey, presetSet(u"One"));
    older.addToSubList(FPresetList::kOldPresetsKey, presetSet(u"Two"));
    FPresetList list;
    ASSERT_TRUE(list.restoreAttributes(older));
    EXPECT_EQ(itemsOf(list), "One,Two,[Sub]");

    // With "Items" the older keys are ignored.
    older.addToObjectList(FPresetList::kItemsKey, new FPreset(nullptr, u"New"), true);
    ASSERT_TRUE(list.restoreAttributes(older));
    EXPECT_EQ(itemsOf(list), "New");
}

TEST(FPresetListTest, StoredItemsOfAnotherClassAreLeftOut) {
    FAttributes forged;
    forged.setString(FPresetList::kIdKey, u"Forged");
    forged.addToObjectList(FPresetList::kItemsKey, new CmString(u"not an item"), true);
    forged.addToObjectList(FPresetList::kItemsKey, new FPreset(nullptr, u"Kept"), true);
    FPresetList list;
    ASSERT_TRUE(list.restoreAttributes(forged));
    EXPECT_EQ(itemsOf(list), "Kept");
}

TEST(FPresetListTest, BinaryFormKeepsOnlyTheUserPresets) {
    FPresetList* list = listOf("PRSP");
    list->getSubList(0)->addPreset(nullptr, u"Inner", true, -1);
    FMemoryStream stream;
    {
        CmBinaryArchive archive(&stream, true);
        ASSERT_TRUE(archive.writeObject(list));
    }
    list->release();
    stream.rewind();
    CmBinaryArchive archive(&stream, false);
    CmObject* read = archive.readObject("FPresetList");
    ASSERT_NE(read, nullptr);
    auto* back = static_cast<FPresetList*>(read);
    EXPECT_EQ(utf8(back->getId()), "Top");
    EXPECT_EQ(utf8(back->getName()), "Top");
    EXPECT_EQ(itemsOf(*back), "P0,P3");
    ASSERT_NE(back->getPresetObject(1), nullptr);
    CmString expected(u"P3");
    EXPECT_TRUE(back->getPresetObject(1)->isEqual(&expected));
    EXPECT_TRUE(back->canModifyPreset(0));
    read->release();
}

TEST(FPresetListTest, OlderClassNamesMakeThePresentClasses) {
    struct Case {
        const char8* stored;
        const char8* made;
    };
    const Case cases[] = {{"PPreset", "FPreset"}, {"PPresetList", "FPresetList"}};
    for (const Case& c : cases) {
        FUnknown* made = ClassFactory::instance()->createInstance(c.stored);
        ASSERT_NE(made, nullptr) << c.stored;
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->getClassName(), c.made);
        made->release();
    }
    // The common base is known by name but never made.
    EXPECT_EQ(ClassFactory::instance()->createInstance("FPresetItem"), nullptr);
    FPresetListOwnFile own(u"Own");
    EXPECT_TRUE(own.isTypeOf("FPresetItem"));
    EXPECT_FALSE(own.isTypeOf("FPresetList", false));
    EXPECT_EQ(own.getStorageKind(), FPresetList::kOwnFile);
}

TEST(FPresetListTest, MergeFoldsSubListsByIdAndEmptiesTheOther) {
    FPresetList* mine = listOf("PS");
    FPresetList* read = listOf("SP");
    // read's sub-list S0 has another ID than mine's S1; give it mine's.
    read->getSubList(0)->setId(u"S1");
    read->getSubList(0)->addPreset(nullptr, u"Moved", true, -1);
    read->addSubList(u"Fresh");
    mine->merge(*read);
    EXPECT_EQ(itemsOf(*mine), "P0,[S1],P1,[Fresh]");
    EXPECT_EQ(text8(mine->getSubList(0)->getPresetName(0)), "Moved");
    EXPECT_EQ(read->countAllItems(), 0);
    read->release();

    FPresetList copy;
    copy.assign(*mine);
    EXPECT_EQ(itemsOf(copy), itemsOf(*mine));
    EXPECT_NE(copy.itemAt(0), mine->itemAt(0));
    mine->release();
}

TEST(FPresetListTest, SortingPutsSubListsFirstAndPresetsByName) {
    FPresetList list(u"Sorted");
    list.addPreset(nullptr, u"b", true, -1);
    list.addSubList(u"Z");
    list.addPreset(nullptr, u"B", true, -1);
    list.addPreset(nullptr, u"a", true, -1);
    list.addSubList(u"A");
    list.sortItems();
    EXPECT_EQ(itemsOf(list), "[Z],[A],B,a,b");
}
