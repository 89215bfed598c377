// `PSequencerApplication`: the application object of the sequencer family, the part of the
// product's application object that every product of the family shares. It carries the version
// identity written into every project and tested when one is read, the auto-save and start-up
// settings, the application's document operations for project documents, its application-level
// messages and two small secondary interfaces (the skin-condition query and the host-context
// lookup of main view ids).
//
// The program makes exactly one application object (the product's subclass); the constructor
// makes the process-wide singletons (studio, transport, project manager, worker thread, project
// filter registry) unless the start was blocked, and the destructor takes them down in order,
// each step guarded against a missing object so that a partly built application shuts down
// cleanly. Windows and dialogs of the start-up (open options, template panel) are reached through
// virtual seams that the product's windows fill; headless code and tests answer them directly.
// Everything here runs on the main thread.
//
// The saving notification lasts exactly as long as the save: `showProjectNotification` before the
// project is written, `endProjectNotification` (over `UPopupWindow::closeNotification`) once the
// file is closed.
#pragma once

#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/ulinkcollection.h"

#include <vector>

class CmLinkedList;
class FAttributes;
class FMessage;
class FNPath;
class FRootArchive;
class FWorkerThread;
class GAction;
class FXmlRootArchive;
class GCommandManager;
class GDocument;
class GPreferenceManager;
class LinkCollectionMenuController;
class MProject;
class MRoot;
class MTrackEvent;
class PAppVersion;
class PArrangement;
class ProjectFilterRegistry;
class PStudio;
class UProgressNotifier;
class TGTransport;
class UFileFilter;
class UKeyCode;
class UMenu;

// Asked by the help-document loader whether a skin condition is undefined.
class ISkinConditionQuery : public FUnknown {
public:
    // {6C0E5A21-4B7D-4F0E-9A55-3D1C2E8B7F40}
    static constexpr TUID iid = makeTUID(0x6C0E5A21, 0x4B7D4F0E, 0x9A553D1C, 0x2E8B7F40);
    // True when the skin loader has no define of that name.
    virtual bool isConditionMissing(const char8* name) = 0;

protected:
    ~ISkinConditionQuery() = default;
};

// The main view ids the host context of plug-in modules asks for by name.
class IHostContextLookup : public FUnknown {
public:
    // {A3F1D6B2-08C4-4E7A-B1D9-5E2F7C6A0B13}
    static constexpr TUID iid = makeTUID(0xA3F1D6B2, 0x08C44E7A, 0xB1D95E2F, 0x7C6A0B13);
    // "project" 603, "mixer" 650 (exact comparison), any other name -1.
    virtual int32 getMainViewId(const char8* name) = 0;

protected:
    ~IHostContextLookup() = default;
};

class PSequencerApplication : public GApplication {
public:
    FOBJECT_TYPE(PSequencerApplication, GApplication)

    // Version identity written into every project's version record.
    static constexpr const char16* kVersionText = u"Version 2.0.0";
    static constexpr int32 kBuildNumber = 140;
    static constexpr int32 kInternalVersion = 400;
    // getVersionLevel: 2 for this family (the frame answers 1).
    static constexpr int32 kVersionLevel = 2;

    // Main view ids answered by the host-context lookup.
    static constexpr int32 kProjectViewId = 603;
    static constexpr int32 kMixerViewId = 650;

    // First command ids of the Help menu's link collections.
    static constexpr int32 kHelpLinkFirstCommand = 1003;
    static constexpr int32 kHelpUrlFirstCommand = 2027;

    // Start-up actions ("Startup Action"); any other value acts as kShowOpenOptions.
    enum StartupAction : int32 {
        kDoNothing = 0,
        kOpenLastProject = 1,
        kOpenDefaultTemplate = 2,
        kShowOpenDialog = 3,
        kShowTemplateDialog = 4,
        kShowOpenOptions = 5
    };

    // Initial values of the settings fields.
    static constexpr bool kDefaultAutoSaveEnabled = true;
    static constexpr int32 kDefaultAutoSaveInterval = 900000; // 15 minutes
    static constexpr int32 kDefaultAutoSaveMaxFiles = 10;
    static constexpr int32 kDefaultStartupAction = kShowOpenOptions;

    // name: the product's name (the frame's default when null). Unless the start is blocked the
    // constructor switches load-message collection on, sets the version identity and makes the
    // singletons.
    explicit PSequencerApplication(const char16* name = nullptr);
    ~PSequencerApplication() override;

