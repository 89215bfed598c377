// `PluxCtrlState`: the stored state of one plug-in controller device. It writes the plug-in's
// state into an attribute tree (the keys below, in this order, with these encodings) and restores
// it: by class id, falling back to a placeholder (pluxplaceholder.h) when the plug-in is missing,
// so that the project loads with its routing and saves the plug-in's bytes again unchanged. It
// unloads a plug-in (the instance released, its complete state and its ports kept) and loads it
// again, and exchanges the two A/B settings of the plug-in.
//
// The device it serves is reached through `IPluxStateDevice`, which the controller device
// implements: the state knows the attribute form, the device knows how to instantiate, release
// and make ports.
//
// Stored state is outside data: object entries are used only when they are of the expected class
// (`FMemoryStream`, `FAttributes`, `ASpeakerArrangement`, `CmUID`), counts are bounded by the
// entries the tree holds and by kMaxStoredEntries before anything is sized from them, and a stored
// class id only selects among registered classes; it never loads a module.
//
// Refused state: when the processor or the edit controller refuses the stored "audioComponent" or
// "editController" bytes, the bytes are kept and the next store writes them again unchanged (not
// the plug-in's defaults); the user is told once through the installed reporter, naming the
// plug-in, and `hasRefusedState` marks the device. A/B: when the current setting cannot be
// written, the other setting is kept and the exchange answers false.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/strings/fstring.h"

class CmArray;
class FAttributes;
class FComponentRegistry;
class FMemoryStream;
class PluxAudioComponent;
class PluxEditController;
class IPluxEditController;

// What the state needs of its controller device. Borrowed pointers; main thread.
class IPluxStateDevice {
public:
    // The plug-in's two halves, null when not loaded.
    virtual PluxAudioComponent* getStateProcessor() = 0;
    virtual PluxEditController* getStateEditController() = 0;
    // The class id of the loaded (or unloaded) plug-in; empty when none.
    virtual FUID getStateClassID() = 0;
    virtual void setStateClassID(const FUID& cid) = 0;
    // Kind AND 0x28 not zero marks an instrument.
    virtual int32 getStateKindCode() = 0;
    // The device title (the plug-in's name) and the device node's name (its id among siblings).
    virtual String getStateTitle() = 0;
    virtual void setStateTitle(const String& title) = 0;
    virtual String getStateNodeName() = 0;
    virtual void setStateNodeName(const String& name) = 0;
    // The active value: plainly, or as an edit.
    virtual bool isStateActive() = 0;
    virtual void setStateActive(bool on, bool asEdit) = 0;
    virtual bool isSideChainEnabled() = 0;
    virtual void setSideChainEnabled(bool on) = 0;
    // Left, top, right, bottom of the editor window.
    virtual void getEditorRect(int32 rect[4]) = 0;
    virtual void setEditorRect(const int32 rect[4]) = 0;
    // False when the device has no program name value (store); setting makes it when missing.
    virtual bool getProgramName(String& out) = 0;
    virtual void setProgramName(const String& text) = 0;
    // The tag of the bypass provider's target, -1 when none; the device's bypass tag.
    virtual int32 getBypassTargetTag() = 0;
    virtual void setBypassTag(int32 tag) = 0;
    virtual bool getABToggle() = 0;
    virtual void setABToggle(bool on) = 0;

    // The engine operator: made when missing; its side-chain inputs (bus ids the inputs are
    // connected to, false for an input it does not return); the bus layout the routing keeps
    // while no processor is loaded (lists of `ASpeakerArrangement`).
    virtual bool hasEngineOperator() = 0;
    virtual void ensureEngineOperator() = 0;
    virtual int32 countSideChainInputs() = 0;
    virtual bool getSideChainBusId(int32 index, int32& busId) = 0;
    virtual void connectSideChain(int32 index, int32 busId) = 0;
    virtual void setEngineArrangements(CmArray* inputs, CmArray* outputs) = 0;

