// A take cut by kill -9. The program records eight mono tracks at real-time speed into 24-bit
// Broadcast Wave in a child process (this test program started again with a filter that selects
// the child's body), with one more channel whose record file was prepared but never recorded; five
// seconds of frames into the take the child gets SIGKILL.
//
// What the killed files must hold: the preloader brings each header up to date at least every two
// seconds, so it declares at least the frames on disk minus two seconds, and the outside readers
// read what it declares. The take journal lists every file the child was writing; the next
// activation of the multitrack device (here in the parent, on the same state folder) repairs them:
// afterwards the program's reader and the outside tools report every frame on disk, each file the
// whole identity signal of its capture channel from one common start frame, and the prepared file
// without frames is gone.
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/record/pluxtakejournal.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "tests/record/recordroadfixture.h"
#include "tests/support/audiofilecheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace recordroad;

namespace {

// The child's body runs only in a process started with these: the descriptor it reports on and
// the state folder it shares with the parent (where the take journal lives).
constexpr const char* kReportEnv = "MARRICK_RECORD_CRASH_REPORT_FD";
constexpr const char* kStateEnv = "MARRICK_RECORD_CRASH_STATE";
constexpr const char* kChildSuite = "RecordCrashChild";
constexpr const char* kChildTest = "recordsUntilKilled";
// The descriptor number the report pipe gets in the child.
constexpr int kChildReportFd = 63;

constexpr int32 kTracks = 8;
constexpr int32 kRate = 96000;
constexpr int32 kSecondsBeforeKill = 5;
// The preloader's header update comes at least this often.
constexpr int32 kHeaderUpdateSeconds = 2;
// Waits for the child that only a broken run exhausts.
constexpr int kChildTimeoutMs = 180000;

void configure(RoadConfig& road, int32 tracks) {
    road.tracks = tracks;
    road.rate = kRate;
    road.speed = 1;
    road.bits = 24;
    road.fileTypeIndex = 1;
    road.preRecordSeconds = 1.0;
}

// The child: eight channels record from t1 on, a ninth holds a prepared file; once the engine is
// five seconds of frames past t1 it reports its files and goes on recording until it is killed.
class KilledRecording : public RecordRoad {
public:
    KilledRecording() {
        configure(road, kTracks + 1);
        if (const char* state = std::getenv(kStateEnv)) stateFolder = state;
    }

    void TestBody() override {
        // A child whose parent is gone ends too.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const char* fdText = std::getenv(kReportEnv);
        ASSERT_NE(fdText, nullptr);
        const int reportFd = std::atoi(fdText);
        recordEnableAll();
        if (HasFatalFailure()) return;
        // The ninth channel keeps its prepared file but takes no part in the take.
        PLUXAudioChannel* spare = channels.back();
        spare->setRecordEnable(false);
        deliverValueChanges();
        idle();
        ASSERT_TRUE(spare->hasRecordFile());
        String sparePath;
        ASSERT_TRUE(spare->getRecordFilePath(sparePath));
        channels.pop_back();

        Take take;
        startTake(take);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitForPosition(int64(take.t1 * road.rate) + int64(kSecondsBeforeKill) * road.rate));
        std::string report = "journal " + PluxTakeJournal::defaultPath() + "\n";
        for (const std::string& path : take.paths) report += "take " + path + "\n";
        report += "spare " + std::string(sparePath.text8()) + "\n";
        report += "ready\n";
        ASSERT_EQ(::write(reportFd, report.data(), report.size()), ssize_t(report.size()));
        idleWhile([] { return true; }, kChildTimeoutMs);
        ADD_FAILURE() << "the parent never killed the recording";
    }
};

[[maybe_unused]] const bool childRegistered = [] {
    if (!std::getenv(kReportEnv)) return false;
    testing::RegisterTest(kChildSuite, kChildTest, nullptr, nullptr, __FILE__, __LINE__,
                          []() -> RecordRoad* { return new KilledRecording; });
    return true;
}();

