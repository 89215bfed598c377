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

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/modules/ipluxparameterfinderhost.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/device/pluxctrleffect.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/menus/contextmenumessage.h"
#include "sequencer/ui/values/menus/mapplugvaluemessage.h"

#include <vector>

class FAttributes;
class FComponentDescription;
class FComponentRegistry;
class FMessage;
class FNPath;
class IPluxPlugView;
class IUndoPackage;
class PluxAudioComponent;
class PluxComponentHandler;
class PluxCtrlState;
class PluxMidiInput;
class PluxMidiOutput;
class PluxOpEffect;
class PLX3ConnectionProxy;
class UMenu;
class UStringValue;
class UValueProxy;
class PluxContextMenu;
class UStringListValue;
class UPoint;

// The private interface through which a plug-in sets how its edits reach the host's undo
// history, and asks for an undo package of the device.
class IPluxUndoHost : public FUnknown {
public:
    // {8CFDA565-2341-4C19-B68B-CC5067DEFE30}
    static constexpr TUID iid = makeTUID(0x8CFDA565, 0x23414C19, 0xB68BCC50, 0x67DEFE30);
    // Taken once: 0 when the mode was stored, 1 when one was set before.
    virtual tresult setUndoMode(int32 mode) = 0;
    // A new package for the device (one reference for the caller) in modes 1 and 2, else null.
    virtual IUndoPackage* createUndoPackage() = 0;

protected:
    ~IPluxUndoHost() = default;
};

// Two calls a plug-in may make that the host answers with 1 and acts on not at all.
class IPluxHostNoOperation : public FUnknown {
public:
    // {1D5AAE13-59D5-4632-81D0-B9F561394030}
    static constexpr TUID iid = makeTUID(0x1D5AAE13, 0x59D54632, 0x81D0B9F5, 0x61394030);
    virtual tresult first() = 0;
    virtual tresult second() = 0;

protected:
    ~IPluxHostNoOperation() = default;
};

// A plug-in's request to see its editor: switches the device's editor-open value on.
class IPluxEditorRequest : public FUnknown {
public:
    // {F2F1DE2D-F7E3-4593-BD58-78CE3D1564AD}
    static constexpr TUID iid = makeTUID(0xF2F1DE2D, 0xF7E34593, 0xBD5878CE, 0x3D1564AD);
    // The editor-open value when it was on already, else the edit's answer (1 opened, 0 not).
    virtual tresult openEditor() = 0;

protected:
    ~IPluxEditorRequest() = default;
};

class PluxCtrlInternalEffect : public PluxCtrlEffect, public IPluxDelegateReceiver {
public:
    CMOBJECT_CLASS(PluxCtrlInternalEffect, PluxCtrlEffect)

    // The component category whose created objects become devices of this class.
    static constexpr const char8* kPluginCategory = "Audio Module Class";
    // The one-time procedure that registers the creator and the commands.
    static constexpr const char8* kRegistrationProcedure = "PluxCtrlInternalEffect";
    // The commands the device registers and runs.
    static constexpr const char8* kEditCategory = "Edit";
    static constexpr const char8* kToggleABCommand = "Toggle A/B Setting";
    static constexpr const char8* kCopyABCommand = "Copy A<->B Setting";
    static constexpr const char8* kResetCommand = "Reset to Default";
    // The titles of the standard edit entries.
    static constexpr const char16* kCopyPresetTitle = u"Copy %s Preset";
    static constexpr const char16* kPastePresetTitle = u"Paste %s Preset";
    static constexpr const char16* kResetPresetTitle = u"Reset to Default Preset";
    static constexpr const char16* kToggleToATitle = u"Toggle to A";
    static constexpr const char16* kToggleToBTitle = u"Toggle to B";
    static constexpr const char16* kCopyBToATitle = u"Copy B to A";
    static constexpr const char16* kCopyAToBTitle = u"Copy A to B";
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
    // The controller's menu and switch values (their container).
    static constexpr int32 kFileMenuTag = 4106;
    static constexpr const char8* kFileMenuName = "PluxFileMenu";
    static constexpr int32 kPresetSaveBrowserTag = 4108;
    static constexpr const char8* kPresetSaveBrowserName = "presetSaveBrowser";
    static constexpr int32 kPresetLoadBrowserTag = 4110;
    static constexpr const char8* kPresetLoadBrowserName = "presetLoadBrowser";
    static constexpr int32 kSelectedUnitTag = 4112;
    static constexpr const char8* kSelectedUnitName = "selectedUnit";
    static constexpr int32 kABToggleTag = 4113;
    static constexpr const char8* kABToggleName = "ABSettingsToggle";
    static constexpr int32 kABCopyTag = 4114;
    static constexpr const char8* kABCopyName = "ABSettingsCopy";
    // The formats of the MIDI port names and titles.
    static constexpr const char8* kMidiInputNameFormat = "Input %d";
    static constexpr const char8* kMidiOutputNameFormat = "Output %d";
    // The view attribute that tells whether a plug-in's view may be resized.
    static constexpr const char8* kCanResizeAttribute = "CanResize";
    // The program list id of a plug-in of the older generation.
    static constexpr int32 kOlderProgramListId = 0x4658504C; // 'FXPL'
    // The message the root unit hears when its values are to be read again.
    static constexpr const char8* kUpdateParamValuesMessage = "updateParamValues";
    // The i/o mode of an instantiation that gives none.
    static constexpr int32 kNoIoMode = -1;
    // Announced around changes of the audio busses.
    enum Change : int32 {
        kChangeUnitTitles = 1026,
        kChangeArrangementsBegin = 1027,
        kChangeArrangements = 1028,
        kChangeAudioBus = 1032,
        kChangeSlotTitle = 1033,
        kChangeBeforeRelease = 1007,
    };
    // The bits of a plug-in's restart request.
    enum RestartFlags : int32 {
        kReloadComponent = 0x1,
        kIoChanged = 0x2,
        kParamValuesChanged = 0x4,
        kLatencyChanged = 0x8,
        kParamTitlesChanged = 0x10,
        kMidiCCAssignmentChanged = 0x20,
        kNoteExpressionChanged = 0x40,
        kIoTitlesChanged = 0x80,
    };

