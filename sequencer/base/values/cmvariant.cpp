#include "sequencer/base/values/cmvariant.h"

#include "sequencer/base/objects/metaclass.h"

#include <cstring>
#include <string>

CMOBJECT_REGISTER(CmVariant, CmObject, 0)

namespace {

char8* copyText8(const char8* text) {
    const size_t length = std::strlen(text);
    auto* copy = new char8[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

char16* copyText16(const char16* text) {
    const size_t length = std::char_traits<char16>::length(text);
    auto* copy = new char16[length + 1];
    std::char_traits<char16>::copy(copy, text, length + 1);
    return copy;
}

} // namespace

CmVariant::CmVariant(const char16* text) {
    setText16(text, true);
}

CmVariant::CmVariant(const CmVariant& other) : CmObject(other) {
    *this = other;
}

CmVariant& CmVariant::operator=(const CmVariant& other) {
    if (this == &other) return *this;
    clear();
    switch (other.getKind()) {
    case kInteger:
        setInteger(other.integer);
        break;
    case kFloat:
        setFloat(other.floating);
        break;
    case kText8:
        setText8(other.text8, other.isOwned());
        break;
    case kText16:
        setText16(other.text16, other.isOwned());
        break;
    case kObject:
        setObject(other.object, other.isOwned());
        break;
    default:
        break;
    }
    return *this;
}

CmVariant::~CmVariant() {
    clear();
}

void CmVariant::clear() {
    if (isOwned()) {
        if (getKind() == kText8) delete[] text8;
        if (getKind() == kText16) delete[] text16;
        if (getKind() == kObject && object) object->release();
    }
    type = kEmpty;
    integer = 0;
}

void CmVariant::setInteger(int64 value) {
    clear();
    type = kInteger;
    integer = value;
}

void CmVariant::setFloat(double value) {
    clear();
    type = kFloat;
    floating = value;
}

void CmVariant::setText8(const char8* text, bool copy) {
    clear();
    if (!text) return;
    type = static_cast<uint16>(copy ? kText8 | kOwned : kText8);
    text8 = copy ? copyText8(text) : const_cast<char8*>(text);
}

void CmVariant::setText16(const char16* text, bool copy) {
    clear();
    if (!text) return;
    type = static_cast<uint16>(copy ? kText16 | kOwned : kText16);
    text16 = copy ? copyText16(text) : const_cast<char16*>(text);
}

void CmVariant::setObject(FObject* value, bool own) {
    clear();
    if (!value) return;
    if (own) value->addRef();
    type = static_cast<uint16>(own ? kObject | kOwned : kObject);
    object = value;
}
