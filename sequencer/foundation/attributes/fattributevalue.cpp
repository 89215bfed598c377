#include "sequencer/foundation/attributes/fattributevalue.h"

#include "sequencer/base/objects/cmdelegatingunknown.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cstring>

CMOBJECT_REGISTER(FAttributeValue, CmObject, 0)
CMOBJECT_REGISTER(FStringIDAttribute, FAttributeValue, 0)
CMOBJECT_REGISTER(FIntIDAttribute, FAttributeValue, 0)

FAttributeValue::FAttributeValue(int32 creationFlags) : flags(marksOf(creationFlags)) {}

uint16 FAttributeValue::marksOf(int32 creationFlags) {
    uint16 marks = 0;
    if (creationFlags & kCreateNotStored) marks |= kNotStored;
    if (creationFlags & kCreateNotCopied) marks |= kNotCopied;
    if (creationFlags & kCreateWrittenWhole) marks |= kWrittenWhole;
    return marks;
}

FAttributeValue::FAttributeValue(const FAttributeValue& other) : CmObject(other) {
    flags = other.flags & kMarkMask;
    uint16 kind = other.getKind();
    if (kind == kInteger || kind == kFloat || (other.flags & kPointer)) {
        value = other.value;
        flags = other.flags;
    } else if (kind == kObject) {
        auto* object = static_cast<CmObject*>(other.value.pointer);
        if ((other.flags & kOwned) && object) {
            CmObject* copy = object->clone();
            if (copy) {
                value.pointer = copy;
                setFlags(kObject | kOwned);
            }
        } else {
            value.pointer = object;
            flags = other.flags;
            if ((other.flags & kShared) && object) object->addRef();
        }
    } else if (other.flags & kInterface) {
        auto* unknown = static_cast<FUnknown*>(other.value.pointer);
        FUnknown* copy = nullptr;
        if ((other.flags & kOwned) && unknown) {
            void* copyable = nullptr;
            if (unknown->queryInterface(ICopyable::iid, &copyable) == kResultOk && copyable) {
                copy = static_cast<ICopyable*>(copyable)->clone();
                static_cast<ICopyable*>(copyable)->release();
            }
        }
        if (copy) {
            value.pointer = copy;
            setFlags(kInterface | kOwned);
        } else if (other.flags & kOwned) {
            value.pointer = unknown;
            if (unknown) unknown->addRef();
            setFlags(kInterface | kShared);
        } else {
            value.pointer = unknown;
            flags = other.flags;
            if ((other.flags & kShared) && unknown) unknown->addRef();
        }
    } else if (kind == kString) {
        if (other.flags & kShared) {
            value = other.value;
            flags = other.flags;
        } else if (auto* text = static_cast<CmString*>(other.value.pointer)) {
            value.pointer = new CmString(*text);
            setFlags(kString);
        }
    }
}

FAttributeValue::~FAttributeValue() {
    clear();
}

void FAttributeValue::clear() {
    uint16 kind = getKind();
    if ((kind == kObject || (flags & kInterface)) && (flags & (kShared | kOwned)) && value.pointer) {
        if (kind == kObject)
            static_cast<CmObject*>(value.pointer)->release();
        else
            static_cast<FUnknown*>(value.pointer)->release();
    } else if (kind == kString && !(flags & kShared) && value.pointer) {
        static_cast<CmString*>(value.pointer)->release();
    }
    value.integer = 0;
    flags &= kMarkMask;
}

void FAttributeValue::makeShared() {
    if (getKind() != kObject || !value.pointer || (flags & (kShared | kOwned))) return;
    static_cast<CmObject*>(value.pointer)->addRef();
    flags |= kShared;
}

void FAttributeValue::setInt(int64 newValue) {
    clear();
    value.integer = newValue;
    setFlags(kInteger);
}

void FAttributeValue::setFloat(double newValue) {
    clear();
    value.real = newValue;
    setFlags(kFloat);
}

void FAttributeValue::setObject(CmObject* object, uint16 ownership) {
    if (getKind() == kObject && value.pointer == object) {
        // The cell keeps the object it holds; a reference handed over with it is taken or given
        // back, never lost.
        const bool holdsReference = (flags & (kShared | kOwned)) != 0;
        if (object && (ownership & kOwned)) {
            if (holdsReference)
                object->release();
            else
                setFlags(uint16(kObject | kOwned));
        } else if (object && (ownership & kShared) && !holdsReference) {
            object->addRef();
            setFlags(uint16(kObject | kShared));
        }
        return;
    }
    // Retain first: the new object may be kept alive only by the old value.
    if (object && (ownership & kShared)) object->addRef();
    clear();
    value.pointer = object;
    setFlags(uint16(kObject | (ownership & (kShared | kOwned))));
}

