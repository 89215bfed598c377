// The typed value cells of attribute trees and attribute lists: `FAttributeValue` (a 64-bit value
// word and a flag word saying what it holds and who owns it), keyed by a name
// (`FStringIDAttribute`) or by a 32-bit id (`FIntIDAttribute`); and the copy interface
// `ICopyable` that owned interface values are asked for when a cell is copied.
//
// A cell frees its value by its flags: an object or interface held shared (0x0010) or owned
// (0x0020) is released, a `CmString` text is released, raw texts and pointers are left alone.
// Cells do not lock; a cell belongs to the list or tree that holds it and is used on its thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class CmString;

// Asked of an owned interface value when its cell is copied.
class ICopyable : public FUnknown {
public:
    // {D45406B9-3A2D-4443-9DAD-9BA985A1454B}
    static constexpr TUID iid = makeTUID(0xD45406B9, 0x3A2D4443, 0x9DAD9BA9, 0x85A1454B);

    // A copy with one reference, or null.
    virtual FUnknown* clone() = 0;

protected:
    ~ICopyable() = default;
};

class FAttributeValue : public CmObject {
public:
    CMOBJECT_CLASS(FAttributeValue, CmObject)

    enum Flags : uint16 {
        kInteger = 0x0001,
        kObject = 0x0002,
        kFloat = 0x0004,
        kString = 0x0008,
        // Object or interface: the cell took its own reference. String: a raw text pointer.
        kShared = 0x0010,
        // Object or interface: the cell took over the caller's reference.
        kOwned = 0x0020,
        kNotStored = 0x0040,
        kNotCopied = 0x0080,
        kInterface = 0x0100,
        kPointer = 0x0200,
        kWideRaw = 0x0400,
        kWrittenWhole = 0x0800,
        kKindMask = 0x030F,
        kMarkMask = 0x08C0,
    };

    // Given whenever an entry is made.
    enum CreationFlags : int32 {
        kCreateNotStored = 1,
        kCreateNotCopied = 2,
        // Appends a new entry even when one with the same key exists.
        kCreateAppend = 4,
        kCreateWrittenWhole = 8,
    };

    FAttributeValue() = default;
    // Empty, with the marks of creationFlags.
    explicit FAttributeValue(int32 creationFlags);
    FAttributeValue(const FAttributeValue& other);
    FAttributeValue& operator=(const FAttributeValue&) = delete;
    ~FAttributeValue() override;

    CmObject* clone() const override { return new FAttributeValue(*this); }
    // The cell's form in an object archive: the flag word, then the value.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;

    static uint16 marksOf(int32 creationFlags);

    // Frees the value; the marks stay.
    void clear();
    // A weak object becomes one the cell holds its own reference on.
    void makeShared();
    void setInt(int64 value);
    void setFloat(double value);
    // ownership: 0 weak, kShared (adds a reference) or kOwned (takes over the caller's).
    void setObject(CmObject* object, uint16 ownership);
    void setInterface(FUnknown* unknown, uint16 ownership);
    // reference false copies the text into a `CmString`; true keeps the raw pointer.
    void setString8(const char8* text, bool reference);
    void setString16(const char16* text, bool reference);
    // Copies the text in its own width.
    void setText(const ConstString& text);
    void setPointer(void* pointer);

    // Integer value, or the first number in the cell's text; 0 otherwise.
    int64 getInt() const;
    double getFloat() const;
    // Converts the cell's text in place to the asked width; null when the cell holds no text.
    const char8* getString8();
    const char16* getString16();
    bool isWide() const;
    void* getPointer() const { return getKind() == 0 && (flags & kPointer) ? value.pointer : nullptr; }
    CmObject* getObject() const {
        return getKind() == kObject ? static_cast<CmObject*>(value.pointer) : nullptr;
    }
    FUnknown* getInterface() const {
        return (flags & kInterface) ? static_cast<FUnknown*>(value.pointer) : nullptr;
    }
    bool hasText() const;

    uint16 getFlags() const { return flags; }
    uint16 getKind() const { return flags & (kInteger | kObject | kFloat | kString); }
    bool isInteger() const { return getKind() == kInteger; }
    bool isFloat() const { return getKind() == kFloat; }
    bool isString() const { return getKind() == kString; }
    bool isObject() const { return getKind() == kObject; }
    bool hasMark(uint16 mark) const { return (flags & mark) != 0; }
    // The raw value word, for the binary forms.
    int64 getIntRaw() const { return value.integer; }
    double getFloatRaw() const { return value.real; }
    // The `CmString` of a string cell that holds one, else null.
    CmString* getCmString() const;
    // A view of the cell's text in its own width, without converting the cell; empty without text.
    ConstString textView() const;

protected:
    void setFlags(uint16 newFlags) { flags = uint16((flags & kMarkMask) | (newFlags & ~kMarkMask)); }
    // Empties the cell and records a stream error for a number the stream cut off.
    bool failShortNumber(CmArchive& archive);

    union {
        int64 integer;
        double real;
        void* pointer;
    } value{0};
    uint16 flags = 0;
};

class FStringIDAttribute : public FAttributeValue {
public:
    CMOBJECT_CLASS(FStringIDAttribute, FAttributeValue)

    FStringIDAttribute() = default;
    // borrow true only points at name (lookup keys): nothing is copied.
    FStringIDAttribute(const char8* name, int32 creationFlags, bool borrow);
    FStringIDAttribute(const FStringIDAttribute& other);

    // Same key, byte for byte.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    CmObject* clone() const override { return new FStringIDAttribute(*this); }
    // The name in the archive string form, then the cell.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;

    const char8* getName() const;
    const ConstString& getKey() const {
        return borrowedName.isEmpty() ? static_cast<const ConstString&>(name) : borrowedName;
    }

protected:
    // For derived entries that restore their key from another form; entries that own their key.
    void setName(const char8* key) { name.assign(key); }

private:
    String name;
    ConstString borrowedName;
};

class FIntIDAttribute : public FAttributeValue {
public:
    CMOBJECT_CLASS(FIntIDAttribute, FAttributeValue)

    explicit FIntIDAttribute(int32 id = 0, int32 creationFlags = 0)
        : FAttributeValue(creationFlags), id(id) {}
    FIntIDAttribute(const FIntIDAttribute& other) : FAttributeValue(other), id(other.id) {}

    bool isEqual(const CmObject* other) const override;
    // Unsigned order of the ids.
    int32 compare(const CmObject* other) const override;
    CmObject* clone() const override { return new FIntIDAttribute(*this); }
    // The id as uint32, then the cell.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;

    int32 getId() const { return id; }

private:
    int32 id;
};
