#include "sequencer/foundation/streams/istreamwrapper.h"

#include "sequencer/foundation/streams/fstream.h"

#include <limits>

namespace {

// A COM count is unsigned; the program's streams take a signed one. Larger requests are cut to
// what the stream can take in one call, which COM callers handle as a short read or write.
int32 streamCount(uint32 count) {
    return count > uint32(std::numeric_limits<int32>::max()) ? std::numeric_limits<int32>::max()
                                                             : int32(count);
}

} // namespace

IStreamWrapper::IStreamWrapper(IPluxStream* stream) : stream(stream) {
    if (stream) stream->addRef();
}

IStreamWrapper::~IStreamWrapper() {
    if (stream) stream->release();
}

tresult IStreamWrapper::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return comresult::kNoInterface;
    if (iid == FUnknown::iid || iid == ISequentialStream::iid || iid == IStream::iid) {
        addRef();
        *obj = static_cast<IStream*>(this);
        return comresult::kOk;
    }
    *obj = nullptr;
    return comresult::kNoInterface;
}

uint32 IStreamWrapper::addRef() {
    return uint32(++count);
}

uint32 IStreamWrapper::release() {
    const int32 left = --count;
    if (left == 0) delete this;
    return uint32(left);
}

tresult IStreamWrapper::Read(void* buffer, uint32 size, uint32* done) {
    int32 read = 0;
    if (!stream || stream->read(buffer, streamCount(size), &read) != kResultOk) return comresult::kFalse;
    if (done) *done = uint32(read);
    return comresult::kOk;
}

tresult IStreamWrapper::Write(const void* buffer, uint32 size, uint32* done) {
    int32 written = 0;
    if (!stream || stream->write(buffer, streamCount(size), &written) != kResultOk) return comresult::kFalse;
    if (done) *done = uint32(written);
    return comresult::kOk;
}

tresult IStreamWrapper::Seek(int64 move, uint32 origin, uint64* newPosition) {
    int64 position = 0;
    // The origins are the stream's seek modes.
    if (!stream || stream->seek(move, int32(origin), &position) != kResultOk) return comresult::kFalse;
    if (newPosition) *newPosition = uint64(position);
    return comresult::kOk;
}

tresult IStreamWrapper::SetSize(uint64 newSize) {
    FUnknown* found = nullptr;
    if (!stream ||
        stream->queryInterface(ISizeableStream::iid, reinterpret_cast<void**>(&found)) != kResultOk || !found)
        return comresult::kNotImplemented;
    auto* sizeable = static_cast<ISizeableStream*>(found);
    const bool done = newSize <= uint64(std::numeric_limits<int64>::max()) &&
                      sizeable->setStreamSize(int64(newSize)) == kResultOk;
    sizeable->release();
    return done ? comresult::kOk : comresult::kFalse;
}

tresult IStreamWrapper::CopyTo(IStream*, uint64, uint64*, uint64*) {
    return comresult::kNotImplemented;
}

tresult IStreamWrapper::Commit(uint32) {
    return comresult::kOk;
}

tresult IStreamWrapper::Revert() {
    return comresult::kOk;
}

tresult IStreamWrapper::LockRegion(uint64, uint64, uint32) {
    return comresult::kOk;
}

tresult IStreamWrapper::UnlockRegion(uint64, uint64, uint32) {
    return comresult::kOk;
}

tresult IStreamWrapper::Stat(ComStreamStat* stat, uint32) {
    if (!stat) return comresult::kOk;
    *stat = ComStreamStat{};
    stat->type = 2;
    if (!stream) return comresult::kOk;
    FUnknown* found = nullptr;
    int64 size = 0;
    if (stream->queryInterface(ISizeableStream::iid, reinterpret_cast<void**>(&found)) == kResultOk &&
        found) {
        auto* sizeable = static_cast<ISizeableStream*>(found);
        const bool known = sizeable->getStreamSize(&size) == kResultOk;
        sizeable->release();
        if (known) {
            stat->size = uint64(size < 0 ? 0 : size);
            return comresult::kOk;
        }
    }
    int64 position = 0;
    if (stream->tell(&position) == kResultOk) {
        int64 end = 0;
        if (stream->seek(0, 2, &end) == kResultOk) stat->size = uint64(end < 0 ? 0 : end);
        int64 back = 0;
        stream->seek(position, 0, &back);
    }
    return comresult::kOk;
}

tresult IStreamWrapper::Clone(IStream** copy) {
    if (copy) *copy = nullptr;
    return comresult::kInsufficientMemory;
}
