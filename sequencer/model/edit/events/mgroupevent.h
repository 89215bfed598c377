// `MGroupEvent`, a part-like container event whose content is a track list and which keeps,
// besides that content, the project's virtual groups (`MVirtualGroupEvent`). The project root is
// a group event.
//
// The virtual group list holds one reference to each group; it does not count while the event
// lives, so adding and removing hand that reference over, and the destructor releases the groups
// still in it. Every event of a group in the list carries the member flag (0x400). The owner
// root (not counted) is the root whose settings, such as the working directory, apply to this
// event; clone copies it.
//
// Main thread only.
#pragma once

#include "sequencer/base/containers/cmidlinkedlist.h"
#include "sequencer/model/edit/events/mpart.h"

class MRoot;
class MVirtualGroupEvent;
template <class T> class TArray;

class MGroupEvent : public MPartEvent {
public:
    CMOBJECT_CLASS(MGroupEvent, MPartEvent)

    // No content node, no virtual groups, no owner root.
    MGroupEvent();
    // The same, with a new track list named name as content node.
    explicit MGroupEvent(const char16* name);
    // Shares the source's content node; holds the same virtual groups in the same order, each
    // with a reference of its own; the same owner root.
    MGroupEvent(const MGroupEvent& other);
    MGroupEvent& operator=(const MGroupEvent&) = delete;
    // Releases the virtual groups still in the list, then the part.
    ~MGroupEvent() override;

    CmObject* clone() const override { return new MGroupEvent(*this); }
    int32 getStackingKind() const override { return kStackByStart; }

    // A new group named name, appended to the list (which holds its only reference: the caller
    // gets none) and bound to this event when it is a project root.
    MVirtualGroupEvent* newVirtualGroup(const char16* name);
    // False (and nothing changed) for null or a group already in the list. Otherwise marks each
    // event of the group as a member, binds the group as newVirtualGroup does and appends it: the
    // caller's reference passes to the list.
    bool addVirtualGroup(MVirtualGroupEvent* group);
    // False for a group that is not in the list. Otherwise takes it out without releasing it (the
    // list's reference passes to the caller) and clears the member flag of each of its events.
    bool removeVirtualGroup(MVirtualGroupEvent* group);
    // The first group in the list whose node holds the event, or null.
    MVirtualGroupEvent* findVirtualGroup(const MEvent* event) const;
    const CmIDLinkedList& getVirtualGroups() const { return virtualGroups; }

    // Appends the tracks of the content node to list in node order (and those of their content
    // nodes depth-first when recurse); the walk of a node stops at its first event that is not a
    // track. No references are added.
    virtual void collectTracks(TArray<MEvent*>& list, bool recurse);
    // The static walk behind collectTracks, from any node.
    static void collectTracks(MDataNode* node, TArray<MEvent*>& list, bool recurse);

    // Sets the own length, then the same length on every track below the content (nested ones
    // too); every edit context that shows this event or one of those tracks refreshes itself.
    void setLength(double length) override;

    // The part form, then (binary only) the virtual group list. A load keeps no virtual groups:
    // the groups read are taken out again (their members lose the flag) and released.
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;

    MRoot* getOwnerRoot() const { return ownerRoot; }
    void setOwnerRoot(MRoot* root) { ownerRoot = root; }

protected:
    // Binds a group to this event when it is a project root, else to none.
    void bindGroup(MVirtualGroupEvent* group);

private:
    CmIDLinkedList virtualGroups;
    MRoot* ownerRoot = nullptr;
};
