#include "sequencer/ui/values/controllers/fcontrollergroup.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"

#include <cstring>

CMOBJECT_REGISTER(FControllerEntry, CmObject, 0)

namespace {

// The controller interface of a named object, or null; no reference kept.
IController* groupControllerOf(FUnknown* unknown) {
    if (!unknown) return nullptr;
    void* controller = nullptr;
    if (unknown->queryInterface(IController::iid, &controller) != kResultOk || !controller) return nullptr;
    // The answer is borrowed, as every pointer getObject hands out.
    static_cast<IController*>(controller)->release();
    return static_cast<IController*>(controller);
}

bool isGroupBlank(char8 c) {
    return c == ' ' || c == '\t';
}

} // namespace

//------------------------------------------------------------------------------------------------
// FControllerEntry

FControllerEntry::FControllerEntry() : child(nullptr) {}

FControllerEntry::FControllerEntry(const char8* name, IController* child)
    : name(name ? name : ""), child(child) {
    if (child) child->addRef();
}

FControllerEntry::FControllerEntry(const FControllerEntry& other)
    : CmObject(other), name(other.name), child(other.child) {
    if (child) child->addRef();
}

FControllerEntry::~FControllerEntry() {
    if (child) child->release();
    child = nullptr;
}

//------------------------------------------------------------------------------------------------
// FControllerGroup

FControllerGroup::FControllerGroup() : children(new CmLinkedList), resolvePaths(false), dispatching(false) {
    children->ownership = CmContainer::kOwning;
}

FControllerGroup::FControllerGroup(const FControllerGroup& other)
    : FController(other), children(new CmLinkedList), resolvePaths(other.resolvePaths),
      dispatching(other.dispatching) {
    children->ownership = CmContainer::kOwning;
    children->copyFrom(*other.children);
}

FControllerGroup::~FControllerGroup() {
    children->release();
    children = nullptr;
}

int32 FControllerGroup::handleMessage(FMessage* message) {
    if (dispatching) return 0;
    dispatching = true;
    int32 result = 0;
    // By index: a child may add or remove entries while it handles the message. The child is
    // held for its call, since removing its entry (perhaps by itself) releases it.
    for (int32 i = 0; FControllerEntry* entry = entryAt(i); ++i) {
        IController* child = entry->getChild();
        if (!child) continue;
        child->addRef();
        const int32 answer = child->handleMessage(message);
        child->release();
        if (answer == 1) {
            dispatching = false;
            return 1;
        }
        if (answer == 2) result = 2;
    }
    dispatching = false;
    return result;
}

bool FControllerGroup::checkCondition(const char8* name) {
    for (int32 i = 0; FControllerEntry* entry = entryAt(i); ++i) {
        IController* child = entry->getChild();
        if (!child) continue;
        child->addRef();
        const bool answer = child->checkCondition(name);
        child->release();
        if (answer) return true;
    }
    return false;
}

FUnknown* FControllerGroup::getObject(const char8* name) {
    if (IController* found = findController(name)) return found;
    return FController::getObject(name);
}

void FControllerGroup::addController(const char8* name, IController* child) {
    auto* entry = new FControllerEntry(name, child);
    if (!children->append(entry)) entry->release();
}

void FControllerGroup::removeController(IController* child) {
    for (int32 i = 0; FControllerEntry* entry = entryAt(i); ++i) {
        if (entry->getChild() == child) {
            children->removeObject(entry);
            return;
        }
    }
}

IController* FControllerGroup::getControllerAt(int32 index) const {
    FControllerEntry* entry = entryAt(index);
    return entry ? entry->getChild() : nullptr;
}

const char8* FControllerGroup::getControllerNameAt(int32 index) const {
    FControllerEntry* entry = entryAt(index);
    return entry ? entry->getName().text8() : nullptr;
}

int32 FControllerGroup::countControllers() const {
    return children->count();
}

FControllerEntry* FControllerGroup::entryAt(int32 index) const {
    if (index < 0 || index >= children->count()) return nullptr;
    return static_cast<FControllerEntry*>(children->at(index));
}

IController* FControllerGroup::findController(const char8* name) {
    if (!name || !*name) return nullptr;
    if (resolvePaths && strchr(name, '.')) {
        IController* current = getController();
        const char8* piece = name;
        while (current) {
            const char8* end = strchr(piece, '.');
            const char8* stop = end ? end : piece + strlen(piece);
            const char8* first = piece;
            while (first < stop && isGroupBlank(*first)) ++first;
            const char8* last = stop;
            while (last > first && isGroupBlank(last[-1])) --last;
            String part(first, int32(last - first), false);
            current = groupControllerOf(current->getObject(part.text8()));
            if (!end) break;
            piece = end + 1;
        }
        if (current) return current;
    }
    for (int32 i = 0; FControllerEntry* entry = entryAt(i); ++i)
        if (strcmp(entry->getName().text8(), name) == 0) return entry->getChild();
    return nullptr;
}
