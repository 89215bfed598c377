// Operator doubles for the process-graph tests, to put around the operator under test in a
// `TestProcessUnit`:
// - `TestSignalSource`: output bus 0 of n channels that writes the identity signal (or a signal
//   the test gives) into its output buffers; each channel can report that it produces nothing,
//   and then leaves junk in its buffer, as a source that stopped may.
// - `TestSignalSink`: input bus 0 of n channels that records what it reads; each channel can
//   report that it does not use its input, and can offer a buffer of its own for its source to
//   write directly (junk again after every block it recorded, so unwritten samples show).
// - `TestLatentOperator`: an operator with given busses and latency that processes nothing; what
//   a bypass stands in for.
// - `wire`: one speaker wire from a source's output bus 0 to a destination's input bus 0.
// - `OperatorGraph`: a running root (block size and rate from a fake device side) with one
//   `TestProcessUnit`; tests add their operators in processing order, wire them, start the
//   graph (the connect pass) and process blocks one by one.
// - `OperatorChain`: an `OperatorGraph` running source -> operator under test -> sink.
//
// Speakers are the numbered speakers of `numberedChannels` (-1, -2, ...) unless a test gives
// types (`arrangementOfTypes`). Main thread only: the sink records into growing vectors (tests
// process blocks with the root's process on the test's thread).
#pragma once

#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "tests/audio/graph/identityblocks.h"
#include "tests/audio/graph/testprocessunit.h"
#include "tests/support/speakertypes.h"

#include <algorithm>
#include <functional>
#include <vector>

// A sample no test signal holds.
constexpr float kJunk = 12345.0f;

inline ASpeakerArrangement numberedChannels(int32 count) {
    ASpeakerArrangement arrangement;
    arrangement.setChannelCount(count);
    return arrangement;
}

class TestSignalSource : public PluxOperator {
public:
    using Signal = std::function<float(int32 channel, int64 frame)>;

    explicit TestSignalSource(const ASpeakerArrangement& outputs) : PluxOperator(String("test source")) {
        setOutputArrangement(0, outputs);
        produced.assign(static_cast<size_t>(outputs.getSpeakerCount()), true);
    }
    explicit TestSignalSource(int32 channels) : TestSignalSource(numberedChannels(channels)) {}

    void setProduced(int32 channel, bool on) { produced[static_cast<size_t>(channel)] = on; }
    // The signal of every produced channel; the identity signal without one.
    void setSignal(Signal value) { signal = std::move(value); }
    float sampleAt(int32 channel, int64 frame) const {
        return signal ? signal(channel, frame) : identitySample(channel, frame);
    }
    int64 getFrame() const { return frame; }
    // What channel carries over its first `frames` frames, `delay` frames late (zeros before):
    // what a reader of it downstream of a delay should get.
    std::vector<float> signalOf(int32 channel, int64 frames, int32 delay = 0) const {
        std::vector<float> samples(static_cast<size_t>(frames), 0.0f);
        for (int64 f = delay; f < frames; ++f) samples[static_cast<size_t>(f)] = sampleAt(channel, f - delay);
        return samples;
    }

    bool isOutputProduced(int32 bus, const ASpeakerProperty& speaker) override {
        const int32 index = bus == 0 ? getOutputArrangement(0)->indexOfSpeaker(speaker.getType()) : -1;
        return index >= 0 && produced[static_cast<size_t>(index)];
    }
    bool process() override {
        for (int32 j = 0; j < getOutputChannelCount(); ++j) {
            float* out = getOutputBuffers(0)[j];
            for (int32 i = 0; i < blockSize; ++i)
                out[i] = produced[static_cast<size_t>(j)] ? sampleAt(j, frame + i) : kJunk;
        }
        frame += blockSize;
        return true;
    }

private:
    std::vector<bool> produced;
    Signal signal;
    int64 frame = 0;
};

class TestSignalSink : public PluxOperator {
public:
    explicit TestSignalSink(const ASpeakerArrangement& inputs) : PluxOperator(String("test sink")) {
        setInputArrangement(0, inputs);
        const auto n = static_cast<size_t>(inputs.getSpeakerCount());
        used.assign(n, true);
        offered.assign(n, false);
        recorded.resize(n);
    }
    explicit TestSignalSink(int32 channels) : TestSignalSink(numberedChannels(channels)) {}

    void setUsed(int32 channel, bool on) { used[static_cast<size_t>(channel)] = on; }
    // Takes effect at the next connect pass.
    void setOffered(int32 channel, bool on) { offered[static_cast<size_t>(channel)] = on; }
    void offerAll() { offered.assign(offered.size(), true); }

    // Everything read from channel since construction (or clear), block after block.
    const std::vector<float>& samples(int32 channel) const { return recorded[static_cast<size_t>(channel)]; }
    void clear() {
        for (auto& channel : recorded) channel.clear();
    }
    // The input flag of channel in the current ring slot.
    bool inputFlag(int32 channel) const { return getInputFlags(0) && getInputFlags(0)[channel]; }
    float* inputBuffer(int32 channel) const { return getInputBuffer(0, channel); }

