// `PPortSelectionInfo`, the filter that chooses ports from the port registry for port lists and
// setup views: by direction, visibility, connection state, type, accepted and refused subtypes,
// owning device and single excluded ports. A value object on the stack of whoever asks; it holds
// no reference on the device or the excluded ports. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmarray.h"

class PDeviceNode;
class PPort;

class PPortSelectionInfo {
public:
    enum Direction : int16 { kSources = 0, kInputs = 1, kBothDirections = 2 };
    enum Visibility : int16 { kVisible = 0, kHidden = 1, kAnyVisibility = 2 };
    enum ConnectionState : int16 { kConnected = 0, kUnconnected = 1, kNotExclusive = 2, kAnyConnection = 3 };

    // Visible ports in any connection state, no subtype lists, no device, no excluded ports.
    explicit PPortSelectionInfo(int16 direction = kBothDirections, const char8* type = nullptr);
    PPortSelectionInfo(const PPortSelectionInfo&) = delete;
    PPortSelectionInfo& operator=(const PPortSelectionInfo&) = delete;

    // Tests visibility, connection state, direction, type, refused and accepted subtypes, device
    // and excluded ports, in that order.
    bool accepts(PPort* port);

    void setDirection(int16 value) { direction = value; }
    void setVisibility(int16 value) { visibility = value; }
    void setConnectionState(int16 value) { connectionState = value; }
    void setType(const char8* name) { type.assign(name ? name : ""); }
    // Appends to the bar-separated lists.
    void addSubtype(const char8* name);
    void excludeSubtype(const char8* name);
    void excludePort(PPort* port);
    void setDevice(PDeviceNode* node) { device = node; }

    int16 getDirection() const { return direction; }
    int16 getVisibility() const { return visibility; }
    int16 getConnectionState() const { return connectionState; }
    const String& getType() const { return type; }
    const String& getSubtypes() const { return subtypes; }
    const String& getRefusedSubtypes() const { return refusedSubtypes; }

private:
    int16 direction;
    int16 visibility = kVisible;
    int16 connectionState = kAnyConnection;
    String type;
    String subtypes;
    String refusedSubtypes;
    PDeviceNode* device = nullptr;
    CmArray excludedPorts{0, 10};
};
