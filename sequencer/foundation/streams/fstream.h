// The byte-stream base `FStream` and the plug-in stream interfaces it answers.
//
// Every stream of the program (memory, buffer, file, buffered, compression and network streams)
// derives from `FStream`: it is a registered, reference-counted `CmObject`, an `FStreamer` for
// typed values over the four raw operations its subclass supplies, and an `IPluxStream` so that it
// can be handed to plug-in code as it is. A stream carries the `FFileType` of its data but never
// interprets it. Streams are not synchronised: one thread uses a stream at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/streams/fstreamer.h"
#include "sequencer/foundation/streams/ipluxstream.h"

class Buffer;
class FFileType;
class String;

// The stream-size interface of plug-in streams that know their size.
class ISizeableStream : public FUnknown {
public:
    // {04F9549E-E02F-4E6E-87E8-6A8747F4E17F}
    static constexpr TUID iid = makeTUID(0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F);

    virtual tresult getStreamSize(int64* size) = 0;
    virtual tresult setStreamSize(int64 size) = 0;

protected:
    ~ISizeableStream() = default;
};

class FStream : public CmObject, public FStreamer, public IPluxStream {
public:
    CMOBJECT_CLASS(FStream, CmObject)

    // The largest string record that `readStringRecord` accepts; larger lengths fail the read.
    static constexpr int32 kMaxStringRecord = 64 * 1024 * 1024;

    FStream();
    FStream(const FStream& other);
    ~FStream() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    CmObject* clone() const override = 0;

    // Operations every stream class offers after those of `CmObject`.
    virtual void rewind() = 0;
    virtual void flush() {}
    virtual bool isOk() { return true; }
    // Appends size bytes read from source at this stream's position.
    virtual bool readFrom(FStream& source, uint32 size);
    // Writes the whole of this stream, from its start, into dest.
    virtual bool writeTo(FStream& dest);
    // A hook for file streams; other streams ignore it.
    virtual void attach(FObject* object, int32 mode);

    // The raw operations stay abstract; both seek and tell forms are visible on a stream.
    using FStreamer::seek;
    using FStreamer::tell;

    // The plug-in stream interface over the raw operations.
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult write(const void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult seek(int64 position, int32 mode, int64* result) override;
    tresult tell(int64* position) override;

    // Never null: an empty type until one is set.
    FFileType& getFileType();
    void setFileType(const FFileType& type);

    // The bytes from the position to the end, or -1 when the stream cannot tell. Readers check
    // sizes read from outside against it before they allocate.
    int64 remainingBytes();
    // Copies size bytes from this stream into dest in 1024-byte pieces; a short read ends it.
    bool copyTo(FStream& dest, uint32 size);
    // True when both streams hold the same bytes; rewinds a stream that is not at its start.
    bool isEqualContent(FStream& other);
    int64 writeString16(const char16* text, bool withTerminator);
    // Mode 0 keeps the line as it is, mode 1 trims blanks and tabs at both ends.
    bool readLine(Buffer& line, int32 mode);

    // The archive string form: an int32 length L, then L bytes. Narrow text travels with its
    // terminator; wide text as UTF-8, a terminator and the marker EF BB BF. n < 0: to the
    // terminator.
    bool writeStringRecord(const char8* text, int32 n = -1);
    bool writeStringRecord(const char16* text, int32 n = -1);
    bool writeStringRecord(const String& text);
    // Reads one record into text: UTF-8 records become wide text, others stay narrow. A length
    // that is negative or above kMaxStringRecord, or data that end early, fail the read without
    // consuming more than the length field; text is then empty.
    bool readStringRecord(String& text);

protected:
    // The chunk copy of every stream: reads up to size bytes from source and writes what it read.
    bool copyChunks(FStream& source, FStream& dest, uint32 size);

private:
    // Made on first use.
    FFileType* fileType = nullptr;
};

// Declares a stream class's overrides of the raw read, write and seek of `FStreamer`, and keeps
// the plug-in forms of seek and tell visible beside them (a raw override would hide them). The
// class declares tell itself, or takes FSTREAM_DECLARE_RAW_OPS, which declares it too.
#define FSTREAM_DECLARE_RAW_IO                                                                               \
    int64 readRaw(void* buffer, int64 size) override;                                                        \
    int64 writeRaw(const void* buffer, int64 size) override;                                                 \
    int64 seek(int64 offset, int32 mode) override;                                                           \
    using FStream::seek;                                                                                     \
    using FStream::tell;

#define FSTREAM_DECLARE_RAW_OPS                                                                              \
    FSTREAM_DECLARE_RAW_IO                                                                                   \
    int64 tell() override;
