/*
 * Keeps three trees of named keys and typed values, each in its own file in the user's
 * configuration folder. A call splits its path into key components and a value name with locate,
 * then hands a lambda to readStore or changeStore, which loads the whole file into a RegKey tree
 * for that one call; no tree is kept between calls. changeStore holds the process mutex and a lock
 * file from loading to saving, whereas readStore takes just the mutex and relies on saves
 * replacing the file by rename. The integer, text and float calls convert to bytes and end in
 * readValue and writeValue.
 */
#include "sequencer/foundation/settings/fregistry.h"

#include "sequencer/base/containers/buffer.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/foundation/files/fdurablefile.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/fxmlentities.h"
#include "sequencer/foundation/xml/fxmlreader.h"
#include "sequencer/foundation/xml/fxmlwriter.h"

#include <algorithm>
#include <cctype>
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
// First line of the line form; parse tells the two formats apart by it.
constexpr const char8* kHeader = "TolvaneRegistry 1";
// Indexed by the root number, 0 to 2. legacyFile cuts exactly four characters off the end, so each
// name must keep a four-character extension.
constexpr const char8* kRootFileNames[3] = {"LocalMachine.xml", "CurrentUser.xml", "ClassesRoot.xml"};
// Earlier versions kept each root in the line form under this extension instead of ".xml".

struct RegValue {
    std::u16string name;
    int32 type = kRegNone;
    std::vector<uint8> data;
};

// The name keeps the spelling the key was created with, while lookups go by the folded name in the
// parent's map. Values stay in the order they were added, and no two in one key may have names
// that fold alike. The root has an empty name and holds no values itself.
struct RegKey {
    std::u16string name;
    std::vector<RegValue> values;
    // Keyed by the folded name, so sub-keys enumerate in case-insensitive order.
    std::map<std::u16string, std::unique_ptr<RegKey>> keys;
};

// Every comparison of key or value names goes through this folding, so "Size" and "SIZE" are one
// entry. An empty name may come back as a null text and is turned into an empty string.
std::u16string foldRegistryName(const std::u16string& name) {
    String folded(name.c_str(), static_cast<int32>(name.size()));
    folded.toLower();
    const char16* text = folded.text16();
    return text ? std::u16string(text, folded.length()) : std::u16string();
}

bool sameName(const std::u16string& a, const std::u16string& b) {
    return foldRegistryName(a) == foldRegistryName(b);
}

// Empty components are dropped, so leading, trailing and doubled backslashes do not matter:
// "\A\\B\" gives A and B. Text without any component gives an empty list.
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

// Walks down one component at a time. With create set it adds what is missing and never returns
// null; without it, the first missing component ends the search. An empty list gives the root
// itself. The pointer stays good while other keys are added, because each key is allocated on its
// own.
RegKey* findKey(RegKey& root, const std::vector<std::u16string>& parts, bool create) {
    RegKey* key = &root;
    for (const auto& part : parts) {
        auto it = key->keys.find(foldRegistryName(part));
        if (it == key->keys.end()) {
            if (!create) return nullptr;
            auto child = std::make_unique<RegKey>();
            child->name = part;
            it = key->keys.emplace(foldRegistryName(part), std::move(child)).first;
        }
        key = it->second.get();
    }
    return key;
}

// The pointer leads into the vector and is lost as soon as a value is added to or erased from this
// key.
RegValue* findValue(RegKey& key, const std::u16string& name) {
    for (auto& value : key.values)
        if (sameName(value.name, name)) return &value;
    return nullptr;
}

// ---- store file text ------------------------------------------------------------------------

