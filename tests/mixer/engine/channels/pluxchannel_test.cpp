// The channel base: what build makes for each kind of setup, the values a new channel starts
// with, the installed setups, the interfaces it answers, the slot messages it hands to its
// process channel, and the engine side of destruction and cloning: one resume per suspension,
// and a clone that holds no engine object.
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/channels/pluxprocesscontrolchannel.h"
#include "sequencer/audio/graph/operators/pluxopchannelsplitters.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/processors/pluxctrlcompressor.h"
#include "sequencer/mixer/processors/pluxctrleq.h"
#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
#include "sequencer/mixer/processors/pluxctrlpanner.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/iroutingtarget.h"
#include "sequencer/model/project/mdevicetrackevent.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "tests/mixer/engine/barechannel.h"
#include "tests/mixer/engine/channelroottesting.h"
#include "tests/mixer/slots/slottesting.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// A channel of a given kind that builds from the setup it is given, as every channel kind's
// constructor does.
class KindChannel : public BareChannel {
public:
    // The base gets the setup by address. The tests read the process channel and the folders
    // straight after new, so the whole build has to be finished when this constructor returns.
    KindChannel(int32 kind, const ChannelSetup& setup, const char8* name = "Channel")
        : BareChannel(kind, name, 1, &setup) {}
    // A channel is duplicated through clone(), as the clone tests do, and not by the copy
    // constructor.
    KindChannel(const KindChannel&) = delete;
};

// Gives an empty string for a null node or a null name, because building a std::string from a null
// pointer is undefined. A nameless slot then fails its comparison with a readable message.
std::string channelNameOf(FNode* node) {
    return node && node->getName() ? std::string(node->getName()) : std::string();
}

using ChannelTest = ChannelRootTest;

//------------------------------------------------------------------------------------------------
// Build

struct BuildCase {
    const char* what;
    ChannelSetup setup;
    // The expected counts are written out by hand, not read back from the setup, so a row can
    // disagree with its setup. All five are int32 and filled by position: a swapped pair in a row
    // still compiles.
    int32 inserts, preFader, sends, outputs, foldbacks;
    bool filter, eq, compressor;
};

// Sets the five counts and leaves every other member at its ChannelSetup default. The arguments go
// by position: withCounts(0, 0, 0, 2, 3) asks for two outputs and three foldbacks, with no inserts
// and no sends.
ChannelSetup withCounts(int32 inserts, int32 pre, int32 sends, int32 outputs, int32 foldbacks) {
    ChannelSetup setup;
    setup.insertCount = inserts;
    setup.preInsertCount = pre;
    setup.sendCount = sends;
    setup.outputCount = outputs;
    setup.foldbackCount = foldbacks;
    return setup;
}

TEST_F(ChannelTest, buildMakesWhatTheSetupNames) {
    ChannelSetup edition = PLUXChannel::editionAudioSetup();
    const BuildCase cases[] = {
        {"all zero", ChannelSetup{}, 0, 0, 0, 0, 0, false, false, false},
        {"the edition's audio channel", edition, 8, 6, 8, 0, 0, true, true, true},
        {"outputs and foldbacks", withCounts(0, 0, 0, 2, 3), 0, 0, 0, 2, 3, false, false, false},
        {"one send", withCounts(0, 0, 1, 0, 0), 0, 0, 1, 0, 0, false, false, false},
    };
    // Every case builds its own channel under the fixture's root and releases it at the end of the
    // pass, so nothing built for one row is counted in the next.
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* channel = new KindChannel(PLUXChannel::kKindAudio, c.setup);
        ASSERT_NE(channel->getProcessChannel(), nullptr);
        // The test never adds the process channel to the graph itself, so finding root as its
        // parent shows that construction did it.
        EXPECT_EQ(channel->getProcessChannel()->getParent(), root) << "registered with the root";
        EXPECT_EQ(channel->getProcessChannel()->getOwner(), channel->getProcessChannelOwner());
        ASSERT_NE(channel->getPanner(), nullptr) << "every kind gets its panner";
        EXPECT_EQ(channel->getPannerDevice()->getParent(), channel);

        // Treats a missing folder as zero slots, so one table can describe channels with and
        // without a rack.
        auto countOf = [](ASlotFolder* folder) { return folder ? folder->countSlots() : 0; };
        EXPECT_EQ(countOf(channel->getInsertFolder()), c.inserts);
        EXPECT_EQ(countOf(channel->getSendFolder()), c.sends);
        EXPECT_EQ(countOf(channel->getOutputFolder()), c.outputs);
        EXPECT_EQ(countOf(channel->getFoldbackFolder()), c.foldbacks);
        // countOf gives 0 both for a missing folder and for an empty one, so the absence of the
        // insert folder needs this check of its own.
        EXPECT_EQ(channel->getInsertFolder() != nullptr, c.inserts > 0) << "no empty racks";
        if (ASlotFolder* inserts = channel->getInsertFolder()) {
            // The pre-fader count is held in two places, the folder and the process channel, and
            // both must agree with the setup. If they differed, a slot could be shown on one side
            // of the fader and processed on the other.
            EXPECT_EQ(inserts->getPreFaderCount(), c.preFader);
            EXPECT_EQ(channel->getProcessChannel()->getPreFaderInsertCount(), c.preFader);
            for (int32 i = 0; i < c.inserts; ++i) {
                ASlot* slot = inserts->getSlot(i);
                ASSERT_NE(slot, nullptr);
                EXPECT_TRUE(slot->isTypeOf("APluginSlot"));
                // Names count from 1 and indices from 0: the slot at index 0 is called "1", and
                // the last of eight, at index 7, is called "8".
                EXPECT_EQ(channelNameOf(slot), std::to_string(i + 1));
                EXPECT_EQ(slot->getIndex(), i);
                // The pre-fader slots are the first ones in the rack. With 8 inserts and 6 of them
                // pre-fader, index 5 is the last before the fader and index 6 the first after it.
                EXPECT_EQ(inserts->isPreFader(slot), i < c.preFader);
            }
        }
        // The value for editing inserts exists on every channel built here, but it is enabled only
        // when there is at least one insert to edit.
        EXPECT_EQ(channel->getEditInsertValue()->plugIsEnabled(), c.inserts > 0);
        EXPECT_EQ(channel->getInputFilter() != nullptr, c.filter);
        EXPECT_EQ(channel->getEq() != nullptr, c.eq);
        EXPECT_EQ(channel->getCompressor() != nullptr, c.compressor);
        EXPECT_EQ(channel->getProcessChannel()->hasListenTaps(), c.setup.hasListenTaps);
        EXPECT_EQ(channel->getProcessChannel()->getStripPosition(), c.setup.eqPosition);
        // The upper limit of both count values is the fixed kMaxStreams and does not depend on the
        // setup.
        EXPECT_EQ(channel->getStreamCountValue()->getMax(), PLUXChannel::kMaxStreams);
        EXPECT_EQ(channel->getMeterCountTargetValue()->getMax(), PLUXChannel::kMaxStreams);
        channel->release();
    }
}

