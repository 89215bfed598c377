// Racks with their slots: device ownership of a slot, rack bypass, kinds and pre-fader slots,
// restoring more stored slots than the rack has, the channel's slot lookups and counts, and
// the plug-in slot's freeze and suspend switch.
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/processors/pluxctrlpanner.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/editionlimit.h"
#include "tests/mixer/slots/slottesting.h"
#include "tests/support/ui/observerrecorder.h"

#include <string>

namespace {

using SlotOwnershipTest = SlotTest;

// The inner block ends the log before the slot is released, so the log does not outlive the value
// it listens to. deliver() runs before the check, because a change message still waiting would
// otherwise be missed and the empty log would prove nothing.
TEST_F(SlotOwnershipTest, settingNoDeviceOnAnEmptySlotChangesNothing) {
    auto* slot = new APluginSlot(0);
    {
        MessageLog log(slot->getHasDeviceValue());
        slot->setDevice(nullptr, true);
        deliver();
        EXPECT_TRUE(log.heard.empty());
    }
    EXPECT_EQ(slot->getHasDeviceValue()->getValue(), 0);
    slot->release();
}

TEST_F(SlotOwnershipTest, theSlotHoldsItsDeviceOnceAndHandsItBackOnRequest) {
    // The slot takes over the reference the device was created with, so tests that pass a new
    // PDevice to setDevice do not release it themselves. Setting the same device a second time
    // must neither add a second child nor disturb that reference.
    auto* slot = new APluginSlot(0);
    auto* device = new PDevice("Device", nullptr);
    slot->setDevice(device, true);
    slot->setDevice(device, true);
    EXPECT_EQ(slot->countChildren(), 1) << "the device is added once";
    EXPECT_EQ(slot->getHasDeviceValue()->getValue(), 1);
    // The device is called "Device", yet it is found under another name: a slot answers with its
    // device whatever name is asked for here.
    EXPECT_EQ(slot->findChild("anything"), device);

    // The extra reference belongs to the test and makes the count comparable. Creation gives 1,
    // held by the slot, and addRef makes 2. takeDevice leaves 2, because the slot's share moves to
    // the caller instead of being dropped. That is why two releases follow at the end, one for the
    // taken share and one for this one.
    device->addRef();
    const int32 before = device->getRefCount();
    PDevice* taken = slot->takeDevice();
    EXPECT_EQ(taken, device);
    EXPECT_EQ(slot->countChildren(), 0);
    EXPECT_EQ(device->getRefCount(), before) << "the slot's reference passes to the caller";
    EXPECT_EQ(slot->getHasDeviceValue()->getValue(), 0);
    slot->release();
    taken->release();
    device->release();
}

TEST_F(SlotOwnershipTest, withoutAutomationTheDeviceSwitchesAreLocked) {
    auto* slot = new APluginSlot(0);
    // Automation is forbidden before the device arrives, so the slot has to apply the setting
    // while it takes the device. The reverse order is not covered here.
    slot->setAutomationAllowed(false);
    auto* device = new PDevice("Device", nullptr);
    slot->setDevice(device, true);
    EXPECT_FALSE(device->getReadEnableValue()->plugIsEnabled());
    EXPECT_FALSE(device->getWriteEnableValue()->plugIsEnabled());
    slot->release();
}

TEST_F(SlotOwnershipTest, hasOperatorAsksForTheDevicesEngineOperator) {
    // A send's device is its panner, whose engine operator runs the standard panner from the start.
    auto* slot = new ASendSlot(nullptr, 0);
    // The send gets its panner in its constructor, even with a null channel. The assertions stop
    // the test before a null panner or operator would be dereferenced.
    ASSERT_NE(slot->getPanner(), nullptr);
    PluxOperator* op = slot->getPanner()->getEngineOperator();
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(slot->getBool("hasOperator"));
    // The slot's processor is the very operator its panner holds, not a second one, so the named
    // query "hasOperator" and getProcessor must agree.
    EXPECT_EQ(slot->getProcessor(), op);
    EXPECT_FALSE(slot->getBool("freeze"));
    slot->release();
}

TEST_F(SlotOwnershipTest, aCloneHoldsNeitherDeviceNorOperator) {
    auto* slot = new APluginSlot(3);
    slot->setDevice(new PDevice("Device", nullptr), true);
    auto* op = new PluxOperator;
    // The slot adds its own reference to the operator, so the test keeps the one from creation and
    // has to release it at the end.
    slot->setEffectOperator(op);
    // Only the index is expected to carry over. If the clone shared the device or the operator
    // pointer without a reference of its own, releasing the clone would take them away from the
    // original slot, which is checked right after.
    auto* clone = static_cast<APluginSlot*>(slot->clone());
    EXPECT_EQ(clone->getIndex(), 3);
    EXPECT_EQ(clone->getSlotDevice(), nullptr);
    EXPECT_EQ(clone->getOperator(), nullptr);
    EXPECT_EQ(clone->getEffectOperator(), nullptr);
    clone->release();
    EXPECT_NE(slot->getSlotDevice(), nullptr);
    slot->release();
    // Creation gave 1 and setEffectOperator 2; the slot's end brings the count back to 1. A clone
    // that had kept the pointer and released it too would have left less.
    EXPECT_EQ(op->getRefCount(), 1) << "released once, by the slot it was set on";
    op->release();
}

using RackTest = SlotTest;

TEST_F(RackTest, rackBypassKeepsTheSlotsOwnBypass) {
    ASlotFolder* rack = makeInserts(4);
    // Every slot is switched on first, because the rack's bypass counts only slots that are on.
    for (int32 i = 0; i < 4; ++i) insertAt(rack, i)->getOnValue()->setValue(1);
    // Slot 2 is bypassed by itself before the rack is. After the rack goes to 1 and back to 0 it
    // must be the one slot still bypassed, so the rack has to bring back each slot's earlier state
    // and may not simply write 0 to all of them.
    insertAt(rack, 2)->setBypass(true);
    UValue* bypass = rack->findValue(PDeviceParameterName::kBypass);
    ASSERT_NE(bypass, nullptr);
    bypass->setValueWith(1, true);
    for (int32 i = 0; i < 4; ++i) EXPECT_TRUE(insertAt(rack, i)->isBypassed()) << i;
    bypass->setValueWith(0, true);
    for (int32 i = 0; i < 4; ++i) EXPECT_EQ(insertAt(rack, i)->isBypassed(), i == 2) << i;
    rack->release();
}

TEST_F(RackTest, theRackBypassFollowsItsBypassableSlots) {
    ASlotFolder* rack = makeInserts(3);
    UValue* bypass = rack->findValue(PDeviceParameterName::kBypass);
    // Slots that are off cannot be bypassed: the rack stays unbypassed whatever they say.
    insertAt(rack, 0)->setBypass(true);
    // Slot 0 has been told to bypass while off, and the rack's value does not move.
    EXPECT_EQ(bypass->getValue(), 0);
    for (int32 i = 0; i < 3; ++i) insertAt(rack, i)->getOnValue()->setValue(1);
    // With all three slots on and bypassed the rack's value becomes 1 without being set itself.
    // Lifting the bypass of slot 1 alone is enough to bring it back to 0, so the value means that
    // all bypassable slots are bypassed, not that some are.
    for (int32 i = 0; i < 3; ++i) insertAt(rack, i)->setBypass(true);
    EXPECT_EQ(bypass->getValue(), 1);
    insertAt(rack, 1)->setBypass(false);
    EXPECT_EQ(bypass->getValue(), 0);
    rack->release();
}

TEST_F(RackTest, kindsAndPreFaderSlots) {
    // The kind depends on the exact name, case included: "Inserts" gives "inserts", while
    // "inserts" is "unknown" like any unlisted name.
    const std::pair<const char8*, std::string> kinds[] = {
        {"Inserts", "inserts"},     {"Sends", "sends"},     {"Outputs", "outputs"},
        {"Foldbacks", "foldbacks"}, {"inserts", "unknown"}, {"Other", "unknown"},
    };
    for (const auto& [name, kind] : kinds) {
        auto* rack = new ASlotFolder(name);
        EXPECT_EQ(std::string(rack->getKind()), kind) << name;
        rack->release();
    }
    ASlotFolder* inserts = makeInserts(8);
    // The first six of eight slots lie before the fader, the same 6 that the edition test below
    // reads for kNumPreInsertsFx. Indices 0 to 5 are before it, and index 6 is the first one
    // after.
    EXPECT_EQ(inserts->getPreFaderCount(), 6);
    EXPECT_TRUE(inserts->isPreFader(inserts->getSlot(5)));
    EXPECT_FALSE(inserts->isPreFader(inserts->getSlot(6)));
    auto* sends = new ASlotFolder("Sends");
    sends->addChild(new ASendSlot(nullptr, 0));
    // A sends rack has no slots before the fader in this sense. A send's own pre-fader switch is a
    // separate property of the slot, as the slot list test shows.
    EXPECT_FALSE(sends->isPreFader(sends->getSlot(0)));
    sends->release();
    inserts->release();
}

TEST_F(RackTest, storedSlotsBeyondTheRackAreNotRestored) {
    auto* sends = new ASlotFolder("Sends");
    // addChild hands the new slot to the rack, so releasing the rack at the end is enough.
    for (int32 i = 0; i < 3; ++i) sends->addChild(new ASendSlot(nullptr, i));
    auto* stored = new FAttributes;
    stored->setInt("SummingMode", 1);
    // Five trees are stored for a rack of three slots. The two left over must be ignored without
    // making the restore fail or adding slots.
    for (int32 i = 0; i < 5; ++i) {
        auto* tree = new FAttributes;
        tree->setInt("On", 1);
        stored->addToSubList("Slot", tree);
    }
    EXPECT_TRUE(sends->restoreAttributes(*stored));
    for (int32 i = 0; i < 3; ++i) EXPECT_TRUE(static_cast<ASendSlot*>(sends->getSlot(i))->isOn()) << i;
    // The stored key is "SummingMode" while the value is looked up as "summingMode"; the two
    // spellings differ in their first letter and must be kept apart.
    EXPECT_EQ(sends->findValue("summingMode")->getValue(), 1);

    auto* again = new FAttributes;
    EXPECT_TRUE(sends->storeAttributes(*again));
    // Storing writes one tree per slot the rack has, so the two surplus trees are gone after a
    // restore and a store: 5 went in, 3 come out.
    EXPECT_EQ(again->getListCount("Slot"), 3);
    EXPECT_FALSE(ASlotFolder::hasActiveSend(*again)) << "on, but without a bus";
    stored->release();
    again->release();
    sends->release();
}

TEST_F(RackTest, aStoredSeparationPositionIsBoundedByTheRack) {
    // The stored number is clamped to the range from 0 to the slot count. With eight slots -3
    // becomes 0, 5 stays 5 and 20 becomes 8. A stored 0 is a real position as well: it replaces
    // the default of 6 and leaves no slot before the fader.
    const std::pair<int64, int32> cases[] = {{-3, 0}, {0, 0}, {5, 5}, {20, 8}};
    for (const auto& [stored, preFader] : cases) {
        ASlotFolder* inserts = makeInserts(8);
        auto* attributes = new FAttributes;
        attributes->setInt("SeparationPosition", stored);
        EXPECT_TRUE(inserts->restoreAttributes(*attributes));
        EXPECT_EQ(inserts->getSlotList()->countPreFaderSlots(), preFader) << stored;
        EXPECT_EQ(inserts->isPreFader(inserts->getSlot(0)), preFader > 0) << stored;
        attributes->release();
        inserts->release();
    }
}

TEST_F(RackTest, theChannelFindsUsedAndFreeSlots) {
    auto* channel = new TestChannel;
    ASlotFolder* inserts = makeInserts(4);
    // The channel takes over the rack, so the test releases the channel alone and must not touch
    // the rack afterwards.
    channel->addRack(inserts);
    // Slots 0 and 2 are used and before the fader, slot 1 is free; slot 3 is free.
    inserts->setPreFaderCount(3);
    insertAt(inserts, 0)->setDevice(new PDevice("A", nullptr), true);
    insertAt(inserts, 2)->setDevice(new PDevice("B", nullptr), true);
    struct Case {
        const char8* name;
        int32 slot; // -1: none
    };
    // The number in a name counts used slots from 1 and is not a slot index. "usedPreSlot2" skips
    // the empty slot 1 and finds slot 2, the second used one, while 0 and 3 find none. The names
    // with "free" give the first empty slot of their range: slot 1 before the fader, slot 3 after
    // it.
    const Case cases[] = {
        {"usedPreSlot1", 0},  {"usedPreSlot2", 2},   {"usedPreSlot3", -1},
        {"usedPreSlot0", -1}, {"freeSlot", 1},       {"freePreSlot", 1},
        {"freePostSlot", 3},  {"usedPostSlot1", -1}, {"other", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PMixerChannel::findSlot(inserts, c.name), c.slot < 0 ? nullptr : inserts->getSlot(c.slot))
            << c.name;
    // Without a number one used slot is enough; with a number there must be at least that many.
    // Two slots are used before the fader, so 2 holds and 3 does not.
    EXPECT_TRUE(PMixerChannel::hasUsedSlots(inserts, "hasUsedPreSlot"));
    EXPECT_TRUE(PMixerChannel::hasUsedSlots(inserts, "hasUsedPreSlot2"));
    EXPECT_FALSE(PMixerChannel::hasUsedSlots(inserts, "hasUsedPreSlot3"));
    EXPECT_TRUE(PMixerChannel::hasUsedSlots(inserts, "hasFreeSlot")) << "asked of the owning channel";

    auto* counts = new FAttributes;
    channel->storeSlotCounts(*counts);
    EXPECT_EQ(counts->getIntValue("inserts-pre"), 2);
    EXPECT_EQ(counts->getIntValue("inserts-post"), 0);
    // The key itself is looked for, which tells a count that was not stored from a stored count of
    // 0.
    EXPECT_FALSE(counts->contains("sends-pre")) << "a channel without sends stores no send counts";
    EXPECT_EQ(channel->getObject(ASlotFolder::kInsertSlots), inserts);
    // The part before the colon names the rack and the part after it the value within the rack.
    // The result is the rack's own value object, not a copy.
    EXPECT_EQ(channel->getValue("insert-slots:bypass"), inserts->findValue("bypass"));
    counts->release();
    channel->release();
}

TEST_F(RackTest, unfreezingRestoresOnOnlyWhenItWasOn) {
    ASlotFolder* rack = makeInserts(2);
    // Slot 0 is on and slot 1 off when the freeze begins, so both outcomes of unfreezing can be
    // seen in one rack.
    insertAt(rack, 0)->getOnValue()->setValue(1);
    rack->setFrozen(true, false, 0, 1, false);
    for (int32 i = 0; i < 2; ++i) {
        EXPECT_TRUE(insertAt(rack, i)->isFrozen());
        EXPECT_FALSE(insertAt(rack, i)->isOn());
        // Both slots show 1 here, although only slot 0 was on. "tempDisabled" thus marks the
        // freeze and cannot tell which slots to switch on again; the earlier state has to be kept
        // apart from it.
        EXPECT_EQ(insertAt(rack, i)->findValue("tempDisabled")->getValue(), 1);
    }
    rack->setFrozen(false, false, 0, 1, false);
    EXPECT_TRUE(insertAt(rack, 0)->isOn());
    EXPECT_FALSE(insertAt(rack, 1)->isOn());
    EXPECT_EQ(insertAt(rack, 1)->findValue("tempDisabled")->getValue(), 0);
    rack->release();
}

TEST_F(RackTest, slotsTakeTheChannelNameAndPanLaw) {
    ASlotFolder* inserts = makeInserts(2);
    auto* device = new PDevice("Plug", nullptr);
    // The device is already in its slot when the channel name is set, so the rack must pass the
    // name on to devices it holds.
    insertAt(inserts, 1)->setDevice(device, true);
    inserts->setChannelName(String("Studio 1"));
    String title(device->getTitle());
    title.toMultiByte();
    // The title is made of the channel name and the slot's number counted from 1: index 1 gives
    // "Ins. 2".
    EXPECT_EQ(std::string(title.text8()), "Studio 1: Ins. 2");

    auto* sends = new ASlotFolder("Sends");
    sends->addChild(new ASendSlot(nullptr, 0));
    sends->setStereoPannerMode(3);
    EXPECT_EQ(static_cast<ASendSlot*>(sends->getSlot(0))->getPanner()->getPanLaw(), 3);
    sends->release();
    inserts->release();
}

TEST_F(RackTest, theSuspendSwitchSchedulesExactlyOneResume) {
    // The process root is one shared instance. The test starts it only when there is none and
    // shuts down only what it started, so a root that was running before stays up.
    const bool madeRoot = PluxProcessRoot::instance() == nullptr;
    if (madeRoot) PluxProcessRoot::startUp();
    PluxProcessRoot* root = PluxProcessRoot::instance();
    ASSERT_NE(root, nullptr);
    // Resumes left over from before are applied first, and both counters are then read as a base,
    // so the checks below measure differences and do not depend on absolute numbers.
    root->applyPendingResumes();
    const int32 suspended = root->getSuspendCount();
    const int32 pending = root->getPendingResumes();
    auto* slot = new APluginSlot(0);
    // Flipping the switch suspends the graph once and queues one matching resume, so both counters
    // rise by 1. Setting the same state again must not queue another.
    slot->setSuspended(true);
    EXPECT_TRUE(slot->isSuspended());
    EXPECT_EQ(root->getSuspendCount(), suspended + 1);
    EXPECT_EQ(root->getPendingResumes(), pending + 1);
    slot->setSuspended(true);
    EXPECT_EQ(root->getPendingResumes(), pending + 1) << "no change, no suspension";
    // Applying the resume brings the root's count back to its base although the slot's own switch
    // is still on. The suspension of the root covers the change itself, not the time the slot
    // stays suspended.
    root->applyPendingResumes();
    EXPECT_EQ(root->getSuspendCount(), suspended);
    slot->setSuspended(false);
    root->applyPendingResumes();
    EXPECT_FALSE(slot->isSuspended());
    EXPECT_EQ(root->getSuspendCount(), suspended);
    slot->release();
    if (madeRoot) PluxProcessRoot::shutDown();
}

TEST_F(RackTest, loadingIntoASlotLoadsNothingYet) {
    ASlotFolder* inserts = makeInserts(1);
    FUID none;
    EXPECT_EQ(inserts->loadPluginIntoSlot(none, 0, true, false), nullptr);
    EXPECT_EQ(inserts->loadPluginIntoSlot(none, 5, true, false), nullptr);
    EXPECT_TRUE(inserts->allSlotsEmpty());
    inserts->release();
}

// The rack's published parameters: name, title and whether the value follows channel links.
TEST_F(RackTest, theRacksParametersCarryTheirNamesTitlesAndLinks) {
    struct Case {
        int32 tag;
        const char8* name;
        const char16* title;
        bool linked;
    };
    const Case cases[] = {
        {ASlotFolder::kTagBypass, "bypass", u"Bypass", true},
        {ASlotFolder::kTagActive, "active", u"Active", true},
        {ASlotFolder::kTagEdit, "edit", u"Edit Rack", false},
        {ASlotFolder::kTagReset, "reset", u"Reset Rack", true},
        {ASlotFolder::kTagResetWarn, "resetWarn", u"Reset Rack with Warning", false},
        {ASlotFolder::kTagInfoList, "infoList", u"Info", false},
        {ASlotFolder::kTagSummingMode, "summingMode", u"Summing Mode", true},
    };
    ASlotFolder* rack = makeInserts(1);
    for (const Case& c : cases) {
        UValue* value = rack->findValue(c.name);
        ASSERT_NE(value, nullptr) << c.name;
        // The lookup by name and the one by tag must lead to the same object. Two separate values
        // would let a change made through one be missed through the other.
        EXPECT_EQ(value, rack->getParameterValue(c.tag)) << c.name;
        String title;
        ASSERT_TRUE(rack->getParameterTitle(c.tag, title)) << c.name;
        EXPECT_EQ(title, String(c.title)) << c.name;
        // kFlag4000 is what marks a value as following channel links. "edit", "resetWarn" and
        // "infoList" go without it, so a row's last column must change together with the flag.
        EXPECT_EQ(value->hasFlag(UValue::kFlag4000), c.linked) << c.name;
    }
    rack->release();
}

// A copied rack reacts to its own values, also when they were never looked up by name.
TEST_F(RackTest, aCopiedRackBypassesItsOwnSlots) {
    ASlotFolder* rack = makeInserts(1);
    auto* copy = static_cast<ASlotFolder*>(rack->clone());
    copy->addChild(new APluginSlot(0));
    insertAt(copy, 0)->getOnValue()->setValue(1);
    // The index -1 points at no slot, so the command addresses the rack as a whole. The copy's
    // bypass value is deliberately not fetched beforehand.
    copy->interpretEditCommand(ConstString(ASlotFolder::kBypassCommand), -1);
    EXPECT_TRUE(insertAt(copy, 0)->isBypassed());
    copy->release();
    rack->release();
}

// A device with an editor switch at the plug-in device's "edit" tag.
class EditorDevice : public PDevice {
public:
    EditorDevice() : PDevice("Editor", nullptr) {}
    // The value is cut from its controller in the destructor's body, while the device is still
    // whole. The member and the base class are destroyed only after the body, when calls back into
    // this device would no longer reach its overrides.
    ~EditorDevice() override { editor.setController(nullptr, 0, false); }
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override {
        // The table is static and shared by all devices of this class, so it names the member and
        // not an address; queryParameterTable finds the value through the *this passed along. The
        // count in the table must match the number of entries.
        static const PParameterEntry entries[] = {
            {4101, &parameterMember<EditorDevice, &EditorDevice::editor>, "edit", nullptr, nullptr, false,
             false},
        };
        static const PParameterTable table{entries, 1};
        return queryParameterTable(table, *this, request, tagOrIndex, name);
    }
    UValue editor;
};

// Closing every editor of a rack reaches devices above the mixer through the slot's "edit".
TEST_F(RackTest, closingAllEditorsSwitchesEverySlotsEditorOff) {
    ASlotFolder* rack = makeInserts(2);
    auto* device = new EditorDevice;
    // The device sits in slot 1 and slot 0 stays empty, so closing all editors also has to pass a
    // slot without a device.
    insertAt(rack, 1)->setDevice(device, true);
    UValue* slotEdit = insertAt(rack, 1)->getEditValue();
    slotEdit->setValueWith(1, true);
    // The slot's switch reaches the device's editor once messages are delivered, so the check has
    // to come after this call.
    deliver();
    ASSERT_EQ(device->editor.getValue(), 1) << "the slot's edit opens the device's editor";
    // The observer is published after the editor was opened, which keeps that edit out of its
    // record. It lives on the stack and is therefore withdrawn before the test ends.
    ObserverRecorder observer;
    ASSERT_TRUE(publishApplicationObserver(&observer));
    rack->closeAllEditors();
    withdrawApplicationObserver(&observer);
    EXPECT_TRUE(observer.values.empty()) << "closing is no edit of the user's";
    deliver();
    EXPECT_EQ(slotEdit->getValue(), 0);
    EXPECT_EQ(device->editor.getValue(), 0);
    rack->release();
}

TEST_F(RackTest, theGraphSeesTheRacksAsSlotLists) {
    auto* channel = new TestChannel;
    ASlotFolder* inserts = makeInserts(8);
    channel->addRack(inserts);
    auto* sends = new ASlotFolder("Sends");
    sends->addChild(new ASendSlot(channel, 0));
    sends->addChild(new ASendSlot(channel, 1, ASendSlot::kOutputMode));
    channel->addRack(sends);
    auto* bus = new PluxOpBus(String("FX"));
    bus->setBusId(5);
    auto* op = new PluxOperator;
    insertAt(inserts, 6)->setEffectOperator(op);

    ISlotList* insertList = inserts->getSlotList();
    EXPECT_EQ(insertList->countSlots(), 8);
    EXPECT_EQ(insertList->countPreFaderSlots(), 6);
    // An index one past the last slot gives null, so callers can walk the list without a range
    // error.
    EXPECT_EQ(insertList->getSlot(8), nullptr);
    IChannelSlot* insert = insertList->getSlot(6);
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->getSlotKind(), IChannelSlot::kPluginSlot);
    EXPECT_EQ(insert->getSlotIndex(), 6);
    EXPECT_EQ(insert->getSlotOperator(), op);
    EXPECT_NE(insert->getSlotPatcher(), nullptr);
    EXPECT_FALSE(insert->isPreFader());
    EXPECT_TRUE(insertList->getSlot(5)->isPreFader());
    // The operator alone does not make the slot active; its "on" value decides, and the same
    // interface pointer sees the change at once.
    EXPECT_FALSE(insert->isSlotActive());
    insertAt(inserts, 6)->getOnValue()->setValue(1);
    EXPECT_TRUE(insert->isSlotActive());

    ISlotList* sendList = sends->getSlotList();
    // The rack's count stays 0 even though the first send is later switched to pre-fader: for
    // sends the property lies in the slot, not in its position.
    EXPECT_EQ(sendList->countPreFaderSlots(), 0);
    IChannelSlot* send = sendList->getSlot(0);
    EXPECT_EQ(send->getSlotKind(), IChannelSlot::kSendSlot);
    EXPECT_EQ(sendList->getSlot(1)->getSlotKind(), IChannelSlot::kOutputSlot);
    auto* sendSlot = static_cast<ASendSlot*>(sends->getSlot(0));
    sendSlot->setTargetBus(bus);
    sendSlot->setPreFader(true);
    sendSlot->setLevel(0.5f);
    EXPECT_EQ(send->getTargetBus(), bus);
    EXPECT_TRUE(send->isPreFader());
    EXPECT_FLOAT_EQ(send->getSendLevel(), 0.5f);
    EXPECT_TRUE(send->hasOutputBusValue());
    // The bus value is the id of the target bus, 5 here. Writing 0 removes the target, so 0 stands
    // for no bus. Insert slots have no such value at all.
    EXPECT_EQ(send->getOutputBusValue(), 5);
    send->setOutputBusValue(0);
    EXPECT_EQ(send->getTargetBus(), nullptr);
    EXPECT_FALSE(insert->hasOutputBusValue());
    EXPECT_NE(send->getDevicePath().find("Sends"), std::string::npos) << send->getDevicePath();

    // The channel takes its racks and slots with it. The test's own references to the bus and the
    // operator are dropped last, so both outlive the slots that pointed at them.
    channel->release();
    bus->release();
    op->release();
}

// The edition's counts: missing gives 0, a negative count no limit, any other is truncated.
TEST_F(SlotTest, editionCountsFollowTheCountRule) {
    static const EditionStore::Row rows[] = {
        {"tNegative", -1.f}, {"tFraction", 6.9f}, {"tHuge", 3e9f}, {"tNaN", __builtin_nanf("")}};
    // The second argument must match the number of rows. Entries that are not among the rows, such
    // as kNumPreInsertsFx, can still be read afterwards.
    EditionStore::loadEditionTable(rows, 4);
    struct Case {
        const char8* name;
        int32 limit;
        int32 position; // the same entry read as a position: a negative number stays one
    };
    // "tNegative" shows the difference between the two readings: -1 as a limit means none and
    // gives the largest int32, while as a position it stays -1. 6.9 is cut to 6 and not rounded to
    // 7, 3e9 does not fit and stops at 2147483647, and NaN counts as 0.
    const Case cases[] = {{"kNumPreInsertsFx", 6, 6}, {"tMissing", 0, 0}, {"tNegative", 2147483647, -1},
                          {"tFraction", 6, 6},        {"tNaN", 0, 0},     {"tHuge", 2147483647, 2147483647}};
    for (const Case& c : cases) {
        EXPECT_EQ(editionLimit(c.name), c.limit) << c.name;
        EXPECT_EQ(editionPosition(c.name), c.position) << c.name;
    }
    // The second argument is the fallback. A present entry wins over it, while a missing one and
    // NaN both return it, unlike the counts above, which turn these two into 0.
    EXPECT_FLOAT_EQ(editionLevel("kDefaultSendLevel", 0.f), 0.2511880099773407f);
    EXPECT_FLOAT_EQ(editionLevel("tMissing", 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(editionLevel("tNaN", 0.5f), 0.5f);
}

} // namespace
