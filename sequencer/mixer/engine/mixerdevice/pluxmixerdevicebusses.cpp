// The mixer device's device busses: the input and output channels that carry them, the pin
// limits, unique bus names, child busses per speaker, the default busses, and the bus-provider
// interface through which the bus matrix and the I/O configuration make and remove device busses.
#include "sequencer/audio/graph/busses/ibusdescriptor.h"
#include "sequencer/audio/graph/busses/pluxophalyxbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"
#include "sequencer/mixer/engine/channels/pluxoutputchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/halyx/halyxenginesuspension.h"
#include "sequencer/mixer/halyx/phalyxmanager.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/editionlimit.h"
#include "sequencer/mixer/studio/psolomanager.h"

namespace {

// Change messages the mixer posts about its device busses.
constexpr int32 kInputBusAdded = 107;
constexpr int32 kOutputBusAdded = 108;
// Posted by each call of setDefaultInputBus, even when the bus stays the same; its output
// counterpart below goes out only on a real change.
constexpr int32 kDefaultInputSet = 10000;
constexpr int32 kDefaultOutputChanged = 9999;
// routingTarget's change message after every change of the device busses.
constexpr int32 kBussesRoutingChanged = 1;

// Adds up the pins of the device busses on one side of the channels of one kind. The walk ends at
// the first index for which getChannelOfKind returns null. inputSide picks the operator to look
// at, since an input channel has its device bus on the input and an output channel on the output.
int32 countDevicePins(const PLUXMixerDevice& mixer, int32 kind, bool inputSide) {
    int32 pins = 0;
    for (int32 i = 0; PLUXChannel* channel = mixer.getChannelOfKind(kind, i); ++i) {
        PluxOpBus* bus = inputSide ? channel->getInputBusOperator() : channel->getOutputBusOperator();
        // The type check guards the static_cast. An operator of another type, or none, adds no
        // pins.
        if (bus && bus->isTypeOf("PluxOpHalyxBus")) pins += static_cast<PluxOpHalyxBus*>(bus)->countPins();
    }
    return pins;
}

// True when the pins of a new bus with speakers fit under the edition's limit.
bool pinsFit(const char8* limitKey, int32 inUse, int32 speakers) {
    // The sum is made in 64 bits so that it cannot overflow int32. Reaching the limit exactly is
    // allowed: with 6 pins in use and a limit of 8, a stereo bus fits (8 >= 8) and a bus of three
    // speakers does not (8 >= 9 fails).
    const int64 wanted = static_cast<int64>(inUse) + speakers;
    return static_cast<int64>(editionLimit(limitKey)) >= wanted;
}

// The name of a per-speaker child bus: the speaker's short name, "Speaker n" for a speaker
// without a type of its own.
String speakerBusName(const ASpeakerArrangement& arrangement, int32 index) {
    String name;
    // A negative or undefined type is sorted out before an ASpeakerProperty is made from it. The
    // number in the fallback name counts from 1, so the speaker at index 2 becomes "Speaker 3".
    const int32 type = arrangement.getSpeakerTypeAt(index);
    if (type < 0 || type == ASpeakerProperty::kUndefined)
        name.printf("Speaker %d", index + 1);
    else
        ASpeakerProperty(type).getShortName(name);
    return name;
}

// One child bus per speaker of arrangement, each on that speaker alone, under parent; the
// children's ids raised by idOffset.
void addSpeakerChildBusses(PluxOpBus& parent, const ASpeakerArrangement& arrangement, int32 idOffset) {
    // The children are made in speaker order, so a stereo arrangement gives two children of one
    // speaker each, the first for speaker 0.
    for (int32 i = 0; i < arrangement.getSpeakerCount(); ++i) {
        ASpeakerArrangement single;
        single.appendSpeaker(arrangement.getSpeakerTypeAt(i));
        PluxOpBus* child = parent.createChildBus(speakerBusName(arrangement, i), single);
        // createChildBus has already given the child an id, and the offset is added on top of it.
        // With an offset of 0 that id stays; a child that could not be made is passed over and the
        // loop goes on.
        if (child && idOffset != 0) child->setBusId(child->getBusId() + idOffset);
    }
}

// The arrangement's speakers of the input arrangement (pin 0) of bus are exactly a stereo pair.
bool isStereoBus(PluxOpBus* bus) {
    // A missing bus or a bus without an input arrangement counts as not stereo, so callers may
    // pass an operator without checking it.
    const ASpeakerArrangement* arrangement = bus ? bus->getInputArrangement(0) : nullptr;
    return arrangement && *arrangement == ASpeakerArrangement(ASpeakerArrangement::kStereo);
}

// Connects a new device bus to the current audio device (the device manager's first child).
void connectToAudioDevice(PluxOpHalyxBus& bus) {
    // Without a manager or a first device the bus simply stays unconnected; the caller is not
    // told.
    PHalyxManager* manager = PHalyxManager::instance();
    PDevice* device = manager ? manager->getDevice(0) : nullptr;
    if (device && device->isTypeOf("PDevice")) bus.autoConnect(device);
}

} // namespace

