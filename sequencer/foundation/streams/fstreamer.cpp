#include "sequencer/foundation/streams/fstreamer.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/streams/ipluxstream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

template <class T> void reverseBytes(T& value) {
    auto* bytes = reinterpret_cast<uint8*>(&value);
    std::reverse(bytes, bytes + sizeof(T));
}

// readStr8 takes the stored length on trust only as far as data arrives: the buffer grows
// in steps, so a forged length costs no more memory than the stream really holds.
constexpr int64 kStr8ReadStep = 64 * 1024;

// UTF-8 needs at most four bytes per UTF-16 unit, plus the marker; bytes beyond that cannot
// reach the caller's buffer and are read past without being kept.
int64 keptBytesFor(int32 maxChars) {
    return int64(maxChars) * 4 + 4;
}

// The length of bytes without a last UTF-8 sequence that lacks some of its bytes.
size_t completeUtf8Length(const std::vector<char8>& bytes, size_t start) {
    size_t lead = bytes.size();
    while (lead > start && (uint8(bytes[lead - 1]) & 0xC0) == 0x80) lead--;
    if (lead == start) return bytes.size();
    const uint8 first = uint8(bytes[lead - 1]);
    const size_t needed = first < 0x80           ? 1
                          : (first >> 5) == 0x6  ? 2
                          : (first >> 4) == 0xE  ? 3
                          : (first >> 3) == 0x1E ? 4
                                                 : 1;
    return bytes.size() - (lead - 1) < needed ? lead - 1 : bytes.size();
}

} // namespace

template <class T> bool FStreamer::writeValue(T value) {
    if (byteOrder != 0) reverseBytes(value);
    return writeRaw(&value, sizeof(T)) == int64(sizeof(T));
}

template <class T> bool FStreamer::readValue(T& value) {
    if (readRaw(&value, sizeof(T)) != int64(sizeof(T))) {
        value = T(0);
        return false;
    }
    if (byteOrder != 0) reverseBytes(value);
    return true;
}

template <class T> bool FStreamer::writeArray(const T* values, int32 count) {
    for (int32 i = 0; i < count; ++i)
        if (!writeValue(values[i])) return false;
    return true;
}

template <class T> bool FStreamer::readArray(T* values, int32 count) {
    for (int32 i = 0; i < count; ++i)
        if (!readValue(values[i])) return false;
    return true;
}

bool FStreamer::writeChar8(char8 c) {
    return writeValue(c);
}
bool FStreamer::readChar8(char8& c) {
    return readValue(c);
}
bool FStreamer::writeUChar8(uint8 c) {
    return writeValue(c);
}
bool FStreamer::readUChar8(uint8& c) {
    return readValue(c);
}
bool FStreamer::writeChar16(char16 c) {
    return writeValue(c);
}
bool FStreamer::readChar16(char16& c) {
    return readValue(c);
}

bool FStreamer::writeInt16(int16 value) {
    return writeValue(value);
}
bool FStreamer::readInt16(int16& value) {
    return readValue(value);
}
bool FStreamer::writeInt16Array(const int16* values, int32 count) {
    return writeArray(values, count);
}
bool FStreamer::readInt16Array(int16* values, int32 count) {
    return readArray(values, count);
}
bool FStreamer::writeUInt16(uint16 value) {
    return writeValue(value);
}
bool FStreamer::readUInt16(uint16& value) {
    return readValue(value);
}
bool FStreamer::writeUInt16Array(const uint16* values, int32 count) {
    return writeArray(values, count);
}
bool FStreamer::readUInt16Array(uint16* values, int32 count) {
    return readArray(values, count);
}

bool FStreamer::writeInt32(int32 value) {
    return writeValue(value);
}
bool FStreamer::readInt32(int32& value) {
    return readValue(value);
}
bool FStreamer::writeInt32Array(const int32* values, int32 count) {
    return writeArray(values, count);
}
bool FStreamer::readInt32Array(int32* values, int32 count) {
    return readArray(values, count);
}
bool FStreamer::writeUInt32(uint32 value) {
    return writeValue(value);
}
bool FStreamer::readUInt32(uint32& value) {
    return readValue(value);
}
bool FStreamer::writeUInt32Array(const uint32* values, int32 count) {
    return writeArray(values, count);
}
bool FStreamer::readUInt32Array(uint32* values, int32 count) {
    return readArray(values, count);
}

