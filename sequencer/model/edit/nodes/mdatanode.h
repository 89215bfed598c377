// `MDataNode`, the base of every container of events in the edit model: the track list, the
// content node of each track, part and lane nodes, the tempo and signature maps, virtual groups.
//
// A node owns no events itself; its subclasses keep them (`MListNode`, `MArrayNode`) and hand
// out accessors (`MAccessor`) through which they are read and changed. The base keeps what all
// containers share: a name, the project root it belongs to, the time domain its event times are
// measured in, the events that show it as their content (its users, the first one primary), a
// cached instance count, the cached range of its events' priorities and a word of pending
// update flags.
//
// The links between an event, the node that holds it, its content node and that node's users
// are kept only here: a container calls eventAdded / eventRemoved after it inserted or removed
// an event, and an event calls addUser / removeUser when it takes or drops a node as content.
//
// Changes never reach dependents directly. A node raises update flags and asks its root's
// updater to queue it; the root's update pass on the main thread carries the flags upward and
// delivers change message 1, then calls onChangeDelivered, which resets the flags. A node
// without a root uses the ordinary deferred notification of `FObject`.
//
// Everything runs on the thread that edits the model (the main thread), except that a node may
// be queued in its root's updater from any thread (see the node flags word). The root's
// reader/writer lock guards readers of the containers; lockRoot exposes it to accessors.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

#include <atomic>

class CmOrderedArray;
class MAccessor;
class MEvent;
class MRoot;

class MDataNode : public CmObject {
public:
    CMOBJECT_CLASS(MDataNode, CmObject)

    // Bits of the node flags word.
    enum NodeFlags : uint32 {
        // Waits in its root's update queue; set and cleared only by the root's updater.
        NodeQueued = 0x2,
        // Changes of events are reported as time ranges to the tracks that show the node.
        NodeReportsChanges = 0x8,
        // The project's track list.
        NodeTrackList = 0x10,
        // "MaxPrio" and "MinPrio" hold the current priority range.
        NodePriorityCached = 0x20,
        // The cached instance count is valid.
        NodeCountCached = 0x40,
        // Adding or removing events raises no UpdateContent.
        NodeQuiet = 0x80,
        NodeLane = 0x100,
        // List nodes: the time index must be rebuilt.
        NodeIndexStale = 0x200,
        // List nodes: the node keeps a time index.
        NodeIndexed = 0x400,
        // List nodes: every event starts after the one before it; a conversion of the node's
        // positions nudges starts that would meet apart.
        NodeStrictOrder = 0x4,
        // Bits the copy constructor takes over.
        kCopiedNodeFlags = NodeStrictOrder | NodeReportsChanges,
    };

    // Bits of the pending update flags; 0x100 and bits above 0x200 belong to other node kinds
    // and are carried unchanged.
    enum UpdateFlags : uint32 {
        // An event entered or left the node, or an event's content changed.
        UpdateContent = 0x1,
        // Any change, entry, removal or rename of an event.
        UpdateEvents = 0x2,
        // The node was renamed.
        UpdateName = 0x4,
        // The number of places the node appears at may have changed.
        UpdateInstances = 0x8,
        // An event entered or left the node (goes upward only from the track list).
        UpdateList = 0x10,
        // The time domain was replaced.
        UpdateDomain = 0x20,
        // An event of a node whose primary user is a track changed.
        UpdateTrackContent = 0x40,
        // The contexts the node is shown in changed.
        UpdateContexts = 0x200,
    };

    // Accessor modes of newAccessor.
    enum AccessMode : int32 { kRead = 0, kWrite = 1, kUnlocked = 2 };
    // Kinds of lockRoot.
    enum LockKind : int32 { kReaderLock = 0, kWriterLock = 1 };

    // The end of the time line in seconds: the range that dirties a whole track.
    static constexpr double kTimelineEnd = 2592000.0;
    // Priorities outside [kLowestPriority, kHighestPriority] make the node renumber them.
    static constexpr int32 kHighestPriority = 0x3FFFFFFF;
    static constexpr int32 kLowestPriority = -0x40000000;

