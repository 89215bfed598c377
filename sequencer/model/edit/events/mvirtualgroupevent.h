// Virtual groups: events that live in different places (usually on different tracks) bound
// together without moving them. `MVirtualGroupEvent` is the group as an event; its data node,
// `MVirtualGroup`, lists the member events by reference instead of holding them. Membership is
// marked on each member by the event flag `MEvent::kVirtualGroupMember` (0x400), which the group
// sets when it takes an event in and clears when it lets it go; an event is a member of at most
// one group. A copy of a group lists the same members: the flag then stays until the last group
// node that lists an event lets it go (or is destroyed).
//
// This is the group's plain form: membership, the flag and the group event's ownership of its
// node. Member accessors, the member list in the binary form and selection through the group come
// with the virtual-group editing. Main thread only.
#pragma once

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"

class MVirtualGroup : public MDataNode {
public:
    CMOBJECT_CLASS(MVirtualGroup, MDataNode)

    explicit MVirtualGroup(const char16* name = nullptr);
    // The node part, and a member list holding the same members.
    MVirtualGroup(const MVirtualGroup& other);
    MVirtualGroup& operator=(const MVirtualGroup&) = delete;
    // Empties the member list, releasing the members; a member no other group node lists loses
    // its flag.
    ~MVirtualGroup() override;

    CmObject* clone() const override { return new MVirtualGroup(*this); }

    int32 getEventCount() const override;
    MEvent* getEventAt(int32 index) override;
    // Refuses null and an event that is a member of a group already; sets the member flag and
    // keeps a reference.
    bool addEvent(MEvent* event) override;
    // A member is let go: its reference released, its flag cleared unless another group node
    // (a copy) still lists it. False for a non-member.
    bool removeEvent(MEvent* event) override;
    // Identity test on the member list.
    bool contains(const MEvent* event) const;

private:
    CmLinkedList members;
};

class MVirtualGroupEvent : public MEvent {
public:
    CMOBJECT_CLASS(MVirtualGroupEvent, MEvent)

    // A group event with a new, empty group named name (null allowed).
    explicit MVirtualGroupEvent(const char16* name = nullptr);
    // The event part; the copy shares the group, holding a reference of its own.
    MVirtualGroupEvent(const MVirtualGroupEvent& other);
    MVirtualGroupEvent& operator=(const MVirtualGroupEvent&) = delete;
    // Releases the group.
    ~MVirtualGroupEvent() override;

    CmObject* clone() const override { return new MVirtualGroupEvent(*this); }

    // A group has no extent in time: start and length are 0 whatever is set.
    void setStart(double) override {}
    double getStart() const override { return 0.0; }
    void setLength(double) override {}
    double getLength() const override { return 0.0; }
    int32 getStackingKind() const override { return kStackByStart; }

    // The group is the data node: a new one (an `MVirtualGroup`) replaces and releases the old
    // one; other node classes are refused.
    bool setDataNode(MDataNode* node) override;
    MDataNode* getDataNode() const override;
    MVirtualGroup* getGroup() const { return group; }

private:
    MVirtualGroup* group = nullptr;
};
