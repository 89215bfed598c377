/*
 * Writes and reads a graph of objects in which classes and objects share one run of numbers, so
 * both directions must hand out numbers at the same points. Writing looks an address up in a
 * dictionary and stores either its number or a full record; reading appends to a table whose index
 * is that number. A class takes its number when its record is complete, and an object takes the
 * next one before its own data. Data is read strictly in sequence: nested objects go through the
 * same archive from inside save and load.
 */
#include "sequencer/foundation/archives/cmindexarchive.h"

#include "sequencer/base/containers/cmbtree.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/findex.h"
#include "sequencer/foundation/streams/fstream.h"

CmIndexArchive::CmIndexArchive(FStream* stream, bool writing) : CmArchive(stream, writing ? 1 : 0) {
    if (writing) {
        written = new CmBTreeDictionary(3);
        // The dictionary owns the FPointer and FIndex objects that registerAddress creates, so
        // releasing it frees them.
        written->ownership = CmContainer::kOwning;
    } else {
        readTable.reserve(4096);
        // Fills slot 0, because tag 0 stands for a null object and numbering starts at 1.
        readTable.push_back(ReadEntry{0, nullptr, false, false});
    }
}

CmIndexArchive::~CmIndexArchive() {
    if (written) written->release();
    for (ReadEntry& entry : readTable)
        if (!entry.isClass && entry.item) static_cast<CmObject*>(const_cast<void*>(entry.item))->release();
}

int32 CmIndexArchive::numberOf(const void* address) const {
    if (!written) return 0;
    FPointer key(address);
    auto* index = static_cast<FIndex*>(written->valueFor(&key));
    // Zero can mean "no number" because nextIndex starts at 1.
    return index ? index->getIndex() : 0;
}

void CmIndexArchive::registerAddress(const void* address) {
    int32 number = nextIndex++;
    if (written) written->add(new FPointer(address), new FIndex(number));
}

bool CmIndexArchive::writeClass(const MetaClass* metaClass) {
    if (!stream || !metaClass) return false;
    // A known class is written as its number with the top bit set: class 3 becomes 0x80000003, a
    // negative int32 that cannot be mistaken for an object number.
    if (int32 number = numberOf(metaClass)) return stream->writeInt32(int32(kClassTag + uint32(number)));
    if (!stream->writeInt32(kNewClass) || !stream->writeStr8(metaClass->getClassName()) ||
        !stream->writeInt16(metaClass->getVersion()))
        return false;
    registerAddress(metaClass);
    return true;
}

bool CmIndexArchive::writeObject(CmObject* object, bool allowReference) {
    if (!isWriting() || !stream || checkStream() != 0) return false;
    // A null object is the single tag 0 and takes no number.
    if (!object) return stream->writeInt32(0) && checkStream() == 0;
    // With allowReference false the object is neither looked up nor numbered. The reader must pass
    // the same choice as registerObject, or all later numbers shift.
    if (allowReference)
        if (int32 number = numberOf(object)) return stream->writeInt32(number) && checkStream() == 0;
    const MetaClass* metaClass = object->getMetaClass();
    if (!metaClass || !writeClass(metaClass)) {
        setError(kStreamError, object->getClassName());
        return false;
    }
    // Must come after writeClass and before save. The first object of a new class gives class 1,
    // object 2, and the objects inside it start at 3; the reader fills its table in that order.
    if (allowReference) registerAddress(object);
    if (!object->save(*this)) {
        setError(kStreamError, object->getClassName());
        return false;
    }
    return checkStream() == 0;
}

const MetaClass* CmIndexArchive::readClass() {
    int16 version = 0;
    int32 tag = 0;
    return readClass(version, tag);
}

const MetaClass* CmIndexArchive::readClass(int16& version, int32& tag) {
    version = 0;
    tag = 0;
    if (!stream || !stream->readInt32(tag)) {
        setError(kStreamError, nullptr);
        return nullptr;
    }
    if (tag == kNewClass) {
        String name;
        if (!stream->readStringRecord(name) || !stream->readInt16(version)) {
            setError(kStreamError, nullptr);
            return nullptr;
        }
        ClassFactory* factory = ClassFactory::instance();
        const MetaClass* found = factory && !name.isEmpty() ? factory->findByName(name.text8()) : nullptr;
        // Unknown classes take their number all the same, so later numbers stay aligned.
        readTable.push_back(ReadEntry{version, found, true, false});
        if (!found) setError(kObjectError, name.text8());
        return found;
    }
    if (tag < 0 && tag != kNewClass) {
        // Undoes the tag: 0x80000003 gives 3. The number must lie inside the table and name a
        // class entry, since item is cast without a further test.
        uint32 number = uint32(tag) - kClassTag;
        if (number > 0 && number < readTable.size() && readTable[number].isClass) {
            version = readTable[number].version;
            return static_cast<const MetaClass*>(readTable[number].item);
        }
    }
    // Reached for 0 and for object numbers as well; readObject uses the tag to tell a null object
    // from a back-reference.
    return nullptr;
}

CmObject* CmIndexArchive::readObject(const char8* className, bool registerObject) {
    if (isWriting() || !stream) return nullptr;
    // An error from an earlier object is cleared, but a stream error stays, since the position in
    // the data is then lost.
    if (status != kStreamError) status = 0;
    if (nesting >= kMaxNesting) {
        setError(kStreamError, className);
        return nullptr;
    }
    int16 version = 0;
    int32 tag = 0;
    const MetaClass* metaClass = readClass(version, tag);
    if (!metaClass) {
        // Tag 0 is a stored null and returns without setting an error.
        if (status == kStreamError || tag == 0) return nullptr;
        if (tag > 0 && uint32(tag) < readTable.size() && !readTable[size_t(tag)].isClass &&
            readTable[size_t(tag)].item && !readTable[size_t(tag)].loading) {
            auto* object = static_cast<CmObject*>(const_cast<void*>(readTable[size_t(tag)].item));
            if (!className || object->isTypeOf(className, true)) {
                // The table keeps its own reference, so the caller needs another.
                object->addRef();
                return object;
            }
        }
        setError(kObjectError, className);
        return nullptr;
    }
    CmObject* object = createObject(metaClass, className);
    // Kept as an index, because nested reads append to readTable and may move its entries.
    size_t entry = readTable.size();
    // The table keeps a reference of its own, so a back-reference never meets an object its
    // first reader has already let go.
    if (registerObject) {
        // The entry is added even when object is null, so that the number is used up as it was in
        // writing.
        readTable.push_back(ReadEntry{0, object, false, false});
        if (object) object->addRef();
    }
    if (!object) return nullptr;
    // Nested objects set classVersion to their own stored version; the enclosing load must find
    // its own again afterwards.
    int32 savedVersion = classVersion;
    classVersion = version;
    ++nesting;
    if (registerObject) readTable[entry].loading = true;
    bool loaded = object->load(*this);
    if (registerObject) readTable[entry].loading = false;
    --nesting;
    classVersion = savedVersion;
    if (!loaded) {
        if (registerObject) {
            // Clearing the item makes later back-references to this number fail. The two releases
            // drop the table's reference and the one meant for the caller.
            readTable[entry].item = nullptr;
            object->release();
        }
        object->release();
        setError(kStreamError, metaClass->getClassName());
        return nullptr;
    }
    return object;
}
