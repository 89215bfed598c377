/*
 * Builds the test graph in one pass between a suspend of the process root and a scheduled resume,
 * and takes it apart the same way. Units are made in running order through addUnit, which hands
 * them to the root and lists them for teardown. Operators are created, wired by speaker number and
 * given to a unit by add, after which the graph's pointers to them are borrowed. Since the resume
 * is only scheduled, callers poll isSettled before they rely on the signal.
 */
#include "tests/mixer/engine/enginegraph.h"

#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/operators/pluxaudioclick.h"
#include "sequencer/audio/graph/operators/pluxopchannelsplitters.h"
#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"
#include "sequencer/audio/graph/tree/imultitrackdeviceside.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "tests/audio/graph/testprocessunit.h"

#include <string>

namespace {

// Speakers -1 .. -n: one per channel, in channel order.
ASpeakerArrangement numberedSpeakers(int32 channels) {
    ASpeakerArrangement arrangement;
    arrangement.setChannelCount(channels);
    return arrangement;
}

// Every speaker of source's output bus 0 to the same speaker of destination's input bus 0.
void wire(PluxOperator* source, PluxOperator* destination, int32 channels) {
    // Speakers count from 1 while pins count from 0: two channels give the connections -1 to -1
    // and -2 to -2.
    for (int32 k = 1; k <= channels; ++k)
        destination->connectInput(source, 0, ASpeakerProperty(-k), 0, ASpeakerProperty(-k));
}

// The caller receives the creator's reference; passing the result to add settles it.
PluxOpOutputPatcher* patcherTo(PluxOpBus* bus, const char* name) {
    auto* patcher = new PluxOpOutputPatcher(String(name));
    patcher->setTargetBus(bus);
    return patcher;
}

// op into unit, which then holds it.
template <typename Op> Op* add(TestProcessUnit* unit, Op* op) {
    unit->addOperator(op);
    // Gives up the reference from new, so the returned pointer is valid only as long as something
    // else, such as the unit, holds the operator.
    op->release();
    return op;
}

String graphNameOf(const char* stem, int32 index) {
    // For example, "In" and 3 give "In 3".
    return String((std::string(stem) + " " + std::to_string(index)).c_str());
}

} // namespace

class EngineGraph::MultitrackSide : public IMultitrackDeviceSide {
public:
    explicit MultitrackSide(double seconds) : seconds(seconds) {}
    double getPreRecordSeconds() override { return seconds; }

private:
    double seconds;
};

// In the body, options is the parameter; captureChannelOf reads the member, which is already
// initialised by then.
EngineGraph::EngineGraph(PDevice& device, const EngineGraphOptions& options)
    : options(options), multitrack(std::make_unique<MultitrackSide>(options.preRecordSeconds)) {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    root->suspend();
    // Set before the loop makes any recorder, because updateRingLength there needs the pre-record
    // time.
    setMultitrackDeviceSide(multitrack.get());
    // An existing click is used as it is; madeClick stays false then, so the destructor leaves
    // that one alone.
    if (options.click && !PluxAudioClick::getInstance()) madeClick = PluxAudioClick::createInstance();
    const int32 n = options.channels;
    const ASpeakerArrangement speakers = numberedSpeakers(n);

    for (int32 g = 0; g < options.groups; ++g) {
        TestProcessUnit* input = addUnit(("input " + std::to_string(g)).c_str(), nullptr);
        auto* bus = add(input, new PluxOpHalyxInputBus(graphNameOf("In", g)));
        bus->setArrangements(speakers, speakers);
        // Capture channels are the device's output ports. With 8 channels per group, pin 3 of
        // group 2 connects to port 2 x 8 + 3 = 19.
        for (int32 k = 0; k < n; ++k) bus->getPin(k)->connect(device.getOutput(captureChannelOf(g, k)));

        TestProcessUnit* recording = addUnit(("recorder " + std::to_string(g)).c_str(), input);
        auto* recorder = new PluxOpRecorder(graphNameOf("Recorder", g));
        recorder->setArrangements(speakers, speakers);
        // The patcher sits in the input unit but targets a recorder of the next unit. Until add
        // takes the recorder below, the reference from new keeps it alive.
        auto* toRecorder = add(input, patcherTo(recorder, "record patcher"));
        wire(bus, toRecorder, n);
        add(recording, recorder);
        // Made before it had a root: the ring follows the root's block size and rate now.
        recorder->updateRingLength();

        // The four lists grow together, so index g means the same group in each.
        inputUnits.push_back(input);
        recorderUnits.push_back(recording);
        inputBusses.push_back(bus);
        recorders.push_back(recorder);
    }

    // With no groups the chain is skipped even if asked for, and its pointers stay null.
    if (options.playback && options.groups > 0) {
        // An operator output feeds one input: the playback chain reads group 0's capture channels
        // through an input bus of its own.
        playbackUnit = addUnit("playback", nullptr);
        auto* monitor = add(playbackUnit, new PluxOpHalyxInputBus(String("Monitor In")));
        monitor->setArrangements(speakers, speakers);
        for (int32 k = 0; k < n; ++k) monitor->getPin(k)->connect(device.getOutput(captureChannelOf(0, k)));
        // Created before its unit because the main output patcher needs it as target; it joins the
        // later "busses" unit further down.
        groupBus = new PluxOpBus(String("Group"));
        groupBus->setArrangements(speakers, speakers);
        // The operator that feeds the main output patcher: the monitor bus, or the splitter once
        // one is put in between.
        PluxOperator* chainEnd = monitor;
        if (options.sendSplit) {
            sendBus = new PluxOpBus(String("Send"));
            sendBus->setArrangements(speakers, speakers);
            splitter = add(playbackUnit, new PluxOpChannelVolumeSplitter(String("pre splitter"), 1));
            splitter->setArrangements(speakers, speakers);
            wire(chainEnd, splitter, n);
            auto* destination = new PluxOpOutputPatcher(String("send output patcher"));
            splitter->setSplitDestination(0, destination, sendBus);
            destination->release();
            splitter->updateLatency(0);
            chainEnd = splitter;
        }
        auto* toGroup = add(playbackUnit, patcherTo(groupBus, "main output patcher"));
        wire(chainEnd, toGroup, n);

        busUnit = addUnit("busses", playbackUnit);
        outputBus = new PluxOpHalyxOutputBus(String("Out"));
        outputBus->setArrangements(speakers, speakers);
        // Playback channels are the device's input ports, used from port 0 up.
        for (int32 k = 0; k < n; ++k) outputBus->getPin(k)->connect(device.getInput(k));
        outputBus->setClickEnabled(options.click);
        add(busUnit, groupBus);
        if (sendBus) add(busUnit, sendBus);
        auto* toOutput = add(busUnit, patcherTo(outputBus, "bus output patcher"));
        // Only the group bus is wired on to the output; the send bus gets no such connection here.
        wire(groupBus, toOutput, n);
        outputUnit = addUnit("output", busUnit);
        add(outputUnit, outputBus);
    }
    // Added to a suspended root: the resume's start runs their connect passes.
    for (TestProcessUnit* unit : units) unit->markConnectPending();
    root->scheduleResume();
}

