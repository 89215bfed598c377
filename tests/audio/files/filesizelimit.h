// A full disk for record file tests: the file size limit of the process (RLIMIT_FSIZE, SIGXFSZ
// ignored). A write that passes it comes back short, as on a full disk.
#pragma once

#include <csignal>
#include <sys/resource.h>

// The process may write no file beyond bytes for the life of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok = false;

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};
