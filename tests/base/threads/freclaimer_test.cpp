#include "sequencer/base/threads/freclaimer.h"

#include "tests/support/allocationcount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace {

// A published record that knows whether it is alive; its two numbers always agree.
struct Record {
    static constexpr uint64 kAlive = 0xA11FEA11FEA11FEull;
    static inline std::atomic<int32> living{0};

    explicit Record(int64 value) : value(value), twice(2 * value) { living.fetch_add(1); }
    ~Record() {
        canary = 0;
        living.fetch_sub(1);
    }

    volatile uint64 canary = kAlive;
    int64 value;
    int64 twice;
};

// The object and release function of one retire, with whether the release ran.
struct Probe {
    bool released = false;
    static void release(void* object) { static_cast<Probe*>(object)->released = true; }
};

TEST(FReclaimer, keepsRetiredObjectsUntilEveryReaderLeft) {
    struct Case {
        const char* name;
        bool otherThreadReads;
        bool nested;
    };
    const Case cases[] = {
        {"reader on this thread", false, false},
        {"nested sections on this thread", false, true},
        {"reader on another thread", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe probe;
        std::atomic<int32> step{0};
        std::thread reader;
        std::optional<FReadSection> outer, inner;
        if (c.otherThreadReads) {
            reader = std::thread([&] {
                FReadSection section;
                step = 1;
                while (step.load() != 2) std::this_thread::yield();
            });
            while (step.load() != 1) std::this_thread::yield();
        } else {
            outer.emplace();
            if (c.nested) inner.emplace();
        }

        FReclaimer::retire(&probe, &Probe::release);
        FReclaimer::collect();
        EXPECT_FALSE(probe.released) << "released under a reader";
        if (c.nested) {
            inner.reset(); // leaving the inner section is no quiescent point
            FReclaimer::collect();
            EXPECT_FALSE(probe.released);
        }
        if (!c.otherThreadReads) {
            EXPECT_FALSE(FReclaimer::synchronize()) << "would wait for itself";
        }

        if (c.otherThreadReads) {
            step = 2;
            reader.join();
        }
        outer.reset();
        EXPECT_TRUE(FReclaimer::synchronize());
        EXPECT_TRUE(probe.released);
    }
    EXPECT_EQ(FReclaimer::getPendingCount(), 0);
}

TEST(FReclaimer, readersNeitherAllocateNorSeeOthersRetire) {
    FPublished<Record> published(new Record(1));
    // A reader that starts after the retire is not waited for: the object goes at once.
    published.publish(new Record(2));
    EXPECT_EQ(FReclaimer::getPendingCount(), 0);

    AllocationCount count;
    int64 sum = 0;
    for (int32 i = 0; i < 100; i++) {
        FReadSection section;
        FReadSection nested;
        sum += published.get()->value;
    }
    EXPECT_EQ(count.made(), 0);
    EXPECT_EQ(sum, 200);
}

// Readers on several threads dereference the published record as fast as they can while a
// writer replaces it; under AddressSanitizer a read of a freed record stops the test, and
// without it the canary does.
TEST(FReclaimer, readersNeverSeeFreedRecords) {
    const int32 living = Record::living.load();
    {
        FPublished<Record> published(new Record(0));
        std::atomic<bool> done{false};
        std::atomic<int64> faults{0};
        std::atomic<int64> reads{0};
        std::vector<std::thread> readers;
        for (int32 r = 0; r < 4; r++)
            readers.emplace_back([&] {
                while (!done.load(std::memory_order_relaxed)) {
                    FReadSection section;
                    const Record* record = published.get();
                    for (int32 i = 0; i < 16; i++) {
                        if (record->canary != Record::kAlive || record->twice != 2 * record->value) faults++;
                        std::atomic_signal_fence(std::memory_order_seq_cst);
                    }
                    reads.fetch_add(1, std::memory_order_relaxed);
                }
            });
        std::thread writer([&] {
            for (int64 i = 1; i <= 20000; i++) {
                published.publish(new Record(i));
                if (i % 64 == 0) std::this_thread::yield();
            }
            done = true;
        });
        writer.join();
        for (std::thread& reader : readers) reader.join();
        EXPECT_EQ(faults.load(), 0);
        EXPECT_GT(reads.load(), 0);
        EXPECT_TRUE(FReclaimer::synchronize());
        EXPECT_EQ(FReclaimer::getPendingCount(), 0);
    }
    EXPECT_EQ(Record::living.load(), living) << "every record was released exactly once";
}

} // namespace
