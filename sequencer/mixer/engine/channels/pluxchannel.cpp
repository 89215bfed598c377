/*
 * Builds a mixer channel's common part, keeps its values, connects it to the process graph and
 * takes it apart again. A constructor makes the values first. build() then adds devices and slot
 * racks according to a ChannelSetup, describes them in a PluxProcessChannelSetup and puts the
 * resulting process channel under the process root. Afterwards slot messages and value changes
 * arrive in notify(), which passes them to the process channel or to the value reactions, while
 * the graph asks its questions through OwnerPart. Changes to the graph are made with the engine
 * suspended and are followed by a scheduled resume. The destructor reverses this: graph first,
 * then slots and values, and the helper parts near the end. A table shared by the channels of the
 * program can replace the default setup of a kind.
 */
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/ui/values/ustringlistvalue.h"

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/channels/pluxprocesscontrolchannel.h"
#include "sequencer/audio/graph/disk/pluxopfreezeplayer.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/processors/ichannelpanner.h"
#include "sequencer/mixer/processors/ichannelprocessor.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/editionlimit.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "sequencer/win/edition/editionstore.h"

#include <cmath>
#include <string>

CMOBJECT_REGISTER(PLUXChannel, PMixerChannel, 0)

namespace {

FTranslatedString kInsertsTitle = {WideLiteralCache::instance()->wideString("Ins."), nullptr};
FTranslatedString kStudioSendsTitle = {WideLiteralCache::instance()->wideString("Studio Sends"), nullptr};
// Joined with the slot number in addSendSlots(), so that the first studio slot is called "Studio
// 1" in the untranslated text.
FTranslatedString kStudioWord = {WideLiteralCache::instance()->wideString("Studio"), nullptr};

// The top level of the meters shown on the fader scale: the fader taper's bar maximum, the
// float square root of 2.
const float kFaderTopLevel = std::sqrt(2.f);

// The installed setups by kind (the application's start-up installs them).
struct InstalledSetup {
    ChannelSetup setup;
    // Tells a kind that was installed with a default setup from one that was never installed. The
    // setup alone can't show this, because installChannelSetups() installs plain default setups
    // for inputs and outputs.
    bool installed = false;
};
// The kind is the index into the table, so the size is the highest kind plus one. A kind numbered
// above kKindControlRoom would be refused by the range checks until this constant grows with it.
constexpr int32 kSetupKinds = PLUXChannel::kKindControlRoom + 1;
InstalledSetup installedSetups[kSetupKinds];

// Clones a value and gives the copy its concrete type back. The value must not be null, so the
// copied channel needs its full set of values.
template <class T> T* copyValue(const T* value) {
    return static_cast<T*>(value->clone());
}

// Makes the controller the one that hears the value's changes under this id. A null value is
// skipped, which lets callers pass the answer of getValueById() without a check. The copy
// constructor and releaseValues() read the id back with getTag().
void bindTo(UValue* value, CmObject* controller, int32 id) {
    if (value) value->setController(controller, id, false);
}

// The channel's own values that the value table answers by id.
constexpr int32 kOwnValueIds[] = {
    kTagVolume,
    PLUXChannel::kIdClip,
    PLUXChannel::kIdPeak,
    PLUXChannel::kIdMeter,
    PLUXChannel::kIdVuSelect,
    PLUXChannel::kIdClick,
    PLUXChannel::kIdClickVolume,
    PLUXChannel::kIdClickPan,
    // The routing values: a drop or a linked edit sets them before any control has asked.
    IProcessChannelOwner::kInputBusTag,
    IProcessChannelOwner::kOutputBusTag,
};

} // namespace

//------------------------------------------------------------------------------------------------
// What the process graph asks of the channel

class PLUXChannel::OwnerPart final : public IProcessChannelOwner {
public:
    explicit OwnerPart(PLUXChannel* channel) : channel(channel) {}

    // Answers an empty string when the channel has no path or the path has no 8-bit text. The
    // conversion has to come before text8() is read.
    std::string getDevicePath() const override {
        String path;
        if (!channel->getPath(path)) return std::string();
        path.toMultiByte();
        return path.text8() ? std::string(path.text8()) : std::string();
    }
    bool hasOutputBusValue() const override { return true; }
    int32 getOutputBusValue() const override { return channel->outputBus->getValue(); }
    // Routing the channel to the bus comes with the routing values; the id is kept.
    void setOutputBusValue(int32 busId) override { channel->outputBus->setValue(busId); }

    String getChannelName() const override {
        String name(channel->getTitle());
        return name;
    }
    int32 getChannelKind() const override { return channel->kind; }
    // Answers the two settings the graph can ask for by number. A number that is not known here
    // gives 0, the same answer as a setting that is at 0.
    int32 getChannelSetting(int32 number) const override {
        switch (number) {
        case kMeterPositionSetting:
            return channel->vuSelect->getValue();
        case kListenPostFaderSetting:
            return channel->listenPos->getValue();
        default:
            return 0;
        }
    }
    // Inactive and never busy until automation exists.
    IChannelAutomation& getAutomation() override { return automation; }
    bool hasNoProcessing() const override { return channel->hasNoProcessing(); }

