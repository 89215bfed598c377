// `FBufferStream`: a stream that reads and appends through a `Buffer` it does not own.
//
// The buffer's fill size is the stream position and its allocated size the end of the readable
// data, so a buffer that was appended to and rewound also yields the unwritten rest of its last
// grow step. The buffer must outlive the stream. One thread at a time.
#pragma once

#include "sequencer/foundation/streams/fstream.h"

class FBufferStream : public FStream {
public:
    FOBJECT_TYPE(FBufferStream, FStream)

    explicit FBufferStream(Buffer* buffer) : buffer(buffer) {}

    CmObject* clone() const override { return new FBufferStream(buffer); }
    void rewind() override;

    FSTREAM_DECLARE_RAW_OPS

    Buffer* getBuffer() const { return buffer; }

private:
    Buffer* buffer;
};
