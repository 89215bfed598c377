// `GApplication`: the document application of the UI framework, a `UApplication` that keeps
// - the open documents (`GDocument`, in opening order; the list holds one reference on each),
// - the recent document paths (entry 0 the most recent; at most kMaxRecentPaths, each path once,
//   compared exactly) with the "Recent Projects" menus that show them,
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
// The recent paths live in the settings file "Recent Files", written at every change. Paths listed
// before the file was first read (a project opened while the program started) are newer: they stay
// in front of the file's, and the merged list is written at once, so that a program that never ends
// normally still leaves them in the file.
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
class UMenu;

class GApplication : public UApplication {
public:
    FOBJECT_TYPE(GApplication, UApplication)

    explicit GApplication(int32 applicationMode = 1, const char16* name = nullptr);
    // Releases the documents still listed and the recent paths.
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

    // ---- Recent paths
    static constexpr int32 kMaxRecentPaths = 10;
    // Puts a copy of path at the front (an equal entry moves there), drops entries beyond
    // kMaxRecentPaths, refills the recent menus and stores the list.
    void addRecentPath(const FNPath& path);
    // False when the path is not in the list.
    bool removeRecentPath(const FNPath& path);
    void clearRecentPaths();
    // The recent paths (`FNPath` objects), entry 0 the most recent.
    const CmLinkedList& getRecentDocuments() const { return *recentPaths; }
    // Raised by every change of the recent list (add, remove, clear, restore), also one that
    // keeps its length (a path moved to the front, the oldest dropped for a new one): a view of
    // the list refills when the number differs from the one it filled at.
    uint32 getRecentPathsChangeCount() const { return recentChanges; }
    // True when the file exists. Otherwise asks kMissingRecentText with "Remove" / "Keep",
    // removes the path on "Remove" and answers false.
    bool checkRecentDocument(const FNPath& path);
    // A new "Recent Projects" submenu titled title (null: "Recent Projects"): one entry per
    // recent path (tags from kRecentTagBase), kept up to date while it lives. Owned by the
    // caller; the application forgets it when it is destroyed.
    UMenu* createRecentProjectsMenu(const char16* title = nullptr);
    // Refills every registered recent menu from the list.
    void updateRecentMenus();
    // Whether item is an entry of one of the recent menus (only those open recent entries).
    bool isRecentMenuItem(const CmObject* item) const;
    // The recent list in the settings file kRecentSettingsName (root kRecentRoot, the string
    // list kRecentList). Reading takes the file's entries, drops those that are not absolute paths
    // or repeat one, puts the paths listed before the read in front (newer than the file's; the
    // merged list is written at once), keeps at most kMaxRecentPaths and switches the automatic
    // store on: from then on every change of the list is written at once. Until then nothing is
    // written (tests and tools never touch the user's list). False when the file could not be
    // read or written.
    bool restoreRecentPaths();
    bool storeRecentPaths() const;
    bool isStoringRecentPaths() const { return storeRecent; }
    void setStoreRecentPaths(bool state) { storeRecent = state; }

    static constexpr const char16* kRecentProjectsTitle = u"Recent Projects";
    static constexpr const char16* kMissingRecentText =
        u"File \"%s\" does not exist. Do you want to remove it from the recent file list?";
    static constexpr const char16* kRecentSettingsName = u"Recent Files";
    static constexpr const char8* kRecentRoot = "RecentFiles";
    static constexpr const char8* kRecentList = "Paths";
    static constexpr int32 kRecentTagBase = 3000;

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
    // "CanInterpret" of the "File" commands; "MenuSelect" / "MenuCanSelect" of the File items and
    // the recent menus; else `UApplication`'s handling.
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
    std::vector<GDocument*> documents;   // one reference each, opening order
    CmLinkedList* recentPaths = nullptr; // owning, of FNPath
    std::vector<UMenu*> recentMenus;     // not referenced; each removes itself when destroyed
    bool storeRecent = false;
    uint32 recentChanges = 0;

    friend class GRecentMenu;
    void forgetRecentMenu(UMenu* menu);
};
