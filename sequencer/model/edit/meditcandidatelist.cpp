/*
 * Collects events together with the contexts they were found in, either as a flat list of pairs or
 * grouped by context. Entries hold a reference on their context in both forms; events are
 * referenced only by a flat list whose holdsEvents is true, so otherwise the events must outlive
 * the list. The take methods move entries between lists by adding them here first and emptying the
 * other list afterwards.
 */
#include "sequencer/model/edit/meditcandidatelist.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mevent.h"

namespace {

// Growth after a reserved start is small, because the caller has estimated the size: a list
// reserved for 4 asks for room for 14 at the fifth entry. Without an estimate the step is 50.
constexpr int32 kReservedGrowth = 10;
constexpr int32 kUnreservedGrowth = 50;

// Lives as long as the program, so at can return a reference to it for an index out of range.
const MEditCandidateList::Candidate kNoCandidate;

// Appends with the growth step: capacity grows by whole steps, not per entry.
template <class T> void appendStepped(std::vector<T>& items, const T& item, int32 step) {
    // The item must not be an element of the same vector, because reserve moves the storage before
    // push_back reads it. Callers pass a temporary.
    if (items.size() == items.capacity()) items.reserve(items.capacity() + size_t(step));
    items.push_back(item);
}

CmArray* newGroupEvents(MEvent* first) {
    auto* events = new CmArray(MContextCandidateList::kGroupCapacity, MContextCandidateList::kGroupGrowth);
    // The array only lists the events, so releasing it leaves them alone. The reference it is
    // created with passes to the group that stores it.
    events->setOwnership(CmContainer::kNotOwning);
    if (first) events->add(first);
    return events;
}

} // namespace

// MEditCandidateList

MEditCandidateList::MEditCandidateList(uint16 flags, int32 capacity)
    : growthStep(capacity > 0 ? kReservedGrowth : kUnreservedGrowth), flags(flags) {
    if (capacity > 0) candidates.reserve(size_t(capacity));
}

MEditCandidateList::MEditCandidateList(const MEditCandidateList& other)
    : CmObject(), growthStep(other.growthStep), flags(other.flags) {
    candidates.reserve(other.candidates.size());
    // Going through add gives the copy references of its own; order and duplicates are kept.
    for (const Candidate& candidate : other.candidates) add(candidate.event, candidate.context);
}

MEditCandidateList::~MEditCandidateList() {
    removeAll();
}

// Neither null nor a duplicate is refused: the same event can be listed twice, and each entry then
// has its own references.
void MEditCandidateList::add(MEvent* event, MContext* context) {
    if (context) context->addRef();
    if (event && holdsEvents()) event->addRef();
    appendStepped(candidates, Candidate{event, context}, growthStep);
}

// The reference points into the vector, so it is good only until the list next changes.
const MEditCandidateList::Candidate& MEditCandidateList::at(int32 index) const {
    if (index < 0 || index >= count()) return kNoCandidate;
    return candidates[size_t(index)];
}

bool MEditCandidateList::containsEvent(MEvent* event) const {
    for (const Candidate& candidate : candidates)
        if (candidate.event == event) return true;
    return false;
}

void MEditCandidateList::releaseCandidate(const Candidate& candidate) {
    if (candidate.context) candidate.context->release();
    if (candidate.event && holdsEvents()) candidate.event->release();
}

bool MEditCandidateList::remove(MEvent* event) {
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
        if (it->event != event) continue;
        // The entry is copied out and erased before its references are released, so the list is
        // already consistent if a release destroys the object and runs further code. Only the
        // first match goes: removing A from A, B, A leaves B, A.
        const Candidate gone = *it;
        candidates.erase(it);
        releaseCandidate(gone);
        return true;
    }
    return false;
}

void MEditCandidateList::removeAll() {
    // Swapping empties the list before the first release, for the same reason as in remove. The
    // reserved capacity goes too, so the next add allocates again.
    std::vector<Candidate> gone;
    gone.swap(candidates);
    for (const Candidate& candidate : gone) releaseCandidate(candidate);
}

