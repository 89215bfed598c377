// Binary object archives and binary attribute trees of 10k, 100k and 1M objects, written to and
// read from memory. Each row reports the time per object; the memcpy rows copy the same number of
// bytes as the archive holds and serve as the reference.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// An object with an int32 value and shared children, as project objects hold their parts.
class BenchItem : public CmObject {
public:
    CMOBJECT_CLASS(BenchItem, CmObject)

    explicit BenchItem(int32 value = 0) : value(value) {}
    // Each child holds one reference that belongs to this object, from `new` in makeGraph or from
    // readObject in load, so releasing the root gives back the whole graph.
    ~BenchItem() override {
        for (BenchItem* child : children) child->release();
    }

    // Writes the value, the number of children, then the children in order; load reads the same
    // sequence, so the two must change together. A leaf with value 5 writes 5 and 0 here.
    bool save(CmArchive& archive) override {
        FStream* stream = archive.getStream();
        stream->writeInt32(value);
        stream->writeInt32(int32(children.size()));
        for (BenchItem* child : children)
            if (!archive.writeObject(child, true)) return false;
        return true;
    }
    bool load(CmArchive& archive) override {
        FStream* stream = archive.getStream();
        int32 count = 0;
        // The negative check has to come before the reserve: size_t(-1) would ask for an enormous
        // vector.
        if (!stream->readInt32(value) || !stream->readInt32(count) || count < 0) return false;
        children.reserve(size_t(count));
        for (int32 i = 0; i < count; i++) {
            CmObject* child = archive.readObject("BenchItem", true);
            // The children read so far stay in the vector, and the destructor releases them when
            // the half-loaded object goes.
            if (!child) return false;
            children.push_back(static_cast<BenchItem*>(child));
        }
        return true;
    }

    int32 value;
    std::vector<BenchItem*> children;
};

CMOBJECT_REGISTER(BenchItem, CmObject, 0)

BenchItem* makeGraph(int64 n) {
    // The root comes on top of the n children and is not counted in the time per object; its -1
    // sets it apart from the children's 0 to n - 1.
    auto* root = new BenchItem(-1);
    root->children.reserve(size_t(n));
    for (int64 i = 0; i < n; i++) root->children.push_back(new BenchItem(int32(i)));
    return root;
}

// Seconds per object, printed with its SI prefix (n for nanoseconds).
void setPerObject(benchmark::State& state, int64 n) {
    // The rate is n times the iterations over the elapsed time, and kInvert turns it round: 10
    // iterations of 10000 objects in 10 ms are 1e7 objects per second, shown as 100n.
    state.counters["per_object"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BinaryArchiveWrite(benchmark::State& state) {
    int64 n = state.range(0);
    BenchItem* root = makeGraph(n);
    FMemoryStream stream;
    {
        // The stream grows to its final size once, outside the measurement.
        CmBinaryArchive writer(&stream, true);
        writer.writeObject(root, true);
    }
    for (auto _ : state) {
        // Every pass writes the archive from the start again, so the size read after the loop is
        // that of one archive and not of all passes together.
        stream.reset();
        CmBinaryArchive writer(&stream, true);
        // SkipWithError does not leave the function: the loop ends at its next check and the root
        // is still released below.
        if (!writer.writeObject(root, true)) state.SkipWithError("write failed");
    }
    state.counters["bytes"] = double(stream.getSize());
    setPerObject(state, n);
    root->release();
}

void BM_BinaryArchiveRead(benchmark::State& state) {
    int64 n = state.range(0);
    BenchItem* root = makeGraph(n);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        writer.writeObject(root, true);
    }
    // Reading needs only the bytes in the stream, so the source graph is gone before the timing
    // starts.
    root->release();
    for (auto _ : state) {
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        CmObject* copy = reader.readObject("BenchItem", true);
        if (!copy)
            state.SkipWithError("read failed");
        else
            copy->release();
    }
    setPerObject(state, n);
}

FAttributes* makeTree(int64 n) {
    auto* tree = new FAttributes;
    char8 name[32];
    for (int64 i = 0; i < n; i++) {
        // The names v0, v1 and so on are distinct, so the tree ends up with n separate attributes.
        snprintf(name, sizeof name, "v%lld", static_cast<long long>(i));
        tree->setInt(name, i, FAttributeValue::kCreateAppend);
    }
    return tree;
}

void BM_AttributeTreeWrite(benchmark::State& state) {
    int64 n = state.range(0);
    FAttributes* tree = makeTree(n);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        tree->save(writer);
    }
    for (auto _ : state) {
        stream.reset();
        CmBinaryArchive writer(&stream, true);
        // The tree saves itself straight into the archive here, without the writeObject call that
        // the object benchmark goes through.
        if (!tree->save(writer)) state.SkipWithError("write failed");
    }
    state.counters["bytes"] = double(stream.getSize());
    setPerObject(state, n);
    tree->release();
}

void BM_AttributeTreeRead(benchmark::State& state) {
    int64 n = state.range(0);
    FAttributes* tree = makeTree(n);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        tree->save(writer);
    }
    tree->release();
    for (auto _ : state) {
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        // A new tree for each pass keeps loads from piling up in one object; its destruction at
        // the end of the pass is timed too.
        FAttributes copy;
        if (!copy.load(reader)) state.SkipWithError("read failed");
    }
    setPerObject(state, n);
}

// The reference: copying as many bytes as the object archive of n objects holds.
void BM_MemcpyReference(benchmark::State& state) {
    int64 n = state.range(0);
    BenchItem* root = makeGraph(n);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        writer.writeObject(root, true);
    }
    root->release();
    // Allocated and zero-filled before the loop, so the timed copies write to memory that has
    // already been touched.
    std::vector<char8> target(size_t(stream.getSize()));
    for (auto _ : state) {
        std::memcpy(target.data(), stream.getData(), target.size());
        // Makes the copied bytes count as used; otherwise the compiler could drop the memcpy.
        benchmark::DoNotOptimize(target.data());
    }
    setPerObject(state, n);
}

} // namespace

// Begins with an arrow because it continues the BENCHMARK(...) expression before it; each Arg
// becomes state.range(0) of a run of its own.
#define ARCHIVE_SIZES ->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_BinaryArchiveWrite) ARCHIVE_SIZES;
BENCHMARK(BM_BinaryArchiveRead) ARCHIVE_SIZES;
BENCHMARK(BM_AttributeTreeWrite) ARCHIVE_SIZES;
BENCHMARK(BM_AttributeTreeRead) ARCHIVE_SIZES;
BENCHMARK(BM_MemcpyReference) ARCHIVE_SIZES;

BENCHMARK_MAIN();
