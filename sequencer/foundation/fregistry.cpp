/*
 * Keeps one tree of keys and typed values per root in a text file and serves reads and writes
 * addressed by path. An operation checks the root and lets `locate` split the path into key
 * components and a value name. Reads go through `readStore`, which parses the whole file into a
 * temporary tree; changes go through `changeStore`, which loads, edits and saves the tree under a
 * lock file. No tree is cached between calls, so processes see one another's changes. One mutex is
 * held while a callback runs, so callbacks must not call back into the registry.
 */
#include "sequencer/foundation/fregistry.h"

#include "sequencer/base/codepage.h"
#include "sequencer/base/fstring.h"
#include "sequencer/foundation/fnpath.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A store file larger than this is taken as broken rather than read into memory.
constexpr size_t kMaxStoreFileSize = 64u << 20;
// `parse` demands exactly this first line. With a different text here, existing stores count as
// broken: they read as empty and are moved aside by the next change.
constexpr const char8* kHeader = "TolvaneRegistry 1";
// Indexed by the root number, 0 to 2, in this order.
constexpr const char8* kRootFileNames[3] = {"LocalMachine.registry", "CurrentUser.registry",
                                            "ClassesRoot.registry"};

// `data` holds the raw bytes as the caller gave them; `type` is stored beside them and does not
// change how they are kept.
struct RegValue {
    std::u16string name;
    int32 type = kRegNone;
    std::vector<uint8> data;
};

// `name` keeps the spelling used when the key was created, while the map key is its folded form.
// Values stay in the order they were added, which is also their order in `enumerate`.
struct RegKey {
    std::u16string name;
    std::vector<RegValue> values;
    // Keyed by the folded name, so sub-keys enumerate in case-insensitive order.
    std::map<std::u16string, std::unique_ptr<RegKey>> keys;
};

// The lower-case form decides identity for keys and values alike, so "Audio" and "AUDIO" are one
// key. An empty name folds to an empty string.
std::u16string fold(const std::u16string& name) {
    String folded(name.c_str(), static_cast<int32>(name.size()));
    folded.toLower();
    const char16* text = folded.text16();
    return text ? std::u16string(text, folded.length()) : std::u16string();
}

bool sameName(const std::u16string& a, const std::u16string& b) {
    return fold(a) == fold(b);
}

// Empty components are dropped, so leading, trailing and doubled backslashes do not matter:
// "\Software\\App\" gives "Software" and "App". An empty text or a lone "\" gives no components.
std::vector<std::u16string> splitComponents(const std::u16string& text) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\\', start);
        if (end == std::u16string::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Walks down one component at a time and returns the root itself for an empty list. With `create`
// set, missing keys are added on the way and the result is never null; without it, the first
// missing component ends the search with null.
RegKey* findKey(RegKey& root, const std::vector<std::u16string>& parts, bool create) {
    RegKey* key = &root;
    for (const auto& part : parts) {
        auto it = key->keys.find(fold(part));
        if (it == key->keys.end()) {
            if (!create) return nullptr;
            auto child = std::make_unique<RegKey>();
            child->name = part;
            it = key->keys.emplace(fold(part), std::move(child)).first;
        }
        key = it->second.get();
    }
    return key;
}

// A linear search that ignores case. The returned pointer goes stale as soon as a value is added
// to or erased from the key.
RegValue* findValue(RegKey& key, const std::u16string& name) {
    for (auto& value : key.values)
        if (sameName(value.name, name)) return &value;
    return nullptr;
}

// ---- store file text ------------------------------------------------------------------------

std::string escapeName(const std::u16string& name) {
    // A bare "-" stands for the empty name, so that the field is never blank; a name that really
    // is "-" is therefore written as "%2D".
    if (name.empty()) return "-";
    std::string utf8 = utf16ToUtf8(name.c_str(), static_cast<int32>(name.size()));
    if (utf8 == "-") return "%2D";
    std::string out;
    static const char8 hex[] = "0123456789ABCDEF";
    for (unsigned char c : utf8) {
        // Spaces separate the fields of a line and line feeds separate the records, so both must
        // be escaped, and so must "%" itself. "My Key" becomes "My%20Key" and "50%" becomes
        // "50%25". Bytes of 0x80 and above pass through as UTF-8.
        if (c <= 0x20 || c == 0x7F || c == '%') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char8>(c);
        }
    }
    return out;
}

