// Direct monitoring on the dummy device's matrix (8 in x 8 out, direct monitoring on): the
// mixer's root collects the device's ports, a gain reaches its cell within the call, and a reset
// leaves every pair of the matrix at 0.
#include "sequencer/audio/device/pluxdirectmonitoring.h"
#include "sequencer/audio/device/pluxdirectmonitoringroot.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "sequencer/mixer/ports/pportselectioninfo.h"
#include "tests/audio/device/directmonitoringtesting.h"
#include "tests/mixer/engine/enginegraphtest.h"

#include <vector>

namespace {

using directmonitoringtesting::route;

class DeviceDirectMonitoringTest : public EngineGraphTest {
protected:
    void SetUp() override {
        EngineGraphTest::SetUp();
        startProductDevice("in=8,out=8,rate=48000,block=256,monitor=1");
    }

    // The registry's audio ports of one side: the hardware inputs are signal sources.
    static std::vector<PPort*> ports(bool hardwareInputs) {
        PPortSelectionInfo filter(hardwareInputs ? PPortSelectionInfo::kSources : PPortSelectionInfo::kInputs,
                                  "audio");
        CmArray found;
        found.setOwnership(CmContainer::kSharing);
        PPortRegistry::instance()->collectPorts(filter, found);
        std::vector<PPort*> list;
        for (int32 i = 0; i < found.count(); ++i) list.push_back(static_cast<PPort*>(found.at(i)));
        return list; // the registry keeps them
    }
};

TEST_F(DeviceDirectMonitoringTest, FaderReachesTheDevicesCellWithinTheCallAndResetClearsEveryPair) {
    PluxDirectMonitoringRoot* root = mixer->getDirectMonitoringRoot();
    ASSERT_NE(root, nullptr) << "the dummy offers direct monitoring";
    PluxDirectMonitoringManager* manager = root->getManager();
    root->reset();
    root->buildMatrix();
    const std::vector<PPort*> inputs = ports(true);
    const std::vector<PPort*> outputs = ports(false);
    ASSERT_FALSE(inputs.empty());
    ASSERT_FALSE(outputs.empty());
    ASSERT_TRUE(manager->isInMatrix(inputs[0], outputs[0])) << "the device's ports make the matrix";

    auto* fader = new PluxDirectMonitoringGainNode;
    root->addNode(fader);
    route(fader, inputs[0], outputs[0]);
    route(fader, inputs.back(), outputs.back());
    fader->setGain(0.5f);
    EXPECT_FLOAT_EQ(manager->getMatrixGain(inputs[0], outputs[0]), 0.5f);
    EXPECT_FLOAT_EQ(manager->getMatrixGain(inputs.back(), outputs.back()), 0.5f);
    EXPECT_EQ(manager->countQueued(), 0) << "nothing waited: written to the device at once";

    root->reset();
    EXPECT_FALSE(manager->hasMatrix());
    root->buildMatrix();
    for (PPort* input : inputs)
        for (PPort* output : outputs) ASSERT_FLOAT_EQ(manager->getMatrixGain(input, output), 0.f);
    root->removeNode(fader);
    fader->release();
}

} // namespace
