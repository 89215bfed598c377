// Direct-monitoring connections, streams and gain nodes, and the rescaling of a node's paths.
#include "sequencer/audio/device/pluxdirectmonitoring.h"

#include "sequencer/audio/device/pluxdirectmonitoringroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/mixer/ports/pport.h"

// Keeps the hardware gain between input and output ports in step with the gains of the nodes that
// lie on each path. Streams group connections by speaker; buildStreams takes the downstream
// streams, enters their connections in the node's own lists and hands new streams upstream. A
// connection carries its share of the gain and a count of zero gains on its path, and is heard
// when that count reaches 0. Changing a node's gain rescales just the connections in the matching
// list and passes the difference to the manager. Connections that got no input port are taken out
// by removeUnconnected.
CMOBJECT_REGISTER(PluxDirectMonitoringConnection, CmObject, 0)
CMOBJECT_REGISTER(PluxDirectMonitoringStream, CmObject, 0)
CMOBJECT_REGISTER(PluxDirectMonitoringGainNode, PluxDirectMonitoringNode, 0)
CMOBJECT_REGISTER(PluxDirectMonitoringMonoBalanceNode, PluxDirectMonitoringPanNode, 0)
CMOBJECT_REGISTER(PluxDirectMonitoringStereoBalanceNode, PluxDirectMonitoringMonoBalanceNode, 0)
CMOBJECT_REGISTER(PluxDirectMonitoringDualStereoNode, PluxDirectMonitoringMonoBalanceNode, 0)
CMOBJECT_REGISTER(PluxDirectMonitoringMixNode, PluxDirectMonitoringPanNode, 0)

namespace {

void replacePort(PPort*& slot, PPort* port) {
    // The new port is referenced before the old one is released. If both are the same object, the
    // other order could drop its last reference and leave the slot pointing at a destroyed port.
    if (port) port->addRef();
    if (slot) slot->release();
    slot = port;
}

} // namespace

//------------------------------------------------------------------------------------------------
// PluxDirectMonitoringConnection

PluxDirectMonitoringConnection::PluxDirectMonitoringConnection(PPort* output) {
    setOutputPort(output);
}

PluxDirectMonitoringConnection::~PluxDirectMonitoringConnection() {
    replacePort(inputPort, nullptr);
    replacePort(outputPort, nullptr);
}

void PluxDirectMonitoringConnection::setInputPort(PPort* port) {
    replacePort(inputPort, port);
}

void PluxDirectMonitoringConnection::setOutputPort(PPort* port) {
    replacePort(outputPort, port);
}

//------------------------------------------------------------------------------------------------
// PluxDirectMonitoringStream

PluxDirectMonitoringStream::PluxDirectMonitoringStream(int32 speakerType) : speaker(speakerType) {
    // A connection sits in several lists at once, in streams and in nodes, so each list shares it
    // instead of owning it alone.
    connections.setOwnership(CmContainer::kSharing);
}

bool PluxDirectMonitoringStream::addConnection(PluxDirectMonitoringConnection* connection) {
    return connection && connections.append(connection);
}

//------------------------------------------------------------------------------------------------
// PluxDirectMonitoringNode

void PluxDirectMonitoringNode::takeStream(const PluxDirectMonitoringStream& stream, CmLinkedList& list,
                                          PluxDirectMonitoringStream& target) {
    for (const CmLink* link = stream.getConnections().getHead(); link; link = link->next) {
        auto* connection = static_cast<PluxDirectMonitoringConnection*>(link->object);
        // The node counts as muting the path until its gain leaves 0. A path taken by three nodes
        // at gain 0 has a count of 3 and becomes audible when the third of them gets a gain other
        // than 0.
        ++connection->zeroCount;
        list.append(connection);
        target.addConnection(connection);
    }
}

void PluxDirectMonitoringNode::appendStream(PluxDirectMonitoringStream* stream, CmLinkedList& upstream) {
    // An owning list takes the reference over; a sharing one adds its own.
    bool owning = upstream.getOwnership() == CmContainer::kOwning;
    // A failed append leaves the creator's reference unclaimed, so it is released here too. The
    // caller must not use the stream after this call.
    if (!upstream.append(stream) || !owning) stream->release();
}

