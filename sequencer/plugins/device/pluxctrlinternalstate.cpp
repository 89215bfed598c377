// The controller device's side of its stored state: the link through which `PluxCtrlState`
// reaches the device's plug-in, values, ports and engine operator, and the device operations
// that forward to the state.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "sequencer/plugins/device/pluxctrlstate.h"
#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"

// Connects the stored-state logic to the device in both directions. The state asks for and changes
// the device's plug-in, values, ports and engine operator through the overrides here, while the
// device's store, restore, unload and reload run on the state. `getPluginState` builds the link at
// the first such call, and the link holds the state by value, so the device keeps one state object
// until its holder deletes the link. Overrides whose value, toggle or operator does not exist
// answer with a neutral result or do nothing.
class PluxCtrlInternalEffect::StateLink final : public IPluxStateDevice {
public:
    // The state receives `*this` while the link is still being built. `device` is declared before
    // `state`, so the reference is already bound by then; keep that order.
    explicit StateLink(PluxCtrlInternalEffect& device)
        : device(device), state(*this, &device.getComponentRegistry()) {}

    PluxAudioComponent* getStateProcessor() override { return device.processor; }
    PluxEditController* getStateEditController() override { return device.getEditController(); }
    FUID getStateClassID() override { return device.getClassID(); }
    void setStateClassID(const FUID& cid) override { device.setClassID(cid); }
    int32 getStateKindCode() override { return device.getKindCode(); }
    String getStateTitle() override { return String(device.getTitle()); }
    // Titles are 16-bit and node names 8-bit. Both setters convert a local copy, because the
    // conversion changes the string in place and the argument is const.
    void setStateTitle(const String& title) override {
        String wide(title);
        wide.toWideString();
        device.setTitle(wide.text16());
    }
    String getStateNodeName() override { return String(device.getName()); }
    void setStateNodeName(const String& name) override {
        String narrow(name);
        narrow.toMultiByte();
        device.setName(narrow.text8());
    }
    bool isStateActive() override { return device.isOn(); }
    // An edit goes through the device's on value. Without such a value even an edit falls back to
    // `setOn`.
    void setStateActive(bool on, bool asEdit) override {
        if (asEdit && device.getOnValue())
            device.getOnValue()->setValueWith(on ? 1 : 0, true);
        else
            device.setOn(on);
    }
    // A device without a side-chain value reads as disabled, and the setter below then drops the
    // request.
    bool isSideChainEnabled() override {
        return device.sideChainValue && device.sideChainValue->getValue() > 0;
    }
    void setSideChainEnabled(bool on) override {
        if (device.sideChainValue) device.sideChainValue->setValue(on ? 1 : 0);
    }
    // The order is left, top, right, bottom. `setEditorRect` reads the same order, so the two must
    // change together.
    void getEditorRect(int32 rect[4]) override {
        const EditorRect& r = device.getEditorRect();
        rect[0] = r.left;
        rect[1] = r.top;
        rect[2] = r.right;
        rect[3] = r.bottom;
    }
    void setEditorRect(const int32 rect[4]) override {
        EditorRect r;
        r.left = rect[0];
        r.top = rect[1];
        r.right = rect[2];
        r.bottom = rect[3];
        device.setEditorRect(r);
    }
    // Tests the field itself: false means there is no program name value, and `out` is left as it
    // was.
    bool getProgramName(String& out) override {
        if (!device.programNameValue) return false;
        device.programNameValue->toString(out);
        return true;
    }
    void setProgramName(const String& text) override {
        String wide(text);
        wide.toWideString();
        device.getProgramNameValue()->setString(wide.text16());
    }
    // `getBypassProvider` points its proxy at the present bypass value first, so a live
    // parameter's tag wins over the stored one. With no target, a device that is not missing gives
    // -1.
    int32 getBypassTargetTag() override {
        UValueProxy* provider = device.getBypassProvider();
        UValue* target = provider ? provider->getTarget() : nullptr;
        if (target) return target->getTag();
        // A placeholder of a missing plug-in has no bypass parameter: it keeps the stored tag, so
        // that saving again writes what was read.
        return device.isMissing() ? device.getBypassTag() : -1;
    }
    void setBypassTag(int32 tag) override { device.setBypassTag(tag); }
    bool getABToggle() override {
        UValue* toggle = device.valueContainer.findValueByTag(kABToggleTag);
        return toggle && toggle->getValue() != 0;
    }
    void setABToggle(bool on) override {
        if (UValue* toggle = device.valueContainer.findValueByTag(kABToggleTag)) toggle->setValue(on ? 1 : 0);
    }

    bool hasEngineOperator() override { return device.engineOperator != nullptr; }
    // The operator calls below give 0 or false, or do nothing, while there is no operator, so this
    // has to come before them if they are to take effect.
    void ensureEngineOperator() override {
        if (!device.engineOperator) device.createEngineOperator();
    }
    int32 countSideChainInputs() override {
        return device.engineOperator ? device.engineOperator->countAllSideChainBusses() : 0;
    }
    bool getSideChainBusId(int32 index, int32& busId) override {
        return device.engineOperator && device.engineOperator->getSideChainBusId(index, busId);
    }
    void connectSideChain(int32 index, int32 busId) override {
        if (device.engineOperator) device.engineOperator->connectSideChainBusId(index, busId);
    }
    // The tables are rebuilt after the operator has taken the new arrangements, since they are the
    // operator's. Without an operator both steps are skipped.
    void setEngineArrangements(CmArray* inputs, CmArray* outputs) override {
        if (!device.engineOperator) return;
        device.engineOperator->setArrangementsFromLists(inputs, outputs);
        device.rebuildOperatorTables();
    }

