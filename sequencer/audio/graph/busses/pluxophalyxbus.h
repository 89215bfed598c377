// `PluxOpHalyxBus`: the base of the device busses, the operators at the edges of the process graph
// that exchange audio with the audio hardware (the input and output device busses,
// pluxophalyxinputbus.h and pluxophalyxoutputbus.h, and the dispatcher and receiver busses).
//
// A device bus owns one pin (`PluxHalyxBusPin`) per speaker of its arrangement, in speaker order;
// each pin is connected to one channel port of an audio device, and the bus reaches that
// channel's block buffer only through the port's `IPortRole` part. The graph lies below the
// audio device layer, so the bus knows devices only as `PDevice`s of the studio and ports only as
// `PPort`s. The pins' connections are kept with the bus ("Connections", the port IDs of the
// connected ports) and read back from the older binary and attribute forms, in which a
// connection names a device and a port index.
//
// Stored data is untrusted: the binary entries' count is bounded by what the record still holds,
// reading ends at the first entry that does not read whole, a device UID is at most 255
// characters and always terminated, and nothing is allocated by a stored count.
//
// Ownership: the bus holds one reference on each pin; a copy of the bus shares the pins, and only
// the bus a pin belongs to disconnects it when it goes.
//
// Threads: pins, connections, arrangements and stored forms on the main thread while the engine
// is suspended; `connectBuffers` in the connect pass; `process` on the block thread of the bus's
// unit (no allocation, no lock, no I/O).
#pragma once

#include "sequencer/audio/graph/busses/pluxopbus.h"

#include <vector>

class ASpeakerArrangement;
class ASpeakerProperty;
class PDevice;
class PPort;
class PluxHalyxBusPin;
namespace Plux {
class IBusDescriptor;
}

class PluxOpHalyxBus : public PluxOpBus {
public:
    CMOBJECT_CLASS(PluxOpHalyxBus, PluxOpBus)

    // Bits of the flag word.
    enum Flags : uint32 {
        kInputBus = 0x1,      // every bus type but the device output bus
        kExclusivePins = 0x2, // the pins carry kPortExclusive
        kInactivePins = 0x8,  // the pins carry kPortInactive
    };

    // Bus types of the device busses (bus type 1 is a plain device bus, counted as input).
    enum DeviceBusType : int32 { kDeviceInputBus = 10 };

    // An unconnected device bus without pins; any bus type but kDeviceOutputBus is an input bus.
    explicit PluxOpHalyxBus(const String& name = String(), int32 busType = kDefaultBus);
    // The bus part, the flags and the same pins (one more reference each).
    PluxOpHalyxBus(const PluxOpHalyxBus& other);
    // Disconnects the pins that belong to this bus, cancels the messages posted to it and
    // releases the pins.
    ~PluxOpHalyxBus() override;

    CmObject* clone() const override { return new PluxOpHalyxBus(*this); }

    // --- stored forms ---

    // The bus record, then the older pin entries (block version, count, entries), each of which
    // reconnects its pin. False for a record that does not read whole or an entry version
    // below 3 (the entries before it stay connected).
    bool load(CmArchive& archive) override;
    // The binary form is never written; true.
    bool save(CmArchive& archive) override;
    // The bus attributes, then "Connections": the port ID of each pin's first connection (an
    // empty text for an unconnected pin).
    bool storeAttributes(FAttributes& attributes) override;
    // The bus attributes, then "Connections", entry i for pin i: a port ID connects the pin to
    // that port; an attribute set of the older form reconnects by device and port index.
    bool restoreAttributes(FAttributes& attributes) override;

    // --- operator ---

    // The bus behaviour, then setPins with the new output arrangement.
    bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    // The bus behaviour; then the unit is asked for a new connect pass at its next start: the
    // device layer releases and rebinds port buffers only while the engine is suspended, so no
    // block may run on a buffer bound before.
    void stopProcessing() override;
    // The bus behaviour; then the unit is asked for a new connect pass: an output bus binds other
    // buffers offline than in real time (see connectPins).
    void setProcessMode(int32 mode) override;
    // The latency of the device port behind the first connected pin; 0 without one or when that
    // port has no role part.
    int32 getLatencySamples() override;

    // --- device bus ---

    // Flag bit 0.
    virtual bool isInput() const;
    // The process channel of the bus: the unit above it (input busses) or above its first
    // feeding output patcher (output busses) when that is a process channel; else null.
    virtual PluxProcessUnit* getProcessChannel() const;

