// Text receiver interfaces: how a component hands text to a caller across an interface boundary.
//
// `IStringResult` is the narrow receiver: whoever produces a text (a class name, an error text)
// calls `setText` once. A receiver that can also take UTF-16 answers `IString` to an interface
// query; `IString` adds the wide setter, both getters, the adoption of a heap buffer and the
// width test. `StringObject` implements both over one `String`.
//
// The receiver's owner keeps it alive while the producer writes into it; producers add no
// reference. Neither interface locks: a receiver is used by one thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/ftypes.h"

class IStringResult : public FUnknown {
public:
    // {550798BC-8720-49DB-8492-0A153B50B7A8}
    static constexpr TUID iid = makeTUID(0x550798BC, 0x872049DB, 0x84920A15, 0x3B50B7A8);

    // Replaces the receiver's text with the zero-terminated narrow text (null counts as empty).
    virtual void setText(const char8* text) = 0;

protected:
    ~IStringResult() = default;
};

class IString : public FUnknown {
public:
    // {652B4E1C-6916-4A0D-9366-A60DEDEF00F3}
    static constexpr TUID iid = makeTUID(0x652B4E1C, 0x69164A0D, 0x9366A60D, 0xEDEF00F3);

    virtual void setText8(const char8* text) = 0;
    virtual void setText16(const char16* text) = 0;
    // Both getters convert the receiver to the asked width first; never null.
    virtual const char8* getText8() = 0;
    virtual const char16* getText16() = 0;
    // Adopts a buffer from the malloc family holding a zero-terminated text of the given width.
    virtual void take(void* buffer, bool isWide) = 0;
    virtual bool isWideString() const = 0;

protected:
    ~IString() = default;
};
