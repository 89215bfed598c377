// `PArrangement`: the document of one open project. It owns the project's model root (`MRoot`)
// and its setup (`PArrangeSetup`), keeps the author and company texts, the version record of the
// file it came from (`PAppVersion`), the project's workspaces and media metadata, and it is the
// object the application opens, saves, activates and closes. It answers "CreateAutomation",
// "GetFreezeParams" and "Sample Rate Changed", publishes the project's sample rates to its root
// (the root keeps it as its sample-rate provider), copies the running system's values into the
// setup before each save (`syncSetup`) and pushes the setup into the audio device, the mixer and
// the transport (`applySetup`, parrangesetupapply.cpp).
//
// Registered as "PArrangement" (class version 3) and under the second name "Project".
//
// Binary form (the "Arrangement1" root of the chunk form): the model root and the setup as
// objects, then author, company and default title (class version 1 and later), then with class
// version 2 the window manager's legacy layout list, whose selected layout is kept in the root's
// attributes under 'WLay' for the reader. Attribute form (the "Project" root of the XML form): "Data Root",
// "Setup", and "Author", "Company", "Def-Title" when not empty.
//
// What the document asks of the running system (audio device, mixer, transport, studio and
// window manager) goes through `IArrangementSystem`; the default one talks to the process's
// objects, tests install their own. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/ui/window/application/gdocument.h"

#include <vector>

class CmArchive;
class FNPath;
class MEvent;
class MRoot;
class MTrackEvent;
class MMacroCommand;
class PAppVersion;
class PArrangeSetup;
class TTime;

// The running system as the project document sees it. Every operation has a harmless answer
// when the object behind it does not exist (no audio device, no mixer, no transport).
class IArrangementSystem {
public:
    virtual ~IArrangementSystem() = default;

    // --- the audio device ("PAudioDevice") ---
    virtual bool hasAudioDevice() = 0;
    // The device's stored rate and pull factor.
    virtual double getDeviceSampleRate() = 0;
    virtual double getDevicePullFactor() = 0;
    // The rate and pull factor the audio system runs at now.
    virtual double getSystemSampleRate() = 0;
    virtual double getSystemPullFactor() = 0;
    virtual bool isSampleRateSupported(double rate) = 0;
    virtual bool isPullFactorSupported(double pull) = 0;
    // True when the audio system is locked to its rate (an external clock).
    virtual bool isRateLocked() = 0;
    virtual void setDeviceSampleRate(double rate, double pull, bool applyToHardware) = 0;
    virtual int32 getDeviceSampleSize() = 0;
    // False when the device refuses the size.
    virtual bool setDeviceSampleSize(int32 bits) = 0;
    virtual void setDeviceRecordFileType(int32 index) = 0;

    // --- the mixer ---
    virtual void setMixerPanLaw(int32 index) = 0;
    // The mixer flag that goes with the pan laws coded 0 and 3.
    virtual void setMixerPanLawFlag(bool on) = 0;
    virtual void setMixerVolumeMax(double factor) = 0;

    // --- the transport ---
    virtual bool isTransportRunning() = 0;
    virtual void stopTransport() = 0;
    virtual void startTransport() = 0;
    // Seconds.
    virtual double getTransportPosition() = 0;
    virtual void locateTransport(double seconds) = 0;
    virtual void refreshTransportPosition() = 0;
    virtual int32 getTransportFrameRate() = 0;
    virtual int32 getTransportTimeFormat() = 0;
    virtual void setTransportFrameRate(int32 type) = 0;
    virtual void setTransportTimeFormat(int32 type) = 0;
    // The project's start and display offset: the transport shows project times shifted by
    // start minus display offset.
    virtual void setTransportTimeOffsets(const TTime& start, const TTime& displayOffset) = 0;
    // The project start minus the display offset, in seconds.
    virtual double getProjectTimeOffset() = 0;
    virtual int32 getTransportBarOffset() = 0;
    virtual void setFilmSpeedFactor(double factor) = 0;

    // --- the studio and the window manager ---
    // The studio brings its tracked devices up to date.
    virtual void updateTrackedDevices() = 0;
    virtual bool hasStudioChanges() = 0;
    // The studio's devices count as saved with the project.
    virtual void clearStudioChanges() = 0;
    virtual bool hasWindowChanges() = 0;
    virtual void refreshWindows() = 0;
    // The window manager's current project (null clears it).
    virtual void setWindowProject(MRoot* root) = 0;
    // The project's workspaces handed to the window manager (a reference of its own; null: its
    // defaults), and taken back (the caller receives a reference; null when none remain).
    virtual void giveProjectLayouts(CmObject* layouts) = 0;
    virtual CmObject* takeProjectLayouts() = 0;
    // The window layout a project file of class version 2 carries (the window manager's legacy
    // layout list; the caller receives a reference); null for an empty or damaged list.
    virtual CmObject* readLegacyLayouts(CmArchive& archive) = 0;
};

class PArrangement : public GDocument, public ISampleRateProvider, public IProjectDocument {
public:
    CMOBJECT_CLASS(PArrangement, GDocument)

