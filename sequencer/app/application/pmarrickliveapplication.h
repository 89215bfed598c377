// `PMarrickLiveApplication`: the one application object of the live recorder "Marrick Live",
// built on the family's `PSequencerApplication`. It sets the live product's switches, supplies the
// edition table, creates the live objects once the program has started (record name handler, MIDI
// Time Code controller, a 200 ms housekeeping timer, the transport's record listener and the main
// window with its main controller), saves the project after each recording, quits when no window
// is left, and answers the live product's version test and its extra project root "TakeCount".
//
// One project is open at a time: the open one is closed whenever another opens, a new one is made
// or the program quits. The menus are built in pmarrickliveapplicationmenus.cpp, the commands
// handled in pmarrickliveapplicationcommands.cpp (the command table is plivecommandtable.h).
//
// Made by the application entry, which runs and releases it. Everything runs on the main thread
// except the record listener's two calls, which come from the transport: the drop-in only posts
// "OnDropIn", the drop-out sets an atomic flag and advances the atomic take count.
#pragma once

#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/base/threads/timer.h"
#include "sequencer/mixer/slots/imixerchannelpropertyprovider.h"
#include "sequencer/model/project/iprojectmanager.h"
#include "sequencer/model/time/transport/itransport.h"

#include <atomic>
#include <vector>

class GAction;
class MProject;
class RLMainController;
class RLMtcController;
class RLRecordNameHandler;
class RLTakeCountHolder;
class TakeCount;
class UAboutDialog;
class UBitmap;
class UMenu;
class UMenuBar;
class UView;
class UWindow;

class PMarrickLiveApplication : public PSequencerApplication {
public:
    FOBJECT_TYPE(PMarrickLiveApplication, PSequencerApplication)

    static constexpr const char16* kProductName = u"Marrick Live";
    // Bitmap resources of the splash window and the about box.
    static constexpr int32 kSplashPictureId = 1000;
    static constexpr int32 kAboutPictureId = 1001;
    // The housekeeping timer's period.
    static constexpr uint32 kHousekeepingInterval = 200;
    // Posted by the record listener when a recording starts; handled on the main thread
    // (handleDropIn).
    static constexpr const char8* kDropInMessage = "OnDropIn";
    // The service category of the live product.
    static constexpr const char8* kServiceCategory = "RLiveService";
    // The main window's skin template.
    static constexpr const char8* kMainWindowTemplate = "RLMainWindow";
    // The menu commands the application carries out that the command table does not list.
    static constexpr const char8* kCommandExportAudioMixdown = "Export Audio Mixdown";
    static constexpr const char8* kCommandAddAudioTracks = "Add Audio Tracks";
    static constexpr const char8* kCommandRestoreDefaultSetup = "Restore Default Setup";
    // The stored global edit mode.
    static constexpr const char8* kGlobalEditModeKey = "Global Edit Mode";
    // The skin conditions the live product defines.
    static constexpr const char8* kSkinCondition = "marrick";
    static constexpr const char8* kLiveSkinCondition = "marrick-live";
    // The fallback window's size (when the skin has no main window template).
    static constexpr int32 kWindowWidth = 640;
    static constexpr int32 kWindowHeight = 400;

    // Sets the live product's fields and switches unless the start was blocked (among them the
    // command registration lock, the built-in key commands, the skin conditions and the channel
    // layouts).
    PMarrickLiveApplication();
    PMarrickLiveApplication(const PMarrickLiveApplication&) = delete;
    PMarrickLiveApplication& operator=(const PMarrickLiveApplication&) = delete;
    // Stops the port handler's listening, leaves the transport, releases the live objects and
    // takes the process-wide switches it set back.
    ~PMarrickLiveApplication() override;

    // The application object when it is the live one, else null.
    static PMarrickLiveApplication* instance();
    // The program entry's end of the run: the messages still posted to the application are
    // cancelled (each holds a reference), then the entry's reference is released, so the
    // application goes here and not at static destruction.
    static void releaseAfterRun(PMarrickLiveApplication* application);

    // The skin-condition query answers through isConditionMissing; everything else as the base.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // "marrickExpansionKit" is missing while the edition's "kAppFeatureDrums" is off; any other
    // name gets the family's answer.
    static constexpr const char8* kExpansionKitCondition = "marrickExpansionKit";
    bool isConditionMissing(const char8* name);

    // --- start-up ---

