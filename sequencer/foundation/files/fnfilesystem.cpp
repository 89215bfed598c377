/*
 * Serves the files, folders and volumes of a Linux system to a program whose paths use backslashes
 * and whose error codes are Windows ones. toNativePath() turns a path into UTF-8 disk text and
 * fromNativePath() turns disk text back; errno values pass through mapErrno() and can later become
 * a coarse file error or a message. Several operations send archive paths to the archive's own
 * file system through ArchiveTarget. Volume questions read the mount table afresh each time, pick
 * the mount that holds the path and classify it. Dialogs and desktop actions are passed on to
 * FShellActions.
 */
#include "sequencer/foundation/files/fnfilesystem.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/bytesizetext.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/farchivemanager.h"
#include "sequencer/foundation/files/fdurablefile.h"
#include "sequencer/foundation/files/ffilesysteminterface.h"
#include "sequencer/foundation/files/fnfileiterator.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/files/fvolumewatcher.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/net/furl.h"
#include "sequencer/foundation/net/furlhandler.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <vector>

namespace {

FTranslatedString kNoError = {WideLiteralCache::instance()->wideString("No error occurred."), nullptr};
FTranslatedString kHarddisk = {WideLiteralCache::instance()->wideString("Harddisk"), nullptr};
FTranslatedString kRemovableDrive = {WideLiteralCache::instance()->wideString("Removable Drive"), nullptr};
FTranslatedString kCompactDisc = {WideLiteralCache::instance()->wideString("Compact Disc"), nullptr};
FTranslatedString kNetworkDrive = {WideLiteralCache::instance()->wideString("Network Drive"), nullptr};

FNFileSystem* theFileSystem = FNFileSystem::instance();

std::u16string fileSystemUnits(const ConstString& text) {
    return std::u16string(text.text16(), text.length());
}

FNPath* nativePath(FPath* path) {
    return castToFNPath(path);
}

bool isArchive(const FPath* path) {
    return path && FArchiveManager::isArchivePath(path);
}

// The file system that serves an archive path and the path inside that archive, both released
// when the holder goes out of scope. Empty when no mounted archive serves the path.
class ArchiveTarget {
public:
    explicit ArchiveTarget(FPath* path) {
        FArchiveManager* manager = path ? FArchiveManager::instance() : nullptr;
        fileSystem = manager ? manager->resolveFileSystem(path) : nullptr;
        // The inner path is asked for only when an archive answers, so a null fileSystem implies a
        // null inner path.
        if (fileSystem) inner = FArchiveManager::getInnerPath(path);
    }
    ~ArchiveTarget() {
        if (inner) inner->release();
        if (fileSystem) fileSystem->release();
    }
    // A copy would release the same two references a second time.
    ArchiveTarget(const ArchiveTarget&) = delete;
    ArchiveTarget& operator=(const ArchiveTarget&) = delete;

    // An archive may serve the path and yet give no inner path; callers must test both before they
    // use either.
    bool ok() const { return fileSystem && inner; }

    FFileSystem* fileSystem = nullptr;
    FPath* inner = nullptr;
};

// Retries the call with the text in precomposed form when that differs; on success the path
// takes the precomposed text.
bool precomposedText(FPath* path, std::string& native) {
    // Only the text is made here: callers try it themselves and call takeText() when it works. A
    // name written as "e" plus a combining accent is offered as the single letter "é".
    String full;
    path->getFullPath(full);
    // Text that is already normalized would give the same name again, so there is nothing to
    // retry.
    if (full.isNormalized()) return false;
    String composed(full);
    if (!composed.normalize()) return false;
    FNPath probe(composed.text16(), path->getKind());
    return FNFileSystem::toNativePath(&probe, native) && native.size() > 0;
}

// The kind is saved before parse() and put back after it, so only the text changes. A path that is
// not an FNPath is left alone.
void takeText(FPath* path, const std::string& native) {
    if (FNPath* target = nativePath(path)) {
        int16 kind = target->getKind();
        String text = FNFileSystem::fromNativePath(native.c_str());
        target->parse(text.text16());
        target->setKind(kind);
    }
}

// The statvfs answer for the path or, when it does not exist yet, its nearest existing folder.
bool statNearest(const std::string& native, struct statvfs& info) {
    // Climbs one folder at a time on any failure. If only "/data" exists, "/data/new/take.wav" is
    // tried first, then "/data/new", then "/data". A relative text with no slash left ends at ".",
    // an absolute one at "/"; an empty text gives false.
    std::string probe = native;
    while (!probe.empty()) {
        if (statvfs(probe.c_str(), &info) == 0) return true;
        size_t slash = probe.rfind('/');
        if (slash == std::string::npos) return statvfs(".", &info) == 0;
        probe = slash == 0 ? std::string("/") : probe.substr(0, slash);
        if (probe == "/") return statvfs("/", &info) == 0;
    }
    return false;
}

// One line of the mount table, with escapes in the mount point and source already resolved.
struct MountEntry {
    std::string mountPoint;
    std::string fsType;
    std::string source;
    // The "major:minor" pair, which is also the name of the device's entry below /sys/dev/block.
    std::string devNumber;
    bool readOnly = false;
};

// The mount table separates fields by blanks, so a blank inside a path is written as "\040": 0*64
// + 4*8 + 0 = 32. A backslash that is not followed by three more characters, the first of them an
// octal digit, is copied as it is.
std::string unescapeMountText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() + 0 && text[i + 1] >= '0' && text[i + 1] <= '7') {
            out.push_back(
                static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Gives the mounts in table order, at most one for each mount point. When the table cannot be
// opened the list is empty, and findMount() then finds nothing.
std::vector<MountEntry> readMounts() {
    std::vector<MountEntry> mounts;
    std::ifstream file("/proc/self/mountinfo");
    std::string line;
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        size_t start = 0;
        while (start <= line.size()) {
            size_t end = line.find(' ', start);
            if (end == std::string::npos) end = line.size();
            fields.push_back(line.substr(start, end - start));
            start = end + 1;
        }
        size_t dash = 0;
        // The number of optional fields before the "-" varies, so it must be searched for. With
        // one such field the dash is field 7, the type field 8 and the source field 9.
        for (size_t i = 6; i < fields.size(); ++i)
            if (fields[i] == "-") {
                dash = i;
                break;
            }
        // A dash of 0 means none was found; such a line, or one that ends too early, is skipped.
        if (dash == 0 || dash + 2 >= fields.size() || fields.size() < 6) continue;
        MountEntry entry;
        entry.devNumber = fields[2];
        entry.mountPoint = unescapeMountText(fields[4]);
        // The option must end after "ro" or at a comma: "ro,noatime" counts, a longer word that
        // merely begins with "ro" does not.
        entry.readOnly = fields[5].compare(0, 2, "ro") == 0 && (fields[5].size() == 2 || fields[5][2] == ',');
        entry.fsType = fields[dash + 1];
        entry.source = unescapeMountText(fields[dash + 2]);
        // A later mount on the same point hides the earlier one.
        for (size_t i = 0; i < mounts.size(); ++i)
            if (mounts[i].mountPoint == entry.mountPoint) {
                mounts.erase(mounts.begin() + static_cast<long>(i));
                break;
            }
        mounts.push_back(entry);
    }
    return mounts;
}

bool startsWithText(const std::string& text, const char* prefix) {
    return text.compare(0, strlen(prefix), prefix) == 0;
}

// The first of the two files that yields a number decides, even when that number is 0. Only when
// neither can be read does the mount point serve as a hint.
bool isRemovableDevice(const MountEntry& mount) {
    std::string base = "/sys/dev/block/" + mount.devNumber;
    // A partition has no "removable" file of its own; the disk it belongs to is the folder above,
    // hence the second candidate.
    for (const char* relative : {"/removable", "/../removable"}) {
        std::ifstream file(base + relative);
        int value = 0;
        if (file >> value) return value == 1;
    }
    return startsWithText(mount.mountPoint, "/media/") || startsWithText(mount.mountPoint, "/run/media/");
}

// The tests run from the specific to the general, and the type names must match in full, which is
// why "nfs" and "nfs4" both stand in the table. Mounts of the first table are kept out of ordinary
// volume lists by kVolumeUnknown.
int32 classifyMount(const MountEntry& mount) {
    static const char* const systemTypes[] = {
        "proc",       "sysfs",     "devpts",      "cgroup",   "cgroup2",         "securityfs",
        "debugfs",    "tracefs",   "pstore",      "bpf",      "mqueue",          "configfs",
        "fusectl",    "hugetlbfs", "binfmt_misc", "autofs",   "efivarfs",        "selinuxfs",
        "rpc_pipefs", "nsfs",      "devtmpfs",    "squashfs", "fuse.gvfsd-fuse", "fuse.portal"};
    for (const char* type : systemTypes)
        if (mount.fsType == type) return kVolumeUnknown;
    static const char* const networkTypes[] = {"nfs",   "nfs4",       "cifs",       "smb3", "smbfs",
                                               "sshfs", "fuse.sshfs", "afs",        "ceph", "glusterfs",
                                               "davfs", "9p",         "fuse.rclone"};
    for (const char* type : networkTypes)
        if (mount.fsType == type) return kVolumeNetwork;
    if (mount.fsType == "iso9660" || mount.fsType == "udf") return kVolumeCompactDisc;
    if (mount.fsType == "tmpfs" || mount.fsType == "ramfs") return kVolumeRamDisk;
    // Only a source below /dev/ is looked up as a device; other mounts do not reach the removable
    // test.
    if (startsWithText(mount.source, "/dev/") && isRemovableDevice(mount)) return kVolumeRemovable;
    // Whatever no test recognised counts as a hard disk, including types unknown to these tables.
    return kVolumeHardDisk;
}

// The mount whose point is the longest prefix of the native text.
bool findMount(const std::string& native, MountEntry& out) {
    std::string probe = native;
    char resolved[PATH_MAX];
    // Links are resolved so that the mount is the one where the file really lies. A path that does
    // not exist yet cannot be resolved and is compared as given.
    if (realpath(native.c_str(), resolved)) probe = resolved;
    bool found = false;
    size_t best = 0;
    for (const MountEntry& mount : readMounts()) {
        const std::string& point = mount.mountPoint;
        // The character after the prefix must be a slash, or "/data2/x" would seem to lie on a
        // mount at "/data". The root matches everything, even a relative text that could not be
        // resolved.
        bool inside = point == "/" || probe == point ||
                      (probe.size() > point.size() && probe.compare(0, point.size(), point) == 0 &&
                       probe[point.size()] == '/');
        // For "/mnt/usb/a.wav" the root mount matches with length 1 and "/mnt/usb" with length 8,
        // so the latter is kept, whatever their order in the table.
        if (inside && (!found || point.size() >= best)) {
            out = mount;
            best = point.size();
            found = true;
        }
    }
    return found;
}

// The link in a /dev/disk/by-* folder that points at the mount's device.
bool findDeviceLink(const char* folder, const MountEntry& mount, std::string& name) {
    char device[PATH_MAX];
    // The source may itself be a link to the device, so both sides are compared in resolved form.
    // A source with no file behind it ends the search here.
    if (!realpath(mount.source.c_str(), device)) return false;
    // The holder closes the directory on each way out of the function.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder), closedir);
    if (!dir) return false;
    while (struct dirent* item = readdir(dir.get())) {
        if (item->d_name[0] == '.') continue;
        char target[PATH_MAX];
        std::string link = std::string(folder) + "/" + item->d_name;
        if (realpath(link.c_str(), target) && strcmp(target, device) == 0) {
            // This pass handles octal escapes only; "\x20" survives it because "x" is no octal
            // digit, and the loop below then decodes it.
            name = unescapeMountText(item->d_name);
            // udev writes "\x20" for blanks.
            std::string decoded;
            for (size_t i = 0; i < name.size(); ++i) {
                // "My\x20Disk" becomes "My Disk": the two digits after the "x" are read as
                // hexadecimal 20, which is 32, and all four characters are consumed.
                if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
                    decoded.push_back(static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16)));
                    i += 3;
                } else {
                    decoded.push_back(name[i]);
                }
            }
            name = decoded;
            return true;
        }
    }
    return false;
}

} // namespace

