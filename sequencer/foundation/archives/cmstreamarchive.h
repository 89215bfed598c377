// `CmStreamArchive`: the object archive of document files, one root object over an open file
// stream in the binary archive's form (`CmBinaryArchive`).
//
// A document file is outside data: it names the class of its root object. Reading asks for the
// class the caller expects, and the archive refuses any other root class before anything of it is
// made (design: a stored class name decides nothing until it passed the type test); the objects
// inside the root are made as the root's own load asks for them, each type-tested by that load.
// Made on the stack for one direction and one file, by one thread; the stream is not owned.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"

class CmStreamArchive : public CmBinaryArchive {
public:
    CmStreamArchive(FStream* stream, bool writing);

    // Writes object as the root; true only when its data reached the stream whole (the stream
    // answered no error).
    bool writeRoot(CmObject* object);
    // The root object with one reference for the caller, only when its stored class is className
    // or derives from it; a root of any other class is never created. Null on a stream error too.
    CmObject* readRoot(const char8* className);

private:
    static bool filterRoot(void* context, const MetaClass* metaClass);

    const char8* rootClass = nullptr;
    bool rootDecided = false;
};
