/*
 * Converts in two directions, chosen by the type of the source object: an FNPath becomes a
 * PAudioClip, and a clip becomes a clone of its path. convert runs canConvert first and relies on
 * its checks, so both always agree on what is accepted. A static start-up procedure queues a
 * single converter.
 */
#include "sequencer/audio/streams/pathtoaudioclipconverter.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/audio/paudioclip.h"

#include <cstring>
#include <mutex>

CMOBJECT_REGISTER(PathToAudioClipConverter, ObjectConverter, 0)

namespace {

const OneTimeProcedure registerStart(true, &PathToAudioClipConverter::registerConverter,
                                     "PathToAudioClipFilter", 50);

// Compares whole names, case included; a null class name matches nothing.
bool isAny(const char8* className, std::initializer_list<const char8*> names) {
    if (!className) return false;
    for (const char8* name : names)
        if (std::strcmp(className, name) == 0) return true;
    return false;
}

bool isClipClass(const char8* className) {
    return isAny(className, {"PAudioClip", "PMediaDescriptor", "MListNode", "MDataNode", "CmObject"});
}

bool isPathClass(const char8* className) {
    return isAny(className, {"FNPath", "FPath", "CmObject"});
}

// Whether the path names an audio file whose header reads.
bool namesReadableAudioFile(FNPath* path) {
    auto* file = new AudioFile(path, false);
    const bool readable = file->isValid();
    file->release();
    return readable;
}

// Null both for an object that is no clip and for a clip without a path. The pointer is handed on
// without a reference for the caller, so convert clones it.
FNPath* clipPath(CmObject* object) {
    PAudioClip* clip = castToAudioClip(object);
    return clip ? clip->getPath() : nullptr;
}

} // namespace

tresult PathToAudioClipConverter::canConvert(FUnknown* object, const char8* className) {
    CmObject* source = castToCmObject(object);
    if (!source) return kResultFalse;
    // The class name is tested first, so the file is opened only for a target that could be met.
    if (source->isTypeOf("FNPath"))
        return isClipClass(className) && namesReadableAudioFile(static_cast<FNPath*>(source)) ? kResultOk
                                                                                              : kResultFalse;
    if (clipPath(source)) return isPathClass(className) ? kResultOk : kResultFalse;
    return kResultFalse;
}

FUnknown* PathToAudioClipConverter::convert(FUnknown* object, const char8* className) {
    // After this check source is not null and, for a clip, clipPath gives a path, so neither is
    // tested again below.
    if (canConvert(object, className) != kResultOk) return nullptr;
    CmObject* source = castToCmObject(object);
    if (source->isTypeOf("FNPath")) {
        auto* clip = new PAudioClip(static_cast<FObject*>(source));
        // A readable header does not settle it: a clip that ends up without audio is released and
        // the answer is null.
        if (clip->getAudio()) return static_cast<FObject*>(clip);
        clip->release();
        return nullptr;
    }
    return static_cast<FObject*>(clipPath(source)->clone());
}

bool PathToAudioClipConverter::registerConverter() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto* converter = new PathToAudioClipConverter;
        ObjectConverter::addPendingConverter(converter);
        // Gives up the reference that new created.
        converter->release();
    });
    return true;
}