    // The application object when it is a `PSequencerApplication`, else null.
    static PSequencerApplication* instance();

    // The two secondary interfaces by their ids, else the base answer.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return GApplication::addRef(); }
    uint32 release() override { return GApplication::release(); }

    // "Idle" runs the auto-save check (or leaves the idle listeners when auto-save is off), a
    // posted "OpenFile" opens its "Path" with its "ProjectDir", "StartupAction" with "Type" 0
    // makes a new project and with 1 opens its "Path" (the file selector without one);
    // "Interpret" and "CanInterpret" with an "Action" go through the family's command table
    // (interpretCommand); everything else, and a command the table leaves, goes to the frame (0
    // when the frame does not handle it).
    int32 handleMessage(FMessage* message) override;
    // The plug-ins take the new knob mode: the edit controllers made from now on, and those of
    // the plug-ins loaded in the mixer's insert slots at once.
    void knobModeChanged(int32 mode) override;

    // --- identity and edition ---

    // The product name followed by " 2", kept in one process-wide string.
    const String& getProductTitle() const;
    virtual int32 getVersionLevel() const { return kVersionLevel; }
    // The internal version number the frame keeps (its application value).
    int32 getInternalVersion() const { return getAppValue(); }
    void setInternalVersion(int32 number) { setAppValue(number); }

    // Hands the product's edition table to setFeatureValues; the product supplies it.
    virtual void loadEditionTable() = 0;
    using UApplication::loadEditionTable;
    // Puts a table of edition values in force (a name already present keeps its first value).
    void setFeatureValues(const EditionRow* table, int32 count);
    // The named edition value as a limit: 0 for a missing name (and a NaN), 2147483647
    // (unlimited) for a negative value and for one too large for an int32, else the value
    // truncated to an integer.
    static int32 getEditionLimit(const char8* name);

    // True when the start was handed over to a running instance or the GUI resources could not
    // be loaded; then no singletons are made and the shut-down writes no settings.
    bool isStartBlocked() const { return startBlocked; }
    void setStartBlocked(bool blocked) { startBlocked = blocked; }

    // --- start-up ---

    // The settings folder's name: "Marrick Live 2" (the folder itself gets "_64" appended).
    // Called by the program entry before it makes the application object.
    static void setSettingsName();
    static String getSettingsName();

    // Switches the command manager's macros off (nothing switches them on again in this
    // product), loads the edition table, then, unless blocked: the help map, settings of an
    // earlier version on a first start, the defaults file, the frame's level-0 procedures, the
    // skin conditions and the GUI resources. False when blocked or when a step failed; a failed
    // GUI load shows "Could not load GUI Resources!" and blocks the start.
    bool startup() override;
    // The frame's schemes, then the default scheme (the look of every view without a scheme of
    // its own) installed as the application's main scheme: the look of the tool palettes and the
    // one the editors build their windows in.
    bool createSchemes() override;
    // The commands the sequencer's start-up procedure (kCommandsProcedureName, level 50)
    // registers with the manager before any table of its own: the frame's standard table. All
    // of it is refused while the manager is locked, as the live application keeps it then.
    static void registerStartupCommands(GCommandManager* manager);
    static constexpr const char8* kCommandsProcedureName = "PSequencerApplication";
    static constexpr int32 kCommandsProcedureLevel = 50;
    // The tool registrations of the start-up: the edit-modifier page's registration switched on,
    // the groups "Drag & Drop" (Alt copies, Shift+Alt copies shared, Ctrl keeps the direction),
    // "Select Tool", "Range Tool" and "Size Objects" (Ctrl switches snapping off, Alt repeats),
    // the "Popup Toolbox" preference, and the key commands of the category "Tool" (the editors'
    // tool switches and the tools' own) with the manager, which refuses them while it is locked.
    static void registerToolSettings(GCommandManager* manager);
    // The select tool's edit functions the application binds, and the range tool's command.
    static constexpr const char8* kSplitEventFunction = "Split Event";
    static constexpr const char8* kSlipEventFunction = "Slip Event";
    static constexpr const char8* kEditVelocityFunction = "Edit Velocity";
    // The range tool's edit-modifier group and its functions.
    static constexpr const char8* kRangeToolGroup = "Range Tool";
    static constexpr const char8* kExcludeRowFunction = "Exclude Row";
    static constexpr const char8* kSelectFullVerticalFunction = "Select Full Vertical";
    // The functions of the size tool's group the size manipulator does not read itself.
    static constexpr const char8* kRepeatEventFunction = "Repeat Event";
    static constexpr const char8* kTimeStretchFunction = "Time Stretch";
    static constexpr const char8* kRangeToolCommand = "Range Tool";
    // The run loop's finish of the start-up: postStartup; then, unless the start-up ended in a
    // quit, the UI's animations are switched on (views opened during the start-up appear in
    // their end state at once).
    void finishStartup() override;
    // Applies the defaults, reads the user's key commands while their file is switched on,
    // activates the studio's devices, starts the transport's clock (its
    // device has read its settings by then), delivers posted messages, runs the frame's finish
    // (level-100 procedures, splash closed) and starts auto-save.
    virtual void postStartup();
    // The 10 ms clock of the transport this application made, once: without it the transport
    // never moves, so no take ever runs. The release of the singletons stops it. False without a
    // transport of its own.
    bool startTransportClock();
    bool isTransportClockStarted() const { return transportClockStarted; }
    // The user's start-up action; kept, but not called (the start-up view is the product's
    // start).
    virtual void runStartupAction();
    // "Initializing: " + text when the splash shows a progress prefix, else the text.
    void setSplashText(const char16* text) override;

