// `GApplication`: the document application of the UI framework, a `UApplication` that keeps
// - the open documents (`GDocument`, in opening order; the list holds one reference on each),
// - the recent documents menus over the process-wide `GRecentDocumentPaths`, and the application
//   preferences (knob and slider mode, tips, drag delay, undo) of the settings group "GApplication",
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
class GActionProcessor;
class GDocument;
class GRecentDocumentPaths;
class UMenu;
class UWindow;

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
    // read again into a new document and, when that worked, the old document's window closes
    // and the old document leaves the list. True when the file was read again.
    virtual bool revertDocument(GDocument* document);
    // Save As and Save New Version: the document saved as its new path; a failed save gives it
    // its former path back.
    virtual bool saveUnderNewPath(GDocument* document, FNPath* path);
    // The key command editor (`GCommandEditController`), run as the modal dialog "Key Commands"
    // over the process's command manager.
    virtual void openKeyCommandEditor();
    // The read-only command and key list (`GCommandEditController` without a template), a
    // floating window brought to the front when open, over keyCommandEditorOwner().
    virtual void openKeyCommandList();
    // The window the key command editor opens over; none in the frame itself.
    virtual UWindow* keyCommandEditorOwner() const { return nullptr; }
    // The preferences dialog: the preference manager's editor (gpreferencemanager.h).
    virtual void openPreferences();
    // Whether openPreferences shows a dialog: the window side that builds it is installed.
    // Without it "Preferences" stays disabled rather than answering a choice that opens nothing.
    virtual bool opensPreferences() const;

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
    // and the Edit items (tags 8-15) to the "Edit" commands, each keeping its identifier
    // ("kNewMenuItem" and so on); after Revert a separator, File / "Preferences" (item name
    // "preferences item") and File / "Key Commands". The commands are registered with the command
    // manager (the registration lock is lifted meanwhile).
    UMenuBar* createMenuBar() override;
    // A menu item that performs the command (category, name), registered with the command
    // manager when missing and bound as bindMenuItem does. index -1 appends; icon may be null.
    // Null for a null menu, category or name.
    UMenuItem* insertMenuCommand(UMenu* menu, const char8* category, const char8* name, const char16* title,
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
    // "MenuCanSelect" of the File items (the recent documents menus are the list's); else
    // `UApplication`'s handling.
    int32 handleMessage(FMessage* message) override;
    // The answer to one "File" command (name "New", "Open", "Close", "Save", "Save New Version",
    // "Save As", "Revert", "Preferences", "Key Commands", "Quit"): execute carries it out; 0 for
    // another name.
    virtual int32 interpretFileCommand(const char8* name, bool execute);
    // The answer to "Edit" / "Undo", "Redo" and "History"; 0 for another name (the views answer
    // the others). Undo and redo work on the current processor; "History" opens the edit history
    // of findHistoryProcessor (0 when there is none).
    virtual int32 interpretEditCommand(const char8* name, bool execute);
    // The history "History" shows: the current processor when it keeps one, else the processor of
    // the nearest window from the active one up through its owners that has one; owner becomes
    // the window whose processor it is (null for none). Null when there is no history.
    GActionProcessor* findHistoryProcessor(UWindow*& owner) const;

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
    std::vector<GDocument*> documents; // one reference each, opening order
    std::vector<UMenu*> recentMenus;   // not referenced; each removes itself when destroyed

    void storeCurrentProcessor(GActionProcessorBase* processor);
};