// What the killed child reported.
struct ChildReport {
    std::string journal;
    std::vector<std::string> takes;
    std::string spare;
    bool ready = false;
};

// The "data" chunk of a RIFF WAVE file as its header declares it, read without trusting the RIFF
// size (a killed writer leaves that behind the data).
struct DataChunk {
    bool found = false;
    int64 offset = 0;     // first sample byte
    int64 declared = 0;   // the chunk's size field
    int64 fileLength = 0; // bytes in the file
    int32 blockAlign = 0;
    int64 declaredFrames() const { return blockAlign > 0 ? declared / blockAlign : -1; }
    int64 framesOnDisk() const { return blockAlign > 0 ? (fileLength - offset) / blockAlign : -1; }
};

uint32 le32(const unsigned char* p) {
    return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24);
}

DataChunk dataChunkOf(const std::string& path) {
    DataChunk chunk;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return chunk;
    struct stat info;
    unsigned char head[12];
    if (::fstat(fd, &info) == 0 && ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) &&
        std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
        chunk.fileLength = info.st_size;
        int64 at = 12;
        unsigned char header[8];
        while (at + 8 <= chunk.fileLength && ::pread(fd, header, 8, at) == 8) {
            const int64 size = le32(header + 4);
            if (std::memcmp(header, "fmt ", 4) == 0) {
                unsigned char fmt[16];
                if (::pread(fd, fmt, sizeof fmt, at + 8) == ssize_t(sizeof fmt))
                    chunk.blockAlign = int32(fmt[12] | (fmt[13] << 8));
            } else if (std::memcmp(header, "data", 4) == 0) {
                chunk.found = true;
                chunk.offset = at + 8;
                chunk.declared = size;
                break;
            }
            at += 8 + size + (size & 1);
        }
    }
    ::close(fd);
    return chunk;
}

bool fileExists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The parent: a device of its own on the same state folder, whose next activation repairs what the
// child left.
class CrashRoad : public RecordRoad {
protected:
    CrashRoad() { configure(road, 1); }

    // Starts this program again running only the child's body, reads its report and kills it with
    // SIGKILL as soon as it is ready. The child's temporary folders lie inside this test's folder.
    void recordUntilKilled(ChildReport& report) {
        char self[4096];
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(length, 0);
        self[length] = '\0';
        int pipeFds[2];
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        const std::string logPath = folder.nativeOf("child.log");
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(log, 0);

        // The environment built here, not set in this process, whose threads may read it. The
        // test framework's own variables (sharding, report files) are this run's, not the child's.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "TMPDIR=", 7) != 0 && std::strncmp(*e, "MARRICK_RECORD_CRASH_", 21) != 0 &&
                std::strncmp(*e, "GTEST_", 6) != 0)
                env.emplace_back(*e);
        env.push_back("TMPDIR=" + folder.native);
        env.push_back(std::string(kReportEnv) + "=" + std::to_string(kChildReportFd));
        env.push_back(std::string(kStateEnv) + "=" + folder.nativeOf("state"));
        std::vector<char*> envp;
        for (std::string& text : env) envp.push_back(text.data());
        envp.push_back(nullptr);
        std::string filter = std::string("--gtest_filter=") + kChildSuite + "." + kChildTest;
        char* argv[] = {self, filter.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, log, 1);
        posix_spawn_file_actions_adddup2(&actions, log, 2);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], kChildReportFd);
        pid_t child = -1;
        const int spawned = ::posix_spawn(&child, self, &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        ::close(log);
        ASSERT_EQ(spawned, 0) << std::strerror(spawned);

        std::string text;
        for (;;) {
            pollfd waiting{pipeFds[0], POLLIN, 0};
            const int polled = ::poll(&waiting, 1, kChildTimeoutMs);
            if (polled < 0 && errno == EINTR) continue;
            char buffer[4096];
            const ssize_t got = polled > 0 ? ::read(pipeFds[0], buffer, sizeof buffer) : 0;
            if (got <= 0) break;
            text.append(buffer, size_t(got));
            if (text.find("ready\n") != std::string::npos) break;
        }
        ::close(pipeFds[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        for (size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
            const std::string line = text.substr(from, end - from);
            const size_t space = line.find(' ');
            const std::string word = line.substr(0, space);
            const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
            if (word == "journal") report.journal = value;
            if (word == "take") report.takes.push_back(value);
            if (word == "spare") report.spare = value;
            if (word == "ready") report.ready = true;
        }
        ASSERT_TRUE(report.ready) << "the child did not record; its output:\n"
                                  << folder.readFile("child.log");
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        ASSERT_EQ(int32(report.takes.size()), kTracks);
    }
};

} // namespace

