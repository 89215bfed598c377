// A channel's settings set: which keys are written when, and what each restore mode reads back
// (the older input-gain form, the retired monitor mode, the partial duplicate, missing keys).
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxopfreezeplayer.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
#include "sequencer/mixer/processors/pluxctrlpanner.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/studio/psoloclient.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/panner/pluxstandardpanner.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "tests/mixer/engine/mixerupkeeptesting.h"
#include "tests/support/plugins/fakeplughost.h"

#include <cmath>
#include <string>

using namespace halyxtest;
using namespace upkeeptest;

namespace {

class ChannelSettingsTest : public MixerUpkeepTest {
protected:
    void TearDown() override {
        PLUXChannel::setRestoreContext(0);
        PLUXChannel::setLoadMessageHook(nullptr);
        MixerUpkeepTest::TearDown();
    }
    // A channel of the mixer built from the setup.
    UpkeepChannel* built(const char8* name, int32 number, const ChannelSetup& setup) {
        auto* channel = new UpkeepChannel(PLUXChannel::kKindAudio, name, number);
        channel->build(setup);
        EXPECT_TRUE(mixer->adoptChannel(channel));
        return channel;
    }
    static FAttributes* stored(PLUXChannel* channel) {
        auto* set = new FAttributes;
        EXPECT_TRUE(channel->storeAttributes(*set));
        return set;
    }
    static int32 valueOf(PLUXChannel* channel, int32 id) {
        UValue* value = channel->getValueById(id);
        return value ? value->getValue() : -1;
    }
    static std::string titleOf(PLUXChannel* channel) { return String(channel->getTitle()).text8(); }
};

// Keys written only when they carry something: "Tag" when non-empty, "Solo" when on, "SoloFlag"
// when non-zero; a channel without input filter writes "InputPhase" 0 and no filter data.
TEST_F(ChannelSettingsTest, conditionalKeysAreWrittenOnlyWhenTheyCarrySomething) {
    UpkeepChannel* channel = add(PLUXChannel::kKindAudio, "Audio 1", 1);
    struct Case {
        const char8* name;
        void (*prepare)(PLUXChannel&);
        const char8* present;
        const char8* absent;
    } cases[] = {
        {"plain", [](PLUXChannel&) {}, "InputPhase", "Tag"},
        {"plain", [](PLUXChannel&) {}, "Volume", "Solo"},
        {"plain", [](PLUXChannel&) {}, "IDString", "SoloFlag"},
        {"plain", [](PLUXChannel&) {}, "Listen Mode", "InputFilter"},
        {"plain", [](PLUXChannel&) {}, "Monitor", "InputGain"},
        {"tagged", [](PLUXChannel& c) { c.setTagText(String(u"Kick")); }, "Tag", "Solo"},
        {"soloed", [](PLUXChannel& c) { c.getSoloValue()->setValue(1); }, "Solo", "SoloFlag"},
        {"defeated", [](PLUXChannel& c) { c.setSoloFlags(PSoloClient::kSoloDefeat); }, "SoloFlag",
         "hasAudioInserts"},
    };
    for (const Case& c : cases) {
        c.prepare(*channel);
        FAttributes* set = stored(channel);
        EXPECT_NE(set->find(c.present), nullptr) << c.name << ": " << c.present;
        EXPECT_EQ(set->find(c.absent), nullptr) << c.name << ": " << c.absent;
        if (std::string(c.name) == "plain") {
            EXPECT_EQ(set->getIntValue("InputPhase"), 0);
        }
        set->release();
    }
    // Solo defeat is kept in bit 3, the remembered mute (bit 2) moves to bit 0.
    channel->setSoloFlags(PSoloClient::kSoloDefeat | PSoloClient::kUserMute);
    FAttributes* set = stored(channel);
    EXPECT_EQ(set->getIntValue("SoloFlag"), 0x9);
    set->release();
}

// An older set without "InputFilter" but with "InputGain" and "InputPhase" 1 gives a channel with
// a filter that gain and an inverted phase.
TEST_F(ChannelSettingsTest, anOlderInputGainSetReachesTheFilter) {
    ChannelSetup setup;
    setup.hasInputFilter = true;
    UpkeepChannel* channel = built("Audio 1", 1, setup);
    ASSERT_NE(channel->getInputFilter(), nullptr);
    auto* older = new FAttributes;
    auto* gain = new PLUXInputGainValue;
    gain->setGain(2.0); // +6 dB
    older->storeObject("InputGain", gain);
    gain->release();
    older->setInt("InputPhase", 1);
    channel->restoreSettings(*older, PLUXChannel::kRestoreProject, 0);
    older->release();
    UValue* filterGain = channel->getInputFilter()->getParameterValue(PluxCtrlInputFilter::kTagInputGain);
    UValue* phase = channel->getInputFilter()->getParameterValue(PluxCtrlInputFilter::kTagInputPhase);
    ASSERT_NE(filterGain, nullptr);
    ASSERT_NE(phase, nullptr);
    IChannelInputFilter* filter = channel->getInputFilterControl();
    ASSERT_NE(filter, nullptr);
    EXPECT_NEAR(filter->getInputGainFactor(), 2.f, 1e-3f);
    EXPECT_NEAR(channel->getInputFilter()->normalizedToPlain(PluxCtrlInputFilter::kTagInputGain,
                                                             filterGain->plugGetValueFloat() /
                                                                 filterGain->plugGetMaxFloat()),
                6.02, 0.05);
    EXPECT_TRUE(filter->isInputPhaseInverted());
    // Written back, the filter comes with its own set.
    FAttributes* again = stored(channel);
    EXPECT_NE(again->find("InputFilter"), nullptr);
    EXPECT_EQ(again->getIntValue("InputPhase"), 1);
    again->release();
}

// A stored monitor mode 2 comes back as 0 with "monitor" off, whatever range the set claims; mode
// 1 turns "monitor" on.
TEST_F(ChannelSettingsTest, theRetiredMonitorModeReadsAsOff) {
    UpkeepChannel* target = add(PLUXChannel::kKindAudio, "Audio 2", 2);
    const int32 range = target->getMonitorModeValue()->getMax();
    for (const int32 mode : {2, 1}) {
        target->getValueById(IMixerChannel::kMonitorTag)->setValue(0);
        auto* set = new FAttributes;
        auto* monitor = new FAttributes;
        monitor->setInt("Value", mode);
        monitor->setInt("Min", 0);
        monitor->setInt("Max", 30);
        set->setObject("Monitor", monitor, true);
        target->restoreSettings(*set, PLUXChannel::kRestoreProject, 0);
        set->release();
        EXPECT_EQ(target->getMonitorModeValue()->getValue(), mode == 2 ? 0 : 1) << mode;
        EXPECT_EQ(valueOf(target, IMixerChannel::kMonitorTag), mode == 2 ? 0 : 1) << mode;
        EXPECT_EQ(target->getMonitorModeValue()->getMax(), range) << mode;
    }
}

// What each mode restores: the name, solo and identity only in mode 0; the routing values in the
// main modes (0, 2), not in mode 1 unless the duplicate is partial; a partial duplicate leaves
// listen, the identity and the tag alone.
TEST_F(ChannelSettingsTest, eachRestoreModeReadsItsOwnKeys) {
    UpkeepChannel* source = add(PLUXChannel::kKindAudio, "Audio 1", 1);
    source->getSoloValue()->setValue(1);
    source->setTagText(String(u"Lead"));
    source->getInputBusValue()->setValue(55);
    source->getOutputBusValue()->setValue(66);
    source->getVuSelectValue()->setValue(1);
    FAttributes* set = stored(source);
    struct Case {
        int32 mode;
        int32 context;
        bool name;
        bool routing;
        bool output;
        bool meters;
    } cases[] = {
        {PLUXChannel::kRestoreProject, 0, true, true, true, true},
        {PLUXChannel::kRestoreExisting, 0, false, false, false, true},
        {PLUXChannel::kRestoreCopy, 0, false, true, true, true},
        {PLUXChannel::kRestoreTrackDevice, 0, false, false, false, true},
        {PLUXChannel::kRestoreExisting, PLUXChannel::kRestoreContextPartial, false, true, false, false},
        {PLUXChannel::kRestoreCopy, PLUXChannel::kRestoreContextPartial, false, true, false, false},
    };
    int32 number = 10;
    for (const Case& c : cases) {
        const std::string label = "mode " + std::to_string(c.mode) + " context " + std::to_string(c.context);
        UpkeepChannel* target =
            add(PLUXChannel::kKindAudio, ("Other " + std::to_string(number)).c_str(), number);
        ++number;
        const std::string ownName = titleOf(target);
        PLUXChannel::setRestoreContext(c.context);
        set->rewindLists();
        EXPECT_TRUE(target->restoreSettings(*set, c.mode, 0)) << label;
        PLUXChannel::setRestoreContext(0);
        EXPECT_EQ(titleOf(target) == titleOf(source), c.name) << label;
        if (!c.name) {
            EXPECT_EQ(titleOf(target), ownName) << label;
        }
        EXPECT_EQ(target->getSoloValue()->getValue(), c.name ? 1 : 0) << label;
        EXPECT_EQ(target->getTagText() == String(u"Lead"), c.name) << label;
        EXPECT_EQ(target->getInputBusValue()->getValue(), c.routing ? 55 : 0) << label;
        EXPECT_EQ(target->getOutputBusValue()->getValue(), c.output ? 66 : 0) << label;
        EXPECT_EQ(target->getVuSelectValue()->getValue() == 1, c.meters) << label;
    }
    set->release();
}

// "Listen Mode" present sets listen (0 while the mixer has no listen function); absent leaves it.
TEST_F(ChannelSettingsTest, aSetWithoutListenModeLeavesListenAlone) {
    UpkeepChannel* channel = add(PLUXChannel::kKindAudio, "Audio 1", 1);
    channel->getValueById(PLUXChannel::kIdListen)->setValue(1);
    auto* empty = new FAttributes;
    channel->restoreSettings(*empty, PLUXChannel::kRestoreProject, 0);
    EXPECT_EQ(valueOf(channel, PLUXChannel::kIdListen), 1);
    empty->setInt("Listen Mode", 1);
    channel->restoreSettings(*empty, PLUXChannel::kRestoreProject, 0);
    EXPECT_EQ(valueOf(channel, PLUXChannel::kIdListen), PLUXChannel::isListenFunctionAvailable() ? 1 : 0);
    empty->release();
}

// The stored identity names the channel's node only when it is a plain name: path syntax and
// control characters from a file are not taken.
TEST_F(ChannelSettingsTest, aStoredIdentityWithPathSyntaxIsNotTaken) {
    UpkeepChannel* channel = add(PLUXChannel::kKindAudio, "Audio 1", 1);
    struct Case {
        const char8* stored;
        const char8* expected;
    } cases[] = {
        {"Lead Vox", "Lead Vox"}, {"a/b", "Lead Vox"}, {"[Tag:3]", "Lead Vox"}, {"x\ny", "Lead Vox"}};
    for (const Case& c : cases) {
        auto* set = new FAttributes;
        set->setString8("IDString", c.stored);
        channel->restoreSettings(*set, PLUXChannel::kRestoreProject, 0);
        set->release();
        EXPECT_EQ(std::string(channel->getName()), c.expected) << c.stored;
    }
}

// A round trip through the set keeps the settings the channel writes.
TEST_F(ChannelSettingsTest, aStoredSetRestoresTheSameSettings) {
    UpkeepChannel* source = add(PLUXChannel::kKindAudio, "Audio 1", 1);
    UpkeepChannel* target = add(PLUXChannel::kKindAudio, "Audio 2", 2);
    source->getVolumeValue()->setGain(0.25);
    source->getVuSelectValue()->setValue(1);
    source->getLinkedPannerValue()->setValue(1);
    FAttributes* set = stored(source);
    target->restoreSettings(*set, PLUXChannel::kRestoreExisting, 0);
    set->release();
    EXPECT_NEAR(target->getVolumeValue()->getGain(), 0.25, 1e-3);
    EXPECT_EQ(target->getVuSelectValue()->getValue(), 1);
    EXPECT_EQ(target->getLinkedPannerValue()->getValue(), 1);
}

// The stored panner is restored in the channel's mode: a project's own channel and a new copy take
// the stored panner, settings laid onto an existing channel take the standard panner's settings
// (its pan position) onto the channel's own panner, a track's stored device attributes leave the
// panner alone. Every restore then names the panner after the channel, as the racks are.
TEST_F(ChannelSettingsTest, thePannerIsRestoredInTheChannelsModeAndNamedAfterTheChannel) {
    UpkeepChannel* source = built("Audio 1", 1, ChannelSetup{});
    ASSERT_NE(source->getPanner(), nullptr);
    // The panner component holds a pan of 0.25 (its state, as a processed block leaves it).
    auto* sourcePanner = static_cast<PluxCtrlPanner*>(source->getPannerDevice());
    Plux::PannerState quarter;
    quarter.pan = 0.25f;
    auto* stream = new fakeplughost::FakeStream;
    Plux::writePannerState(stream, quarter);
    ASSERT_TRUE(sourcePanner->setProcessorStateFromStream(stream, -1));
    stream->release();
    FAttributes* set = stored(source);
    struct Case {
        int32 mode;
        bool takesTheStoredPan;
    } cases[] = {
        {PLUXChannel::kRestoreProject, true},
        {PLUXChannel::kRestoreExisting, true},
        {PLUXChannel::kRestoreCopy, true},
        {PLUXChannel::kRestoreTrackDevice, false},
    };
    int32 number = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string name = "Vox " + std::to_string(number);
        UpkeepChannel* target = built(name.c_str(), number++, ChannelSetup{});
        ASSERT_NE(target->getPanner(), nullptr);
        set->rewindLists();
        target->restoreSettings(*set, c.mode, 0);
        PluxParamValue* pan = static_cast<PluxCtrlPanner*>(target->getPannerDevice())
                                  ->findParameterNode(IChannelPanner::kTagPanX);
        ASSERT_NE(pan, nullptr);
        EXPECT_EQ(pan->getNormalizedValue(), c.takesTheStoredPan ? 0.25 : 0.5);
        EXPECT_EQ(String(target->getPanner()->getChannelName()).text8(), titleOf(target));
    }
    set->release();
    // A renamed channel renames its panner too.
    auto* title = static_cast<UStringValue*>(source->getParameterValue(kTagTitle));
    ASSERT_NE(title, nullptr);
    title->plugSetText(u"Lead");
    EXPECT_EQ(String(source->getPanner()->getChannelName()).text8(), std::string("Lead"));
}

