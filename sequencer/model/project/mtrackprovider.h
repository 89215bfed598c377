// `PTrackProvider`, the object a track hands its mixer channel while the track is active: the
// channel reaches its track's event interface, edit context and event controller through it
// (`ITrackProvider`, itrackcontrol.h).
//
// Reference counted; the channel keeps a reference of its own. The provider does not count its
// track: the track takes the provider back from the channel before it deactivates or goes.
// Main thread only.
#pragma once

#include "sequencer/model/project/itrackcontrol.h"

class MTrackEvent;

class PTrackProvider : public CmObject, public ITrackProvider {
public:
    FOBJECT_TYPE(PTrackProvider, CmObject)

    explicit PTrackProvider(MTrackEvent* track);
    PTrackProvider(const PTrackProvider&) = delete;
    PTrackProvider& operator=(const PTrackProvider&) = delete;
    ~PTrackProvider() override;

    // A new provider for the same track, sharing the cached controller (its own reference).
    CmObject* clone() const override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }

    FUnknown* getTrackEventInterface() override;
    FUnknown* getEditContextInterface() override;
    FUnknown* getEventControllerInterface() override;

    MTrackEvent* getTrack() const { return track; }

private:
    MTrackEvent* track;
    // The event controller, asked of the track on first use and kept (counted).
    CmObject* controller = nullptr;
    // No context is kept: a context counts the track it places, and a provider holding one would
    // keep an active track alive through its channel.
};