void PluxDirectMonitoringNode::dropUnconnected(CmLinkedList& list) {
    const CmLink* link = list.getHead();
    while (link) {
        auto* connection = static_cast<PluxDirectMonitoringConnection*>(link->object);
        // The next link is fetched before the removal, because removing the object takes its link
        // out of the list.
        link = link->next;
        if (!connection->getInputPort()) list.removeObject(connection);
    }
}

void PluxDirectMonitoringNode::applyGain(float& stored, float g, const CmLinkedList& list) {
    // The stored gain is overwritten last, since the rescaling needs the old value to work out the
    // ratio.
    rescaleConnections(stored, g, list);
    stored = g;
}

void PluxDirectMonitoringNode::rescaleConnections(float before, float after, const CmLinkedList& list) {
    if (after == before) return;
    // Leaving 0 is an unmuting: every path counts one zero less. Otherwise the paths scale by
    // after / before, with the reciprocal in single precision as the hardware sums expect.
    const bool unmuting = before == 0.f;
    // With a gain of 0 before, there is nothing to divide by. The factor is then the new gain
    // itself, applied to the product of the other gains kept in savedFactor.
    const float inverse = unmuting ? 1.f : 1.f / before;
    const double factor = double(inverse) * double(after);
    PluxDirectMonitoringManager* manager = owner;
    // Without an owner, gains read as 0 and writes are dropped, but the counts and factors of the
    // connections are still kept up to date.
    auto gainOf = [manager](PluxDirectMonitoringConnection* c) {
        return manager ? manager->getGain(c->inputPort, c->outputPort) : 0.f;
    };
    auto setGainOf = [manager](PluxDirectMonitoringConnection* c, float gain) {
        if (manager) manager->setGain(c->inputPort, c->outputPort, gain);
    };

    if (after == 0.f) {
        for (const CmLink* link = list.getHead(); link; link = link->next) {
            auto* c = static_cast<PluxDirectMonitoringConnection*>(link->object);
            // An audible path takes just its own share out of the port pair's gain, so other paths
            // between the same ports go on sounding. With node gains 0.5 and 0.8 the share is 0.4.
            // Muting the 0.5 node subtracts 0.4 and keeps 0.4 / 0.5 = 0.8, the product without
            // this node, for the later unmuting.
            if (c->zeroCount == 0) {
                setGainOf(c, gainOf(c) - c->contribution);
                c->savedFactor = c->contribution;
                c->contribution = 0.f;
            }
            c->savedFactor = float(double(c->savedFactor) * double(inverse));
            // A path that was already silent gets one more zero, so unmuting one node does not
            // make it audible while another is still at 0.
            ++c->zeroCount;
        }
        return;
    }

    for (const CmLink* link = list.getHead(); link; link = link->next) {
        auto* c = static_cast<PluxDirectMonitoringConnection*>(link->object);
        if (c->zeroCount > 0) {
            // A silent path gathers gain changes without touching the hardware. Carrying on with
            // 0.8 kept and one zero, a new gain of 0.25 gives 0.2; the count drops to 0, 0.2
            // becomes the share and is added to the port pair's gain.
            c->savedFactor = float(double(c->savedFactor) * factor);
            if (unmuting) --c->zeroCount;
            if (c->zeroCount == 0) {
                c->contribution = c->savedFactor;
                c->savedFactor = 1.f;
                setGainOf(c, gainOf(c) + c->contribution);
            }
        } else {
            // The old share is replaced within the sum of the port pair. If the sum is 0.7 and
            // this share 0.4, halving the node's gain makes the share 0.2 and the sum 0.5.
            const float current = gainOf(c);
            const float previous = c->contribution;
            c->contribution = float(double(previous) * factor);
            setGainOf(c, (current - previous) + c->contribution);
        }
    }
}

//------------------------------------------------------------------------------------------------
// PluxDirectMonitoringGainNode

PluxDirectMonitoringGainNode::PluxDirectMonitoringGainNode() {
    connections.setOwnership(CmContainer::kSharing);
}

PluxDirectMonitoringGainNode::~PluxDirectMonitoringGainNode() = default;