TEST_F(ChannelTest, theProcessorsStartAsTheMixerWantsThem) {
    auto* channel = new KindChannel(PLUXChannel::kKindAudio, PLUXChannel::editionAudioSetup());
    ASSERT_NE(channel->getCompressor(), nullptr);
    // The compressor is built and present but starts bypassed, while the EQ and the panner below
    // start with their "on" value at 1.
    EXPECT_EQ(channel->getCompressor()->findValue(PDeviceParameterName::kBypass)->getValue(), 1)
        << "compressor bypassed";
    EXPECT_EQ(channel->getEq()->findValue("on")->getValue(), 1);
    // The EQ's component runs in the channel's chain, with the chain's speakers.
    PluxOperator* equalizer = channel->getEqProcessor()->getEngineOperator();
    ASSERT_NE(equalizer, nullptr);
    // The arrangement comes back as a pointer, so it is checked for null before the speakers are
    // counted. A count of 0 would mean the operator had not taken over the speakers of the chain.
    const ASpeakerArrangement* speakers = equalizer->getInputArrangement(0);
    ASSERT_NE(speakers, nullptr);
    EXPECT_GT(speakers->getSpeakerCount(), 0);
    EXPECT_EQ(channel->getPannerDevice()->findValue("on")->getValue(), 1);
    // The order of compressor and EQ is visible in the process channel and in the channel's own
    // value. A new channel must have both saying that the EQ comes first.
    EXPECT_FALSE(channel->getProcessChannel()->isCompressorFirst());
    EXPECT_EQ(channel->getCompressorPreEqValue()->getValue(), 0);
    channel->release();
}

TEST_F(ChannelTest, outputSlotsStartAtUnityAndFoldbacksAtTheSendLevelAsStudioSends) {
    // The single send is there only to supply the default send level that the foldbacks are
    // compared with below.
    auto* channel = new KindChannel(PLUXChannel::kKindInput, withCounts(0, 0, 1, 2, 2));
    // The level is read from a real send slot, not written as a number, so the test holds if the
    // default send level changes.
    const float sendLevel = static_cast<ASendSlot*>(channel->getSendFolder()->getSlot(0))->getDefaultLevel();
    for (int32 i = 0; i < 2; ++i) {
        auto* output = static_cast<ASendSlot*>(channel->getOutputFolder()->getSlot(i));
        EXPECT_EQ(channelNameOf(output), std::to_string(i + 1));
        EXPECT_EQ(output->getMode(), ASendSlot::kOutputMode);
        EXPECT_FALSE(output->isOn());
        // Unity on the fader curve, whose unity position reads within 0.001 of 1.
        EXPECT_NEAR(output->getLevel(), 1.f, 1e-3);

        auto* foldback = static_cast<ASendSlot*>(channel->getFoldbackFolder()->getSlot(i));
        EXPECT_EQ(channelNameOf(foldback), "Studio " + std::to_string(i + 1));
        // A foldback slot works in output mode like the output slots, yet it takes its starting
        // level from the sends.
        EXPECT_EQ(foldback->getMode(), ASendSlot::kOutputMode);
        EXPECT_FALSE(foldback->isOn());
        EXPECT_FLOAT_EQ(foldback->getLevel(), sendLevel);
    }
    // The title is copied first because toMultiByte() converts the string in place, and the
    // folder's own title should stay as it is.
    String title(channel->getFoldbackFolder()->getTitle());
    title.toMultiByte();
    EXPECT_EQ(std::string(title.text8()), "Studio Sends");
    channel->release();
}

