// `FFileStream`: a byte stream over an open file descriptor.
//
// The native file system opens the file according to the open-mode bits, stores the path, the
// sector size and the descriptor, and hands the stream out with one reference. The stream reads,
// writes, seeks, sizes and flushes; it keeps the first error it meets (as the Windows error number
// the program knows), reports progress and cancellation to an optional notifier, and closes its
// descriptor exactly once, when the file system closes it or when it is destroyed. A clone gets a
// descriptor of its own. One thread uses a stream at a time.
#pragma once

#include "sequencer/foundation/streams/fstream.h"

class FPath;
class UProgressNotifier;

class FFileStream : public FStream, public ISizeableStream {
public:
    CMOBJECT_CLASS(FFileStream, FStream)

    enum Mode : int32 {
        kRead = 0x01,
        kWrite = 0x02,
        kShareRead = 0x04,
        kShareWrite = 0x08,
        kCreateFolders = 0x10,
        kUnbuffered = 0x20,
        kSequentialScan = 0x40,
    };

    explicit FFileStream(int32 mode = 0);
    // Takes over the descriptor; adds a reference on path.
    FFileStream(int32 mode, int descriptor, FPath* path, uint32 sectorSize);
    ~FFileStream() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    // A stream on a duplicate of the descriptor (same file position), with its own reference on
    // the path; each stream closes only its own descriptor.
    CmObject* clone() const override;

    FSTREAM_DECLARE_RAW_OPS
    // Writes size bytes at offset in one positioned write, leaving the file position where it
    // is; progress, cancellation, errors and the write-stall check as for writeRaw.
    int64 writeAt(int64 offset, const void* buffer, int64 size);

    void rewind() override;
    // syncToDisk with the metadata; while syncs are held, startWriteBack of the whole file.
    void flush() override;
    // While held, a flush starts the file's writing to the disk instead of waiting for it: for a
    // pass that finishes many files and then waits for all of them (AudioFileFinishPass).
    void holdSyncs(bool held) { syncsHeld = held; }
    // Writes what the file holds to the disk: with dataOnly its data and size (fdatasync), else
    // all its metadata too (fsync); an interrupted call is repeated. False when that failed (the
    // error is kept); true when there is nothing to write (closed, read-only, a descriptor that
    // cannot be synced).
    bool syncToDisk(bool dataOnly);
    // Starts writing the file's changed pages in [offset, offset + bytes) to the disk without
    // waiting for them (sync_file_range; bytes 0: to the end of the file), so that a later
    // syncToDisk finds them written or on their way. True when started, or when there is nothing
    // to start (closed, read-only, a file system that cannot); false with the error kept when
    // the disk refused.
    bool startWriteBack(int64 offset = 0, int64 bytes = 0);
    // Stores a progress notifier (the number is not used).
    void attach(FObject* object, int32 mode) override;

    int64 getSize();
    // False when the file could not be cut or extended to size.
    bool setSize(int64 size);
    bool isEndOfFile();
    // raw: the Windows error number; otherwise the program's file error code.
    int32 getError(bool raw = false) const;
    void formatError(String& text) const;
    bool hasError() const { return lastError != 0; }
    void clearError() { lastError = 0; }
    // Records code when nothing is recorded yet; returns the recorded error.
    int32 setError(int32 code);

    FPath* getPath() const { return path; }
    // Replaces the path (a reference is added).
    void setPath(FPath* path);
    int32 getMode() const { return mode; }
    uint32 getSectorSize() const { return sectorSize; }
    void setSectorSize(uint32 size) { sectorSize = size; }
    int getHandle() const { return handle; }
    bool isOpen() const { return handle >= 0; }
    // A written stream flushes to disk and announces the change when closed.
    bool isWritten() const { return (mode & (kWrite | kShareWrite)) != 0; }
    // Closes the descriptor; true when one was open.
    bool closeHandle();
    UProgressNotifier* getProgress() const { return progress; }

    tresult getStreamSize(int64* size) override;
    tresult setStreamSize(int64 size) override;

private:
    void recordErrno(int errorNumber, int direction);
    // The write loop of writeRaw and writeAt: at the file position when offset is negative.
    int64 writeBytes(const void* buffer, int64 size, int64 offset);
    // Drops O_DIRECT once a transfer was refused for its alignment.
    bool dropDirectIo();

    FPath* path = nullptr;
    int32 mode = 0;
    int32 lastError = 0;
    uint32 sectorSize = 0;
    int handle = -1;
    UProgressNotifier* progress = nullptr;
    bool syncsHeld = false;
};