// A frozen channel's freeze player travels in the set as itself: a restore takes the player the
// set holds, or none without one; an object of another class is not taken; a partial duplicate
// leaves the player alone. The channel writes the player it holds back into its set.
TEST_F(ChannelSettingsTest, theFreezePlayerTravelsAsItselfInTheSet) {
    UpkeepChannel* channel = add(PLUXChannel::kKindAudio, "Audio 1", 1);
    auto* player = new PluxOpFreezePlayer(String(u"Freeze"));
    auto* holding = new FAttributes;
    player->addRef();
    holding->setObject("ChannelFreezePlayer", player, true);
    auto* other = new FAttributes;
    other->setObject("ChannelFreezePlayer", new UValue, true);
    auto* without = new FAttributes;
    struct Case {
        FAttributes* set;
        int32 mode;
        int32 context;
        bool held; // afterwards
    } cases[] = {
        {holding, PLUXChannel::kRestoreExisting, 0, true},
        {without, PLUXChannel::kRestoreExisting, PLUXChannel::kRestoreContextPartial, true},
        {without, PLUXChannel::kRestoreProject, 0, false},
        {holding, PLUXChannel::kRestoreProject, 0, true},
        {other, PLUXChannel::kRestoreExisting, 0, false},
    };
    for (const Case& c : cases) {
        PLUXChannel::setRestoreContext(c.context);
        channel->restoreSettings(*c.set, c.mode, 0);
        PLUXChannel::setRestoreContext(0);
        EXPECT_EQ(channel->getFreezePlayer(), c.held ? static_cast<PluxOperator*>(player) : nullptr)
            << "mode " << c.mode << " context " << c.context;
    }
    channel->restoreSettings(*holding, PLUXChannel::kRestoreExisting, 0);
    FAttributes* written = stored(channel);
    CmObject* kept = written->getObject("ChannelFreezePlayer");
    EXPECT_EQ(kept, static_cast<CmObject*>(player));
    if (kept) kept->release();
    written->release();
    FAttributes* unfrozen = stored(add(PLUXChannel::kKindAudio, "Audio 2", 2));
    EXPECT_EQ(unfrozen->getAttributes("ChannelFreezePlayer"), nullptr);
    EXPECT_FALSE(unfrozen->getObject("ChannelFreezePlayer"));
    unfrozen->release();
    for (FAttributes* set : {holding, other, without}) set->release();
    player->release();
}

