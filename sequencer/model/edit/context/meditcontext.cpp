#include "sequencer/model/edit/context/meditcontext.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"

#include <utility>
#include <vector>

namespace {

// Made once and never destroyed: contexts that outlive static data (singletons released at exit)
// still leave the lists safely.
CmLinkedList& editContextList = *new CmLinkedList;
CmLinkedList& orphanContextList = *new CmLinkedList;

uint8* automationFollowsEvents = nullptr;

// The edit contexts registered when a walk began. A walk may tell dependents, which may make or
// destroy edit contexts: a context destroyed meanwhile is cleared from every running walk, one
// made meanwhile is not visited. Walks nest on the main thread.
class ContextWalk {
public:
    ContextWalk() : outer(current) {
        contexts.reserve(size_t(editContextList.count()));
        for (CmLinkedListIterator it(&editContextList); !it.isDone();)
            contexts.push_back(static_cast<MEditContext*>(it.next()));
        current = this;
    }
    // A walk over chosen contexts only.
    explicit ContextWalk(std::vector<MEditContext*> chosen) : contexts(std::move(chosen)), outer(current) {
        current = this;
    }
    ~ContextWalk() { current = outer; }
    ContextWalk(const ContextWalk&) = delete;
    ContextWalk& operator=(const ContextWalk&) = delete;

    // Entries may be null: destroyed during the walk.
    std::vector<MEditContext*> contexts;

    static void forget(const MEditContext* context) {
        for (ContextWalk* walk = current; walk; walk = walk->outer)
            for (MEditContext*& entry : walk->contexts)
                if (entry == context) entry = nullptr;
    }

private:
    ContextWalk* outer;
    static inline ContextWalk* current = nullptr;
};

// While set, contexts that change keep their change message here (each once, with a reference)
// instead of telling their dependents at once.
std::vector<MEditContext*>* heldBackContextChanges = nullptr;

class ContextChangesHeldBack {
public:
    explicit ContextChangesHeldBack(std::vector<MEditContext*>& list) : outer(heldBackContextChanges) {
        heldBackContextChanges = &list;
    }
    ~ContextChangesHeldBack() { heldBackContextChanges = outer; }
    ContextChangesHeldBack(const ContextChangesHeldBack&) = delete;
    ContextChangesHeldBack& operator=(const ContextChangesHeldBack&) = delete;

private:
    std::vector<MEditContext*>* outer;
};

void announceContextChange(MEditContext* context) {
    if (!heldBackContextChanges) {
        context->notifyChanged(1);
        return;
    }
    for (MEditContext* held : *heldBackContextChanges)
        if (held == context) return;
    context->addRef();
    heldBackContextChanges->push_back(context);
}

bool showsEvent(MDataNode* node, MEvent* event) {
    return node && event && node->getUsers().containsIdentical(event);
}

bool isExtraNodeOf(MEvent* event, MDataNode* node) {
    const int32 extras = event->countExtraNodes();
    for (int32 i = 0; i < extras; ++i)
        if (event->getExtraNode(i) == node) return true;
    return false;
}

} // namespace

const CmLinkedList& gEditContexts = editContextList;
const CmLinkedList& gOrphanEditContexts = orphanContextList;

MEditContext::MEditContext(MRoot* root) : MContext(static_cast<MEvent*>(root)) {
    registerContext();
}

MEditContext::MEditContext(MEvent* object, MDataNode* node) : MContext(object, node) {
    if (object) {
        lastOffset = object->getOffset();
    } else if (node) {
        followedNode = node;
        followedNode->addRef();
        followedNode->addDependent(this);
        flags |= EditContextFollowsNode;
    }
    registerContext();
}

MEditContext::MEditContext(MContext* parent, MEvent* object) : MContext(parent, object), parent(parent) {
    if (parent) parent->addRef();
    if (object) lastOffset = object->getOffset();
    registerContext();
    adoptOrphans();
}

MEditContext::MEditContext(const MEditContext& other)
    : MContext(other), IEditContext(), parent(other.parent) {
    if (parent) parent->addRef();
    if (MEvent* object = getObject()) lastOffset = object->getOffset();
    registerContext();
}

MEditContext::~MEditContext() {
    ContextWalk::forget(this);
    editContextList.removeObject(this);
    orphanContextList.removeObject(this);
    if (followedNode) {
        followedNode->removeDependent(this);
        followedNode->release();
        followedNode = nullptr;
    }
    flags &= ~EditContextFollowsNode;
    if (parent) parent->release();
    parent = nullptr;
}