TEST_F(ChannelTest, aControlChannelGetsTheMonitoringChain) {
    ChannelSetup setup;
    setup.isControlChannel = true;
    setup.outputCount = 1;
    auto* channel = new KindChannel(PLUXChannel::kKindControlRoom, setup);
    ASSERT_NE(channel->getProcessChannel(), nullptr);
    // getProcessChannel() returns the base type, so the class name is what tells that the control
    // variant was made.
    EXPECT_TRUE(channel->getProcessChannel()->isTypeOf("PluxProcessControlChannel"));
    channel->release();
}

TEST_F(ChannelTest, aNewPannerTakesTheRunningMixersPanLaw) {
    // A channel is built before the mixer adopts it, so it is in no mixer's tree yet.
    const int32 savedLaw = PLUXFaderCurve::getPanLaw();
    // Creating the mixer is enough to make it the running instance, which the next line confirms.
    // It has to exist before the channels, because their panners take their law during
    // construction.
    auto* mixer = new PLUXMixerDevice;
    ASSERT_EQ(PLUXMixerDevice::instance(), mixer);
    // Two laws are tried so that a panner with a fixed law cannot pass: it could match 2 or 3, but
    // not both.
    for (int32 law : {2, 3}) {
        SCOPED_TRACE(law);
        PLUXFaderCurve::setPanLaw(law);
        auto* channel = new KindChannel(PLUXChannel::kKindInput, ChannelSetup{});
        ASSERT_NE(channel->getPanner(), nullptr);
        EXPECT_EQ(channel->getPanner()->getPanLaw(), mixer->getPanLaw());
        channel->release();
    }
    mixer->release();
    // The pan law is static state shared by everything in the process, so the saved one is put
    // back for the tests that follow.
    PLUXFaderCurve::setPanLaw(savedLaw);
}

//------------------------------------------------------------------------------------------------
// Values after construction

TEST_F(ChannelTest, aNewChannelsValuesAndTheirControllers) {
    // The plain class is constructed without a setup, so no build takes place and only the values
    // exist.
    auto* channel = new PLUXChannel("Channel", nullptr, nullptr, 1);
    EXPECT_EQ(channel->getKind(), PLUXChannel::kKindBase);
    EXPECT_EQ(channel->getProcessChannel(), nullptr) << "values only until build";
    EXPECT_EQ(channel->getMonitorModeValue()->getMax(), 2);
    EXPECT_EQ(channel->getDirectRoutingGateValue()->getValue(), 1);
    const int32 law = channel->getClickVolumeValue()->getLaw();
    // The tolerance of 1.0 is one step on a fader scale that reaches 32767, so it allows for
    // rounding to a whole position. The gain on the next line is checked much more closely.
    EXPECT_NEAR(channel->getClickVolumeValue()->getValueFloat(), PLUXFaderCurve::unityPosition(law), 1.0);
    EXPECT_NEAR(channel->getClickVolumeValue()->getGain(), 1.f, 1e-3);
    float clickDefault = 0.f;
    // The default is written to the argument, and the return value says whether there is one, so
    // the result is asserted before the number is used.
    ASSERT_TRUE(channel->getClickVolumeValue()->getDefaultFloat(clickDefault));
    EXPECT_FLOAT_EQ(clickDefault, channel->getClickVolumeValue()->getValueFloat()) << "unity is the default";
    EXPECT_FLOAT_EQ(channel->getClickPanValue()->getValueFloat(), PLUXPanValue::kCentre);
    EXPECT_FALSE(channel->getClickValue()->plugIsEnabled());
    // The square root of 2 is about 1.414, or roughly 3 dB above full scale, so these two meters
    // can show levels somewhat over 1.
    EXPECT_FLOAT_EQ(channel->getAllMeterLevelValue()->plugGetMaxFloat(), std::sqrt(2.f));
    EXPECT_FLOAT_EQ(channel->getAllMeterMaxLevelValue()->plugGetMaxFloat(), std::sqrt(2.f));
    EXPECT_FLOAT_EQ(channel->getPeakLevelValue()->plugGetMaxFloat(), PLUXChannel::kPeakMaximum);
    EXPECT_FLOAT_EQ(channel->getMeterFallRate(), 2.f);

    // The tag is what the controller receives to tell its values apart. The channel meter and the
    // aux meter share 4019, so the tag alone does not say which of those two has changed.
    const struct {
        UValue* value;
        int32 id;
    } controlled[] = {
        {channel->getVolumeValue(), 1025},      {channel->getChannelMeterValue(), 4019},
        {channel->getAuxMeterValue(), 4019},    {channel->getPeakLevelValue(), 4012},
        {channel->getClipFlagValue(), 4011},    {channel->getClickValue(), 4116},
        {channel->getClickVolumeValue(), 4117}, {channel->getClickPanValue(), 4118},
    };
    for (const auto& c : controlled) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.value->getController(), channel);
        EXPECT_EQ(c.value->getTag(), c.id);
    }
    // Each proxy must point at its own value in the same channel. The pairs are listed one by one
    // because two crossed targets would still all be non-null.
    const struct {
        UValueProxy* proxy;
        UValue* target;
    } proxies[] = {
        {channel->getMeterProxy(), channel->getChannelMeterValue()},
        {channel->getAllMeterProxy(), channel->getAllMeterLevelValue()},
        {channel->getAllMeterMaxProxy(), channel->getAllMeterMaxLevelValue()},
        {channel->getPeakProxy(), channel->getPeakLevelValue()},
        {channel->getClipProxy(), channel->getClipFlagValue()},
        {channel->getVuCountProxy(), channel->getMeterCountTargetValue()},
    };
    for (const auto& p : proxies) EXPECT_EQ(p.proxy->getTarget(), p.target);
    channel->release();

    // The creator's channel: no meter controllers, no proxy targets.
    auto* bare = static_cast<PLUXChannel*>(static_cast<FObject*>(PLUXChannel::newInstance()));
    EXPECT_EQ(bare->getPeakLevelValue()->getController(), nullptr);
    EXPECT_EQ(bare->getMeterProxy()->getTarget(), nullptr);
    // The volume has the channel as its controller even here, where the meters have none. Cloning
    // has to keep this difference.
    EXPECT_EQ(bare->getVolumeValue()->getController(), bare);
    EXPECT_EQ(bare->getDirectRoutingGateValue()->getValue(), 1);
    bare->release();
}