// Freezing a channel freezes its insert rack up to the freeze position (the last pre-fader
// insert): those slots are switched off and locked, the slots behind it stay playable, and the
// process channel plays the freeze player. Unfreezing gives the slots back and releases the player.
TEST_F(ChannelSettingsTest, aChannelFreezeFreezesItsInsertsUpToTheFreezePosition) {
    ChannelSetup setup;
    setup.insertCount = 4;
    setup.preInsertCount = 2;
    UpkeepChannel* channel = built("Audio 1", 1, setup);
    ASlotFolder* inserts = channel->getInsertFolder();
    ASSERT_NE(inserts, nullptr);
    ASSERT_NE(channel->getProcessChannel(), nullptr);
    ASSERT_EQ(channel->getProcessChannel()->getFreezePosition(), 1);
    auto slotAt = [inserts](int32 i) { return static_cast<APluginSlot*>(inserts->getSlot(i)); };
    for (int32 i = 0; i < 4; ++i) slotAt(i)->getOnValue()->setValue(1);

    channel->setFrozen(true, false, false);
    EXPECT_FALSE(channel->isChannelFrozen()) << "frozen without a freeze player";
    EXPECT_TRUE(slotAt(0)->getOnValue()->getValue() == 1) << "a refused freeze changed the slots";

    auto* player = new PluxOpFreezePlayer(String(u"Freeze"));
    auto* holding = new FAttributes;
    holding->setObject("ChannelFreezePlayer", player, true);
    channel->restoreSettings(*holding, PLUXChannel::kRestoreExisting, 0);
    holding->release();
    ASSERT_EQ(channel->getFreezePlayer(), static_cast<PluxOperator*>(player));

    channel->setFrozen(true, false, false);
    EXPECT_TRUE(channel->isChannelFrozen());
    EXPECT_TRUE(channel->getProcessChannel()->isFrozen()) << "the process channel does not play the file";
    EXPECT_EQ(valueOf(channel, PLUXChannel::kIdFreeze), 1);
    EXPECT_FALSE(channel->getEditInsertValue()->plugIsEnabled());
    struct Row {
        int32 slot;
        bool frozen;
    } rows[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        APluginSlot* slot = slotAt(row.slot);
        EXPECT_EQ(slot->isFrozen(), row.frozen);
        EXPECT_EQ(slot->getOnValue()->getValue(), row.frozen ? 0 : 1);
        EXPECT_EQ(slot->hasNodeFlag(PDeviceNode::kNodeFrozen), row.frozen) << "the lock does not follow";
    }

    channel->setFrozen(false, false, false);
    EXPECT_FALSE(channel->isChannelFrozen());
    EXPECT_EQ(channel->getFreezePlayer(), nullptr) << "the live channel keeps its player";
    EXPECT_FALSE(channel->getProcessChannel()->isFrozen());
    EXPECT_EQ(valueOf(channel, PLUXChannel::kIdFreeze), 0);
    EXPECT_TRUE(channel->getEditInsertValue()->plugIsEnabled());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        EXPECT_FALSE(slotAt(row.slot)->isFrozen());
        EXPECT_EQ(slotAt(row.slot)->getOnValue()->getValue(), 1) << "the slot's switch did not come back";
        EXPECT_FALSE(slotAt(row.slot)->hasNodeFlag(PDeviceNode::kNodeFrozen));
    }
}

