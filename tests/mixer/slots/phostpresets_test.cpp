// The host's preset banks over a preset list: counts, names, data and flat numbering across the
// sub-banks that mirror the sub-lists, finding a preset by its archive bytes, storing under a given
// name, the stored forms with the binary version ceiling, and a bank without list.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/slots/phostpresets.h"
#include "sequencer/ui/presets/ffilepresetlist.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "tests/mixer/slots/presettesting.h"
#include "tests/mixer/slots/slottesting.h"

#include <string>

namespace {

// Entries stay in the order given, and that order matters, since one test below expects the same
// entries in another order not to match. The tests release the tree they get back, while SetUp
// passes its trees straight to the list and keeps no pointer.
FAttributes* makeData(std::initializer_list<std::pair<const char8*, int64>> entries) {
    return makePresetData(entries);
}

// The fixture puts a bank over a list with two presets of its own and one sub-list holding a
// third. Setting the list does not create sub-banks, so a test that needs the folder as a bank
// calls mirror() first, and one that skips it sees a bank with two presets and no children.
class HostPresetsTest : public SlotTest {
protected:
    void SetUp() override {
        SlotTest::SetUp();
        list = new FPresetList(u"Bank");
        // The tests rely on this order: One has index 0 and Two index 1, while Three has index 0
        // inside Folder and flat index 2 once the sub-banks are mirrored.
        list->addPreset(makeData({{"a", 1}}), u"One", true, -1);
        list->addPreset(makeData({{"a", 2}, {"b", 3}}), u"Two", true, -1);
        FPresetList* folder = list->addSubList(u"Folder");
        folder->addPreset(makeData({{"c", 4}}), u"Three", true, -1);
        bank = new PHostPresets;
        bank->setName(u"Bank");
        bank->setPresetList(list);
    }
    void TearDown() override {
        // The fixture keeps its own reference to both objects, so it gives both back, in the
        // reverse order of making and before the base class tears down.
        bank->release();
        list->release();
        SlotTest::TearDown();
    }
    // Mirrors the list's sub-lists as sub-banks (what a restore does), keeping the set list.
    void mirror() {
        while (bank->countChildren() > 0) bank->removeChild(bank->childAt(0));
        // The children were cleared first, so a second call does not double them, and sub-bank i
        // stands for sub-list i. One level is mirrored: a sub-list inside a sub-list would get no
        // bank here.
        for (int32 i = 0; i < list->countSubLists(); ++i) {
            auto* sub = new PHostPresets;
            sub->setName(list->getSubList(i)->getName().text16());
            sub->setPresetList(list->getSubList(i));
            // The sub-bank is handed to its parent here, and the fixture does not release it
            // itself.
            bank->addChild(sub);
        }
    }