FNFileSystem* FNFileSystem::instance() {
    // Created on the first call and not destroyed at exit, so other static objects may still use
    // it while they are being torn down.
    static FNFileSystem* system = new FNFileSystem;
    return system;
}

FNFileSystem::FNFileSystem() {
    volumeListeners = new CmLinkedList;
    // The list does not own its listeners; a listener has to be removed with
    // removeVolumeListener() before it goes away.
    volumeListeners->setOwnership(CmContainer::kNotOwning);
    globalDefaultPath = new FNPath(FPath::kFolder);
}

FNFileSystem::~FNFileSystem() {
    globalDefaultPath->release();
    delete volumeListeners;
}

namespace {

// Storing and restoring must use the same key, or the saved folder is not found again.
constexpr const char8* kGlobalDefaultKey = "Global Default";

bool restoreGlobalDefaultPath() {
    FNFileSystem::instance()->getGlobalDefaultPath()->restoreDefaultPath(kGlobalDefaultKey);
    return true;
}

bool storeGlobalDefaultPath() {
    FNFileSystem::instance()->getGlobalDefaultPath()->storeAsDefaultPath(kGlobalDefaultKey);
    return true;
}

// The last chosen folder follows the defaults file: read back after it is loaded, written into
// it before it is saved.
bool registerDefaultPathCallbacks() {
    // With no defaults pool there is nothing to follow, and the step still counts as done.
    if (!FDefaultPool::instance()) return true;
    FDefaultPool::addAfterLoadCallback(&restoreGlobalDefaultPath);
    FDefaultPool::addBeforeSaveCallback(&storeGlobalDefaultPath);
    return true;
}

OneTimeProcedure fileSystemProcedure(true, &registerDefaultPathCallbacks, "FNFileSystem", 50);

} // namespace

// The gate nearly every disk operation passes first: "\music\take.wav" becomes "/music/take.wav"
// in UTF-8. False means the path names nothing on the disk, and out is then empty. A null path is
// refused as well.
bool FNFileSystem::toNativePath(const FPath* path, std::string& out) {
    out.clear();
    // A "file" URL of a local absolute path stands for that path; any other URL names no file.
    if (path && path->isTypeOf("FUrl")) {
        String local;
        if (!static_cast<const FUrl*>(path)->getLocalFilePath(local)) return false;
        FNPath converted(local.text16(), FPath::kFile);
        // The converted path is no URL, so this goes only one level deep.
        return toNativePath(&converted, out);
    }
    const FNPath* native = castToFNPath(const_cast<FPath*>(path));
    // An archive path as disk text would name a relative file such as "pluxsound:/...".
    if (!native || isArchive(native)) return false;
    char16 text[FNPath::kMaxNativePath];
    native->getNativePath(text);
    if (!text[0]) return false;
    // The separators are changed in the local buffer; the path object keeps its backslashes.
    for (char16* c = text; *c; ++c)
        if (*c == u'\\') *c = u'/';
    out = utf16ToUtf8(text);
    return !out.empty();
}

// The way back from toNativePath(): "/home/a" becomes "\home\a". A null text gives an empty
// string.
String FNFileSystem::fromNativePath(const char8* text) {
    std::u16string wide;
    if (!text || !utf8ToUtf16(text, wide)) {
        // Bytes that are no UTF-8 still name a file: keep them as the narrow page sees them.
        String narrow(text ? text : "");
        narrow.toWideString();
        wide = fileSystemUnits(narrow);
    }
    for (char16& c : wide)
        if (c == u'/') c = u'\\';
    return String(wide.c_str());
}

// "%41" becomes 4*16 + 1 = 65, the letter "A". A "%" without two hexadecimal digits after it is
// kept as it is, or makes the call fail when strict is set; out then holds what was decoded up to
// that point. The result is raw bytes and need not be valid UTF-8.
bool FNFileSystem::percentDecode(std::string_view text, std::string& out, bool strict) {
    auto hexValue = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a "%4" at the very end is no escape. The bounds
        // test has to stay in front of the two digit tests.
        bool escape =
            text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0;
        if (escape) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else if (text[i] == '%' && strict) {
            return false;
        } else {
            out.push_back(text[i]);
        }
    }
    return true;
}

