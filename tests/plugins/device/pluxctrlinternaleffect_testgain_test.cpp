// The plug-in controller device over the test plug-in module: instantiation of both classes, the
// registry's creator, failures, release, clones and the ports made from the event busses.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/base/objects/ibasestorage.h"
#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/plugins/device/pluxctrlstate.h"
#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/host/plx3connectionproxy.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/fedeffect.h"
#include "tests/support/plugins/hostedplugin.h"
#include "tests/support/plugins/statedevice.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace {

class TestGainDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // The stored form writes the class id through the base storage the start-up installs.
        installBaseStorage();
        registry = new FComponentRegistry;
        ASSERT_TRUE(hostedplugin::addModule(*registry, SEQ_TEST_PLUGIN_FILE));
        // The same module file, loaded once more for its test hooks (one copy in the process).
        module = hostedplugin::loadModule(SEQ_TEST_PLUGIN_FILE);
        ASSERT_NE(module->getFactory(true), nullptr);
        liveObjects = reinterpret_cast<testplugin::LiveObjectsHook>(
            module->getProcAddress(testplugin::kLiveObjectsHook));
        failHook = reinterpret_cast<testplugin::FailHook>(module->getProcAddress(testplugin::kFailHook));
        ASSERT_TRUE(liveObjects && failHook);
        liveBefore = liveObjects();
    }
    void TearDown() override {
        if (failHook) failHook("initialize", false);
        registry->unloadAll();
        delete registry;
        if (liveObjects) {
            EXPECT_EQ(liveObjects(), liveBefore) << "every object of the module was released";
        }
        if (module) {
            module->setKeepLoaded(false);
            module->release();
        }
    }

    FComponentDescription* describe(const TUID& cid) { return registry->findComponent(FUID(cid)); }

    PluxCtrlInternalEffect* makeDevice() {
        auto* device = new PluxCtrlInternalEffect;
        device->setComponentRegistry(registry);
        return device;
    }

    PluxCtrlInternalEffect* loaded(const TUID& cid) {
        PluxCtrlInternalEffect* device = makeDevice();
        EXPECT_TRUE(device->instantiateClass(describe(cid), nullptr));
        return device;
    }

    FComponentRegistry* registry = nullptr;
    FModule* module = nullptr;
    int32 liveBefore = 0;
    testplugin::LiveObjectsHook liveObjects = nullptr;
    testplugin::FailHook failHook = nullptr;
};

} // namespace

TEST_F(TestGainDevice, testGainBecomesTheDeviceTestGainWithItsTreeAndItsMidiInput) {
    PluxCtrlInternalEffect* device = loaded(testplugin::kProcessorClass);
    EXPECT_TRUE(String(device->getTitle()) == u"Test Gain");
    EXPECT_EQ(device->getClassID(), FUID(testplugin::kProcessorClass));
    ASSERT_NE(device->getProcessor(), nullptr);
    ASSERT_NE(device->getEditController(), nullptr);
    EXPECT_FALSE(device->getEditController()->isShared());
    ASSERT_TRUE(device->hasParameterTree());
    EXPECT_EQ(device->getRootUnit()->countParams(), 4);
    EXPECT_EQ(device->getParameterCount(), 4);

    ASSERT_EQ(device->countInputs("midi"), 1);
    PPort* port = device->getInput(0, "midi");
    ASSERT_TRUE(port->isTypeOf("PluxMidiInput", true));
    auto* input = static_cast<PluxMidiInput*>(port);
    EXPECT_TRUE(input->getName() == "Input 1");
    EXPECT_TRUE(input->getTitle() == u"Test Gain - Event In") << "the bus has a name";
    EXPECT_EQ(input->getChannelCount(), 16);
    EXPECT_TRUE(input->isOn());
    EXPECT_EQ(input->getBoundController(), device->getEditController());
    EXPECT_NE(device->getStateFlags() & PluxCtrlInternalEffect::kStateMidiInputs, 0u);

    // The halves talk through the two proxies; the controller calls back through the handler.
    ASSERT_NE(device->getProcessorProxy(), nullptr);
    ASSERT_NE(device->getControllerProxy(), nullptr);
    EXPECT_TRUE(device->getProcessorProxy()->isConnected());
    EXPECT_TRUE(device->getControllerProxy()->isConnected());
    ASSERT_NE(device->getEngineOperator(), nullptr);
    EXPECT_EQ(device->getEngineOperator()->getBlockDevice(), static_cast<IPluxBlockDevice*>(device));
    EXPECT_EQ(device->getAudioConnectedValue()->getValue(), 1);

    // Without a name: the class id's text and the count of instances of the class.
    char8 idText[33] = {};
    FUID(testplugin::kProcessorClass).toString(idText);
    EXPECT_TRUE(String(device->getName()).startsWith(String(idText))) << device->getName();
    device->release();
}

