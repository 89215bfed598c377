// `PluxTakeJournal`: the list of take files being written, kept on disk so that the next run can
// repair what an interruption (a crash, kill -9, a power cut) left behind.
//
// The recorder replaces the journal at each take start and end with the files that are being
// written then (an empty list removes it). The file is "$XDG_STATE_HOME/<maker>/takes-in-progress"
// (else ~/.local/state/<maker>/...), mode 0600, written to a temporary file beside it, flushed
// and renamed over the old one, so that a reader sees either the old list or the new one.
//
// Form: the first line "marrick-takes 1", then one absolute path per line (UTF-8, no control
// characters). The journal is outside data: a reader bounds the size, the line length and the
// number of lines, and stops at the first line that is no path.
//
// Repair (the next activation of the multitrack device): for every listed path that names an
// existing regular Wave, RF64 or Wave64 file owned by the user, the file's header is brought up to
// date with what the file really holds (`AudioFile::saveChanges(true)`), or the file is deleted
// when it holds no frame; every other entry is skipped. The journal is removed afterwards.
//
// Main thread (the recorder's lock held by its callers).
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <string>
#include <vector>

class PluxTakeJournal {
public:
    // The first line of the file.
    static constexpr const char8* kHeader = "marrick-takes 1";
    // Bounds of what a reader accepts.
    static constexpr int64 kMaxFileBytes = 1 << 20;
    static constexpr int32 kMaxEntries = 4096;
    static constexpr int32 kMaxPathBytes = 4096;

    // What reading found.
    enum ReadResult : int32 {
        kReadOk = 0,       // a journal with every entry read
        kReadMissing = 1,  // no journal (nothing to repair)
        kReadBroken = 2,   // not a journal, or cut: the entries before the fault are kept
        kReadTooLarge = 3, // larger than kMaxFileBytes: nothing read
    };

    // The journal at the default place.
    PluxTakeJournal();
    // The journal at path (UTF-8), for tests.
    explicit PluxTakeJournal(std::string path);

    // "$XDG_STATE_HOME/<maker>/takes-in-progress", $XDG_STATE_HOME defaulting to ~/.local/state;
    // empty when neither that nor $HOME is set.
    static std::string defaultPath();

    const std::string& getPath() const { return path; }

    // Replaces the journal by files (none: removes it). False when it could not be written.
    bool write(const std::vector<std::string>& files);
    // Reads the journal into files.
    ReadResult read(std::vector<std::string>& files) const;
    // Removes the journal; true when none is left.
    bool remove();

    // Parses the bytes of a journal into files: the header line, then absolute paths up to the
    // first fault. Counts and lengths are bounded.
    static ReadResult parse(const char8* data, int64 size, std::vector<std::string>& files);
    // The bytes write stores for files (entries that are no absolute path of allowed characters
    // are left out).
    static std::string format(const std::vector<std::string>& files);

    // What the repair did with one entry.
    enum RepairResult : int32 {
        kRepaired = 0, // the header now tells the frames on disk
        kDeleted = 1,  // held no frame: deleted
        kSkipped = 2,  // not an existing Wave, RF64 or Wave64 file of the user
        kFailed = 3,   // the header could not be brought up to date
    };
    // Repairs one file as described above.
    static RepairResult repairFile(const std::string& file);
    // Repairs every file of files that skip does not name; answers how many were repaired or deleted.
    static int32 repairFiles(const std::vector<std::string>& files,
                             const std::vector<std::string>& skip = {});
    // Repairs every listed file and removes the journal; answers how many were repaired or deleted.
    int32 repair();

private:
    std::string path;
};