    int32 countPins() const { return static_cast<int32>(pins.size()); }
    // Null outside 0 .. count - 1; no reference added.
    PluxHalyxBusPin* getPin(int32 index) const;
    // The first pin carrying that speaker (same normalised type), or null.
    PluxHalyxBusPin* findPinForSpeaker(int32 speakerType) const;
    // The device (owner node) of the first port connected to a pin, or null.
    PDevice* getConnectedDevice() const;
    // The speaker types of the pins, in pin order.
    void getPinArrangement(ASpeakerArrangement& out) const;
    // True when the pins already carry arrangement. Otherwise, while the bus still has pins,
    // false and nothing changes (the pins must be removed first); without pins, one pin per
    // speaker, exclusive and inactive as the flags say; true.
    bool setPins(const ASpeakerArrangement& arrangement);
    // Disconnects the pins of this bus and lets them go, so that setPins can make new ones.
    void removePins();
    // The buffer binding of the connect pass (current ring slot): every channel is reset to the
    // shared buffers, then each pin whose connected port delivers a hardware buffer binds it.
    // An input bus takes one private block per channel, in channel order, delivered or not (a
    // channel keeps its memory from pass to pass). While the root runs offline no device buffer
    // is bound: the driver thread keeps filling, clearing and playing them on its own clock, so
    // an offline block would race with it (and a block written into a playback buffer would reach
    // the hardware as a burst). An output bus then writes a private block for each pin, an input
    // bus delivers silence. True when an input pin got a device buffer (always false for output
    // busses, and offline).
    bool connectPins();
    // The root runs offline: the connect pass binds no device buffer (see connectPins).
    bool isRenderingOffline() const;
    // Connects every pin to a free audio port of device (of the opposite direction), preferring
    // a port whose role is the pin's speaker; null disconnects every pin.
    void autoConnect(PDevice* device);
    void disconnectPins();
    // Sets or clears flag bit 1 and kPortExclusive on every pin; nothing when unchanged.
    void setPinsExclusive(bool exclusive);
    // setActive on every pin, then flag bit 3.
    void setPinsActive(bool active);
    uint32 getFlags() const { return flags; }

    // --- bus descriptors (pluxophalyxbusdescriptor.cpp) ---

    // Takes the descriptor's speakers as the pins (see setPins; pins of another arrangement
    // refuse them and stay as they are) and connects each pin to the port the descriptor names
    // for its speaker, disconnecting a pin without one. False when refused or for no descriptor.
    bool applyFrom(Plux::IBusDescriptor* descriptor);
    // Writes the pins' speakers and each pin's connected port into the descriptor. False for no
    // descriptor.
    bool describeTo(Plux::IBusDescriptor* descriptor) const;
    // The speakers of the descriptor's pins as an arrangement.
    static void getDescriptorArrangement(Plux::IBusDescriptor& descriptor, ASpeakerArrangement& arrangement);

protected:
    // Block thread: visit(channel, input buffer, output buffer, input flag, output flag) for each
    // channel of bus 0 that has both an input and an output; nothing without tables.
    template <typename Visit> void forEachChannel(Visit visit) const {
        const uint8* inFlags = getInputFlags(0);
        const uint8* outFlags = getOutputFlags(0);
        float* const* inputs = getInputBuffers(0);
        float* const* outputs = getOutputBuffers(0);
        if (!inFlags || !outFlags || !inputs || !outputs) return;
        const int32 channels =
            inputChannelCount < outputChannelCount ? inputChannelCount : outputChannelCount;
        for (int32 i = 0; i < channels; ++i)
            visit(i, inputs[i], outputs[i], inFlags[i] != 0, outFlags[i] != 0);
    }
    // The arrangement the pins follow: input bus 0 for input busses, output bus 0 otherwise.
    const ASpeakerArrangement* getBusArrangement();
    // setPins with the bus arrangement when the pins carry another (refused while pins exist).
    void followBusArrangement();
    // An older stored connection: port index, speaker index into arrangement, and the device
    // UID (a node path in the studio, or the audio device manager's interface).
    void reconnectRecorded(int32 portIndex, int32 speakerIndex, const char8* deviceUid,
                           const ASpeakerArrangement& arrangement);
    // Reconnecting from an attribute set of the older form.
    void reconnectFromAttributes(FAttributes& entry);
    // The device ports the bus connects to: outputs of a device for input busses, inputs for
    // output busses.
    PPort* getDevicePort(PDevice* device, int32 index) const;
    void clearPins();

    uint32 flags = 0;
    // One reference each, in speaker order.
    std::vector<PluxHalyxBusPin*> pins;
};