    // The product's edition table (`EditionStore::kProductTable`).
    void loadEditionTable() override;
    // Unless blocked: dialogs and the file selector show windows, the port handler joins the
    // auto-saved defaults, the base start-up runs, then the recent projects are restored, the
    // device's monitoring mode is set, the live mode of the project document is switched on and
    // the meter colours are installed. False when blocked or when the base start-up failed.
    bool startup() override;
    // The service category, the base post-start, then the record name handler, the MTC
    // controller, the transport's switches, the housekeeping timer, the record listener, the
    // mixer's switches, the stored global edit mode, the main window and last the channels' link
    // mode 2 (the selected channels), which the application's end takes back to 1.
    void postStartup() override;
    // The transport device's live switches (nothing without a device): timecode flags 0x1 and 0x4
    // set and 0x2 cleared, no timecode source ("TimecodeSource" "None"), and the MTC controller's
    // value interface among the device's value providers (taken off when the application goes).
    void applyTransportSwitches();
    // The mixer's live switches (nothing without a mixer): the meters hold their peaks with the
    // fast fall-back. Its state stays stored in the project (node flag 0x200 kept).
    static void applyMixerSwitches();
    // Makes the main controller (once) and its window from "RLMainWindow" through the window
    // seam: the window opens at the view's size and then takes the desktop's work area. Without a
    // view the fallback window opens instead. Either becomes the desktop's main window. The main
    // controller answers the mixer channels' property questions from then on. Answers the window
    // (no reference) or null.
    UWindow* createMainWindow();
    // The view of the main window made from the skin template with controller (one reference for
    // the caller), or null. The base asks the skin manager.
    virtual UView* createMainWindowView(RLMainController* controller);
    // The window of the start while there is no main window view: the product's name in a document
    // window. The window's close leaves the quit to the housekeeping timer.
    virtual UWindow* openFallbackWindow();

    // The three live colour breakpoints of the meter views; false when no meter view hooks are
    // installed (headless programs).
    bool setupMeterColours();

    // --- the live objects ---

    // The main window's controller with one reference for the caller, or null.
    RLMainController* getMainController() const;
    // Installs controller as the main controller (one reference taken; null removes it).
    void setMainController(RLMainController* controller);
    RLRecordNameHandler* getRecordNameHandler() const { return recordNameHandler; }
    RLMtcController* getMtcController() const { return mtcController; }
    Timer* getHousekeepingTimer() const { return housekeepingTimer; }
    TakeCount& getTakeCounter();
    IRecordListener* getRecordListener() { return &recordListener; }
    // The record listener's entries (any thread): the drop-in posts kDropInMessage and answers
    // true; the drop-out marks the pending save and advances the take count.
    bool onDropIn();
    bool onDropOut();
    bool isSaveAfterRecordingPending() const { return saveAfterRecording.load(std::memory_order_acquire); }
    void setSaveAfterRecording(bool on) { saveAfterRecording.store(on, std::memory_order_release); }
    // The work of a delivered "OnDropIn": the timecode alignment, then, unless the recorder is
    // already recording, every track record-enabled when none is.
    void handleDropIn();

    // --- housekeeping ---

    // One tick of the housekeeping timer (others are ignored): nothing while modal, quitting or
    // busy; the save after recording once the transport, the project manager and the recorder
    // are idle; the quit when no open window is left.
    void onTimer(Timer* timer);
    void housekeepingTick();
    // The pending save after recording at this tick: saves the active project when it has
    // changes and its root is ready, keeps waiting while something is busy, else drops it.
    // Answers true when it saved.
    bool saveAfterRecordingStep();
    // The prepared record files at this tick: when the take count moved since the last tick, and
    // no take runs or is ending, they are named anew, so that the next take's files carry the new
    // number also when a take ended before the count moved (a device lost mid-take ends the take
    // in the recorder, which prepares the next files at once). Answers true when it renewed them.
    bool renewRecordFilesAfterTake();

    // --- editing and timecode ---

    // The global edit group switch (the edit group made when missing) and the all-tracks range
    // selection; "Edit Groups Changed" goes to the main window when a project is open.
    void setGlobalEditMode(bool on);
    bool getGlobalEditMode() const;
    // Aligns the project start with the MTC reader's timecode (see RLMtcController): false
    // without an active project or a reader, or (unless force) while no timecode arrives; with
    // checkOnly only the test. A start differing by 0.2 s or more moves the project's start and
    // the transport's display offset.
    bool syncToTimecode(bool checkOnly, bool force);

