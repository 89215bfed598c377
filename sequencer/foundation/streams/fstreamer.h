// Typed binary reading and writing over any byte source or sink.
//
// A concrete stream supplies the four raw operations; `FStreamer` turns them into integers,
// floats, booleans, characters, arrays and string forms in a chosen byte order: order 0 keeps
// the machine's order (little-endian here), any other value reverses every multi-byte value.
// Every typed read that fails leaves 0 in its output. A streamer is used by one thread at a
// time, together with its stream; it is embedded in the stream that owns it.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class IPluxStream;

class FStreamer {
public:
    // Seek modes.
    enum { kSeekSet = 0, kSeekCurrent = 1, kSeekEnd = 2 };
    // The position a seek by mode asks for: offset from 0, from current or from end; false for a
    // mode that is none of the three.
    static bool seekTarget(int64 offset, int32 mode, int64 current, int64 end, int64& target) {
        switch (mode) {
        case kSeekSet:
            target = offset;
            return true;
        case kSeekCurrent:
            target = current + offset;
            return true;
        case kSeekEnd:
            target = end + offset;
            return true;
        default:
            return false;
        }
    }

    explicit FStreamer(int16 byteOrder = 0) : byteOrder(byteOrder) {}

    virtual int64 readRaw(void* buffer, int64 size) = 0;
    virtual int64 writeRaw(const void* buffer, int64 size) = 0;
    // Returns the new position, or -1.
    virtual int64 seek(int64 position, int32 mode) = 0;
    virtual int64 tell() = 0;

    int16 getByteOrder() const { return byteOrder; }
    void setByteOrder(int16 order) { byteOrder = order; }

    bool writeChar8(char8 c);
    bool readChar8(char8& c);
    bool writeUChar8(uint8 c);
    bool readUChar8(uint8& c);
    bool writeChar16(char16 c);
    bool readChar16(char16& c);

    bool writeInt16(int16 value);
    bool readInt16(int16& value);
    bool writeInt16Array(const int16* values, int32 count);
    bool readInt16Array(int16* values, int32 count);
    bool writeUInt16(uint16 value);
    bool readUInt16(uint16& value);
    bool writeUInt16Array(const uint16* values, int32 count);
    bool readUInt16Array(uint16* values, int32 count);

    bool writeInt32(int32 value);
    bool readInt32(int32& value);
    bool writeInt32Array(const int32* values, int32 count);
    bool readInt32Array(int32* values, int32 count);
    bool writeUInt32(uint32 value);
    bool readUInt32(uint32& value);
    bool writeUInt32Array(const uint32* values, int32 count);
    bool readUInt32Array(uint32* values, int32 count);

    bool writeInt64(int64 value);
    bool readInt64(int64& value);
    bool writeInt64Array(const int64* values, int32 count);
    bool readInt64Array(int64* values, int32 count);
    bool writeUInt64(uint64 value);
    bool readUInt64(uint64& value);
    bool writeUInt64Array(const uint64* values, int32 count);
    bool readUInt64Array(uint64* values, int32 count);

    bool writeFloat(float value);
    bool readFloat(float& value);
    bool writeFloatArray(const float* values, int32 count);
    bool readFloatArray(float* values, int32 count);
    bool writeDouble(double value);
    bool readDouble(double& value);
    bool writeDoubleArray(const double* values, int32 count);
    bool readDoubleArray(double* values, int32 count);

    // Travels as a 16-bit 0 or 1; any non-zero value reads as true.
    bool writeBool(bool value);
    bool readBool(bool& value);

    // The bytes of text, with its zero byte when terminate; returns the bytes written.
    int64 writeString8(const char8* text, bool terminate = false);
    // Reads one line (up to a zero byte, a line feed or size bytes) into buffer, always
    // terminated; a CR LF pair ends the text before it. Returns the text's length.
    int32 readString8(char8* buffer, int64 size);
    // int32 length including the terminator, then the bytes; null writes the length 0 only.
    bool writeStr8(const char8* text);
    // The caller frees the result with delete[]; null for length 0 and for truncated data.
    char8* readStr8();
    static int32 getStr8Size(const char8* text);
    // ASCII as it is, any other text as UTF-8 behind the marker EF BB BF; then a zero byte.
    bool writeStringUtf8(const char16* text);
    // Reads up to the zero byte and decodes it into at most maxChars units (terminator
    // included); returns the length of the text in buffer, 0 when the bytes are invalid.
    int32 readStringUtf8(char16* buffer, int32 maxChars);

    bool skip(uint32 bytes);
    bool pad(uint32 bytes);

protected:
    ~FStreamer() = default;

private:
    template <class T> bool writeValue(T value);
    template <class T> bool readValue(T& value);
    template <class T> bool writeArray(const T* values, int32 count);
    template <class T> bool readArray(T* values, int32 count);

    int16 byteOrder;
};

// A size-prefixed section, held on the stack around what it measures.
class FStreamerSection {
public:
    explicit FStreamerSection(FStreamer& streamer) : streamer(streamer) {}

    // Remembers the position and writes an int32 placeholder.
    void beginWrite();
    // Writes the content's size into the placeholder and returns it; 0 when not begun.
    int32 endWrite();
    // Reads the section's size; 0 when that fails or the stored size is negative (no end is
    // known then, so endRead stays where the reader is).
    int32 beginRead();
    // Continues after the section, whatever the reader consumed of it.
    void endRead();

private:
    FStreamer& streamer;
    int64 position = -1;
};

// Streams over a plug-in byte stream; the stream is not referenced (its owner keeps it).
class IBStreamer : public FStreamer {
public:
    explicit IBStreamer(IPluxStream* stream, int16 byteOrder = 0) : FStreamer(byteOrder), stream(stream) {}

    int64 readRaw(void* buffer, int64 size) override;
    int64 writeRaw(const void* buffer, int64 size) override;
    int64 seek(int64 position, int32 mode) override;
    int64 tell() override;

    IPluxStream* getStream() const { return stream; }

private:
    IPluxStream* stream;
};
