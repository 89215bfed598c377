// `FRiffStream`: the primitive steps that write and read RIFF-style files (the project file's
// form with its "ROOT" and "ARCH" chunks, the mixer settings file).
//
// A form, list or chunk header is written with a placeholder size and patched when the section
// ends; every value goes through the stream's typed streamer in its byte order, so with byte
// order 1 the id 0x52494646 is stored as the bytes "RIFF". The size of a form or list counts the
// bytes after its type field (4 less than standard RIFF); a chunk's size counts its data; nothing
// is padded. Positions are 32-bit: a section that would start or end at 2 GiB or beyond fails and
// leaves the stream's bytes alone. One open list and one open chunk at a time. The stream is not
// owned; one thread uses the object at a time.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FStream;

class FRiffStream {
public:
    static constexpr int32 kRiffId = 0x52494646;

    explicit FRiffStream(FStream* stream) : stream(stream) {}

    // Rewinds, then writes "RIFF", size and formType; false at the first failed write.
    bool beginForm(int32 formType, int32 size = 0);
    // Patches the form size; the stream is left right after the size field.
    bool endForm();
    bool beginList(int32 id, int32 type, int32 size = 0);
    bool endList();
    bool beginChunk(int32 id, int32 size = 0);
    bool endChunk();

    bool readFormHeader(int32& formType, int32& size);
    bool readListHeader(int32& id, int32& type, int32& size);
    bool readChunkHeader(int32& id, int32& size);
    int64 seek(int64 position, int32 mode);

    // The names the chunked container uses for the form steps.
    bool beginRiff(int32 formType, int32 size = 0) { return beginForm(formType, size); }
    bool endRiff() { return endForm(); }
    bool readRiffHeader(int32& formType, int32& size) { return readFormHeader(formType, size); }
    int64 seekChunk(int64 offset, int32 origin) { return seek(offset, origin); }

    FStream* getStream() const { return stream; }
    int32 getChunkStart() const { return chunkStart; }
    int32 getListStart() const { return listStart; }

private:
    // The stream position when it is a valid 32-bit position, else -1.
    int64 position32();

    FStream* stream;
    int32 chunkStart = 0;
    int32 listStart = 0;
};
