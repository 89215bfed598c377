// `UWindowManager`: the window manager's state.
// - Whether a project document is open (flag 0x8). The project manager sets it when the first
//   project is opened and clears it when the last one is removed; a change is announced to the
//   manager's dependents (message 1) so that windows showing the state update.
// - The window factories (`UWindowFactory`, which register themselves as they are made and are
//   held with a reference until unregistered) and the document layout: the `UWindowLayout`
//   (uwindowlayout.h) a project stores as "WindowLayouts", captured with the busy flag (0x4)
//   set so that it records the screen size, and restored around the project's main window.
//   Windows without a factory are not stored, so a program without factories stores an empty
//   layout.
// - The workspaces: named layouts, the active one's index and the per-project layout switch
//   (off; the project-layout settings are kept as read and written back unchanged).
// - The current project (not referenced; the project document sets and clears it) and the
//   project layouts it hands over while it is the active document.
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
class UWindow;
class UWindowFactory;
class UWindowLayout;

class UWindowManager : public FObject {
public:
    FOBJECT_TYPE(UWindowManager, FObject)

    // The keys of the manager's stored form.
    static constexpr const char8* kWorkspacesKey = "Workspaces";
    static constexpr const char8* kActiveWorkspaceKey = "Active Workspace Index";
    static constexpr const char8* kProjectLayoutsKey = "Project Layouts";

    enum Flags : uint32 { kBusy = 0x4, kDocumentOpen = 0x8 };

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

    // ---- Workspaces
    // Takes "Workspaces" (a list of names), "Active Workspace Index" and "Project Layouts" (kept
    // as given); missing keys give the defaults.
    void setWorkspaces(FAttributes& attributes);
    // One workspace, "Main", active.
    void setDefaultWorkspaces();
    // Stores the current workspaces under the keys setWorkspaces takes.
    void fillWorkspaces(FAttributes& attributes) const;
    int32 countWorkspaces() const { return static_cast<int32>(workspaces.size()); }
    const std::string& getWorkspaceName(int32 index) const;
    int32 getActiveWorkspaceIndex() const { return activeWorkspace; }
    // The per-project layout switch: off.
    bool isPerProjectLayout() const { return false; }

    // ---- The current project
    // Not referenced; the document clears it before it goes.
    void setCurrentProject(FObject* root);
    FObject* getCurrentProject() const { return currentProject; }
    // The project layouts of the active document (a reference is added; null: the defaults).
    void setProjectLayouts(CmObject* layouts);
    // The project layouts handed back to the document: the caller receives a reference; null
    // when there are none.
    CmObject* takeProjectLayouts();

    // Whether the workspaces or layouts changed since the last refresh.
    bool hasChanges() const { return changed; }
    // Brings the stored state up to date and clears the change test.
    void refresh();
    // Marks a change (a window was moved, a workspace switched).
    void setChanged() { changed = true; }

    static constexpr const char8* kDefaultWorkspace = "Main";

private:
    UWindowManager();

    uint32 flags = 0;
    std::vector<UWindowFactory*> factories; // each held with a reference
    std::vector<std::string> workspaces;
    int32 activeWorkspace = 0;
    FAttributes* projectLayoutSettings = nullptr; // "Project Layouts" as read
    FObject* currentProject = nullptr;
    CmObject* projectLayouts = nullptr;
    bool changed = false;
};