    FPresetList* list = nullptr;
    PHostPresets* bank = nullptr;
};

// The bank's own count and the flat count differ: 2 presets of its own plus 1 in Folder make a
// total of 3.
TEST_F(HostPresetsTest, listsNamesAndDataAcrossItsSubBanks) {
    mirror();
    EXPECT_EQ(bank->getBankKind(), PHostPresets::kBankKind);
    EXPECT_EQ(bank->countPresets(), 2) << "sub-lists are not counted";
    EXPECT_EQ(bank->getTotalPresetCount(), 3);
    EXPECT_EQ(std::string(bank->getPresetName(1).text8()), "Two");
    EXPECT_TRUE(bank->getPresetName(5).isEmpty());
    int32 local = -1;
    // Flat numbers run through the bank's own presets first and then the sub-banks. Index 2 is
    // past the own presets 0 and 1, so 2 - 2 = 0 is the local index inside Folder.
    PPresetBank* holder = bank->locatePreset(2, local);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(std::string(holder->getBankName().text8()), "Folder");
    EXPECT_EQ(std::string(holder->getPresetName(local).text8()), "Three");
    FAttributes* data = bank->getPresetData(0);
    ASSERT_NE(data, nullptr);
    int64 a = 0;
    EXPECT_TRUE(data->getInt("a", a));
    EXPECT_EQ(a, 1);
    // getPresetData hands out a reference that the caller has to give back.
    data->release();
    // This index is local to the bank. Flat number 2 exists in Folder, but the bank itself ends at
    // index 1, so the answer is null.
    EXPECT_EQ(bank->getPresetData(2), nullptr);
}

// A recall needs two things to go right: the index must name a preset and the node must accept its
// data. Just then does the node's choice value move, and it takes the flat index even when the
// recall came through a sub-bank.
TEST_F(HostPresetsTest, aRecallAppliesThePresetAndSetsTheFlatIndexOnlyWhenItApplied) {
    mirror();
    auto* node = new PresetNode(bank);
    PPresetChoiceValue* choice = node->getPresetChoiceValue();
    ASSERT_NE(choice, nullptr);
    EXPECT_TRUE(bank->recallPreset(1, node));
    // Preset Two carries a = 2, so this shows that the data of index 1 reached the node, apart
    // from the choice value checked next.
    EXPECT_EQ(node->lastA, 2);
    EXPECT_EQ(choice->getValue(), 1);

    PPresetBank* folder = bank->getSubBank(0);
    ASSERT_NE(folder, nullptr);
    node->accepts = false;
    EXPECT_FALSE(folder->recallPreset(0, node)) << "a preset the node refused is no recall";
    EXPECT_EQ(choice->getValue(), 1) << "the choice stays where it was";
    node->accepts = true;
    EXPECT_TRUE(folder->recallPreset(0, node));
    EXPECT_EQ(choice->getValue(), 2) << "the folder's first preset has flat index 2";
    // An index past the end and a missing target are both refused without a crash.
    EXPECT_FALSE(bank->recallPreset(9, node));
    EXPECT_FALSE(bank->recallPreset(0, nullptr));

    // Storing the node writes its snapshot as a new preset.
    EXPECT_TRUE(bank->storePreset(node, u"From Node"));
    // The bank had two presets of its own, so the stored one is appended at local index 2.
    FAttributes* stored = bank->getPresetData(2);
    ASSERT_NE(stored, nullptr);
    // The snapshot has the type FAttribPreset, and its "node" entry shows that the node itself
    // wrote it.
    EXPECT_TRUE(stored->isTypeOf("FAttribPreset", true));
    int64 mark = 0;
    EXPECT_TRUE(stored->getInt("node", mark));
    stored->release();
    node->release();
}

// Presets are matched by content, not by pointer: the wanted tree is a new object in each case.
// Because the serialized bytes are compared, the order of entries counts too, so b, a does not
// match a stored a, b.
TEST_F(HostPresetsTest, findsAPresetByItsArchiveBytesOnly) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<const char8*, int64>> entries;
        int32 index;
    };
    // The braced entry lists live as long as this array, because it is initialized in place.
    // Copying a Case into a longer-lived object would not keep them alive.
    const Case cases[] = {
        {"equal to the first", {{"a", 1}}, 0},
        {"equal to the second", {{"a", 2}, {"b", 3}}, 1},
        {"the same entries in another order", {{"b", 3}, {"a", 2}}, -1},
        {"another value", {{"a", 9}}, -1},
    };
    for (const Case& c : cases) {
        FAttributes* wanted = makeData(c.entries);
        EXPECT_EQ(bank->indexOfPreset(wanted), c.index) << c.what;
        if (c.index >= 0) {
            // Found cases have index 0 or 1, so any nonzero index here means Two.
            EXPECT_EQ(std::string(bank->getPresetNameOf(wanted).text8()), c.index ? "Two" : "One");
        }
        wanted->release();
    }
    EXPECT_EQ(bank->indexOfPreset(nullptr), -1);
}

// removePresets is called here with a null container, which removes nothing and answers false. The
// rest removes by index.
TEST_F(HostPresetsTest, removesTheCollectedPresetsItFinds) {
    CmContainer* none = nullptr;
    EXPECT_FALSE(bank->removePresets(none));
    // This tree equals preset One in content but is a separate object, so it can still be used for
    // the search after the preset itself has gone.
    FAttributes* first = makeData({{"a", 1}});
    EXPECT_TRUE(bank->removePreset(0));
    EXPECT_EQ(bank->countPresets(), 1);
    EXPECT_EQ(bank->indexOfPreset(first), -1);
    first->release();
    // One preset is left, so index 7 is out of range and the bank stays as it is.
    EXPECT_FALSE(bank->removePreset(7));
}

TEST_F(HostPresetsTest, storesUnderTheGivenNameAndMakesSubBanks) {
    FAttributes* data = makeData({{"z", 26}});
    EXPECT_TRUE(bank->storePreset(data, u"Stored"));
    EXPECT_EQ(bank->countPresets(), 3);
    EXPECT_EQ(std::string(bank->getPresetName(2).text8()), "Stored") << "no name was asked for";
    // The search finds the stored preset by the data it was made from, so storing kept the archive
    // bytes unchanged.
    EXPECT_EQ(bank->indexOfPreset(data), 2);
    data->release();
    EXPECT_FALSE(bank->storePreset(nullptr, u"Nothing"));

    PPresetBank* sub = bank->createSubBank(u"New Folder");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(list->countSubLists(), 2);
    EXPECT_EQ(std::string(sub->getBankName().text8()), "New Folder");
    EXPECT_EQ(sub->countPresets(), 0);
    // mirror() was not called, so the bank has just the sub-bank made here, while the list counts
    // two sub-lists: Folder from SetUp and the new one.
    EXPECT_EQ(bank->countSubBanks(), 1);
}

// Without a list, reads answer with empty results (0, an empty name, null) and changes answer
// false or null, so callers need not check for a list first.
TEST_F(HostPresetsTest, aBankWithoutListIsEmptyAndRefusesChanges) {
    PHostPresets empty;
    empty.setBankId(u""); // no ID: the pool is not asked
    FAttributes* data = makeData({{"a", 1}});
    EXPECT_EQ(empty.countPresets(), 0);
    EXPECT_TRUE(empty.getPresetName(0).isEmpty());
    EXPECT_EQ(empty.getPresetData(0), nullptr);
    EXPECT_FALSE(empty.storePreset(data, u"Name"));
    EXPECT_FALSE(empty.removePreset(0));
    EXPECT_EQ(empty.createSubBank(u"Folder"), nullptr);
    CmObject plain;
    EXPECT_FALSE(empty.applyPreset(&plain, nullptr)) << "data that is no attribute tree";
    EXPECT_FALSE(empty.recallPreset(0, nullptr));
    data->release();
}

