// The channel's part of the direct-monitoring graph (sequencer/audio/device/pluxdirectmonitoring.h):
// its gain nodes in the mixer's root, and the routes that tell each node which device output
// streams lie behind it. Routes are collected backwards: from the device output busses the
// channel's routing reaches, through the channels it feeds, up to the node in front.
//
// A channel contributes its input filter's gain node (input gain and phase), its main node (fader
// and mute), its panner's node (a mono or stereo balance or a dual stereo node, by the panner
// type), with listen taps the two listen nodes, and per send slot (foldback and output racks)
// that has a target bus the slot's node and the node of the send's panner; a panner without a
// node maps the streams onto the channel's speakers, a channel without an input filter passes
// them on unchanged.
#include "sequencer/audio/device/pluxdirectmonitoring.h"
#include "sequencer/audio/device/pluxdirectmonitoringroot.h"
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxdirectmonitoringhardware.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/halyx/phalyxdeviceport.h"
#include "sequencer/mixer/processors/ichannelpanner.h"
#include "sequencer/mixer/processors/ichannelprocessor.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"

namespace {

// Bus types whose signal never reaches a device output directly.
constexpr int32 kSideChainBusType = 19;
constexpr int32 kBusRecorderBusType = 20;
// Routing is free of loops (routing values refuse feedback); the walk stops at this depth all the
// same, so that a graph changed behind the values' back cannot recurse without end.
constexpr int32 kMaxRouteDepth = 64;
int32 routeDepth = 0;

class RouteDepth {
public:
    RouteDepth() { ++routeDepth; }
    ~RouteDepth() { --routeDepth; }
    RouteDepth(const RouteDepth&) = delete;
    RouteDepth& operator=(const RouteDepth&) = delete;
    static bool tooDeep() { return routeDepth >= kMaxRouteDepth; }
};

PluxDirectMonitoringRoot* mixerRoot() {
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    return mixer ? mixer->getDirectMonitoringRoot() : nullptr;
}

// A local stream list that owns its streams.
class StreamList : public CmLinkedList {
public:
    StreamList() { setOwnership(kOwning); }
};

// Appends a new stream (one reference handed over) to list, as the nodes do: an owning list takes
// the reference, any other list keeps none.
void appendStream(PluxDirectMonitoringStream* stream, CmLinkedList& list) {
    const bool owning = list.getOwnership() == CmContainer::kOwning;
    if (!list.append(stream) || !owning) stream->release();
}

// A new stream of speaker with the connections of from.
void appendCopy(int32 speaker, const PluxDirectMonitoringStream& from, CmLinkedList& list) {
    auto* stream = new PluxDirectMonitoringStream(speaker);
    for (const CmLink* link = from.getConnections().getHead(); link; link = link->next)
        stream->addConnection(static_cast<PluxDirectMonitoringConnection*>(link->object));
    appendStream(stream, list);
}

// A stage without a node of its own: a one-speaker arrangement feeds every stream behind it,
// otherwise each stream whose speaker the arrangement has passes on.
void mapOnto(const ASpeakerArrangement& arrangement, const CmLinkedList& downstream, CmLinkedList& list) {
    const bool mono = arrangement.getSpeakerCount() == 1;
    for (const CmLink* link = downstream.getHead(); link; link = link->next) {
        const auto* stream = static_cast<const PluxDirectMonitoringStream*>(link->object);
        if (mono)
            appendCopy(arrangement.getSpeakerTypeAt(0), *stream, list);
        else if (arrangement.hasSpeaker(stream->getSpeaker()))
            appendCopy(stream->getSpeaker(), *stream, list);
    }
}

// What a gain node passes, without counting a gain: each stream whose speaker the arrangement has.
void passSpeakers(const ASpeakerArrangement& arrangement, const CmLinkedList& downstream,
                  CmLinkedList& list) {
    for (const CmLink* link = downstream.getHead(); link; link = link->next) {
        const auto* stream = static_cast<const PluxDirectMonitoringStream*>(link->object);
        if (arrangement.hasSpeaker(stream->getSpeaker())) appendCopy(stream->getSpeaker(), *stream, list);
    }
}

// One stream per speaker of the device output bus whose pin is connected to an available port.
void deviceOutputStreams(PluxOpHalyxOutputBus& bus, CmLinkedList& list) {
    const ASpeakerArrangement* arrangement = bus.getOutputArrangement(0);
    if (!arrangement) return;
    for (int32 i = 0; i < arrangement->getSpeakerCount(); ++i) {
        const int32 speaker = arrangement->getSpeakerTypeAt(i);
        PluxHalyxBusPin* pin = bus.findPinForSpeaker(speaker);
        if (!pin || pin->countConnections() == 0) continue;
        PPort* port = pin->getConnectedPort();
        if (!PluxHalyxMonitoringHardware::isAvailableDevicePort(port)) continue;
        auto* connection = new PluxDirectMonitoringConnection(port);
        auto* stream = new PluxDirectMonitoringStream(speaker);
        stream->addConnection(connection);
        connection->release();
        appendStream(stream, list);
    }
}

void releaseNode(PluxDirectMonitoringRoot* root, PluxDirectMonitoringNode*& node) {
    if (!node) return;
    if (root) root->removeNode(node);
    node->release();
    node = nullptr;
}

PluxDirectMonitoringNode* makeGainNode(PluxDirectMonitoringRoot& root) {
    auto* node = new PluxDirectMonitoringGainNode;
    root.addNode(node);
    return node;
}

// The send slots of a rack that have a target bus.
template <typename Visit> void forEachTargetedSend(ASlotFolder* rack, Visit visit) {
    for (int32 i = 0; rack && i < rack->countSlots(); ++i) {
        ASlot* slot = rack->getSlot(i);
        if (!slot || !slot->isTypeOf("ASendSlot")) continue;
        auto* send = static_cast<ASendSlot*>(slot);
        if (send->getTargetBus()) visit(*send);
    }
}

// The streams behind the channel's listen bus, mapped onto its speakers (the listen taps have no
// panner node of their own).
void collectListenStreams(PLUXChannel& channel, PluxProcessChannel& unit, CmLinkedList& listened) {
    StreamList fromListenBus;
    channel.collectStreamsFromBus(unit.getListenBus(), fromListenBus);
    mapOnto(channel.getInputArrangement(), fromListenBus, listened);
}

// The panners of a rack's send slots.
template <typename Visit> void forEachSendPanner(ASlotFolder* rack, Visit visit) {
    for (int32 i = 0; rack && i < rack->countSlots(); ++i) {
        ASlot* slot = rack->getSlot(i);
        if (!slot || !slot->isTypeOf("ASendSlot")) continue;
        if (IChannelPanner* sendPanner = static_cast<ASendSlot*>(slot)->getPanner()) visit(*sendPanner);
    }
}

// The streams behind a panner (its target's, downstream) turned into those in front of it: through
// the panner's node when it has one, whole or one speaker at a time (each speaker with streams
// of its own, as a node takes the connections it routes), else mapped onto the speakers given.
template <typename Collect>
void routeThroughPanner(IChannelPanner* panner, const ASpeakerArrangement& speakers,
                        const ASpeakerArrangement& busInput, Collect collect, CmLinkedList& list) {
    PluxDirectMonitoringNode* node = panner ? panner->getDirectMonitoringNode() : nullptr;
    PluxOperator* effect = node ? panner->getEngineOperator() : nullptr;
    const ASpeakerArrangement* pannerInput = effect ? effect->getInputArrangement(0) : nullptr;
    if (!node || !pannerInput) {
        StreamList downstream;
        collect(downstream);
        mapOnto(speakers, downstream, list);
        return;
    }
    if (node->takesWholeArrangement()) {
        StreamList downstream;
        collect(downstream);
        node->buildStreams(*pannerInput, &busInput, downstream, list);
        return;
    }
    for (int32 i = 0; i < pannerInput->getSpeakerCount(); ++i) {
        ASpeakerArrangement one;
        one.addSpeaker(pannerInput->getSpeakerTypeAt(i));
        StreamList downstream;
        collect(downstream);
        node->buildStreams(one, &busInput, downstream, list);
    }
}

} // namespace

