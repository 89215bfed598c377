// The insert slot's plug-in workflow without the plug-in host: a fake host (`IInsertDevices`) makes
// plain devices for the classes of a registry of the test, so that the failure paths, the
// disabled states and the frozen slot's release and restore show on their own.
#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/slots/iinsertdevices.h"
#include "sequencer/win/edition/limitationreports.h"
#include "tests/mixer/slots/slottesting.h"
#include "tests/support/plugins/binaryslot.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr TUID kFakeClass = makeTUID(0x5E1A7C01, 0x11112222, 0x33334444, 0x55556666);
constexpr TUID kSingletonClass = makeTUID(0x5E1A7C02, 0x11112222, 0x33334444, 0x55556666);
constexpr TUID kUnregisteredClass = makeTUID(0x5E1A7C03, 0x11112222, 0x33334444, 0x55556666);

// What the registry's creator makes: no device, so the slot asks the host for one.
FUnknown* makePlainObject(FObject*, FComponentDescription*) {
    return static_cast<FObject*>(new FObject);
}

class FakeInsertDevices : public IInsertDevices {
public:
    bool instantiateMade(PDevice*, FComponentRegistry&, int32) override { return false; }
    PDevice* createForClass(FComponentRegistry&, const FUID&, int32 ioMode) override {
        ++created;
        lastIoMode = ioMode;
        return new PDevice("Fake", u"Fake Effect");
    }
    void refreshChannelState(PDevice*, int32 channels) override { lastChannels = channels; }
    void setChannelContext(PDevice*, int32, bool) override {}
    bool applyDroppedState(PDevice*, FAttributes&) override {
        ++droppedStates;
        return acceptDropped;
    }
    bool getClassId(PDevice*, FUID& classId) override {
        if (!classIdKnown) return false;
        classId = FUID(kFakeClass);
        return true;
    }
    // Id strings naming "Fake" stand for the fake class, any other for a class nobody offers.
    bool parsePluginId(const ConstString& idString, FUID& classId, String& name) override {
        String text(idString);
        text.toMultiByte();
        const bool fake = text.text8() && std::string(text.text8()).find("Fake") != std::string::npos;
        classId = FUID(fake ? kFakeClass : kUnregisteredClass);
        name = u"Lost Effect";
        return true;
    }
    bool registerMissingClass(FComponentRegistry&, const FUID&, const String&, bool) override {
        ++missingRegistered;
        return false;
    }
    bool holdsInstance(PDevice*) override { return instance; }
    PluxOperator* getEngineOperator(PDevice*) override { return engineOperator; }
    bool loadDefaultPreset(PDevice*) override {
        ++presetsLoaded;
        return false;
    }
    bool isMissing(PDevice*) override { return missing; }
    bool releaseInstance(PDevice*) override {
        ++released;
        return true;
    }
    bool restoreInstance(PDevice*) override {
        ++restored;
        return true;
    }

    bool instance = true;
    bool missing = false;
    bool classIdKnown = true;
    int32 missingRegistered = 0;
    bool acceptDropped = true;
    int32 droppedStates = 0;
    int32 created = 0;
    int32 presetsLoaded = 0;
    int32 released = 0;
    int32 restored = 0;
    int32 lastIoMode = 0;
    int32 lastChannels = 0;
    PluxOperator* engineOperator = nullptr;
};

int32 keepQuestions = 0;
int32 answerKeep(const char16*, int32, const char16*, const char16*, const char16*) {
    ++keepQuestions;
    return 2;
}