    // Bits of the state flags besides the ones the realtime hand-over uses.
    enum InternalStateFlags : uint32 {
        kStateMissing = 0x2,         // the class's category text holds "Missing"
        kStateOptionalFeature = 0x8, // the processor offers the optional feature interface
        kStateUnloaded = 0x20,       // the plug-in is unloaded; the device keeps its place
        kStateMidiInputs = 0x40,     // MIDI input ports exist
        kStateReloadRequested = 0x200,
    };

    // Registers the creator for plug-in objects with the registry (once per run) and the
    // device's commands; what the start-up procedure runs.
    static bool registerClass();
    // Removes the creator again (tests, so that their registry hands out plain objects after).
    static void unregisterCreator();

    PluxCtrlInternalEffect();
    // Takes over the caller's reference on the processor holder.
    explicit PluxCtrlInternalEffect(PluxAudioComponent* processor);
    // Member by member; the plug-in objects shared with references of its own.
    PluxCtrlInternalEffect(const PluxCtrlInternalEffect& other);
    ~PluxCtrlInternalEffect() override;

    CmObject* clone() const override { return new PluxCtrlInternalEffect(*this); }
    // The callback interfaces, then the interface map, then the bases.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // "Idle": the queued callbacks, messages and values of the plug-in are delivered.
    int32 handleMessage(FMessage* message) override;
    // The device's own two values before the effect controller's.
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override;

    // A value handed to the processor also asks the operator for a parameter-only flush when none
    // is pending, so that a plug-in in a block its channel does not process still gets it.
    void queueValue(UValue* value, int32 ignored) override;

    // The registry the device creates processor and controller from; null: the process-wide one.
    void setComponentRegistry(FComponentRegistry* registry) { componentRegistry = registry; }
    FComponentRegistry& getComponentRegistry() const;
    // The plug-in catalogue the device counts its instance in and reads class entries from;
    // null: the process-wide one.
    void setCatalogue(PluxPlugInfoManager* plugInfos) { ownCatalogue = plugInfos; }

    //--------------------------------------------------------------------------------------------
    // Instantiation (main thread; the engine is suspended around it)

    // Makes (or, with existing, takes over the caller's reference on) the processor of the class,
    // its edit controller, the connection, the tree, the ports and the operator.
    virtual bool instantiate(FComponentDescription* description, const char8* name,
                             PluxAudioComponent* existing, int32 ioMode);
    bool instantiateClass(FComponentDescription* description, const char8* name) {
        return instantiate(description, name, nullptr, kNoIoMode);
    }
    // With the current processor (a placeholder's); false without one.
    bool instantiateExistingProcessor(int32 ioMode);
    // Releases the plug-in instance: controller, proxies, processor, operator binding, the tree
    // and (unless unloaded) the device's ports. Always true.
    virtual bool releasePlugin();

    int32 createMidiInputs(bool instrument);
    int32 createMidiOutputs();
    // The title of a MIDI port: the device title, with the bus name or, among several ports, the
    // port's number from 1.
    String midiPortTitle(int32 index, int32 count, const String& busName);
    // The text of a plug-in's 128-unit buffer, cut at the last unit whatever the plug-in wrote.
    static String pluginText(const char16* text);
    // One reference for the caller.
    PluxMidiInput* makeMidiInputPort(int32 index, int32 count, bool instrument, const String& busName,
                                     int32 channelCount);
    PluxMidiOutput* makeMidiOutputPort(int32 index, int32 count, const String& busName, int32 channelCount);
    bool createEngineOperator();
    // The name of an audio bus: the device title for the only output bus, else the plug-in's.
    bool getAudioBusName(bool output, int32 index, String& out);
    // The effect kind bits of the class's category text; 0 without a processor.
    uint32 getEffectKindFlags() const;
    static uint32 effectKindFlags(const ConstString& categoryText);
    // Gives the bytes to the processor as its state, then selects the program; false without a
    // processor, without bytes or when the processor refuses.
    bool setProcessorStateFromStream(IPluxStream* stream, int32 programIndex);
    // Appends the preset and A/B entries of the "Edit" commands (the device's title in their
    // titles) to a menu; false for a null menu. "Paste" is enabled only while the mixer's
    // clipboard holds plug-in settings of this device's class.
    bool addStandardEditItems(UMenu* menu);
    // Whether stored plug-in settings carry this device's class as their "Plugin UID".
    virtual bool settingsMatchClass(FAttributes* settings);
    // The plug-in's editor view (one reference for the caller), brought to or taking the stored
    // editor size; null without an edit controller or a view.
    IPluxPlugView* createEditorView(const char8* request = kEditorViewName);
    // The editor windows' view: the editor view at the stored editor size.
    IPluxPlugView* createPluginEditorView() override { return createEditorView(kEditorViewName); }

    //--------------------------------------------------------------------------------------------
    // Small operations