PluxDirectMonitoringNode* PLUXChannel::getSendNode(const ASlot* slot) const {
    for (const SendNode& send : sendNodes)
        if (send.slot == slot) return send.node;
    return nullptr;
}

void PLUXChannel::routeSends(ASlotFolder* rack, bool outputRack, bool pre, CmLinkedList& list) {
    forEachTargetedSend(rack, [&](ASendSlot& slot) {
        PluxDirectMonitoringNode* node = getSendNode(&slot);
        if (!node || (!outputRack && slot.isPreFaderSend() != pre)) return;
        // Through the send's panner (or, without its node, mapped onto the channel's speakers).
        StreamList targeted;
        PluxOpBus* target = slot.getTargetBus();
        routeThroughPanner(
            slot.getPanner(), getInputArrangement(), PLUXChannel::inputArrangementOf(target),
            [&](CmLinkedList& into) { collectStreamsFromBus(target, into); }, targeted);
        const ASpeakerArrangement& arrangement =
            outputRack && outputBusOperator ? getOutputArrangement() : getInputArrangement();
        node->buildStreams(arrangement, &arrangement, targeted, list);
    });
}

void PLUXChannel::createDirectMonitoring() {
    PluxDirectMonitoringRoot* root = mixerRoot();
    if (!root) return;
    // Nodes made before belong to an earlier graph.
    removeDirectMonitoring();
    if (IChannelInputFilter* filter = IChannelInputFilter::of(inputFilter))
        filter->createDirectMonitoringNode(*root);
    mainNode = makeGainNode(*root);
    if (panner) panner->createDirectMonitoringNode(*root);
    if (processChannel && processChannel->hasListenTaps()) {
        listenPreNode = makeGainNode(*root);
        listenPostNode = makeGainNode(*root);
    }
    for (ASlotFolder* rack : {foldbackFolder, outputFolder})
        forEachTargetedSend(rack, [&](ASendSlot& slot) {
            sendNodes.push_back({&slot, makeGainNode(*root)});
            // The node's gain is the send's level while it is on.
            slot.updateMonitoringGain();
            if (IChannelPanner* sendPanner = slot.getPanner()) sendPanner->createDirectMonitoringNode(*root);
        });
}