// A device whose editor follows the plug-in device's "edit" tag, as a plug-in's does.
class InsertEditorDevice : public PDevice {
public:
    InsertEditorDevice() : PDevice("Editor", nullptr) {}
    ~InsertEditorDevice() override { editor.setController(nullptr, 0, false); }
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override {
        static const PParameterEntry entries[] = {
            {4101, &parameterMember<InsertEditorDevice, &InsertEditorDevice::editor>, "edit", nullptr,
             nullptr, false, false},
        };
        static const PParameterTable table{entries, 1};
        return queryParameterTable(table, *this, request, tagOrIndex, name);
    }
    UValue editor;
};

// Closing a channel's editors (the mixer's "close all editors") closes its inserts' plug-in
// editors too, not only the panners'.
TEST_F(ChannelSettingsTest, closingTheChannelsEditorsClosesItsInsertEditors) {
    ChannelSetup setup;
    setup.insertCount = 2;
    UpkeepChannel* channel = built("Audio 1", 1, setup);
    ASlotFolder* inserts = channel->getInsertFolder();
    ASSERT_NE(inserts, nullptr);
    auto* slot = static_cast<APluginSlot*>(inserts->getSlot(1));
    auto* device = new InsertEditorDevice;
    slot->setDevice(device, true);
    slot->getEditValue()->setValueWith(1, true);
    if (UpdateHandler* updates = UpdateHandler::instance(false)) updates->deliverDeferedChanges(nullptr);
    ASSERT_EQ(device->editor.getValue(), 1);
    channel->closeEditors();
    if (UpdateHandler* updates = UpdateHandler::instance(false)) updates->deliverDeferedChanges(nullptr);
    EXPECT_EQ(slot->getEditValue()->getValue(), 0);
    EXPECT_EQ(device->editor.getValue(), 0) << "the insert's editor stays open";
}

} // namespace