// A class id left without a processor (a state restored it) is no loaded plug-in: the class loads.
TEST_F(TestGainDevice, aClassIdWithoutAProcessorDoesNotCountAsLoaded) {
    PluxCtrlInternalEffect* device = makeDevice();
    device->setClassID(FUID(testplugin::kProcessorClass));
    ASSERT_TRUE(device->instantiateClass(describe(testplugin::kProcessorClass), nullptr));
    EXPECT_NE(device->getProcessor(), nullptr);
    EXPECT_TRUE(device->hasParameterTree());
    device->release();
}

TEST_F(TestGainDevice, instantiatingTheLoadedClassAgainChangesNothing) {
    PluxCtrlInternalEffect* device = loaded(testplugin::kProcessorClass);
    PluxAudioComponent* processor = device->getProcessor();
    PluxEditController* controller = device->getEditController();
    EXPECT_TRUE(device->instantiateClass(describe(testplugin::kProcessorClass), "other"));
    EXPECT_EQ(device->getProcessor(), processor);
    EXPECT_EQ(device->getEditController(), controller);
    EXPECT_EQ(device->countInputs("midi"), 1);
    device->release();
}

// The single class's processor object is its own controller: one shared holder, no second
// instance, no proxies, and its parameters through the host.
TEST_F(TestGainDevice, theSingleClassShowsItsParametersThroughOneSharedController) {
    PluxCtrlInternalEffect* separate = loaded(testplugin::kProcessorClass);
    const int32 liveWithSeparate = liveObjects();
    PluxCtrlInternalEffect* single = loaded(testplugin::kSingleClass);
    ASSERT_NE(single->getEditController(), nullptr);
    EXPECT_TRUE(single->getEditController()->isShared());
    EXPECT_EQ(liveObjects() - liveWithSeparate, 2) << "the object and the controller part inside it";
    EXPECT_EQ(single->getParameterCount(), separate->getParameterCount());
    ASSERT_TRUE(single->hasParameterTree());
    EXPECT_EQ(single->getRootUnit()->countParams(), separate->getRootUnit()->countParams());
    EXPECT_NE(single->findParameterNode(PluxCtrlEffect::tagOfParameter(testplugin::kGainId)), nullptr);
    EXPECT_EQ(single->getProcessorProxy(), nullptr);
    single->release();
    separate->release();
}

TEST_F(TestGainDevice, theRegistryMakesADeviceForEveryPluginObjectOfTheCategory) {
    ASSERT_TRUE(PluxCtrlInternalEffect::registerClass());
    FUnknown* made = registry->createInstance(nullptr, FUID(testplugin::kProcessorClass));
    PluxCtrlInternalEffect::unregisterCreator();
    ASSERT_NE(made, nullptr);
    CmObject* object = castToCmObject(made);
    ASSERT_TRUE(object && object->isTypeOf("PluxCtrlInternalEffect"));
    auto* device = static_cast<PluxCtrlInternalEffect*>(object);
    ASSERT_NE(device->getProcessor(), nullptr);
    EXPECT_EQ(device->getAudioConnectedValue()->getValue(), 0) << "not audible before the operator";
    device->setComponentRegistry(registry);
    ASSERT_TRUE(device->instantiateExistingProcessor(PluxCtrlInternalEffect::kNoIoMode));
    EXPECT_TRUE(String(device->getTitle()) == u"Test Gain");
    EXPECT_EQ(device->countInputs("midi"), 1);
    EXPECT_EQ(device->getAudioConnectedValue()->getValue(), 1);
    device->release();
    // After the creator is gone the registry hands out plain plug-in objects again.
    FUnknown* plain = registry->createInstance(nullptr, FUID(testplugin::kProcessorClass));
    ASSERT_NE(plain, nullptr);
    CmObject* plainObject = castToCmObject(plain);
    EXPECT_FALSE(plainObject && plainObject->isTypeOf("PluxCtrlInternalEffect"));
    plain->release();
}

