// Preset banks as a tree: flat numbering across sub-banks, locating a flat index, the change hint
// on the root, the name and node ID, the stored name, and a rename of a bank that is not
// editable.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/devices/ppresetchoicevalue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A bank of n presets that only counts them.
class CountingBank : public PPresetBank {
public:
    // The count covers the bank's own presets only; those of sub-banks come from the tree.
    explicit CountingBank(int32 presets, const char16* title = u"Bank") : presets(presets) { setName(title); }
    CmObject* clone() const override { return new CountingBank(*this); }
    int32 countPresets() override { return presets; }
    PPreset* getPreset(int32) override { return nullptr; }
    int32 getCurrentIndex(PDeviceNode*) override { return -1; }
    bool isEditable() override { return editable; }

    int32 presets;
    bool editable = false;
};

class HintLog : public FObject {
public:
    // The log keeps a plain pointer to the bank and removes itself in its destructor, so it has to
    // end before the bank does. In the test it is a local, and the root is released later, in
    // TearDown.
    explicit HintLog(PPresetBank* bank) : bank(bank) { bank->addDependent(this); }
    ~HintLog() override { bank->removeDependent(this); }
    // The hint is read inside the update because it holds only while the notification runs;
    // afterwards it reads 0 and 0 again.
    void update(FUnknown*, int32 message) override {
        int32 first = 0, delta = 0;
        bank->getChangeHint(first, delta);
        heard.push_back({message, first, delta});
    }
    PPresetBank* bank;
    std::vector<std::vector<int32>> heard;
};

class PresetBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
        // 3 presets; sub-banks of 2 and 4 presets, the second with a sub-bank of 1; a node that is
        // no bank between them does not count.
        root = new CountingBank(3, u"Root");
        first = new CountingBank(2, u"First");
        second = new CountingBank(4, u"Second");
        inner = new CountingBank(1, u"Inner");
        root->addChild(first);
        root->addChild(new FNode("not a bank", nullptr));
        root->addChild(second);
        second->addChild(inner);
    }
    // Only the root is released: the children were handed to the tree with addChild.
    void TearDown() override { root->release(); }

    CountingBank* root = nullptr;
    CountingBank* first = nullptr;
    CountingBank* second = nullptr;
    CountingBank* inner = nullptr;
};

TEST_F(PresetBankTest, presetsAreNumberedDepthFirstAcrossTheSubBanks) {
    // The root's own 3, then 2, 4 and 1 make 10; the second sub-bank counts its own 4 and the
    // inner 1.
    EXPECT_EQ(root->getTotalPresetCount(), 10);
    EXPECT_EQ(second->getTotalPresetCount(), 5);
    struct Flat {
        CountingBank* bank;
        int32 local;
        int32 flat;
    };
    // A bank's own presets come before those of its sub-banks. The root takes 0 to 2, the first
    // sub-bank 3 and 4, the second 5 to 8 and the inner one 9. A local index outside the bank's
    // own presets gives -1, even where the flat number exists: the root's 3 is not passed on to
    // the first sub-bank.
    const Flat flats[] = {{root, 0, 0},     {root, 2, 2},   {root, 3, -1},  {first, 0, 3},
                          {first, 1, 4},    {first, 2, -1}, {second, 0, 5}, {second, 3, 8},
                          {second, -1, -1}, {inner, 0, 9},  {inner, 1, -1}};
    for (const Flat& f : flats)
        EXPECT_EQ(f.bank->getFlatIndex(f.local), f.flat) << f.bank->getName() << " " << f.local;

    struct Located {
        int32 flat;
        CountingBank* bank; // null: beyond the tree
        int32 local;
    };
    const Located located[] = {{0, root, 0},  {2, root, 2},      {3, first, 0},
                               {4, first, 1}, {5, second, 0},    {8, second, 3},
                               {9, inner, 0}, {10, nullptr, -1}, {-1, nullptr, -1}};
    for (const Located& l : located) {
        // 42 is no valid answer, so the test sees that locatePreset also writes -1 when it finds
        // no bank.
        int32 local = 42;
        EXPECT_EQ(root->locatePreset(l.flat, local), l.bank) << "flat " << l.flat;
        EXPECT_EQ(local, l.local) << "flat " << l.flat;
    }
    int32 local = 0;
    // The second bank's own presets take 0 to 3 here, so 4 is the inner bank's first.
    EXPECT_EQ(second->locatePreset(4, local), inner) << "a sub-bank locates from its own start";
    EXPECT_EQ(local, 0);
    // The index counts child nodes of either kind: the plain node keeps place 1, and the second
    // sub-bank is at 2, not 1.
    EXPECT_EQ(root->getSubBank(1), nullptr) << "the node that is no bank";
    EXPECT_EQ(root->getSubBank(2), second);
}

TEST_F(PresetBankTest, theRootCarriesTheChangeHintToItsDependents) {
    HintLog log(root);
    // Sent two levels below the root, while the log depends on the root alone; it must hear this
    // once.
    inner->notifyBankChanged(4, -2);
    ASSERT_EQ(log.heard.size(), 1u);
    EXPECT_EQ(log.heard[0], (std::vector<int32>{PPresetBank::kBankChanged, 4, -2}));
    // Starts at 7 so that the zeros below are seen to be written by getChangeHint.
    int32 first = 7, delta = 7;
    root->getChangeHint(first, delta);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(delta, 0);
}

TEST_F(PresetBankTest, theNameIsTheNodeIdAndUniqueAmongSiblings) {
    first->setName(u"Strings");
    second->setName(u"Strings");
    EXPECT_EQ(std::string(first->getName()), "Strings");
    EXPECT_EQ(std::string(second->getName()), "Strings 2");
    // Only the node ID gets the number that keeps siblings apart; the bank name stays as it was
    // set, so two banks may show the same name.
    EXPECT_EQ(std::string(second->getBankName().text8()), "Strings");
}

TEST_F(PresetBankTest, aBankThatIsNotEditableRefusesARename) {
    EXPECT_FALSE(first->renameBank(u"Renamed")) << "nothing changed, so the answer is false";
    EXPECT_EQ(std::string(first->getBankName().text8()), "First");
    first->editable = true;
    EXPECT_TRUE(first->renameBank(u"Renamed"));
    EXPECT_EQ(std::string(first->getBankName().text8()), "Renamed");
    // A rename that is accepted changes the node ID along with the bank name.
    EXPECT_EQ(std::string(first->getName()), "Renamed");
}

TEST_F(PresetBankTest, theStoredNameFallsBackToTheNodeId) {
    FAttributes stored;
    ASSERT_TRUE(first->storeAttributes(stored));
    CountingBank copy(0, u"");
    ASSERT_TRUE(copy.restoreAttributes(stored));
    EXPECT_EQ(std::string(copy.getBankName().text8()), "First");

    FAttributes withoutName;
    // Only the ID is stored here, so the restored name can come from nowhere else.
    withoutName.setString(PPresetBank::kIdKey, u"Only The Id");
    CountingBank fromId(0, u"");
    fromId.restoreAttributes(withoutName);
    EXPECT_EQ(std::string(fromId.getBankName().text8()), "Only The Id");
}

} // namespace
