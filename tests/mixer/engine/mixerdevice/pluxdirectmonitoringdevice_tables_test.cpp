// Direct monitoring on the dummy device's matrix behind a track's monitoring switch: a gain queued
// after the switch-on reaches the device's cell only once the track's switch ran and its delay
// passed, and a reset runs the waiting switch, drops the waiting gain and leaves the cell at 0.
#include "sequencer/audio/device/pluxdirectmonitoring.h"
#include "sequencer/audio/device/pluxdirectmonitoringroot.h"
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "sequencer/mixer/ports/pportselectioninfo.h"
#include "tests/audio/device/directmonitoringtesting.h"
#include "tests/mixer/engine/enginegraphtest.h"

#include <vector>

namespace {

using directmonitoringtesting::route;

// A track's timing: the switches it was asked to run and the delay it reports for them.
class SwitchedTrack : public IPluxTrackTiming {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    double getLatencySeconds() override { return 0.1; }
    double setMonitoring(bool on) override {
        switches.push_back(on);
        return 0.5;
    }
    std::vector<bool> switches;
};

class DeviceMonitoringSwitchTest : public EngineGraphTest {
protected:
    void SetUp() override {
        EngineGraphTest::SetUp();
        startProductDevice("in=8,out=8,rate=48000,block=256,monitor=1");
    }

    // The first audio port of one side in the registry: hardware inputs are signal sources.
    static PPort* firstPort(bool hardwareInput) {
        PPortSelectionInfo filter(hardwareInput ? PPortSelectionInfo::kSources : PPortSelectionInfo::kInputs,
                                  "audio");
        CmArray found;
        found.setOwnership(CmContainer::kSharing);
        PPortRegistry::instance()->collectPorts(filter, found);
        return found.count() > 0 ? static_cast<PPort*>(found.at(0)) : nullptr; // the registry keeps it
    }
};

TEST_F(DeviceMonitoringSwitchTest, GainsBehindASwitchOnReachTheDevicesCellAfterTheSwitchAndItsDelay) {
    struct Pass {
        double now;
        size_t switches;
        float cell;
    };
    struct Case {
        const char* what;
        float before; // a gain of the pair queued in front of the switch (while suspended); 0: none
        std::vector<Pass> passes;
    };
    // The switch runs in the first pass and reports 0.5 s: the gain behind it is due at 1.5.
    const Case cases[] = {
        {"nothing in front of the switch",
         0.f,
         {{1.0, 1, 0.f}, {1.49, 1, 0.f}, {1.5, 1, 0.5f}, {2.0, 1, 0.5f}}},
        {"a gain in front of the switch goes out at once",
         0.25f,
         {{1.0, 1, 0.25f}, {1.49, 1, 0.25f}, {1.5, 1, 0.5f}}},
    };
    PluxDirectMonitoringRoot* root = mixer->getDirectMonitoringRoot();
    ASSERT_NE(root, nullptr) << "the dummy offers direct monitoring";
    PluxDirectMonitoringManager* manager = root->getManager();
    PPort* input = firstPort(true);
    PPort* output = firstPort(false);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root->reset();
        root->buildMatrix();
        ASSERT_TRUE(manager->isInMatrix(input, output));
        auto* fader = new PluxDirectMonitoringGainNode;
        root->addNode(fader);
        route(fader, input, output);
        SwitchedTrack track;
        root->setSuspended(true);
        if (c.before != 0.f) fader->setGain(c.before);
        manager->setNativeMonitoring(&track, true);
        fader->setGain(0.5f); // behind the switch
        root->setSuspended(false);
        for (const Pass& p : c.passes) {
            SCOPED_TRACE(p.now);
            manager->onTimer(0, p.now);
            EXPECT_EQ(track.switches.size(), p.switches);
            EXPECT_FLOAT_EQ(manager->getMatrixGain(input, output), p.cell);
            EXPECT_FLOAT_EQ(manager->getGain(input, output), 0.5f) << "the gain the pair will have";
        }
        root->removeNode(fader);
        fader->release();
    }

    // A reset runs the waiting switch at once, drops the gain behind it, and every cell is 0.
    root->reset();
    root->buildMatrix();
    auto* fader = new PluxDirectMonitoringGainNode;
    root->addNode(fader);
    route(fader, input, output);
    SwitchedTrack track;
    root->setSuspended(true);
    manager->setNativeMonitoring(&track, true);
    fader->setGain(0.5f);
    root->setSuspended(false);
    root->reset();
    EXPECT_EQ(track.switches, std::vector<bool>{true});
    EXPECT_EQ(manager->countQueued(), 0);
    root->buildMatrix();
    EXPECT_FLOAT_EQ(manager->getMatrixGain(input, output), 0.f);
    root->removeNode(fader);
    fader->release();
}

} // namespace
