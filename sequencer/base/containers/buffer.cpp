/*
 * Manages one malloc block with two marks: size is the bytes allocated, fillSize the end of the
 * content and the place where put and get go on. Appending and prepending reserve room through
 * growFor, which rounds up to steps of delta, while setSize allocates exactly. Comparison, hex
 * output, fill and shift work on the whole size, not only on the filled part. The two text
 * conversions build a new block and swap it in only on success.
 */
#include "sequencer/base/containers/buffer.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/textfunctions.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

size_t bufferTextLength(const char16* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

} // namespace

Buffer::Buffer() = default;

Buffer::Buffer(const void* data, uint32 n) {
    if (data && n > 0 && setSize(n)) {
        memcpy(memory, data, n);
        fillSize = n;
    }
}

// fillSize stays 0, so the first put overwrites the fill bytes from the start.
Buffer::Buffer(uint32 n, uint8 fillValue) {
    if (setSize(n)) fill(fillValue);
}

Buffer::Buffer(uint32 n) {
    setSize(n);
}

Buffer::Buffer(const Buffer& other) : delta(other.delta) {
    // Copies the whole block, including bytes past the fill level, which equals compares too.
    if (other.size > 0 && setSize(other.size)) {
        memcpy(memory, other.memory, other.size);
        fillSize = other.fillSize;
    }
}

Buffer& Buffer::operator=(const Buffer& other) {
    if (this == &other) return *this;
    delta = other.delta;
    if (setSize(other.size) && other.size > 0) {
        memcpy(memory, other.memory, other.size);
        fillSize = other.fillSize;
    } else {
        fillSize = 0;
    }
    return *this;
}

Buffer::~Buffer() {
    free(memory);
}

// Resizes to exactly newSize; added bytes are not initialised. If no memory can be had, the buffer
// ends up empty, unlike growFor, which keeps the content.
bool Buffer::setSize(uint32 newSize) {
    if (newSize == size) return true;
    if (newSize == 0) {
        free(memory);
        memory = nullptr;
        size = fillSize = 0;
        return true;
    }
    void* grown = realloc(memory, newSize);
    if (!grown) {
        // realloc keeps the old block on failure: try a fresh one and copy what fits.
        grown = malloc(newSize);
        if (!grown) {
            free(memory);
            memory = nullptr;
            size = fillSize = 0;
            return false;
        }
        if (memory) memcpy(grown, memory, size < newSize ? size : newSize);
        free(memory);
    }
    memory = grown;
    size = newSize;
    // Shrinking cuts the content, so that fillSize never passes size.
    if (fillSize > size) fillSize = size;
    return true;
}

bool Buffer::growFor(uint64 needed) {
    if (needed <= size) return true;
    if (delta == 0) delta = kDefaultDelta;
    // With delta 100, a need of 250 becomes (250 + 99) / 100 * 100 = 300. The sum is 64 bits wide,
    // so it cannot wrap before the range check.
    const uint64 rounded = (needed + delta - 1) / delta * delta;
    if (rounded > std::numeric_limits<uint32>::max()) return false;
    // A failed growth leaves the content as it was (realloc keeps the old block).
    void* grown = realloc(memory, size_t(rounded));
    if (!grown) return false;
    memory = grown;
    size = static_cast<uint32>(rounded);
    return true;
}

bool Buffer::grow(uint32 minSize) {
    return growFor(minSize);
}

bool Buffer::setFillSize(uint32 n) {
    // Only moves the mark: bytes below it count as content whether written or not, and 0 lets get
    // read from the start.
    if (n > size) return false;
    fillSize = n;
    return true;
}

bool Buffer::truncateToFillSize() {
    return setSize(fillSize);
}

void Buffer::fillup(uint8 value) {
    if (memory && fillSize < size) memset(str8() + fillSize, value, size - fillSize);
}

void Buffer::fill(uint8 value) {
    if (memory) memset(memory, value, size);
}

// Appends at the fill level. The data must lie outside this buffer, because growing may move the
// block.
bool Buffer::put(const void* data, uint32 n) {
    if (!data) return false;
    if (n == 0) return true;
    if (!growFor(uint64(fillSize) + n)) return false;
    memcpy(str8() + fillSize, data, n);
    fillSize += n;
    return true;
}

bool Buffer::put(uint8 byte) {
    return put(&byte, 1);
}

bool Buffer::put(char8 c) {
    return put(&c, 1);
}

bool Buffer::put(char16 unit) {
    return put(&unit, sizeof unit);
}