//------------------------------------------------------------------------------------------------
// Making device channels

String PLUXMixerDevice::uniqueBusName(const String& name, const CmArray& busses) {
    // Entries that are null or no PluxOpBus hold no name and are skipped, so the list may contain
    // other objects.
    auto taken = [&busses](const String& candidate) {
        for (int32 i = 0; i < busses.count(); ++i) {
            CmObject* entry = busses.at(i);
            if (!entry || !entry->isTypeOf("PluxOpBus")) continue;
            if (static_cast<PluxOpBus*>(entry)->getName().compare(candidate) == 0) return true;
        }
        return false;
    };
    if (!taken(name)) return name;
    // The list's busses hold at most count() names, so one of the next count() + 1 numbers is free.
    const int32 last = busses.count() + 2;
    // Numbering starts at 2, as the plain name stands for the first. With "In" and "In 2" in the
    // list, a request for "In" finds the plain name taken, then "In 2", and returns "In 3"; last
    // is 4 here, so three numbers could be tried.
    for (int32 i = 2; i <= last; ++i) {
        String number;
        number.printf(" %d", i);
        String candidate(name);
        candidate.append(number);
        if (!taken(candidate)) return candidate;
    }
    return name;
}

// Registers a finished channel with everything that has to know it: the solo manager, the node
// tree and the list of its kind. Both addInputBus and addOutputBus call it after naming the
// channel's busses and before adding child busses. Inputs join the solo manager as mute-only
// participants, outputs as full ones.
void PLUXMixerDevice::insertDeviceChannel(PLUXChannel* channel) {
    const bool input = channel->getKind() == PLUXChannel::kKindInput;
    if (PSoloManager* solo = PSoloManager::instance()) {
        if (input)
            solo->addMuteOnlyParticipant(channel);
        else
            solo->addParticipant(channel);
    }
    // The "Channels" node takes over the reference; a channel it refuses is still listed, so
    // that the lists and the busses stay together.
    addChannel(channel, kOrdered);
    // New channels go to the end, so the order in the list is the order of creation. A kind
    // without a list is skipped.
    if (std::vector<PLUXChannel*>* list = listOfKind(channel->getKind())) list->push_back(channel);
    channel->setMeterFallRate(static_cast<float>(getNewChannelMeterFall()));
}

