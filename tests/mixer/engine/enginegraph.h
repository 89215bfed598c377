// The engine's whole block road over a real audio device, as the end-to-end tests run it: groups
// of capture channels enter through input device busses, each group is recorded by a recorder
// operator, and the first group also goes through a bus to an output device bus on the playback
// channels. Optionally a volume splitter with one send sits in that playback chain, and the
// output bus mixes in the metronome click.
//
// The units, in the order the blocks run them:
// - "input g" (one per group): the input device bus "In g" on capture channels
//   g x n + 1 .. g x n + n, and an output patcher whose target is recorder g.
// - "recorder g": the recorder operator "Recorder g", named after "input g" as its input unit.
// - "playback" (with the playback chain): the input device bus "Monitor In" on group 0's capture
//   channels (an operator's output feeds one input, so the chain has a bus of its own), the
//   splitter when there is one, and the output patcher that feeds the group bus.
// - "busses": the group bus, the send bus when there is a splitter, and the output patcher that
//   feeds the output device bus; after "playback".
// - "output": the output device bus "Out" on playback channels 1 .. n; after "busses".
//
// A recorder is a bus: its sources are the output patchers that target it. Its ring needs the
// multitrack audio device, which the graph installs for its lifetime with the pre-record time
// given.
//
// Made and destroyed on the main thread: both suspend the process root around the change and
// schedule the resume, which the mixer device's next idle pass carries out. The graph holds the
// units through the root; the pointers it hands out stay valid while it exists.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <memory>
#include <vector>

class PDevice;
class PluxOpBus;
class PluxOpChannelVolumeSplitter;
class PluxOpHalyxInputBus;
class PluxOpHalyxOutputBus;
class PluxOpRecorder;
class PluxProcessUnit;
class TestProcessUnit;

struct EngineGraphOptions {
    // Input device busses, each recorded; the device needs groups x channels capture channels
    // and, with the playback chain, channels playback channels.
    int32 groups = 8;
    int32 channels = 8;
    // The multitrack device's pre-record time: the recorders' rings hold this much and a bit.
    double preRecordSeconds = 4.0;
    // Group 0 through an output patcher, the group bus and an output patcher to the output bus.
    bool playback = true;
    // A volume splitter between the playback chain's input bus and its patcher to the group bus,
    // its split 0 feeding a send bus (off until switched on).
    bool sendSplit = false;
    // The click of the process is made (when there is none) and switched on for the output bus.
    bool click = false;
};

class EngineGraph {
public:
    // Builds the graph below the running process root and the device's ports; the recorders'
    // rings are sized for the root's block size and rate.
    EngineGraph(PDevice& device, const EngineGraphOptions& options);
    // Takes the units out of the root (suspended around it, resume scheduled); the device busses
    // disconnect their pins as they go. The click made by the graph goes too.
    ~EngineGraph();
    EngineGraph(const EngineGraph&) = delete;
    EngineGraph& operator=(const EngineGraph&) = delete;

    const EngineGraphOptions& getOptions() const { return options; }
    int32 countGroups() const { return options.groups; }
    // The identity channel (capture channel index, from 0) of channel k of group g.
    int32 captureChannelOf(int32 group, int32 k) const { return group * options.channels + k; }

    TestProcessUnit* getInputUnit(int32 group) const;
    TestProcessUnit* getRecorderUnit(int32 group) const;
    PluxOpHalyxInputBus* getInputBus(int32 group) const;
    PluxOpRecorder* getRecorder(int32 group) const;
    // Null without the playback chain (or the splitter).
    TestProcessUnit* getPlaybackUnit() const { return playbackUnit; }
    TestProcessUnit* getBusUnit() const { return busUnit; }
    TestProcessUnit* getOutputUnit() const { return outputUnit; }
    PluxOpBus* getGroupBus() const { return groupBus; }
    PluxOpBus* getSendBus() const { return sendBus; }
    PluxOpHalyxOutputBus* getOutputBus() const { return outputBus; }
    PluxOpChannelVolumeSplitter* getSplitter() const { return splitter; }
    // Every unit of the graph, in the order they were added.
    const std::vector<TestProcessUnit*>& getUnits() const { return units; }

    // True once the engine runs the graph as built: the root is not suspended and has no resume
    // pending, the mixer device has no engine restart pending, the blocks since the last resume
    // are past the output bus's fade-in (minBlocks of them), and every recorder has a readable
    // range.
    bool isSettled(int32 minBlocks = 16) const;

private:
    class MultitrackSide;

    TestProcessUnit* addUnit(const char* name, PluxProcessUnit* after);

    EngineGraphOptions options;
    std::unique_ptr<MultitrackSide> multitrack;
    bool madeClick = false;
    std::vector<TestProcessUnit*> units;
    std::vector<TestProcessUnit*> inputUnits;
    std::vector<TestProcessUnit*> recorderUnits;
    std::vector<PluxOpHalyxInputBus*> inputBusses;
    std::vector<PluxOpRecorder*> recorders;
    TestProcessUnit* playbackUnit = nullptr;
    TestProcessUnit* busUnit = nullptr;
    TestProcessUnit* outputUnit = nullptr;
    PluxOpBus* groupBus = nullptr;
    PluxOpBus* sendBus = nullptr;
    PluxOpHalyxOutputBus* outputBus = nullptr;
    PluxOpChannelVolumeSplitter* splitter = nullptr;
};
