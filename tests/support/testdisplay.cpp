#include "tests/support/testdisplay.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

namespace testdisplay {

namespace {

// The display CTest allocated to this case, if it allocated one: "id:d<number>,slots:1".
void takeAllocatedDisplays() {
    const char* count = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
    if (!count) return;
    for (int group = 0; group < std::atoi(count); ++group) {
        const std::string prefix = "CTEST_RESOURCE_GROUP_" + std::to_string(group);
        const char* types = std::getenv(prefix.c_str());
        if (!types) continue;
        for (const char* type : {"display", "wmdisplay"}) {
            if (std::strstr(types, type) == nullptr) continue;
            std::string variable = prefix + "_" + type;
            for (char& c : variable) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            const char* value = std::getenv(variable.c_str());
            const char* id = value ? std::strstr(value, "id:d") : nullptr;
            if (!id) continue;
            const std::string number(id + 4, std::strcspn(id + 4, ","));
            const std::string name = ":" + number;
            setenv(std::strcmp(type, "display") == 0 ? "DISPLAY" : "SEQ_WM_DISPLAY", name.c_str(), 1);
        }
    }
}

// Waits until no other test process uses the display this case runs on, and keeps it until the
// process ends (the lock goes with the descriptor, which programs the case starts do not inherit).
void lockTheDisplay() {
    const char* variable = std::getenv("SEQ_TEST_DISPLAY");
    if (!variable || !*variable) return;
    const char* name = std::getenv(variable);
    if (!name || !*name) name = std::getenv("DISPLAY");
    if (!name || !*name) return;
    std::string path = "/tmp/.seq-test-display-";
    for (const char* c = name; *c; ++c) path += (std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
    path += ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0)
        while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
}
} // namespace

void takeAssignedDisplay() {
    takeAllocatedDisplays();
    lockTheDisplay();
}

} // namespace testdisplay