bool unescapeName(const std::string& text, std::u16string& out) {
    out.clear();
    // A lone "-" stands for the empty name, as an empty field could not be told apart in a line
    // split at spaces.
    if (text == "-") return true;
    std::string utf8;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '%') {
            utf8 += text[i];
            continue;
        }
        // Both digits must be there: "%41" passes and becomes "A", "%4" is refused.
        if (i + 2 >= text.size()) return false;
        int hi = hexDigitValue(text[i + 1]);
        int lo = hexDigitValue(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        utf8 += static_cast<char8>(hi * 16 + lo);
        i += 2;
    }
    // The conversion waits until all bytes are collected, because one character may be spelled as
    // several escapes, such as "%C3%A9".
    return utf8ToUtf16(utf8.c_str(), out, static_cast<int32>(utf8.size()));
}

// The line form of earlier versions; read once, the next change rewrites the store as XML.
bool parseLines(const std::string& text, RegKey& root) {
    size_t pos = 0;
    bool first = true;
    bool ended = false;
    RegKey* current = nullptr;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // Each line needs its line feed, and the last one must be "END". A file cut short fails
        // one of these two tests and is not taken for a smaller store.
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
            // A "K" line carries the full path, so parents are created on the way. The "V" lines
            // that follow belong to this key until the next "K" line.
            current = findKey(root, parts, true);
        } else if (line.compare(0, 2, "V ") == 0 && current) {
            // A value line has a name, a decimal type and hex data, separated by single spaces: "V
            // Size 4 2C010000" is the value Size of type 4 with four bytes. A "-" as data means no
            // bytes.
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
                    int hi = hexDigitValue(data[i]);
                    int lo = hexDigitValue(data[i + 1]);
                    if (hi < 0 || lo < 0) return false;
                    value.data.push_back(static_cast<uint8>(hi * 16 + lo));
                }
            }
            // Two values whose names fold alike make the whole file broken; neither is preferred.
            if (findValue(*current, value.name)) return false;
            current->values.push_back(std::move(value));
        } else {
            return false;
        }
    }
    return ended;
}

// ---- store file XML ----------------------------------------------------------------------
//
// <Registry version="1">, then one <key name="..."> element per key, nested as the keys are, and
// in each key one <value name="..." type="N"> per value with the data as hexadecimal digits for
// content (self-closing when there is no data). Names are UTF-8 with the XML references of the
// writer's escape.

constexpr const char8* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
constexpr const char8* kRootElement = "Registry";
// Hex digits per content line.
constexpr size_t kHexLine = 64;

// The name as an attribute value; false when the reader could not take it back.
bool escapedName(const std::u16string& name, std::string& out) {
    // The limit is measured on the escaped UTF-8 text, which can be longer than the name itself. A
    // name over the limit makes the whole save fail, so the file on disk remains as it was.
    Buffer buffer;
    if (!appendEscapedUtf8(buffer, name.c_str())) return false;
    out.assign(buffer.str8() ? buffer.str8() : "", buffer.getFillSize());
    return out.size() <= size_t(FXmlReader::kMaxAttributeValue);
}

// Writes the content of a key, not its own element: values first, then each sub-key by recursion.
// The root thus gets no key element, and its children stand directly under the root element. Any
// failed write ends the recursion with false.
bool writeKeyXml(FXmlWriter& writer, const RegKey& key) {
    static const char8 hex[] = "0123456789ABCDEF";
    std::string name;
    for (const auto& value : key.values) {
        if (!escapedName(value.name, name)) return false;
        std::string type = std::to_string(value.type);
        const char8* names[] = {"name", "type"};
        const char8* texts[] = {name.c_str(), type.c_str()};
        if (!writer.startElement("value", 2, names, texts, value.data.empty())) return false;
        // The element was already closed by startElement, so no end tag may follow.
        if (value.data.empty()) continue;
        std::string digits;
        digits.reserve(value.data.size() * 2 + value.data.size() / (kHexLine / 2) + 1);
        for (size_t i = 0; i < value.data.size(); i++) {
            // A line takes 32 bytes. For 40 bytes the break comes before byte 32, giving lines of
            // 64 and 16 digits; takeValue skips such breaks on reading.
            if (i > 0 && i % (kHexLine / 2) == 0) digits += '\n';
            digits += hex[value.data[i] >> 4];
            digits += hex[value.data[i] & 15];
        }
        if (!writer.characters(digits.c_str(), int32(digits.size())) || !writer.endElement("value"))
            return false;
    }
    for (const auto& [folded, child] : key.keys) {
        if (!escapedName(child->name, name)) return false;
        const char8* names[] = {"name"};
        const char8* texts[] = {name.c_str()};
        // A key without values and sub-keys is still written, as a self-closing element, so that
        // it exists after the next load.
        bool empty = child->values.empty() && child->keys.empty();
        if (!writer.startElement("key", 1, names, texts, empty)) return false;
        if (!empty && (!writeKeyXml(writer, *child) || !writer.endElement("key"))) return false;
    }
    return true;
}