void PluxDirectMonitoringGainNode::buildStreams(const ASpeakerArrangement& arrangement,
                                                const ASpeakerArrangement*, const CmLinkedList& downstream,
                                                CmLinkedList& upstream) {
    for (const CmLink* link = downstream.getHead(); link; link = link->next) {
        auto* stream = static_cast<PluxDirectMonitoringStream*>(link->object);
        // Each stream whose speaker belongs to the arrangement is passed on separately under the
        // same speaker, even when it holds no connection. With a left and right arrangement, a
        // centre stream ends here.
        if (!arrangement.hasSpeaker(stream->getSpeaker())) continue;
        auto* passed = new PluxDirectMonitoringStream(stream->getSpeaker());
        takeStream(*stream, connections, *passed);
        appendStream(passed, upstream);
    }
}

void PluxDirectMonitoringGainNode::removeUnconnected() {
    dropUnconnected(connections);
}

void PluxDirectMonitoringGainNode::setGain(float newGain) {
    rescaleConnections(gain, newGain, connections);
    gain = newGain;
}

//------------------------------------------------------------------------------------------------
// The pan nodes

namespace {

// Speaker types compare by magnitude, 0 counting as 1.
int32 normalised(int32 type) {
    // Signs are ignored, so -3 equals 3, and 0 equals 1. Since speakerAt answers 0 for a missing
    // speaker, callers check the speaker count before comparing; otherwise a missing output would
    // match type 1.
    const int32 magnitude = type < 0 ? -type : type;
    return magnitude == 0 ? 1 : magnitude;
}

bool sameSpeaker(int32 a, int32 b) {
    return normalised(a) == normalised(b);
}

// Speaker index of the arrangement, or 0 when it has none.
int32 speakerAt(const ASpeakerArrangement* arrangement, int32 index) {
    return arrangement && index < arrangement->getSpeakerCount() ? arrangement->getSpeakerTypeAt(index) : 0;
}

// Appends the new stream when it holds a connection, else releases it.
void appendIfConnected(PluxDirectMonitoringStream* stream, CmLinkedList& upstream,
                       void (*append)(PluxDirectMonitoringStream*, CmLinkedList&)) {
    // Either branch gives up the caller's reference, so the stream must not be used afterwards.
    if (stream->countConnections() > 0)
        append(stream, upstream);
    else
        stream->release();
}

} // namespace

PluxDirectMonitoringMonoBalanceNode::PluxDirectMonitoringMonoBalanceNode() {
    firstList.setOwnership(CmContainer::kSharing);
    secondList.setOwnership(CmContainer::kSharing);
}

void PluxDirectMonitoringMonoBalanceNode::buildStreams(const ASpeakerArrangement& arrangement,
                                                       const ASpeakerArrangement* second,
                                                       const CmLinkedList& downstream,
                                                       CmLinkedList& upstream) {
    // One input speaker feeds both outputs: paths to the first output go to firstList, paths to
    // the second to secondList, and both join in a single upstream stream. Streams for other
    // speakers are not taken. If both outputs compare equal, the first list gets them.
    const int32 out0 = speakerAt(second, 0);
    const int32 out1 = speakerAt(second, 1);
    auto* made = new PluxDirectMonitoringStream(speakerAt(&arrangement, 0));
    for (const CmLink* link = downstream.getHead(); link; link = link->next) {
        auto* stream = static_cast<PluxDirectMonitoringStream*>(link->object);
        if (second && second->getSpeakerCount() > 0 && sameSpeaker(stream->getSpeaker(), out0))
            takeStream(*stream, firstList, *made);
        else if (second && second->getSpeakerCount() > 1 && sameSpeaker(stream->getSpeaker(), out1))
            takeStream(*stream, secondList, *made);
    }
    appendIfConnected(made, upstream, &appendStream);
}

void PluxDirectMonitoringMonoBalanceNode::removeUnconnected() {
    dropUnconnected(firstList);
    dropUnconnected(secondList);
}

void PluxDirectMonitoringMonoBalanceNode::setGains(const float* values, int32 count) {
    // Another count than 2 leaves both gains as they were; nothing is applied in part.
    if (!values || count != 2) return;
    applyGain(firstGain, values[0], firstList);
    applyGain(secondGain, values[1], secondList);
}

