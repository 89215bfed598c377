// The fixture of the engine's end-to-end tests: the device layer over the real audio component
// with the dummy device configured as the test asks, the mixer device driving the engine, and an
// engine graph (enginegraph.h) built over the dummy's ports. Blocks run on the dummy's own audio
// thread; the test's thread runs the program's idle steps while it waits.
#pragma once

#include "components/halyx/dummy/control.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/mixer/engine/enginegraph.h"
#include "tests/mixer/halyx/halyxtesting.h"

#include <memory>
#include <string>

class EngineGraphTest : public halyxtest::DeviceLayerTest {
protected:
    void TearDown() override {
        if (manager && dummy()) dummy()->control().setPlaybackTap(-1, nullptr);
        graph.reset();
        if (PluxProcessTimer* clock = PluxProcessTimer::getProcessTimer()) clock->resetTo(0);
        DeviceLayerTest::TearDown();
        if (productSetups) {
            productSetups = false;
            PLUXChannel::clearInstalledChannelSetups();
            EditionStore::clear();
        }
    }

    // What the application's start-up gives the mixer: the product's edition table and the
    // installed channel setups. Both are cleared again after the device layer went.
    void useProductSetups() {
        EditionStore::clear();
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
        PLUXChannel::installChannelSetups();
        productSetups = true;
    }
    // The product's set-up, then the dummy device with config and the mixer (startDevice).
    void startProductDevice(const std::string& config) {
        useProductSetups();
        startDevice(config);
    }

    // The dummy device, opened with config (HALYX_DUMMY's text form) as the stored driver, and the
    // mixer device, which hands it the engine.
    void startDevice(const std::string& config) {
        storeDriverName("Halyx Dummy");
        makeRealManager(config.c_str());
        ASSERT_TRUE(manager->activate());
        device = manager->getCurrentDevice();
        ASSERT_NE(device, nullptr);
        ASSERT_STREQ(device->getName(), "Halyx Dummy");
        mixer = new PLUXMixerDevice;
        root = PluxProcessRoot::instance();
        if (PluxProcessTimer* clock = PluxProcessTimer::getProcessTimer()) clock->resetTo(0);
    }

    // The graph over the device's ports, then idle steps until the engine runs it.
    void build(const EngineGraphOptions& options) {
        graph = std::make_unique<EngineGraph>(*device, options);
        ASSERT_TRUE(idleUntil([&] { return graph->isSettled(); }, 60000))
            << "the engine does not run the graph";
    }

    // Idle steps until the dummy ran `blocks` more cycles; false after a minute.
    bool runBlocks(int64 blocks) {
        halyx::dummy::Control& control = dummy()->control();
        const uint64 until = control.getCycles() + static_cast<uint64>(blocks);
        return idleUntil([&] { return control.getCycles() >= until; }, 60000);
    }

    PHalyxDevice* device = nullptr;
    PluxProcessRoot* root = nullptr;
    std::unique_ptr<EngineGraph> graph;

private:
    bool productSetups = false;
};
