/*
 * Holds file writes back through one process-wide record: arming stores a folder and sets a flag,
 * writers to files in that folder sleep on the condition variable, and releasing clears the flag
 * and wakes them.
 */
#include "sequencer/foundation/files/fwritestall.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fpath.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

struct WriteStall {
    std::atomic<bool> armed{false};
    std::atomic<int32> stalled{0};
    std::mutex mutex;
    std::condition_variable released;
    // The folder's full path without a trailing separator.
    String folder;
};

WriteStall& stall() {
    static WriteStall instance;
    return instance;
}

bool isSeparator(char16 c) {
    return c == u'/' || c == u'\\';
}

} // namespace

void armWriteStall(const FPath& folder) {
    WriteStall& s = stall();
    std::lock_guard<std::mutex> guard(s.mutex);
    String full;
    folder.getFullPath(full);
    // Trailing separators are cut, so "/a/b/" is kept as "/a/b". A path of separators alone
    // becomes empty and then stalls nothing.
    int32 length = full.length();
    while (length > 0 && isSeparator(full.getChar16(uint32(length - 1)))) --length;
    s.folder.assign(full, length);
    s.armed.store(true, std::memory_order_release);
}

void releaseWriteStall() {
    WriteStall& s = stall();
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        // Cleared under the mutex; otherwise a writer that had just seen the flag set could miss
        // the notify and sleep on.
        s.armed.store(false, std::memory_order_release);
    }
    s.released.notify_all();
}

bool isWriteStallArmed() {
    return stall().armed.load(std::memory_order_acquire);
}

int32 countStalledWrites() {
    return stall().stalled.load(std::memory_order_acquire);
}

void waitWhileWriteStalled(const FPath* path) {
    WriteStall& s = stall();
    if (!s.armed.load(std::memory_order_acquire) || !path) return;
    String full;
    if (!path->getFullPath(full)) return;
    std::unique_lock<std::mutex> guard(s.mutex);
    // The flag is read again because a release may have come before the mutex was taken. The
    // separator test keeps "/a/bc/x" out of the folder "/a/b", and the length test before it keeps
    // the index inside the text.
    if (!s.armed.load(std::memory_order_acquire) || s.folder.length() == 0 ||
        full.length() <= s.folder.length() || !isSeparator(full.getChar16(uint32(s.folder.length()))) ||
        !full.startsWith(s.folder))
        return;
    s.stalled.fetch_add(1, std::memory_order_acq_rel);
    s.released.wait(guard, [&s] { return !s.armed.load(std::memory_order_acquire); });
}
