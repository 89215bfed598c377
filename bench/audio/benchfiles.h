// The disk side of the file-writing benchmarks: the folder their files go to and the fsync of a
// written file. Shared by bench_audiofilewriting and bench_record.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace benchfiles {

// What failed, with the text of errno.
inline std::string errnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Flushes a written file to the disk; false when it does not open, sync or close.
inline bool syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// The folder for the files: $SEQ_BENCH_DIR or buildFolder, plus a folder "<program>.<pid>" of
// this run. A folder held in memory (tmpfs) is refused, since it would measure memory instead of
// the disk. Empty, with the reason in error, when there is none.
inline std::string benchFolder(const char* program, const char* buildFolder, std::string& error) {
    const char* chosen = std::getenv("SEQ_BENCH_DIR");
    const std::string base = chosen && *chosen ? chosen : buildFolder;
    struct statfs info;
    if (::statfs(base.c_str(), &info) != 0) {
        error = errnoText(base);
        return {};
    }
    if (info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC) {
        error = base + " is held in memory (tmpfs); set SEQ_BENCH_DIR to a folder on a disk";
        return {};
    }
    std::string folder = base + "/" + program + "." + std::to_string(::getpid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = errnoText(folder);
        return {};
    }
    return folder;
}

} // namespace benchfiles
