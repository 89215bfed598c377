// `PluxTakeJournal`: the list of take files being written, or written and not yet held by a
// saved project, kept on disk so that the next run can repair what an interruption (a crash,
// kill -9, a power cut) left behind and put the takes back into their project.
//
// The recorder replaces the journal whenever what it lists changes (an empty list removes it):
// the prepared files, the running takes, and the takes that ended and that no saved project holds
// yet (they stay listed with their origin until the save or until their project closes, so that
// a kill between a take's end and the save still brings the take back). The file is
// "$XDG_STATE_HOME/<maker>/takes-in-progress" (else ~/.local/state/<maker>/...), mode 0600,
// written to a temporary file beside it, flushed and renamed over the old one, so that a reader
// sees either the old list or the new one.
//
// Form: the first line "marrick-takes 1", then one entry per line (UTF-8): the absolute path of
// the file, and for a take also where it belongs, after a tab each: the project file's absolute
// path, the event ID of the track it records on, the take's start in project seconds and its
// place in the file in seconds from the file's first frame (both "%.17g"), and, when known, the
// local date and time the take began (`CmTime` seconds, decimal) and the project's time offset in
// seconds ("%.17g"). An entry of the path alone (all that journals of earlier versions hold)
// belongs nowhere known; one without the last two fields has no known date. Paths hold no control
// characters, so the tab separates. The journal is outside data: a reader bounds the size, the
// line length and the number of lines, and stops at the first line that is no entry.
//
// Repair (the next activation of the multitrack device): for every listed path that names an
// existing regular Wave, RF64 or Wave64 file owned by the user, the file's header is brought up to
// date with what the file really holds (`AudioFile::saveChanges(true)`), or the file is deleted
// when it holds no frame; every other entry is skipped. The repaired header is finished as closing
// a take finishes it: the iXML chunk, and the "bext" date, time and time reference the entry knows
// when the file has none. A file that was finished (chunks follow its samples) is left as it is. A
// file this process still has open for writing is not read at all (its writer has not finished:
// what the disk holds is not the take yet): it stays listed for the next repair. The journal is
// removed afterwards. The repaired files whose project is known are kept in the list of recovered
// takes ("takes-recovered" beside the journal, the same form), until that project is next opened
// and takes them back (the live application's take recovery).
//
// Main thread (the recorder's lock held by its callers).
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <string>
#include <vector>

// One file of the journal and, when known, where its take belongs.
struct PluxTakeEntry {
    PluxTakeEntry() = default;
    explicit PluxTakeEntry(std::string path) : file(std::move(path)) {}

    std::string file;
    // The project file (absolute, UTF-8); empty when unknown.
    std::string project;
    // The event ID of the track in that project; 0 when unknown.
    int32 trackId = 0;
    // The take's start in project seconds.
    double start = 0.0;
    // Where the take begins in the file: seconds from its first frame (the pre-record), 0 or more.
    double offset = 0.0;
    // The local date and time the take began, `CmTime` seconds ("AudioRecordDate"); 0 when unknown.
    int64 recordDate = 0;
    // The project's time offset in seconds when the take ran (with start and offset it places the
    // file's first sample on the timeline: "AudioOriginTime").
    double timeOffset = 0.0;

    bool hasOrigin() const { return !project.empty(); }
    bool operator==(const PluxTakeEntry&) const = default;
};

class PluxTakeJournal {
public:
    // The names of the journal file and of the recovered takes' file.
    static constexpr const char8* kJournalFileName = "takes-in-progress";
    static constexpr const char8* kRecoveredName = "takes-recovered";

    // The first line of the file.
    static constexpr const char8* kHeader = "marrick-takes 1";
    // Bounds of what a reader accepts.
    static constexpr int64 kMaxFileBytes = 1 << 20;
    static constexpr int32 kMaxEntries = 4096;
    static constexpr int32 kMaxPathBytes = 4096;
    // The largest start (either side of 0) and offset an entry may name: 30 days, the longest
    // project.
    static constexpr double kMaxStartSeconds = 2592000.0;
    using Entry = PluxTakeEntry;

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
    bool writeEntries(const std::vector<Entry>& entries);
    // Reads the journal into files (the paths alone) or entries.
    ReadResult read(std::vector<std::string>& files) const;
    ReadResult readEntries(std::vector<Entry>& entries) const;
    // Removes the journal; true when none is left.
    bool remove();
    // How often write, writeEntries or remove replaced or removed the journal file.
    int32 countReplacements() const { return replacements; }

    // Parses the bytes of a journal into files: the header line, then absolute paths up to the
    // first fault. Counts and lengths are bounded.
    static ReadResult parse(const char8* data, int64 size, std::vector<std::string>& files);
    static ReadResult parseEntries(const char8* data, int64 size, std::vector<Entry>& entries);
    // The bytes write stores for files (entries that are no absolute path of allowed characters
    // are left out; an origin whose project is no such path, whose track ID is not above 0, whose
    // start lies beyond kMaxStartSeconds or whose offset is not within 0 and it is left out of its entry).
    static std::string format(const std::vector<std::string>& files);
    static std::string formatEntries(const std::vector<Entry>& entries);

    // What the repair did with one entry.
    enum RepairResult : int32 {
        kRepaired = 0, // the header now tells the frames on disk
        kDeleted = 1,  // held no frame: deleted
        kSkipped = 2,  // not an existing Wave, RF64 or Wave64 file of the user
        kFailed = 3,   // the header could not be brought up to date
        kInUse = 4,    // open for writing in this process: not read, left for the next repair
    };
    // The file at path is open for writing in this process (its writer has not finished).
    static bool isOpenForWriting(const std::string& file);
    // Repairs one file as described above; the entry's date and origin finish its "bext".
    static RepairResult repairFile(const std::string& file);
    static RepairResult repairFile(const Entry& entry);
    // Repairs every file of files that skip does not name; answers how many were repaired or deleted.
    static int32 repairFiles(const std::vector<std::string>& files,
                             const std::vector<std::string>& skip = {});
    // As repairFiles; the repaired entries with an origin are added to the recovered takes; the
    // entries whose file is in use go to inUse (may be null).
    int32 repairEntries(const std::vector<Entry>& entries, const std::vector<std::string>& skip = {},
                        std::vector<Entry>* inUse = nullptr);
    // Repairs every listed file and removes the journal (or leaves the files in use listed);
    // answers how many were repaired or deleted.
    int32 repair();

    // The list of recovered takes beside the journal; empty without a journal path.
    std::string getRecoveredPath() const;
    ReadResult readRecovered(std::vector<Entry>& entries) const;
    // Replaces the list (none: removes it).
    bool writeRecovered(const std::vector<Entry>& entries);

private:
    std::string path;
    int32 replacements = 0;
};
