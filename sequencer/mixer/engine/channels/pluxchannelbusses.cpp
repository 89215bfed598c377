// The channel's place in the routing: what it answers about its busses and speaker arrangements,
// which busses it accepts, how channels and busses are connected by dropping one onto another,
// which channels are connected to it, and the stored bus record of instrument outputs.
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusdescriptor.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/ui/values/ustringvalue.h"

#include <algorithm>

namespace {

// The arrangement of a channel without input bus: type -1, no speakers. One object for the
// program's life.
const ASpeakerArrangement& emptyArrangement() {
    static const ASpeakerArrangement empty(ASpeakerArrangement::kNoType);
    return empty;
}

// True when inner is outer or lies below it in the process tree.
bool unitContains(const PluxProcessNode* outer, const PluxProcessNode* inner) {
    for (const PluxProcessNode* node = inner; node; node = node->getParent())
        if (node == outer) return true;
    return false;
}

// The first process channel at or below node, depth first.
PluxProcessChannel* firstProcessChannelUnder(PluxProcessNode* node) {
    if (!node) return nullptr;
    if (node->isTypeOf("PluxProcessChannel")) return static_cast<PluxProcessChannel*>(node);
    for (int32 i = 0; i < node->countChildren(); ++i)
        if (PluxProcessChannel* found = firstProcessChannelUnder(node->getChild(i))) return found;
    return nullptr;
}

// The object behind an interface pointer as FObject, with the reference of the query released.
FObject* objectOf(FUnknown* unknown) {
    if (!unknown) return nullptr;
    void* object = nullptr;
    if (unknown->queryInterface(FObject::iid, &object) != kResultOk || !object) return nullptr;
    auto* result = static_cast<FObject*>(object);
    // The caller holds the object through unknown; the query's own reference goes at once.
    result->release();
    return result;
}

bool includes(const PluxOpBus* outer, const PluxOpBus* inner) {
    return outer && inner && outer->includesBus(inner);
}

bool contains(const std::vector<PLUXChannel*>& list, const PLUXChannel* channel) {
    return std::find(list.begin(), list.end(), channel) != list.end();
}

// Every send slot of the channel's send rack.
template <class Visit> void forEachSend(PLUXChannel& channel, Visit visit) {
    ASlotFolder* rack = channel.getSendFolder();
    const int32 count = rack ? rack->countSlots() : 0;
    for (int32 i = 0; i < count; ++i) {
        ASlot* slot = rack->getSlot(i);
        if (slot && slot->isTypeOf("ASendSlot")) visit(*static_cast<ASendSlot*>(slot));
    }
}

// The bus id of a channel's routing value (PLUXChannel::getInputBusValue and the output's) seen
// as a plain value.
void setRoutingValue(UValue* value, int32 busId) {
    // Through the plug, as a user edit: the channel reacts to it as to any routing choice.
    if (value) value->plugSetValueEdited(busId);
}

} // namespace

//------------------------------------------------------------------------------------------------
// Busses and arrangements

PluxOpBus* PLUXChannel::getBusOperator(int32 busKind) const {
    if (busKind == kInputBusKind) return inputBusOperator;
    if (busKind == kOutputBusKind) return outputBusOperator;
    return nullptr;
}

const ASpeakerArrangement& PLUXChannel::getInputArrangement() const {
    return inputArrangementOf(inputBusOperator);
}

const ASpeakerArrangement& PLUXChannel::inputArrangementOf(PluxOpBus* bus) {
    const ASpeakerArrangement* arrangement = bus ? bus->getInputArrangement(0) : nullptr;
    return arrangement ? *arrangement : emptyArrangement();
}

const ASpeakerArrangement& PLUXChannel::getOutputArrangement() const {
    if (outputBusOperator)
        if (const ASpeakerArrangement* arrangement = outputBusOperator->getOutputArrangement(0))
            return *arrangement;
    return getInputArrangement();
}

void PLUXChannel::setInputArrangement(int32 type) {
    PluxOpBus* bus = inputBusOperator;
    if (!bus) return;
    const ASpeakerArrangement wanted(type);
    if (const ASpeakerArrangement* current = bus->getOutputArrangement(0); current && *current == wanted)
        return;

    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->suspend();
    resumeEngineLater later;
    bus->setInputArrangement(0, wanted);
    bus->setOutputArrangement(0, wanted);
    // Installed afresh, so that the chain follows the new channel count.
    setInputBusOperator(bus);
    bus->refreshRoutes();
    if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance())
        mixer->addPendingWork(PLUXMixerDevice::kRebuildDirectMonitoring);
}

