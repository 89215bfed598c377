// `TestSynthChannel`: what the instrument-slot tests take for the mixer's instrument channel
// while the mixer has no instrument channel class of its own. It is a channel of kind 3 with the
// installed audio setup, whose head bus ("SynthChannel", stereo until told otherwise) is both its
// source and its input bus, which an instrument output feeds. Its stored form adds its input arrangement
// ("Input Arrangement", the arrangement's type) to the channel's.
//
// `ScopedSynthChannels` installs the mixer's maker of kind 3 for its life.
//
// Main thread only, like every channel.
#pragma once

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"

class TestSynthChannel : public PLUXChannel {
public:
    static constexpr const char8* kArrangementKey = "Input Arrangement";
    static constexpr const char8* kHeadBusName = "SynthChannel";

    explicit TestSynthChannel(int32 channelNumber) : PLUXChannel("Synth", nullptr, nullptr, channelNumber) {
        setKind(kKindInstrumentChannel);
        build(channelSetupFor(kKindAudio));
        // The head bus is the channel's source: processed at the head of the channel's own
        // unit, so the engine orders the unit after the instrument that feeds the bus.
        auto* bus = new PluxOpBus(String(kHeadBusName), PluxOpBus::kInstrumentChannelBus);
        const ASpeakerArrangement stereo(ASpeakerArrangement::kStereo);
        bus->setArrangements(stereo, stereo);
        setSourceOperator(bus);
        setInputBusOperator(bus);
    }
    ~TestSynthChannel() override {
        setInputBusOperator(nullptr);
        setOutputBusOperator(nullptr);
    }

    bool storeAttributes(FAttributes& attributes) override {
        PLUXChannel::storeAttributes(attributes);
        return attributes.setInt(kArrangementKey, getInputArrangement().getType());
    }
    bool restoreAttributes(FAttributes& attributes) override {
        PLUXChannel::restoreAttributes(attributes);
        int32 type = -1;
        if (!attributes.getInt(kArrangementKey, type)) return false;
        setInputArrangement(type);
        return true;
    }

    static PLUXChannel* make(PLUXMixerDevice* /*mixer*/, int32 channelNumber) {
        return new TestSynthChannel(channelNumber);
    }
};

class ScopedSynthChannels {
public:
    ScopedSynthChannels() : previous(PLUXMixerDevice::setInstrumentChannelMaker(&TestSynthChannel::make)) {}
    ~ScopedSynthChannels() { PLUXMixerDevice::setInstrumentChannelMaker(previous); }
    ScopedSynthChannels(const ScopedSynthChannels&) = delete;
    ScopedSynthChannels& operator=(const ScopedSynthChannels&) = delete;

private:
    PLUXMixerDevice::InstrumentChannelMaker previous;
};
