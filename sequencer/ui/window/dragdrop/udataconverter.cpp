/*
 * Answers each question from the wrapped source when it has the form asked for, and otherwise from
 * a cache that the make methods fill by conversion. The can methods only ask the converters
 * whether a conversion exists, so a positive "has" does not promise that the later conversion
 * succeeds. The public methods test the source for null before they call a can or make method, and
 * those helpers rely on it. A conversion that yields nothing leaves its cache empty and is tried
 * again at the next request.
 */
#include "sequencer/ui/window/dragdrop/udataconverter.h"

#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/converters/converter.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"

namespace {

constexpr const char8* kAnyDataObjectClass = "CmObject";

// What a converter made, as the object it is (the caller's reference handed over), or null; a
// made object of the wrong kind is released.
CmObject* convertedOfClass(FUnknown* made, const char8* className) {
    // The caller's reference on made ends here in either case: it moves into the returned object
    // or is released. The class check is what makes the callers' static casts to the string and
    // bitmap types valid.
    if (!made) return nullptr;
    CmObject* object = castToCmObject(made);
    if (object && object->isTypeOf(className)) return object;
    made->release();
    return nullptr;
}

// object converted to any program object, or object itself with a reference added.
FObject* asDataObject(FObject* object) {
    // Both paths leave the caller with one reference to release, so it need not know whether a
    // conversion took place.
    if (CmObject* made =
            convertedOfClass(Converter::instance().convert(object, kAnyDataObjectClass), kAnyDataObjectClass))
        return made;
    object->addRef();
    return object;
}

FUnknown* dataSourceUnknown(IDataSource* source) {
    return source;
}

} // namespace

// The caller keeps its own reference to source and still has to release it.
UDataConverter::UDataConverter(IDataSource* source, int32 conversionFlag)
    : source(source), conversionFlag(conversionFlag) {
    if (source) source->addRef();
}

// The pointers are shared rather than cloned, so each one gains a reference that the copy's
// destructor gives back. Forms not converted yet are converted by the two converters separately.
UDataConverter::UDataConverter(const UDataConverter& other)
    : CmObject(other), IDataSource(), source(other.source), conversionFlag(other.conversionFlag),
      bitmap(other.bitmap), string(other.string) {
    if (source) source->addRef();
    if (bitmap) bitmap->addRef();
    if (string) string->addRef();
    for (FObject* object : other.objects) {
        object->addRef();
        objects.push_back(object);
    }
    for (FObject* path : other.paths) {
        path->addRef();
        paths.push_back(path);
    }
}

UDataConverter::~UDataConverter() {
    for (FObject* object : objects) object->release();
    for (FObject* path : paths) path->release();
    if (bitmap) bitmap->release();
    if (string) string->release();
    if (source) source->release();
}

