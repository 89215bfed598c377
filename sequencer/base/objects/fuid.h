// 16-byte ids of classes, interfaces and objects, and their text forms.
//
// `TUID` is the raw id in GUID memory order (Data1, Data2 and Data3 little-endian, then the eight
// bytes of Data4 as written); interface ids are `TUID` constants and every interface query takes
// one. `FUID` is the id as a value with its text forms: a plain value owned by whoever holds it,
// usable from any thread (each instance by one thread at a time).
#pragma once

#include "sequencer/base/objects/ftypes.h"

struct TUID {
    uint8 bytes[16];

    constexpr bool operator==(const TUID&) const = default;
};

// Builds an id from its four 32-bit words (the four 8-digit groups of the 32-digit text form):
// word 1 = Data1, word 2 = Data2 * 65536 + Data3, words 3 and 4 = bytes 8-11 and 12-15 big-endian.
// clang-format off
constexpr TUID makeTUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
    return TUID{{
        uint8(l1), uint8(l1 >> 8), uint8(l1 >> 16), uint8(l1 >> 24),   // Data1, little-endian
        uint8(l2 >> 16), uint8(l2 >> 24), uint8(l2), uint8(l2 >> 8),   // Data2, Data3, little-endian
        uint8(l3 >> 24), uint8(l3 >> 16), uint8(l3 >> 8), uint8(l3),   // Data4, as written
        uint8(l4 >> 24), uint8(l4 >> 16), uint8(l4 >> 8), uint8(l4),
    }};
}
// clang-format on

class FUID {
public:
    // Styles of `print`.
    enum { kInlineUID = 0, kDeclareUID = 1, kFUID = 2, kClassIID = 3 };

    FUID();
    explicit FUID(const TUID& id);
    // Copies 16 raw bytes; null gives the all-zero id.
    explicit FUID(const uint8* raw);
    FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4);
    FUID(const FUID& other);
    virtual ~FUID();

    FUID& operator=(const FUID& other);
    FUID& operator=(const TUID& id);
    bool operator==(const FUID& other) const;
    bool operator==(const TUID& id) const;

    // Fills the id with a new random (version 4) GUID; false, with the id unchanged, when the
    // system has no random bytes to give.
    bool generate();
    // An id is valid when any of its bytes is not zero.
    bool isValid() const;

    uint32 getLong1() const;
    uint32 getLong2() const;
    uint32 getLong3() const;
    uint32 getLong4() const;
    void from4Int(uint32 l1, uint32 l2, uint32 l3, uint32 l4);
    void to4Int(uint32& l1, uint32& l2, uint32& l3, uint32& l4) const;

    void toTUID(TUID& out) const;
    const TUID& getTUID() const { return data; }

    // Plain form: 32 hexadecimal digits; out holds at least 33 characters. Null writes nothing.
    void toString(char8* out) const;
    // False (id unchanged) for null, empty or any length but 32.
    bool fromString(const char8* text);
    // Registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; out holds at least 39 characters.
    void toRegistryString(char8* out) const;
    // False (id unchanged) for null, empty or any length but 38.
    bool fromRegistryString(const char8* text);
    // Declaration form of the style; a null out prints the text, followed by a line feed, to the
    // debug output (standard error).
    void print(char8* out, int32 style) const;

protected:
    TUID data;
};