    ISlotList* getRoutingSlotList(int32 list) const override {
        ASlotFolder* folder = channel->routingFolder(list);
        return folder ? folder->getSlotList() : nullptr;
    }
    // Sets the routing value named by the tag to 0 through setValue(), so it takes the same way as
    // another change of that value. Other tags are ignored.
    void clearRoutingValue(int32 tag) override {
        if (tag == kOutputBusTag) channel->outputBus->setValue(0);
        if (tag == kInputBusTag) channel->inputBus->setValue(0);
    }
    void clearSlotRoutingValue(int32 list, int32 number) override {
        if (ASlot* slot = slotOf(list, number)) slot->setOutputBusId(0);
    }
    void reapplySlotRoutingValue(int32 list, int32 number) override {
        if (ASlot* slot = slotOf(list, number)) slot->reResolveDestination();
    }

private:
    // Finds a slot by rack number and slot number. Slot numbers count from 1 on the graph's side
    // and from 0 in the folder, so number 3 becomes getSlot(2). The answer is null when the rack
    // was not built, and both callers check for that.
    ASlot* slotOf(int32 list, int32 number) const {
        ASlotFolder* folder = channel->routingFolder(list);
        return folder ? folder->getSlot(number - 1) : nullptr;
    }

    // A plain pointer without a reference of its own. The channel makes this part and deletes it
    // in its destructor, and a counted reference would keep the channel alive for good.
    PLUXChannel* channel;
    IChannelAutomation automation;
};

// Gives the channel a second interface without a second base class. Reference counting and
// interface queries go to the channel, so holding this part means holding the channel, and the
// part itself is deleted only by the channel's destructor.
class PLUXChannel::RoutingPart final : public IRoutingTarget {
public:
    explicit RoutingPart(PLUXChannel* channel) : channel(channel) {}
    tresult queryInterface(const TUID& iid, void** obj) override { return channel->queryInterface(iid, obj); }
    uint32 addRef() override { return channel->addRef(); }
    uint32 release() override { return channel->release(); }
    int32 connect(FUnknown* other) override { return channel->connect(other); }
    bool isConnected(FUnknown* other) override { return channel->isConnected(other); }

private:
    PLUXChannel* channel;
};

// Works like RoutingPart: the count and the queries are the channel's, and the one call of its
// own, describeInputTo(), is passed on.
class PLUXChannel::InputSourcePart final : public IChannelInputSource {
public:
    explicit InputSourcePart(PLUXChannel* channel) : channel(channel) {}
    tresult queryInterface(const TUID& iid, void** obj) override { return channel->queryInterface(iid, obj); }
    uint32 addRef() override { return channel->addRef(); }
    uint32 release() override { return channel->release(); }
    tresult describeInputTo(FUnknown* target) override { return channel->describeInputTo(target); }

private:
    PLUXChannel* channel;
};

//------------------------------------------------------------------------------------------------
// Construction

PLUXChannel::PLUXChannel() : PMixerChannel() {
    // Makes the values but doesn't bind the meter values or point the proxies at them. The meter
    // and the other proxies therefore have no target in a channel made this way, a case the copy
    // constructor has to allow for.
    makeValues();
}

// Makes a channel ready to be shown before build() has run: values are made, the meter values
// report to the channel, and the proxies have their targets. The meter limits and the click
// defaults are set here and not in makeValues(), so a channel from the default constructor doesn't
// get them.
PLUXChannel::PLUXChannel(const char8* name, const char16* title, FNode* parent, int32 mixerIndex)
    : PMixerChannel(name, title, parent, mixerIndex) {
    makeValues();
    bindMeterValues();
    allMeterLevel->plugSetMaxFloat(kFaderTopLevel);
    allMeterMaxLevel->plugSetMaxFloat(kFaderTopLevel);
    peakLevel->plugSetMaxFloat(kPeakMaximum);
    linkedPanner->setValue(0);
    monitorMode->setMax(2);
    // The click plays at unity: the default field of a volume value is the gain 1.0, whose
    // position the curve in use gives.
    clickVolume->setGainSilently(1.0);
    // The middle of the normalized range from 0 to 1, so the click starts in the centre.
    clickPan->setNormalized(0.5f);
    bindTo(click, this, kIdClick);
    bindTo(clickPan, this, kIdClickPan);
    bindTo(clickVolume, this, kIdClickVolume);
    click->plugSetEnabled(false);
}