class PluginSlotWorkflow : public SlotTest {
protected:
    void SetUp() override {
        SlotTest::SetUp();
        const FUID fake(kFakeClass);
        const FUID singleton(kSingletonClass);
        ASSERT_TRUE(registry.registerCompiledIn(APluginSlot::kPluginCategory, "Fake Effect",
                                                FComponentDescription::kManyInstances, &makePlainObject,
                                                &fake));
        ASSERT_TRUE(registry.registerCompiledIn(APluginSlot::kPluginCategory, "No Instances", 0,
                                                &makePlainObject, &singleton));
        previous = IInsertDevices::install(&host);
        APluginSlot::setComponentRegistry(&registry);
        previousAlert = setAlertHook(&answerKeep);
        keepQuestions = 0;
        slot = new APluginSlot(0);
    }
    void TearDown() override {
        slot->release();
        setAlertHook(previousAlert);
        APluginSlot::setComponentRegistry(nullptr);
        IInsertDevices::install(previous);
        SlotTest::TearDown();
    }
    int32 numberOf(const TUID& cid) {
        FComponentDescription* description = registry.findComponent(FUID(cid));
        return description ? description->getNumber() + 1 : -1;
    }
    PDevice* load(const TUID& cid) { return slot->loadPlugin(FUID(cid), true, false, false); }

    FComponentRegistry registry;
    FakeInsertDevices host;
    IInsertDevices* previous = nullptr;
    AlertHook previousAlert = nullptr;
    APluginSlot* slot = nullptr;
};

TEST_F(PluginSlotWorkflow, aLoadedClassIsSwitchedOnNumberedAndGivenItsDefaultPreset) {
    PDevice* device = load(kFakeClass);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(slot->getSlotDevice(), device);
    EXPECT_EQ(slot->getEffectIndex(), numberOf(kFakeClass));
    EXPECT_EQ(slot->getEffectTypeValue()->getValue(), numberOf(kFakeClass));
    EXPECT_TRUE(slot->isOn());
    EXPECT_EQ(host.presetsLoaded, 1);
    EXPECT_EQ(host.lastIoMode, IInsertDevices::kNoIoMode);
    EXPECT_EQ(host.lastChannels, 2);
    EXPECT_EQ(slot->getTempDisabledValue()->getValue(), 0);
}

// Skin templates show the slot's routing only when "hasOperator" is true: a plug-in device from the
// host answers through the host's engine operator, not only a built-in processor.
TEST_F(PluginSlotWorkflow, hasOperatorIsTrueForAPluginWithAnEngineOperator) {
    auto* op = new PluxOperator;
    host.engineOperator = op;
    EXPECT_FALSE(slot->getBool("hasOperator")) << "no device yet";
    ASSERT_NE(load(kFakeClass), nullptr);
    EXPECT_TRUE(slot->getBool("hasOperator"));
    EXPECT_EQ(slot->getProcessor(), op);
    host.engineOperator = nullptr;
    EXPECT_FALSE(slot->getBool("hasOperator")) << "a plug-in without an engine operator";
    slot->reset();
    op->release();
}

