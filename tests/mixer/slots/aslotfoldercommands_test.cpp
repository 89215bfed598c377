// The rack's commands: the context menus of a slot and of the whole rack per rack kind and
// clipboard kind, "Bypass Slot", "Copy Slot" and "Paste Slot" acting on the pointed slot only,
// the whole rack's copy and paste, clearing, the drop of a whole rack, the presets menu and its
// "Reset Inserts".
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/values/menus/contextmenumessage.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "tests/mixer/slots/slottesting.h"
#include "tests/support/scriptedalerts.h"
#include "tests/support/text.h"

#include <string>
#include <vector>

namespace {

// A slot that stores one number and keeps the mode of its last restore; "bypass" and "on" as an
// insert has them.
class NumberSlot : public ASlot {
public:
    explicit NumberSlot(int32 number) : number(number) {}
    bool storeAttributes(FAttributes& attributes) override {
        // The number is written before the result is decided, so a slot that fails still leaves
        // its "Number" in the tree. Only the returned false tells the caller that the tree is
        // incomplete.
        return attributes.setInt("Number", number) && !failsToStore;
    }
    bool restoreAttributes(FAttributes& attributes) override {
        int32 stored = 0;
        // A tree without "Number" leaves the present number as it is, and the restore still counts
        // as successful.
        if (attributes.getInt("Number", stored)) number = stored;
        return true;
    }
    bool restoreWithMode(FAttributes& attributes, int32 mode) override {
        // The mode is kept for the tests. A slot restored without a mode, or not at all, keeps -1,
        // which shows that a paste left it alone.
        restoredMode = mode;
        return restoreAttributes(attributes);
    }
    // The racks in these tests start with numbers other than 0, so a 0 found later means the slot
    // was cleared.
    void reset() override { number = 0; }
    int32 number;
    int32 restoredMode = -1;
    bool failsToStore = false;
};

// The slots belong to the rack, and the rack belongs to the caller, who releases it.
ASlotFolder* numberRack(const char8* name, std::vector<int32> numbers) {
    auto* rack = new ASlotFolder(name);
    for (int32 number : numbers) rack->addChild(new NumberSlot(number));
    return rack;
}

// Slots are cast without a check, so this works only for racks filled by numberRack.
std::vector<int32> numbersOf(ASlotFolder* rack) {
    std::vector<int32> numbers;
    for (int32 i = 0; i < rack->countSlots(); ++i)
        numbers.push_back(static_cast<NumberSlot*>(rack->getSlot(i))->number);
    return numbers;
}

// A message as the rack's views send it; section null leaves "sectionID" out.
void pointAt(FMessage& message, const char8* section) {
    // The section is text that counts slots from 1, so "2" is index 1. Leaving it out and sending
    // an empty text are two different messages, and the menu test covers both.
    message.setInt(ASlotFolder::kInPlaceAttribute, 1);
    if (section) message.setString8(ASlotFolder::kSectionAttribute, section);
}

// The return value is the rack's answer: 1 when the command is the rack's, even if nothing was
// done, and 0 when it is not. With interpret false the rack is only asked whether it takes the
// command. Action and message live on the stack and last just for the call.
int32 command(ASlotFolder* rack, const char8* name, const char8* section, bool interpret = true) {
    GAction action("Edit", name);
    FMessage message(interpret ? GAction::kInterpretMessage : GAction::kCanInterpretMessage);
    pointAt(message, section);
    message.setObject(GAction::kActionAttribute, &action, 0);
    return rack->handleMessage(&message);
}

struct MenuEntry {
    std::string title;
    bool enabled;
    bool operator==(const MenuEntry&) const = default;
};

std::vector<MenuEntry> contextMenu(ASlotFolder* rack, const char8* section) {
    UMenu menu;
    FMessage message(kContextMenuMessage);
    pointAt(message, section);
    // The menu travels inside the message and the rack fills it in place. Titles and states are
    // copied out before the menu goes out of scope, so the result holds no pointers into it.
    message.setObject(kContextMenuKey, &menu, 0);
    EXPECT_EQ(rack->handleMessage(&message), 1);
    std::vector<MenuEntry> entries;
    for (int32 i = 0; i < menu.countItems(); ++i)
        entries.push_back({text8(menu.getItem(i)->getTitle()), menu.getItem(i)->isEnabled()});
    return entries;
}

class RackCommandTest : public SlotTest {
protected:
    void SetUp() override {
        SlotTest::SetUp();
        MixerClipboard::create();
        // The clipboard is one shared instance and may hold content from before. Emptying it keeps
        // a leftover from enabling "Paste" or from being pasted.
        MixerClipboard::instance()->clear();
    }
    void TearDown() override {
        // The content is let go before the base fixture is taken down, the reverse of the order in
        // SetUp.
        MixerClipboard::instance()->clear();
        SlotTest::TearDown();
    }
    static MixerClipboard& clipboard() { return *MixerClipboard::instance(); }
};

TEST_F(RackCommandTest, menusOfASlotAndOfTheRackPerRackKindAndClipboardKind) {
    struct Case {
        const char8* rack;
        const char8* section; // null: none
        int32 clipboardKind;
        bool slotMenu;
        bool copyEnabled;
        bool pasteEnabled;
    };
    // Only a number from 1 to 3 points at a slot of these racks. A missing or empty section, "0",
    // "4" and "x" all give the rack's menu. "Paste" needs a clipboard kind that matches both the
    // rack's kind and the menu's scope: at slot 2 of the inserts kInsertSlot enables it, while
    // kInsertRack and kSendSlot do not.
    const Case cases[] = {
        {"Inserts", "2", MixerClipboard::kEmpty, true, true, false},
        {"Inserts", "2", MixerClipboard::kInsertSlot, true, true, true},
        {"Inserts", "2", MixerClipboard::kInsertRack, true, true, false},
        {"Inserts", "2", MixerClipboard::kSendSlot, true, true, false},
        {"Inserts", nullptr, MixerClipboard::kInsertRack, false, true, true},
        {"Inserts", "", MixerClipboard::kInsertSlot, false, true, false},
        {"Inserts", "0", MixerClipboard::kInsertRack, false, true, true},
        {"Inserts", "4", MixerClipboard::kInsertRack, false, true, true},
        {"Inserts", "x", MixerClipboard::kInsertRack, false, true, true},
        {"Sends", "1", MixerClipboard::kSendSlot, true, true, true},
        {"Sends", "1", MixerClipboard::kInsertSlot, true, true, false},
        {"Sends", nullptr, MixerClipboard::kSendRack, false, true, true},
        {"Sends", nullptr, MixerClipboard::kSendSlot, false, true, false},
        // Racks that do not copy: "Copy" disabled as "Paste" is, whatever the clipboard holds.
        {"Outputs", "1", MixerClipboard::kSendSlot, true, false, false},
        {"Foldbacks", nullptr, MixerClipboard::kSendRack, false, false, false},
        {"PLUX Instruments", nullptr, MixerClipboard::kInsertRack, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rack) + " section " + (c.section ? c.section : "none") + " kind " +
                     std::to_string(c.clipboardKind));
        // The trees are empty, so the menu is judged by the clipboard's kind alone and not by what
        // the content holds. The clipboard takes over the new tree.
        clipboard().set(c.clipboardKind, c.clipboardKind ? new FAttributes : nullptr);
        ASlotFolder* rack = numberRack(c.rack, {1, 2, 3});
        const std::vector<MenuEntry> entries = contextMenu(rack, c.section);
        // Both menus have the same five places, which lets the checks below use index 2 for
        // copying and 3 for pasting. The assertion guards those accesses.
        ASSERT_EQ(entries.size(), 5u);
        const std::vector<std::string> titles =
            c.slotMenu
                ? std::vector<std::string>{"Bypass Slot", "~-~", "Copy Slot", "Paste Slot", "Clear Slot"}
                : std::vector<std::string>{"Bypass", "~-~", "Copy", "Paste", "Clear"};
        for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].title, titles[i]) << i;
        EXPECT_EQ(entries[2].enabled, c.copyEnabled);
        EXPECT_EQ(entries[3].enabled, c.pasteEnabled);
        rack->release();
    }
}

