// The built-in standard panner as the host sees it: registered in a registry of the test's own,
// made and run through the host's processor holder. Gains per kind, law, position, stereo mode and
// bypass against the single-precision law table; ramps over blocks shorter and longer than the
// ramp; silence; the channel copy; the bus negotiation; the texts; the stored state.
#include "sequencer/plugins/panner/pluxstandardpanner.h"

#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "tests/support/allocationcount.h"
#include "tests/support/plugins/fakeplughost.h"
#include "tests/support/scopededition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using fakeplughost::FakeParameterChanges;
using fakeplughost::FakeStream;
using Plux::StandardPannerIds;

namespace {

// Speaker masks carry one bit per channel: this one has a single bit set and kStereo has bits 0
// and 1, so countSpeakers yields 1 and 2.
constexpr uint64 kMono = 0x80000;
constexpr uint64 kStereo = 3;
// Samples past the block end that must stay untouched.
constexpr int32 kGuard = 16;
// Far above what the tests' inputs and gains can produce, and exact in a float, so it can be
// compared with ==.
constexpr float kGuardValue = 12345.f;

// Accepts the expected float and its direct neighbour on each side. The limits 2 and -2 only give
// nextafter a direction, so expected must lie between them. Around 0 the neighbours are the
// smallest subnormals, which makes that comparison practically exact.
bool withinOneUlp(float actual, float expected) {
    return actual == expected || actual == std::nextafter(expected, 2.f) ||
           actual == std::nextafter(expected, -2.f);
}

// Builds a list of one bus for prepareBuffers. The list owns the bus, so the caller releases only
// the list.
CmArray* connectionList(uint64 mask) {
    auto* list = new CmArray;
    list->setOwnership(CmContainer::kOwning);
    auto* bus = new PluxConnectionArrangement;
    ASpeakerArrangement arrangement;
    arrangement.setPlugSpeakerMask(mask);
    bus->setArrangement(arrangement);
    list->add(bus);
    return list;
}

// Same ownership as connectionList, but the element is the bare arrangement, the form
// setArrangements is given.
CmArray* arrangementList(uint64 mask) {
    auto* list = new CmArray;
    list->setOwnership(CmContainer::kOwning);
    auto* arrangement = new ASpeakerArrangement;
    arrangement->setPlugSpeakerMask(mask);
    list->add(arrangement);
    return list;
}

// Uses the plug-in's own writer, so the tests follow its byte layout. The values are passed on
// unchecked, which lets a case store an unknown law or a pan that is no number. The bytes are
// copied out before the stream is released.
std::vector<uint8> stateBytes(float pan, float pan2, int32 law, int32 mode, int32 bypass) {
    Plux::PannerState state{pan, pan2, law, mode, bypass};
    auto* stream = new FakeStream;
    Plux::writePannerState(stream, state);
    std::vector<uint8> bytes = stream->bytes;
    stream->release();
    return bytes;
}

// The panner made by class id in a registry of its own, with buffers of `capacity` samples per
// channel and a guard after each.
class HostedPanner {
public:
    // Brings the holder up in the order the host needs: register, create, initialize, arrange the
    // buses, set up processing, then hand over the buffers. If creation or initialization fails it
    // returns early with prepared still false, so a test must check ready() before using anything
    // else.
    HostedPanner(uint64 inMask, uint64 outMask, int32 capacity = 1024, double rate = 44100.)
        : capacity(capacity) {
        Plux::registerStandardPanner(&registry);
        Plux::registerStandardPannerController(&registry);
        holder = PluxAudioComponent::createByClassID(FUID(StandardPannerIds::kProcessorClass), &registry);
        if (!holder || !holder->initialize()) return;
        CmArray* ins = arrangementList(inMask);
        CmArray* outs = arrangementList(outMask);
        holder->setArrangements(ins, outs);
        ins->release();
        outs->release();
        // The capacity is passed as the largest block size. The panner's ramp length depends on
        // it: 1024 gives 440 samples at 44.1 kHz, and 3 gives none.
        holder->setupProcessing({0, Plux::kSample32, capacity, rate});
        inputs.assign(size_t(Plux::countSpeakers(inMask)),
                      std::vector<float>(size_t(capacity + kGuard), 0.f));
        // The whole channel starts at the guard value, not just its tail, so a sample that was
        // never written stands out as well.
        outputs.assign(size_t(Plux::countSpeakers(outMask)),
                       std::vector<float>(size_t(capacity + kGuard), kGuardValue));
        // The pointers are taken once the vectors have their final size; resizing a channel later
        // would leave them dangling.
        for (auto& channel : inputs) inPointers.push_back(channel.data());
        for (auto& channel : outputs) outPointers.push_back(channel.data());
        float** in[1] = {inPointers.data()};
        float** out[1] = {outPointers.data()};
        CmArray* inConnections = connectionList(inMask);
        CmArray* outConnections = connectionList(outMask);
        prepared = holder->prepareBuffers(inConnections, in, outConnections, out);
        inConnections->release();
        outConnections->release();
    }
    // Undoes start() in reverse, processing before activity, and releases the holder before the
    // registry unloads the classes it was made from. The calls are made even if start() never ran.
    ~HostedPanner() {
        if (holder) {
            holder->setProcessing(false);
            holder->setActive(false);
            holder->release();
        }
        registry.unloadAll();
    }
    // A copy would release the same holder twice, and its channel pointers would still lead into
    // the first object's buffers.
    HostedPanner(const HostedPanner&) = delete;
    HostedPanner& operator=(const HostedPanner&) = delete;