    bool isMissing() const { return (getStateFlags() & kStateMissing) != 0; }
    bool isUnloaded() const { return (getStateFlags() & kStateUnloaded) != 0; }
    bool isReloadRequested() const { return (getStateFlags() & kStateReloadRequested) != 0; }
    int32 getParameterCount();
    bool hasParameterTree() { return getRootUnit() != nullptr; }
    bool activateAudioBus(bool output, int32 index, bool state);
    bool supportsBuiltInPanner() const;
    // True when the edit controller offers the offline interface, without a catalogue or an entry
    // of the class, or when the entry carries kNotPrefetchable; else whether it lacks
    // kUserPrefetchOff.
    bool queryCapability() override;
    tresult setUndoMode(int32 mode);
    // One reference for the caller, or null.
    IUndoPackage* createUndoPackage();

    //--------------------------------------------------------------------------------------------
    // Callbacks of the plug-in (main thread; the component handler posts the others)

    tresult restartComponent(int32 flags) override;
    tresult setDirty(bool state) override;
    tresult requestOpenEditor(const char8* name) override;
    tresult notifyUnitSelection(Plux::UnitID unitId) override;
    tresult notifyProgramListChange(Plux::ProgramListID listId, int32 programIndex) override;
    // Switches the editor-open value on when it is off.
    tresult openEditorRequest();
    // The catalogue performs the request the device keeps waiting.
    void editorRequestPerformed(PluxDeferredRequest* request);
    // Reads titles and/or values of every parameter from the edit controller again; changed
    // values go through the edit protocol as the plug-in's own edits.
    void refreshParameters(bool titlesChanged, bool valuesChanged);
    // The values touched while automation was written end their edits and reach the automation
    // owner at the transport's start position; the list is emptied. True.
    bool flushTouchedValues(double startPosition);
    // Whether the engine operator exists (the "audioConnected" value).
    bool isAudioConnected() override;
    // The idle step: the parameter change ring, the marked values, the queued messages of both
    // proxies; then a reload the plug-in asked for (the editor opened again when it was open).
    // Main thread.
    void idle();
    // Unloads and reloads the plug-in keeping its state; false (the request stays) without a
    // loaded plug-in.
    virtual bool reloadPlugin();

    // IPluxDelegateReceiver: adds the entry unless one with that id exists (a reference kept).
    void attachGlobalDelegate(const FUID& delegateId, FUnknown* delegate) override;
    int32 countInterfaceMapEntries() const { return static_cast<int32>(interfaceMap.size()); }

    //--------------------------------------------------------------------------------------------
    // Members

    // Borrowed; null when none.
    PluxAudioComponent* getProcessor() const { return processor; }
    PluxOpEffect* getEngineOperator() const { return engineOperator; }
    double getEngineSampleRate() const override;
    // The "on" switch: the operator (and with it the processor) is set active or inactive, under
    // one engine change; an inactive operator leaves the plug-in out and passes its input on.
    void switchProcessing(bool on) override;
    PLX3ConnectionProxy* getProcessorProxy() const { return processorProxy; }
    PLX3ConnectionProxy* getControllerProxy() const { return controllerProxy; }
    PluxComponentHandler* getComponentHandler() const { return componentHandler; }
    UValueContainer& getValueContainer() { return valueContainer; }
    UValue* getMidiActivityValue() const { return midiActivityValue; }
    UValue* getSideChainValue() const { return sideChainValue; }
    UValue* getAudioConnectedValue() const { return audioConnectedValue; }
    // Made on first request.
    UStringValue* getProgramNameValue();

    int32 getUndoMode() const { return undoMode; }
    int32 getIoMode() const { return ioMode; }
    int32 getBypassTag() const { return bypassTag; }
    void setBypassTag(int32 tag) { bypassTag = tag; }
    struct EditorRect {
        int32 left = 0;
        int32 top = 0;
        int32 right = 0;
        int32 bottom = 0;
        bool isEmpty() const { return right == left || bottom == top; }
    };
    const EditorRect& getEditorRect() const { return editorRect; }
    void setEditorRect(const EditorRect& rect) { editorRect = rect; }

protected:
    // The operator the device runs its processor with; a plain effect operator here.
    virtual PluxOpEffect* makeEngineOperator();
    // Binds the processor to the operator through the processor side of the holder (null
    // unbinds). Main thread, engine suspended.
    virtual void attachOperatorProcessor(PluxOpEffect* effect, PluxAudioComponent* holder);

private:
    // The callback interfaces the plug-in reaches the device through; each forwards to the
    // component handler, which posts what another thread calls.
    class HandlerPart : public IPluxComponentHandler, public IPluxComponentHandler2, public IPluxUnitHandler {
    public:
        explicit HandlerPart(PluxCtrlInternalEffect* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        tresult beginEdit(Plux::ParamID id) override;
        tresult performEdit(Plux::ParamID id, Plux::ParamValue value) override;
        tresult endEdit(Plux::ParamID id) override;
        tresult restartComponent(int32 flags) override;
        tresult setDirty(bool state) override;
        tresult requestOpenEditor(const char8* name) override;
        tresult startGroupEdit() override;
        tresult finishGroupEdit() override;
        tresult notifyUnitSelection(Plux::UnitID unitId) override;
        tresult notifyProgramListChange(Plux::ProgramListID listId, int32 programIndex) override;

    private:
        PluxCtrlInternalEffect* owner;
    };
    class HostPart : public IPluxHostNoOperation, public IPluxEditorRequest, public IPluxUndoHost {
    public:
        explicit HostPart(PluxCtrlInternalEffect* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        tresult first() override { return kResultFalse; }
        tresult second() override { return kResultFalse; }
        tresult openEditor() override { return owner->openEditorRequest(); }
        tresult setUndoMode(int32 mode) override { return owner->setUndoMode(mode); }
        IUndoPackage* createUndoPackage() override { return owner->createUndoPackage(); }

    private:
        PluxCtrlInternalEffect* owner;
    };