    static constexpr int16 kClassVersion = 3;
    static constexpr const char8* kSecondName = "Project";
    // The defaults group of new projects' author and company, and its entries.
    static constexpr const char8* kDefaultsGroup = "Arrangement";
    static constexpr const char8* kDefaultAuthorKey = "Default Author Name";
    static constexpr const char8* kDefaultCompanyKey = "Default Company Name";
    // The window kind the document opens.
    static constexpr const char8* kWindowClass = "ProjectWindow";

    // Flag bits.
    enum : int32 {
        kChangesAfterAutoSave = 0x1, // changes remain after an automatic save
        kAutoSaveFailed = 0x2,       // the last automatic save failed (set by auto-save)
        kFolderConversionDue = 0x4,  // the legacy folder conversion runs at the next activation
    };

    // The registry's creator: everything empty, no root, no setup.
    PArrangement();
    // A new project (the new-project command): a setup (with defaults when a folder is given),
    // a new model root over the folder, the next free "Untitled" name, the default author and
    // company when a folder is given; the root is registered with the project manager. A folder
    // that neither exists nor can be made is reported and construction goes on.
    explicit PArrangement(FNPath* projectFolder);
    // Copies the texts, the last save time and the flags and holds its own references to the read
    // version, the root, the setup, the layouts and the metadata.
    PArrangement(const PArrangement& other);
    PArrangement& operator=(const PArrangement&) = delete;
    // Unregisters the root, leaves the document path in the root's attributes ('PATH'), unlinks
    // the root and releases everything.
    ~PArrangement() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }

    PArrangeSetup* getSetup() const { return setup; }
    MRoot* getRoot() const { return root; }

    const String& getAuthor() const { return author; }
    const String& getCompany() const { return company; }
    const String& getDefaultTitle() const { return defaultTitle; }
    void setAuthor(const ConstString& text) { author = text; }
    void setCompany(const ConstString& text) { company = text; }
    void setDefaultTitle(const ConstString& text) { defaultTitle = text; }

    // Millisecond tick of the last successful save (set by the writer).
    uint32 getLastSaveTime() const { return lastSaveTime; }
    void setLastSaveTime(uint32 ticks) { lastSaveTime = ticks; }
    int32 getFlags() const { return flags; }
    void setFlags(int32 value) { flags = value; }
    void setFlag(int32 bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
    bool hasFlag(int32 bit) const { return (flags & bit) != 0; }

    // The version record of the file the project was read from (no reference added); null for
    // new projects. Set replaces it (a reference of its own, null clears).
    PAppVersion* getReadVersion() const { return readVersion; }
    void setReadVersion(PAppVersion* version);

    // The project's workspaces ("ProjectLayouts"): set takes over the caller's reference; get
    // takes them back from the window manager and answers them (no reference added; null when
    // the per-project layouts are off).
    void setProjectLayouts(CmObject* layouts);
    CmObject* getProjectLayouts();
    // The media metadata ("TolMedia::PAttributes"): set adds a reference; get makes an empty set
    // when there is none and, with update, fills it from the project (no reference added).
    void setMetadata(CmObject* metadata);
    CmObject* getMetadata(bool update);

    // Names the document "Untitled" followed by the first number no other open project without
    // a path bears.
    void assignUntitledName();
    // Modified; or changes left after an automatic save (unless ignoreAutoSaveMark); or, for the
    // active project, studio or window changes; or the root changed since its last save.
    bool hasChanges(bool ignoreAutoSaveMark) const;

    // The setup follows the running system (transport frame rate and time format, root length,
    // device sample size) for the active project; a change marks the document. True.
    bool syncSetup();
    // Pushes the setup into the mixer, the audio device and the transport. False without setup
    // or root.
    bool applySetup(bool fromDevice, bool quiet);
    // After a rate change: offers to convert the pool's audio files and keeps audio events at
    // their sample positions (always, without asking, in live mode).
    void changeSampleRate(double oldRate, double oldPullFactor);
    // Shifts the project's content for a changed display or bar offset. Not built yet: the
    // live product never shifts content (live mode); answers false.
    bool modifyProjectOffset(double offsetSeconds, int32 barOffsetChange, bool quiet);
    // The setup's maximum gain factor (2 without setup).
    double getMaxVolumeFactor() const;

    // The automation folder of a kind (1..8): found by its 'DevF' tag, renamed to the current
    // name, older 'tag'-keyed folders converted; null for unknown kinds or when there is none.
    MTrackEvent* findAutomationFolder(int32 kind);
    // A new automation folder at the end of the root's track list, added to group when given,
    // else inserted at once. Null for unknown kinds.
    MTrackEvent* createAutomationFolder(int32 kind, MMacroCommand* group);
    // True for a folder track whose 'DevF' attribute is above 0.
    static bool isAutomationFolder(MTrackEvent* track);
    // The tag and the (untranslated) folder name of an automation kind; 0 and null for
    // unknown kinds.
    static int32 getAutomationFolderTag(int32 kind);
    static const char8* getAutomationFolderName(int32 kind);
    // The conversions of projects from older programs a read runs: the mixer of a project whose
    // record is below 200 brought to today's form, and automation tracks left without a device
    // removed. Not built yet: both leave the project as it is.
    void convertLegacyMixer() {}
    void removeUnconnectedTracks() {}

    // The live product's mode, set at start-up: no rate conversion is offered, events keep their
    // sample positions silently, the setup never shifts content for offsets.
    static void setLiveMode(bool on);
    static bool isLiveMode();
    // The system the documents talk to; null restores the default one. Not owned.
    static void setSystem(IArrangementSystem* system);
    static IArrangementSystem& getSystem();

    // What kind of save the writer runs around a save or store of the document; a template save
    // leaves the modified state alone, an automatic one keeps flag kChangesAfterAutoSave when
    // there were changes. One scope at a time.
    enum SaveKind : int32 { kNormalSave = 0, kAutomaticSave = 1, kTemplateSave = 2 };
    class SaveScope {
    public:
        explicit SaveScope(SaveKind kind);
        ~SaveScope();
        SaveScope(const SaveScope&) = delete;
        SaveScope& operator=(const SaveScope&) = delete;

    private:
        SaveKind previous;
    };
    static SaveKind getSaveKind();

    // The one-time procedure "PArrangement" (level 50): declares the defaults entries of the
    // "Arrangement" group with empty texts. Always true.
    static bool declareDefaults();

    // --- CmObject ---
    // From the root: the setup's length follows the root's, and the document is marked changed
    // (deferred).
    void notify(CmObject* sender, int32 message) override;
    CMOBJECT_DECLARE_STORAGE_OPS
    // 1 handled, 0 not handled, -1 refused.
    int32 handleMessage(FMessage* message) override;
    CmObject* clone() const override { return new PArrangement(*this); }

    // --- GDocument ---
    // Stores the path; the root's track list is marked and the pool learns the project path.
    void setPath(FNPath* path) override;
    // The root's working directory, with the document name appended as the file name unless it
    // is empty or an "Untitled" name. False without root or working directory.
    bool getDefaultPath(FNPath& out) const override;
    bool canBeSaved() const override { return true; }
    // Studio and windows up to date, the root's undo state marked saved, the flag cleared.
    void clearModified() override;
    bool activate() override;
    bool deactivate() override;
    bool isValid() const override { return root != nullptr; }
    // With flags: nothing; else opens a "ProjectWindow" through the window-opening hook.
    UWindow* openWindow(int32 flags) override;
    // The read version's application name; false without one.
    bool getCreatorText(String& out) const override;

    // The window-opening seam: the next wave installs the window factory here. Null (the
    // default) opens nothing.
    using OpenWindowHook = UWindow* (*)(PArrangement* document, const char8* windowClass);
    static void setOpenWindowHook(OpenWindowHook hook);

    // --- ISampleRateProvider ---
    // Setup rate times film pull factor (44100 without setup).
    double getSampleRate() override;
    // The setup's rate (44100 without setup).
    double getSecondSampleRate() override;
    // The setup's sample size (16 without setup).
    int32 getSampleSize() override;
    // applySetup(false, false).
    void onProjectActivated() override;
    // A clip's events were rescaled to audio of another rate: the project counts as changed.
    void clipRateChanged(double factor) override;

    // --- IProjectDocument ---
    void rootChanged(IRoot* changed, int32 code) override;
    // The interface's title is the document's (`GDocument::getTitle`).
    const char16* getTitle() override;
    void setTitle(const char16* title) override;
    using GDocument::getTitle;
    using GDocument::setTitle;
    const FNPath* getFilePath() override { return getPath(); }
    // Marks the document changed (deferred).
    void setChanged() override;
    void filePathChanged(const FNPath& path) override;
    CmObject* getModelObject() override { return this; }

private:
    // Every track of the project's track tree (folder tracks only, with foldersOnly), depth
    // first; automation tracks are left out. No references added.
    static void collectRootTracks(MRoot* project, bool foldersOnly, std::vector<MTrackEvent*>& out);
    // The events of track's data node that are not tracks themselves, in the node's order. No
    // references added.
    static void collectTrackContents(MTrackEvent* track, std::vector<MEvent*>& out);
    // Links the root to this document, gives it the provider, registers it with the project
    // manager.
    void attachRoot();
    void detachRoot();
    // The binary and attribute saves' modified-state handling.
    void finishSave(bool hadChanges);
    int32 createAutomation(FMessage* message);
    int32 getFreezeParams(FMessage* message);

    String author;
    String company;
    String defaultTitle;
    uint32 lastSaveTime = 0;
    PAppVersion* readVersion = nullptr;
    MRoot* root = nullptr;
    PArrangeSetup* setup = nullptr;
    CmObject* projectLayouts = nullptr;
    CmObject* metadata = nullptr;
    int32 flags = 0;
    // The title handed out by getTitle.
    String titleText;
};