// Each way a load cannot give a plug-in: the answer is null and "effectType" shows what the slot
// holds afterwards.
TEST_F(PluginSlotWorkflow, aLoadThatCannotGiveAPluginLeavesTheMenuAtWhatTheSlotHolds) {
    enum Before { kEmpty, kLoaded, kFrozen, kFrozenMissing };
    const struct {
        const char* what;
        Before before;
        TUID cid;
        bool instance;
        bool keepsDevice;
    } cases[] = {
        {"a class that allows no instance, over a plug-in", kLoaded, kSingletonClass, true, true},
        {"a class the registry does not hold, over a plug-in", kLoaded, kUnregisteredClass, true, false},
        {"a device without an instance, into an empty slot", kEmpty, kFakeClass, false, false},
        {"a device without an instance, over a plug-in", kLoaded, kFakeClass, false, false},
        {"a frozen slot with its plug-in present", kFrozen, kFakeClass, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        slot->reset();
        host.instance = true;
        host.missing = false;
        PDevice* before = nullptr;
        if (c.before != kEmpty) {
            before = load(kFakeClass);
            ASSERT_NE(before, nullptr);
        }
        if (c.before == kFrozen) slot->setFrozen(true, false, false);
        const int32 heldNumber = slot->getEffectIndex();
        host.instance = c.instance;
        EXPECT_EQ(slot->loadPlugin(FUID(c.cid), true, false, false), nullptr);
        if (c.keepsDevice) {
            EXPECT_EQ(slot->getSlotDevice(), before);
            EXPECT_EQ(slot->getEffectTypeValue()->getValue(), heldNumber);
        } else {
            EXPECT_EQ(slot->getSlotDevice(), nullptr);
            EXPECT_EQ(slot->getEffectTypeValue()->getValue(), 0);
            EXPECT_EQ(slot->getHasDeviceValue()->getValue(), 0);
        }
        if (c.before == kFrozen) slot->setFrozen(false, false, false);
    }
    EXPECT_EQ(keepQuestions, 0) << "nothing had changes to ask about";
}

// A frozen slot whose plug-in is missing takes a new plug-in; the question is not needed for a
// device without changes.
TEST_F(PluginSlotWorkflow, aFrozenSlotWithAMissingPluginTakesANewOne) {
    host.missing = true;
    ASSERT_NE(load(kFakeClass), nullptr);
    slot->setFrozen(true, false, false);
    host.missing = false;
    PDevice* replaced = load(kFakeClass);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(slot->getSlotDevice(), replaced);
    EXPECT_FALSE(slot->hasSlotFlag(ASlot::kFlag20));
}

// The disabled states: the slot is unusable while its plug-in is missing, it is frozen or it is
// temporarily disabled; "bypass" is disabled while the plug-in is missing whatever else holds.
TEST_F(PluginSlotWorkflow, missingFrozenAndTemporarilyDisabledSlotsAreNotUsable) {
    enum State { kUsable, kMissing, kFrozen, kDisabled };
    const struct {
        const char* what;
        State state;
        bool usable;
    } cases[] = {
        {"usable", kUsable, true},
        {"missing", kMissing, false},
        {"frozen", kFrozen, false},
        {"temporarily disabled", kDisabled, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        slot->reset();
        host.missing = c.state == kMissing;
        ASSERT_NE(load(kFakeClass), nullptr);
        if (c.state == kFrozen) slot->setFrozen(true, false, false);
        if (c.state == kDisabled) slot->setTemporarilyDisabled(true);
        EXPECT_EQ(slot->getTempDisabledValue()->getValue(), c.usable ? 0 : 1);
        EXPECT_EQ(slot->getOnValue()->plugIsEnabled(), c.usable);
        EXPECT_EQ(slot->getEditValue()->plugIsEnabled(), c.usable);
        EXPECT_EQ(slot->getBypassValue()->plugIsEnabled(), c.usable);
        EXPECT_EQ(slot->getEffectTypeValue()->plugIsEnabled(), c.usable);
        EXPECT_EQ(slot->isTemporarilyDisabled(), c.state == kDisabled);
        EXPECT_EQ(slot->isFrozen(), c.state == kFrozen);
        if (c.state == kFrozen) slot->setFrozen(false, false, false);
        if (c.state == kDisabled) slot->setTemporarilyDisabled(false);
        EXPECT_EQ(slot->getTempDisabledValue()->getValue(), c.state == kMissing ? 1 : 0);
    }
}

// Freezing with released resources lets the host release the instance, unfreezing makes it again;
// "on" comes back only when it was on at freezing time.
TEST_F(PluginSlotWorkflow, freezingReleasesTheInstanceAndUnfreezingRestoresItAndTheOnState) {
    for (const bool wasOn : {true, false}) {
        SCOPED_TRACE(wasOn ? "on when frozen" : "off when frozen");
        slot->reset();
        host.released = host.restored = 0;
        ASSERT_NE(load(kFakeClass), nullptr);
        slot->getOnValue()->setValueWith(wasOn ? 1 : 0, true);
        slot->setFrozen(true, true, false);
        EXPECT_EQ(slot->getOnValue()->getValue(), 0);
        EXPECT_EQ(host.released, 1);
        EXPECT_TRUE(slot->hasSlotFlag(ASlot::kFlag100));
        slot->setFrozen(false, false, false);
        EXPECT_EQ(host.restored, 1);
        EXPECT_FALSE(slot->hasSlotFlag(ASlot::kFlag100));
        EXPECT_EQ(slot->isOn(), wasOn);
    }
}

// A device taken out of one slot and put into another keeps living, and the new slot numbers it
// from its class and announces it to its channel.
TEST_F(PluginSlotWorkflow, aTakenDeviceMovesIntoAnotherSlot) {
    PDevice* device = load(kFakeClass);
    ASSERT_NE(device, nullptr);
    auto* other = new APluginSlot(1);
    {
        MessageLog heard(other);
        PDevice* taken = slot->takeDevice();
        EXPECT_EQ(taken, device);
        EXPECT_EQ(slot->getSlotDevice(), nullptr);
        EXPECT_EQ(slot->getEffectTypeValue()->getValue(), 0);
        other->insertDevice(taken);
        EXPECT_EQ(other->getSlotDevice(), device);
        EXPECT_EQ(other->getEffectIndex(), numberOf(kFakeClass));
        EXPECT_EQ(other->getEffectTypeValue()->getValue(), numberOf(kFakeClass));
        EXPECT_EQ(other->getHasDeviceValue()->getValue(), 1);
        EXPECT_EQ(heard.count(APluginSlot::kPluginLoaded), 1);
    }
    other->release();
}

// Dropped settings go to the device; "on" is announced again only when the device took them.
TEST_F(PluginSlotWorkflow, droppedSettingsReachTheDeviceAndAnnounceOnWhenTaken) {
    FAttributes settings;
    EXPECT_FALSE(slot->applyDroppedState(settings)) << "an empty slot took settings";
    EXPECT_EQ(host.droppedStates, 0);
    ASSERT_NE(load(kFakeClass), nullptr);
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "taken" : "refused");
        host.acceptDropped = accept;
        deliver();
        MessageLog heard(slot->getOnValue());
        EXPECT_EQ(slot->applyDroppedState(settings), accept);
        deliver();
        EXPECT_EQ(heard.count(UValue::kChanged), accept ? 1 : 0);
    }
    EXPECT_EQ(host.droppedStates, 2);
}

