// A mixer channel for the linked-value cases and benchmarks: a fader in decibels (1025), a pan
// (1026), a mute (1027) and a solo (1028), each following channel links as a channel's parameter
// table binds them, and a send node "Sends" below it with a level whose link name is "sends".
// Channels and nodes count the edits their values report to them, by tag. The panner's surround
// mode is played by `surround`. Main (test) thread only.
#pragma once

#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/slots/pmixerchannel.h"
#include "sequencer/mixer/slots/pmixergroup.h"
#include "sequencer/ui/values/ufloatvalue.h"

#include <cstring>
#include <map>

namespace linkedchannel {

inline constexpr int32 kSendLevelTag = 4100;
inline constexpr const char8* kSendNodeName = "Sends";

// Sets up a value the way the channels' parameter tables do: owned by node under tag, following
// channel links, bracketed edits for continuous controls.
inline void bind(UValue* value, PDeviceNode* node, int32 tag, bool bracketed) {
    value->setController(node, tag, false);
    value->setFlag(UValue::kFlag4000, true);
    value->setBracketedEdits(bracketed);
}

// Counts the edits its values report to it, by tag (each should arrive once per change).
class EditCounter {
public:
    void count(CmObject* sender, int32 message) {
        if (UValue* value = UValue::cast(sender); value && message == UValue::kChanged)
            ++edits[value->getTag()];
    }
    std::map<int32, int32> edits;
};

// The send node below a channel, with a level named "sends".
class SendNode : public PDeviceNode {
public:
    SendNode() : PDeviceNode(kSendNodeName, nullptr, nullptr), level(new UFloatValue(0.f, 1.f)) {
        bind(level, this, kSendLevelTag, true);
    }
    ~SendNode() override {
        level->setController(nullptr, 0, false);
        level->release();
    }
    UValue* getParameterValue(int32 tag) override {
        return tag == kSendLevelTag ? level : PDeviceNode::getParameterValue(tag);
    }
    const char8* getParameterIdName(int32 tag) override {
        return tag == kSendLevelTag ? PMixerGroup::kSends : PDeviceNode::getParameterIdName(tag);
    }
    void notify(CmObject* sender, int32 message) override {
        counter.count(sender, message);
        PDeviceNode::notify(sender, message);
    }

    UFloatValue* level;
    EditCounter counter;
};

class LinkedChannel : public PMixerChannel {
public:
    explicit LinkedChannel(int32 index)
        : PMixerChannel("Channel", nullptr, nullptr, index), volume(new PLUXVolumeValue),
          pan(new UFloatValue(0.f, 1.f)), mute(new UValue), solo(new UValue), send(new SendNode) {
        bind(volume, this, kTagVolume, true);
        bind(pan, this, kTagPan, true);
        bind(mute, this, kTagMute, false);
        bind(solo, this, kTagSolo, false);
        addChild(send);
    }
    ~LinkedChannel() override {
        for (UValue* value : {static_cast<UValue*>(volume), static_cast<UValue*>(pan), mute, solo}) {
            value->setController(nullptr, 0, false);
            value->release();
        }
    }
    CmObject* clone() const override { return nullptr; }
    bool applyMute(bool muted) override { return muted; }
    UValue* getParameterValue(int32 tag) override {
        switch (tag) {
        case kTagVolume:
            return volume;
        case kTagPan:
            return pan;
        case kTagMute:
            return mute;
        case kTagSolo:
            return solo;
        default:
            return PMixerChannel::getParameterValue(tag);
        }
    }
    // The panner's surround mode names its pan "surround" as well.
    bool hasParameterIdName(const char8* name, int32 tag) override {
        if (surround && tag == kTagPan && std::strcmp(name, "surround") == 0) return true;
        return PMixerChannel::hasParameterIdName(name, tag);
    }
    void notify(CmObject* sender, int32 message) override {
        counter.count(sender, message);
        PMixerChannel::notify(sender, message);
    }

    double decibels() const { return volume->getDecibels(); }
    void setDecibels(double db) { volume->setNormalized(float(volume->positionOfDecibels(db))); }

    PLUXVolumeValue* volume;
    UFloatValue* pan;
    UValue* mute;
    UValue* solo;
    SendNode* send;
    EditCounter counter;
    bool surround = false;
};

} // namespace linkedchannel