// Turns an errno into the Windows code that callers expect. Several errno values share one code,
// so the way back in formatSystemError() gives a representative rather than the same value. The
// direction matters for EIO alone.
int32 FNFileSystem::mapErrno(int errorNumber, IoDirection direction) {
    switch (errorNumber) {
    case 0:
        return 0;
    case ENOENT:
        return kWinFileNotFound;
    case ENOTDIR:
        return kWinPathNotFound;
    case EACCES:
    case EPERM:
    // Opening a folder for writing gives EISDIR; openFile() reports a folder opened for reading
    // with the same code.
    case EISDIR:
        return kWinAccessDenied;
    case EIO:
        return direction == kIoWrite ? kWinWriteFault
                                     : (direction == kIoRead ? kWinReadFault : kWinGeneralFailure);
    case ENOSPC:
    case EDQUOT:
        return kWinDiskFull;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return kWinInvalidName;
    case EROFS:
        return kWinFileReadOnly;
    case EEXIST:
        return kWinFileExists;
    case ENOTEMPTY:
        return kWinDirNotEmpty;
    case EBUSY:
    case ETXTBSY:
        return kWinSharingViolation;
    case EFBIG:
        return kWinFileTooLarge;
    default:
        // An errno with no counterpart travels inside the code, marked by kWinErrnoBase, so that
        // formatSystemError() can take it out again.
        return kWinErrnoBase | errorNumber;
    }
}

// Coarser than mapErrno(): three read, write and general faults fall together, and codes not named
// here, such as kWinFileExists, become kFileErrorUnexpected.
int32 FNFileSystem::mapWin32Error(int32 windowsError) {
    switch (windowsError) {
    case 0:
        return kFileErrorOk;
    case kWinFileNotFound:
        return kFileErrorNotFound;
    case kWinAccessDenied:
        return kFileErrorNotAllowed;
    case kWinWriteFault:
    case kWinReadFault:
    case kWinGeneralFailure:
        return kFileErrorReadWrite;
    case kWinDiskFull:
        return kFileErrorDiskFull;
    case kWinInvalidName:
        return kFileErrorNameTooLong;
    case kWinFileReadOnly:
        return kFileErrorReadOnly;
    default:
        return kFileErrorUnexpected;
    }
}

// Goes back from the Windows code to an errno and lets the C library word it. EPERM, for example,
// was stored as kWinAccessDenied and is now described as EACCES.
void FNFileSystem::formatSystemError(int32 windowsError, String& out) {
    if (windowsError == 0) {
        out.assign(FTranslatedString::get(kNoError));
        return;
    }
    int errorNumber;
    switch (windowsError) {
    case kWinFileNotFound:
        errorNumber = ENOENT;
        break;
    case kWinPathNotFound:
        errorNumber = ENOTDIR;
        break;
    case kWinAccessDenied:
        errorNumber = EACCES;
        break;
    case kWinWriteFault:
    case kWinReadFault:
    case kWinGeneralFailure:
        errorNumber = EIO;
        break;
    case kWinDiskFull:
        errorNumber = ENOSPC;
        break;
    case kWinInvalidName:
        errorNumber = EINVAL;
        break;
    case kWinFileReadOnly:
        errorNumber = EROFS;
        break;
    case kWinFileExists:
        errorNumber = EEXIST;
        break;
    case kWinDirNotEmpty:
        errorNumber = ENOTEMPTY;
        break;
    case kWinSharingViolation:
        errorNumber = EBUSY;
        break;
    case kWinFileTooLarge:
        errorNumber = EFBIG;
        break;
    default:
        // Codes marked by mapErrno() give back their errno. Any other code becomes -1 and is shown
        // as a bare number.
        errorNumber = (windowsError & kWinErrnoBase) ? (windowsError & ~kWinErrnoBase) : -1;
    }
    if (errorNumber < 0) {
        out.printf("Error %d", windowsError);
        return;
    }
    char buffer[256];
    // This form of strerror_r may return a fixed text and leave the buffer unused, so the returned
    // pointer has to be read, not the buffer.
    const char* text = strerror_r(errorNumber, buffer, sizeof(buffer));
    out.fromUTF8(text);
}

// Opens in up to three rounds: the name as given, then its precomposed spelling, then the given
// name again after the read-only state was lifted. The path may come back with new text from the
// second round. A given error pointer is set to 0 on success and to a Windows code on failure.
FStream* FNFileSystem::openFile(FPath* path, int32 flags, bool create, int32* error) {
    std::string native;
    if (!toNativePath(path, native)) {
        if (error) *error = kWinInvalidName;
        return nullptr;
    }
    bool write = (flags & kWrite) != 0;
    int openFlags = O_CLOEXEC;
    if (write)
        openFlags |= (flags & kRead) ? O_RDWR : O_WRONLY;
    else
        openFlags |= O_RDONLY;
    // Creating also empties a file that is already there.
    if (create) openFlags |= O_CREAT | O_TRUNC;
    uint32 sectorSize = 0;
    if (flags & kUnbuffered) {
        struct statvfs info;
        // The file may not exist yet, so the block size comes from the nearest folder that does.
        // It stays 0 when nothing answers.
        if (statNearest(native, info)) sectorSize = static_cast<uint32>(info.f_bsize);
        // Writes to an existing file are made to wait for the disk instead of bypassing the cache,
        // so they need no aligned buffers.
        if (write && !create) openFlags |= O_DSYNC;
        // Direct reads need aligned sizes, so they are tried only when the block size is known.
        if (!write && sectorSize) openFlags |= O_DIRECT;
    }

    // openFlags is captured by reference: once direct I/O has been given up, the later rounds do
    // without it too.
    auto attempt = [&](const std::string& text) {
        int fd = ::open(text.c_str(), openFlags, 0666);
        if (fd < 0 && errno == EINVAL && (openFlags & O_DIRECT)) {
            // File systems without direct I/O are read through the page cache.
            openFlags &= ~O_DIRECT;
            fd = ::open(text.c_str(), openFlags, 0666);
        }
        return fd;
    };
    int fd = attempt(native);
    // Saved at once, because the calls that follow may overwrite errno.
    int lastErrno = fd < 0 ? errno : 0;
    // Only a missing existing file is worth a second spelling. A create makes the name as given,
    // so ENOENT there points to a missing folder.
    if (fd < 0 && !create && lastErrno == ENOENT) {
        std::string composed;
        if (precomposedText(path, composed)) {
            fd = attempt(composed);
            if (fd >= 0)
                takeText(path, composed);
            else
                lastErrno = errno;
        }
    }
    // setWritable() succeeds only when it really changed the owner's bit, so a refusal with
    // another cause is not retried.
    if (fd < 0 && write && (flags & kLiftReadOnly) && (lastErrno == EACCES || lastErrno == EPERM) &&
        setWritable(path, true)) {
        fd = attempt(native);
        if (fd < 0) lastErrno = errno;
    }
    if (fd < 0) {
        if (error) *error = mapErrno(lastErrno);
        return nullptr;
    }
    struct stat info;
    // Linux lets a folder be opened for reading, so it has to be recognised after the open and
    // refused here.
    if (!create && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        if (error) *error = kWinAccessDenied;
        return nullptr;
    }
    if ((flags & kSequentialScan) && !create) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // From here on the stream holds the descriptor, and closeStream() closes it through the
    // stream.
    FFileStream* stream = new FFileStream(flags, fd, path, sectorSize);
    stream->setFileType(path->peekFileType());
    if (error) *error = 0;
    return stream;
}

// Makes the missing folders above the file, then the file itself, emptied if it existed. A path
// without a folder part skips the first step.
FStream* FNFileSystem::createStream(FPath* path, int32 flags, int32* error) {
    if (!nativePath(path)) return nullptr;
    if (!path->getFolder().isEmpty() && !createFolder(path)) {
        // createFolder() can refuse without a failing system call, which may leave errno at 0;
        // ENOENT stands in so that the failure is not reported as success.
        if (error) *error = mapErrno(errno ? errno : ENOENT);
        return nullptr;
    }
    return openFile(path, flags, true, error);
}

