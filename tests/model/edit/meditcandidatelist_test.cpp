// Candidate lists: the flat list of (event, context) pairs and the list grouped by context, their
// references, and the conversions between them.
#include "sequencer/model/edit/meditcandidatelist.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "tests/support/stackedtestevent.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Events at given starts and contexts for them; everything released at the end.
struct CandidateParts {
    // The order matters: starts are 5, 1, 3, 3 for indices 0 to 3, so appending and sorting give
    // different results, and the equal pair at 2 and 3 shows how ties are placed.
    CandidateParts() {
        for (double start : {5.0, 1.0, 3.0, 3.0}) events.push_back(new StackedTestEvent(start));
        // Contexts 0 and 1 are separate objects made from the same event, so they differ by
        // pointer yet count as equal; context 2 is made from another event and differs either way.
        for (int i = 0; i < 2; ++i) contexts.push_back(new MContext(events[0]));
        contexts.push_back(new MContext(events[1]));
    }
    // The destructor releases every pointer once, so a copy would release them all a second time.
    CandidateParts(const CandidateParts&) = delete;
    CandidateParts& operator=(const CandidateParts&) = delete;
    // Each test declares its parts before its lists, so the lists are destroyed first and have
    // given back their references by the time these are released.
    ~CandidateParts() {
        for (MContext* context : contexts) context->release();
        for (MEvent* event : events) event->release();
    }
    std::vector<MEvent*> events;
    std::vector<MContext*> contexts;
};

// Gives an empty vector for a group that does not exist, because eventCount() answers 0 there.
std::vector<double> candidateStarts(const MContextCandidateList& list, int32 group) {
    std::vector<double> out;
    for (int32 i = 0; i < list.eventCount(group); ++i) out.push_back(list.eventAt(group, i)->getStart());
    return out;
}

TEST(MEditCandidateListTest, theListHoldsContextsAlwaysAndEventsOnlyWhenAsked) {
    for (uint16 flags : {uint16(0), uint16(MEditCandidateList::CandidatesHoldEvents)}) {
        SCOPED_TRACE(flags);
        CandidateParts parts;
        MEvent* event = parts.events[1];
        MContext* context = parts.contexts[0];
        // The counts are taken before any list exists, so the expectations below measure only what
        // the lists add.
        const int32 eventRefs = event->getRefCount();
        const int32 contextRefs = context->getRefCount();
        {
            MEditCandidateList list(flags, 4);
            list.add(event, context);
            // The same event under a second context is a second entry; the list does not merge or
            // refuse it.
            list.add(event, parts.contexts[2]);
            EXPECT_EQ(list.count(), 2);
            EXPECT_EQ(context->getRefCount(), contextRefs + 1);
            // References are taken per entry, not per distinct event: two entries give +2 with the
            // flag and +0 without it.
            EXPECT_EQ(event->getRefCount(), eventRefs + (flags ? 2 : 0));
            auto* copy = static_cast<MEditCandidateList*>(list.clone());
            EXPECT_EQ(copy->count(), 2);
            // The clone takes its own reference on the context, one for the list and one for the
            // copy. Releasing the copy brings it back to +1, and the remove below to the baseline.
            EXPECT_EQ(context->getRefCount(), contextRefs + 2);
            copy->release();
            // Removing the event takes out its first candidate only.
            EXPECT_TRUE(list.remove(event));
            EXPECT_EQ(list.count(), 1);
            // The later entry moves down to index 0, and the event is still contained through it.
            EXPECT_EQ(list.at(0).context, parts.contexts[2]);
            EXPECT_EQ(context->getRefCount(), contextRefs);
            EXPECT_FALSE(list.remove(parts.events[3]));
            EXPECT_TRUE(list.containsEvent(event));
            EXPECT_FALSE(list.containsEvent(parts.events[0]));
            // Out of range: the empty candidate.
            EXPECT_EQ(list.at(7).event, nullptr);
            EXPECT_EQ(list.at(-1).context, nullptr);
            CmArray target;
            list.addEventsTo(target);
            EXPECT_EQ(target.count(), 1);
            // Emptied while the list is still alive, so that the array has no part in the counts
            // compared after this scope.
            target.removeAll();
        }
        // One entry was still in the list when it was destroyed, so matching counts show that the
        // destructor gives back what add() took.
        EXPECT_EQ(event->getRefCount(), eventRefs);
        EXPECT_EQ(context->getRefCount(), contextRefs);
    }
}

