// `FControllerGroup`, a controller that forwards to named child controllers, and its entry
// `FControllerEntry`.
//
// A group answers a message by asking its children in order (a child that handled it ends the
// walk), a condition when one child answers it, and a name with the child of that name, or, with
// path resolution on, a dotted path walked through the children's `getObject`. It holds one
// reference on each child until the entry is removed or the group goes. Main thread only; the
// dispatch guard only stops a message that comes back through a child on the same thread.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/controllers/fcontroller.h"

class CmLinkedList;

// One named child of a group; it holds a reference on the child.
class FControllerEntry : public CmObject {
public:
    CMOBJECT_CLASS(FControllerEntry, CmObject)

    FControllerEntry();
    FControllerEntry(const char8* name, IController* child);
    FControllerEntry(const FControllerEntry& other);
    FControllerEntry& operator=(const FControllerEntry&) = delete;
    ~FControllerEntry() override;

    CmObject* clone() const override { return new FControllerEntry(*this); }

    const String& getName() const { return name; }
    IController* getChild() const { return child; }

private:
    String name;
    IController* child;
};

// Answers the class name of `FController`: it is a controller to everyone who asks by name.
class FControllerGroup : public FController {
public:
    FControllerGroup();
    FControllerGroup(const FControllerGroup& other);
    ~FControllerGroup() override;

    CmObject* clone() const override { return new FControllerGroup(*this); }

    // 1 as soon as a child handled the message; 2 when a child answered 2 and nobody handled it;
    // 0 otherwise, and for a message that comes back while the group is dispatching.
    int32 handleMessage(FMessage* message) override;
    bool checkCondition(const char8* name) override;
    // `findController`, else the named objects.
    FUnknown* getObject(const char8* name) override;

    void addController(const char8* name, IController* child);
    // Removes the first entry whose child is this very pointer.
    void removeController(IController* child);
    // No reference added; null out of range.
    IController* getControllerAt(int32 index) const;
    const char8* getControllerNameAt(int32 index) const;
    // The path through the children when resolvePaths is on and the name holds '.', else (and
    // when the path does not lead anywhere) the child whose name is the whole name; no reference
    // added.
    IController* findController(const char8* name);

    void setResolvePaths(bool on) { resolvePaths = on; }
    bool getResolvePaths() const { return resolvePaths; }
    int32 countControllers() const;

private:
    FControllerEntry* entryAt(int32 index) const;

    CmLinkedList* children;
    bool resolvePaths;
    bool dispatching;
};