tresult UDataConverter::queryInterface(const TUID& id, void** obj) {
    if (obj && id == IDataSource::iid) {
        addRef();
        *obj = static_cast<IDataSource*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

// Until the list is made, the answer comes from the source's other forms. With flag 0 and a source
// holding only text this is true without converting; with flag 1 the list stays empty and it is
// false.
bool UDataConverter::hasObjects() {
    if (!source) return false;
    if (source->hasObjects()) return true;
    if (objects.empty() && conversionFlag == kConvertAll)
        return source->hasFiles() || source->hasText() || source->hasBitmap();
    return !objects.empty();
}

int32 UDataConverter::objectCount() {
    if (!source) return 0;
    if (source->hasObjects()) return source->objectCount();
    makeObjects();
    return static_cast<int32>(objects.size());
}

FObject* UDataConverter::objectAt(int32 index) {
    if (!source) return nullptr;
    if (source->hasObjects()) return source->objectAt(index);
    makeObjects();
    return index >= 0 && index < static_cast<int32>(objects.size()) ? objects[size_t(index)] : nullptr;
}

// The order of files, text and bitmap fixes the indexes: two files, a text and a bitmap become
// objects 0, 1, 2 and 3. A file entry that the source answers as null is skipped and takes no
// index.
void UDataConverter::makeObjects() {
    if (!objects.empty() || conversionFlag != kConvertAll) return;
    const int32 files = source->fileCount();
    for (int32 i = 0; i < files; i++)
        if (FPath* file = source->fileAt(i)) objects.push_back(asDataObject(file));
    String text;
    if (source->hasText() && source->getText(text)) {
        // The new string starts with one reference of ours. asDataObject returns a reference of
        // its own, so ours is dropped once the list holds the result.
        auto* held = new CmString(text);
        objects.push_back(asDataObject(held));
        held->release();
    }
    if (source->hasBitmap())
        if (UBitmap* image = source->getBitmap()) {
            // The source only lends its bitmap, and the destructor releases every entry of the
            // list, so a reference is added. The bitmap goes in as it is, without a conversion.
            image->addRef();
            objects.push_back(image);
        }
}

bool UDataConverter::hasText() {
    if (!source) return false;
    return source->hasText() || canMakeString();
}

bool UDataConverter::getText(String& text) {
    if (!source) return false;
    if (source->hasText()) return source->getText(text);
    makeString();
    if (!string) return false;
    text = string->getString();
    return true;
}

// Asks in the order makeString converts: the source as a whole, then its objects one by one.
bool UDataConverter::canMakeString() {
    if (string) return true;
    Converter& converters = Converter::instance();
    if (converters.canConvertToString(dataSourceUnknown(source))) return true;
    if (!source->hasObjects()) return false;
    const int32 count = source->objectCount();
    for (int32 i = 0; i < count; i++)
        if (FObject* object = source->objectAt(i); object && converters.canConvertToString(object))
            return true;
    return false;
}

void UDataConverter::makeString() {
    if (string) return;
    Converter& converters = Converter::instance();
    // When a converter accepts the source as a whole, its result is final: the objects are not
    // tried, even if that conversion gives null.
    if (converters.canConvertToString(dataSourceUnknown(source))) {
        string = static_cast<CmString*>(
            convertedOfClass(converters.convertToString(dataSourceUnknown(source)), Converter::kStringClass));
        return;
    }
    if (!source->hasObjects()) return;
    const int32 count = source->objectCount();
    for (int32 i = 0; i < count && !string; i++) {
        FObject* object = source->objectAt(i);
        if (!object || !converters.canConvertToString(object)) continue;
        auto* made = static_cast<CmString*>(
            convertedOfClass(converters.convertToString(object), Converter::kStringClass));
        // An empty string counts as no result, so a later object gets its turn. If three objects
        // convert to null, an empty string and "C4", the third one is kept.
        if (made && made->getString().isEmpty()) {
            made->release();
            made = nullptr;
        }
        string = made;
    }
}

bool UDataConverter::hasRichText() {
    return source && source->hasRichText();
}

bool UDataConverter::getRichText(String& text) {
    return source && source->getRichText(text);
}

bool UDataConverter::hasFiles() {
    if (!source) return false;
    return source->hasFiles() || canMakePaths();
}

// Counts converted paths, not the source's objects. If the second of three objects has no path,
// the count is 2 and file 1 comes from object 2.
int32 UDataConverter::fileCount() {
    if (!source) return 0;
    if (source->hasFiles()) return source->fileCount();
    makePaths();
    return static_cast<int32>(paths.size());
}

FPath* UDataConverter::fileAt(int32 index) {
    if (!source) return nullptr;
    if (source->hasFiles()) return source->fileAt(index);
    makePaths();
    if (index < 0 || index >= static_cast<int32>(paths.size())) return nullptr;
    FObject* entry = paths[size_t(index)];
    // The list holds FObject pointers, so the cast goes down through CmObject to FPath, after the
    // type check has shown that the entry is one.
    return entry->isTypeOf(Converter::kPathClass) ? static_cast<FPath*>(static_cast<CmObject*>(entry))
                                                  : nullptr;
}

bool UDataConverter::canMakePaths() {
    if (!paths.empty()) return true;
    if (!source->hasObjects()) return false;
    Converter& converters = Converter::instance();
    const int32 count = source->objectCount();
    for (int32 i = 0; i < count; i++)
        if (FObject* object = source->objectAt(i); object && converters.canConvertToPath(object)) return true;
    return false;
}

void UDataConverter::makePaths() {
    // Paths already made are kept, so pointers lent out by fileAt stay valid while the converter
    // lives.
    if (!paths.empty() || !source->hasObjects()) return;
    Converter& converters = Converter::instance();
    const int32 count = source->objectCount();
    for (int32 i = 0; i < count; i++) {
        FObject* object = source->objectAt(i);
        if (!object || !converters.canConvertToPath(object)) continue;
        if (CmObject* path = convertedOfClass(converters.convertToPath(object), Converter::kPathClass))
            paths.push_back(path);
    }
}

bool UDataConverter::hasBitmap() {
    if (!source) return false;
    return source->hasBitmap() || bitmap || canMakeBitmap();
}

// The result is lent in both cases: it belongs to the source or to this converter's cache.
UBitmap* UDataConverter::getBitmap() {
    if (!source) return nullptr;
    if (source->hasBitmap()) return source->getBitmap();
    makeBitmap();
    return bitmap;
}

bool UDataConverter::canMakeBitmap() {
    Converter& converters = Converter::instance();
    if (source->hasObjects()) {
        const int32 count = source->objectCount();
        for (int32 i = 0; i < count; i++)
            if (FObject* object = source->objectAt(i); object && converters.canConvertToBitmap(object))
                return true;
    }
    // These are the source's own files. Paths this converter made from objects are not considered,
    // since the objects themselves were asked above.
    const int32 files = source->fileCount();
    for (int32 i = 0; i < files; i++)
        if (FPath* file = source->fileAt(i); file && converters.canConvertToBitmap(file)) return true;
    return false;
}

void UDataConverter::makeBitmap() {
    if (bitmap) return;
    Converter& converters = Converter::instance();
    // True ends the search. A failed conversion leaves bitmap null and the search goes on with the
    // next object or file, unlike the conversion of a whole source to a string.
    auto tryOne = [&](FObject* object) {
        if (!object || !converters.canConvertToBitmap(object)) return false;
        bitmap = static_cast<UBitmap*>(
            convertedOfClass(converters.convertToBitmap(object), Converter::kBitmapClass));
        return bitmap != nullptr;
    };
    if (source->hasObjects()) {
        const int32 count = source->objectCount();
        for (int32 i = 0; i < count; i++)
            if (tryOne(source->objectAt(i))) return;
    }
    const int32 files = source->fileCount();
    for (int32 i = 0; i < files; i++)
        if (tryOne(source->fileAt(i))) return;
}
