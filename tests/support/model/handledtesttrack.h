// A plain track whose events a handler of the test's own edits: the edit tests give a track the
// handler whose answers (or failures) they look at.
#pragma once

#include "sequencer/model/project/mtrackevent.h"

class MDataNode;
class MEventHandler;

class HandledTestTrack : public MTrackEvent {
public:
    FOBJECT_TYPE(HandledTestTrack, MTrackEvent)
    // handler is not owned: it outlives the track and its copies.
    HandledTestTrack(MDataNode* node, MEventHandler* handler) : MTrackEvent(node), handler(handler) {}
    HandledTestTrack(const HandledTestTrack& other) = default;
    CmObject* clone() const override { return new HandledTestTrack(*this); }
    MEventHandler* getHandler() const override { return handler; }

private:
    MEventHandler* handler;
};
