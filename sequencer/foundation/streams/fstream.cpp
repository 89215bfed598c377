#include "sequencer/foundation/streams/fstream.h"

#include "sequencer/base/containers/buffer.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/ffiletype.h"

#include <cstring>
#include <string>
#include <vector>

CMOBJECT_REGISTER_ABSTRACT(FStream, CmObject, 0)

namespace {

constexpr int32 kCopyChunk = 1024;
constexpr uint8 kUtf8Marker[3] = {0xEF, 0xBB, 0xBF};

bool hasMarkerAt(const char8* bytes) {
    return std::memcmp(bytes, kUtf8Marker, 3) == 0;
}

} // namespace

FStream::FStream() : FStreamer(0) {}

FStream::FStream(const FStream& other) : CmObject(other), FStreamer(other.getByteOrder()), IPluxStream() {
    if (other.fileType) fileType = new FFileType(*other.fileType);
}

FStream::~FStream() {
    if (fileType) fileType->release();
}

tresult FStream::queryInterface(const TUID& id, void** obj) {
    if (id == kIPluxStreamIid) {
        addRef();
        *obj = static_cast<IPluxStream*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

bool FStream::readFrom(FStream& source, uint32 size) {
    return copyChunks(source, *this, size);
}

bool FStream::writeTo(FStream& dest) {
    if (tell() != 0) rewind();
    char8 block[kCopyChunk];
    for (;;) {
        int64 n = readRaw(block, kCopyChunk);
        if (n < 0) n = 0;
        if (n > 0 && dest.writeRaw(block, n) < n) return false;
        if (n < kCopyChunk) return true;
    }
}

void FStream::attach(FObject*, int32) {}

tresult FStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    int64 n = readRaw(buffer, numBytes);
    if (n <= 0) return kResultFalse;
    if (numBytesRead) *numBytesRead = static_cast<int32>(n);
    return kResultOk;
}

tresult FStream::write(const void* buffer, int32 numBytes, int32* numBytesWritten) {
    int64 n = writeRaw(buffer, numBytes);
    if (n < 0 || n < numBytes) return kResultFalse;
    if (numBytesWritten) *numBytesWritten = static_cast<int32>(n);
    return kResultOk;
}

tresult FStream::seek(int64 position, int32 mode, int64* result) {
    if (mode != kSeekCurrent && mode != kSeekEnd) mode = kSeekSet;
    int64 r = seek(position, mode);
    if (result) *result = r;
    return r < 0 ? kResultFalse : kResultOk;
}

tresult FStream::tell(int64* position) {
    if (!position) return kInvalidArgument;
    *position = tell();
    return kResultOk;
}

FFileType& FStream::getFileType() {
    if (!fileType) fileType = new FFileType;
    return *fileType;
}

void FStream::setFileType(const FFileType& type) {
    getFileType().assign(type);
}

int64 FStream::remainingBytes() {
    int64 position = tell();
    if (position < 0) return -1;
    int64 end = seek(0, kSeekEnd);
    seek(position, kSeekSet);
    return end < position ? -1 : end - position;
}

bool FStream::copyChunks(FStream& source, FStream& dest, uint32 size) {
    char8 block[kCopyChunk];
    uint32 remaining = size;
    while (remaining > 0) {
        int64 wanted = remaining < uint32(kCopyChunk) ? remaining : kCopyChunk;
        int64 n = source.readRaw(block, wanted);
        if (n <= 0) break;
        dest.writeRaw(block, n);
        remaining -= static_cast<uint32>(n);
        if (n < wanted) break;
    }
    return true;
}

bool FStream::copyTo(FStream& dest, uint32 size) {
    return copyChunks(*this, dest, size);
}

bool FStream::isEqualContent(FStream& other) {
    if (tell() != 0) rewind();
    if (other.tell() != 0) other.rewind();
    char8 mine[kCopyChunk];
    char8 theirs[kCopyChunk];
    for (;;) {
        int64 a = readRaw(mine, kCopyChunk);
        int64 b = other.readRaw(theirs, kCopyChunk);
        if (a < 0) a = 0;
        if (b < 0) b = 0;
        if (a != b || std::memcmp(mine, theirs, static_cast<size_t>(a)) != 0) return false;
        if (a < kCopyChunk) return true;
    }
}

int64 FStream::writeString16(const char16* text, bool withTerminator) {
    int64 units = text ? ConstString(text).length() : 0;
    if (withTerminator) units++;
    static const char16 empty = 0;
    return writeRaw(text ? text : &empty, units * 2);
}

bool FStream::readLine(Buffer& line, int32 mode) {
    int64 start = tell();
    char8 c = 0;
    if (!readChar8(c)) return false;
    auto isBlank = [](char8 b) { return b == ' ' || b == '\t'; };
    auto isLineEnd = [](char8 b) { return b == '\r' || b == '\n'; };

    int64 lineLength = 0; // bytes before the line end
    int64 firstKept = -1; // the first and last bytes that are no blank
    int64 lastKept = -1;
    bool ended = true;
    while (!isLineEnd(c)) {
        if (!isBlank(c)) {
            if (firstKept < 0) firstKept = lineLength;
            lastKept = lineLength;
        }
        lineLength++;
        if (!readChar8(c)) {
            ended = false;
            break;
        }
    }
    // Every further line end belongs to this line, so blank lines are skipped.
    int64 next = lineLength + 1;
    if (ended)
        while (readChar8(c) && isLineEnd(c)) next++;

    int64 contentStart = 0;
    int64 contentLength = 0;
    if (mode == 0) {
        contentLength = lineLength;
    } else if (mode == 1 && firstKept >= 0) {
        contentStart = firstKept;
        contentLength = lastKept - firstKept + 1;
    }
    if (!line.grow(uint32(contentLength + 1))) return false;
    seek(start + contentStart, kSeekSet);
    int64 got = contentLength > 0 ? readRaw(line.getMemory(), contentLength) : 0;
    if (got < 0) got = 0;
    line.str8()[got] = 0;
    line.setFillSize(uint32(got));
    // A last line without a line end leaves the position at the data's end, also after trailing
    // blanks: stopping before them would hand the blanks out as an endless run of empty lines.
    seek(start + (ended ? next : lineLength), kSeekSet);
    return true;
}

bool FStream::writeStringRecord(const char8* text, int32 n) {
    if (!text)
        n = 0;
    else if (n < 0)
        n = static_cast<int32>(std::strlen(text));
    if (n == 0) return writeInt32(0);
    if (!writeInt32(n + 1)) return false;
    if (writeRaw(text, n) != n) return false;
    const char8 zero = 0;
    return writeRaw(&zero, 1) == 1;
}

bool FStream::writeStringRecord(const char16* text, int32 n) {
    if (!text || n == 0 || text[0] == 0) return writeInt32(0);
    std::string utf8 = utf16ToUtf8(text, n);
    if (utf8.empty()) return false;
    int32 u = static_cast<int32>(utf8.size());
    if (!writeInt32(u + 4)) return false;
    if (writeRaw(utf8.data(), u) != u) return false;
    const char8 tail[4] = {0, char8(0xEF), char8(0xBB), char8(0xBF)};
    return writeRaw(tail, 4) == 4;
}

bool FStream::writeStringRecord(const String& text) {
    if (text.isWide()) return writeStringRecord(static_cast<const char16*>(text.ptr()), text.length());
    return writeStringRecord(static_cast<const char8*>(text.ptr()), text.length());
}

bool FStream::readStringRecord(String& text) {
    text.assign(static_cast<const char8*>(nullptr));
    int32 length = 0;
    if (!readInt32(length)) return false;
    // Lengths come from outside: a record the program could have written lies between 0 and the
    // bound; anything else fails here instead of being skipped, which would lose the data's
    // framing.
    if (length < 0 || length > kMaxStringRecord) return false;
    if (length == 0) return true;

    // Grows with the data that actually arrive, so a huge length over a short stream allocates
    // no more than the stream holds.
    std::vector<char8> bytes;
    constexpr int32 kStep = 64 * 1024;
    int32 received = 0;
    while (received < length) {
        int32 wanted = length - received < kStep ? length - received : kStep;
        bytes.resize(static_cast<size_t>(received) + wanted);
        int64 n = readRaw(bytes.data() + received, wanted);
        if (n != wanted) return false;
        received += wanted;
    }
    bytes.push_back(0);

    const char8* start = bytes.data();
    int32 textLength = length - 1;
    bool utf8 = false;
    if (length >= 4) {
        if (hasMarkerAt(start + length - 3)) {
            utf8 = true;
            textLength = length - 4;
        } else if (hasMarkerAt(start)) {
            utf8 = true;
            start += 3;
            textLength = length - 4;
        }
    }
    if (start[textLength] != 0) textLength++;
    const_cast<char8*>(start)[textLength] = 0;

    if (!utf8) {
        text.assign(start, textLength);
        return true;
    }
    String narrow(start, textLength);
    if (!narrow.toWideString(kCodePageUtf8)) return false;
    text.take(narrow);
    return true;
}