    bool instantiateClass(const FUID& cid, const String& deviceName, int32 ioMode) override {
        FComponentDescription* description = device.getComponentRegistry().findComponent(cid);
        // A class the registry does not know can still be instantiated again if the loaded
        // processor has the same class ID: its own description is used.
        if (!description && device.processor && device.getClassID() == cid)
            description = device.processor->getClassDescription();
        String name(deviceName);
        // The name is passed on as 8-bit text, and an empty one as null.
        name.toMultiByte();
        return description &&
               device.instantiate(description, name.isEmpty() ? nullptr : name.text8(), nullptr, ioMode);
    }
    // Puts a placeholder component in the device under the device's present name. The local
    // reference to it is released whether or not `instantiate` succeeded.
    bool instantiateMissing(const FUID& cid) override {
        PluxAudioComponent* placeholder =
            PluxAudioComponent::createByClassID(cid, &device.getComponentRegistry());
        if (!placeholder) return false;
        String name(device.getName());
        const bool made = device.instantiate(placeholder->getClassDescription(),
                                             name.isEmpty() ? nullptr : name.text8(), placeholder, kNoIoMode);
        placeholder->release();
        return made;
    }
    void releasePlugin() override { device.releasePlugin(); }
    bool isUnloadedFlagSet() override { return device.isUnloaded(); }
    void setUnloadedFlag(bool on) override { device.setStateFlag(kStateUnloaded, on); }
    void setMissingFlag(bool on) override { device.setStateFlag(kStateMissing, on); }
    bool isMissingFlagSet() override { return device.isMissing(); }

    void createMidiPort(bool input, int32 index, int32 channels, bool instrument,
                        const String& name) override {
        String busName(name);
        busName.toWideString();
        if (input) {
            // The port's number is its index plus one: index 0 makes port 1. The port is added to
            // the device before it is bound to the controller under the zero-based index.
            PluxMidiInput* port = device.makeMidiInputPort(index, index + 1, instrument, busName, channels);
            device.addInput(port, true);
            device.setStateFlag(kStateMidiInputs, true);
            port->bindController(device.getEditController(), index);
            device.refreshMidiInputs();
        } else {
            // Outputs get the same numbering, but no controller binding and no state flag.
            device.addOutput(device.makeMidiOutputPort(index, index + 1, busName, channels), true);
            device.refreshMidiOutputs();
        }
    }
    // Counts by port type, so ports of other kinds do not count as MIDI ports.
    bool hasMidiPorts(bool input) override {
        return input ? device.countInputs(PluxMidiInput::kPortType) > 0
                     : device.countOutputs(PluxMidiOutput::kPortType) > 0;
    }
    bool isPortNameTaken(const String& name) override {
        // Only looks at an existing registry; without one no name is taken.
        PPortRegistry* ports = PPortRegistry::peekInstance();
        String narrow(name);
        narrow.toMultiByte();
        return ports && ports->isDeviceNameInUse(narrow.text8());
    }
    // Has the device create its own ports, unlike `createMidiPort`, which adds one port from the
    // given values. The instrument flag matters to the inputs only.
    void createMidiPortsFromProcessor(bool instrument) override {
        device.createMidiInputs(instrument);
        device.createMidiOutputs();
    }
    void bindMidiInputs() override { device.bindMidiInputs(); }
    void refreshParameters() override { device.refreshParameters(true, true); }
    void announceStateChange(int32 message) override { device.notifyChanged(message); }
    void markModified() override { device.setModified(); }

    // A plain reference: the device has to outlive the link.
    PluxCtrlInternalEffect& device;
    PluxCtrlState state;
};

// Defined here because `StateLink` is a complete type only in this file, and deleting it needs its
// destructor. A link that was never made is null, which `delete` accepts.
PluxCtrlInternalEffect::StateHolder::~StateHolder() {
    delete link;
}

PluxCtrlState& PluxCtrlInternalEffect::getPluginState() {
    if (!stateHolder.link) stateHolder.link = new StateLink(*this);
    return stateHolder.link->state;
}

bool PluxCtrlInternalEffect::storeAttributes(FAttributes& attributes) {
    return getPluginState().store(attributes);
}

bool PluxCtrlInternalEffect::restoreAttributes(FAttributes& attributes) {
    return restoreWithMode(attributes, PluxCtrlState::kRestoreLoad);
}

// The mode goes to the state unchanged; `restoreAttributes` is this call with `kRestoreLoad`.
bool PluxCtrlInternalEffect::restoreWithMode(FAttributes& attributes, int32 mode) {
    return getPluginState().restore(attributes, mode);
}

bool PluxCtrlInternalEffect::unload() {
    return getPluginState().unload();
}

bool PluxCtrlInternalEffect::reload() {
    const bool loaded = getPluginState().reload();
    // Last, the controller hears the arrangements the reloaded plug-in runs with.
    if (loaded) reportArrangements();
    return loaded;
}
