// `IPluxBlockDevice`: what an effect operator asks of the plug-in device it runs, around each
// block on the block thread: the block's input events and input parameter changes before the
// plug-in processes, the lists the plug-in writes its output into, and the end of the block
// after it. The plug-in hosting implements it (the operator lies below that area and sees the
// lists only as the plug-in boundary's interfaces).
//
// Every call is made on the thread that processes the block and must not allocate, lock or call
// the system.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class IPluxEventList;
class IPluxParameterChanges;

class IPluxBlockDevice {
public:
    // The block's input events (null without an event list). Start and end are project times in
    // seconds; stampNs the block's time stamp in nanoseconds; seconds the block's time.
    virtual IPluxEventList* prepareEvents(double blockStart, double blockEnd, int64 stampNs,
                                          double seconds) = 0;
    // The block's input parameter changes; the operator calls it with start and end -1 and both
    // flags false when it has no project time.
    virtual IPluxParameterChanges* prepareParameterChanges(double blockStart, double blockEnd,
                                                           bool forceAutomation, bool skipUiValues) = 0;
    // The lists the plug-in fills during the block.
    virtual IPluxEventList* getOutputEvents() = 0;
    virtual IPluxParameterChanges* getOutputParameterChanges() = 0;
    // The plug-in's output goes on; always true.
    virtual bool finishBlock(int64 samplePosition, int64 stampNs, double seconds, double sampleDuration) = 0;

protected:
    ~IPluxBlockDevice() = default;
};