    // The folder of an earlier version's settings beside the user settings folder: among the
    // siblings named "Marrick Live <version>_64" the highest version not above this one. False
    // when there is none.
    bool locatePreviousSettingsFolder(FNPath& result) const;
    // The same choice over folder names (the name of this version's folder and its siblings);
    // the index of the chosen name, or -1.
    static int32 choosePreviousSettingsFolder(const String& currentName, const std::vector<String>& siblings);

    // Defines the skin conditions: "notepad", "keyEditInspector", "virtualKeyboard" and
    // "pageview" by their edition switches, the font conditions by the "LEGACY_FONTS" marker and
    // the UI language.
    void defineSkinConditions();
    // Whether "LEGACY_FONTS" is defined: the marker file inverts the default, which holds only
    // for the system name "Windows XP".
    static bool wantsLegacyFonts(bool markerExists, const String& systemName);
    // The language's own font condition for the East Asian UI languages (their rows in the
    // language table), else null; with one, "ASIAN_FONTS" is defined too.
    static constexpr int32 kJapaneseLanguage = 3;
    static constexpr int32 kChineseLanguage = 9;
    static constexpr int32 kKoreanLanguage = 17;
    static const char8* asianFontCondition(int32 languageIndex);
    // The start-up action run: kShowOpenOptions while Control is held or for a value out of
    // range, else the configured one.
    static int32 chooseStartupAction(int32 configured, bool controlHeld);
    // The splash line: "Initializing: " + text with the progress prefix, else the text.
    static String composeSplashText(const char16* text, bool withPrefix);

    // Runs the open-options dialog once (re-entry does nothing) and acts on its result: a
    // message goes to handleMessage; none quits when the application kind is 1.
    void showOpenOptions();
    // On a first start (empty user settings folder): copies the earlier version's settings and
    // the program's "Presets" into it, then removes its empty subfolders.
    void copyEarlierSettings();
    // The skin conditions and the GUI resources; a failed load shows "Could not load GUI
    // Resources!" and blocks the start (false).
    bool startGuiResources();
    // Loads the skin (the last one, else the default, else the first of the packs the start-up
    // scanned). False when none loaded.
    virtual bool loadGuiResources();
    // Whether the splash window shows a progress prefix; none does yet.
    virtual bool splashShowsProgressPrefix() const { return false; }

    // The template seam of the New Project operation: false when the panel was cancelled;
    // otherwise chosen receives the chosen template (owned by the caller), or null for "Empty".
    // The base shows `POpenTemplatePanel` modally.
    virtual bool runTemplatePanel(FNPath*& chosen);

    // The dialog seam: runs the open-options choice and answers the message it made (owned by
    // the caller) or null. The base shows `POpenDocumentOptions` modally.
    virtual FMessage* runOpenOptionsDialog();

    // --- secondary interfaces and keys ---