    bool ready() const { return holder && prepared; }
    // The downcast holds because the constructor creates the component from the standard panner's
    // class id. It needs a holder, so call it only after ready().
    Plux::StandardPanner* panner() const {
        return static_cast<Plux::StandardPanner*>(
            Plux::FObject::fromUnknown(static_cast<FUnknown*>(holder->getComponent())));
    }
    // Returns the holder's verdict on the bytes. The tests load before start(), because the start
    // takes its first gains from the state.
    bool loadState(const std::vector<uint8>& bytes) {
        auto* stream = new FakeStream(bytes);
        bool loaded = holder->setState(stream);
        stream->release();
        return loaded;
    }
    // Activation comes before processing; the destructor takes the reverse order.
    void start() {
        holder->setActive(true);
        holder->setProcessing(true);
    }
    // Fills only the usable part; the extra samples after the capacity stay at 0.
    void fillInput(int32 channel, float value) {
        std::fill(inputs[size_t(channel)].begin(), inputs[size_t(channel)].begin() + capacity, value);
    }
    // One block with the input silence flags of the bus's channels; the output's flags.
    uint64 runMain(int32 samples, uint64 inputSilence) {
        PluxMainProcessRecord record;
        record.numInputChannels = int32(inPointers.size());
        record.inputChannels = inPointers.data();
        record.inputSilence = inputSilence;
        record.numOutputChannels = int32(outPointers.size());
        record.outputChannels = outPointers.data();
        record.numSamples = samples;
        holder->processMain(record);
        // This path has no result field in the record, so the flags are read from the output bus
        // in the holder's process data, one bit per channel instead of run()'s one bit per bus.
        return holder->getProcessData().outputs[0].silenceFlags;
    }
    // One block; the output silence it reports (a bit per bus).
    uint32 run(int32 samples, IPluxParameterChanges* changes = nullptr, uint32 inputSilence = 0) {
        // Passes no channel pointers: the block works on the buffers given to prepareBuffers in
        // the constructor. A null changes pointer means a block without parameter changes.
        PluxMaskedProcessRecord record;
        record.numSamples = samples;
        record.inputSilence = inputSilence;
        record.inputParameterChanges = changes;
        holder->processMasked(record);
        return record.outputSilence;
    }
    // Looks at the samples after the capacity only. A block shorter than the capacity can overrun
    // its end without being noticed here, which is why the ramp test places guard values inside
    // the buffer too.
    bool guardsIntact() const {
        for (const auto& channel : outputs)
            for (int32 s = capacity; s < capacity + kGuard; s++)
                if (channel[size_t(s)] != kGuardValue) return false;
        return true;
    }

    // Private to each fixture, so registering the classes here does not touch another test's
    // registry.
    FComponentRegistry registry;
    PluxAudioComponent* holder = nullptr;
    int32 capacity;
    bool prepared = false;
    std::vector<std::vector<float>> inputs, outputs;
    std::vector<float*> inPointers, outPointers;
};

} // namespace

// The two classes as the registry and the host see them.
TEST(StandardPanner, isRegisteredAsABuiltInSpatialPluginWithItsController) {
    FComponentRegistry registry;
    ASSERT_TRUE(Plux::registerStandardPanner(&registry));
    ASSERT_TRUE(Plux::registerStandardPannerController(&registry));
    FComponentDescription* processor = registry.findComponent(FUID(StandardPannerIds::kProcessorClass));
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(processor->getCategory(), String(PluxPlugInfoManager::kAudioModuleCategory));
    EXPECT_EQ(processor->getName(), String(u"Standard Panner"));
    EXPECT_EQ(processor->subCategories, String("Spatial"));
    EXPECT_EQ(processor->version, String("1.0.0.0"));
    EXPECT_EQ(processor->sdkVersion, String("PLUX 3.5.1"));
    EXPECT_EQ(processor->getCardinality(), 0x7FFFFFFF);
    FComponentDescription* controller = registry.findComponent(FUID(StandardPannerIds::kControllerClass));
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->getCategory(), String(PluxPlugInfoManager::kControllerCategory));
    EXPECT_EQ(controller->getName(), String(u"Standard Panner Controller"));

    PluxAudioComponent* holder =
        PluxAudioComponent::createByClassID(FUID(StandardPannerIds::kProcessorClass), &registry);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(holder->initialize());
    EXPECT_TRUE(holder->supportsBuiltInPanner());
    FUID controllerId;
    // The processor names its controller by class id; this must be the class registered above, or
    // the host could not pair the two.
    ASSERT_TRUE(holder->getControllerClassID(controllerId));
    EXPECT_EQ(controllerId, FUID(StandardPannerIds::kControllerClass));
    EXPECT_EQ(holder->getLatency(), 0);
    EXPECT_EQ(holder->getTailSamples(), 0);
    // The holder goes before unloadAll, since its component comes from a class of this registry.
    holder->release();
    registry.unloadAll();
}

TEST(StandardPanner, isNamedPannerInAnEditionWithSurround) {
    // Set before the registration and kept until the test ends, so the name is the edition's at
    // whichever step it is chosen. Without it the previous test sees "Standard Panner".
    ScopedEditionValue surround(EditionKey::kSurround, 1);
    FComponentRegistry registry;
    ASSERT_TRUE(Plux::registerStandardPanner(&registry));
    FComponentDescription* processor = registry.findComponent(FUID(StandardPannerIds::kProcessorClass));
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(processor->getName(), String(u"Panner"));
    registry.unloadAll();
}