    // Instantiates the registered class (i/o mode as given, -1 none); the placeholder already
    // set as processor through the missing-plug-in path; releases the plug-in instance (the
    // ports stay while the unloaded flag is set).
    virtual bool instantiateClass(const FUID& cid, const String& deviceName, int32 ioMode) = 0;
    virtual bool instantiateMissing(const FUID& cid) = 0;
    virtual void releasePlugin() = 0;
    virtual bool isUnloadedFlagSet() = 0;
    virtual void setUnloadedFlag(bool on) = 0;
    virtual void setMissingFlag(bool on) = 0;
    virtual bool isMissingFlagSet() = 0;

    // MIDI ports: one port made as the controller device makes them; whether the device has
    // "midi" ports of a direction; whether the port registry knows a node name; the ports made
    // from the processor's event busses; every MIDI input bound to the edit controller.
    virtual void createMidiPort(bool input, int32 index, int32 channels, bool instrument,
                                const String& name) = 0;
    virtual bool hasMidiPorts(bool input) = 0;
    virtual bool isPortNameTaken(const String& name) = 0;
    virtual void createMidiPortsFromProcessor(bool instrument) = 0;
    virtual void bindMidiInputs() = 0;

    // Parameter titles and values read again from the plug-in; a change announced; modified.
    virtual void refreshParameters() = 0;
    virtual void announceStateChange(int32 message) = 0;
    virtual void markModified() = 0;

protected:
    ~IPluxStateDevice() = default;
};

// Tells the user that a plug-in refused its stored state. Without one installed the state posts
// the main loop's notification (which the UI installs); it never opens a window itself.
class IPluxRefusedStateReporter {
public:
    virtual void reportRefusedState(const String& pluginName) = 0;

protected:
    ~IPluxRefusedStateReporter() = default;
};

class PluxCtrlState {
public:
    // Keys of the stored form, in the order they are written.
    static constexpr const char8* kUnloadAttributes = "Unload Attributes";
    static constexpr const char8* kPluginUID = "Plugin UID";
    static constexpr const char8* kPluginName = "Plugin Name";
    static constexpr const char8* kAudioInputCount = "Audio Input Count";
    static constexpr const char8* kAudioInputArrangement = "Audio Input Arrangement";
    static constexpr const char8* kSidechainBusIdFormat = "Sidechain Bus Id %d";
    static constexpr const char8* kAudioOutputCount = "Audio Output Count";
    static constexpr const char8* kAudioOutputArrangement = "Audio Output Arrangement";
    static constexpr const char8* kEventInputCount = "Event Input Count";
    static constexpr const char8* kEventInputName = "Event Input Name";
    static constexpr const char8* kEventInputChannelCount = "Event Input Channel Count";
    static constexpr const char8* kEventOutputCount = "Event Output Count";
    static constexpr const char8* kEventOutputName = "Event Output Name";
    static constexpr const char8* kEventOutputChannelCount = "Event Output Channel Count";
    static constexpr const char8* kAudioComponent = "audioComponent";
    static constexpr const char8* kEditController = "editController";
    static constexpr const char8* kEditorWidth = "Editor Width";
    static constexpr const char8* kEditorHeight = "Editor Height";
    static constexpr const char8* kActive = "Active";
    static constexpr const char8* kIDString = "IDString";
    static constexpr const char8* kSideChainEnable = "SideChain enable";
    static constexpr const char8* kCaskProgram = "Cask Program";
    static constexpr const char8* kCaskwellConfig = "Caskwell Config";
    static constexpr const char8* kBypassTag = "BypassTag";
    static constexpr const char8* kABSettingsToggle = "ABSettingsToggle";
    static constexpr const char8* kABSettings = "ABSettings";
    // Kept in the unload tree only.
    static constexpr const char8* kIsInstrument = "IsInstrument";
    // The preset of the other A/B setting.
    static constexpr const char8* kPreset = "preset";
    // The leading hex digits of wrapped plug-ins' class ids.
    static constexpr const char8* kWrappedPrefix = "504C58";
    // The most busses, ports or side-chain inputs read from one stored form.
    static constexpr int32 kMaxStoredEntries = 128;
    // The default channel count of a stored MIDI port without one.
    static constexpr int32 kDefaultMidiChannels = 16;
    // Announced after the processor took a stored state.
    static constexpr int32 kStateRestoredMessage = 1034;
    // Restore modes: project or mixer load; settings copied, dropped or loaded as slot presets.
    enum RestoreMode : int32 { kRestoreLoad = 0, kRestoreCopy = 1, kRestoreDrop = 2, kRestorePreset = 3 };