TEST(MEditCandidateListTest, movingBetweenListsSkipsKnownEventsAndRefusesMixedReferenceModes) {
    struct Case {
        uint16 from, to;
        bool skipKnown;
        // Despite its name, movedCount is compared with the target's final count, which includes
        // the entry it starts with: 1 + 2 = 3 when both are moved, 1 + 1 = 2 when the known one is
        // skipped.
        int32 movedCount, leftInSource;
    } cases[] = {
        {0, 0, false, 3, 0},
        {0, 0, true, 2, 0},
        {0, MEditCandidateList::CandidatesHoldEvents, false, 1, 2},
        {MEditCandidateList::CandidatesHoldEvents, 0, true, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.to << " skip " << c.skipKnown);
        CandidateParts parts;
        MEditCandidateList source(c.from), target(c.to);
        source.add(parts.events[0], parts.contexts[0]);
        source.add(parts.events[1], parts.contexts[0]);
        // The target knows events[0] under a different context than the source does. It is skipped
        // all the same, so "known" is decided by the event alone.
        target.add(parts.events[0], parts.contexts[2]);
        target.takeFrom(source, c.skipKnown);
        EXPECT_EQ(target.count(), c.movedCount);
        // A skipped entry leaves the source too, hence 0 in both permitted rows. A refused move
        // leaves both lists as they were, 2 in the source and 1 in the target.
        EXPECT_EQ(source.count(), c.leftInSource);
    }
}

TEST(MContextCandidateListTest, groupsFormPerContextInInsertionOrSortedOrder) {
    CandidateParts parts;
    MContextCandidateList plain, sorted;
    for (MEvent* event : parts.events) {
        // With false as the last argument a group is found by the context's pointer; all four
        // events use the same one and share group 0.
        EXPECT_TRUE(plain.add(event, parts.contexts[0], false));
        EXPECT_TRUE(sorted.addSorted(event, parts.contexts[0], false));
    }
    EXPECT_EQ(candidateStarts(plain, 0), (std::vector<double>{5, 1, 3, 3}));
    EXPECT_EQ(candidateStarts(sorted, 0), (std::vector<double>{1, 3, 3, 5}));
    // The two 3s keep their insertion order.
    EXPECT_EQ(sorted.eventAt(0, 1), parts.events[2]);
    EXPECT_EQ(sorted.eventAt(0, 2), parts.events[3]);
    // A null event is refused and reported by the return value.
    EXPECT_FALSE(plain.add(nullptr, parts.contexts[0], false));

    struct Case {
        // Chooses how add() looks for an existing group: by pointer the two contexts give two
        // groups, by equality they fall into one.
        bool matchEqual;
        int32 groups;
    } cases[] = {{false, 2}, {true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matchEqual);
        MContextCandidateList list;
        // Two contexts of the same object.
        list.add(parts.events[0], parts.contexts[0], c.matchEqual);
        list.add(parts.events[1], parts.contexts[1], c.matchEqual);
        EXPECT_EQ(list.groupCount(), c.groups);
        EXPECT_EQ(list.totalEventCount(), 2);
        EXPECT_TRUE(list.containsEvent(parts.events[1]));
        EXPECT_FALSE(list.containsEvent(parts.events[2]));
    }
    // Out of range.
    EXPECT_EQ(plain.eventAt(0, 4), nullptr);
    EXPECT_EQ(plain.eventAt(3, 0), nullptr);
    EXPECT_EQ(plain.eventCount(3), 0);
    EXPECT_EQ(plain.contextAt(-1), nullptr);
}

TEST(MContextCandidateListTest, conversionsMoveTheEntriesAndEmptyTheSource) {
    CandidateParts parts;
    const int32 contextRefs = parts.contexts[0]->getRefCount();
    {
        // A flat list that holds its events is not converted.
        MEditCandidateList holding(MEditCandidateList::CandidatesHoldEvents);
        holding.add(parts.events[0], parts.contexts[0]);
        MContextCandidateList groups;
        // The refusal is silent, as no result is checked here; it shows only in both lists keeping
        // their counts.
        groups.takeFromCandidates(holding, false);
        EXPECT_EQ(holding.count(), 1);
        EXPECT_EQ(groups.groupCount(), 0);

        // Each distinct context (by isEqual) becomes one group.
        MEditCandidateList flat;
        flat.add(parts.events[0], parts.contexts[0]);
        flat.add(parts.events[1], parts.contexts[1]);
        flat.add(parts.events[2], parts.contexts[2]);
        // events[0] is already in the first group by now, so with skipping on this entry is
        // dropped: four entries give groups of 2 and 1, and the flat list is emptied regardless.
        flat.add(parts.events[0], parts.contexts[2]);
        groups.takeFromCandidates(flat, true);
        EXPECT_EQ(flat.count(), 0);
        ASSERT_EQ(groups.groupCount(), 2);
        EXPECT_EQ(groups.eventCount(0), 2);
        EXPECT_EQ(groups.eventCount(1), 1);

        // Merging grouped lists, and back to a flat list.
        MContextCandidateList more;
        more.add(parts.events[3], parts.contexts[2], false);
        more.add(parts.events[1], parts.contexts[2], false);
        // Cloned before the move, so the copy still has its group after the original has been
        // emptied.
        auto* copy = static_cast<MContextCandidateList*>(more.clone());
        groups.takeFrom(more, true);
        EXPECT_EQ(more.groupCount(), 0);
        // events[1] is already known and skipped, while events[3] joins: 3 + 1 = 4.
        EXPECT_EQ(groups.totalEventCount(), 4);
        MEditCandidateList back;
        back.takeFromGroups(groups, false);
        EXPECT_EQ(groups.groupCount(), 0);
        EXPECT_EQ(back.count(), 4);
        back.takeFromGroups(*copy, true);
        // Both events of the copy are among the four already here, so nothing is added, yet the
        // copy is emptied.
        EXPECT_EQ(back.count(), 4);
        EXPECT_EQ(copy->groupCount(), 0);
        copy->release();
    }
    EXPECT_EQ(parts.contexts[0]->getRefCount(), contextRefs);
}

