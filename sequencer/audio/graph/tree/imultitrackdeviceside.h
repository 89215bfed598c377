// `IMultitrackDeviceSide`: what the process graph asks of the multitrack audio device, the device
// that runs the engine and keeps the recording preferences. It sits above the graph, so the graph
// declares what it asks and the device installs itself when it is made and withdraws (null)
// before it goes, while the engine is suspended.
//
// Unlike the engine sides (ienginesides.h) there is no default: the recorders compute their
// pre-record rings only while the device exists, and `multitrackDeviceSide` answers null
// otherwise.
//
// Threads: installed and asked on the main thread (during set-up); the pointer itself may be read
// from any thread.
#pragma once

class IMultitrackDeviceSide {
public:
    virtual ~IMultitrackDeviceSide() = default;

    // The pre-record time in seconds (the user setting "PreRecordMilliseconds", converted by the
    // device). The recorders clamp it to 4 .. 60 s.
    virtual double getPreRecordSeconds() = 0;
    // The saved "AudioBoost" setting (the performance report shows "Boost" or "Normal"). Main
    // thread.
    virtual bool isAudioBoost() { return false; }
};

// Installs the multitrack audio device's side; null withdraws it. Main thread.
void setMultitrackDeviceSide(IMultitrackDeviceSide* side);
// The installed side, or null while no multitrack audio device exists.
IMultitrackDeviceSide* multitrackDeviceSide();