namespace {

// The fields leave out what the test fixes: the second pan is 0.5 and the stereo mode is 2, the
// balance. With a mono output expectR is not looked at.
struct GainCase {
    const char* name;
    uint64 in, out;
    float pan;
    int32 law;
    int32 bypass;
    float expectL, expectR;
};

} // namespace

// A constant input of 1 on every input channel comes out as the law gains of the position.
TEST(StandardPanner, holdsTheLawGainsOfEachKindLawPositionAndBypass) {
    // A quarter of the way along a quarter circle is an angle of pi/8. It is computed in float,
    // like the gains it is compared with.
    const float cosEighth = std::cos(0.25f * 1.5707963f), sinEighth = std::sin(0.25f * 1.5707963f);
    // The -3 dB and -4.5 dB laws are two straight lines meeting in the centre. For -3 dB at 0.25
    // the left is 1 - 0.5857864 * 0.25 = 0.854 and the right 1.4142135 * 0.25 = 0.354. A balance
    // keeps the near side at 1 and scales the far one by twice its distance from the edge, 2 *
    // 0.25 = 0.5, under each law tried here. Stereo to mono adds both gains, so -6 dB at 0.25
    // gives 0.75 + 0.25 = 1.
    const GainCase cases[] = {
        {"mono -6dB centre", kMono, kStereo, 0.5f, 0, 0, 0.5f, 0.5f},
        {"mono -6dB quarter", kMono, kStereo, 0.25f, 0, 0, 0.75f, 0.25f},
        {"mono -3dB centre", kMono, kStereo, 0.5f, 1, 0, 0.70710677f, 0.70710677f},
        {"mono -3dB in the centre zone", kMono, kStereo, 0.50005f, 1, 0, 0.70710677f, 0.70710677f},
        {"mono -3dB left", kMono, kStereo, 0.f, 1, 0, 1.f, 0.f},
        {"mono -3dB quarter", kMono, kStereo, 0.25f, 1, 0, 1.f - 0.5857864f * 0.25f, 1.4142135f * 0.25f},
        {"mono -3dB right", kMono, kStereo, 1.f, 1, 0, 0.f, 0.41421354f + 0.5857864f},
        {"mono 0dB centre", kMono, kStereo, 0.5f, 2, 0, 1.f, 1.f},
        {"mono 0dB quarter", kMono, kStereo, 0.25f, 2, 0, 1.f, 0.5f},
        {"mono 0dB three quarters", kMono, kStereo, 0.75f, 2, 0, 0.5f, 1.f},
        {"mono -4.5dB centre", kMono, kStereo, 0.5f, 3, 0, 0.59460354f, 0.59460354f},
        {"mono -4.5dB quarter", kMono, kStereo, 0.25f, 3, 0, 1.f - 0.8107929f * 0.25f, 1.1892071f * 0.25f},
        {"mono -4.5dB three quarters", kMono, kStereo, 0.75f, 3, 0, 1.1892071f * 0.25f,
         0.18920708f + 0.8107929f * 0.75f},
        {"mono equal power quarter", kMono, kStereo, 0.25f, 4, 0, cosEighth, sinEighth},
        {"mono equal power centre has no zone", kMono, kStereo, 0.5f, 4, 0, std::cos(0.5f * 1.5707963f),
         std::sin(0.5f * 1.5707963f)},
        {"mono bypassed sits in the centre", kMono, kStereo, 0.f, 1, 1, 0.70710677f, 0.70710677f},
        {"balance -3dB quarter", kStereo, kStereo, 0.25f, 1, 0, 1.f, 0.5f},
        {"balance -6dB quarter", kStereo, kStereo, 0.25f, 0, 0, 1.f, 0.5f},
        {"balance equal power quarter", kStereo, kStereo, 0.25f, 4, 0, 1.f, 0.5f},
        {"balance three quarters", kStereo, kStereo, 0.75f, 3, 0, 0.5f, 1.f},
        {"balance bypassed passes", kStereo, kStereo, 0.f, 1, 1, 1.f, 1.f},
        // Stereo to mono: out = inL * gL + inR * gR with both inputs 1.
        {"stereo to mono -3dB centre", kStereo, kMono, 0.5f, 1, 0, 0.70710677f + 0.70710677f, 0.f},
        {"stereo to mono -6dB quarter", kStereo, kMono, 0.25f, 0, 0, 1.f, 0.f},
    };
    for (const GainCase& c : cases) {
        SCOPED_TRACE(c.name);
        HostedPanner panner(c.in, c.out, 64);
        ASSERT_TRUE(panner.ready());
        // Loaded before the start, because the start sets the ramps to the gains of the state it
        // finds.
        ASSERT_TRUE(panner.loadState(stateBytes(c.pan, 0.5f, c.law, 2, c.bypass)));
        panner.start();
        for (int32 ch = 0; ch < Plux::countSpeakers(c.in); ch++) panner.fillInput(ch, 1.f);
        // The start resets the ramps to the pan's gains; a bypassed panner ramps from them to its
        // own in the first block (one block of ramp at this block size).
        EXPECT_EQ(panner.run(64), 0u);
        EXPECT_EQ(panner.run(64), 0u);
        const bool stereoOut = c.out == kStereo;
        // Looks at samples 0, 21, 42 and 63, the block's first and last among them; with the ramp
        // over, all must hold the same gain.
        for (int32 s = 0; s < 64; s += 21) {
            EXPECT_TRUE(withinOneUlp(panner.outputs[0][size_t(s)], c.expectL))
                << s << ": " << panner.outputs[0][size_t(s)] << " for " << c.expectL;
            if (stereoOut) {
                EXPECT_TRUE(withinOneUlp(panner.outputs[1][size_t(s)], c.expectR))
                    << s << ": " << panner.outputs[1][size_t(s)] << " for " << c.expectR;
            }
        }
        EXPECT_TRUE(panner.guardsIntact());
    }
}

