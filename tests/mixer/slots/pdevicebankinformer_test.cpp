// The bank editor's tree informer over a device node, headless: the node, its bank and the
// presets as entries; the tree is read-only over the host's banks until editing is switched on;
// renames go through the banks (a bank that is not editable keeps its name and the rename
// answers false); deleting takes the presets of one bank that allows it; the preset editor pane
// reverts when editing is switched off.
#include "sequencer/mixer/slots/ppresetinformers.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/mixer/slots/presettesting.h"
#include "tests/mixer/slots/slottesting.h"

#include <string>
#include <vector>

namespace {

// Drives the informer as an editor would: finds entries by title, then renames, recalls or deletes
// them and compares the answers with what the bank holds. PresetTree supplies a node, a bank and a
// preset list that refuse changes, while EditableBank over the same list allows them. Informers
// made for an extra node live in an inner block, so they are gone before that node and its bank
// are released. The last case needs no tree and only follows the modified state of an editor pane.
std::string bankText8(const char16* text) {
    return text ? std::string(String(text).text8()) : std::string();
}

// A bank over a list that is editable, renames and removes its presets.
class EditableBank : public PHostPresets {
public:
    bool isEditable() override { return true; }
    bool canRenamePresets() override { return true; }
    // Notes the index and answers true without storing the text, so a new title seen afterwards
    // does not come from this method.
    bool renamePreset(const char16*, int32 index) override {
        renamedIndex = index;
        return true;
    }
    bool canRemovePreset(int32) override { return true; }
    // -1 until a rename has reached the bank.
    int32 renamedIndex = -1;
};

// A pane that counts its reverts.
class CountingPane : public PPresetEditController {
public:
    CountingPane() : PPresetEditController(nullptr, 0) {}
    // Counts without calling the base class, so nothing is actually reverted here.
    void revertChanges() override { ++reverts; }
    int32 reverts = 0;
};

class DeviceBankInformerTest : public SlotTest {
protected:
    // Fetches the contents on each call, so the entries reflect the bank as it is now, after
    // deletions too. The entry must not be null; the result is null when no title matches, and the
    // first match wins.
    static GTreeEntry* child(PPresetInformerBase& informer, GTreeEntry* entry, const char* title) {
        informer.getTree()->fetchContents(entry);
        for (int32 i = 0; i < entry->subEntryCount(); ++i) {
            GTreeEntry* sub = entry->getSubEntryAt(i);
            if (bankText8(informer.getTitle(sub->getObject())) == title) return sub;
        }
        return nullptr;
    }

