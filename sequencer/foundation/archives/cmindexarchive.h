// `CmIndexArchive`: the binary object archive of document commands, device and port settings and
// network message bodies. While writing it numbers every class and object it writes (1, 2, 3, ...
// in order of first appearance) and writes a later occurrence as its number; while reading it keeps
// what it read in a table indexed by those numbers. The format carries no lengths, so a failed
// object ends what can be read.
//
// Reading treats the bytes as untrusted: numbers are checked against the table, created objects
// are type-tested before they load, and nesting is bounded. A number that names an object still
// loading fails the read: no stored form points back at an enclosing object, and taking it would
// let a container hold itself, a cycle that is never freed. Made on the stack for one direction
// and one task by one thread; the stream is not owned. Objects read carry one reference for the
// caller; the archive keeps one of its own until it is destroyed.
#pragma once

#include "sequencer/foundation/archives/cmarchive.h"

#include <vector>

class CmBTreeDictionary;

class CmIndexArchive : public CmArchive {
public:
    static constexpr int32 kNewClass = -1;
    static constexpr uint32 kClassTag = 0x80000000u;
    static constexpr int32 kMaxNesting = 256;

    CmIndexArchive(FStream* stream, bool writing);
    ~CmIndexArchive() override;

    using CmArchive::readObject;
    using CmArchive::writeObject;
    // False when the stream fails or the object's save answers false.
    bool writeObject(CmObject* object, bool allowReference) override;
    CmObject* readObject(const char8* className, bool registerObject) override;
    bool writeClass(const MetaClass* metaClass) override;
    const MetaClass* readClass() override;
    // The class with its stored version and the tag read.
    const MetaClass* readClass(int16& version, int32& tag);

    // The number given to an address while writing; 0 when none.
    int32 numberOf(const void* address) const;
    // Gives the address the next number.
    void registerAddress(const void* address);

private:
    struct ReadEntry {
        int16 version;
        const void* item; // a MetaClass for a class entry, a CmObject for an object entry
        bool isClass;
        // While the object's own load runs: a back-reference to it then would make it hold itself.
        bool loading = false;
    };

    int32 nextIndex = 1;
    int32 nesting = 0;
    std::vector<ReadEntry> readTable;
    CmBTreeDictionary* written = nullptr;
};
