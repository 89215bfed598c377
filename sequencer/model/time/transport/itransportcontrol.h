// The interfaces through which other components reach the transport device:
//
// - `ITransportControl`, the control interface components query and keep: start, stop, record,
//   positions, locators, cycle, pre- and post-roll, punch, sync, value lookup, position
//   listeners and slaves. Times are seconds. The boolean setters press the device's switches
//   through their edit path, so the device reacts as it does to a click;
// - `ITransportValueLookup`, one operation that finds a value by name; the device answers it
//   and so does every further value provider the device asks after its own values;
// - `ITransportPositionClock`, the engine's current and last start position;
// - `ITransportPositionListener`, told every new display position.
//
// Main thread only, like the device.
#pragma once

#include "sequencer/base/objects/fobject.h"

class UValue;

class ITransportValueLookup : public FUnknown {
public:
    // {5B0E3C21-7A44-4F1D-9E2B-3C8A61D04F17}
    static constexpr TUID iid = makeTUID(0x5B0E3C21, 0x7A444F1D, 0x9E2B3C8A, 0x61D04F17);

    // The value of that name, or null; no reference added.
    virtual UValue* findValue(const char8* name) = 0;

protected:
    ~ITransportValueLookup() = default;
};

class ITransportPositionClock : public FUnknown {
public:
    // {C1D84A6E-0B3F-4E58-8A17-92F6E4B30D5C}
    static constexpr TUID iid = makeTUID(0xC1D84A6E, 0x0B3F4E58, 0x8A1792F6, 0xE4B30D5C);

    // The engine's current position in seconds.
    virtual double getEnginePosition() = 0;
    // The engine's last start position (its eternal time) in seconds.
    virtual double getEngineStartPosition() = 0;

protected:
    ~ITransportPositionClock() = default;
};

class ITransportPositionListener {
public:
    // The display position moved to seconds.
    virtual void displayPositionChanged(double seconds) = 0;

protected:
    ~ITransportPositionListener() = default;
};

class ITransportControl : public FUnknown {
public:
    // {2E7F5D90-4C61-4B8A-B3E5-0A9D17C2F648}
    static constexpr TUID iid = makeTUID(0x2E7F5D90, 0x4C614B8A, 0xB3E50A9D, 0x17C2F648);

    // Presses "start"; answers whether the transport plays (true without an engine).
    virtual bool requestStart() = 0;
    // Presses "stop"; answers whether the transport was not playing (true without an engine).
    virtual bool requestStop() = 0;
    virtual bool isPlaying() = 0;
    // Switching off is ignored while "recordFromLeftLocator" is on. True.
    virtual bool setRecord(bool on) = 0;
    virtual bool isRecord() = 0;
    virtual double getPosition() = 0;
    virtual void locate(double seconds) = 0;
    virtual double getDisplayPosition() = 0;
    virtual void setDisplayPosition(double seconds) = 0;
    virtual void setLocators(double left, double right) = 0;
    virtual double getLeftLocator() = 0;
    virtual double getRightLocator() = 0;
    // While a one-button record waits for its punch-out, only switching off is accepted.
    virtual void setCycle(bool on) = 0;
    virtual bool isCycle() = 0;
    virtual double getPreRoll() = 0;
    virtual void setPreRoll(double seconds) = 0;
    virtual bool isPreRollOn() = 0;
    virtual void setUsePreRoll(bool on) = 0;
    virtual double getPostRoll() = 0;
    virtual void setPostRoll(double seconds) = 0;
    virtual bool isPostRollOn() = 0;
    virtual void setUsePostRoll(bool on) = 0;
    virtual bool isPunchIn() = 0;
    virtual void setPunchIn(bool on) = 0;
    virtual bool isPunchOut() = 0;
    virtual void setPunchOut(bool on) = 0;
    virtual bool isSyncActive() = 0;
    virtual bool setSyncActive(bool on) = 0;
    // The value of that name with a reference added, or null.
    virtual UValue* findValue(const char8* name) = 0;
    // Not counted; listeners remove themselves before they go.
    virtual void addListener(ITransportPositionListener* listener) = 0;
    virtual void removeListener(ITransportPositionListener* listener) = 0;
    // Wraps target in a slave that forwards the engine's start, stop and locate to it.
    virtual void addSlave(FUnknown* target) = 0;
    // Removes every slave of that target.
    virtual void removeSlave(FUnknown* target) = 0;
    virtual double getEnginePosition() = 0;
    virtual double getEngineStartPosition() = 0;

protected:
    ~ITransportControl() = default;
};
