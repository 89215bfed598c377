// `VPortMap`: a small persistent map of up to 256 port positions to port numbers. Nothing in the
// mixer makes or reads one itself; the class registry makes it when stored data names it.
//
// Stored form: the integer "NumPorts", then the integer list "Ports" with one entry per position.
// Restoring is bounded: a count outside 1..256 reads no entries and leaves the map empty (count 0),
// a position without a list entry keeps its own index, and the list is read no further than the
// count. Every one of the 256 entries is always set (a new map zeroes them), so a clone
// never copies undefined memory.
//
// Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class VPortMap : public CmObject {
public:
    CMOBJECT_CLASS(VPortMap, CmObject)

    // The keys of the map's attribute form.
    static constexpr const char8* kNumPortsKey = "NumPorts";
    static constexpr const char8* kPortsKey = "Ports";

    static constexpr int32 kMaxPorts = 256;

    // Two positions: port 0 and port 1; the other entries 0.
    VPortMap();
    VPortMap(const VPortMap& other) = default;
    VPortMap& operator=(const VPortMap&) = default;

    // The count and all 256 entries.
    CmObject* clone() const override { return new VPortMap(*this); }

    // "NumPorts" and "Ports" (the entries 0 .. count - 1). True.
    bool storeAttributes(FAttributes& attributes) override;
    // See the class comment. True.
    bool restoreAttributes(FAttributes& attributes) override;

    int32 getNumPorts() const { return numPorts; }
    // The port of a position; 0 outside 0 .. 255.
    int32 getPort(int32 position) const;
    // Sets count (clamped to 0 .. 256).
    void setNumPorts(int32 count);
    // Nothing outside 0 .. 255.
    void setPort(int32 position, int32 port);

private:
    int32 numPorts = 2;
    int32 ports[kMaxPorts] = {};
};
