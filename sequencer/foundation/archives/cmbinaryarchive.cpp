#include "sequencer/foundation/archives/cmbinaryarchive.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/streams/fstream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int32 kAncestorMarker = -2;
constexpr int32 kClassMarker = -1;
constexpr uint32 kClassReference = 0x80000000u;

// Counts one level of nested object reading for the lifetime of a read.
class NestingGuard {
public:
    explicit NestingGuard(int32& depth) : depth(depth) { ++depth; }
    ~NestingGuard() { --depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int32& depth;
};

} // namespace

CmBinaryArchive::CmBinaryArchive(FStream* stream, bool writing, CmArchiveCallback* callback)
    : CmArchive(stream, writing ? 1 : 0, callback), start(stream ? stream->tell() : 0) {
    if (start < 0) start = 0;
}

CmBinaryArchive::~CmBinaryArchive() {
    for (auto entry = objects.rbegin(); entry != objects.rend(); ++entry)
        for (int32 i = 0; i < entry->second.references; i++) entry->second.object->release();
}

const char8* CmBinaryArchive::nameOf(const MetaClass* metaClass) const {
    const char8* name = metaClass->getPersistentName();
    return name ? name : metaClass->getClassName();
}

int64 CmBinaryArchive::offsetNow() {
    int64 position = stream ? stream->tell() : -1;
    int64 offset = position - start;
    // Offsets travel as int32: an archive that reaches 2 GiB cannot be written or read on.
    if (position < 0 || offset < 0 || offset > INT32_MAX) {
        setError(kStreamError, nullptr);
        return -1;
    }
    return offset;
}

bool CmBinaryArchive::writeClassRecord(const MetaClass* metaClass) {
    auto known = written.find(metaClass);
    if (known != written.end()) return stream->writeInt32(int32(kClassReference | uint32(known->second)));
    for (const MetaClass* ancestor = metaClass->getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (written.count(ancestor)) break;
        int64 offset = offsetNow();
        if (offset < 0) return false;
        if (!stream->writeInt32(kAncestorMarker) || !stream->writeStr8(nameOf(ancestor)) ||
            !stream->writeInt16(ancestor->getVersion()))
            return false;
        written.emplace(ancestor, int32(offset));
    }
    int64 offset = offsetNow();
    if (offset < 0) return false;
    if (!stream->writeInt32(kClassMarker) || !stream->writeStr8(nameOf(metaClass)) ||
        !stream->writeInt16(metaClass->getVersion()))
        return false;
    written.emplace(metaClass, int32(offset));
    return true;
}

bool CmBinaryArchive::writeObject(CmObject* object, bool shared) {
    if (!isWriting() || !stream || checkStream() != 0) return false;
    if (!object) return stream->writeInt32(0) && checkStream() == 0;
    if (shared) {
        auto known = written.find(object);
        if (known != written.end()) return stream->writeInt32(known->second) && checkStream() == 0;
    }
    const MetaClass* metaClass = object->getMetaClass();
    if (!metaClass) {
        // An unregistered class could never be read back.
        setError(kStreamError, object->getClassName());
        return false;
    }
    if (!writeClassRecord(metaClass)) {
        setError(kStreamError, object->getClassName());
        return false;
    }
    int64 lengthField = stream->tell();
    int64 offset = offsetNow();
    if (offset < 0 || !stream->writeInt32(0)) return false;
    // Entered before the data, so references from inside its own data resolve to it.
    if (shared) written.emplace(object, int32(offset));
    if (!object->save(*this)) {
        setError(kStreamError, object->getClassName());
        return false;
    }
    int64 end = stream->tell();
    int64 length = end - lengthField - 4;
    if (length < 0 || length > INT32_MAX || offsetNow() < 0) {
        setError(kStreamError, object->getClassName());
        return false;
    }
    stream->seek(lengthField, FStreamer::kSeekSet);
    stream->writeInt32(int32(length));
    stream->seek(end, FStreamer::kSeekSet);
    return checkStream() == 0;
}

