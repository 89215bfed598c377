// The host's processor holder: the calls it makes on a recording fake processor for each host
// request, the input silence it hands in, the silent and discard buffers of unconnected
// channels, clones sharing the object, and a sine through the test plug-in module's gain.
#include "sequencer/plugins/host/pluxaudiocomponent.h"

#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/allocationcount.h"
#include "tests/support/plugins/fakeplughost.h"
#include "tests/support/plugins/hostedplugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using fakeplughost::FakeParameterChanges;
using fakeplughost::FakeStream;

namespace {

// A processor object that writes each call it receives into a log. Its audio busses have the
// channel counts given; with writeInPlace its process writes 1.0 into every input channel (as a
// plug-in working in place does) after recording the first sample each input held.
class RecordingProcessor : public IPluxComponent, public IPluxAudioProcessor, public IPluxConnectionPoint {
public:
    // The log is borrowed and must outlive the fake, because terminate is written when the last
    // holder goes, after the test has dropped its own reference.
    explicit RecordingProcessor(std::vector<std::string>& log) : log(log) {}
    virtual ~RecordingProcessor() = default;

    // Each interface is returned through its own base, as the three bases sit at different
    // addresses in the object. `FUnknown` is answered with the component's base, so that asking
    // for it gives the same pointer each time. Clearing `hasProcessor` makes the object look like
    // a component that cannot process audio.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == FUnknown::iid || iid == IPluginBase::iid || iid == IPluxComponent::iid)
            *obj = static_cast<IPluxComponent*>(this);
        else if (iid == IPluxAudioProcessor::iid && hasProcessor)
            *obj = static_cast<IPluxAudioProcessor*>(this);
        else if (iid == IPluxConnectionPoint::iid)
            *obj = static_cast<IPluxConnectionPoint*>(this);
        else {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    uint32 addRef() override { return ++references; }
    uint32 release() override {
        // The count is kept in a local because the object may be gone by the return. It is a plain
        // integer, so holders must count from one thread.
        uint32 left = --references;
        if (left == 0) delete this;
        return left;
    }

    // The call is logged before the configured answer is returned, so a refused attempt shows up
    // in the log too.
    tresult initialize(FUnknown*) override { return note("initialize", initializeAnswer); }
    tresult terminate() override { return note("terminate"); }
    tresult getControllerClassId(TUID* id) override {
        *id = makeTUID(1, 2, 3, 4);
        return note("getControllerClassId");
    }
    tresult setMode(int32) override { return note("setMode"); }
    // The fake has audio busses and no others. The query is logged, but `Fixture::take` drops it,
    // so the expected logs do not depend on how often the holder checks a count.
    int32 getBusCount(int32 mediaType, int32 direction) override {
        note("getBusCount");
        if (mediaType != Plux::kAudio) return 0;
        return int32(direction == Plux::kInput ? inputs.size() : outputs.size());
    }
    // A refused query returns before `note` and leaves no entry, so the log holds the answered
    // queries.
    tresult getBusInfo(int32 mediaType, int32 direction, int32 index, Plux::BusInfo* info) override {
        const std::vector<int32>& busses = direction == Plux::kInput ? inputs : outputs;
        if (mediaType != Plux::kAudio || index < 0 || size_t(index) >= busses.size()) return kResultFalse;
        *info = Plux::BusInfo{};
        info->mediaType = mediaType;
        info->direction = direction;
        info->channelCount = busses[size_t(index)];
        // A plug-in that fills the whole name without a terminator.
        for (char16& unit : info->name) unit = u'x';
        return note("getBusInfo " + std::to_string(index));
    }
    tresult reservedSlot9(void*, void*) override { return note("slot9"); }
    // The entry reads direction, index, state: activating output bus 0 gives "activateBus 1 0 1".
    tresult activateBus(int32, int32 direction, int32 index, bool state) override {
        return note("activateBus " + std::to_string(direction) + " " + std::to_string(index) + " " +
                    std::to_string(state));
    }
    tresult setActive(bool state) override { return note("setActive " + std::to_string(state)); }
    // One answer serves both state calls, and neither touches the stream, so a stream handed to
    // `getState` stays empty.
    tresult setState(IPluxStream*) override { return note("setState", stateAnswer); }
    tresult getState(IPluxStream*) override { return note("getState", stateAnswer); }

    // Logs the bus count and the first bus's mask in hexadecimal for each direction: one input
    // with mask 0x3F gives "1:3f". With no busses the mask prints as 0 and the array is not read,
    // so it may be null then.
    tresult setBusArrangements(Plux::SpeakerArrangement* in, int32 numIns, Plux::SpeakerArrangement* out,
                               int32 numOuts) override {
        char text[96];
        std::snprintf(text, sizeof(text), "setBusArrangements %d:%llx %d:%llx", numIns,
                      numIns > 0 ? (unsigned long long)in[0] : 0ull, numOuts,
                      numOuts > 0 ? (unsigned long long)out[0] : 0ull);
        return note(text, arrangementAnswer);
    }
    // The fixed mask 3 is what the tests read back as the host's answer, whichever bus is asked.
    tresult getBusArrangement(int32 direction, int32 index, Plux::SpeakerArrangement* arrangement) override {
        *arrangement = 3;
        return note("getBusArrangement " + std::to_string(direction) + " " + std::to_string(index));
    }
    tresult canProcessSampleSize(int32) override { return note("canProcessSampleSize"); }
    uint32 getLatencySamples() override {
        note("getLatencySamples");
        return 77;
    }
    // Prints mode, sample size, block size and rate in that order. `%g` drops the empty decimals,
    // so a rate of 48000. reads "48000" in the expected logs.
    tresult setupProcessing(Plux::ProcessSetup* setup) override {
        char text[96];
        std::snprintf(text, sizeof(text), "setupProcessing %d %d %d %g", setup->processMode,
                      setup->symbolicSampleSize, setup->maxSamplesPerBlock, setup->sampleRate);
        return note(text);
    }
    tresult setProcessing(bool state) override { return note("setProcessing " + std::to_string(state)); }
    // Notes what the host handed in, then reads and perhaps overwrites the inputs, then fills the
    // outputs with 0.5. The outputs come last, so with shared memory the inputs are still recorded
    // as they arrived.
    tresult process(Plux::ProcessData* data) override {
        // No log entry: process runs on the tests' realtime paths, which must not allocate.
        processCalls++;
        samplesSeen = data->numSamples;
        inputsSeen = data->numInputs;
        changesSeen = data->inputParameterChanges;
        eventsSeen = data->inputEvents;
        // The limit of 64 is the size of `inputSilenceSeen`; a bus past it is processed but its
        // flags are not recorded.
        for (int32 i = 0; i < data->numInputs && i < 64; i++)
            inputSilenceSeen[i] = data->inputs[i].silenceFlags;
        for (int32 i = 0; i < data->numInputs; i++) {
            Plux::AudioBusBuffers& bus = data->inputs[i];
            for (int32 c = 0; c < bus.numChannels; c++) {
                float* samples = bus.channelBuffers32[c];
                // Takes the last sample of the block from the first channel, before the in-place
                // write below changes it. A null channel is recorded as -99, which neither silence
                // nor a test signal gives. A flush has no samples but no inputs either, so the
                // index -1 does not arise there.
                if (i == 0 && c == 0) firstInputSample = samples ? samples[data->numSamples - 1] : -99.f;
                if (writeInPlace && samples)
                    for (int32 s = 0; s < data->numSamples; s++) samples[s] = 1.f;
            }
        }
        for (int32 i = 0; i < data->numOutputs; i++) {
            Plux::AudioBusBuffers& bus = data->outputs[i];
            // Bit i of `silentOutputs` selects output i: 0b101 flags outputs 0 and 2 as silent and
            // clears the flag of output 1. The samples are 0.5 either way, so the host has to take
            // silence from the flags.
            bus.silenceFlags = silentOutputs & (1u << i) ? 1 : 0;
            for (int32 c = 0; c < bus.numChannels; c++)
                if (float* samples = bus.channelBuffers32[c])
                    for (int32 s = 0; s < data->numSamples; s++) samples[s] = 0.5f;
        }
        return kResultOk;
    }
    // This value does not fit an int32; the holder is expected to answer INT32_MAX for it.
    uint32 getTailSamples() override {
        note("getTailSamples");
        return 0xFFFFFFFFu;
    }

    tresult connect(IPluxConnectionPoint*) override { return note("connect"); }
    tresult disconnect(IPluxConnectionPoint*) override { return note("disconnect"); }
    tresult notify(IPluxMessage*) override { return note("notify"); }

    // One entry per bus, holding its channel count: {2, 1} is a stereo bus followed by a mono one.
    // Tests change these before the holder asks for them.
    std::vector<int32> inputs{2};
    std::vector<int32> outputs{2};
    bool hasProcessor = true;
    bool writeInPlace = false;
    uint32 silentOutputs = 0;
    tresult initializeAnswer = kResultOk;
    tresult stateAnswer = kResultOk;
    tresult arrangementAnswer = kResultOk;
    int32 processCalls = 0;
    // The counts start at -1 so that a process call with no samples or no busses, as in a flush,
    // can be told from no call at all.
    int32 samplesSeen = -1;
    int32 inputsSeen = -1;
    IPluxParameterChanges* changesSeen = nullptr;
    IPluxEventList* eventsSeen = nullptr;
    uint64 inputSilenceSeen[64] = {};
    float firstInputSample = -99.f;

private:
    tresult note(const std::string& call, tresult answer = kResultOk) {
        log.push_back(call);
        return answer;
    }

    std::vector<std::string>& log;
    // The first reference belongs to whoever made the fake.
    uint32 references = 1;
};

// A registry description for the fake's class.
FComponentDescription* fakeDescription() {
    // The returned description carries one reference, which the caller releases.
    FUID cid(0x7E5702A0, 1, 2, 3);
    return new FComponentDescription("Audio Module Class", u"Recorder", FComponentDescription::kManyInstances,
                                     nullptr, &cid);
}

// A holder over a new recording fake; the test owns the holder.
struct Fixture {
    // The log is declared before the fake because members are initialised in this order and the
    // fake binds to it.
    std::vector<std::string> log;
    RecordingProcessor* fake = new RecordingProcessor(log);
    FComponentDescription* description = fakeDescription();
    PluxAudioComponent* holder = nullptr;