// Without the plug-in host nothing can be finished: the slot stays empty.
TEST_F(PluginSlotWorkflow, withoutThePluginHostNothingIsLoaded) {
    IInsertDevices::install(nullptr);
    EXPECT_EQ(load(kFakeClass), nullptr);
    EXPECT_EQ(slot->getSlotDevice(), nullptr);
    EXPECT_EQ(slot->getEffectTypeValue()->getValue(), 0);
    IInsertDevices::install(&host);
}

// The stored form: "State" says what the slot holds (0 empty, 1 a device, 2 frozen, 3 frozen
// with the instance released), a device's class and tree are written, and a restore in a new
// slot brings back the device and the frozen flag.
TEST_F(PluginSlotWorkflow, theStoredStateSaysWhatTheSlotHoldsAndComesBack) {
    const struct {
        const char* what;
        bool loaded;
        bool frozen;
        bool released;
        int32 state;
    } cases[] = {
        {"empty", false, false, false, APluginSlot::kStoredEmpty},
        {"a device", true, false, false, APluginSlot::kStoredDevice},
        {"frozen", true, true, false, APluginSlot::kStoredFrozen},
        {"frozen and released", true, true, true, APluginSlot::kStoredReleased},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        slot->reset();
        if (c.loaded) {
            ASSERT_NE(load(kFakeClass), nullptr);
        }
        if (c.frozen) slot->setFrozen(true, c.released, false);
        FAttributes stored;
        ASSERT_TRUE(slot->storeAttributes(stored));
        int32 state = -1;
        EXPECT_TRUE(stored.getInt(APluginSlot::kStateKey, state));
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(APluginSlot::storesPlugin(stored), c.loaded);
        EXPECT_EQ(stored.contains(APluginSlot::kPluginClassKey), c.loaded);
        EXPECT_EQ(stored.contains(APluginSlot::kPluginKey), c.loaded);
        EXPECT_EQ(stored.contains(APluginSlot::kOnBeforeFreezeKey), c.loaded);
        // Nothing was asked for the plug-in's busses: no arrangement is written.
        EXPECT_FALSE(stored.contains(APluginSlot::kRequestedInputKey));
        if (!c.loaded) {
            EXPECT_EQ(stored.countAttributes(), 1) << "an empty slot writes more than its state";
        }

        auto* restored = new APluginSlot(0);
        EXPECT_TRUE(restored->restoreAttributes(stored));
        EXPECT_EQ(restored->getSlotDevice() != nullptr, c.loaded);
        EXPECT_EQ(restored->isFrozen(), c.frozen);
        EXPECT_EQ(restored->getEffectIndex(), c.loaded ? numberOf(kFakeClass) : 0);
        restored->release();
    }
}