    // The callback target the component handler delivers to (the device itself).
    IPluxCallbackTarget* callbackTarget() { return this; }
    void fillValueContainer();
    void registerIdle(bool on);
    void releaseEngineOperator();
    void releaseInterfaceMap();
    void unbindMidiInputs();
    // The operator takes the processor's audio bus arrangements (the inputs only when asked),
    // then its buffer tables are made again (see rebuildOperatorTables).
    void applyProcessorArrangements(bool inputsToo);
    // A bus change frees the operator's tables: they are made again at once for the ring it has
    // (inputs reading silence, outputs writing scratch), and its unit wires them again when it
    // starts next, so no block runs the operator without tables.
    void rebuildOperatorTables();
    // The MIDI ports take their titles from the bus names again.
    void retitleMidiPorts();
    void dropEditorRequest();
    void removePorts();
    PluxPlugInfoManager* catalogue() const;
    // The state flag of a wrapped plug-in of the older format.
    bool isOlderFormatWrapped() const;
    // Whether this device made the plug-in side it holds (a copy only shares it).
    bool ownsPluginSide() const;

    HandlerPart handlerPart{this};
    HostPart hostPart{this};
    FComponentRegistry* componentRegistry = nullptr;
    PluxPlugInfoManager* ownCatalogue = nullptr;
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
    // Extra interfaces the device's interface query answers (one reference each).
    struct InterfaceEntry {
        FUID iid;
        FUnknown* object = nullptr;
    };
    std::vector<InterfaceEntry> interfaceMap;
    int64 lastActivityTick = 0;
    EditorRect editorRect;
    int32 lastMixerStamp = 0;
    int32 bypassTag = -1;
    int32 undoMode = -1;
    int32 ioMode = kNoIoMode;
    bool idleRegistered = false;
    // An editor request held back by the catalogue (one reference), or null.
    PluxDeferredRequest* editorRequest = nullptr;
    // The catalogue counts the instance this device made.
    bool instanceCounted = false;

    // --- state save and restore: members of the stored state ---
    // The plug-in's stored state (pluxctrlstate.h) is kept by a link of the device's own, made on
    // first use; definitions in pluxctrlinternalstate.cpp.
public:
    // The stored form; the restore is a load (mode 0).
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // Modes 1 to 3 copy settings between slots (the side-chain inputs stay as they are).
    virtual bool restoreWithMode(FAttributes& attributes, int32 mode);
    // Keeps the complete state and the ports and releases the plug-in / loads it again.
    virtual bool unload();
    virtual bool reload();
    bool isLoaded() const { return processor != nullptr; }
    PluxCtrlState& getPluginState();

private:
    class StateLink;
    struct StateHolder {
        StateHolder() = default;
        StateHolder(const StateHolder&) = delete;
        StateHolder& operator=(const StateHolder&) = delete;
        ~StateHolder();
        StateLink* link = nullptr;
    };
    StateHolder stateHolder;
    // --- end of the state members ---

