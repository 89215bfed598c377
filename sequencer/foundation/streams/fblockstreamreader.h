// `FBlockStreamReader`: a read-only read-ahead reader that fills a buffer from its source in
// blocks and serves small reads from it; seeks inside the bytes already read never touch the
// source. Holds one reference on the source; one thread uses it at a time.
#pragma once

#include "sequencer/base/containers/cmbuffer.h"
#include "sequencer/foundation/streams/fstream.h"

class FBlockStreamReader : public FStream {
public:
    FOBJECT_TYPE(FBlockStreamReader, FStream)

    FBlockStreamReader(FStream* source, int32 blockSize);
    ~FBlockStreamReader() override;

    // A new reader on the same source at the source's position, with its own reference.
    CmObject* clone() const override;

    // writeRaw always answers 0: the reader does not write. seek takes origins 0 and 1 only;
    // other origins answer -1.
    FSTREAM_DECLARE_RAW_OPS

    void rewind() override;
    // Flushes the source, empties the window and takes the source's position.
    void flush() override;

private:
    FStream* source = nullptr;
    CmBuffer block;
    uint32 blockSize = 0;
    int64 position = 0;
    uint32 offset = 0;
    uint32 remaining = 0;
};
