#include "tests/audio/graph/graphengine.h"

#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"

#include <algorithm>

void OfflineGraphTest::SetUp() {
    device.blockSize = kBlock;
    device.sampleRate = 44100.0;
    setEngineDeviceSide(&device);
    setEngineMixerSide(&mixer);
    ASSERT_TRUE(PluxProcessRoot::startUp());
    root = PluxProcessRoot::instance();
    root->setOffline(true);
}

void OfflineGraphTest::TearDown() {
    PluxProcessRoot::shutDown();
    setEngineDeviceSide(nullptr);
    setEngineMixerSide(nullptr);
}

TestProcessUnit* OfflineGraphTest::unit(const char* name) {
    auto* made = new TestProcessUnit(String(name));
    root->addChild(made);
    made->release();
    return made;
}

void OfflineGraphTest::wire(PluxOperator* source, PluxOperator* destination) {
    const ASpeakerArrangement speakers(*source->getOutputArrangement(0));
    PluxConnectionArrangement* input = destination->getInputBus(0);
    for (int32 i = 0; i < speakers.getSpeakerCount(); ++i) {
        const ASpeakerProperty speaker(speakers.getSpeakerTypeAt(i));
        if (input && input->indexOfSpeaker(speaker) >= 0)
            destination->connectInput(source, 0, speaker, 0, speaker);
    }
}

OfflineGraphTest::Source OfflineGraphTest::feed(PluxOpBus* bus, TestProcessUnit* from,
                                                const std::vector<float>& levels) {
    Source made;
    made.signal = add(from, new TestSignalOperator(*bus->getInputArrangement(0)));
    for (size_t k = 0; k < levels.size(); ++k) made.signal->setLevel(static_cast<int32>(k), levels[k]);
    auto* patcher = new PluxOpOutputPatcher(String("main output patcher"));
    patcher->setTargetBus(bus);
    wire(made.signal, patcher);
    made.patcher = add(from, patcher);
    return made;
}

void OfflineGraphTest::start() {
    startTestEngine(*root);
}

void OfflineGraphTest::fill(float* buffer, float value) {
    std::fill(buffer, buffer + kBlock, value);
}
