// The preset choice of a device node and the popup browser's informer, headless:
// - an edit of the node's preset choice value recalls the chosen preset into the node, also from
//   a sub-bank; the value's text is the preset's name, typing renames only where the bank allows;
// - the value follows its bank's change hints and detaches from a bank that goes;
// - the browser's tree: contents without a filter, the filter's flattened banks and matches
//   (letter case aside, a matching bank name takes every preset of that bank), activation by
//   click, final choice and a current preset, the delayed activation of a selection.
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/ppresetchoicevalue.h"
#include "sequencer/mixer/slots/ppresetinformers.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/ui/window/core/uiclock.h"
#include "sequencer/win/urect.h"
#include "tests/mixer/slots/presettesting.h"
#include "tests/mixer/slots/slottesting.h"

#include <string>
#include <vector>

namespace {

std::string text8(const String& text) {
    return text.text8() ? text.text8() : "";
}

// A bank over a list whose presets may be renamed (the host's banks refuse it).
class RenamingBank : public PHostPresets {
public:
    bool canRenamePresets() override { return true; }
    bool renamePreset(const char16* text, int32 index) override {
        renamed.push_back({String(text), index});
        return agrees;
    }
    std::vector<std::pair<String, int32>> renamed;
    bool agrees = true;
};

// The browser host of the window side, recording what it is asked.
class RecordingHost : public PPresetChoiceInformer::Host {
public:
    void selectAndReveal(GTreeEntry* entry) override { revealed = entry; }
    void focusTrees() override { ++focused; }
    void closeBrowser() override { ++closed; }
    GTreeEntry* revealed = nullptr;
    int32 focused = 0;
    int32 closed = 0;
};

// A clock the test moves by hand.
uint32 presetChoiceTestTick = 1000;
const UIClock presetChoiceTestClock{[] { return presetChoiceTestTick; }, [](int32) {}};

class PresetChoiceTest : public SlotTest {
protected:
    void SetUp() override {
        SlotTest::SetUp();
        PPresetChoiceInformer::setFilterText(u"");
    }
    void TearDown() override {
        PPresetChoiceInformer::setFilterText(u"");
        SlotTest::TearDown();
    }

    // The titles of entry's sub-entries, fetched on demand.
    static std::vector<std::string> titles(PPresetInformerBase& informer, GTreeEntry* entry) {
        std::vector<std::string> out;
        informer.getTree()->fetchContents(entry);
        for (int32 i = 0; i < entry->subEntryCount(); ++i) {
            const char16* title = informer.getTitle(entry->getSubEntryAt(i)->getObject());
            out.push_back(title ? text8(String(title)) : "");
        }
        return out;
    }
    // The sub-entry of entry with that title; null when none.
    static GTreeEntry* child(PPresetInformerBase& informer, GTreeEntry* entry, const char* title) {
        informer.getTree()->fetchContents(entry);
        for (int32 i = 0; i < entry->subEntryCount(); ++i) {
            GTreeEntry* sub = entry->getSubEntryAt(i);
            const char16* text = informer.getTitle(sub->getObject());
            if (text && text8(String(text)) == title) return sub;
        }
        return nullptr;
    }

