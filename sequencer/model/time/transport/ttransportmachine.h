// `ITransportMachine`, the machine through which the transport device winds and reads machine
// positions, and `TSoftwareMachine`, the built-in machine used until another one (the mixer
// device's) is installed.
//
// The software machine moves a position at a signed speed in real time, read from the engine's
// system clock (the engine's clock time); it never goes below 0 and cannot locate. One static
// instance serves the process. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class TTime;
class UValue;

class ITransportMachine {
public:
    // Not called by the device.
    virtual void reserved() {}
    // The device stops using the machine.
    virtual void detach() = 0;
    virtual void setSpeed(double speed) = 0;
    // Starts moving from start at the signed speed (0 keeps the current speed).
    virtual void wind(double start, int32 unused, double speed, int32 reserved) = 0;
    virtual void stopChase(bool stop) = 0;
    virtual void stopWind(bool stop) = 0;
    virtual void locateTo(const TTime& time, bool stopPressed) = 0;
    virtual double getMachinePosition() = 0;
    // Receives the device's shuttle value (not counted).
    virtual void attachShuttle(UValue* shuttle) = 0;
    virtual bool isStopped() = 0;
    virtual void pause(bool on) = 0;
    virtual bool canLocate() = 0;

protected:
    ~ITransportMachine() = default;
};

class TSoftwareMachine : public ITransportMachine {
public:
    // The process's software machine.
    static TSoftwareMachine& instance();

    void detach() override {}
    void setSpeed(double newSpeed) override { speed = newSpeed; }
    void wind(double start, int32 unused, double speed, int32 reserved) override;
    void stopChase(bool) override {}
    void stopWind(bool) override { running = false; }
    void locateTo(const TTime& time, bool stopPressed) override;
    // The engine's position while not winding; else the position moved on since the last read.
    double getMachinePosition() override;
    void attachShuttle(UValue*) override {}
    bool isStopped() override { return !running; }
    void pause(bool) override {}
    bool canLocate() override { return false; }

    // Back to the start state (position 0, speed 1, not running); for tests.
    void reset();
    double getSpeed() const { return speed; }

private:
    double position = 0.0;
    double windStart = 0.0;
    double speed = 1.0;
    bool running = false;
};
