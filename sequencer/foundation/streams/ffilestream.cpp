/*
 * Carries reads, writes, seeks and size changes from the stream interface to the POSIX descriptor
 * given to the constructor. Transfers loop until the requested count, up to a fixed cap, is done,
 * the file ends or a call fails, so callers compare the returned count and ask for the kept error.
 * Failed reads, writes and syncs go through recordErrno into setError, which holds the first one.
 * Reads and writeRaw share the descriptor's file position, while writeAt leaves it alone. Once the
 * handle is -1, transfers move nothing and seek and tell return -1.
 */
#include "sequencer/foundation/streams/ffilestream.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/files/fwritestall.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

CMOBJECT_REGISTER(FFileStream, FStream, 0)

namespace {

// One call moves at most a 32-bit count, as the original's system calls do.
constexpr int64 kMaxTransfer = 0x7FFFF000;

} // namespace

FFileStream::FFileStream(int32 openMode) : mode(openMode) {}

FFileStream::FFileStream(int32 openMode, int descriptor, FPath* filePath, uint32 sectors)
    : mode(openMode), sectorSize(sectors), handle(descriptor) {
    setPath(filePath);
}

FFileStream::~FFileStream() {
    // The descriptor is closed before the change is announced, so this stream no longer holds the
    // file by then. If closeHandle ran earlier, wasOpen is false and nothing is announced here.
    bool wasOpen = closeHandle();
    if (wasOpen && isWritten()) FNFileSystem::instance()->notifyChange(1, path, nullptr);
    if (path) path->release();
}

tresult FFileStream::queryInterface(const TUID& id, void** obj) {
    if (id == ISizeableStream::iid) {
        addRef();
        *obj = static_cast<ISizeableStream*>(this);
        return kResultOk;
    }
    return FStream::queryInterface(id, obj);
}

CmObject* FFileStream::clone() const {
    FFileStream* copy = new FFileStream(*this);
    // The member copy gave both streams the same descriptor number and path pointer, so the clone
    // needs its own duplicate and its own reference. If duplication fails, the clone is a closed
    // stream with handle -1.
    copy->handle = handle >= 0 ? fcntl(handle, F_DUPFD_CLOEXEC, 0) : -1;
    if (copy->path) copy->path->addRef();
    return copy;
}

void FFileStream::setPath(FPath* newPath) {
    if (newPath) newPath->addRef();
    if (path) path->release();
    path = newPath;
}

void FFileStream::recordErrno(int errorNumber, int direction) {
    setError(FNFileSystem::mapErrno(errorNumber, static_cast<FNFileSystem::IoDirection>(direction)));
}

// True only when the flag was set and is now cleared, which keeps the retry loops finite: a second
// EINVAL finds the flag gone and is recorded. Status flags belong to the open file description, so
// a clone on a duplicated descriptor loses direct I/O too.
bool FFileStream::dropDirectIo() {
    int flags = fcntl(handle, F_GETFL);
    if (flags < 0 || !(flags & O_DIRECT)) return false;
    return fcntl(handle, F_SETFL, flags & ~O_DIRECT) == 0;
}