// Equal power sweeps a quarter circle: the left at x is the right at 1 - x, bit for bit, so a
// mono source in the centre gets one gain on both sides and a hard pan leaves the far side
// silent (in float the cos of pi/2 is -4.4e-8, which a 24-bit mixdown keeps as a step).
TEST(StandardPanner, mirrorsTheEqualPowerGainsExactly) {
    const struct {
        const char* name;
        float x;
    } cases[] = {{"hard left", 0.f},
                 {"a quarter", 0.25f},
                 {"centre", 0.5f},
                 {"three quarters", 0.75f},
                 {"hard right", 1.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No gain is negative, so a value the function failed to write shows up at once.
        float gainL = -1.f, gainR = -1.f, mirrorL = -1.f, mirrorR = -1.f;
        Plux::pannerLawGains(Plux::kKindMonoToStereo, Plux::kLawEqualPower, c.x, gainL, gainR);
        // For these positions 1 - x is exact in float, so a difference can only come from the gain
        // calculation and the comparison may use ==.
        Plux::pannerLawGains(Plux::kKindMonoToStereo, Plux::kLawEqualPower, 1.f - c.x, mirrorL, mirrorR);
        EXPECT_EQ(gainL, mirrorR);
        EXPECT_EQ(gainR, mirrorL);
        // The sum of squares is rounded, so it gets a tolerance, unlike the mirrored gains.
        EXPECT_NEAR(gainL * gainL + gainR * gainR, 1.f, 1e-6f) << "not equal power";
    }
    float gainL = -1.f, gainR = -1.f;
    Plux::pannerLawGains(Plux::kKindMonoToStereo, Plux::kLawEqualPower, 1.f, gainL, gainR);
    EXPECT_EQ(gainL, 0.f) << "hard right leaks into the left";
    EXPECT_EQ(gainR, 1.f);
}

namespace {

struct DualCase {
    const char* name;
    int32 mode;
    float pan, pan2;
    int32 bypass;
    // Left = inL * a + inR * b, right = inL * c + inR * d.
    float a, b, c, d;
};

} // namespace

// The dual and combined modes (offered in an edition with "ONLY_STEREO_BALANCE") pan each input
// on its own; bypassed, left stays left and right stays right.
TEST(StandardPanner, pansEachInputOnItsOwnInTheDualAndCombinedModes) {
    // Has to be in place before the state is loaded: without it a stored dual mode is changed to
    // balance and its first pan moved to the centre.
    ScopedEditionValue balanceOnly(EditionKey::kOnlyStereoBalance, 1);
    // Under law 0 a pan p gives 1 - p on the left and p on the right. In the swapped case the left
    // input at 1 goes wholly right and the right input at 0 wholly left, hence a = 0, b = 1, c =
    // 1, d = 0.
    const DualCase cases[] = {
        {"dual hard sides", 0, 0.f, 1.f, 0, 1.f, 0.f, 0.f, 1.f},
        {"dual both centre at -6dB", 0, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0.5f, 0.5f},
        {"combined swapped", 1, 1.f, 0.f, 0, 0.f, 1.f, 1.f, 0.f},
        {"dual bypassed", 0, 0.5f, 0.5f, 1, 1.f, 0.f, 0.f, 1.f},
    };
    for (const DualCase& c : cases) {
        SCOPED_TRACE(c.name);
        HostedPanner panner(kStereo, kStereo, 64);
        ASSERT_TRUE(panner.ready());
        ASSERT_TRUE(panner.loadState(stateBytes(c.pan, c.pan2, 0, c.mode, c.bypass)));
        // For a stereo to stereo panner the kind has the same number as the stereo mode, so the
        // two can be compared directly.
        EXPECT_EQ(panner.panner()->getKind(), c.mode);
        panner.start();
        // With only the left input sounding the two outputs are a and c themselves; the second
        // half swaps the inputs to read b and d.
        panner.fillInput(0, 1.f);
        panner.fillInput(1, 0.f);
        // The bypassed case may still be ramping in the first block, so the values are read after
        // the second.
        panner.run(64);
        panner.run(64);
        EXPECT_FLOAT_EQ(panner.outputs[0][10], c.a);
        EXPECT_FLOAT_EQ(panner.outputs[1][10], c.c);
        // Only the input changes, not the gains, so one block is enough here.
        panner.fillInput(0, 0.f);
        panner.fillInput(1, 1.f);
        panner.run(64);
        EXPECT_FLOAT_EQ(panner.outputs[0][10], c.b);
        EXPECT_FLOAT_EQ(panner.outputs[1][10], c.d);
    }
}

// A pan change ramps over rampLength samples (440 at 44.1 kHz with blocks of 1024) from the
// block's start, whatever the block length: a block shorter than the ramp writes nothing past its
// end, keeps the gains it reached, and the next block goes on from them without a jump.
TEST(StandardPanner, rampsOverRampLengthSamplesWhateverTheBlockLength) {
    // The block lengths cover both sides of the 440-sample ramp: 3, 64 and 256 spread it over
    // several blocks without dividing it evenly (440 / 64 = 6.875), and 1000 ends it inside a
    // block. The capacity stays at 1024, so the ramp length is the same for all of them.
    for (int32 block : {3, 64, 256, 1000}) {
        SCOPED_TRACE(block);
        HostedPanner panner(kMono, kStereo, 1024);
        ASSERT_TRUE(panner.ready());
        ASSERT_EQ(panner.panner()->getRampLength(), 440);
        ASSERT_TRUE(panner.loadState(stateBytes(0.5f, 0.5f, 0, 2, 0)));
        panner.start();
        panner.fillInput(0, 1.f);
        // The first block after the start resets the ramps.
        panner.run(block);
        // Pan 1.0 is hard right, so the left gain falls to 0 while the right rises to 1.
        FakeParameterChanges changes;
        changes.change(StandardPannerIds::kPanId, 1.0);
        std::vector<float> left, right;
        int32 done = 0;
        while (done < 1200) {
            // Clears away the previous block, so a sample this block fails to write cannot pass as
            // a fresh one, and the sample just past its end is a guard again.
            std::fill(panner.outputs[0].begin(), panner.outputs[0].begin() + panner.capacity, kGuardValue);
            std::fill(panner.outputs[1].begin(), panner.outputs[1].begin() + panner.capacity, kGuardValue);
            for (int32 ch = 0; ch < 2; ch++) panner.outputs[size_t(ch)][size_t(block)] = kGuardValue;
            // The change goes in with the first block only; later blocks must finish the ramp from
            // what the panner remembers.
            panner.run(block, done == 0 ? &changes : nullptr);
            ASSERT_EQ(panner.outputs[0][size_t(block)], kGuardValue) << "wrote past the block at " << done;
            ASSERT_EQ(panner.outputs[1][size_t(block)], kGuardValue) << "wrote past the block at " << done;
            for (int32 s = 0; s < block; s++) {
                // Joining the blocks into one signal lets the step check below run across block
                // borders, where a restarted ramp would jump.
                left.push_back(panner.outputs[0][size_t(s)]);
                right.push_back(panner.outputs[1][size_t(s)]);
            }
            done += block;
        }
        ASSERT_TRUE(panner.guardsIntact());
        // -6 dB law: from (0.5, 0.5) to (0, 1), one step of 0.5 / 440 per sample.
        EXPECT_FLOAT_EQ(left[0], 0.5f);
        // One step is 0.5 / 440, about 0.00114, and the tolerance is under a hundredth of that, so
        // a ramp of another length or a jump at a border fails.
        for (size_t s = 1; s < 440; s++) {
            ASSERT_NEAR(left[s] - left[s - 1], -0.5f / 440.f, 1e-5f) << s;
            ASSERT_NEAR(right[s] - right[s - 1], 0.5f / 440.f, 1e-5f) << s;
        }
        // Compared exactly: after the ramp the gains must be the targets themselves, not a sum of
        // steps with its rounding left in.
        for (size_t s = 440; s < left.size(); s++) {
            ASSERT_EQ(left[s], 0.f) << s;
            ASSERT_EQ(right[s], 1.f) << s;
        }
        // The panner fills four gains; a mono source uses the first two, left and right.
        float gains[4];
        panner.panner()->getReachedGains(gains);
        EXPECT_EQ(gains[0], 0.f);
        EXPECT_EQ(gains[1], 1.f);
    }
}

// Blocks shorter than four samples leave no ramp: the targets apply at once.
TEST(StandardPanner, appliesTheTargetsAtOnceWithoutARamp) {
    // The capacity of 3 given to the setup is what brings the ramp length to 0, not the length of
    // a single run.
    HostedPanner panner(kMono, kStereo, 3);
    ASSERT_TRUE(panner.ready());
    EXPECT_EQ(panner.panner()->getRampLength(), 0);
    ASSERT_TRUE(panner.loadState(stateBytes(0.5f, 0.5f, 0, 2, 0)));
    panner.start();
    panner.fillInput(0, 1.f);
    panner.run(3);
    FakeParameterChanges changes;
    // Hard left under the -6 dB law is 1 and 0, expected from the very first sample because no
    // ramp lies between.
    changes.change(StandardPannerIds::kPanId, 0.0);
    panner.run(3, &changes);
    EXPECT_EQ(panner.outputs[0][0], 1.f);
    EXPECT_EQ(panner.outputs[1][0], 0.f);
    EXPECT_TRUE(panner.guardsIntact());
}

namespace {

// Both flag fields have one bit per channel of their bus. expected is compared with the output
// flags exactly as the panner sets them.
struct SilenceCase {
    const char* name;
    uint64 in, out;
    uint64 inputSilence;
    uint64 expected;
};

} // namespace

// A silent input zero-fills the outputs and reports them silent; the mono copy passes the input's
// flags on.
TEST(StandardPanner, reportsSilenceFromASilentInput) {
    // 0x7FFFF has the low 19 bits set, more than these outputs have channels. In the averaging
    // cases flags of 5 mark channels 0 and 2, so channel 1 still sounds and nothing is reported;
    // only 7 marks all three.
    const SilenceCase cases[] = {
        {"mono to stereo silent", kMono, kStereo, 1, 0x7FFFF},
        {"mono to stereo sounding", kMono, kStereo, 0, 0},
        {"balance with one silent side", kStereo, kStereo, 2, 0x7FFFF},
        {"stereo to mono silent", kStereo, kMono, 3, 0x7FFFF},
        {"mono copy passes the flags", kMono, kMono, 1, 1},
        {"mono copy sounding", kMono, kMono, 0, 0},
        {"average of three with one sounding", 7, kMono, 5, 0},
        {"average of three all silent", 7, kMono, 7, 0x7FFFF},
    };
    for (const SilenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        HostedPanner panner(c.in, c.out, 32);
        ASSERT_TRUE(panner.ready());
        // No state is loaded, so these cases run on the panner's default one.
        panner.start();
        // The samples are 0.5 even where the flags say silent, so a zero in the output proves that
        // the panner went by the flags and cleared the buffer.
        for (int32 ch = 0; ch < Plux::countSpeakers(c.in); ch++) panner.fillInput(ch, 0.5f);
        EXPECT_EQ(panner.runMain(32, c.inputSilence), c.expected);
        // The mono copy that passes a flag of 1 on does not enter here; its samples are left
        // unchecked.
        if (c.expected == 0x7FFFF) {
            for (const auto& channel : panner.outputs) EXPECT_EQ(channel[7], 0.f);
        }
    }
}

// Three channels in, five out: the three are copied and the last two are zero-filled. Three in,
// one out: the average.
TEST(StandardPanner, copiesThreeChannelsIntoFiveAndAveragesThreeIntoOne) {
    // Mask 7 has three bits and 0x1F five, so the fixture gets three input and five output
    // channels.
    HostedPanner copy(7, 0x1F, 32);
    ASSERT_TRUE(copy.ready());
    EXPECT_EQ(copy.panner()->getKind(), Plux::kKindChannelCopy);
    copy.start();
    // Each channel has its own value, 1, 2 and 3, so a copy into the wrong channel would be
    // noticed.
    for (int32 ch = 0; ch < 3; ch++) copy.fillInput(ch, float(ch + 1));
    EXPECT_EQ(copy.run(32), 0u);
    for (int32 ch = 0; ch < 5; ch++)
        EXPECT_EQ(copy.outputs[size_t(ch)][31], ch < 3 ? float(ch + 1) : 0.f) << ch;
    EXPECT_TRUE(copy.guardsIntact());

    HostedPanner average(7, kMono, 32);
    ASSERT_TRUE(average.ready());
    EXPECT_EQ(average.panner()->getKind(), Plux::kKindAverageToMono);
    average.start();
    for (int32 ch = 0; ch < 3; ch++) average.fillInput(ch, float(ch + 1));
    average.run(32);
    // (1 + 2 + 3) / 3 = 2.
    EXPECT_FLOAT_EQ(average.outputs[0][5], 2.f);
}

namespace {

// rewritten is the first output mask after the call, equal to out where the panner leaves it
// alone. kind is the one the panner ends with, which follows the rewritten mask and not the
// proposed one.
struct NegotiationCase {
    const char* name;
    int32 numIns, numOuts;
    uint64 in, out;
    tresult expected;
    uint64 rewritten;
    int32 kind;
};

} // namespace

// The bus proposals the panner rewrites for a mono input, the ones it refuses, and the kind each
// leaves.
TEST(StandardPanner, rewritesTheOutputProposedForAMonoInput) {
    // For a mono input the centre bit, 4, decides what becomes of a wide proposal. 0x37 contains
    // it and is cut down to 4, giving a mono copy; 0x33 lacks it but has bits 0 and 1, so it
    // becomes 3, stereo. Both answer kResultFalse although a usable arrangement is left behind.
    // Masks 1, 3, 4 and 12 are taken as they are.
    const NegotiationCase cases[] = {
        {"mono to centre", 1, 1, kMono, 4, kResultOk, 4, Plux::kKindMonoCopy},
        {"mono to centre and LFE", 1, 1, kMono, 12, kResultOk, 12, Plux::kKindMonoToStereo},
        {"mono to 5.0 becomes centre", 1, 1, kMono, 0x37, kResultFalse, 4, Plux::kKindMonoCopy},
        {"mono to left, right and surround becomes stereo", 1, 1, kMono, 0x33, kResultFalse, 3,
         Plux::kKindMonoToStereo},
        {"mono to left only", 1, 1, kMono, 1, kResultOk, 1, Plux::kKindMonoCopy},
        {"mono to stereo", 1, 1, kMono, 3, kResultOk, 3, Plux::kKindMonoToStereo},
        {"stereo to surround is kept", 1, 1, kStereo, 0x37, kResultOk, 0x37, Plux::kKindChannelCopy},
        {"two outputs refused", 1, 2, kMono, 3, kResultFalse, 3, Plux::kKindBalance},
        {"no output bus", 1, 0, kMono, 3, kResultOk, 3, Plux::kKindNothing},
    };
    for (const NegotiationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as stereo to stereo, kind balance, so the refused proposal with two outputs can
        // be seen to leave the earlier kind in place.
        HostedPanner panner(kStereo, kStereo, 32);
        ASSERT_TRUE(panner.ready());
        Plux::SpeakerArrangement ins[1] = {c.in};
        // Two entries, so that the case with two output buses stays within the array.
        Plux::SpeakerArrangement outs[2] = {c.out, c.out};
        // Asks the processor directly, since the panner writes its counter-proposal into the
        // caller's array.
        EXPECT_EQ(panner.holder->getProcessor()->setBusArrangements(ins, c.numIns, outs, c.numOuts),
                  c.expected);
        EXPECT_EQ(outs[0], c.rewritten);
        EXPECT_EQ(panner.panner()->getKind(), c.kind);
    }
}

// The pan texts and their parsing, through the controller.
TEST(StandardPannerController, showsAndParsesPanPositions) {
    // The controller works by itself here, with no registry and a null host context.
    auto* controller = new Plux::StandardPannerController;
    ASSERT_EQ(controller->initialize(nullptr), kResultOk);
    EXPECT_EQ(controller->getParameterCount(), 5);
    struct Shown {
        double value;
        std::u16string text;
    };
    // The number shown is the distance from the centre in percent, (value - 0.5) * 200: 0.755
    // gives R51 and 0.25 gives L50. 0.4975 is half a percent to the left and rounds outward to L1,
    // not to C.
    const Shown shown[] = {{0.5, u"C"},     {0.0, u"L"},    {1.0, u"R"},
                           {0.755, u"R51"}, {0.25, u"L50"}, {0.4975, u"L1"}};
    for (const Shown& s : shown) {
        Plux::String128 text{};
        ASSERT_EQ(controller->getParamStringByValue(StandardPannerIds::kPanId, s.value, text), kResultOk);
        EXPECT_EQ(std::u16string(text), s.text) << s.value;
    }
    struct Parsed {
        std::u16string text;
        double value;
    };
    // Parsing goes the other way, 0.5 plus or minus number / 200: L30 is 0.5 - 0.15 = 0.35. Case
    // does not matter, a minus means left and a bare number right. A comma works as the decimal
    // sign, so 12,5 adds 0.0625, and L250 is held at the left end.
    const Parsed parsed[] = {{u"l30", 0.35}, {u"L30", 0.35},    {u"-30", 0.35}, {u"R51", 0.755},
                             {u"51", 0.755}, {u"c", 0.5},       {u"L", 0.0},    {u"R", 1.0},
                             {u"L250", 0.0}, {u"r12,5", 0.5625}};
    for (const Parsed& p : parsed) {
        // Outside the normalized range, so a call that reports success without storing a value is
        // caught.
        Plux::ParamValue value = -1.;
        ASSERT_EQ(controller->getParamValueByString(StandardPannerIds::kPan2Id, p.text.c_str(), &value),
                  kResultOk);
        EXPECT_NEAR(value, p.value, 1e-9) << std::string(p.text.begin(), p.text.end());
    }
    Plux::String128 text{};
    // Normalized values are spread over the list's last index: 0.25 * 4 = 1 is the -3 dB law and
    // 1.0 * 4 = 4 equal power. The three stereo modes divide by 2 in the same way.
    controller->getParamStringByValue(StandardPannerIds::kPanLawId, 0.25, text);
    EXPECT_EQ(std::u16string(text), u"-3dB");
    controller->getParamStringByValue(StandardPannerIds::kPanLawId, 1.0, text);
    EXPECT_EQ(std::u16string(text), u"Equal Power");
    controller->getParamStringByValue(StandardPannerIds::kStereoModeId, 1.0, text);
    EXPECT_EQ(std::u16string(text), u"Stereo Balance Panner");
    // Nothing has set this parameter; turning a value into text does not store it. The 1.0 is
    // therefore the default, mode 2, the balance.
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(StandardPannerIds::kStereoModeId), 1.0);
    // The same scaling from the plain side: law 2 / 4 and mode 1 / 2 both come to 0.5.
    EXPECT_DOUBLE_EQ(controller->plainParamToNormalized(StandardPannerIds::kPanLawId, 2.), 0.5);
    EXPECT_DOUBLE_EQ(controller->plainParamToNormalized(StandardPannerIds::kStereoModeId, 1.), 0.5);
    Plux::ParameterInfo info{};
    // The 3 is a position in the parameter list, not an id; the id is checked on the next line.
    ASSERT_EQ(controller->getParameterInfo(3, &info), kResultOk);
    EXPECT_EQ(info.id, StandardPannerIds::kBypassId);
    // Equality, not a bit test: the bypass must carry no other flag.
    EXPECT_EQ(info.flags, Plux::ParameterInfo::kIsBypass);
    EXPECT_EQ(info.unitId, 0);
    controller->terminate();
    controller->release();
}

