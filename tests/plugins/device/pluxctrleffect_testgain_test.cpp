// The controller device over the test plug-in module: its tree from the plug-in's own
// description, and an edit of "Gain" that the first block after it carries to the processor.
#include "sequencer/plugins/device/pluxctrleffect.h"

#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "tests/plugins/testplugin/testplugin.h"

#include <gtest/gtest.h>

#include <cmath>

// Plays host, edit controller side and audio thread by hand in one test. One registry supplies
// both the processor and its edit controller, the device builds its parameter tree from the
// controller, and a single block is fed to the processor. The edit travels from performEdit
// through prepareParameterChanges into the process record, and the rendered samples tell whether
// it arrived. Teardown depends on order too: the registry outlives the objects created from it.
TEST(PluxCtrlEffectTestGain, theFirstBlockAfterAnEditCarriesItToTheProcessor) {
    FModule::setHostContext(&FHostContext::instance());
    auto* registry = new FComponentRegistry;
    String text = FNFileSystem::fromNativePath(SEQ_TEST_PLUGIN_FILE);
    FNPath path(text.text16(), FPath::kFile);
    ASSERT_TRUE(registry->addModule(&path));
    PluxAudioComponent* processor =
        PluxAudioComponent::createByClassID(FUID(testplugin::kProcessorClass), registry);
    ASSERT_TRUE(processor && processor->initialize());
    FUID controllerId;
    ASSERT_TRUE(processor->getControllerClassID(controllerId));
    PluxEditController* controller = PluxEditController::createForClassID(controllerId, registry);
    ASSERT_TRUE(controller && controller->initialize());

    auto* device = new PluxCtrlEffect("fx", u"Test Gain");
    device->setEditController(controller);
    ASSERT_EQ(device->buildParameterTree(), 4);
    PluxUnitNode* root = device->getRootUnit();
    ASSERT_NE(root, nullptr);
    // The root unit holds as many parameters as the whole tree, so none of the four lies in a unit
    // below it.
    EXPECT_EQ(root->countParams(), 4);
    PluxParamValue* gain = device->findParameterNode(PluxCtrlEffect::tagOfParameter(testplugin::kGainId));
    ASSERT_NE(gain, nullptr);
    EXPECT_TRUE(gain->getTitle() == u"Gain");
    EXPECT_EQ(gain->getControlKind(), PluxParamValue::kControlContinuous);
    PluxParamValue* mode = device->findParameterNode(PluxCtrlEffect::tagOfParameter(testplugin::kModeId));
    ASSERT_NE(mode, nullptr);
    // Entries count from 0, so three modes give a largest value of 2.
    EXPECT_FLOAT_EQ(mode->plugGetMaxFloat(), 2.f) << "three modes";
    EXPECT_EQ(device->getBypassValue(),
              device->findParameterNode(PluxCtrlEffect::tagOfParameter(testplugin::kBypassId)));

    constexpr int32 kSamples = 256;
    // Set up first, then activated, then processing: block size and sample rate have to be known
    // before the processor goes active.
    ASSERT_TRUE(processor->setupProcessing({0, Plux::kSample32, kSamples, 48000.}));
    processor->setActive(true);
    processor->setProcessing(true);
    device->setProcessorAttached(true);
    // As the plug-in's editor does it: the controller takes the value, then reports the edit.
    const double halfGain = testplugin::gainToNormalized(-6.);
    ASSERT_TRUE(controller->setNormalizedValue(testplugin::kGainId, static_cast<float>(halfGain)));
    device->beginEdit(testplugin::kGainId);
    device->performEdit(testplugin::kGainId, halfGain);
    device->endEdit(testplugin::kGainId);

    float left[kSamples], right[kSamples], outLeft[kSamples], outRight[kSamples];
    // A constant input lets the last output sample show the gain reached by the end of the block:
    // 0.5 times 0.501 is about 0.251.
    for (int32 s = 0; s < kSamples; ++s) left[s] = right[s] = 0.5f;
    float* in[2] = {left, right};
    float* out[2] = {outLeft, outRight};
    float** inputs[1] = {in};
    float** outputs[1] = {out};
    auto* connections = new CmArray;
    auto* bus = new PluxConnectionArrangement;
    ASpeakerArrangement stereo;
    // Mask 3 sets two speaker bits, one for each channel pointer in the arrays above.
    stereo.setPlugSpeakerMask(3);
    bus->setArrangement(stereo);
    connections->add(bus);
    ASSERT_TRUE(processor->prepareBuffers(connections, inputs, connections, outputs));
    PluxMaskedProcessRecord record;
    record.numSamples = kSamples;
    record.inputEvents = device->prepareEvents(-1., -1., 0, 0.);
    record.inputParameterChanges = device->prepareParameterChanges(-1., -1., false, false);
    record.outputParameterChanges = device->getOutputParameterChanges();
    // Begin, perform and end make up one edit of one parameter, so a single entry is expected.
    ASSERT_EQ(record.inputParameterChanges->getParameterCount(), 1);
    processor->processMasked(record);
    device->finishBlock(0, 0, 0., 1. / 48000.);
    EXPECT_NEAR(outLeft[kSamples - 1], 0.5f * std::pow(10.f, -6.f / 20.f), 1e-3) << "-6 dB after the ramp";

    // Called with nulls while the connection list and the stack arrays still exist, so that the
    // processor is not left with pointers to them.
    processor->prepareBuffers(nullptr, nullptr, nullptr, nullptr);
    connections->release();
    bus->release();
    processor->setProcessing(false);
    processor->setActive(false);
    device->releaseParameterTree();
    device->release();
    controller->release();
    processor->release();
    // The module holds the code of the objects made from it, so it is unloaded only after the last
    // of them is released.
    registry->unloadAll();
    delete registry;
}
