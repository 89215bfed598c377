// `MEditContext`, the context that editors, tools and the project window keep while they show
// something, and the process-wide lists of edit contexts.
//
// A plain `MContext` is a snapshot. An edit context follows the model: the project root's update
// pass asks every edit context of that root to re-evaluate itself (`updateContextsOfRoot`), and a
// context that finds its placement really changed binds again and tells its dependents (change
// message 1). It keeps the edit context of its parent object (with a reference), finds a new
// parent when its object moves into another container, and waits in `gOrphanEditContexts` when
// no context for the new container exists yet; the next child context made for that container
// adopts it. A context made for a node without an object follows that node as its dependent.
//
// Every edit context is entered in `gEditContexts` from construction to destruction, in order of
// creation. The lists hold no references: contexts belong to their creators. Walks over the list
// that may tell dependents (which may make or destroy edit contexts) skip the contexts destroyed
// meanwhile and leave out those made meanwhile.
//
// Main thread only; the root's update pass runs with the root's read lock held.
#pragma once

#include "sequencer/model/edit/context/ieditcontext.h"
#include "sequencer/model/edit/context/mcontext.h"

class CmContainer;
class CmLinkedList;

class MEditContext : public MContext, public IEditContext {
public:
    FOBJECT_TYPE(MEditContext, MContext)

    enum Flags : int32 {
        // The context is a dependent of its data node and binds again when the node notifies.
        EditContextFollowsNode = 0x2,
    };

    // A root context for the project root: no parent, lastOffset 0.
    explicit MEditContext(MRoot* root);
    // A root context bound to object with node given explicitly (either may be null). Without an
    // object but with a node, the context follows the node (EditContextFollowsNode).
    MEditContext(MEvent* object, MDataNode* node);
    // A child context of parent (kept with a reference) for object; then adopts the orphans whose
    // object now lies in object's content.
    MEditContext(MContext* parent, MEvent* object);
    // The placement, the same parent (with a reference of its own), flags 0.
    MEditContext(const MEditContext& other);
    MEditContext& operator=(const MEditContext&) = delete;
    // Stops following the node, releases the parent and leaves both lists.
    ~MEditContext() override;

    // `IEditContext::iid` answers the edit context interface; other ids go to `FObject`.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    CmObject* clone() const override;
    // Binds again when sender is the context's data node; other senders are ignored.
    void notify(CmObject* sender, int32 message) override;
    // The dependent callback keeps its name beside the re-evaluation below.
    using CmObject::update;

    // Re-evaluates the placement after a change of the model: when the object has left the
    // parent's container, takes the context of the new container as parent (or waits as an
    // orphan) and ends. When nothing on the chain changed and the object's offset is the one
    // last seen, nothing happens; otherwise it binds again and notifies (1) when the placement
    // changed or force is set.
    void update(bool force);
    // Nothing for null or the current parent; otherwise keeps newParent (with a reference),
    // binds again and notifies (1).
    void setParent(MContext* newParent);
    // Binds again with the current parent, object and node; lastOffset takes the object's offset,
    // which is answered (0 without an object).
    double rebind();
    // Every orphan whose object lies in a node that shows this context's object takes this
    // context as parent and leaves the orphan list.
    void adoptOrphans();

    MContext* getParent() const { return parent; }
    int32 getFlags() const { return flags; }
    double getLastOffset() const { return lastOffset; }

    // The first registered edit context whose data node is node, or null.
    static MEditContext* findByNode(MDataNode* node);
    // The first registered edit context with that object and data node, or null.
    static MEditContext* findByObjectAndNode(MEvent* object, MDataNode* node);
    // Adds every registered edit context whose object is object to out (without reference); true
    // when out is not empty afterwards.
    static bool collectByObject(MEvent* object, CmContainer& out);

    // The root's update pass: `update(force)` on every edit context whose root is root, in order
    // of registration; force when the project's tempo or signature map changed in the pass. Call
    // it while the pass's nodes still carry their pending update flags (before their
    // onChangeDelivered), since the container check reads them. The contexts are updated under
    // the root's read lock; the changed ones tell their dependents after it, in the same order.
    static void updateContextsOfRoot(MRoot* root, bool force);
    // What the application layer runs after a change of the sample rate: `update(false)` on every
    // edit context whose domain is samples.
    static void updateSampleContexts();
    // Every edit context that shows event binds again from it (`rebind`), as a container event
    // asks after it changed its own content; answers how many there were.
    static int32 rebindContextsOf(MEvent* event);

    // The running edit (meditcontextedits.cpp): the edit contexts an edit put events into and
    // those events, in the order noted, until the edit is finished. The lists hold a reference on
    // each context and event. Main thread.
    static void noteEditedEvent(MEditContext* context, MEvent* event);
    // Appends to list the events the running edit put into its contexts (only into contexts with
    // context's data node, when a context is given); true when an edit context was visited.
    static bool collectEditedEvents(MContext* context, CmContainer& list);
    // Selects those events. The edit model keeps no selection of its own (the viewers do):
    // nothing here.
    static void selectEditedEvents(MContext* context);
    // Closes the running edit: the lists are emptied.
    static void finishEdit();

    // IEditContext.
    IEditContext* createChildContext(FUnknown* event) override;
    IEditContext* getParentContext() override;
    IEventObject* getContextObject() override;
    double secondsToTicks(double seconds) override { return MContext::secondsToTicks(seconds); }
    double ticksToSeconds(double ticks) override { return MContext::ticksToSeconds(ticks); }
    using MContext::secondsToTicks;
    using MContext::ticksToSeconds;

private:
    void registerContext();
    // The node the update compares with the context's own: the context's node when the object
    // is the root or shows that node as an extra node, else the object's content node.
    MDataNode* nodeToFollow() const;
    // Whether context is this one or an edit context below it (taking it as parent would make a
    // loop of references).
    bool isAncestorOf(const MContext* context) const;

    int32 flags = 0;
    MContext* parent = nullptr;
    double lastOffset = 0.0;
    // The node this context is a dependent of (with a reference, so that it outlives the
    // registration), while EditContextFollowsNode is set.
    MDataNode* followedNode = nullptr;
};

// The edit context behind an interface pointer (any of its interfaces), or null; adds no
// reference.
MEditContext* castToMEditContext(FUnknown* pointer);

// Every living edit context in order of creation, and those whose object left its parent's
// container before a context for the new container existed. Neither holds references; only
// `MEditContext` changes them.
extern const CmLinkedList& gEditContexts;
extern const CmLinkedList& gOrphanEditContexts;

// The editing layer's "Automation follows Events" option, handed to the model as a pointer to the
// preference's flag byte (null to withdraw it). Without a pointer the option reads false and
// setting it does nothing.
void setAutomationFollowingEventsFlag(uint8* flag);
bool isAutomationFollowingEvents();
void setAutomationFollowingEvents(bool on);
