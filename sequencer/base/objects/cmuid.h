// `CmUID`: a 16-byte id as a registered, storable object.
//
// Reference counted like every `CmObject`; stored in archives as 32 hexadecimal digits of its
// bytes in memory order and in attribute trees as the "GUID" string in plain form. Its storage
// goes through the persistence layer's `IBaseStorage`. Used by one thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

class String;

class CmUID : public CmObject, public FUID {
public:
    CMOBJECT_CLASS(CmUID, CmObject)

    // The attribute that holds an id in its plain form (also the delegating wrapper's class id).
    static constexpr const char8* kGuidKey = "GUID";

    CmUID() = default;
    explicit CmUID(const TUID& id) : FUID(id) {}
    explicit CmUID(const uint8* raw) : FUID(raw) {}
    CmUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) : FUID(l1, l2, l3, l4) {}
    CmUID(const CmUID& other) : CmObject(), FUID(other) {}

    // Equal to another "CmUID" with the same 16 bytes.
    bool isEqual(const CmObject* other) const override;
    CmObject* clone() const override;
    CMOBJECT_DECLARE_STORAGE_OPS

    using FUID::toString;
    // The plain form.
    void toString(String& out) const;
    // 26 characters of 5 bits each (digits and the letters A-V); out holds at least 27 characters.
    void toCompactString(char8* out) const;
    // Always true; characters that are no compact digit count as 0.
    bool fromCompactString(const char8* text);

    // The archive form: "%02X" of the 16 bytes in memory order; out holds at least 33 characters.
    void toArchiveString(char8* out) const;
    // Reads pairs of hexadecimal digits of up to 32 characters into bytes 0, 1, 2, ...: a character
    // that is no digit adds 0, an odd count leaves the last byte with only its high digit, and
    // bytes beyond the text keep their value.
    void fromArchiveString(const char8* text);
};