namespace {

// expected holds the state after correction, which processor and controller must both arrive at
// from the same bytes.
struct StateCase {
    const char* name;
    std::vector<uint8> bytes;
    float onlyBalance;
    Plux::PannerState expected;
};

// Takes the bytes by value, so only the copy is shortened.
std::vector<uint8> cut(std::vector<uint8> bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

} // namespace

// The state read by the processor and the controller: the correction to balance, short streams
// reading 0 for what is missing, and values outside their range bounded.
TEST(StandardPanner, correctsAndBoundsTheStoredState) {
    // A mode that is not offered becomes balance and only the first pan returns to the centre;
    // pan2 keeps its 0.8. Cutting at 8 bytes leaves the two 4-byte pans, and law, mode and bypass
    // read as 0. Cutting at 2 loses even the first pan, which then reads as 0 and not as half a
    // number. A pan of 7 is held at 1, while law 99 and mode -4 fall back to 1 and 2.
    const StateCase cases[] = {
        {"dual becomes balance at the centre", stateBytes(0.2f, 0.8f, 3, 0, 0), 0, {0.5f, 0.8f, 3, 2, 0}},
        {"dual is kept when offered", stateBytes(0.2f, 0.8f, 3, 0, 0), 1, {0.2f, 0.8f, 3, 0, 0}},
        {"balance kept", stateBytes(0.25f, 0.5f, 4, 2, 1), 0, {0.25f, 0.5f, 4, 2, 1}},
        {"cut after the pans", cut(stateBytes(0.25f, 0.75f, 4, 2, 1), 8), 1, {0.25f, 0.75f, 0, 0, 0}},
        {"cut inside the first pan", cut(stateBytes(0.25f, 0.75f, 4, 2, 1), 2), 1, {0.f, 0.f, 0, 0, 0}},
        {"a pan that is no number is the centre",
         stateBytes(std::nanf(""), 7.f, 1, 2, 0),
         0,
         {0.5f, 1.f, 1, 2, 0}},
        {"an unknown law and mode", stateBytes(0.25f, 0.5f, 99, -4, 0), 0, {0.25f, 0.5f, 1, 2, 0}},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // In force for both the processor and the controller below, as the correction of the mode
        // depends on it.
        ScopedEditionValue edition(EditionKey::kOnlyStereoBalance, c.onlyBalance);
        HostedPanner panner(kStereo, kStereo, 32);
        ASSERT_TRUE(panner.ready());
        ASSERT_TRUE(panner.loadState(c.bytes));
        // A reference into the live panner, valid only while the fixture exists.
        const Plux::PannerState& state = panner.panner()->getPannerState();
        EXPECT_EQ(state.pan, c.expected.pan);
        EXPECT_EQ(state.pan2, c.expected.pan2);
        EXPECT_EQ(state.panLaw, c.expected.panLaw);
        EXPECT_EQ(state.stereoMode, c.expected.stereoMode);
        EXPECT_EQ(state.bypass, c.expected.bypass);
        EXPECT_EQ(panner.panner()->getKind(), c.expected.stereoMode);

        auto* written = new FakeStream;
        ASSERT_TRUE(panner.holder->getState(written));
        // Even after a shortened stream was read, the full size is written back.
        EXPECT_EQ(written->bytes.size(), size_t(StandardPannerIds::kStateSize));
        written->release();

        // The controller reads the same bytes through a stream of its own. If it corrected them
        // differently, the host would show values that the processor does not use.
        auto* controller = new Plux::StandardPannerController;
        ASSERT_EQ(controller->initialize(nullptr), kResultOk);
        auto* stream = new FakeStream(c.bytes);
        EXPECT_EQ(controller->setComponentState(stream), kResultOk);
        stream->release();
        // The parameter is a double and the stored pan a float, so it is narrowed before
        // comparing.
        EXPECT_FLOAT_EQ(float(controller->getParamNormalized(StandardPannerIds::kPanId)), c.expected.pan);
        // Normalized values: the mode divided by its highest index 2, the law by 4.
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(StandardPannerIds::kStereoModeId),
                         c.expected.stereoMode / 2.);
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(StandardPannerIds::kPanLawId),
                         c.expected.panLaw / 4.);
        EXPECT_EQ(controller->setComponentState(nullptr), kInvalidArgument);
        controller->terminate();
        controller->release();
    }
}