bool CmBinaryArchive::skipData(int32 length) {
    int64 remaining = stream->remainingBytes();
    if (length < 0 || (remaining >= 0 && length > remaining)) {
        setError(kStreamError, nullptr);
        return false;
    }
    int64 from = stream->tell();
    if (stream->seek(length, FStreamer::kSeekCurrent) != from + length) {
        setError(kStreamError, nullptr);
        return false;
    }
    return true;
}

const MetaClass* CmBinaryArchive::readClassRecord(int32& marker, int16& version, int32& length, bool follow) {
    version = 0;
    length = 0;
    int64 offset = offsetNow();
    if (offset < 0) return nullptr;
    if (!stream->readInt32(marker)) {
        setError(kStreamError, nullptr);
        return nullptr;
    }
    ClassFactory* factory = ClassFactory::instance();
    String name;
    while (marker == kAncestorMarker) {
        int16 ancestorVersion = 0;
        if (!stream->readStringRecord(name) || !stream->readInt16(ancestorVersion)) {
            setError(kStreamError, nullptr);
            return nullptr;
        }
        const MetaClass* ancestor = factory ? factory->findByName(name.text8()) : nullptr;
        classes.emplace(offset, ClassEntry{ancestor, int16(ancestor ? ancestorVersion : -1)});
        offset = offsetNow();
        if (offset < 0) return nullptr;
        if (!stream->readInt32(marker)) {
            setError(kStreamError, nullptr);
            return nullptr;
        }
    }
    if (marker >= 0) return nullptr;

    const MetaClass* found = nullptr;
    bool known = false;
    if (marker == kClassMarker) {
        if (!stream->readStringRecord(name) || !stream->readInt16(version) || !stream->readInt32(length)) {
            setError(kStreamError, nullptr);
            return nullptr;
        }
        if (length < 0) {
            setError(kNegativeLength, name.text8());
            return nullptr;
        }
        found = factory ? factory->findByName(name.text8()) : nullptr;
        classes.emplace(offset, ClassEntry{found, int16(found ? version : -1)});
        if (found) return found;
        setError(kUnknownClass, name.text8());
        known = true; // reported with its name already
    } else {
        if (!stream->readInt32(length)) {
            setError(kStreamError, nullptr);
            return nullptr;
        }
        if (length < 0) {
            setError(kNegativeLength, nullptr);
            return nullptr;
        }
        int64 classOffset = int64(uint32(marker) & 0x7FFFFFFFu);
        auto entry = classes.find(classOffset);
        // A definition the table does not know lay inside data that was skipped. Only a
        // definition before this record is looked for, and only once: a reference found there
        // is not followed again, so crafted offsets cannot loop.
        if (entry == classes.end() && follow && classOffset < offset) {
            int64 resume = stream->tell();
            int32 innerMarker = 0, innerLength = 0;
            int16 innerVersion = 0;
            if (stream->seek(start + classOffset, FStreamer::kSeekSet) == start + classOffset)
                readClassRecord(innerMarker, innerVersion, innerLength, false);
            stream->seek(resume, FStreamer::kSeekSet);
            if (status == kStreamError) return nullptr;
            entry = classes.find(classOffset);
        }
        if (entry != classes.end() && entry->second.metaClass) {
            version = entry->second.version;
            return entry->second.metaClass;
        }
    }
    // Skip the object whose class is unknown; the next record reads normally.
    if (!skipData(length)) return nullptr;
    marker = 0;
    if (!known) setError(kUnknownClass, nullptr);
    return nullptr;
}

