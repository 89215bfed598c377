// Stand-ins for the mixer, which lies above the model: a channel that keeps one setting and logs
// the setup hooks a track connection calls, and a mixer device that allocates such channels by
// number. Both log into one shared call list so that a test sees the order of the calls; each
// channel hook also notes the process-wide copy-mode words it was called under.
#pragma once

#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/model/project/mcopymodeflags.h"

#include <map>
#include <string>
#include <vector>

namespace fakemixer {

inline std::vector<std::string>& calls() {
    static std::vector<std::string> log;
    return log;
}

inline void logCall(const std::string& call) {
    calls().push_back(call);
}

// The copy-mode words as a hook saw them.
struct Words {
    int32 partialStore = 0;
    int32 restoreMode = 0;
    int32 archiveLevel = 0;
    bool operator==(const Words&) const = default;
};

inline Words currentWords() {
    return {CopyModeFlags::partialStore, CopyModeFlags::restoreMode, CopyModeFlags::archiveLevel};
}

// A channel whose settings are one integer, "Volume" (an int32 in its binary form).
class FakeChannel : public PDeviceNode, public IMixerChannel {
public:
    explicit FakeChannel(const char8* name) : PDeviceNode(name, u"Channel", nullptr) {}

    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IMixerChannel::iid) {
            addRef();
            *obj = static_cast<IMixerChannel*>(this);
            return kResultOk;
        }
        return PDeviceNode::queryInterface(iid, obj);
    }
    uint32 addRef() override { return PDeviceNode::addRef(); }
    uint32 release() override { return PDeviceNode::release(); }

    bool storeAttributes(FAttributes& attributes) override {
        if (failStore) return false;
        return attributes.setInt("Volume", volume);
    }
    bool restoreAttributes(FAttributes& attributes) override {
        note("restoreAttributes");
        int32 stored = 0;
        if (!attributes.getInt("Volume", stored)) return false;
        volume = stored;
        return true;
    }
    bool load(CmArchive& archive) override {
        note("load");
        int32 stored = 0;
        if (!archive.getStream()->readInt32(stored)) return false;
        volume = stored;
        return true;
    }
    bool save(CmArchive& archive) override { return archive.getStream()->writeInt32(volume); }

    // IMixerChannel
    void setTrackProvider(FUnknown* provider) override { trackProvider = provider; }
    void setMixerIndex(int32 index) override { mixerIndex = index; }
    int32 getMixerIndex() override { return mixerIndex; }
    bool getRoutingState(FAttributes&) override { return false; }
    bool setRoutingState(FAttributes&) override { return false; }
    void setLoopHandler(TrackLoopHandler* handler) override { loopHandler = handler; }
    void setColorControllerInterface(FUnknown* controller) override { colors = controller; }
    void setChannelExtensionInterface(FUnknown* extension) override { this->extension = extension; }
    void applyAllocationData(FObject* data, FAttributes* attributes) override {
        note(std::string("applyAllocationData") + (data ? " data" : " none") +
             (attributes ? " settings" : ""));
    }
    void applyAllocationStream(FObject* data, FStream* stream) override {
        note(std::string("applyAllocationStream") +
             (data && stream && stream->tell() == 0 ? " rewound" : ""));
    }
    bool restoreDuplicate(FAttributes& attributes, int32 mode) override {
        note("restoreDuplicate " + std::to_string(mode));
        int32 stored = 0;
        if (!attributes.getInt("Volume", stored)) return false;
        volume = stored;
        return true;
    }
    bool loadDuplicate(CmArchive& archive, int32 mode) override {
        note("loadDuplicate " + std::to_string(mode));
        int32 stored = 0;
        if (!archive.getStream()->readInt32(stored)) return false;
        volume = stored;
        return true;
    }
    void finishRestore() override { note("finishRestore"); }
    void resetState() override {
        note("resetState");
        volume = 0;
    }

    int32 volume = 0;
    int32 mixerIndex = -1;
    bool failStore = false;
    FUnknown* trackProvider = nullptr;
    // What the coupled track lent the channel.
    TrackLoopHandler* loopHandler = nullptr;
    FUnknown* colors = nullptr;
    FUnknown* extension = nullptr;
    Words lastWords;

private:
    void note(const std::string& call) {
        lastWords = currentWords();
        logCall(call);
    }
};

// A mixer device that allocates its channels by number; channel n is made on first request and
// kept until the mixer goes. A channel number in `refused` gives none.
class FakeMixer : public PDevice, public IChannelAllocator {
public:
    explicit FakeMixer(const char8* name = "Mixer") : PDevice(name, u"Mixer") {}
    ~FakeMixer() override {
        for (auto& [number, channel] : channels) channel->release();
    }

    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IChannelAllocator::iid) {
            addRef();
            *obj = static_cast<IChannelAllocator*>(this);
            return kResultOk;
        }
        return PDevice::queryInterface(iid, obj);
    }
    uint32 addRef() override { return PDevice::addRef(); }
    uint32 release() override { return PDevice::release(); }

    void beginAllocation() override { logCall("beginAllocation"); }
    PDeviceNode* allocateChannel(int32 number) override {
        logCall("allocateChannel " + std::to_string(number));
        if (refused.count(number)) return nullptr;
        FakeChannel*& channel = channels[number];
        if (!channel) channel = new FakeChannel(("Channel " + std::to_string(number)).c_str());
        allocated[number] = true;
        return channel;
    }
    void releaseChannel(PDeviceNode* channel) override {
        logCall("releaseChannel");
        for (auto& [number, held] : channels)
            if (held == channel) allocated[number] = false;
    }
    void endAllocation() override { logCall("endAllocation"); }

    FakeChannel* channel(int32 number) {
        auto found = channels.find(number);
        return found == channels.end() ? nullptr : found->second;
    }
    bool isAllocated(int32 number) { return allocated[number]; }

    std::map<int32, FakeChannel*> channels;
    std::map<int32, bool> allocated;
    std::map<int32, bool> refused;
};

} // namespace fakemixer