bool FStreamer::writeInt64(int64 value) {
    return writeValue(value);
}
bool FStreamer::readInt64(int64& value) {
    return readValue(value);
}
bool FStreamer::writeInt64Array(const int64* values, int32 count) {
    return writeArray(values, count);
}
bool FStreamer::readInt64Array(int64* values, int32 count) {
    return readArray(values, count);
}
bool FStreamer::writeUInt64(uint64 value) {
    return writeValue(value);
}
bool FStreamer::readUInt64(uint64& value) {
    return readValue(value);
}
bool FStreamer::writeUInt64Array(const uint64* values, int32 count) {
    return writeArray(values, count);
}
bool FStreamer::readUInt64Array(uint64* values, int32 count) {
    return readArray(values, count);
}

bool FStreamer::writeFloat(float value) {
    return writeValue(value);
}
bool FStreamer::readFloat(float& value) {
    return readValue(value);
}
bool FStreamer::writeFloatArray(const float* values, int32 count) {
    return writeArray(values, count);
}
bool FStreamer::readFloatArray(float* values, int32 count) {
    return readArray(values, count);
}
bool FStreamer::writeDouble(double value) {
    return writeValue(value);
}
bool FStreamer::readDouble(double& value) {
    return readValue(value);
}
bool FStreamer::writeDoubleArray(const double* values, int32 count) {
    return writeArray(values, count);
}
bool FStreamer::readDoubleArray(double* values, int32 count) {
    return readArray(values, count);
}

bool FStreamer::writeBool(bool value) {
    return writeValue(int16(value ? 1 : 0));
}

bool FStreamer::readBool(bool& value) {
    int16 stored = 0;
    const bool read = readValue(stored);
    value = stored != 0;
    return read;
}

int64 FStreamer::writeString8(const char8* text, bool terminate) {
    if (!text) return 0;
    return writeRaw(text, int64(strlen(text)) + (terminate ? 1 : 0));
}

int32 FStreamer::readString8(char8* buffer, int64 size) {
    if (!buffer || size <= 0) return 0;
    int64 stored = 0;
    while (stored < size) {
        char8 c = 0;
        if (readRaw(&c, 1) != 1) break;
        buffer[stored++] = c;
        if (c == 0 || c == '\n') break;
    }
    if (stored >= 2 && buffer[stored - 1] == '\n' && buffer[stored - 2] == '\r') buffer[stored - 2] = 0;
    if (stored < size)
        buffer[stored] = 0;
    else
        buffer[size - 1] = 0;
    return static_cast<int32>(strlen(buffer));
}

bool FStreamer::writeStr8(const char8* text) {
    if (!text) return writeInt32(0);
    const int32 size = static_cast<int32>(strlen(text)) + 1;
    return writeInt32(size) && writeRaw(text, size) == size;
}

char8* FStreamer::readStr8() {
    int32 size = 0;
    if (!readInt32(size) || size <= 0) return nullptr;
    std::vector<char8> bytes;
    int64 have = 0;
    while (have < size) {
        const int64 step = std::min<int64>(kStr8ReadStep, size - have);
        bytes.resize(size_t(have + step));
        const int64 read = readRaw(bytes.data() + have, step);
        if (read != step) return nullptr; // truncated: nothing unterminated is handed out
        have += step;
    }
    // One byte more than stored, so that a record without its terminator still ends.
    auto* text = new char8[size_t(size) + 1];
    memcpy(text, bytes.data(), size_t(size));
    text[size] = 0;
    return text;
}

int32 FStreamer::getStr8Size(const char8* text) {
    return text ? static_cast<int32>(strlen(text)) + 5 : 4;
}

bool FStreamer::writeStringUtf8(const char16* text) {
    if (!text) text = u"";
    bool ascii = true;
    for (const char16* unit = text; *unit && ascii; ++unit) ascii = *unit < 0x80;
    uint32 codePage = kCodePageAnsi;
    if (!ascii) {
        static const uint8 marker[3] = {0xEF, 0xBB, 0xBF};
        if (writeRaw(marker, 3) != 3) return false;
        codePage = kCodePageUtf8;
    }
    const int32 needed = convertToMultiByte(codePage, text, -1, nullptr, 0);
    if (needed <= 0) return false;
    std::unique_ptr<char8[]> narrow(new char8[size_t(needed)]);
    const int32 made = convertToMultiByte(codePage, text, -1, narrow.get(), needed);
    if (made <= 0) return false;
    // made counts the terminator, which is written too.
    return writeRaw(narrow.get(), made) == made;
}

