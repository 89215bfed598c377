/*
 * Mounts, remounts and detaches a size-limited tmpfs, and reruns the current test under unshare
 * when the process is not root. A test calls runInPrivateMountNamespace first and returns if it
 * answers true. In the child the effective user id is mapped to 0, so the same call answers false
 * there: the test body goes on to its mount, and no further child is started. A failed mount does
 * not throw but leaves its errno text in why.
 */
#include "tests/support/privatetmpfs.h"

#include "tests/support/outsidetool.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

PrivateTmpfs::PrivateTmpfs(const std::string& folder, uint64 bytes) : folder(folder) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
        mounted = true;
    else
        why = "mounting a tmpfs on " + folder + ": " + std::strerror(errno);
}

bool PrivateTmpfs::setReadOnly(bool readOnly) {
    if (!mounted) return false;
    // A remount replaces the old flags, so nosuid and nodev are repeated or they would be lost.
    // Passing no options leaves the size as mounted.
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", flags, nullptr) == 0) return true;
    why = "mounting the tmpfs on " + folder + (readOnly ? " read-only: " : " writable: ") +
          std::strerror(errno);
    return false;
}

PrivateTmpfs::~PrivateTmpfs() {
    // Detached: a file a thread of the program still holds open does not keep the mount alive.
    if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
}

bool canMountTmpfs() {
    return ::geteuid() == 0;
}

bool runInPrivateMountNamespace() {
    if (canMountTmpfs()) return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    char program[4096] = {};
    // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof(program) - 1);
    if (length <= 0) {
        ADD_FAILURE() << "this program's own path cannot be read to run " << name << " again";
        return true;
    }
    if (!isToolInstalled("unshare")) {
        ADD_FAILURE() << "not root, and unshare is not installed: no tmpfs can be mounted (run "
                         "scripts/setup)";
        return true;
    }
    const ToolRun run = runTool({"unshare", "--user", "--map-root-user", "--mount", std::string(program),
                                 "--gtest_filter=" + name, "--gtest_color=no"});
    // The child's own verdict line: a run that found no test to run has not passed.
    const bool passed = run.exitCode == 0 && run.output.find("[       OK ] " + name) != std::string::npos;
    EXPECT_TRUE(passed) << "in a private mount namespace (unshare --user --map-root-user --mount) " << name
                        << " did not pass:\n"
                        << run.output;
    return true;
}
