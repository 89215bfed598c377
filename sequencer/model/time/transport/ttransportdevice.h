// `TransportDevice`, the program's single user-facing transport: the device "Transport" that the
// transport panel, the time displays, the key commands, the record panel, the timecode reader
// and the editors talk to. It moves no audio itself. It owns the transport's observable values
// (start, stop, record, cycle, locators, pre- and post-roll, time formats, marker buttons...),
// publishes 68 of them under fixed names and tags through its parameter table, turns user edits
// of them into calls on the engine `TGTransport`, and mirrors the engine's state back into them
// on every engine change and in its idle step, so that every control shows the truth.
//
// The device is the controller of its own parameters: a press on the panel, a transport command
// and a remote surface all end in `handleParameterChange`, the per-tag reaction. It implements
// the engine's view of the device (`ITransportDevice`), the control interface other components
// keep (`ITransportControl`), the value lookup by name and the group-edit time source.
//
// The device's work is spread over several source files, one family each:
// - ttransportdevice.cpp: construction, the parameter table and lookups, the control interface,
//   the direct operations, locate, the engine-changed step, the idle step, the archive form and
//   the life cycle;
// - ttransportreactions.cpp: the reaction to a changed parameter and the push of the state to
//   the engine (`applyToEngine`);
// - ttransportcommands.cpp: the transport commands ("Interpret" and "CanInterpret");
// - ttransportsettings.cpp: the "Transport" settings, the project attributes and the
//   preferences;
// - ttransportsync.cpp: sync, frame rates, the transport machine and the slaves;
// - ttransportvalues.cpp: the values made by other classes of the transport family (the locate
//   marker menu, the shuttle).
//
// The upper bound of `time` and `displayTime` is 1800 s until a project hands its length over
// (`setProjectLength`); while the engine records it follows the engine position, so a take past
// the bound is never stopped, clamped or frozen. Outside recording, playback that passes the
// bound stops by itself.
//
// Exactly one device is published at a time; `getInstance` answers it. A device made while one
// is published (by class name) stays unpublished, as a clone does. Everything runs on the main
// thread without locks; the answers the engine asks on its own threads (record lock, upper
// bound, timecode flags, record and sync switches) are mirrored in atomics.
#pragma once

#include "sequencer/mixer/devices/ideviceinterfaces.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/tempo/ttempocontroller.h"
#include "sequencer/model/time/transport/itransportcontrol.h"
#include "sequencer/model/time/transport/itransportdevice.h"

#include <atomic>
#include <utility>
#include <vector>

class CmArchive;
class FAttributes;
class FMessage;
class GAction;
class IMarkerProvider;
class ITransportMachine;
class TGTransport;
class TPrerollValue;
class TSignatureValue;
class TTimeDomainValue;
class TTimeFormatValue;
class TTimeProxyValue;
class TTimeValue;
class UIntValue;
class UStringListValue;
class UStringValue;
class UValue;

