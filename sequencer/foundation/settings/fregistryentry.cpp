/*
 * Swaps registry texts while keeping the replaced value under a second name in the same key, and
 * puts that value back on request. An entry holds a root, a path and the wanted text, and hands
 * them to a backup object or straight to the registry. The backup object derives the second name
 * from the path on each call, so saving and restoring meet only if both use the same backup name.
 * The shared application name affects that name only at construction.
 */
#include "sequencer/foundation/settings/fregistryentry.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fregistry.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

CMOBJECT_REGISTER(FRegistryBackup, CmObject, 0)
CMOBJECT_REGISTER(FRegistryEntry, CmObject, 0)

namespace {

// Guards the string returned by applicationName(); callers hold it for as long as they use the
// reference.
std::mutex nameMutex;
String& applicationName() {
    static String name;
    return name;
}

// The lock covers only the copy of the name, not the link lookup. If no name is set and the lookup
// fails, the result is just ".bak".
String defaultBackupName() {
    String result;
    {
        std::lock_guard<std::mutex> guard(nameMutex);
        result = applicationName();
    }
    if (result.isEmpty()) {
        char8 buffer[4096];
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        if (n > 0) {
            // readlink does not terminate its result, hence the byte held back from the buffer
            // size.
            buffer[n] = 0;
            std::string exe(buffer);
            result.fromUTF8(exe.substr(exe.rfind('/') + 1).c_str());
        }
    }
    result.append(".bak");
    return result;
}

// The current text of a value, read the way the registry's string readers do.
bool readRegistryText(int32 root, const FNPath& path, String& out) {
    return FRegistry::instance().readString(root, path, out);
}

// The type and bytes of a value that exists (empty data included); false when there is none or
// it cannot be read whole.
bool readRegistryBytes(int32 root, const FNPath& path, int32& type, std::vector<uint8>& bytes) {
    FRegistry& registry = FRegistry::instance();
    type = registry.getValueType(root, path);
    if (type < 0) return false;
    // This is the largest size in the whole key, so it is an upper bound for this value. With
    // values of 4 and 100 bytes, the 4-byte one is read into 100 bytes and trimmed below.
    const int32 size = registry.getValueBufferSize(root, path);
    bytes.assign(size_t(std::max(0, size)), 0);
    if (size <= 0) {
        bytes.clear();
        return true;
    }
    const int32 read = registry.readValue(root, path, bytes.data(), size, type);
    // A read of 0 can mean empty data or a failure; a value that has vanished or changed type
    // meanwhile counts as a failure.
    if (read <= 0 && registry.getValueType(root, path) != type) return false;
    bytes.resize(size_t(std::max(0, read)));
    return true;
}

} // namespace

void FRegistryBackup::setApplicationName(const char16* text) {
    std::lock_guard<std::mutex> guard(nameMutex);
    applicationName().assign(text ? text : u"");
}

FRegistryBackup::FRegistryBackup(const char16* backupName) {
    if (backupName && backupName[0])
        name.assign(backupName);
    else
        name = defaultBackupName();
}

CmObject* FRegistryBackup::clone() const {
    return new FRegistryBackup(name.text16());
}

// With the name "App.bak", a value "Volume" is backed up as "App.bak.Volume" beside it, and a
// folder path as the value "App.bak" inside that key.
FNPath* FRegistryBackup::makeBackupPath(const FNPath& path) const {
    FNPath* backup = new FNPath(path);
    if (path.isFolder()) {
        backup->append(name.text16(), FPath::kFile);
    } else {
        String valueName(name);
        valueName.append(u".");
        valueName.append(path.getName());
        backup->setName(valueName.text16());
    }
    return backup;
}

// Keeps one level of history: writing "B" over "A" saves "A", and writing "C" next replaces that
// backup with "B". Writing "B" twice leaves "A" in place, because equal text returns before the
// backup is touched.
bool FRegistryBackup::backupAndWrite(int32 root, const FNPath& path, const char16* text) {
    FRegistry& registry = FRegistry::instance();
    FNPath* backup = makeBackupPath(path);
    String current;
    const bool isText = readRegistryText(root, path, current);
    String newText(text ? text : u"");
    bool result;
    if (isText && current.compare(newText) == 0) {
        result = true;
    } else {
        std::vector<uint8> bytes;
        int32 type = kRegNone;
        if (!isText && readRegistryBytes(root, path, type, bytes)) {
            // A value of another type is kept with its own type and bytes.
            registry.writeValue(root, *backup, bytes.data(), int32(bytes.size()), type);
        } else {
            String old(isText ? current : String(kNoValueMarker));
            registry.writeString(root, *backup, old.text16());
        }
        result = registry.writeString(root, path, newText.text16());
    }
    backup->release();
    return result;
}

bool FRegistryBackup::restore(int32 root, const FNPath& path) {
    FRegistry& registry = FRegistry::instance();
    FNPath* backup = makeBackupPath(path);
    String old;
    bool result = false;
    // Text is tried first because the marker for an absent value is itself stored as text.
    if (readRegistryText(root, *backup, old)) {
        if (old.compare(String(kNoValueMarker)) == 0) {
            registry.deleteValue(root, path);
            registry.deleteValue(root, *backup);
            result = true;
        } else if (registry.writeString(root, path, old.text16())) {
            // The backup goes only after the write succeeded, so a failed restore can be repeated.
            registry.deleteValue(root, *backup);
            result = true;
        }
    } else {
        std::vector<uint8> bytes;
        int32 type = kRegNone;
        if (readRegistryBytes(root, *backup, type, bytes) &&
            registry.writeValue(root, path, bytes.data(), int32(bytes.size()), type) == int32(bytes.size())) {
            registry.deleteValue(root, *backup);
            result = true;
        }
    }
    backup->release();
    return result;
}

// ---------------------------------------------------------------------------------------------

FRegistryEntry::FRegistryEntry(int32 root, FNPath* path, const char16* text)
    : root(root), path(path), text(text ? text : u"") {}

FRegistryEntry::~FRegistryEntry() {
    if (path) path->release();
}

CmObject* FRegistryEntry::clone() const {
    // The constructor takes over a reference, so one is added for the copy; both entries then
    // share the same path object.
    if (path) path->addRef();
    return new FRegistryEntry(root, path, text.text16());
}

bool FRegistryEntry::apply(FRegistryBackup* backup) {
    if (!path) return false;
    if (backup) return backup->backupAndWrite(root, *path, text.text16());
    return FRegistry::instance().writeString(root, *path, text.text16());
}

bool FRegistryEntry::restore(FRegistryBackup* backup) {
    if (!backup || !path) return false;
    return backup->restore(root, *path);
}

bool FRegistryEntry::isApplied() {
    String current;
    return path && readRegistryText(root, *path, current) && current.compare(text) == 0;
}
