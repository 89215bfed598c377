/*
 * Keeps a filter's named inputs in two parallel lists and renders lazily. An accepted new value
 * drops the cached result, and the next read of the output calls the subclass's render, which
 * hands its bitmap to setResult. Subclasses read their inputs through the find functions, which
 * give zero, null or false for a wrong name or kind. Names and values are matched by index alone,
 * so whatever appends to one list must append to the other.
 */
#include "sequencer/ui/graphics/filters/filterbase.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/ui/graphics/drawing/vector.h"
#include "sequencer/ui/graphics/graphics.h"

#include <vector>

namespace {

constexpr const char8* kBitmap = IBitmapFilter::kBitmap;

// Lives at file scope so that findParameter can return a reference even for an unknown name.
const FTaggedValue kNoValue;

// The kind of a value, ownership aside.
int16 kindOf(const FTaggedValue& value) {
    // The ownership bit is masked out so that an owned default object and a borrowed replacement
    // count as the same kind.
    return int16(value.type & ~FTaggedValue::kOwned);
}

// Whether object answers the interface T; the reference taken to find out is given back at once.
template <typename T> bool answers(FUnknown* object) {
    // Null answers no interface: an empty object slot is therefore reported as a bitmap, and
    // setParameter refuses a null object.
    if (!object) return false;
    T* asked = nullptr;
    if (object->queryInterface(T::iid, reinterpret_cast<void**>(&asked)) != kResultOk || !asked) return false;
    asked->release();
    return true;
}

} // namespace

struct FilterBase::Parameters {
    Parameters() {
        names.reserve(10);
        values.reserve(10);
    }

    std::vector<String> names;
    std::vector<FTaggedValue> values;
};

FilterBase::FilterBase(Graphics::IFactory* host, bool withBitmap) : host(host), parameters(new Parameters) {
    if (host) host->addRef();
    if (withBitmap) {
        // Added during construction, so the bitmap has index 0, ahead of whatever initParameters
        // appends. The typed null gives the slot the object kind, which setParameter compares new
        // values with.
        parameters->names.emplace_back(kBitmap);
        parameters->values.emplace_back(static_cast<FUnknown*>(nullptr));
    }
}

FilterBase::~FilterBase() {
    delete parameters;
    if (host) host->release();
    if (result) result->release();
}

