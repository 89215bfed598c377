/*
 * Holds a stream's bytes in one heap block, or works over memory lent by the caller, and copies
 * them in and out at one position shared by reads and writes. The block grows only in setSize,
 * which writeRaw calls when a write would end past the capacity. The owns flag decides whether the
 * block may be reallocated and freed. After a refused or failed growth the error flag makes
 * writeRaw store nothing until assign or detach clears it.
 */
#include "sequencer/foundation/streams/fmemorystream.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"

#include <cstdlib>
#include <cstring>

CMOBJECT_REGISTER(FMemoryStream, FStream, 0)

namespace {

// The class-id registration: an empty memory stream handed out as its marker interface.
FUnknown* newMemoryStreamMarker() {
    auto* stream = new FMemoryStream;
    return static_cast<IMemoryStream*>(stream);
}

MetaClass memoryStreamById(nullptr, &newMemoryStreamMarker, &IMemoryStream::iid, &FStream::metaClass);

} // namespace

FMemoryStream::FMemoryStream() = default;

FMemoryStream::FMemoryStream(const FMemoryStream& other)
    : FStream(other), ISizeableStream(), IMemoryStream() {
    // The bytes go into a block of the copy's own, even when other works over caller memory. The
    // position ends behind the last byte, so reading the copy needs a rewind first.
    if (other.data && other.size > 0) writeRaw(other.data, other.size);
}

// The initialiser of size reads the capacity member, so capacity has to stay declared before size.
FMemoryStream::FMemoryStream(void* data, int32 size)
    : data(static_cast<char8*>(data)), capacity(data && size > 0 ? size : 0), size(capacity), owns(false) {}

FMemoryStream::~FMemoryStream() {
    freeData();
}

void FMemoryStream::freeData() {
    if (owns && data) std::free(data);
    data = nullptr;
}

tresult FMemoryStream::queryInterface(const TUID& id, void** obj) {
    if (id == ISizeableStream::iid) {
        addRef();
        *obj = static_cast<ISizeableStream*>(this);
        return kResultOk;
    }
    if (id == IMemoryStream::iid) {
        addRef();
        *obj = static_cast<IMemoryStream*>(this);
        return kResultOk;
    }
    return FStream::queryInterface(id, obj);
}

bool FMemoryStream::load(CmArchive& archive) {
    FStream* source = archive.getStream();
    if (!source) return false;
    int32 n = 0;
    if (!source->readInt32(n)) return false;
    if (n == 0) return true;
    // The length comes from outside: a stream that cannot hold it fails before the block grows.
    int64 remaining = source->remainingBytes();
    if (n < 0 || (remaining >= 0 && n > remaining)) return false;
    setSize(n);
    if (size != n) return false;
    // readFrom sizes the stream to position + n, so the position must be 0 for the loaded bytes to
    // be the whole content.
    rewind();
    bool ok = readFrom(*source, static_cast<uint32>(n));
    rewind();
    return ok;
}

bool FMemoryStream::save(CmArchive& archive) {
    FStream* dest = archive.getStream();
    if (!dest) return false;
    int32 n = data ? static_cast<int32>(size) : 0;
    if (!dest->writeInt32(n)) return false;
    if (n == 0) return true;
    return dest->writeRaw(data, n) == n;
}

bool FMemoryStream::storeAttributes(FAttributes& attributes) {
    // The tree points at the block: it is written out while the stream still holds its bytes.
    return attributes.setBinary("Data", data, data ? static_cast<uint32>(size) : 0, false);
}

bool FMemoryStream::restoreAttributes(FAttributes& attributes) {
    return restoreFrom(attributes, "Data");
}

bool FMemoryStream::restoreFrom(FAttributes& attributes, const char8* name) {
    uint32 n = attributes.getBinarySize(name);
    const void* bytes = attributes.getBinaryData(name);
    setSize(n);
    if (n == 0) return true;
    if (size != int64(n) || !data || !bytes) return false;
    owns = true;
    rewind();
    std::memcpy(data, bytes, n);
    return true;
}

bool FMemoryStream::readFrom(FStream& source, uint32 n) {
    // The size is set before a byte arrives: at position 10, reading 50 from a memory stream with
    // 20 left gives size 60 and position 30, and the result is false.
    setSize(position + n);
    auto* memory = source.isTypeOf("FMemoryStream") ? static_cast<FMemoryStream*>(&source) : nullptr;
    if (!memory) return FStream::readFrom(source, n);
    int64 available = memory->size - memory->position;
    int64 k = n < available ? int64(n) : available;
    if (k <= 0 || !memory->data) return n == 0;
    int64 written = writeRaw(memory->data + memory->position, k);
    memory->position += k;
    return written == int64(n);
}

bool FMemoryStream::writeTo(FStream& dest) {
    if (position != 0) rewind();
    if (!data || size == 0) return true;
    return dest.writeRaw(data, size) == size;
}