// A slot reset while frozen with its plug-in's instance released takes the next plug-in as usable.
TEST_F(PluginSlotWorkflow, aResetFrozenAndReleasedSlotTakesTheNextPluginAsUsable) {
    ASSERT_NE(load(kFakeClass), nullptr);
    slot->setFrozen(true, true, false);
    ASSERT_TRUE(slot->hasSlotFlag(ASlot::kFlag100));
    slot->reset();
    ASSERT_NE(load(kFakeClass), nullptr);
    EXPECT_EQ(slot->getTempDisabledValue()->getValue(), 0);
    EXPECT_TRUE(slot->getOnValue()->plugIsEnabled());
}

// "openPatcher" is a trigger: set by the user, it is back at 0 afterwards.
TEST_F(PluginSlotWorkflow, openPatcherIsATriggerThatReturnsToZero) {
    UValue* trigger = slot->findValue(APluginSlot::kOpenPatcherName);
    ASSERT_NE(trigger, nullptr);
    trigger->setValueWith(1, true);
    EXPECT_EQ(trigger->getValue(), 0);
}

// A missing plug-in's slot stays disabled until its device reports the plug-in present again.
TEST_F(PluginSlotWorkflow, aMissingSlotIsUsableOnceItsDeviceReportsThePluginPresent) {
    host.missing = true;
    PDevice* device = load(kFakeClass);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(slot->getTempDisabledValue()->getValue(), 1);
    device->notifyChanged(APluginSlot::kDevicePluginPresent);
    EXPECT_EQ(slot->getTempDisabledValue()->getValue(), 1) << "still missing, yet usable";
    host.missing = false;
    device->notifyChanged(APluginSlot::kDevicePluginPresent);
    EXPECT_FALSE(slot->hasSlotFlag(ASlot::kFlag20));
    EXPECT_EQ(slot->getTempDisabledValue()->getValue(), 0);
}

// The device's changes the slot passes on, while the device holds a plug-in instance.
TEST_F(PluginSlotWorkflow, theDevicesChangesArePassedOnWhileItHoldsAnInstance) {
    PDevice* device = load(kFakeClass);
    ASSERT_NE(device, nullptr);
    const struct {
        int32 from;
        int32 passed;
    } rows[] = {
        {APluginSlot::kDeviceInputArrangement, APluginSlot::kInputArrangementChanged},
        {APluginSlot::kDeviceOutputArrangement, APluginSlot::kOutputArrangementChanged},
        {APluginSlot::kDeviceOnChanging, APluginSlot::kActiveChanged},
        {APluginSlot::kDeviceOnChanged, APluginSlot::kOnChanged},
    };
    for (bool instance : {true, false}) {
        host.instance = instance;
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << row.from << (instance ? "" : " without an instance"));
            MessageLog log(slot);
            device->notifyChanged(row.from);
            EXPECT_EQ(log.count(row.passed), instance ? 1 : 0);
        }
    }
    host.instance = true;
}

