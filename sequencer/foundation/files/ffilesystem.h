// The file-system contract `FFileSystem` and the folder iterator `FFileIterator`.
//
// Every file access of the program goes through a file-system object: the native one
// (`FNFileSystem`) and the virtual, archive-backed, removable and plug-in ones implement the same
// operations for their storage. Streams from `createStream` and `openStream` belong to the caller,
// who hands them back through `closeStream` of the same file system. The base class keeps no
// state and may be called from any thread; iterators and streams belong to the thread that made
// them.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/foperationlists.h"

class FPath;
class FStream;
class String;
class UProgressNotifier;

class FFileIterator : public CmObject {
public:
    CMOBJECT_CLASS(FFileIterator, CmObject)

    // Holds a reference on folder.
    explicit FFileIterator(FPath* folder = nullptr);
    ~FFileIterator() override;

    CmObject* clone() const override;

    // The entry at the current position, owned by the iterator and refilled by the next call.
    virtual FPath* current();
    // The entry at the current position, then advances; null at the end.
    virtual FPath* next();
    virtual void reset();

    FPath* getFolder() const { return folder; }

protected:
    FPath* folder = nullptr;
};

class FFileSystem : public CmObject {
public:
    CMOBJECT_CLASS(FFileSystem, CmObject)

    // Stream open flags.
    enum OpenFlags : int32 {
        kRead = 0x01,
        kWrite = 0x02,
        kShareRead = 0x04,
        kShareWrite = 0x08,
        kShareMask = 0x0C,
        // With kWrite: when opening fails, lift the read-only attribute and try once more.
        kLiftReadOnly = 0x10,
        // Unbuffered or write-through access.
        kUnbuffered = 0x20,
        kSequentialScan = 0x40,
    };

    virtual FStream* createStream(FPath* path, int32 flags, int32* error);
    virtual FStream* openStream(FPath* path, int32 flags, int32* error);
    virtual bool closeStream(FStream* stream);
    virtual bool deleteFile(FPath* path);
    // Files and folders alike.
    virtual bool fileExists(FPath* path);
    virtual bool rename(FPath* path, const char16* newName);
    virtual bool move(FPath* path, FPath* destination, bool updatePath);
    // The destination path (a new reference when it was made here) or null.
    virtual FPath* copy(FPath* path, FPath* destination, UProgressNotifier* progress, int32* error);
    virtual bool createFolder(FPath* path);
    virtual bool setCurrentFolder(FPath* path);
    virtual bool getVolumeName(FPath* path, String& out);
    virtual bool deleteFolder(FPath* path, bool recursive);
    // Seconds since 1970 (UTC); true and both unchanged in the base class.
    virtual bool getFileTimes(FPath* path, int64& modified, int64& created);
    virtual int64 getStreamSize(FStream* stream);
    virtual int64 getFileSize(FPath* path);
    virtual bool isVolumeLocked(FPath* path);
    // Returns whether the name changed.
    virtual bool makeValidName(String& name, char16 replacement, bool trim);
    // Owned by the caller.
    virtual FFileIterator* newIterator(FPath* folder, int32 flags);
    virtual int32 countEntries(FPath* folder, bool countFolders, bool recursive, int64* totalSize);

    // Copies a file between any two file systems in 64 KiB blocks; a cancelled or short copy
    // leaves no destination behind. The result is the destination path (no reference added).
    static FPath* copyFileBetween(FFileSystem& sourceSystem, FPath* source, FFileSystem& destinationSystem,
                                  FPath* destination, UProgressNotifier* progress, bool overwrite,
                                  int32* error);
};

// The operations of `FFileSystem` that a file system over its own storage implements, as
// X(result, name, parameters) entries: the stream and file operations every implementation serves,
// and the folder, time and size operations of one that serves them all. An implementation declares
// its overrides with FFILESYSTEM_FILE_OPS(FDECLARE_OVERRIDE) and so on, and writes the
// others it serves (or answers with a fixed result) beside them.
#define FFILESYSTEM_FILE_OPS(X)                                                                              \
    X(FStream*, createStream, (FPath * path, int32 flags, int32 * error))                                    \
    X(FStream*, openStream, (FPath * path, int32 flags, int32 * error))                                      \
    X(bool, closeStream, (FStream * stream))                                                                 \
    X(bool, deleteFile, (FPath * path))                                                                      \
    X(bool, fileExists, (FPath * path))                                                                      \
    X(bool, rename, (FPath * path, const char16* newName))

#define FFILESYSTEM_FOLDER_OPS(X)                                                                            \
    X(bool, move, (FPath * path, FPath * destination, bool updatePath))                                      \
    X(FPath*, copy, (FPath * path, FPath * destination, UProgressNotifier * progress, int32 * error))        \
    X(bool, createFolder, (FPath * path))                                                                    \
    X(bool, setCurrentFolder, (FPath * path))                                                                \
    X(bool, getVolumeName, (FPath * path, String & out))                                                     \
    X(bool, deleteFolder, (FPath * path, bool recursive))                                                    \
    X(bool, getFileTimes, (FPath * path, int64 & modified, int64 & created))                                 \
    X(int64, getStreamSize, (FStream * stream))                                                              \
    X(int64, getFileSize, (FPath * path))

// Closes a stream through the native file system when it goes out of scope.
class StreamCloser {
public:
    explicit StreamCloser(FStream* stream) : stream(stream) {}
    ~StreamCloser();
    StreamCloser(const StreamCloser&) = delete;
    StreamCloser& operator=(const StreamCloser&) = delete;

    FStream* get() const { return stream; }
    FStream* release() {
        FStream* s = stream;
        stream = nullptr;
        return s;
    }

private:
    FStream* stream;
};
