// The controller device's stored state over the test plug-in module: a project round trip, the
// placeholder that stands in when the module is gone (shown as "!!! Test Gain !!!") and gives
// back the stored bytes unchanged, the plug-in back with the user's state once the module is
// there again, and unloading and reloading with the MIDI port kept.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/plugins/catalog/pluxeffecttypevalue.h"
#include "sequencer/plugins/device/pluxctrlstate.h"
#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/hostedplugin.h"
#include "tests/support/plugins/statedevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8> deviceStreamBytes(FAttributes& tree, const char8* key) {
    auto* stream = static_cast<FMemoryStream*>(tree.getObject(key, "FMemoryStream"));
    if (!stream) return {};
    const auto* data = static_cast<const uint8*>(stream->getData());
    std::vector<uint8> bytes(data, data + stream->getSize());
    stream->release();
    return bytes;
}

class TestGainDeviceState : public ::testing::Test {
protected:
    void SetUp() override {
        installBaseStorage();
        withModule = new FComponentRegistry;
        ASSERT_TRUE(hostedplugin::addModule(*withModule, SEQ_TEST_PLUGIN_FILE));
        withoutModule = new FComponentRegistry;
    }
    void TearDown() override {
        for (FComponentRegistry* registry : {withModule, withoutModule}) {
            registry->unloadAll();
            delete registry;
        }
    }
    PluxCtrlInternalEffect* makeDevice(FComponentRegistry* registry) {
        auto* device = new PluxCtrlInternalEffect;
        device->setComponentRegistry(registry);
        return device;
    }
    // "Test Gain" loaded at the gain, switched on, with an editor size.
    PluxCtrlInternalEffect* loadedAt(double gain) {
        PluxCtrlInternalEffect* device = makeDevice(withModule);
        EXPECT_TRUE(
            device->instantiateClass(withModule->findComponent(FUID(testplugin::kProcessorClass)), nullptr));
        // The gain reaches the processor through its state, as a stored project gives it.
        const std::vector<uint8> bytes = statedevice::testGainState(gain);
        auto* state = new FMemoryStream;
        state->writeRaw(bytes.data(), int64(bytes.size()));
        EXPECT_TRUE(device->getPluginState().setProcessorState(*state));
        state->release();
        device->setOn(true);
        PluxCtrlInternalEffect::EditorRect rect;
        rect.right = 320;
        rect.bottom = 200;
        device->setEditorRect(rect);
        return device;
    }
    FComponentRegistry* withModule = nullptr;
    FComponentRegistry* withoutModule = nullptr;
};

} // namespace

// Saved and reopened with the module missing, then with the module back.
TEST_F(TestGainDeviceState, aProjectReopensWithAMissingModuleAndThenWithTheModuleBack) {
    PluxCtrlInternalEffect* original = loadedAt(0.5);
    auto* project = new FAttributes;
    ASSERT_TRUE(original->storeAttributes(*project));
    EXPECT_EQ(project->getIntValue(PluxCtrlState::kEditorWidth), 320);
    EXPECT_EQ(project->getIntValue(PluxCtrlState::kEditorHeight), 200);
    EXPECT_EQ(project->getIntValue(PluxCtrlState::kActive), 1);
    const std::vector<uint8> componentBytes = deviceStreamBytes(*project, PluxCtrlState::kAudioComponent);
    const std::vector<uint8> controllerBytes = deviceStreamBytes(*project, PluxCtrlState::kEditController);
    ASSERT_FALSE(componentBytes.empty());
    ASSERT_FALSE(controllerBytes.empty());
    original->release();

    PluxCtrlInternalEffect* missing = makeDevice(withoutModule);
    ASSERT_TRUE(missing->restoreAttributes(*project));
    ASSERT_TRUE(missing->isLoaded());
    EXPECT_TRUE(missing->isMissing());
    EXPECT_TRUE(missing->isOn());
    EXPECT_EQ(missing->countInputs(PluxMidiInput::kPortType), 1) << "the stored MIDI input";
    auto* effectType = new PluxEffectTypeValue;
    effectType->setRegistry(withoutModule);
    ASSERT_TRUE(effectType->selectClass(FUID(testplugin::kProcessorClass)));
    String shown;
    effectType->toString(shown);
    EXPECT_EQ(shown, String(u"!!! Test Gain !!!"));
    effectType->release();
    auto* resaved = new FAttributes;
    missing->storeAttributes(*resaved);
    EXPECT_EQ(deviceStreamBytes(*resaved, PluxCtrlState::kAudioComponent), componentBytes);
    EXPECT_EQ(deviceStreamBytes(*resaved, PluxCtrlState::kEditController), controllerBytes);
    missing->release();

    PluxCtrlInternalEffect* back = makeDevice(withModule);
    ASSERT_TRUE(back->restoreAttributes(*resaved));
    EXPECT_FALSE(back->isMissing());
    ASSERT_NE(back->getEditController(), nullptr);
    EXPECT_FLOAT_EQ(back->getEditController()->getNormalizedValue(testplugin::kGainId), 0.5f)
        << "the plug-in took the user's state";
    auto* again = new FAttributes;
    back->storeAttributes(*again);
    EXPECT_EQ(deviceStreamBytes(*again, PluxCtrlState::kAudioComponent), componentBytes);
    EXPECT_EQ(again->getIntValue(PluxCtrlState::kEditorWidth), 320);
    again->release();
    back->release();
    resaved->release();
    project->release();
}

// Unloading releases the plug-in and keeps its MIDI port; the store holds only the kept tree;
// reloading brings the plug-in back with its port bound again.
TEST_F(TestGainDeviceState, unloadsAndReloadsKeepingItsMidiPort) {
    PluxCtrlInternalEffect* device = loadedAt(0.25);
    ASSERT_EQ(device->countInputs(PluxMidiInput::kPortType), 1);
    auto* before = new FAttributes;
    device->storeAttributes(*before);
    ASSERT_TRUE(device->unload());
    EXPECT_TRUE(device->isUnloaded());
    EXPECT_FALSE(device->isLoaded());
    EXPECT_EQ(device->countInputs(PluxMidiInput::kPortType), 1);
    auto* stored = new FAttributes;
    device->storeAttributes(*stored);
    EXPECT_EQ(stored->countAttributes(), 1);
    EXPECT_NE(stored->getAttributes(PluxCtrlState::kUnloadAttributes), nullptr);

    EXPECT_TRUE(device->reload());
    EXPECT_FALSE(device->isUnloaded());
    ASSERT_TRUE(device->isLoaded());
    EXPECT_EQ(device->countInputs(PluxMidiInput::kPortType), 1);
    auto* after = new FAttributes;
    device->storeAttributes(*after);
    EXPECT_EQ(deviceStreamBytes(*after, PluxCtrlState::kEditController),
              deviceStreamBytes(*before, PluxCtrlState::kEditController));
    EXPECT_EQ(deviceStreamBytes(*after, PluxCtrlState::kAudioComponent),
              deviceStreamBytes(*before, PluxCtrlState::kAudioComponent));
    for (FAttributes* tree : {before, stored, after}) tree->release();
    device->release();
}
