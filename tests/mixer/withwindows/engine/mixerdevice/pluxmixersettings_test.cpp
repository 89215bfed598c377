// The mixer's named lookups, its reactions to its own values and the settings it pushes to every
// channel: conditions and objects by name, meter hold, exclusive listen, the record-enable
// summary, the fader range, copy and paste of channel settings, studio sends and bus names.
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/processors/pluxctrlpanner.h"
#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/mixer/engine/mixerupkeeptesting.h"

#include <cmath>
#include <string>

using namespace halyxtest;
using namespace upkeeptest;

namespace {

class MixerSettingsTest : public MixerUpkeepTest {
protected:
    void TearDown() override {
        UAlertController::setAnswer(1);
        PLUXFaderCurve::setFaderRange(PLUXFaderCurve::kDefaultFaderRange);
        MixerUpkeepTest::TearDown();
    }
    // A user's edit of a value, which reaches its controller.
    static void edit(UValue* value, int32 to) {
        ASSERT_NE(value, nullptr);
        value->plugSetValueEdited(to);
    }
    static int32 valueOf(PLUXChannel* channel, int32 id) {
        UValue* value = channel->getValueById(id);
        return value ? value->getValue() : -1;
    }
};

// Conditions and objects by name: a number counts from 1, 0 or no number finds nothing.
TEST_F(MixerSettingsTest, namedConditionsAndObjectsCountChannelsFromOne) {
    PLUXChannel* input = add(PLUXChannel::kKindInput, "In", 10001);
    PLUXChannel* output = add(PLUXChannel::kKindOutput, "Out", 20001);
    PLUXChannel* fx = add(PLUXChannel::kKindFx, "Fx", 3);
    (void)input;
    struct Case {
        const char8* name;
        bool expected;
    } conditions[] = {{"hasInputChannel1", true}, {"hasInputChannel2", false}, {"hasInputChannel0", false},
                      {"hasInputChannel", false}, {"hasInputChannelx", false}, {"somethingElse", false}};
    for (const Case& c : conditions) EXPECT_EQ(mixer->checkCondition(c.name), c.expected) << c.name;

    EXPECT_EQ(mixer->getObject("outputChannel1"), output->getController());
    EXPECT_EQ(mixer->getObject("fxReturnChannel1"), fx->getController());
    for (const char8* none :
         {"outputChannel0", "outputChannel", "outputChannel2", "fxReturnChannel2", "other"})
        EXPECT_EQ(mixer->getObject(none), nullptr) << none;
}

// The four values made on their first lookup are the same object on every later lookup and are
// bound to the mixer with their tags; every other name reaches the mixer model's lookup.
TEST_F(MixerSettingsTest, lookupValuesAreMadeOnceAndBoundToTheMixer) {
    struct Case {
        const char8* name;
        int32 tag;
    } cases[] = {{PLUXMixerDevice::kAllRecordEnableName, PLUXMixerDevice::kTagAllRecordEnable},
                 {PLUXMixerDevice::kAudioChannelCountName, PLUXMixerDevice::kTagAudioChannelCount},
                 {PLUXMixerDevice::kRecordEnableCountName, PLUXMixerDevice::kTagRecordEnableCount},
                 {PLUXMixerDevice::kAskDiscardPluginName, PLUXMixerDevice::kTagAskDiscardPlugin}};
    for (const Case& c : cases) {
        UValue* value = mixer->getValue(c.name);
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_EQ(mixer->getValue(c.name), value) << c.name;
        EXPECT_EQ(value->getTag(), c.tag) << c.name;
    }
    EXPECT_EQ(mixer->getValue(PLUXMixerDevice::kMeterHoldName), mixer->getMeterHoldValue());
    EXPECT_EQ(mixer->getValue("selected"), mixer->getParameterValue(PMixerDevice::kTagSelected));
    EXPECT_EQ(mixer->getValue("readEnable"), mixer->getReadEnableValue());
}

// Turning "meterHold" on resets nothing; turning it off resets every channel's meters with both
// flags.
TEST_F(MixerSettingsTest, meterHoldOffResetsTheMetersWithBothFlags) {
    UpkeepChannel* channel = add(PLUXChannel::kKindAudio, "Audio 1", 1);
    edit(mixer->getValue(PLUXMixerDevice::kMeterHoldName), 1);
    EXPECT_TRUE(channel->meterResets.empty());
    edit(mixer->getValue(PLUXMixerDevice::kMeterHoldName), 0);
    ASSERT_EQ(channel->meterResets.size(), 1u);
    EXPECT_EQ(channel->meterResets[0], std::make_pair(true, true));
}

// The meter position, listen send position and fast meters reach every channel.
TEST_F(MixerSettingsTest, meterAndListenSettingsReachEveryChannel) {
    PLUXChannel* audio = add(PLUXChannel::kKindAudio, "Audio 1", 1);
    PLUXChannel* output = add(PLUXChannel::kKindOutput, "Out", 20001);
    for (PLUXChannel* channel : {audio, output}) channel->getValueById(PLUXChannel::kIdVuSelect)->setValue(1);
    edit(mixer->getParameterValue(PLUXMixerDevice::kTagMeterPosition), 0);
    edit(mixer->getParameterValue(PLUXMixerDevice::kTagListenPos), 0);
    edit(mixer->getValue(PLUXMixerDevice::kMeterFastName), 1);
    for (PLUXChannel* channel : {audio, output}) {
        EXPECT_EQ(valueOf(channel, PLUXChannel::kIdVuSelect), 0);
        EXPECT_EQ(valueOf(channel, PLUXChannel::kIdListenPos), 0);
        // The integer part of the fast rate 4.6.
        EXPECT_EQ(channel->getMeterFallRate(), 4.f);
    }
    edit(mixer->getValue(PLUXMixerDevice::kMeterFastName), 0);
    EXPECT_EQ(audio->getMeterFallRate(), 2.f);
}

// With exclusive listen the channel that turned listen on keeps it and the others lose it; the
// display tells whether anyone listens. In the other modes several channels listen at once.
TEST_F(MixerSettingsTest, exclusiveListenLeavesOnlyTheLatestChannelListening) {
    PLUXChannel* a = add(PLUXChannel::kKindAudio, "Audio 1", 1);
    PLUXChannel* b = add(PLUXChannel::kKindAudio, "Audio 2", 2);
    UValue* display = mixer->getParameterValue(PLUXMixerDevice::kTagListenDisplay);
    for (const int32 mode : {0, PLUXMixerDevice::kListenExclusive}) {
        mixer->setListenMode(mode);
        a->getValueById(PLUXChannel::kIdListen)->setValue(1);
        b->getValueById(PLUXChannel::kIdListen)->setValue(1);
        EXPECT_TRUE(mixer->updateListenDisplay(b)) << mode;
        EXPECT_EQ(valueOf(a, PLUXChannel::kIdListen), mode == PLUXMixerDevice::kListenExclusive ? 0 : 1);
        EXPECT_EQ(valueOf(b, PLUXChannel::kIdListen), 1);
        EXPECT_EQ(display->getValue(), 1);
    }
    b->getValueById(PLUXChannel::kIdListen)->setValue(0);
    EXPECT_FALSE(mixer->updateListenDisplay(nullptr));
    EXPECT_EQ(display->getValue(), 0);
    // The display switch turned off by the user ends every channel's listen.
    a->getValueById(PLUXChannel::kIdListen)->setValue(1);
    edit(display, 0);
    EXPECT_EQ(valueOf(a, PLUXChannel::kIdListen), 0);
}

// The recount looks only at audio channels with input routing: one without input, record enable
// off, neither stops "allRecordEnable" nor counts. "audioChannelCount" counts every audio channel.
TEST_F(MixerSettingsTest, theRecordEnableRecountIgnoresChannelsWithoutInput) {
    PLUXChannel* a = add(PLUXChannel::kKindAudio, "Audio 1", 1);
    PLUXChannel* b = add(PLUXChannel::kKindAudio, "Audio 2", 2);
    PLUXChannel* unrouted = add(PLUXChannel::kKindAudio, "Audio 3", 3);
    UValue* all = mixer->getValue(PLUXMixerDevice::kAllRecordEnableName);
    UValue* count = mixer->getValue(PLUXMixerDevice::kRecordEnableCountName);
    UValue* channels = mixer->getValue(PLUXMixerDevice::kAudioChannelCountName);
    // No channel has input yet: nothing counts and "allRecordEnable" is off and disabled.
    EXPECT_EQ(all->getValue(), 0);
    EXPECT_FALSE(all->plugIsEnabled());
    EXPECT_EQ(channels->getValue(), 3);

    for (PLUXChannel* routed : {a, b}) routed->getValueById(IProcessChannelOwner::kInputBusTag)->setValue(77);
    a->getValueById(IMixerChannel::kRecordEnableTag)->setValue(1);
    mixer->recountRecordEnable();
    EXPECT_EQ(all->getValue(), 0);
    EXPECT_TRUE(all->plugIsEnabled());
    EXPECT_EQ(count->getValue(), 1);

    b->getValueById(IMixerChannel::kRecordEnableTag)->setValue(1);
    mixer->requestRecount();
    EXPECT_TRUE(mixer->isRecountPending());
    idle();
    EXPECT_FALSE(mixer->isRecountPending());
    EXPECT_EQ(all->getValue(), 1);
    EXPECT_EQ(count->getValue(), 2);
    EXPECT_EQ(valueOf(unrouted, IMixerChannel::kRecordEnableTag), 0);
}

// Setting all (the user's edit of "allRecordEnable", or the toggle) reaches every audio channel;
// other kinds keep theirs.
TEST_F(MixerSettingsTest, settingAllRecordEnableReachesEveryAudioChannel) {
    PLUXChannel* a = add(PLUXChannel::kKindAudio, "Audio 1", 1);
    PLUXChannel* b = add(PLUXChannel::kKindAudio, "Audio 2", 2);
    PLUXChannel* group = add(PLUXChannel::kKindGroup, "Group 1", 4);
    EXPECT_FALSE(mixer->isAllRecordEnableOn()) << "before its first lookup";
    edit(mixer->getValue(PLUXMixerDevice::kAllRecordEnableName), 1);
    EXPECT_TRUE(mixer->isAllRecordEnableOn());
    EXPECT_EQ(valueOf(a, IMixerChannel::kRecordEnableTag), 1);
    EXPECT_EQ(valueOf(b, IMixerChannel::kRecordEnableTag), 1);
    EXPECT_EQ(valueOf(group, IMixerChannel::kRecordEnableTag), 0);
    EXPECT_EQ(mixer->getValue(PLUXMixerDevice::kAllRecordEnableName)->getValue(), 1);
    mixer->toggleAllRecordEnable();
    EXPECT_EQ(valueOf(a, IMixerChannel::kRecordEnableTag), 0);
    EXPECT_EQ(mixer->getValue(PLUXMixerDevice::kAllRecordEnableName)->getValue(), 0);
    EXPECT_FALSE(mixer->isAllRecordEnableOn());
}

// Setting all reaches each channel as an edit, so that the channel's own reaction (its record
// file, the recorder) follows, all inside one group edit; a channel already in the wanted state
// hears nothing.
TEST_F(MixerSettingsTest, settingAllRecordEnableIsAnEditOfEachChannel) {
    class HearingChannel : public UpkeepChannel {
    public:
        using UpkeepChannel::UpkeepChannel;
        void notify(CmObject* sender, int32 message) override {
            if (message == UValue::kChanged && sender == getValueById(IMixerChannel::kRecordEnableTag)) {
                ++heard;
                inGroupEdit = isGroupEditActive();
            }
            UpkeepChannel::notify(sender, message);
        }
        int32 heard = 0;
        bool inGroupEdit = false;
    };
    auto* off = new HearingChannel(PLUXChannel::kKindAudio, "Audio 1", 1);
    auto* on = new HearingChannel(PLUXChannel::kKindAudio, "Audio 2", 2);
    ASSERT_TRUE(mixer->adoptChannel(off));
    ASSERT_TRUE(mixer->adoptChannel(on));
    on->getValueById(IMixerChannel::kRecordEnableTag)->setValue(1);
    mixer->setAllRecordEnable(true);
    EXPECT_EQ(off->heard, 1);
    EXPECT_EQ(on->heard, 0);
    EXPECT_TRUE(off->inGroupEdit) << "the channels' edits form one group edit";
    EXPECT_FALSE(isGroupEditActive());
}

// A change of fader range keeps every fader's gain (channel faders and send levels) and moves its
// position; the same range again changes nothing.
TEST_F(MixerSettingsTest, changingTheFaderRangeKeepsEveryGain) {
    ChannelSetup setup;
    setup.sendCount = 1;
    auto* channel = new UpkeepChannel(PLUXChannel::kKindAudio, "Audio 1", 1);
    channel->build(setup);
    ASSERT_TRUE(mixer->adoptChannel(channel));
    PLUXVolumeValue* fader = channel->getVolumeValue();
    ASSERT_NE(channel->getSendFolder(), nullptr);
    ASSERT_GE(channel->getSendFolder()->countSlots(), 1);
    UValue* sendValue = channel->getSendFolder()->getSlot(0)->getValue("volume");
    ASSERT_NE(sendValue, nullptr);
    ASSERT_TRUE(sendValue->isTypeOf("PLUXVolumeValue"));
    auto* send = static_cast<PLUXVolumeValue*>(sendValue);
    fader->setGain(0.5);
    send->setGain(1.5);
    const float faderPosition = fader->plugGetValueFloat();
    const double faderGain = fader->getGain();
    const double sendGain = send->getGain();

    mixer->setFaderRange(2.0);
    EXPECT_EQ(mixer->getFaderTopGain(), 2.0);
    EXPECT_NEAR(fader->getGain(), faderGain, 1e-3);
    EXPECT_NEAR(send->getGain(), sendGain, 1e-3);
    EXPECT_NE(fader->plugGetValueFloat(), faderPosition);

    const float moved = fader->plugGetValueFloat();
    mixer->setFaderRange(2.0);
    EXPECT_EQ(fader->plugGetValueFloat(), moved);
    mixer->setFaderRange(4.0);
    EXPECT_NEAR(fader->getGain(), faderGain, 1e-3);
}

// Copy stores the first selected channel and lights "paste"; paste gives the settings to every
// selected channel; copy without selection drops the clipboard.
TEST_F(MixerSettingsTest, copyAndPasteCarryChannelSettings) {
    PLUXChannel* source = add(PLUXChannel::kKindAudio, "Audio 1", 1);
    PLUXChannel* target = add(PLUXChannel::kKindAudio, "Audio 2", 2);
    UValue* paste = mixer->getParameterValue(PMixerDevice::kTagPaste);
    source->getVuSelectValue()->setValue(1);
    mixer->selectChannel(source);
    edit(mixer->getParameterValue(PMixerDevice::kTagCopy), 1);
    ASSERT_NE(mixer->getChannelClipboard(), nullptr);
    EXPECT_EQ(paste->getValue(), 1);

    mixer->selectChannel(target);
    edit(paste, 0);
    EXPECT_EQ(target->getVuSelectValue()->getValue(), 1);
    EXPECT_EQ(paste->getValue(), 1);
    idle();

    mixer->resetSelectedChannels();
    edit(mixer->getParameterValue(PMixerDevice::kTagCopy), 0);
    EXPECT_EQ(mixer->getChannelClipboard(), nullptr);
    EXPECT_EQ(paste->getValue(), 0);
}

// Pasted settings carry the listen of the channel they were copied from (while the mixer offers
// listening): the listen display follows what the paste left.
TEST_F(MixerSettingsTest, theListenDisplayFollowsAPaste) {
    PLUXChannel* source = add(PLUXChannel::kKindAudio, "Audio 1", 1);
    PLUXChannel* target = add(PLUXChannel::kKindAudio, "Audio 2", 2);
    UValue* display = mixer->getParameterValue(PLUXMixerDevice::kTagListenDisplay);
    mixer->setListenEnabled(true);
    source->getValueById(PLUXChannel::kIdListen)->setValue(1);
    mixer->selectChannel(source);
    edit(mixer->getParameterValue(PMixerDevice::kTagCopy), 1);
    source->getValueById(PLUXChannel::kIdListen)->setValue(0);
    ASSERT_EQ(display->getValue(), 0);

    mixer->selectChannel(target);
    edit(mixer->getParameterValue(PMixerDevice::kTagPaste), 0);
    EXPECT_EQ(valueOf(target, PLUXChannel::kIdListen), 1);
    EXPECT_EQ(display->getValue(), 1);
    mixer->setListenEnabled(false);
}

// The reset questions: "No" changes nothing; "Reset" on one selected channel resets it.
TEST_F(MixerSettingsTest, theResetQuestionsChangeNothingOnNo) {
    UpkeepChannel* channel = add(PLUXChannel::kKindAudio, "Audio 1", 1);
    mixer->selectChannel(channel);
    UAlertController::setAnswer(2);
    edit(mixer->getParameterValue(PMixerDevice::kTagInit), 1);
    EXPECT_EQ(channel->resets, 0);
    edit(mixer->getParameterValue(PLUXMixerDevice::kTagResetMixer), 1);
    EXPECT_FALSE(mixer->isDeferredResetPending());
    EXPECT_EQ(UAlertController::getLastText(), String(u"Are you sure you want to reset all PLUX?"));

    UAlertController::setAnswer(1);
    edit(mixer->getParameterValue(PMixerDevice::kTagInit), 0);
    edit(mixer->getParameterValue(PMixerDevice::kTagInit), 1);
    EXPECT_EQ(channel->resets, 1);
}

// A bus name is made unique among the busses of its kind: "name", "name 2", "name 3".
TEST_F(MixerSettingsTest, aUniqueBusNameCountsFromTwo) {
    const int32 kind = 14;
    for (const char8* taken : {"Bus", "Bus 2"}) {
        auto* bus = new PluxOpBus(String(taken), kind);
        mixer->getBusCollection().addBus(bus);
        // The collection holds its own reference.
        bus->release();
    }
    String name(u"Bus");
    mixer->makeUniqueBusName(name, kind, nullptr);
    EXPECT_EQ(name, String(u"Bus 3"));
    String other(u"Bus");
    mixer->makeUniqueBusName(other, 17, nullptr);
    EXPECT_EQ(other, String(u"Bus"));
}

// The studio sends of every channel with a foldback rack, or of the selected ones only: all
// slots (-1) or one, switched on and off; the levels given, or a negative level and pan taking
// the channel's own fader gain and pan.
TEST_F(MixerSettingsTest, studioSendsFollowTheChannelsOrTheGivenValues) {
    ChannelSetup setup;
    setup.foldbackCount = 2;
    auto* selected = new UpkeepChannel(PLUXChannel::kKindAudio, "Audio 1", 1);
    auto* other = new UpkeepChannel(PLUXChannel::kKindAudio, "Audio 2", 2);
    for (UpkeepChannel* channel : {selected, other}) {
        channel->build(setup);
        ASSERT_TRUE(mixer->adoptChannel(channel));
        ASSERT_NE(channel->getFoldbackFolder(), nullptr);
        ASSERT_EQ(channel->getFoldbackFolder()->countSlots(), 2);
    }
    PLUXChannel* bare = add(PLUXChannel::kKindAudio, "Audio 3", 3);
    ASSERT_EQ(bare->getFoldbackFolder(), nullptr);
    selected->getValueById(IMixerChannel::kSelectionTag)->setValue(1);
    selected->getVolumeValue()->setGain(0.5);
    other->getVolumeValue()->setGain(0.25);
    auto slotValue = [](PLUXChannel* channel, int32 slot, const char8* name) -> UValue* {
        return channel->getFoldbackFolder()->getSlot(slot)->getValue(name);
    };
    for (UpkeepChannel* channel : {selected, other})
        for (int32 slot = 0; slot < 2; ++slot)
            for (const char8* name : {"on", "volume", "prePost", "panner:panX"})
                ASSERT_NE(slotValue(channel, slot, name), nullptr) << name;

    // Switching: which slots of which channel end on.
    struct OnCase {
        int32 slot;
        bool selectedOnly;
        bool on;
        bool expected[2][2]; // [selected, other][slot]
    } switching[] = {
        {-1, false, true, {{true, true}, {true, true}}},
        {1, true, false, {{true, false}, {true, true}}},
        {-1, true, false, {{false, false}, {true, true}}},
        {0, false, true, {{true, false}, {true, true}}},
    };
    for (const OnCase& c : switching) {
        mixer->setStudioSendOn(c.slot, c.selectedOnly, c.on);
        int32 row = 0;
        for (UpkeepChannel* channel : {selected, other}) {
            for (int32 slot = 0; slot < 2; ++slot)
                EXPECT_EQ(slotValue(channel, slot, "on")->getValue(), c.expected[row][slot] ? 1 : 0)
                    << "slot " << c.slot << " row " << row << " send " << slot;
            ++row;
        }
    }

    auto gainOf = [&](PLUXChannel* channel, int32 slot) {
        return static_cast<PLUXVolumeValue*>(slotValue(channel, slot, "volume"))->getGain();
    };
    // Every slot of every channel: the given level, pan and pre/post.
    mixer->setStudioSendValues(
        -1, false, PLUXMixerDevice::kSendVolume | PLUXMixerDevice::kSendPan | PLUXMixerDevice::kSendPrePost,
        0.75, 0.25, true);
    for (UpkeepChannel* channel : {selected, other})
        for (int32 slot = 0; slot < 2; ++slot) {
            EXPECT_NEAR(gainOf(channel, slot), 0.75, 1e-3);
            EXPECT_NEAR(slotValue(channel, slot, "panner:panX")->plugGetValueFloat(), 0.25f, 1e-3f);
            EXPECT_EQ(slotValue(channel, slot, "prePost")->getValue(), 1);
        }
    // Slot 2 of each channel: its own fader's gain; only the volume is asked for.
    mixer->setStudioSendValues(1, false, PLUXMixerDevice::kSendVolume, -1.0, -1.0, false);
    EXPECT_NEAR(gainOf(selected, 1), 0.5, 1e-3);
    EXPECT_NEAR(gainOf(other, 1), 0.25, 1e-3);
    EXPECT_NEAR(gainOf(selected, 0), 0.75, 1e-3);
    EXPECT_EQ(slotValue(selected, 1, "prePost")->getValue(), 1) << "pre/post was not asked for";
    // The selected channel's slots only: pre/post off, the pan of the channel's panner.
    mixer->setStudioSendValues(-1, true, PLUXMixerDevice::kSendPrePost | PLUXMixerDevice::kSendPan, 1.0, -1.0,
                               false);
    UValue* panX = selected->getPannerDevice() ? selected->getPannerDevice()->findValue("panX") : nullptr;
    const float channelPan = panX ? panX->plugGetValueFloat() : 0.5f;
    for (int32 slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(slotValue(selected, slot, "prePost")->getValue(), 0);
        EXPECT_EQ(slotValue(other, slot, "prePost")->getValue(), 1);
        EXPECT_NEAR(slotValue(selected, slot, "panner:panX")->plugGetValueFloat(), channelPan, 1e-3f);
    }

    // The control room's copies take each channel's own fader and pan: the volume copy sets the
    // levels and the pre/post switches of every slot, the pan copy the send panners of one slot.
    mixer->setStudioSendValues(
        -1, false, PLUXMixerDevice::kSendVolume | PLUXMixerDevice::kSendPan | PLUXMixerDevice::kSendPrePost,
        0.75, 0.25, false);
    ASSERT_NE(panX, nullptr);
    panX->plugSetValueFloat(0.8f, false);
    mixer->copyVolumeToStudioSends(-1, false, true);
    for (int32 slot = 0; slot < 2; ++slot) {
        EXPECT_NEAR(gainOf(selected, slot), 0.5, 1e-3);
        EXPECT_NEAR(gainOf(other, slot), 0.25, 1e-3);
        EXPECT_EQ(slotValue(other, slot, "prePost")->getValue(), 1);
        EXPECT_NEAR(slotValue(selected, slot, "panner:panX")->plugGetValueFloat(), 0.25f, 1e-3f);
    }
    mixer->copyPanToStudioSends(0, false, false);
    EXPECT_NEAR(slotValue(selected, 0, "panner:panX")->plugGetValueFloat(), 0.8f, 1e-3f);
    EXPECT_NEAR(slotValue(selected, 1, "panner:panX")->plugGetValueFloat(), 0.25f, 1e-3f);
    EXPECT_EQ(slotValue(selected, 0, "prePost")->getValue(), 1) << "the pan copy leaves pre/post";
    EXPECT_NEAR(gainOf(selected, 0), 0.5, 1e-3) << "the pan copy leaves the level";
}

} // namespace