    // --- commands and device operations ---
    // The device's commands, context menus and value notifications (pluxctrlcommands.cpp) and
    // the operations slots and channels call on it (pluxctrldeviceops.cpp). Main thread only.
public:
    // The commands of the "Preset" and "Edit" categories the device answers besides the A/B and
    // reset commands above ("Activate/Deactivate" is the slot racks' ASlotFolder::kBypassCommand).
    static constexpr const char8* kPresetCategory = "Preset";
    static constexpr const char8* kOpenBrowserCommand = "Open Browser";
    static constexpr const char8* kNextPresetCommand = "Next";
    static constexpr const char8* kPreviousPresetCommand = "Previous";
    // The named value whose preset list steps to the next or previous preset.
    static constexpr const char8* kPresetListValueName = "caskwellPresetSyncronous";
    // Messages of the device's message handler and their attributes.
    // (The menu selection, its tag and item are UMenuItem's; the edit messages UValue's.)
    static constexpr const char8* kContextMenuMessage = ::kContextMenuMessage;
    static constexpr const char8* kMapValueMessage = ::kMapPlugValueMessage;
    static constexpr const char8* kMenuAttribute = ::kContextMenuKey;
    static constexpr const char8* kParamIdAttribute = "PLX3 ParamID";
    static constexpr const char8* kGlobalWantedAttribute = "Global Wanted";
    static constexpr const char8* kQuickControlSlotAttribute = "QC Slot";
    static constexpr const char8* kMappedValueAttribute = ::kMappedValueKey;
    // The i/o mode whose context menus stay empty.
    static constexpr int32 kIoModeNoMenus = 2;
    // The tags of the context menu's entries.
    enum MenuTag : int32 {
        kTagOpenHelp = 4001,
        kTagOpenAbout = 4002,
        kTagVendor = 4003,
        kTagShowAutomation = 4004,
        kTagAddQuickControl = 4005,
        kTagQuickControlSlot = 4006, // the first "Slot %d" entry
        kTagLastQuickControl = 5004,
        kTagRandomize = 5007,
    };
    // The context menu's texts.
    static constexpr const char16* kAddQuickControlTitle = u"Add \"%s\" to Quick Controls";
    static constexpr const char16* kQuickControlSlotMenuTitle = u"Add \"%s\" to Quick Controls Slot";
    static constexpr const char16* kQuickControlSlotTitle = u"Slot %d";
    static constexpr const char16* kShowAutomationTitle = u"Show \"%s\" Automation Track";
    static constexpr const char16* kRandomizeTitle = u"Randomize Parameters";
    static constexpr const char16* kAboutMenuTitle = u"About %s";
    static constexpr const char16* kOpenHelpTitle = u"Open Help...";
    static constexpr const char16* kOpenAboutTitle = u"Open About Box...";
    static constexpr const char16* kVersionTitle = u"Version";
    // A unit whose title holds this text (or one above it) keeps its parameters when randomized.
    static constexpr const char16* kMidiControllerUnitText = u"MIDI Controller";
    // The file menu's control-surface entries (the preset entries are named with the presets
    // below; the selected text is the command).
    static constexpr const char16* kCreateSurfaceCommand = u"Create Dedar XML File from Factory";
    static constexpr const char16* kLoadSurfaceCommand = u"Load Dedar XML File";
    // The control-surface prompts: title, prompt and the neutral defaults.
    static constexpr const char16* kRemoteNameTitle = u"Remote Name";
    static constexpr const char16* kRemoteNamePrompt = u"Enter Remote Name:";
    static constexpr const char16* kRemoteNameDefault = u"Remote";
    static constexpr const char16* kVendorNameTitle = u"Vendor Name";
    static constexpr const char16* kVendorNamePrompt = u"Enter Vendor Name:";
    static constexpr const char16* kVendorNameDefault = u"";
    static constexpr const char16* kVersionPromptTitle = u"Version";
    static constexpr const char16* kVersionPrompt = u"Enter Version:";
    static constexpr const char16* kVersionDefault = u"1.0";
    static constexpr const char16* kCellsTitle = u"Number of Cells per Page";
    static constexpr const char16* kCellsPrompt = u"Enter Number of Cells per Page:";
    static constexpr int32 kDefaultCellsPerPage = 8;
    static constexpr int32 kMaxCellsPerPage = 10000;
    // The fields of a control surface's identity: 63 narrow characters and the terminating zero.
    static constexpr int32 kSurfaceFieldSize = 64;
    struct SurfaceIdentity {
        char8 vendor[kSurfaceFieldSize] = {};
        char8 name[kSurfaceFieldSize] = {};
        char8 version[kSurfaceFieldSize] = {};
        char8 host[kSurfaceFieldSize] = {};
    };
    // The preset operations the file menu and the commands run: the current preset into a
    // stream, a preset stream into the plug-in, the default preset, the legacy import and the two
    // conversions.
    enum PresetOperation : int32 {
        kPresetWrite,
        kPresetRead,
        kPresetResetDefault,
        kPresetImportLegacy,
        kPresetConvertPrograms,
        kPresetConvertXml,
    };

    // What the commands reach of the channel the device sits in: its quick controls and the
    // automation track display. Installed by the channel (not owned); none: the channel offers
    // no quick controls and shows no track.
    class ICommandContext {
    public:
        virtual int32 countQuickControls() = 0;
        // The text of the quick controls' named value "QDestination%d" (slot + 1); false when
        // the value does not exist.
        virtual bool getQuickControlDestination(int32 slot, String& out) = 0;
        virtual bool isQuickControlFree(int32 slot) = 0;
        // The value goes to the slot; null clears it.
        virtual void assignQuickControl(int32 slot, UValue* value) = 0;
        virtual void showAutomationTrack(PDeviceNode* device, UValue* value) = 0;

    protected:
        ~ICommandContext() = default;
    };
    void setCommandContext(ICommandContext* context) { commandContext = context; }
    ICommandContext* getCommandContext() const { return commandContext; }

    // The "Edit" and "Preset" commands: 1 when the command is known (run when execute), 0 when
    // not; a message without an action answers 0.
    int32 interpretCommand(FMessage* message, bool execute);
    // The messages of the table above; false (answer untouched) for the others.
    bool handleCommandMessage(FMessage* message, int32& answer);
    // Edits of the menu and switch values (tags 4106 to 4114) and of the plug-in values.
    void notify(CmObject* sender, int32 message) override;
    // Fills a context menu; 1 when the message was answered here, else what the base answers.
    int32 buildContextMenu(FMessage* message, UMenu* menu);
    // Runs a context-menu selection; true when the tag is one of the device's.
    bool selectMenuTag(FMessage* message, int32 tag);
    // New random values for the editable, automatable parameters outside "MIDI Controller"
    // units, as one group edit; false without parameters or tree.
    bool randomizeParameters();
    // The plug-in's settings put on the mixer clipboard (kind 6) and taken from it; false when
    // nothing was copied or pasted.
    bool copySettings();
    bool pasteSettings();
    // The file menu's command by its text.
    void runFileMenuCommand(const String& text);
    // The two control-surface commands: the prompts, then the layout; false when a prompt was
    // cancelled or no layout could be made.
    bool runSurfaceCommand(bool create);
    // Text entered at a prompt, as the identity's narrow field (cut to 63 characters).
    static void fillSurfaceField(char8 (&field)[kSurfaceFieldSize], const String& text);
    // The one place the preset operations go through (stream: the preset of kPresetWrite and
    // kPresetRead, else null).
    virtual bool runPresetOperation(PresetOperation operation, IPluxStream* stream);
    // The control-surface layout of the prompts' identity; there is no layout to make or load
    // yet, so false.
    virtual bool runSurfaceLayout(bool create, const SurfaceIdentity& identity, int32 cellsPerPage);
    // The device's value for a tag: the value container's, else getParamValueByTag's.
    UValue* findDeviceValue(int32 tag);

