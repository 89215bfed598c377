// Virtual groups: events that live in different places (usually on different tracks) bound
// together without moving them, so that they are selected together. `MVirtualGroupEvent` is the
// group as an event; its data node, `MVirtualGroup`, lists the member events by reference instead
// of holding them, and editors reach the members through the node's accessor, `MVNodeAccessor`.
// Membership is marked on each member by the event flag `MEvent::kVirtualGroupMember` (0x400),
// which the group sets when it takes an event in and clears when it lets it go; an event is a
// member of at most one group. A copy of a group lists the same members: the flag then stays
// until the last group node that lists an event lets it go. A group that is destroyed leaves the
// flag alone: taking a group out of the project already clears it, so only a closing project
// destroys groups that still mark members.
//
// Selection runs both ways: selecting the group selects every member, and a member selected
// through its event interface tells its group, which selects the others with their flag held off
// for the moment, so the propagation stops after one pass.
//
// The binary form of a group event is its group's: the node part, then the member list (each
// member a shared object record). The attribute form is the node's ("Name", "Domain") and the
// members by reference under "Members", so that a project saved as XML keeps its groups whole.
// Main thread only.
#pragma once

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"

class CmContainer;

class MVirtualGroup : public MDataNode {
public:
    CMOBJECT_CLASS(MVirtualGroup, MDataNode)

    explicit MVirtualGroup(const char16* name = nullptr);
    // The node part, and a member list holding the same members.
    MVirtualGroup(const MVirtualGroup& other);
    MVirtualGroup& operator=(const MVirtualGroup&) = delete;
    // Empties the member list, releasing the members; their flags are left as they are.
    ~MVirtualGroup() override;

    CmObject* clone() const override { return new MVirtualGroup(*this); }

    // The attribute form's list of members, each an event written by reference.
    static constexpr const char8* kMembersKey = "Members";
    // The node part, then every member under kMembersKey (not owned: the tracks write them).
    bool storeAttributes(FAttributes& attributes) override;
    // The node part, then the members of kMembersKey as addEvent takes them. Passed over: an
    // entry that is no event, a track, a group event, an event whose node is a group or a list
    // other than a medium's (any of them could hold this group's event: a forged list would
    // close a loop), and what addEvent refuses. A tree without the list gives no members.
    bool restoreAttributes(FAttributes& attributes) override;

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
    // A new `MVNodeAccessor` on this group with the accessor mode.
    MAccessor* newAccessor(int32 mode) override;
    const CmLinkedList& getMembers() const { return members; }

    // The node part, then the member list: int16 ownership, int32 count, one shared object
    // record per member. True when the archive reports no error.
    bool save(CmArchive& archive) override;
    // The node part and the member list. The count must fit the stream, every record must be an
    // event, and only an event the group really takes in (not a member of a group already, not
    // listed twice) gets the member flag; a record that cannot be read fails the load.
    bool load(CmArchive& archive) override;

private:
    CmLinkedList members;
};

// The accessor of a group node: a cursor over the member list in insertion order, with the
// accessor's optional filter (an entry counts when the filter accepts it, or always without one).
// Taking members in and letting them go keeps the member flag in step as the group does; a member
// let go loses the list's reference (members are referenced, not held). Takes the root lock of
// its mode like every accessor.
class MVNodeAccessor : public MAccessor {
public:
    FOBJECT_TYPE(MVNodeAccessor, MAccessor)

    // The cursor starts on the first member.
    MVNodeAccessor(MVirtualGroup* group, int32 mode);
    // Same group, filter and cursor; a lock of its own.
    CmObject* clone() const override;

    MEvent* next() override;
    MEvent* prev() override;
    MEvent* current() override { return cursor; }
    // Puts the cursor on the member (done when it is none).
    void setCurrent(MEvent* event) override;
    // Moves the cursor past the current member, then lets it go.
    bool removeCurrent() override;
    // Lets a member go (its flag cleared); false for a non-member.
    bool remove(MEvent* event) override;
    // Takes an event in as the group does (refusing a member of any group).
    bool insert(MEvent* event) override;
    // False for an event without the member flag; else the identity test.
    bool contains(MEvent* event) override;
    // The position counting accepted members only; -1 for an event without the member flag or not
    // in the list.
    int32 indexOf(MEvent* event) override;
    // Counting accepted members only; null out of range.
    MEvent* at(int32 position) override;
    // Accepted members.
    int32 count() override;
    // Lets every accepted member go.
    bool removeAll() override;
    void first() override;
    void last() override;
    bool isDone() override { return cursor == nullptr; }

    MVirtualGroup* getGroup() const { return group; }

private:
    // The member after (or before) the event in the list, accepted ones only.
    MEvent* following(MEvent* event) const;
    MEvent* preceding(MEvent* event) const;

    MVirtualGroup* group;
    MEvent* cursor = nullptr;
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

    // The binary form is the group's (its node part and member list); the event's own fields are
    // not written. Load answers the group's load.
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;
    // The group under "Node"; a tree without one (or with another kind of node) leaves the event
    // with a new, empty group, so a group event always has one.
    bool restoreNode(FAttributes& attributes) override;

    // Mode 1: a new group event named like this one, with a new, empty group and a copy of the
    // event's attributes. Other modes as for every event: 0 a clone sharing the group, 2 a new
    // group event that shares this event's group.
    MEvent* duplicate(int32 mode) override;

    // Sets the group event's own selection, then that of every member (plainly: no member hands
    // it back).
    void setSelected(bool on) override;
    // The selection through the event interface: the group's own bit, then every member whose
    // selection differs is selected through its own event interface (with its context from the
    // project) while its member flag is held off, so that it does not hand the change back.
    void selectThroughMembers(bool on);

    // The group is the data node: a new one (an `MVirtualGroup`) replaces and releases the old
    // one; other node classes are refused.
    bool setDataNode(MDataNode* node) override;
    MDataNode* getDataNode() const override;
    MVirtualGroup* getGroup() const { return group; }

private:
    MVirtualGroup* group = nullptr;
};

// The group event behind an event, or null.
MVirtualGroupEvent* castToMVirtualGroupEvent(MEvent* event);

// For every entry of source that is a group event, its mode-2 copy (a new group event sharing the
// group) is appended to destination, which takes the copy's reference, when it is again a group
// event. Answers how many were appended. A transfer that is split in two gives both halves such
// copies.
int32 collectVirtualGroupCopies(CmContainer& destination, const CmContainer& source);