// Builds an input channel around a new device bus. The device bus is the channel's input operator
// and the recorder its output operator; both get the same name and arrangement. The pin limit is
// tested before anything is made, so a refusal returns null and leaves the mixer as it was.
PluxOpHalyxInputBus* PLUXMixerDevice::addInputBus(const String& name, const ASpeakerArrangement& arrangement,
                                                  bool connect) {
    if (!pinsFit("kMaxHalyxInputPins", countInputPinsInUse(), arrangement.getSpeakerCount())) return nullptr;
    // The name is compared with the input device busses only, so an input and an output may bear
    // the same name.
    const String unique = uniqueBusName(name, busses.getDeviceInputBusses());
    // The channel number is taken after the pin check, so a refused bus uses up none.
    auto* channel = new PLUXInputChannel(nullptr, unique.text16(), this,
                                         takeDeviceChannelNumber(PLUXChannel::kKindInput), true);

    PluxOpHalyxInputBus* deviceBus = nullptr;
    {
        // The suspension lasts to the end of this block, so renaming, insertion, child busses,
        // connection and both notifications happen inside it, and it is over before the bus is
        // returned.
        HalyxEngineSuspension suspension;
        PluxOpBus* in = channel->getInputBusOperator();
        if (in && in->isTypeOf("PluxOpHalyxInputBus")) {
            deviceBus = static_cast<PluxOpHalyxInputBus*>(in);
            deviceBus->setName(unique);
            deviceBus->setArrangements(arrangement, arrangement);
            // The channel gets the operator it already holds, this time with its final name and
            // arrangement; keep the call after those two.
            channel->setInputBusOperator(deviceBus);
        }
        PluxOpBus* out = channel->getOutputBusOperator();
        if (out && out->isTypeOf("PluxOpRecorder")) {
            out->setName(unique);
            out->setArrangements(arrangement, arrangement);
            channel->setOutputBusOperator(out);
            // The default input is the recorder, not the device bus. getDefaultInputChannel relies
            // on this when it compares output operators. Later inputs leave an existing default
            // alone.
            if (!defaultInputBus) setDefaultInputBus(out);
        }
        insertDeviceChannel(channel);

        // The device bus keeps no child busses of its own: they belong to the channel's recorder.
        PluxOpBus* recorder = channel->getOutputBusOperator();
        if (deviceBus && recorder && recorder->isTypeOf("PluxOpRecorder") &&
            arrangement.getSpeakerCount() > 1)
            addSpeakerChildBusses(*recorder, arrangement, kInputChildBusIdOffset);
        // createDeviceBus passes false for connect, because it applies the settings of a
        // descriptor to the bus instead.
        if (deviceBus && connect) connectToAudioDevice(*deviceBus);

        // The routing target is notified at once, when the channel is already listed and its child
        // busses exist; the mixer's own message is only queued with notifyChangedLater.
        routingTarget->notifyChanged(kBussesRoutingChanged);
        notifyChangedLater(kInputBusAdded);
    }
    return deviceBus;
}

PluxOpHalyxInputBus* PLUXMixerDevice::addInputBus(const String& name, int32 arrangementType, bool connect) {
    return addInputBus(name, ASpeakerArrangement(arrangementType), connect);
}

// The mirror image of addInputBus: here the device bus is the channel's output operator and the
// mix bus that feeds it is the input operator. The pin check again comes first, and null from it
// means that nothing was made.
PluxOpHalyxOutputBus* PLUXMixerDevice::addOutputBus(const String& name,
                                                    const ASpeakerArrangement& arrangement, bool connect) {
    if (!pinsFit("kMaxHalyxOutputPins", countOutputPinsInUse(), arrangement.getSpeakerCount()))
        return nullptr;
    const String unique = uniqueBusName(name, busses.getDeviceOutputBusses());
    auto* channel = new PLUXOutputChannel(unique.text16(), this,
                                          takeDeviceChannelNumber(PLUXChannel::kKindOutput), nullptr, true);

    PluxOpHalyxOutputBus* deviceBus = nullptr;
    {
        HalyxEngineSuspension suspension;
        PluxOpBus* in = channel->getInputBusOperator();
        // The mix bus is taken whatever its type, while the device bus below must be a
        // PluxOpHalyxOutputBus before it is cast.
        if (in) {
            in->setName(unique);
            in->setArrangements(arrangement, arrangement);
            channel->setInputBusOperator(in);
        }
        PluxOpBus* out = channel->getOutputBusOperator();
        if (out && out->isTypeOf("PluxOpHalyxOutputBus")) {
            deviceBus = static_cast<PluxOpHalyxOutputBus*>(out);
            deviceBus->setName(unique);
            deviceBus->setArrangements(arrangement, arrangement);
            channel->setOutputBusOperator(deviceBus);
        }
        insertDeviceChannel(channel);

        // The device bus hands its child busses to the bus that feeds it: the channel's mix bus.
        PluxOpBus* mixBus = channel->getInputBusOperator();
        // A mono output gets one child bus, unlike a mono input, which gets none because
        // addInputBus asks for more than one speaker. The ids are left unshifted here.
        if (deviceBus && mixBus && arrangement.getSpeakerCount() > 0)
            addSpeakerChildBusses(*mixBus, arrangement, 0);
        // The default output is the mix bus, not the device bus, so getDefaultOutputChannel has to
        // compare input operators.
        if (!defaultOutputBus && mixBus) setDefaultOutputBus(mixBus);
        if (deviceBus && connect) connectToAudioDevice(*deviceBus);

        routingTarget->notifyChanged(kBussesRoutingChanged);
        notifyChangedLater(kOutputBusAdded);
    }
    return deviceBus;
}