void FAttributeValue::setInterface(FUnknown* unknown, uint16 ownership) {
    if (unknown && (ownership & kShared)) unknown->addRef();
    clear();
    value.pointer = unknown;
    setFlags(uint16(kInterface | (ownership & (kShared | kOwned))));
}

void FAttributeValue::setString8(const char8* text, bool reference) {
    if (!reference && getKind() == kString && !(flags & kShared) && value.pointer) {
        static_cast<CmString*>(value.pointer)->getString().assign(text);
        return;
    }
    clear();
    if (reference) {
        value.pointer = const_cast<char8*>(text);
        setFlags(kString | kShared);
    } else {
        value.pointer = new CmString(text);
        setFlags(kString);
    }
}

void FAttributeValue::setString16(const char16* text, bool reference) {
    if (!reference && getKind() == kString && !(flags & kShared) && value.pointer) {
        static_cast<CmString*>(value.pointer)->getString().assign(text);
        return;
    }
    clear();
    if (reference) {
        value.pointer = const_cast<char16*>(text);
        setFlags(kString | kShared | kWideRaw);
    } else {
        value.pointer = new CmString(text);
        setFlags(kString);
    }
}

void FAttributeValue::setText(const ConstString& text) {
    if (text.isWide())
        setString16(text.text16(), false);
    else
        setString8(text.text8(), false);
}

void FAttributeValue::setPointer(void* pointer) {
    clear();
    value.pointer = pointer;
    setFlags(kPointer);
}

CmString* FAttributeValue::getCmString() const {
    if (getKind() == kString && !(flags & kShared)) return static_cast<CmString*>(value.pointer);
    if (getKind() == kObject && value.pointer && static_cast<CmObject*>(value.pointer)->isTypeOf("CmString"))
        return static_cast<CmString*>(static_cast<CmObject*>(value.pointer));
    return nullptr;
}

ConstString FAttributeValue::textView() const {
    if (getKind() == kString && (flags & kShared) && value.pointer) {
        if (flags & kWideRaw) return ConstString(static_cast<const char16*>(value.pointer));
        return ConstString(static_cast<const char8*>(value.pointer));
    }
    if (CmString* text = getCmString()) return ConstString(text->getString());
    return ConstString();
}

bool FAttributeValue::hasText() const {
    if (getKind() == kString) return value.pointer != nullptr;
    return getCmString() != nullptr;
}

int64 FAttributeValue::getInt() const {
    if (getKind() == kInteger) return value.integer;
    int64 result = 0;
    if (getKind() == kString && (flags & kShared) && value.pointer) {
        if (flags & kWideRaw)
            ConstString(static_cast<const char16*>(value.pointer)).scanInt64(result, 0, true);
        else
            ConstString(static_cast<const char8*>(value.pointer)).scanInt64(result, 0, true);
    } else if (CmString* text = getCmString()) {
        text->getString().scanInt64(result, 0, true);
    }
    return result;
}

double FAttributeValue::getFloat() const {
    if (getKind() == kFloat) return value.real;
    double result = 0;
    if (getKind() == kString && (flags & kShared) && value.pointer) {
        if (flags & kWideRaw)
            ConstString(static_cast<const char16*>(value.pointer)).scanFloat(result, 0, true);
        else
            ConstString(static_cast<const char8*>(value.pointer)).scanFloat(result, 0, true);
    } else if (CmString* text = getCmString()) {
        text->getString().scanFloat(result, 0, true);
    }
    return result;
}

const char8* FAttributeValue::getString8() {
    if (getKind() == kString && (flags & kShared)) {
        if (!(flags & kWideRaw)) return static_cast<const char8*>(value.pointer);
        setString16(static_cast<const char16*>(value.pointer), false);
    }
    CmString* text = getCmString();
    return text ? text->getString().text8() : nullptr;
}

const char16* FAttributeValue::getString16() {
    if (getKind() == kString && (flags & kShared)) {
        if (flags & kWideRaw) return static_cast<const char16*>(value.pointer);
        setString8(static_cast<const char8*>(value.pointer), false);
    }
    CmString* text = getCmString();
    return text ? text->getString().text16() : nullptr;
}

bool FAttributeValue::isWide() const {
    if (getKind() == kString && (flags & kShared)) return (flags & kWideRaw) != 0;
    CmString* text = getCmString();
    return text && text->getString().isWide();
}

bool FAttributeValue::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeUInt16(flags)) return false;
    uint16 kind = getKind();
    if (kind == kObject) {
        archive.writeObject(static_cast<CmObject*>(value.pointer), !(flags & kWrittenWhole));
    } else if (flags & kInterface) {
        CmDelegatingUnknown wrapper(static_cast<FUnknown*>(value.pointer));
        if (!wrapper.save(archive)) return false;
    } else if (kind == kString) {
        if (flags & kShared) return false;
        archive.writeObject(static_cast<CmString*>(value.pointer), true);
    } else if (kind == kInteger) {
        stream->writeInt64(value.integer);
    } else if (kind == kFloat) {
        stream->writeDouble(value.real);
    } else {
        return false;
    }
    return archive.checkStream() == 0;
}

