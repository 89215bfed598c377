// The controller device's operations over the test plug-in module: the bypass mapping, value
// setting through the edit controller, port lookup, the freeze lock, the MIDI inputs on and off,
// slot titles on the MIDI ports and bus arrangement changes.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/ui/window/core/uiclock.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/hostedplugin.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Device = PluxCtrlInternalEffect;
constexpr int32 kBypassParamTag = Device::kParamTagBase + int32(testplugin::kBypassId);
constexpr int32 kGainParamTag = Device::kParamTagBase + int32(testplugin::kGainId);

class DeviceOperations : public ::testing::Test {
protected:
    void SetUp() override {
        installBaseStorage();
        registry = new FComponentRegistry;
        ASSERT_TRUE(hostedplugin::addModule(*registry, SEQ_TEST_PLUGIN_FILE));
        device = new Device;
        device->setComponentRegistry(registry);
        ASSERT_TRUE(
            device->instantiateClass(registry->findComponent(FUID(testplugin::kProcessorClass)), "TG"));
    }
    void TearDown() override {
        device->release();
        registry->unloadAll();
        delete registry;
    }
    PluxMidiInput* midiInput() {
        return static_cast<PluxMidiInput*>(device->getInput(0, PluxMidiInput::kPortType));
    }

    FComponentRegistry* registry = nullptr;
    Device* device = nullptr;
};

} // namespace

// The slot's bypass maps onto the plug-in's own only for a wrapped plug-in or as the stored tag.
TEST_F(DeviceOperations, theBypassTagMapsOntoThePluginsBypassParameter) {
    struct Row {
        const char8* what;
        bool wrapped;
        int32 stored;
        int32 asked;
        bool answer;
    };
    const Row rows[] = {
        {"the slot's bypass, not wrapped", false, -1, Device::kSlotBypassTag, false},
        {"the slot's bypass, wrapped", true, -1, Device::kSlotBypassTag, true},
        {"the slot's bypass as the stored tag", false, Device::kSlotBypassTag, Device::kSlotBypassTag, true},
        {"the stored tag", false, kBypassParamTag, kBypassParamTag, true},
        {"another tag", true, kBypassParamTag, 4098, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        device->setStateFlag(PluxCtrlEffect::kStateWrapped, row.wrapped);
        device->setBypassTag(row.stored);
        int32 out = -7;
        EXPECT_EQ(device->getBypassTagOf(row.asked, out), row.answer);
        EXPECT_EQ(out, row.answer ? kBypassParamTag : -7);
    }
    auto* empty = new Device;
    empty->setBypassTag(kBypassParamTag);
    int32 out = -7;
    EXPECT_FALSE(empty->getBypassTagOf(kBypassParamTag, out)) << "no bypass parameter to map onto";
    empty->release();
}

// A plug-in value reaches the edit controller only when it has another value there.
TEST_F(DeviceOperations, setValueGivesTheControllerOnlyANewValue) {
    struct Row {
        int32 tag;
        float value;
        bool answer;
    };
    const Row rows[] = {
        {kGainParamTag, 0.25f, true},
        {kGainParamTag, 0.25f, false}, // the controller has it already
        {kGainParamTag, 0.75f, true},
        {Device::kParamTagBase + 90, 0.5f, false}, // no such parameter
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        EXPECT_EQ(device->setDeviceValue(row.tag, row.value), row.answer);
    }
    EXPECT_FLOAT_EQ(device->getEditController()->getNormalizedValue(testplugin::kGainId), 0.75f);
    EXPECT_NEAR(device->findParameterNode(kGainParamTag)->getNormalizedValue(), 0.75, 1e-4);
}

TEST_F(DeviceOperations, findPortFallsBackToTheFirstMidiPortOnlyWithoutADeviceName) {
    struct Row {
        const char8* deviceName;
        const char8* portName;
        bool input;
        bool found;
    };
    const Row rows[] = {
        {nullptr, "Input 1", true, true},
        {nullptr, "No Such Port", true, true}, // the first "midi" input
        {"TG", "No Such Port", true, false},
        {"Other", "Input 1", true, false},
        {nullptr, "No Such Port", false, false}, // no "midi" output
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.deviceName ? row.deviceName : "none") + " " + row.portName);
        PPort* port = device->findPort(row.deviceName, row.portName, row.input);
        EXPECT_EQ(port, row.found ? static_cast<PPort*>(midiInput()) : nullptr);
    }
}