TEST_F(RackCommandTest, bypassSlotTogglesThatSlotOnly) {
    ASlotFolder* inserts = makeInserts(3);
    // Slots are switched on first, since a slot that is off does not count for the rack's bypass.
    for (int32 i = 0; i < 3; ++i) insertAt(inserts, i)->getOnValue()->setValue(1);
    EXPECT_EQ(command(inserts, ASlotFolder::kBypassCommand, "2"), 1);
    for (int32 i = 0; i < 3; ++i) EXPECT_EQ(insertAt(inserts, i)->isBypassed(), i == 1) << i;
    // One bypassed slot out of three does not make the rack bypassed, so its own value stays 0.
    EXPECT_EQ(inserts->findValue("bypass")->getValue(), 0);
    command(inserts, ASlotFolder::kBypassCommand, "2");
    EXPECT_FALSE(insertAt(inserts, 1)->isBypassed()) << "toggled back";
    // The rack's entry bypasses the whole rack.
    command(inserts, ASlotFolder::kBypassCommand, nullptr);
    for (int32 i = 0; i < 3; ++i) EXPECT_TRUE(insertAt(inserts, i)->isBypassed()) << i;
    inserts->release();

    // A send slot's "Bypass Slot" is its "on".
    auto* sends = new ASlotFolder("Sends");
    for (int32 i = 0; i < 3; ++i) {
        auto* send = new ASendSlot(nullptr, i);
        sends->addChild(send);
        send->setActive(true);
    }
    sends->findValue("summingMode")->setValue(1);
    // Section "3" is index 2. That send goes off while the other two stay on, so the command does
    // not spread through the rack.
    command(sends, ASlotFolder::kBypassCommand, "3");
    for (int32 i = 0; i < 3; ++i) EXPECT_EQ(static_cast<ASendSlot*>(sends->getSlot(i))->isOn(), i != 2) << i;
    sends->release();
}