TEST_F(TestGainDevice, aFailedInstantiationLeavesTheDeviceEmpty) {
    struct Case {
        const char* what;
        bool failInitialize;
        bool registered;
    };
    const Case cases[] = {
        {"the plug-in refuses to initialise", true, true},
        {"the class is not registered", false, false},
    };
    for (const Case& c : cases) {
        failHook("initialize", c.failInitialize);
        PluxCtrlInternalEffect* device = makeDevice();
        FUID unknownId(0x01020304, 5, 6, 7);
        FComponentDescription* description = describe(testplugin::kProcessorClass);
        auto* stranger = new FComponentDescription("Audio Module Class", u"Nobody", 0, nullptr, &unknownId);
        EXPECT_FALSE(device->instantiateClass(c.registered ? description : stranger, nullptr)) << c.what;
        EXPECT_EQ(device->getProcessor(), nullptr) << c.what;
        EXPECT_EQ(device->getEditController(), nullptr) << c.what;
        EXPECT_FALSE(device->getClassID().isValid()) << c.what;
        EXPECT_EQ(device->countInputs(), 0) << c.what;
        stranger->release();
        device->release();
        failHook("initialize", false);
        EXPECT_EQ(liveObjects(), liveBefore) << c.what;
    }
}

TEST_F(TestGainDevice, releasingThePluginLetsGoOfEveryObjectAndPort) {
    PluxCtrlInternalEffect* device = loaded(testplugin::kProcessorClass);
    EXPECT_GT(liveObjects(), 0);
    EXPECT_TRUE(device->releasePlugin());
    EXPECT_EQ(liveObjects(), liveBefore);
    EXPECT_EQ(device->getProcessor(), nullptr);
    EXPECT_EQ(device->getEditController(), nullptr);
    EXPECT_EQ(device->getProcessorProxy(), nullptr);
    EXPECT_EQ(device->countInputs(), 0);
    EXPECT_EQ(device->countChildren(), 0);
    EXPECT_FALSE(device->getClassID().isValid());
    // And the class loads again into the same device.
    EXPECT_TRUE(device->instantiateClass(describe(testplugin::kProcessorClass), nullptr));
    EXPECT_EQ(device->countInputs("midi"), 1);
    device->release();
    EXPECT_EQ(liveObjects(), liveBefore);
}

// A copy holds the same plug-in objects with references of its own: its end releases nothing its
// original still uses, and the original keeps its connection and its handler.
TEST_F(TestGainDevice, aCopyNeverReleasesWhatItsOriginalStillUses) {
    PluxCtrlInternalEffect* device = loaded(testplugin::kProcessorClass);
    const int32 live = liveObjects();
    auto* copy = static_cast<PluxCtrlInternalEffect*>(device->clone());
    EXPECT_EQ(copy->getEditController(), device->getEditController());
    ASSERT_NE(copy->getProcessor(), nullptr);
    EXPECT_EQ(copy->getProcessor()->getPlugObject(), device->getProcessor()->getPlugObject());
    copy->release();
    EXPECT_EQ(liveObjects(), live);
    EXPECT_TRUE(device->getProcessorProxy()->isConnected());
    EXPECT_EQ(device->getEngineOperator()->getBlockDevice(), static_cast<IPluxBlockDevice*>(device));
    // The plug-in's edits still reach the original through its handler.
    auto* handler = PlugInstance::queryObject<IPluxComponentHandler>(static_cast<FObject*>(device));
    ASSERT_NE(handler, nullptr);
    const double quarter = 0.25;
    ASSERT_TRUE(device->getEditController()->setNormalizedValue(testplugin::kGainId, float(quarter)));
    handler->beginEdit(testplugin::kGainId);
    handler->performEdit(testplugin::kGainId, quarter);
    handler->endEdit(testplugin::kGainId);
    handler->release();
    PluxParamValue* gain = device->findParameterNode(PluxCtrlEffect::tagOfParameter(testplugin::kGainId));
    ASSERT_NE(gain, nullptr);
    EXPECT_NEAR(gain->getNormalizedValue(), quarter, 1e-6);
    device->release();
    EXPECT_EQ(liveObjects(), liveBefore);
}

TEST_F(TestGainDevice, midiPortsAreNamedByNumberAndTitledAfterTheDeviceAndTheirBus) {
    PluxCtrlInternalEffect* device = loaded(testplugin::kProcessorClass);
    struct Case {
        int32 index;
        int32 count;
        const char16* busName;
        const char8* inputName;
        const char8* outputName;
        const char16* title;
    };
    const Case cases[] = {
        {0, 1, u"", "Input 1", "Output 1", u"Test Gain"},
        {0, 2, u"", "Input 1", "Output 1", u"Test Gain - 1"},
        {1, 2, u"", "Input 2", "Output 2", u"Test Gain - 2"},
        {0, 1, u"Keys", "Input 1", "Output 1", u"Test Gain - Keys"},
        {2, 3, u"Pads", "Input 3", "Output 3", u"Test Gain - Pads"},
    };
    for (const Case& c : cases) {
        PluxMidiInput* input = device->makeMidiInputPort(c.index, c.count, false, String(c.busName), 16);
        EXPECT_TRUE(input->getName() == c.inputName) << c.inputName;
        EXPECT_TRUE(input->getTitle() == c.title) << c.inputName;
        EXPECT_TRUE(input->hasInstrumentMarker()) << "an effect's port";
        EXPECT_EQ(input->getBusIndex(), c.index);
        input->release();
        PluxMidiOutput* output = device->makeMidiOutputPort(c.index, c.count, String(c.busName), 16);
        EXPECT_TRUE(output->getName() == c.outputName) << c.outputName;
        EXPECT_TRUE(output->getTitle() == c.title) << c.outputName;
        EXPECT_TRUE(output->isType("midi"));
        output->release();
    }
    device->release();
}