PluxOpHalyxOutputBus* PLUXMixerDevice::addOutputBus(const String& name, int32 arrangementType, bool connect) {
    return addOutputBus(name, ASpeakerArrangement(arrangementType), connect);
}

// Asks for the input side, as the device bus of an input channel is its input operator; the
// recorder on the other side must not be counted.
int32 PLUXMixerDevice::countInputPinsInUse() const {
    return countDevicePins(*this, PLUXChannel::kKindInput, true);
}

int32 PLUXMixerDevice::countOutputPinsInUse() const {
    return countDevicePins(*this, PLUXChannel::kKindOutput, false);
}

//------------------------------------------------------------------------------------------------
// Child busses

PluxOpBus* PLUXMixerDevice::addChildBus(PLUXChannel* channel, const String& name,
                                        const ASpeakerArrangement& arrangement) {
    // An empty name is refused outright, before a bus is looked up or the engine suspended.
    if (!channel || name.isEmpty()) return nullptr;
    // The parent is first the bus on the channel's outer side for outputs and the input bus for
    // the other kinds. The tests below may then move it to the opposite side of the same channel,
    // for an output only if its device bus delegates its children.
    PluxOpBus* parent = channel->getKind() == PLUXChannel::kKindOutput ? channel->getOutputBusOperator()
                                                                       : channel->getInputBusOperator();
    if (!parent) return nullptr;
    // A device bus keeps its children with the bus beside it in the channel (see addInputBus).
    if (parent->isTypeOf("PluxOpHalyxInputBus"))
        parent = channel->getOutputBusOperator();
    else if (parent->isTypeOf("PluxOpHalyxOutputBus") &&
             static_cast<PluxOpHalyxOutputBus*>(parent)->isDelegatingChildBusses())
        parent = channel->getInputBusOperator();
    // Tested a second time because the step above may have replaced the parent with an operator
    // the channel does not have.
    if (!parent) return nullptr;

    CmArray siblings(0, 8);
    // The array is only a temporary list for the name check. It must not own its entries, which
    // belong to the parent bus and outlive this call.
    siblings.ownership = CmContainer::kNotOwning;
    for (int32 i = 0; i < parent->countChildBusses(); ++i)
        if (PluxOpBus* child = parent->getChildBus(i)) siblings.add(child);
    // Names need to be unique among the children of one parent only, so two parents may each have
    // a child "Left". A second "Left" under the same parent becomes "Left 2".
    const String unique = uniqueBusName(name, siblings);

    PluxOpBus* child = nullptr;
    {
        HalyxEngineSuspension suspension;
        child = parent->createChildBus(unique, arrangement);
        const int32 kind = channel->getKind();
        // Group and effect channels have their process channel reconnected once the child exists;
        // this must stay inside the suspension. The other kinds skip it.
        if (child && (kind == PLUXChannel::kKindGroup || kind == PLUXChannel::kKindFx))
            if (PluxProcessChannel* unit = channel->getProcessChannel()) unit->reconnect();
        routingTarget->notifyChanged(kBussesRoutingChanged);
    }
    return child;
}

