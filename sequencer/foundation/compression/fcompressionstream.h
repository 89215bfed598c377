// `FCompressionStream` compresses what is written to it into an inner stream, or decompresses the
// inner stream's content as it is read, through a compression engine; and the helpers that copy a
// whole stream through an engine, estimate whether compression pays and unpack into memory.
//
// A compression stream works in one direction: `beginWrite` then writes, or `beginRead` then
// reads. A compressed stream is complete only once the compression stream is released. One thread
// at a time.
#pragma once

#include "sequencer/foundation/streams/fstream.h"

class Compressor;
class Decompressor;
class FCompressionEngine;
class FMemoryStream;
class UProgressNotifier;

class FCompressionStream : public FStream, public ISizeableStream {
public:
    FOBJECT_TYPE(FCompressionStream, FStream)

    // Keeps one reference to inner and to the engine; without an engine the default one.
    FCompressionStream(IPluxStream* inner, FCompressionEngine* engine);
    FCompressionStream(IPluxStream* inner, const FUID& engineClassId);
    ~FCompressionStream() override;
    FCompressionStream(const FCompressionStream&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // Not used; a clone would share the coder, so none is made.
    CmObject* clone() const override { return nullptr; }

    bool beginWrite(float level);
    bool beginRead(int64 unpackedSize);
    // Finishes the compressed stream into inner now; true when its end was written whole.
    bool endWrite();

    // readRaw answers -1 when the compressed data are damaged or end before the stream's end.
    FSTREAM_DECLARE_RAW_IO
    int64 tell() override { return position; }
    void rewind() override;
    void flush() override;
    bool isOk() override { return !failed; }

    tresult getStreamSize(int64* size) override;
    tresult setStreamSize(int64) override { return kNotImplemented; }

    int64 getUnpackedSize() const { return unpackedSize; }
    FCompressionEngine* getEngine() const { return engine; }
    IPluxStream* getInner() const { return inner; }

    // The first engine whose flags are exactly "compresses" (one reference), or null.
    static FCompressionEngine* findDefaultEngine();

private:
    IPluxStream* inner = nullptr;
    FCompressionEngine* engine = nullptr;
    Compressor* compressor = nullptr;
    Decompressor* decompressor = nullptr;
    int64 unpackedSize = -1;
    int64 position = 0;
    bool failed = false;
};

// Copies source through a compressor of engine into target.
bool compressStream(IPluxStream* source, IPluxStream* target, FCompressionEngine* engine, float level,
                    UProgressNotifier* progress);
// Decompresses source into sink; false when the data are damaged or end early.
bool decompressStream(IPluxStream* source, IPluxStream* sink, FCompressionEngine* engine,
                      UProgressNotifier* progress, int32 blockSize);
// Compressed size / plain size of the first 8192 bytes; 1 when that cannot be told.
float estimateRatio(IPluxStream* source, FCompressionEngine* engine, float level);

// The largest unpacked size the unpack helpers bring into memory.
inline constexpr int64 kMaxUnpackToMemory = int64(1) << 30;

// The plain content of a compression stream as a memory stream (one reference), or stream
// itself with one more reference when it is no compression stream; null when the content
// cannot be unpacked.
IPluxStream* unpackToMemory(IPluxStream* stream);

// Scope object: the plain content of a compression stream of known size, or the stream itself.
class UnpackedStream {
public:
    explicit UnpackedStream(IPluxStream* stream);
    ~UnpackedStream();
    UnpackedStream(const UnpackedStream&) = delete;
    UnpackedStream& operator=(const UnpackedStream&) = delete;

    IPluxStream* get() const;

private:
    IPluxStream* stream;
    FMemoryStream* memory = nullptr;
    char8* buffer = nullptr;
};