int32 FStreamer::readStringUtf8(char16* buffer, int32 maxChars) {
    if (!buffer || maxChars <= 0) return 0;
    buffer[0] = 0;
    std::vector<char8> bytes;
    bytes.reserve(1024);
    const int64 kept = keptBytesFor(maxChars);
    bool cut = false;
    while (true) {
        char8 c = 0;
        if (readRaw(&c, 1) != 1) break; // the bytes so far are the whole text
        if (c == 0) break;
        if (int64(bytes.size()) < kept)
            bytes.push_back(c);
        else
            cut = true;
    }
    if (bytes.empty()) return 0;
    size_t start = 0;
    uint32 codePage = kCodePageAnsi;
    if (bytes.size() > 2 && uint8(bytes[0]) == 0xEF && uint8(bytes[1]) == 0xBB && uint8(bytes[2]) == 0xBF) {
        start = 3;
        codePage = kCodePageUtf8;
    }
    // Where the kept bytes end inside a UTF-8 sequence, that sequence goes: it would make the
    // whole text invalid, and the buffer has no room for it anyway.
    if (cut && codePage == kCodePageUtf8) bytes.resize(completeUtf8Length(bytes, start));
    const int32 length = static_cast<int32>(bytes.size() - start);
    if (length == 0) return 0;
    const int32 needed = convertToWide(codePage, bytes.data() + start, length, nullptr, 0);
    if (needed <= 0) return 0;
    std::vector<char16> wide(static_cast<size_t>(needed));
    if (convertToWide(codePage, bytes.data() + start, length, wide.data(), needed) != needed) return 0;
    int32 copied = std::min(needed, maxChars - 1);
    // A cut between the two halves of a surrogate pair would leave half a character.
    if (copied < needed && copied > 0 && wide[size_t(copied - 1)] >= 0xD800 &&
        wide[size_t(copied - 1)] < 0xDC00)
        copied--;
    std::copy(wide.begin(), wide.begin() + copied, buffer);
    buffer[copied] = 0;
    return copied;
}

bool FStreamer::skip(uint32 bytes) {
    for (uint32 i = 0; i < bytes; ++i) {
        uint8 dropped;
        if (readRaw(&dropped, 1) != 1) return false;
    }
    return true;
}

bool FStreamer::pad(uint32 bytes) {
    static const uint8 zero = 0;
    for (uint32 i = 0; i < bytes; ++i)
        if (writeRaw(&zero, 1) != 1) return false;
    return true;
}

void FStreamerSection::beginWrite() {
    position = streamer.tell();
    streamer.writeInt32(0);
}

int32 FStreamerSection::endWrite() {
    if (position < 0) return 0;
    const int64 end = streamer.tell();
    const auto size = static_cast<int32>(end - position - 4);
    streamer.seek(position, FStreamer::kSeekSet);
    streamer.writeInt32(size);
    streamer.seek(end, FStreamer::kSeekSet);
    return size;
}

int32 FStreamerSection::beginRead() {
    const int64 start = streamer.tell();
    int32 size = 0;
    if (!streamer.readInt32(size)) return 0;
    // A negative size is a broken record: an end before the start would send endRead back into
    // data already read, and a reader looping over sections would never get past it.
    if (size < 0) return 0;
    position = start + 4 + size;
    return size;
}

void FStreamerSection::endRead() {
    if (position >= 0) streamer.seek(position, FStreamer::kSeekSet);
}

int64 IBStreamer::readRaw(void* buffer, int64 size) {
    if (!stream || size <= 0) return 0;
    int32 read = 0;
    stream->read(buffer, static_cast<int32>(std::min<int64>(size, 0x7FFFFFFF)), &read);
    return read;
}

int64 IBStreamer::writeRaw(const void* buffer, int64 size) {
    if (!stream || size <= 0) return 0;
    int32 written = 0;
    stream->write(buffer, static_cast<int32>(std::min<int64>(size, 0x7FFFFFFF)), &written);
    return written;
}

int64 IBStreamer::seek(int64 position, int32 mode) {
    if (!stream) return -1;
    int64 result = -1;
    stream->seek(position, mode, &result);
    return result;
}

int64 IBStreamer::tell() {
    if (!stream) return 0;
    int64 position = 0;
    stream->tell(&position);
    return position;
}