class TransportDevice : public PDevice,
                        public ITransportDevice,
                        public IGroupEditTimeSource,
                        public ITempoControllerOwner {
public:
    CMOBJECT_CLASS(TransportDevice, PDevice)

    // The category of the transport's commands (its command table lists them all) and the names
    // of those that the device runs itself or that other code asks for.
    static constexpr const char8* kCommandCategory = "Transport";
    static constexpr const char8* kCommandRecord = "Record";
    static constexpr const char8* kCommandReturnToZero = "Return to Zero";
    static constexpr const char8* kCommandGotoEnd = "Goto End";
    static constexpr const char8* kCommandNudgeRight = "Nudge Cursor Right";
    static constexpr const char8* kCommandNudgeLeft = "Nudge Cursor Left";
    static constexpr const char8* kCommandInsertMarker = "Insert Marker";
    static constexpr const char8* kCommandMetronomeSetup = "Metronome Setup";
    static constexpr const char8* kCommandSyncSetup = "Project Synchronization Setup";
    static constexpr const char8* kCommandStart = "Start";
    static constexpr const char8* kCommandStop = "Stop";
    static constexpr const char8* kCommandStartStop = "StartStop";
    static constexpr const char8* kCommandRewind = "Rewind";
    static constexpr const char8* kCommandForward = "Forward";
    static constexpr const char8* kCommandFastRewind = "Fast Rewind";
    static constexpr const char8* kCommandFastForward = "Fast Forward";
    static constexpr const char8* kCommandCycle = "Cycle";
    static constexpr const char8* kCommandToLeftLocator = "To Left Locator";
    static constexpr const char8* kCommandToRightLocator = "To Right Locator";
    static constexpr const char8* kCommandSetLeftLocator = "Set Left Locator";
    static constexpr const char8* kCommandSetRightLocator = "Set Right Locator";
    static constexpr const char8* kCommandLocateNextMarker = "Locate Next Marker";
    static constexpr const char8* kCommandLocatePreviousMarker = "Locate Previous Marker";
    // The numbered marker commands the table lists: entry n - 1 names marker n. "To Marker X"
    // asks for the number.
    static constexpr int32 kNumberedMarkerCommands = 9;
    static constexpr const char8* kCommandToMarker[kNumberedMarkerCommands] = {
        "To Marker 1", "To Marker 2", "To Marker 3", "To Marker 4", "To Marker 5",
        "To Marker 6", "To Marker 7", "To Marker 8", "To Marker 9"};
    static constexpr const char8* kCommandSetMarker[kNumberedMarkerCommands] = {
        "Set Marker 1", "Set Marker 2", "Set Marker 3", "Set Marker 4", "Set Marker 5",
        "Set Marker 6", "Set Marker 7", "Set Marker 8", "Set Marker 9"};
    static constexpr const char8* kCommandToMarkerX = "To Marker X";
    // The names of the numbered commands of marker n (1 to kNumberedMarkerCommands).
    static constexpr const char8* toMarkerCommand(int32 n) { return kCommandToMarker[n - 1]; }
    static constexpr const char8* setMarkerCommand(int32 n) { return kCommandSetMarker[n - 1]; }
    // The transport's settings group, its keys of the timecode source and the machine control
    // device (studio device names), and the name stored for none.
    static constexpr const char8* kSettingsGroup = "Transport";
    static constexpr const char8* kTimecodeSourceKey = "TimecodeSource";
    static constexpr const char8* kMachineControlKey = "MachineControl";
    static constexpr const char8* kNoSyncDevice = "None";

    // Parameter tags.
    enum Tag : int32 {
        kTagMarkerWindow = 0,
        kTagReturnToZero = 1,
        kTagGotoEnd = 2,
        kTagGotoNextMarker = 3,
        kTagGotoPrevMarker = 4,
        kTagStepBar = 5,
        kTagStepBackBar = 6,
        kTagGotoMarkerFirst = 1000, // 1000..1011: go to marker tag - 999
        kTagGotoMarkerLast = 1011,
        kTagSetMarkerFirst = 1100, // 1100..1111: set marker tag - 1099
        kTagSetMarkerLast = 1111,
        kTagMarkerButtonFirst = 1200, // 1200..1214: markerButton1..15
        kTagMarkerButtonLast = 1214,
        kTagGotoLeftLocator = 1300,
        kTagGotoRightLocator = 1301,
        kTagSetLeftLocator = 1302,
        kTagSetRightLocator = 1303,
        kTagMarkerButtonL = 1304,
        kTagMarkerButtonR = 1305,
        kTagStart = 4015,
        kTagStop = 4016,
        kTagForward = 4017,
        kTagRewind = 4018,
        kTagRecord = 4019,
        kTagPunchIn = 4020,
        kTagPunchOut = 4021,
        kTagCycle = 4022,
        kTagTime = 4023,
        kTagDisplayTime = 4024,
        // 4025 is the time format (ITransportDevice::kTimeFormatTag).
        kTagSignature = 4027,
        kTagPunchInTime = 4028,
        kTagPunchOutTime = 4029,
        kTagCycleLeftTime = 4030,
        kTagCycleRightTime = 4031,
        kTagPreRoll = 4032,
        kTagPostRoll = 4033,
        kTagSyncActive = 4034,
        kTagEditMode = 4036,
        kTagUsePreRoll = 4037,
        kTagUsePostRoll = 4038,
        kTagNudgeUp = 4096,
        kTagNudgeDown = 4097,
        kTagMessage = 4098,
        kTagMetronomeOn = 4099,
        kTagPrecountOn = 4100,
        kTagTime2 = 4101,
        // 4102 is the second time format (ITransportDevice::kTimeFormat2Tag).
        kTagTimeDomain = 4103,
        kTagTimeDomain2 = 4104,
        kTagSwapTimeFormats = 4105,
        kTagMidiRecordMode = 4106,
        kTagMidiCycleRecordMode = 4107,
        kTagRecordFromLeftLocator = 4108,
        kTagMidiInActivity = 4109,
        kTagMidiOutActivity = 4110,
        kTagFastRewind = 4111,
        kTagFastForward = 4112,
        kTagOneButtonRecord = 4115,
        kTagSetCycleOnLocateMarker = 4117,
        kTagRecordLock = 4116,
        kTagAudioRecordMode = 4118,
        kTagMidiRecordModesCombined = 4119,
        kTagLocateMarkerMenu = 4123,
    };
    // The number of rows of the parameter table.
    static constexpr int32 kParameterCount = 68;
    static constexpr int32 kMarkerButtonCount = 15;
    static constexpr int32 kMarkerSlotCount = 12;
    // Device flags the start-up procedure adds the device to the studio with.
    static constexpr int32 kStudioFlags = 0x302;
    // Words of the archive form.
    static constexpr uint32 kArchiveVersion0 = 0x54320000;
    static constexpr uint32 kArchiveVersion1 = 0x54320001;
    // Seconds an edited display position waits before the stopped engine is located to it.
    static constexpr double kRelocateDelay = 2.0;
    // Seconds of the pre- and post-roll bound.
    static constexpr double kRollMaximum = 30.0;
    // Reasons of `locate`; the reason does not change what a locate does.
    enum LocateReason : int32 { kLocateUser = 0 };

    TransportDevice();
    // Copies every value and member (the device's clone operation); the copy is not published.
    TransportDevice(const TransportDevice& other);
    TransportDevice& operator=(const TransportDevice&) = delete;
    ~TransportDevice() override;

    // The device, or null before it exists and after it went. Main thread.
    static TransportDevice* getInstance();
    // The device's control interface with a reference added, or null.
    static ITransportControl* getTransportControl();

    // The start-up and shut-down procedures "TransportDevice": make the device, add it to the
    // studio (flags 0x302), register the commands and the preferences, and set up
    // "RecordFromLeftLoc". True (the shut-down does nothing).
    static bool startUp();
    static bool shutDown();

    //--------------------------------------------------------------------------------------------
    // Replaced operations of the bases

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return PDevice::addRef(); }
    uint32 release() override { return PDevice::release(); }
    CmObject* clone() const override { return new TransportDevice(*this); }
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override;
    // The table's values, then the tagged values outside it (made on first request for 4123).
    UValue* getParameterValue(int32 tag) override;
    // Presses the value through its edit path; tag 4103 is never set this way.
    void setParameterValue(int32 tag, int32 value) override;
    // An edit of an own parameter reaches `handleParameterChange`; other senders go to the node.
    void notify(CmObject* sender, int32 message) override;
    // Engine changes and the mirrored values' changes arrive here.
    void update(FUnknown* changed, int32 message) override;
    // "Idle", "EndEdit" of `displayTime`, "DisplayMessage", "Interpret" and "CanInterpret",
    // "UpdateValue"; anything else goes to the device node.
    int32 handleMessage(FMessage* message) override;
    // Start-up and terminate of the studio's initialise and shut-down operations.
    bool activate() override;
    bool deactivate() override;
    // The archive form: version word 0x54320001, then the state (defined here).
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // The project attributes (ttransportsettings.cpp).
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    //--------------------------------------------------------------------------------------------
    // ITransportDevice (the engine's view)

    bool isRecordLocked() override { return recordLockMirror.load(std::memory_order_acquire); }
    double getTimeUpperBound() override { return upperBoundMirror.load(std::memory_order_acquire); }
    TTime getDisplayTime() override;
    int32 getTimecodeFlags() override { return timecodeFlags.load(std::memory_order_acquire); }
    bool isRecordOn() override { return recordMirror.load(std::memory_order_acquire); }
    bool isSyncActive() override { return syncMirror.load(std::memory_order_acquire); }
    void resetAuxiliaryRecord() override;
    void refreshParameter(int32 tag) override;
    void lockControls(bool locked) override { setTransportControlsEnabled(!locked); }
    // The provider behind the marker track's interface (null drops it).
    void setMarkerTrack(FUnknown* track) override;
    // The project's length bounds `time` and `displayTime` (not below the engine position
    // while recording).
    void setProjectLength(const TTime& length) override;
    TTime getSongPosition() override { return getTime(); }
    // Tells the time transformer, stops a chase, sets `time` (which locates the engine) and
    // `displayTime`, locates the machine and resets the shuttle. Nothing without an engine.
    void locate(const TTime& t, int32 reason) override;
    // `timeFormat`.
    UValue* getTimeFormatValue() override;
    // `projectTimeOffset` − `timeOrigin`: added to project times to show absolute times.
    TTime getProjectTimeOffset() override;
    // The number added to shown bar numbers.
    int32 getBarOffset() override { return barOffset; }

    //--------------------------------------------------------------------------------------------
    // The control interface (`ITransportControl`, answered by a part that calls these)

    bool requestStart();
    bool requestStop();
    bool isPlaying() const { return playing; }
    bool setRecord(bool on);
    bool isRecord() const;
    double getPosition() const;
    void locate(double seconds) { locate(TTime(gSecondsDomain, seconds), kLocateUser); }
    double getDisplayPosition() const;
    void setDisplayPosition(double seconds) { setDisplayTime(TTime(gSecondsDomain, seconds)); }
    void setLocators(double left, double right);
    double getLeftLocator() const;
    double getRightLocator() const;
    void setCycle(bool on);
    bool isCycle() const;
    double getPreRoll() const;
    void setPreRoll(double seconds);
    bool isPreRollOn() const;
    void setUsePreRoll(bool on);
    double getPostRoll() const;
    void setPostRoll(double seconds);
    bool isPostRollOn() const;
    void setUsePostRoll(bool on);
    bool isPunchIn() const;
    void setPunchIn(bool on);
    bool isPunchOut() const;
    void setPunchOut(bool on);
    // ttransportsync.cpp. True.
    bool setSyncActive(bool on);
    // The lookup by name: "prerolling", "locateMarkerMenu", the tempo controller's values, the
    // table and the device node's forms, then the further providers. No reference added.
    UValue* findValue(const char8* name);
    void addListener(ITransportPositionListener* listener);
    void removeListener(ITransportPositionListener* listener);
    // ttransportsync.cpp.
    void addSlave(FUnknown* target);
    void removeSlave(FUnknown* target);
    double getEnginePosition() const;
    double getEngineStartPosition() const;
    // The control interface part (no reference added).
    ITransportControl* getControl() const;

    //--------------------------------------------------------------------------------------------
    // IGroupEditTimeSource: the display position in seconds.

    double getGroupEditTime() override;

    //--------------------------------------------------------------------------------------------
    // ITempoControllerOwner: the UI controller's modifier state.

    int32 getModifiers() override;
    void resetModifiers() override;
    void markModified() override { setModified(); }

    //--------------------------------------------------------------------------------------------
    // Direct operations of other subsystems

    // Tells the time transformer, arms the relocation in 2 s and sets `displayTime`.
    void setDisplayTime(const TTime& t);
    // The same, for the timecode reader's positions.
    void setDisplayTimeFromTimecode(const TTime& t) { setDisplayTime(t); }
    // Further value lookups asked after the device's own values (not counted).
    void addValueProvider(ITransportValueLookup* provider);
    void removeValueProvider(ITransportValueLookup* provider);
    bool isRunning() const { return playing || windingForward || windingBackward || windingByMachine; }
    bool isEditMode();
    TTime getTime() const;
    TTime getDisplayTimeValue() const;
    TTime getLeftLocatorTime() const;
    TTime getRightLocatorTime() const;
    TTime getPreRollTime() const;
    TTime getPostRollTime() const;
    // The upper bound of `time`.
    TTime getTimeMaximum() const;
    int32 getTimeDomainType() const;
    // Subtracts the project time offset and folds t into one day of its domain; answers the
    // domain's units per day.
    double wrapTimecode(TTime& t) const;
    void setProjectTimeOffset(const TTime& offset);
    const TTime& getStoredProjectTimeOffset() const { return projectTimeOffset; }
    void setTimeOrigin(const TTime& origin);
    void setBarOffset(int32 offset);
    // Stores it; answers whether it was already that value.
    bool setDetectedFrameRate(int32 type);
    int32 getDetectedFrameRate() const { return detectedFrameRate; }
    void setTimeDomainType(int32 type);
    // ttransportsync.cpp.
    void setFrameRate(int32 type);
    void setMarkerProvider(IMarkerProvider* provider);
    IMarkerProvider* getMarkerProvider() const { return markerProvider; }
    // The timecode source (null for none), ttransportsync.cpp: sync is switched off around a
    // change and on again when it was on; "TimecodeSource" of "Transport" names the source, "None"
    // for none, also when the source stays the same.
    void setSyncSource(PDevice* device);
    PDevice* getSyncSource() const { return syncSource; }
    PDevice* getMachineControlDevice() const { return machineControlDevice; }
    void applySyncSettings();
    // Null restores the software machine; the machine is handed the shuttle value.
    void setTransportMachine(ITransportMachine* machine);
    ITransportMachine* getTransportMachine() const { return transportMachine; }
    void setZoomFactor(double z);
    double getZoomFactor() const { return zoomFactor; }
    void noteMidiIn(int32 level);
    void noteMidiOut(int32 level);
    // Sets `time` and `displayTime` without locating.
    void setTimeAndDisplay(const TTime& t);
    void setPrerolling(int32 on);
    // Posts "DisplayMessage" with "Text" to the device; `message` shows it on delivery.
    void postDisplayMessage(const char16* text);
    void setTransportControlsEnabled(bool enabled);
    int32 getAudioRecordMode() const;
    bool isWindingByMachine() const { return windingByMachine; }
    int32 getDropOutFrames() const { return dropOutFrames; }
    int32 getLockFrames() const { return lockFrames; }
    int64 getInhibitMilliseconds() const { return inhibitMilliseconds; }
    void setTimecodeFlags(int32 flags) { timecodeFlags.store(flags, std::memory_order_release); }
    // Sets the bits of set and clears those of clear (`ITransportDevice::TimecodeFlag`).
    void changeTimecodeFlags(int32 set, int32 clear) {
        setTimecodeFlags((getTimecodeFlags() & ~clear) | set);
    }
    double getWindSpeed() const { return windSpeed; }
    double getFastWindFactor() const { return fastWindFactor; }
    TTempoController* getTempoController() const { return tempoController; }
    const TTime& getStartPosition() const { return startPosition; }
    bool isOneButtonPunchOut() const { return oneButtonPunchOut; }
    // The auxiliary record value outside the table: the "prerolling" switch.
    UValue* getAuxiliaryRecordValue() const { return prerolling; }

    // The device's lock: the engine's state lock (nothing without an engine).
    void lock();
    void unlock();

    // One idle step (the "Idle" message).
    void onIdle();
    // The engine told its dependents of a change (message 1).
    void onEngineChanged();
    // Brings start, stop, forward, rewind and record into step with the state bytes.
    void refreshTransportSwitches();

    //--------------------------------------------------------------------------------------------
    // Reactions (ttransportreactions.cpp)

    // Units of `nudge`.
    enum NudgeUnit : int32 { kNudgeFrame = 0, kNudgeBar = 1, kNudgeDisplayStep = 2 };

    // A parameter of the device changed by an edit (or "UpdateValue"): the reaction its tag
    // selects drives the engine. While the engine follows external timecode only the switches
    // are refreshed.
    void handleParameterChange(UValue* value);
    // The record logic after `record` changed: punch in now, or start (with pre-roll) and punch
    // in at the start; punch out when `record` went off. A punch-out the engine refuses (record
    // lock) leaves `recording` and the switches as the engine reports them.
    void applyRecordState();
    // Pushes the device's state (locators, cycle, roll, sync, punch, position) to the engine
    // after a project was restored.
    void applyToEngine();
    // Moves the locators (ignored while recording); the punch points follow. With cycleAndPlay
    // cycle goes on and playback starts before the left locator by the pre-roll.
    void setLocators(const TTime& left, const TTime& right, bool cycleAndPlay);
    // Moves one frame, one bar or one step of the display format forward or back (ignored while
    // recording and unless the engine runs on its own clock).
    void nudge(bool forward, int32 unit);
    // The marker operations; each does nothing without a marker provider.
    void goToMarker(int32 id);
    void goToCycleMarker(int32 id);
    void recallCycleMarker(int32 id);
    // Adds (or moves) position marker id at the display position.
    void setMarker(int32 id);
    // Sets the locators to every cycle marker that starts at seconds (within 0.0001 s).
    void followCycleMarker(double seconds);
    // `midiRecordModesCombined` = the two MIDI record modes' texts joined by "/".
    void reconcileRecordModes();
    // Runs the command "Transport" / name as if the user had chosen it.
    static void runTransportCommand(const char8* name);
    // The reactions to single parameters.
    void onStart();
    void onStop();
    void onWind(bool forwardDirection, UValue* changed);
    void onRecord();
    void onOneButtonRecord();
    void onTimeEdit();
    void onLocatorEdit(bool left);
    void onSignatureEdit();
    void onMarkerStep(bool next, UValue* button);
    // The marker buttons of the numbered ranges (go to, or set with a modifier; set; go to):
    // false for a tag of none of them.
    bool onNumberedMarkerButton(int32 tag, UValue* value, bool withModifier);
    // The buttons that run a transport command when pressed: false for a tag of none of them.
    bool runPressedCommand(int32 tag);
    void onPunchOut();
    void onCycle();
    void onTimeFormat();
    void onSwapTimeFormats();
    // With Control the switches open their setup instead.
    void onSyncActive(bool withControl);
    void onMetronomeOn(bool withControl);
    void onPrecountOn(bool withControl);
    // The pre-roll (pre) or post-roll switch; with Control the other one follows it.
    void onUseRoll(bool pre, bool withControl);
    // Sets the left or right locator to the display position.
    void onSetLocator(bool left);
    // Goes to the left or right locator, or sets it with a modifier.
    void onLocatorButton(bool left, UValue* button, bool withModifier);

    //--------------------------------------------------------------------------------------------
    // Commands, settings, preferences (ttransportcommands.cpp, ttransportsettings.cpp)

    // The "Interpret" (execute) and "CanInterpret" answer for a transport command message.
    int32 interpretCommand(FMessage* message, bool execute);
    static void registerCommands();
    // Commands (ttransportcommands.cpp)
    // "CanInterpret": 1 for the device's commands (a toggle also sets the check mark of its menu
    // items), 0 for other names.
    int32 queryCommand(const char8* name);
    // "Interpret": 1 when done, 0 for names the device does not execute, -1 for a cancelled
    // number prompt.
    int32 executeCommand(const GAction& action, const char8* name, FMessage* message);
    // The momentary wind keys: from a key, winding lasts while the key is held; otherwise toggles.
    int32 windCommand(UValue* value, const GAction& action);
    // To the displayed zero first (with a negative project time offset), then to 0.
    void locateToZero();
    // The numbered and the "X" marker commands; -1 when the number prompt was cancelled.
    int32 markerCommand(const char8* name);
    // Gives the engine an automatic stop at the next marker and starts it when stopped.
    void playUntilNextMarker();
    // The sync dialog ("SyncDialog", the device as controller) and the metronome setup dialog
    // ("MetronomeSetupDialog" with the "Metronome" controller component).
    void openSyncDialog();
    static void openMetronomeSetupDialog();
    static void registerPreferences();
    // Reads the group "Transport" of the defaults pool.
    void readSettings();
    void writeSettings();
    // The switches and modes that both keep under these keys of the group (writing keeps more).
    std::vector<std::pair<const char8*, UValue*>> storedSwitches() const;
    // The timecode reader's settings "DropOutFrames", "LockFrames", "InhibitMilliseconds" and
    // "TimecodeFlags" (before "LockFrames" is doubled).
    void readTimecodeSettings();
    // Sets "RecordFromLeftLoc" of "Transport" to 0 when it is missing.
    static void initialiseSettings();

    //--------------------------------------------------------------------------------------------
    // Settings and sync (ttransportsettings.cpp, ttransportsync.cpp)

    // The two class ids that answer the device's control interface (null before the device).
    static constexpr TUID kTransportControlClassId = makeTUID(0x83BC6171, 0x49704695, 0x9122F1C5, 0xB31AC4FA);
    static constexpr TUID kTransportControlClassId2 =
        makeTUID(0x7E64890C, 0xFA5C4ECB, 0xB37AD806, 0x65A86C99);
    // The program flag of "Stop playback while winding".
    bool stopPlaybackWhileWinding = true;
    // Lets go of the preferences bound to this device's flags (the device goes).
    void releasePreferences();
    // The studio saves the device settings: `writeSettings`.
    void storeSettings() override { writeSettings(); }

    //--------------------------------------------------------------------------------------------
    // The values (public for the family's source files and tests; the device owns them)

    UValue* start;
    UValue* stop;
    UValue* forward;
    UValue* rewind;
    UValue* fastForward;
    UValue* fastRewind;
    UValue* returnToZero;
    UValue* gotoEnd;
    UValue* gotoNextMarker;
    UValue* gotoPrevMarker;
    UValue* record;
    UValue* oneButtonRecord;
    UValue* nudgeUp;
    UValue* nudgeDown;
    UValue* stepBar;
    UValue* stepBackBar;
    UValue* punchIn;
    UValue* punchOut;
    UValue* cycle;
    TTimeValue* time;
    TTimeProxyValue* time2;
    TTimeValue* displayTime;
    TTimeValue* punchInTime;
    TTimeValue* punchOutTime;
    TTimeValue* cycleLeftTime;
    TTimeValue* cycleRightTime;
    TPrerollValue* preRoll;
    TPrerollValue* postRoll;
    TTimeFormatValue* timeFormat;
    TTimeFormatValue* timeFormat2;
    TTimeDomainValue* timeDomain;
    TTimeDomainValue* timeDomain2;
    UValue* swapTimeFormats;
    TSignatureValue* signature;
    UValue* syncActive;
    UStringValue* message;
    UValue* metronomeOn;
    UValue* precountOn;
    UValue* editMode;
    UValue* usePreRoll;
    UValue* usePostRoll;
    UValue* recordLock;
    UStringListValue* audioRecordMode;
    UStringListValue* midiRecordMode;
    UStringListValue* midiCycleRecordMode;
    UStringValue* midiRecordModesCombined;
    UValue* recordFromLeftLocator;
    UIntValue* midiInActivity;
    UIntValue* midiOutActivity;
    UValue* markerButtonL;
    UValue* markerButtonR;
    UValue* markerButtons[kMarkerButtonCount];
    UValue* markerWindow;
    UValue* setCycleOnLocateMarker;

    // Outside the table, reached by tag.
    UValue* gotoMarker[kMarkerSlotCount];
    UValue* setMarkerButtons[kMarkerSlotCount];
    UValue* gotoLeftLocator;
    UValue* gotoRightLocator;
    UValue* setLeftLocator;
    UValue* setRightLocator;
    // Made on first request ("locateMarkerMenu", 4123).
    UValue* locateMarkerMenu = nullptr;
    // Reached by name ("prerolling"); the engine clears it when recording is requested or starts
    // (`resetAuxiliaryRecord`).
    UValue* prerolling;
    UValue* jogLeft;
    UValue* jogRight;
    // Wrapping 0..1000, 500; handed to the transport machine.
    UValue* shuttle;
    // 0..1000, 500, always reports the end of an edit; back to 500 on every locate and stop.
    UIntValue* shuttlePosition;
    UIntValue* integerSwitch;

    //--------------------------------------------------------------------------------------------
    // Members of the state (public for the family's source files and tests)

    ITransportMachine* transportMachine;
    TTime startPosition;
    double displayedValue = -1.0;
    double relocateDeadline = 0.0;
    TTimeValue* lastRelocated;
    double windSpeed = 4.0;
    double fastWindFactor = 4.0;
    int32 windSpeedMode = 1;
    double zoomFactor = 1.0;
    double startDeadline = 0.0;
    bool startPendingOnMachine = false;
    double stopDeadline = 0.0;
    TTime projectTimeOffset;
    TTime timeOrigin;
    int32 barOffset = 0;
    int32 detectedFrameRate = -1;
    TTempoController* tempoController;
    bool playing = false;
    bool recording = false;
    bool windingForward = false;
    bool windingBackward = false;
    bool windingByMachine = false;
    bool prerollStartPending = false;
    bool recordPending = false;
    bool oneButtonPunchOut = false;
    PDevice* syncSource = nullptr;
    PDevice* machineControlDevice = nullptr;
    // The object that executes start, stop and locate: the engine while the device is started.
    TGTransport* activeTransport = nullptr;
    IMarkerProvider* markerProvider = nullptr;
    std::vector<ITransportPositionListener*> listeners;
    std::vector<ITransportValueLookup*> valueProviders;
    // The slaves (ttransportsync.cpp).
    std::vector<CmObject*> slaves;
    int32 dropOutFrames = 10;
    int32 lockFrames = 3;
    int64 inhibitMilliseconds = 500;
    // Preferences and settings of the group "Transport".
    bool deactivatePunchInOnStop = false;
    bool stopAfterAutoPunchOut = false;
    bool returnToStartOnStop = false;
    // The upper bound the project set (1800 s before any project); the bound in force may be
    // higher while a take runs past it.
    double projectLength = kDefaultTimeUpperBound;

