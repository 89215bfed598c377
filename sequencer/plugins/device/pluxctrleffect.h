// `PluxCtrlEffect`, the host-side controller device of one plug-in instance, in the form its unit
// tree and parameter values stand on: the tag base of plug-in parameters, the flag word that
// marks a plug-in of the older format, and the conversions between a parameter's normalised
// value and its text, answered through the plug-in's edit controller holder when the device has
// one. The device holds one reference on that holder.
//
// Values made by the device hear message 2 (UValue::kDestroyed) when it goes away.
// Main thread only.
#pragma once

#include "sequencer/audio/graph/operators/ipluxblockdevice.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/plugins/device/pluxparamtransfer.h"
#include "sequencer/plugins/host/pluxcomponenthandler.h"

#include <atomic>
#include <vector>

class IPluxUnitInfo;
class IPluxProgramListData;
class PluxEditController;
class PluxMidiInput;
class PluxMidiOutput;
class PluxParamValue;
class PluxUnitNode;
class UMenu;
class UMenuValue;
class UStringValue;
class UValue;
class UView;
class UIViewElement;
class IPluxPlugView;

// The flat parameter list of a controller device: the values below its root unit, numbered depth
// first.
class IPluxFlatParameterList : public FUnknown {
public:
    // {E5E8DD24-ACFF-4A5E-9D18-DCF5566D3B22}
    static constexpr TUID iid = makeTUID(0xE5E8DD24, 0xACFF4A5E, 0x9D18DCF5, 0x566D3B22);

    virtual int32 countFlatParameters() = 0;
    // The plug interface of the value at the flat index, a reference added; null past the end.
    virtual IValuePlug* getFlatParameter(int32 index) = 0;

protected:
    ~IPluxFlatParameterList() = default;
};

class PluxCtrlEffect : public PDevice, public IPluxCallbackTarget, public IPluxBlockDevice {
public:
    CMOBJECT_CLASS(PluxCtrlEffect, PDevice)

    // The plug-in parameter with id p is the device value with tag p + kParamTagBase.
    static constexpr int32 kParamTagBase = 4201;
    // Bits of the device state flags that the edit protocol and the audio thread read and set.
    enum StateFlags : uint32 {
        kStateWrapped = 0x1,                 // a wrapped plug-in keeps processor and controller in step
        kStateMidiActivity = 0x4,            // the block carried events or MIDI-derived changes
        kStateMidiControllersAsEvents = 0x8, // MIDI controllers stay events
        kStateNoMidiChanges = 0x80,          // the block's MIDI gave no parameter changes
        kStateRereadAutomation = 0x100,      // the next block reads automation again
    };
    // The transport state in which touched values are written as automation.
    static constexpr int32 kTransportRecording = 3;
    // Automation points read per lane and block.
    static constexpr int32 kMaxAutomationPoints = 128;
    // The translated title of the root unit.
    static constexpr const char8* kRootUnitTitle = "Root";

    // Bits of the plug-in flag word.
    enum PluginFlags : int32 {
        kOlderFormat = 0x1, // a plug-in of the older format: its own text conversions
    };

    PluxCtrlEffect();
    PluxCtrlEffect(const char8* name, const char16* title);
    // The node copy, the flags and a reference of its own on the same edit controller holder.
    PluxCtrlEffect(const PluxCtrlEffect& other);
    // Tells its dependents 2 first, then drops the holder.
    ~PluxCtrlEffect() override;

    CmObject* clone() const override { return new PluxCtrlEffect(*this); }
    // Also the flat parameter list.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // An edit of one of its plug-in values made in the UI: the edit controller takes the value
    // and the value is queued for the processor. Other senders as the base does.
    void notify(CmObject* sender, int32 message) override;