void PluxDirectMonitoringStereoBalanceNode::buildStreams(const ASpeakerArrangement& arrangement,
                                                         const ASpeakerArrangement* second,
                                                         const CmLinkedList& downstream,
                                                         CmLinkedList& upstream) {
    const int32 out0 = speakerAt(second, 0);
    const int32 out1 = speakerAt(second, 1);
    // Here each output has its own input speaker: the left stream collects paths to the first
    // output and the right stream those to the second. There are no crossed paths, so two lists
    // and the inherited setGains are enough.
    auto* left = new PluxDirectMonitoringStream(speakerAt(&arrangement, 0));
    auto* right = new PluxDirectMonitoringStream(speakerAt(&arrangement, 1));
    for (const CmLink* link = downstream.getHead(); link; link = link->next) {
        auto* stream = static_cast<PluxDirectMonitoringStream*>(link->object);
        if (second && second->getSpeakerCount() > 0 && sameSpeaker(stream->getSpeaker(), out0))
            takeStream(*stream, firstList, *left);
        else if (second && second->getSpeakerCount() > 1 && sameSpeaker(stream->getSpeaker(), out1))
            takeStream(*stream, secondList, *right);
    }
    appendIfConnected(left, upstream, &appendStream);
    appendIfConnected(right, upstream, &appendStream);
}

// The two input speakers are remembered, because buildStreams sees one speaker per call and must
// tell which of the two it is.
PluxDirectMonitoringDualStereoNode::PluxDirectMonitoringDualStereoNode(const ASpeakerArrangement* input)
    : speakerA(speakerAt(input, 0)), speakerB(speakerAt(input, 1)) {
    thirdList.setOwnership(CmContainer::kSharing);
    fourthList.setOwnership(CmContainer::kSharing);
}

void PluxDirectMonitoringDualStereoNode::buildStreams(const ASpeakerArrangement& arrangement,
                                                      const ASpeakerArrangement* second,
                                                      const CmLinkedList& downstream,
                                                      CmLinkedList& upstream) {
    const int32 speaker = speakerAt(&arrangement, 0);
    auto* made = new PluxDirectMonitoringStream(speaker);
    CmLinkedList* to0 = nullptr;
    CmLinkedList* to1 = nullptr;
    // The input speaker picks the pair of lists: the first speaker uses the first and second, the
    // other the third and fourth. If it matches neither, to0 stays null, the loop does not run and
    // the empty stream is released.
    if (sameSpeaker(speaker, speakerA)) {
        to0 = &firstList;
        to1 = &secondList;
    } else if (sameSpeaker(speaker, speakerB)) {
        to0 = &thirdList;
        to1 = &fourthList;
    }
    const int32 out0 = speakerAt(second, 0);
    const int32 out1 = speakerAt(second, 1);
    for (const CmLink* link = downstream.getHead(); to0 && link; link = link->next) {
        auto* stream = static_cast<PluxDirectMonitoringStream*>(link->object);
        if (second && second->getSpeakerCount() > 0 && sameSpeaker(stream->getSpeaker(), out0))
            takeStream(*stream, *to0, *made);
        else if (second && second->getSpeakerCount() > 1 && sameSpeaker(stream->getSpeaker(), out1))
            takeStream(*stream, *to1, *made);
    }
    appendIfConnected(made, upstream, &appendStream);
}

void PluxDirectMonitoringDualStereoNode::removeUnconnected() {
    PluxDirectMonitoringMonoBalanceNode::removeUnconnected();
    dropUnconnected(thirdList);
    dropUnconnected(fourthList);
}

void PluxDirectMonitoringDualStereoNode::setGains(const float* values, int32 count) {
    if (!values || count != 4) return;
    // The values run input by input: first input to both outputs, then second input to both. This
    // must match the lists chosen in buildStreams.
    applyGain(firstGain, values[0], firstList);
    applyGain(secondGain, values[1], secondList);
    applyGain(thirdGain, values[2], thirdList);
    applyGain(fourthGain, values[3], fourthList);
}

