// The host's objects that cross the plug-in boundary beside the processor and the controller:
// the attribute list (`PluxAttributeList`), the message that carries one (`PluxMessage`), the
// stream wrapper that also names the file it belongs to (`PluxStream`) and the host application
// object that plug-ins reach through the host context (`PluxHostApplication`).
//
// Texts a plug-in gets back are cut to its buffer and always terminated. Main thread, or one
// plug-in call at a time; none takes a lock.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/plugins/sdk/ipluxinterfaces.h"

class FAttributes;
class FNPath;
class IMediaAttributes;

// The host's level, asked by plug-ins of the current format.
class IPluxHostLevel : public FUnknown {
public:
    // {3D464F90-4797-4F3B-B98D-3FC15F00BC95}
    static constexpr TUID iid = makeTUID(0x3D464F90, 0x47974F3B, 0xB98D3FC1, 0x5F00BC95);
    virtual int32 getLevel() = 0;

protected:
    ~IPluxHostLevel() = default;
};

class PluxAttributeList : public CmObject, public IPluxAttributeList {
public:
    CMOBJECT_CLASS(PluxAttributeList, CmObject)

    PluxAttributeList();
    PluxAttributeList(const PluxAttributeList& other);
    PluxAttributeList& operator=(const PluxAttributeList&) = delete;
    ~PluxAttributeList() override;
    CmObject* clone() const override { return new PluxAttributeList(*this); }

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult setInt(const char8* id, int64 value) override;
    tresult getInt(const char8* id, int64* value) override;
    tresult setFloat(const char8* id, double value) override;
    tresult getFloat(const char8* id, double* value) override;
    tresult setString(const char8* id, const char16* text) override;
    tresult getString(const char8* id, char16* buffer, uint32 sizeInBytes) override;
    tresult setBinary(const char8* id, const void* data, uint32 size) override;
    tresult getBinary(const char8* id, const void** data, uint32* size) override;

    // Every attribute of the set with an id, not marked deleted and not an object.
    void copyFrom(IMediaAttributes& attributes);
    FAttributes& getValues() { return *values; }

private:
    FAttributes* values;
};

class PluxMessage : public CmObject, public IPluxMessage {
public:
    CMOBJECT_CLASS(PluxMessage, CmObject)

    // The attribute under which the message keeps its id.
    static constexpr const char8* kMessageIdKey = "PluxMessageID";

    explicit PluxMessage(const char8* id = nullptr);
    PluxMessage(const PluxMessage& other);
    PluxMessage& operator=(const PluxMessage&) = delete;
    ~PluxMessage() override;
    CmObject* clone() const override { return new PluxMessage(*this); }

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // Null when the message has no id.
    const char8* getMessageID() override;
    // A null id removes it.
    void setMessageID(const char8* id) override;
    IPluxAttributeList* getAttributes() override;

private:
    PluxAttributeList* attributes;
};

class PluxStream : public CmObject, public IPluxStream, public IPluxStreamAttributes {
public:
    CMOBJECT_CLASS(PluxStream, CmObject)

    // The path's full text in the attribute list, when both are given.
    static constexpr const char8* kFilePathKey = "FilePathString";

    // Each one given gets a reference.
    PluxStream(IPluxStream* stream = nullptr, FNPath* path = nullptr,
               IPluxAttributeList* attributes = nullptr);
    PluxStream(const PluxStream& other);
    PluxStream& operator=(const PluxStream&) = delete;
    ~PluxStream() override;
    CmObject* clone() const override { return new PluxStream(*this); }

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult write(const void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult seek(int64 position, int32 mode, int64* result) override;
    tresult tell(int64* position) override;

    // The file name without its extension; 1 without a path.
    tresult getFileName(Plux::String128 name) override;
    IPluxAttributeList* getAttributes() override { return attributes; }

private:
    IPluxStream* stream;
    FNPath* path;
    IPluxAttributeList* attributes;
};

// The one host application object: not reference counted, it answers `IPluxHostApplication` and
// `IPluxHostLevel` only (not even `FUnknown`). The start-up procedure "PluxHostContext" makes it
// a provider of the host context.
class PluxHostApplication : public IPluxHostApplication, public IPluxHostLevel {
public:
    static constexpr const char8* kProcedureName = "PluxHostContext";
    static constexpr int32 kHostLevel = 6;

    static PluxHostApplication& instance();

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    // The product name, at most 127 characters.
    tresult getName(Plux::String128 name) override;
    // A message for the message id; 1 for any other class id.
    tresult createInstance(const TUID& classId, const TUID& iid, void** object) override;
    int32 getLevel() override { return kHostLevel; }

    // The part the host context asks.
    FUnknown* asUnknown() { return static_cast<IPluxHostApplication*>(this); }
};

// Copies text into a plug-in's 128-unit buffer: at most 127 units and the terminator.
void copyToString128(const char16* text, Plux::String128 out);
