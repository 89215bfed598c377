// `MTransferTrack`, the clipboard node of a range copy: the events copied out of one track's
// range, in the order the copy adds them, with what the paste side needs to know of their
// source (the source track and its class name, its index, the time domain of its context).
// The copy owns its events; they are not in any project node and carry times relative to the
// copied range's start.
//
// A transfer track is a link of a singly linked list, so that a transfer of several tracks can
// chain them. Main thread only.
#pragma once

#include "sequencer/base/containers/cmilinkedlist.h"

class MContext;
class MEvent;
class MEventList;
class MTrackEvent;
class TTimeDomain;

class MTransferTrack : public CmILink {
public:
    CMOBJECT_CLASS(MTransferTrack, CmILink)

    // An empty transfer without source.
    MTransferTrack();
    // A transfer for the context's object (its track when the object is none): its class name,
    // the index and the context's time domain. flags: the copy's container flag, kept as given.
    MTransferTrack(MContext* context, int32 index, int32 flags);
    // Copies every event.
    MTransferTrack(const MTransferTrack& other);
    MTransferTrack& operator=(const MTransferTrack&) = delete;
    ~MTransferTrack() override;

    CmObject* clone() const override { return new MTransferTrack(*this); }

    // Takes over the caller's reference; false for null or an event already in a list.
    bool add(MEvent* event);
    // The events, owned by the transfer.
    MEventList& getEvents() const { return *events; }
    int32 countEvents() const;
    // The first event, or null.
    MEvent* getFirstEvent() const;

    MEvent* getSourceTrack() const { return sourceTrack; }
    // The registered class name of the source object, or null.
    const char8* getSourceClassName() const { return sourceClassName; }
    int32 getSourceIndex() const { return sourceIndex; }
    int32 getDestinationIndex() const { return destinationIndex; }
    void setDestinationIndex(int32 index) { destinationIndex = index; }
    int32 getFlags() const { return flags; }
    const TTimeDomain& getTimeDomain() const;

private:
    MEventList* events;
    // Plain pointer: the source may go while the transfer lives; only compared, never used.
    MEvent* sourceTrack = nullptr;
    const char8* sourceClassName = nullptr;
    int32 sourceIndex = 0;
    int32 destinationIndex = 0;
    int32 flags = 0;
    TTimeDomain* domain;
};

// The transfer behind an object (null allowed), or null; no reference is added.
MTransferTrack* castToMTransferTrack(FObject* object);