// A frozen plug-in's switches and parameters cannot be edited; unfrozen they can again.
TEST_F(DeviceOperations, theFreezeLockDisablesSwitchesValuesAndParameters) {
    PluxUnitNode* root = device->getRootUnit();
    ASSERT_NE(root, nullptr);
    std::vector<UValue*> locked = {device->getOnValue(), device->getEditValue(), device->getBypassProvider(),
                                   device->getSideChainValue()};
    for (int32 i = 0; i < device->getValueContainer().countValues(); ++i)
        locked.push_back(device->getValueContainer().getValueAt(i));
    for (PluxParamValue* value : device->getAllParamValues()) locked.push_back(value);
    if (root->getProgramValue()) locked.push_back(root->getProgramValue());
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "locked" : "unlocked");
        device->setFreezeLock(on, 1);
        for (UValue* value : locked) EXPECT_EQ(value->plugIsEnabled(), !on) << value->getTag();
    }
}

TEST_F(DeviceOperations, theAutomationSwitchReachesEveryUnitNode) {
    PluxUnitNode* root = device->getRootUnit();
    ASSERT_NE(root, nullptr);
    for (const bool on : {false, true}) {
        device->setAutomationEnabled(on);
        EXPECT_EQ(device->isAutomationEnabled(), on);
        EXPECT_EQ(root->hasNodeFlag(PluxCtrlEffect::kNoAutomationNodeFlags), !on);
        PluxCtrlEffect* asBase = device;
        asBase->setAutomationEnabled(!on);
        EXPECT_EQ(root->hasNodeFlag(PluxCtrlEffect::kNoAutomationNodeFlags), on) << "also through the base";
        asBase->setAutomationEnabled(on);
    }
}

TEST_F(DeviceOperations, midiInputsSwitchOffAndOnAgain) {
    ASSERT_TRUE(midiInput()->isOn());
    for (const bool on : {false, false, true, true}) {
        device->setMidiInputsActive(on);
        EXPECT_EQ(midiInput()->isOn(), on);
    }
}

TEST_F(DeviceOperations, aSlotTitleNamesTheMidiPortsWithThePluginAndTheBus) {
    device->updateSlotTitle(String(u"Audio 01 - Insert 2"));
    EXPECT_EQ(text8(midiInput()->getTitle()), "Audio 01 - Insert 2 - Test Gain - Event In");
    EXPECT_EQ(text8(device->getWindowTitlePrefix()), "Audio 01 - Insert 2");

    // The plug-in renames its busses: the slot title is applied again, not dropped.
    EXPECT_EQ(device->restartComponent(Device::kIoTitlesChanged), kResultOk);
    EXPECT_EQ(text8(midiInput()->getTitle()), "Audio 01 - Insert 2 - Test Gain - Event In");
    device->updateSlotTitle(String(u"Audio 02 - Insert 1"));
    EXPECT_EQ(device->restartComponent(Device::kIoTitlesChanged), kResultOk);
    EXPECT_EQ(text8(midiInput()->getTitle()), "Audio 02 - Insert 1 - Test Gain - Event In");

    // An unloaded and reloaded plug-in makes its MIDI ports again: they keep the slot title.
    ASSERT_TRUE(device->unload());
    ASSERT_TRUE(device->reload());
    ASSERT_NE(midiInput(), nullptr);
    EXPECT_EQ(text8(midiInput()->getTitle()), "Audio 02 - Insert 1 - Test Gain - Event In");
}

// The processor takes new arrangements while deactivated; the operator is active again after.
TEST_F(DeviceOperations, arrangementChangesKeepTheOperatorsActiveState) {
    PluxOpEffect* effect = device->getEngineOperator();
    ASSERT_NE(effect, nullptr);
    effect->setActive(true);
    auto* inputs = new CmArray;
    auto* outputs = new CmArray;
    inputs->setOwnership(CmContainer::kOwning);
    outputs->setOwnership(CmContainer::kOwning);
    inputs->add(new ASpeakerArrangement(ASpeakerArrangement::kStereo));
    outputs->add(new ASpeakerArrangement(ASpeakerArrangement::kStereo));
    EXPECT_TRUE(device->changeArrangements(inputs, outputs));
    EXPECT_TRUE(effect->isActive());
    inputs->release();
    outputs->release();

    auto* empty = new Device;
    EXPECT_FALSE(empty->changeArrangements(nullptr, nullptr)) << "no operator";
    empty->release();
}

