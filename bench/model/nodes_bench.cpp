// Speed of the two event containers of the edit model, reached through their accessors as
// editors reach them: list nodes (`MListNode`, a linked list with a time index of every 200th
// event) and array nodes (`MArrayNode`, a sorted pointer array), holding 10^4, 10^5 and 10^6
// events that start one second apart. Operations:
// - seek: put a read accessor on the event at or before a time picked at random over the node;
// - insert at the end: insert an event after the last one (as recording appends), then remove it;
// - insert in the middle: the same at a time picked at random over the node;
// - fill: a new node filled by inserting its events one by one in order (10^4 and 10^5 only).
// The nodes belong to no project, so no lock is taken and no update is delivered; what is
// measured is the containers' own work and the accessors' bookkeeping.
//
// Beside each stands a plain loop doing the same on bare data: for the list, plain linked nodes
// with the same index of every 200th one (binary search over the index, then a walk; insertion
// walks back from the tail); for the array, a std::vector<double> of starts (std::upper_bound;
// insertion and removal move the same number of 8-byte slots); for a fill, the same events made
// and appended to a std::vector. The table gives ns per operation
// (for the inserts, one insertion and one removal), ours over the plain loop, and how many ns a
// tenfold node adds.
#include "bench/audio/benchtable.h"
#include "bench/model/benchrandom.h"
#include "sequencer/model/edit/nodes/marrayaccessor.h"
#include "sequencer/model/edit/nodes/marraynode.h"
#include "sequencer/model/edit/nodes/mlistaccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "tests/support/stackedtestevent.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32 kQueries = 4096;
constexpr int32 kIndexStep = MListNode::kIndexStep;
const int32 kSizes[] = {10000, 100000, 1000000};

// Plain doubly linked nodes with an index of every 200th one.
struct PlainLink {
    double start;
    PlainLink* previous = nullptr;
    PlainLink* next = nullptr;
};

struct PlainList {
    PlainLink* head = nullptr;
    PlainLink* tail = nullptr;
    std::vector<PlainLink*> anchors;

    ~PlainList() {
        for (PlainLink* link = head; link;) {
            PlainLink* next = link->next;
            delete link;
            link = next;
        }
    }
    void append(PlainLink* link) {
        link->previous = tail;
        (tail ? tail->next : head) = link;
        tail = link;
    }
    void index(int32 count) {
        int32 i = 0;
        for (PlainLink* link = head; link; link = link->next, i++)
            if (i % kIndexStep == 0) anchors.push_back(link);
        (void)count;
    }
    // The link that starts at t, else the last before it, else the head.
    PlainLink* seek(double t) const {
        size_t low = 0, high = anchors.size() - 1;
        while (low < high) {
            const size_t mid = (low + high) / 2;
            if (anchors[mid + 1]->start > t)
                high = mid;
            else
                low = mid + 1;
        }
        PlainLink* link = anchors[low];
        while (link->next && link->next->start <= t) link = link->next;
        return link;
    }
    // Links link in after the last that does not start later, walking back from the tail.
    void insert(PlainLink* link) {
        PlainLink* at = tail;
        while (at && at->start > link->start) at = at->previous;
        link->previous = at;
        link->next = at ? at->next : head;
        (link->next ? link->next->previous : tail) = link;
        (at ? at->next : head) = link;
    }
    void remove(PlainLink* link) {
        (link->previous ? link->previous->next : head) = link->next;
        (link->next ? link->next->previous : tail) = link->previous;
        link->previous = link->next = nullptr;
    }
};

struct NodeCase {
    explicit NodeCase(int32 size);
    ~NodeCase() {
        list->release();
        array->release();
    }

    int32 size;
    MListNode* list = new MListNode(u"List");
    MArrayNode* array = new MArrayNode(u"Array");
    PlainList plainList;
    std::vector<double> plainArray;
    std::vector<double> seekTimes;
    std::vector<double> middleStarts;
};