    // Whether a tag names a plug-in parameter (compared unsigned, so -1 is one).
    static bool isPluginTag(int32 tag) {
        return static_cast<uint32>(tag) >= static_cast<uint32>(kParamTagBase);
    }
    static int32 tagOfParameter(int32 id) {
        return static_cast<int32>(static_cast<uint32>(id) + kParamTagBase);
    }
    static int32 parameterOfTag(int32 tag) {
        return static_cast<int32>(static_cast<uint32>(tag) - kParamTagBase);
    }

    // Takes a reference on holder (null drops it).
    void setEditController(PluxEditController* holder);
    PluxEditController* getEditController() const { return editController; }

    int32 getPluginFlags() const { return pluginFlags; }
    void setPluginFlags(int32 flags) { pluginFlags = flags; }
    bool isOlderFormat() const { return (pluginFlags & kOlderFormat) != 0; }

    // The plug-in's text of a normalised value of the parameter behind a tag; false without an
    // edit controller or when the plug-in fails.
    virtual bool normalizedToText(int32 tag, double normalized, String& out);
    // The plug-in's normalised value of a text; false without an edit controller or on failure.
    virtual bool textToNormalized(int32 tag, const String& text, double& out);
    // The older format's own conversions; false here (no plug-in of that format is hosted).
    virtual bool olderFormatText(int32 tag, double normalized, String& out);
    virtual bool olderFormatToNormalized(int32 tag, const String& text, double& out);

    // The plug-in's unit information and program data interfaces, null when it has none.
    virtual IPluxUnitInfo* getPluginUnitInfo();
    virtual IPluxProgramListData* getPluginProgramListData();

    //--------------------------------------------------------------------------------------------
    // The unit and parameter tree

    // Builds the tree below the device (the root unit its first child) and sizes the realtime
    // lists; answers the parameter count, 0 (and no tree) without parameters.
    int32 buildParameterTree();
    // The root unit with the plug-in's units below it (one reference for the caller).
    PluxUnitNode* buildUnitTree();
    // The device's first child when it is a unit node, else null.
    PluxUnitNode* getRootUnit();
    // Tags below 4201: the device's own value; else the plug-in value, null when none.
    UValue* getParamValueByTag(int32 tag);
    // The first value with the tag below any unit-node child of the device.
    PluxParamValue* findParameterNode(int32 tag);
    // Breadth first below start: the unit node named after the value's unit id.
    static PluxUnitNode* findUnitNodeOfValue(FNode* start, PluxParamValue* value);
    // The unit of an event bus channel, null without an edit controller or an answer.
    PluxUnitNode* findUnitOfBus(bool output, int32 busIndex, int32 channel);
    // The value at a flat index of the root unit, the last answer kept for the next request.
    PluxParamValue* getParameterAtFlatIndex(int32 index);
    // False past the program-change parameters; else the parameter's unit id, id and step count.
    bool getProgramChangeParameter(int32 index, int32& unitId, int32& parameterId, int32& stepCount);
    int32 countProgramChangeParameters() const { return static_cast<int32>(programChangeParams.size()); }
    // The value the bypass provider points at, null when none.
    PluxParamValue* getBypassValue() const { return bypassValue; }
    // Every plug-in value, in plug-in order.
    const std::vector<PluxParamValue*>& getAllParamValues() const { return allValues; }
    // Drops the tree, the value lists and the realtime sizes (the plug-in is released).
    void releaseParameterTree();

    // Conversions for plug-in tags through the edit controller; device tags as the base does.
    double normalizedToPlain(int32 tag, double normalized) override;
    double plainToNormalized(int32 tag, double plain) override;
    // The value's title or "-", cut to maximum when 0 < maximum < its length; always true.
    bool getTitleText(int32 tag, String& out, int32 maximum = -1);
    bool getParameterTitle(int32 tag, String& out) override { return getTitleText(tag, out); }
    // The value's title; empty below 4201 or without a value.
    String getPluginParameterTitle(int32 tag);
    bool isParameterAutomatable(int32 tag) override;
    bool isParameterAssignable(int32 tag);
    // The link name of a tag is the parent's (the slot's) answer; null without a parent.
    const char8* getParameterIdName(int32 tag) override;