bool FAttributeValue::failShortNumber(CmArchive& archive) {
    clear();
    flags = uint16(flags & kMarkMask);
    archive.setError(CmArchive::kStreamError, getClassName());
    return false;
}

bool FAttributeValue::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    uint16 stored = 0;
    if (!stream || !stream->readUInt16(stored)) {
        archive.setError(CmArchive::kNegativeLength, getClassName());
        return false;
    }
    clear();
    flags = stored;
    uint16 kind = getKind();
    if (kind == kObject && !(flags & (kInterface | kPointer))) {
        value.pointer = archive.readObject("CmObject", true);
        // The reader hands out one reference, which the cell now holds.
        flags = uint16((flags & ~kKindMask & ~(kShared | kOwned)) | kObject | (value.pointer ? kOwned : 0));
    } else if ((flags & kInterface) && kind == 0) {
        CmDelegatingUnknown wrapper;
        flags = uint16(flags & kMarkMask);
        // A readable class id is looked at first: past it the wrapper reads its whole record even
        // when the component cannot be made again, so such a cell is lost alone (an object error),
        // while a cut record stays a stream error.
        const int64 start = stream->tell();
        String classId;
        if (!stream->readStringRecord(classId) || stream->seek(start, FStreamer::kSeekSet) != start) {
            archive.setError(CmArchive::kStreamError, getClassName());
            return false;
        }
        if (!wrapper.load(archive) || !wrapper.getOuter()) {
            if (archive.getStatus() == 0) archive.setError(CmArchive::kObjectError, wrapper.getClassName());
            return false;
        }
        setInterface(wrapper.getOuter(), kShared);
    } else if (kind == kString && !(flags & (kInterface | kPointer))) {
        value.pointer = archive.readObject("CmString", true);
        flags = uint16((flags & kMarkMask) | kString);
        if (!value.pointer) flags = uint16(flags & kMarkMask);
    } else if (kind == kInteger && !(flags & (kInterface | kPointer))) {
        // A memory stream reports no error at its end, so a cut-off number shows only here.
        if (!stream->readInt64(value.integer)) return failShortNumber(archive);
    } else if (kind == kFloat && !(flags & (kInterface | kPointer))) {
        if (!stream->readDouble(value.real)) return failShortNumber(archive);
    } else {
        flags = uint16(flags & kMarkMask);
        archive.setError(CmArchive::kNegativeLength, getClassName());
        return false;
    }
    return archive.checkStream() == 0;
}

FStringIDAttribute::FStringIDAttribute(const char8* key, int32 creationFlags, bool borrow)
    : FAttributeValue(creationFlags), name(borrow ? nullptr : key), borrowedName(borrow ? key : nullptr) {}

FStringIDAttribute::FStringIDAttribute(const FStringIDAttribute& other)
    : FAttributeValue(other), name(other.name), borrowedName(other.borrowedName) {}

const char8* FStringIDAttribute::getName() const {
    return getKey().text8();
}

bool FStringIDAttribute::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("FStringIDAttribute")) return CmObject::isEqual(other);
    return std::strcmp(getName(), static_cast<const FStringIDAttribute*>(other)->getName()) == 0;
}

int32 FStringIDAttribute::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("FStringIDAttribute")) return CmObject::compare(other);
    int result = std::strcmp(getName(), static_cast<const FStringIDAttribute*>(other)->getName());
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool FStringIDAttribute::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeStringRecord(getName())) return false;
    return FAttributeValue::save(archive);
}

bool FStringIDAttribute::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    String key;
    if (!stream || !stream->readStringRecord(key)) {
        archive.setError(CmArchive::kStreamError, getClassName());
        return false;
    }
    name.assign(key.text8());
    return FAttributeValue::load(archive);
}

bool FIntIDAttribute::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("FIntIDAttribute")) return CmObject::isEqual(other);
    return id == static_cast<const FIntIDAttribute*>(other)->id;
}

int32 FIntIDAttribute::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("FIntIDAttribute")) return CmObject::compare(other);
    uint32 mine = uint32(id);
    uint32 theirs = uint32(static_cast<const FIntIDAttribute*>(other)->id);
    return mine == theirs ? 0 : (mine > theirs ? 1 : -1);
}

bool FIntIDAttribute::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeUInt32(uint32(id))) return false;
    return FAttributeValue::save(archive);
}

bool FIntIDAttribute::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    uint32 stored = 0;
    if (!stream || !stream->readUInt32(stored)) {
        archive.setError(CmArchive::kStreamError, getClassName());
        return false;
    }
    id = int32(stored);
    return FAttributeValue::load(archive);
}