TEST_F(RackCommandTest, copySlotAndPasteSlotCarryThatSlotOnly) {
    ASlotFolder* from = numberRack("Inserts", {1, 2, 3});
    ASlotFolder* into = numberRack("Inserts", {7, 8, 9});
    EXPECT_EQ(command(from, "Copy", "2"), 1);
    // The kind is asserted before the cast below, which relies on a copied slot being held as an
    // attribute tree.
    ASSERT_EQ(clipboard().getKind(), MixerClipboard::kInsertSlot);
    auto* copied = static_cast<FAttributes*>(clipboard().getContent());
    // The copy keeps the index it came from, counted from 0, next to the slot's own tree: section
    // "2" is stored as index 1 with "Number" 2.
    EXPECT_EQ(copied->getIntValue(ASlotFolder::kSlotIndexKey), 1);
    ASSERT_NE(copied->getAttributes(ASlotFolder::kSlotKey), nullptr);
    EXPECT_EQ(copied->getAttributes(ASlotFolder::kSlotKey)->getIntValue("Number"), 2);

    // The section pointed at decides where the copy goes, not the index stored with it. The 2
    // taken from index 1 lands at index 2, which turns 7, 8, 9 into 7, 8, 2.
    EXPECT_EQ(command(into, "Paste", "3"), 1);
    EXPECT_EQ(numbersOf(into), (std::vector<int32>{7, 8, 2}));
    EXPECT_EQ(static_cast<NumberSlot*>(into->getSlot(2))->restoredMode, 1) << "restored in paste mode";
    // The -1 shows that slot 0 was not restored at all. Comparing numbers alone would miss a
    // restore that happened to write the same number.
    EXPECT_EQ(static_cast<NumberSlot*>(into->getSlot(0))->restoredMode, -1);
    // A slot's copy is no rack: the rack's "Paste" leaves the rack alone.
    command(into, "Paste", nullptr);
    EXPECT_EQ(numbersOf(into), (std::vector<int32>{7, 8, 2}));
    EXPECT_EQ(numbersOf(from), (std::vector<int32>{1, 2, 3}));
    from->release();
    into->release();
}