    ISkinConditionQuery* getSkinConditionQuery() { return &skinConditionQuery; }
    IHostContextLookup* getHostContextLookup() { return &hostContextLookup; }

    // Plain F1 goes to the help links read from "help-urls.xml" and is consumed; other keys go
    // to the frame.
    bool handleKey(const UKeyCode& key) override;
    // True; the audio device setup has no activation hook to tell yet.
    bool onActivate(bool active) override;
    // Sends "Quitting" to the studio when there is one; true whatever the reason.
    bool canQuit(int32 reason) override;
    // The help entries read from "help" / "help-urls.xml" in the program folder (a missing file
    // leaves the collection empty); the menu is made on the first call.
    void loadHelpMap();
    // The Help menu's link collections: the entries from the constructor on, the help links
    // once loadHelpMap ran (null before).
    LinkCollectionMenuController* getHelpLinkMenu() const { return helpLinkMenu; }
    LinkCollectionMenuController* getHelpUrlMenu() const { return helpUrlMenu; }

    // The worker thread ("Worker Thread"); null while blocked.
    FWorkerThread* getWorkerThread() const { return workerThread; }
    // The program's project import and export filters; null while blocked.
    ProjectFilterRegistry* getProjectFilterRegistry() const { return projectFilters; }

    // ------------------------------------------------------------------------------------------
    // Project file
    // ------------------------------------------------------------------------------------------

    // The project writer's process-wide flag word: auto-save sets kAutoSaveInProgress around
    // its save call, "Save as Template" kTemplateSaveInProgress; the other bits belong to the
    // track copy code.
    enum ProjectWriteFlags : uint32 { kTemplateSaveInProgress = 0x10, kAutoSaveInProgress = 0x20 };
    static uint32 getProjectWriteFlags();
    static void setProjectWriteFlag(uint32 bit, bool on);
    // The unstable state after a crash: the crash handler has handled a fault, or the state was
    // set here. Saves of existing files then go to new names, and auto-save does nothing.
    static bool isUnstableAfterCrash();
    static void setUnstableAfterCrash(bool unstable);

    // Reads a project: path null with flag 1 opens the default template, null otherwise shows
    // the file selector; newProjectFolder (a template read into a new project) makes the
    // document an "Untitled" one of that folder. Answers the document read (listed in the
    // document list, with one more reference for the caller), the open document of that path
    // (also with one more reference for the caller), or null after telling the user why.
    PArrangement* openProject(FNPath* path, int32 flag, FNPath* newProjectFolder);
    // openProject for the document operations (flag as there): the document list holds the
    // document, the caller gets no reference; pool files and re-entry are refused.
    GDocument* openProjectDocument(const FNPath* path, int32 flag);
    // Writes the project to path: a new file beside it first, then renamed over the old one, so
    // that a failure or a kill leaves the previous version whole. An existing file keeps its
    // form, a new one takes the XML form when its type is of that form. A project save makes
    // path the document's file; a backup copy ("bak") or a template never does. True when it was
    // stored; a failed save leaves the document's changes counted.
    bool writeProject(PArrangement* document, const FNPath& path);
    // A project save (no backup copy, no template) wrote document's project file; here nothing.
    virtual void projectFileWritten(PArrangement* document) { (void)document; }
    // Reads only the version record and answers canReadVersion on it; false for a file that
    // cannot be opened, is no project file or holds no record.
    virtual bool canLoadProjectFile(const FNPath& path);
    // Default: true without a record, else its internal number is at most getInternalVersion.
    virtual bool canReadVersion(const PAppVersion* version) const;
    // Default: the record's internal number is at least getInternalVersion.
    virtual bool isCurrentVersion(const PAppVersion* version) const;
    // Further roots of the XML form; here nothing, true. A read hands them over only once its
    // document is complete, so that a refused file leaves the program's state as it was.
    virtual bool readExtraRoots(FXmlRootArchive& archive);
    virtual bool writeExtraRoots(FXmlRootArchive& archive);
    // The live product's tests, for its overrides of canReadVersion and isCurrentVersion: a
    // record is read when its application name contains "Marrick Live" (case ignored) and its
    // internal number is not above the program's own (a newer file would be read by code that
    // does not know its data); none without a record. A record is current when its number is at
    // least the program's own, or when it names "Marrick" (case ignored) with number 310.
    static bool acceptsLiveVersion(const PAppVersion* version, int32 ownInternalVersion);
    static bool isCurrentLiveVersion(const PAppVersion* version, int32 ownInternalVersion);
    // Why the last writeProject failed, as the user is told (empty after a success). Auto-save
    // is told nothing by the writer: it shows this text itself.
    const String& getProjectWriteFailure() const { return projectWriteFailure; }

