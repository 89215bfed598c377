/*
 * Keeps key bytes, and a store that collects keys by name from a folder of key files and from the
 * registry. setBytes and fromHexText fill a key, and the other ways of filling one end in these
 * two; both start with clear, which overwrites the old bytes with zeros. The store owns copies:
 * both loaders go through addKey, where a later key replaces an earlier one of the same name, so
 * the order of loading decides which one stays. saveKeyFile writes files with the extension and
 * permissions that loadFromFolder accepts.
 */
#include "sequencer/foundation/compression/fencryptionkey.h"

#include "sequencer/base/objects/diaglog.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/foundation/files/fbesidepath.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fregistry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

CMOBJECT_REGISTER(FEncryptionKey, CmObject, 0)

namespace {

// Reads a pair the way "%x" does: characters that cannot begin a number are skipped, then hex
// digits are taken; 0 when none comes.
// Reads a pair as "%x" does: a sign may begin the number ("-1" is 0xFFFFFFFF, low byte 0xFF);
// characters that cannot begin one are skipped.
uint8 scanHexPair(const char8* pair, int32 n) {
    // If nothing in the pair can begin a number, i reaches n and the result is 0: "zz" gives 0,
    // while "g5" and "5g" both give 5.
    int32 i = 0;
    while (i < n && hexDigitValue(pair[i]) < 0 && pair[i] != '-' && pair[i] != '+') ++i;
    bool negative = false;
    if (i < n && (pair[i] == '-' || pair[i] == '+')) negative = pair[i++] == '-';
    uint32 value = 0;
    for (; i < n && hexDigitValue(pair[i]) >= 0; ++i)
        value = value * 16 + static_cast<uint32>(hexDigitValue(pair[i]));
    // Unsigned subtraction wraps by definition: "-2" becomes 0xFFFFFFFE, of which the low byte
    // 0xFE is kept.
    if (negative) value = 0u - value;
    return static_cast<uint8>(value & 0xFF);
}

} // namespace

FEncryptionKey::FEncryptionKey(const void* data, int32 length) {
    setBytes(data, length);
}

FEncryptionKey::FEncryptionKey(const FEncryptionKey& other) : CmObject(other) {
    assign(other);
}

FEncryptionKey::~FEncryptionKey() {
    clear();
}

void FEncryptionKey::clear() {
    // Key bytes do not linger in freed memory.
    if (bytes.getMemory() && bytes.getSize() > 0) std::memset(bytes.getMemory(), 0, bytes.getSize());
    bytes.setFillSize(0);
}

void FEncryptionKey::setBytes(const void* data, int32 length) {
    // Comes before the null test, so null data leaves an empty key. For the same reason data must
    // not point into this key's own bytes.
    clear();
    if (!data) return;
    // A negative length marks zero-terminated text; the terminator does not become part of the
    // key.
    if (length < 0) length = static_cast<int32>(std::strlen(static_cast<const char8*>(data)));
    if (length > 0) bytes.put(data, static_cast<uint32>(length));
}

void FEncryptionKey::assign(const FEncryptionKey& other) {
    // Without this test setBytes would wipe the bytes before copying them.
    if (&other == this) return;
    setBytes(other.getData(), other.getLength());
}

void FEncryptionKey::fromHexText(const char8* text, int32 count) {
    clear();
    if (!text) return;
    if (count < 0) count = static_cast<int32>(std::strlen(text));
    for (int32 i = 0; i < count; i += 2) {
        // An odd count leaves a single digit for the last byte: "abc" gives 0xAB and 0x0C.
        int32 n = i + 1 < count ? 2 : 1;
        bytes.put(scanHexPair(text + i, n));
    }
}

String& FEncryptionKey::toHexText(String& out) const {
    out.assign("");
    static const char8 digits[] = "0123456789abcdef";
    const uint8* data = getData();
    for (int32 i = 0; i < getLength(); ++i) {
        out.append(digits[data[i] >> 4]);
        out.append(digits[data[i] & 0x0F]);
    }
    return out;
}

void FEncryptionKey::generateRandom(int32 hexDigits) {
    if (hexDigits <= 0) hexDigits = 32;
    std::string text;
    // hexDigits counts digits, not bytes, and each id supplies 32 of them, rounded up: 40 digits
    // take (40 + 31) / 32 = 2 ids, of which the first 40 digits become a 20-byte key.
    for (int32 i = 0; i < (hexDigits + 31) / 32; ++i) {
        FUID id;
        id.generate();
        char8 digits[40] = {};
        id.toString(digits);
        text.append(digits, 32);
    }
    fromHexText(text.c_str(), hexDigits);
    std::memset(text.data(), 0, text.size());
}

bool FEncryptionKey::isEqual(const CmObject* other) const {
    if (other && other->isA("FEncryptionKey")) {
        auto* key = static_cast<const FEncryptionKey*>(other);
        // Lengths are compared first, so memcmp stays within both keys, and for two empty keys it
        // is not called.
        return key->getLength() == getLength() &&
               (getLength() == 0 || std::memcmp(key->getData(), getData(), getLength()) == 0);
    }
    return CmObject::isEqual(other);
}

const FFileType& keyFileType() {
    static FFileType type(u"Key File", nullptr, u"key", u"key");
    return type;
}

KeyStore::KeyStore(const char16* storeName) : name(storeName && storeName[0] ? storeName : u"Keys") {}

KeyStore::~KeyStore() {
    for (Entry& entry : keys) entry.key->release();
}

