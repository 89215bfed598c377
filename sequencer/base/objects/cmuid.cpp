#include "sequencer/base/objects/cmuid.h"

#include "sequencer/base/objects/ibasestorage.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"

#include <cstdio>

CMOBJECT_REGISTER(CmUID, CmObject, 0)

namespace {

int uidDigitValue(char8 c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

int compactValue(char8 c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'V') return c - 'A' + 10;
    if (c >= 'a' && c <= 'v') return c - 'a' + 10;
    return 0;
}

constexpr int32 kCompactLength = 26;

} // namespace

bool CmUID::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("CmUID", true)) return false;
    return static_cast<const CmUID*>(other)->getTUID() == data;
}

CmObject* CmUID::clone() const {
    return new CmUID(*this);
}

void CmUID::toArchiveString(char8* out) const {
    for (int i = 0; i < 16; i++) snprintf(out + i * 2, 3, "%02X", data.bytes[i]);
}

void CmUID::fromArchiveString(const char8* text) {
    if (!text) return;
    for (int i = 0; i < 32 && text[i]; i++) {
        uint8& byte = data.bytes[i / 2];
        if (i % 2 == 0)
            byte = uint8(uidDigitValue(text[i]) << 4);
        else
            byte = uint8(byte | uidDigitValue(text[i]));
    }
}

bool CmUID::save(CmArchive& archive) {
    IBaseStorage* storage = getBaseStorage();
    if (!storage) return false;
    char8 text[33];
    toArchiveString(text);
    // A refused write is reported, so that a caller never takes a cut record for a saved one.
    return storage->writeString(archive, text);
}

bool CmUID::load(CmArchive& archive) {
    IBaseStorage* storage = getBaseStorage();
    if (!storage) return false;
    char8 text[64] = {};
    // A cut or broken record fails and leaves the id as it was.
    if (!storage->readString(archive, text, sizeof text)) return false;
    fromArchiveString(text);
    return true;
}

bool CmUID::storeAttributes(FAttributes& attributes) {
    IBaseStorage* storage = getBaseStorage();
    if (!storage) return false;
    char8 text[33];
    toString(text);
    storage->setStringAttribute(attributes, kGuidKey, text);
    return true;
}

bool CmUID::restoreAttributes(FAttributes& attributes) {
    IBaseStorage* storage = getBaseStorage();
    if (!storage) return false;
    char8 text[64] = {};
    if (!storage->getStringAttribute(attributes, kGuidKey, text, sizeof text)) text[0] = 0;
    return fromString(text);
}

void CmUID::toString(String& out) const {
    char8 text[33];
    toString(text);
    out = text;
}

void CmUID::toCompactString(char8* out) const {
    if (!out) return;
    for (int32 c = 0; c < kCompactLength; c++) {
        int value = 0;
        for (int bit = 0; bit < 5; bit++) {
            int index = c * 5 + bit;
            if (index < 128 && (data.bytes[index / 8] >> (index % 8) & 1)) value |= 1 << bit;
        }
        out[c] = char8(value < 10 ? '0' + value : 'A' + value - 10);
    }
    out[kCompactLength] = 0;
}

bool CmUID::fromCompactString(const char8* text) {
    TUID parsed{};
    for (int32 c = 0; text && c < kCompactLength && text[c]; c++) {
        int value = compactValue(text[c]);
        for (int bit = 0; bit < 5; bit++) {
            int index = c * 5 + bit;
            if (index < 128 && (value >> bit & 1)) parsed.bytes[index / 8] |= uint8(1 << (index % 8));
        }
    }
    data = parsed;
    return true;
}