    // Seams of the windows the reader and the writer show; the product's windows fill them.
    // A question or a message (kind as `UAlertController`): the chosen button (1 = button1,
    // 0 = closed). The base asks the alert controller.
    virtual int32 askProjectQuestion(const ConstString& text, int32 kind, const char16* button1,
                                     const char16* button2 = nullptr, const char16* button3 = nullptr);
    // The "Open Project" file selector; the chosen file (owned by the caller) or null. The base
    // runs the file system's selector over the project types, starting at the "Project" folder.
    virtual FNPath* selectProjectFile();
    // The folder a pack is unpacked into ("Select extraction target folder"); owned by the
    // caller, null when cancelled. The base runs the project folder selector, which refuses a
    // folder the program cannot write to (offering to lift its write protection).
    virtual FNPath* selectPackTarget(const FNPath& pack);
    // The progress window of a long read or an unpacking ("Reading Project File...", "Unpack
    // Project"), or null for none. The base shows a progress dialog with Cancel when there is a
    // desktop and this is the UI thread. The caller ends it with endProjectProgress.
    virtual UProgressNotifier* beginProjectProgress(const ConstString& title, const ConstString& text,
                                                    int32 range);
    virtual void endProjectProgress(UProgressNotifier* progress);
    // The "Saving Project..." popup of a save while getShowSavingNotification is on. The base shows
    // it through the desktop's notification popup and refreshes the windows once; nothing without
    // a desktop.
    virtual void showProjectNotification(const ConstString& text, int32 durationMs);
    // The save the notification was shown for has ended (written or not): the base closes the
    // desktop's notification (UPopupWindow::closeNotification); nothing without a desktop.
    virtual void endProjectNotification();
    // The conversions of older projects a completed read runs on the document: the legacy mixer
    // conversion for a record below 200, else the removal of unconnected automation tracks. The
    // base runs the document's own.
    virtual void convertLegacyMixer(PArrangement* document);
    virtual void removeUnconnectedTracks(PArrangement* document);
    // Stores the document's roots on file in the form asked for; the writer then flushes, checks
    // and closes the file. True when every root was stored.
    virtual bool storeProjectContent(FStream& file, PArrangement* document, bool xml, bool templateSave,
                                     bool autoSave);

    // The one message a read collects from its problem listener, shown once the document is
    // complete; cleared before each read.
    void setProjectReadMessage(const ConstString& text) { projectReadMessage = text; }
    const String& getProjectReadMessage() const { return projectReadMessage; }

    // Files above this size are read with a progress window.
    static constexpr int64 kProgressFileSize = 409600;
    // The buffer of the project file streams.
    static constexpr uint32 kProjectStreamBuffer = 65536;

    bool getShowSavingNotification() const { return showSavingNotification; }
    void setShowSavingNotification(bool on) { showSavingNotification = on; }
    bool getUsePoolCacheFile() const { return usePoolCacheFile; }
    void setUsePoolCacheFile(bool on) { usePoolCacheFile = on; }

protected:
    // The family's command table, for "Interpret" (execute) or "CanInterpret" of action: 1
    // handled (available), -1 known but not available now, 0 not handled here (the frame is
    // asked). Categories are compared first, names second, both exactly. "PerformanceValidation":
    // "TriggerExport" starts the process-wide performance measurement (1, or -1 while one runs),
    // "ExportSettings" runs its settings dialog (1 when confirmed, else -1), any other name -1;
    // "CanInterpret" answers 1 for each.
    int32 interpretCommand(GAction& action, bool execute);

protected:
    String projectReadMessage;
    String projectWriteFailure;

public:
    // ------------------------------------------------------------------------------------------
    // Document operations
    // ------------------------------------------------------------------------------------------