void MEditCandidateList::takeFrom(MEditCandidateList& other, bool skipKnown) {
    // Taking from itself would grow the vector during the walk and then empty it. Lists that
    // differ in holding events are both left as they are.
    if (&other == this || other.holdsEvents() != holdsEvents()) return;
    for (const Candidate& candidate : other.candidates) {
        // Entries added in this loop count as known too, so A, A taken into an empty list gives
        // one A. Only the event is compared: a known event under another context is skipped and
        // dropped with the other list.
        if (skipKnown && containsEvent(candidate.event)) continue;
        add(candidate.event, candidate.context);
    }
    other.removeAll();
}

void MEditCandidateList::takeFromGroups(MContextCandidateList& other, bool skipKnown) {
    for (const MContextCandidateList::Group& group : other.groups) {
        const int32 n = MContextCandidateList::sizeOf(group);
        for (int32 i = 0; i < n; ++i) {
            MEvent* event = MContextCandidateList::eventIn(group, i);
            if (skipKnown && containsEvent(event)) continue;
            add(event, group.context);
        }
    }
    // Comes last, because add has by now taken its own reference on each context that is still
    // needed.
    other.removeAll();
}

void MEditCandidateList::addEventsTo(CmContainer& target) const {
    for (const Candidate& candidate : candidates)
        if (candidate.event) target.add(candidate.event);
}

// MContextCandidateList

MContextCandidateList::MContextCandidateList() {
    groups.reserve(0);
}

// Copying also alters the other list, whose one-event groups switch to array form. Afterwards an
// event added to a copied group appears in both lists, while a group appended later belongs to one
// list only.
MContextCandidateList::MContextCandidateList(const MContextCandidateList& other) : CmObject() {
    groups.reserve(other.groups.size());
    for (Group& group : other.groups) {
        // The two lists share each group's array, one-event groups too.
        if (group.single) eventsOf(group);
        if (group.context) group.context->addRef();
        if (group.events) group.events->addRef();
        groups.push_back(group);
    }
}

MContextCandidateList::~MContextCandidateList() {
    removeAll();
}

void MContextCandidateList::removeAll() {
    std::vector<Group> gone;
    gone.swap(groups);
    for (const Group& group : gone) {
        if (group.context) group.context->release();
        // Drops just this list's share of the array; a copy that still refers to it keeps its
        // events.
        if (group.events) group.events->release();
    }
}

// A group is either one event in single or an array, not both. The array is made when a second
// event arrives or the list is copied, and the group does not change back.
CmArray* MContextCandidateList::eventsOf(Group& group) {
    if (!group.events) {
        group.events = newGroupEvents(group.single);
        group.single = nullptr;
    }
    return group.events;
}

int32 MContextCandidateList::sizeOf(const Group& group) {
    if (group.events) return group.events->count();
    return group.single ? 1 : 0;
}

MEvent* MContextCandidateList::eventIn(const Group& group, int32 index) {
    if (group.events) return static_cast<MEvent*>(group.events->at(index));
    return index == 0 ? group.single : nullptr;
}

int32 MContextCandidateList::findGroup(MContext* context, bool matchEqual) const {
    // Events of one context mostly come together (a walk over one track after another): the last
    // group is asked first. Contexts of the groups are distinct, so by identity this is the answer
    // the scan would give.
    if (!matchEqual && !groups.empty() && groups.back().context == context) return int32(groups.size()) - 1;
    for (size_t i = 0; i < groups.size(); ++i) {
        // A null context matches only a group whose context is null, since isEqual is asked only
        // when both exist. With matchEqual the first equal group wins, which is why the shortcut
        // above is left out then.
        MContext* own = groups[i].context;
        if (own == context || (matchEqual && context && own && context->isEqual(own))) return int32(i);
    }
    return -1;
}