TEST_F(HostPresetsTest, theStoredFormsRoundTripAndAVersionAbove100IsRefused) {
    // 7 differs from the 0 a new bank starts with, so a restore that skipped the storage type
    // would show.
    bank->setStorageType(7);
    bank->setBankId(u"");
    FAttributes attributes;
    ASSERT_TRUE(bank->storeAttributes(attributes));
    PHostPresets fromAttributes;
    ASSERT_TRUE(fromAttributes.restoreAttributes(attributes));
    EXPECT_EQ(std::string(fromAttributes.getBankName().text8()), "Bank");
    EXPECT_EQ(fromAttributes.getStorageType(), 7);

    struct Case {
        const char* what;
        // The record is laid out as an int32 version, the name, an int32 storage type and a second
        // string. Versions 0 to 100 load, and both neighbours of that range, -1 and 101, are
        // refused although the rest of their record is complete.
        int32 version;
        bool cut; // the record ends after the version
        bool loads;
    };
    const Case cases[] = {
        {"version 0", 0, false, true},
        {"version 100", 100, false, true},
        {"version 101", 101, false, false},
        {"a negative version", -1, false, false},
        {"a record cut after its version", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMemoryStream bytes;
        {
            // The integers go straight to the stream and the strings through the archive on the
            // same stream, so the order of these calls is the layout of the record.
            CmBinaryArchive writer(&bytes, true);
            ASSERT_TRUE(bytes.writeInt32(c.version));
            if (!c.cut) {
                String text;
                text.assign(u"Loaded");
                ASSERT_TRUE(text.writeToArchive(writer));
                ASSERT_TRUE(bytes.writeInt32(3));
                text.assign(u"");
                ASSERT_TRUE(text.writeToArchive(writer));
            }
        }
        // Writing leaves the position at the end, so without the rewind the reader would find no
        // data.
        bytes.rewind();
        PHostPresets loaded;
        // A name set beforehand shows whether a refused load changed anything before it gave up.
        loaded.setName(u"Before");
        CmBinaryArchive reader(&bytes, false);
        EXPECT_EQ(loaded.load(reader), c.loads);
        EXPECT_EQ(std::string(loaded.getBankName().text8()), c.loads ? "Loaded" : "Before")
            << "a refused record leaves the bank as it was";
        EXPECT_EQ(loaded.getStorageType(), c.loads ? 3 : 0);
    }

    // The writer's own form loads back.
    FMemoryStream saved;
    {
        CmBinaryArchive writer(&saved, true);
        ASSERT_TRUE(bank->save(writer));
    }
    saved.rewind();
    PHostPresets back;
    CmBinaryArchive reader(&saved, false);
    ASSERT_TRUE(back.load(reader));
    EXPECT_EQ(std::string(back.getBankName().text8()), "Bank");
    EXPECT_EQ(back.getStorageType(), 7);
}

} // namespace

namespace {

// The original gets a sub-bank first, so the zero sub-banks of the copy show that children are not
// cloned, while name, storage type and list are.
TEST_F(HostPresetsTest, aCloneSharesTheListWithAReferenceOfItsOwn) {
    mirror();
    bank->setStorageType(5);
    auto* copy = static_cast<PHostPresets*>(bank->clone());
    EXPECT_EQ(std::string(copy->getBankName().text8()), "Bank");
    EXPECT_EQ(copy->getStorageType(), 5);
    EXPECT_EQ(copy->getPresetList(), list);
    EXPECT_EQ(copy->countPresets(), 2);
    EXPECT_EQ(copy->countSubBanks(), 0) << "the copy mirrors no folders of its own";
    copy->release();
    EXPECT_EQ(bank->countPresets(), 2) << "the original keeps its list";
    EXPECT_EQ(bank->getTotalPresetCount(), 3);
}

// A folder list counts its holders: a clone that gave back a reference it never took would free
// the list under the bank it was copied from.
TEST_F(HostPresetsTest, aCloneHoldsTheFolderListItGivesBack) {
    auto* folderList = new FFilePresetList;
    auto* owner = new PHostPresets;
    owner->setPresetList(folderList);
    // One reference comes from new and one from the owner. The clone adds a third, and each
    // release below takes exactly one away until the test holds the last.
    EXPECT_EQ(folderList->getRefCount(), 2);
    CmObject* copy = owner->clone();
    EXPECT_EQ(folderList->getRefCount(), 3);
    copy->release();
    EXPECT_EQ(folderList->getRefCount(), 2);
    owner->release();
    EXPECT_EQ(folderList->getRefCount(), 1);
    folderList->release();
}

} // namespace