bool PLUXChannel::acceptsOutputBus(PluxOperator* bus) {
    if (!bus) return true;
    if (bus->isTypeOf("PluxOpHalyxInputBus") || bus->isTypeOf("PluxOpHalyxOutputBus") ||
        bus->isTypeOf("PluxOpRecorder"))
        return false;
    // A channel never outputs into a bus that its own processing feeds.
    if (processChannel)
        if (PluxProcessUnit* unit = bus->getProcessUnit(); unit && processChannel->containsUnit(unit))
            return false;
    return true;
}

bool PLUXChannel::acceptsRecorderInput(PluxOperator* bus) {
    if (!bus) return true;
    if (!bus->isTypeOf("PluxOpRecorder")) return false;
    PluxProcessUnit* unit = bus->getProcessUnit();
    if (unit && processChannel && unitContains(unit, processChannel)) return false;
    return true;
}

//------------------------------------------------------------------------------------------------
// Routing target

int32 PLUXChannel::connect(FUnknown* other) {
    FObject* object = objectOf(other);
    if (!object) return 1;
    // Routes through value when its menu offers the bus.
    auto routeThrough = [this](PLUXBusValue* value, int32 id) {
        if (!offersBusChoice(value, id)) return false;
        setRoutingValue(value, id);
        return true;
    };
    if (object->isTypeOf("PLUXChannel")) {
        auto* channel = static_cast<PLUXChannel*>(object);
        if (channel == this) return kInvalidArgument;
        // This channel feeds the other one ...
        if (PluxOpBus* theirInput = channel->getInputBusOperator();
            theirInput && routeThrough(outputBus, theirInput->getBusId()))
            return kResultOk;
        // ... or the other one feeds this channel.
        if (PluxOpBus* theirOutput = channel->getOutputBusOperator();
            theirOutput && routeThrough(inputBus, theirOutput->getBusId()))
            return kResultOk;
        return 1;
    }
    if (object->isTypeOf("Plux::BusDescriptor")) {
        const int32 id = static_cast<Plux::BusDescriptor*>(static_cast<CmObject*>(object))->id;
        if (id != 0 && (routeThrough(inputBus, id) || routeThrough(outputBus, id))) return kResultOk;
    }
    return 1;
}

bool PLUXChannel::isConnected(FUnknown* other) {
    FObject* object = objectOf(other);
    if (!object) return false;
    if (object->isTypeOf("Plux::BusDescriptor")) {
        const int32 id = static_cast<Plux::BusDescriptor*>(static_cast<CmObject*>(object))->id;
        if (id == 0) return false;
        return (inputBusOperator && inputBusOperator->getBusId() == id) ||
               (outputBusOperator && outputBusOperator->getBusId() == id);
    }
    if (!object->isTypeOf("PLUXChannel")) return false;
    auto* channel = static_cast<PLUXChannel*>(object);
    if (channel == this) return false;
    if (includes(channel->getInputBusOperator(), outputBusOperator)) return true;
    if (includes(inputBusOperator, channel->getOutputBusOperator())) return true;
    // One of the other channel's sends targets the bus this channel takes its input from.
    bool throughSend = false;
    forEachSend(*channel, [&](ASendSlot& send) {
        if (!throughSend) throughSend = includes(inputBusOperator, send.getTargetBus());
    });
    return throughSend;
}

tresult PLUXChannel::describeInputTo(FUnknown* target) {
    if (!target) return kInvalidArgument;
    void* part = nullptr;
    if (target->queryInterface(Plux::IBusDescriptor::iid, &part) != kResultOk || !part)
        return kInvalidArgument;
    auto* descriptor = static_cast<Plux::IBusDescriptor*>(part);
    descriptor->setSpeakers(getInputArrangement().getPlugSpeakerMask());
    descriptor->release();
    if (FObject* object = objectOf(target);
        object && object->isTypeOf("Plux::BusDescriptor") && inputBusOperator)
        static_cast<Plux::BusDescriptor*>(static_cast<CmObject*>(object))->id = inputBusOperator->getBusId();
    return kResultOk;
}

