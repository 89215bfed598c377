/*
 * Runs a filter over a linked list with forEachConcurrently and checks which thread visits which
 * entry. The entries are numbered by position, and the recording filter notes the visiting thread
 * for each number, so the slices can be read back from its map after the call. A filter that
 * refuses one number shows how a refusal ends the walk and becomes the result.
 */
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/containers/concurrencyiteratorthread.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class Numbered : public CmObject {
public:
    explicit Numbered(int32 number) : number(number) {}
    int32 number;
};

// Records which thread saw each entry; refuses the entry `refused` (none when -1).
class IteratorRecorder : public CmObjectFilter {
public:
    explicit IteratorRecorder(int32 refused = -1) : refused(refused) {}
    bool accept(CmObject* object) override {
        const int32 number = static_cast<Numbered*>(object)->number;
        // accept is called from several threads at once and the map insertion is not thread-safe,
        // so it runs under the lock. The tests read the map without the lock once
        // forEachConcurrently has returned.
        std::lock_guard<std::mutex> guard(mutex);
        seenBy[number] = std::this_thread::get_id();
        return number != refused;
    }
    std::mutex mutex;
    std::map<int32, std::thread::id> seenBy;
    int32 refused;
};

struct Entries {
    CmLinkedList list;
    explicit Entries(int32 n) {
        list.setOwnership(CmContainer::kOwning);
        for (int32 i = 0; i < n; ++i) list.add(new Numbered(i));
    }
};

} // namespace

TEST(ConcurrentIteration, cutsTheContainerIntoSlicesAndTheCallerTakesTheLast) {
    struct Case {
        int32 entries, threads, minimum;
        std::vector<int32> sliceStarts; // the last slice is the calling thread's
    };
    // The minimum slice size limits the number of slices. 100 entries with a minimum of 30 give
    // three: 100 / 3 is 33, and the last slice takes the remaining 34 from 66 on. Five entries
    // with a minimum of 2 give slices of 2 and 3.
    const Case cases[] = {
        {100, 4, 10, {0, 25, 50, 75}},
        {100, 4, 30, {0, 33, 66}},
        {5, 4, 2, {0, 2}},
        {10, 4, 20, {0}}, // too small: the calling thread alone
    };
    for (const Case& c : cases) {
        Entries entries(c.entries);
        IteratorRecorder recorder;
        EXPECT_TRUE(forEachConcurrently(entries.list, recorder, c.threads, c.minimum));
        ASSERT_EQ(static_cast<int32>(recorder.seenBy.size()), c.entries);
        std::vector<std::thread::id> sliceThreads;
        for (size_t s = 0; s < c.sliceStarts.size(); ++s) {
            const int32 first = c.sliceStarts[s];
            const int32 end = s + 1 < c.sliceStarts.size() ? c.sliceStarts[s + 1] : c.entries;
            const std::thread::id owner = recorder.seenBy[first];
            for (int32 i = first; i < end; ++i) EXPECT_EQ(recorder.seenBy[i], owner) << c.entries << "/" << i;
            for (std::thread::id other : sliceThreads) EXPECT_NE(other, owner);
            sliceThreads.push_back(owner);
        }
        EXPECT_EQ(sliceThreads.back(), std::this_thread::get_id()) << c.entries << "/" << c.minimum;
    }
}

TEST(ConcurrentIteration, aRefusalStopsTheWalkOnBothPaths) {
    struct Case {
        int32 minimum; // 200: one thread; 10: four threads
        int32 refused;
        bool result;
    };
    // With four threads, entry 50 opens a worker's slice and entry 99 ends the calling thread's
    // own, so a refusal has to reach the result from either side.
    const Case cases[] = {
        {200, 50, false}, {10, 50, false}, {10, 99, false}, {200, -1, true}, {10, -1, true}};
    for (const Case& c : cases) {
        Entries entries(100);
        IteratorRecorder recorder(c.refused);
        EXPECT_EQ(forEachConcurrently(entries.list, recorder, 4, c.minimum), c.result)
            << c.minimum << "/" << c.refused;
        // Only the single-threaded walk has a fixed number of visits: refusing 50 means 51 entries
        // seen. With several threads the number depends on timing, so just the result is compared.
        if (c.refused >= 0 && c.minimum > 100) {
            // One thread walks in order and stops right at the refusal.
            EXPECT_EQ(recorder.seenBy.size(), static_cast<size_t>(c.refused + 1));
        }
    }
}

TEST(ConcurrentIteration, emptyContainerAndProcessorCountDefault) {
    Entries none(0);
    IteratorRecorder recorder;
    EXPECT_TRUE(forEachConcurrently(none.list, recorder, 4, 1));
    EXPECT_TRUE(recorder.seenBy.empty());

    Entries many(64);
    IteratorRecorder all;
    // A thread count of 0 must not mean that nobody works: all 64 entries are still visited.
    EXPECT_TRUE(forEachConcurrently(many.list, all, 0, 1));
    EXPECT_EQ(all.seenBy.size(), 64u);
}