// Takes a child bus out in a fixed order: routes to it are cleared and sends notified while it is
// still in place, then the parent removes it, and finally the routing target is told.
void PLUXMixerDevice::removeChildBus(PluxOpBus* bus) {
    if (!bus) return;
    HalyxEngineSuspension suspension;
    PluxProcessNode* parentNode = bus->getParent();
    // A bus whose parent is not itself a bus is no child bus and stays untouched, so device busses
    // and other top-level busses cannot be removed this way. The suspension ends on this early
    // return too.
    if (!parentNode || !parentNode->isTypeOf("PluxOpBus")) return;
    auto* parent = static_cast<PluxOpBus*>(parentNode);
    for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i) {
        // Only what is routed to the child itself loses its route: a channel on the parent (its
        // own mix or recorder bus, or a bus it feeds) keeps it, the parent stays.
        IProcessChannelOwner* owner = channel->getProcessChannelOwner();
        if (owner && channel->getInputBusOperator() == bus)
            owner->clearRoutingValue(IProcessChannelOwner::kInputBusTag);
        else if (owner && channel->getOutputBusOperator() == bus)
            owner->clearRoutingValue(IProcessChannelOwner::kOutputBusTag);
        // A channel without a send folder has no sends to look at; the loop condition then fails
        // at once.
        ASlotFolder* sends = channel->getSendFolder();
        for (int32 s = 0; sends && s < sends->countSlots(); ++s) {
            ASlot* slot = sends->getSlot(s);
            UValue* value = slot ? slot->findValue(ASendSlot::kOutputBusName) : nullptr;
            if (!value || !value->isTypeOf("PLUXBusValue")) continue;
            PluxOpBus* target = static_cast<PLUXBusValue*>(value)->getSelectedBus();
            // A send's value is not cleared here, only notified, and that happens before the
            // removal, while the selected bus can still be asked whether it includes the child.
            if (target && target->includesBus(bus)) value->notifyChanged(kBussesRoutingChanged);
        }
    }
    // The bus pointer is not used after this call; keep anything that needs the bus above it.
    parent->removeChildBus(bus);
    routingTarget->notifyChanged(kBussesRoutingChanged);
}

//------------------------------------------------------------------------------------------------
// Default busses

void PLUXMixerDevice::setDefaultInputBus(PluxOpBus* bus) {
    defaultInputBus = bus;
    notifyChangedLater(kDefaultInputSet);
}

void PLUXMixerDevice::setDefaultOutputBus(PluxOpBus* bus) {
    // Setting the same bus again is silent. getDefaultOutputBus depends on this, since it may
    // store a bus that addOutputBus has just made the default.
    if (bus == defaultOutputBus) return;
    defaultOutputBus = bus;
    notifyChangedLater(kDefaultOutputChanged);
}

// Returns the stored default or chooses one and stores it. The first stereo input wins, else the
// first input with a recorder. With a mono input A and a stereo input B the result is B's
// recorder; with A alone it is A's. Only when there is no candidate does create lead to a new bus.
PluxOpBus* PLUXMixerDevice::getDefaultInputBus(bool create) {
    if (defaultInputBus) return defaultInputBus;
    PluxOpBus* fallback = nullptr;
    for (int32 i = 0; PLUXChannel* channel = getInputChannel(i); ++i) {
        PluxOpBus* recorder = channel->getOutputBusOperator();
        if (!recorder || !recorder->isTypeOf("PluxOpRecorder")) continue;
        if (!fallback) fallback = recorder;
        // The stereo test looks at the device bus on the input side, but what becomes the default
        // is the recorder beside it.
        if (isStereoBus(channel->getInputBusOperator())) {
            setDefaultInputBus(recorder);
            return recorder;
        }
    }
    PluxOpBus* result = fallback;
    if (!result && create) {
        // A new first bus sets itself as the default; the result is the first channel's recorder.
        addInputBus(String(kDefaultInputName), ASpeakerArrangement::kStereo, true);
        // addInputBus returns the device bus, so the recorder has to be fetched through the
        // channel. If the pin limit refused the bus there may be no channel, and the result stays
        // null.
        PLUXChannel* first = getInputChannel(0);
        PluxOpBus* recorder = first ? first->getOutputBusOperator() : nullptr;
        result = recorder && recorder->isTypeOf("PluxOpRecorder") ? recorder : nullptr;
    }
    // This getter changes state: it stores the choice and queues a message. A null result is
    // stored too, and the next call then searches again.
    setDefaultInputBus(result);
    return result;
}