//------------------------------------------------------------------------------------------------
// Connected channels

int32 PLUXChannel::collectUpstreamChannels(std::vector<PLUXChannel*>& list, bool withSends) {
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    if (!mixer) return 0;
    int32 added = 0;
    PluxProcessChannel* feeding = nullptr;
    if (inputBusOperator) feeding = firstProcessChannelUnder(inputBusOperator->getProcessUnit());
    for (int32 i = 0; PLUXChannel* channel = mixer->getChannel(i); ++i) {
        PluxOpBus* theirOutput = channel->getOutputBusOperator();
        const bool fedByOutput = theirOutput && includes(theirOutput, inputBusOperator);
        const bool fedByUnit = feeding && channel->getProcessChannel() == feeding;
        if (fedByOutput || fedByUnit) {
            list.push_back(channel);
            ++added;
        }
    }
    if (withSends && inputBusOperator) {
        for (int32 i = 0; PLUXChannel* channel = mixer->getChannel(i); ++i) {
            bool sends = false;
            forEachSend(*channel, [&](ASendSlot& send) {
                if (!sends) sends = includes(send.getTargetBus(), inputBusOperator);
            });
            if (sends) {
                list.push_back(channel);
                ++added;
            }
        }
    }
    return added;
}

bool PLUXChannel::collectChannelsFedBy(PluxOpBus* bus, std::vector<PLUXChannel*>& list) {
    if (!bus) return false;
    if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance())
        for (int32 i = 0; PLUXChannel* channel = mixer->getChannel(i); ++i)
            if (includes(channel->getInputBusOperator(), bus)) list.push_back(channel);
    return true;
}

int32 PLUXChannel::collectConnectedChannels(std::vector<PLUXChannel*>& list, int32 flags) {
    int32 added = 0;
    if (flags & kUpstream) added += collectUpstreamChannels(list, (flags & kThroughSends) != 0);
    if (!(flags & kDownstream)) return added;
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    if (!mixer) return added;
    if (outputBusOperator) {
        const size_t before = list.size();
        collectChannelsFedBy(outputBusOperator, list);
        added += static_cast<int32>(list.size() - before);
    }
    if (flags & kThroughSends) {
        forEachSend(*this, [&](ASendSlot& send) {
            PluxOpBus* target = send.getTargetBus();
            if (!target) return;
            for (int32 i = 0; PLUXChannel* channel = mixer->getChannel(i); ++i) {
                if (!includes(channel->getInputBusOperator(), target) &&
                    !includes(channel->getOutputBusOperator(), target))
                    continue;
                if (!contains(list, channel)) {
                    list.push_back(channel);
                    ++added;
                }
                break;
            }
        });
    }
    return added;
}

//------------------------------------------------------------------------------------------------
// The stored bus record

bool PLUXChannel::readBusArrangement(CmArchive& archive, ASpeakerArrangement& arrangement) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // The bus name comes first; it is not kept.
    auto* name = new UStringValue;
    const bool named = name->load(archive);
    name->release();
    if (!named) return false;

    int32 version = 0;
    if (!stream->readInt32(version) || version <= 0x5FFFFFFF) return false;

    // The size block: its count must lie within what the stream still holds.
    int32 size = 0;
    if (!stream->readInt32(size) || size < 0) return false;
    int64 start = 0;
    if (stream->tell(&start) != kResultOk) return false;
    const int64 remaining = stream->remainingBytes();
    if (remaining >= 0 && size > remaining) return false;
    const int64 end = start + size;

    String text;
    int16 flag = 0;
    if (!text.readFromArchive(archive) || !stream->readInt16(flag)) return false;
    if (flag != 0) {
        auto* bus = new PluxOpBus(String());
        bool read = bus->load(archive);
        int64 position = 0;
        // A nested record that runs past its block is broken: nothing of it is taken.
        if (read && (stream->tell(&position) != kResultOk || position > end)) read = false;
        if (read)
            if (const ASpeakerArrangement* stored = bus->getInputArrangement(0)) arrangement = *stored;
        bus->release();
        if (!read) return false;
    }
    int64 position = 0;
    if (stream->tell(&position) != kResultOk || position > end) return false;
    return stream->seek(end, FStream::kSeekSet, nullptr) == kResultOk;
}