int64 FMemoryStream::readRaw(void* buffer, int64 n) {
    if (!data || position < 0 || !buffer || n <= 0) return 0;
    // Reads are cut at the end: size 100, position 90 and n 20 give 10 bytes. From position 120 n
    // becomes negative, and the position is drawn back to 100.
    if (position + n > size) n = size - position;
    if (n <= 0) {
        position = size;
        return 0;
    }
    std::memcpy(buffer, data + position, static_cast<size_t>(n));
    position += n;
    return n;
}

int64 FMemoryStream::writeRaw(const void* buffer, int64 n) {
    if (error || position < 0 || !buffer || n <= 0) return 0;
    int64 end = position + n;
    if (end > size) {
        // Within the capacity only size moves, so rewriting caller memory does not reach setSize,
        // which will not reallocate a block the stream does not own.
        if (end > capacity)
            setSize(end);
        else
            size = end;
    }
    if (!data || end > capacity || end > size) {
        // Caller memory cannot grow: the growth above has set the error flag.
        return 0;
    }
    std::memmove(data + position, buffer, static_cast<size_t>(n));
    position = end;
    return n;
}

int64 FMemoryStream::seek(int64 offset, int32 mode) {
    switch (mode) {
    case kSeekSet:
        position = offset;
        break;
    case kSeekCurrent:
        position += offset;
        break;
    case kSeekEnd:
        // Only this mode is limited to the end: with size 100, offset 20 gives 100 and -30 gives
        // 70. The other modes can leave the position negative or past the end, where reads return
        // 0.
        position = size + offset < size ? size + offset : size;
        break;
    default:
        break;
    }
    return position;
}

tresult FMemoryStream::getStreamSize(int64* out) {
    if (!out) return kInvalidArgument;
    *out = size;
    return kResultOk;
}

tresult FMemoryStream::setStreamSize(int64 n) {
    setSize(n);
    return error ? kResultFailed : kResultOk;
}

void FMemoryStream::setSize(int64 n) {
    if (n <= 0) {
        freeData();
        owns = true;
        capacity = size = position = 0;
        return;
    }
    // Starting from the larger of n and capacity keeps the block from shrinking. The next line
    // rounds up to whole pages: from an empty stream, n 4096 gives 4096 and n 5000 gives 8192.
    int64 wanted = n > capacity ? n : capacity;
    int64 c = ((wanted - 1) / kPageSize + 1) * kPageSize;
    if (c == capacity) {
        size = n;
        return;
    }
    if (!owns) {
        error = true;
        return;
    }
    auto* grown = static_cast<char8*>(std::realloc(data, static_cast<size_t>(c)));
    // A failed realloc leaves the old block valid, so a fresh block is tried and filled by hand.
    // If that fails too, the content is given up and the counters drop to 0 to match.
    if (!grown) {
        grown = static_cast<char8*>(std::malloc(static_cast<size_t>(c)));
        if (grown && data) std::memcpy(grown, data, static_cast<size_t>(size));
        std::free(data);
        data = nullptr;
        if (!grown) {
            error = true;
            capacity = size = position = 0;
            return;
        }
    }
    data = grown;
    owns = true;
    capacity = c;
    size = n;
}

void FMemoryStream::assign(const FMemoryStream& other) {
    if (&other == this) return;
    freeData();
    owns = true;
    capacity = size = position = 0;
    error = false;
    setByteOrder(other.getByteOrder());
    if (other.data && other.size > 0) writeRaw(other.data, other.size);
}

void FMemoryStream::takeOver(FMemoryStream& other) {
    if (&other == this) return;
    freeData();
    data = other.data;
    capacity = other.capacity;
    // Ownership moves with the block, so borrowed memory stays borrowed. Clearing other's pointer
    // below keeps an owned block from being freed twice.
    owns = other.owns;
    size = other.size;
    position = other.position;
    setByteOrder(other.getByteOrder());
    other.data = nullptr;
    other.capacity = other.size = other.position = 0;
    other.owns = true;
}

void* FMemoryStream::detach() {
    void* block = data;
    data = nullptr;
    capacity = position = 0;
    owns = true;
    error = false;
    return block;
}

bool FMemoryStream::shrinkToFit() {
    if (!owns) return false;
    if (size == 0) {
        freeData();
        capacity = 0;
        return true;
    }
    if (size == capacity) return true;
    auto* shrunk = static_cast<char8*>(std::realloc(data, static_cast<size_t>(size)));
    // The larger block simply stays in use when realloc fails. After a success the capacity may be
    // no page multiple, and the next setSize above 0 rounds it up again.
    if (!shrunk) return true;
    data = shrunk;
    capacity = size;
    return true;
}

bool FMemoryStream::truncate() {
    // The position is clamped to the range 0 to size, so this never grows the stream: size 100
    // becomes 70 at position 70 and stays 100 at position 120. Over caller memory the size still
    // changes, although the result is false.
    size = position < 0 ? 0 : (position < size ? position : size);
    return shrinkToFit();
}
