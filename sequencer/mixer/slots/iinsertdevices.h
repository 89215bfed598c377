// `IInsertDevices`: what an insert slot needs of the plug-in host beyond `PDevice`. The mixer
// lies below the plug-in host, so the slot reaches a plug-in's controller device through this
// interface, which the host installs at start-up (and tests install themselves). Without it the
// slot cannot finish a plug-in that the component registry made and stays empty.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FAttributes;
class FComponentRegistry;
class FUID;
class PDevice;
class PluxOperator;

class IInsertDevices {
public:
    // The i/o mode of an instantiation that asks for none.
    static constexpr int32 kNoIoMode = -1;

    // The installed host, or null.
    static IInsertDevices* instance();
    // Installs the host (null removes it); answers the one it replaces.
    static IInsertDevices* install(IInsertDevices* devices);

    // Finishes a device the registry made for a plug-in class: the processor it already holds is
    // instantiated with the i/o mode, its controller made from the same registry. False when the
    // object is no plug-in device of the host or the plug-in failed.
    virtual bool instantiateMade(PDevice* made, FComponentRegistry& registry, int32 ioMode) = 0;
    // A new device that instantiates the class from the registry (one reference for the caller),
    // or null.
    virtual PDevice* createForClass(FComponentRegistry& registry, const FUID& classId, int32 ioMode) = 0;
    // The device's plug-in and engine operator take the channel's arrangement on their main
    // busses (channels: the channel's count), as after a load or a move into another channel.
    virtual void refreshChannelState(PDevice* device, int32 channels) = 0;
    // Where the device sits: the context code of its channel and whether it is post-fader.
    virtual void setChannelContext(PDevice* device, int32 code, bool postFader) = 0;
    // The class id of the device's plug-in; false when it has none.
    virtual bool getClassId(PDevice* device, FUID& classId) = 0;
    // The device takes dropped settings (copied from another slot) as its state; on success the
    // device's own switches that the engine reads are announced again. False when it refused.
    virtual bool applyDroppedState(PDevice* device, FAttributes& attributes) = 0;
    // Whether the device holds a plug-in instance.
    virtual bool holdsInstance(PDevice* device) = 0;
    // The operator the engine runs the device's plug-in with, or null.
    virtual PluxOperator* getEngineOperator(PDevice* device) = 0;
    // The device loads its default preset; false when it has none.
    virtual bool loadDefaultPreset(PDevice* device) = 0;
    // Whether the device stands for a plug-in that is not installed (a placeholder).
    virtual bool isMissing(PDevice* device) = 0;
    // Freezing: the device releases its plug-in instance keeping its state / makes it again.
    virtual bool releaseInstance(PDevice* device) = 0;
    virtual bool restoreInstance(PDevice* device) = 0;

protected:
    ~IInsertDevices() = default;
};