    // Device operations
    // The device's own lookup; when it finds none and no device name is given, the first "midi"
    // port of that direction.
    PPort* findPort(const char8* deviceName, const char8* portName, bool input) override;
    // Tags below 4201: the quiet setter of every node; a plug-in parameter is set, announced and
    // given to the edit controller: true when the edit controller took a new value.
    bool setDeviceValue(int32 tag, float value);
    // The tag of the plug-in's own bypass parameter for the slot's bypass (4102, on a wrapped
    // plug-in) or the stored bypass tag; false when the plug-in has none.
    bool getBypassTagOf(int32 tag, int32& out);
    static constexpr int32 kSlotBypassTag = 4102;
    // The device's lock, then the device's switches, values and parameters follow it.
    void setFreezeLock(bool on, int32 kind) override;
    // The switch of the device, then every unit node of the tree marked the same way.
    void setAutomationEnabled(bool on) override;
    // Switches the "midi" inputs on or off; off sends the pending note-offs of a port that has
    // processed (flush), then drops everything it still holds queued.
    void setMidiInputsActive(bool on);
    // Binds every "midi" input to the edit controller under its index among them.
    void bindMidiInputs();
    // The processor takes the bus arrangements (lists of `ASpeakerArrangement`), deactivated
    // around it, between the hooks below; false without an operator, when a before-hook refuses
    // or when the processor refuses.
    bool changeArrangements(CmArray* inputs, CmArray* outputs);
    // Around a change of the processor's bus arrangements: the two before-hooks get the new input
    // and output lists ahead of it (false stops the change), the after-hook the lists the
    // processor took. A hosted plug-in's answer true and do nothing; the after-hook goes on to
    // arrangementsChanged. The built-in processors' controllers override them.
    virtual bool beforeInputArrangementsChange(CmArray* /*inputs*/) { return true; }
    virtual bool beforeOutputArrangementsChange(CmArray* /*outputs*/) { return true; }
    virtual bool afterArrangementsChange(CmArray* inputs, CmArray* outputs) {
        return arrangementsChanged(inputs, outputs);
    }
    virtual bool arrangementsChanged(CmArray* /*inputs*/, CmArray* /*outputs*/) { return true; }
    // arrangementsChanged with the processor's current input and output arrangements (the
    // reload's last step); false without a processor.
    bool reportArrangements();
    // The window titles, then the MIDI ports: "slot - plug-in - bus", "slot - plug-in - n"
    // among several ports, else the slot title.
    void updateSlotTitle(const String& title);
    // The plug-in renamed its busses: the MIDI ports take the last slot title again (the ports'
    // own titles when the device never had one).
    void reapplySlotTitle();
    // Binds the input-arrangement proxy to the nearest slot's "inputArrangement"; unbound
    // without a slot or that value.
    void bindInputArrangement();
    UValueProxy* getInputArrangementProxy();
    // The idle step's part while the device is on: a parameter flush is asked of the operator
    // while edits wait for it, and at most every kActivityIntervalMs the MIDI activity value shows
    // whether MIDI reached the plug-in since the last look.
    void idleActivity();
    // A value the processor reported goes on to the edit controller, so the plug-in's editor
    // shows it.
    void outputParameterTaken(PluxParamValue* value, double normalized) override;
    static constexpr uint32 kActivityIntervalMs = 150;
    // The slot class the input arrangement is bound to.
    static constexpr const char8* kSlotClass = "ASlot";

private:
    ICommandContext* commandContext = nullptr;
    // The title updateSlotTitle was given last, for the port titles after a bus rename.
    String slotTitle;
    bool hasSlotTitle = false;
    // --- end of commands and device operations ---

    // --- presets ---
    // The plug-in's presets: as a preset stream (copy and paste, A/B), as preset files, as the
    // default preset "Default.pluxpreset" in the plug-in's preset folder, and the import of the
    // older plug-in generation's program ("fxp") and bank ("fxb") files. Definitions in
    // pluxctrlpresets.cpp; the program conversion in pluxprogramconverter.cpp.
public:
    // The default preset's name in the preset folder (with the preset type's extension).
    static constexpr const char16* kDefaultPresetName = u"Default";
    // The named value a controller may answer to reset itself when there is no default preset.
    static constexpr const char8* kResetValueName = "reset";
    // The entries of the file menu.
    static constexpr const char16* kLoadPresetEntry = u"Load Preset...";
    static constexpr const char16* kSavePresetEntry = u"Save Preset...";
    static constexpr const char16* kSaveDefaultPresetEntry = u"Save as Default Preset";
    static constexpr const char16* kImportLegacyEntry = u"Import FXP/FXB...";
    static constexpr const char16* kConvertProgramListEntry = u"Convert Program List To PLUX Presets";
    static constexpr const char16* kConvertXmlPresetsEntry = u"Convert XML Presets To PLUX Presets";
    // The file selector of the import and its two file types (title, type code, extension).
    static constexpr const char16* kImportLegacyTitle = u"Import FXP/FXB";
    static constexpr const char16* kLegacyProgramTypeTitle = u"PLUX Preset File";
    static constexpr const char16* kLegacyProgramTypeCode = u"fxp ";
    static constexpr const char16* kLegacyProgramExtension = u"fxp";
    static constexpr const char16* kLegacyBankTypeTitle = u"PLUX Bank File";
    static constexpr const char16* kLegacyBankTypeCode = u"fxb ";
    static constexpr const char16* kLegacyBankExtension = u"fxb";
    // An older program or bank file above this size is refused before anything of it is read.
    static constexpr int64 kMaxLegacyFileSize = int64(64) * 1024 * 1024;
    // Announced after a preset file was loaded.
    static constexpr int32 kChangePresetLoaded = 1034;
    // The answers of the legacy import.
    enum LegacyImportResult : int32 {
        kLegacyImported = 0,
        kLegacyCancelled = 1,  // no file chosen
        kLegacyNoPlugin = 2,   // no processor to give the file to
        kLegacyCannotOpen = 3, // the file does not open
        kLegacyTooLarge = 4,   // above kMaxLegacyFileSize
        kLegacyIncomplete = 5, // fewer bytes than the file's size or its header's sizes say
        kLegacyBadHeader = 6,  // no program or bank header, or one of the other kind
        kLegacyRefused = 7,    // the plug-in did not take the data
    };
    // The conversion's sources.
    enum ConvertMode : int32 { kConvertProgramList = 0, kConvertXmlPresets = 1 };
    // The conversion's question when a preset of a program's name exists, and its answers.
    static constexpr const char16* kPresetExistsText = u"There is already a preset with the name '%s'.";
    static constexpr const char16* kOverwriteButton = u"Overwrite";
    static constexpr const char16* kMakeUniqueButton = u"Make unique name";
    static constexpr const char16* kDontConvertButton = u"Don't convert";
    enum ConvertAnswer : int32 { kOverwriteAnswer = 1, kMakeUniqueAnswer = 2, kDontConvertAnswer = 3 };

