// `GApplication`: the document application of the UI framework, a `UApplication` that keeps
// - the open documents (`GDocument`, in opening order; the list holds one reference on each),
// - the recent document paths (entry 0 the most recent; at most kMaxRecentPaths, each path once,
//   compared exactly) with the "Recent Projects" menus that show them,
// - the document operations the File commands call ("New", "Open", "Close", "Save",
//   "Save New Version", "Save As", "Revert", "Quit"): a document file holds one root object of
//   the archive (`CmStreamArchive`), which must be a `GDocument` before anything of it is made; a
//   save writes beside the file and renames over it, so a failed save keeps the old file whole,
//   keeps the document modified and tells the user why,
// - the command table of the "File", "Edit" and "Navigate" categories and the binding of the
//   framework menu items to those commands,
// - the action processors the Edit menu works on: the current one (the active window's, else the
//   chosen one, else the application's own processor), whose undo and redo steps the Edit menu
//   names; "UpdateEditMenus" (posted once however many changes come together) renames them. The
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
// processor that goes away while chosen or current resets that itself. Main thread only.
#pragma once

#include "sequencer/win/uapplication.h"

#include <vector>

struct GCommandRow;

class FFileType;
class FMessage;
class FNPath;
class GActionProcessorBase;
class GDocument;
class UMenu;
class UWindow;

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
    // Opens the document file at path; a null path lets the user choose one in the file selector
    // titled "Open" (starting in the default path kProjectDefaultPath, which then keeps the
    // chosen folder). Unless reopen is set, a document already open from an equal path answers,
    // its window brought to the front, and the file is not read again. The file's root object is
    // read only when its class is a `GDocument`; a document that is not valid afterwards is
    // dropped. A document read opens its window (`GDocument::openWindow`) and its path goes to
    // the recent paths. Null when cancelled or nothing usable was read; nothing is shown.
    virtual GDocument* openDocument(const FNPath* path, bool reopen);
    // `UApplication`'s form: true when openDocument(&path, false) gave a document.
    bool openDocument(const FNPath& path, int32 flags) final;
    // Writes the document as the root object of its file: at path when one is given, else at its
    // own path (false without either). The data go to a file beside the target, are synced and
    // renamed over it, so the old file stays whole until the new one is; a failed save keeps the
    // document modified and shows the system's reason. A save to the document's own path lists
    // it in the recent paths. flags are the product's.
    virtual bool saveDocument(GDocument* document, const FNPath* path, int32 flags = 0);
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
    // "Save As"), then saves the document there as its new path; false when cancelled or not
    // saved, and a document that could not be saved keeps its old path. The selector gives a name
    // without the type's extension that extension and asks "Replace" / "Cancel" before it answers
    // a file that exists.
    virtual bool saveDocumentAs(GDocument* document);
    // "Save New Version": the document saved under the next free version of its name (a "-01"
    // counter before the extension, or the one there raised), which becomes its path; the old
    // file stays untouched. A document without a path is saved as "Save As" does. False when
    // cancelled or not saved; a failed save keeps the old path.
    virtual bool saveNewVersion(GDocument* document);
    // "Revert": asks kRevertQuestion ("Revert" / "Cancel"); on "Revert" the document's file is
    // read again into a new document and, when that worked, the old document's window closes.
    // True when the file was read again.
    virtual bool revertDocument(GDocument* document);
    // The key command editor (`GCommandEditController`), brought to the front when open.
    virtual void openKeyCommandEditor();
    // The preferences dialog; it comes with the preference pages, nothing opens until then.
    virtual void openPreferences() {}

    static constexpr const char16* kRevertQuestion = u"Revert to the previously saved version?";
    // The default path the Open selector starts in and keeps the chosen folder in.
    static constexpr const char8* kProjectDefaultPath = "Project";

    // ---- Document file types
    // The type of the documents; an unset type here.
    virtual const FFileType& getDocumentFileType() const;
    // Adds a copy of every document file type that can be opened (forOpening) or saved to list
    // (of `FFileType`); true when it added one.
    virtual bool collectFileTypes(bool forOpening, CmContainer& list) const;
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
    // and the Edit items (tags 8-15) to the "Edit" commands, each keeping its identifier
    // ("kNewMenuItem" and so on); after Revert a separator, File / "Preferences" (item name
    // "preferences item") and File / "Key Commands". The commands are registered with the command
    // manager (the registration lock is lifted meanwhile).
    UMenuBar* createMenuBar() override;
    // A menu item that performs the command (category, name), registered with the command
    // manager when missing and bound as bindMenuItem does. index -1 appends; icon may be null.
    // Null for a null menu, category or name.
    UMenuItem* insertCommandItem(UMenu* menu, const char8* category, const char8* name, const char16* title,
                                 int32 index, int32 tag, const char16* icon = nullptr, int32 flags = 0);
    // The menu's first item with the tag (submenus searched) bound as bindMenuItem does (its own
    // title kept); null when there is none.
    UMenuItem* bindMenuItemByTag(UMenu* menu, int32 tag, const char8* category, const char8* name);
    // Binds the item to the command (category, name), registered when missing; title (when given)
    // becomes the item's title. A command that cannot be disabled (`GCommand::canBeDisabled`
    // false) marks the item kItemCommandKeepsState; an item without that mark is disabled while
    // its command is not enabled. The command's first key is the item's shortcut, a letter shown
    // in upper case. Nothing without an item or a command.
    void bindMenuItem(UMenuItem* item, const char8* category, const char8* name,
                      const char16* title = nullptr);
    // Registers the frame's command table with the command manager: 30 rows of "File", "Edit"
    // and "Navigate" with their default keys ("Delete" has two: Del and Backspace). Called once by
    // the product while it starts.
    static void registerCommands();
    // The rows registerCommands registers.
    static const GCommandRow* getCommandTable(int32& count);
    // The menu-by-name hook of the document application: none for every name.
    virtual UMenu* createNamedMenu(const char8* name, FObject* context);
    // The key commands (the command bound to the stroke is performed), then the menu bar.
    bool handleKey(const UKeyCode& key) override;

    // "UpdateEditMenus" (updateEditMenus, 1); "ServiceAction" (a "Command" "OpenFile" opens its
    // "Path" with its "ProjectDir" through openFile and answers 1; another command answers 0);
    // "Interpret" / "CanInterpret" of the "File" and "Edit" commands of the frame and of the
    // "Windows" commands (the application menu bar answers them first); "MenuSelect" /
    // "MenuCanSelect" of the recent menus; else `UApplication`'s handling.
    int32 handleMessage(FMessage* message) override;
    // The answer to one "File" command (name "New", "Open", "Close", "Save", "Save New Version",
    // "Save As", "Revert", "Preferences", "Key Commands", "Quit"): execute carries it out; 0 for
    // another name.
    virtual int32 interpretFileCommand(const char8* name, bool execute);
    // The answer to "Edit" / "Undo", "Redo" and "History"; 0 for another name (the views answer
    // the others). Undo and redo work on the current processor; "History" answers 0 while the
    // program has no edit history dialog.
    virtual int32 interpretEditCommand(const char8* name, bool execute);

    // ---- Edit menu processors and undo preferences
    // The processors: the application's own (the default processor, which records edits made
    // with no processor of their own), the chosen one (a project's, set with setActionProcessor)
    // and the current one, whose steps the Edit menu undoes, redoes and names.
    // The chosen processor, else the application's own; null when there is neither.
    GActionProcessorBase* getActionProcessor() const;
    GActionProcessorBase* getChosenActionProcessor() const { return chosenProcessor; }
    GActionProcessorBase* getCurrentActionProcessor() const;
    // Chooses the processor (null clears the choice). A processor chosen while the application's
    // own is current becomes current; a choice cleared while the chosen one is current gives the
    // application's own back; otherwise the current processor stays (an active window's).
    // "UpdateEditMenus" is posted when the current processor changed.
    void setActionProcessor(GActionProcessorBase* processor);
    // Makes processor current (null: the chosen one, else the application's own) and posts
    // "UpdateEditMenus" when that changed it. Windows call it as they become active (with their
    // controller's processor) and inactive (with null); a processor that goes away calls it with
    // null while it is current.
    void setCurrentActionProcessor(GActionProcessorBase* processor);
    // The Undo and Redo items of the menu bars: with application mode 1 those of every open
    // window that has a menu bar and an action processor (each named from its own processor),
    // else those of the UI controller's menu bar from the current processor.
    void updateEditMenus();
    // Names the first items tagged kUndoTag and kRedoTag of the bar's menus (in order, stopping
    // once two items were named) from processor: an item whose title begins with the translated
    // "Undo" ("Redo") becomes "Undo" and the title of the step to undo, enabled, or "Undo" alone,
    // disabled, when there is none or the processor is busy. Items with other titles are the
    // menus' own and are left alone. Nothing for a null bar.
    static void updateUndoItems(UMenuBar* bar, GActionProcessorBase* processor);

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
    // The current processor; none while it is the application's own.
    GActionProcessorBase* currentProcessor = nullptr;
    // The process-wide default processor this application made (owned; null when one was
    // installed before the application started).
    GActionProcessorBase* ownDefaultProcessor = nullptr;
    std::vector<GDocument*> documents;   // one reference each, opening order
    CmLinkedList* recentPaths = nullptr; // owning, of FNPath
    std::vector<UMenu*> recentMenus;     // not referenced; each removes itself when destroyed
    bool storeRecent = false;
    uint32 recentChanges = 0;

    void storeCurrentProcessor(GActionProcessorBase* processor);
    // Saves the document as its new path; a failed save gives it its former path back.
    bool saveUnderPath(GDocument* document, FNPath* path);

    friend class GRecentMenu;
    void forgetRecentMenu(UMenu* menu);
};
