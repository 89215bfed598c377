// A growable block of bytes on the C heap: allocated in steps of `delta`, with a fill size
// that tells how much of it is in use (and serves `get` as its read cursor).
//
// Carries binary attribute values, collects bytes read one at a time and builds packets and
// file blocks. A plain value owned by whoever holds it; no lock: one thread at a time.
// Failed allocations are reported by the bool results and leave the buffer as it was
// (`setSize` alone frees the memory when no block of the new size can be had).
#pragma once

#include "sequencer/base/objects/ftypes.h"

class String;

class Buffer {
public:
    static constexpr uint32 kDefaultDelta = 4096;

    Buffer();
    Buffer(const void* data, uint32 size);
    Buffer(uint32 size, uint8 fillValue);
    explicit Buffer(uint32 size);
    Buffer(const Buffer& other);
    Buffer& operator=(const Buffer& other);
    virtual ~Buffer();

    // Narrow text in the buffer becomes UTF-16 (fill size without the terminator).
    virtual bool toWideString(int32 codePage);
    // UTF-16 text in the buffer becomes narrow text (fill size without the terminator).
    virtual bool toMultibyteString(int32 codePage);

    void* getMemory() const { return memory; }
    char8* str8() const { return static_cast<char8*>(memory); }
    char16* str16() const { return static_cast<char16*>(memory); }
    uint32 getSize() const { return size; }
    uint32 getFillSize() const { return fillSize; }
    uint32 getDelta() const { return delta; }
    void setDelta(uint32 newDelta) { delta = newDelta; }

    bool setSize(uint32 newSize);
    bool grow(uint32 minSize);
    bool setFillSize(uint32 n);
    bool truncateToFillSize();
    void fillup(uint8 value);
    void fill(uint8 value);

    bool put(uint8 byte);
    bool put(char8 c);
    bool put(char16 unit);
    bool put(const void* data, uint32 n);
    // The characters without their terminator.
    bool put(const char8* text);
    bool put(const char16* text);
    // The UTF-16 text with its terminator.
    bool put(const String& text);
    bool endString8();
    bool endString16();

    bool prependChar8(char8 c);
    bool prependChar16(char16 c);
    bool prepend(const char8* text);
    bool prepend(const char16* text);

    // Opens (amount > 0) or closes (amount < 0) a gap at position inside the bytes in use.
    void shiftAt(uint32 position, int32 amount);
    // Moves the whole memory by amount, filling what it leaves behind.
    void shift(int32 amount, uint8 fillValue);
    bool copy(uint32 from, uint32 to, uint32 n);
    // Reads from the fill size on and advances it; returns the count.
    uint32 get(void* out, uint32 n);
    bool equals(const Buffer& other) const;
    // Out of range gives a dummy byte that reads 0.
    uint8& operator[](uint32 index);

    // Adopts from's memory; from becomes empty.
    void take(Buffer& from);
    // Hands the memory to the caller, who frees it with free().
    void* pass();

    // Every byte of the memory (the whole size) as two upper-case hex digits.
    bool toHexString(String& result) const;
    bool fromHexString(const char8* text);

private:
    bool growFor(uint64 needed);
    bool insertFront(const void* data, uint32 n);

    void* memory = nullptr;
    uint32 size = 0;
    uint32 fillSize = 0;
    uint32 delta = kDefaultDelta;
};