    // The project file: the root element of its XML form and the roots it stores (the version,
    // the project, the studio's devices, the window and project layouts and the metadata), and
    // the console device told to recall its state after a load.
    static constexpr const char8* kProjectXmlRootElement = "TolvaneProject";
    static constexpr const char8* kVersionRoot = "Version";
    static constexpr const char8* kChunkProjectRoot = "Arrangement1";
    static constexpr const char8* kDevicesRoot = "Devices";
    static constexpr const char8* kWindowLayoutsRoot = "WindowLayouts";
    static constexpr const char8* kProjectLayoutsRoot = "ProjectLayouts";
    static constexpr const char8* kMetadataRoot = "Metadata";
    static constexpr const char8* kConsoleWardenName = "Oskaru Console Warden";
    static constexpr const char8* kRecallMessage = "Recall";

    // The defaults group of the document, auto-save and start-up settings, and its keys.
    static constexpr const char8* kSettingsGroup = "GApplication";
    static constexpr const char8* kDefaultProjectFolderNameKey = "Default Project Folder Name";
    static constexpr const char8* kDefaultProjectLocationKey = "Default Project Location";
    // The default-path key of the last chosen project folder.
    static constexpr const char8* kProjectDirKey = "Project Dir";
    // The folder below the documents folder where new projects go by default.
    static constexpr const char16* kProjectsFolderName = u"Marrick Live Projects";
    static constexpr const char16* kUntitledFolderName = u"Untitled";
    static constexpr const char16* kTrackLimitText =
        u"Track %s exceeds the number of tracks supported by the application. The track is kept, but "
        u"cannot be modified.";
    static constexpr const char16* kInvalidPartsText =
        u"Parts of the project file are invalid. The file could not be loaded completely!";
    static constexpr const char16* kWarpPresetText =
        u"The warp algorithm preset of one or several audio clip(s) is not supported by this program "
        u"version. Preset(s) will be set to default.";

    // Opens a file (false for null): another program's project through the import filter of its
    // type, a project file as a project. While the project manager is busy the request is posted
    // as "OpenFile" (with "Path" and "ProjectDir") and the call returns true without opening
    // anything, so the request runs once, when the posted copy is delivered.
    bool openFile(const FNPath* path, const FNPath* projectFolder) override;
    bool canOpenFile(const FNPath& path) override;
    // A project document (a `PArrangement`), or null: pool files and re-entry are refused; a
    // null path shows the file selector. A project open from the file answers (reopen is not
    // needed: the live product closes its project before it opens one). The document list holds
    // the document (also when it was open already); the caller gets no reference of its own.
    GDocument* openDocument(const FNPath* path, bool reopen) override;
    // The default template opened as a new project, as openDocument answers.
    virtual GDocument* openDefaultTemplate();
    // A project is saved to a new path (Save As, Save New Version) as writeProject does: it moves
    // there only when the file was written, and the recent list names it. Other documents save
    // as the frame does.
    bool saveUnderNewPath(GDocument* document, FNPath* path) override;
    // As the frame does; a project's name then follows the new file's.
    bool saveNewVersion(GDocument* document) override;
    using GApplication::openDocument;
    // Saves a project document to path, or to its own path when path is null; false for
    // anything that is not a project document and without any path.
    bool saveDocument(GDocument* document, const FNPath* path, int32 flags = 0) override;
    // Closes a document as the base does; a project document whose model has changes since its
    // last save (`PArrangement::hasChanges`: a renamed track, a take) asks "Save" / "Don't Save"
    // / "Cancel" first just as one with its own modified flag, so no edit goes unasked.
    bool closeDocument(GDocument* document) override;
    // The project of the front-most time editor, else the active project's document, or null.
    GDocument* getActiveDocument() override;
    // The project root a time editor's window controller works on, or null; the editors
    // install it. Without one the window walk of getActiveDocument finds nothing.
    using EditorProjectHook = MRoot* (*)(FUnknown* controller);
    static void setEditorProjectHook(EditorProjectHook hook);
    // The open project document of root, or null.
    PArrangement* findDocumentOfRoot(const MRoot* root) const;
    // The open project documents, taken before a walk that may change the document list (a
    // save that reports through a window); check each with hasDocument before use.
    std::vector<PArrangement*> openProjectDocuments() const;
    // Builds a project from a file that a project-creating file filter reads. No such filter
    // exists yet: false without a filter, and while the project manager is busy.
    bool createProjectFromFile(const FNPath& path, UFileFilter* filter, bool keepFrameType);
    // The project manager is switching or removing a project: document routes wait.
    static bool isProjectManagerBusy();