TEST_F(CrashRoad, aKilledTakeKeepsItsFramesAndTheNextActivationMakesThemWhole) {
    ChildReport child;
    recordUntilKilled(child);
    if (HasFatalFailure()) return;

    // The journal lists every file the child was writing, the prepared one too, where this run's
    // recorder looks for it.
    EXPECT_EQ(child.journal, PluxTakeJournal::defaultPath());
    std::vector<std::string> listed;
    ASSERT_EQ(PluxTakeJournal(child.journal).read(listed), PluxTakeJournal::kReadOk);
    for (const std::string& path : child.takes)
        EXPECT_NE(std::find(listed.begin(), listed.end(), path), listed.end()) << path;
    EXPECT_NE(std::find(listed.begin(), listed.end(), child.spare), listed.end()) << child.spare;

    // As the kill left them: each header declares all but the last two seconds at most, and the
    // outside readers read what it declares.
    std::vector<int64> onDisk;
    for (const std::string& path : child.takes) {
        SCOPED_TRACE(path);
        const DataChunk data = dataChunkOf(path);
        ASSERT_TRUE(data.found);
        ASSERT_EQ(data.blockAlign, 3);
        onDisk.push_back(data.framesOnDisk());
        EXPECT_GT(data.framesOnDisk(), int64(kSecondsBeforeKill) * kRate)
            << "the take's frames reached the disk";
        EXPECT_LE(data.declaredFrames(), data.framesOnDisk());
        EXPECT_GE(data.declaredFrames(), data.framesOnDisk() - int64(kHeaderUpdateSeconds) * kRate)
            << "the header is more than two seconds behind the data";
        for (AudioTool tool : allAudioTools()) {
            const AudioToolReport said = runAudioTool(tool, path);
            SCOPED_TRACE(said.name + ":\n" + said.output);
            ASSERT_TRUE(said.ran) << "run scripts/setup";
            // "soxi -s" tells the sample count alone.
            if (said.channels >= 0) {
                EXPECT_EQ(said.channels, 1);
            }
            if (said.sampleRate >= 0) {
                EXPECT_EQ(said.sampleRate, kRate);
            }
            EXPECT_EQ(said.frames, data.declaredFrames());
        }
    }
    const DataChunk spare = dataChunkOf(child.spare);
    ASSERT_TRUE(spare.found) << "the prepared file is on disk";
    EXPECT_EQ(spare.framesOnDisk(), 0);

    // The next activation repairs the files and drops the journal.
    ASSERT_TRUE(deck->deactivate());
    ASSERT_TRUE(deck->activate());
    ASSERT_TRUE(waitForSettledEngine());
    EXPECT_EQ(PluxTakeJournal(child.journal).read(listed), PluxTakeJournal::kReadMissing);
    EXPECT_FALSE(fileExists(child.spare)) << "a prepared file without frames is deleted";

    int64 firstFrame = -1;
    for (int32 k = 0; k < kTracks; ++k) {
        SCOPED_TRACE("the program reads every frame on disk");
        expectWholeFile(child.takes[size_t(k)], k, onDisk[size_t(k)], firstFrame);
    }
}
