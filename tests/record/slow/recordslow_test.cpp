// The recording road at its largest: 1024 mono tracks at 96 kHz into 24-bit Broadcast Wave for a
// minute in real time (about 17.7 GB, on a disk with two minutes more of room, which the recorder
// keeps free). The takes go to a real disk, not to a memory file system: the folder named by
// SEQ_TEST_DISK_DIR, else the build folder; the test's folder is removed afterwards. Every file must hold the
// whole take of its capture channel, aligned with the others, and read alike by the outside readers: at this
// size the preloader's share of disk time per ring and the rings' headroom decide whether any channel loses
// or repeats a frame.
#include "tests/record/recordroadfixture.h"
#include "tests/support/scopedenv.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

using namespace recordroad;

namespace {

constexpr int32 kTracks = 1024;
constexpr int32 kRate = 96000;
constexpr double kTakeSeconds = 60.0;
constexpr double kPreRecordSeconds = 1.0;
constexpr double kRecorderReserveSeconds = 120.0;

// SEQ_TEST_DISK_DIR, else the build folder: the nearest folder above the test program that holds
// the build's CMakeCache.txt (else the program's own folder).
std::string diskFolder() {
    if (const char* named = std::getenv("SEQ_TEST_DISK_DIR"); named && named[0]) return named;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return ".";
    for (std::filesystem::path dir = program.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (std::filesystem::exists(dir / "CMakeCache.txt", error)) return dir.string();
        if (dir == dir.root_path()) break;
    }
    return program.parent_path().string();
}

// Points $TMPDIR at the disk folder before the road's own temporary folder is made (a base
// class is built before the members of the classes after it), and back once it is gone.
struct OnTheTestDisk {
    OnTheTestDisk() : diskDir(diskFolder()), tmpdir("TMPDIR", diskDir) {}
    const std::string diskDir;
    ScopedEnv tmpdir;
};

class ThousandTrackRoad : private OnTheTestDisk, public RecordRoad {
protected:
    ThousandTrackRoad() {
        road.tracks = kTracks;
        road.rate = kRate;
        road.speed = 1;
        road.bits = 24;
        road.fileTypeIndex = 1;
        road.preRecordSeconds = kPreRecordSeconds;
        // The product edition has 256 device input pins; this road needs one per track besides
        // the two of the default "Stereo In".
        road.inputPins = kTracks + 2;
        // More than 64 takes end at once: the recorder says so while they finish.
        expectedPopups.push_back("Finishing Record...");
    }
    void SetUp() override {
        ASSERT_EQ(folder.native.rfind(diskDir, 0), 0u) << "the takes go to " << diskDir;
        // The takes, and the two minutes of room below which the recorder refuses a start or
        // ends the takes ("The Disk is full!"), with a twentieth to spare for headers and the
        // file system's own blocks: about 54 GB.
        const double seconds = kTakeSeconds + kPreRecordSeconds + 1.0 + kRecorderReserveSeconds;
        const double bytes = double(kTracks) * seconds * kRate * 3 * 1.05;
        struct statvfs disk {};
        ASSERT_EQ(statvfs(diskDir.c_str(), &disk), 0) << diskDir;
        ASSERT_GE(double(disk.f_bavail) * double(disk.f_frsize), bytes)
            << "the takes need " << bytes / 1e9 << " GB free in " << diskDir
            << " (set SEQ_TEST_DISK_DIR to a folder on a disk with room)";
        RecordRoad::SetUp();
    }
};

} // namespace

TEST_F(ThousandTrackRoad, aMinuteInRealTimeOnEveryChannelIsWholeAndAligned) {
    Take take;
    recordTake(kTakeSeconds, take);
    if (HasFatalFailure()) return;
    expectWholeTakes(take, expectedFrames(take));
}