    String getDefaultProjectFolderName();
    // An empty name stores "Untitled".
    void setDefaultProjectFolderName(const char16* name);
    // The stored location, else the documents folder + kProjectsFolderName (the user settings
    // folder when no documents folder is known), which is then stored. Owned by the caller;
    // never null.
    FNPath* getDefaultProjectLocation();
    void setDefaultProjectLocation(const FNPath& folder);
    // Location + folder name as a folder, made unique; owned by the caller.
    FNPath* getDefaultProjectPath();

    // Locks every track over its kind's limit (asked of the track-limit checker the project
    // window's hooks make; none, no limits) with a load message each.
    void checkTrackLimits(PArrangement* document);
    // Drops the obsolete track attributes "TLID", "FixH" and "TBan" of every track, then clears
    // flag 0x200 of folders and sets their "TLID" to 1. Other tracks stay unchanged: the event
    // attribute list is keyed by four-character ids, so it cannot hold the "playorder" and
    // "transpose" entries that would mark them too.
    void upgradeTrackAttributes(PArrangement* document);
    // The project reader's problem listener: the load messages of invalid parts and of data of
    // unsupported kinds.
    void onProjectReadProblem(int32 code, const char8* className);

    // ------------------------------------------------------------------------------------------
    // Auto-save
    // ------------------------------------------------------------------------------------------

    // The auto-save and start-up keys of kSettingsGroup.
    static constexpr const char8* kAutoSaveStateKey = "Auto Save State";
    static constexpr const char8* kAutoSaveIntervalKey = "Auto Save Interval";
    static constexpr const char8* kAutoSaveFilesKey = "Auto Save Files";
    static constexpr const char8* kStartupActionKey = "Startup Action";
    // A document without changes is looked at again this long after its check (its last save
    // time is set to the check's time less the interval plus this delay).
    static constexpr int32 kUnchangedRecheckDelay = 10000;
    // Follows the writer's account of a failed automatic save, which is shown once per document
    // (until a save succeeds again); the save is tried again at the next interval.
    static constexpr const char16* kAutoSaveRetryText = u"\nThe next automatic save will try again.";
    // The account when the writer gave none.
    static constexpr const char16* kAutoSaveFailedText = u"The project could not be saved automatically.";

    // Reads the keys from the defaults pool (a missing key leaves its field; there is no
    // preference manager to wait for) and starts idle listening when auto-save is on.
    void loadAutoSaveSettings();
    // Writes the four keys into the defaults pool; runs before the defaults file is written.
    void storeAutoSaveSettings();
    // The idle-time check at the system tick count.
    void autoSaveCheck();
    // The check at the tick count now: saves every changed project whose interval has passed
    // into its backup copy, rotating the older copies. A failed save is reported once (until a
    // save succeeds again) and tried again at the next interval.
    void autoSaveCheckAt(uint32 now);
    // Whether the check may run now: no crash before, the UI not busy or modal, the transport
    // stopped and the project manager not busy.
    bool canAutoSaveNow() const;
    // The backup path of a document: its file path with the backup type (null when the file is
    // itself a backup); without a path, or with mode 1, the project folder + the document name
    // with the backup type (null without a name). Owned by the caller.
    FNPath* getBackupPath(PArrangement* document, int32 mode);
    // Writes document into the backup copy base (a getBackupPath answer) as an automatic save
    // does: the older copies move up one number first, and the oldest beyond the auto-save's
    // number of files goes. The project file is never written. True when the copy was written;
    // a failure leaves its account in getProjectWriteFailure, unshown.
    bool writeBackupCopy(PArrangement* document, const FNPath& base);
    // Fills list (made owning) with the existing copies of basePath, the highest number first
    // and the plain name last; nextFree (when given) receives the first free numbered path,
    // owned by the caller. True when at least one copy exists.
    bool collectBackups(const FNPath& basePath, CmLinkedList& list, FNPath** nextFree);
    // The copy numbered n of basePath: the plain name for 1, else name + "-%02d" of n.
    static FNPath* makeBackupCopyPath(const FNPath& basePath, int32 n);
    // Deletes the backup copies written later than the document's project file (all of them
    // when it has none).
    void cleanUpBackups(GDocument* document) override;
    // After a first save to a new file: moves the copies named after the document's title in
    // its project folder to the new file's name. formerFolder is the folder the project worked in
    // before the save gave it a file elsewhere (the copies were written there); null: the
    // document's working directory.
    void renameBackups(PArrangement* document, const FNPath* formerFolder = nullptr);
    // Shows the writer's account (getProjectWriteFailure) with kAutoSaveRetryText through
    // askProjectQuestion.
    virtual void reportAutoSaveFailure(PArrangement* document, const ConstString& account);