void MEditContext::registerContext() {
    editContextList.append(this);
}

tresult MEditContext::queryInterface(const TUID& queried, void** obj) {
    if (queried == IEditContext::iid) {
        addRef();
        *obj = static_cast<IEditContext*>(this);
        return kResultOk;
    }
    return MContext::queryInterface(queried, obj);
}

CmObject* MEditContext::clone() const {
    return new MEditContext(*this);
}

void MEditContext::notify(CmObject* sender, int32) {
    MDataNode* node = getDataNode();
    if (!sender || sender != static_cast<CmObject*>(node)) return;
    bind(parent, getObject(), node);
}

MDataNode* MEditContext::nodeToFollow() const {
    MEvent* object = getObject();
    if (!object) return getDataNode();
    if (object == static_cast<MEvent*>(getRoot())) return getDataNode();
    // A context made for one of the object's extra nodes (lanes, automation) keeps showing it.
    MDataNode* own = getDataNode();
    if (own && own != object->getDataNode() && isExtraNodeOf(object, own)) return own;
    return object->getDataNode();
}

bool MEditContext::isAncestorOf(const MContext* context) const {
    while (context) {
        if (context == this) return true;
        if (!context->isTypeOf("MEditContext")) return false;
        context = static_cast<const MEditContext*>(context)->parent;
    }
    return false;
}

void MEditContext::update(bool force) {
    MEvent* object = getObject();

    // The object has left the container of the parent's object: follow it into the new one.
    if (parent && object) {
        MDataNode* parentNode = parent->getDataNode();
        MDataNode* holding = object->getParentNode();
        if (parentNode && (parentNode->getUpdateFlags() & MDataNode::UpdateList) && holding &&
            !object->isReadOnly() && !showsEvent(holding, parent->getObject())) {
            MEditContext* found = nullptr;
            for (CmLinkedListIterator users(&holding->getUsers()); !users.isDone() && !found;) {
                auto* user = static_cast<MEvent*>(users.next());
                for (CmLinkedListIterator it(&editContextList); !it.isDone();) {
                    auto* context = static_cast<MEditContext*>(it.next());
                    if (context->getObject() == user && !isAncestorOf(context)) {
                        found = context;
                        break;
                    }
                }
            }
            if (found) {
                orphanContextList.removeObject(this);
                setParent(found);
            } else if (!orphanContextList.containsIdentical(this)) {
                // Entered once: the destructor removes one entry.
                orphanContextList.append(this);
            }
            return;
        }
    }

    MDataNode* node = nodeToFollow();
    const double offset = object ? object->getOffset() : 0.0;

    bool chainClean = true;
    for (const MEditContext* context = this; context && context->parent;) {
        MDataNode* contextNode = context->getDataNode();
        if (contextNode &&
            (contextNode->getUpdateFlags() & (MDataNode::UpdateContent | MDataNode::UpdateEvents))) {
            chainClean = false;
            break;
        }
        MContext* up = context->parent;
        context = up->isTypeOf("MEditContext") ? static_cast<const MEditContext*>(up) : nullptr;
    }
    // Nothing on the chain changed: only the object's offset can have moved the content. When it
    // did, the context binds again before it tells, so that dependents read the new origin.
    if (!force && node == getDataNode() && parent &&
        (!node || node->getTimeDomain().isSameAs(getTimeDomain())) && chainClean && offset == lastOffset)
        return;

    const double oldStart = getStart().value;
    const double oldEnd = getEnd().value;
    MDataNode* oldNode = getDataNode();
    const bool domainChanged = node && (!node->getTimeDomain().isSameAs(getTimeDomain()) ||
                                        (node->getUpdateFlags() & MDataNode::UpdateDomain));
    bind(parent, object, node);
    const bool changed = getStart().value != oldStart || offset != lastOffset || node != oldNode || force ||
                         domainChanged || getEnd().value != oldEnd;
    lastOffset = offset;
    if (changed) announceContextChange(this);
}

void MEditContext::setParent(MContext* newParent) {
    if (!newParent || newParent == parent || isAncestorOf(newParent)) return;
    newParent->addRef();
    MContext* old = parent;
    parent = newParent;
    bind(parent, getObject(), getDataNode());
    if (old) old->release();
    announceContextChange(this);
}

double MEditContext::rebind() {
    MEvent* object = getObject();
    bind(parent, object, getDataNode());
    lastOffset = object ? object->getOffset() : 0.0;
    return lastOffset;
}