TEST_F(TestGainDevice, anAudioBusIsNamedByThePluginButTheOnlyOutputAfterTheDevice) {
    PluxCtrlInternalEffect* device = loaded(testplugin::kProcessorClass);
    String name;
    ASSERT_TRUE(device->getAudioBusName(true, 0, name));
    EXPECT_TRUE(name == u"Test Gain");
    ASSERT_TRUE(device->getAudioBusName(false, 0, name));
    EXPECT_TRUE(name == u"Stereo In");
    EXPECT_FALSE(device->getAudioBusName(false, 1, name)) << "no second input bus";
    device->release();
    PluxCtrlInternalEffect* empty = makeDevice();
    EXPECT_FALSE(empty->getAudioBusName(true, 0, name));
    empty->release();
}

namespace {

// The device with an operator fed from the test's buffers.
class FedDevice : public PluxCtrlInternalEffect {
public:
    static constexpr int32 kBlock = 256;

protected:
    PluxOpEffect* makeEngineOperator() override { return new fedeffect::FedEffect(kBlock, 48000.); }
};

} // namespace

// An edit of "Gain" in the UI reaches the processor with the next block of the device's own
// operator: a sine at -6 dB comes out at half its amplitude.
TEST_F(TestGainDevice, aSineThroughTheDevicesOperatorFollowsTheGainEditedInTheUi) {
    auto* device = new FedDevice;
    device->setComponentRegistry(registry);
    ASSERT_TRUE(device->instantiateClass(describe(testplugin::kProcessorClass), nullptr));
    auto* effect = static_cast<fedeffect::FedEffect*>(device->getEngineOperator());
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->getProcessor(), nullptr) << "the operator runs the device's processor";
    ASSERT_TRUE(fedeffect::makeStereo(*device->getProcessor()));
    // The device gave the operator the plug-in's busses: the tables are made again for them, as
    // the engine does after a change of the graph.
    effect->setRingSize(1);
    ASSERT_TRUE(effect->connectBuffers());
    effect->setActive(true);
    effect->startProcessing();
    float left[FedDevice::kBlock], right[FedDevice::kBlock];
    for (int32 s = 0; s < FedDevice::kBlock; s++)
        right[s] = left[s] = float(0.8 * std::sin(2. * M_PI * 1000. * s / 48000.));
    effect->feed(left, right);

    PluxParamValue* gain = device->findParameterNode(PluxCtrlEffect::tagOfParameter(testplugin::kGainId));
    ASSERT_NE(gain, nullptr);
    struct Case {
        double db;
        float factor;
    };
    for (const Case& c : {Case{-6.0206, 0.5f}, Case{0., 1.f}, Case{-20., 0.1f}}) {
        gain->setNormalized(float(testplugin::gainToNormalized(c.db)));
        gain->valueEdited();
        EXPECT_TRUE(effect->isFlushPending()) << "a silent channel's plug-in gets the edit too";
        ASSERT_TRUE(effect->process());
        const float* out = effect->getOutputBuffers(0)[0];
        for (int32 s = testplugin::kRampSamples; s < FedDevice::kBlock; s++)
            ASSERT_NEAR(out[s], c.factor * left[s], 1e-3f) << c.db << " dB at " << s;
    }
    effect->stopProcessing();
    effect->setActive(false);
    device->release();
}