TEST_F(ChannelTest, theFaderNormalisesThroughItsCurveAndOtherIdsPassUnchanged) {
    auto* channel = new PLUXChannel("Channel", nullptr, nullptr, 1);
    const int32 law = channel->getVolumeValue()->getLaw();
    // For id 1025 the plain value is a gain. A gain of 1 is turned into the curve's unity position
    // and then divided by 32767, so the result is a place on the fader's travel and not the gain
    // itself.
    EXPECT_DOUBLE_EQ(channel->toNormalizedValue(1025, 1.0), PLUXFaderCurve::unityPosition(law) / 32767.0);
    // The click volume has a fader law too, but its id 4117 gets no curve treatment: 1.0 goes in
    // and 1.0 comes out.
    EXPECT_DOUBLE_EQ(channel->toNormalizedValue(4117, 1.0), 1.0);
    channel->release();
}

//------------------------------------------------------------------------------------------------
// Installed setups

TEST_F(ChannelTest, installedSetupsReplaceTheEditionTable) {
    // The first half needs a state in which nothing is installed. Only then does channelSetupFor()
    // fall back to the edition's values, so these checks must stay ahead of
    // installChannelSetups().
    EXPECT_EQ(PLUXChannel::getInstalledChannelSetup(PLUXChannel::kKindAudio), nullptr);
    ChannelSetup fromEdition = PLUXChannel::channelSetupFor(PLUXChannel::kKindAudio);
    EXPECT_EQ(fromEdition.insertCount, 8);
    EXPECT_EQ(fromEdition.sendCount, 8);
    EXPECT_EQ(fromEdition.preInsertCount, 6);
    EXPECT_EQ(fromEdition.eqPosition, 6);
    EXPECT_TRUE(fromEdition.hasEq && fromEdition.hasListenTaps && fromEdition.hasCompressor &&
                fromEdition.hasInputFilter);
    EXPECT_FALSE(fromEdition.hasExtraOutputTap || fromEdition.isControlChannel);

    // From here on the same call for the same kind gives the installed setup: the audio channel
    // drops from eight inserts and eight sends to no inserts and one send.
    PLUXChannel::installChannelSetups();
    ChannelSetup audio = PLUXChannel::channelSetupFor(PLUXChannel::kKindAudio);
    EXPECT_EQ(audio.sendCount, 1);
    EXPECT_EQ(audio.insertCount, 0);
    EXPECT_FALSE(audio.hasEq || audio.hasCompressor || audio.hasInputFilter || audio.hasListenTaps);
    for (int32 kind : {PLUXChannel::kKindInput, PLUXChannel::kKindOutput}) {
        // Input and output have an installed setup that asks for nothing. That differs from having
        // none: the pointer is not null, but all its counts add up to 0.
        const ChannelSetup* setup = PLUXChannel::getInstalledChannelSetup(kind);
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->insertCount + setup->sendCount + setup->outputCount + setup->foldbackCount, 0);
        EXPECT_FALSE(setup->hasEq || setup->hasCompressor || setup->hasInputFilter);
    }
    // Kinds below and above the table give null, so a caller can pass any kind and has to check
    // the result.
    EXPECT_EQ(PLUXChannel::getInstalledChannelSetup(-1), nullptr);
    EXPECT_EQ(PLUXChannel::getInstalledChannelSetup(1000), nullptr);
}