    // The loaded plug-in class; empty when none.
    const FUID& getClassID() const { return classId; }
    void setClassID(const FUID& id) { classId = id; }
    // The kind code: kKindEffect by default; any of kKindInstrumentMask marks an instrument.
    static constexpr int32 kKindEffect = 2;
    static constexpr int32 kKindInstrumentMask = 0x28;
    // Offline processing; no on/off button (the panners).
    static constexpr int32 kKindOffline = 4;
    static constexpr int32 kKindNoOnOffButton = 16;
    int32 getKindCode() const { return kindCode; }
    void setKindCode(int32 kind) { kindCode = kind; }
    bool isInstrument() const { return (kindCode & kKindInstrumentMask) != 0; }
    // Whether processing was on, remembered around bus changes.
    bool isProcessingActive() const { return processingActive != 0; }
    void setProcessingActive(bool on) { processingActive = on ? 1 : 0; }

    // The capability query the catalogue's per-class flags answer for a hosted plug-in; true
    // here.
    virtual bool queryCapability() { return true; }

    bool isAutomationEnabled() const { return automationEnabled; }
    // Stores it; a device without automation is also marked hidden from automation (node flags
    // kNodeHidden | kNodeNoAutomation), cleared again when it is enabled.
    virtual void setAutomationEnabled(bool on);
    static constexpr int32 kNoAutomationNodeFlags = 0x6;

    // The edit protocol of the plug-in's callbacks (answer 0 whatever happens).
    tresult beginEdit(Plux::ParamID id) override;
    tresult performEdit(Plux::ParamID id, Plux::ParamValue value) override;
    tresult endEdit(Plux::ParamID id) override;
    tresult startGroupEdit() override;
    tresult finishGroupEdit() override;
    // The others are answered elsewhere; here: marked modified, or not implemented.
    tresult restartComponent(int32 flags) override;
    tresult setDirty(bool state) override;
    tresult requestOpenEditor(const char8* name) override;
    tresult notifyUnitSelection(Plux::UnitID unitId) override;
    tresult notifyProgramListChange(Plux::ProgramListID listId, int32 programIndex) override;

    // The values touched while automation was written, in order.
    const std::vector<PluxParamValue*>& getTouchedValues() const { return touchedValues; }
    // The transport's state; 0 here (no transport is reached yet).
    virtual int32 getTransportState() { return 0; }
    // Registers the device's transport listener (when the first value is touched); nothing here.
    virtual void registerTransportListener() {}
    virtual void unregisterTransportListener() {}
    void clearTouchedValues() { touchedValues.clear(); }

    // Process-wide: set while plug-ins are released, when edits are not reported.
    static bool isPluginReleaseInProgress();
    static void setPluginReleaseInProgress(bool on);

    //--------------------------------------------------------------------------------------------
    // The realtime hand-over

    // UI thread: hands a value to the processor (once while pending); device tags as the base.
    virtual void queueValue(UValue* value, int32 ignored);
    // Audio thread: the block's input events (null without an event list).
    IPluxEventList* prepareEvents(double blockStart, double blockEnd, int64 stampNs, double seconds) override;
    // Audio thread: the block's input parameter changes from MIDI, automation and the UI.
    IPluxParameterChanges* prepareParameterChanges(double blockStart, double blockEnd, bool forceAutomation,
                                                   bool skipUiValues) override;
    // Audio thread: the plug-in's output events and parameter changes go on; always true.
    bool finishBlock(int64 samplePosition, int64 stampNs, double seconds, double sampleDuration) override;
    IPluxEventList* getOutputEvents() override { return outputEvents.get(); }
    IPluxParameterChanges* getOutputParameterChanges() override { return &outputChanges; }
    // UI idle step: the parameter change ring's values reach the values, and the values the
    // audio thread marked are announced.
    void idleParameters();
    // Each value of the parameter change ring, after its value took it (idleParameters): a
    // device with an edit controller hands it on there.
    virtual void outputParameterTaken(PluxParamValue* /*value*/, double /*normalized*/) {}

