#include "sequencer/foundation/archives/cmarchive.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/streams/fstream.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Registered at start-up and read by savers on the main thread; the lock only keeps a late
// registration from another thread safe.
std::mutex& hookLock() {
    static std::mutex lock;
    return lock;
}

std::vector<CmArchive::PreSaveHook>& hooks() {
    static std::vector<CmArchive::PreSaveHook> list;
    return list;
}

} // namespace

CmArchive::CmArchive(FStream* stream, int32 writing, CmArchiveCallback* callback)
    : stream(stream), writing(writing), callback(callback), errors(new TArray<int32>(0, 10)) {}

CmArchive::~CmArchive() {
    delete errors;
}

CmObject* CmArchive::readObject(const char8* className) {
    return readObject(className, true);
}

bool CmArchive::writeObject(CmObject* object) {
    return writeObject(object, true);
}

int32 CmArchive::getVersion() {
    return classVersion;
}

int32 CmArchive::getClassVersion(const char8*) {
    return 0;
}

bool CmArchive::retainObject(CmObject*) {
    return false;
}

int32 CmArchive::countErrors() const {
    return errors->total();
}

int32 CmArchive::getError(int32 index) const {
    return errors->at(index);
}

int32 CmArchive::checkStream() {
    if (status == kStreamError) return kStreamError;
    if (stream && !stream->isOk()) setError(kStreamError, nullptr);
    return status;
}

void CmArchive::setError(int32 code, const char8* name) {
    if (callback) callback->onError(code, name);
    if (status != kStreamError) status = code;
    if (!errors->contains(code)) errors->add(code);
}

void CmArchive::resetStatus() {
    if (status != kStreamError) status = 0;
}

CmObject* CmArchive::createObject(const MetaClass* metaClass, const char8* expectedClass) {
    if (classFilter && (!metaClass || !classFilter(classFilterContext, metaClass))) {
        setError(kObjectError, metaClass ? metaClass->getClassName() : expectedClass);
        return nullptr;
    }
    FUnknown* made = metaClass ? metaClass->createInstance() : nullptr;
    CmObject* object = made ? castToCmObject(made) : nullptr;
    if (!object || (expectedClass && !object->isTypeOf(expectedClass, true))) {
        if (made) made->release();
        setError(kObjectError,
                 expectedClass ? expectedClass : (metaClass ? metaClass->getClassName() : nullptr));
        return nullptr;
    }
    return object;
}

bool CmArchive::wouldHoldItself(const CmObject* const* inProgress, size_t count, const CmObject* target) {
    const CmObject* const* end = inProgress + count;
    const CmObject* const* at = std::find(inProgress, end, target);
    if (at == end) return false;
    for (; at != end; ++at)
        if (!(*at)->isTypeOf("CmContainer", true) && !(*at)->isTypeOf("CmAssociation", true) &&
            !(*at)->isTypeOf("FAttributes", true) && !(*at)->isTypeOf("UNode", true))
            return false;
    return true;
}

void CmArchive::addPreSaveHook(PreSaveHook hook) {
    if (!hook) return;
    std::lock_guard<std::mutex> guard(hookLock());
    hooks().push_back(hook);
}

void CmArchive::runPreSaveHooks() {
    std::vector<PreSaveHook> copy;
    {
        std::lock_guard<std::mutex> guard(hookLock());
        copy = hooks();
    }
    for (PreSaveHook hook : copy) hook();
}

void CmArchive::removePreSaveHooks() {
    std::lock_guard<std::mutex> guard(hookLock());
    hooks().clear();
}
