// `PlainTransportDevice`: a transport device that answers the engine as the engine answers itself
// while no device is registered (no record lock, the default upper bound of "time", display time
// 0, no timecode flags, neither "record" nor "syncActive" on) and ignores the engine's requests.
// Tests derive from it and answer only what they check (the bar offset, the time format value,
// the project activation's calls). Main thread.
#pragma once

#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/transport/itransportdevice.h"

class PlainTransportDevice : public ITransportDevice {
public:
    bool isRecordLocked() override { return false; }
    double getTimeUpperBound() override { return kDefaultTimeUpperBound; }
    TTime getDisplayTime() override { return TTime(); }
    int32 getTimecodeFlags() override { return 0; }
    bool isRecordOn() override { return false; }
    bool isSyncActive() override { return false; }
    void resetAuxiliaryRecord() override {}
    void refreshParameter(int32) override {}
    void lockControls(bool) override {}
};