NodeCase::NodeCase(int32 count) : size(count) {
    {
        MListAccessor listWriter(list, MAccessor::kWrite);
        MArrayAccessor arrayWriter(array, MAccessor::kWrite);
        // The array grows by 10 slots at a time, so a fill of a million events one by one takes
        // quadratic time (the fill rows show it); the fixture makes room for all of them first.
        array->getEvents().resize(count + 16);
        plainArray.reserve(size_t(count) + 1);
        for (int32 i = 0; i < count; i++) {
            listWriter.insert(new StackedTestEvent(i, MEvent::kStackByStart));
            arrayWriter.insert(new StackedTestEvent(i, MEvent::kStackByStart));
            plainList.append(new PlainLink{double(i)});
            plainArray.push_back(double(i));
        }
    }
    plainList.index(count);
    list->rebuildIndex();
    BenchRandom random{uint64(count)};
    for (int32 i = 0; i < kQueries; i++) {
        seekTimes.push_back(random.unit() * count);
        middleStarts.push_back(double(int32(random.unit() * count)) + 0.5);
    }
}

// One node at a time: a million events of both kinds take a few hundred MB.
NodeCase& nodeCase(int32 size) {
    static std::unique_ptr<NodeCase> current;
    if (!current || current->size != size) {
        current.reset();
        current = std::make_unique<NodeCase>(size);
    }
    return *current;
}

std::string key(const char* operation, const char* node, int32 size, const char* who) {
    return std::string(operation) + "/" + node + "/" + std::to_string(size) + "/" + who;
}

const char* const kOperations[] = {"seek", "insert at the end", "insert in the middle", "fill"};
const int32 kFillSizes[] = {10000, 100000};

// A node of count events made by inserting them one by one in order through a write accessor.
template <class Node, class Accessor> void fill(benchmark::State& state, int32 count) {
    for (auto _ : state) {
        auto* node = new Node(u"Fill");
        {
            Accessor writer(node, MAccessor::kWrite);
            for (int32 i = 0; i < count; i++) writer.insert(new StackedTestEvent(i, MEvent::kStackByStart));
        }
        benchmark::DoNotOptimize(node->getEventCount());
        node->release();
    }
}

// A seek through a read accessor of the node to each of the times in turn; what answer gives of
// the accessor after the seek is kept from the optimiser.
template <class Accessor, class Node, class Answer>
void seekRounds(benchmark::State& state, Node* node, const std::vector<double>& times, Answer answer) {
    Accessor reader(node, MAccessor::kRead);
    size_t i = 0;
    for (auto _ : state) {
        reader.seek(times[i]);
        benchmark::DoNotOptimize(answer(reader));
        i = (i + 1) & (kQueries - 1);
    }
}

// One event inserted through a write accessor of the node and removed again, at the start startOf
// gives for each round.
template <class Accessor, class Node, class StartOf>
void insertAndRemove(benchmark::State& state, Node* node, StartOf startOf) {
    auto* event = new StackedTestEvent(0.0, MEvent::kStackByStart);
    Accessor writer(node, MAccessor::kWrite);
    size_t i = 0;
    for (auto _ : state) {
        event->setStart(startOf(i));
        writer.insert(event);
        writer.remove(event);
        i = (i + 1) & (kQueries - 1);
    }
    event->release();
}

void registerFills() {
    for (int32 size : kFillSizes) {
        benchmark::RegisterBenchmark(
            key("fill", "list", size, "ours").c_str(),
            [size](benchmark::State& state) { fill<MListNode, MListAccessor>(state, size); });
        benchmark::RegisterBenchmark(
            key("fill", "array", size, "ours").c_str(),
            [size](benchmark::State& state) { fill<MArrayNode, MArrayAccessor>(state, size); });
        auto plain = [size](benchmark::State& state) {
            for (auto _ : state) {
                std::vector<MEvent*> events;
                for (int32 i = 0; i < size; i++)
                    events.push_back(new StackedTestEvent(i, MEvent::kStackByStart));
                benchmark::DoNotOptimize(events.data());
                for (MEvent* event : events) event->release();
            }
        };
        // One reference serves both nodes.
        benchmark::RegisterBenchmark(key("fill", "list", size, "plain").c_str(), plain);
    }
}

