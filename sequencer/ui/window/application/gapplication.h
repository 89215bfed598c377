// `GApplication`: the document application of the UI framework, a `UApplication` that keeps
// - the open documents (`GDocument`, in opening order; the list holds one reference on each),
// - the recent documents menus over the process-wide `GRecentDocumentPaths`, and the application
//   preferences (knob and slider mode, tips, drag delay, undo) of the settings group "GApplication",
// - the document operations the File commands call ("New", "Open", "Close", "Save", "Save As",
//   "Quit"), whose document-making parts a product fills in (`newDocument`, `openDocument`,
//   `saveDocument`, the document file type),
// - the action processor its Edit menu works on: the chosen one, else the process-wide default
//   processor. "UpdateEditMenus" is taken and, until menus are refreshed, changes nothing. The
//   undo preferences of the "edit undo" section ("Maximum Undo", "Undo Branches") are applied
//   here to the processors' history limit and branching switch.
//
// File commands reach `handleMessage` as "Interpret" (carry out) and "CanInterpret" (may it be
// carried out now) with a `GAction` under "Action"; answers are 1 handled / available, 0 not
// handled here, -1 known but not available now. The File menu items of the framework menu bar
// (tags 1-7) perform the same commands.
//
// One instance per process, made and released like `UApplication`. Processors are not held: a
// processor that goes away while chosen resets the choice itself. Main thread only.
#pragma once

#include "sequencer/win/uapplication.h"

#include <vector>

class FFileType;
class FMessage;
class GActionProcessorBase;
class GDocument;
class GRecentDocumentPaths;
class UMenu;

class GApplication : public UApplication {
public:
    FOBJECT_TYPE(GApplication, UApplication)

    explicit GApplication(int32 applicationMode = 1, const char16* name = nullptr);
    // Releases the documents still listed; the recent list forgets the application.
    ~GApplication() override;

    // The application object when it is a `GApplication`, else null.
    static GApplication* instance();

    // ---- Documents
    int32 countDocuments() const { return static_cast<int32>(documents.size()); }
    // Null when out of range.
    GDocument* getDocument(int32 index) const;
    bool hasDocument(const GDocument* document) const;
    // The open document whose path equals path exactly, else null.
    GDocument* findDocument(const FNPath& path) const;
    // Appends the document (the list adds a reference); false for null or one already listed.
    bool addDocument(GDocument* document);
    // Takes the document out of the list and releases the list's reference; false when not
    // listed.
    bool removeDocument(GDocument* document);
    // Called by a document's destructor: forgets it without releasing it.
    void documentDestroyed(GDocument* document);

    // A new document; none here (a product makes its own). mode is the product's.
    virtual GDocument* newDocument(int32 mode = 0);
    // Opens the document at path; a null path lets the user choose. None here.
    virtual GDocument* openDocument(const FNPath* path, int32 mode);
    // `UApplication`'s form: true when openDocument(&path, flags) gave a document.
    bool openDocument(const FNPath& path, int32 flags) final;
    // Saves the document to path (null: the document's own path); false here.
    virtual bool saveDocument(GDocument* document, const FNPath* path);
    // The document the File commands work on: the last listed one here, else null.
    virtual GDocument* getActiveDocument();
    // Opens a file of any kind (projectFolder may be null): a document file opens as a
    // document; false for anything else here.
    bool openFile(const FNPath* path, const FNPath* projectFolder) override;
    // Whether openFile can take the file: a document file here.
    virtual bool canOpenFile(const FNPath& path);
    // Removes the document's outdated automatic backup copies; nothing here.
    virtual void cleanUpBackups(GDocument* document);

    // "Close": asks the document (`GDocument::canClose`); a modified document that can be
    // saved asks "Save" / "Don't Save" / "Cancel" first (Cancel and a failed save keep it open);
    // then deactivates it and takes it out of the list. True when it was closed.
    virtual bool closeDocument(GDocument* document);
    // "Save As": asks for a file of the document file type (the file selector titled
    // "Save As"), then saveDocument with the path it answers; false when cancelled or not saved.
    // The selector gives a name without the type's extension that extension and asks "Replace" /
    // "Cancel" before it answers a file that exists.
    virtual bool saveDocumentAs(GDocument* document);

    // ---- Document file types
    // The type of the documents; an unset type here.
    virtual const FFileType& getDocumentFileType() const;
    // Adds a copy of every document file type to list (of `FFileType`); true when it added one.
    virtual bool addDocumentFileTypes(CmContainer& list) const;
    // Whether the path's file type matches one of the document file types.
    bool isDocumentFile(const FNPath& path) const;

    // ---- Recent documents and preferences (the list is `GRecentDocumentPaths`)
    // The process-wide recent documents list; null once the singletons are gone.
    static GRecentDocumentPaths* getRecentDocuments();
    static int32 getMaxRecentDocuments();
    // Puts path at the front of the list (`GRecentDocumentPaths::add`) and, when that changed the
    // list, rebuilds every recent documents menu and, once the defaults were read, writes them
    // (a program that is killed keeps the paths it opened). True.
    bool addRecentDocument(const FNPath* path);
    // A new recent documents menu titled title (tag 0, menu flag 0x100), rebuilt with the list
    // while it lives. With application mode 0 it is placed in the File menu before the separator
    // in front of "Quit" (tag 7) with a separator of its own in front, else appended with a
    // separator; otherwise it is filled at once and the caller places it. The caller owns it.
    UMenu* createRecentDocumentsMenu(const char16* title);
    // Rebuilds menu, or every recent documents menu when null: at most kMaxRecentMenuEntries
    // entries "%d %s" (index + 1, the full path, one over kMaxRecentTitleLength characters
    // shortened to its first and last kRecentTitleHalf characters around "..."), tag = index,
    // target = the list; enabled when it got an entry.
    void updateRecentDocumentsMenus(UMenu* menu = nullptr);
    // True when the file exists. A missing file that is listed asks kMissingRecentText with
    // "Remove" / "Keep" (removing it on "Remove"); false then, and false without a question for
    // null or a path that is not listed.
    bool checkRecentDocument(FNPath* path);
    // A recent documents menu that goes is no longer rebuilt.
    void forgetRecentMenu(UMenu* menu);
    // The menu title a list entry shows.
    static String recentMenuTitle(int32 index, const FNPath& path);