//------------------------------------------------------------------------------------------------
// Interfaces and engine operators

TEST_F(ChannelTest, answersTheRoutingTargetAndInputSourceWithAReference) {
    auto* channel = new PLUXChannel("Channel", nullptr, nullptr, 1);
    // The count is taken as a starting point, so the test does not depend on how many references a
    // new channel holds.
    const int32 before = channel->getRefCount();
    for (const TUID* iid : {&IRoutingTarget::iid, &IChannelInputSource::iid}) {
        void* obj = nullptr;
        ASSERT_EQ(channel->queryInterface(*iid, &obj), kResultOk);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(channel->getRefCount(), before + 1);
        // The reference is given back through the interface pointer itself. The second pass
        // compares with the same starting count, so a reference kept here would make it fail.
        static_cast<FUnknown*>(obj)->release();
    }
    void* routing = nullptr;
    channel->queryInterface(IRoutingTarget::iid, &routing);
    // The void pointer is cast to exactly the interface that was asked for. With several
    // interfaces in one object, a cast to another type could give a wrong address.
    auto* target = static_cast<IRoutingTarget*>(routing);
    EXPECT_EQ(target->connect(static_cast<IRoutingTarget*>(routing)), int32(kInvalidArgument))
        << "a channel dropped onto itself";
    target->release();
    // An identifier that none of the channel's interfaces uses, to reach the refusing branch of
    // queryInterface().
    const TUID unknown = makeTUID(1, 2, 3, 4);
    void* none = nullptr;
    EXPECT_EQ(channel->queryInterface(unknown, &none), kNoInterface);
    channel->release();
}

TEST_F(ChannelTest, busOperatorsByKindAndTheirSuspensions) {
    auto* channel = new KindChannel(PLUXChannel::kKindInput, ChannelSetup{});
    // Building the channel may leave resumes pending. They are settled first so that the count
    // taken below is a steady one.
    root->applyPendingResumes();
    auto* in = new PluxOpBus(String("in"));
    auto* out = new PluxOpBus(String("out"));
    const int32 suspended = root->getSuspendCount();
    channel->setInputBusOperator(in);
    channel->setOutputBusOperator(out);
    // With a starting count of S, the two setters raise it to S + 2 and leave two resumes pending,
    // which gives S again. A setter that forgot to schedule its resume would give S + 1.
    EXPECT_EQ(root->getSuspendCount() - root->getPendingResumes(), suspended)
        << "each change suspends once and schedules its one resume";
    root->applyPendingResumes();
    EXPECT_EQ(root->getSuspendCount(), suspended);
    // The channel hands each operator on to its process channel, and both must then name the same
    // bus.
    EXPECT_EQ(channel->getProcessChannel()->getInputBusOperator(), in);
    EXPECT_EQ(channel->getProcessChannel()->getOutputBusOperator(), out);
    EXPECT_EQ(channel->getBusOperator(PLUXChannel::kInputBusKind), in);
    EXPECT_EQ(channel->getBusOperator(PLUXChannel::kOutputBusKind), out);
    // Only the two bus kinds have an operator. Their neighbours, and a negative kind, must give
    // null and not fall through to one of the buses.
    for (int32 kind : {0, 1, 6, 9, -1}) EXPECT_EQ(channel->getBusOperator(kind), nullptr) << kind;
    EXPECT_EQ(channel->getProcessUnit(), nullptr);
    EXPECT_FALSE(channel->setMonitoring(true));
    EXPECT_EQ(channel->createSourceOperator(), nullptr);
    channel->release();
    // The test still holds its own reference to each bus, so both are released here after the
    // channel has let go of them.
    in->release();
    out->release();
}

TEST_F(ChannelTest, sendSlotMessagesReachTheProcessChannel) {
    auto* fx = new PluxOpBus(String("FX"));
    auto* channel = new KindChannel(PLUXChannel::kKindAudio, withCounts(0, 0, 2, 0, 0));
    // The second send is used, not the first, so that a message carrying the wrong index is
    // noticed: slot 1 must change while slot 0 stays unconnected.
    auto* send = static_cast<ASendSlot*>(channel->getSendFolder()->getSlot(1));
    // The process channel finds a destination by slot list and index together, so the list has to
    // be the very one that belongs to the send folder.
    ISlotList* sends = channel->getSendFolder()->getSlotList();
    PluxProcessChannel* process = channel->getProcessChannel();
    EXPECT_EQ(send->getProcessChannel(), process);
    ASSERT_TRUE(send->setTargetBus(fx));
    // The change travels as a message, so deliver() has to run before the process channel is asked
    // about it. The same holds for the disconnection below.
    deliver();
    EXPECT_EQ(process->getSlotDestinationBus(sends, 1), fx) << "1000: the send is wired";
    EXPECT_EQ(process->getSlotDestinationBus(sends, 0), nullptr);
    send->setTargetBus(nullptr);
    deliver();
    EXPECT_EQ(process->getSlotDestinationBus(sends, 1), nullptr) << "and unwired";
    channel->release();
    fx->release();
}