// A device put into the slot takes the slot's automation read and write switches.
TEST_F(PluginSlotWorkflow, aNewDeviceTakesTheSlotsAutomationSwitches) {
    const struct {
        bool read;
        bool write;
    } cases[] = {{false, false}, {true, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "read " << c.read << ", write " << c.write);
        slot->reset();
        slot->setReadEnabled(c.read, true);
        slot->setWriteEnabled(c.write, true);
        PDevice* device = load(kFakeClass);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->isReadEnabled(), c.read);
        EXPECT_EQ(device->isWriteEnabled(), c.write);
    }
}

// A stored empty slot empties the slot: the plug-in goes without the question, also when it has
// changes.
TEST_F(PluginSlotWorkflow, aStoredEmptySlotRemovesThePluginWithoutAsking) {
    ASSERT_NE(load(kFakeClass), nullptr);
    slot->getSlotDevice()->setModified();
    FAttributes empty;
    empty.setInt(APluginSlot::kStateKey, APluginSlot::kStoredEmpty);
    EXPECT_TRUE(slot->restoreAttributes(empty));
    EXPECT_EQ(slot->getSlotDevice(), nullptr);
    EXPECT_EQ(slot->getEffectTypeValue()->getValue(), 0);
    EXPECT_EQ(keepQuestions, 0);
}