namespace {

// A controller that refuses output changes ahead and counts the changes it hears of after.
class HookedDevice : public PluxCtrlInternalEffect {
public:
    bool beforeOutputArrangementsChange(CmArray*) override { return allowOutputs; }
    bool arrangementsChanged(CmArray*, CmArray*) override {
        ++changes;
        return true;
    }
    bool allowOutputs = true;
    int32 changes = 0;
};

} // namespace

TEST_F(DeviceOperations, theArrangementHooksSurroundTheChangeAndMayStopIt) {
    auto* hooked = new HookedDevice;
    hooked->setComponentRegistry(registry);
    ASSERT_TRUE(
        hooked->instantiateClass(registry->findComponent(FUID(testplugin::kProcessorClass)), nullptr));
    auto* list = new CmArray;
    list->setOwnership(CmContainer::kOwning);
    list->add(new ASpeakerArrangement(ASpeakerArrangement::kStereo));
    EXPECT_TRUE(hooked->changeArrangements(list, list));
    EXPECT_EQ(hooked->changes, 1);
    hooked->allowOutputs = false;
    EXPECT_FALSE(hooked->changeArrangements(list, list));
    EXPECT_EQ(hooked->changes, 1) << "stopped ahead: nothing changed";
    // A reload tells the controller the arrangements it runs with, last.
    hooked->allowOutputs = true;
    ASSERT_TRUE(hooked->unload());
    ASSERT_TRUE(hooked->reload());
    EXPECT_EQ(hooked->changes, 2);
    list->release();
    hooked->release();
}

namespace {

uint32 fakeNow = 0;
uint32 fakeTick() {
    return fakeNow;
}
void fakeSleep(int32 milliseconds) {
    fakeNow += static_cast<uint32>(milliseconds);
}
const UIClock fakeClock{&fakeTick, &fakeSleep};

} // namespace

// What the processor reports of its parameters reaches the values and the plug-in's own edit
// controller (its editor shows it) on the next idle step.
TEST_F(DeviceOperations, theProcessorsOutputParametersReachTheEditControllerOnTheIdleStep) {
    PluxEditController* controller = device->getEditController();
    ASSERT_NE(controller, nullptr);
    const double before = controller->getNormalizedValue(testplugin::kGainId);
    const double reported = before < 0.5 ? 0.75 : 0.25;
    ASSERT_TRUE(device->getParamChangeRing().push(testplugin::kGainId, reported, 0));
    auto* idle = new FMessage(IMainLoop::kIdleMessage);
    device->handleMessage(idle);
    idle->release();
    EXPECT_NEAR(device->findParameterNode(kGainParamTag)->getNormalizedValue(), reported, 1e-6);
    EXPECT_NEAR(controller->getNormalizedValue(testplugin::kGainId), reported, 1e-6);
}

// The MIDI activity light follows what reached the plug-in, looked at no more than every 150 ms,
// and only while the device is on.
TEST_F(DeviceOperations, theMidiActivityValueShowsRecentMidiAtMostEveryHundredFiftyMilliseconds) {
    const UIClock* previous = uiclock::set(&fakeClock);
    auto* idle = new FMessage(IMainLoop::kIdleMessage);
    struct Row {
        bool on;
        uint32 later;
        bool midiArrived;
        int32 shown;
    };
    const Row rows[] = {
        {true, 200, true, 1},  // lit
        {true, 100, false, 1}, // too soon to look again
        {true, 100, false, 0}, // 200 ms since the last look, nothing arrived
        {true, 20, true, 0},   // too soon
        {true, 140, false, 1}, // the MIDI of the last step is still seen
        {false, 500, true, 1}, // a device that is off keeps its light as it is
    };
    fakeNow = 1000;
    for (const Row& row : rows) {
        SCOPED_TRACE(fakeNow);
        device->setOn(row.on);
        fakeNow += row.later;
        if (row.midiArrived) device->setStateFlag(PluxCtrlEffect::kStateMidiActivity, true);
        device->handleMessage(idle);
        EXPECT_EQ(device->getMidiActivityValue()->getValue(), row.shown);
    }
    idle->release();
    uiclock::set(previous);
}