int64 FFileStream::readRaw(void* buffer, int64 size) {
    // Progress advances by the requested size before anything is read, so a short read still
    // counts in full. Cancellation returns -1, unlike the 0 of a closed stream or the end of the
    // file.
    if (progress) {
        if (progress->isCancelled()) return -1;
        progress->setValue(static_cast<int32>(progress->getValue() + size));
    }
    if (handle < 0 || size <= 0) return 0;
    if (size > kMaxTransfer) size = kMaxTransfer;
    int64 done = 0;
    while (done < size) {
        ssize_t n = ::read(handle, static_cast<char*>(buffer) + done, static_cast<size_t>(size - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // End of file is no error: asking for 100 bytes with 60 left returns 60 and records
        // nothing.
        if (n == 0) break;
        if (errno == EINTR) continue;
        if (errno == EINVAL && dropDirectIo()) continue;
        recordErrno(errno, FNFileSystem::kIoRead);
        break;
    }
    return done;
}

int64 FFileStream::writeRaw(const void* buffer, int64 size) {
    if (progress) {
        if (progress->isCancelled()) return -1;
        progress->setValue(static_cast<int32>(progress->getValue() + size));
    }
    return writeBytes(buffer, size, -1);
}

int64 FFileStream::writeAt(int64 offset, const void* buffer, int64 size) {
    if (offset < 0) return -1;
    if (progress) {
        if (progress->isCancelled()) return -1;
        progress->setValue(static_cast<int32>(offset + size));
    }
    return writeBytes(buffer, size, offset);
}

int64 FFileStream::writeBytes(const void* buffer, int64 size, int64 offset) {
    if (handle < 0 || size <= 0) return 0;
    // Off unless a test stalls this folder's writes.
    waitWhileWriteStalled(path);
    if (size > kMaxTransfer) size = kMaxTransfer;
    int64 done = 0;
    while (done < size) {
        const char* from = static_cast<const char*>(buffer) + done;
        const size_t count = static_cast<size_t>(size - done);
        // A partial positioned write continues behind what was stored: with offset 1000 and size
        // 500, a first call that writes 300 is followed by one for 200 bytes at 1300.
        ssize_t n = offset < 0 ? ::write(handle, from, count)
                               : ::pwrite(handle, from, count, static_cast<off_t>(offset + done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EINVAL && dropDirectIo()) continue;
        // A write that returns 0 sets no errno, so it is recorded as a full disk instead of
        // whatever value an earlier call left behind.
        recordErrno(n < 0 ? errno : ENOSPC, FNFileSystem::kIoWrite);
        break;
    }
    return done;
}

int64 FFileStream::seek(int64 offset, int32 origin) {
    int whence;
    switch (origin) {
    case kSeekSet:
        whence = SEEK_SET;
        break;
    case kSeekCurrent:
        whence = SEEK_CUR;
        break;
    case kSeekEnd:
        whence = SEEK_END;
        break;
    default:
        return -1;
    }
    if (progress) {
        if (origin == kSeekSet)
            progress->setValue(static_cast<int32>(offset));
        else if (origin == kSeekCurrent)
            progress->setValue(static_cast<int32>(progress->getValue() + offset));
    }
    if (handle < 0) return -1;
    off_t result = lseek(handle, static_cast<off_t>(offset), whence);
    if (result < 0) {
        recordErrno(errno, FNFileSystem::kIoOther);
        return -1;
    }
    return result;
}

int64 FFileStream::tell() {
    if (handle < 0) return -1;
    off_t result = lseek(handle, 0, SEEK_CUR);
    if (result < 0) {
        recordErrno(errno, FNFileSystem::kIoOther);
        return -1;
    }
    return result;
}

void FFileStream::rewind() {
    if (progress) progress->setValue(0);
    if (handle >= 0) lseek(handle, 0, SEEK_SET);
}

void FFileStream::flush() {
    if (syncsHeld)
        startWriteBack();
    else
        syncToDisk(false);
}

bool FFileStream::syncToDisk(bool dataOnly) {
    if (handle < 0 || !isWritten()) return true;
    int result;
    do {
        result = dataOnly ? fdatasync(handle) : fsync(handle);
    } while (result != 0 && errno == EINTR);
    if (result == 0 || errno == EINVAL) return true;
    recordErrno(errno, FNFileSystem::kIoWrite);
    return false;
}

bool FFileStream::startWriteBack(int64 offset, int64 bytes) {
    if (handle < 0 || !isWritten() || offset < 0 || bytes < 0) return true;
    int result;
    do {
        // This flag only starts the writing of dirty pages; it neither waits for them nor writes
        // metadata, so syncToDisk is still needed before the data counts as stored.
        result = ::sync_file_range(handle, static_cast<off64_t>(offset), static_cast<off64_t>(bytes),
                                   SYNC_FILE_RANGE_WRITE);
    } while (result != 0 && errno == EINTR);
    // Not a regular file, or a file system without it: the later sync writes everything.
    if (result == 0 || errno == EINVAL || errno == ESPIPE || errno == ENOSYS) return true;
    recordErrno(errno, FNFileSystem::kIoWrite);
    return false;
}

void FFileStream::attach(FObject* object, int32) {
    // No reference is taken, so the notifier must outlive its use here or be detached first. Null
    // or an object of another type detaches the present one.
    progress =
        object && object->isTypeOf("UProgressNotifier") ? static_cast<UProgressNotifier*>(object) : nullptr;
}

int64 FFileStream::getSize() {
    if (handle < 0) return 0;
    if ((mode & kWrite) && (mode & kUnbuffered)) {
        int64 position = tell();
        if (position < 0) return 0;
        off_t end = lseek(handle, 0, SEEK_END);
        if (end < 0) recordErrno(errno, FNFileSystem::kIoOther);
        lseek(handle, position, SEEK_SET);
        return end < 0 ? 0 : end;
    }
    struct stat info;
    if (fstat(handle, &info) != 0) {
        recordErrno(errno, FNFileSystem::kIoOther);
        return 0;
    }
    return info.st_size;
}

bool FFileStream::setSize(int64 size) {
    if (handle < 0 || size < 0) return false;
    // Cutting does not pull the position back: at position 5000, setSize(2000) leaves it at 5000,
    // isEndOfFile answers true and a following writeRaw starts past a gap that reads as zeros.
    int64 position = tell();
    if (position < 0) return false;
    bool ok = true;
    int result;
    do {
        result = ftruncate(handle, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        recordErrno(errno, FNFileSystem::kIoWrite);
        ok = false;
    }
    // The position stays where it was, as after moving to the new end and back.
    if (lseek(handle, position, SEEK_SET) < 0) {
        recordErrno(errno, FNFileSystem::kIoOther);
        ok = false;
    }
    return ok;
}

bool FFileStream::isEndOfFile() {
    if (handle < 0) return true;
    struct stat info;
    if (fstat(handle, &info) != 0) return true;
    int64 position = tell();
    return position < 0 || info.st_size <= position;
}

int32 FFileStream::getError(bool raw) const {
    return raw ? lastError : FNFileSystem::mapWin32Error(lastError);
}

void FFileStream::formatError(String& text) const {
    FNFileSystem::formatSystemError(lastError, text);
}

int32 FFileStream::setError(int32 code) {
    // The first nonzero code sticks: after setError(5), setError(7) still returns 5 until
    // clearError is called.
    if (lastError == 0 && code != 0) lastError = code;
    return lastError;
}

bool FFileStream::closeHandle() {
    if (handle < 0) return false;
    ::close(handle);
    // Resetting the handle keeps the destructor from closing the same number again, which the
    // system may have given to another file by then.
    handle = -1;
    return true;
}

tresult FFileStream::getStreamSize(int64* size) {
    if (size) *size = getSize();
    return kResultOk;
}

tresult FFileStream::setStreamSize(int64 size) {
    return setSize(size) ? kResultOk : kResultFailed;
}