void PLUXChannel::removeDirectMonitoring() {
    // Without a root the nodes are in none; the channel still lets go of its own references.
    PluxDirectMonitoringRoot* root = mixerRoot();
    if (IChannelInputFilter* filter = IChannelInputFilter::of(inputFilter))
        filter->removeDirectMonitoringNode(root);
    releaseNode(root, mainNode);
    if (panner) panner->releaseDirectMonitoringNode(root);
    releaseNode(root, listenPreNode);
    releaseNode(root, listenPostNode);
    releaseNode(root, directRoutingNode);
    std::vector<SendNode> sends;
    sends.swap(sendNodes);
    for (SendNode& send : sends) releaseNode(root, send.node);
    // The send panners of the racks as they are now (a slot removed took its panner along).
    for (ASlotFolder* rack : {foldbackFolder, outputFolder})
        forEachSendPanner(rack,
                          [&](IChannelPanner& sendPanner) { sendPanner.releaseDirectMonitoringNode(root); });
}

void PLUXChannel::refreshDirectMonitoring() {
    for (PluxDirectMonitoringNode* node : {mainNode, listenPreNode, listenPostNode})
        if (node) node->removeUnconnected();
    if (IChannelInputFilter* filter = IChannelInputFilter::of(inputFilter))
        filter->refreshDirectMonitoringNode();
    for (const SendNode& send : sendNodes) send.node->removeUnconnected();
    for (ASlotFolder* rack : {foldbackFolder, outputFolder})
        forEachSendPanner(rack, [](IChannelPanner& sendPanner) { sendPanner.refreshDirectMonitoringNode(); });
    if (panner) panner->refreshDirectMonitoringNode();
}