TEST(MContextCandidateListTest, aGroupOfOneEventAnswersGrowsAndSharesLikeAnyGroup) {
    CandidateParts parts;
    // parts.events start at 5, 1, 3, 3; the second event goes into the group of the first.
    struct Case {
        const char* name;
        // Both numbers are indices into parts.events, not start times.
        int32 first;
        int32 second;
        bool sorted;
        std::vector<double> starts;
    } cases[] = {
        {"appended", 0, 1, false, {5, 1}},
        {"sorted before", 0, 1, true, {1, 5}},
        {"sorted after", 1, 0, true, {1, 5}},
        {"sorted after an equal start", 2, 3, true, {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MContextCandidateList list;
        ASSERT_TRUE(list.add(parts.events[size_t(c.first)], parts.contexts[0], false));
        EXPECT_EQ(list.eventCount(0), 1);
        EXPECT_EQ(list.eventAt(0, 0), parts.events[size_t(c.first)]);
        // One past the only event must give null, and a search for null must not match that empty
        // place.
        EXPECT_EQ(list.eventAt(0, 1), nullptr);
        EXPECT_TRUE(list.containsEvent(parts.events[size_t(c.first)]));
        EXPECT_FALSE(list.containsEvent(parts.events[size_t(c.second)]));
        EXPECT_FALSE(list.containsEvent(nullptr));
        MEvent* second = parts.events[size_t(c.second)];
        EXPECT_TRUE(c.sorted ? list.addSorted(second, parts.contexts[0], false)
                             : list.add(second, parts.contexts[0], false));
        EXPECT_EQ(list.groupCount(), 1);
        EXPECT_EQ(candidateStarts(list, 0), c.starts);
        EXPECT_EQ(list.totalEventCount(), 2);
        // Starts of {3, 3} look the same in either order, so only the pointer can show that the
        // later event went behind the earlier one.
        if (c.first == 2) {
            EXPECT_EQ(list.eventAt(0, 1), second);
        }
    }

    // A copy shares the events of a one-event group as of any other: what one list adds to the
    // shared group, the other lists too.
    const int32 contextRefs = parts.contexts[1]->getRefCount();
    {
        MContextCandidateList single;
        single.addInNewGroup(parts.events[0], parts.contexts[1]);
        auto* copy = static_cast<MContextCandidateList*>(single.clone());
        // The clone's group has the same context pointer, so the lookup by pointer finds it and no
        // new group is made.
        EXPECT_TRUE(copy->add(parts.events[1], parts.contexts[1], false));
        // Only the copy was given the second event, yet the original shows it as well.
        EXPECT_EQ(candidateStarts(single, 0), (std::vector<double>{5, 1}));
        EXPECT_EQ(candidateStarts(*copy, 0), (std::vector<double>{5, 1}));

        // One-event groups move through both conversions.
        MContextCandidateList lone;
        lone.add(parts.events[2], parts.contexts[2], false);
        MContextCandidateList merged;
        merged.takeFrom(lone, false);
        EXPECT_EQ(lone.groupCount(), 0);
        EXPECT_EQ(merged.eventAt(0, 0), parts.events[2]);
        MEditCandidateList flat;
        flat.takeFromGroups(merged, false);
        ASSERT_EQ(flat.count(), 1);
        EXPECT_EQ(flat.at(0).event, parts.events[2]);
        EXPECT_EQ(flat.at(0).context, parts.contexts[2]);
        copy->release();
    }
    // The original, its copy and their shared group are all gone here, so any reference left on
    // the context would show.
    EXPECT_EQ(parts.contexts[1]->getRefCount(), contextRefs);
}

} // namespace
