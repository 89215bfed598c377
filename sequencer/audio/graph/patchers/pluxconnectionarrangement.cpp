/*
 * Stores, for one bus, which operator, bus and speaker lies at the far end of each speaker. The
 * arrangement and the connection array run in parallel, so a speaker's index in one is its index
 * in the other, and lookups by speaker turn into lookups by index. setArrangement and clear
 * therefore change both together.
 */
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"

#include "sequencer/foundation/containers/cmarray.h"

PluxSpeakerConnection::PluxSpeakerConnection(PluxOperator* peer, int32 peerBus, int32 peerSpeakerType)
    : peer(peer), peerBus(peerBus), peerSpeaker(peerSpeakerType) {}

PluxSpeakerConnection::PluxSpeakerConnection(const PluxSpeakerConnection& other)
    : CmObject(other), peer(other.peer), peerBus(other.peerBus), peerSpeaker(other.peerSpeaker.getType()) {}

void PluxSpeakerConnection::set(PluxOperator* value, int32 bus, int32 speakerType) {
    peer = value;
    peerBus = bus;
    peerSpeaker.setType(speakerType);
}

// Bus and peer must match exactly, while the speaker types are normalised on both sides: 2 and -2
// name the same speaker, and so do 0 and 1.
bool PluxSpeakerConnection::names(const PluxOperator* value, int32 bus, int32 speakerType) const {
    return peer == value && peerBus == bus &&
           ASpeakerProperty::normalizeType(peerSpeaker.getType()) ==
               ASpeakerProperty::normalizeType(speakerType);
}

PluxConnectionArrangement::PluxConnectionArrangement() : connections(new CmArray(0, 10)) {
    connections->setOwnership(CmContainer::kOwning);
}

PluxConnectionArrangement::PluxConnectionArrangement(const PluxConnectionArrangement& other)
    : CmObject(other), arrangement(other.arrangement), connections(new CmArray(0, 10)) {
    connections->setOwnership(CmContainer::kOwning);
    // Each arrangement owns its connections, so the entries are cloned rather than shared between
    // two owning arrays. Order is kept, which preserves the match with the speaker indices.
    for (int32 i = 0; i < other.connections->count(); ++i)
        if (auto* connection = static_cast<PluxSpeakerConnection*>(other.connections->at(i)))
            connections->add(connection->clone());
}

PluxConnectionArrangement::~PluxConnectionArrangement() {
    // The array is held by a bare pointer, so its reference has to be given up by hand.
    connections->release();
}

// Existing wiring is dropped, even for speakers that also occur in the new arrangement. Connection
// pointers fetched earlier must not be used afterwards, as the array owned those objects.
void PluxConnectionArrangement::setArrangement(const ASpeakerArrangement& value) {
    clear();
    arrangement.assign(value);
    for (int32 i = 0; i < arrangement.getSpeakerCount(); ++i)
        connections->add(new PluxSpeakerConnection(nullptr, 0, ASpeakerProperty::kUndefined));
}

void PluxConnectionArrangement::clear() {
    arrangement.clear();
    connections->removeAll();
}

int32 PluxConnectionArrangement::countConnections() const {
    return connections->count();
}

PluxSpeakerConnection*
PluxConnectionArrangement::getConnectionForSpeaker(const ASpeakerProperty& speaker) const {
    // An unknown speaker gives index -1, which getConnectionAt answers with null.
    return getConnectionAt(indexOfSpeaker(speaker));
}

PluxSpeakerConnection* PluxConnectionArrangement::getConnectionAt(int32 index) const {
    return static_cast<PluxSpeakerConnection*>(connections->at(index));
}

PluxSpeakerConnection*
PluxConnectionArrangement::setConnectionForSpeaker(const ASpeakerProperty& speaker, PluxOperator* peer,
                                                   int32 peerBus, const ASpeakerProperty& peerSpeaker) {
    return setConnectionAt(indexOfSpeaker(speaker), peer, peerBus, peerSpeaker);
}

PluxSpeakerConnection* PluxConnectionArrangement::setConnectionAt(int32 index, PluxOperator* peer,
                                                                  int32 peerBus,
                                                                  const ASpeakerProperty& peerSpeaker) {
    PluxSpeakerConnection* connection = getConnectionAt(index);
    // Only an existing connection is overwritten; none is added for a missing speaker, so the
    // array keeps one entry per speaker. A null result tells the caller that nothing was recorded.
    if (connection) connection->set(peer, peerBus, peerSpeaker.getType());
    return connection;
}
