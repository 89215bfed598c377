// `CmVariant`: one value of a few kinds, as typed expressions and parameter variables hold them:
// a 64-bit integer, a double, an 8-bit or a 16-bit text, or an object. Texts and objects are
// either borrowed or owned (kOwned): an owned text is the variant's own copy, freed when the
// value is cleared; an owned object has one reference of the variant's, released then. The
// destructor clears the value. Empty (type 0) after construction.
//
// The conversions and comparisons between the kinds come with the expressions that use them.
// One thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmVariant : public CmObject {
public:
    CMOBJECT_CLASS(CmVariant, CmObject)

    // The type word: one kind, kOwned added for an owned text or object.
    enum Type : uint16 {
        kEmpty = 0,
        kInteger = 0x1,
        kObject = 0x2,
        kFloat = 0x4,
        kText8 = 0x8,
        kText16 = 0x10,
        kOwned = 0x20,
    };

    CmVariant() = default;
    // An owned copy of text (null: empty).
    explicit CmVariant(const char16* text);
    // The same value; owned texts are copied, owned objects get a reference of the copy's.
    CmVariant(const CmVariant& other);
    CmVariant& operator=(const CmVariant& other);
    ~CmVariant() override;

    CmObject* clone() const override { return new CmVariant(*this); }

    // Frees an owned text, releases an owned object; the variant is empty afterwards.
    void clear();
    void setInteger(int64 value);
    void setFloat(double value);
    // copy: the variant owns a copy; else it borrows text, which must outlive the value.
    void setText8(const char8* text, bool copy);
    void setText16(const char16* text, bool copy);
    // own: the variant takes a reference of its own; else it borrows object.
    void setObject(FObject* object, bool own);

    uint16 getType() const { return type; }
    // The kind without kOwned.
    uint16 getKind() const { return static_cast<uint16>(type & ~kOwned); }
    bool isEmpty() const { return type == kEmpty; }
    bool isOwned() const { return (type & kOwned) != 0; }
    // The value of its kind; 0 or null for another kind.
    int64 getInteger() const { return getKind() == kInteger ? integer : 0; }
    double getFloat() const { return getKind() == kFloat ? floating : 0.0; }
    const char8* getText8() const { return getKind() == kText8 ? text8 : nullptr; }
    const char16* getText16() const { return getKind() == kText16 ? text16 : nullptr; }
    FObject* getObject() const { return getKind() == kObject ? object : nullptr; }

private:
    uint16 type = kEmpty;
    union {
        int64 integer = 0;
        double floating;
        char8* text8;
        char16* text16;
        FObject* object;
    };
};
