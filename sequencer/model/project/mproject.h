// `MProject`, the one project manager of the process: the list of open project roots (newest
// first, the active one always first), the active project and its switch, the listeners told of
// projects being added, removed, loaded, activated and deactivated (and asked before a removal),
// the current context of the active project and the application's take counter.
//
// The application makes the manager at start-up and installs it with `setInstance`; model and UI
// code reach it through `instance` (most often to ask for the active project), components that
// only know the class registry by creating the class id `IProjectManager::iid`, which answers the
// installed manager's interface (null while none is installed). Installing a manager also makes
// it the edit model's answer to "is this the active project" (mactiveproject.h).
//
// The list and the active-project pointer hold no references: the project document that owns a
// root keeps it alive while it is open. Listeners are not reference counted either.
//
// A switch deactivates the old root and activates the new one with the studio's devices
// suspended, a running transport stopped before and started again after it, and the new root's
// undo history made the application's. While a switch runs (also the deactivation inside a
// removal) removals and switches are refused; while a removal runs, switches are refused, and so
// is a second removal of the root being removed (its listeners hear "removed" once); a removal of
// another root from inside it runs.
// Main thread only; no lock.
#pragma once

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/project/iprojectmanager.h"

#include <atomic>
#include <vector>

class CmContainer;
class MContext;
class MRoot;

class MProject : public CmObject {
public:
    FOBJECT_TYPE(MProject, CmObject)

    // Empty lists, no active project, no context, no take counter.
    MProject();
    // A copy of both lists, the active project, the context (a reference added) and the take
    // counter; it is never installed.
    MProject(const MProject& other);
    MProject& operator=(const MProject&) = delete;
    // Releases the context; neither deactivates nor releases the projects. Withdraws itself when
    // it is the installed manager.
    ~MProject() override;

    CmObject* clone() const override { return new MProject(*this); }
    // Also answers IProjectManager.
    tresult queryInterface(const TUID& iid, void** obj) override;

    // The installed manager, or null. The installer keeps its own reference.
    static MProject* instance();
    // Installs manager (null withdraws) and sets (or withdraws) the edit model's active-project
    // query.
    static void setInstance(MProject* manager);
    // The class registry's creator for IProjectManager::iid: the installed manager's interface
    // with a reference added, or null.
    static FUnknown* createInstance();

    IProjectManager* getManagerInterface() { return &managerInterface; }

    // A project was opened or made: the first one opens the document state of the window
    // manager; listeners hear of it before it is put at the head of the list. Null and a root
    // already open are ignored.
    void addProject(MRoot* root);
    // False when the root is not open or a switch runs. Tells the listeners, takes the root out
    // of the list, drops the application's undo target and the current context when they are
    // the root's; the active project is marked closing and deactivated (devices suspended, busy
    // cursor shown) and none is active afterwards. The last one closes the document state.
    bool removeProject(MRoot* root);
    // The root goes (called by ~MRoot): when it is still open it leaves the list, and it stops
    // being the active project, the application's undo target and the holder of the current
    // context, without anyone being told
    // and without a deactivation. A document should remove its project before releasing it; this
    // only keeps the manager from pointing at a freed root when it did not.
    void forgetRoot(MRoot* root);
    // Makes root the active project (see above); it is put first in the list (and thereby opened
    // when it was not). True for the active project at once; false for null, during a removal or
    // another switch. Otherwise the result of activating the root.
    bool setActiveProject(MRoot* root);
    MRoot* getActiveProject() const { return activeProject; }
    bool isActiveProject(const MRoot* root) const { return root && root == activeProject; }
    bool isSwitching() const { return activating; }
    bool isRemoving() const { return removing; }

    // Every listener that answers IProjectLoadListener hears that root was loaded.
    void notifyProjectLoaded(MRoot* root, int32 flags);
    // False at the first listener that answers 1; later listeners are not asked.
    bool canRemoveProject(MRoot* root);
    // Appends the pool of every open project, in list order (projects without one add nothing).
    void collectPools(CmContainer& out) const;

    // The open projects (entries are `MRoot`, not owned).
    const CmLinkedList& getProjects() const { return projects; }
    int32 countProjects() const { return projects.count(); }
    MRoot* getProject(int32 index) const;

    void addListener(IProjectListener* listener) { listeners.push_back(listener); }
    void removeListener(IProjectListener* listener);

    // False when context is already the held one; else holds it (a reference added) in place of
    // the held one.
    bool setCurrentContext(MContext* context);
    MContext* getCurrentContext() const { return currentContext; }

    // The application's take counter (not owned). Set on the main thread; the record-path service
    // also reads it on the recorder's control thread.
    void setTakeCounter(ITakeCounter* counter) { takeCounter.store(counter, std::memory_order_release); }
    ITakeCounter* getTakeCounter() const { return takeCounter.load(std::memory_order_acquire); }

private:
    class ManagerInterface : public IProjectManager {
    public:
        explicit ManagerInterface(MProject& owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner.queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner.addRef(); }
        uint32 release() override { return owner.release(); }
        int32 countProjects() override { return owner.countProjects(); }
        IRoot* getProject(int32 index) override;
        IRoot* getActiveProject() override;
        void addListener(IProjectListener* listener) override { owner.addListener(listener); }
        void removeListener(IProjectListener* listener) override { owner.removeListener(listener); }

    private:
        MProject& owner;
    };

    // Releases the held context when it belongs to root.
    void dropContextOf(MRoot* root);

    ManagerInterface managerInterface{*this};
    bool activating = false;
    bool removing = false;
    // The roots whose removal is running, innermost last.
    std::vector<MRoot*> beingRemoved;
    CmLinkedList projects;
    std::vector<IProjectListener*> listeners;
    MRoot* activeProject = nullptr;
    MContext* currentContext = nullptr;
    std::atomic<ITakeCounter*> takeCounter{nullptr};
};