    static constexpr int32 kMaxRecentMenuEntries = 30;
    static constexpr int32 kMaxRecentTitleLength = 95;
    static constexpr int32 kRecentTitleHalf = 47;
    static constexpr const char16* kMissingRecentText =
        u"File \"%s\" does not exist. Do you want to remove it from the recent file list?";

    // The preferences registerPreferences offers, by flag bit.
    enum PreferenceFlags : int32 {
        kKnobModePreference = 0x1,
        kShowTipsPreference = 0x2,
        kMaximumUndoPreference = 0x4,
        kUndoBranchesPreference = 0x8,
        kDragDelayPreference = 0x10,
        kSliderModePreference = 0x20
    };
    // The settings group of the application preferences.
    static constexpr const char8* kPreferenceGroup = "GApplication";
    // Registers the preferences whose bits are set with the preference manager; nothing without
    // one, and nothing already registered.
    static void registerPreferences(int32 flags);
    // Called when the "Knob Mode" preference changes; nothing here.
    virtual void knobModeChanged(int32 mode);
    // The controls' knob mode (0 Circular, 1 Relative Circular, 2 Linear) and slider mode (0 Jump
    // (Control), 1 Touch (Control), 2 Ramp, 3 Relative), process-wide.
    static int16 knobMode;
    static int16 sliderMode;

    // ---- Menus and commands
    // The framework menu bar: File and Edit of `UApplication` with the File items (tags 1-7)
    // bound to the "File" commands "New", "Open", "Close", "Save", "Save As", "Revert", "Quit"
    // and the Edit items (tags 8-15) to the "Edit" commands; after Revert a separator, File /
    // "Preferences" (item name "preferences item") and File / "Key Commands". The commands are
    // registered with the command manager (the registration lock is lifted meanwhile).
    UMenuBar* createMenuBar() override;
    // A menu item that performs the command (category, name), registered with the command
    // manager when missing, showing the command's first key. index -1 appends; icon may be
    // null. Null for a null menu, category or name.
    UMenuItem* insertCommandItem(UMenu* menu, const char8* category, const char8* name, const char16* title,
                                 int32 index, int32 tag, const char16* icon = nullptr, int32 flags = 0);
    // Registers the frame's commands with the command manager: "File" / "New", "Open", "Close",
    // "Save", "Save As", "Revert", "Quit", "Preferences", "Key Commands" and the "Edit" commands
    // of the framework menu. Their default keys come with the framework menu bar's items.
    static void registerDefaultCommands();
    // The menu-by-name hook of the document application: none for every name.
    virtual UMenu* createNamedMenu(const char8* name, FObject* context);
    // The key commands (the command bound to the stroke is performed), then the menu bar.
    bool handleKey(const UKeyCode& key) override;

    // "UpdateEditMenus"; "ServiceAction" (a "Command" "OpenFile" opens its "Path" with its
    // "ProjectDir" through openFile and answers 1; another command answers 0); "Interpret" /
    // "CanInterpret" of the "File" commands; "MenuSelect" / "MenuCanSelect" of the File items (the
    // recent documents menus are the list's); else `UApplication`'s handling.
    int32 handleMessage(FMessage* message) override;
    // The answer to one "File" command (name "New", "Open", "Close", "Save", "Save As",
    // "Quit"): execute carries it out; 0 for another name.
    virtual int32 interpretFileCommand(const char8* name, bool execute);

    // ---- Edit menu processor and undo preferences
    // The chosen processor, else the default processor; null when there is neither.
    GActionProcessorBase* getActionProcessor() const;
    GActionProcessorBase* getChosenActionProcessor() const { return chosenProcessor; }
    // Null falls back to the default processor; a change of the current one posts
    // "UpdateEditMenus".
    void setActionProcessor(GActionProcessorBase* processor);

    static constexpr const char8* kUndoSection = "edit undo";
    static constexpr const char8* kMaximumUndo = "Maximum Undo";
    static constexpr const char8* kUndoBranches = "Undo Branches";
    // The largest "Maximum Undo", which stands for an unlimited history.
    static constexpr int32 kUnlimitedUndo = 100000;

    // "Maximum Undo" (1 to 100000, kept in that range; 100000 makes the history unlimited) or
    // "Undo Branches" (0 off, else on); false for another key.
    static bool setUndoPreference(const char8* key, int64 value);
    // The value the preference has now (the history limit itself when it was set below 1
    // directly); 0 for another key.
    static int64 getUndoPreference(const char8* key);

private:
    GActionProcessorBase* chosenProcessor = nullptr;
    // The process-wide default processor this application made (owned; null when one was
    // installed before the application started).
    GActionProcessorBase* ownDefaultProcessor = nullptr;
    std::vector<GDocument*> documents; // one reference each, opening order
    std::vector<UMenu*> recentMenus;   // not referenced; each removes itself when destroyed
};
