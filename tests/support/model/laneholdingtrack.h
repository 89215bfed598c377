// `LaneHoldingTrack`, a registered track for the lane tests and fuzz harnesses: a track made with
// an `MLaneNode`, as the project window gives tracks lanes, so that archives that name it make
// one again with its lanes' state. Include this header in one source file per program.
#pragma once

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/model/project/mlanenode.h"
#include "sequencer/model/project/mtrackevent.h"

class LaneHoldingTrack : public MTrackEvent {
public:
    FOBJECT_TYPE(LaneHoldingTrack, MTrackEvent)
    const MetaClass* getMetaClass() const override { return &metaClass; }
    static FUnknown* newInstance() { return static_cast<FObject*>(new LaneHoldingTrack); }
    static inline MetaClass metaClass{"LaneHoldingTrack", &LaneHoldingTrack::newInstance, nullptr,
                                      &MTrackEvent::metaClass, 2};

    LaneHoldingTrack() {
        auto* lanes = new MLaneNode;
        setLaneNode(lanes);
        lanes->release();
    }
    LaneHoldingTrack(const LaneHoldingTrack& other) : MTrackEvent(other) {}
    CmObject* clone() const override { return new LaneHoldingTrack(*this); }
};
