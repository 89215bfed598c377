// A child program for the child-process tests; it writes only to descriptor 1.
//   exit CODE ARG...  writes each ARG as "[ARG]" on a line of its own, then exits with CODE
//   fds               writes the numbers of its open descriptors on one line, then exits with 0
//   sleep             writes "ready" and waits until it is ended
//   ignoreterm        ignores SIGTERM, writes "ready" and waits until it is killed
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>

namespace {
void writeAll(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(1, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

[[noreturn]] void waitForever() {
    for (;;) ::pause();
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 100;
    std::string mode = argv[1];
    if (mode == "exit" && argc >= 3) {
        for (int i = 3; i < argc; ++i) writeAll(std::string("[") + argv[i] + "]\n");
        return std::atoi(argv[2]);
    }
    if (mode == "fds") {
        DIR* folder = ::opendir("/proc/self/fd");
        if (!folder) return 101;
        std::string line;
        while (dirent* entry = ::readdir(folder)) {
            if (entry->d_name[0] == '.') continue;
            if (std::atoi(entry->d_name) == ::dirfd(folder)) continue;
            line += line.empty() ? "" : " ";
            line += entry->d_name;
        }
        ::closedir(folder);
        writeAll(line + "\n");
        return 0;
    }
    if (mode == "sleep") {
        writeAll("ready\n");
        waitForever();
    }
    if (mode == "ignoreterm") {
        std::signal(SIGTERM, SIG_IGN);
        writeAll("ready\n");
        waitForever();
    }
    return 102;
}