    uint32 getStateFlags() const { return stateFlags.load(std::memory_order_acquire); }
    void setStateFlag(uint32 flag, bool on);
    bool hasProcessor() const { return processorAttached; }
    void setProcessorAttached(bool on) { processorAttached = on; }
    PluxParameterChanges& getInputParameterChanges() { return inputChanges; }
    PluxParameterChanges& getOutputChanges() { return outputChanges; }
    PluxEventList* getInputEvents() { return inputEvents.get(); }
    PluxEventList* getOutputEventList() { return outputEvents.get(); }
    PluxTouchedRing& getTouchedRing() { return touchedRing; }
    PluxParamChangeRing& getParamChangeRing() { return paramChangeRing; }

    // The MIDI input ports the audio thread fills each block's events from, in port order.
    // UI thread, after ports were made or before they go (refreshed from the device's inputs);
    // the idle step (idleParameters) runs their idle work too.
    static constexpr int32 kMaxMidiInputs = 16;
    void refreshMidiInputs();
    void forgetMidiInputs() { midiInputCount.store(0, std::memory_order_release); }
    int32 countMidiInputs() const { return midiInputCount.load(std::memory_order_acquire); }
    // Likewise the MIDI output ports the audio thread hands the plug-in's output events to, at
    // the end of each block, each event to the port of its bus (finishBlock).
    void refreshMidiOutputs();
    void forgetMidiOutputs() { midiOutputCount.store(0, std::memory_order_release); }
    int32 countMidiOutputs() const { return midiOutputCount.load(std::memory_order_acquire); }
    // Set by the engine side when its sample rate is known: the ports' times follow it.
    void setMidiSampleRate(double rate);
    // The rate of the operator that runs the plug-in (0 when none); read on the audio thread.
    virtual double getEngineSampleRate() const { return 0.; }

    // The automation a device reads per block: the lanes of plug-in parameters and their points
    // in a range. Installed by the automation owner; the audio thread calls it.
    class IAutomationSource {
    public:
        struct Point {
            double time;  // seconds of project time
            double value; // normalised
            int16 kind;   // points of kind 2 are skipped
        };
        // The out-of-memory status: more points than room (the first ones are given).
        static constexpr int32 kMorePoints = static_cast<int32>(0x8007000E);
        virtual int32 countLanes() = 0;
        virtual int32 getLaneTag(int32 lane) = 0;
        // The points of the lane in start..end, at most room of them; 0 or kMorePoints.
        virtual int32 readPoints(int32 lane, double start, double end, Point* points, int32 room,
                                 int32& count) = 0;
        virtual double getSampleRate() = 0;

    protected:
        ~IAutomationSource() = default;
    };
    // Not owned; null removes it. Main thread while the engine does not process the device.
    void setAutomationSource(IAutomationSource* source) { automationSource = source; }