void PLUXChannel::collectStreamsFromBus(PluxOpBus* bus, CmLinkedList& list) {
    if (!bus || RouteDepth::tooDeep()) return;
    RouteDepth depth;
    const int32 type = bus->getBusType();
    if (type == kSideChainBusType || type == kBusRecorderBusType) return;
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    if (bus->isTypeOf("PluxOpRecorder")) {
        // The signal goes on into the channels that record from the bus or from one of its
        // per-speaker busses (a mono channel on one speaker of a stereo input).
        for (int32 i = 0; mixer && i < mixer->countChannels(); ++i) {
            PLUXChannel* channel = mixer->getChannel(i);
            if (!channel) break;
            PluxOpBus* input = channel->getInputBusOperator();
            if (input && (input->includesBus(bus) || bus->includesBus(input)))
                channel->updateDirectMonitoringRoutes(bus, list);
        }
        return;
    }
    if (bus->isTypeOf("PluxOpHalyxOutputBus")) {
        deviceOutputStreams(*static_cast<PluxOpHalyxOutputBus*>(bus), list);
        return;
    }
    // Any other bus: the group, FX or output channel that mixes it.
    if (PLUXChannel* owner = mixer ? mixer->findChannelByBus(bus, true) : nullptr)
        owner->updateDirectMonitoringRoutes(bus, list);
}

void PLUXChannel::collectDirectMonitoringStreams(CmLinkedList& list) {
    // The streams behind the fader: the output bus, the post-fader listen tap.
    StreamList behind;
    if (outputBusOperator) collectStreamsFromBus(outputBusOperator, behind);
    if (processChannel && processChannel->hasListenTaps() && listenPostNode) {
        StreamList listened;
        collectListenStreams(*this, *processChannel, listened);
        const ASpeakerArrangement& outputSide = getOutputArrangement();
        listenPostNode->buildStreams(outputSide, &outputSide, listened, behind);
    }
    routeSends(outputFolder, true, false, behind);
    // The panner's node takes the streams of the channel's output speakers in front of it, all
    // speakers at once or (a Dual or Combined panner, each input speaker panned on its own) one
    // speaker at a time; a panner without one maps them onto the channel's speakers.
    StreamList panned;
    if (PluxDirectMonitoringNode* pan = panner ? panner->getDirectMonitoringNode() : nullptr) {
        const ASpeakerArrangement& input = getInputArrangement();
        if (pan->takesWholeArrangement()) {
            pan->buildStreams(input, &getOutputArrangement(), behind, panned);
        } else {
            for (int32 i = 0; i < input.getSpeakerCount(); ++i) {
                ASpeakerArrangement one;
                one.addSpeaker(input.getSpeakerTypeAt(i));
                pan->buildStreams(one, &getOutputArrangement(), behind, panned);
            }
        }
    } else {
        mapOnto(getInputArrangement(), behind, panned);
    }
    // Post-fader foldback sends lie behind the fader node, pre-fader ones are fed from before it.
    routeSends(foldbackFolder, false, false, panned);
    if (mainNode) mainNode->buildStreams(getInputArrangement(), &getInputArrangement(), panned, list);
    routeSends(foldbackFolder, false, true, list);
}

void PLUXChannel::updateDirectMonitoringRoutes(PluxOpBus* bus, CmLinkedList& result) {
    if (!bus) return;
    StreamList main;
    collectDirectMonitoringStreams(main);
    // The input filter's node lies in front of the main node; without one the streams in front of
    // the main node are the channel's input.
    const ASpeakerArrangement& busInput = PLUXChannel::inputArrangementOf(bus);
    IChannelInputFilter* filter = IChannelInputFilter::of(inputFilter);
    if (PluxDirectMonitoringGainNode* filterNode = filter ? filter->getDirectMonitoringNode() : nullptr)
        filterNode->buildStreams(busInput, &busInput, main, result);
    else
        passSpeakers(busInput, main, result);
    if (processChannel && processChannel->hasListenTaps() && listenPreNode) {
        StreamList listened;
        collectListenStreams(*this, *processChannel, listened);
        listenPreNode->buildStreams(busInput, &busInput, listened, result);
    }
}