// Clones the values but makes the six proxies and the three helper parts new, because a proxy
// would keep the other channel's target and a part holds a pointer to its channel. Process
// channel, racks and processors are not taken over here, so the copy needs a build() of its own
// before it takes part in the graph.
PLUXChannel::PLUXChannel(const PLUXChannel& other)
    : PMixerChannel(other), kind(other.kind), streamCount(copyValue(other.streamCount)),
      resetSwitch(copyValue(other.resetSwitch)), bypassAll(copyValue(other.bypassAll)),
      ioChanged(copyValue(other.ioChanged)), editSetting(copyValue(other.editSetting)),
      editInsert(copyValue(other.editInsert)), automationMeter(copyValue(other.automationMeter)),
      recordEnable(copyValue(other.recordEnable)), monitorMode(copyValue(other.monitorMode)),
      monitor(copyValue(other.monitor)), mute(copyValue(other.mute)), solo(copyValue(other.solo)),
      soloDefeat(copyValue(other.soloDefeat)), volume(copyValue(other.volume)),
      outputBus(copyValue(other.outputBus)), inputBus(copyValue(other.inputBus)),
      directRoutingGate(copyValue(other.directRoutingGate)), linkedPanner(copyValue(other.linkedPanner)),
      freeze(copyValue(other.freeze)), compressorPreEq(copyValue(other.compressorPreEq)),
      lastMeterPoll(other.lastMeterPoll), peakHoldTime(other.peakHoldTime),
      meterFallRate(other.meterFallRate), peakLevel(copyValue(other.peakLevel)),
      clipFlag(copyValue(other.clipFlag)), vuSelect(copyValue(other.vuSelect)),
      vuRange(copyValue(other.vuRange)), meterCountTarget(copyValue(other.meterCountTarget)),
      channelMeter(copyValue(other.channelMeter)), auxMeter(copyValue(other.auxMeter)),
      allMeterLevel(copyValue(other.allMeterLevel)), allMeterMaxLevel(copyValue(other.allMeterMaxLevel)),
      meter(new UValueProxy), allMeter(new UValueProxy), allMeterMax(new UValueProxy), peak(new UValueProxy),
      clip(new UValueProxy), vuCount(new UValueProxy), listen(copyValue(other.listen)),
      listenPos(copyValue(other.listenPos)), click(copyValue(other.click)),
      clickVolume(copyValue(other.clickVolume)), clickPan(copyValue(other.clickPan)),
      legacyInputCode(other.legacyInputCode), legacyOutputCode(other.legacyOutputCode),
      savedBypassMask(other.savedBypassMask), tagText(other.tagText),
      legacyBusCodesPending(other.legacyBusCodesPending), reactivateProcessing(other.reactivateProcessing),
      ownerPart(new OwnerPart(this)), routingPart(new RoutingPart(this)),
      inputSourcePart(new InputSourcePart(this)) {
    for (int32 i = 0; i < kLegacySendCodes; ++i) legacySendCodes[i] = other.legacySendCodes[i];
    // The copied routing values keep kind and selection but belong to the copy.
    outputBus->setChannel(this);
    inputBus->setChannel(this);
    // The copy's values are its own: where the copied channel controls a value, the copy
    // controls its copy (a copied value would still report to the other channel), and its
    // proxies stand for its own meter values. Engine objects stay with the copied channel.
    UValue* values[kValueCount];
    // getValues() answers in a fixed order, so entry i here is the clone of entry i in the other
    // channel's list. The proxy mapping below depends on that.
    getValues(values);
    for (UValue* value : values)
        if (value->getController() == static_cast<const CmObject*>(&other))
            value->setController(this, value->getTag(), false);
    // Each proxy stands for the copy's counterpart of what the copied channel's proxy stands for
    // (nothing when that one has no target, as in a channel the meta-class creator made).
    UValue* otherValues[kValueCount];
    other.getValues(otherValues);
    // Translates a value of the other channel into this channel's value by its position in the
    // list. If the other meter proxy stands for auxMeter, found at index 26, the answer is
    // values[26], which is this channel's auxMeter. A target that is null or not in the list gives
    // null.
    auto counterpart = [&](const UValue* target) -> UValue* {
        for (int32 i = 0; target && i < kValueCount; ++i)
            if (otherValues[i] == target) return values[i];
        return nullptr;
    };
    const UValueProxy* const otherProxies[] = {other.meter, other.allMeter, other.allMeterMax,
                                               other.peak,  other.clip,     other.vuCount};
    UValueProxy* const proxies[] = {meter, allMeter, allMeterMax, peak, clip, vuCount};
    // Both proxy arrays must name the same proxies in the same order, since they are paired by
    // index alone.
    for (int32 i = 0; i < 6; ++i) proxies[i]->setTarget(counterpart(otherProxies[i]->getTarget()));
}

// Makes the 40 values in the order in which getValues() lists them, and then the helper parts. A
// new value has to be added here, in the copy constructor, in getValues() and to kValueCount. If
// it is missing from the list, it is neither released nor rebound in a copy.
void PLUXChannel::makeValues() {
    streamCount = new UIntValue(0, 1);
    resetSwitch = new UValue;
    bypassAll = new UValue;
    ioChanged = new UValue;
    editSetting = new UValue;
    editInsert = new UValue;
    automationMeter = new UIntValue(0, 1);
    recordEnable = new UValue;
    monitorMode = new UIntValue(0, 1);
    monitor = new UValue;
    mute = new UValue;
    solo = new UValue;
    soloDefeat = new UValue;
    volume = new PLUXVolumeValue;
    outputBus = new PLUXBusValue;
    inputBus = new PLUXBusValue;
    directRoutingGate = new UValue;
    linkedPanner = new UValue;
    freeze = new UValue;
    compressorPreEq = new UValue;
    peakLevel = new PluxMeterFloatValue;
    clipFlag = new UValue;
    vuSelect = new UIntValue(0, 1);
    vuRange = new UIntValue(0, 1);
    meterCountTarget = new UIntValue(0, 1);
    channelMeter = new PluxChannelMeterValue;
    auxMeter = new PluxChannelMeterValue;
    allMeterLevel = new PluxMeterFloatValue;
    allMeterMaxLevel = new PluxMeterFloatValue;
    meter = new UValueProxy;
    allMeter = new UValueProxy;
    allMeterMax = new UValueProxy;
    peak = new UValueProxy;
    clip = new UValueProxy;
    vuCount = new UValueProxy;
    listen = new UValue;
    listenPos = new UValue;
    click = new UValue;
    clickVolume = new PLUXVolumeValue;
    clickPan = new PLUXPanValue;
    ownerPart = new OwnerPart(this);
    routingPart = new RoutingPart(this);
    inputSourcePart = new InputSourcePart(this);
    // Every channel starts with its direct routing open and reports its fader edits to itself.
    directRoutingGate->setValue(1);
    bindTo(getValueById(kTagVolume), this, kTagVolume);
}