// Makes one folder that only the current user may enter; the folders above it must exist already.
// An existing folder is accepted if it belongs to this user, and its rights are narrowed when
// needed.
bool FNFileSystem::createPrivateFolder(FPath* folder) {
    std::string native;
    if (!folder || !toNativePath(folder, native)) return false;
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (mkdir(native.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info;
    // Since an existing name was let through above, it is examined now: lstat() does not follow a
    // link, so a link in the folder's place is refused. Trailing slashes had to be cut before, as
    // "name/" would be followed.
    if (lstat(native.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
    // 077 covers the rights of group and others. For 0755 the masked value is 055, so the folder
    // is set to 0700; for 0700 it is 0 and nothing is changed.
    return (info.st_mode & 077) == 0 || chmod(native.c_str(), 0700) == 0;
}

FStream* FNFileSystem::createExclusiveStream(FPath* path, int32* error) {
    std::string native;
    if (!path || !toNativePath(path, native)) {
        if (error) *error = kWinInvalidName;
        return nullptr;
    }
    // O_EXCL makes the call fail with EEXIST when the name is taken, even by a link, so the stream
    // always stands on a new file that only its owner may read and write.
    int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = mapErrno(errno);
        return nullptr;
    }
    FFileStream* stream = new FFileStream(kRead | kWrite, fd, path, 0);
    stream->setFileType(path->peekFileType());
    if (error) *error = 0;
    return stream;
}

// The order of the branches counts: archives first, then URLs, then disk files. This call does not
// create files; createStream() and createExclusiveStream() do.
FStream* FNFileSystem::openStream(FPath* path, int32 flags, int32* error) {
    if (!path) return nullptr;
    // Any path a mounted archive serves, whatever its protocol; archive streams are read-only.
    ArchiveTarget archive(path);
    // The second test catches an archive path that no mounted archive serves; it must fail here
    // and not be tried as a disk file.
    if (archive.fileSystem || isArchive(path)) {
        // An archive offers no unbuffered access, so such a request is refused rather than
        // weakened.
        if (!archive.ok() || (flags & kUnbuffered)) {
            if (error) *error = kWinPathNotFound;
            return nullptr;
        }
        return archive.fileSystem->openStream(archive.inner, kRead | kShareRead, error);
    }
    if (path->isTypeOf("FUrl")) {
        String local;
        FUrl* url = static_cast<FUrl*>(path);
        if (url->getLocalFilePath(local)) {
            // Made on the heap because the stream is handed this path; release() drops only the
            // reference held here.
            auto* converted = new FNPath(local.text16(), FPath::kFile);
            FStream* stream = openFile(converted, flags, false, error);
            converted->release();
            return stream;
        }
        // A URL that is not a local file can only be read.
        if (flags & kRead) return openUrlStream(path);
        return nullptr;
    }
    if (!nativePath(path) || path->isFolder()) return nullptr;
    return openFile(path, flags, false, error);
}

FStream* FNFileSystem::openUrlStream(FPath* path) {
    if (!path || !path->isTypeOf("FUrl")) return nullptr;
    return static_cast<FUrl*>(path)->openUrlStream();
}

bool FNFileSystem::hasUrlStreams() {
    return true;
}

// Gives up the caller's reference on every path, so the stream must not be used afterwards. A null
// stream counts as closed.
bool FNFileSystem::closeStream(FStream* stream) {
    if (!stream) return true;
    // The caller's reference is released below either way; the handler drops its own.
    if (FUrlHandler::handBack(stream)) {
        stream->release();
        return true;
    }
    if (stream->isTypeOf("FFileStream")) {
        FFileStream* file = static_cast<FFileStream*>(stream);
        // A change is announced only when the handle was closed successfully and something was
        // written.
        if (file->closeHandle() && file->isWritten()) notifyChange(1, file->getPath(), nullptr);
    }
    stream->release();
    return true;
}

// Can alter the path it is given: the text becomes the precomposed spelling when only that one
// exists, and the kind becomes folder when a folder was wanted and found. Callers that must keep
// their path pass a copy, as copy() does. Links are followed, so a dangling link does not exist.
bool FNFileSystem::existsNative(FPath* path, bool wantFolder) {
    std::string native;
    if (!toNativePath(path, native)) return false;
    struct stat info;
    bool found = stat(native.c_str(), &info) == 0;
    if (!found && errno == ENOENT) {
        std::string composed;
        if (precomposedText(path, composed) && stat(composed.c_str(), &info) == 0) {
            found = true;
            takeText(path, composed);
        }
    }
    if (!found) return false;
    if (wantFolder) {
        if (!S_ISDIR(info.st_mode)) return false;
        path->setKind(FPath::kFolder);
    }
    return true;
}

// For a disk path a folder counts as existing too, since the kind is not checked; move() and
// moveToRecycleBin() therefore accept folders. An archive path must be marked as a file.
bool FNFileSystem::fileExists(FPath* path) {
    if (isArchive(path)) {
        if (!path->isFile()) return false;
        ArchiveTarget archive(path);
        return archive.ok() && archive.fileSystem->fileExists(archive.inner);
    }
    return path && existsNative(path, false);
}

bool FNFileSystem::folderExists(FPath* path) {
    if (isArchive(path)) {
        if (!path->isFolder()) return false;
        ArchiveTarget archive(path);
        return archive.ok() && archive.fileSystem->fileExists(archive.inner);
    }
    return path && existsNative(path, true);
}

// The kind stored in the path picks the test. The path must not be null.
bool FNFileSystem::exists(FPath* path) {
    return path->isFolder() ? folderExists(path) : fileExists(path);
}

bool FNFileSystem::deleteFile(FPath* path) {
    std::string native;
    if (!toNativePath(path, native)) return false;
    bool deleted = unlink(native.c_str()) == 0;
    // A file that still exists gets a second attempt, but only if setWritable() really lifted its
    // read-only state.
    if (!deleted && fileExists(path) && setWritable(path, true)) deleted = unlink(native.c_str()) == 0;
    if (deleted) notifyChange(2, path, nullptr);
    return deleted;
}

static bool renameNoReplace(const std::string& from, const std::string& to) {
    // The kernel tests and renames in one step here, so an existing target is not overwritten.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL and ENOSYS mean that the flag is not supported; any other error is final, and callers
    // read it from errno.
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat info;
    // lstat() makes a dangling link count as a taken name. errno is set by hand so that callers
    // see the same error as from the kernel.
    if (lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Puts the source in the target's place and overwrites it. The source's data is forced to disk
// before the rename, so that the target's name does not come to stand for a file whose contents
// were never written.
bool FNFileSystem::replaceFile(FPath* source, FPath* target) {
    std::string from, to;
    if (!toNativePath(source, from) || !toNativePath(target, to)) return false;
    int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    // close() stands first in the condition so that the descriptor is closed even when the sync
    // failed.
    if (::close(fd) != 0 || !synced) return false;
    // The rename itself lasts only once the folder's entry is on the disk too.
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    fdurable::syncFolderOf(to);
    return true;
}

// newName is either a plain name, which keeps the file in its folder, or an absolute path, which
// also moves it. For "\a\x.wav", "y.wav" leads to "\a\y.wav" and "\b\y.wav" leads to that path. An
// existing target makes the call fail.
bool FNFileSystem::rename(FPath* path, const char16* newName) {
    FNPath* source = nativePath(path);
    if (!source || !newName) return false;
    FNPath target(newName, source->getKind());
    // Copied before the source takes its new text, because the notification needs both names.
    FNPath previous(*source);
    if (!target.isAbsolute() || target.getFolder().isEmpty()) {
        target = *source;
        target.setName(newName);
    }
    std::string from, to;
    if (!toNativePath(source, from) || !toNativePath(&target, to)) return false;
    if (!renameNoReplace(from, to)) return false;
    // The file type is carried over the assignment, which replaces the path's contents.
    FFileType type(source->peekFileType());
    source->FPath::assign(target);
    source->setFileType(type);
    notifyChange(4, source, &previous);
    return true;
}

// Refuses to overwrite: the target must not exist and the source must. With updatePath the source
// object takes the target's text; without it, it keeps naming the old place.
bool FNFileSystem::move(FPath* path, FPath* destination, bool updatePath) {
    FNPath* source = nativePath(path);
    FNPath* target = nativePath(destination);
    if (!source || !target || fileExists(target) || !fileExists(source)) return false;
    std::string from, to;
    if (!toNativePath(source, from) || !toNativePath(target, to)) return false;
    if (!renameNoReplace(from, to)) {
        // EXDEV is the one error that can be worked around, and only for files; a folder is not
        // moved to another volume.
        if (errno != EXDEV || source->isFolder()) return false;
        // Across volumes a file is copied, then the original deleted.
        if (!copyFileBetween(*this, source, *this, target, nullptr, false, nullptr)) return false;
        // When the delete fails, the call fails as well, and both files are then on the disk.
        if (!deleteFile(source)) return false;
    }
    FNPath previous(*source);
    if (updatePath) {
        String text;
        target->getFullPath(text);
        source->parse(text.text16());
    }
    notifyChange(4, updatePath ? source : target, &previous);
    return true;
}

// Copies one file, never a folder. A destination that is an existing folder receives the file
// under its own name: "\in\take.wav" copied to "\out" gives "\out\take.wav". The result is then a
// new path whose reference goes to the caller; otherwise it is the destination object itself.
FPath* FNFileSystem::copy(FPath* path, FPath* destination, UProgressNotifier* progress, int32* error) {
    FNPath* source = nativePath(path);
    FNPath* target = nativePath(destination);
    if (!source || !target || source->isFolder()) return nullptr;
    FNPath* made = nullptr;
    // folderExists() can change the path it tests, so it works on a copy.
    FNPath probe(*target);
    if (folderExists(&probe)) {
        made = new FNPath(source->getName().text16(), probe, FPath::kFile);
        made->setFileType(source->peekFileType());
        target = made;
    } else if (target->isFolder()) {
        return nullptr;
    }
    // Either side may lie in an archive; that side is copied through the archive's file system.
    std::unique_ptr<ArchiveTarget> sourceArchive, targetArchive;
    FFileSystem* sourceSystem = this;
    FFileSystem* targetSystem = this;
    FPath* from = source;
    FPath* to = target;
    // Turns false when an archive cannot be resolved; the pointers taken from its holder may then
    // be null and must not reach copyFileBetween().
    bool served = true;
    if (isArchive(source)) {
        sourceArchive = std::make_unique<ArchiveTarget>(source);
        served = sourceArchive->ok();
        sourceSystem = sourceArchive->fileSystem;
        from = sourceArchive->inner;
    }
    if (served && isArchive(target)) {
        targetArchive = std::make_unique<ArchiveTarget>(target);
        served = targetArchive->ok();
        targetSystem = targetArchive->fileSystem;
        to = targetArchive->inner;
    }
    FPath* result =
        served ? copyFileBetween(*sourceSystem, from, *targetSystem, to, progress, false, error) : nullptr;
    if (!result) {
        // On failure nobody else holds the new path.
        if (made) made->release();
        return nullptr;
    }
    return target;
}

// For a file path this makes the folder the file lies in. The parents come first, by recursion:
// for the file "\a\b\c.wav" it makes "\a", then "\a\b". An existing folder gives true at once.
bool FNFileSystem::createFolder(FPath* path) {
    FNPath* given = nativePath(path);
    if (!given || given->getFolder().isEmpty()) return false;
    FNPath folder(*given);
    if (!given->isFolder()) folder.goToParent();
    if (folderExists(&folder)) return true;
    String full;
    folder.getFullPath(full);
    // The recursion stops at the root, which has no parent to make.
    if (!isRootPath(full.text16())) {
        FNPath parent(folder);
        if (parent.goToParent() && !parent.getFolder().isEmpty() && !createFolder(&parent)) return false;
    }
    std::string native;
    if (!toNativePath(&folder, native)) return false;
    // EEXIST is accepted because another process may have made the folder since the test above.
    // The process's umask reduces the rights given here.
    if (mkdir(native.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (given->isFolder()) given->setKind(FPath::kFolder);
    notifyChange(1, &folder, nullptr);
    return true;
}

// The current folder belongs to the whole process, so relative paths change their meaning in all
// threads.
bool FNFileSystem::setCurrentFolder(FPath* path) {
    std::string native;
    return toNativePath(path, native) && chdir(native.c_str()) == 0;
}

// Without recursive only an empty folder goes, since rmdir() refuses any other. With it, the first
// entry that cannot be deleted ends the call; what was deleted before stays deleted.
bool FNFileSystem::deleteFolder(FPath* path, bool recursive) {
    std::string native;
    if (!toNativePath(path, native)) return false;
    struct stat link;
    if (lstat(native.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // A link that stands for a folder goes alone: listing through it would delete the
        // contents of a folder that lies elsewhere.
        if (unlink(native.c_str()) != 0) return false;
        notifyChange(2, path, nullptr);
        return true;
    }
    if (recursive) {
        // The iterator has read all names before the first deletion, so removing them while it
        // runs skips nothing.
        FNFileIterator iterator(path, 0, true);
        while (FPath* entry = iterator.next()) {
            // The entry is the iterator's own object, and the calls below can alter the path they
            // get, so they work on a copy.
            FNPath item(*static_cast<FNPath*>(entry));
            bool ok = item.isFolder() ? deleteFolder(&item, true) : deleteFile(&item);
            if (!ok) return false;
        }
    }
    if (rmdir(native.c_str()) != 0) return false;
    notifyChange(2, path, nullptr);
    return true;
}

bool FNFileSystem::getFileTimes(FPath* path, int64& modified, int64& created) {
    if (isArchive(path)) {
        ArchiveTarget archive(path);
        return archive.ok() && archive.fileSystem->getFileTimes(archive.inner, modified, created);
    }
    std::string native;
    if (!toNativePath(path, native)) return false;
    struct statx info;
    if (statx(AT_FDCWD, native.c_str(), 0, STATX_MTIME | STATX_BTIME | STATX_CTIME, &info) != 0) return false;
    modified = info.stx_mtime.tv_sec;
    // Not every file system records a creation time; the mask tells whether one came back, and
    // otherwise the time of the last status change is used. Both results are whole seconds.
    created = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_ctime.tv_sec;
    return true;
}

// Asks the open handle and not the path, so it still works after the file was renamed. Other kinds
// of stream and closed ones give 0; a failed query also leaves its error in the stream.
int64 FNFileSystem::getStreamSize(FStream* stream) {
    if (!stream || !stream->isTypeOf("FFileStream")) return 0;
    FFileStream* file = static_cast<FFileStream*>(stream);
    struct stat info;
    if (!file->isOpen()) return 0;
    if (fstat(file->getHandle(), &info) != 0) {
        file->setError(mapErrno(errno));
        return 0;
    }
    return info.st_size;
}

int64 FNFileSystem::getFileSize(FPath* path) {
    if (isArchive(path)) {
        ArchiveTarget archive(path);
        return archive.ok() ? archive.fileSystem->getFileSize(archive.inner) : 0;
    }
    std::string native;
    if (!toNativePath(path, native)) return 0;
    struct stat info;
    // A missing file, a folder or a device gives 0, the same as an empty file; formatSize() fails
    // for all of them.
    if (stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return info.st_size;
}

// Works on a single name, so separators are replaced as well: "a/b:c" becomes "a_b_c" when no
// replacement is given. Returns whether the text was altered, be it by trimming, cutting or
// replacing.
bool FNFileSystem::makeValidName(String& text, char16 replacement, bool trim) {
    bool changed = false;
    if (trim) {
        int32 before = text.length();
        text.trim();
        changed = text.length() != before;
    }
    if (text.length() > 260) {
        // Cuts everything after the first 260 characters.
        text.remove(260);
        changed = true;
    }
    if (!replacement) replacement = u'_';
    std::u16string value = fileSystemUnits(text);
    for (char16& c : value) {
        switch (c) {
        case u'\\':
        case u'*':
        case u'?':
        case u'/':
        case u':':
        case u'<':
        case u'>':
        case u'|':
        case u'"':
            c = replacement;
            changed = true;
            break;
        default:
            break;
        }
    }
    if (changed) text.assign(value.c_str());
    return changed;
}

bool FNFileSystem::makeValidFolderPath(String& folder, char16 replacement) {
    std::u16string value = fileSystemUnits(folder);
    bool changed = false, firstColon = true;
    for (char16& c : value) {
        char16 substitute = 0;
        switch (c) {
        case u':':
            // The first colon is kept wherever it stands, so a leading "C:" survives. The continue
            // belongs to the loop, so the text does not count as changed.
            if (firstColon) {
                firstColon = false;
                continue;
            }
            substitute = replacement ? replacement : u'_';
            break;
        case u'?':
            substitute = replacement ? replacement : u'S';
            break;
        case u'*':
            substitute = replacement ? replacement : u'x';
            break;
        case u'/':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            substitute = replacement ? replacement : u'_';
            break;
        default:
            continue;
        }
        c = substitute;
        changed = true;
    }
    if (changed) folder.assign(value.c_str());
    return changed;
}

// The archive manager is asked first, and only when it has no iterator for the folder is the disk
// listed. The caller owns the result.
FFileIterator* FNFileSystem::newIterator(FPath* folder, int32 flags) {
    if (!folder) return nullptr;
    FArchiveManager* manager = FArchiveManager::instance();
    if (FFileIterator* archived = manager ? manager->newIterator(folder) : nullptr) return archived;
    return new FNFileIterator(folder, flags, false);
}

// Rebuilds the folder tree of the source below the target, without files. An entry "\src\a\b"
// gives the relative part "a\b", which under "\dst" becomes "\dst\a\b". The walker does not enter
// links or folders that are not visible, so what lies below those is not mirrored.
bool FNFileSystem::mirrorFolders(FPath* source, FPath* target) {
    FNPath* from = nativePath(source);
    FNPath* to = nativePath(target);
    if (!from || !to) return false;
    String sourceText, targetText;
    from->getFullPath(sourceText);
    to->getFullPath(targetText);
    std::u16string sourcePrefix = fileSystemUnits(sourceText);
    // The closing separator keeps "\src2" from passing as part of "\src".
    if (sourcePrefix.empty() || sourcePrefix.back() != u'\\') sourcePrefix += u'\\';
    FNPath targetFolder(*to);
    targetFolder.setKind(FPath::kFolder);
    DiskWalker walker(from);
    while (FPath* entry = walker.next()) {
        if (!entry->isFolder()) continue;
        // When the target lies inside the source, the walk meets the folders made here; without
        // this test they would be mirrored into themselves.
        if (entry->isEqual(&targetFolder) || entry->isInside(targetFolder)) continue;
        String full;
        entry->getFullPath(full);
        std::u16string text = fileSystemUnits(full);
        // An entry that does not begin with the source's text has no relative part, so the call
        // stops.
        if (text.compare(0, sourcePrefix.size(), sourcePrefix) != 0) return false;
        std::u16string relative = text.substr(sourcePrefix.size());
        std::u16string mirrored = fileSystemUnits(targetText);
        if (mirrored.empty() || mirrored.back() != u'\\') mirrored += u'\\';
        mirrored += relative;
        FNPath made(mirrored.c_str(), FPath::kFolder);
        createFolder(&made);
    }
    return true;
}

// depth counts the levels of subfolders to include: 0 copies only the files directly in the
// source, 1 adds its subfolders with their files, and -1 takes everything.
void FNFileSystem::copyFolder(FPath* source, FPath* target, int32 depth) {
    FNPath* from = nativePath(source);
    FNPath* to = nativePath(target);
    if (!from || !to) return;
    FNFileIterator iterator(from, 0, true);
    while (FPath* entry = iterator.next()) {
        FNPath item(*static_cast<FNPath*>(entry));
        if (item.isFolder()) {
            if (depth > 0 || depth == -1) {
                FNPath sub(item.getName().text16(), *to, FPath::kFolder);
                createFolder(&sub);
                // -1 is passed on unchanged so that it never counts down.
                copyFolder(&item, &sub, depth == -1 ? -1 : depth - 1);
            }
        } else {
            FNPath copyTarget(item.getName().text16(), *to, FPath::kFile);
            copy(&item, &copyTarget, nullptr, nullptr);
        }
    }
}

// True means nothing is left inside; the folder itself stays and is the caller's to remove, as the
// recursion does with each subfolder. If "a" holds only an empty "b", "b" goes, then "a". A file
// anywhere gives false, but empty folders beside it are still removed.
bool FNFileSystem::removeEmptyFolders(FPath* folder) {
    if (!nativePath(folder)) return false;
    bool empty = true;
    FNFileIterator iterator(folder, 0, true);
    // The subfolders are collected first and emptied only after the listing is finished.
    std::vector<FNPath> subFolders;
    while (FPath* entry = iterator.next()) {
        if (entry->isFolder())
            subFolders.push_back(*static_cast<FNPath*>(entry));
        else
            empty = false;
    }
    for (FNPath& sub : subFolders) {
        if (removeEmptyFolders(&sub)) {
            std::string native;
            if (!toNativePath(&sub, native) || rmdir(native.c_str()) != 0) empty = false;
        } else {
            empty = false;
        }
    }
    return empty;
}

bool FNFileSystem::isFolderEmpty(FPath* folder) {
    FNFileIterator iterator(folder, 0, true);
    // Names that begin with a dot count as contents. A folder that cannot be listed also gives
    // true, because its iterator starts at its end.
    return iterator.next() == nullptr;
}

// Follows the desktop trash layout: the file goes to "files", and a small text in "info" records
// where it was and when it was deleted. Both parts carry the same name, so that they can be
// matched later.
bool FNFileSystem::moveToRecycleBin(FPath* path) {
    std::string native;
    if (!toNativePath(path, native) || !fileExists(path)) return false;
    char absolute[PATH_MAX];
    if (!realpath(native.c_str(), absolute)) return false;
    const char* dataHome = getenv("XDG_DATA_HOME");
    std::string trash;
    // A relative XDG_DATA_HOME is ignored and HOME is used instead.
    if (dataHome && dataHome[0] == '/')
        trash = std::string(dataHome) + "/Trash";
    else if (const char* home = getenv("HOME"))
        trash = std::string(home) + "/.local/share/Trash";
    else
        return false;
    // The result is not tested: if the folder cannot be made, the next two calls fail.
    mkdir(trash.c_str(), 0700);
    if (mkdir((trash + "/files").c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (mkdir((trash + "/info").c_str(), 0700) != 0 && errno != EEXIST) return false;

    std::string base = absolute;
    base = base.substr(base.rfind('/') + 1);
    // If "take.wav" is taken in the trash, "take.wav.2" is tried next, then "take.wav.3", up to
    // 999.
    for (int32 attempt = 1; attempt < 1000; ++attempt) {
        std::string name = attempt == 1 ? base : base + "." + std::to_string(attempt);
        std::string infoPath = trash + "/info/" + name + ".trashinfo";
        // O_EXCL reserves the name: of two processes that want it, one gets EEXIST and goes on to
        // the next number.
        int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        std::string encoded;
        for (const char* c = absolute; *c; ++c) {
            // isalnum() takes no negative values, and the bytes of a non-ASCII letter would be
            // negative as plain char.
            unsigned char u = static_cast<unsigned char>(*c);
            if (isalnum(u) || strchr("/-_.~", u))
                encoded.push_back(*c);
            else {
                char hex[4];
                // Each byte is escaped by itself: a blank becomes "%20", and a two-byte letter
                // gives two escapes.
                snprintf(hex, sizeof(hex), "%%%02X", u);
                encoded += hex;
            }
        }
        char date[32];
        time_t now = time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", &local);
        std::string info = "[Trash Info]\nPath=" + encoded + "\nDeletionDate=" + date + "\n";
        bool written = ::write(fd, info.data(), info.size()) == static_cast<ssize_t>(info.size());
        ::close(fd);
        // The file moves only after its info text is complete. If either step fails, for instance
        // because the trash lies on another volume, the info file is removed again.
        if (written && ::rename(absolute, (trash + "/files/" + name).c_str()) == 0) {
            notifyChange(2, path, nullptr);
            return true;
        }
        unlink(infoPath.c_str());
        return false;
    }
    return false;
}

// The new type shows on disk only through the file's extension, so changing it is a rename. An
// existing file of the new name makes it fail.
bool FNFileSystem::changeFileType(FPath* path, const FFileType& type) {
    FNPath* target = nativePath(path);
    if (!target) return false;
    FNPath previous(*target);
    target->setFileType(type);
    target->appendFileTypeExtension(true);
    // The extension fits already; the path has its new type and the disk needs no change.
    if (target->getName() == previous.getName()) return true;
    std::string from, to;
    if (toNativePath(&previous, from) && toNativePath(target, to) && renameNoReplace(from, to)) {
        notifyChange(4, target, &previous);
        return true;
    }
    // The path keeps naming the file that is still on disk.
    target->FPath::assign(previous);
    return false;
}

// Matches the name exactly, and reports folders as well as files. Links to folders are reported
// but not searched, which keeps the recursion from going round in circles.
bool FNFileSystem::findRecursive(const char16* name, FPath* folder, CmContainer& results) {
    if (!name || !folder) return false;
    std::vector<FNPath> subFolders;
    {
        // The inner block ends the iterator before the recursion, so each level keeps only its
        // subfolder paths in memory and not the whole listing.
        FNFileIterator iterator(folder, 0, false);
        while (FPath* entry = iterator.next()) {
            // The entry is refilled on the next step, so a clone goes into the results.
            if (entry->getName() == name) results.add(entry->clone());
            if (entry->isFolder() && !entry->isLink()) subFolders.push_back(*static_cast<FNPath*>(entry));
        }
    }
    for (FNPath& sub : subFolders) findRecursive(name, &sub, results);
    // Judged by the whole container: results it already held before the call count too.
    return results.count() > 0;
}

// Gives the last component the spelling it has on disk; the folders above it must already be
// spelled right. If several names differ only in case, the first in byte order wins: with "README"
// and "readme" present, "Readme" becomes "README".
bool FNFileSystem::matchCase(FPath* path) {
    FNPath* target = nativePath(path);
    if (!target) return false;
    FNPath parent(*target);
    if (!parent.goToParent()) return false;
    FNFileIterator iterator(&parent, 0, true);
    while (FPath* entry = iterator.next()) {
        if (entry->getName().compare(target->getName(), ConstString::kCaseInsensitive) == 0) {
            target->setName(entry->getName().text16());
            return true;
        }
    }
    return false;
}

// largestUnit caps the scale: 1 is bytes, 2 KB, 3 MB and 4 GB. For 1536 bytes and a cap of 3 the
// result is "1.500" with the KB text. A size of 0 gives false and leaves out as it was.
bool FNFileSystem::formatSize(FPath* path, String& out, int32 largestUnit) {
    double size = static_cast<double>(getFileSize(path));
    if (size <= 0) return false;
    int32 unit = 1;
    if (largestUnit != 1)
        while (size > 1024 && unit != largestUnit && unit < 4) {
            // Exactly 1024 is not divided, as the test asks for more than that. With a cap of 2, 5
            // MB are shown as 5120.000 in KB.
            size /= 1024;
            ++unit;
        }
    if (unit == 1) {
        // Bytes are shown as the count of bytes.
        out.printf(u"%.0f %s", size, FTranslatedString::get(kSizeBytes));
        return true;
    }
    const char16* name = unit == 2   ? FTranslatedString::get(kSizeKB)
                         : unit == 3 ? FTranslatedString::get(kSizeMB)
                                     : FTranslatedString::get(kSizeGB);
    out.printf(u"%.3f %s", size, name);
    return true;
}

void FNFileSystem::addVolumeListener(FObject* listener) {
    CmObject* object = listener ? castToCmObject(listener) : nullptr;
    if (!object) return;
    // The watcher runs only while there are listeners, so the first one starts it. If it cannot
    // start, it is dropped, and the listener is added all the same.
    if (volumeListeners->count() == 0 && !volumeWatcher) {
        volumeWatcher = new FVolumeWatcher;
        if (!volumeWatcher->start()) {
            volumeWatcher->release();
            volumeWatcher = nullptr;
        }
    }
    volumeListeners->append(object);
}

bool FNFileSystem::removeVolumeListener(FObject* listener) {
    CmObject* object = listener ? castToCmObject(listener) : nullptr;
    if (!object || !volumeListeners->remove(object)) return false;
    // The last listener to leave stops the watcher; the next first one makes a new one.
    if (volumeListeners->count() == 0 && volumeWatcher) {
        volumeWatcher->stop();
        volumeWatcher->release();
        volumeWatcher = nullptr;
    }
    return true;
}

// Accepts the mount and unmount messages only. The result tells that the messages could be posted,
// and is true even when nobody listens.
bool FNFileSystem::sendVolumeMessage(const char8* id, FPath* root) {
    if (!id || !root ||
        (std::strcmp(id, kVolumeMountMessage) != 0 && std::strcmp(id, kVolumeUnmountMessage) != 0))
        return false;
    FMessenger* messenger = FMessenger::instance();
    if (!messenger) return false;
    for (int32 i = 0; i < volumeListeners->count(); ++i) {
        CmObject* listener = volumeListeners->at(i);
        if (!listener) continue;
        // Each listener gets its own message with its own copy of the root, so none depends on the
        // caller's path or on another listener.
        auto* message = new FMessage(id);
        message->setObject(kRootPathKey, root->clone(), 1);
        messenger->postMessage(static_cast<FObject*>(listener), message);
    }
    return true;
}

bool FNFileSystem::listVolumes(CmContainer& list, int32 kinds) {
    // kListUnknownVolumes is a request of its own and not a set of kinds, so it must be ruled out
    // before the bits are tested.
    if (kinds != kListUnknownVolumes && (kinds & kVolumeManaged)) {
        if (FArchiveManager* manager = FArchiveManager::instance()) manager->listMounts(list);
    }
    for (const MountEntry& mount : readMounts()) {
        int32 kind = classifyMount(mount);
        // Otherwise kinds is a bit set, and a mount is listed when its kind is among them. The
        // special request lists exactly the mounts classified as kVolumeUnknown.
        bool wanted = kinds == kListUnknownVolumes ? kind == kVolumeUnknown : (kind & kinds) != 0;
        if (!wanted) continue;
        String text = fromNativePath(mount.mountPoint.c_str());
        list.add(new FNPath(text.text16(), FPath::kFolder));
    }
    return true;
}

int32 FNFileSystem::getVolumeKind(FPath* path) {
    if (isArchive(path)) return kVolumeManaged;
    std::string native;
    if (!toNativePath(path, native)) return kVolumeUnknown;
    MountEntry mount;
    return findMount(native, mount) ? classifyMount(mount) : kVolumeUnknown;
}

// Null for any kind without a text, such as a RAM disk; getVolumeName() checks for that.
const char16* FNFileSystem::getVolumeKindText(int32 kind) {
    switch (kind) {
    case kVolumeHardDisk:
        return FTranslatedString::get(kHarddisk);
    case kVolumeRemovable:
        return FTranslatedString::get(kRemovableDrive);
    case kVolumeCompactDisc:
        return FTranslatedString::get(kCompactDisc);
    case kVolumeNetwork:
        return FTranslatedString::get(kNetworkDrive);
    default:
        return nullptr;
    }
}

// The result is a new path that the caller releases. A disk path for which no mount is found falls
// back to "\"; null is left for paths that name nothing on the disk and archives without a root.
FNPath* FNFileSystem::getRoot(FPath* path) {
    if (isArchive(path)) {
        String root;
        return FArchiveManager::getArchiveRoot(path, root) ? new FNPath(root.text16(), FPath::kFolder)
                                                           : nullptr;
    }
    std::string native;
    if (!toNativePath(path, native)) return nullptr;
    MountEntry mount;
    if (!findMount(native, mount)) return new FNPath(u"\\", FPath::kFolder);
    String text = fromNativePath(mount.mountPoint.c_str());
    return new FNPath(text.text16(), FPath::kFolder);
}

// Works for a file that is still to be created, as the nearest existing folder answers. An archive
// reports no free space, yet the call succeeds.
bool FNFileSystem::getFreeSpace(FPath* path, uint64* freeBytes, uint64* totalBytes) {
    if (totalBytes) *totalBytes = 0;
    if (isArchive(path)) {
        if (freeBytes) *freeBytes = 0;
        return true;
    }
    std::string native;
    if (!toNativePath(path, native)) return false;
    struct statvfs info;
    if (!statNearest(native, info)) return false;
    // f_bavail is what ordinary users may still fill, and it counts in units of f_frsize: 1000
    // units of 4096 are 4096000 bytes. The cast comes before the multiplication so that it is done
    // in 64 bits.
    if (freeBytes) *freeBytes = static_cast<uint64>(info.f_bavail) * info.f_frsize;
    if (totalBytes) *totalBytes = static_cast<uint64>(info.f_blocks) * info.f_frsize;
    return true;
}

// Goes from the cheapest test to the dearest: the owner's bit, the system's answer for this
// process, the volume's read-only flag and at last the kind of volume, for which the mount table
// is read.
bool FNFileSystem::isWritable(FPath* path) {
    if (isArchive(path)) return false;
    std::string native;
    if (!toNativePath(path, native)) return false;
    struct stat info;
    if (stat(native.c_str(), &info) != 0 || !(info.st_mode & S_IWUSR)) return false;
    // The owner's bit is the read-only state; whether this process may write (another owner, a
    // group's rights) is the system's answer.
    if (access(native.c_str(), W_OK) != 0) return false;
    struct statvfs volume;
    if (statvfs(native.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY)) return false;
    int32 kind = getVolumeKind(path);
    return kind != kVolumeUnknown && kind != kVolumeCompactDisc;
}

// True only when the bit was really changed. A file already in the wanted state gives false, and
// openFile() and deleteFile() rely on that to decide whether another attempt makes sense.
bool FNFileSystem::setWritable(FPath* path, bool writable) {
    if (isArchive(path)) return false;
    std::string native;
    if (!toNativePath(path, native)) return false;
    struct stat info;
    if (stat(native.c_str(), &info) != 0) return false;
    bool isWritableNow = (info.st_mode & S_IWUSR) != 0;
    if (isWritableNow == writable) return false;
    // Only the owner's write bit is the read-only state: protecting a folder again after lifting
    // its protection puts it back as it was, and never takes away what the group or others may do.
    mode_t mode = info.st_mode & 07777;
    // Making 0444 writable gives 0644; protecting 0664 gives 0464, where the group keeps its
    // right.
    mode = writable ? (mode | S_IWUSR) : (mode & ~mode_t(S_IWUSR));
    return chmod(native.c_str(), mode) == 0;
}

bool FNFileSystem::isHidden(FPath* path) {
    if (isArchive(path)) return !path->isVisible();
    std::string native;
    if (!toNativePath(path, native)) return true;
    struct stat info;
    // A path that does not exist is not hidden, but one that cannot be examined for another reason
    // is treated as hidden.
    if (lstat(native.c_str(), &info) != 0) return !(errno == ENOENT || errno == ENOTDIR);
    const String& name = path->getName();
    // A leading dot hides a name, except for "." and "..", which stand for folders and are not
    // names of their own.
    return !name.isEmpty() && name.getChar16(0) == u'.' && name != u"." && name != u"..";
}

bool FNFileSystem::isAbsolutePath(FPath* path) {
    if (!path) return false;
    if (isArchive(path)) return true;
    const String& folder = path->getFolder();
    if (folder.startsWith(ConstString(u"..")) && folder.length() > 2) return false;
    return folder.startsWith(ConstString(u"\\"));
}

bool FNFileSystem::isRootPath(const char16* text) {
    if (text && FArchiveManager::isArchivePath(ConstString(text)))
        return FArchiveManager::isArchiveRootPath(ConstString(text));
    // Only the single backslash is a disk root; the mount point of another volume is not.
    return text && text[0] == u'\\' && text[1] == 0;
}

bool FNFileSystem::isOutsideContainer(FPath* path) {
    return FArchiveManager::isOutsideContainer(path);
}

bool FNFileSystem::isVolumeLocked(FPath* path) {
    // Only archive paths can be locked; a disk path leaves the manager null and gives false.
    FArchiveManager* manager = isArchive(path) ? FArchiveManager::instance() : nullptr;
    return manager && manager->isVolumeLocked(path);
}

tresult FNFileSystem::queryInterface(const TUID& id, void** obj) {
    // The three file system ids are answered by one shared interface object. Other ids, and a null
    // obj, go to the base class.
    if (obj && (id == IFileSystem::iid || id == IFileSystem::kSecondIid || id == IFileSystem::kThirdIid))
        return FFileSystemInterface::instance().queryInterface(id, obj);
    return FFileSystem::queryInterface(id, obj);
}

void FNFileSystem::revealInShell(FPath* path) {
    FShellActions::revealInShell(path);
}

bool FNFileSystem::openWith(const char16* program, FPath* path) {
    return FShellActions::openWith(program, path);
}

bool FNFileSystem::shellOpen(const char16* item) {
    return FShellActions::shellOpen(item);
}

bool FNFileSystem::resolveShellLink(FPath* path) {
    return FShellActions::resolveShellLink(path);
}

FNPath* FNFileSystem::selectFileToOpen(const char16* title, FFileType* type, FPath* start) {
    return FShellActions::selectFileToOpen(title, type, start);
}

int32 FNFileSystem::selectFiles(const char16* title, CmContainer& results, const CmContainer* types,
                                int16 initialType, FPath* start, FObject* setting1, FObject* setting2) {
    return FShellActions::selectFiles(title, results, types, initialType, start, setting1, setting2);
}

FNPath* FNFileSystem::selectFileToSave(const char16* title, const CmContainer* types, int16 initialType,
                                       FPath* start, FObject* setting1, FObject* setting2) {
    return FShellActions::selectFileToSave(title, types, initialType, start, setting1, setting2);
}

FNPath* FNFileSystem::selectFileToSave(const char16* title, FFileType* type, FPath* start) {
    return FShellActions::selectFileToSave(title, type, start);
}

FNPath* FNFileSystem::selectFolder(const char16* title, FPath* start) {
    return FShellActions::selectFolder(title, start);
}

bool FNFileSystem::defaultPathKey(const CmContainer* types, int16 index, String& key, FNPath*& start) {
    return FShellActions::defaultPathKey(types, index, key, start);
}

// Does nothing here. Its callers in this file pass 1 after something was made or written, 2 after
// a deletion and 4 after a rename or move, where the last argument is the earlier path.
void FNFileSystem::notifyChange(int32, FPath*, FPath*) {}

void FNFileSystem::resolveKind(FPath* path) {
    // A negative kind means not yet known; a known one is never looked up again. If the path
    // cannot be found, the kind stays negative.
    if (!path || path->getKind() >= 0) return;
    std::string native;
    struct stat info;
    if (toNativePath(path, native) && stat(native.c_str(), &info) == 0)
        path->setKind(S_ISDIR(info.st_mode) ? FPath::kFolder : FPath::kFile);
}

bool FNFileSystem::isFat32(FPath* path) {
    std::string native;
    MountEntry mount;
    if (!toNativePath(path, native) || !findMount(native, mount)) return false;
    // Decided by the type name in the mount table, so a FAT volume mounted under another driver's
    // name is not recognised.
    return mount.fsType == "vfat" || mount.fsType == "msdos" || mount.fsType == "fat";
}

// Takes the first eight hexadecimal digits of the volume's UUID: "1A2B-3C4D" loses its dash and
// gives 0x1A2B3C4D. A longer UUID is cut, so the number always fits in 32 bits. 0 means that no
// serial was found.
uint32 FNFileSystem::getVolumeSerial(FPath* path) {
    std::string native, uuid;
    MountEntry mount;
    if (!toNativePath(path, native) || !findMount(native, mount)) return 0;
    if (!findDeviceLink("/dev/disk/by-uuid", mount, uuid)) return 0;
    std::string hex;
    for (char c : uuid)
        if (isxdigit(static_cast<unsigned char>(c))) hex.push_back(c);
    if (hex.empty()) return 0;
    return static_cast<uint32>(std::stoul(hex.substr(0, 8), nullptr, 16));
}

// Prefers the volume's own label and falls back to a text for its kind. When there is neither, out
// is empty and the result false.
bool FNFileSystem::getVolumeName(FPath* path, String& out) {
    if (isArchive(path)) return FArchiveManager::getArchiveRoot(path, out);
    std::string native, label;
    MountEntry mount;
    if (toNativePath(path, native) && findMount(native, mount) &&
        findDeviceLink("/dev/disk/by-label", mount, label) && !label.empty()) {
        out.fromUTF8(label.c_str());
        std::u16string text = fileSystemUnits(out);
        // The first character stays and the rest turns to lower case: "MY DISK" becomes "My disk".
        String first(text.substr(0, 1).c_str());
        String rest(text.substr(1).c_str());
        rest.toLower();
        first.append(rest);
        out = first;
        return true;
    }
    const char16* text = getVolumeKindText(getVolumeKind(path));
    out.assign(text ? text : u"");
    return text && text[0];
}