// False when a name is too long for the reader to take back.
bool serialize(const RegKey& root, std::string& out) {
    FMemoryStream stream;
    bool done =
        stream.writeRaw(kDeclaration, int64(std::strlen(kDeclaration))) == int64(std::strlen(kDeclaration));
    {
        // The inner block ends the writer's life before the stream's content is taken.
        FXmlWriter writer(&stream);
        const char8* names[] = {"version"};
        const char8* texts[] = {"1"};
        done = done && writer.startElement(kRootElement, 1, names, texts, false) &&
               writeKeyXml(writer, root) && writer.endElement(kRootElement);
    }
    if (!done || !stream.isOk()) return false;
    out.assign(static_cast<const char8*>(stream.getData()), size_t(stream.getSize()));
    return true;
}

// Reads the XML store strictly: anything the writer does not write makes the store broken.
class RegistryXmlReader : public FXmlReader {
public:
    RegistryXmlReader(FStream* stream, RegKey& root) : FXmlReader(stream), root(root) {}

    // The parser's own result is not enough: characterData cannot return a failure and leaves it
    // in bad, and a document without a complete root element must not pass as an empty store.
    bool read() { return parse(nullptr) && !bad && rootSeen && rootClosed; }

    bool startElement(const char8* name, CmContainer* attributes, bool empty, void*) override {
        if (!rootSeen) {
            if (std::strcmp(name, kRootElement) != 0) return refuse();
            rootSeen = true;
            // A self-closing root element is a complete, empty store, so nothing may follow it.
            rootClosed = empty;
            return true;
        }
        if (rootClosed || inValue) return refuse();
        std::u16string entryName;
        if (!nameOf(attributes, entryName)) return refuse();
        RegKey& parent = keys.empty() ? root : *keys.back();
        if (!std::strcmp(name, "key")) {
            // Paths are split at backslashes and empty components dropped, so a key with such a
            // name could never be reached by a path. A value's name may be empty.
            if (entryName.empty() || entryName.find(u'\\') != std::u16string::npos) return refuse();
            // A repeated key name continues the existing key and does not start a second one. A
            // self-closing key is not pushed, since the matching pop happens in endElement.
            RegKey* child = findKey(parent, {entryName}, true);
            if (!empty) keys.push_back(child);
            return true;
        }
        // Values are accepted inside a key; directly under the root element they are refused.
        if (std::strcmp(name, "value") != 0 || keys.empty()) return refuse();
        const char8* type = attribute(attributes, "type");
        char8* typeEnd = nullptr;
        long t = type ? std::strtol(type, &typeEnd, 10) : -1;
        if (!type || !type[0] || *typeEnd != 0 || t < 0 || t > 0x7FFFFFFF) return refuse();
        if (findValue(parent, entryName)) return refuse();
        // Starts from a fresh value, because the previous one was moved into its key.
        pending = RegValue();
        pending.name = entryName;
        pending.type = int32(t);
        digits.clear();
        if (empty) {
            parent.values.push_back(std::move(pending));
            return true;
        }
        inValue = true;
        return true;
    }