void MContextCandidateList::appendGroup(MEvent* event, MContext* context) {
    if (context) context->addRef();
    appendStepped(groups, Group{context, nullptr, event}, kUnreservedGrowth);
}

bool MContextCandidateList::addEvent(MEvent* event, MContext* context, bool matchEqual, bool sorted) {
    if (!event) return false;
    const int32 found = findGroup(context, matchEqual);
    if (found < 0) {
        appendGroup(event, context);
        return true;
    }
    CmArray* events = eventsOf(groups[size_t(found)]);
    int32 index = events->count();
    if (sorted) {
        const double start = event->getStart();
        for (int32 i = 0; i < events->count(); ++i) {
            // Strictly later, so an event goes behind those with the same start: 4 added to 0, 4,
            // 4, 8 lands at index 3. The result is in order only if the group already was, as
            // plain add appends without looking at starts.
            if (static_cast<MEvent*>(events->at(i))->getStart() > start) {
                index = i;
                break;
            }
        }
    }
    return events->insertAt(index, event);
}

bool MContextCandidateList::add(MEvent* event, MContext* context, bool matchEqual) {
    return addEvent(event, context, matchEqual, false);
}

// Skips the lookup, so the event gets a group of its own even where one with this context exists.
bool MContextCandidateList::addInNewGroup(MEvent* event, MContext* context) {
    if (!event) return false;
    appendGroup(event, context);
    return true;
}

bool MContextCandidateList::addSorted(MEvent* event, MContext* context, bool matchEqual) {
    return addEvent(event, context, matchEqual, true);
}

MContext* MContextCandidateList::contextAt(int32 group) const {
    return group >= 0 && group < groupCount() ? groups[size_t(group)].context : nullptr;
}

int32 MContextCandidateList::eventCount(int32 group) const {
    if (group < 0 || group >= groupCount()) return 0;
    return sizeOf(groups[size_t(group)]);
}

MEvent* MContextCandidateList::eventAt(int32 group, int32 index) const {
    // An invalid group counts 0 events, so this one test covers both indexes.
    if (index < 0 || index >= eventCount(group)) return nullptr;
    return eventIn(groups[size_t(group)], index);
}

int32 MContextCandidateList::totalEventCount() const {
    int32 total = 0;
    for (const Group& group : groups) total += sizeOf(group);
    return total;
}

bool MContextCandidateList::containsEvent(MEvent* event) const {
    // A group in array form has a null single, so without this test null would be found there.
    if (!event) return false;
    for (const Group& group : groups) {
        if (group.single == event) return true;
        if (group.events && group.events->containsIdentical(event)) return true;
    }
    return false;
}

void MContextCandidateList::takeFromCandidates(MEditCandidateList& other, bool skipKnown) {
    // Groups hold no reference on events, so an event kept alive only by the other list would be
    // gone after its removeAll. Such a list is left untouched.
    if (other.holdsEvents()) return;
    for (int32 i = 0; i < other.count(); ++i) {
        const MEditCandidateList::Candidate& candidate = other.at(i);
        if (!candidate.event || (skipKnown && containsEvent(candidate.event))) continue;
        // Matches equal contexts, so entries with distinct but equal contexts end up in one group,
        // which keeps the context it was started with.
        addEvent(candidate.event, candidate.context, true, false);
    }
    other.removeAll();
}

void MContextCandidateList::takeFrom(MContextCandidateList& other, bool skipKnown) {
    if (&other == this) return;
    for (const Group& group : other.groups) {
        // The count is read before the loop because a copy shares its arrays with its source:
        // addEvent may append to the very array being walked. With A, B shared and skipKnown off,
        // the loop still stops after two events.
        const int32 n = sizeOf(group);
        for (int32 i = 0; i < n; ++i) {
            MEvent* event = eventIn(group, i);
            if (skipKnown && containsEvent(event)) continue;
            addEvent(event, group.context, true, false);
        }
    }
    other.removeAll();
}
