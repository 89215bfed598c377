// The interfaces of the project manager (`MProject`, mproject.h): the manager's own interface,
// which components that only know the class registry get by creating the class id
// `IProjectManager::iid`, the listener interface told of projects being added, removed,
// activated and deactivated, the two optional listener interfaces asked for by interface query,
// and the take counter the application layer installs.
//
// Results follow the reference-counted interface pattern. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IRoot;

// Told of the open projects; registered with the manager as such (the manager never queries for
// it) and not reference counted by it. Each operation gets the root interface of the project
// concerned.
class IProjectListener : public FUnknown {
public:
    // {9E4B1C53-6F0A-4D27-B8E1-3C5A70D2E684}
    static constexpr TUID iid = makeTUID(0x9E4B1C53, 0x6F0A4D27, 0xB8E13C5A, 0x70D2E684);

    // Each step does nothing unless a listener overrides it, so that a listener names only the
    // steps it hears.
    // After the project became the active one.
    virtual void projectActivated(IRoot*) {}
    // Before the previous active project is deactivated.
    virtual void projectDeactivated(IRoot*) {}
    // Before the project enters the list of open projects.
    virtual void projectAdded(IRoot*) {}
    // When the removal of the project starts.
    virtual void projectRemoved(IRoot*) {}
    // 1 vetoes the removal of the project; anything else allows it (0 here).
    virtual int32 mayRemoveProject(IRoot*) { return 0; }
};

// Optional: told when a project has been read (flags as the reader passes them).
class IProjectLoadListener : public FUnknown {
public:
    // {04A1D438-482A-4D8C-8CA7-6ED50640A914}
    static constexpr TUID iid = makeTUID(0x04A1D438, 0x482A4D8C, 0x8CA76ED5, 0x0640A914);

    virtual void projectLoaded(IRoot* root, int32 flags) = 0;
};

// Optional: told during a switch of the active project, before the new project is activated.
class IProjectActivationListener : public FUnknown {
public:
    // {7A43C28E-BAC2-48D1-B72D-1AA220FEBF10}
    static constexpr TUID iid = makeTUID(0x7A43C28E, 0xBAC248D1, 0xB72D1AA2, 0x20FEBF10);

    virtual void projectActivating(IRoot* root) = 0;
};

// The manager's interface; its id is the class id under which the class registry makes it.
class IProjectManager : public FUnknown {
public:
    // {3D7C2813-8ABF-4AAE-A23A-11BF37214C36}
    static constexpr TUID iid = makeTUID(0x3D7C2813, 0x8ABF4AAE, 0xA23A11BF, 0x37214C36);

    // The number of open projects.
    virtual int32 countProjects() = 0;
    // The root interface of the project at that list position (newest and active first); null
    // out of range. No reference added.
    virtual IRoot* getProject(int32 index) = 0;
    // The root interface of the active project, or null. No reference added.
    virtual IRoot* getActiveProject() = 0;
    // Appends the listener (the same one may be registered twice); not reference counted.
    virtual void addListener(IProjectListener* listener) = 0;
    // Removes the first registration of the listener; nothing when it is not registered.
    virtual void removeListener(IProjectListener* listener) = 0;
};

// The application layer's take counter: the number the next recorded take is named with. Read
// by the record-path service on the main thread and the recorder's control thread, advanced on
// the transport's thread: implementations keep the number atomic.
class ITakeCounter {
public:
    virtual ~ITakeCounter() = default;
    virtual int64 getTakeCount() = 0;
};