// The device's "on" switch starts and stops the plug-in's processing: switched off, the operator
// leaves the plug-in out and the input passes on unchanged; switched on, the gain applies again.
TEST_F(TestGainDevice, theOnSwitchTakesThePluginInAndOutOfItsOperatorsProcessing) {
    auto* device = new FedDevice;
    device->setComponentRegistry(registry);
    ASSERT_TRUE(device->instantiateClass(describe(testplugin::kProcessorClass), nullptr));
    auto* effect = static_cast<fedeffect::FedEffect*>(device->getEngineOperator());
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(fedeffect::makeStereo(*device->getProcessor()));
    effect->setRingSize(1);
    ASSERT_TRUE(effect->connectBuffers());
    PluxParamValue* gain = device->findParameterNode(PluxCtrlEffect::tagOfParameter(testplugin::kGainId));
    ASSERT_NE(gain, nullptr);
    gain->setNormalized(float(testplugin::gainToNormalized(-6.0206)));
    gain->valueEdited();

    float left[FedDevice::kBlock], right[FedDevice::kBlock];
    for (int32 s = 0; s < FedDevice::kBlock; s++)
        right[s] = left[s] = float(0.8 * std::sin(2. * M_PI * 1000. * s / 48000.));
    struct Step {
        bool on;
        float factor;
    };
    for (const Step& step : {Step{true, 0.5f}, Step{false, 1.f}, Step{true, 0.5f}}) {
        device->setOn(step.on);
        EXPECT_EQ(device->isProcessingActive(), step.on);
        EXPECT_EQ(effect->isActive(), step.on) << "the operator does not follow the switch";
        if (step.on) effect->startProcessing();
        effect->feed(left, right);
        ASSERT_TRUE(effect->process());
        const float* out = effect->getOutputBuffers(0)[0];
        for (int32 s = testplugin::kRampSamples; s < FedDevice::kBlock; s++)
            ASSERT_NEAR(out[s], step.factor * left[s], 1e-3f) << (step.on ? "on" : "off") << " at " << s;
    }
    effect->stopProcessing();
    device->setOn(false);
    device->release();
}

// Each time the device gives its operator the plug-in's busses (when it is made and when the
// plug-in reports a bus change while the engine runs) the operator's buffer tables are made
// again, so the next block never finds them gone.
TEST_F(TestGainDevice, theOperatorKeepsItsBufferTablesWhenTheDeviceChangesItsBusses) {
    auto* device = new FedDevice;
    device->setComponentRegistry(registry);
    ASSERT_TRUE(device->instantiateClass(describe(testplugin::kProcessorClass), nullptr));
    auto* effect = static_cast<fedeffect::FedEffect*>(device->getEngineOperator());
    ASSERT_NE(effect, nullptr);
    struct Step {
        const char* what;
        bool busChange;
    };
    for (const Step& step : {Step{"operator made", false}, Step{"bus change reported", true}}) {
        SCOPED_TRACE(step.what);
        if (step.busChange) {
            ASSERT_TRUE(fedeffect::makeStereo(*device->getProcessor()));
            EXPECT_EQ(device->restartComponent(PluxCtrlInternalEffect::kIoChanged), kResultOk);
        }
        ASSERT_TRUE(effect->hasBufferTables());
        ASSERT_NE(effect->getInputBuffers(0), nullptr);
        ASSERT_NE(effect->getOutputBuffers(0), nullptr);
    }
    ASSERT_TRUE(effect->connectBuffers());
    effect->setActive(true);
    effect->startProcessing();
    float left[FedDevice::kBlock], right[FedDevice::kBlock];
    for (int32 s = 0; s < FedDevice::kBlock; s++) right[s] = left[s] = float(0.5 * std::sin(0.05 * s));
    effect->feed(left, right);
    ASSERT_TRUE(effect->process());
    const float* out = effect->getOutputBuffers(0)[0];
    ASSERT_NE(out, nullptr);
    for (int32 s = testplugin::kRampSamples; s < FedDevice::kBlock; s++)
        ASSERT_NEAR(out[s], left[s], 1e-3f) << "unity gain at " << s;
    effect->stopProcessing();
    effect->setActive(false);
    device->release();
}

TEST_F(TestGainDevice, aStoredProcessorStateIsTakenAndSelectsTheProgram) {
    PluxCtrlInternalEffect* device = loaded(testplugin::kProcessorClass);
    auto* state = new FMemoryStream;
    ASSERT_TRUE(device->getProcessor()->getState(state));
    auto* empty = new FMemoryStream;
    EXPECT_FALSE(device->setProcessorStateFromStream(empty, 1)) << "no bytes";
    EXPECT_FALSE(device->setProcessorStateFromStream(nullptr, 1));
    state->seek(0, FStreamer::kSeekEnd, nullptr);
    EXPECT_TRUE(device->setProcessorStateFromStream(state, 2)) << "rewound before it is given";
    UValue* program = device->getRootUnit()->getProgramValue();
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getValue(), 2);
    state->release();
    empty->release();
    device->release();
}

TEST_F(TestGainDevice, switchingAnAudioBusAnnouncesItAndKeepsProcessing) {
    PluxCtrlInternalEffect* device = loaded(testplugin::kProcessorClass);
    device->setProcessingActive(true);
    EXPECT_TRUE(device->activateAudioBus(false, 0, false));
    EXPECT_TRUE(device->activateAudioBus(false, 0, true));
    EXPECT_TRUE(device->isProcessingActive());
    device->release();
}