bool Buffer::put(const char8* text) {
    if (!text) return false;
    // The terminator is left out, so successive texts join; endString8 adds one.
    return put(static_cast<const void*>(text), static_cast<uint32>(strlen(text)));
}

bool Buffer::put(const char16* text) {
    if (!text) return false;
    return put(static_cast<const void*>(text), static_cast<uint32>(bufferTextLength(text) * sizeof(char16)));
}

bool Buffer::put(const String& text) {
    const char16* wide = text.text16();
    // Unlike the raw text overloads, a String is stored with its terminating zero, hence the + 1.
    return put(static_cast<const void*>(wide),
               static_cast<uint32>((bufferTextLength(wide) + 1) * sizeof(char16)));
}

bool Buffer::endString8() {
    return put(char8(0));
}

bool Buffer::endString16() {
    return put(char16(0));
}

bool Buffer::insertFront(const void* data, uint32 n) {
    if (!growFor(uint64(fillSize) + n)) return false;
    // The content moves up before the new bytes go in, and memmove is needed because the two
    // ranges may overlap.
    memmove(str8() + n, memory, fillSize);
    memcpy(memory, data, n);
    fillSize += n;
    return true;
}

bool Buffer::prependChar8(char8 c) {
    return insertFront(&c, 1);
}

bool Buffer::prependChar16(char16 c) {
    return insertFront(&c, sizeof c);
}

bool Buffer::prepend(const char8* text) {
    if (!text || !*text) return false;
    return insertFront(text, static_cast<uint32>(strlen(text)));
}

bool Buffer::prepend(const char16* text) {
    if (!text || !*text) return false;
    return insertFront(text, static_cast<uint32>(bufferTextLength(text) * sizeof(char16)));
}

void Buffer::shiftAt(uint32 position, int32 amount) {
    if (amount > 0) {
        if (!growFor(uint64(fillSize) + uint32(amount))) return;
        if (position < fillSize) memmove(str8() + position + amount, str8() + position, fillSize - position);
        fillSize += uint32(amount);
    } else if (amount < 0) {
        // Widened before negating, as the lowest int32 has no positive counterpart.
        const uint64 removed = uint64(-int64(amount));
        // Removing all the content or more is refused, not treated as clearing.
        if (fillSize == 0 || removed >= fillSize || position >= fillSize) return;
        // A range that reaches past the bytes in use is refused instead of read past.
        if (position + removed > fillSize) return;
        memmove(str8() + position, str8() + position + removed, size_t(fillSize - position - removed));
        fillSize -= static_cast<uint32>(removed);
    }
}

// Moves the whole block and leaves size and fillSize alone: bytes pushed over the edge are lost,
// and the freed end gets fillValue.
void Buffer::shift(int32 amount, uint8 fillValue) {
    if (size == 0 || amount == 0) return;
    const uint64 distance = amount > 0 ? uint64(amount) : uint64(-int64(amount));
    if (distance >= size) {
        fill(fillValue);
        return;
    }
    const auto n = static_cast<uint32>(distance);
    if (amount > 0) {
        memmove(str8() + n, memory, size - n);
        memset(memory, fillValue, n);
    } else {
        memmove(memory, str8() + n, size - n);
        memset(str8() + size - n, fillValue, n);
    }
}

// The source range must lie within size; the target may reach past it. With size 8, copy(2, 6, 4)
// grows the block to exactly 10 bytes. fillSize does not change.
bool Buffer::copy(uint32 from, uint32 to, uint32 n) {
    if (n == 0 || uint64(from) + n > size) return false;
    if (uint64(to) + n > size) {
        if (uint64(to) + n > std::numeric_limits<uint32>::max()) return false;
        void* grown = realloc(memory, size_t(to) + n);
        if (!grown) return false;
        memory = grown;
        size = to + n;
    }
    // Source and target may overlap.
    memmove(str8() + to, str8() + from, n);
    return true;
}

uint32 Buffer::get(void* out, uint32 n) {
    // Reads from the fill level up to size and advances it, so a buffer filled to the end yields
    // 0. Near the end the count returned is smaller than n.
    if (!out || fillSize >= size) return 0;
    const uint32 count = n < size - fillSize ? n : size - fillSize;
    memcpy(out, str8() + fillSize, count);
    fillSize += count;
    return count;
}

bool Buffer::equals(const Buffer& other) const {
    if (size != other.size) return false;
    return size == 0 || memcmp(memory, other.memory, size) == 0;
}

