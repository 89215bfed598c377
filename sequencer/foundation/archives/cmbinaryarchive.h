// `CmBinaryArchive`: the binary object archive. It writes a graph of `CmObject`s to a byte stream
// and reads it back, creating each object again by its registered class name. Each object writes
// its own data in `save`; the archive frames it with class records (written once per archive),
// a length for every object's data, and back-references to objects and classes written earlier,
// as offsets relative to the archive's start. The format of project and pool files ("ARCH"
// chunks), of the legacy binary settings files and of in-memory object copies.
//
// Reading treats the bytes as untrusted: lengths and offsets are checked against the stream
// before they are used, class references must point back at a class definition, nesting is
// bounded, and a record that fails is skipped by its length so that the next one still reads.
// A load that reads past its record fails that record; a record met again (the stream moved back
// over it) is answered from the object table instead of being made twice. A reference to an
// object whose load is still running (the object itself or one around it) is refused, whatever
// the classes on the way: what reads it keeps it, and that cycle of references could never be
// freed. An object read completely before may be named any number of times.
// An archive is made on the stack for one direction and one task, by one thread; it does not own
// the stream. Objects read carry one reference for the caller; the archive's own references go
// away with it.
#pragma once

#include "sequencer/foundation/archives/cmarchive.h"

#include <map>
#include <unordered_map>
#include <vector>

class String;

class CmBinaryArchive : public CmArchive {
public:
    // Object data nest at most this deep while reading.
    static constexpr int32 kMaxNesting = 256;

    CmBinaryArchive(FStream* stream, bool writing, CmArchiveCallback* callback = nullptr);
    ~CmBinaryArchive() override;

    using CmArchive::readObject;
    using CmArchive::writeObject;
    bool writeObject(CmObject* object, bool shared) override;
    CmObject* readObject(const char8* className, bool shared) override;
    int32 getClassVersion(const char8* className) override;
    bool retainObject(CmObject* object) override;
    // A class record for metaClass followed by an empty object (length 0).
    bool writeClass(const MetaClass* metaClass) override;
    const MetaClass* readClass() override;

    int64 getStart() const { return start; }

private:
    struct ObjectEntry {
        CmObject* object;
        int32 references;
        bool loading; // its load has not returned yet
    };
    struct ClassEntry {
        const MetaClass* metaClass; // null when the stored name is not registered
        int16 version;              // -1 when unknown
    };

    // The stream position relative to start, or -1 (and a stream error) past 2 GiB.
    int64 offsetNow();
    bool writeClassRecord(const MetaClass* metaClass);
    // follow: a class reference to an offset the table does not know may be resolved by reading
    // the definition found there (once, never recursively).
    const MetaClass* readClassRecord(int32& marker, int16& version, int32& length, bool follow);
    // Seeks over length bytes of object data; false (stream error) when they are not there.
    bool skipData(int32 length);
    const char8* nameOf(const MetaClass* metaClass) const;
    // True when target is still loading: handing it to what reads inside its load would make it
    // hold itself.
    bool wouldHoldItself(const CmObject* target) const;

    int64 start;
    int32 nesting = 0;
    std::map<int64, ObjectEntry> objects;
    // The objects whose load is running, outermost first.
    std::vector<CmObject*> loading;
    std::map<int64, ClassEntry> classes;
    std::unordered_map<const void*, int32> written;
};