    // --- editor window ------------------------------------------------------------------------
    // The device's switches, its parameter table in this order, and its named values.
    static constexpr int32 kTagOn = 4098;
    static constexpr int32 kTagEdit = 4101;
    static constexpr int32 kTagGenericEditor = 4111;
    static constexpr const char8* kOnName = "on";
    static constexpr const char8* kEditName = "edit";
    static constexpr const char8* kGenericEditorName = "genericEditor";
    static constexpr const char8* kEffectNameValue = "effectName";
    // The skin template of the header above the editor in its window.
    static constexpr const char8* kHeaderTemplate = "PLUXFxHeader";
    // The name the plug-in's own editor view is asked for.
    static constexpr const char8* kEditorViewName = "editor";
    // The message that sets the title later, when the application is not active, and its text.
    static constexpr const char8* kUpdateTitleMessage = "UpdateTitle";
    static constexpr const char8* kTitleAttribute = "title";
    // Editor kinds (createEditorView): 0 toggles "edit"; 1 the window with the header; bits of
    // the others: no header, a thin bar instead of it, the plug-in's own editor only.
    enum EditorKind : int32 {
        kEditorToggle = 0,
        kEditorWindow = 1,
        kEditorNoHeader = 0x08,
        kEditorThinHeader = 0x10,
        kEditorOwnOnly = 0x20,
    };
    // Window states: a document window, a panel (stays above), the saved state.
    enum EditorWindowState : int32 { kStateDocument = 1, kStatePanel = 2, kStateSaved = 4 };
    // Embedded editor kinds: the plug-in's view alone (without size negotiation), or the view
    // that holds it; and the names the device gives its views under.
    enum EmbeddedEditorKind : int32 {
        kEditorEmbedded = 64,
        kEditorEmbeddedOther = 1000,
        kEditorEmbeddedHolder = 128,
    };
    static constexpr const char8* kEmbeddedEditorViewName = "embeddedEditor";
    static constexpr const char8* kEmbeddedHolderViewName = "embeddedEditor2";
    // The window menu value's name; the named questions.
    static constexpr const char8* kWindowMenuName = "PluxCtrlEffectWindowMenu";
    static constexpr const char8* kAutomationQuery = "automation";
    static constexpr const char8* kOnOffButtonQuery = "onOffButton";
    static constexpr const char8* kOfflineProcessingQuery = "isOfflineProcessing";
    static constexpr const char8* kInstrumentQuery = "instrument";
    static constexpr const char8* kSidechainQuery = "hasSidechain";

    // The window side of the editor windows, installed by the program (not owned; main thread).
    class IEditorWindows {
    public:
        // The device's window, brought to the front when it has one, else built and opened
        // (kind, userState and show as openEditorWindow); null when none resulted.
        virtual FObject* openEditorWindow(PluxCtrlEffect* device, const String& title, int32 kind,
                                          int32 userState, bool show) = 0;
        // Closes the window now.
        virtual void closeEditorWindow(PluxCtrlEffect* device, FObject* window) = 0;
        virtual void setEditorWindowTitle(FObject* window, const String& title) = 0;
        // The window's position and state (kStateDocument or kStatePanel).
        virtual void getEditorWindowPlace(FObject* window, int32& x, int32& y, int32& state) = 0;
        virtual void moveEditorWindow(FObject* window, int32 x, int32 y) = 0;
        // The frame of the plug-in's own editor view in the window; false when the window shows
        // none (the generic editor, or no editor).
        virtual bool getPluginEditorFrame(FObject* /*window*/, int32& /*left*/, int32& /*top*/,
                                          int32& /*right*/, int32& /*bottom*/) {
            return false;
        }
        // The tag of the value whose control is under the mouse pointer; false when there is none.
        virtual bool findValueTagAtMouse(int32& /*tag*/) { return false; }
        // The view of an editor kind other than 0 (see makeEditorView), the caller's reference;
        // null when none can be made.
        virtual FObject* createEditorViewOfKind(PluxCtrlEffect*, int32) { return nullptr; }
        // The device's view of a name ("editor", "embeddedEditor", "embeddedEditor2"), the
        // caller's reference; null for another name or without a view.
        virtual UView* createNamedView(PluxCtrlEffect*, const char8*) { return nullptr; }
        // Fills menu with the context-menu entries of the view under the mouse in the device's
        // editor window (or of the window); false without a window or entries.
        virtual bool fillWindowMenu(PluxCtrlEffect*, UMenu*) { return false; }