void registerFor(int32 size) {
    // Seeking.
    benchmark::RegisterBenchmark(key("seek", "list", size, "ours").c_str(), [size](benchmark::State& state) {
        NodeCase& c = nodeCase(size);
        seekRounds<MListAccessor>(state, c.list, c.seekTimes,
                                  [](MListAccessor& reader) { return reader.current(); });
    });
    benchmark::RegisterBenchmark(key("seek", "list", size, "plain").c_str(), [size](benchmark::State& state) {
        NodeCase& c = nodeCase(size);
        size_t i = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(c.plainList.seek(c.seekTimes[i]));
            i = (i + 1) & (kQueries - 1);
        }
    });
    benchmark::RegisterBenchmark(key("seek", "array", size, "ours").c_str(), [size](benchmark::State& state) {
        NodeCase& c = nodeCase(size);
        seekRounds<MArrayAccessor>(state, c.array, c.seekTimes,
                                   [](MArrayAccessor& reader) { return reader.getIndex(); });
    });
    benchmark::RegisterBenchmark(
        key("seek", "array", size, "plain").c_str(), [size](benchmark::State& state) {
            NodeCase& c = nodeCase(size);
            size_t i = 0;
            for (auto _ : state) {
                auto it = std::upper_bound(c.plainArray.begin(), c.plainArray.end(), c.seekTimes[i]);
                benchmark::DoNotOptimize(it == c.plainArray.begin() ? 0 : it - c.plainArray.begin() - 1);
                i = (i + 1) & (kQueries - 1);
            }
        });

    // Inserting and removing again, at the end or in the middle.
    for (const char* operation : {kOperations[1], kOperations[2]}) {
        const bool middle = operation == kOperations[2];
        auto startOf = [middle](NodeCase& c, size_t i) { return middle ? c.middleStarts[i] : c.size + 0.5; };
        benchmark::RegisterBenchmark(
            key(operation, "list", size, "ours").c_str(), [size, startOf](benchmark::State& state) {
                NodeCase& c = nodeCase(size);
                insertAndRemove<MListAccessor>(state, c.list, [&](size_t i) { return startOf(c, i); });
            });
        benchmark::RegisterBenchmark(key(operation, "list", size, "plain").c_str(),
                                     [size, startOf](benchmark::State& state) {
                                         NodeCase& c = nodeCase(size);
                                         PlainLink link{0.0};
                                         size_t i = 0;
                                         for (auto _ : state) {
                                             link.start = startOf(c, i);
                                             c.plainList.insert(&link);
                                             c.plainList.remove(&link);
                                             benchmark::ClobberMemory();
                                             i = (i + 1) & (kQueries - 1);
                                         }
                                     });
        benchmark::RegisterBenchmark(
            key(operation, "array", size, "ours").c_str(), [size, startOf](benchmark::State& state) {
                NodeCase& c = nodeCase(size);
                insertAndRemove<MArrayAccessor>(state, c.array, [&](size_t i) { return startOf(c, i); });
            });
        benchmark::RegisterBenchmark(key(operation, "array", size, "plain").c_str(),
                                     [size, startOf](benchmark::State& state) {
                                         NodeCase& c = nodeCase(size);
                                         std::vector<double>& starts = c.plainArray;
                                         size_t i = 0;
                                         for (auto _ : state) {
                                             const double start = startOf(c, i);
                                             auto at = std::upper_bound(starts.begin(), starts.end(), start);
                                             at = starts.insert(at, start);
                                             starts.erase(at);
                                             benchmark::ClobberMemory();
                                             i = (i + 1) & (kQueries - 1);
                                         }
                                     });
    }
}

} // namespace

int main(int argc, char** argv) {
    for (int32 size : kSizes) registerFor(size);
    registerFills();

    TableReporter reporter;
    runForTable(reporter, &argc, argv);

    std::printf("%-22s %-6s %8s %12s %12s %8s %12s\n", "operation", "node", "events", "ours ns", "plain ns",
                "x plain", "+ns per 10x");
    for (const char* operation : kOperations) {
        for (const char* node : {"list", "array"}) {
            double previous = 0.0;
            for (size_t i = 0; i < std::size(kSizes); i++) {
                if (operation == kOperations[3] && kSizes[i] > kFillSizes[std::size(kFillSizes) - 1])
                    continue;
                const double ours = reporter.figure(key(operation, node, kSizes[i], "ours"));
                const double plain = reporter.figure(
                    key(operation, operation == kOperations[3] ? "list" : node, kSizes[i], "plain"));
                char step[32] = "";
                if (i > 0) std::snprintf(step, sizeof step, "%+.1f", ours - previous);
                std::printf("%-22s %-6s %8d %12.1f %12.1f %8.2f %12s\n", operation, node, kSizes[i], ours,
                            plain, plain > 0 ? ours / plain : 0.0, step);
                previous = ours;
            }
        }
    }
    return 0;
}