void PLUXChannel::bindMeterValues() {
    // The channel meter and the auxiliary meter share one id, so the id alone doesn't tell which
    // of them sent a change. The meter proxy starts with the channel meter as its target.
    bindTo(channelMeter, this, kIdMeter);
    bindTo(auxMeter, this, kIdMeter);
    bindTo(peakLevel, this, kIdPeak);
    bindTo(clipFlag, this, kIdClip);
    bindTo(allMeterLevel, this, kIdAllMeter);
    bindTo(allMeterMaxLevel, this, kIdAllMeterMax);
    meter->setTarget(channelMeter);
    allMeter->setTarget(allMeterLevel);
    allMeterMax->setTarget(allMeterMaxLevel);
    peak->setTarget(peakLevel);
    clip->setTarget(clipFlag);
    vuCount->setTarget(meterCountTarget);
}

//------------------------------------------------------------------------------------------------
// Destruction

PLUXChannel::~PLUXChannel() {
    // Has to come before the teardown: a message posted to this channel and still waiting, such as
    // the buffer setup an audio channel posts to itself, would otherwise be delivered to a
    // destroyed object.
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
    // The direct-monitoring nodes leave the mixer's root with the channel.
    PLUXChannel::removeDirectMonitoring();
    // Stays in force until the destructor ends, so values that change during the teardown are not
    // taken for edits by the user.
    UValueEditSuppression quiet;
    closeEditors();
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    {
        // The one resume of the suspension above, scheduled when the channel has left the graph
        // and told its dependents: a second one would end a suspension someone else holds.
        resumeEngineLater later;
        if (IChannelProcessor* filter = IChannelProcessor::of(inputFilter)) filter->releaseComponent();
        if (panner) {
            panner->detachSendLink();
            panner->releaseComponent();
        }
        if (eq) eq->releaseComponent();
        if (IChannelProcessor* comp = IChannelProcessor::of(compressor)) comp->releaseComponent();
        // The process channel goes before the freeze player and the source operator are released
        // below, because it may still be playing through them. From here on processChannel is
        // null, and slot messages that arrive during the rest of the teardown are dropped in
        // notify().
        releaseProcessChannel();
        setInputBusOperator(nullptr);
        setOutputBusOperator(nullptr);
        if (freezePlayer) {
            freezePlayer->release();
            freezePlayer = nullptr;
        }
        if (insertFolder) insertFolder->reset();
        if (sourceOperator) {
            sourceOperator->release();
            sourceOperator = nullptr;
        }
        if (speakerNameList) {
            speakerNameList->release();
            speakerNameList = nullptr;
        }
        notifyChanged(UValue::kDestroyed);
    }
    // The slots hold this channel as a dependent. They have to forget it before it is gone, or a
    // later slot message would go to a destroyed channel.
    unwatchSendSlots();
    releaseValues();
    releaseMeterState();
    // The parts are deleted only now because the process channel was given ownerPart as its owner
    // and could ask it questions until it was released above.
    delete inputSourcePart;
    delete routingPart;
    delete ownerPart;
    releaseMixerChannelPart();
}

// Fills the array with the channel's values in the order of construction. Other code relies on the
// positions: the copy constructor pairs two channels by index, and releaseValues() walks the list
// backwards. kValueCount must match the number of entries. If it were larger, the last entries
// would be null and both users would dereference them.
void PLUXChannel::getValues(UValue* (&out)[kValueCount]) const {
    UValue* values[kValueCount] = {streamCount,
                                   resetSwitch,
                                   bypassAll,
                                   ioChanged,
                                   editSetting,
                                   editInsert,
                                   automationMeter,
                                   recordEnable,
                                   monitorMode,
                                   monitor,
                                   mute,
                                   solo,
                                   soloDefeat,
                                   volume,
                                   outputBus,
                                   inputBus,
                                   directRoutingGate,
                                   linkedPanner,
                                   freeze,
                                   compressorPreEq,
                                   peakLevel,
                                   clipFlag,
                                   vuSelect,
                                   vuRange,
                                   meterCountTarget,
                                   channelMeter,
                                   auxMeter,
                                   allMeterLevel,
                                   allMeterMaxLevel,
                                   meter,
                                   allMeter,
                                   allMeterMax,
                                   peak,
                                   clip,
                                   vuCount,
                                   listen,
                                   listenPos,
                                   click,
                                   clickVolume,
                                   clickPan};
    for (int32 i = 0; i < kValueCount; ++i) out[i] = values[i];
}