PluxDirectMonitoringMixNode::PluxDirectMonitoringMixNode(const ASpeakerArrangement* input,
                                                         const ASpeakerArrangement* output) {
    for (int32 k = 0; input && k < input->getSpeakerCount(); ++k)
        inputTypes.push_back(input->getSpeakerTypeAt(k));
    for (int32 k = 0; output && k < output->getSpeakerCount(); ++k)
        outputTypes.push_back(output->getSpeakerTypeAt(k));
    // Without speakers on one of the sides there is no matrix, so no cells or gains are allocated.
    if (inputTypes.empty() || outputTypes.empty()) return;
    inputs = static_cast<int32>(inputTypes.size());
    outputs = static_cast<int32>(outputTypes.size());
    const size_t count = static_cast<size_t>(inputs) * static_cast<size_t>(outputs);
    cells = new CmLinkedList[count];
    // The parentheses set the gains to 0. That agrees with takeStream, which counts the node as a
    // zero, so the first gain other than 0 is handled as an unmuting.
    gains = new float[count]();
    for (size_t i = 0; i < count; ++i) cells[i].setOwnership(CmContainer::kSharing);
}

PluxDirectMonitoringMixNode::~PluxDirectMonitoringMixNode() {
    delete[] cells;
    delete[] gains;
}

int32 PluxDirectMonitoringMixNode::indexOfInput(int32 type) const {
    // The first match wins, so of two input speakers that compare equal the later one is not
    // found.
    for (int32 i = 0; i < inputs; ++i)
        if (sameSpeaker(inputTypes[static_cast<size_t>(i)], type)) return i;
    return -1;
}

int32 PluxDirectMonitoringMixNode::indexOfOutput(int32 type) const {
    for (int32 j = 0; j < outputs; ++j)
        if (sameSpeaker(outputTypes[static_cast<size_t>(j)], type)) return j;
    return -1;
}

const CmLinkedList* PluxDirectMonitoringMixNode::getCell(int32 input, int32 output) const {
    if (input < 0 || input >= inputs || output < 0 || output >= outputs) return nullptr;
    // Cells lie row by row, one row per input. With 6 outputs, input 1 and output 2 give cell 1 *
    // 6 + 2 = 8.
    return &cells[input * outputs + output];
}

float PluxDirectMonitoringMixNode::getGain(int32 input, int32 output) const {
    if (input < 0 || input >= inputs || output < 0 || output >= outputs) return 0.f;
    return gains[input * outputs + output];
}

void PluxDirectMonitoringMixNode::buildStreams(const ASpeakerArrangement& arrangement,
                                               const ASpeakerArrangement*, const CmLinkedList& downstream,
                                               CmLinkedList& upstream) {
    const int32 speaker = speakerAt(&arrangement, 0);
    auto* made = new PluxDirectMonitoringStream(speaker);
    // A speaker outside either table has no cell: its streams are dropped.
    const int32 i = indexOfInput(speaker);
    // A single input speaker is handled per call, so its whole row of cells can feed the one new
    // stream. With i at -1 the loop is skipped and the stream is released unused.
    for (const CmLink* link = downstream.getHead(); i >= 0 && link; link = link->next) {
        auto* stream = static_cast<PluxDirectMonitoringStream*>(link->object);
        const int32 j = indexOfOutput(stream->getSpeaker());
        if (j >= 0) takeStream(*stream, cells[i * outputs + j], *made);
    }
    appendIfConnected(made, upstream, &appendStream);
}

void PluxDirectMonitoringMixNode::removeUnconnected() {
    for (int32 k = 0; k < inputs * outputs; ++k) dropUnconnected(cells[k]);
}

void PluxDirectMonitoringMixNode::setGains(const float* values, int32 count) {
    if (!values) return;
    PluxDirectMonitoringManager* manager = getOwner();
    if (manager) manager->setSuspended(true);
    // Values follow the row order of the cells. A shorter array changes just the leading cells,
    // and surplus values are ignored: for 2 inputs and 2 outputs, 3 values leave the last cell's
    // gain as it is. The manager stays suspended until the whole batch is through.
    for (int32 k = 0; k < inputs * outputs && k < count; ++k) applyGain(gains[k], values[k], cells[k]);
    if (manager) manager->setSuspended(false);
}
