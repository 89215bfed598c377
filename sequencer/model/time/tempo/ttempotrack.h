// `TTempoTrack`, the tempo map interface: what every musical time domain converts ticks and
// seconds through. The project's tempo track implements it, and so do the self-contained maps of
// tconstantmaps.h. Positions are ticks (480 per quarter note), times seconds, tempos quarter notes
// per minute. Reference counted through `FUnknown`; a musical domain holds one reference on its
// map. Conversions allocate nothing; whether an implementation may be read from other threads is
// its own (the project's track publishes a snapshot for realtime readers).
#pragma once

#include "sequencer/base/objects/fobject.h"

class TTempoTrack : public FUnknown {
public:
    // {0B690540-C24D-11D5-BECC-00A0C9A636BC}; also the class id that creates a stand-alone map.
    static constexpr TUID iid = makeTUID(0x0B690540, 0xC24D11D5, 0xBECC00A0, 0xC9A636BC);

    // Tempo in effect at a tick position.
    virtual float getTempoAtPosition(double position) = 0;
    // Tempo in effect at a time.
    virtual float getTempoAtTime(double seconds) = 0;
    // Tick position reached at a time.
    virtual double timeToPosition(double seconds) = 0;
    // Time in seconds at which a tick position is reached.
    virtual double positionToTime(double position) = 0;
    // The one tempo used while rehearsal mode is on (a constant map: its fixed tempo).
    virtual void setRehearsalTempo(float bpm) = 0;
    virtual float getRehearsalTempo() = 0;
    // While on, every conversion uses the rehearsal tempo and ignores the map.
    virtual void setRehearsalMode(bool on) = 0;
    virtual bool isRehearsalMode() = 0;
    // True while changes of the map wait to be delivered.
    virtual bool hasPendingChanges() = 0;
    // True when the map gives one tempo everywhere (so bars never move in time); a map that
    // cannot tell answers false.
    virtual bool isConstant() { return false; }

protected:
    ~TTempoTrack() = default;
};
