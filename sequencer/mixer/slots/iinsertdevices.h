// `IInsertDevices`: what an insert slot needs of the plug-in host beyond `PDevice`. The mixer
// lies below the plug-in host, so the slot reaches a plug-in's controller device through this
// interface, which the host installs at start-up (and tests install themselves). Without it the
// slot cannot finish a plug-in that the component registry made and stays empty.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class ASpeakerArrangement;
class CmObject;
class ConstString;
class FAttributes;
class FComponentRegistry;
class FMemoryStream;
class FUID;
class PDevice;
class PluxOperator;
class String;
class UValue;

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

    // --- stored slots ---
    // The device restores its stored tree in a restore mode (0 a project, 1 a paste or rack
    // preset); false when it is no plug-in device of the host or refused the tree.
    virtual bool restoreDevice(PDevice* /*device*/, FAttributes& /*tree*/, int32 /*mode*/) { return false; }
    // A device made from a stored class name is readied for its restore: it makes its plug-ins
    // from the slot's registry and is told the kind of slot it sits in (instrument kinds make
    // instruments of placeholders).
    virtual void prepareDevice(PDevice* /*device*/, FComponentRegistry& /*registry*/, int32 /*kind*/) {}
    // The current arrangement of bus 0 of the device's processing component; false without one.
    virtual bool getBusArrangement(PDevice* /*device*/, bool /*output*/, ASpeakerArrangement& /*out*/) {
        return false;
    }
    // An id string of the older binary slot form as a class id and a display name; false when it
    // gives no valid class id.
    virtual bool parsePluginId(const ConstString& /*idString*/, FUID& /*classId*/, String& /*name*/) {
        return false;
    }
    // Registers a placeholder class in the registry for a plug-in that is not installed (the
    // vendor text of the older plug-in generation); false when nothing could be registered.
    virtual bool registerMissingClass(FComponentRegistry& /*registry*/, const FUID& /*classId*/,
                                      const String& /*name*/, bool /*instrument*/) {
        return false;
    }
    // The plug-in takes stored bytes as its state and selects the program; false when it refused.
    virtual bool restoreProcessorState(PDevice* /*device*/, FMemoryStream& /*bytes*/, int32 /*program*/) {
        return false;
    }
    // The device's title update with the slot's title ("<channel>: Ins. <n>"): its editor window,
    // operator and ports take it before the plug-in's name, which stays the device's title. False
    // when the device is no plug-in device of the host (the slot retitles it itself).
    virtual bool setSlotTitle(PDevice* /*device*/, const String& /*title*/) { return false; }
    // --- end of stored slots ---

    // --- instrument slots ---
    // The name of the device's audio output bus index (an instrument with one output bus gives
    // the device's title); false when it has no such bus.
    virtual bool getOutputBusName(PDevice* /*device*/, int32 /*index*/, String& /*name*/) { return false; }
    // The device's plug-in switches its audio output bus index on or off; false when it cannot.
    virtual bool activateOutputBus(PDevice* /*device*/, int32 /*index*/, bool /*on*/) { return false; }
    // The device's engine operator is set up for an instrument: the plug-in's audio output busses
    // with their arrangements, and its audio input busses (none for most instruments). False
    // without a plug-in or an operator.
    virtual bool prepareInstrumentOperator(PDevice* /*device*/) { return false; }
    // Whether the device sends audio to the program (its "audioConnected" value); true when the
    // host does not know.
    virtual bool isAudioConnected(PDevice* /*device*/) { return true; }
    // --- end of instrument slots ---

    // --- plug-in class menu ---
    // The menu kinds of makeEffectTypeValue.
    enum EffectMenuKind : int32 { kEffectMenu = 0, kInstrumentMenu = 1 };
    // The value with which the user picks the slot's plug-in class (one reference for the
    // caller): its value is 1 + the class's number in the registry's "Audio Module Class"
    // category, 0 none, and its menu lists the classes of the kind from registry (null: the
    // process-wide one). Null when the host offers no menu (the slot keeps a plain number).
    virtual UValue* makeEffectTypeValue(int32 /*menuKind*/, FComponentRegistry* /*registry*/) {
        return nullptr;
    }
    // The plug-in class of a dropped preset medium; false when the object is no preset medium
    // of the host or names no class.
    virtual bool getPresetClassId(CmObject* /*medium*/, FUID& /*classId*/) { return false; }
    // The device's plug-in takes the dropped preset's file as data; false when the object is no
    // preset medium, the preset is for another class or the plug-in refused it. Nothing is ever
    // loaded from the preset's path but the preset's bytes.
    virtual bool loadDroppedPreset(PDevice* /*device*/, CmObject* /*medium*/) { return false; }
    // --- end of plug-in class menu ---

protected:
    ~IInsertDevices() = default;
};