TEST_F(RackCommandTest, aSendSlotsCopyCarriesItsOwnSettingsToTheSlotPointedAt) {
    // Source and target are built alike, so any difference found in the target must come from the
    // paste.
    auto makeSends = [] {
        auto* sends = new ASlotFolder("Sends");
        for (int32 i = 0; i < 3; ++i) sends->addChild(new ASendSlot(nullptr, i));
        sends->findValue("summingMode")->setValue(1);
        return sends;
    };
    ASlotFolder* from = makeSends();
    ASlotFolder* into = makeSends();
    auto sendAt = [](ASlotFolder* rack, int32 i) { return static_cast<ASendSlot*>(rack->getSlot(i)); };
    // On, pre-fader and level are all changed on the source, so each of the three must travel with
    // the copy.
    sendAt(from, 0)->setActive(true);
    sendAt(from, 0)->setPreFader(true);
    sendAt(from, 0)->setLevel(0.5f);
    // The level is read before pasting and serves as the reference for the two slots that must not
    // change, so the test does not depend on what the default level is.
    const float untouched = sendAt(into, 0)->getSendLevel();
    command(from, "Copy", "1");
    EXPECT_EQ(clipboard().getKind(), MixerClipboard::kSendSlot);
    // Copied from the first send and pasted at the third, so the settings have to leave their own
    // index behind.
    command(into, "Paste", "3");
    EXPECT_TRUE(sendAt(into, 2)->isOn());
    EXPECT_TRUE(sendAt(into, 2)->isPreFaderSend());
    EXPECT_FLOAT_EQ(sendAt(into, 2)->getSendLevel(), 0.5f);
    for (int32 i = 0; i < 2; ++i) {
        EXPECT_FALSE(sendAt(into, i)->isOn()) << i;
        EXPECT_FALSE(sendAt(into, i)->isPreFaderSend()) << i;
        EXPECT_FLOAT_EQ(sendAt(into, i)->getSendLevel(), untouched) << i;
    }
    from->release();
    into->release();
}

TEST_F(RackCommandTest, theRacksCopyAndPasteCarryEverySlot) {
    ASlotFolder* from = numberRack("Sends", {1, 2, 3});
    ASlotFolder* into = numberRack("Sends", {7, 8, 9});
    command(from, "Copy", nullptr);
    EXPECT_EQ(clipboard().getKind(), MixerClipboard::kSendRack);
    // The clipboard holds a whole rack while the command points at slot 1. The kinds do not fit,
    // so nothing is pasted, although the first stored slot could have been taken.
    command(into, "Paste", "1");
    EXPECT_EQ(numbersOf(into), (std::vector<int32>{7, 8, 9})) << "a slot's paste takes no rack";
    command(into, "Paste", nullptr);
    EXPECT_EQ(numbersOf(into), (std::vector<int32>{1, 2, 3}));
    // The rack's paste must restore each slot with the paste mode, just as the paste of a single
    // slot does, and not through a plain restore.
    for (int32 i = 0; i < 3; ++i) EXPECT_EQ(static_cast<NumberSlot*>(into->getSlot(i))->restoredMode, 1) << i;
    from->release();
    into->release();
}

TEST_F(RackCommandTest, racksThatDoNotCopyLeaveTheClipboardAlone) {
    // The pointer is kept to compare it later: the same object must still be there, not an equal
    // copy. The clipboard owns it, so the test does not release it.
    auto* held = new FAttributes;
    clipboard().set(MixerClipboard::kInsertRack, held);
    ASlotFolder* outputs = numberRack("Outputs", {1, 2});
    // The answer is 1 although nothing is copied. The rack claims the command as its own and
    // leaves the clipboard as it was, for one slot and for the whole rack.
    EXPECT_EQ(command(outputs, "Copy", "1"), 1);
    EXPECT_EQ(command(outputs, "Copy", nullptr), 1);
    EXPECT_EQ(clipboard().getKind(), MixerClipboard::kInsertRack);
    EXPECT_EQ(clipboard().getContent(), held);
    outputs->release();
}

TEST_F(RackCommandTest, pasteAnswersOneWithNothingToPaste) {
    ASlotFolder* rack = numberRack("Inserts", {1, 2});
    // The clipboard is empty here, and all four combinations of asking or acting, at a slot or at
    // the rack, must answer 1. The cast gives both list elements the same type; a bare nullptr
    // beside a string would not let the list's type be deduced.
    for (const bool interpret : {true, false})
        for (const char8* section : {"1", static_cast<const char8*>(nullptr)})
            EXPECT_EQ(command(rack, "Paste", section, interpret), 1);
    // Content that is no attribute tree is nothing to paste either.
    clipboard().set(MixerClipboard::kInsertRack, new UValue);
    EXPECT_EQ(command(rack, "Paste", nullptr), 1);
    EXPECT_EQ(numbersOf(rack), (std::vector<int32>{1, 2}));
    // Other commands and other categories are not the rack's.
    EXPECT_EQ(command(rack, "Select All", nullptr), 0);
    GAction other("Audio", "Copy");
    FMessage message(GAction::kInterpretMessage);
    pointAt(message, nullptr);
    message.setObject(GAction::kActionAttribute, &other, 0);
    EXPECT_EQ(rack->handleMessage(&message), 0);
    rack->release();
}

