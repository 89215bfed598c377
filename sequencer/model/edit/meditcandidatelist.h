// The lists of events an edit acts on, each event with the context it was chosen in: a part
// shown twice shows its events at two project times, so an event alone does not say where the
// user saw it.
//
// `MEditCandidateList` is a flat list of (event, context) pairs in insertion order. It always
// holds a reference on each context, and on each event only with `CandidatesHoldEvents`.
// `MContextCandidateList` groups the same by context: one group per context (in order of first
// appearance) with the events chosen in it, so an operation can run once per placement. The two
// convert into each other; a conversion moves the entries, leaving the source empty. Lookups are
// linear: the lists are meant for the sizes of a selection.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class CmArray;
class CmContainer;
class MContext;
class MEvent;
class MContextCandidateList;

class MEditCandidateList : public CmObject {
public:
    FOBJECT_TYPE(MEditCandidateList, CmObject)

    enum Flags : uint16 {
        // The list holds a reference on each candidate's event.
        CandidatesHoldEvents = 0x1,
    };

    struct Candidate {
        MEvent* event = nullptr;
        MContext* context = nullptr;
    };

    // A positive capacity reserves that many candidates and grows by 10; otherwise nothing is
    // reserved and the list grows by 50.
    explicit MEditCandidateList(uint16 flags = 0, int32 capacity = 0);
    // The flags and every candidate, with references of its own.
    MEditCandidateList(const MEditCandidateList& other);
    MEditCandidateList& operator=(const MEditCandidateList&) = delete;
    ~MEditCandidateList() override;

    CmObject* clone() const override { return new MEditCandidateList(*this); }

    uint16 getFlags() const { return flags; }
    bool holdsEvents() const { return (flags & CandidatesHoldEvents) != 0; }

    // Appends (event, context) with the references the flags ask for; the same event may be
    // listed more than once.
    void add(MEvent* event, MContext* context);
    int32 count() const { return static_cast<int32>(candidates.size()); }
    // The candidate at index; out of range the empty candidate (both null).
    const Candidate& at(int32 index) const;
    // Whether a candidate's event is that very event.
    bool containsEvent(MEvent* event) const;
    // Removes the first candidate of that very event with its references; false when none.
    bool remove(MEvent* event);
    void removeAll();
    // Moves other's candidates to the end of this list (skipping events already listed with
    // skipKnown) and empties other. Nothing at all when the two differ in CandidatesHoldEvents.
    void takeFrom(MEditCandidateList& other, bool skipKnown);
    // Moves every event of other's groups here with its group's context, then empties other.
    void takeFromGroups(MContextCandidateList& other, bool skipKnown);
    // Adds each candidate's event to target, in order.
    void addEventsTo(CmContainer& target) const;

private:
    void releaseCandidate(const Candidate& candidate);

    std::vector<Candidate> candidates;
    int32 growthStep;
    uint16 flags;
};

class MContextCandidateList : public CmObject {
public:
    FOBJECT_TYPE(MContextCandidateList, CmObject)

    // The events array of a group is made with this capacity and growth step; it holds no
    // references on the events.
    static constexpr int32 kGroupCapacity = 32;
    static constexpr int32 kGroupGrowth = 128;

    // A group holds its first event in `single` until it takes a second one (or a copy comes to
    // share it): only then is its events array made, and `single` is null from then on. Lists
    // of many one-event groups (a folder block covering one event on each of hundreds of
    // tracks) so allocate nothing per group; what the group holds and answers is the same.
    struct Group {
        MContext* context = nullptr;
        CmArray* events = nullptr;
        MEvent* single = nullptr;
    };

    MContextCandidateList();
    // Every group; the copy shares each group's events array and takes its own references on
    // the array and the context.
    MContextCandidateList(const MContextCandidateList& other);
    MContextCandidateList& operator=(const MContextCandidateList&) = delete;
    ~MContextCandidateList() override;

    CmObject* clone() const override { return new MContextCandidateList(*this); }

    // Appends event to the group of context (matchEqual: a context that isEqual; otherwise that
    // very context), or makes a new group. addSorted places it after the events of the group
    // that start no later. The array's insertion result (false for a null event).
    bool add(MEvent* event, MContext* context, bool matchEqual);
    bool addSorted(MEvent* event, MContext* context, bool matchEqual);
    // Appends event as the first of a new group for context without looking for one: for a caller
    // that knows the list holds no group of that context (a walk meeting a context for the first
    // time), so that a long list is not searched. False for a null event.
    bool addInNewGroup(MEvent* event, MContext* context);

    int32 groupCount() const { return static_cast<int32>(groups.size()); }
    MContext* contextAt(int32 group) const;
    int32 eventCount(int32 group) const;
    // Null out of range.
    MEvent* eventAt(int32 group, int32 index) const;
    int32 totalEventCount() const;
    bool containsEvent(MEvent* event) const;

    // Groups a flat list by context (`MContext::isEqual`) and empties it; nothing at all when
    // other holds its events.
    void takeFromCandidates(MEditCandidateList& other, bool skipKnown);
    // Merges another grouped list and empties it.
    void takeFrom(MContextCandidateList& other, bool skipKnown);
    // Releases every group.
    void removeAll();

private:
    friend class MEditCandidateList;
    bool addEvent(MEvent* event, MContext* context, bool matchEqual, bool sorted);
    // The first group whose context isEqual (or, without matchEqual, is) context; -1.
    int32 findGroup(MContext* context, bool matchEqual) const;
    void appendGroup(MEvent* event, MContext* context);
    // Makes the group's events array from its single event, when it has none yet.
    static CmArray* eventsOf(Group& group);
    static int32 sizeOf(const Group& group);
    static MEvent* eventIn(const Group& group, int32 index);

    // Mutable: a copy makes the arrays of one-event groups so that it can share them.
    mutable std::vector<Group> groups;
};