// Lower-case digits are accepted too, although the writer produces upper case.
int hexDigit(char8 c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool unescapeName(const std::string& text, std::u16string& out) {
    out.clear();
    if (text == "-") return true;
    std::string utf8;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '%') {
            utf8 += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%41" passes with i = 0 and size 3, "%4" fails.
        if (i + 2 >= text.size()) return false;
        int hi = hexDigit(text[i + 1]);
        int lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        utf8 += static_cast<char8>(hi * 16 + lo);
        i += 2;
    }
    return utf8ToUtf16(utf8.c_str(), out, static_cast<int32>(utf8.size()));
}

// Writes a key, its values and then its sub-keys, giving the full path on each "K" line. A key
// without values still gets its line and so survives a save. The root has an empty path and gets
// no line, and values attached directly to it would not be written.
void writeKey(std::string& out, const RegKey& key, const std::u16string& path) {
    if (!path.empty()) {
        out += "K ";
        out += escapeName(path);
        out += '\n';
        static const char8 hex[] = "0123456789ABCDEF";
        for (const auto& value : key.values) {
            out += "V ";
            out += escapeName(value.name);
            out += ' ';
            out += std::to_string(value.type);
            out += ' ';
            // Two hex digits per byte, so a value "Size" of type 3 with the bytes 1 and 255 gives
            // "V Size 3 01FF". Empty data is written as "-".
            for (uint8 b : value.data) {
                out += hex[b >> 4];
                out += hex[b & 15];
            }
            if (value.data.empty()) out += '-';
            out += '\n';
        }
    }
    for (const auto& [folded, child] : key.keys)
        writeKey(out, *child, path.empty() ? child->name : path + u"\\" + child->name);
}

std::string serialize(const RegKey& root) {
    std::string out = kHeader;
    out += '\n';
    writeKey(out, root, std::u16string());
    out += "END\n";
    return out;
}

// Strict on purpose of detection: a wrong header, an unknown line, a value before the first key, a
// missing "END" or text after it fails the whole parse. On failure `root` may already hold part of
// the tree, which `loadStore` clears.
bool parse(const std::string& text, RegKey& root) {
    size_t pos = 0;
    bool first = true;
    bool ended = false;
    RegKey* current = nullptr;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // Each line, "END" included, must finish with a line feed, so a file cut off in the middle
        // of a line is refused.
        if (end == std::string::npos) return false;
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (ended) return false;
        if (first) {
            if (line != kHeader) return false;
            first = false;
        } else if (line == "END") {
            ended = true;
        } else if (line.compare(0, 2, "K ") == 0) {
            std::u16string path;
            if (!unescapeName(line.substr(2), path)) return false;
            auto parts = splitComponents(path);
            if (parts.empty()) return false;
            // Missing parents are created, so "K" lines may come in any order. The pointer stays
            // valid while other keys are added, because each key lives in its own allocation.
            current = findKey(root, parts, true);
        } else if (line.compare(0, 2, "V ") == 0 && current) {
            // Names contain no raw spaces, so the first space after the name ends it and the next
            // one ends the type.
            size_t a = line.find(' ', 2);
            if (a == std::string::npos) return false;
            size_t b = line.find(' ', a + 1);
            if (b == std::string::npos) return false;
            RegValue value;
            if (!unescapeName(line.substr(2, a - 2), value.name)) return false;
            std::string type = line.substr(a + 1, b - a - 1);
            char8* typeEnd = nullptr;
            long t = std::strtol(type.c_str(), &typeEnd, 10);
            if (type.empty() || *typeEnd != 0 || t < 0 || t > 0x7FFFFFFF) return false;
            value.type = static_cast<int32>(t);
            std::string data = line.substr(b + 1);
            if (data != "-") {
                if (data.size() % 2 != 0) return false;
                value.data.reserve(data.size() / 2);
                for (size_t i = 0; i < data.size(); i += 2) {
                    int hi = hexDigit(data[i]);
                    int lo = hexDigit(data[i + 1]);
                    if (hi < 0 || lo < 0) return false;
                    value.data.push_back(static_cast<uint8>(hi * 16 + lo));
                }
            }
            // Names are unique within a key, ignoring case. Lookup and deletion stop at the first
            // match and rely on this.
            if (findValue(*current, value.name)) return false;
            current->values.push_back(std::move(value));
        } else {
            return false;
        }
    }
    return ended;
}

// ---- store files ----------------------------------------------------------------------------