void PLUXChannel::releaseValues() {
    UValue* values[kValueCount];
    getValues(values);
    // The proxies let go of their targets first, then every value goes in the reverse order of
    // construction.
    for (UValueProxy* proxy : {meter, allMeter, allMeterMax, peak, clip, vuCount}) proxy->setTarget(nullptr);
    for (int32 i = kValueCount - 1; i >= 0; --i) {
        UValue* value = values[i];
        // Somebody else may hold a reference, so the value can outlive this release. Clearing the
        // controller keeps it from reporting to a destroyed channel. A value that meanwhile
        // reports to another controller keeps that one.
        if (value->getController() == this) value->setController(nullptr, value->getTag(), false);
        value->release();
    }
}

//------------------------------------------------------------------------------------------------
// Common object operations

tresult PLUXChannel::queryInterface(const TUID& iid, void** obj) {
    // The channel's own two interfaces are answered by helper parts, then the mixer channel
    // interfaces are tried, and the base class comes last. A null result pointer is refused before
    // anything is counted.
    if (!obj) return kInvalidArgument;
    if (iid == IChannelInputSource::iid) {
        // The reference is taken on the channel although the pointer handed out is the part's. The
        // part passes release() on to the channel, so the two calls balance.
        addRef();
        *obj = static_cast<IChannelInputSource*>(inputSourcePart);
        return kResultOk;
    }
    if (iid == IRoutingTarget::iid) {
        addRef();
        *obj = static_cast<IRoutingTarget*>(routingPart);
        return kResultOk;
    }
    if (queryMixerChannel(iid, obj)) return kResultOk;
    return PMixerChannel::queryInterface(iid, obj);
}

// Sorts messages by sender. Those of send slots and plug-in slots go to the process channel and
// end here, even when no process channel exists or the slot belongs elsewhere. Changes of the
// channel's own values go through their reactions.
void PLUXChannel::notify(CmObject* sender, int32 message) {
    // The range test needs the send slot's message numbers to be consecutive. The type test beside
    // it is needed because another sender may use the same numbers for something else.
    if (message >= ASendSlot::kDestinationUpdated && message <= ASendSlot::kLevelEdited && sender &&
        sender->isTypeOf("ASendSlot")) {
        auto* slot = static_cast<ASendSlot*>(sender);
        if (processChannel && slot->getOwner() == this)
            processChannel->onSlotMessage(slot->getChannelSlot(), message);
        return;
    }
    // An insert slot loaded, is removing or switched its plug-in: the insert chain follows.
    if ((message == APluginSlot::kPluginLoaded || message == APluginSlot::kBeforeDeviceRemoved ||
         message == APluginSlot::kActiveChanged) &&
        sender && sender->isTypeOf("APluginSlot")) {
        auto* slot = static_cast<APluginSlot*>(sender);
        if (processChannel && slot->getFolder() == insertFolder) {
            processChannel->onSlotMessage(slot->getChannelSlot(), message);
            // A loaded plug-in is followed by a second message about its active state, so the
            // chain takes up both the new plug-in and whether it is switched on, without the slot
            // having to send the second one.
            if (message == APluginSlot::kPluginLoaded)
                processChannel->onSlotMessage(slot->getChannelSlot(), APluginSlot::kActiveChanged);
        }
        return;
    }
    // The channel's own values: their reactions (pluxchannelreactions.cpp).
    if (message == UValue::kChanged)
        if (UValue* value = UValue::cast(sender); value && value->getController() == this)
            if (!reactToValueChange(value)) return;
    // Reached by messages that no branch above has consumed, and by a value change whose reaction
    // answered true. A reaction that answers false ends the matter, and the base class doesn't
    // hear of the change.
    PMixerChannel::notify(sender, message);
}

// Looks a rack up by its name. Going through std::string compares the characters instead of the
// pointers and turns a null name into an empty one. A known name still gives null when the setup
// asked for no such slots.
ASlotFolder* PLUXChannel::getSlotRack(const char8* name) {
    const std::string wanted(name ? name : "");
    if (wanted == ASlotFolder::kInsertSlots) return insertFolder;
    if (wanted == ASlotFolder::kSendSlots) return sendFolder;
    if (wanted == ASlotFolder::kFoldbackSlots) return foldbackFolder;
    return nullptr;
}

//------------------------------------------------------------------------------------------------
// Build

ASlotFolder* PLUXChannel::addFolder(const char8* name) {
    auto* folder = new ASlotFolder(name, this);
    addChild(folder);
    return folder;
}

// Fills a rack with one of three kinds of slot. Sends (false, false) are named "1", "2" and so on
// and keep the slot's defaults. Outputs (true, false) have the same names but start inactive at
// level 1. Studio sends (true, true) are named "Studio 1", start inactive and keep the default
// level.
void PLUXChannel::addSendSlots(ASlotFolder* folder, int32 count, bool outputKind, bool studio) {
    const ASendSlot::Mode mode = outputKind ? ASendSlot::kOutputMode : ASendSlot::kSendMode;
    for (int32 i = 0; i < count; ++i) {
        auto* slot = new ASendSlot(this, i, mode);
        String name;
        if (studio) {
            String word(FTranslatedString::get(kStudioWord));
            word.toMultiByte();
            name.printf("%s %d", word.text8() ? word.text8() : "", int(i + 1));
        } else {
            name.printf("%d", int(i + 1));
        }
        name.toMultiByte();
        slot->setName(name.text8());
        if (outputKind) slot->setActive(false);
        if (outputKind && !studio) slot->setLevel(1.f);
        // Lets notify() hear the slot's destination and level messages. unwatchSendSlots() takes
        // this back in the destructor.
        slot->addDependent(this);
        folder->addChild(slot);
    }
}