// A restore that cannot name a plug-in answers false and leaves the slot empty; a stored class
// name only ever makes a device.
TEST_F(PluginSlotWorkflow, aRestoreThatCannotNameAPluginFailsAndLeavesTheSlotEmpty) {
    ASSERT_NE(load(kFakeClass), nullptr);
    FAttributes good;
    slot->storeAttributes(good);
    const struct {
        const char* what;
        const char8* className;
        bool withState;
        bool classIdKnown;
        bool slotEmptied;
    } cases[] = {
        {"no state", "PDevice", false, true, false},
        {"no class id", "PDevice", true, false, true},
        {"a class that is no device", "FAttributes", true, true, false},
        {"a class nobody registered", "NoSuchDevice", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        slot->reset();
        FAttributes stored;
        if (c.withState) stored.setInt(APluginSlot::kStateKey, APluginSlot::kStoredDevice);
        stored.setString8(APluginSlot::kPluginClassKey, c.className);
        if (FAttributes* tree = good.getAttributes(APluginSlot::kPluginKey)) {
            tree->addRef();
            stored.setObject(APluginSlot::kPluginKey, tree, true);
        }
        host.classIdKnown = c.classIdKnown;
        MessageLog log(slot);
        EXPECT_FALSE(slot->restoreAttributes(stored));
        host.classIdKnown = true;
        EXPECT_EQ(slot->getSlotDevice(), nullptr);
        EXPECT_EQ(slot->getEffectTypeValue()->getValue(), 0);
        EXPECT_EQ(log.count(APluginSlot::kAfterDeviceRemoved), c.slotEmptied ? 1 : 0);
    }
}

namespace {

// Loads bytes into the slot; the position the reader ends at comes back in end.
bool loadBinary(APluginSlot* slot, const std::string& bytes, int64* end = nullptr) {
    FMemoryStream stream;
    if (!bytes.empty()) stream.writeRaw(bytes.data(), int64(bytes.size()));
    stream.seek(0, FStreamer::kSeekSet);
    CmBinaryArchive archive(&stream, false);
    const bool loaded = slot->load(archive);
    if (end) *end = stream.tell();
    return loaded;
}

} // namespace

// The older binary form, read only: the reader ends behind the slot's block whatever it read, an
// empty id string ends the slot, a version-3 slot keeps its third value, and a slot whose
// plug-in nobody offers is reported once.
TEST_F(PluginSlotWorkflow, theOlderBinaryFormEndsBehindTheSlotAndReportsAMissingPlugin) {
    const std::string trailer = "NEXT";
    const struct {
        const char* what;
        bool storesPlugin;
        const char* idString;
        int32 version;
        int16 option;
        bool device;
        bool option200;
        size_t reportLines;
    } cases[] = {
        {"no plug-in", false, "", 3, 1, false, true, 0},
        {"no plug-in, version 2", false, "", 2, 1, false, false, 0},
        {"an empty id string", true, "", 3, 1, false, false, 0},
        {"the fake class", true, "V3Fake", 3, 0, true, false, 0},
        {"a class nobody offers", true, "V3Lost", 3, 0, false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        slot->reset();
        binaryslot::Slot stored;
        stored.storesPlugin = c.storesPlugin;
        stored.idString = c.idString;
        stored.version = c.version;
        stored.option = c.option;
        stored.state = "state bytes";
        const std::string bytes = binaryslot::bytesOf(stored, trailer);
        host.missingRegistered = 0;
        LimitationReports::clear();
        LimitationReports::setCollecting(true);
        int64 end = 0;
        EXPECT_TRUE(loadBinary(slot, bytes, &end));
        std::vector<String> lines = LimitationReports::takeTexts();
        LimitationReports::clear();
        EXPECT_EQ(end, int64(bytes.size() - trailer.size())) << "the reader does not end behind the slot";
        EXPECT_EQ(slot->getSlotDevice() != nullptr, c.device);
        EXPECT_EQ(slot->hasSlotFlag(APluginSlot::kFlagBinaryOption), c.option200);
        EXPECT_FALSE(slot->hasSlotFlag(ASlot::kFlag10)) << "the binary load flag stays set";
        ASSERT_EQ(lines.size(), c.reportLines);
        EXPECT_EQ(host.missingRegistered, int32(c.reportLines));
        if (!lines.empty()) {
            lines[0].toWideString();
            EXPECT_EQ(std::u16string(lines[0].text16()),
                      u"The plug-in \"Lost Effect\" could not be found for Insert 1 Channel \"\"!");
        }
    }
}

// Cut and forged binary slots fail without reading past what the stream holds: every cut of a
// complete record, and state sizes beyond the stream and beyond any plug-in's state.
TEST_F(PluginSlotWorkflow, cutAndForgedBinarySlotsFail) {
    binaryslot::Slot stored;
    stored.idString = "V3Fake";
    stored.state = "state bytes";
    const std::string whole = binaryslot::bytesOf(stored);
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        slot->reset();
        EXPECT_FALSE(loadBinary(slot, whole.substr(0, cut)));
    }
    for (int32 forged : {int32(stored.state.size() + 1), APluginSlot::kMaxBinaryState + 1, 0x7FFFFFFF}) {
        SCOPED_TRACE(forged);
        binaryslot::Slot lying = stored;
        lying.statedSize = forged;
        slot->reset();
        EXPECT_FALSE(loadBinary(slot, binaryslot::bytesOf(lying)));
    }
}

} // namespace

