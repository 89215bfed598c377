// `UWindowManager`: the window manager's state.
// - Whether a project document is open (flag 0x8, which also makes the workspace commands
//   available). The project manager sets it when the first project is opened and clears it when
//   the last one is removed; a change is announced to the manager's dependents (message 1) so
//   that windows showing the state update.
// - The window factories (`UWindowFactory`, which register themselves as they are made and are
//   held with a reference until unregistered) and the document layout: the `UWindowLayout`
//   (uwindowlayout.h) a project stores as "WindowLayouts", captured with the busy flag (0x4)
//   set so that it records the screen size, and restored around the project's main window.
//   Windows without a factory are not stored, so a program without factories stores an empty
//   layout.
// - The workspaces (uwindowmanagerworkspaces.cpp): the user's global layouts, the project's
//   workspaces (one of them active; an unlocked active workspace follows what the user does with
//   the windows) and project layouts, the current layout, the options "UseLayoutIDs",
//   "UseProjectLayouts" and "AutoInstantiate" and a modified flag the project document reads.
//   They act only once the manager is switched on (`enable`), which nothing in this program
//   does: the settings file "Window Layouts" is neither read nor written and projects keep no
//   workspaces. The Workspaces menus, the workspace and layout key commands and the organizer
//   are uwindowmanagercommands.cpp's.
// - The context: the active project's root (not referenced; the project document sets and
//   clears it), handed to the captures and restores of the workspace operations.
//
// One process-wide instance, made on first use and released with the other singletons at exit.
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <string>
#include <utility>
#include <vector>

class CmArchive;
class FAttributes;
class FMessage;
class String;
class UMenu;
class UWindow;
class UWindowFactory;
class UWindowLayout;

class UWindowManager : public CmObject {
public:
    CMOBJECT_CLASS(UWindowManager, CmObject)

    // The keys of the project's workspace tree ("ProjectLayouts").
    static constexpr const char8* kWorkspacesKey = "Workspaces";
    static constexpr const char8* kActiveWorkspaceKey = "Active Workspace Index";
    static constexpr const char8* kProjectLayoutsKey = "Project Layouts";
    static constexpr const char8* kLayoutsKey = "Layouts";
    // The keys of the settings-file form and the file itself.
    static constexpr const char8* kUseLayoutIDsKey = "UseLayoutIDs";
    static constexpr const char8* kUseProjectLayoutsKey = "UseProjectLayouts";
    static constexpr const char8* kAutoInstantiateKey = "AutoInstantiate";
    static constexpr const char16* kSettingsFile = u"Window Layouts";
    static constexpr const char8* kSettingsRoot = "Layouts";
    // The binary form's version.
    static constexpr int32 kBinaryVersion = 1;

    enum Flags : uint32 {
        kModified = 0x2,
        kBusy = 0x4,
        kDocumentOpen = 0x8, // also: the workspace commands are available
        kUseLayoutIDs = 0x10,
        kUseProjectLayouts = 0x20,
        kAutoInstantiate = 0x40,
        kOptionFlags = kUseLayoutIDs | kUseProjectLayouts | kAutoInstantiate
    };

    // The process-wide manager; null once the singletons were released.
    static UWindowManager* instance();
    // Deletes the manager, then clears the process-wide pointer (its destructor still finds
    // itself); the next instance() makes a new one. The application does this as it goes.
    static void destroyInstance();
    ~UWindowManager() override;

    uint32 getFlags() const { return flags; }
    bool isDocumentOpen() const { return (flags & kDocumentOpen) != 0; }
    // Sets or clears kDocumentOpen; a change tells the dependents.
    void setDocumentOpen(bool open);

    // ---- Factories
    // Appends the factory and keeps a reference (the factory's constructor calls it).
    void addFactory(UWindowFactory* factory);
    // Removes the factory and drops the reference the list held.
    void unregisterFactory(UWindowFactory* factory);
    int32 countFactories() const { return static_cast<int32>(factories.size()); }
    // The first registered factory whose isFactoryOf answers true, else null.
    UWindowFactory* findFactoryFor(UWindow* window) const;
    // The first registered factory with that ID (compared byte for byte), else null.
    UWindowFactory* findFactory(const char8* factoryID) const;

