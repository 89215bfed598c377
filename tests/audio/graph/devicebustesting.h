// What the device bus tests share: a studio with one audio interface ("Card", four capture and
// four playback ports registered with a fresh port registry, as the audio device layer makes
// them), the engine's mixer side recording the pins' change reports, and a process root whose
// blocks the test thread runs as the driver would, for the tests that process blocks
// (devicebusdevices.h has the devices and records).
//
// Busses made by a test are held by `SharedPtr`s in the test body, so they go before the
// fixture takes the devices and the registry (whose alias ports the pins may be connected to).
#pragma once

#include "sequencer/audio/graph/busses/pluxophalyxbus.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "tests/audio/graph/devicebusdevices.h"
#include "tests/audio/graph/testprocessunit.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

namespace devicebustesting {

// One block of samples for a port, 64-byte aligned like the audio component's buffers.
template <int32 kFrames> struct alignas(64) BlockChannel {
    float samples[kFrames] = {};
};

// The studio and the registry of one test.
class DeviceBusTest : public ::testing::Test {
public:
    FakeAudioPort* capture(int32 index) const { return capturePort(card, index); }
    FakeAudioPort* playback(int32 index) const { return playbackPort(card, index); }

protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        FNPath::setApplicationFolderNames(u"Tolvane", u"Device Bus Test");
        PPortRegistry::destroyInstance();
        registry = PPortRegistry::instance();
        studio = new PStudio;
        card = new FakeAudioDevice("Card");
        card->setTitle(u"Card");
        addHardwarePorts(card, 4, 4);
        ASSERT_TRUE(studio->addDevice(card, 0));
        mixer.pinChanges.store(0);
    }
    void TearDown() override {
        studio->removeAllDevices();
        studio->release();
        PStudio::clearInstance();
        PPortRegistry::destroyInstance();
        FNPath::setApplicationFolderNames(nullptr, nullptr);
    }

    int32 pinChanges() const { return mixer.pinChanges.load(); }

    TempFolder temp;
    ScopedEnv configHome{"XDG_CONFIG_HOME", temp.nativeOf("config")};
    FakeMixerSide mixer;
    ScopedEngineSides sides{nullptr, &mixer};
    PPortRegistry* registry = nullptr;
    PStudio* studio = nullptr;
    FakeAudioDevice* card = nullptr;
};

// The device bus tests that process blocks: the root runs in real time with the fake device
// side's block configuration, the test thread calling the block entry as the driver's thread
// does (offline, device busses keep away from the driver's buffers), and one test unit holds the
// operators in process order.
class DeviceBusBlockTest : public DeviceBusTest {
protected:
    void SetUp() override {
        DeviceBusTest::SetUp();
        setEngineDeviceSide(&device);
        ASSERT_TRUE(PluxProcessRoot::startUp());
        root = PluxProcessRoot::instance();
        unit = new TestProcessUnit("device busses");
        root->addChild(unit);
        unit->release();
    }
    void TearDown() override {
        PluxProcessRoot::shutDown();
        setEngineDeviceSide(nullptr);
        DeviceBusTest::TearDown();
    }

    // A unit of its own for a case that calls its operators directly: a child of the root, never
    // in its process lists, removed (with its operators) when the holder goes.
    struct CaseUnit {
        explicit CaseUnit(PluxProcessRoot* root) : root(root), unit(new TestProcessUnit("case")) {
            root->addChild(unit);
            unit->release();
        }
        ~CaseUnit() { root->removeChild(unit); }
        CaseUnit(const CaseUnit&) = delete;
        CaseUnit& operator=(const CaseUnit&) = delete;
        TestProcessUnit* operator->() const { return unit; }

        PluxProcessRoot* root;
        TestProcessUnit* unit;
    };

    // Starts the engine over the operators added to the unit (the connect pass runs).
    void start() { startTestEngine(*root); }
    // One block of the driver, at the next driver position; true when the root processed it.
    bool block() {
        const int64 before = root->processedSamples();
        root->onAudioBlockFrames(0, driverPosition, device.blockSize);
        driverPosition += device.blockSize;
        return root->processedSamples() != before;
    }

    // The block size comes from here (a subclass may set it before this SetUp).
    FakeDeviceSide device;
    PluxProcessRoot* root = nullptr;
    TestProcessUnit* unit = nullptr;
    int64 driverPosition = 0;
};

} // namespace devicebustesting
