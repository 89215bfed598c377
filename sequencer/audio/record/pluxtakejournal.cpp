#include "sequencer/audio/record/pluxtakejournal.h"

#include "sequencer/foundation/files/fdurablefile.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/audiofilehandler.h"
#include "sequencer/audio/files/metadata/recordmetadata.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/window/core/vendorfolder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isAllowedPath(const char8* text, int64 length) {
    if (length < 2 || length > PluxTakeJournal::kMaxPathBytes || text[0] != '/') return false;
    for (int64 i = 0; i < length; ++i) {
        const auto c = static_cast<uint8>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
    }
    std::u16string wide;
    return utf8ToUtf16(text, wide, int32(length));
}

bool isAllowedOrigin(const PluxTakeEntry& entry) {
    return isAllowedPath(entry.project.data(), int64(entry.project.size())) && entry.trackId > 0 &&
           std::isfinite(entry.start) && std::fabs(entry.start) <= PluxTakeJournal::kMaxStartSeconds &&
           std::isfinite(entry.offset) && entry.offset >= 0.0 &&
           entry.offset <= PluxTakeJournal::kMaxStartSeconds;
}

// A decimal track ID above 0 that fits 31 bits.
bool parseTrackId(const char8* text, int64 length, int32& out) {
    if (length < 1 || length > 10) return false;
    int64 value = 0;
    for (int64 i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    if (value < 1 || value > INT32_MAX) return false;
    out = int32(value);
    return true;
}

// A take's date: decimal `CmTime` seconds, 0 (unknown) or more, at most 18 digits.
bool parseRecordDate(const char8* text, int64 length, int64& out) {
    if (length < 1 || length > 18) return false;
    int64 value = 0;
    for (int64 i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

bool hasDateFields(const PluxTakeEntry& entry) {
    return entry.recordDate > 0 || entry.timeOffset != 0.0;
}

bool isAllowedDate(const PluxTakeEntry& entry) {
    return entry.recordDate >= 0 && entry.recordDate < 1000000000000000000LL &&
           std::isfinite(entry.timeOffset) &&
           std::fabs(entry.timeOffset) <= PluxTakeJournal::kMaxStartSeconds;
}

// A number as format writes it: digits, sign, point and exponent only, read whole, and within
// the bound.
bool parseSeconds(const char8* text, int64 length, double& out) {
    if (length < 1 || length > 40) return false;
    char buffer[48];
    for (int64 i = 0; i < length; ++i) {
        const char8 c = text[i];
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
        buffer[i] = c;
    }
    buffer[length] = 0;
    char* end = nullptr;
    out = std::strtod(buffer, &end);
    return end == buffer + length && std::isfinite(out) &&
           std::fabs(out) <= PluxTakeJournal::kMaxStartSeconds;
}

// One line: a path, or a path and its origin after tabs (with or without the take's date and
// the project's time offset).
bool parseEntry(const char8* line, int64 length, PluxTakeEntry& entry) {
    constexpr int32 kOriginFields = 5;
    constexpr int32 kFields = 7;
    const char8* fields[kFields] = {};
    int64 lengths[kFields] = {};
    int32 count = 0;
    int64 from = 0;
    for (int64 i = 0; i <= length; ++i) {
        if (i < length && line[i] != '\t') continue;
        if (count == kFields) return false;
        fields[count] = line + from;
        lengths[count] = i - from;
        ++count;
        from = i + 1;
    }
    if (count != 1 && count != kOriginFields && count != kFields) return false;
    if (!isAllowedPath(fields[0], lengths[0])) return false;
    entry.file.assign(fields[0], size_t(lengths[0]));
    if (count == 1) return true;
    if (!isAllowedPath(fields[1], lengths[1]) || !parseTrackId(fields[2], lengths[2], entry.trackId) ||
        !parseSeconds(fields[3], lengths[3], entry.start) ||
        !parseSeconds(fields[4], lengths[4], entry.offset) || entry.offset < 0.0)
        return false;
    if (count == kFields && (!parseRecordDate(fields[5], lengths[5], entry.recordDate) ||
                             !parseSeconds(fields[6], lengths[6], entry.timeOffset)))
        return false;
    entry.project.assign(fields[1], size_t(lengths[1]));
    return true;
}

// Creates folder and its missing parents, private to the user.
bool makeFolders(const std::string& folder) {
    if (folder.empty()) return false;
    std::string partial;
    size_t from = 1;
    while (true) {
        const size_t slash = folder.find('/', from);
        partial = folder.substr(0, slash);
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A chunk header at offset whose size fits the file: a Wave chunk (four printable characters and
// a 32-bit size) or a Wave64 one (a GUID beginning with four printable characters and a 64-bit
// size that counts its 24-byte header). Then the file was finished (chunks follow its samples)
// and its header is to be trusted.
bool chunkFollows(int fd, int64 offset, int64 fileSize) {
    uint8 header[24];
    if (offset < 0 || offset + 8 > fileSize) return false;
    const ssize_t got = pread(fd, header, sizeof(header), offset);
    if (got < 8) return false;
    for (int32 i = 0; i < 4; ++i)
        if (header[i] < 0x20 || header[i] > 0x7E) return false;
    uint64 size32 = 0, size64 = 0;
    for (int32 i = 0; i < 4; ++i) size32 |= uint64(header[4 + i]) << (8 * i);
    if (offset + 8 + int64(size32) <= fileSize) return true;
    if (got < 24) return false;
    for (int32 i = 0; i < 8; ++i) size64 |= uint64(header[16 + i]) << (8 * i);
    return size64 >= 24 && size64 <= uint64(fileSize - offset);
}

// A Wave, RF64 or Wave64 file by its first bytes.
bool isWaveFamily(const uint8* bytes, ssize_t count) {
    if (count < 16) return false;
    if ((std::memcmp(bytes, "RIFF", 4) == 0 || std::memcmp(bytes, "RF64", 4) == 0) &&
        std::memcmp(bytes + 8, "WAVE", 4) == 0)
        return true;
    static const uint8 kWave64Riff[16] = {'r',  'i',  'f',  'f',  0x2E, 0x91, 0xCF, 0x11,
                                          0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
    return std::memcmp(bytes, kWave64Riff, 16) == 0;
}

// Some descriptor of this process names the file (device and inode of info) open for writing:
// found through /proc/self/fd and the access mode in /proc/self/fdinfo.
bool isOpenForWritingHere(const struct stat& info) {
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) return false;
    bool writing = false;
    const int own = ::dirfd(folder);
    while (!writing) {
        const dirent* item = ::readdir(folder);
        if (!item) break;
        char* end = nullptr;
        const long fd = std::strtol(item->d_name, &end, 10);
        if (!end || *end != 0 || end == item->d_name || fd == own) continue;
        struct stat other;
        if (::fstat(int(fd), &other) != 0 || other.st_dev != info.st_dev || other.st_ino != info.st_ino)
            continue;
        char path[64];
        std::snprintf(path, sizeof(path), "/proc/self/fdinfo/%ld", fd);
        FILE* details = std::fopen(path, "re");
        if (!details) continue;
        char line[128];
        while (std::fgets(line, sizeof(line), details)) {
            unsigned long flags = 0;
            if (std::sscanf(line, "flags: %lo", &flags) == 1) {
                writing = (flags & O_ACCMODE) != O_RDONLY;
                break;
            }
        }
        std::fclose(details);
    }
    ::closedir(folder);
    return writing;
}

// What closing a take writes and an interrupted take's header lacks: the iXML chunk, and the
// "bext" date, time and time reference when the file holds none and the entry knows them.
void finishAsClosed(AudioFile& audio, const PluxTakeEntry& entry) {
    audio.setIntAttribute(AudioFileAttributes::kChunkIXML, 1, false);
    int64 date = 0;
    if (entry.recordDate > 0 &&
        (!audio.getIntAttribute(AudioFileAttributes::kAudioRecordDate, date) || date <= 0))
        stampRecordDate(audio, entry.recordDate);
    if (entry.hasOrigin() && AudioFileAttributes::getOriginTime(audio.getMediaAttributes()) == 0.0)
        setRecordOrigin(audio, entry.start - entry.offset + entry.timeOffset);
}

// Replaces the file at target by bytes: written to a temporary file beside it, flushed and
// renamed over it, so that a reader sees the old bytes or the new ones.
bool writeBytes(const std::string& target, const std::string& bytes) {
    if (target.empty()) return false;
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    const std::string folder = target.substr(0, slash);
    if (!makeFolders(folder)) return false;
    return fdurable::replaceWithBytes(target, bytes, 0600, ".new");
}

// The bytes of a regular file of at most kMaxFileBytes.
PluxTakeJournal::ReadResult readBytes(const std::string& source, std::string& bytes) {
    bytes.clear();
    if (source.empty()) return PluxTakeJournal::kReadMissing;
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? PluxTakeJournal::kReadMissing : PluxTakeJournal::kReadBroken;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return PluxTakeJournal::kReadBroken;
    }
    if (info.st_size > PluxTakeJournal::kMaxFileBytes) {
        ::close(fd);
        return PluxTakeJournal::kReadTooLarge;
    }
    bytes.assign(size_t(info.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    bytes.resize(done);
    return PluxTakeJournal::kReadOk;
}

// The entries of the list at source (the journal or the recovered takes).
PluxTakeJournal::ReadResult readEntriesAt(const std::string& source, std::vector<PluxTakeEntry>& entries) {
    std::string bytes;
    const PluxTakeJournal::ReadResult result = readBytes(source, bytes);
    entries.clear();
    return result == PluxTakeJournal::kReadOk
               ? PluxTakeJournal::parseEntries(bytes.data(), int64(bytes.size()), entries)
               : result;
}

// Repairs the file of every entry that skip does not name; answers how many were repaired or
// deleted. recovered (may be null) gets the repaired entries that know their origin, inUse (may
// be null) those whose file is open for writing.
int32 repairListed(const std::vector<PluxTakeEntry>& entries, const std::vector<std::string>& skip,
                   std::vector<PluxTakeEntry>* recovered, std::vector<PluxTakeEntry>* inUse) {
    int32 done = 0;
    for (const PluxTakeEntry& entry : entries) {
        if (std::find(skip.begin(), skip.end(), entry.file) != skip.end()) continue;
        const PluxTakeJournal::RepairResult result = PluxTakeJournal::repairFile(entry);
        if (result == PluxTakeJournal::kInUse && inUse) inUse->push_back(entry);
        if (result == PluxTakeJournal::kRepaired || result == PluxTakeJournal::kDeleted) ++done;
        if (recovered && result == PluxTakeJournal::kRepaired && entry.hasOrigin())
            recovered->push_back(entry);
    }
    return done;
}

} // namespace

PluxTakeJournal::PluxTakeJournal() : path(defaultPath()) {}

PluxTakeJournal::PluxTakeJournal(std::string path) : path(std::move(path)) {}

std::string PluxTakeJournal::defaultPath() {
    std::string base;
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return std::string();
        base = std::string(home) + "/.local/state";
    }
    const String& maker = VendorFolder::getName();
    std::string folder =
        maker.length() > 0 ? utf16ToUtf8(maker.text16(), maker.length()) : std::string("Marrick");
    // The maker's name becomes one folder name, nothing more.
    for (char& c : folder)
        if (c == '/' || static_cast<uint8>(c) < 0x20) c = '_';
    if (folder == "." || folder == "..") folder = "Marrick";
    return base + "/" + folder + "/" + kJournalFileName;
}

std::string PluxTakeJournal::format(const std::vector<std::string>& files) {
    std::vector<Entry> entries;
    entries.reserve(files.size());
    for (const std::string& file : files) entries.push_back(Entry{file});
    return formatEntries(entries);
}

std::string PluxTakeJournal::formatEntries(const std::vector<Entry>& entries) {
    std::string bytes = std::string(kHeader) + "\n";
    int32 count = 0;
    for (const Entry& entry : entries) {
        if (count >= kMaxEntries) break;
        if (!isAllowedPath(entry.file.data(), int64(entry.file.size()))) continue;
        std::string line = entry.file;
        if (isAllowedOrigin(entry)) {
            char numbers[96];
            std::snprintf(numbers, sizeof(numbers), "\t%d\t%.17g\t%.17g", entry.trackId, entry.start,
                          entry.offset);
            line += '\t';
            line += entry.project;
            line += numbers;
            if (hasDateFields(entry) && isAllowedDate(entry)) {
                std::snprintf(numbers, sizeof(numbers), "\t%lld\t%.17g",
                              static_cast<long long>(entry.recordDate), entry.timeOffset);
                line += numbers;
            }
        }
        line += '\n';
        // What a reader would refuse as too large is never written.
        if (int64(bytes.size() + line.size()) > kMaxFileBytes) break;
        bytes += line;
        ++count;
    }
    return bytes;
}

PluxTakeJournal::ReadResult PluxTakeJournal::parse(const char8* data, int64 size,
                                                   std::vector<std::string>& files) {
    std::vector<Entry> entries;
    const ReadResult result = parseEntries(data, size, entries);
    files.clear();
    for (Entry& entry : entries) files.push_back(std::move(entry.file));
    return result;
}

PluxTakeJournal::ReadResult PluxTakeJournal::parseEntries(const char8* data, int64 size,
                                                          std::vector<Entry>& entries) {
    entries.clear();
    if (size > kMaxFileBytes) return kReadTooLarge;
    if (!data || size <= 0) return kReadBroken;
    const int64 headerLength = int64(std::strlen(kHeader));
    if (size < headerLength + 1 || std::memcmp(data, kHeader, size_t(headerLength)) != 0 ||
        data[headerLength] != '\n')
        return kReadBroken;
    int64 position = headerLength + 1;
    while (position < size) {
        const void* found = std::memchr(data + position, '\n', size_t(size - position));
        // A last line without its end was cut while written.
        if (!found) return kReadBroken;
        const int64 end = static_cast<const char8*>(found) - data;
        Entry entry;
        if (int32(entries.size()) >= kMaxEntries || !parseEntry(data + position, end - position, entry))
            return kReadBroken;
        entries.push_back(std::move(entry));
        position = end + 1;
    }
    return kReadOk;
}

bool PluxTakeJournal::write(const std::vector<std::string>& files) {
    if (path.empty()) return false;
    if (files.empty()) return remove();
    ++replacements;
    return writeBytes(path, format(files));
}

bool PluxTakeJournal::writeEntries(const std::vector<Entry>& entries) {
    if (path.empty()) return false;
    if (entries.empty()) return remove();
    ++replacements;
    return writeBytes(path, formatEntries(entries));
}

PluxTakeJournal::ReadResult PluxTakeJournal::read(std::vector<std::string>& files) const {
    std::string bytes;
    const ReadResult result = readBytes(path, bytes);
    files.clear();
    return result == kReadOk ? parse(bytes.data(), int64(bytes.size()), files) : result;
}

PluxTakeJournal::ReadResult PluxTakeJournal::readEntries(std::vector<Entry>& entries) const {
    return readEntriesAt(path, entries);
}

std::string PluxTakeJournal::getRecoveredPath() const {
    const size_t slash = path.rfind('/');
    if (path.empty() || slash == std::string::npos) return std::string();
    return path.substr(0, slash + 1) + kRecoveredName;
}

PluxTakeJournal::ReadResult PluxTakeJournal::readRecovered(std::vector<Entry>& entries) const {
    return readEntriesAt(getRecoveredPath(), entries);
}

bool PluxTakeJournal::writeRecovered(const std::vector<Entry>& entries) {
    const std::string recovered = getRecoveredPath();
    if (recovered.empty()) return false;
    if (entries.empty()) return ::unlink(recovered.c_str()) == 0 || errno == ENOENT;
    return writeBytes(recovered, formatEntries(entries));
}

bool PluxTakeJournal::remove() {
    if (path.empty()) return true;
    ++replacements;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

PluxTakeJournal::RepairResult PluxTakeJournal::repairFile(const std::string& file) {
    return repairFile(Entry{file});
}

bool PluxTakeJournal::isOpenForWriting(const std::string& file) {
    struct stat info;
    return !file.empty() && ::stat(file.c_str(), &info) == 0 && isOpenForWritingHere(info);
}

PluxTakeJournal::RepairResult PluxTakeJournal::repairFile(const Entry& entry) {
    const std::string& file = entry.file;
    if (!isAllowedPath(file.data(), int64(file.size()))) return kSkipped;
    // Only a regular file of the user itself, never through a link.
    struct stat info;
    if (lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
        return kSkipped;
    // A writer of this process that has not finished (its last samples and its header still to
    // come): the file is not read now.
    if (isOpenForWritingHere(info)) return kInUse;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return kSkipped;
    uint8 head[16] = {};
    const ssize_t got = pread(fd, head, sizeof(head), 0);
    if (!isWaveFamily(head, got)) {
        ::close(fd);
        return kSkipped;
    }
    std::u16string wide;
    if (!utf8ToUtf16(file.c_str(), wide)) {
        ::close(fd);
        return kSkipped;
    }
    auto* path = new FNPath(wide.c_str(), FPath::kFile);
    auto* audio = new AudioFile(path, false);
    path->release();
    RepairResult result = kFailed;
    if (audio->ensureHeaderRead() && audio->getHandler()) {
        const int64 frameSize = audio->getFrameSize();
        const int64 offset = audio->getHandler()->getDataOffset();
        int64 frames = audio->getFrameCount();
        if (frameSize > 0 && offset > 0 && frames >= 0 && offset <= info.st_size) {
            const int64 present = (info.st_size - offset) / frameSize;
            const int64 declaredEnd = offset + frames * frameSize;
            // The header of an interrupted take tells at most what was there at its last update:
            // the frames after it count too, unless chunks follow the samples (a finished file).
            const bool finished = chunkFollows(fd, declaredEnd, info.st_size) ||
                                  chunkFollows(fd, declaredEnd + (declaredEnd & 1), info.st_size) ||
                                  chunkFollows(fd, (declaredEnd + 7) & ~int64(7), info.st_size);
            if (present > frames && !finished) frames = present;
            if (frames > present) frames = present;
            if (frames == 0) {
                ::close(fd);
                audio->release();
                return ::unlink(file.c_str()) == 0 ? kDeleted : kFailed;
            }
            if (finished && frames == audio->getFrameCount()) {
                // A take closed before the journal let it go is whole: it is not written to.
                result = kRepaired;
            } else {
                audio->setFrameCount(frames);
                finishAsClosed(*audio, entry);
                if (audio->saveChanges(true)) result = kRepaired;
            }
        }
    }
    ::close(fd);
    audio->release();
    return result;
}

int32 PluxTakeJournal::repairFiles(const std::vector<std::string>& files,
                                   const std::vector<std::string>& skip) {
    std::vector<Entry> entries;
    entries.reserve(files.size());
    for (const std::string& file : files) entries.emplace_back(file);
    return repairListed(entries, skip, nullptr, nullptr);
}

int32 PluxTakeJournal::repairEntries(const std::vector<Entry>& entries, const std::vector<std::string>& skip,
                                     std::vector<Entry>* inUse) {
    std::vector<Entry> recovered;
    const int32 done = repairListed(entries, skip, &recovered, inUse);
    if (!recovered.empty()) {
        // Takes recovered earlier whose project was not opened since stay listed; a file listed
        // again is listed once, with its newest origin.
        std::vector<Entry> kept;
        readRecovered(kept);
        for (const Entry& entry : kept) {
            if (int32(recovered.size()) >= kMaxEntries) break;
            const bool again = std::any_of(recovered.begin(), recovered.end(),
                                           [&](const Entry& other) { return other.file == entry.file; });
            if (!again) recovered.push_back(entry);
        }
        writeRecovered(recovered);
    }
    return done;
}

int32 PluxTakeJournal::repair() {
    std::vector<Entry> entries;
    readEntries(entries);
    std::vector<Entry> inUse;
    const int32 done = repairEntries(entries, {}, &inUse);
    if (inUse.empty())
        remove();
    else
        writeEntries(inUse);
    return done;
}