    protected:
        ~IEditorWindows() = default;
    };
    static void setEditorWindows(IEditorWindows* windows);
    static IEditorWindows* getEditorWindows();

    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override;
    // "Before Close", "MsgWindowized", "Before Open" of the editor window and "UpdateTitle";
    // others as the device does.
    int32 handleMessage(FMessage* message) override;
    // View 0 toggles "edit" and answers the device's window (null when none); others as the
    // device does.
    FObject* createView(int32 viewId) override;
    // The view of an editor kind, the caller's reference: 0 as view 0; any other kind null (and
    // "edit" off) while the control of "edit" is disabled; 64 and 1000 the plug-in's view named
    // "embeddedEditor" that asks the plug-in about no sizes, 128 the view "embeddedEditor2"
    // holding it; other kinds the window view with the kind's bits (see EditorKind).
    FObject* makeEditorView(int32 kind);
    // "editor", "embeddedEditor" and "embeddedEditor2" through the window side; others as the
    // device does.
    UView* createView(const char8* name, UIViewElement* element) override;
    // The named questions: "automation", "onOffButton" (unless kind 16 or 4),
    // "isOfflineProcessing" (kind 4), "instrument" (kind 8 or 32), "hasSidechain" (the
    // processing part has a side-chain bus); others as the device does.
    bool checkCondition(const char8* name) override;
    // A value of a subclass's own by name, asked before the device's own names; none here.
    virtual UValue* findOwnNamedValue(const char8*) { return nullptr; }
    // The side-chain busses of the plug-in's processing part; none here.
    virtual int32 countProcessorSideChainBusses() { return 0; }
    // The window menu value ("PluxCtrlEffectWindowMenu"), made on the first request: its menu
    // holds, while it pops up, the context-menu entries of the view under the mouse in the
    // editor window.
    UMenuValue* getWindowMenuValue();
    // After the device's own state: the controls of "on" and "edit" are enabled exactly when
    // the device is not disabled; disabling while the editor is open sets "edit" off.
    virtual void setDisabled(bool disabled);
    bool isDisabled() const { return disabled; }

    UValue* getOnValue() const { return onValue.value; }
    UValue* getEditValue() const { return editValue.value; }
    UValue* getGenericEditorValue() const { return genericEditorValue.value; }
    UStringValue* getEffectNameValue() const;
    // The header template's name; subclasses may name another.
    virtual const char8* getHeaderTemplate() const { return kHeaderTemplate; }
    // The skin template the editor window makes as the device's editor, bound to its
    // controller and named by getEditorTemplateViewName; null (the base) for the plug-in's own
    // view.
    virtual const char8* getEditorTemplate() const { return nullptr; }
    virtual const char8* getEditorTemplateViewName() const { return nullptr; }

    // Opens the editor window (see IEditorWindows); "edit" follows the answer.
    FObject* openEditorWindow(const String& title, int32 kind, int32 userState, bool show);
    // Sets "edit" off and closes the window; true when there was one.
    bool closeEditor();
    // The open editor window, null without one; the window side sets and clears it (not owned).
    FObject* getEditorWindow() const { return editorWindow; }
    void setEditorWindow(FObject* window) { editorWindow = window; }
    // The plug-in's own editor view, the caller's reference; null without one. A device that
    // stores an editor size brings the view to it.
    virtual IPluxPlugView* createPluginEditorView();

    // The text before the name in window titles; setting it retitles the window and the MIDI
    // ports (each "text", or "text - n" when there are several of a direction) and puts the
    // device's title into "effectName".
    void setWindowTitlePrefix(const String& prefix);
    const String& getWindowTitlePrefix() const { return titlePrefix; }
    // prefix + " - " (with a prefix) + the device's title + " (No Audio)" (audio not connected).
    String makeWindowTitle();
    // Whether the plug-in's audio is connected; true here.
    virtual bool isAudioConnected() { return true; }
    // Starts or stops the plug-in's processing for the "on" switch; nothing here.
    virtual void switchProcessing(bool) {}