void KeyStore::addKey(const ConstString& keyName, const FEncryptionKey& key) {
    // The replaced key is released here, so a pointer that findKey gave out for it must not be
    // used afterwards unless its holder added a reference.
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (it->name.compare(keyName) == 0) {
            it->key->release();
            keys.erase(it);
            break;
        }
    }
    // The store keeps a clone, so the caller's key may be a local that is destroyed right after,
    // as in both loaders.
    keys.push_back({String(keyName), static_cast<FEncryptionKey*>(key.clone())});
}

FEncryptionKey* KeyStore::findKey(const ConstString& keyName) const {
    for (const Entry& entry : keys)
        if (entry.name.compare(keyName) == 0) return entry.key;
    return nullptr;
}

int32 KeyStore::loadFromFolder(const FNPath& folder) {
    FNFileSystem* fs = FNFileSystem::instance();
    FNPath folderPath(folder);
    FFileIterator* iterator = fs->newIterator(&folderPath, 0);
    // The result counts the keys in the whole store, not those found in this folder.
    if (!iterator) return countKeys();
    while (FPath* entry = iterator->next()) {
        if (!entry->isFile()) continue;
        String extension;
        if (!entry->getExtension(extension) ||
            extension.compare(ConstString(keyFileType().getExtension()), ConstString::kCaseInsensitive) != 0)
            continue;
        std::string native;
        if (!FNFileSystem::toNativePath(entry, native)) continue;
        // The checks run on the opened file itself, so a file swapped in between a check and the
        // read is never taken.
        int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        // O_NONBLOCK keeps the open from hanging on a FIFO with the key extension; the S_ISREG
        // test below then drops it.
        if (fd < 0) continue;
        struct stat info;
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxKeySize) {
            ::close(fd);
            continue;
        }
        // A key that others may read is no secret any more; it is not taken.
        if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
            diagLog("KeyStore", "key file %s refused: group or others have access (mode %03o), expected 0600",
                    native.c_str(), static_cast<unsigned>(info.st_mode & 0777));
            ::close(fd);
            continue;
        }
        uint8 data[kMaxKeySize];
        int64 got = 0;
        // read may give less than asked for, so it is repeated. The limit also holds for a file
        // that has grown since fstat.
        while (got < kMaxKeySize) {
            ssize_t n = ::read(fd, data + got, static_cast<size_t>(kMaxKeySize - got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += n;
        }
        ::close(fd);
        if (got > 0) {
            String keyName;
            entry->getNameWithoutExtension(keyName, false);
            FEncryptionKey key(data, static_cast<int32>(got));
            addKey(keyName, key);
        }
        std::memset(data, 0, sizeof(data));
    }
    iterator->release();
    return countKeys();
}

namespace {

String& makerName() {
    // Allocated once and not freed, so the name stays usable while other static objects are
    // destroyed. It is shared by the stores of the whole process.
    static String* name = new String(u"Tolvane");
    return *name;
}

} // namespace

void KeyStore::setMakerName(const char16* maker) {
    makerName() = maker && maker[0] ? maker : u"Tolvane";
}

int32 KeyStore::loadFromRegistry() {
    String keyText;
    // Built anew on each call, so setMakerName has to come before the load it is meant for. With
    // maker "M" and the default store name the path is Software\M\Keys.
    keyText.printf(u"Software\\%s\\%s", makerName().text16(), name.text16());
    FNPath keyPath(keyText.text16(), FPath::kFolder);
    FRegistry& registry = FRegistry::instance();
    int32 count = registry.countEntries(kRegLocalMachine, keyPath, true);
    for (int32 i = 0; i < count; i++) {
        FNPath valuePath;
        if (!registry.enumerate(valuePath, kRegLocalMachine, keyPath, i, true)) continue;
        uint8 data[kMaxKeySize];
        int32 got = registry.readBinary(kRegLocalMachine, valuePath, data, kMaxKeySize);
        if (got > 0) {
            FEncryptionKey key(data, got);
            addKey(valuePath.getName(), key);
        }
        std::memset(data, 0, sizeof(data));
    }
    return countKeys();
}

bool KeyStore::getUserKeyFolder(FNPath& out, bool create) {
    FNPath folder(FPath::kFolder);
    if (!folder.setStandardFolder(FNPath::kUserDataFolder, u"Keys", create)) return false;
    out.assign(folder);
    return true;
}

bool KeyStore::saveKeyFile(const FNPath& folder, const ConstString& keyName, const FEncryptionKey& key) {
    String fileName(keyName);
    // loadFromFolder looks for this extension and takes the rest of the file name as the key name.
    fileName.append(u".key");
    FNPath target(fileName.text16(), folder, FPath::kFile);
    FNPath temporary = besidePath(target);
    std::string native;
    if (!FNFileSystem::toNativePath(&temporary, native)) return false;
    // Created here rather than through a stream so that the file is the user's alone from the start.
    ::unlink(native.c_str());
    // O_EXCL refuses a name that exists, which is why a leftover temporary file is unlinked just
    // before.
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    // The umask can take bits away from the mode given to open; fchmod sets exactly 0600.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    const uint8* data = key.getData();
    int32 remaining = key.getLength();
    // An empty key skips the loop and gives an empty file, which loadFromFolder does not take; nor
    // does it take one longer than kMaxKeySize.
    while (ok && remaining > 0) {
        ssize_t n = ::write(fd, data, static_cast<size_t>(remaining));
        if (n <= 0) {
            ok = false;
            break;
        }
        data += n;
        remaining -= static_cast<int32>(n);
    }
    // close stands first in the expression so that it runs after a failed write too. Its own
    // result counts because a delayed write error may show up only here.
    ok = ::close(fd) == 0 && ok;
    // The target is replaced only once the temporary file is complete, so a failure before this
    // leaves an existing key file as it was.
    if (ok) ok = FNFileSystem::instance()->replaceFile(&temporary, &target);
    if (!ok) ::unlink(native.c_str());
    return ok;
}
