// The take journal on the recording road: eight tracks on the dummy driver (the fixture is
// recordroadfixture.h).
//
// Every replacement of the journal is a file written, flushed and renamed, and the folder
// flushed: two waits for the disk. A step over every track replaces the journal once, whatever
// the number of tracks: "allRecordEnable" (every track prepares its file), the recorder's pass
// that starts the takes, and its pass that ends them and prepares every track's next file,
// after which the journal lists the next files only. The replacements are counted through
// inotify on the journal's folder, so nothing in the product is watched from inside.
#include "sequencer/audio/record/pluxtakejournal.h"
#include "tests/record/recordroadfixture.h"
#include "tests/support/sanitizedbuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

using namespace recordroad;

namespace {

// Counts the replacements (a rename onto it) and removals of one file in a folder. The renames
// away from the temporary file are watched too: inotify merges an event with an identical one
// just before it, and these keep two replacements from following each other directly.
class FileReplacements {
public:
    explicit FileReplacements(const std::string& path) {
        const size_t slash = path.rfind('/');
        name = path.substr(slash + 1);
        fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd >= 0)
            watch = ::inotify_add_watch(fd, path.substr(0, slash).c_str(),
                                        IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE);
    }
    ~FileReplacements() {
        if (fd >= 0) ::close(fd);
    }
    FileReplacements(const FileReplacements&) = delete;
    FileReplacements& operator=(const FileReplacements&) = delete;

    bool ok() const { return fd >= 0 && watch >= 0; }

    // The replacements and removals since the last call.
    int32 take() {
        int32 count = 0;
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof(buffer));
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & (IN_MOVED_TO | IN_DELETE)) && event->len > 0 && name == event->name)
                    ++count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return count;
    }

private:
    std::string name;
    int fd = -1;
    int watch = -1;
};

class JournalRoad : public RecordRoad {
protected:
    JournalRoad() {
        road.tracks = 8;
        road.speed = kSanitizedBuild ? 1 : 4;
    }
};

} // namespace

TEST_F(JournalRoad, aStepOverEveryTrackReplacesTheJournalOnce) {
    PluxTakeJournal* journal = recorder->getTakeJournal();
    ASSERT_NE(journal, nullptr);
    const std::string journalFolder = journal->getPath().substr(0, journal->getPath().rfind('/'));
    std::error_code ignored;
    std::filesystem::create_directories(journalFolder, ignored);
    FileReplacements replacements(journal->getPath());
    ASSERT_TRUE(replacements.ok()) << std::strerror(errno);

    recordEnableAll();
    if (HasFatalFailure()) return;
    EXPECT_EQ(replacements.take(), 1) << "allRecordEnable: every track prepares its file";
    std::vector<std::string> listed;
    ASSERT_EQ(journal->read(listed), PluxTakeJournal::kReadOk);
    EXPECT_EQ(int32(listed.size()), road.tracks);

    Take take;
    startTake(take);
    if (HasFatalFailure()) return;
    // The takes' files were listed as prepared files already.
    EXPECT_LE(replacements.take(), 1) << "the start pass";
    const double t2 = take.t1 + 1.0;
    ASSERT_TRUE(waitForPosition(int64(t2 * road.rate)));
    stopTake(take, t2);
    if (HasFatalFailure()) return;
    expectNoAlerts();
    EXPECT_EQ(replacements.take(), 1)
        << "the stop pass: the takes' files leave the list, the next files join it";

    ASSERT_EQ(journal->read(listed), PluxTakeJournal::kReadOk);
    EXPECT_EQ(int32(listed.size()), road.tracks);
    for (const std::string& path : take.paths)
        EXPECT_EQ(std::find(listed.begin(), listed.end(), path), listed.end())
            << path << " is a finished take";
}
