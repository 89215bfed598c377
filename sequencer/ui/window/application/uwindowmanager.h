// `UWindowManager`: the window manager's state.
// - Whether a project document is open (flag 0x8). The project manager sets it when the first
//   project is opened and clears it when the last one is removed; a change is announced to the
//   manager's dependents (message 1) so that windows showing the state update.
// - The window factories (`UWindowFactory`, which add and remove themselves) and the window
//   layouts made from them: a layout stores, per open window that a registered factory knows,
//   the factory's class name and the window's state. Windows without a factory are not stored,
//   so a program without factories stores an empty set.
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

// The stored states of a set of windows: per window its factory's class name and attributes.
// Binary form: class version 1, then the count (bounded by kMaxEntries) and per entry the class
// name and the attributes.
class UWindowLayouts : public CmObject {
public:
    CMOBJECT_CLASS(UWindowLayouts, CmObject)

    static constexpr int32 kMaxEntries = 1024;

    UWindowLayouts() = default;
    UWindowLayouts(const UWindowLayouts& other);
    UWindowLayouts& operator=(const UWindowLayouts&) = delete;
    ~UWindowLayouts() override;
    CmObject* clone() const override { return new UWindowLayouts(*this); }

    int32 countEntries() const { return static_cast<int32>(entries.size()); }
    // Null when out of range.
    const char8* getClassName(int32 index) const;
    FAttributes* getAttributes(int32 index) const;
    // Takes the caller's reference on attributes.
    void addEntry(const char8* className, FAttributes* attributes);
    void removeAll();

    bool save(CmArchive& archive) override;
    // False for another class version, a count beyond kMaxEntries or a damaged entry; the
    // object is then empty.
    bool load(CmArchive& archive) override;
    bool isEqual(const CmObject* other) const override;

private:
    std::vector<std::pair<std::string, FAttributes*>> entries;
};

class UWindowManager : public FObject {
public:
    FOBJECT_TYPE(UWindowManager, FObject)

    // The keys of the manager's stored form.
    static constexpr const char8* kWorkspacesKey = "Workspaces";
    static constexpr const char8* kActiveWorkspaceKey = "Active Workspace Index";
    static constexpr const char8* kProjectLayoutsKey = "Project Layouts";

    enum Flags : uint32 { kDocumentOpen = 0x8 };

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

    // ---- Factories (called by `UWindowFactory`)
    void addFactory(UWindowFactory* factory);
    void removeFactory(UWindowFactory* factory);
    int32 countFactories() const { return static_cast<int32>(factories.size()); }
    UWindowFactory* findFactoryForWindow(UWindow* window) const;
    UWindowFactory* findFactory(const char8* windowClassName) const;

    // ---- Layouts
    // A new layouts object (owned by the caller) of the open windows a factory knows and that
    // belong to root (all such windows when root is null).
    UWindowLayouts* makeWindowLayouts(FObject* root);
    // Restores the layouts for root: windows of a factory that belong to root but are not in
    // layouts close, every entry whose factory is registered reopens with its state. window is
    // the window to keep in front afterwards (may be null). False when layouts is not a
    // `UWindowLayouts`.
    bool applyWindowLayouts(UWindow* window, FObject* root, CmObject* layouts);
    // A layouts object read from the archive (owned by the caller), null when it is damaged.
    UWindowLayouts* readWindowLayouts(CmArchive& archive);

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
    std::vector<UWindowFactory*> factories; // not owned
    std::vector<std::string> workspaces;
    int32 activeWorkspace = 0;
    FAttributes* projectLayoutSettings = nullptr; // "Project Layouts" as read
    FObject* currentProject = nullptr;
    CmObject* projectLayouts = nullptr;
    bool changed = false;
};