    // Null gives an empty name. Seconds domain, flags NodeReportsChanges, no root, no users.
    explicit MDataNode(const char16* name = nullptr);
    // The attribute entries not marked as not copied, the name, the domain and the flags of
    // kCopiedNodeFlags; root, users, caches and update flags start empty.
    MDataNode(const MDataNode& other);
    MDataNode& operator=(const MDataNode&) = delete;
    ~MDataNode() override;

    CmObject* clone() const override;
    // Both forward to the root's update queue (or, without a root, to the deferred notification
    // of `FObject`).
    void notifyChanged(int32 message) override;
    void notifyChangedLater(int32 message) override;
    // Resets the update flags once a change was delivered; a primary track user is told
    // "UpdateDone" and its dirty range is cleared under the root's writer lock.
    void onChangeDelivered(int32 message) override;
    // The name, then the time domain (the process-local form while the in-memory clone flag is
    // set, naming maps by their live-map keys). True when the archive reports no error. A load
    // whose domain cannot be read answers false and keeps the name; a domain whose maps are not
    // live any more reads as seconds.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // "Name" (only when not empty) and the domain under "Domain".
    bool storeAttributes(FAttributes& attributes) override;
    // A missing "Name" gives an empty name; the result is that of the domain.
    bool restoreAttributes(FAttributes& attributes) override;

    // Case-sensitive: an equal name changes nothing; another raises UpdateEvents | UpdateName and
    // notifies.
    virtual void setName(const char16* name);
    virtual const String& getName() const;
    virtual int32 getEventCount() const;
    // Null in the base.
    virtual MEvent* getEventAt(int32 index);
    // A new accessor with one reference in mode (AccessMode), null in the base.
    virtual MAccessor* newAccessor(int32 mode);
    // Raises the flags of an event change and extends the dirty ranges of the tracks that show
    // the node.
    virtual void eventChanged(MEvent* event, bool contentChanged);
    virtual const TTimeDomain& getTimeDomain() const;
    virtual TTimeDomain& getTimeDomain();
    // Plain assignment: no flag, no notification.
    virtual void setTimeDomain(const TTimeDomain& domain);
    // Raises UpdateContexts and notifies; true.
    virtual bool contextsChanged();
    // Drops the cached context list and, on a root that is not loading, raises UpdateContexts and
    // notifies; true.
    virtual bool resetContexts();
    // False in the base.
    virtual bool removeEvent(MEvent* event);
    virtual bool addEvent(MEvent* event);
    // Attaches the node to a root (binding a musical-ticks domain to its maps) or detaches it
    // (null), and hands the root to every event of the node. A node attached to a root is then
    // told placementChanged.
    virtual void setRoot(MRoot* root);
    // Where the node is used in its project may have changed: it joined a root, or an event that
    // shows it (or shows a node above it) entered or left a container of a project that queues
    // changes. Nothing in the base. A node whose delivered step looks at its users (a medium
    // joins its project's pool when it is used and a recording goes to the Trash when it is not)
    // asks for a delivery here, which the root's next update pass makes.
    virtual void placementChanged() {}
    // Tells the primary track user of the change and, after UpdateDomain, clears the dirty
    // ranges of every track above the node.
    virtual void flushTrackUpdates();
    // kReaderLock or kWriterLock of the root: acquire true takes it, false releases it. Other
    // kinds and a node without a root do nothing.
    virtual void lockRoot(int32 kind, bool acquire);

    MRoot* getRoot() const { return root; }

