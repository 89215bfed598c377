// `ITransportDevice`: what the transport engine needs of the transport device, the user-facing
// transport with its named parameters.
//
// The device lives in a higher layer; it registers itself here at start-up and withdraws before
// it goes away, after the engine's clock has stopped. Without a device the device's initial
// values hold: no record lock, "time" bounded by 1800 s, "TimecodeFlags" 0, neither "record"
// nor "syncActive" on, display time 0.
//
// The engine asks `isRecordLocked`, `isRecordOn`, `isSyncActive`, `getTimeUpperBound` and
// `getTimecodeFlags` on the "Timer" thread and on the renderer's thread: a device answers
// them without locking or allocating (it mirrors its values in atomics). The other operations
// are called on the thread that runs the engine's command path or on the UI thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FUnknown;
class TTime;
class UValue;

class ITransportDevice {
public:
    // Parameter tags that the engine asks the device to refresh.
    static constexpr int32 kTimeFormatTag = 4025;
    static constexpr int32 kTimeFormat2Tag = 4102;
    // Seconds of the "time" value's upper bound while no device says otherwise.
    static constexpr double kDefaultTimeUpperBound = 1800.0;
    // Bits of the "TimecodeFlags" word.
    enum TimecodeFlag : int32 {
        // A frame rate detected in incoming timecode becomes the transport's frame rate.
        kTimecodeAdoptsFrameRate = 0x1,
        // Standing code keeps the lock, and drop-outs are ignored while sync is on.
        kTimecodeHoldsWhileStanding = 0x2,
        // While recording: the transport is never relocated or restarted by timecode, drop-outs
        // are ignored and switching sync off keeps the take running.
        kTimecodeKeepsTake = 0x4,
    };

    // "recordLock": while on, the engine refuses stops and record-offs.
    virtual bool isRecordLocked() = 0;
    // The upper bound of the "time" value in seconds: the largest accepted position.
    virtual double getTimeUpperBound() = 0;
    // The "displayTime" value: the displayed position.
    virtual TTime getDisplayTime() = 0;
    // The "TimecodeFlags" setting (bit field).
    virtual int32 getTimecodeFlags() = 0;
    // The "record" and "syncActive" values are on.
    virtual bool isRecordOn() = 0;
    virtual bool isSyncActive() = 0;
    // Sets the auxiliary record value (outside the parameter table) to 0.
    virtual void resetAuxiliaryRecord() = 0;
    // Makes the parameter of that tag show its value again.
    virtual void refreshParameter(int32 tag) = 0;
    // Disables (locked) or enables the transport parameters.
    virtual void lockControls(bool locked) = 0;

    // What project activation asks of the device; a device that does not care keeps the defaults,
    // which do nothing (the position 0). Main thread.
    // The active project's marker track (its interface; null for none); the device keeps its own
    // reference.
    virtual void setMarkerTrack(FUnknown* track);
    // Sets the project end in the device's time values.
    virtual void setProjectLength(const TTime& length);
    // The current song position.
    virtual TTime getSongPosition();
    // Moves the song position; reason 7 is a project activation.
    virtual void locate(const TTime& position, int32 reason);
    static constexpr int32 kLocateOnActivation = 7;

    // What the time values read of the device; the defaults answer as without a device. Main
    // thread.
    // The "timeFormat" parameter (tag 4025), no reference added; null for none. Time values that
    // show the transport's display format observe it: message 1 when the format changes, 2 when
    // the value goes away.
    virtual UValue* getTimeFormatValue();
    // The project start minus the display offset, added to linear times so that displays show
    // absolute times (0 s by default).
    virtual TTime getProjectTimeOffset();
    // Added to displayed bar numbers (0 by default).
    virtual int32 getBarOffset();
    // What scrub input speeds are scaled by (1.0 by default). UI and "Timer" threads: a device
    // that answers something else answers it without locking.
    virtual double getScrubSpeedFactor();

    // The registered device, or null. Any thread.
    static ITransportDevice* getDevice();
    // Registers device (null withdraws). Main thread, while the engine's clock is stopped.
    static void setDevice(ITransportDevice* device);

    // The answers with the defaults above when no device is registered.
    static bool recordLocked();
    static double timeUpperBound();
    static int32 timecodeFlags();
    static UValue* timeFormatValue();
    static TTime projectTimeOffset();
    static int32 barOffset();
    static double scrubSpeedFactor();

protected:
    ~ITransportDevice() = default;
};
