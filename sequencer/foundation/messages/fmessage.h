// `FMessage`, a named message with named attributes, and the interfaces through which
// components see it: `IMessageData` (the message) and `IMessageReceiver` (a receiver component).
//
// A message is reference counted: the sender, a posted queue entry and a receiver that keeps it
// each hold a reference. The id is 8-bit text compared case-sensitively; the attributes are a
// by-name sorted attribute list made on the first set. A message is filled by one thread and
// then handed on; it is not locked, so two threads never change one message at the same time.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class CmOrderedArray;
class FStringIDAttribute;

class IMessageData : public FUnknown {
public:
    // {9B3554AA-04E9-4449-9034-D05B61F454F0}
    static constexpr TUID iid = makeTUID(0x9B3554AA, 0x04E94449, 0x9034D05B, 0x61F454F0);
    // {BA8586DE-FC4A-4737-9BAD-0542C8E6B953}
    static constexpr TUID kAlternativeIid = makeTUID(0xBA8586DE, 0xFC4A4737, 0x9BAD0542, 0xC8E6B953);

    // Setters answer 0 on success and 1 on failure; getters with an out argument answer 0 when
    // the attribute exists and 1 (with 0 in out) when not.
    virtual bool isMessage(const char8* id) = 0;
    virtual const char8* getMessageID() = 0;
    virtual tresult setMessageID(const char8* id) = 0;
    virtual tresult setInt(const char8* name, int64 value) = 0;
    virtual tresult getInt(const char8* name, int64* out) = 0;
    virtual tresult setFloat(const char8* name, double value) = 0;
    virtual tresult getFloat(const char8* name, double* out) = 0;
    virtual tresult setString8(const char8* name, const char8* text) = 0;
    virtual const char8* getString8(const char8* name) = 0;
    // The message keeps a reference; null removes the attribute.
    virtual tresult setObject(const char8* name, FUnknown* object) = 0;
    // No reference added.
    virtual FUnknown* getObject(const char8* name) = 0;
    virtual tresult setString16(const char8* name, const char16* text) = 0;
    virtual const char16* getString16(const char8* name) = 0;
    virtual tresult setText16(const char8* name, const char16* text) = 0;
    virtual const char16* getText16(const char8* name) = 0;

protected:
    ~IMessageData() = default;
};

class IMessageReceiver : public FUnknown {
public:
    // {47082185-6D5D-4217-928D-E11DB0418A03}
    static constexpr TUID iid = makeTUID(0x47082185, 0x6D5D4217, 0x928DE11D, 0xB0418A03);

    virtual int32 notify(IMessageData* message) = 0;

protected:
    ~IMessageReceiver() = default;
};

class FMessage : public CmObject {
public:
    CMOBJECT_CLASS(FMessage, CmObject)

    FMessage();
    explicit FMessage(const char8* id);
    FMessage(const FMessage& other);
    FMessage& operator=(const FMessage&) = delete;
    ~FMessage() override;

    // Answers both `IMessageData` ids with the message's interface part.
    tresult queryInterface(const TUID& iid, void** obj) override;

    // The id as an archive string, then the attribute list (attributelistarchive.h).
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    CmObject* clone() const override { return new FMessage(*this); }

    bool isMessage(const char8* id) const;
    const char8* getID() const { return id.text8(); }
    void setID(const char8* newId) { id.assign(newId ? newId : ""); }

    bool setInt(const char8* name, int64 value);
    // 0 when missing; a text is read as a number.
    int64 getInt(const char8* name) const;
    bool setFloat(const char8* name, double value);
    double getFloat(const char8* name) const;
    bool setString(const char8* name, const char16* text);
    bool setString(const char8* name, const ConstString& text);
    // Null when missing or not a text.
    const char16* getString(const char8* name) const;
    // The 8-bit form of a text attribute; null when missing or not a text.
    const char8* getString8(const char8* name) const;
    bool setString8(const char8* name, const char8* text);
    void* getPointer(const char8* name) const;
    // ownership 1 takes over the caller's reference, 2 adds one, anything else keeps a bare
    // pointer; a null object removes the attribute.
    bool setObject(const char8* name, CmObject* object, int32 ownership);
    // An object that is no `CmObject` of this module is kept as an interface; the message adds a
    // reference. Null removes the attribute.
    bool setUnknown(const char8* name, FUnknown* object);
    // The object of an object attribute or the `CmObject` behind an interface attribute; no
    // reference added.
    CmObject* getObject(const char8* name) const;
    // The object or interface pointer as stored; no reference added.
    FUnknown* getUnknown(const char8* name) const;
    bool removeAttribute(const char8* name);
    bool hasAttribute(const char8* name) const;

    CmOrderedArray* getAttributeList() const { return attributes; }
    // The interface part handed to components; no reference added.
    IMessageData* getMessageData() { return &data; }

    // The `FMessage` behind an interface of this module (an `IMessageData` or the object), or
    // null; no reference added.
    static FMessage* fromUnknown(FUnknown* unknown);

private:
    class MessageData : public IMessageData {
    public:
        explicit MessageData(FMessage* owner) : owner(owner) {}

        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }

        bool isMessage(const char8* id) override { return owner->isMessage(id); }
        const char8* getMessageID() override { return owner->getID(); }
        tresult setMessageID(const char8* id) override;
        tresult setInt(const char8* name, int64 value) override;
        tresult getInt(const char8* name, int64* out) override;
        tresult setFloat(const char8* name, double value) override;
        tresult getFloat(const char8* name, double* out) override;
        tresult setString8(const char8* name, const char8* text) override;
        const char8* getString8(const char8* name) override { return owner->getString8(name); }
        tresult setObject(const char8* name, FUnknown* object) override;
        FUnknown* getObject(const char8* name) override { return owner->getUnknown(name); }
        tresult setString16(const char8* name, const char16* text) override;
        const char16* getString16(const char8* name) override { return owner->getString(name); }
        tresult setText16(const char8* name, const char16* text) override { return setString16(name, text); }
        const char16* getText16(const char8* name) override { return owner->getString(name); }

        FMessage* owner;
    };

    FStringIDAttribute* cell(const char8* name) const;

    MessageData data;
    String id;
    CmOrderedArray* attributes = nullptr;
};
