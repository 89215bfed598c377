// `PluxInsertDevices`: the plug-in host's side of the insert slots (`IInsertDevices`): it finishes
// the controller device (`PluxCtrlInternalEffect`) that the component registry makes for a
// plug-in class, makes one when the registry answers something else, and answers the slot's
// questions about the device. Installed by the one-time procedure "PluxInsertDevices" at
// start-up; tests install it with `install()`.
//
// Main thread only.
#pragma once

#include "sequencer/mixer/slots/iinsertdevices.h"

class PluxInsertDevices : public IInsertDevices {
public:
    static constexpr const char8* kRegistrationProcedure = "PluxInsertDevices";

    // The process-wide host, installed for the slots; answers it.
    static PluxInsertDevices& install();

    bool instantiateMade(PDevice* made, FComponentRegistry& registry, int32 ioMode) override;
    PDevice* createForClass(FComponentRegistry& registry, const FUID& classId, int32 ioMode) override;
    // Both main busses of the plug-in take the arrangement and are switched on; the operator's
    // main busses take what the plug-in accepted (its own arrangement when it refused).
    void refreshChannelState(PDevice* device, int32 channels) override;
    // The controller device keeps no channel context yet: nothing.
    void setChannelContext(PDevice* device, int32 code, bool postFader) override;
    bool getClassId(PDevice* device, FUID& classId) override;
    // The settings restored in mode 2 (the side-chain inputs stay), then the side-chain switch
    // announced again.
    bool applyDroppedState(PDevice* device, FAttributes& attributes) override;
    bool holdsInstance(PDevice* device) override;
    PluxOperator* getEngineOperator(PDevice* device) override;
    // The device's "Reset to Default": its "Default.pluxpreset", else its "reset" value.
    bool loadDefaultPreset(PDevice* device) override;
    bool isMissing(PDevice* device) override;
    bool releaseInstance(PDevice* device) override;
    bool restoreInstance(PDevice* device) override;

    // --- stored slots ---
    bool restoreDevice(PDevice* device, FAttributes& tree, int32 mode) override;
    // The controller device takes the registry (when it is not the process-wide one) and the slot
    // kind as its kind code.
    void prepareDevice(PDevice* device, FComponentRegistry& registry, int32 kind) override;
    bool getBusArrangement(PDevice* device, bool output, ASpeakerArrangement& out) override;
    // The catalogue's conversion of older id strings.
    bool parsePluginId(const ConstString& idString, FUID& classId, String& name) override;
    bool registerMissingClass(FComponentRegistry& registry, const FUID& classId, const String& name,
                              bool instrument) override;
    bool restoreProcessorState(PDevice* device, FMemoryStream& bytes, int32 program) override;
    // The controller device's window title prefix.
    bool setSlotTitle(PDevice* device, const String& title) override;
    // --- instrument slots ---
    bool getOutputBusName(PDevice* device, int32 index, String& name) override;
    bool activateOutputBus(PDevice* device, int32 index, bool on) override;
    bool prepareInstrumentOperator(PDevice* device) override;
    bool isAudioConnected(PDevice* device) override;

    // --- plug-in class menu ---
    // A `PluxEffectTypeValue` of the effects or instruments, on the registry; its menu is built
    // when it pops up.
    UValue* makeEffectTypeValue(int32 menuKind, FComponentRegistry* registry) override;
    // A `PluxPresetMedium` that was read: the class its file names.
    bool getPresetClassId(CmObject* medium, FUID& classId) override;
    // The controller device loads the medium's preset file when the file is for the device's own
    // class (the file's bytes only; no module is ever loaded from its path or folder).
    bool loadDroppedPreset(PDevice* device, CmObject* medium) override;
};