    bool isInputUsed(int32 bus, const ASpeakerProperty& speaker) override {
        const int32 index = indexOf(bus, speaker);
        return index >= 0 && used[static_cast<size_t>(index)];
    }
    float* provideInputBuffer(int32 bus, const ASpeakerProperty& speaker) override {
        const int32 index = indexOf(bus, speaker);
        if (index < 0 || !offered[static_cast<size_t>(index)]) return nullptr;
        if (buffers.size() < offered.size()) buffers.resize(offered.size());
        auto& buffer = buffers[static_cast<size_t>(index)];
        buffer.assign(static_cast<size_t>(blockSize), kJunk);
        return buffer.data();
    }
    bool process() override {
        for (int32 j = 0; j < getInputChannelCount(); ++j) {
            const float* in = getInputBuffer(0, j);
            recorded[static_cast<size_t>(j)].insert(recorded[static_cast<size_t>(j)].end(), in,
                                                    in + blockSize);
        }
        for (auto& buffer : buffers) std::fill(buffer.begin(), buffer.end(), kJunk);
        return true;
    }

private:
    int32 indexOf(int32 bus, const ASpeakerProperty& speaker) {
        return bus == 0 ? getInputArrangement(0)->indexOfSpeaker(speaker.getType()) : -1;
    }

    std::vector<bool> used;
    std::vector<bool> offered;
    std::vector<std::vector<float>> buffers;
    std::vector<std::vector<float>> recorded;
};

class TestLatentOperator : public PluxOperator {
public:
    TestLatentOperator(const ASpeakerArrangement& input, const ASpeakerArrangement& output, int32 latency)
        : PluxOperator(String("latent operator")), latency(latency) {
        setInputArrangement(0, input);
        setOutputArrangement(0, output);
    }
    void setLatency(int32 samples) { latency = samples; }
    int32 getLatencySamples() override { return latency; }

private:
    int32 latency;
};

// Output speaker sourceSpeaker of source's bus 0 to input speaker destinationSpeaker of
// destination's bus 0.
inline void wire(PluxOperator* source, int32 sourceSpeaker, PluxOperator* destination,
                 int32 destinationSpeaker) {
    destination->connectInput(source, 0, ASpeakerProperty(sourceSpeaker), 0,
                              ASpeakerProperty(destinationSpeaker));
}

// Every channel j of source's bus 0 to channel j of destination's bus 0, speaker types as the
// two arrangements list them.
inline void wireInOrder(PluxOperator* source, PluxOperator* destination) {
    const ASpeakerArrangement* from = source->getOutputArrangement(0);
    const ASpeakerArrangement* to = destination->getInputArrangement(0);
    for (int32 j = 0; j < from->getSpeakerCount() && j < to->getSpeakerCount(); ++j)
        wire(source, from->getSpeakerTypeAt(j), destination, to->getSpeakerTypeAt(j));
}

class OperatorGraph {
public:
    explicit OperatorGraph(int32 blockSize = 256, double rate = 44100.0) {
        device.blockSize = blockSize;
        device.sampleRate = rate;
        startTestEngine(root);
        root.suspend();
        unit = new TestProcessUnit(String("operators"));
        root.addChild(unit);
        unit->release();
    }
    OperatorGraph(const OperatorGraph&) = delete;
    OperatorGraph& operator=(const OperatorGraph&) = delete;

    // Appends op to the unit, which takes over the caller's reference.
    template <class Operator> Operator* add(Operator* op) {
        unit->addOperator(op);
        op->release();
        return op;
    }
    // The connect pass, then processing resumes.
    void start() {
        unit->reconnect();
        root.resume();
    }
    // Suspends for changes; start again after them.
    void edit() { root.suspend(); }
    void block() { root.process(); }
    void run(int32 blocks) {
        for (int32 i = 0; i < blocks; ++i) block();
    }

    FakeDeviceSide device;
    FakeMixerSide mixer;
    ScopedEngineSides sides{&device, &mixer};
    PluxProcessRoot root;
    TestProcessUnit* unit = nullptr;
};

// Source -> op -> sink in one OperatorGraph: the source's channels wired in order to op's inputs,
// op's outputs in order to the sink's channels; with separate, the sink offers buffers of its
// own. Not started: tests change flags and offers first, then start the graph.
template <class Operator> struct OperatorChain {
    OperatorChain(const ASpeakerArrangement& inputs, Operator* made, const ASpeakerArrangement& outputs,
                  bool separate, int32 blockSize = 256)
        : graph(blockSize) {
        source = graph.add(new TestSignalSource(inputs));
        op = graph.add(made);
        sink = graph.add(new TestSignalSink(outputs));
        if (separate) sink->offerAll();
        wireInOrder(source, op);
        wireInOrder(op, sink);
    }
    void run(int32 blocks) { graph.run(blocks); }

    OperatorGraph graph;
    TestSignalSource* source = nullptr;
    Operator* op = nullptr;
    TestSignalSink* sink = nullptr;
};
