// `PluxHalyxBusPin`: one pin of a device bus (pluxophalyxbus.h), the port that carries one
// speaker of the bus and is connected to one channel port of an audio device.
//
// A pin of an input bus is an input port and connects to a device's output (capture) port; a
// pin of an output bus is an output port and connects to a device's input (playback) port. The
// graph reaches the hardware buffer behind the connected port only through that port's
// `IPortRole` part; the routing UI and the port registry see the pin as a port of type "audio".
// Every connection or activity change of a pin that belongs to a bus is reported to the mixer
// device through the engine's mixer side (`IEngineMixerSide::notifyPinsChanged`).
//
// Ownership: made and owned by its bus (reference counted, so a copy of the bus may share it);
// the pin points back at its bus without a reference, and the bus clears that pointer when it
// goes. Connections are held as every `PPort` holds them.
//
// Threads: main thread only, with the engine suspended for every change that the block road
// could see; the audio thread never touches a pin.
#pragma once

#include "sequencer/mixer/ports/pport.h"

class IPortRole;
class PluxOpHalyxBus;

class PluxHalyxBusPin : public PPort {
public:
    FOBJECT_TYPE(PluxHalyxBusPin, PPort)

    // The value of a pin that carries no speaker.
    static constexpr int32 kNoSpeaker = 2147483647;

    // An input port when bus is an input bus, an output port otherwise (also without a bus).
    PluxHalyxBusPin(PluxOpHalyxBus* bus, int32 speakerType, const char16* name);
    // The same bus, speaker and port part; the peers are not told.
    PluxHalyxBusPin(const PluxHalyxBusPin& other) = default;

    CmObject* clone() const override { return new PluxHalyxBusPin(*this); }

    // --- PPort ---

    const char8* getPortType() override { return "audio"; }
    // The bus name, so that a pin of a named bus has a port ID.
    bool getDeviceName(String& out) override;
    // With a bus: "<bus name> - <user name, else name>".
    void getDisplayName(String& out) override;
    // Nothing when unchanged; otherwise the port behaviour, and the mixer is told.
    void setActive(bool active) override;
    // The port behaviour; a connection made is told to the mixer, and the connected port, when
    // it has a role part, takes the pin's speaker as its role.
    bool addConnection(PPort* other) override;
    // Tells the mixer, then the port behaviour.
    bool removeConnection(PPort* other) override;

    // --- pin ---

    PluxOpHalyxBus* getBus() const { return bus; }
    // The bus goes: the pin keeps its connections' state but no longer reports to anybody.
    void detachFromBus() { bus = nullptr; }
    int32 getSpeakerType() const { return speakerType; }

    // The first connected port, or null.
    PPort* getConnectedPort() { return getConnection(0); }
    // The role part of the first connected port with one reference, or null (release it).
    IPortRole* queryConnectedRole() { return queryRoleOf(getConnectedPort()); }
    // The role part of any port with one reference, or null for none or a port without one.
    static IPortRole* queryRoleOf(PPort* port);
    // The hardware buffer behind the first connection, or null when there is no connection, the
    // port has no role part or its channel is gone.
    float* getDeviceBuffer();

private:
    void tellMixer();

    PluxOpHalyxBus* bus;
    int32 speakerType;
};