    // The plug-in's whole preset (no meta information, no program index) into / from a stream;
    // false without a processor or a stream. A load refreshes every parameter's title and value.
    bool writePresetStream(IPluxStream* stream);
    bool loadPresetStream(IPluxStream* stream);
    // Loads a preset file: a whole preset, else the program data or unit data of a file of this
    // class (into listId when given, at programIndex). On success the program name becomes the
    // preset's name, the path is remembered and the device announces kChangePresetLoaded.
    virtual bool loadPresetFile(FNPath* path, const int32* listId = nullptr, int32 programIndex = -1);
    // Writes the whole preset with its meta information (the class's name, vendor and category)
    // to the file: written beside it, synced and renamed over it, so a failed save leaves the old
    // file. False without a processor or when any step fails.
    bool savePresetFile(FNPath* path);
    // The plug-in's preset folder (one reference for the caller); null for a class the registry
    // does not describe or without a documents folder.
    FNPath* getPresetFolder();
    // The default preset's path in the preset folder (one reference), or null.
    FNPath* getDefaultPresetPath();
    // "Save as Default Preset": the preset folder is made when missing.
    bool saveDefaultPreset();
    // "Reset to Default": loads "Default.pluxpreset"; without it a controller that answers the
    // value "reset" is reset through it (true), else false.
    virtual bool loadDefaultPreset();
    // "Import FXP/FXB...": runs the file selector, then imports the chosen file.
    int32 importLegacyFile();
    // Imports an older program file (the program data of the list "FXPL") or bank file (the
    // processor's state, then the first program) after its size and header were checked.
    int32 importLegacyFile(FNPath* path);
    // Converts the programs of the list "FXPL" (kConvertProgramList) or the XML presets into
    // preset files in the preset folder, one per program named after it, asking before an
    // existing file is replaced (the answer kept once the user ticks "don't ask again"); a
    // progress window (when the window side runs) can cancel after the current program. Answers
    // how many files were written.
    int32 convertPrograms(int32 mode);
    // The preset file loaded last, or null (borrowed).
    FNPath* getLastPresetPath() const { return lastPresetFile.get(); }

private:
    SharedPtr<FNPath> lastPresetFile;
    // --- end of the presets ---

    // --- named values ---
    // Values and yes/no questions by name for skins, slot views and remote descriptions;
    // definitions in pluxctrlnamedvalues.cpp. Index numbers in names are flat parameter indexes
    // (the first decimal number in the name).
public:
    // The value names the device answers itself, and the prefixes followed by an index.
    static constexpr const char8* kParamPrefix = "param";
    static constexpr const char8* kTitlePrefix = "title";
    static constexpr const char8* kUnitPrefix = "unit";
    static constexpr const char8* kBypassName = "bypass";
    // The questions: exact names, then prefixes.
    static constexpr const char8* kHasProgramQuery = "hasProgram";
    static constexpr const char8* kMultiProgramQuery = "multiProgram";
    static constexpr const char8* kChangeArrangementQuery = "changeArrangement";
    static constexpr const char8* kHasParamQuery = "hasParam";
    static constexpr const char8* kIsReadOnlyQuery = "isReadOnly";
    static constexpr const char8* kIsReverseQuery = "isReverse";
    static constexpr const char8* kIsToggleQuery = "isToggle";
    static constexpr const char8* kIsDiscreteQuery = "isDiscrete";
    static constexpr const char8* kIsListQuery = "isList";
    static constexpr const char8* kHasBypassQuery = "hasBypass";
    static constexpr const char8* kIsExternalEffectQuery = "isExternalEffect";
    static constexpr const char8* kGuidPrefix = "GUID_";
    // The value kinds of parameters: toggle, continuous, discrete, reverse.
    enum ValueKind : int32 { kKindToggle = 1, kKindContinuous = 2, kKindDiscrete = 3, kKindReverse = 4 };
    static int32 valueKindOf(const PluxParamValue& value);
    // The first decimal number in a name; false when it holds none (or one too large).
    static bool indexInName(const char8* name, int32& index);

