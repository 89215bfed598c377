/*
 * Gives callers a shared library through the class id of `IHostLibrary`: `load` opens one through
 * `FDynLibrary`, and the handle and symbol lookups answer null until that has worked. The object
 * keeps its library until it is destroyed.
 */
#include "sequencer/foundation/modules/fhostlibrary.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fpathinterface.h"
#include "sequencer/foundation/modules/fmodule.h"

namespace {

// The path text is read into a buffer of this many characters.
constexpr int32 kPathTextSize = 1024;

FUnknown* newHostLibrary() {
    return static_cast<IHostLibrary*>(new FHostLibrary);
}

MetaClass hostLibraryById(nullptr, &newHostLibrary, &IHostLibrary::iid, nullptr);

} // namespace

FHostLibrary::~FHostLibrary() {
    if (library) library->release();
}

tresult FHostLibrary::queryInterface(const TUID& id, void** obj) {
    if (id == IHostLibrary::iid) {
        addRef();
        *obj = static_cast<IHostLibrary*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

tresult FHostLibrary::load(IPath* path) {
    // One object holds one library for life: a second load answers kResultFailed and leaves the
    // first in place, while a missing path or a refused file gives kResultFalse.
    if (library) return kResultFailed;
    if (!path) return kResultFalse;
    char16 text[kPathTextSize] = {};
    if (path->getFullPath(text) != kResultOk || !text[0]) return kResultFalse;
    FNPath native(text, FPath::kFile);
    auto* loaded = new FDynLibrary(&native, false);
    if (!loaded->isLoaded()) {
        // The member is still null here, so a later load with another path can succeed.
        loaded->release();
        return kResultFalse;
    }
    library = loaded;
    return kResultOk;
}

void* FHostLibrary::getHandle() {
    return library ? library->getHandle() : nullptr;
}

void* FHostLibrary::getProcAddress(const char8* name) {
    return library && name ? library->getProcAddress(name) : nullptr;
}
