// The COM stream wrapper over the program's streams: its interfaces, how stream results become
// COM results, and how it learns a stream's size with and without the size interface.
#include "sequencer/foundation/streams/istreamwrapper.h"

#include "sequencer/base/objects/fuid.h"
#include "sequencer/foundation/streams/fstream.h"

#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/ipluxstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A stream of given bytes without the size interface, whose read at the end fails as some
// streams do, and whose calls can be made to fail.
class PlainStream : public FObject, public IPluxStream {
public:
    explicit PlainStream(std::vector<uint8> bytes) : bytes(std::move(bytes)) {}
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == FUnknown::iid) {
            addRef();
            *obj = static_cast<IPluxStream*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    tresult read(void* buffer, int32 count, int32* done) override {
        if (position >= int64(bytes.size())) return kResultFalse;
        const int32 n = int32(std::min<int64>(count, int64(bytes.size()) - position));
        std::memcpy(buffer, bytes.data() + position, size_t(n));
        position += n;
        if (done) *done = n;
        return kResultOk;
    }
    tresult write(const void*, int32, int32*) override { return kResultFalse; }
    tresult seek(int64 to, int32 mode, int64* result) override {
        ++seeks;
        const int64 base = mode == 0 ? 0 : mode == 1 ? position : int64(bytes.size());
        if (base + to < 0) return kResultFalse;
        position = base + to;
        if (result) *result = position;
        return kResultOk;
    }
    tresult tell(int64* at) override {
        if (failTell) return kResultFalse;
        if (at) *at = position;
        return kResultOk;
    }

    std::vector<uint8> bytes;
    int64 position = 0;
    int32 seeks = 0;
    bool failTell = false;
};

struct Wrapped {
    explicit Wrapped(IPluxStream* stream) : com(new IStreamWrapper(stream)) {}
    ~Wrapped() { com->release(); }
    IStreamWrapper* com;
};

} // namespace

// The ids image codecs ask for are the published COM ids: each constant has the memory layout of
// its registry text, so a codec built against the platform's headers finds the interface.
TEST(IStreamWrapper, interfaceIdsMatchTheirPublishedText) {
    struct Case {
        const char8* name;
        TUID iid;
        const char8* text;
    };
    const Case cases[] = {
        {"IUnknown", FUnknown::iid, "{00000000-0000-0000-C000-000000000046}"},
        {"ISequentialStream", ISequentialStream::iid, "{0C733A30-2A1C-11CE-ADE5-00AA0044773D}"},
        {"IStream", IStream::iid, "{0000000C-0000-0000-C000-000000000046}"},
        {"ISizeableStream", ISizeableStream::iid, "{04F9549E-E02F-4E6E-87E8-6A8747F4E17F}"},
    };
    for (const Case& c : cases) {
        FUID published;
        ASSERT_TRUE(published.fromRegistryString(c.text)) << c.name;
        EXPECT_TRUE(published == c.iid) << c.name;
    }
}

TEST(IStreamWrapper, answersTheThreeStreamIdsWithItselfAndNothingElse) {
    auto* stream = new FMemoryStream;
    Wrapped w(stream);
    struct Case {
        TUID iid;
        bool answered;
    };
    const Case cases[] = {
        {FUnknown::iid, true},         {ISequentialStream::iid, true}, {IStream::iid, true},
        {ISizeableStream::iid, false}, {kIPluxStreamIid, false},
    };
    for (const Case& c : cases) {
        void* obj = reinterpret_cast<void*>(1);
        const tresult result = w.com->queryInterface(c.iid, &obj);
        if (c.answered) {
            EXPECT_EQ(result, comresult::kOk);
            EXPECT_EQ(obj, static_cast<IStream*>(w.com));
            w.com->release();
        } else {
            EXPECT_EQ(result, comresult::kNoInterface);
            EXPECT_EQ(obj, nullptr);
        }
    }
    EXPECT_EQ(w.com->addRef(), 2u);
    EXPECT_EQ(w.com->release(), 1u);
    stream->release();
}

TEST(IStreamWrapper, holdsItsStreamUntilItsLastRelease) {
    auto* stream = new FMemoryStream;
    auto* com = new IStreamWrapper(stream);
    stream->addRef();
    EXPECT_EQ(stream->release(), 2u) << "the caller's and the wrapper's";
    EXPECT_EQ(com->release(), 0u);
    EXPECT_EQ(stream->release(), 0u);
}

TEST(IStreamWrapper, readsWritesAndSeeksThroughTheStream) {
    auto* stream = new FMemoryStream;
    Wrapped w(stream);
    uint32 written = 0;
    EXPECT_EQ(w.com->Write("abcdef", 6, &written), comresult::kOk);
    EXPECT_EQ(written, 6u);
    uint64 position = 99;
    EXPECT_EQ(w.com->Seek(-4, 1, &position), comresult::kOk);
    EXPECT_EQ(position, 2u);
    char buffer[8] = {};
    uint32 read = 0;
    EXPECT_EQ(w.com->Read(buffer, 8, &read), comresult::kOk);
    EXPECT_EQ(read, 4u);
    EXPECT_STREQ(buffer, "cdef");
    EXPECT_EQ(w.com->Seek(-1, 0, &position), comresult::kFalse) << "before the start";
    EXPECT_EQ(w.com->Seek(0, 0, nullptr), comresult::kOk);
    EXPECT_EQ(w.com->Read(buffer, 2, nullptr), comresult::kOk);
    stream->release();
}

