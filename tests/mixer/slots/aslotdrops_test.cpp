// Drops onto a rack's slots ("ASlotDragging"): moves within a rack that shift the occupied slots,
// moves across racks and copies that make a new instance from the class and the dropped state, a
// class or a preset dropped onto an empty or replaced slot loading there, full racks refusing,
// slots of one kind of rack refused by another, and the replace question. A fake plug-in host
// makes labelled devices, so each slot's content reads as a list of labels.
#include "sequencer/base/objects/cmuid.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/iinsertdevices.h"
#include "tests/mixer/slots/slottesting.h"
#include "tests/support/scriptedalerts.h"

#include <map>
#include <string>
#include <vector>

namespace {

constexpr TUID kDropClassA = makeTUID(0x5E1A7D01, 0x11112222, 0x33334444, 0x55556666);
constexpr TUID kDropClassB = makeTUID(0x5E1A7D02, 0x11112222, 0x33334444, 0x55556666);
constexpr TUID kDropUnregistered = makeTUID(0x5E1A7D03, 0x11112222, 0x33334444, 0x55556666);
constexpr const char8* kDropLabelKey = "Label";

FUnknown* makeDropObject(FObject*, FComponentDescription*) {
    return static_cast<FObject*>(new FObject);
}

// A device that stores its label as its state.
class DropDevice : public PDevice {
public:
    DropDevice(const FUID& classId, std::string label)
        : PDevice("Drop", u"Drop Effect"), classId(classId), label(label) {}
    bool storeAttributes(FAttributes& attributes) override {
        return attributes.setString8(kDropLabelKey, label.c_str());
    }
    FUID classId;
    std::string label;
};

// The fake host: a new device is labelled "new" + its class letter; dropped state relabels it
// "copy of" + the dropped label. A preset medium is a CmUID naming the preset's class.
class DropHost : public IInsertDevices {
public:
    bool instantiateMade(PDevice*, FComponentRegistry&, int32) override { return false; }
    PDevice* createForClass(FComponentRegistry&, const FUID& classId, int32) override {
        ++created;
        return new DropDevice(classId, classId == FUID(kDropClassA) ? "newA" : "newB");
    }
    void refreshChannelState(PDevice*, int32) override {}
    void setChannelContext(PDevice*, int32, bool) override {}
    bool getClassId(PDevice* device, FUID& classId) override {
        classId = static_cast<DropDevice*>(device)->classId;
        return true;
    }
    bool applyDroppedState(PDevice* device, FAttributes& attributes) override {
        const char8* label = attributes.getString8(kDropLabelKey);
        if (!label) return false;
        static_cast<DropDevice*>(device)->label = std::string("copy of ") + label;
        return true;
    }
    bool holdsInstance(PDevice*) override { return true; }
    PluxOperator* getEngineOperator(PDevice*) override { return nullptr; }
    bool loadDefaultPreset(PDevice*) override { return false; }
    bool isMissing(PDevice*) override { return false; }
    bool releaseInstance(PDevice*) override { return true; }
    bool restoreInstance(PDevice*) override { return true; }
    bool getPresetClassId(CmObject* medium, FUID& classId) override {
        if (!medium || !medium->isTypeOf("CmUID", true)) return false;
        classId = *static_cast<CmUID*>(medium);
        return true;
    }
    bool loadDroppedPreset(PDevice* device, CmObject*) override {
        static_cast<DropDevice*>(device)->label += " preset";
        return true;
    }
    int32 created = 0;
};

using DropLayout = std::vector<std::string>;

class SlotDropTest : public SlotTest {
protected:
    void SetUp() override {
        SlotTest::SetUp();
        const FUID a(kDropClassA);
        const FUID b(kDropClassB);
        ASSERT_TRUE(registry.registerCompiledIn(APluginSlot::kPluginCategory, "Drop A",
                                                FComponentDescription::kManyInstances, &makeDropObject, &a));
        ASSERT_TRUE(registry.registerCompiledIn(APluginSlot::kPluginCategory, "Drop B",
                                                FComponentDescription::kManyInstances, &makeDropObject, &b));
        previous = IInsertDevices::install(&host);
        APluginSlot::setComponentRegistry(&registry);
        APluginSlot::setWarnDiscardEffect(false);
        APluginSlot::setOpenEditorAfterLoading(false);
    }
    void TearDown() override {
        for (ASlotFolder* rack : racks) {
            for (int32 i = 0; i < rack->countSlots(); ++i) rack->getSlot(i)->reset();
            rack->release();
        }
        APluginSlot::setWarnDiscardEffect(true);
        APluginSlot::setOpenEditorAfterLoading(true);
        APluginSlot::setComponentRegistry(nullptr);
        IInsertDevices::install(previous);
        SlotTest::TearDown();
    }
    // An "Inserts" rack of plug-in slots holding the labelled plug-ins ("" empty), all switched on.
    ASlotFolder* insertRack(const DropLayout& layout) {
        auto* rack = new ASlotFolder("Inserts");
        racks.push_back(rack);
        rack->setChannelName(String(u"Audio 1"));
        for (int32 i = 0; i < static_cast<int32>(layout.size()); ++i) {
            auto* slot = new APluginSlot(i);
            rack->addChild(slot);
            if (layout[i].empty()) continue;
            PDevice* device = slot->loadPlugin(FUID(kDropClassA), true, false, false);
            if (device) static_cast<DropDevice*>(device)->label = layout[i];
        }
        return rack;
    }
    static APluginSlot* slotOf(ASlotFolder* rack, int32 index) {
        return static_cast<APluginSlot*>(rack->getSlot(index));
    }
    static DropLayout layoutOf(ASlotFolder* rack) {
        DropLayout layout;
        for (int32 i = 0; i < rack->countSlots(); ++i) {
            PDevice* device = rack->getSlot(i)->getSlotDevice();
            layout.push_back(device ? static_cast<DropDevice*>(device)->label : std::string());
        }
        return layout;
    }
    // The message a slot view posts for a drop onto target.
    static int32 post(ASlotFolder* targetRack, ASlot* target, ASlot* source, bool copy, bool replace = false,
                      const TUID* classId = nullptr, CmObject* medium = nullptr) {
        FMessage message(ASlotFolder::kSlotDraggingMessage);
        message.setObject(ASlotFolder::kTargetFolderAttribute, targetRack, 0);
        message.setObject(ASlotFolder::kTargetSlotAttribute, target, 0);
        if (source) {
            message.setObject(ASlotFolder::kSourceFolderAttribute, source->getFolder(), 0);
            message.setObject(ASlotFolder::kSourceSlotAttribute, source, 0);
            message.setString8(ASlotFolder::kDragKindAttribute, source->getFolder()->getName());
        }
        if (classId) message.setObject(ASlotFolder::kSourceUIDAttribute, new CmUID(*classId), 1);
        if (medium) message.setObject(ASlotFolder::kPresetMediumAttribute, medium, 0);
        message.setInt(ASlotFolder::kSourceCopyAttribute, copy ? 1 : 0);
        message.setInt(ASlotFolder::kTargetReplaceAttribute, replace ? 1 : 0);
        return targetRack->handleMessage(&message);
    }