// A pan change in the middle of a block takes effect from its start, and the block allocates
// nothing; a missing first output channel fails the block and leaves the outputs alone.
TEST(StandardPanner, processesWithoutAllocatingAndRefusesAMissingOutput) {
    HostedPanner panner(kMono, kStereo, 256);
    ASSERT_TRUE(panner.ready());
    panner.start();
    panner.fillInput(0, 1.f);
    // Lets the reset after the start happen outside the measured block.
    panner.run(256);
    // Built before the counter exists, so its own allocations are not charged to the block.
    FakeParameterChanges changes;
    changes.change(StandardPannerIds::kPanId, 0.0);
    {
        AllocationCount count;
        panner.run(256, &changes);
        EXPECT_EQ(count.made(), 0);
    }
    // Going hard left lowers the right gain, so the second sample must already be below the first.
    EXPECT_LT(panner.outputs[1][1], panner.outputs[1][0]) << "the ramp starts at the block's start";

    // From here the processor is called directly with hand-made buffers, so that one channel
    // pointer can be null.
    Plux::StandardPanner* processor = panner.panner();
    float left[8] = {}, right[8] = {}, source[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    float* outs[2] = {nullptr, right};
    float* ins[1] = {source};
    Plux::AudioBusBuffers inBus{1, 0, {ins}};
    Plux::AudioBusBuffers outBus{2, 0, {outs}};
    Plux::ProcessData data{};
    data.numSamples = 8;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    // A marker: if it is still there after the refusal, the panner gave up before writing to the
    // channel that does exist.
    right[0] = 9.f;
    EXPECT_EQ(processor->process(&data), kResultFalse);
    EXPECT_EQ(right[0], 9.f);
    // The same block with the missing channel supplied goes through, so the null pointer alone
    // caused the refusal.
    outs[0] = left;
    EXPECT_EQ(processor->process(&data), kResultOk);
    EXPECT_EQ(processor->process(nullptr), kInvalidArgument);
}