    // ---- Document layouts
    // A new layout (one reference for the caller) of the present windows, captured with the
    // busy flag set: empty name, ID -1, the screen size recorded.
    UWindowLayout* createDocumentLayout(FObject* context);
    // Restores a layout read from a project around the project's existing main window: the
    // main window takes its own state first, then the rest of the layout follows. When nothing
    // could be restored (object is no layout, the main window's state is missing or failed) the
    // main window is opened and brought to the front. Clears the busy flag in every case.
    // Whether the layout was applied.
    bool restoreDocumentLayout(UWindow* mainWindow, FObject* context, CmObject* object);
    // The busy flag: set by the project reader before it opens a project with a layout, read by
    // windows that open meanwhile.
    bool isRestoring() const { return (flags & kBusy) != 0; }
    void setRestoring(bool state = true);
    // The layout a legacy layout list selects ("WLay" of old project files: int32 marker, -1
    // for an empty list; int32 count, the layouts in their binary form, int32 index), with one
    // reference for the caller; null when the list does not read or the index selects nothing.
    UWindowLayout* readLegacyLayouts(CmArchive& archive);

    // ---- Workspaces (uwindowmanagerworkspaces.cpp)
    // Switches the workspace functions on, once: registers the manager as a command target and
    // the workspace key commands. Nothing in this program calls it.
    static void enable();
    static bool isEnabled();
    // Takes the switch back off and withdraws the manager from the command targets (tests only:
    // the key commands enable registered stay registered).
    static void switchOff();

    using LayoutList = std::vector<UWindowLayout*>; // each held with a reference

    const LayoutList& getGlobalLayouts() const { return globalLayouts; }
    const LayoutList& getWorkspaces() const { return workspaces; }
    const LayoutList& getProjectLayoutList() const { return projectLayoutList; }
    // The project layouts with "UseProjectLayouts", the global layouts otherwise.
    const LayoutList& getCurrentLayouts() const;
    UWindowLayout* getActiveWorkspace() const { return activeWorkspace; }
    UWindowLayout* getCurrentLayout() const { return currentLayout; }
    // Positions, -1 when none.
    int32 getActiveWorkspaceIndex() const;
    int32 getCurrentLayoutIndex() const;
    int32 countWorkspaces() const { return static_cast<int32>(workspaces.size()); }
    int32 countLayouts() const { return static_cast<int32>(getCurrentLayouts().size()); }

    bool hasOption(uint32 option) const { return (flags & option) != 0; }
    void setUseLayoutIDs(bool on);
    void setUseProjectLayouts(bool on);
    // Sets or clears the bit only.
    void setAutoInstantiate(bool on);
    bool isModified() const { return (flags & kModified) != 0; }
    void clearModified() { flags &= ~uint32(kModified); }

    // Layouts of the current layout list; names are "Not found" (translated) outside the list.
    String getLayoutName(int32 index) const;
    void setLayoutName(int32 index, const String& text);
    void setLayoutID(int32 index, int32 id);
    // A captured layout "Layout N" appended and made current: 1 with the dialog (-1 when it is
    // cancelled), the new position without.
    int32 newLayout(bool withDialog);
    void removeLayout(int32 index);
    bool restoreLayout(int32 index);
    bool recaptureLayout();
    void toggleLayoutLock(int32 index);
    void layoutToWorkspace(int32 index);

    String getWorkspaceName(int32 index) const;
    void setWorkspaceName(int32 index, const String& text);
    void setWorkspaceID(int32 index, int32 id);
    // A workspace "Workspace N" appended and activated: its position, -1 when the dialog is
    // cancelled.
    int32 newWorkspace(bool withDialog);
    // False for the active workspace.
    bool removeWorkspace(int32 index);
    bool activateWorkspace(int32 index);
    bool toggleWorkspaceLock(int32 index);
    bool workspaceToLayout(int32 index);
    // The first position whose layout has the ID in the workspaces or the current layout list.
    int32 indexOfID(int32 id, bool inWorkspaces) const;

    // The project's workspace tree: "Workspaces" ("Active Workspace Index", "Layouts") and
    // "Project Layouts" ("Layouts" of the current layout list).
    void storeWorkspaces(FAttributes& tree) const;
    // False without "Workspaces", nothing changed.
    bool restoreWorkspaces(FAttributes& tree);
    // The workspaces of a project that stores none.
    void resetWorkspaces();

    // The settings-file form: "Layouts" (the global layouts), "UseLayoutIDs",
    // "UseProjectLayouts", "AutoInstantiate".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // int32 version 1, int16 options, int32 0 (-1: no layouts), int32 count, the global layouts
    // in their binary form, int16 reserved word. Another version reads nothing more.
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;
    // The settings file "Window Layouts" (root "Layouts"); both do nothing while switched off.
    bool readSettings();
    bool writeSettings();

    // The layout dialog (unewlayoutdialog.h) that names a new or recaptured layout; true when
    // confirmed. Tests put their own in place (null: the dialog).
    using LayoutDialog = bool (*)(UWindowLayout& layout, const char16* title);
    static void setLayoutDialog(LayoutDialog dialog);
    static bool runLayoutDialog(UWindowLayout& layout, const char16* title);