    // --- documents ---

    // An ordinary quit (reason 0, as the UI controller asks) is refused while the audio device
    // records, and it first closes the open projects (closeOpenProjects: a changed one asks; a
    // cancel refuses the quit), so that the main window may close. Any other reason forces it.
    // Otherwise the base answer.
    bool canQuit(int32 reason) override;
    // The display went away: the running take ends as the user ends it (the record panel's
    // lock off, its Record off, the transport stopped), the recorder closes its files and the
    // save after recording runs once everything is idle (at most about 30 s of waiting). Then
    // the unsaved changes the Quit question would have asked about go into the backup copies
    // (keepUnsavedChangesInBackups). Asks nothing and shows nothing.
    void endSessionNow() override;
    // With nobody left to ask: every open project with changes (as the Quit question decides it)
    // is written into its backup copy through the auto-save's rotation, never into its project
    // file; opening the project later offers that newer backup. A line on stderr says where
    // the changes went, or that they were lost.
    void keepUnsavedChangesInBackups();
    // A new live project: while the project manager is not busy, the user chooses a folder (from
    // "Project Dir"), the project "<folder>/<folder>.rlpr" is made active with its default
    // tracks and saved at once, so it is on disk and in the recent list before its first take.
    // When the folder holds that project file already, the user is asked first
    // (confirmProjectReplacement). The project open before is closed once the folder is chosen
    // (closeOpenProjects). Null when cancelled, busy, when the file there is kept or when the
    // open project could not be closed.
    GDocument* newDocument(int32 mode = 0) override;
    using PSequencerApplication::openDocument;
    // Without a path the user chooses the file first (a cancelled choice keeps the current
    // project open). Then the main controller is asked to close the project (a changed one asks
    // whether to save it); the file is opened only when there is none or it closed. The
    // projects still listed are closed (closeOpenProjects) and the file is read. After an open
    // the interrupted takes of the project are put back and it is saved.
    GDocument* openDocument(const FNPath* path, bool reopen) override;
    // The default template, after the same closing steps.
    GDocument* openDefaultTemplate() override;
    // As the family saves a new version; the main window's title then names it.
    bool saveNewVersion(GDocument* document) override;
    // The closing steps before a project opens: false when a close was refused.
    bool closeForOpening();
    // Closes every listed document (a changed one asks Save / Don't Save / Cancel first), so
    // that one project at a time is open: its document leaves the list and its root the project
    // manager. False, with the rest kept, while a take runs or when a close was refused.
    bool closeOpenProjects();
    // The folder choice of newDocument (the folder selector); owned by the caller, null when
    // cancelled. start is the stored folder (may be null).
    virtual FNPath* selectNewProjectFolder(FNPath* start);
    // Whether newDocument may write its project file there: true when no file is there, else
    // the user's "Replace" to the question that names the file ("Cancel", the first button and
    // the default, or any other answer keeps the file).
    bool confirmProjectReplacement(const FNPath& file);
    // After a project was read from its file (by any route): the takes a crash cut are put back
    // into it (RLTakeRecovery), and when any came back the project is saved. Answers the events
    // made.
    int32 afterProjectRead(MRoot* root);
    // The recovery step of afterProjectRead: the events made.
    virtual int32 recoverInterruptedTakes(MRoot& root);
    // The saved project holds its takes: the take journal lets them go (RLTakeRecovery).
    void projectFileWritten(PArrangement* document) override;
    bool collectFileTypes(bool forOpening, CmContainer& list) const override;
    const FFileType& getDocumentFileType() const override;
    // "Marrick Live" named (case ignored) and an internal number at most the program's own.
    bool canReadVersion(const PAppVersion* version) const override;
    // The base test, or "Marrick" named with internal number 310.
    bool isCurrentVersion(const PAppVersion* version) const override;
    // The take counter as the root "TakeCount".
    bool writeExtraRoots(FXmlRootArchive& archive) override;
    bool readExtraRoots(FXmlRootArchive& archive) override;

    // --- splash and about box ---