    // The root element may close once every pushed key has been popped. An end tag that fits none
    // of the three cases makes the store broken.
    bool endElement(const char8* name, void*) override {
        if (!std::strcmp(name, "value") && inValue) {
            inValue = false;
            return takeValue();
        }
        if (!std::strcmp(name, "key") && !keys.empty()) {
            keys.pop_back();
            return true;
        }
        if (!std::strcmp(name, kRootElement) && keys.empty()) {
            rootClosed = true;
            return true;
        }
        return refuse();
    }

    void characterData(const char8* text, int64 length, void*) override {
        if (inValue) {
            // The content may arrive in several pieces, so the digits are collected here and
            // decoded at the end tag.
            digits.append(text, size_t(length));
            return;
        }
        for (int64 i = 0; i < length; i++)
            if (!isspace(uint8(text[i]))) bad = true;
    }

private:
    bool refuse() {
        bad = true;
        return false;
    }

    static const char8* attribute(CmContainer* attributes, const char8* name) {
        for (int32 i = 0; attributes && i < attributes->count(); i++) {
            auto* a = static_cast<FXmlAttribute*>(attributes->at(i));
            if (!std::strcmp(a->name.text8(), name)) return a->value.text8();
        }
        return nullptr;
    }

    static bool nameOf(CmContainer* attributes, std::u16string& out) {
        const char8* text = attribute(attributes, "name");
        return text && utf8ToUtf16(text, out);
    }

    // Pairs up the digits while skipping white space; high is -1 between two bytes. "2C 01" gives
    // the bytes 0x2C (2 * 16 + 12 = 44) and 0x01. A digit left over at the end means damaged data
    // and is refused.
    bool takeValue() {
        int high = -1;
        for (char8 c : digits) {
            if (isspace(uint8(c))) continue;
            int digit = hexDigitValue(c);
            if (digit < 0) return refuse();
            if (high < 0) {
                high = digit;
            } else {
                pending.data.push_back(uint8(high * 16 + digit));
                high = -1;
            }
        }
        if (high >= 0) return refuse();
        RegKey& key = *keys.back();
        key.values.push_back(std::move(pending));
        return true;
    }

    RegKey& root;
    // The open keys from the outside in; empty while directly under the root element. The tree
    // owns the keys, and they do not move while others are added.
    std::vector<RegKey*> keys;
    RegValue pending;
    std::string digits;
    bool inValue = false;
    bool rootSeen = false;
    bool rootClosed = false;
    bool bad = false;
};

bool parse(const std::string& text, RegKey& root) {
    if (text.compare(0, std::strlen(kHeader) + 1, std::string(kHeader) + "\n") == 0)
        return parseLines(text, root);
    FMemoryStream stream;
    if (stream.writeRaw(text.data(), int64(text.size())) != int64(text.size())) return false;
    // Writing left the stream's position at its end; the reader has to start at the beginning.
    stream.rewind();
    RegistryXmlReader reader(&stream, root);
    return reader.read();
}

// ---- store files ----------------------------------------------------------------------------

std::mutex storeMutex;
std::string storeFolderOverride;
void (*saveInterruptHook)() = nullptr;

