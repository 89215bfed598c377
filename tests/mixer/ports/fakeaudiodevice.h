// A stand-in for an opened audio interface in tests: a `PDevice` whose ports look like the audio
// device layer's hardware channels (type "audio", subtype "system", flags 0x42 plus kPortInput
// for inputs, a channel index, a driver name of their own and a speaker role), without any audio
// component behind them. Used by the port and the port registry tests.
#pragma once

#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/ports/iportrole.h"
#include "sequencer/mixer/ports/pport.h"

#include <string>

// One hardware channel: its name is the driver's stable channel name ("capture_1"), its system
// name the driver's display name when one is given.
class FakeAudioPort : public PPort, public IPortRole {
public:
    FOBJECT_TYPE(FakeAudioPort, PPort)

    FakeAudioPort(bool isInput, PDevice* owner, const char8* name, int32 channelIndex)
        : PPort(owner, name), channelIndex(channelIndex) {
        setFlag(kPortMulti | kPortNoThrough, true);
        setFlag(kPortInput, isInput);
    }
    FakeAudioPort(const FakeAudioPort& other) = default;

    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IPortRole::iid) {
            addRef();
            *obj = static_cast<IPortRole*>(this);
            return kResultOk;
        }
        return PPort::queryInterface(iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    CmObject* clone() const override { return new FakeAudioPort(*this); }

    const char8* getPortType() override { return "audio"; }
    const char8* getPortSubtype() override { return "system"; }
    const String& getSystemName() override { return systemName.isEmpty() ? getName() : systemName; }
    bool getIndex(int32& out) override {
        out = channelIndex;
        return channelIndex >= 0;
    }

    float* getBuffer() override { return buffer; }
    uint32 getLatency() override { return latency; }
    void setSpeakerType(int32 type) override { speakerType = type; }
    int32 getSpeakerType() override { return speakerType; }
    const char8* getRoleName() override { return roleName.empty() ? nullptr : roleName.c_str(); }

    void setSystemName(const char8* text) { systemName.assign(text); }
    void setRoleName(const char8* text) { roleName = text ? text : ""; }
    // The channel's block buffer (null: the channel delivers none), not owned.
    void setBuffer(float* samples) { buffer = samples; }
    void setLatency(uint32 samples) { latency = samples; }

private:
    int32 channelIndex;
    String systemName;
    int32 speakerType = 2147483647;
    std::string roleName;
    float* buffer = nullptr;
    uint32 latency = 0;
};

// An audio interface named after its driver ("JACK"), with numbered capture and playback ports.
class FakeAudioDevice : public PDevice {
public:
    FOBJECT_TYPE(FakeAudioDevice, PDevice)

    explicit FakeAudioDevice(const char8* name) : PDevice(name, nullptr) {}

    CmObject* clone() const override { return new FakeAudioDevice(*this); }

    // Inputs "capture_1".. and outputs "playback_1".., indexes counting on from each other like
    // a driver's channels. The outputs are made first, as the audio device layer does.
    void addAudioPorts(int32 inputCount, int32 outputCount, bool registerThem) {
        String portName;
        for (int32 i = 0; i < outputCount; i++) {
            portName.printf("playback_%d", i + 1);
            addOutput(new FakeAudioPort(false, this, portName.text8(), i), registerThem);
        }
        for (int32 i = 0; i < inputCount; i++) {
            portName.printf("capture_%d", i + 1);
            addInput(new FakeAudioPort(true, this, portName.text8(), i), registerThem);
        }
    }

    FakeAudioPort* capture(int32 index) const { return static_cast<FakeAudioPort*>(getInput(index)); }
    FakeAudioPort* playback(int32 index) const { return static_cast<FakeAudioPort*>(getOutput(index)); }
};