CmObject* CmBinaryArchive::readObject(const char8* className, bool) {
    if (isWriting() || !stream) return nullptr;
    resetStatus();
    if (checkStream() != 0) return nullptr;
    if (nesting >= kMaxNesting) {
        setError(kStreamError, className);
        return nullptr;
    }
    NestingGuard guard(nesting);

    int32 marker = 0, length = 0;
    int16 version = 0;
    const MetaClass* metaClass = readClassRecord(marker, version, length, true);
    if (metaClass) {
        int64 dataStart = stream->tell();
        int64 remaining = stream->remainingBytes();
        // The length is checked before anything is made for it.
        if (remaining >= 0 && length > remaining) {
            setError(kStreamError, nameOf(metaClass));
            return nullptr;
        }
        const int64 key = dataStart - start - 4;
        const int64 dataEnd = dataStart + length;
        auto known = objects.find(key);
        if (known != objects.end()) {
            // The stream was moved back over a record already read: the object made there
            // answers, so the table entry and its reference stay as they are.
            CmObject* object = known->second.object;
            stream->seek(dataEnd, FStreamer::kSeekSet);
            if (wouldHoldItself(object) || (className && !object->isTypeOf(className, true))) {
                setError(kObjectError, className ? className : nameOf(metaClass));
                return nullptr;
            }
            object->addRef();
            return object;
        }
        CmObject* object = createObject(metaClass, className);
        if (!object) {
            skipData(length);
            return nullptr;
        }
        objects.emplace(key, ObjectEntry{object, 1, true});
        loading.push_back(object);
        int32 savedVersion = classVersion;
        classVersion = version;
        bool loaded = object->load(*this);
        classVersion = savedVersion;
        loading.pop_back();
        // Data read past the record's end belong to the records after it, which then would be
        // read a second time.
        if (loaded && stream->tell() > dataEnd) loaded = false;
        if (!loaded) {
            objects.erase(key);
            setError(kObjectError, nameOf(metaClass));
            object->release();
            stream->seek(dataEnd, FStreamer::kSeekSet);
            return nullptr;
        }
        objects.find(key)->second.loading = false;
        object->addRef();
        if (stream->tell() != dataEnd) stream->seek(dataEnd, FStreamer::kSeekSet);
        return object;
    }
    if (checkStream() != 0 || marker == 0) return nullptr;
    if (marker > 0) {
        auto entry = objects.find(int64(marker));
        if (entry != objects.end()) {
            CmObject* object = entry->second.object;
            if (!wouldHoldItself(object) && (!className || object->isTypeOf(className, true))) {
                object->addRef();
                return object;
            }
        }
    }
    setError(kObjectError, className);
    return nullptr;
}

bool CmBinaryArchive::wouldHoldItself(const CmObject* target) const {
    // Whatever the classes on the chain: the reader of this reference may be a helper that keeps
    // what it reads on the loading object's behalf (an attribute cell of a message, the user
    // list of a clip), so no object on the chain can be trusted to let it go.
    return std::find(loading.begin(), loading.end(), target) != loading.end();
}

int32 CmBinaryArchive::getClassVersion(const char8* className) {
    if (!className) return 0;
    for (const auto& entry : classes)
        if (entry.second.metaClass && std::strcmp(entry.second.metaClass->getClassName(), className) == 0)
            return entry.second.version;
    return 0;
}

bool CmBinaryArchive::retainObject(CmObject* object) {
    for (auto entry = objects.rbegin(); entry != objects.rend(); ++entry) {
        if (entry->second.object == object) {
            entry->second.references++;
            return true;
        }
    }
    return false;
}

bool CmBinaryArchive::writeClass(const MetaClass* metaClass) {
    if (!isWriting() || !stream || !metaClass || checkStream() != 0) return false;
    return writeClassRecord(metaClass) && stream->writeInt32(0) && checkStream() == 0;
}

const MetaClass* CmBinaryArchive::readClass() {
    if (isWriting() || !stream) return nullptr;
    int32 marker = 0, length = 0;
    int16 version = 0;
    const MetaClass* metaClass = readClassRecord(marker, version, length, true);
    if (metaClass) classVersion = version;
    return metaClass;
}