    // The value container first, then "param", "title" and "unit" with an index, "caskProg",
    // "bypass", "audioConnected" and "inputArrangement"; null sends the name to the base.
    UValue* findOwnNamedValue(const char8* name) override;
    bool checkCondition(const char8* name) override;
    // The processor's audio input busses of the auxiliary type.
    int32 countProcessorSideChainBusses() override;
    // The titles and units of the "title" and "unit" values read again from the parameters.
    void refreshNamedTexts();
    // The bypass provider ("bypass"): a proxy made on the first request that forwards to the
    // plug-in's bypass parameter, without a target while the plug-in has none. It is pointed at
    // the parameter again on every request and whenever the parameters are built or released.
    UValueProxy* getBypassProvider();

private:
    UValue* namedTextValue(const char8* name, bool unit);
    // --- end of named values ---

    // --- menus and cells ---
public:
    // The window side of the editor's header views and context menus (not owned; installed by
    // the program's editor windows; main thread).
    class IEditorViews {
    public:
        // The view of the device's own making for a header element (the program name field or
        // the plug-in name label); null for any other element.
        virtual UView* createHeaderView(PluxCtrlInternalEffect* device, const char8* name,
                                        UIViewElement* element) = 0;
        // The context menu of the device's editor window for the plug-in's view: the window's
        // first plug view showing it collects the host's entries from its ancestors (the
        // parameter's, or the editor's as a whole without one); null when no plug view shows it.
        virtual PluxContextMenu* createContextMenu(PluxCtrlInternalEffect* device, FObject* window,
                                                   IPluxPlugView* view, const Plux::ParamID* paramId) = 0;

    protected:
        ~IEditorViews() = default;
    };
    static void setEditorViews(IEditorViews* views);
    static IEditorViews* getEditorViews();
    // The header's element names the device answers with views of its own making.
    static constexpr const char8* kProgramNameElement = "programName";
    static constexpr const char8* kPluginNameElement = "name";
    // The field's style bits: 0x800 always, 0x200 "transparent", 0x20 "led", 0x2000 "nodraw",
    // 0x80 "fit-string" (case-sensitive substrings; null gives 0x800).
    static uint32 programFieldStyle(const char8* style);
    // 1 when just holds "left", else 2 when it holds "right", else 0 (centred).
    static int32 programFieldJustification(const char8* just);
    // The device node's views first; then the window side's header views: a plain view element
    // named "programName" gives the program name field over "caskProg", an element named "name"
    // that is no control the label with the device's title; null otherwise.
    UView* createView(const char8* name, UIViewElement* element) override;
    using PluxCtrlEffect::createView;

    // The context menu a plug-in's editor asks for (the caller's reference): null without a view
    // or without the device's editor window, or when no view of that window shows it.
    IPluxContextMenu* createContextMenu(IPluxPlugView* view, const Plux::ParamID* paramId);
    IPluxContextMenuEx* createContextMenuEx(IPluxPlugView* view, const Plux::ParamID* paramId);
    // The parameter under a point of the plug-in's view: its value (tag id + 4201) and title;
    // false when the view has no parameter finder, the finder answers an error or the device has
    // no value with that tag.
    bool findParameterAt(IPluxPlugView* view, const UPoint& where, UValue*& value, String& title);

    // "selectedUnit"'s menu (the caller's reference): untitled, one entry for the root unit; a
    // unit with child units is a submenu titled after it holding theirs, any other a plain entry;
    // every entry's tag is its unit id. Null without a root unit.
    static UMenu* buildUnitMenu(PluxUnitNode* root);
    // Fills the "PluxFileMenu" list: the three preset commands; for a wrapped plug-in a
    // separator, "Import FXP/FXB..." and the conversions the program converter finds sources for;
    // with Shift, Alt and Control held (modifiers, see IMainLoop) a separator and the two
    // control-surface layout commands.
    void fillFileMenu(UStringListValue* list, int32 modifiers);
    static constexpr int32 kLayoutCommandModifiers = 7;

    // The cells of the channel's quick controls (or another cell target): how many there are and
    // which value a cell controls.
    class IQuickControlCells {
    public:
        virtual int32 countCells() = 0;
        virtual void assignCell(int32 cell, UValue* value) = 0;

    protected:
        ~IQuickControlCells() = default;
    };
    static constexpr const char16* kQuickControlsLayoutName = u"Quick Controls 8 Cells";
    static constexpr const char16* kGenericCellsLayoutFormat = u"Generic %d Cells";
    // Maps the device's parameters onto the cells. No layout representation exists yet, so the
    // cells take the parameters in flat order (cell i the i-th, below the smaller of the counts),
    // when the device's first child is its root unit; false otherwise, for no cells or without the
    // file system. The MIDI port, channel and flag choose a layout's page and folders.
    virtual bool assignQuickControls(IQuickControlCells* cells, PPort* midiInput, int32 channel, bool flag);

private:
    class MenusPart : public IPluxParameterFinderHost,
                      public IPluxContextMenuHost,
                      public IPluxContextMenuHostEx {
    public:
        explicit MenusPart(PluxCtrlInternalEffect* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        bool findParameter(IPluxPlugView* view, const UPoint& where, bool, UValue*& value,
                           String& name) override {
            return owner->findParameterAt(view, where, value, name);
        }
        IPluxContextMenu* createContextMenu(IPluxPlugView* view, const Plux::ParamID* paramId) override {
            return owner->createContextMenu(view, paramId);
        }
        IPluxContextMenuEx* createContextMenuEx(IPluxPlugView* view, const Plux::ParamID* paramId) override {
            return owner->createContextMenuEx(view, paramId);
        }

    private:
        PluxCtrlInternalEffect* owner;
    };

public:
    // The parts the interface query hands out for the finder and the two menu hosts; null for
    // another id.
    FUnknown* menusPartFor(const TUID& iid);

private:
    MenusPart menusPart{this};
    // --- end of menus and cells ---
};