    // The splash window (asSplash, once: nothing while one is shown), else the about box run
    // modally: the product picture with the version line and the status line ("Initializing
    // %s..." / "About %s") in standard font 2 at 12 points and palette colour 3.
    void showAbout(bool asSplash) override;
    // The start-up step's text in the splash window's status line.
    void setSplashText(const char16* text) override;
    // The bitmap resource kSplashPictureId (isSplash) or kAboutPictureId; one reference for the
    // caller.
    virtual UBitmap* createAboutPicture(bool isSplash);
    // The version line: version, " Build " + build when asked, " (64 bit)", " - Built on " +
    // date, and "  -  " + extra when extra is not empty.
    static String buildVersionLine(const String& version, const String& build, bool showBuild,
                                   const String& date, const String& extra);
    // The program's build date as "Aug 23 2018".
    static String getBuildDate();
    // Positions of the version and status lines: from the left edge and from the bottom.
    static constexpr int32 kVersionLineX = 8;
    static constexpr int32 kVersionLineFromBottom = 40;
    static constexpr int32 kStatusLineX = 8;
    static constexpr int32 kStatusLineFromBottom = 22;
    static constexpr int32 kSplashFontIndex = 2;
    static constexpr int32 kSplashFontSize = 12;
    static constexpr int32 kSplashTextColour = 3;

    // ------------------------------------------------------------------------------------------
    // Commands and menus
    // ------------------------------------------------------------------------------------------

    // The live command table (PLiveCommandTable) registered with the command manager while its
    // registration lock is lifted; the one-time procedure "PMarrickLiveApplication" calls it.
    static void registerCommandTable();

    // Menu tags of the Language submenu (tag - kLanguageFirstTag is the language's index) and of
    // the Help menu's about item.
    static constexpr int32 kLanguageFirstTag = 2468;
    static constexpr int32 kLanguageLastTag = 2568;
    static constexpr int32 kMaxLanguageItems = 100;
    static constexpr int32 kAboutTag = 2600;
    // How long the commands' notifications stay.
    static constexpr int32 kNotificationMs = 1400;
    // The number dialog of "Add Audio Tracks".
    static constexpr int32 kMaxAddedTracks = 500;

    // The File, Edit and Project menus and the Help menu (createHelpMenu), built with the
    // registration lock lifted; the lock's state is restored.
    UMenuBar* createMenuBar() override;
    UMenu* createFileMenu();
    UMenu* createEditMenu();
    UMenu* createProjectMenu();
    // The Help menu: the links of "help" / "urls.xml" in the program folder (the help link
    // menu's), the online help's "Documentation" menu when it has entries, then "About %s" with
    // the product's name (tag kAboutTag).
    virtual UMenu* createHelpMenu();

    // "Interpret" / "CanInterpret" of the live table's commands, the Language items, the about
    // item and "OnDropIn" (handleDropIn); everything else goes to the base. Results: 1 handled or
    // available, 0 not handled here, -1 known but not available now.
    int32 handleMessage(FMessage* message) override;
    // The answer to one command of the live table (execute carries it out); 0 for a command
    // the table does not handle here. message is the "Interpret" / "CanInterpret" that carries
    // the action.
    int32 interpretLiveCommand(GAction& action, FMessage& message, bool execute);

    // The actions behind the commands (they do not test availability again).
    // "Add Audio Tracks": asks for the number, adds that many tracks in one undo step; the
    // number added.
    int32 addAudioTracksToProject();
    // "Delete Unused Audio Files": the media no event plays leave the pool; only files inside
    // the project folder go to the trash. "%d files trashed" counts the files moved; files that
    // could not be moved are named in a warning (reportUntrashedFiles) and their media stay in
    // the pool. The number of files trashed.
    int32 deleteUnusedAudioFiles();
    // The warning that names the files a trash run could not move (at most ten of them).
    void reportUntrashedFiles(const std::vector<String>& names);
    // "Show Marker Track": shows the project's marker track or hides it (one undo step). True
    // when a command was performed.
    bool toggleMarkerTrack();
    static bool isMarkerTrackShown(MRoot* root);
    // "Locate End": the transport to the end of the last event on the audio tracks.
    bool locateToEnd();
    // "Global Editing": toggles the global edit mode, stores it and tells the user.
    void toggleGlobalEditing();
    // "Edit" / "Record Enable All Tracks": all audio channels record-enabled unless all are,
    // then all disabled.
    void toggleAllRecordEnable();
    // "Project" / "Settings": the message to the main window's views, depth first, until one
    // answers 1. True when one did.
    bool sendToMainWindowViews(FMessage& message);
    // The window of the main controller, or null.
    UWindow* findMainWindow() const;

protected:
    // Seams of the commands' windows (tests answer them): the notification, the number dialog
    // (0 when cancelled), the mixdown export, the key command list window and the about box.
    virtual void showCommandNotification(const String& text, int32 durationMs);
    virtual int32 askAudioTrackCount();
    virtual void runMixdownExport();
    // The frame's key command editor opens over the main window.
    UWindow* keyCommandEditorOwner() const override { return findMainWindow(); }
    virtual void openAboutBox();

public:
    // ------------------------------------------------------------------------------------------
    // End of commands and menus
    // ------------------------------------------------------------------------------------------

protected:
    // Seams of the housekeeping tick's state (tests answer them): the transport device runs, the
    // recorder is busy, recording or has work pending.
    virtual bool isTransportRunning() const;
    virtual bool isRecorderBusy() const;
    // The wait between two timecode reads.
    virtual void waitMilliseconds(int32 milliseconds);
    // Every audio channel names its prepared record file anew (the audio device's renewal).
    virtual void renewPreparedRecordFiles();

private:
    class TimerCallback : public ITimerCallback {
    public:
        explicit TimerCallback(PMarrickLiveApplication& owner) : owner(owner) {}
        void onTimer(Timer* timer) override { owner.onTimer(timer); }