void MEditContext::adoptOrphans() {
    MEvent* object = getObject();
    if (!object) return;
    std::vector<MEditContext*> adopted;
    for (CmLinkedListIterator it(&orphanContextList); !it.isDone();) {
        auto* orphan = static_cast<MEditContext*>(it.next());
        MEvent* orphanObject = orphan->getObject();
        if (orphan != this && orphanObject && showsEvent(orphanObject->getParentNode(), object))
            adopted.push_back(orphan);
    }
    // Each adoption tells the orphan's dependents, which may destroy orphans not yet adopted.
    ContextWalk walk(std::move(adopted));
    for (MEditContext*& orphan : walk.contexts) {
        if (!orphan) continue;
        orphanContextList.removeObject(orphan);
        orphan->setParent(this);
    }
}

MEditContext* MEditContext::findByNode(MDataNode* node) {
    for (CmLinkedListIterator it(&editContextList); !it.isDone();) {
        auto* context = static_cast<MEditContext*>(it.next());
        if (context->getDataNode() == node) return context;
    }
    return nullptr;
}

MEditContext* MEditContext::findByObjectAndNode(MEvent* object, MDataNode* node) {
    for (CmLinkedListIterator it(&editContextList); !it.isDone();) {
        auto* context = static_cast<MEditContext*>(it.next());
        if (context->getObject() == object && context->getDataNode() == node) return context;
    }
    return nullptr;
}

bool MEditContext::collectByObject(MEvent* object, CmContainer& out) {
    for (CmLinkedListIterator it(&editContextList); !it.isDone();) {
        auto* context = static_cast<MEditContext*>(it.next());
        if (context->getObject() == object) {
            // Without a reference: a list that owns or shares its entries gets one of its own.
            if (out.getOwnership() == CmContainer::kOwning) context->addRef();
            out.add(context);
        }
    }
    return !out.isEmpty();
}

void MEditContext::updateContextsOfRoot(MRoot* root, bool force) {
    if (!root) return;
    std::vector<MEditContext*> changed;
    {
        // The contexts read the node tree under the root's read lock, so that no structural edit
        // on another thread changes it meanwhile. Their dependents hear of the changes after the
        // lock is given back: they may take the root's plain lock, never taken under the read lock.
        ContextChangesHeldBack holding(changed);
        root->lockRead();
        ContextWalk walk;
        for (MEditContext*& context : walk.contexts)
            if (context && context->getRoot() == root) context->update(force);
        root->unlockRead();
    }
    for (MEditContext* context : changed) {
        context->notifyChanged(1);
        context->release();
    }
}

void MEditContext::updateSampleContexts() {
    ContextWalk walk;
    for (MEditContext*& context : walk.contexts)
        if (context && context->getTimeDomain().type == TTimeDomain::kSamples) context->update(false);
}

int32 MEditContext::rebindContextsOf(MEvent* event) {
    if (!event) return 0;
    int32 count = 0;
    ContextWalk walk;
    for (MEditContext*& context : walk.contexts) {
        if (context && context->getObject() == event) {
            context->rebind();
            ++count;
        }
    }
    return count;
}

IEditContext* MEditContext::createChildContext(FUnknown* event) {
    MEvent* child = castToMEvent(castToCmObject(event));
    if (!child || !child->getDataNode()) return nullptr;
    auto* context = new MEditContext(this, child);
    return static_cast<IEditContext*>(context);
}

IEditContext* MEditContext::getParentContext() {
    auto* edit = parent ? dynamic_cast<MEditContext*>(parent) : nullptr;
    return edit ? static_cast<IEditContext*>(edit) : nullptr;
}

IEventObject* MEditContext::getContextObject() {
    MEvent* object = getObject();
    return object ? object->getEventObject() : nullptr;
}

MEditContext* castToMEditContext(FUnknown* pointer) {
    CmObject* object = castToCmObject(pointer);
    // The class test names the class; the C++ type keeps a look-alike from being taken for one.
    return object && object->isTypeOf("MEditContext") ? dynamic_cast<MEditContext*>(object) : nullptr;
}

void setAutomationFollowingEventsFlag(uint8* flag) {
    automationFollowsEvents = flag;
}

bool isAutomationFollowingEvents() {
    return automationFollowsEvents && *automationFollowsEvents != 0;
}

void setAutomationFollowingEvents(bool on) {
    if (automationFollowsEvents) *automationFollowsEvents = on ? 1 : 0;
}
