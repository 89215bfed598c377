// `CmString`: a `String` wrapped as a registered, reference-counted `CmObject`, for text entries
// in containers, the text of attribute values and strings handed to plug-ins.
//
// Two `CmString`s are equal when their texts are equal (case-sensitive) and they order and hash
// by their text, so they serve as keys in the sorted and hashed containers. The plug-in string
// interfaces share the object's reference count. One thread at a time.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/istring.h"

class CmContainer;

class CmString : public CmObject, public IStringResult, public IString {
public:
    CMOBJECT_CLASS(CmString, CmObject)

    CmString() = default;
    explicit CmString(const CmString* other);
    CmString(const CmString& other) : CmObject(other), IStringResult(), IString(), text(other.text) {}
    CmString(const char8* text, int32 n = -1, bool isTerminated = true) : text(text, n, isTerminated) {}
    CmString(const char16* text, int32 n = -1, bool isTerminated = true) : text(text, n, isTerminated) {}
    CmString(const ConstString& text, int32 n) : text(text, n) {}
    explicit CmString(const String& text, int32 n = -1) : text(text, n) {}
    explicit CmString(const FTaggedValue& value) : text(value) {}

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    CMOBJECT_DECLARE_VALUE_OPS
    // The binary form: the archive string form. The attribute form: the string attribute "s",
    // which refers to this object's text.
    CMOBJECT_DECLARE_STORAGE_OPS
    CmObject* clone() const override { return new CmString(*this); }

    // IStringResult and IString.
    void setText(const char8* value) override { text.assign(value); }
    void setText8(const char8* value) override { text.assign(value); }
    void setText16(const char16* value) override { text.assign(value); }
    const char8* getText8() override { return text.text8(); }
    const char16* getText16() override { return text.text16(); }
    void take(void* buffer, bool isWide) override { text.take(buffer, isWide); }
    bool isWideString() const override { return text.isWide(); }

    String& getString() { return text; }
    const String& getString() const { return text; }

    // Adds the pieces of text between separators to out, which becomes owning; empty pieces are
    // dropped, and an empty last piece too when skipEmptyLast. Answers out's count.
    static int32 split(const char8* text, CmContainer* out, char8 separator, bool trim, bool skipEmptyLast);
    static int32 split(const char16* text, CmContainer* out, char16 separator, bool trim, bool skipEmptyLast);

private:
    String text;
};
