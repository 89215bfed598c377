// `IAutomationSource`: what the slots' automation playback reads, the automated parameters of a
// device node at a time. The automation installs its source (tests install theirs); without one
// nothing is played.
//
// Called where the automation plays (the engine's block preparation): an implementation fills the
// caller's fixed array and allocates nothing, takes no lock and does no I/O.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FObject;
class FUnknown;
class PDeviceNode;

class IAutomationSource {
public:
    // One automated parameter: its device tag and its normalised value (0 .. 1).
    struct Point {
        int32 tag;
        double value;
    };

    // The automated parameters of node for context at time (seconds of the transport) in read
    // mode 2, or 3 after a bypass was met; at most capacity, answers how many were filled.
    virtual int32 readAutomation(PDeviceNode* node, FObject* context, double time, int32 mode, Point* points,
                                 int32 capacity) = 0;
    // The owner of node's automation, or null.
    virtual FUnknown* getAutomationOwner(PDeviceNode* node) = 0;

protected:
    ~IAutomationSource() = default;
};
