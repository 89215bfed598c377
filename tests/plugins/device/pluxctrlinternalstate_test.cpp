// The controller device's stored state over the test plug-in module: a project round trip, the
// placeholder that stands in when the module is gone (shown as "!!! Test Gain !!!") and gives
// back the stored bytes unchanged, the plug-in back with the user's state once the module is
// there again, and unloading and reloading with the MIDI port kept.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/plugins/catalog/pluxeffecttypevalue.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/device/pluxctrlstate.h"
#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/hostedplugin.h"
#include "tests/support/plugins/statedevice.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A state restored into a device that already holds a plug-in or an unloaded state replaces
// what the device had: one set of MIDI ports, the stored plug-in loaded, one unloaded instance
// counted in the catalogue at most, and none once the device is loaded again or gone.
TEST_F(TestGainDeviceState, aRestoreReplacesWhatTheDeviceHeld) {
    PluxCtrlInternalEffect* source = loadedAt(0.25);
    auto* full = new FAttributes;
    source->storeAttributes(*full);
    full->convertObjectsForArchive();
    ASSERT_TRUE(source->unload());
    auto* unloadedTree = new FAttributes;
    source->storeAttributes(*unloadedTree);
    source->release();
    FComponentDescription* gain = withModule->findComponent(FUID(testplugin::kProcessorClass));
    PluxPlugInfoManager* catalogue = PluxPlugInfoManager::instance();
    ASSERT_EQ(catalogue->countCreatedUnloadedInstances(gain), 0) << "the source's count goes with it";

    enum Step { kLoaded, kUnloaded, kFull, kReload };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool unloaded;
        int32 unloadedCount;
    };
    const Case cases[] = {
        {"an unloaded state into a loaded device", {kLoaded, kUnloaded}, true, 1},
        {"... and loaded again", {kLoaded, kUnloaded, kReload}, false, 0},
        {"an unloaded state twice", {kUnloaded, kUnloaded}, true, 1},
        {"a plug-in state into an unloaded device", {kUnloaded, kFull}, false, 0},
        {"an unloaded state into a device that was loaded again", {kUnloaded, kReload, kUnloaded}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluxCtrlInternalEffect* device = c.steps.front() == kLoaded ? loadedAt(0.5) : makeDevice(withModule);
        for (Step step : c.steps) {
            if (step == kUnloaded || step == kFull) {
                FAttributes* tree = step == kUnloaded ? unloadedTree : full;
                tree->rewindLists();
                ASSERT_TRUE(device->restoreAttributes(*tree));
            } else if (step == kReload) {
                ASSERT_TRUE(device->reload());
            }
        }
        EXPECT_EQ(device->isUnloaded(), c.unloaded);
        EXPECT_EQ(device->isLoaded(), !c.unloaded);
        EXPECT_EQ(device->countInputs(PluxMidiInput::kPortType), 1) << "one set of ports";
        EXPECT_EQ(catalogue->countCreatedUnloadedInstances(gain), c.unloadedCount);
        EXPECT_FALSE(device->getPluginState().hasRefusedState());
        if (!c.unloaded) {
            ASSERT_NE(device->getEditController(), nullptr);
            EXPECT_FLOAT_EQ(device->getEditController()->getNormalizedValue(testplugin::kGainId), 0.25f);
        }
        device->release();
        EXPECT_EQ(catalogue->countCreatedUnloadedInstances(gain), 0) << "nothing counted once it is gone";
    }
    full->release();
    unloadedTree->release();
}

namespace {

// A stored "Test Gain" whose component bytes the plug-in refuses (they are not its state).
FAttributes* refusedProject(FAttributes& project) {
    auto* tree = new FAttributes(project);
    auto* foreign = new FMemoryStream;
    const char8 bytes[] = "not a state of the test gain";
    foreign->writeRaw(bytes, sizeof bytes);
    foreign->rewind();
    tree->setObject(PluxCtrlState::kAudioComponent, foreign, true);
    tree->convertObjectsForArchive();
    return tree;
}

} // namespace

// Refused bytes belong to the plug-in that refused them: once the device holds another plug-in,
// the store writes that plug-in's own state, not the other's bytes.
TEST_F(TestGainDeviceState, refusedBytesAreNotWrittenForAnotherPlugin) {
    PluxCtrlInternalEffect* original = loadedAt(0.5);
    auto* project = new FAttributes;
    original->storeAttributes(*project);
    original->release();
    FAttributes* refused = refusedProject(*project);
    const std::vector<uint8> refusedBytes = deviceStreamBytes(*refused, PluxCtrlState::kAudioComponent);

    PluxCtrlInternalEffect* device = makeDevice(withModule);
    ASSERT_TRUE(device->restoreAttributes(*refused));
    ASSERT_TRUE(device->getPluginState().hasRefusedState());
    auto* kept = new FAttributes;
    device->storeAttributes(*kept);
    EXPECT_EQ(deviceStreamBytes(*kept, PluxCtrlState::kAudioComponent), refusedBytes)
        << "kept for its plug-in";

    ASSERT_TRUE(device->instantiateClass(withModule->findComponent(FUID(testplugin::kSingleClass)), nullptr));
    auto* other = new FAttributes;
    device->storeAttributes(*other);
    const std::vector<uint8> written = deviceStreamBytes(*other, PluxCtrlState::kAudioComponent);
    EXPECT_FALSE(written.empty());
    EXPECT_NE(written, refusedBytes) << "the other plug-in's own state";
    EXPECT_FALSE(device->getPluginState().hasRefusedState());
    for (FAttributes* tree : {project, refused, kept, other}) tree->release();
    device->release();
}

