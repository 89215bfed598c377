// The take journal (`PluxTakeJournal`), as a previous run left it on disk: whatever the reader
// keeps must be a bounded list of absolute paths that the writer would store again unchanged;
// read as entries, each origin names an absolute project file, a track ID above 0 and bounded
// times, and the entries are stored again unchanged too.
#include "sequencer/audio/record/pluxtakejournal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> files;
    const auto result =
        PluxTakeJournal::parse(reinterpret_cast<const char8*>(data), static_cast<int64>(size), files);
    if (result == PluxTakeJournal::kReadTooLarge && !files.empty()) __builtin_trap();
    if (int64(files.size()) > PluxTakeJournal::kMaxEntries) __builtin_trap();
    for (const std::string& file : files) {
        if (file.empty() || file[0] != '/' || int64(file.size()) > PluxTakeJournal::kMaxPathBytes)
            __builtin_trap();
        for (char c : file)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
    }
    // What was kept is stored again as it is and read back the same.
    const std::string again = PluxTakeJournal::format(files);
    std::vector<std::string> reread;
    if (PluxTakeJournal::parse(again.data(), int64(again.size()), reread) != PluxTakeJournal::kReadOk)
        __builtin_trap();
    if (reread != files) __builtin_trap();

    std::vector<PluxTakeEntry> entries;
    PluxTakeJournal::parseEntries(reinterpret_cast<const char8*>(data), static_cast<int64>(size), entries);
    if (entries.size() != files.size()) __builtin_trap();
    for (size_t i = 0; i < entries.size(); ++i) {
        const PluxTakeEntry& entry = entries[i];
        if (entry.file != files[i]) __builtin_trap();
        if (!entry.hasOrigin()) {
            if (entry.trackId != 0) __builtin_trap();
            continue;
        }
        if (entry.project[0] != '/' || entry.trackId <= 0 || !(entry.offset >= 0.0) ||
            !(entry.offset <= PluxTakeJournal::kMaxStartSeconds) ||
            !(entry.start >= -PluxTakeJournal::kMaxStartSeconds &&
              entry.start <= PluxTakeJournal::kMaxStartSeconds))
            __builtin_trap();
    }
    const std::string entriesAgain = PluxTakeJournal::formatEntries(entries);
    std::vector<PluxTakeEntry> rereadEntries;
    if (PluxTakeJournal::parseEntries(entriesAgain.data(), int64(entriesAgain.size()), rereadEntries) !=
        PluxTakeJournal::kReadOk)
        __builtin_trap();
    if (rereadEntries != entries) __builtin_trap();
    return 0;
}
