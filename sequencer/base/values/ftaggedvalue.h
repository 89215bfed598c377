// A small tagged variant: an integer, a floating-point number, a narrow or wide text or an object,
// with a tag that says which and whether the value owns its text or holds a reference on its object.
//
// Copied by value; a copy of a text or an object always owns (a heap copy of the text, one reference
// on the object). Owned texts come from the malloc family and are given back with free. Used by one
// thread at a time.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FUnknown;

struct FTaggedValue {
    enum Type : int16 {
        kEmpty = 0,
        kInteger = 0x0001,
        kFloat = 0x0002,
        kString8 = 0x0004,
        kObject = 0x0008,
        kOwned = 0x0010,
        kString16 = 0x0020,
        kKindMask = kInteger | kFloat | kString8 | kObject | kString16,
    };

    // Empty.
    FTaggedValue() = default;
    explicit FTaggedValue(int64 value) : type(kInteger) { this->value.intValue = value; }
    explicit FTaggedValue(double value) : type(kFloat) { this->value.floatValue = value; }
    // Texts and objects given to these constructors are not owned: the caller keeps them alive.
    explicit FTaggedValue(const char8* text) : type(kString8) { value.string8 = text; }
    explicit FTaggedValue(const char16* text) : type(kString16) { value.string16 = text; }
    explicit FTaggedValue(FUnknown* object) : type(kObject) { value.object = object; }

    FTaggedValue(const FTaggedValue& other);
    FTaggedValue& operator=(const FTaggedValue& other);
    ~FTaggedValue() { clear(); }

    // Frees the owned text or releases the owned object; the value becomes empty.
    void clear();

    int16 getKind() const { return int16(type & kKindMask); }
    bool isOwned() const { return (type & kOwned) != 0; }

    int16 type = kEmpty;
    union {
        int64 intValue;
        double floatValue;
        const char8* string8;
        const char16* string16;
        FUnknown* object;
    } value{0};

private:
    void copyFrom(const FTaggedValue& other);
    // Empties the record without freeing anything.
    void clearUnowned();
};
