// `IChannelProcessor`: what a mixer channel needs of its built-in processors (input filter, EQ,
// compressor). Each is a controller device of the plug-in host (`PluxCtrlInternalEffect` over the
// program's own processing component), which lies above the mixer: the mixer makes them through
// the makers the host installs at start-up (tests install them themselves), one per kind, and
// reaches them only through this interface and `PDevice`. Without a maker a channel has no
// processor of that kind, and its chain passes the signal on unprocessed.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class PDevice;
class PluxOperator;
class UValue;

class IChannelProcessor {
public:
    enum Kind : int32 { kInputFilter, kEq, kCompressor, kKindCount };

    // A new processor (one reference for the caller).
    using Maker = IChannelProcessor* (*)();
    // Installs the maker of a kind (null removes it); answers the one it replaces.
    static Maker installMaker(Kind kind, Maker maker);
    static Maker installedMaker(Kind kind);
    // A new processor of the kind from the installed maker, or null without one.
    static IChannelProcessor* create(Kind kind);
    // The device as a built-in processor, or null when it is none.
    static IChannelProcessor* of(PDevice* device);

    // The device the processor is (the channel's child).
    virtual PDevice* getDevice() = 0;
    // The operator that runs the processing component in the channel's chain, or null.
    virtual PluxOperator* getEngineOperator() = 0;
    // The device's "on" switch.
    virtual UValue* getOnSwitch() = 0;
    // Every control back to its default.
    virtual void resetToDefaults() = 0;
    // True while the processor does nothing to the signal (bypassed, or nothing switched on).
    virtual bool isInactive() = 0;
    // The tag of the device value of a name ("band1:gain", "bypass", ...); -1 when it has none.
    virtual int32 findParameterTag(const char8* name) = 0;
    // Releases the processing component (the channel goes).
    virtual bool releaseComponent() = 0;
    virtual void closeProcessorEditor() = 0;

protected:
    ~IChannelProcessor() = default;
};
