// The speaker wiring of operators: `PluxSpeakerConnection` names the other end of one speaker,
// and `PluxConnectionArrangement` is one bus of an operator (its speaker arrangement and one
// connection per speaker, in the arrangement's order).
//
// A wire is always recorded on both ends (the destination's input speaker names the source's
// output speaker and the other way round); the operator's connect and disconnect operations
// (pluxoperator.h) keep both ends in step. These classes only hold one end: their setters write
// one connection and touch no peer.
//
// Speakers are matched by normalised type (absolute value, 0 counting as 1). Peers are bare
// pointers, not counted: an operator disconnects every speaker before it goes. Main thread only,
// while processing is suspended; the audio thread never reads connections.
#pragma once

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"

class CmArray;
class PluxOperator;

// The other end of one speaker; unconnected: no peer, bus 0, speaker type kUndefined.
class PluxSpeakerConnection : public CmObject {
public:
    FOBJECT_TYPE(PluxSpeakerConnection, CmObject)

    PluxSpeakerConnection() = default;
    PluxSpeakerConnection(PluxOperator* peer, int32 peerBus, int32 peerSpeakerType);
    PluxSpeakerConnection(const PluxSpeakerConnection& other);

    CmObject* clone() const override { return new PluxSpeakerConnection(*this); }

    PluxOperator* getPeer() const { return peer; }
    int32 getPeerBus() const { return peerBus; }
    const ASpeakerProperty& getPeerSpeaker() const { return peerSpeaker; }
    bool isConnected() const { return peer != nullptr; }

    void set(PluxOperator* peer, int32 peerBus, int32 peerSpeakerType);
    // Back to unconnected.
    void clear() { set(nullptr, 0, ASpeakerProperty::kUndefined); }
    // True when it names peer, bus and a speaker of the same normalised type.
    bool names(const PluxOperator* peer, int32 peerBus, int32 peerSpeakerType) const;

private:
    PluxOperator* peer = nullptr;
    int32 peerBus = 0;
    ASpeakerProperty peerSpeaker{ASpeakerProperty::kUndefined};
};

// One bus: the arrangement and exactly one connection per speaker.
class PluxConnectionArrangement : public CmObject {
public:
    FOBJECT_TYPE(PluxConnectionArrangement, CmObject)

    // An empty arrangement (type -1, no speakers), no connections.
    PluxConnectionArrangement();
    // Copies the arrangement and clones every connection (the clones name the same peers).
    PluxConnectionArrangement(const PluxConnectionArrangement& other);
    PluxConnectionArrangement& operator=(const PluxConnectionArrangement&) = delete;
    ~PluxConnectionArrangement() override;

    CmObject* clone() const override { return new PluxConnectionArrangement(*this); }

    // Empties both, copies arrangement, then one unconnected connection per speaker.
    void setArrangement(const ASpeakerArrangement& arrangement);
    // Empties the arrangement and the connections.
    void clear();

    ASpeakerArrangement& getArrangement() { return arrangement; }
    const ASpeakerArrangement& getArrangement() const { return arrangement; }
    int32 getSpeakerCount() const { return arrangement.getSpeakerCount(); }
    int32 countConnections() const;
    // The index of the speaker of that type (normalised matching), or -1.
    int32 indexOfSpeaker(const ASpeakerProperty& speaker) const {
        return arrangement.indexOfSpeaker(speaker.getType());
    }

    // The connection of the speaker, or null when the speaker is not in the bus.
    PluxSpeakerConnection* getConnectionForSpeaker(const ASpeakerProperty& speaker) const;
    // Null outside 0 .. count - 1.
    PluxSpeakerConnection* getConnectionAt(int32 index) const;
    // Write the three values into one connection, touching no peer; null when there is none.
    PluxSpeakerConnection* setConnectionForSpeaker(const ASpeakerProperty& speaker, PluxOperator* peer,
                                                   int32 peerBus, const ASpeakerProperty& peerSpeaker);
    PluxSpeakerConnection* setConnectionAt(int32 index, PluxOperator* peer, int32 peerBus,
                                           const ASpeakerProperty& peerSpeaker);

private:
    ASpeakerArrangement arrangement;
    // Owning, one PluxSpeakerConnection per speaker.
    CmArray* connections;
};