TEST_F(ChannelTest, everySendMessageTheChannelHearsChangesTheSendsSplit) {
    struct Case {
        // A row pairs the action on the slot with the condition it must bring about in the process
        // channel. The lambdas capture nothing, which is what lets them convert to plain function
        // pointers.
        const char* what;
        void (*act)(ASendSlot* send);
        bool (*holds)(PluxProcessChannel* process, ASendSlot* send);
    };
    const Case cases[] = {
        {"1002: moved before the fader", [](ASendSlot* send) { send->setPreFader(true); },
         [](PluxProcessChannel* process, ASendSlot*) {
             // Moving the send before the fader changes which splitter feeds it, so the comparison
             // is by identity with the pre-fader splitter.
             return process->getSendOutput(0) ==
                    static_cast<PluxOpChannelSplitter*>(process->getPreSplitter());
         }},
        {"1003: switched on",
         [](ASendSlot* send) {
             send->getOnValue()->setValue(1);
             // The test plays the part of the control here: it sets the value and then reports the
             // edit by hand.
             send->onValueEdited(send->getOnValue(), 0.0);
         },
         [](PluxProcessChannel* process, ASendSlot*) {
             return process->getSendOutput(0)->getRequestedState(0);
         }},
        {"1004: switched off",
         [](ASendSlot* send) {
             // The split is on already; only the message can switch it off.
             static_cast<PluxProcessChannel*>(send->getProcessChannel())
                 ->getSendOutput(0)
                 ->setSplitState(0, true);
             // The value goes to 1 first, so that the step to 0 is a real change whatever the slot
             // started with.
             send->getOnValue()->setValue(1);
             send->getOnValue()->setValue(0);
             send->onValueEdited(send->getOnValue(), 0.0);
         },
         [](PluxProcessChannel* process, ASendSlot*) {
             return !process->getSendOutput(0)->getRequestedState(0);
         }},
        {"1005: level edited",
         [](ASendSlot* send) {
             // The gain is set silently, so the report on the next line is what announces the new
             // level.
             send->getLevelValue()->setGainSilently(0.25);
             send->onValueEdited(send->getLevelValue(), 0.0);
         },
         [](PluxProcessChannel* process, ASendSlot* send) {
             // Both halves are needed. The first shows that the split follows the slot, but it
             // would also hold if neither had moved, and the second rules that out. The slot's own
             // level gets the wider tolerance because it passes through the fader curve.
             return std::fabs(process->getSendOutput(0)->getTargetGain(0) - send->getLevel()) < 1e-6f &&
                    std::fabs(send->getLevel() - 0.25f) < 1e-3f;
         }},
    };
    auto* fx = new PluxOpBus(String("FX"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* channel = new KindChannel(PLUXChannel::kKindAudio, withCounts(0, 0, 1, 0, 0));
        auto* send = static_cast<ASendSlot*>(channel->getSendFolder()->getSlot(0));
        // The send is connected and that message delivered before the action, so each case tests
        // its own message on a send that already has a destination.
        ASSERT_TRUE(send->setTargetBus(fx));
        deliver();
        c.act(send);
        deliver();
        EXPECT_TRUE(c.holds(channel->getProcessChannel(), send));
        channel->release();
        // Suspensions left by this channel's changes and its removal are settled before the next
        // case builds on the same root.
        root->applyPendingResumes();
    }
    fx->release();
}

TEST_F(ChannelTest, theOwnerInterfaceAnswersForTheChannel) {
    auto* channel = new KindChannel(PLUXChannel::kKindAudio, withCounts(1, 0, 1, 1, 1), "Drums");
    IProcessChannelOwner* owner = channel->getProcessChannelOwner();
    EXPECT_EQ(owner->getChannelKind(), PLUXChannel::kKindAudio);
    EXPECT_FALSE(owner->getAutomation().isActive());
    EXPECT_FALSE(owner->getAutomation().isBusy());
    // The routing lists are numbered in a fixed order: 0 for sends, 1 for outputs, 2 for
    // foldbacks. The first number past them gives null.
    EXPECT_EQ(owner->getRoutingSlotList(0), channel->getSendFolder()->getSlotList());
    EXPECT_EQ(owner->getRoutingSlotList(1), channel->getOutputFolder()->getSlotList());
    EXPECT_EQ(owner->getRoutingSlotList(2), channel->getFoldbackFolder()->getSlotList());
    EXPECT_EQ(owner->getRoutingSlotList(3), nullptr);
    EXPECT_TRUE(owner->hasOutputBusValue());
    // A value other than 0 is stored first, so that the 0 read after clearing shows that clearing
    // did something.
    owner->setOutputBusValue(42);
    EXPECT_EQ(channel->getOutputBusValue()->getValue(), 42);
    owner->clearRoutingValue(IProcessChannelOwner::kOutputBusTag);
    EXPECT_EQ(owner->getOutputBusValue(), 0);
    // Having slots is not processing: this channel has an insert, a send, an output and a
    // foldback, all idle, and still answers true.
    EXPECT_TRUE(owner->hasNoProcessing());
    static_cast<ASendSlot*>(channel->getSendFolder()->getSlot(0))->setActive(true);
    EXPECT_FALSE(owner->hasNoProcessing()) << "an active send is processing";
    channel->release();

    auto* withEq = new KindChannel(PLUXChannel::kKindAudio, PLUXChannel::editionAudioSetup());
    auto* eq = static_cast<PluxCtrlEQ*>(withEq->getEq());
    EXPECT_TRUE(withEq->hasNoProcessing()) << "an EQ with every band off does nothing";
    // Band controls are numbered from 0, so kOnControl + 1 switches the second band.
    ASSERT_TRUE(eq->setControl(PluxCtrlEQ::kOnControl + 1, 1., true));
    EXPECT_FALSE(withEq->hasNoProcessing()) << "band 2 is on";
    ASSERT_NE(eq->getBypassValue(), nullptr);
    eq->getBypassValue()->setNormalizedValue(1.);
    // The bypass value is set first and updateActive() follows before the channel is asked again.
    // Band 2 is still on, so the answer can only come from the bypass.
    eq->updateActive();
    EXPECT_TRUE(withEq->hasNoProcessing()) << "the EQ is bypassed";
    withEq->release();
}

//------------------------------------------------------------------------------------------------
// Destruction: one suspension, one resume

TEST_F(ChannelTest, destructionResumesExactlyAsOftenAsItSuspends) {
    auto* channel = new KindChannel(PLUXChannel::kKindAudio, PLUXChannel::editionAudioSetup());
    // The pointer is kept to look the process channel up in the root after the release. The test
    // does not dereference it from then on.
    PluxProcessChannel* process = channel->getProcessChannel();
    root->applyPendingResumes();
    // Someone else holds a suspension while the channel goes: it must still hold afterwards.
    root->suspend();
    // With a count of H held here, a balanced destruction ends at H again once pending resumes are
    // applied. One resume too many would give H - 1, and the graph would run while somebody still
    // needs it stopped.
    const int32 held = root->getSuspendCount();
    channel->release();
    EXPECT_FALSE(root->containsChild(process)) << "the process channel left the graph";
    root->applyPendingResumes();
    EXPECT_EQ(root->getSuspendCount(), held) << "a surplus resume ended a suspension it did not own";
    // Ends the suspension the test itself began, leaving the root as the fixture expects it.
    root->resume();
}

//------------------------------------------------------------------------------------------------
// Clones

TEST_F(ChannelTest, aCloneCopiesValuesAndStateAndHoldsNoEngineObject) {
    auto* channel = new KindChannel(PLUXChannel::kKindAudio, PLUXChannel::editionAudioSetup());
    auto* bus = new PluxOpBus(String("out"));
    channel->setOutputBusOperator(bus);
    // The values from here on are moved to recognisable settings, so that a clone which merely
    // started fresh would fail the comparisons.
    channel->getVolumeValue()->setGainSilently(0.5);
    channel->getMuteValue()->setValue(1);
    channel->getOutputBusValue()->setValue(17);
    channel->setTagText(String("tagged"));
    channel->setSavedBypassMask(0x5);
    channel->setMeterFallRate(4.f);
    PluxProcessChannel* process = channel->getProcessChannel();
    // The counts are taken after the channel has taken its bus and before the clone exists, so any
    // later difference comes from the clone.
    const int32 processRefs = process->getRefCount();
    const int32 busRefs = bus->getRefCount();

    auto* copy = static_cast<PLUXChannel*>(channel->clone());
    EXPECT_EQ(copy->getKind(), PLUXChannel::kKindAudio);
    EXPECT_FLOAT_EQ(copy->getVolumeValue()->getGain(), 0.5f);
    EXPECT_EQ(copy->getMuteValue()->getValue(), 1);
    EXPECT_EQ(copy->getOutputBusValue()->getValue(), 17);
    String tag(copy->getTagText());
    tag.toMultiByte();
    EXPECT_EQ(std::string(tag.text8()), "tagged");
    EXPECT_EQ(copy->getSavedBypassMask(), 0x5u);
    EXPECT_FLOAT_EQ(copy->getMeterFallRate(), 4.f);
    EXPECT_NE(copy->getVolumeValue(), channel->getVolumeValue()) << "values of its own";
    // The copied values must report to the copy. If they kept the old controller, an edit of the
    // clone would act on the original, or on a channel already gone.
    EXPECT_EQ(copy->getVolumeValue()->getController(), copy);
    EXPECT_NE(copy->getClickValue()->getController(), channel) << "edits of the copy reach the copy";
    // The proxies have to be pointed at the copy's own values, since a target taken over as it was
    // would belong to the original.
    EXPECT_EQ(copy->getPeakProxy()->getTarget(), copy->getPeakLevelValue());

    EXPECT_EQ(copy->getProcessChannel(), nullptr);
    EXPECT_EQ(copy->getInputBusOperator(), nullptr);
    EXPECT_EQ(copy->getOutputBusOperator(), nullptr);
    EXPECT_EQ(copy->getSourceOperator(), nullptr);
    EXPECT_EQ(copy->getInsertFolder(), nullptr);
    EXPECT_EQ(copy->getSendFolder(), nullptr);
    EXPECT_EQ(copy->getPanner(), nullptr);
    EXPECT_EQ(copy->getEq(), nullptr);
    EXPECT_EQ(copy->getCompressor(), nullptr);
    EXPECT_EQ(copy->getInputFilter(), nullptr);
    // Null getters alone would not show a reference taken and never given back; the unchanged
    // counts do.
    EXPECT_EQ(process->getRefCount(), processRefs);
    EXPECT_EQ(bus->getRefCount(), busRefs);

    copy->release();
    // This catches the opposite mistake: a pointer copied without a reference would be released
    // here once too often, at the original's expense.
    EXPECT_EQ(process->getRefCount(), processRefs) << "the clone released nothing of the original";
    EXPECT_EQ(bus->getRefCount(), busRefs);
    EXPECT_EQ(channel->getProcessChannel(), process);
    EXPECT_EQ(channel->getOutputBusOperator(), bus);
    channel->release();
    // One fewer than before: the reference the channel took in setOutputBusOperator() is gone, and
    // the test's own is still there for the last release.
    EXPECT_EQ(bus->getRefCount(), busRefs - 1) << "the channel let go of its bus";
    bus->release();
}

TEST_F(ChannelTest, aCloneOfTheCreatorsChannelBindsNothingTheOriginalDidNot) {
    auto* bare = static_cast<PLUXChannel*>(static_cast<FObject*>(PLUXChannel::newInstance()));
    auto* copy = static_cast<PLUXChannel*>(bare->clone());
    // A clone repeats the bindings its original has and adds none. The volume was bound and is
    // bound again to the copy, while the meters, the click value and the proxies stay unbound.
    EXPECT_EQ(copy->getVolumeValue()->getController(), copy) << "what the original controls";
    EXPECT_EQ(copy->getPeakLevelValue()->getController(), nullptr);
    EXPECT_EQ(copy->getClickValue()->getController(), nullptr);
    EXPECT_EQ(copy->getMeterProxy()->getTarget(), nullptr);
    EXPECT_EQ(copy->getVuCountProxy()->getTarget(), nullptr);
    copy->release();
    bare->release();
}

//------------------------------------------------------------------------------------------------
// What a device track learns of its channel

// A channel of a given kind, as the mixer's channel classes make them.
class DeviceTrackKindChannel : public PLUXChannel {
public:
    // The base constructor leaves the kind at kKindBase, so the wanted kind is set afterwards. No
    // setup is passed and nothing is built, which is enough for a test that only looks at the kind
    // and the freeze state.
    explicit DeviceTrackKindChannel(int32 kind) : PLUXChannel("Channel", nullptr, nullptr, 1) {
        setKind(kind);
    }
};

TEST_F(ChannelTest, aDeviceTrackLearnsTheChannelsKindAndFrozenState) {
    struct Case {
        int32 channelKind;
        int32 trackKind;
    };
    // The mapping is not one to one: input and output both become kIOChannel, and a kind with no
    // device track of its own, such as audio, becomes kUndetermined.
    const Case cases[] = {
        {PLUXChannel::kKindGroup, MDeviceTrackEvent::kGroup},
        {PLUXChannel::kKindInstrumentChannel, MDeviceTrackEvent::kInstrumentChannel},
        {PLUXChannel::kKindReWire, MDeviceTrackEvent::kRewire},
        {PLUXChannel::kKindFx, MDeviceTrackEvent::kEffect},
        {PLUXChannel::kKindInput, MDeviceTrackEvent::kIOChannel},
        {PLUXChannel::kKindOutput, MDeviceTrackEvent::kIOChannel},
        {PLUXChannel::kKindAudio, MDeviceTrackEvent::kUndetermined},
        {PLUXChannel::kKindBase, MDeviceTrackEvent::kUndetermined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channelKind);
        auto* channel = new DeviceTrackKindChannel(c.channelKind);
        EXPECT_EQ(MDeviceTrackEvent::classifyDevice(channel), c.trackKind);
        IDeviceTrackDevice* device = nullptr;
        // queryInterface() writes through a void**, hence the cast. On success it also adds a
        // reference, which is released below before the channel's own.
        ASSERT_EQ(channel->queryInterface(IDeviceTrackDevice::iid, reinterpret_cast<void**>(&device)),
                  kResultOk);
        EXPECT_FALSE(device->isInstrumentFrozen());
        // The lock is changed on the channel but read through the interface obtained earlier,
        // which shows that the answer follows the current state.
        channel->setFreezeLock(true, 1);
        EXPECT_TRUE(device->isInstrumentFrozen());
        channel->setFreezeLock(false, 1);
        device->release();
        channel->release();
    }
}

} // namespace