    // When it changes: "on", change 1029, the state and the processing-active byte, the
    // plug-in's processing told (switchProcessing); change 1030 after.
    void setOn(bool on);
    bool isOn() const { return onState; }
    static constexpr int32 kOnChanging = 1029;
    static constexpr int32 kOnChanged = 1030;
    bool isGenericEditorAllowed() const { return genericEditorAllowed; }
    void setGenericEditorAllowed(bool allowed) { genericEditorAllowed = allowed; }
    // Where a re-opened window is placed; x -1: nowhere in particular.
    void getSavedWindowPosition(int32& x, int32& y) const {
        x = savedX;
        y = savedY;
    }
    void setSavedWindowPosition(int32 x, int32 y) {
        savedX = x;
        savedY = y;
    }

private:
    // The reaction to the device's own switches; false for another sender.
    bool onEditorSwitch(CmObject* sender, int32 message);
    // Re-opens the window with the other editor at the same place and in the same state.
    void swapEditor();
    UValue* makeSwitch(int32 tag);
    static UValue* makeName();

    // A value the device makes with itself and lets go after it: it is unbound first, so a view
    // that still holds it never reaches the device.
    struct HeldValue {
        explicit HeldValue(UValue* made) : value(made) {}
        HeldValue(const HeldValue&) = delete;
        HeldValue& operator=(const HeldValue&) = delete;
        ~HeldValue();
        UValue* value;
    };
    static UValue* onMember(PDeviceNode& node);
    static UValue* editMember(PDeviceNode& node);
    static UValue* genericEditorMember(PDeviceNode& node);

    HeldValue onValue{makeSwitch(kTagOn)};
    HeldValue editValue{makeSwitch(kTagEdit)};
    HeldValue genericEditorValue{makeSwitch(kTagGenericEditor)};
    HeldValue effectName{makeName()};
    HeldValue windowMenu{nullptr};
    bool disabled = false;
    FObject* editorWindow = nullptr;
    String titlePrefix;
    int32 savedX = -1;
    int32 savedY = -1;
    bool genericEditorAllowed = true;
    bool onState = false;
    bool swapping = false;
    // --- end of editor window -----------------------------------------------------------------

private:
    class FlatListPart : public IPluxFlatParameterList {
    public:
        explicit FlatListPart(PluxCtrlEffect* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        int32 countFlatParameters() override;
        IValuePlug* getFlatParameter(int32 index) override;

    private:
        PluxCtrlEffect* owner;
    };

    // Inserts a unit node below parent ordered by unit id.
    static void insertOrdered(FNode* parent, PluxUnitNode* unit);
    PluxUnitNode* makeUnit(PluxUnitNode* root, const struct PluxUnitBuild& build, int32 unitId, int32 depth);
    // Hands the value to the automation owner or queues it for the processor.
    void forwardEdit(PluxParamValue* value);
    void tellEditObserver(PluxParamValue* value);
    void takeControllerValue(PluxParamValue* value);

    FlatListPart flatListPart{this};
    std::vector<PluxParamValue*> programChangeParams;
    std::vector<PluxParamValue*> allValues;
    std::vector<PluxParamValue*> touchedValues;
    PluxParamValue* bypassValue = nullptr;
    int32 lastFlatIndex = -1;
    PluxParamValue* lastFlat = nullptr;
    bool automationEnabled = true;
    FUID classId;
    int32 kindCode = kKindEffect;
    uint8 processingActive = 0;

    PluxParameterChanges inputChanges;
    PluxParameterChanges outputChanges;
    std::unique_ptr<PluxEventList> inputEvents{new PluxEventList};
    std::unique_ptr<PluxEventList> outputEvents{new PluxEventList};
    PluxTouchedRing touchedRing;
    PluxParamChangeRing paramChangeRing;
    PluxMidiInput* midiInputs[kMaxMidiInputs] = {};
    std::atomic<int32> midiInputCount{0};
    PluxMidiOutput* midiOutputs[kMaxMidiInputs] = {};
    std::atomic<int32> midiOutputCount{0};
    std::atomic<uint32> stateFlags{0};
    IAutomationSource* automationSource = nullptr;
    bool processorAttached = false;

    PluxEditController* editController = nullptr;
    IPluxProgramListData* programListData = nullptr;
    int32 pluginFlags = 0;
};
