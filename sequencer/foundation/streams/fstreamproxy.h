// Streams over other streams: `FStreamProxy` shows a window of a source stream as a stream of its
// own, `FFileArchiveSubStream` is a proxy over an archive-file handle that belongs to one entry
// stream, and `FStreamCounter` only counts the bytes written to it.
//
// A proxy adds no reference to its source: whoever makes it keeps the source alive while the
// proxy is used. Every read and write seeks the source first, so proxies over one source work
// independently but must be used from one thread at a time.
#pragma once

#include "sequencer/foundation/streams/fstream.h"

class FFileArchive;

class FStreamProxy : public FStream, public ISizeableStream {
public:
    CMOBJECT_CLASS(FStreamProxy, FStream)

    FStreamProxy() = default;
    // size < 1: the window reaches to the end of source.
    FStreamProxy(FStream* source, int64 start, int64 size);
    FStreamProxy(const FStreamProxy& other);

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    CmObject* clone() const override { return new FStreamProxy(*this); }
    void rewind() override { position = start; }
    void flush() override;

    FSTREAM_DECLARE_RAW_OPS

    tresult getStreamSize(int64* size) override;
    tresult setStreamSize(int64) override { return kNotImplemented; }

    FStream* getSource() const { return source; }
    int64 getStart() const { return start; }
    int64 getWindowSize() const { return size; }

private:
    int64 transfer(void* readBuffer, const void* writeBuffer, int64 n);

    FStream* source = nullptr;
    int64 start = 0;
    int64 position = 0;
    int64 size = 0;
};

// An entry stream over its own handle of the archive file; keeps the archive's handle count.
class FFileArchiveSubStream : public FStreamProxy {
public:
    FOBJECT_TYPE(FFileArchiveSubStream, FStreamProxy)

    // Takes over ownStream; adds no reference to archive.
    FFileArchiveSubStream(FFileArchive* archive, FStream* ownStream, int64 start, int64 size);
    ~FFileArchiveSubStream() override;
    FFileArchiveSubStream(const FFileArchiveSubStream&) = delete;

    // A clone shares neither the handle nor the count: it is a plain proxy over the same handle,
    // valid while this sub-stream lives.
    CmObject* clone() const override;

private:
    FFileArchive* archive;
    FStream* ownStream;
};

// Keeps no bytes; tells how many would have been written.
class FStreamCounter : public FStream {
public:
    FOBJECT_TYPE(FStreamCounter, FStream)

    CmObject* clone() const override;
    void rewind() override { position = size = 0; }

    int64 readRaw(void*, int64) override { return 0; }
    int64 writeRaw(const void* buffer, int64 n) override;
    int64 seek(int64 offset, int32 mode) override;
    int64 tell() override { return position; }
    using FStream::seek;
    using FStream::tell;

    // The largest position reached.
    int64 getSize() const { return size; }

private:
    int64 size = 0;
    int64 position = 0;
};
