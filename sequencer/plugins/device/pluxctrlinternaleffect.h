// `PluxCtrlInternalEffect`: the device that stands for one loaded plug-in instance. It makes the
// plug-in's processor and edit controller from a registered class, connects the two halves
// through connection proxies, gives the controller its component handler, makes the device's
// MIDI ports from the plug-in's event busses, owns the engine operator that runs the processor
// and answers the plug-in's callbacks. Every hosted plug-in class gets a device of this class;
// the creator registered for "Audio Module Class" makes one for each plug-in object the
// registry creates.
//
// Ownership: the device holds one reference on its processor holder, its edit controller holder
// (through `PluxCtrlEffect`), its engine operator, both proxies and its component handler. A
// clone holds references of its own on the same plug-in objects; the plug-in is released only
// when the last device over it goes (the holders' shared count, pluginstance.h), so a clone
// never releases what its original still uses.
//
// Threads: everything here runs on the main thread. Instantiation and release happen while the
// engine is suspended (resumeenginelater.h), so no block sees a half-built or released
// processor. Callbacks of the plug-in that arrive on other threads are posted by the component
// handler and reach the device on the main thread.
#pragma once

#include "sequencer/plugins/device/pluxctrleffect.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"

#include <vector>

class FAttributes;
class FComponentDescription;
class FNPath;
class PluxAudioComponent;
class PluxComponentHandler;
class PluxMidiInput;
class PluxMidiOutput;
class PluxOpEffect;
class PLX3ConnectionProxy;
class UStringValue;
class UValueProxy;

class PluxCtrlInternalEffect : public PluxCtrlEffect {
public:
    CMOBJECT_CLASS(PluxCtrlInternalEffect, PluxCtrlEffect)

    // The component category whose created objects become devices of this class.
    static constexpr const char8* kPluginCategory = "Audio Module Class";
    // The one-time procedure that registers the creator and the commands.
    static constexpr const char8* kRegistrationProcedure = "PluxCtrlInternalEffect";
    // The device's own values.
    static constexpr int32 kMidiActivityTag = 4103;
    static constexpr const char8* kMidiActivityName = "inputMidiSignal";
    static constexpr const char16* kMidiActivityTitle = u"Input MIDI Signal";
    static constexpr int32 kSideChainTag = 4107;
    static constexpr const char8* kSideChainName = "activateSidechain";
    static constexpr const char16* kSideChainTitle = u"Activate Side-Chain";
    static constexpr const char8* kAudioConnectedName = "audioConnected";
    static constexpr const char8* kInputArrangementName = "inputArrangement";
    static constexpr const char8* kProgramNameName = "caskProg";
    // The formats of the MIDI port names and titles.
    static constexpr const char8* kMidiInputNameFormat = "Input %d";
    static constexpr const char8* kMidiOutputNameFormat = "Output %d";
    // The commands the device registers and runs.
    static constexpr const char8* kEditCategory = "Edit";
    static constexpr const char8* kToggleABCommand = "Toggle A/B Setting";
    static constexpr const char8* kCopyABCommand = "Copy A<->B Setting";
    static constexpr const char8* kResetCommand = "Reset to Default";
    // The i/o mode of an instantiation that gives none.
    static constexpr int32 kNoIoMode = -1;

    // Bits of the state flags besides the ones the realtime hand-over uses.
    enum InternalStateFlags : uint32 {
        kStateMissing = 0x2,         // the class's category text holds "Missing"
        kStateOptionalFeature = 0x8, // the processor offers the optional feature interface
        kStateUnloaded = 0x20,       // the plug-in is unloaded; the device keeps its place
        kStateMidiInputs = 0x40,     // MIDI input ports exist
        kStateReloadRequested = 0x200,
    };

    PluxCtrlInternalEffect();
    // Takes over the caller's reference on the processor holder.
    explicit PluxCtrlInternalEffect(PluxAudioComponent* processor);
    // Member by member; the plug-in objects shared with references of its own.
    PluxCtrlInternalEffect(const PluxCtrlInternalEffect& other);
    ~PluxCtrlInternalEffect() override;

    CmObject* clone() const override { return new PluxCtrlInternalEffect(*this); }

    // Borrowed; null when none.
    PluxAudioComponent* getProcessor() const { return processor; }
    PluxOpEffect* getEngineOperator() const { return engineOperator; }
    PLX3ConnectionProxy* getProcessorProxy() const { return processorProxy; }
    PLX3ConnectionProxy* getControllerProxy() const { return controllerProxy; }
    PluxComponentHandler* getComponentHandler() const { return componentHandler; }

    int32 getUndoMode() const { return undoMode; }
    int32 getIoMode() const { return ioMode; }
    int32 getBypassTag() const { return bypassTag; }

private:
    PluxAudioComponent* processor = nullptr;
    PluxOpEffect* engineOperator = nullptr;
    PLX3ConnectionProxy* processorProxy = nullptr;
    PLX3ConnectionProxy* controllerProxy = nullptr;
    PluxComponentHandler* componentHandler = nullptr;
    // Parameters flagged as program change and the touched ring live in `PluxCtrlEffect`, as do
    // the input and output parameter changes and both event lists.
    UValueContainer valueContainer;
    UValue* midiActivityValue = nullptr;
    UValue* sideChainValue = nullptr;
    UValue* audioConnectedValue = nullptr;
    UValueProxy* bypassProvider = nullptr;
    UValueProxy* inputArrangementProxy = nullptr;
    UStringValue* programNameValue = nullptr;
    FNPath* lastPresetPath = nullptr;
    // Extra interfaces the device's interface query answers (one reference each).
    struct InterfaceEntry {
        FUID iid;
        FUnknown* object = nullptr;
    };
    std::vector<InterfaceEntry> interfaceMap;
    int64 lastActivityTick = 0;
    int32 editorLeft = 0;
    int32 editorTop = 0;
    int32 editorRight = 0;
    int32 editorBottom = 0;
    int32 lastMixerStamp = 0;
    int32 bypassTag = -1;
    int32 undoMode = -1;
    int32 ioMode = kNoIoMode;

    // --- state save and restore: members of the stored state ---
    FAttributes* keptUnloadAttributes = nullptr;
    FAttributes* configuration = nullptr;
    FAttributes* otherSetting = nullptr;
    // --- end of the state members ---
};