// The override comes first, then XDG_CONFIG_HOME, then .config under HOME; a relative path in
// either variable is not used. An empty result means there is no place for a store: reads then see
// an empty tree and changes fail.
std::string storeFolder() {
    if (!storeFolderOverride.empty()) return storeFolderOverride;
    std::string base;
    const char8* config = std::getenv("XDG_CONFIG_HOME");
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

// Creates each level in turn, for "/a/b" first "/a" and then "/a/b"; starting at 1 skips the
// leading slash. EEXIST is also reported for a plain file of that name, so the stat at the end
// checks that a folder is really there.
bool makeFolders(const std::string& folder) {
    for (size_t i = 1; i <= folder.size(); i++) {
        if (i == folder.size() || folder[i] == '/') {
            std::string part = folder.substr(0, i);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Missing means a new store can be started; broken means something is there that could not be
// read, which changeStore moves aside before it writes.
enum class LoadResult { kMissing, kLoaded, kBroken };

LoadResult loadStore(const std::string& file, RegKey& root) {
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // Just a file that does not exist counts as missing. Other failures, such as denied access,
    // count as broken.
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
    // A file that became shorter while being read fails the length test. The parser may have
    // filled part of the tree by then, so it is emptied before returning.
    if (done != text.size() || !parse(text, root)) {
        root = RegKey();
        return LoadResult::kBroken;
    }
    return LoadResult::kLoaded;
}

std::string legacyFile(const std::string& file) {
    return file.substr(0, file.size() - 4) + FRegistry::kLegacyExtension;
}

// The XML store, or, while there is none, the store an earlier version left (legacy set).
LoadResult loadCurrentStore(const std::string& file, RegKey& root, bool& legacy) {
    legacy = false;
    LoadResult result = loadStore(file, root);
    // A broken XML store is reported as such and does not fall back to the earlier store, whose
    // content could be older.
    if (result != LoadResult::kMissing) return result;
    result = loadStore(legacyFile(file), root);
    legacy = result != LoadResult::kMissing;
    return result;
}

// Temporary file, fsync, rename over the old file, fsync of the folder: a crash at any point
// leaves either the old or the new store.
bool saveStore(const std::string& file, const RegKey& root) {
    std::string text;
    if (!serialize(root, text)) return false;
    // The temporary file lies in the same folder because rename works within one file system. The
    // process id keeps two processes from writing the same temporary file.
    std::string temp = file + ".tmp-" + std::to_string(getpid());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // The text is written in two halves so that the hook can run while the temporary file is
    // incomplete and the real store still untouched.
    size_t half = text.size() / 2;
    bool ok = fdurable::writeAll(fd, text.data(), half);
    if (ok && saveInterruptHook) saveInterruptHook();
    ok = ok && fdurable::writeAll(fd, text.data() + half, text.size() - half) && fsync(fd) == 0;
    // close stands first so that it runs even after a failed write; its own failure also counts.
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    return fdurable::renameDurably(temp, file);
}

// Holds the store's lock file for one read-modify-write.
class StoreLock {
public:
    explicit StoreLock(const std::string& file) {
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
        // Closing the descriptor gives up the lock. The lock file itself stays in the folder for
        // the next user.
        if (fd >= 0) close(fd);
    }
    bool isLocked() const { return fd >= 0; }

private:
    int fd = -1;
};

template <typename Reader> auto readStore(int32 root, Reader reader) {
    std::lock_guard<std::mutex> guard(storeMutex);
    RegKey tree;
    std::string file = storeFile(root);
    bool legacy = false;
    // The result is not looked at: a missing or broken store leaves the tree empty, and the reader
    // finds nothing. The tree ends with this call, so the reader must copy out what it needs and
    // return no pointers into it.
    if (!file.empty()) loadCurrentStore(file, tree, legacy);
    return reader(tree);
}

// change answers whether it changed the tree and what the operation answers.
template <typename Change> bool changeStore(int32 root, Change change) {
    std::lock_guard<std::mutex> guard(storeMutex);
    std::string file = storeFile(root);
    if (file.empty()) return false;
    if (!makeFolders(file.substr(0, file.rfind('/')))) return false;
    // Taken after the folder exists, as the lock file lies in it, and before loading, so that no
    // other process using this lock can save between our load and our save.
    StoreLock lock(file);
    if (!lock.isLocked()) return false;
    RegKey tree;
    bool legacy = false;
    if (loadCurrentStore(file, tree, legacy) == LoadResult::kBroken) {
        std::string broken = legacy ? legacyFile(file) : file;
        // The unreadable file is kept under a new name, replacing one set aside before, and the
        // change starts from an empty tree. legacy is cleared because that file has already been
        // moved away.
        std::string aside = broken + ".broken";
        if (rename(broken.c_str(), aside.c_str()) != 0 && errno != ENOENT) return false;
        legacy = false;
    }
    bool changed = false;
    // False from the change means the operation failed, for example a value to delete was not
    // found, and nothing is saved. True without changed succeeds without writing the file.
    if (!change(tree, changed)) return false;
    if (!changed) return true;
    if (!saveStore(file, tree)) return false;
    // The earlier version's store now lives on in the XML store.
    if (legacy) unlink(legacyFile(file).c_str());
    return true;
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

// Null or an empty text goes back to the environment's folder. Trailing slashes are cut, but a
// lone "/" stays. The file path is worked out anew for each operation, so the new folder counts
// from the next one.
void FRegistry::setStoreFolder(const char8* folder) {
    std::lock_guard<std::mutex> guard(storeMutex);
    storeFolderOverride = folder ? folder : "";
    while (storeFolderOverride.size() > 1 && storeFolderOverride.back() == '/')
        storeFolderOverride.pop_back();
}

// Answers where the store would be, whether or not the file exists. Without a folder or with a
// root outside 0 to 2, out is emptied and the result is false.
bool FRegistry::getStoreFile(int32 root, String& out) {
    std::lock_guard<std::mutex> guard(storeMutex);
    std::string file = storeFile(root);
    out.fromUTF8(file.c_str());
    return !file.empty();
}

// The hook runs inside saveStore with the mutex and the lock file held, so it must not call
// registry operations. Null turns it off.
void FRegistry::setSaveInterruptHook(void (*hook)()) {
    saveInterruptHook = hook;
}

bool FRegistry::splitPath(const FNPath& path, String& keyText, String& valueName) {
    std::vector<std::u16string> key;
    std::u16string name;
    bool ok = locate(path, false, key, name);
    std::u16string joined;
    for (const auto& part : key) joined += (joined.empty() ? u"" : u"\\") + part;
    keyText.assign(joined.c_str());
    valueName.assign(name.c_str());
    return ok;
}

// Returns the stored size, and with null data just that size, so a caller can ask before
// allocating. A buffer that is too small gives 0 and is not touched. The type is compared after
// copying, so on a mismatch the result is 0 although data was filled. An expectedType of -1
// accepts any type. A value without bytes also gives 0, like a missing one.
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
        return expectedType == -1 || expectedType == value->type ? stored : 0;
    });
}

// Creates missing keys on the way and replaces both the type and the data of an existing value.
// The store is rewritten even if the content stays the same. The result is the size, so a
// successful write of zero bytes cannot be told from a failure.
int32 FRegistry::writeValue(int32 root, const FNPath& path, const void* data, int32 size, int32 type) {
    std::vector<std::u16string> key;
    std::u16string name;
    if (!validRoot(root) || !locate(path, false, key, name) || size < 0 || (size > 0 && !data)) return 0;
    bool ok = changeStore(root, [&](RegKey& tree, bool& changed) {
        RegKey* k = findKey(tree, key, true);
        RegValue* value = findValue(*k, name);
        if (!value) {
            k->values.push_back(RegValue());
            // The pointer is taken after push_back, which may have moved the vector's elements.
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
    // The lowest byte comes first whatever the machine's byte order: 2C 01 00 00 is 44 + 1 * 256 =
    // 300. The top byte is widened to uint32 so that the shift by 24 does not run into the sign
    // bit of an int.
    value = static_cast<int32>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32(bytes[3]) << 24));
    return true;
}

bool FRegistry::writeInt(int32 root, const FNPath& path, int32 value) {
    uint32 v = static_cast<uint32>(value);
    uint8 bytes[4] = {uint8(v), uint8(v >> 8), uint8(v >> 16), uint8(v >> 24)};
    return writeValue(root, path, bytes, 4, kRegDword) == 4;
}

bool FRegistry::readString(int32 root, const FNPath& path, String& value) {
    // This size is the largest in the key and so enough for the wanted value. The store is loaded
    // a second time for the value itself; if another process has made it longer meanwhile,
    // readValue gives 0 and the call fails.
    int32 n = getValueBufferSize(root, path);
    if (n <= 0) return false;
    std::vector<uint8> buffer(static_cast<size_t>(n));
    int32 read = readValue(root, path, buffer.data(), n, kRegSz);
    if (read <= 0) return false;
    std::u16string text;
    // The text ends at the first zero character or at the end of the data, and an odd last byte is
    // ignored. Data that holds just the zero gives an empty text and true.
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
    bytes.reserve((t.size() + 1) * 2);
    for (char16 c : t) {
        bytes.push_back(static_cast<uint8>(c));
        bytes.push_back(static_cast<uint8>(c >> 8));
    }
    // The closing zero is part of the stored data: "Hi" becomes 48 00 69 00 00 00. Even an empty
    // or null text thus has two bytes, so the size writeValue returns on success is never 0.
    bytes.push_back(0);
    bytes.push_back(0);
    int32 size = static_cast<int32>(bytes.size());
    return writeValue(root, path, bytes.data(), size, kRegSz) == size;
}

bool FRegistry::readIntText(int32 root, const FNPath& path, int32& value) {
    String text;
    return readString(root, path, text) && text.scanInt32(value);
}

// Stored as decimal text in a string value, so readInt, which asks for the binary type, does not
// find it; readIntText is its counterpart.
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
    // The format keeps six decimals, so 0.1234567 is stored as "0.123457" and smaller parts are
    // lost.
    text.printf("%f", value);
    return writeString(root, path, text.text16());
}

// The path's value name plays no part: values of 4, 10 and 2 bytes in the key give 10 for each of
// them. A missing or empty key gives 0.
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

int32 FRegistry::getValueType(int32 root, const FNPath& path) {
    std::vector<std::u16string> key;
    std::u16string name;
    if (!validRoot(root) || !locate(path, false, key, name)) return -1;
    return readStore(root, [&](RegKey& tree) -> int32 {
        RegKey* k = findKey(tree, key, false);
        RegValue* value = k ? findValue(*k, name) : nullptr;
        return value ? value->type : -1;
    });
}

// Counts the direct entries of one kind, not those of deeper keys. A missing key gives 0, as an
// empty one does.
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

// The index starts at 0 and follows insertion order for values and the order of the folded names
// for keys. Each call loads the store again, so entries added or deleted between calls can shift
// what an index means. The name is copied to found because the tree is gone when readStore
// returns.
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
    keyPath.getFullPath(full);
    out.setFullPath(full.text16(), FPath::kFolder);
    out.append(found.c_str(), values ? FPath::kFile : FPath::kFolder);
    return true;
}

// A missing key counts as empty, and so does a key without sub-keys that holds a single value; two
// values or one sub-key make it non-empty.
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
                // Returns at once, as erase made the iterator invalid; names are unique within a
                // key, so there is no second match.
                return true;
            }
        }
        return false;
    });
}

// A path that is not a folder deletes a value instead. A key goes with all its values and
// sub-keys, since the map entry owns the whole subtree.
bool FRegistry::deleteKey(int32 root, const FNPath& path) {
    if (!path.isFolder()) return deleteValue(root, path);
    std::vector<std::u16string> key;
    std::u16string name;
    if (!validRoot(root) || !locate(path, true, key, name)) return false;
    return changeStore(root, [&](RegKey& tree, bool& changed) {
        // locate refused an empty key, so there is a last component to leave out. For a key of one
        // component the list is empty and findKey gives the root as the parent.
        std::vector<std::u16string> parentParts(key.begin(), key.end() - 1);
        RegKey* parent = findKey(tree, parentParts, false);
        if (!parent) return false;
        auto it = parent->keys.find(foldRegistryName(key.back()));
        if (it == parent->keys.end()) return false;
        parent->keys.erase(it);
        changed = true;
        return true;
    });
}