TEST_F(RackCommandTest, clearSlotClearsThatSlotWithoutAskingAndClearAsksFirst) {
    ASlotFolder* rack = numberRack("Inserts", {1, 2, 3});
    {
        // No answers are scripted because none should be needed. Each block has its own alerts
        // object, so the questions of one step are not counted in the next.
        ScriptedAlerts alerts;
        command(rack, "Delete", "2");
        EXPECT_TRUE(alerts.getQuestions().empty());
        EXPECT_EQ(numbersOf(rack), (std::vector<int32>{1, 0, 3}));
    }
    {
        // Answer 2 declines: the question was put, and the numbers stay 1, 0, 3 as the step before
        // left them.
        ScriptedAlerts alerts({2});
        command(rack, "Delete", nullptr);
        EXPECT_EQ(alerts.getTexts(), (std::vector<std::string>{"Are you sure you want to reset this rack?"}));
        EXPECT_EQ(numbersOf(rack), (std::vector<int32>{1, 0, 3}));
    }
    {
        // Answer 1 confirms, and all slots are reset.
        ScriptedAlerts alerts({1});
        command(rack, "Delete", nullptr);
        EXPECT_EQ(numbersOf(rack), (std::vector<int32>{0, 0, 0}));
    }
    rack->release();
}

TEST_F(RackCommandTest, droppingARackCopiesOrMovesItsSlots) {
    struct Case {
        const char* what;
        int32 duplicate;
        std::vector<int32> sourceAfter;
    };
    // Only the value 1 copies. Everything else, tested with 0 and 2, moves, which means that the
    // source's slots are reset after the target has taken them. The target ends up the same in all
    // three cases.
    const Case cases[] = {{"duplicate 1 copies", 1, {1, 2, 3}},
                          {"any other value moves", 0, {0, 0, 0}},
                          {"2 moves too", 2, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASlotFolder* source = numberRack("Inserts", {1, 2, 3});
        ASlotFolder* target = numberRack("Inserts", {7, 8, 9});
        FMessage drop(ASlotFolder::kSectionDropMessage);
        drop.setObject(ASlotFolder::kSourceDeviceAttribute, source, 0);
        drop.setInt(ASlotFolder::kDuplicateAttribute, c.duplicate);
        EXPECT_EQ(target->handleMessage(&drop), 1);
        EXPECT_EQ(numbersOf(target), (std::vector<int32>{1, 2, 3}));
        EXPECT_EQ(numbersOf(source), c.sourceAfter);
        source->release();
        target->release();
    }
    ASlotFolder* rack = numberRack("Inserts", {1, 2});
    FMessage onto(ASlotFolder::kSectionDropMessage);
    onto.setObject(ASlotFolder::kSourceDeviceAttribute, rack, 0);
    // The rack is source and target at once. A move that went ahead would clear the very slots it
    // had just filled, so the numbers must stay 1, 2.
    EXPECT_EQ(rack->handleMessage(&onto), 1) << "onto itself: answered, nothing moved";
    EXPECT_EQ(numbersOf(rack), (std::vector<int32>{1, 2}));
    FMessage none(ASlotFolder::kSectionDropMessage);
    // A drop without a source is still answered with 1.
    EXPECT_EQ(rack->handleMessage(&none), 1);
    // A source that does not store completely is not cleared by a move.
    ASlotFolder* failing = numberRack("Inserts", {4, 5});
    // The second slot reports failure when stored. Clearing the source then would lose what did
    // not reach the tree, so 4, 5 must remain. What the target holds afterwards is left open here.
    static_cast<NumberSlot*>(failing->getSlot(1))->failsToStore = true;
    ASlotFolder* taking = numberRack("Inserts", {7, 8});
    FMessage moved(ASlotFolder::kSectionDropMessage);
    moved.setObject(ASlotFolder::kSourceDeviceAttribute, failing, 0);
    EXPECT_EQ(taking->handleMessage(&moved), 1);
    EXPECT_EQ(numbersOf(failing), (std::vector<int32>{4, 5}));
    failing->release();
    taking->release();
    // A rack of another kind is answered and left alone: moving inserts onto sends would clear
    // the inserts of plug-ins the sends cannot take.
    ASlotFolder* sends = numberRack("Sends", {7, 8});
    FMessage across(ASlotFolder::kSectionDropMessage);
    across.setObject(ASlotFolder::kSourceDeviceAttribute, rack, 0);
    EXPECT_EQ(sends->handleMessage(&across), 1);
    EXPECT_EQ(numbersOf(rack), (std::vector<int32>{1, 2}));
    EXPECT_EQ(numbersOf(sends), (std::vector<int32>{7, 8}));
    sends->release();
    // Called directly, copyFrom reports the missing source by returning false, whereas the drop
    // message without a source is answered with 1.
    EXPECT_FALSE(rack->copyFrom(nullptr, true));
    rack->release();
}

TEST_F(RackCommandTest, thePresetsMenuEndsWithResetInsertsWhichAsksFirst) {
    ASlotFolder* rack = numberRack("Inserts", {1, 2});
    // The order matters: "presets" gives null until "preset" has been asked for, which builds the
    // menu. Swapping these lookups would leave the pointer below null.
    EXPECT_EQ(rack->getValue("presets"), nullptr) << "before the first build";
    ASSERT_NE(rack->getValue("preset"), nullptr);
    auto* presets = static_cast<UMenuValue*>(rack->getValue("presets"));
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(presets->getTag(), ASlotFolder::kPresetsMenuTag);
    UMenu* menu = presets->getMenu();
    ASSERT_NE(menu, nullptr);
    // The count is asserted first, because the last entry is fetched with the count minus 1 and an
    // empty menu would give the index -1.
    ASSERT_GT(menu->countItems(), 0);
    UMenuItem* reset = menu->getItem(menu->countItems() - 1);
    EXPECT_EQ(text8(reset->getTitle()), "Reset Inserts");
    EXPECT_EQ(reset->getTag(), ASlotFolder::kResetInsertsTag);

    // A frozen rack takes no preset.
    rack->setFrozen(true, false, 0, 1, false);
    EXPECT_FALSE(rack->getValue("preset")->plugIsEnabled());
    rack->setFrozen(false, false, 0, 1, false);
    EXPECT_TRUE(rack->getValue("preset")->plugIsEnabled());

    // Before each popup the menu is built again.
    FMessage popup("MenuValueBeforePopup");
    popup.setObject(UValue::kValueAttribute, presets, 0);
    rack->handleMessage(&popup);
    // The new menu is recognized by its address. The pointers "menu" and "reset" belong to the
    // earlier build and are not followed after this.
    EXPECT_NE(presets->getMenu(), menu);

    // Scripting the answer 1 confirms the question. Exactly one question may appear, and the slots
    // are cleared only through it.
    ScriptedAlerts alerts({1});
    FMessage select(UMenuItem::kSelectMessage);
    select.setInt(UMenuItem::kTagAttribute, ASlotFolder::kResetInsertsTag);
    EXPECT_EQ(rack->handleMessage(&select), 1);
    EXPECT_EQ(alerts.getQuestions().size(), 1u);
    EXPECT_EQ(numbersOf(rack), (std::vector<int32>{0, 0}));
    FMessage other(UMenuItem::kSelectMessage);
    // The rack answers selections by tag. This tag is not one it handles here, so the answer is 0
    // and no slot is touched.
    other.setInt(UMenuItem::kTagAttribute, 4104);
    EXPECT_EQ(rack->handleMessage(&other), 0);
    rack->release();
}

TEST_F(RackCommandTest, aRackPresetClearsTheRackAndPastesItsSlots) {
    ASlotFolder* from = numberRack("Inserts", {1, 2, 3});
    ASlotFolder* into = numberRack("Inserts", {7, 8, 9, 10});
    // The preset data comes with a reference for the caller, released at the end.
    FAttributes* preset = from->getPresetData();
    EXPECT_TRUE(into->setPresetData(nullptr, preset));
    // The target has one slot more than the preset. Its 10 becomes 0, which shows that the whole
    // rack is cleared and not just the three slots that get new content.
    EXPECT_EQ(numbersOf(into), (std::vector<int32>{1, 2, 3, 0})) << "cleared first, then restored";
    EXPECT_EQ(static_cast<NumberSlot*>(into->getSlot(0))->restoredMode, 1);
    auto* other = new UValue;
    // A value that is no attribute tree and a null pointer are both refused, and the numbers stay
    // as they were. The data must therefore be checked before the rack is cleared, or a refused
    // preset would still empty it.
    EXPECT_FALSE(into->setPresetData(nullptr, other));
    EXPECT_FALSE(into->setPresetData(nullptr, nullptr));
    EXPECT_EQ(numbersOf(into), (std::vector<int32>{1, 2, 3, 0}));
    other->release();
    preset->release();
    from->release();
    into->release();
}

} // namespace