    PresetTree presets;
};

TEST_F(DeviceBankInformerTest, showsTheNodeItsBankAndPresetsReadOnlyOverHostBanks) {
    PDeviceBankInformer informer(presets.node);
    GTreeEntry* root = informer.getTree()->getRoot();
    EXPECT_FALSE(informer.isEditable()) << "the host's banks are not editable";
    EXPECT_TRUE(informer.hasFlag(GTreeInformer::kNoRenaming));
    EXPECT_TRUE(informer.hasFlag(GTreeInformer::kNoMoves));
    EXPECT_TRUE(informer.hasFlag(GTreeInformer::kNoActivation));
    // The one object below the node is its bank; presets come a level deeper.
    EXPECT_EQ(informer.hasSubObjects(presets.node, true), 1);
    GTreeEntry* bank = child(informer, root, "Bank");
    ASSERT_NE(bank, nullptr);
    GTreeEntry* two = child(informer, bank, "Two");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(informer.getDeviceOf(two), presets.node);
    EXPECT_EQ(informer.getBankOf(two), presets.bank);
    EXPECT_EQ(informer.getBankOf(root), nullptr);
    // Recalling the entry reaches the node, and the entry then counts as the current one.
    EXPECT_TRUE(informer.recall(two));
    EXPECT_EQ(presets.node->lastA, 2);
    EXPECT_TRUE(informer.isCurrent(two));

    // Switching editing on and off clears and sets the read-only flags.
    informer.setEditable(true);
    EXPECT_FALSE(informer.hasFlag(GTreeInformer::kNoRenaming));
    EXPECT_TRUE(informer.canRename(two->getObject()));
    informer.setEditable(false);
    EXPECT_TRUE(informer.hasFlag(GTreeInformer::kNoMoves));
    EXPECT_FALSE(informer.canRename(two->getObject()));
}

// The refused renames are checked twice, by their answer and by the titles left afterwards. The
// second half uses a bank that agrees, to show that the rename arrives there with the right
// preset.
TEST_F(DeviceBankInformerTest, renamesGoThroughTheBanksAndAReadOnlyBankKeepsItsName) {
    PDeviceBankInformer informer(presets.node);
    GTreeEntry* bank = child(informer, informer.getTree()->getRoot(), "Bank");
    GTreeEntry* folder = child(informer, bank, "Folder");
    GTreeEntry* one = child(informer, bank, "One");
    ASSERT_TRUE(folder && one);
    struct Case {
        const char* what;
        GTreeEntry* entry;
        const char16* text;
    };
    const Case cases[] = {
        {"a bank that is not editable", folder, u"Renamed"},
        {"a preset of a bank that renames nothing", one, u"Renamed"},
        {"no text", one, nullptr},
        {"an empty text", folder, u""},
        {"the node", informer.getTree()->getRoot(), u"Renamed"},
    };
    for (const Case& c : cases) EXPECT_FALSE(informer.renameEntry(c.entry, c.text)) << c.what;
    EXPECT_EQ(bankText8(informer.getTitle(folder->getObject())), "Folder") << "the editor shows the old name";
    EXPECT_EQ(bankText8(informer.getTitle(one->getObject())), "One");

    // A bank that renames its presets: the entry takes the text, the node's choice hears it.
    auto* editable = new EditableBank;
    editable->setName(u"Editable");
    editable->setPresetList(presets.list);
    auto* node = new PresetNode(editable);
    {
        // Editable from the start: the bank says so and was given no sub-banks, unlike the
        // mirrored bank in the deletion case.
        PDeviceBankInformer own(node);
        EXPECT_TRUE(own.isEditable());
        GTreeEntry* ownBank = child(own, own.getTree()->getRoot(), "Editable");
        GTreeEntry* three = child(own, ownBank, "Three");
        ASSERT_NE(three, nullptr);
        // Listening has to begin before the rename, or the one change message would be missed.
        MessageLog heard(editable);
        EXPECT_TRUE(own.renameEntry(three, u"Third"));
        // "Three" is the third preset, so its index counted from zero is 2.
        EXPECT_EQ(editable->renamedIndex, 2);
        EXPECT_EQ(bankText8(own.getTitle(three->getObject())), "Third");
        EXPECT_EQ(heard.count(PPresetBank::kBankChanged), 1);
    }
    node->release();
    editable->release();
}

// Deletion needs both editing switched on and a bank that lets its presets go. The answer is 1 for
// success and -1 for a refusal, not a number of presets: removing two also gives 1.
TEST_F(DeviceBankInformerTest, deletesThePresetsOfOneBankThatAllowsIt) {
    {
        PDeviceBankInformer informer(presets.node);
        GTreeEntry* bank = child(informer, informer.getTree()->getRoot(), "Bank");
        GTreeEntry* one = child(informer, bank, "One");
        EXPECT_EQ(informer.deleteEntries({one}), -1) << "not editable";
        informer.setEditable(true);
        EXPECT_EQ(informer.deleteEntries({one}), -1) << "the host's banks keep their presets";
        EXPECT_EQ(presets.bank->countPresets(), 3);
    }
    auto* editable = new EditableBank;
    editable->setName(u"Editable");
    editable->setPresetList(presets.list);
    // Gives the bank the sub-banks of the list, which provides the "Folder" entry and also makes
    // the informer start read-only.
    PresetTree::mirror(editable, presets.list);
    auto* node = new PresetNode(editable);
    {
        PDeviceBankInformer informer(node);
        EXPECT_FALSE(informer.isEditable()) << "its sub-banks are the host's";
        informer.setEditable(true);
        GTreeEntry* bank = child(informer, informer.getTree()->getRoot(), "Editable");
        GTreeEntry* one = child(informer, bank, "One");
        GTreeEntry* three = child(informer, bank, "Three");
        GTreeEntry* folder = child(informer, bank, "Folder");
        GTreeEntry* alpha = child(informer, folder, "Alpha");
        ASSERT_TRUE(one && three && alpha);
        // "One" lies in the bank and "Alpha" in its folder; a mixed choice is refused as a whole,
        // so "One" is still there for the deletion below.
        EXPECT_EQ(informer.deleteEntries({one, alpha}), -1) << "entries of two parents";
        EXPECT_EQ(informer.deleteEntries({}), -1);
        // The presets sit at 0 and 2. Once the first is removed "Three" has moved to 1, so
        // deleting by the old indices in rising order would miss it; the check that only "Two" is
        // left covers this.
        EXPECT_EQ(informer.deleteEntries({one, three}), 1);
        EXPECT_EQ(editable->countPresets(), 1);
        EXPECT_EQ(std::string(editable->getPresetName(0).text8()), "Two");
        EXPECT_NE(child(informer, bank, "Two"), nullptr) << "the bank's entry shows what is left";
        EXPECT_EQ(child(informer, bank, "One"), nullptr);
    }
    node->release();
    editable->release();
}

TEST_F(DeviceBankInformerTest, aPaneRevertsItsChangesWhenEditingIsSwitchedOff) {
    auto* pane = new CountingPane;
    EXPECT_EQ(pane->getPresetIndex(), 0);
    EXPECT_FALSE(pane->hasTarget());
    pane->setEditEnabled(true);
    pane->getModifiedValue()->setValue(1);
    // Switching on while already on must not count as leaving the editor, so the modified state
    // survives.
    pane->setEditEnabled(true);
    EXPECT_EQ(pane->reverts, 0) << "switched on: kept";
    pane->setEditEnabled(false);
    EXPECT_EQ(pane->reverts, 1);
    // Cleared by switching editing off, since the pane's own revertChanges only counts.
    EXPECT_EQ(pane->getModifiedValue()->getValue(), 0);
    EXPECT_FALSE(pane->isEditEnabled());
    // The modified value is 0 by now, so switching off again has nothing to revert and the count
    // stays at 1.
    pane->setEditEnabled(false);
    EXPECT_EQ(pane->reverts, 1) << "nothing modified: nothing reverted";
    pane->release();
}

} // namespace