// An A/B exchange while the plug-in runs on its defaults because it refused its stored bytes:
// the other setting becomes the plug-in's state and is what the next store writes, and the
// refused bytes become the other setting, so neither is lost.
TEST_F(TestGainDeviceState, anExchangeAfterARefusalKeepsBothSettings) {
    PluxCtrlInternalEffect* original = loadedAt(0.25);
    ASSERT_TRUE(original->getPluginState().exchangeAB()) << "the other setting holds 0.25";
    auto* project = new FAttributes;
    original->storeAttributes(*project);
    original->release();
    FAttributes* refused = refusedProject(*project);
    const std::vector<uint8> refusedBytes = deviceStreamBytes(*refused, PluxCtrlState::kAudioComponent);

    PluxCtrlInternalEffect* device = makeDevice(withModule);
    ASSERT_TRUE(device->restoreAttributes(*refused));
    ASSERT_TRUE(device->getPluginState().hasRefusedState());
    ASSERT_TRUE(device->getPluginState().hasOtherSetting());
    ASSERT_TRUE(device->getPluginState().exchangeAB());
    EXPECT_FLOAT_EQ(device->getEditController()->getNormalizedValue(testplugin::kGainId), 0.25f);
    EXPECT_FALSE(device->getPluginState().hasRefusedState());

    auto* saved = new FAttributes;
    device->storeAttributes(*saved);
    EXPECT_EQ(deviceStreamBytes(*saved, PluxCtrlState::kAudioComponent), statedevice::testGainState(0.25))
        << "the setting the plug-in now runs";
    FAttributes* other = saved->getAttributes(PluxCtrlState::kABSettings);
    ASSERT_NE(other, nullptr);
    const std::vector<uint8> preset = deviceStreamBytes(*other, PluxCtrlState::kPreset);
    EXPECT_NE(std::search(preset.begin(), preset.end(), refusedBytes.begin(), refusedBytes.end()),
              preset.end())
        << "the refused bytes are the other setting";
    EXPECT_FALSE(device->getPluginState().exchangeAB()) << "the plug-in refuses them again";
    EXPECT_FLOAT_EQ(device->getEditController()->getNormalizedValue(testplugin::kGainId), 0.25f);
    for (FAttributes* tree : {project, refused, saved}) tree->release();
    device->release();
}

// A stored plug-in whose module refuses to start it is saved again with its class, its name and
// its bytes, and loads from that save with the user's state once the module starts it again.
TEST_F(TestGainDeviceState, aPluginThatCannotStartIsSavedAgain) {
    FModule* module = hostedplugin::loadModule(SEQ_TEST_PLUGIN_FILE);
    ASSERT_NE(module->getFactory(true), nullptr);
    auto fail = reinterpret_cast<testplugin::FailHook>(module->getProcAddress(testplugin::kFailHook));
    ASSERT_NE(fail, nullptr);

    PluxCtrlInternalEffect* original = loadedAt(0.5);
    auto* project = new FAttributes;
    original->storeAttributes(*project);
    original->release();
    project->convertObjectsForArchive();
    const std::vector<uint8> componentBytes = deviceStreamBytes(*project, PluxCtrlState::kAudioComponent);

    fail("initialize", true);
    PluxCtrlInternalEffect* failed = makeDevice(withModule);
    ASSERT_TRUE(failed->restoreAttributes(*project));
    fail("initialize", false);
    EXPECT_FALSE(failed->isLoaded());
    auto* resaved = new FAttributes;
    failed->storeAttributes(*resaved);
    failed->release();
    EXPECT_TRUE(resaved->contains(PluxCtrlState::kPluginUID));
    String name;
    resaved->getString(PluxCtrlState::kPluginName, name);
    EXPECT_EQ(name, String(testplugin::kProcessorName));
    EXPECT_EQ(deviceStreamBytes(*resaved, PluxCtrlState::kAudioComponent), componentBytes);

    PluxCtrlInternalEffect* back = makeDevice(withModule);
    resaved->rewindLists();
    ASSERT_TRUE(back->restoreAttributes(*resaved));
    ASSERT_TRUE(back->isLoaded());
    ASSERT_NE(back->getEditController(), nullptr);
    EXPECT_FLOAT_EQ(back->getEditController()->getNormalizedValue(testplugin::kGainId), 0.5f);
    back->release();
    resaved->release();
    project->release();
    module->setKeepLoaded(false);
    module->release();
}
