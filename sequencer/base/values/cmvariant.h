// `CmVariant`: one value of a few kinds, as skin attributes, typed expressions and parameter
// variables hold them: a 64-bit integer, a double, an 8-bit or a 16-bit text, or an object.
// Texts and objects are either borrowed or owned (kOwned): an owned text is the variant's own
// copy, freed when the value is cleared; an owned object has one reference of the variant's,
// released then. A borrowed text or object must outlive the value. A foreign interface that is
// no `CmObject` is held through a `CmDelegatingUnknown` the variant owns. Empty (type 0) after
// construction; the destructor clears the value.
//
// Copies (assignment, clone, restoring from an attribute tree) always own what they hold: texts
// are copied, objects cloned. Variants compare and order across kinds: two texts as texts, any
// other pair as numbers. One thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

class String;
struct FTaggedValue;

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

    // The attribute form: "type" holds the whole type word, the value one of the others.
    static constexpr const char8* kTypeKey = "type";
    static constexpr const char8* kObjectKey = "obj";
    static constexpr const char8* kFloatKey = "fValue";
    static constexpr const char8* kTextKey = "str";
    static constexpr const char8* kIntegerKey = "lValue";

    CmVariant() = default;
    // An owned copy of text (null: a null wide text).
    explicit CmVariant(const char16* text);
    // Owned copies of other's text or a clone of its object (see operator=).
    CmVariant(const CmVariant& other);
    // Takes other's kind; a text is copied and a non-null object cloned, both owned by this one.
    CmVariant& operator=(const CmVariant& other);
    ~CmVariant() override;

    CmObject* clone() const override { return new CmVariant(*this); }

    // Frees an owned text, releases an owned object; the variant is empty afterwards.
    void clear();
    void setInteger(int64 value);
    void setFloat(double value);
    // copy with a text: the variant owns a copy; else it borrows text (null is a null text of
    // that kind).
    void setString8(const char8* text, bool copy);
    void setString16(const char16* text, bool copy);
    // Borrows the object behind the interface (no reference); an interface that is no
    // `CmObject` is wrapped in a `CmDelegatingUnknown`, which the variant owns.
    void setObject(FUnknown* object);
    // own: the variant takes a reference of its own; else it borrows object.
    void setObject(CmObject* object, bool own);
    // A borrowed, non-null text becomes an owned copy; anything else stays as it is.
    void makeOwned();
    // The base library's tagged value: numbers as they are, texts as owned copies, an object
    // through setObject (owned when the tagged value owned it). Another kind leaves it empty.
    void fromTaggedValue(const FTaggedValue& value);

    uint16 getType() const { return type; }
    // The kind without kOwned.
    uint16 getKind() const { return static_cast<uint16>(type & ~kOwned); }
    bool isEmpty() const { return type == kEmpty; }
    bool isOwned() const { return (type & kOwned) != 0; }
    bool isText() const { return getKind() == kText8 || getKind() == kText16; }
    // The stored value of its kind; 0 or null for another kind.
    int64 getInteger() const { return getKind() == kInteger ? integer : 0; }
    const char8* getText8() const { return getKind() == kText8 ? text8 : nullptr; }
    const char16* getText16() const { return getKind() == kText16 ? text16 : nullptr; }
    CmObject* getObject() const { return getKind() == kObject ? object : nullptr; }

    // The value as a number: a float as it is, an integer converted, a text read as a number (0
    // when it holds none); objects and empty give 0.
    double getFloat() const;
    // The same, truncated toward zero (the nearest bound beyond the integer range).
    int64 getInt() const;
    // Texts as they are, an integer in decimal, a float with two decimals, a `CmString` its text,
    // a `CmTime` its date and its time without seconds. False (out untouched) for anything else.
    bool toString(String& out) const;

    // Against another variant: texts of both text kinds compare as texts (case-sensitive), any
    // other pair of kinds as numbers. Against another object: identity and address order.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;

    // "type" and the value under the key of its kind. Always true.
    bool storeAttributes(FAttributes& attributes) override;
    // Reads what storeAttributes wrote; texts and objects end up owned. False, the variant left
    // empty, when "type" is missing or is no type word: 0, or exactly one kind with or without
    // kOwned.
    bool restoreAttributes(FAttributes& attributes) override;

    // True for 0 and for exactly one kind bit with or without kOwned.
    static bool isValidType(int64 type);

private:
    uint16 type = kEmpty;
    union {
        int64 integer = 0;
        double floating;
        char8* text8;
        char16* text16;
        CmObject* object;
    };
};