    FComponentRegistry registry;
    DropHost host;
    IInsertDevices* previous = nullptr;
    std::vector<ASlotFolder*> racks;
};

// Drops of a slot within one rack: the table gives the rack, the dragged and the target index,
// copy, and the rack afterwards.
TEST_F(SlotDropTest, slotsDroppedWithinARackMoveOrCopyAndShiftTheOthers) {
    const struct {
        const char* what;
        DropLayout before;
        int32 from;
        int32 to;
        bool copy;
        DropLayout after;
    } cases[] = {
        {"a move onto an occupied slot with an empty one after it",
         {"A", "", "C", "D", ""},
         0,
         2,
         false,
         {"", "", "A", "C", "D"}},
        {"a move onto an empty slot", {"A", "B", "", "", ""}, 0, 3, false, {"", "B", "", "A", ""}},
        {"a move in a full rack shifts up into the freed slot",
         {"A", "B", "C", "D", "E"},
         0,
         2,
         false,
         {"B", "C", "A", "D", "E"}},
        // A copy makes a new instance from the class and the state and leaves the source.
        {"a copy onto an occupied slot", {"A", "C", "", "", ""}, 0, 1, true, {"A", "copy of A", "C", "", ""}},
        {"a copy onto an empty slot", {"A", "", "", "", ""}, 0, 3, true, {"A", "", "", "copy of A", ""}},
        {"a copy in a full rack is refused",
         {"A", "B", "C", "D", "E"},
         0,
         2,
         true,
         {"A", "B", "C", "D", "E"}},
        {"a slot dropped onto itself", {"A", "B", "", "", ""}, 1, 1, false, {"A", "B", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASlotFolder* rack = insertRack(c.before);
        PDevice* dragged = slotOf(rack, c.from)->getSlotDevice();
        EXPECT_EQ(post(rack, slotOf(rack, c.to), slotOf(rack, c.from), c.copy), 1);
        EXPECT_EQ(layoutOf(rack), c.after);
        if (!c.copy && c.from != c.to && c.after[c.to] == c.before[c.from]) {
            EXPECT_EQ(slotOf(rack, c.to)->getSlotDevice(), dragged) << "a move made a new instance";
            EXPECT_TRUE(slotOf(rack, c.to)->isOn()) << "the moved plug-in is no longer on";
            if (c.after[c.from].empty()) {
                EXPECT_EQ(slotOf(rack, c.from)->getOnValue()->getValue(), 0);
            }
        }
        if (c.copy && c.after != c.before) {
            EXPECT_EQ(slotOf(rack, c.from)->getSlotDevice(), dragged);
        }
        for (int32 i = 0; i < rack->countSlots(); ++i) {
            if (!c.after[i].empty()) {
                EXPECT_TRUE(slotOf(rack, i)->isOn()) << "slot " << i + 1;
            }
        }
    }
}

TEST_F(SlotDropTest, aSlotMovedToAnotherRackIsMadeAgainThereAndLeavesItsSlotEmpty) {
    ASlotFolder* source = insertRack({"A", "B", ""});
    ASlotFolder* target = insertRack({"X", "", ""});
    const int32 createdBefore = host.created;
    EXPECT_EQ(post(target, slotOf(target, 0), slotOf(source, 0), false), 1);
    EXPECT_EQ(layoutOf(source), (DropLayout{"", "B", ""}));
    EXPECT_EQ(layoutOf(target), (DropLayout{"copy of A", "X", ""}));
    EXPECT_EQ(host.created, createdBefore + 1);
    EXPECT_TRUE(slotOf(target, 0)->isOn());
}

// A rack answers only drops aimed at it, and takes slots only of its own kind.
TEST_F(SlotDropTest, dropsForAnotherRackOrFromAnotherKindOfRackChangeNothing) {
    ASlotFolder* inserts = insertRack({"A", "", ""});
    ASlotFolder* other = insertRack({"", "", ""});
    {
        FMessage aimedElsewhere(ASlotFolder::kSlotDraggingMessage);
        aimedElsewhere.setObject(ASlotFolder::kTargetFolderAttribute, inserts, 0);
        aimedElsewhere.setObject(ASlotFolder::kTargetSlotAttribute, slotOf(inserts, 1), 0);
        aimedElsewhere.setObject(ASlotFolder::kSourceSlotAttribute, slotOf(inserts, 0), 0);
        EXPECT_EQ(other->handleMessage(&aimedElsewhere), 0) << "a drop aimed at another rack";
    }
    // A target slot that is not in the rack named.
    EXPECT_EQ(post(inserts, slotOf(other, 0), slotOf(inserts, 0), false), 1);
    EXPECT_EQ(layoutOf(other), (DropLayout{"", "", ""}));

    auto* sends = new ASlotFolder("Sends");
    racks.push_back(sends);
    for (int32 i = 0; i < 2; ++i) sends->addChild(new ASendSlot(nullptr, i));
    PDevice* sendDevice = sends->getSlot(0)->getSlotDevice();
    EXPECT_EQ(post(sends, sends->getSlot(0), slotOf(inserts, 0), false), 1);
    EXPECT_FALSE(
        sends->dropOnSlot(inserts, slotOf(inserts, 0), sends->getSlot(1), false, false, FUID(), nullptr));
    EXPECT_EQ(sends->getSlot(0)->getSlotDevice(), sendDevice);
    EXPECT_EQ(layoutOf(inserts), (DropLayout{"A", "", ""})) << "the insert slot's plug-in left";
}

// The slot view posts the drop to its rack's parent: the channel hands it to the rack it names,
// and answers 0 for a rack that is not its own.
TEST_F(SlotDropTest, theChannelHandsTheDropToItsRackNamedAsTarget) {
    auto* channel = new TestChannel;
    ASlotFolder* inserts = insertRack({"A", "", ""});
    inserts->addRef();
    channel->addRack(inserts);
    ASlotFolder* elsewhere = insertRack({"", "", ""});
    FMessage message(ASlotFolder::kSlotDraggingMessage);
    message.setObject(ASlotFolder::kTargetFolderAttribute, inserts, 0);
    message.setObject(ASlotFolder::kTargetSlotAttribute, slotOf(inserts, 2), 0);
    message.setObject(ASlotFolder::kSourceSlotAttribute, slotOf(inserts, 0), 0);
    EXPECT_EQ(channel->handleMessage(&message), 1);
    EXPECT_EQ(layoutOf(inserts), (DropLayout{"", "", "A"}));
    message.setObject(ASlotFolder::kTargetFolderAttribute, elsewhere, 0);
    message.setObject(ASlotFolder::kTargetSlotAttribute, slotOf(elsewhere, 0), 0);
    EXPECT_EQ(channel->handleMessage(&message), 0);
    for (int32 i = 0; i < inserts->countSlots(); ++i) inserts->getSlot(i)->reset();
    channel->release();
}

// A class or a preset dropped onto a free slot loads there and moves nothing; onto an occupied
// slot the others make room; a full rack, an unknown class and a preset of another class than
// the one dropped are refused without making anything.
TEST_F(SlotDropTest, aDroppedClassOrPresetLoadsIntoTheSlotOrIsRefused) {
    CmUID presetOfB(kDropClassB);
    CmUID presetOfUnknown(kDropUnregistered);
    const struct {
        const char* what;
        DropLayout before;
        int32 to;
        const TUID* classId;
        CmObject* preset;
        DropLayout after;
    } cases[] = {
        {"a class onto an empty slot", {"", "C", "", ""}, 0, &kDropClassB, nullptr, {"newB", "C", "", ""}},
        {"a class onto an occupied slot",
         {"A", "C", "", ""},
         0,
         &kDropClassB,
         nullptr,
         {"newB", "A", "C", ""}},
        {"a class onto a full rack", {"A", "B", "C"}, 1, &kDropClassB, nullptr, {"A", "B", "C"}},
        {"a class nobody registered", {"", "", ""}, 0, &kDropUnregistered, nullptr, {"", "", ""}},
        {"a preset onto an empty slot", {"", "C", ""}, 0, nullptr, &presetOfB, {"newB preset", "C", ""}},
        {"a preset of a class nobody registered", {"", "", ""}, 0, nullptr, &presetOfUnknown, {"", "", ""}},
        {"a preset of another class than the one dropped",
         {"", "", ""},
         0,
         &kDropClassA,
         &presetOfB,
         {"", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASlotFolder* rack = insertRack(c.before);
        const int32 createdBefore = host.created;
        EXPECT_EQ(post(rack, slotOf(rack, c.to), nullptr, false, false, c.classId, c.preset), 1);
        EXPECT_EQ(layoutOf(rack), c.after);
        if (c.after == c.before) {
            EXPECT_EQ(host.created, createdBefore) << "a refused drop made a plug-in";
        } else {
            EXPECT_TRUE(slotOf(rack, c.to)->isOn());
        }
    }
}

// Replace asks first; "Replace" empties the slot without the discard question and the dropped
// class loads there, "Cancel" changes nothing.
TEST_F(SlotDropTest, replacingAsksAndLoadsIntoTheEmptiedSlot) {
    APluginSlot::setWarnDiscardEffect(true);
    for (const int32 answer : {1, 2}) {
        SCOPED_TRACE(answer == 1 ? "Replace" : "Cancel");
        ASlotFolder* rack = insertRack({"A", "B", ""});
        slotOf(rack, 1)->getSlotDevice()->setModified();
        ScriptedAlerts alerts({answer});
        EXPECT_EQ(post(rack, slotOf(rack, 1), nullptr, false, true, &kDropClassB), 1);
        ASSERT_EQ(alerts.getQuestions().size(), 1u) << "not exactly the replace question";
        EXPECT_EQ(alerts.getQuestions()[0].text,
                  "Are you sure you want to replace the plugin \"Audio 1: Ins. 2\"?");
        EXPECT_EQ(alerts.getQuestions()[0].buttons, (std::vector<std::string>{"Replace", "Cancel"}));
        const DropLayout expected = answer == 1 ? DropLayout{"A", "newB", ""} : DropLayout{"A", "B", ""};
        EXPECT_EQ(layoutOf(rack), expected);
    }
}

// The feedback a slot view shows for a slot dragged over it, per rack and target.
TEST_F(SlotDropTest, theDragFeedbackSaysWhereTheDraggedPluginWillGo) {
    const struct {
        const char* what;
        DropLayout layout;
        int32 from;
        int32 over;
        int32 frame;
    } cases[] = {
        {"over its own slot", {"A", "B", ""}, 0, 0, ASlotFolder::kDragOwnSlot},
        {"over an empty slot", {"A", "B", ""}, 0, 2, ASlotFolder::kDragOntoEmpty},
        {"over an occupied slot above the dragged one", {"A", "B", "C"}, 2, 0, ASlotFolder::kDragShiftDown},
        {"over an occupied slot with a free one after it", {"A", "B", ""}, 0, 1, ASlotFolder::kDragShiftDown},
        {"over an occupied slot with none free after it", {"A", "", "C"}, 0, 2, ASlotFolder::kDragShiftUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASlotFolder* rack = insertRack(c.layout);
        EXPECT_EQ(rack->slotDragFeedback(rack, slotOf(rack, c.from), slotOf(rack, c.over)), c.frame);
    }
    const struct {
        int32 frame;
        bool held;
        int32 next;
    } moves[] = {
        {ASlotFolder::kDragShiftDown, true, ASlotFolder::kDragReplace},
        {ASlotFolder::kDragShiftUp, true, ASlotFolder::kDragReplace},
        {ASlotFolder::kDragReplace, false, ASlotFolder::kDragShiftDown},
        {ASlotFolder::kDragOntoEmpty, true, ASlotFolder::kDragOntoEmpty},
        {ASlotFolder::kDragOwnSlot, true, ASlotFolder::kDragOwnSlot},
    };
    for (const auto& m : moves) EXPECT_EQ(ASlotFolder::replaceFeedback(m.frame, m.held), m.next) << m.frame;
}

// Refused drags show nothing: a slot of another kind of rack, and a pre-fader target of a frozen
// rack (a post-fader one still takes it). Only registered plug-in classes may be dropped.
TEST_F(SlotDropTest, refusedDragsShowNoFeedback) {
    ASlotFolder* inserts = insertRack({"A", "", "", ""});
    inserts->setPreFaderCount(2);
    auto* sends = new ASlotFolder("Sends");
    racks.push_back(sends);
    sends->addChild(new ASendSlot(nullptr, 0));
    EXPECT_EQ(sends->slotDragFeedback(inserts, slotOf(inserts, 0), sends->getSlot(0)),
              ASlotFolder::kNoDragFeedback);
    EXPECT_EQ(inserts->slotDragFeedback(sends, sends->getSlot(0), slotOf(inserts, 1)),
              ASlotFolder::kNoDragFeedback);

    UValue* reset = inserts->getValue("reset");
    ASSERT_NE(reset, nullptr);
    reset->plugSetEnabled(false);
    EXPECT_EQ(inserts->slotDragFeedback(inserts, slotOf(inserts, 0), slotOf(inserts, 1)),
              ASlotFolder::kNoDragFeedback);
    EXPECT_EQ(inserts->slotDragFeedback(inserts, slotOf(inserts, 0), slotOf(inserts, 2)),
              ASlotFolder::kDragOntoEmpty);
    reset->plugSetEnabled(true);

    EXPECT_TRUE(inserts->acceptsDroppedClass(slotOf(inserts, 1), FUID(kDropClassB)));
    EXPECT_FALSE(inserts->acceptsDroppedClass(slotOf(inserts, 1), FUID(kDropUnregistered)));
    EXPECT_FALSE(sends->acceptsDroppedClass(sends->getSlot(0), FUID(kDropClassB)));
}

} // namespace