    PresetTree presets;
};

TEST_F(PresetChoiceTest, anEditOfTheChoiceRecallsTheChosenPresetIntoTheNode) {
    PPresetChoiceValue* choice = presets.node->getPresetChoiceValue();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->getMax(), 6) << "seven presets across the tree";
    struct Case {
        int32 flat;
        int64 a;
        const char* name;
    };
    // Flat order: the bank's own three, "Folder"'s two, "Other"'s one, then "Deep Folder"'s.
    const Case cases[] = {{1, 2, "Two"}, {3, 11, "Alpha"}, {5, 21, "Gamma"}, {6, 31, "Delta"}, {0, 1, "One"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32 before = presets.node->applyCount;
        choice->getPlug()->setValueWith(c.flat, true);
        EXPECT_EQ(presets.node->applyCount, before + 1) << "one recall per edit";
        EXPECT_EQ(presets.node->lastA, c.a);
        EXPECT_EQ(choice->getValue(), c.flat);
        String shown;
        choice->toString(shown);
        EXPECT_EQ(text8(shown), c.name);
    }
    // The node's hooks hear each recall around its snapshot restore; a refusal fails it.
    presets.node->hooks.clear();
    choice->getPlug()->setValueWith(4, true);
    EXPECT_EQ(presets.node->hooks, (std::vector<std::string>{"before -1 data bank", "after -1 data bank"}));
    presets.node->acceptsBefore = false;
    EXPECT_FALSE(presets.bank->recallPreset(0, presets.node)) << "the node refused the recall";
    EXPECT_EQ(choice->getValue(), 4) << "a refused recall leaves the choice";
    presets.node->acceptsBefore = true;
    // A plain set (the recall's own, say) recalls nothing.
    const int32 before = presets.node->applyCount;
    choice->setValue(2);
    EXPECT_EQ(presets.node->applyCount, before);
    // Typing into a host bank's field renames nothing.
    choice->plugSetText(u"New Name");
    EXPECT_EQ(text8(presets.bank->getPresetName(2)), "Three");
}

TEST_F(PresetChoiceTest, theTextNamesTheCurrentPresetAndTypingRenamesWhereTheBankAllows) {
    auto* empty = new PHostPresets;
    empty->setBankId(u"");
    auto* node = new PresetNode(empty);
    String shown = u"left over";
    node->getPresetChoiceValue()->toString(shown);
    EXPECT_TRUE(shown.isEmpty()) << "no presets, no text";
    node->getPresetChoiceValue()->plugSetText(u"Anything");
    node->release();
    empty->release();

    auto* renaming = new RenamingBank;
    renaming->setPresetList(presets.list);
    auto* renamingNode = new PresetNode(renaming);
    PPresetChoiceValue* choice = renamingNode->getPresetChoiceValue();
    choice->setValue(1);
    deliver();
    {
        MessageLog heard(choice);
        for (bool agrees : {false, true}) {
            renaming->agrees = agrees;
            choice->plugSetText(u"Renamed");
            deliver();
        }
        EXPECT_EQ(heard.count(UValue::kChanged), 1) << "only the rename the bank agreed to is told";
    }
    ASSERT_EQ(renaming->renamed.size(), 2u);
    EXPECT_EQ(renaming->renamed[1].second, 1) << "the current preset's local index";
    renamingNode->release();
    renaming->release();
}

TEST_F(PresetChoiceTest, theChoiceFollowsTheBanksChangeHints) {
    PPresetChoiceValue* choice = presets.node->getPresetChoiceValue();
    struct Case {
        const char* what;
        int32 current;
        int32 first;
        int32 delta;
        int32 expected;
    };
    const Case cases[] = {
        {"the current preset removed: the bank's current index for the node", 3, 2, -2, 0},
        {"a later preset shifts down", 5, 2, -2, 3},
        {"an earlier preset stays", 1, 2, -2, 1},
        {"an insertion before shifts up", 4, 4, 1, 5},
        {"an insertion after leaves it", 2, 4, 1, 2},
        {"no delta, no change", 4, 0, 0, 4},
    };
    for (const Case& c : cases) {
        choice->setValue(c.current);
        presets.bank->getSubBank(0)->notifyBankChanged(c.first, c.delta);
        EXPECT_EQ(choice->getValue(), c.expected) << c.what;
    }

    // Attaching another bank: the value moves to it and leaves the old one.
    auto* other = new PHostPresets;
    other->setPresetList(presets.list->getSubList(0));
    choice->attachBank(other, 1);
    EXPECT_EQ(choice->getBank(), other);
    EXPECT_EQ(choice->getValue(), 1);
    choice->setValue(0);
    presets.bank->notifyBankChanged(0, 3);
    EXPECT_EQ(choice->getValue(), 0) << "the old bank is no longer heard";
    other->notifyBankChanged(0, 1);
    EXPECT_EQ(choice->getValue(), 1);
    other->release();
}

TEST_F(PresetChoiceTest, theBrowserShowsBanksThenPresetsAndFiltersByTheSharedText) {
    PPresetChoiceInformer informer(presets.node);
    GTreeEntry* root = informer.getTree()->getRoot();
    using Titles = std::vector<std::string>;
    EXPECT_EQ(titles(informer, root), (Titles{"Folder", "Other", "One", "Two", "Three"}));
    EXPECT_TRUE(informer.isFolder(root->getObject(), nullptr));

    struct Case {
        const char16* filter;
        Titles root;
        const char* openBank; // a bank entry of the root whose contents are checked, or none
        Titles inBank;
    };
    const Case cases[] = {
        {u"t", {"Folder", "Other", "Two", "Three"}, "Folder", {"Beta"}},
        {u"TWO", {"Two"}, nullptr, {}},
        // A bank whose name matches brings every preset of it, whatever their names; the bank
        // inside "Other" that matches is listed beside it, flattened.
        {u"fold", {"Folder", "Deep Folder"}, "Folder", {"Alpha", "Beta"}},
        {u"deep", {"Deep Folder"}, "Deep Folder", {"Delta"}},
        {u"gam", {"Other"}, "Other", {"Deep Folder", "Gamma"}},
        {u"nothing like it", {}, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text8(String(c.filter)));
        informer.setFilter(c.filter);
        EXPECT_EQ(text8(PPresetChoiceInformer::getFilterText()), text8(String(c.filter)));
        EXPECT_EQ(titles(informer, root), c.root);
        if (!c.openBank) continue;
        GTreeEntry* bank = child(informer, root, c.openBank);
        ASSERT_NE(bank, nullptr);
        EXPECT_TRUE(bank->isExpanded()) << "every entry is open while filtering";
        EXPECT_EQ(titles(informer, bank), c.inBank);
    }
    informer.setFilter(u"");
    EXPECT_EQ(titles(informer, root), (Titles{"Folder", "Other", "One", "Two", "Three"}));
}

TEST_F(PresetChoiceTest, activatingRecallsClosesOnAFinalOrCurrentChoiceAndTogglesBanks) {
    PPresetChoiceInformer informer(presets.node);
    RecordingHost host;
    informer.setHost(&host);
    GTree* tree = informer.getTree();
    GTreeEntry* root = tree->getRoot();
    PPresetChoiceValue* choice = presets.node->getPresetChoiceValue();
    choice->setValue(0);

    // Opening selects the current preset ("One") and asks for the focus.
    informer.prepareOpen();
    ASSERT_NE(host.revealed, nullptr);
    EXPECT_TRUE(informer.isCurrent(host.revealed));
    EXPECT_EQ(host.revealed, child(informer, root, "One"));
    FMessenger::instance()->dispatchMessages();
    EXPECT_EQ(host.focused, 1);

    struct Case {
        const char* what;
        const char* bank; // the bank holding the preset, or none for the root
        const char* preset;
        int32 clickKind;
        int32 flat;   // the choice afterwards
        int32 closed; // closes so far
    };
    const Case cases[] = {
        {"a single click recalls and stays open", nullptr, "Two", 0, 1, 0},
        {"Return on another recalls and stays open", "Folder", "Beta", 4, 4, 0},
        {"Return on the current one closes", "Folder", "Beta", 4, 4, 1},
        {"a double click recalls and closes", nullptr, "Three", 1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GTreeEntry* holder = c.bank ? child(informer, root, c.bank) : root;
        ASSERT_NE(holder, nullptr);
        GTreeEntry* entry = child(informer, holder, c.preset);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(informer.onCellClick(entry, URect(), 0, nullptr, c.clickKind));
        EXPECT_EQ(choice->getValue(), c.flat);
        EXPECT_EQ(host.closed, c.closed);
    }

    // A recall the node refuses changes nothing and closes nothing, even as a final choice.
    presets.node->accepts = false;
    EXPECT_FALSE(informer.activate(child(informer, root, "One"), true));
    EXPECT_EQ(choice->getValue(), 2);
    EXPECT_EQ(host.closed, 2);
    presets.node->accepts = true;

    // A bank opens and closes.
    GTreeEntry* folder = child(informer, root, "Other");
    ASSERT_NE(folder, nullptr);
    const bool wasOpen = folder->isExpanded();
    EXPECT_TRUE(informer.activate(folder, false));
    EXPECT_NE(folder->isExpanded(), wasOpen);
    EXPECT_TRUE(informer.activate(folder, false));
    EXPECT_EQ(folder->isExpanded(), wasOpen);
}

TEST_F(PresetChoiceTest, aSelectionIsActivatedOnlyAfterTheWait) {
    const UIClock* before = uiclock::set(&presetChoiceTestClock);
    PPresetChoiceInformer informer(presets.node);
    PPresetChoiceValue* choice = presets.node->getPresetChoiceValue();
    choice->setValue(0);
    FMessage idle(IMainLoop::kIdleMessage);

    // Without a selected entry the wait ends with nothing done.
    informer.selectionChanged(nullptr, 0, nullptr);
    EXPECT_TRUE(informer.isActivationPending());
    presetChoiceTestTick += PPresetChoiceInformer::kActivationDelay;
    informer.handleMessage(&idle);
    EXPECT_FALSE(informer.isActivationPending());
    EXPECT_EQ(choice->getValue(), 0);

    // Early idle steps leave it waiting; a newer selection restarts the wait.
    informer.selectionChanged(nullptr, 0, nullptr);
    presetChoiceTestTick += PPresetChoiceInformer::kActivationDelay - 1;
    informer.handleMessage(&idle);
    EXPECT_TRUE(informer.isActivationPending());
    informer.selectionChanged(nullptr, 0, nullptr);
    presetChoiceTestTick += 2;
    informer.handleMessage(&idle);
    EXPECT_TRUE(informer.isActivationPending());
    uiclock::set(before);
}

} // namespace