// Follows the same choice as getDefaultInputBus, but the stereo test and the result both concern
// the mix bus. create matters only if no output channel has one; null is possible if the new bus
// is refused.
PluxOpBus* PLUXMixerDevice::getDefaultOutputBus(bool create) {
    if (defaultOutputBus) return defaultOutputBus;
    PluxOpBus* result = nullptr;
    PluxOpBus* fallback = nullptr;
    for (int32 i = 0; PLUXChannel* channel = getOutputChannel(i); ++i) {
        PluxOpBus* mixBus = channel->getInputBusOperator();
        if (!mixBus) continue;
        if (!fallback) fallback = mixBus;
        if (isStereoBus(mixBus)) {
            result = mixBus;
            break;
        }
    }
    if (!result) result = fallback;
    if (!result && create) {
        addOutputBus(String(kDefaultOutputName), ASpeakerArrangement::kStereo, true);
        PLUXChannel* first = getOutputChannel(0);
        result = first ? first->getInputBusOperator() : nullptr;
    }
    setDefaultOutputBus(result);
    return result;
}

// Finds the channel whose recorder is the stored default. It neither chooses nor creates a
// default, so the result is null until one has been set.
PLUXChannel* PLUXMixerDevice::getDefaultInputChannel() const {
    if (!defaultInputBus) return nullptr;
    for (int32 i = 0; PLUXChannel* channel = getInputChannel(i); ++i)
        if (channel->getOutputBusOperator() == defaultInputBus) return channel;
    return nullptr;
}

// Returns the device bus of the default channel, whereas getDefaultInputBus returns its recorder;
// the two are not interchangeable.
PluxOpBus* PLUXMixerDevice::findDefaultInputBus() const {
    PLUXChannel* channel = getDefaultInputChannel();
    return channel ? channel->getInputBusOperator() : nullptr;
}

PLUXChannel* PLUXMixerDevice::getDefaultOutputChannel() const {
    if (!defaultOutputBus) return nullptr;
    for (int32 i = 0; PLUXChannel* channel = getOutputChannel(i); ++i)
        if (channel->getInputBusOperator() == defaultOutputBus) return channel;
    return nullptr;
}

// Gives the default channel's output operator, the device side, while getDefaultOutputBus gives
// the mix bus that feeds it.
PluxOpBus* PLUXMixerDevice::findDefaultOutputBus() const {
    PLUXChannel* channel = getDefaultOutputChannel();
    return channel ? channel->getOutputBusOperator() : nullptr;
}

// Offers a target without side effects: if no default is set, it returns the first bus of the
// output mix type but does not store it as the default, and it creates nothing.
PluxOpBus* PLUXMixerDevice::getSendTargetBus() const {
    if (defaultOutputBus) return defaultOutputBus;
    const CmArray& all = busses.getAllBusses();
    for (int32 i = 0; i < all.count(); ++i) {
        CmObject* entry = all.at(i);
        if (!entry || !entry->isTypeOf("PluxOpBus")) break;
        auto* bus = static_cast<PluxOpBus*>(entry);
        if (bus->getBusType() == kOutputMixBusType) return bus;
    }
    return nullptr;
}

//------------------------------------------------------------------------------------------------
// Opening