protected:
    // The engine of the device (the process's engine), or null.
    static TGTransport* engine();
    // The system time in seconds (the engine's clock time).
    static double systemTime();

private:
    class ControlPart;
    class LookupPart;
    class ClockPart;

    void createValues();
    void attachValues();
    void releaseValues();
    // The bound of `time` and `displayTime` becomes seconds.
    void applyUpperBound(double seconds);
    // While recording, the bound follows the engine position.
    void followRecordingBound();
    void refreshMirrors();
    void refreshTimeValues();
    // Step 8 of the idle step and its share in the engine-changed step.
    void showTempoAndSignatureAt(const TTime& position);
    // Ends the editing state of the shuttle values and resets the position to 500.
    void resetShuttle();
    bool isOwnValue(UValue* value) const;
    UValue* createLocateMarkerValue();
    UValue* createShuttleValue();
    void rebuildCombinedRecordModes();

    // The interface parts. The controller part answers the whole lookup of `findValue`.
    FControllerPart<TransportDevice> transportControllerPart{this};
    ControlPart* controlPart;
    LookupPart* lookupPart;
    ClockPart* clockPart;
    std::atomic<bool> recordLockMirror{false};
    std::atomic<bool> recordMirror{false};
    std::atomic<bool> syncMirror{false};
    std::atomic<double> upperBoundMirror{kDefaultTimeUpperBound};
    std::atomic<int32> timecodeFlags{0};
    bool started = false;
};