// Tells the send, output and studio slots which process channel they belong to, or with null that
// there is none. The insert rack is left out because its slots are APluginSlot objects, and the
// cast below holds only for racks filled by addSendSlots().
void PLUXChannel::setSendSlotsProcessChannel(PluxProcessChannel* unit) {
    for (ASlotFolder* folder : {sendFolder, outputFolder, foldbackFolder}) {
        const int32 count = folder ? folder->countSlots() : 0;
        for (int32 i = 0; i < count; ++i)
            if (auto* slot = static_cast<ASendSlot*>(folder->getSlot(i))) slot->setProcessChannel(unit);
    }
}

void PLUXChannel::unwatchSendSlots() {
    for (ASlotFolder* folder : {insertFolder, sendFolder, outputFolder, foldbackFolder}) {
        const int32 count = folder ? folder->countSlots() : 0;
        for (int32 i = 0; i < count; ++i)
            if (ASlot* slot = folder->getSlot(i)) slot->removeDependent(this);
    }
}

// Maps the graph's list numbers to racks: 0 is sends, 1 is outputs, 2 is studio sends. OwnerPart
// uses these numbers for its slot calls, so they have to stay in step with what the graph passes.
ASlotFolder* PLUXChannel::routingFolder(int32 list) const {
    switch (list) {
    case 0:
        return sendFolder;
    case 1:
        return outputFolder;
    case 2:
        return foldbackFolder;
    default:
        return nullptr;
    }
}

IChannelPanner* PLUXChannel::createPanner() {
    return IChannelPanner::create(true, false);
}

PDevice* PLUXChannel::getEq() const {
    return eq ? eq->getDevice() : nullptr;
}

PDevice* PLUXChannel::getPannerDevice() const {
    return panner ? panner->getDevice() : nullptr;
}

IChannelInputFilter* PLUXChannel::getInputFilterControl() const {
    return IChannelInputFilter::of(inputFilter);
}

// Builds the channel once; while a process channel exists, another call returns without a change.
// The order matters: devices and racks must exist before the chain description collects their
// operators and slot lists, the process channel must exist before the slots are told about it, and
// the names are passed on when every rack is there. Slot counts of zero or less leave their rack
// pointer unset.
void PLUXChannel::build(const ChannelSetup& setup) {
    if (processChannel) return;
    UValueEditSuppression quiet;
    streamCount->setMax(kMaxStreams);
    meterCountTarget->setMax(kMaxStreams);

    if (setup.hasInputFilter) {
        if (IChannelProcessor* filter = IChannelProcessor::create(IChannelProcessor::kInputFilter)) {
            inputFilter = filter->getDevice();
            addChild(inputFilter);
        }
    }
    panner = createPanner();
    if (panner) {
        // The channel is not in the mixer's tree yet (the mixer adopts it once it is made), so
        // the mixer device is the one the program runs.
        if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance()) panner->setPanLaw(mixer->getPanLaw());
        addChild(panner->getDevice());
    }
    if (setup.insertCount > 0) {
        insertFolder = addFolder("Inserts");
        insertFolder->setTitle(FTranslatedString::get(kInsertsTitle));
        insertFolder->setPreFaderCount(setup.preInsertCount);
        for (int32 i = 0; i < setup.insertCount; ++i) {
            auto* slot = new APluginSlot(i);
            slot->setName(std::to_string(i + 1).c_str());
            // The channel hears the slot's loads, removals and switches (notify).
            slot->addDependent(this);
            insertFolder->addChild(slot);
        }
    }
    // Without insert slots there is nothing to edit, so the switch is disabled. setFrozen()
    // applies the same rule and adds that a frozen channel can't edit its inserts.
    editInsert->plugSetEnabled(setup.insertCount > 0);
    if (setup.sendCount > 0) {
        sendFolder = addFolder("Sends");
        addSendSlots(sendFolder, setup.sendCount, false, false);
        // The link state comes from the channel's value, so a channel whose linkedPanner is
        // already on starts with linked send panners.
        if (panner) panner->setSendLink(linkedPanner->getValue() != 0);
    }
    if (setup.outputCount > 0) {
        outputFolder = addFolder("Outputs");
        addSendSlots(outputFolder, setup.outputCount, true, false);
    }
    if (setup.foldbackCount > 0) {
        foldbackFolder = addFolder("Foldbacks");
        foldbackFolder->setTitle(FTranslatedString::get(kStudioSendsTitle));
        addSendSlots(foldbackFolder, setup.foldbackCount, true, true);
    }
    if (setup.hasEq) {
        eq = IChannelProcessor::create(IChannelProcessor::kEqualizer);
        if (eq) addChild(eq->getDevice());
    }
    if (setup.hasCompressor) {
        if (IChannelProcessor* comp = IChannelProcessor::create(IChannelProcessor::kCompressor)) {
            compressor = comp->getDevice();
            addChild(compressor);
            // A new compressor starts bypassed.
            if (UValue* bypass = compressor->findValue(PDeviceParameterName::kBypass)) bypass->setValue(1);
        }
    }
    compressorPreEq->setValue(0);

    PluxProcessChannelSetup chain;
    // The process channel is handed a plain pointer to the part. The part must therefore live
    // longer than the process channel, which is why the destructor deletes it after
    // releaseProcessChannel().
    chain.owner = ownerPart;
    // A rack or processor that the setup left out goes into the chain as null. The same holds for
    // the entries below.
    chain.insertSlots = insertFolder ? insertFolder->getSlotList() : nullptr;
    chain.sendSlots = sendFolder ? sendFolder->getSlotList() : nullptr;
    IChannelProcessor* filterControl = IChannelProcessor::of(inputFilter);
    IChannelProcessor* compressorControl = IChannelProcessor::of(compressor);
    chain.inputFilter = filterControl ? filterControl->getEngineOperator() : nullptr;
    chain.equalizer = eq ? eq->getEngineOperator() : nullptr;
    chain.compressor = compressorControl ? compressorControl->getEngineOperator() : nullptr;
    chain.mainTarget = panner ? panner->getEngineOperator() : nullptr;
    chain.outputSlots = outputFolder ? outputFolder->getSlotList() : nullptr;
    chain.extraSendSlots = foldbackFolder ? foldbackFolder->getSlotList() : nullptr;
    if (setup.isControlChannel) {
        // The monitoring chain has no send rack, filter, EQ, compressor or listen taps.
        chain.sendSlots = nullptr;
        chain.equalizer = nullptr;
        chain.compressor = nullptr;
        processChannel = new PluxProcessControlChannel(chain);
    } else {
        chain.hasListen = setup.hasListenTaps;
        chain.hasExtraOutputTap = setup.hasExtraOutputTap;
        processChannel = new PluxProcessChannel(chain);
        processChannel->setCompressorFirst(compressorPreEq->getValue() != 0);
    }
    // The slots know their process channel before it is added to the root, so they are ready when
    // the engine runs it.
    setSendSlotsProcessChannel(processChannel);
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) {
        // The engine may be running while a channel is added, so the tree is changed under a
        // suspension. The inner block limits it to the insertion; the rest of the set-up doesn't
        // extend it.
        root->suspend();
        resumeEngineLater later;
        root->addChild(processChannel);
    }
    processChannel->setStripPosition(setup.eqPosition);
    bindTo(getValueById(kIdVuSelect), this, kIdVuSelect);
    setSourceOperator(nullptr);
    if (eq)
        if (UValue* on = eq->getOnSwitch()) on->setValue(1);
    resetChannel(false);
    // Binds the values that can be looked up by id. Some were bound before, by the constructor or
    // just above, and get the same controller and id again. For a channel from the default
    // constructor this is where its clip, peak, meter and click values begin to report to it.
    for (int32 id : kOwnValueIds) bindTo(getValueById(id), this, id);
    passNameToSlots();
}