std::mutex storeMutex;
// Guarded by `storeMutex`, so callers of `storeFolder` and `storeFile` hold that mutex. Empty
// means that the folder comes from the environment.
std::string storeFolderOverride;
// Called by `saveStore` when half of the text is in the temporary file. `storeMutex` is held at
// that moment, so a hook that reads or writes the registry would deadlock.
void (*saveInterruptHook)() = nullptr;

std::string storeFolder() {
    if (!storeFolderOverride.empty()) return storeFolderOverride;
    std::string base;
    const char8* config = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute path counts; a relative one is passed over in favour of HOME. If HOME is
    // not absolute either, the result is empty, reads then find an empty tree and changes fail.
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char8* home = std::getenv("HOME");
        if (!home || home[0] != '/') return std::string();
        base = std::string(home) + "/.config";
    }
    return base + "/Tolvane";
}

std::string storeFile(int32 root) {
    if (root < 0 || root > 2) return std::string();
    std::string folder = storeFolder();
    if (folder.empty()) return std::string();
    return folder + "/" + kRootFileNames[root];
}

bool makeFolders(const std::string& folder) {
    // Creates each prefix in turn, starting at 1 to pass over a leading slash: "/a/b" makes "/a"
    // and then "/a/b". Folders that exist already are accepted.
    for (size_t i = 1; i <= folder.size(); i++) {
        if (i == folder.size() || folder[i] == '/') {
            std::string part = folder.substr(0, i);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    // EEXIST is also reported when a plain file has the name, so the last component is checked to
    // be a folder.
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A missing store is the normal state before the first write and counts as empty; a broken one is
// moved aside before a change replaces it.
enum class LoadResult { kMissing, kLoaded, kBroken };

LoadResult loadStore(const std::string& file, RegKey& root) {
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // Any failure other than a missing file counts as broken, a refused permission for example.
    if (fd < 0) return errno == ENOENT ? LoadResult::kMissing : LoadResult::kBroken;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<size_t>(info.st_size) > kMaxStoreFileSize) {
        close(fd);
        return LoadResult::kBroken;
    }
    std::string text(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    // A short read is treated like a parse error. The tree is emptied, so no caller works with
    // half a store. An empty file is broken too, since it has no "END".
    if (done != text.size() || !parse(text, root)) {
        root = RegKey();
        return LoadResult::kBroken;
    }
    return LoadResult::kLoaded;
}

// `write` may take fewer bytes than asked, so the loop goes on from where it stopped and repeats a
// call interrupted by a signal.
bool writeAll(int fd, const char8* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Temporary file, fsync, rename over the old file, fsync of the folder: a crash at any point
// leaves either the old or the new store.
bool saveStore(const std::string& file, const RegKey& root) {
    std::string text = serialize(root);
    // The process number keeps the names of different processes apart, and `storeMutex` allows one
    // save at a time within a process. The file sits beside the store because `rename` cannot
    // cross file systems.
    std::string temp = file + ".tmp-" + std::to_string(getpid());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    size_t half = text.size() / 2;
    bool ok = writeAll(fd, text.data(), half);
    if (ok && saveInterruptHook) saveInterruptHook();
    ok = ok && writeAll(fd, text.data() + half, text.size() - half) && fsync(fd) == 0;
    // `close` stands first so that the descriptor is closed even after a failed write; its own
    // error also fails the save.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), file.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    std::string folder = file.substr(0, file.rfind('/'));
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new store is already in place here, so a failure to sync the folder does not fail the
    // save.
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

// Holds the store's lock file for one read-modify-write.
class StoreLock {
public:
    explicit StoreLock(const std::string& file) {
        // The lock is a separate file because a save replaces the store by `rename`: a lock on the
        // store itself would stay with the old file, and another process could lock the new one at
        // the same time.
        fd = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            while (flock(fd, LOCK_EX) != 0) {
                if (errno != EINTR) {
                    close(fd);
                    fd = -1;
                    break;
                }
            }
        }
    }
    ~StoreLock() {
        // Closing the descriptor gives up the lock. The lock file stays on disk for the next
        // change.
        if (fd >= 0) close(fd);
    }
    bool isLocked() const { return fd >= 0; }

private:
    int fd = -1;
};

// Takes no file lock: a save swaps in a complete file, so a reader gets either the old or the new
// one. A missing or broken store reads as an empty tree. The tree dies on return, so the reader
// must copy out what it needs.
template <typename Reader> auto readStore(int32 root, Reader reader) {
    std::lock_guard<std::mutex> guard(storeMutex);
    RegKey tree;
    std::string file = storeFile(root);
    if (!file.empty()) loadStore(file, tree);
    return reader(tree);
}

// change answers whether it changed the tree and what the operation answers.
template <typename Change> bool changeStore(int32 root, Change change) {
    std::lock_guard<std::mutex> guard(storeMutex);
    std::string file = storeFile(root);
    if (file.empty()) return false;
    if (!makeFolders(file.substr(0, file.rfind('/')))) return false;
    // Must be taken before the load and held until after the save, or a change that another
    // process makes in between would be lost.
    StoreLock lock(file);
    if (!lock.isLocked()) return false;
    RegKey tree;
    if (loadStore(file, tree) == LoadResult::kBroken) {
        // The unreadable file is kept under this name, replacing an earlier one, and the change
        // starts from an empty tree. If the move fails, the change is refused rather than writing
        // over the file.
        std::string aside = file + ".broken";
        if (rename(file.c_str(), aside.c_str()) != 0 && errno != ENOENT) return false;
    }
    bool changed = false;
    // A false answer drops the edited tree, and the store file stays as it was.
    if (!change(tree, changed)) return false;
    return !changed || saveStore(file, tree);
}

std::u16string toU16(const ConstString& text) {
    const char16* t = text.text16();
    return t ? std::u16string(t, text.length()) : std::u16string();
}

// Key components and value name of a path; false for an empty key.
bool locate(const FNPath& path, bool wholePathIsKey, std::vector<std::u16string>& key,
            std::u16string& valueName) {
    String full;
    path.getFullPath(full);
    std::u16string text = toU16(full);
    valueName.clear();
    // A file path names a value: its last part is the value name and its folder the key. A folder
    // path, or any path when `wholePathIsKey` is set, is a key as a whole, and the value name
    // stays empty.
    if (!wholePathIsKey && !path.isFolder()) {
        valueName = toU16(path.getName());
        std::u16string folder = toU16(path.getFolder());
        key = splitComponents(folder);
    } else {
        key = splitComponents(text);
    }
    return !key.empty();
}

bool validRoot(int32 root) {
    return root >= 0 && root <= 2;
}

} // namespace

// ---------------------------------------------------------------------------------------------

FRegistry& FRegistry::instance() {
    static struct Instance : FRegistry {
    } registry;
    return registry;
}

void FRegistry::setStoreFolder(const char8* folder) {
    std::lock_guard<std::mutex> guard(storeMutex);
    storeFolderOverride = folder ? folder : "";
    // `storeFile` adds its own slash, so trailing ones go; a lone "/" is kept. Null or an empty
    // text brings back the folder from the environment.
    while (storeFolderOverride.size() > 1 && storeFolderOverride.back() == '/')
        storeFolderOverride.pop_back();
}

bool FRegistry::getStoreFile(int32 root, String& out) {
    std::lock_guard<std::mutex> guard(storeMutex);
    std::string file = storeFile(root);
    out.fromUTF8(file.c_str());
    return !file.empty();
}

void FRegistry::setSaveInterruptHook(void (*hook)()) {
    saveInterruptHook = hook;
}

bool FRegistry::splitPath(const FNPath& path, String& keyText, String& valueName) {
    std::vector<std::u16string> key;
    std::u16string name;
    bool ok = locate(path, false, key, name);
    std::u16string joined;
    // Joined without a leading or trailing backslash, so the file path "\Software\App\Size" gives
    // "Software\App" and "Size". Both outputs are set even when the answer is false.
    for (const auto& part : key) joined += (joined.empty() ? u"" : u"\\") + part;
    keyText.assign(joined.c_str());
    valueName.assign(name.c_str());
    return ok;
}

// Returns the number of stored bytes, or 0 on failure and for a value without data. Null `data`
// asks for the size alone. A buffer that is too small gets nothing, since values are never cut.
int32 FRegistry::readValue(int32 root, const FNPath& path, void* data, int32 size, int32 expectedType) {
    std::vector<std::u16string> key;
    std::u16string name;
    if (!validRoot(root) || !locate(path, false, key, name) || size < 0) return 0;
    return readStore(root, [&](RegKey& tree) -> int32 {
        RegKey* k = findKey(tree, key, false);
        RegValue* value = k ? findValue(*k, name) : nullptr;
        if (!value) return 0;
        int32 stored = static_cast<int32>(value->data.size());
        if (data) {
            if (stored > size) return 0;
            if (stored > 0) std::memcpy(data, value->data.data(), value->data.size());
        }
        // An expected type of -1 accepts any type. The bytes are copied before this test, so the
        // caller must go by the result and not by the buffer.
        return expectedType == -1 || expectedType == value->type ? stored : 0;
    });
}

// Creates missing keys, and replaces type and data of an existing value, which keeps its place and
// the spelling of its name. Each successful call rewrites the store file. The result is `size`, so
// storing an empty value answers 0 as well.
int32 FRegistry::writeValue(int32 root, const FNPath& path, const void* data, int32 size, int32 type) {
    std::vector<std::u16string> key;
    std::u16string name;
    if (!validRoot(root) || !locate(path, false, key, name) || size < 0 || (size > 0 && !data)) return 0;
    bool ok = changeStore(root, [&](RegKey& tree, bool& changed) {
        RegKey* k = findKey(tree, key, true);
        RegValue* value = findValue(*k, name);
        if (!value) {
            k->values.push_back(RegValue());
            value = &k->values.back();
            value->name = name;
        }
        value->type = type;
        const uint8* bytes = static_cast<const uint8*>(data);
        value->data.assign(bytes, bytes + size);
        changed = true;
        return true;
    });
    return ok ? size : 0;
}

int32 FRegistry::readBinary(int32 root, const FNPath& path, void* data, int32 size) {
    return readValue(root, path, data, size, kRegBinary);
}

int32 FRegistry::writeBinary(int32 root, const FNPath& path, const void* data, int32 size) {
    return writeValue(root, path, data, size, kRegBinary);
}

bool FRegistry::readInt(int32 root, const FNPath& path, int32& value) {
    uint8 bytes[4];
    if (readValue(root, path, bytes, 4, kRegDword) != 4) return false;
    // Least significant byte first, whatever the machine: 300 is stored as 2C 01 00 00. The top
    // byte is widened to unsigned first, because shifting it as an int could run into the sign
    // bit.
    value = static_cast<int32>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32(bytes[3]) << 24));
    return true;
}

bool FRegistry::writeInt(int32 root, const FNPath& path, int32 value) {
    uint32 v = static_cast<uint32>(value);
    uint8 bytes[4] = {uint8(v), uint8(v >> 8), uint8(v >> 16), uint8(v >> 24)};
    return writeValue(root, path, bytes, 4, kRegDword) == 4;
}

bool FRegistry::readString(int32 root, const FNPath& path, String& value) {
    // This size and the value come from two separate loads. If the value outgrows the buffer in
    // between, `readValue` answers 0 and the read fails.
    int32 n = getValueBufferSize(root, path);
    if (n <= 0) return false;
    std::vector<uint8> buffer(static_cast<size_t>(n));
    int32 read = readValue(root, path, buffer.data(), n, kRegSz);
    if (read <= 0) return false;
    std::u16string text;
    // Takes two bytes per character, low byte first, and stops at the first zero character. An odd
    // last byte is ignored.
    for (int32 i = 0; i + 1 < read; i += 2) {
        char16 c = static_cast<char16>(buffer[i] | (buffer[i + 1] << 8));
        if (c == 0) break;
        text += c;
    }
    value.assign(text.c_str());
    return true;
}

bool FRegistry::writeString(int32 root, const FNPath& path, const char16* text) {
    std::u16string t = text ? std::u16string(text) : std::u16string();
    std::vector<uint8> bytes;
    // One more character for the terminator, which is stored with the text: "Hi" takes 6 bytes. An
    // empty or null text thus still has 2 bytes, and `readString` can tell it from a missing
    // value.
    bytes.reserve((t.size() + 1) * 2);
    for (char16 c : t) {
        bytes.push_back(static_cast<uint8>(c));
        bytes.push_back(static_cast<uint8>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    int32 size = static_cast<int32>(bytes.size());
    return writeValue(root, path, bytes.data(), size, kRegSz) == size;
}

// Reads a number kept as text by `writeIntText`. One stored by `writeInt` has another type and is
// not found here.
bool FRegistry::readIntText(int32 root, const FNPath& path, int32& value) {
    String text;
    return readString(root, path, text) && text.scanInt32(value);
}

bool FRegistry::writeIntText(int32 root, const FNPath& path, int32 value) {
    String text;
    text.printf("%d", value);
    return writeString(root, path, text.text16());
}

bool FRegistry::readFloatText(int32 root, const FNPath& path, double& value) {
    String text;
    return readString(root, path, text) && text.scanFloat(value);
}

bool FRegistry::writeFloatText(int32 root, const FNPath& path, double value) {
    String text;
    text.printf("%f", value);
    return writeString(root, path, text.text16());
}

// The size of the largest value in the key, not of the named one, so a buffer of this size holds
// any value of that key. The value name in the path plays no part.
int32 FRegistry::getValueBufferSize(int32 root, const FNPath& path) {
    std::vector<std::u16string> key;
    std::u16string name;
    if (!validRoot(root) || !locate(path, false, key, name)) return 0;
    return readStore(root, [&](RegKey& tree) -> int32 {
        RegKey* k = findKey(tree, key, false);
        if (!k) return 0;
        size_t largest = 0;
        for (const auto& value : k->values) largest = std::max(largest, value.data.size());
        return static_cast<int32>(largest);
    });
}

// Counts direct entries only, not those of sub-keys. The path is taken as a key even if it is a
// file path.
int32 FRegistry::countEntries(int32 root, const FNPath& keyPath, bool values) {
    std::vector<std::u16string> key;
    std::u16string name;
    if (!validRoot(root) || !locate(keyPath, true, key, name)) return 0;
    return readStore(root, [&](RegKey& tree) -> int32 {
        RegKey* k = findKey(tree, key, false);
        if (!k) return 0;
        return static_cast<int32>(values ? k->values.size() : k->keys.size());
    });
}

// Sub-keys come in folded name order and values in stored order. Each call loads the store anew,
// so an index holds only until the store changes; deleting entry 0 moves entry 1 to its place.
bool FRegistry::enumerate(FNPath& out, int32 root, const FNPath& keyPath, int32 index, bool values) {
    std::vector<std::u16string> key;
    std::u16string name;
    if (!validRoot(root) || index < 0 || !locate(keyPath, true, key, name)) return false;
    std::u16string found;
    bool ok = readStore(root, [&](RegKey& tree) {
        RegKey* k = findKey(tree, key, false);
        if (!k) return false;
        if (values) {
            if (index >= static_cast<int32>(k->values.size())) return false;
            found = k->values[static_cast<size_t>(index)].name;
            return true;
        }
        if (index >= static_cast<int32>(k->keys.size())) return false;
        auto it = k->keys.begin();
        std::advance(it, index);
        found = it->second->name;
        return true;
    });
    if (!ok) return false;
    String full;
    // Read before `out` is set, so `out` and `keyPath` may be the same object.
    keyPath.getFullPath(full);
    out.setFullPath(full.text16(), FPath::kFolder);
    out.append(found.c_str(), values ? FPath::kFile : FPath::kFolder);
    return true;
}

// A key with a single value still counts as empty, whatever that value is; a second value or any
// sub-key makes it not empty. A missing key and an invalid path answer true.
bool FRegistry::isEmpty(int32 root, const FNPath& keyPath) {
    std::vector<std::u16string> key;
    std::u16string name;
    if (!validRoot(root) || !locate(keyPath, true, key, name)) return true;
    return readStore(root, [&](RegKey& tree) {
        RegKey* k = findKey(tree, key, false);
        return !k || (k->keys.empty() && k->values.size() <= 1);
    });
}

bool FRegistry::deleteValue(int32 root, const FNPath& path) {
    std::vector<std::u16string> key;
    std::u16string name;
    if (!validRoot(root) || !locate(path, false, key, name)) return false;
    return changeStore(root, [&](RegKey& tree, bool& changed) {
        RegKey* k = findKey(tree, key, false);
        if (!k) return false;
        for (auto it = k->values.begin(); it != k->values.end(); ++it) {
            if (sameName(it->name, name)) {
                k->values.erase(it);
                changed = true;
                return true;
            }
        }
        // A missing value is a failure, and the store is not rewritten.
        return false;
    });
}

bool FRegistry::deleteKey(int32 root, const FNPath& path) {
    // A file path names a value, so just that value goes and its key stays.
    if (!path.isFolder()) return deleteValue(root, path);
    std::vector<std::u16string> key;
    std::u16string name;
    if (!validRoot(root) || !locate(path, true, key, name)) return false;
    return changeStore(root, [&](RegKey& tree, bool& changed) {
        // `locate` has refused an empty key, so there is a last component to cut off. For a
        // top-level key the list becomes empty and the parent is the root of the tree.
        std::vector<std::u16string> parentParts(key.begin(), key.end() - 1);
        RegKey* parent = findKey(tree, parentParts, false);
        if (!parent) return false;
        auto it = parent->keys.find(fold(key.back()));
        if (it == parent->keys.end()) return false;
        // The key owns its sub-keys, so erasing it removes everything below it as well.
        parent->keys.erase(it);
        changed = true;
        return true;
    });
}