TEST(IStreamWrapper, aFailedReadGivesFalseAndLeavesTheCountAlone) {
    auto* stream = new PlainStream({1, 2, 3});
    Wrapped w(stream);
    uint8 buffer[4];
    uint32 read = 0;
    EXPECT_EQ(w.com->Read(buffer, 4, &read), comresult::kOk);
    EXPECT_EQ(read, 3u);
    read = 77;
    EXPECT_EQ(w.com->Read(buffer, 4, &read), comresult::kFalse) << "at the end";
    EXPECT_EQ(read, 77u);
    uint32 written = 55;
    EXPECT_EQ(w.com->Write(buffer, 1, &written), comresult::kFalse);
    EXPECT_EQ(written, 55u);
    stream->release();
}

TEST(IStreamWrapper, statReportsTheSizeWithOrWithoutTheSizeInterfaceAndKeepsThePosition) {
    // With the size interface: the memory stream's own size.
    auto* memory = new FMemoryStream;
    {
        Wrapped w(memory);
        w.com->Write("0123456789", 10, nullptr);
        w.com->Seek(3, 0, nullptr);
        ComStreamStat stat;
        stat.mode = 9;
        EXPECT_EQ(w.com->Stat(&stat, 0), comresult::kOk);
        EXPECT_EQ(stat.type, 2u);
        EXPECT_EQ(stat.size, 10u);
        EXPECT_EQ(stat.name, nullptr);
        EXPECT_EQ(stat.mode, 0u) << "the record is cleared";
    }
    memory->release();

    // Without it: found by seeking to the end and back.
    auto* plain = new PlainStream(std::vector<uint8>(25, 7));
    {
        Wrapped w(plain);
        plain->position = 11;
        ComStreamStat stat;
        EXPECT_EQ(w.com->Stat(&stat, 1), comresult::kOk);
        EXPECT_EQ(stat.size, 25u);
        EXPECT_EQ(plain->position, 11);
        // A stream that cannot tell its position is not moved, and the size stays 0.
        plain->failTell = true;
        plain->seeks = 0;
        EXPECT_EQ(w.com->Stat(&stat, 0), comresult::kOk);
        EXPECT_EQ(stat.size, 0u);
        EXPECT_EQ(plain->seeks, 0);
        EXPECT_EQ(w.com->Stat(nullptr, 0), comresult::kOk);
    }
    plain->release();
}

TEST(IStreamWrapper, setSizeNeedsTheSizeInterfaceAndTheRestAnswersFixedResults) {
    auto* memory = new FMemoryStream;
    auto* plain = new PlainStream({});
    {
        Wrapped sized(memory);
        Wrapped unsized(plain);
        EXPECT_EQ(sized.com->SetSize(16), comresult::kOk);
        ComStreamStat stat;
        sized.com->Stat(&stat, 0);
        EXPECT_EQ(stat.size, 16u);
        EXPECT_EQ(unsized.com->SetSize(16), comresult::kNotImplemented);

        IStream* copy = reinterpret_cast<IStream*>(1);
        EXPECT_EQ(sized.com->Clone(&copy), comresult::kInsufficientMemory);
        EXPECT_EQ(copy, nullptr);
        EXPECT_EQ(sized.com->CopyTo(unsized.com, 4, nullptr, nullptr), comresult::kNotImplemented);
        EXPECT_EQ(sized.com->Commit(0), comresult::kOk);
        EXPECT_EQ(sized.com->Revert(), comresult::kOk);
        EXPECT_EQ(sized.com->LockRegion(0, 4, 1), comresult::kOk);
        EXPECT_EQ(sized.com->UnlockRegion(0, 4, 1), comresult::kOk);
    }
    memory->release();
    plain->release();
}

TEST(IStreamWrapper, withoutAStreamEveryTransferFails) {
    Wrapped w(nullptr);
    uint8 byte = 0;
    EXPECT_EQ(w.com->Read(&byte, 1, nullptr), comresult::kFalse);
    EXPECT_EQ(w.com->Write(&byte, 1, nullptr), comresult::kFalse);
    EXPECT_EQ(w.com->Seek(0, 0, nullptr), comresult::kFalse);
    EXPECT_EQ(w.com->SetSize(1), comresult::kNotImplemented);
    ComStreamStat stat;
    EXPECT_EQ(w.com->Stat(&stat, 0), comresult::kOk);
    EXPECT_EQ(stat.type, 2u);
}
