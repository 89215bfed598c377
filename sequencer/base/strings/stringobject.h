// `StringObject`: a reference-counted `String` that hands text across interface boundaries. It is
// both text receivers (`IStringResult` and `IString`), so a component can write a name or an error
// text into it and the caller reads it back as a `String`.
//
// Created with one reference; the last release deletes it. Not locked: one thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/istring.h"

class StringObject : public FObject, public String, public IStringResult, public IString {
public:
    FOBJECT_TYPE(StringObject, FObject)

    StringObject() = default;
    explicit StringObject(const char8* text) : String(text) {}
    explicit StringObject(const char16* text) : String(text) {}

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // IStringResult
    void setText(const char8* text) override { assign(text); }

    // IString
    void setText8(const char8* text) override { assign(text); }
    void setText16(const char16* text) override { assign(text); }
    const char8* getText8() override { return text8(); }
    const char16* getText16() override { return text16(); }
    using String::take;
    void take(void* buffer, bool isWide) override { String::take(buffer, isWide); }
    bool isWideString() const override { return isWide(); }
};