tresult FilterBase::queryInterface(const TUID& id, void** obj) {
    if (id == IBitmapFilter::iid) {
        addRef();
        *obj = static_cast<IBitmapFilter*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

int32 FilterBase::getParameterCount(int32 direction) {
    // Every direction other than input is treated as output, which has a single parameter.
    if (direction != kFilterInput) return 1;
    return int32(parameters->names.size());
}

// An index out of range gives an empty string for inputs but null for outputs.
const char8* FilterBase::getParameterName(int32 index, int32 direction) {
    if (direction != kFilterInput) return index == 0 ? kBitmap : nullptr;
    if (index < 0 || size_t(index) >= parameters->names.size()) return "";
    return parameters->names[size_t(index)].text8();
}

int32 FilterBase::getParameterType(int32 index, int32 direction) {
    if (direction != kFilterInput) return index == 0 ? kFilterParamBitmap : kFilterParamNone;
    if (index < 0 || size_t(index) >= parameters->values.size()) return kFilterParamNone;
    const FTaggedValue& value = parameters->values[size_t(index)];
    switch (kindOf(value)) {
    case FTaggedValue::kInteger:
        return kFilterParamInt;
    case FTaggedValue::kFloat:
        return kFilterParamFloat;
    case FTaggedValue::kObject:
        return answers<IVectorValue>(value.value.object) ? kFilterParamVector : kFilterParamBitmap;
    default:
        return kFilterParamNone;
    }
}

// Linear, case-sensitive search; the first match wins, and null or an unknown name gives -1.
int32 FilterBase::indexOf(const char8* name) const {
    if (!name) return -1;
    const ConstString wanted(name);
    for (size_t i = 0; i < parameters->names.size(); i++)
        if (parameters->names[i].compare(wanted, ConstString::kCaseSensitive) == 0) return int32(i);
    return -1;
}

tresult FilterBase::setParameter(const char8* name, const FTaggedValue& value) {
    const int32 index = indexOf(name);
    if (index < 0) return kInvalidArgument;
    FTaggedValue& slot = parameters->values[size_t(index)];
    // Nothing is converted: an integer offered to a float parameter is refused.
    if (kindOf(value) != kindOf(slot)) return kInvalidArgument;
    if (kindOf(value) == FTaggedValue::kObject) {
        // Asks what the slot holds now, so this has to run before the slot is overwritten.
        const int32 kind = getParameterType(index, kFilterInput);
        const bool fits = kind == kFilterParamVector ? answers<IVectorValue>(value.value.object)
                                                     : answers<Graphics::IBitmap>(value.value.object);
        if (!fits) return kInvalidArgument;
    }
    // Reached only once all checks have passed, so a refused value leaves both the slot and the
    // cached result as they were. An accepted one drops the result even if it equals the old
    // value.
    slot = value;
    setResult(nullptr);
    return kResultOk;
}

tresult FilterBase::getParameter(const char8* name, FTaggedValue& out, int32 direction) {
    if (direction == kFilterInput) {
        const int32 index = indexOf(name);
        if (index < 0) return kInvalidArgument;
        out = parameters->values[size_t(index)];
        return kResultOk;
    }
    if (!name || ConstString(name).compare(ConstString(kBitmap), ConstString::kCaseSensitive) != 0)
        return kInvalidArgument;
    // A render that leaves no result is not remembered as failed; the next read tries again.
    if (!result) render();
    if (!result) return kResultFailed;
    out.clear();
    // The type is set without kOwned because the reference stays with the filter. The pointer is
    // covered by it only until the result is replaced or the filter is destroyed; a caller keeping
    // it longer needs a reference of its own.
    out.type = FTaggedValue::kObject;
    out.value.object = result;
    return kResultOk;
}

void FilterBase::addFloatParameter(const char8* name, double value) {
    parameters->names.emplace_back(name);
    parameters->values.emplace_back(value);
}

void FilterBase::addIntParameter(const char8* name, uint32 value) {
    parameters->names.emplace_back(name);
    // Widening from unsigned keeps the value non-negative, and findInt narrows it back unchanged:
    // 0xFFFFFFFF is stored as 4294967295.
    parameters->values.emplace_back(int64(value));
}

void FilterBase::addObjectParameter(const char8* name, FUnknown* object) {
    parameters->names.emplace_back(name);
    FTaggedValue& slot = parameters->values.emplace_back();
    // The owned bit records the reference handed over by the caller; a null object brings none, so
    // its slot stays unowned.
    slot.type = int16(FTaggedValue::kObject | (object ? FTaggedValue::kOwned : 0));
    slot.value.object = object;
}

// The reference points into the value list, so appending another parameter may invalidate it.
const FTaggedValue& FilterBase::findParameter(const char8* name) const {
    const int32 index = indexOf(name);
    return index < 0 ? kNoValue : parameters->values[size_t(index)];
}

double FilterBase::findFloat(const char8* name) const {
    const FTaggedValue& value = findParameter(name);
    // A value of another kind reads as 0.0, even an integer that could be converted.
    return value.getKind() == FTaggedValue::kFloat ? value.value.floatValue : 0.0;
}

uint32 FilterBase::findInt(const char8* name) const {
    const FTaggedValue& value = findParameter(name);
    return value.getKind() == FTaggedValue::kInteger ? uint32(value.value.intValue) : 0u;
}

FUnknown* FilterBase::findObject(const char8* name) const {
    const FTaggedValue& value = findParameter(name);
    return value.getKind() == FTaggedValue::kObject ? value.value.object : nullptr;
}

// On failure x and y are left untouched, so the caller's initial values survive.
bool FilterBase::findVector(const char8* name, double& x, double& y) const {
    FUnknown* object = findObject(name);
    IVectorValue* vector = nullptr;
    if (!object ||
        object->queryInterface(IVectorValue::iid, reinterpret_cast<void**>(&vector)) != kResultOk || !vector)
        return false;
    x = vector->getX();
    y = vector->getY();
    vector->release();
    return true;
}

Graphics::IBitmap* FilterBase::getSourceBitmap() const {
    FUnknown* object = findObject(kBitmap);
    if (!object) return nullptr;
    Graphics::IBitmap* bitmap = nullptr;
    if (object->queryInterface(Graphics::IBitmap::iid, reinterpret_cast<void**>(&bitmap)) != kResultOk ||
        !bitmap)
        return nullptr;
    // The parameter keeps the bitmap alive.
    bitmap->release();
    return bitmap;
}

Graphics::IBitmap* FilterBase::createResultBitmap() const {
    Graphics::IBitmap* source = getSourceBitmap();
    if (!source) return nullptr;
    Graphics::Point size;
    source->getSize(&size);
    return createResultBitmap(size.x, size.y);
}

Graphics::IBitmap* FilterBase::createResultBitmap(double width, double height) const {
    if (!host) return nullptr;
    Graphics::IBitmapFactory* bitmaps = host->getBitmapFactory();
    if (!bitmaps) return nullptr;
    const Graphics::Point size{width, height};
    return bitmaps->createBitmap(&size);
}

// Adds no reference itself: a filter returning its borrowed source must call addRef first, or the
// release here would later take away a reference that belongs to someone else.
void FilterBase::setResult(Graphics::IBitmap* bitmap) {
    if (result) result->release();
    result = bitmap;
}