// Hands the channel's title to the racks and the panner. Missing racks are skipped, so it also
// works for setups with few parts.
void PLUXChannel::passNameToSlots() {
    String name(getTitle());
    for (ASlotFolder* folder : {insertFolder, sendFolder, outputFolder, foldbackFolder})
        if (folder) folder->setChannelName(name);
    if (panner) panner->setChannelName(name);
}

// Takes the process channel out of the graph in three steps under one suspension: the slots drop
// their pointers, the parent node lets go of the child, and then the channel's own reference is
// released. Releasing first would leave slots and parent with a dangling pointer. When there is
// none, the call returns at once.
void PLUXChannel::releaseProcessChannel() {
    if (!processChannel) return;
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    resumeEngineLater later;
    setSendSlotsProcessChannel(nullptr);
    if (PluxProcessNode* parent = processChannel->getParent()) parent->removeChild(processChannel);
    processChannel->release();
    processChannel = nullptr;
}

//------------------------------------------------------------------------------------------------
// Engine objects (the bus, source and output wiring is in pluxchannelwiring.cpp, routing in
// pluxchannelbusses.cpp)

bool PLUXChannel::setMonitoring(bool /*on*/) {
    return false;
}

PluxProcessUnit* PLUXChannel::getProcessUnit() {
    return nullptr;
}

PluxOperator* PLUXChannel::createSourceOperator() {
    return nullptr;
}

// Closes the panner's editor, the plug-in editors and the editors of the send panners. The
// destructor calls this before it releases the devices, since an open editor would otherwise show
// a device that is going away.
void PLUXChannel::closeEditors() {
    if (panner) panner->closePannerEditor();
    if (insertFolder) insertFolder->closeAllEditors();
    const int32 count = sendFolder ? sendFolder->countSlots() : 0;
    for (int32 i = 0; i < count; ++i)
        if (auto* slot = static_cast<ASendSlot*>(sendFolder->getSlot(i)))
            if (IChannelPanner* sendPanner = slot->getPanner()) sendPanner->closePannerEditor();
}

