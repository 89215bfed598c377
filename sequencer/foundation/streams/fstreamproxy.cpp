#include "sequencer/foundation/streams/fstreamproxy.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/ffilearchive.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"

CMOBJECT_REGISTER(FStreamProxy, FStream, 0)

FStreamProxy::FStreamProxy(FStream* source, int64 start, int64 size)
    : source(source), start(start), position(start), size(size) {
    if (source) {
        setFileType(source->getFileType());
        setByteOrder(source->getByteOrder());
    }
}

FStreamProxy::FStreamProxy(const FStreamProxy& other)
    : FStream(other), ISizeableStream(), source(other.source), start(other.start), position(other.position),
      size(other.size) {}

tresult FStreamProxy::queryInterface(const TUID& id, void** obj) {
    if (id == ISizeableStream::iid) {
        addRef();
        *obj = static_cast<ISizeableStream*>(this);
        return kResultOk;
    }
    return FStream::queryInterface(id, obj);
}

void FStreamProxy::flush() {
    if (source) source->flush();
}

int64 FStreamProxy::transfer(void* readBuffer, const void* writeBuffer, int64 n) {
    if (!source) return -1;
    if (source->seek(position, kSeekSet) < 0) return -1;
    int64 count = n;
    if (size >= 1) {
        count = start + size - source->tell();
        if (count > n) count = n;
        if (count == 0) return 0;
        if (count < 0) return -1;
    }
    int64 result = readBuffer ? source->readRaw(readBuffer, count) : source->writeRaw(writeBuffer, count);
    position = source->tell();
    return result;
}

int64 FStreamProxy::readRaw(void* buffer, int64 n) {
    return transfer(buffer, nullptr, n);
}

int64 FStreamProxy::writeRaw(const void* buffer, int64 n) {
    return transfer(nullptr, buffer, n);
}

int64 FStreamProxy::seek(int64 offset, int32 mode) {
    if (!source) return -1;
    int64 target;
    switch (mode) {
    case kSeekSet:
        target = start + offset;
        break;
    case kSeekCurrent:
        target = position + offset;
        break;
    case kSeekEnd:
        if (size < 1) {
            if (source->seek(offset, kSeekEnd) < 0) return -1;
            target = source->tell();
        } else {
            target = start + size + offset;
        }
        break;
    default:
        target = start;
        break;
    }
    if (target < start) target = start;
    if (size >= 1 && target > start + size) target = start + size;
    position = target;
    return tell();
}

int64 FStreamProxy::tell() {
    return source ? position - start : -1;
}

tresult FStreamProxy::getStreamSize(int64* out) {
    if (!source || !out) return kResultFailed;
    *out = size;
    return kResultOk;
}

FFileArchiveSubStream::FFileArchiveSubStream(FFileArchive* archive, FStream* ownStream, int64 start,
                                             int64 size)
    : FStreamProxy(ownStream, start, size), archive(archive), ownStream(ownStream) {
    if (archive) archive->adjustOpenHandles(1);
}

FFileArchiveSubStream::~FFileArchiveSubStream() {
    if (ownStream) FNFileSystem::instance()->closeStream(ownStream);
    if (archive) archive->adjustOpenHandles(-1);
}

CmObject* FFileArchiveSubStream::clone() const {
    return new FStreamProxy(*this);
}

CmObject* FStreamCounter::clone() const {
    auto* copy = new FStreamCounter;
    copy->size = size;
    copy->position = position;
    return copy;
}

int64 FStreamCounter::writeRaw(const void*, int64 n) {
    if (n < 0) return -1;
    position += n;
    if (position > size) size = position;
    return n;
}

int64 FStreamCounter::seek(int64 offset, int32 mode) {
    int64 target;
    if (!seekTarget(offset, mode, position, size, target)) return -1;
    position = target < 0 ? 0 : target;
    if (position > size) size = position;
    return position;
}