    // The fake is configured before the holder exists, so whatever the holder asks for while it is
    // built already gets the case's answers. The fixture then drops its own references, and from
    // there the holder keeps the fake alive: `fake` must not be used once the last holder has
    // gone, while `log` still can be.
    explicit Fixture(std::function<void(RecordingProcessor&)> configure = nullptr) {
        if (configure) configure(*fake);
        holder = new PluxAudioComponent(static_cast<IPluxComponent*>(fake), description);
        fake->release();
        description->release();
    }
    // A test that releases the holder itself sets the pointer to null, so it is not released twice
    // here. The log is destroyed after this body and can still receive the terminate.
    ~Fixture() {
        if (holder) holder->release();
    }
    // The log since the last take, without the bus queries a call makes to check its index.
    std::vector<std::string> take() {
        std::vector<std::string> calls;
        for (const std::string& call : log)
            if (call != "getBusCount") calls.push_back(call);
        // The whole log is emptied, dropped bus queries included, so the next take starts with
        // what follows.
        log.clear();
        return calls;
    }
};

// Makes one arrangement per mask, in bus order. The list owns its arrangements, so the caller's
// single release of the list frees them too.
CmArray* arrangements(std::initializer_list<uint64> masks) {
    auto* list = new CmArray;
    list->setOwnership(CmContainer::kOwning);
    for (uint64 mask : masks) {
        auto* arrangement = new ASpeakerArrangement;
        arrangement->setPlugSpeakerMask(mask);
        list->add(arrangement);
    }
    return list;
}

using Calls = std::vector<std::string>;

} // namespace

// What each host request calls on the plug-in, in order.
TEST(PluxAudioComponent, drivesTheProcessorInTheOrderOfEachHostRequest) {
    // `configure` may be null for a fake with its default answers. `expected` is the log of the
    // request alone; the terminate at the holder's end is checked separately for all cases.
    struct Case {
        const char* what;
        std::function<void(RecordingProcessor&)> configure;
        std::function<void(PluxAudioComponent&)> request;
        Calls expected;
    };
    const Case cases[] = {
        {"initialize twice initialises once",
         nullptr,
         [](PluxAudioComponent& h) {
             EXPECT_TRUE(h.initialize());
             EXPECT_TRUE(h.initialize());
         },
         {"initialize"}},
        {"a refused initialise is tried again",
         [](RecordingProcessor& f) { f.initializeAnswer = kResultFalse; },
         [](PluxAudioComponent& h) {
             // The refusal is not remembered as a result: the second attempt reaches the plug-in
             // again, which gives two log entries.
             EXPECT_FALSE(h.initialize());
             EXPECT_FALSE(h.initialize());
         },
         {"initialize", "initialize"}},
        {"without a processor the object is not initialised",
         [](RecordingProcessor& f) { f.hasProcessor = false; },
         [](PluxAudioComponent& h) {
             // The object still answers as a component, but without the processor interface the
             // holder counts as invalid and stops before calling initialise, so the log stays
             // empty.
             EXPECT_FALSE(h.isValid());
             EXPECT_FALSE(h.initialize());
         },
         {}},
        {"the first proposal hands over the default set-up first",
         nullptr,
         [](PluxAudioComponent& h) {
             CmArray* in = arrangements({3});
             CmArray* out = arrangements({0x80000});
             // The plug-in must know its set-up before it judges an arrangement, so the holder
             // sends the default of 1024 samples at 44100 Hz first. The second proposal goes out
             // alone because the set-up has been handed over by then.
             EXPECT_TRUE(h.setArrangements(in, out));
             EXPECT_TRUE(h.setArrangements(in, out));
             in->release();
             out->release();
         },
         {"setupProcessing 0 0 1024 44100", "setBusArrangements 1:3 1:80000",
          "setBusArrangements 1:3 1:80000"}},
        {"a set-up given before a proposal replaces the default",
         nullptr,
         [](PluxAudioComponent& h) {
             // This set-up is passed on at once, and the proposal after it adds no default of its
             // own.
             EXPECT_TRUE(h.setupProcessing({1, Plux::kSample32, 256, 48000.}));
             CmArray* in = arrangements({3});
             EXPECT_TRUE(h.setArrangements(in, in));
             in->release();
         },
         {"setupProcessing 1 0 256 48000", "setBusArrangements 1:3 1:3"}},
        {"a refused proposal answers false",
         [](RecordingProcessor& f) { f.arrangementAnswer = kResultFalse; },
         [](PluxAudioComponent& h) {
             // Giving a set-up first keeps the default out of the log, which leaves the refused
             // proposal as the one further entry.
             h.setupProcessing({0, Plux::kSample32, 64, 48000.});
             CmArray* in = arrangements({0x3F});
             EXPECT_FALSE(h.setArrangements(in, in));
             in->release();
         },
         {"setupProcessing 0 0 64 48000", "setBusArrangements 1:3f 1:3f"}},
        {"activating twice calls the plug-in once",
         nullptr,
         [](PluxAudioComponent& h) {
             // The holder remembers the state it last set, so the repeated activation stays with
             // the holder and the log shows one call for each change.
             h.setActive(true);
             h.setActive(true);
             h.setActive(false);
         },
         {"setActive 1", "setActive 0"}},
        {"the latency is cached until activation changes",
         nullptr,
         [](PluxAudioComponent& h) {
             // The second question is answered from the cache. Activation drops the cached value,
             // since a plug-in may change its latency with it, so the third question reaches the
             // plug-in again.
             EXPECT_EQ(h.getLatency(), 77);
             EXPECT_EQ(h.getLatency(), 77);
             h.setActive(true);
             EXPECT_EQ(h.getLatency(), 77);
         },
         {"getLatencySamples", "setActive 1", "getLatencySamples"}},
        {"an endless tail is bounded",
         nullptr,
         [](PluxAudioComponent& h) { EXPECT_EQ(h.getTailSamples(), INT32_MAX); },
         {"getTailSamples"}},
        {"busses outside the plug-in's count are not asked",
         nullptr,
         [](PluxAudioComponent& h) {
             // The fake has one input and one output bus, so index 0 is the single valid one. 1,
             // -1 and 3 have to fail in the holder, and no activation or arrangement query for
             // them may appear in the log.
             Plux::BusInfo info{};
             EXPECT_FALSE(h.getBusInfo(Plux::kAudio, Plux::kInput, 1, info));
             EXPECT_FALSE(h.getBusInfo(Plux::kAudio, Plux::kInput, -1, info));
             EXPECT_FALSE(h.activateBus(Plux::kAudio, Plux::kOutput, 3, true));
             ASpeakerArrangement arrangement;
             EXPECT_FALSE(h.getOutputArrangement(1, arrangement));
             EXPECT_TRUE(h.getBusInfo(Plux::kAudio, Plux::kInput, 0, info));
             // The fake fills the name with x up to its last unit, so a zero at 127 can have come
             // from the host alone.
             EXPECT_EQ(info.name[127], 0) << "the host terminates the bus name";
             EXPECT_TRUE(h.activateBus(Plux::kAudio, Plux::kOutput, 0, true));
             EXPECT_TRUE(h.getInputArrangement(0, arrangement));
             EXPECT_EQ(arrangement.getPlugSpeakerMask(), 3u);
         },
         {"getBusInfo 0", "activateBus 1 0 1", "getBusArrangement 0 0"}},
        {"a bus count no plug-in can mean reads as none",
         [](RecordingProcessor& f) { f.inputs.assign(PluxProcessData::kMaxBusses + 1, 2); },
         [](PluxAudioComponent& h) {
             // One bus more than the process data can hold makes the input count read as 0 and not
             // as the maximum, so even index 0 is refused. The directions are judged apart: the
             // outputs still count 1.
             Plux::BusInfo info{};
             EXPECT_EQ(h.getBusCount(Plux::kAudio, Plux::kInput), 0);
             EXPECT_FALSE(h.getBusInfo(Plux::kAudio, Plux::kInput, 0, info));
             EXPECT_EQ(h.getBusCount(Plux::kAudio, Plux::kOutput), 1);
         },
         {}},
        {"state answered not implemented counts as success",
         [](RecordingProcessor& f) { f.stateAnswer = kNotImplemented; },
         [](PluxAudioComponent& h) {
             FakeStream* stream = new FakeStream;
             // The fake answers not implemented and writes nothing: success here does not mean
             // that the stream holds a state.
             EXPECT_TRUE(h.getState(stream));
             EXPECT_TRUE(stream->bytes.empty());
             EXPECT_TRUE(h.setState(stream));
             EXPECT_TRUE(h.setState(nullptr)) << "no stream: nothing called";
             stream->release();
         },
         {"getState", "setState"}},
        {"a refused state is false",
         [](RecordingProcessor& f) { f.stateAnswer = kResultFalse; },
         [](PluxAudioComponent& h) {
             FakeStream* stream = new FakeStream;
             // The plug-in's own refusal is passed on, unlike the not-implemented answer above.
             EXPECT_FALSE(h.setState(stream));
             stream->release();
         },
         {"setState"}},
        {"the controller class id and the connection",
         nullptr,
         [](PluxAudioComponent& h) {
             FUID id;
             EXPECT_TRUE(h.getControllerClassID(id));
             EXPECT_EQ(id, FUID(makeTUID(1, 2, 3, 4)));
             // A null peer is refused by the holder and leaves no entry. The fake ignores which
             // peer it gets, so its own connection point serves for the other two calls.
             EXPECT_FALSE(h.connect(nullptr));
             EXPECT_TRUE(h.connect(h.getConnectionPoint()));
             EXPECT_TRUE(h.disconnect(h.getConnectionPoint()));
         },
         {"getControllerClassId", "connect", "disconnect"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh fake, so cached latency, activation and set-up do not carry over
        // to the next.
        Fixture fixture(c.configure);
        c.request(*fixture.holder);
        EXPECT_EQ(fixture.take(), c.expected);
        fixture.holder->release();
        fixture.holder = nullptr;
        // This holds for every case, also those where initialise was refused or not called. The
        // fake no longer exists at this point; the log outlives it in the fixture.
        EXPECT_EQ(fixture.take(), Calls{"terminate"}) << "terminated when the holder goes";
    }
}

// A clone holds the object with references of its own; the object is terminated only when the
// last holder goes, so a clone's end never terminates what the original still drives.
TEST(PluxAudioComponent, aCloneSharesTheObjectAndTheLastHolderTerminatesIt) {
    Fixture fixture;
    ASSERT_TRUE(fixture.holder->initialize());
    // The clone takes over the initialised state with the object: it reports itself initialised
    // although the plug-in is not called again for it.
    auto* clone = static_cast<PluxAudioComponent*>(fixture.holder->clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->isTypeOf("PlugInstance"));
    EXPECT_TRUE(clone->isInitialized());
    EXPECT_EQ(clone->getComponent(), fixture.holder->getComponent());
    EXPECT_EQ(clone->getClassID(), fixture.holder->getClassID());
    // Drops the entries made so far, so that the next take shows what the clone's release causes.
    fixture.take();
    clone->release();
    EXPECT_EQ(fixture.take(), Calls{}) << "the clone's end leaves the original's object running";
    // The original must still reach a live object after its clone has gone.
    fixture.holder->setActive(true);
    EXPECT_EQ(fixture.take(), Calls{"setActive 1"});
    fixture.holder->release();
    fixture.holder = nullptr;
    EXPECT_EQ(fixture.take(), Calls{"terminate"});
}

TEST(PluxAudioComponent, anInstanceWithoutDescriptionHasTheSharedEmptyClassId) {
    std::vector<std::string> log;
    auto* fake = new RecordingProcessor(log);
    // The holder takes a reference of its own, so the fake survives the test's release below.
    auto* holder = new PluxAudioComponent(static_cast<IPluxComponent*>(fake));
    fake->release();
    EXPECT_FALSE(holder->isValid());
    EXPECT_FALSE(holder->getClassID().isValid());
    // The second instance is a temporary. An id stored in each instance would have two addresses,
    // so equal ones show a shared id, which can be returned by reference without depending on an
    // instance.
    EXPECT_EQ(&holder->getClassID(), &PluxAudioComponent().getClassID());
    // The old text makes it visible that a failed query clears the name and does not leave it as
    // it was.
    String name(u"old");
    EXPECT_FALSE(holder->getNameString(name));
    EXPECT_TRUE(name.isEmpty());
    holder->release();
}

// Input bus i is silent when bit (i mod 32) of the mask is set; the flags change only with the
// mask; each output's flags come back as bit (i mod 32) of the output mask.
TEST(PluxAudioComponent, aMaskedCallMarksInputSilenceByBitIModulo32) {
    // Forty inputs go past the 32 bits of the mask, so busses 32 to 39 reuse bits 0 to 7.
    Fixture fixture([](RecordingProcessor& f) {
        f.inputs.assign(40, 1);
        f.outputs = {1, 1, 1};
        f.silentOutputs = 0b101;
    });
    PluxAudioComponent& holder = *fixture.holder;
    ASSERT_TRUE(holder.setupProcessing({0, Plux::kSample32, 64, 48000.}));
    // Four null arguments mean that nothing is connected: all busses run on the holder's own
    // buffers.
    ASSERT_TRUE(holder.prepareBuffers(nullptr, nullptr, nullptr, nullptr));
    FakeParameterChanges changes;
    PluxMaskedProcessRecord record;
    record.numSamples = 64;
    record.inputParameterChanges = &changes;
    // Bit 3 silences busses 3 and 35. Bit 31 silences bus 31 alone, as the next one on that bit
    // would be bus 63.
    record.inputSilence = (1u << 3) | (1u << 31);
    {
        // The counter's scope holds nothing but the process call, so allocations made by the
        // checks are not counted.
        AllocationCount count;
        holder.processMasked(record);
        EXPECT_EQ(count.made(), 0);
    }
    for (int32 i = 0; i < 40; i++) {
        bool silent = i % 32 == 3 || i % 32 == 31;
        EXPECT_EQ(fixture.fake->inputSilenceSeen[i], silent ? 0xFFFFFFFFull : 0ull) << "bus " << i;
    }
    // Outputs 0 and 2 carried a non-zero flag and output 1 did not, which gives bits 0 and 2.
    EXPECT_EQ(record.outputSilence, 0b101u);
    EXPECT_EQ(fixture.fake->changesSeen, &changes);
    EXPECT_EQ(fixture.fake->samplesSeen, 64);

    // A flush carries the parameter changes only, with no samples and no busses, then restores them.
    record.inputEvents = reinterpret_cast<IPluxEventList*>(&changes);
    // The event pointer stands for no real list: it has to be non-null so that the null the
    // plug-in sees proves the flush withheld it. The fake stores the pointer without using it.
    // With no output processed, all bits of the output mask come back set.
    EXPECT_EQ(holder.flushParameters(record, false), kResultOk);
    EXPECT_EQ(fixture.fake->samplesSeen, 0);
    EXPECT_EQ(fixture.fake->inputsSeen, 0);
    EXPECT_EQ(fixture.fake->eventsSeen, nullptr);
    EXPECT_EQ(record.outputSilence, ~0u);
    EXPECT_EQ(holder.getProcessData().numInputs, 40);
    EXPECT_EQ(holder.getProcessData().numSamples, 64);
}

// Unconnected inputs read this holder's own silent buffer, cleared before each call: a plug-in
// that writes into its inputs in place neither hears its own last block nor another plug-in's.
// With one shared silent buffer that nothing clears, the second block and the second plug-in
// read the 1.0 the first wrote.
TEST(PluxAudioComponent, unconnectedInputsReadTheirOwnSilenceClearedBeforeEachCall) {
    auto inPlace = [](RecordingProcessor& f) { f.writeInPlace = true; };
    // Two holders over two fakes, so that a buffer shared between plug-ins would show as well as
    // one kept within a plug-in.
    Fixture first(inPlace), second(inPlace);
    for (Fixture* f : {&first, &second}) {
        ASSERT_TRUE(f->holder->setupProcessing({0, Plux::kSample32, 128, 48000.}));
        ASSERT_TRUE(f->holder->prepareBuffers(nullptr, nullptr, nullptr, nullptr));
    }
    const PluxProcessData& a = first.holder->getProcessData();
    const PluxProcessData& b = second.holder->getProcessData();
    ASSERT_NE(a.inputs[0].channelBuffers32[0], nullptr);
    EXPECT_NE(a.inputs[0].channelBuffers32[0], b.inputs[0].channelBuffers32[0]);
    // The outputs must differ too: plug-ins may run on different threads, and a common discard
    // buffer would have them write the same memory.
    EXPECT_NE(a.outputs[0].channelBuffers32[0], b.outputs[0].channelBuffers32[0])
        << "unconnected outputs write each holder's own buffer";
    EXPECT_NE(a.outputs[0].channelBuffers32[0], nullptr);

    PluxMaskedProcessRecord record;
    record.numSamples = 128;
    // The order in the loop matters. In block 0 the second plug-in runs after the first has
    // written 1.0, which would reveal shared memory; in block 1 each would meet its own 1.0 if its
    // input were not cleared.
    for (int block = 0; block < 2; block++) {
        SCOPED_TRACE(block);
        first.holder->processMasked(record);
        EXPECT_EQ(first.fake->firstInputSample, 0.f);
        second.holder->processMasked(record);
        EXPECT_EQ(second.fake->firstInputSample, 0.f);
    }
}

// Connected busses take the engine's channel pointers up to the smaller channel count; the rest
// stay on the holder's own buffers, and entries beyond the plug-in's busses are skipped.
TEST(PluxAudioComponent, connectedBussesTakeTheEngineChannels) {
    Fixture fixture([](RecordingProcessor& f) { f.inputs = {2}; });
    PluxAudioComponent& holder = *fixture.holder;
    ASSERT_TRUE(holder.setupProcessing({0, Plux::kSample32, 32, 48000.}));
    float left[32] = {}, right[32] = {};
    float* channels[2] = {left, right};
    // Two bus entries for a plug-in with one bus; the second must not be used.
    float** perBus[2] = {channels, channels};
    auto* connections = new CmArray;
    connections->setOwnership(CmContainer::kOwning);
    auto* mono = new PluxConnectionArrangement;
    ASpeakerArrangement monoArrangement;
    // The mask has one bit set, so the connection has one speaker against the plug-in's two
    // channels. The smaller count, 1, is bound: channel 0 takes `left` and channel 1 keeps the
    // silent buffer although a pointer to `right` is on offer.
    monoArrangement.setPlugSpeakerMask(0x80000);
    mono->setArrangement(monoArrangement);
    connections->add(mono);
    connections->add(new PluxConnectionArrangement);
    // The list may hold objects of other types. This one also lies beyond the plug-in's one bus
    // and past the end of `perBus`, so no channels may be looked up for it.
    connections->add(new CmString(u"not an arrangement"));
    ASSERT_TRUE(holder.prepareBuffers(connections, perBus, nullptr, nullptr));
    const PluxProcessData& data = holder.getProcessData();
    EXPECT_EQ(data.inputs[0].channelBuffers32[0], left);
    EXPECT_EQ(data.inputs[0].channelBuffers32[1], data.getSilentInput())
        << "beyond the connection's speakers";
    connections->release();
}

// The main process call hands the caller's pointers to the first input and output bus, up to the
// smaller channel count, with the caller's input silence; the other channels keep the holder's
// own buffers.
TEST(PluxAudioComponent, theMainCallBindsTheCallersChannelsToTheFirstBusses) {
    Fixture fixture([](RecordingProcessor& f) { f.inputs = {2}; });
    PluxAudioComponent& holder = *fixture.holder;
    ASSERT_TRUE(holder.setupProcessing({0, Plux::kSample32, 16, 48000.}));
    // Buffers must be prepared before the main call; it then replaces the pointers of the channels
    // the caller supplies.
    ASSERT_TRUE(holder.prepareBuffers(nullptr, nullptr, nullptr, nullptr));
    float in[16], out[16] = {};
    // 0.125 is exact in a float, so the equality check below needs no tolerance, and it differs
    // from silence, from the fake's output and from the null marker.
    for (float& sample : in) sample = 0.125f;
    float* inputs[1] = {in};
    float* outputs[1] = {out};
    PluxMainProcessRecord record;
    record.numInputChannels = 1;
    record.inputChannels = inputs;
    record.inputSilence = 2;
    record.numOutputChannels = 1;
    record.outputChannels = outputs;
    record.numSamples = 16;
    EXPECT_EQ(holder.processMain(record), kResultOk);
    const PluxProcessData& data = holder.getProcessData();
    EXPECT_EQ(data.inputs[0].channelBuffers32[0], in);
    EXPECT_EQ(data.inputs[0].channelBuffers32[1], data.getSilentInput());
    EXPECT_EQ(data.outputs[0].channelBuffers32[0], out);
    // The main call passes the caller's flags through as they are: 2 stays 2. The masked call
    // turns one bit per bus into 0xFFFFFFFF instead.
    EXPECT_EQ(fixture.fake->inputSilenceSeen[0], 2u);
    EXPECT_EQ(fixture.fake->firstInputSample, 0.125f);
    // The fake fills whole blocks with 0.5, so the last sample shows that all 16 reached the
    // caller's memory.
    EXPECT_EQ(out[15], 0.5f);
}

// A connected bus or a main call without the engine's channel pointers keeps the holder's own
// buffers: the plug-in reads silence and writes somewhere, never through a null channel.
TEST(PluxAudioComponent, channelsGivenNoBufferKeepTheHoldersOwn) {
    // The two flags give four cases: each way of binding channels, once with no pointer table at
    // all and once with a table whose entry is null.
    struct Case {
        const char* what;
        bool mainCall;
        bool outerNull; // the whole pointer table is null, else its bus or channel entry is
    } cases[] = {
        {"connected, no channel table", false, true},
        {"connected, a null channel", false, false},
        {"main call, no channel table", true, true},
        {"main call, a null channel", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fixture([](RecordingProcessor& f) {
            f.inputs = {1};
            f.outputs = {1};
        });
        PluxAudioComponent& holder = *fixture.holder;
        ASSERT_TRUE(holder.setupProcessing({0, Plux::kSample32, 16, 48000.}));
        float* nullChannel[1] = {nullptr};
        // The bus entry itself is valid here; it is the channel pointer behind it that is null,
        // one level further in than in the table-less case.
        float** perBus[1] = {nullChannel};
        auto* connections = new CmArray;
        connections->setOwnership(CmContainer::kOwning);
        auto* mono = new PluxConnectionArrangement;
        ASpeakerArrangement monoArrangement;
        monoArrangement.setPlugSpeakerMask(0x80000);
        mono->setArrangement(monoArrangement);
        connections->add(mono);
        float** const* table = c.outerNull ? nullptr : perBus;
        if (c.mainCall) {
            // Nothing is connected for the main call, so the pointers under test come from the
            // record alone.
            ASSERT_TRUE(holder.prepareBuffers(nullptr, nullptr, nullptr, nullptr));
            PluxMainProcessRecord record;
            record.numInputChannels = 1;
            record.inputChannels = c.outerNull ? nullptr : nullChannel;
            record.numOutputChannels = 1;
            record.outputChannels = c.outerNull ? nullptr : nullChannel;
            record.numSamples = 16;
            EXPECT_EQ(holder.processMain(record), kResultOk);
        } else {
            // Inputs and outputs get the same table, so one call covers both directions.
            ASSERT_TRUE(holder.prepareBuffers(connections, table, connections, table));
            PluxMaskedProcessRecord record;
            record.numSamples = 16;
            holder.processMasked(record);
        }
        // The list is made before the branch, so it is released here for the main call as well,
        // which does not use it.
        connections->release();
        const PluxProcessData& data = holder.getProcessData();
        EXPECT_EQ(data.inputs[0].channelBuffers32[0], data.getSilentInput());
        EXPECT_NE(data.outputs[0].channelBuffers32[0], nullptr);
        // Zero means that the fake read a real, cleared buffer. The pointer checks above look at
        // the prepared data, while this shows what the plug-in met during the call.
        EXPECT_EQ(fixture.fake->firstInputSample, 0.f) << "-99 is a null channel";
    }
}

// Initialising records the class in the process-wide plug-in catalogue, measured from the live
// processor, once.
TEST(PluxAudioComponent, initialisingRecordsTheClassInTheCatalogue) {
    // The catalogue is shared by the whole process, so this class has an id of its own. With the
    // id used by `fakeDescription`, an earlier test could have recorded it already and the check
    // for a missing entry would fail.
    FUID cid(0x7E5702A1, 1, 2, 3);
    auto* description = new FComponentDescription("Audio Module Class", u"Measured Recorder",
                                                  FComponentDescription::kManyInstances, nullptr, &cid);
    ASSERT_TRUE(FComponentRegistry::instance().addComponent(description));
    PluxPlugInfoManager* catalogue = PluxPlugInfoManager::instance();
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(catalogue->findPlugInfo(cid), nullptr);
    std::vector<std::string> log;
    auto* fake = new RecordingProcessor(log);
    // The busses are changed before `initialize`, since that is when the class is measured. The
    // entry counts busses, not channels: {2, 1} gives 2, not 3.
    fake->inputs = {2, 1};
    // The holder gets the description as the registry finds it, so the class it records is the
    // registered one.
    auto* holder = new PluxAudioComponent(static_cast<IPluxComponent*>(fake),
                                          FComponentRegistry::instance().findComponent(cid));
    fake->release();
    ASSERT_TRUE(holder->initialize());
    PluxPlugInfo* entry = catalogue->findPlugInfo(cid);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->inputBusCount, 2);
    holder->release();
    // The registry is process-wide too; the class is taken out so that later tests do not find it.
    FComponentRegistry::instance().removeComponent(cid);
}

namespace {

// The test plug-in module, registered in a registry of the test's own.
class TestGainThroughTheHost : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Made in SetUp and deleted in TearDown, so the module's classes stay out of the process-wide
    // registry.
    FComponentRegistry* registry = nullptr;
};

} // namespace

void TestGainThroughTheHost::SetUp() {
    registry = new FComponentRegistry;
    // A fatal failure here keeps the test body from running, so the body can rely on the processor
    // class being registered.
    ASSERT_TRUE(hostedplugin::addModule(*registry, SEQ_TEST_PLUGIN_FILE));
    ASSERT_NE(registry->findComponent(FUID(testplugin::kProcessorClass)), nullptr);
}

void TestGainThroughTheHost::TearDown() {
    // The code of the plug-in's objects lives in the module, so a test must have released them all
    // before this unloads it.
    registry->unloadAll();
    delete registry;
}

// "Test Gain" made, initialised, connected with its controller, set up and run by the host on a
// stereo sine: at -6 dB the output is half the input after the gain's ramp, and the process call
// allocates nothing.
TEST_F(TestGainThroughTheHost, aSineComesOutAtHalfItsAmplitudeAtMinusSixDecibels) {
    PluxAudioComponent* holder =
        PluxAudioComponent::createByClassID(FUID(testplugin::kProcessorClass), registry);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getName(), String(testplugin::kProcessorName));
    ASSERT_TRUE(holder->initialize());
    // An id that the registry does not know gives null and not an empty holder.
    EXPECT_EQ(PluxAudioComponent::createByClassID(FUID(9, 9, 9, 9), registry), nullptr);

    FUID controllerId;
    ASSERT_TRUE(holder->getControllerClassID(controllerId));
    EXPECT_EQ(controllerId, FUID(testplugin::kControllerClass));
    // The created object and the two queried interfaces are separate references, matched by three
    // releases at the end.
    FUnknown* controllerObject = registry->createInstanceEx(controllerId, true);
    auto* controller = PlugInstance::queryObject<IPluxEditController>(controllerObject);
    auto* controllerPoint = PlugInstance::queryObject<IPluxConnectionPoint>(controllerObject);
    ASSERT_TRUE(controller && controllerPoint);
    // The controller is driven directly and not through a holder, so the test must initialise and
    // terminate it itself.
    ASSERT_EQ(controller->initialize(&FHostContext::instance()), kResultOk);
    // The connection is made from both ends: the first call tells the processor about the
    // controller, the second tells the controller about the processor.
    EXPECT_TRUE(holder->connect(controllerPoint));
    EXPECT_EQ(controllerPoint->connect(holder->getConnectionPoint()), kResultOk);
    auto* state = new FakeStream;
    ASSERT_TRUE(holder->getState(state));
    EXPECT_FALSE(state->bytes.empty());
    // Writing the state left the stream at its end. Without the rewind the controller would start
    // reading there and find nothing.
    state->seek(0, 0, nullptr);
    EXPECT_EQ(controller->setComponentState(state), kResultOk);
    state->release();

    EXPECT_EQ(holder->getBusCount(Plux::kAudio, Plux::kInput), 1);
    EXPECT_EQ(holder->getBusCount(Plux::kAudio, Plux::kOutput), 1);
    CmArray* surround = arrangements({0x3F});
    // The plug-in's refusal of the six-speaker mask has to reach the caller as false, and it must
    // not stop the stereo proposal that follows from being accepted.
    EXPECT_FALSE(holder->setArrangements(surround, surround)) << "the gain is stereo only";
    surround->release();
    CmArray* stereo = arrangements({3});
    EXPECT_TRUE(holder->setArrangements(stereo, stereo));
    stereo->release();
    EXPECT_TRUE(holder->activateBus(Plux::kAudio, Plux::kInput, 0, true));
    EXPECT_TRUE(holder->activateBus(Plux::kAudio, Plux::kOutput, 0, true));
    constexpr int32 kSamples = 256;
    // The block size and rate are fixed before activation, and processing is switched on last; the
    // end of the test undoes these two switches in reverse.
    ASSERT_TRUE(holder->setupProcessing({0, Plux::kSample32, kSamples, 48000.}));
    holder->setActive(true);
    holder->setProcessing(true);

    // A 1 kHz sine at 48 kHz has a period of 48 samples, so the block holds more than five
    // periods. Its peaks of 0.8 must come out as 0.4 once the gain has settled.
    float left[kSamples], right[kSamples], outLeft[kSamples] = {}, outRight[kSamples] = {};
    for (int32 s = 0; s < kSamples; s++)
        right[s] = left[s] = float(0.8 * std::sin(2. * M_PI * 1000. * s / 48000.));
    float* in[2] = {left, right};
    float* out[2] = {outLeft, outRight};
    // The holder works with the channel pointers bound here, so the sample arrays and tables stay
    // in scope until the last process call.
    float** inputs[1] = {in};
    float** outputs[1] = {out};
    ASSERT_TRUE(hostedplugin::prepareStereoBuffers(*holder, inputs, outputs));

    FakeParameterChanges changes;
    // Parameters travel as normalised values, hence the conversion from decibels; -6.0206 dB is a
    // factor of 0.5.
    changes.change(testplugin::kGainId, testplugin::gainToNormalized(-6.0206));
    PluxMaskedProcessRecord record;
    record.numSamples = kSamples;
    record.inputParameterChanges = &changes;
    {
        AllocationCount count;
        holder->processMasked(record);
        EXPECT_EQ(count.made(), 0) << "the masked process call allocated";
    }
    // Samples before the ramp's end are left out, because the gain is still on its way to the new
    // value there. Both channels are checked, which would show a gain applied to one side only.
    for (int32 s = testplugin::kRampSamples; s < kSamples; s++) {
        ASSERT_NEAR(outLeft[s], 0.5f * left[s], 1e-4f) << s;
        ASSERT_NEAR(outRight[s], 0.5f * right[s], 1e-4f) << s;
    }
    EXPECT_EQ(record.outputSilence, 0u);

    // An unconnected input reads silence and the plug-in reports its output silent.
    ASSERT_TRUE(holder->prepareBuffers(nullptr, nullptr, nullptr, outputs));
    // The first block has delivered the gain change, so this block carries none. The outputs stay
    // connected while the input bus falls back to the holder's silent buffer, and bit 0 of the
    // input mask marks that bus silent.
    changes.clear();
    record.inputSilence = 1;
    holder->processMasked(record);
    EXPECT_EQ(record.outputSilence, 1u);

    // Shutting down mirrors the start: processing stops before deactivation, and both ends are
    // disconnected before the controller is terminated, so neither half keeps a peer that is gone.
    holder->setProcessing(false);
    holder->setActive(false);
    EXPECT_TRUE(holder->disconnect(controllerPoint));
    controllerPoint->disconnect(holder->getConnectionPoint());
    controllerPoint->release();
    controller->terminate();
    controller->release();
    controllerObject->release();
    // The last reference to the processor goes here, while the module is still loaded.
    holder->release();
}

namespace {

// A class whose module-keeping creation gives nothing and whose plain creation gives an object
// that is no plug-in half: what the program's category creator answers for a plug-in class is
// the controller device, not the plug-in's object.
class DeviceMakingDescription : public FComponentDescription {
public:
    // The category is a parameter so that the same class can pose as a processor and as a
    // controller.
    DeviceMakingDescription(const char8* category, const FUID& cid)
        : FComponentDescription(category, u"Made as a device", kManyInstances, nullptr, &cid) {}
    // Gives a valid, counted object that has none of the plug-in interfaces, so a creator that
    // merely checks for null would accept it.
    FUnknown* createInstance(FObject*) override { return static_cast<FObject*>(new CmString(u"device")); }
    FUnknown* createInstanceEx(bool) override { return nullptr; }
};

// Creation has to query the object for the interface it needs and answer null when that is
// missing. Both halves are tried, each with a class of its own category, in a registry local to
// the test.
TEST(PluxAudioComponent, creationByClassIdTakesOnlyAnObjectOfThePluginHalf) {
    auto* registry = new FComponentRegistry;
    const FUID processorClass(0x7E5702C1, 1, 2, 3);
    const FUID controllerClass(0x7E5702C2, 1, 2, 3);
    ASSERT_TRUE(registry->addComponent(new DeviceMakingDescription("Audio Module Class", processorClass)));
    ASSERT_TRUE(registry->addComponent(
        new DeviceMakingDescription(PluxPlugInfoManager::kControllerCategory, controllerClass)));
    EXPECT_EQ(PluxAudioComponent::createByClassID(processorClass, registry), nullptr);
    EXPECT_EQ(PluxEditController::createForClassID(controllerClass, registry), nullptr);
    delete registry;
}

} // namespace
