// `WaveHeaderWindow`: the stream a header finish works on, over the file being finished. The
// file's first bytes (the window: everything before the samples) are read in one read when the
// window is made and kept in memory; reads and writes within them go to that copy, the rest to
// the file at once. `commit` (and `flush`, which then flushes the file) writes the changed part of
// the window back in one positioned write, so that the dozen small rewrites of a finish (sizes,
// format, broadcast fields, form id) reach the disk as one write. The window never grows the
// file: it is no longer than the file was when it was made. Used by the thread that finishes the
// file, for the finish only.
#pragma once

#include "sequencer/foundation/streams/fstream.h"

#include <vector>

class FFileStream;

class WaveHeaderWindow : public FStream {
public:
    FOBJECT_TYPE(WaveHeaderWindow, FStream)

    // A window over the first size bytes of file (fewer when the file is shorter).
    WaveHeaderWindow(FFileStream& file, int64 size);
    ~WaveHeaderWindow() override;

    // The file's first bytes were read: the window can stand for the file.
    bool isValid() const { return valid; }
    FFileStream& getFile() const { return file; }

    FSTREAM_DECLARE_RAW_OPS
    void rewind() override { position = 0; }
    // Commits the window, then flushes the file.
    void flush() override;
    // Not cloned: a finish has one stream.
    CmObject* clone() const override { return nullptr; }

    // Writes the changed bytes of the window to the file in one write; true when nothing was
    // changed or all of it was written.
    bool commit();

private:
    FFileStream& file;
    std::vector<uint8> bytes;
    int64 position = 0;
    // The changed range of the window, [dirtyBegin, dirtyEnd); empty when equal.
    int64 dirtyBegin = 0;
    int64 dirtyEnd = 0;
    bool valid = false;
    bool failed = false;
};