TEST_F(TestGainDevice, theCapabilityQueryFollowsTheCatalogueEntryOfTheClass) {
    auto* plugInfos = new PluxPlugInfoManager(registry);
    PluxCtrlInternalEffect* device = makeDevice();
    device->setCatalogue(plugInfos);
    EXPECT_TRUE(device->queryCapability()) << "no entry for the class";
    ASSERT_TRUE(device->instantiateClass(describe(testplugin::kProcessorClass), nullptr));
    PluxPlugInfo* entry =
        plugInfos->updatePlugInfoFromProcessor(device->getProcessor()->getProcessor(), device->getClassID());
    ASSERT_NE(entry, nullptr) << "the processor was measured";
    struct Case {
        uint32 flags;
        bool answer;
    };
    const Case cases[] = {
        {0, true},
        {PluxPlugInfo::kUserPrefetchOff, false},
        {PluxPlugInfo::kNotPrefetchable | PluxPlugInfo::kUserPrefetchOff, true},
    };
    for (const Case& c : cases) {
        entry->flags = c.flags;
        EXPECT_EQ(device->queryCapability(), c.answer) << c.flags;
    }
    device->release();
    plugInfos->release();
}

namespace {

// A device whose stored form can reload it, counting the reloads.
class ReloadingDevice : public PluxCtrlInternalEffect {
public:
    bool reloadPlugin() override {
        ++reloads;
        return true;
    }
    int32 reloads = 0;
};

} // namespace

TEST_F(TestGainDevice, aReloadRequestIsCarriedOutByTheNextIdleStep) {
    auto* device = new ReloadingDevice;
    device->setComponentRegistry(registry);
    ASSERT_TRUE(device->instantiateClass(describe(testplugin::kProcessorClass), nullptr));
    EXPECT_EQ(device->restartComponent(PluxCtrlInternalEffect::kReloadComponent), kResultOk);
    EXPECT_EQ(device->reloads, 0) << "not at once";
    device->idle();
    EXPECT_EQ(device->reloads, 1);
    EXPECT_FALSE(device->isReloadRequested());
    device->idle();
    EXPECT_EQ(device->reloads, 1) << "once per request";
    device->release();

    // The device's own reload is the stored form's unload and reload: the request is used up
    // and the plug-in comes back, with its gain and its MIDI input.
    PluxCtrlInternalEffect* plain = loaded(testplugin::kProcessorClass);
    const std::vector<uint8> quarterGain = statedevice::testGainState(0.25);
    auto* state = new FMemoryStream;
    state->writeRaw(quarterGain.data(), int64(quarterGain.size()));
    EXPECT_TRUE(plain->getPluginState().setProcessorState(*state));
    state->release();
    plain->restartComponent(PluxCtrlInternalEffect::kReloadComponent);
    plain->idle();
    EXPECT_FALSE(plain->isReloadRequested());
    ASSERT_NE(plain->getProcessor(), nullptr) << "the plug-in is back";
    EXPECT_FALSE(plain->isUnloaded());
    ASSERT_NE(plain->getEditController(), nullptr);
    EXPECT_FLOAT_EQ(plain->getEditController()->getNormalizedValue(testplugin::kGainId), 0.25f);
    EXPECT_EQ(plain->countInputs(PluxMidiInput::kPortType), 1);
    plain->release();

    // Without a base storage the kept state could not name the plug-in: it is not unloaded.
    PluxCtrlInternalEffect* unnamed = loaded(testplugin::kProcessorClass);
    setBaseStorage(nullptr);
    EXPECT_FALSE(unnamed->unload());
    installBaseStorage();
    EXPECT_FALSE(unnamed->isUnloaded());
    EXPECT_NE(unnamed->getProcessor(), nullptr) << "the plug-in was kept";
    unnamed->release();

    PluxCtrlInternalEffect* empty = makeDevice();
    empty->restartComponent(PluxCtrlInternalEffect::kReloadComponent);
    empty->idle();
    EXPECT_TRUE(empty->isReloadRequested()) << "kept while nothing is loaded";
    empty->release();
}

