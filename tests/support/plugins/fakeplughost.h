// A small host side for tests of plug-in code written on the base classes, without the program's
// hosting: an attribute list and a message, a host application that makes messages (and answers
// as the host context), a component handler that records every call it gets (with the second
// handler interface and the unit handler, each offered on request), a byte stream, the
// parameter changes of a block and a stereo block's process data. Header-only; the thread of the test.
#pragma once

#include "sequencer/plugins/sdk/ipluxinterfaces.h"

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <utility>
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
        const uint32 units = sizeInBytes / 2;
        // No copy of the text: an inline member must compile to the same code in every source
        // that includes this, and a local string's clean-up path came out differently.
        const auto found = strings.find(id);
        const std::u16string* text = found == strings.end() ? nullptr : &found->second;
        const size_t size = text ? text->size() : 0;
        uint32 n = 0;
        for (; n + 1 < units && n < size; n++) buffer[n] = (*text)[n];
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

// A byte stream over a vector, as a host hands state to a plug-in.
class FakeStream : public IPluxStream, public Counted<FakeStream> {
public:
    std::vector<uint8> bytes;
    int64 position = 0;

    FakeStream() = default;
    explicit FakeStream(std::vector<uint8> content) : bytes(std::move(content)) {}
    virtual ~FakeStream() = default;
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (answer(iid, IPluxStream::iid, this, obj)) return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return addCount(); }
    uint32 release() override { return dropCount(); }
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        if (numBytes < 0) return kInvalidArgument;
        int64 left = int64(bytes.size()) - position;
        int32 n = int32(left < numBytes ? (left > 0 ? left : 0) : numBytes);
        if (n > 0) std::memcpy(buffer, bytes.data() + position, size_t(n));
        position += n;
        if (numBytesRead) *numBytesRead = n;
        return kResultOk;
    }
    tresult write(const void* buffer, int32 numBytes, int32* numBytesWritten) override {
        if (numBytes < 0) return kInvalidArgument;
        if (size_t(position) + size_t(numBytes) > bytes.size())
            bytes.resize(size_t(position) + size_t(numBytes));
        if (numBytes > 0) std::memcpy(bytes.data() + position, buffer, size_t(numBytes));
        position += numBytes;
        if (numBytesWritten) *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult seek(int64 to, int32 mode, int64* result) override {
        int64 base = mode == 0 ? 0 : mode == 1 ? position : int64(bytes.size());
        if (base + to < 0) return kInvalidArgument;
        position = base + to;
        if (result) *result = position;
        return kResultOk;
    }
    tresult tell(int64* at) override {
        if (at) *at = position;
        return kResultOk;
    }
};

// The parameter changes of one block with room for a few queues of a few points each; adding
// allocates nothing, so that a process call that reads them stays allocation-free. Not counted.
class FakeParameterChanges : public IPluxParameterChanges {
public:
    static constexpr int32 kQueues = 8;
    static constexpr int32 kPoints = 8;

    class Queue : public IPluxParamValueQueue {
    public:
        tresult queryInterface(const TUID&, void** obj) override {
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 addRef() override { return 1; }
        uint32 release() override { return 1; }
        Plux::ParamID getParameterId() override { return id; }
        int32 getPointCount() override { return count; }
        tresult getPoint(int32 index, int32* sampleOffset, Plux::ParamValue* value) override {
            if (index < 0 || index >= count) return kResultFalse;
            *sampleOffset = offsets[index];
            *value = values[index];
            return kResultOk;
        }
        tresult addPoint(int32 sampleOffset, Plux::ParamValue value, int32* index) override {
            if (count >= kPoints) return kResultFalse;
            offsets[count] = sampleOffset;
            values[count] = value;
            if (index) *index = count;
            count++;
            return kResultOk;
        }
        Plux::ParamID id = 0;
        int32 count = 0;
        int32 offsets[kPoints] = {};
        double values[kPoints] = {};
    };

    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    int32 getParameterCount() override { return used; }
    IPluxParamValueQueue* getParameterData(int32 index) override {
        return index >= 0 && index < used ? &queues[index] : nullptr;
    }
    IPluxParamValueQueue* addParameterData(const Plux::ParamID& id, int32* index) override {
        if (used >= kQueues) return nullptr;
        queues[used].id = id;
        queues[used].count = 0;
        if (index) *index = used;
        return &queues[used++];
    }
    // One point for a parameter at offset 0.
    void change(Plux::ParamID id, double value) {
        int32 index = 0;
        if (IPluxParamValueQueue* queue = addParameterData(id, &index)) queue->addPoint(0, value, &index);
    }
    void clear() { used = 0; }

private:
    Queue queues[kQueues];
    int32 used = 0;
};

// The process data of one block over one stereo bus in and one out, on the caller's channel
// buffers, with the block's parameter changes: what a host hands a processor's process call. Not
// copied, since the data points at its own busses.
struct StereoBlock {
    Plux::AudioBusBuffers in{};
    Plux::AudioBusBuffers out{};
    Plux::ProcessData data{};

    StereoBlock(float** inputs, float** outputs, int32 samples, IPluxParameterChanges* changes) {
        in.numChannels = 2;
        in.channelBuffers32 = inputs;
        out.numChannels = 2;
        out.channelBuffers32 = outputs;
        data.numSamples = samples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        data.inputParameterChanges = changes;
    }
    StereoBlock(const StereoBlock&) = delete;
    StereoBlock& operator=(const StereoBlock&) = delete;
};

} // namespace fakeplughost