// Switches between playing the freeze file and playing the live chain. Freezing needs a freeze
// player and does nothing without one, while unfreezing always runs, so it can also clear a state
// left without a player.
void PLUXChannel::setFrozen(bool frozenNow, bool releaseResources, bool keepOnState) {
    auto* player = freezePlayer && freezePlayer->isTypeOf("PluxOpFreezePlayer")
                       ? static_cast<PluxOpFreezePlayer*>(freezePlayer)
                       : nullptr;
    if (frozenNow && !player) return;
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    resumeEngineLater later;
    if (processChannel) processChannel->setFreezePlayer(frozenNow ? player : nullptr);
    // The process channel was told to stop using the player in the line above, so the reference
    // can be given up here. The order must not be turned round.
    if (!frozenNow && freezePlayer) {
        freezePlayer->release();
        freezePlayer = nullptr;
    }
    // The index of the last insert slot contained in the frozen file. With position 2 and five
    // slots, slots 0 to 2 are frozen, and the loop below unlocks slots 3 and 4. Without a process
    // channel it is -1, and the loop unlocks every slot.
    const int32 last = processChannel ? processChannel->getFreezePosition() : -1;
    if (insertFolder) insertFolder->setFrozen(frozenNow, releaseResources, 0, last, keepOnState);
    // Has to come before the loop that unlocks the later slots; run afterwards, a lock that
    // reaches the slots would undo what the loop did.
    setFreezeLock(frozenNow, 1);
    editInsert->plugSetEnabled(!frozenNow && insertFolder != nullptr);
    // The slots behind the freeze position are not part of the frozen file: they stay playable.
    if (frozenNow && insertFolder)
        for (int32 i = last + 1; i < insertFolder->countSlots(); ++i)
            if (ASlot* slot = insertFolder->getSlot(i)) slot->setFreezeLock(false, 1);
    freeze->setValue(frozenNow ? 1 : 0);
}

bool PLUXChannel::collectFreezeFile(CmContainer& /*list*/) {
    return false;
}

IProcessChannelOwner* PLUXChannel::getProcessChannelOwner() {
    return ownerPart;
}

// True when the EQ is missing or inactive and no insert, send or studio slot is active. One active
// slot is enough for false. Output slots are not asked, so an active one doesn't change the
// answer.
bool PLUXChannel::hasNoProcessing() const {
    if (eq && !eq->isInactive()) return false;
    for (ASlotFolder* folder : {insertFolder, sendFolder, foldbackFolder}) {
        const int32 count = folder ? folder->countSlots() : 0;
        for (int32 i = 0; i < count; ++i)
            if (ASlot* slot = folder->getSlot(i); slot && slot->isActive()) return false;
    }
    return true;
}

// An index outside the table gives -1 instead of reading past its end.
int32 PLUXChannel::getLegacySendCode(int32 index) const {
    return index >= 0 && index < kLegacySendCodes ? legacySendCodes[index] : -1;
}

//------------------------------------------------------------------------------------------------
// Installed channel setups

void PLUXChannel::installChannelSetups() {
    // Installed setups win over the edition's in channelSetupFor(). After this call an audio
    // channel is therefore built with one send slot and no edition limits, until
    // clearInstalledChannelSetups() removes the entry.
    ChannelSetup audio;
    audio.sendCount = 1;
    installChannelSetup(kKindAudio, audio);
    installChannelSetup(kKindInput, ChannelSetup{});
    installChannelSetup(kKindOutput, ChannelSetup{});
}

// Installing a kind again replaces its setup. Channels built earlier are not touched, because
// build() reads the setup once. A kind outside the table is ignored.
void PLUXChannel::installChannelSetup(int32 kind, const ChannelSetup& setup) {
    if (kind < 0 || kind >= kSetupKinds) return;
    installedSetups[kind].setup = setup;
    installedSetups[kind].installed = true;
}

void PLUXChannel::clearInstalledChannelSetups() {
    for (InstalledSetup& entry : installedSetups) entry = InstalledSetup{};
}

// Answers a pointer into the shared table, or null when the kind is out of range or not installed.
// A later install or clear changes what it points to, so channelSetupFor() returns a copy.
const ChannelSetup* PLUXChannel::getInstalledChannelSetup(int32 kind) {
    if (kind < 0 || kind >= kSetupKinds || !installedSetups[kind].installed) return nullptr;
    return &installedSetups[kind].setup;
}

// The audio channel as the edition allows it: slot counts and EQ position come from the edition's
// settings, and the processors are switched on. Output and studio racks keep the defaults of
// ChannelSetup. A limit of 0 inserts means that build() makes no insert rack.
ChannelSetup PLUXChannel::editionAudioSetup() {
    ChannelSetup setup;
    setup.insertCount = editionLimit(EditionKey::kNumInsertsFx);
    setup.sendCount = editionLimit(EditionKey::kNumSendsSlotFx);
    setup.preInsertCount = editionLimit(EditionKey::kNumPreInsertsFx);
    setup.eqPosition = editionPosition("kEqPosition");
    setup.hasEq = true;
    setup.hasListenTaps = true;
    setup.hasCompressor = true;
    setup.hasInputFilter = true;
    return setup;
}

// Picks the setup in order of precedence: the installed one, then the edition's for audio
// channels, then the plain defaults. An unknown kind is not refused and gets the defaults.
ChannelSetup PLUXChannel::channelSetupFor(int32 kind) {
    if (const ChannelSetup* installed = getInstalledChannelSetup(kind)) return *installed;
    if (kind == kKindAudio) return editionAudioSetup();
    return ChannelSetup{};
}
