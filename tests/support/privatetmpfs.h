// A fixed-size tmpfs for tests that need a disk which really fills up: the file system's own
// free space (statvfs) and its short writes, not a stand-in.
//
// Root (or a process with CAP_SYS_ADMIN) mounts it directly at a test's folder. Any other user
// cannot mount: `runInPrivateMountNamespace` then runs the current test once more in a child
// started as `unshare --user --map-root-user --mount <this program> --gtest_filter=<the test>`,
// where the child is root of its own namespaces and mounts the tmpfs there, invisible to the rest
// of the machine. When neither is possible, the test fails: a disk that cannot fill has proven
// nothing.
//
// Main thread of a test; the mount is removed when the object goes.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <string>

class PrivateTmpfs {
public:
    // Mounts a tmpfs of `bytes` bytes on `folder`, an existing folder.
    PrivateTmpfs(const std::string& folder, uint64 bytes);
    ~PrivateTmpfs();
    PrivateTmpfs(const PrivateTmpfs&) = delete;
    PrivateTmpfs& operator=(const PrivateTmpfs&) = delete;

    bool isMounted() const { return mounted; }
    // Mounts it again read-only (writes then fail with EROFS) or writable; false when the system
    // refused (error() says why).
    bool setReadOnly(bool readOnly);
    // Why the mount failed; empty once mounted.
    const std::string& error() const { return why; }

private:
    std::string folder;
    bool mounted = false;
    std::string why;
};

// True when this process may mount (it runs as root, or as root of its own namespaces): the
// test goes on and mounts here.
bool canMountTmpfs();

// For a test that needs PrivateTmpfs. Answers false when this process can mount: the test goes
// on. Otherwise it runs the current test again in a private user and mount namespace, reports a
// failure unless the test passed there, and answers true: the test returns at once.
bool runInPrivateMountNamespace();
