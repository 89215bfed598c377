// A small host side for tests of plug-in code written on the base classes, without the program's
// hosting: an attribute list and a message, a host application that makes messages (and answers
// as the host context), and a component handler that records every call it gets (with the second
// handler interface and the unit handler, each offered on request). Header-only; main thread.
#pragma once

#include "sequencer/plugins/sdk/ipluxinterfaces.h"

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace fakeplughost {

// Reference counting of a fake that deletes itself at 0.
template <class Self> class Counted {
public:
    uint32 addCount() { return ++refs; }
    uint32 dropCount() {
        uint32 left = --refs;
        if (left == 0) delete static_cast<Self*>(this);
        return left;
    }
    int32 count() const { return int32(refs.load()); }

private:
    std::atomic<uint32> refs{1};
};

inline bool answer(const TUID& iid, const TUID& wanted, FUnknown* self, void** obj) {
    if (iid != wanted && iid != FUnknown::iid) return false;
    self->addRef();
    *obj = self;
    return true;
}

class FakeAttributeList : public IPluxAttributeList, public Counted<FakeAttributeList> {
public:
    virtual ~FakeAttributeList() = default;
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (answer(iid, IPluxAttributeList::iid, this, obj)) return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return addCount(); }
    uint32 release() override { return dropCount(); }
    tresult setInt(const char8* id, int64 value) override {
        ints[id] = value;
        return kResultOk;
    }
    tresult getInt(const char8* id, int64* value) override {
        auto found = ints.find(id);
        if (found == ints.end()) return kResultFalse;
        *value = found->second;
        return kResultOk;
    }
    tresult setFloat(const char8* id, double value) override {
        floats[id] = value;
        return kResultOk;
    }
    tresult getFloat(const char8* id, double* value) override {
        auto found = floats.find(id);
        if (found == floats.end()) return kResultFalse;
        *value = found->second;
        return kResultOk;
    }
    tresult setString(const char8* id, const char16* text) override {
        strings[id] = text ? std::u16string(text) : std::u16string();
        return kResultOk;
    }
    // As the host does it: at most sizeInBytes / 2 units with the terminator.
    tresult getString(const char8* id, char16* buffer, uint32 sizeInBytes) override {
        if (!buffer || sizeInBytes < 2) return kResultFalse;
        uint32 units = sizeInBytes / 2;
        auto found = strings.find(id);
        std::u16string text = found == strings.end() ? std::u16string() : found->second;
        uint32 n = 0;
        for (; n + 1 < units && n < text.size(); n++) buffer[n] = text[n];
        buffer[n] = 0;
        return kResultOk;
    }
    tresult setBinary(const char8* id, const void* data, uint32 size) override {
        const auto* bytes = static_cast<const uint8*>(data);
        binaries[id] = std::vector<uint8>(bytes, bytes + size);
        return kResultOk;
    }
    tresult getBinary(const char8* id, const void** data, uint32* size) override {
        auto found = binaries.find(id);
        if (found == binaries.end()) return kResultFalse;
        *data = found->second.data();
        *size = uint32(found->second.size());
        return kResultOk;
    }

    std::map<std::string, int64> ints;
    std::map<std::string, double> floats;
    std::map<std::string, std::u16string> strings;
    std::map<std::string, std::vector<uint8>> binaries;
};

class FakeMessage : public IPluxMessage, public Counted<FakeMessage> {
public:
    FakeMessage() : attributes(new FakeAttributeList) {}
    virtual ~FakeMessage() { attributes->release(); }
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (answer(iid, IPluxMessage::iid, this, obj)) return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return addCount(); }
    uint32 release() override { return dropCount(); }
    const char8* getMessageID() override { return hasId ? id.c_str() : nullptr; }
    void setMessageID(const char8* text) override {
        hasId = text != nullptr;
        id = text ? text : "";
    }
    IPluxAttributeList* getAttributes() override { return attributes; }

    FakeAttributeList* attributes;
    std::string id;
    bool hasId = false;
};

// The host context: answers IPluxHostApplication and makes messages. Not counted (static use).
class FakeHostApplication : public IPluxHostApplication {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IPluxHostApplication::iid || iid == FUnknown::iid) {
            *obj = static_cast<IPluxHostApplication*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult getName(Plux::String128 name) override {
        const char16 text[] = u"Test Host";
        std::memcpy(name, text, sizeof(text));
        return kResultOk;
    }
    tresult createInstance(const TUID& classId, const TUID& iid, void** object) override {
        *object = nullptr;
        if (classId != IPluxMessage::iid) return kResultFalse;
        auto* message = new FakeMessage;
        tresult result = message->queryInterface(iid, object);
        message->release();
        created++;
        return result;
    }
    int created = 0;
};

// Records each call as text ("beginEdit 3", "performEdit 3 0.5", "programListChange 7 -1", ...).
class RecordingComponentHandler : public IPluxComponentHandler,
                                  public IPluxComponentHandler2,
                                  public IPluxUnitHandler,
                                  public Counted<RecordingComponentHandler> {
public:
    bool offerSecond = true;
    bool offerUnitHandler = true;
    std::vector<std::string> calls;

    virtual ~RecordingComponentHandler() = default;
    tresult queryInterface(const TUID& iid, void** obj) override {
        *obj = nullptr;
        if (iid == FUnknown::iid || iid == IPluxComponentHandler::iid)
            *obj = static_cast<IPluxComponentHandler*>(this);
        else if (iid == IPluxComponentHandler2::iid && offerSecond)
            *obj = static_cast<IPluxComponentHandler2*>(this);
        else if (iid == IPluxUnitHandler::iid && offerUnitHandler)
            *obj = static_cast<IPluxUnitHandler*>(this);
        if (!*obj) return kNoInterface;
        addRef();
        return kResultOk;
    }
    uint32 addRef() override { return addCount(); }
    uint32 release() override { return dropCount(); }
    tresult beginEdit(Plux::ParamID id) override { return record("beginEdit " + std::to_string(id)); }
    tresult performEdit(Plux::ParamID id, Plux::ParamValue value) override {
        char text[64];
        std::snprintf(text, sizeof(text), "performEdit %u %g", id, value);
        return record(text);
    }
    tresult endEdit(Plux::ParamID id) override { return record("endEdit " + std::to_string(id)); }
    tresult restartComponent(int32 flags) override { return record("restart " + std::to_string(flags)); }
    tresult setDirty(bool state) override { return record(state ? "setDirty 1" : "setDirty 0"); }
    tresult requestOpenEditor(const char8* name) override {
        return record(std::string("openEditor ") + name);
    }
    tresult startGroupEdit() override { return record("startGroupEdit"); }
    tresult finishGroupEdit() override { return record("finishGroupEdit"); }
    tresult notifyUnitSelection(Plux::UnitID unitId) override {
        return record("unitSelection " + std::to_string(unitId));
    }
    tresult notifyProgramListChange(Plux::ProgramListID listId, int32 programIndex) override {
        return record("programListChange " + std::to_string(listId) + " " + std::to_string(programIndex));
    }

private:
    tresult record(const std::string& call) {
        calls.push_back(call);
        return kResultOk;
    }
};

} // namespace fakeplughost