    // The node flags word is atomic: the root's updater sets and clears NodeQueued from whatever
    // thread queues the node, while the main thread changes the other bits. Every change is one
    // fetch_or / fetch_and, so neither side can lose the other's bits.
    uint32 getNodeFlags() const { return nodeFlags.load(std::memory_order_acquire); }
    bool hasNodeFlag(uint32 bits) const { return (getNodeFlags() & bits) != 0; }
    // For the node kinds and the root's updater (which alone sets and clears NodeQueued).
    void setNodeFlags(uint32 bits, bool state) {
        if (state)
            nodeFlags.fetch_or(bits, std::memory_order_acq_rel);
        else
            nodeFlags.fetch_and(~bits, std::memory_order_acq_rel);
    }

    uint32 getUpdateFlags() const { return updateFlags; }
    // ORs bits into the pending flags; UpdateInstances drops the cached instance count.
    void setDirty(uint32 bits);
    void clearDirty(uint32 bits) { updateFlags &= ~bits; }

    // Called by an event when it takes or drops this node as its content: the users in the
    // order they registered. Both drop the cached instance count.
    void addUser(MEvent* user);
    // Removes the first entry that is that very event.
    void removeUser(MEvent* user);
    // The first user, or null.
    MEvent* getPrimaryUser() const;
    const CmLinkedList& getUsers() const { return users; }

    // The bookkeeping every container runs after it inserted or removed an event: the event's
    // holding node, its root, the priority cache and the update flags. On a root that queues
    // changes, every node below the event (its content nodes, their events' content nodes, ...)
    // is then told placementChanged.
    void eventAdded(MEvent* event);
    void eventRemoved(MEvent* event);

    // The number of places in the project where the node's content appears (cached).
    int32 countInstances();
    // Raises UpdateInstances, notifies, and walks the content nodes of the node's events.
    void instancesChanged();
    // setDirty with notification, whole-track dirtying for UpdateEvents, and the same on the
    // content node of every event.
    void setDirtyDeep(uint32 bits);

    // The cached range of the events' priorities, recomputed when it is not valid.
    int32 getMaxPriority();
    int32 getMinPriority();
    // One above the maximum (below the minimum), stored as the new bound.
    int32 nextMaxPriority();
    int32 nextMinPriority();
    // Scans the priorities, renumbering them 0, 1, ... in order when one is out of range.
    void updatePriorityRange();

    // The dirty range in the node's units that a change of event covers: its own extent, or for
    // a point event whose effect lasts until the next one of its class, from the previous one's
    // start (0 without one) to the next one's start (without one: upperBound, never below the
    // event's start).
    static void getChangeRange(MEvent* event, double upperBound, double& start, double& end);

protected:
    // Replaces the name without raising update flags or notifying (a node deriving its name while
    // it is made or read).
    void assignNameQuietly(const String& text) { name = text; }
    // The run-time keys: "UpdateContextList", "MaxPrio", "MinPrio" and those of subclasses.
    // Null until first use.
    CmOrderedArray* getAttributeList() const { return attributes; }
    CmOrderedArray** getAttributeListMember() { return &attributes; }

private:
    // placementChanged on each node below event, each once; nothing unless the node's root
    // queues changes (a project being read tells nobody).
    void tellPlacementBelow(MEvent* event);
    // Adds to list (which keeps a reference on each) the contexts in which this node is shown.
    void collectUpdateContexts(CmLinkedList& list);
    // Extends the dirty range of the track of each context by the range of event there.
    void reportChangeRange(MEvent* event, CmLinkedList& contexts);
    // The process-local form of the domain: the type, then the live-map keys of a musical
    // domain or the units per second of a linear one.
    bool saveLocalDomain(CmArchive& archive) const;
    static bool loadLocalDomain(CmArchive& archive, TTimeDomain& domain);
    bool readPriorityAttribute(const char8* key, int64& value) const;

    CmOrderedArray* attributes = nullptr;
    String name;
    MRoot* root = nullptr;
    TTimeDomain timeDomain;
    std::atomic<uint32> nodeFlags{NodeReportsChanges};
    CmLinkedList users;
    int32 cachedInstanceCount = 0;
    uint32 updateFlags = 0;
};