    // ---- The active project (the project document's side)
    // The context of the workspace operations; not referenced, the document clears it first.
    void setCurrentProject(FObject* root);
    FObject* getCurrentProject() const { return context; }
    // The project's workspace tree as the project file stores it ("ProjectLayouts"), handed in
    // as the project becomes active (the caller keeps its reference): while switched on the
    // workspaces are restored from it, or reset when there is none; nothing while off.
    void setProjectLayouts(CmObject* tree);
    // As the project stops being active: while switched on a new tree of the workspaces for the
    // caller (one reference); null while off.
    CmObject* takeProjectLayouts();

    // ---- Workspaces menus and commands (uwindowmanagercommands.cpp)
    // The key commands' category and names.
    static constexpr const char8* kWorkspacesCategory = "Workspaces";
    static constexpr const char8* kLayoutCategory = "Window Layout";
    static constexpr const char8* kNewCommand = "New";
    static constexpr const char8* kLockCommand = "Lock/Unlock Active Workspace";
    static constexpr const char8* kOrganizeCommand = "Organize";
    static constexpr const char8* kRecaptureCommand = "Recapture";
    static constexpr const char8* kWorkspaceXCommand = "Workspace X";
    // Menu tags.
    enum MenuTags : int32 {
        kNewLayoutTag = 2,
        kOrganizeLayoutsTag = 3,
        kFirstLayoutTag = 4,
        kLastLayoutTag = 1003,
        kRecaptureTag = 1024,
        kNewWorkspaceTag = 1025,
        kFirstWorkspaceTag = 1026,
        kLastWorkspaceTag = 2025,
        kOrganizeTag = 2046,
        kLockTag = 2048
    };
    static constexpr int32 kMaxMenuWorkspaces = 9;
    // The skin template of the organizer window.
    static constexpr const char8* kOrganizerTemplate = "WindowLayoutManager";

    // A new Workspaces menu, filled and kept up to date by updateMenus (not owned; the holder
    // removes it with removeWorkspacesMenu before it goes).
    UMenu* createWorkspacesMenu();
    void removeWorkspacesMenu(UMenu* menu);
    // Refills the Workspaces menus and retitles the Window menu; nothing while switched off.
    void updateMenus();
    // The Window menu's title: "Window", with " (n)" or " (n.)" for the active workspace while
    // the workspace commands are available.
    String getWindowMenuTitle() const;
    // "Interpret" of the layout and workspace key commands, "MenuSelect" of the Workspaces menus
    // ("MenuCanSelect": the items keep their own state); -1 while switched off.
    int32 handleMessage(FMessage* message) override;
    // Raises the organizer window, or opens it from the skin template.
    void openOrganizer();

    // The registered key commands.
    static void registerKeyCommands();
    // The number in place of the first "%d" of a translated format.
    static String formatNumbered(const char16* format, int32 number);
    // The legacy state of the per-project switch: the project file keeps "ProjectLayouts" only
    // while the workspaces are switched on.
    bool isPerProjectLayout() const { return isEnabled(); }

    static constexpr const char8* kDefaultWorkspace = "Main";

    UWindowManager();
    // A copy whose lists hold clones of the layouts; context, menus and factories are not copied.
    UWindowManager(const UWindowManager& other);
    UWindowManager& operator=(const UWindowManager&) = delete;
    CmObject* clone() const override;

private:
    uint32 flags = kAutoInstantiate;
    std::vector<UWindowFactory*> factories; // each held with a reference

    // ---- Workspaces
    void setModified() { flags |= kModified; }
    void setFlag(uint32 flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    LayoutList& currentLayouts();
    UWindowLayout* layoutAt(int32 index) const;
    UWindowLayout* workspaceAt(int32 index) const;
    // A copy of the layout with or without the workspace flag.
    static UWindowLayout* copyLayout(const UWindowLayout& layout, bool workspace);
    // The present windows captured into a new layout with the name and ID (one reference).
    UWindowLayout* captureLayout(const String& name, int32 id, int16 extraFlags);
    // Puts replacement (its reference taken over) in place of the entry at index and keeps the
    // active workspace and current layout pointing into the list.
    void replaceIn(LayoutList& list, int32 index, UWindowLayout* replacement);
    static void clearList(LayoutList& list);
    void releaseWorkspaceLists();
    void fillWorkspacesMenu(UMenu& menu);

    int16 reservedWord = -1;
    LayoutList globalLayouts;
    LayoutList workspaces;
    LayoutList projectLayoutList;
    UWindowLayout* activeWorkspace = nullptr;
    UWindowLayout* currentLayout = nullptr;
    std::vector<UMenu*> workspacesMenus; // not owned
    FObject* context = nullptr;
};