bool PLUXMixerDevice::activate() {
    // The base class is activated first, so channels it brings in are counted below. Its result is
    // what the caller gets, even if a starting bus is refused.
    const bool opened = PMixerDevice::activate();
    // A mixer without device busses starts with a stereo pair on the audio device's first ports
    // (the pin limit may refuse them).
    if (countInputChannels() == 0) addInputBus(String(kDefaultInputName), ASpeakerArrangement::kStereo, true);
    if (countOutputChannels() == 0)
        addOutputBus(String(kDefaultOutputName), ASpeakerArrangement::kStereo, true);
    return opened;
}

//------------------------------------------------------------------------------------------------
// The bus-provider interface

IDeviceBusOwner* PLUXMixerDevice::createDeviceBus(bool isInput, const String& name, const char8* tagText,
                                                  Plux::IBusDescriptor* descriptor) {
    // The descriptor is needed for the arrangement, so its absence is found before a channel is
    // made. After that the order is: make the bus unconnected, apply the descriptor, find the
    // channel, set its tag, and hand out its owner interface.
    if (!descriptor) return nullptr;
    ASpeakerArrangement arrangement;
    PluxOpHalyxBus::getDescriptorArrangement(*descriptor, arrangement);

    // The two calls return different pointer types; the casts to the shared base let the
    // conditional have one type.
    PluxOpBus* bus = isInput ? static_cast<PluxOpBus*>(addInputBus(name, arrangement, false))
                             : static_cast<PluxOpBus*>(addOutputBus(name, arrangement, false));
    if (!bus || !bus->isTypeOf("PluxOpHalyxBus")) return nullptr;
    static_cast<PluxOpHalyxBus*>(bus)->applyFrom(descriptor);
    PLUXChannel* channel = findChannelByBus(bus, isInput);
    if (!channel) return nullptr;
    channel->setTagText(String(tagText ? tagText : ""));
    void* found = nullptr;
    // A successful queryInterface adds a reference, which the release below gives back. The caller
    // must therefore not release the returned pointer.
    if (channel->queryInterface(IDeviceBusOwner::iid, &found) != kResultOk || !found) return nullptr;
    auto* owner = static_cast<IDeviceBusOwner*>(found);
    // The interface lives as long as the channel; the caller gets no reference of its own.
    owner->release();
    return owner;
}

tresult PLUXMixerDevice::removeDeviceBus(FUnknown* object) {
    // The argument is an interface pointer and has to be resolved to an object before its type can
    // be tested. Null or something other than a channel gives kInvalidArgument; a channel that
    // cannot be removed gives kResultFalse.
    CmObject* found = object ? castToCmObject(object) : nullptr;
    if (!found || !found->isTypeOf("PLUXChannel")) return kInvalidArgument;
    auto* channel = static_cast<PLUXChannel*>(found);
    // A channel of no list (another mixer's, or one already removed) cannot be removed here.
    if (indexOfChannel(channel) < 0) return kResultFalse;
    return removeChannel(channel) ? kResultOk : kResultFalse;
}

// The part forwards the basic interface calls to its mixer, so both act as one object: an
// interface asked for here is looked up on the mixer.
tresult PLUXMixerDevice::BusProviderPart::queryInterface(const TUID& iid, void** obj) {
    return owner->queryInterface(iid, obj);
}

// The part keeps no count of its own. A reference taken through it holds the mixer, and each one
// must be matched by a release on either of them.
uint32 PLUXMixerDevice::BusProviderPart::addRef() {
    return owner->addRef();
}

uint32 PLUXMixerDevice::BusProviderPart::release() {
    return owner->release();
}

// Turns the interface's raw text into a String, with null becoming an empty one. A null tagText is
// passed on as it is, because the mixer's createDeviceBus deals with it.
IDeviceBusOwner* PLUXMixerDevice::BusProviderPart::createDeviceBus(bool isInput, const char16* name,
                                                                   const char8* tagText,
                                                                   Plux::IBusDescriptor* descriptor) {
    return owner->createDeviceBus(isInput, String(name ? name : u""), tagText, descriptor);
}

tresult PLUXMixerDevice::BusProviderPart::removeDeviceBus(FUnknown* object) {
    return owner->removeDeviceBus(object);
}