    bool isAutoSaveEnabled() const { return autoSaveEnabled; }
    // Adds or removes the application as idle listener when the state changes and the UI
    // controller exists.
    void setAutoSaveEnabled(bool enabled);
    // Registers the application once as the UI controller's idle listener, or removes it.
    void listenToIdle(bool on);
    int32 getAutoSaveInterval() const { return autoSaveInterval; }
    void setAutoSaveInterval(int32 milliseconds) { autoSaveInterval = milliseconds; }
    int32 getAutoSaveMaxFiles() const { return autoSaveMaxFiles; }
    void setAutoSaveMaxFiles(int32 count) { autoSaveMaxFiles = count; }
    int32 getStartupAction() const { return startupAction; }
    void setStartupAction(int32 action) { startupAction = action; }

    // The values of the preference page's entries by tag: 1000 the auto-save switch, 1001 the
    // interval in minutes (a float), 1002 the number of copies, 1003 the start-up action.
    enum AutoSavePreferenceTag : int32 {
        kAutoSaveSwitchTag = 1000,
        kAutoSaveIntervalTag = 1001,
        kAutoSaveFilesTag = 1002,
        kStartupActionTag = 1003
    };
    // False for another tag.
    bool getAutoSavePreference(int32 tag, FTaggedValue& out) const;
    // The interval takes only a float (minutes, stored as whole milliseconds); false for a value
    // of the wrong kind or another tag.
    bool setAutoSavePreference(int32 tag, const FTaggedValue& value);

protected:
    bool autoSaveEnabled = kDefaultAutoSaveEnabled;
    int32 autoSaveInterval = kDefaultAutoSaveInterval;
    int32 autoSaveMaxFiles = kDefaultAutoSaveMaxFiles;
    int32 startupAction = kDefaultStartupAction;

    // ------------------------------------------------------------------------------------------
    // End of the marked blocks
    // ------------------------------------------------------------------------------------------

private:
    // The singletons in their order, and their release in the destructor's order.
    void createSingletons();
    void releaseSingletons();

    class SkinConditionQuery : public ISkinConditionQuery {
    public:
        explicit SkinConditionQuery(PSequencerApplication& owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override;
        uint32 addRef() override { return owner.addRef(); }
        uint32 release() override { return owner.release(); }
        bool isConditionMissing(const char8* name) override;

    private:
        PSequencerApplication& owner;
    };

    class HostContextLookup : public IHostContextLookup {
    public:
        explicit HostContextLookup(PSequencerApplication& owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override;
        uint32 addRef() override { return owner.addRef(); }
        uint32 release() override { return owner.release(); }
        int32 getMainViewId(const char8* name) override;

    private:
        PSequencerApplication& owner;
    };

    // Relative help links lie below the program's folder.
    class ProgramFolderProvider : public ILinkPathProvider {
    public:
        bool getBaseFolder(FNPath& folder) override;
    };

    SkinConditionQuery skinConditionQuery{*this};
    ProgramFolderProvider programFolderProvider;
    HostContextLookup hostContextLookup{*this};
    // The "Devices" menu, kept for the program's life once the menu builder made it.
    UMenu* devicesMenu = nullptr;
    LinkCollectionMenuController* helpLinkMenu = nullptr;
    LinkCollectionMenuController* helpUrlMenu = nullptr;
    bool showSavingNotification = false;
    bool usePoolCacheFile = true;

    bool startBlocked = false;
    // What the constructor made, so the destructor releases only its own objects.
    PStudio* studio = nullptr;
    TGTransport* transport = nullptr;
    bool transportClockStarted = false;
    // The post-start read the key-commands file (it was switched on): only then is it written.
    bool keyCommandsReadTried = false;
    // The application's preference manager, made by class name and installed by the constructor.
    GPreferenceManager* preferences = nullptr;
    MProject* projectManager = nullptr;
    FWorkerThread* workerThread = nullptr;
    ProjectFilterRegistry* projectFilters = nullptr;
};