    private:
        PMarrickLiveApplication& owner;
    };

    class RecordListener : public IRecordListener {
    public:
        explicit RecordListener(PMarrickLiveApplication& owner) : owner(owner) {}
        void recordStarted(double) override { owner.onDropIn(); }
        void recordStopped(double) override { owner.onDropOut(); }

    private:
        PMarrickLiveApplication& owner;
    };

    // Hears of the projects read, for the recovery of interrupted takes.
    class ProjectReadWatcher : public IProjectListener, public IProjectLoadListener {
    public:
        explicit ProjectReadWatcher(PMarrickLiveApplication& owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override;
        uint32 addRef() override { return owner.addRef(); }
        uint32 release() override { return owner.release(); }
        void projectLoaded(IRoot* root, int32 flags) override;

    private:
        PMarrickLiveApplication& owner;
    };

    // The mixer channels' property provider: the main controller's answers while there is one.
    class ChannelProperties : public IMixerChannelPropertyProvider {
    public:
        explicit ChannelProperties(PMarrickLiveApplication& owner) : owner(owner) {}
        FUnknown* getChannelObject(const char8* name, FUnknown* requester) override;
        UValue* getChannelValue(const char8* name) override;
        bool hasChannelCondition(const char8* name) override;

    private:
        PMarrickLiveApplication& owner;
    };

    class LiveConditionQuery : public ISkinConditionQuery {
    public:
        explicit LiveConditionQuery(PMarrickLiveApplication& owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner.queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner.addRef(); }
        uint32 release() override { return owner.release(); }
        bool isConditionMissing(const char8* name) override { return owner.isConditionMissing(name); }

    private:
        PMarrickLiveApplication& owner;
    };

    void applyLiveSwitches();

    TimerCallback timerCallback{*this};
    RecordListener recordListener{*this};
    ProjectReadWatcher projectReadWatcher{*this};
    LiveConditionQuery conditionQuery{*this};
    ChannelProperties channelProperties{*this};
    MProject* watchedManager = nullptr;
    int32 splashPictureId = kSplashPictureId;
    int32 aboutPictureId = kAboutPictureId;
    String splashText;
    RLRecordNameHandler* recordNameHandler = nullptr;
    RLMtcController* mtcController = nullptr;
    Timer* housekeepingTimer = nullptr;
    std::atomic<bool> saveAfterRecording{false};
    RLTakeCountHolder* takeCounter = nullptr;
    RLMainController* mainController = nullptr;
    // The splash window while it is shown (no reference of its own: the application's splash
    // window holds it).
    UAboutDialog* splashDialog = nullptr;
    TGTransport* listenedTransport = nullptr;
    // The global edit mode (off in a new application object; the stored mode is read after the
    // start). There is no edit group object yet to carry it.
    bool globalEditMode = false;
    // The process-wide switches this object set, taken back when it goes.
    bool switchesApplied = false;
    // The post-start set the process-wide link mode of the mixer channels.
    bool postStartSwitchesApplied = false;
    // The take count the prepared record files were last named with (-1 before the first tick).
    int64 namedTakeCount = -1;
    bool dialogWindowsShown = false;
};