uint8& Buffer::operator[](uint32 index) {
    if (index < size) return reinterpret_cast<uint8*>(memory)[index];
    // One per thread, so that writes through it by different threads do not race.
    static thread_local uint8 dummy;
    // Reset at each access out of range, so such a read gives 0 even after an earlier write to the
    // dummy.
    dummy = 0;
    return dummy;
}

void Buffer::take(Buffer& from) {
    // Without this test, taking from itself would free the block and then keep the pointer to it.
    if (&from == this) return;
    free(memory);
    memory = from.memory;
    size = from.size;
    fillSize = from.fillSize;
    from.memory = nullptr;
    from.size = from.fillSize = 0;
}

// The caller owns the block from here and must release it with free, since it comes from malloc or
// realloc.
void* Buffer::pass() {
    void* handed = memory;
    memory = nullptr;
    size = fillSize = 0;
    return handed;
}

bool Buffer::toHexString(String& result) const {
    if (size == 0) return false;
    static const char8 digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(size_t(size) * 2);
    const auto* bytes = static_cast<const uint8*>(memory);
    for (uint32 i = 0; i < size; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0xF]);
    }
    result.assign(text.c_str(), static_cast<int32>(text.size()));
    return true;
}

bool Buffer::fromHexString(const char8* text) {
    // Cleared first, so a failed parse leaves no content; the block may already be resized and
    // partly written by then.
    fillSize = 0;
    if (!text) return false;
    const size_t length = strlen(text);
    if (length == 0 || length % 2 != 0 || length / 2 > std::numeric_limits<uint32>::max()) return false;
    const auto bytes = static_cast<uint32>(length / 2);
    if (!setSize(bytes)) return false;
    auto* out = static_cast<uint8*>(memory);
    for (uint32 i = 0; i < bytes; ++i) {
        const int32 high = hexDigitValue(text[2 * i]);
        const int32 low = hexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // "3F" gives 3 << 4 | 15 = 63.
        out[i] = static_cast<uint8>(high << 4 | low);
    }
    fillSize = bytes;
    return true;
}

bool Buffer::toWideString(int32 codePage) {
    if (fillSize == 0) return true;
    const uint32 oldFill = fillSize;
    // The conversion is told -1 for the length and so stops at a zero; one is appended if the
    // content does not end in it.
    if (str8()[fillSize - 1] != 0 && !put(char8(0))) return false;
    // One UTF-16 unit is reserved per byte. "abc" with its zero fills 4 bytes, so the block has 8.
    const uint64 blockSize = uint64(fillSize) * 2;
    if (blockSize > std::numeric_limits<uint32>::max()) {
        fillSize = oldFill;
        return false;
    }
    auto* block = static_cast<char16*>(malloc(size_t(blockSize)));
    const int32 units =
        block ? convertToWide(uint32(codePage), str8(), -1, block, static_cast<int32>(fillSize)) : 0;
    if (units <= 0) {
        free(block);
        fillSize = oldFill;
        return false;
    }
    free(memory);
    memory = block;
    size = static_cast<uint32>(blockSize);
    // The terminator stays in the block but is not counted: "abc" gives 4 units and a fill of 6
    // bytes.
    fillSize = static_cast<uint32>(units - 1) * 2;
    return true;
}

bool Buffer::toMultibyteString(int32 codePage) {
    // An empty buffer is already converted; a single byte is no whole unit and fails.
    if (fillSize < sizeof(char16)) return fillSize == 0;
    const uint32 oldFill = fillSize;
    fillSize &= ~1u; // whole UTF-16 units only
    if (str16()[fillSize / 2 - 1] != 0 && !put(char16(0))) {
        fillSize = oldFill;
        return false;
    }
    // UTF-8 may need more bytes than the UTF-16 text had: the block holds what it needs.
    const int32 needed = convertToMultiByte(uint32(codePage), str16(), -1, nullptr, 0);
    // Two euro signs and the zero take 6 bytes in UTF-16 but 7 in UTF-8, so the block gets 7.
    const uint32 blockSize = needed > 0 && uint32(needed) > fillSize ? uint32(needed) : fillSize;
    auto* block = needed > 0 ? static_cast<char8*>(malloc(blockSize)) : nullptr;
    const int32 bytes =
        block ? convertToMultiByte(uint32(codePage), str16(), -1, block, static_cast<int32>(blockSize)) : 0;
    if (bytes <= 0) {
        free(block);
        fillSize = oldFill;
        return false;
    }
    // The old text is freed only here, after the conversion has read it; the failure path above
    // keeps it and restores its fill level.
    free(memory);
    memory = block;
    size = blockSize;
    fillSize = static_cast<uint32>(bytes - 1);
    return true;
}