namespace {

// The slot's parameter table: tag, name and title in the table's order; the label is the title;
// nothing is automatable, even with automation allowed.
TEST(PluginSlotParameters, theTableNamesAndTitlesEveryValueAndNoneIsAutomatable) {
    const struct {
        int32 tag;
        const char* name;
        const char16_t* title;
    } rows[] = {
        {4098, "on", u"On"},
        {4101, "edit", u"Edit"},
        {4102, "bypass", u"Bypass"},
        {4125, "effectType", u"Effect Type"},
        {4126, "resizePatcher", u"Resize Channel"},
        {4103, "inputSignal", u"Input MIDI Signal"},
        {4104, "tempDisabled", u"Temporary Disabled"},
        {4127, "openPatcher", u"Open Patcher"},
    };
    auto* slot = new APluginSlot(0);
    ASSERT_EQ(slot->getParameterInfo(kParamCount, 0, nullptr), int64(std::size(rows)));
    for (int32 i = 0; i < int32(std::size(rows)); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(slot->getParameterInfo(kParamTagAt, i, nullptr), row.tag);
        ASSERT_NO_FATAL_FAILURE(expectParameterTexts(slot, row.tag, row.name, row.title, row.title));
        EXPECT_NE(slot->getParameterInfo(kParamValue, row.tag, nullptr), 0) << "no value under the tag";
        EXPECT_FALSE(slot->isParameterAutomatable(row.tag));
    }
    EXPECT_STREQ(slot->getAutomationCategory(), "inserts");
    slot->release();
}

// A device whose controller answers the program keepQuestions, and a name of its own.
class ProgramDevice : public PDevice {
public:
    ProgramDevice() : PDevice("Programs", u"Programs") {}
    bool checkCondition(const char8* name) override {
        asked.push_back(name ? name : "");
        return true;
    }
    std::vector<std::string> asked;
};

TEST(PluginSlotLookups, programQuestionsGoToTheDeviceAndFreezeIsAlwaysFalse) {
    const struct {
        const char* name;
        bool withDevice;
        bool answer;
    } cases[] = {
        {"multiProgram", true, true},     {"hasProgram", true, true}, {"multiProgram", false, false},
        {"hasProgram", false, false},     {"freeze", true, false},    {"hasOperator", true, false},
        {"unknownQuestion", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.withDevice ? " with a device" : " without a device"));
        auto* slot = new APluginSlot(0);
        auto* device = c.withDevice ? new ProgramDevice : nullptr;
        if (device) slot->setDevice(device, true);
        EXPECT_EQ(slot->getBool(c.name), c.answer);
        slot->release();
    }
}

// The preset-load flag is set while the binary load runs and cleared after it, whatever it answers.
class LoadingSlot : public ASlot {
public:
    bool load(CmArchive&) override {
        flagDuringLoad = hasSlotFlag(kFlagPresetLoad);
        return answer;
    }
    bool answer = true;
    bool flagDuringLoad = false;
};

TEST(SlotPresetLoad, thePresetLoadFlagCoversTheLoadOnly) {
    for (const bool answer : {true, false}) {
        auto* slot = new LoadingSlot;
        slot->answer = answer;
        FMemoryStream stream;
        CmBinaryArchive archive(&stream, false);
        EXPECT_EQ(slot->loadPreset(archive), answer);
        EXPECT_TRUE(slot->flagDuringLoad);
        EXPECT_FALSE(slot->hasSlotFlag(ASlot::kFlagPresetLoad));
        slot->release();
    }
}

} // namespace

namespace {

// The context code each channel kind gives a device in its inserts.
TEST(PluginSlotChannelContext, everyChannelKindMapsToItsContextCode) {
    const struct {
        int32 kind;
        int32 code;
    } rows[] = {
        {1, 3},
        {2, 4},
        {6, 4},
        {3, 6},
        {4, 6},
        {5, 5},
        {7, 1},
        {10, 1},
        {8, 2},
        {9, 10},
        {12, 12},
        {14, 9},
        {15, 11},
        {16, 13},
        {0, APluginSlot::kNoChannelContext},
        {11, APluginSlot::kNoChannelContext},
        {13, APluginSlot::kNoChannelContext},
        {17, APluginSlot::kNoChannelContext},
        {-1, APluginSlot::kNoChannelContext},
    };
    for (const auto& row : rows)
        EXPECT_EQ(APluginSlot::channelContextCode(row.kind), row.code) << "kind " << row.kind;
}

} // namespace