    // The registry defaults to the process-wide one.
    explicit PluxCtrlState(IPluxStateDevice& device, FComponentRegistry* registry = nullptr);
    PluxCtrlState(const PluxCtrlState&) = delete;
    PluxCtrlState& operator=(const PluxCtrlState&) = delete;
    ~PluxCtrlState();

    // Writes the stored form; false when the plug-in's class id could not be written (the
    // form would not name the plug-in).
    bool store(FAttributes& tree);
    // Restores the stored form (see the mode); always true.
    bool restore(FAttributes& tree, int32 mode = kRestoreLoad);
    // Keeps the complete state and releases the plug-in; false, with the plug-in kept loaded,
    // when the kept state could not name it.
    bool unload();
    // Loads the plug-in again from the kept state; whether a processor is loaded afterwards.
    // When none comes back the device stays unloaded with the kept state.
    bool reload();
    // The processor takes the stream's bytes (rewound) as its state and, on success, the edit
    // controller as the processor state, then the parameters are read again. False without a
    // processor or when it refuses.
    bool setProcessorState(FMemoryStream& stream);
    bool getProcessorState(FMemoryStream& stream);
    // Exchanges the current setting with the other one; false (the other kept) when the current
    // one cannot be written. The copy makes both settings the current one.
    bool exchangeAB();
    bool copyAB();

    bool hasOtherSetting() const { return otherSetting != nullptr; }
    FAttributes* getOtherSetting() const { return otherSetting; }
    FAttributes* getKeptUnloadAttributes() const { return keptUnload; }
    FAttributes* getConfiguration() const { return configuration; }
    // A stored state was refused by the plug-in and is kept for the next store.
    bool hasRefusedState() const { return refusedComponent || refusedController; }

    // What the user is told of a refused state (%s: the plug-in's name).
    static constexpr const char16* kRefusedStateText =
        u"The plug-in \"%s\" did not accept its stored settings. They are kept and saved again unchanged.";
    // A reporter of the caller's in place of the main loop's notification (null: the loop's).
    static void setRefusedStateReporter(IPluxRefusedStateReporter* reporter);

private:
    void fullRestore(FAttributes& tree, int32 mode);
    bool restoreClass(FAttributes& tree, bool& instrument);
    void restorePlaceholderLayout(FAttributes& tree, bool instrument);
    void restoreStreams(FAttributes& tree);
    void restoreUnloaded(FAttributes& kept);
    // Lets an unloaded state go: the kept tree and its unloaded count in the catalogue.
    void leaveUnloaded();
    void storeBusses(FAttributes& tree);
    void storeStreams(FAttributes& tree);
    void keepRefused(FMemoryStream*& kept, FMemoryStream* stream);
    // The refused bytes (and the controller's, refused or its own) as a preset of the plug-in.
    bool saveRefusedPreset(FMemoryStream& stream, IPluxEditController* controller);
    // The class the stored form names: the device's, or while it holds none, the stored one it
    // could not load.
    FUID storedClass();
    void dropRefused();
    void reportRefused(const String& pluginName);
    // Counts (or no longer counts) one unloaded instance of the class in the catalogue; at most
    // one per device, and the uncount is of the class that was counted.
    void countUnloaded(bool counted);

    IPluxStateDevice& device;
    FComponentRegistry* registry;
    FAttributes* keptUnload = nullptr;
    FAttributes* configuration = nullptr;
    FAttributes* otherSetting = nullptr;
    // Stored bytes the plug-in refused, written again in place of its own state.
    FMemoryStream* refusedComponent = nullptr;
    FMemoryStream* refusedController = nullptr;
    bool refusalReported = false;
    // The class whose stored bytes were refused.
    FUID refusedClass;
    // A stored plug-in the device could not load (its class registered, its instantiation
    // refused), and its stored name: written again while the device holds no plug-in.
    FUID unloadableClass;
    String unloadableName;
    // The class this device counts as an unloaded instance in the catalogue.
    FUID unloadedClass;
    bool unloadedCounted = false;
};
