#include "sequencer/foundation/archives/cmstreamarchive.h"

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/metaclass.h"

CmStreamArchive::CmStreamArchive(FStream* stream, bool writing) : CmBinaryArchive(stream, writing) {}

bool CmStreamArchive::writeRoot(CmObject* object) {
    if (!object || !isWriting()) return false;
    return writeObject(object, false) && checkStream() == 0;
}

bool CmStreamArchive::filterRoot(void* context, const MetaClass* metaClass) {
    auto* archive = static_cast<CmStreamArchive*>(context);
    // The first object the archive is asked to make is the root; every later one is made by the
    // root's own load, which type-tests what it reads.
    if (archive->rootDecided) return true;
    archive->rootDecided = true;
    return metaClass && metaClass->isTypeOf(archive->rootClass);
}

CmObject* CmStreamArchive::readRoot(const char8* className) {
    if (isWriting() || !className) return nullptr;
    rootClass = className;
    rootDecided = false;
    setClassFilter(&CmStreamArchive::filterRoot, this);
    CmObject* object = readObject(className, false);
    setClassFilter(nullptr, nullptr);
    return object;
}