// Values and questions by name over "Test Gain", whose flat parameters are Gain (continuous, "dB"),
// Mode (a list of three), Bypass (the bypass switch) and the program change of its three programs.
TEST_F(TestGainDevice, namedValuesAndQuestionsAnswerFromTheParametersAndFallToTheBase) {
    PluxCtrlInternalEffect* device = loaded(testplugin::kProcessorClass);
    ASSERT_EQ(device->getParameterCount(), 4);
    struct Value {
        const char8* name;
        UValue* expected;
    };
    const Value values[] = {
        {"param0", device->getParameterAtFlatIndex(0)},
        {"param3", device->getParameterAtFlatIndex(3)},
        {"param 2 of", device->getParameterAtFlatIndex(2)}, // the first number in the name
        {"param4", nullptr},                                // none: the base knows no "param4"
        {"caskProg", device->getProgramNameValue()},
        {"audioConnected", device->getAudioConnectedValue()},
        {"inputMidiSignal", device->getMidiActivityValue()},
        {"effectName", device->getEffectNameValue()},
        {"on", device->getOnValue()},
        {PluxCtrlInternalEffect::kSelectedUnitName,
         device->getValueContainer().findValue(PluxCtrlInternalEffect::kSelectedUnitName)},
    };
    for (const Value& v : values) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(device->findValue(v.name), v.expected);
    }
    ASSERT_NE(device->getParameterAtFlatIndex(0), nullptr);

    UValue* bypass = device->findValue(PluxCtrlInternalEffect::kBypassName);
    ASSERT_NE(bypass, nullptr);
    ASSERT_TRUE(bypass->isTypeOf("UValueProxy", true));
    EXPECT_EQ(static_cast<UValueProxy*>(bypass)->getTarget(), static_cast<UValue*>(device->getBypassValue()));

    struct Text {
        const char8* name;
        const char* text;
    };
    for (const Text t : {Text{"title1", "Mode"}, Text{"unit0", "dB"}, Text{"title0", "Gain"}}) {
        SCOPED_TRACE(t.name);
        UValue* value = device->findValue(t.name);
        ASSERT_NE(value, nullptr);
        ASSERT_TRUE(value->isTypeOf("UStringValue", true));
        EXPECT_EQ(text8(static_cast<UStringValue*>(value)->getString()), t.text);
        EXPECT_EQ(device->findValue(t.name), value) << "made once, found afterwards";
    }
    // A title the plug-in changes reaches the value made for it.
    {
        PluxParamValue* gain = device->getParameterAtFlatIndex(0);
        Plux::ParameterInfo renamed{};
        renamed.id = static_cast<Plux::ParamID>(gain->getParameterId());
        const std::u16string level = u"Level";
        std::copy(level.begin(), level.end(), renamed.title);
        gain->updateFromInfo(renamed);
        device->refreshNamedTexts();
        EXPECT_EQ(text8(static_cast<UStringValue*>(device->findValue("title0"))->getString()), "Level");
    }
    EXPECT_EQ(device->findValue("title9"), nullptr) << "no parameter 9: nothing made";
    EXPECT_EQ(device->getValueContainer().findValue("title9"), nullptr);

    struct Query {
        const char8* name;
        bool answer;
    };
    char8 guid[33] = {};
    FUID(testplugin::kProcessorClass).toString(guid);
    const std::string upperGuid = std::string("GUID_") + guid;
    std::string lowerGuid = upperGuid;
    for (size_t i = 5; i < lowerGuid.size(); ++i)
        lowerGuid[i] = static_cast<char>(std::tolower(lowerGuid[i]));
    const Query queries[] = {
        {"automation", true},
        {"hasProgram", true},
        {"hasProgramX", false}, // exact names only: the base knows none
        {"multiProgram", true},
        {"hasParam", true},
        {"hasParam0", true},
        {"hasParam2", false}, // the bypass
        {"hasParam3", false}, // the program change
        {"hasParam7", false},
        {"isReadOnly0", false},
        {"isToggle2", true},
        {"isToggle0", false},
        {"isDiscrete1", true},
        {"isReverse1", false},
        {"isList1", true},  // three entries
        {"isList0", false}, // continuous
        {"isList9", false},
        {"hasBypass", true},
        {"isExternalEffect", false},
        {"changeArrangement", false},
        {upperGuid.c_str(), true},
        {lowerGuid.c_str(), false},
        {"GUID_", false},
        {"onOffButton", true},   // the base's
        {"instrument", false},   // the base's
        {"hasSidechain", false}, // no auxiliary input bus
        {"isToggle", false},     // no number: on to the base, which knows no such name
    };
    for (const Query& q : queries) {
        SCOPED_TRACE(q.name);
        EXPECT_EQ(device->checkCondition(q.name), q.answer);
    }
    device->release();
}