EngineGraph::~EngineGraph() {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    // Later units first: a unit goes before the units it names as its inputs.
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit)
        if (root) root->removeChild(*unit);
    if (root) root->scheduleResume();
    // Comes after the recorders' units left the root and before the multitrack member is
    // destroyed, so the global pointer does not outlive its object.
    setMultitrackDeviceSide(nullptr);
    if (madeClick) PluxAudioClick::deleteInstance();
}

TestProcessUnit* EngineGraph::addUnit(const char* name, PluxProcessUnit* after) {
    auto* unit = new TestProcessUnit(String(name));
    // Names the unit that has to run first, before the root gets the new one; null means it waits
    // for none.
    if (after) unit->addInputUnit(after);
    PluxProcessRoot::instance()->addChild(unit);
    // The root's reference keeps the unit from here on, so the pointers in units end with
    // removeChild.
    unit->release();
    units.push_back(unit);
    return unit;
}

TestProcessUnit* EngineGraph::getInputUnit(int32 group) const {
    // A group out of range throws std::out_of_range; a negative one becomes a huge index and
    // throws too. The three getters below do the same.
    return inputUnits.at(static_cast<size_t>(group));
}

TestProcessUnit* EngineGraph::getRecorderUnit(int32 group) const {
    return recorderUnits.at(static_cast<size_t>(group));
}

PluxOpHalyxInputBus* EngineGraph::getInputBus(int32 group) const {
    return inputBusses.at(static_cast<size_t>(group));
}

PluxOpRecorder* EngineGraph::getRecorder(int32 group) const {
    return recorders.at(static_cast<size_t>(group));
}

bool EngineGraph::isSettled(int32 minBlocks) const {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (!root || root->getSuspendCount() != 0 || root->getPendingResumes() != 0) return false;
    // Without a mixer device there is no restart to wait for and the test is skipped.
    if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance())
        if (mixer->getPendingWork() & PLUXMixerDevice::kRestartPending) return false;
    // With the default 16 blocks of 256 samples, this needs 4096 processed samples. The cast keeps
    // the product in 64 bits.
    if (root->processedSamples() < static_cast<int64>(minBlocks) * root->getBlockSize()) return false;
    for (PluxOpRecorder* recorder : recorders) {
        int64 first = 0;
        int32 count = 0;
        // Only the answer counts here, the range itself is not used; a graph without recorders
        // passes.
        if (!recorder->getRecordedRange(first, count)) return false;
    }
    return true;
}