// A list by its flags alone, and discrete parameters by their number of steps: short lists are
// lists, long ones are not; and the questions without a plug-in.
TEST_F(TestGainDevice, aDiscreteParameterIsAListBelowTenStepsAndAnUnloadedDeviceAsksTheBase) {
    struct Case {
        int32 stepCount;
        int32 flags;
        bool list;
        bool discrete;
    };
    const Case cases[] = {
        {6, 0, true, true},   {12, 0, false, true}, {9, 0, true, true},
        {10, 0, false, true}, {0, 8, true, false}, // the list flag alone
        {0, 9, false, false},                      // automatable too: no list by its flags
        {1, 0, false, false},                      // a toggle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stepCount << " steps, flags " << c.flags);
        // One parameter below a root unit of its own.
        PluxCtrlInternalEffect* device = makeDevice();
        auto* root = new PluxUnitNode("0", u"Root", nullptr, device, 0, nullptr);
        device->addChild(root);
        Plux::ParameterInfo info{};
        info.id = 77;
        info.stepCount = c.stepCount;
        info.flags = c.flags;
        auto* value = new PluxParamValue(device, info, PluxCtrlEffect::kParamTagBase, 0);
        root->addParamValue(value);
        ASSERT_EQ(device->getParameterAtFlatIndex(0), value);
        EXPECT_EQ(device->checkCondition("isList0"), c.list);
        EXPECT_EQ(device->checkCondition("isDiscrete0"), c.discrete);
        EXPECT_EQ(device->checkCondition("isToggle0"), c.stepCount == 1);
        EXPECT_TRUE(device->checkCondition("hasParam0"));
        device->release();
    }

    PluxCtrlInternalEffect* empty = makeDevice();
    for (const char8* name : {"param0", "title0", "unit0"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(empty->findValue(name), nullptr);
    }
    EXPECT_FALSE(empty->checkCondition("hasParam"));
    EXPECT_FALSE(empty->checkCondition("hasBypass"));
    EXPECT_FALSE(empty->checkCondition("changeArrangement"));
    EXPECT_FALSE(empty->checkCondition("GUID_00000000000000000000000000000000")) << "no class";
    EXPECT_FALSE(empty->checkCondition("isExternalEffect")) << "no processor: the base's answer";
    EXPECT_TRUE(empty->checkCondition("onOffButton"));
    empty->release();
}

// "bypass" and "inputArrangement" are the device's own proxies, there before a plug-in is: a view
// bound to "bypass" early, or kept across a reload, reaches the bypass parameter the device has
// now, not the one of a plug-in released since.
TEST_F(TestGainDevice, theBypassAndArrangementProxiesAreTheDevicesOwnAndFollowTheLoadedPlugin) {
    PluxCtrlInternalEffect* device = makeDevice();
    struct Proxy {
        const char8* name;
        UValueProxy* (PluxCtrlInternalEffect::*own)();
    };
    for (const Proxy p : {Proxy{"bypass", &PluxCtrlInternalEffect::getBypassProvider},
                          Proxy{"inputArrangement", &PluxCtrlInternalEffect::getInputArrangementProxy}}) {
        SCOPED_TRACE(p.name);
        UValue* value = device->findValue(p.name);
        ASSERT_NE(value, nullptr) << "answered without a plug-in";
        EXPECT_EQ(value, static_cast<UValue*>((device->*p.own)()));
        EXPECT_EQ(static_cast<UValueProxy*>(value)->getTarget(), nullptr);
    }
    auto* bound = static_cast<UValueProxy*>(device->findValue("bypass"));
    EXPECT_FALSE(device->checkCondition("hasBypass"));

    struct Step {
        const char* what;
        bool (*run)(PluxCtrlInternalEffect&, FComponentDescription*);
        bool loaded;
    };
    const Step steps[] = {
        {"instantiated",
         [](PluxCtrlInternalEffect& d, FComponentDescription* c) { return d.instantiateClass(c, nullptr); },
         true},
        {"reloaded",
         [](PluxCtrlInternalEffect& d, FComponentDescription*) {
             d.restartComponent(PluxCtrlInternalEffect::kReloadComponent);
             d.idle();
             return !d.isUnloaded();
         },
         true},
        {"released", [](PluxCtrlInternalEffect& d, FComponentDescription*) { return d.releasePlugin(); },
         false},
    };
    FComponentDescription* testGain = describe(testplugin::kProcessorClass);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.run(*device, testGain));
        // Asked of the proxy the view holds, before anyone asks the device for "bypass" again.
        UValue* expected = step.loaded ? static_cast<UValue*>(device->getBypassValue()) : nullptr;
        if (step.loaded) {
            ASSERT_NE(expected, nullptr);
        }
        EXPECT_EQ(bound->getTarget(), expected);
        EXPECT_EQ(device->findValue("bypass"), static_cast<UValue*>(bound)) << "one provider";
        EXPECT_EQ(device->checkCondition("hasBypass"), step.loaded);
    }
    device->release();
}
