// The busses of a plug-in component: `Plux::Bus` (name, bus type, flags, active state) with its
// audio (`Plux::AudioBus`, a speaker arrangement) and event (`Plux::EventBus`, a channel count)
// kinds, and `Plux::BusList`, the ordered busses of one media type and direction. A list holds
// one reference to each of its busses. Main thread.
#pragma once

#include "sequencer/plugins/sdk/pluxobject.h"

#include <string>
#include <vector>

namespace Plux {

class Bus : public FObject {
public:
    PLUX_OBJECT_TYPE("Plux::Bus", FObject)

    Bus(const char16* name, int32 busType, int32 flags);

    // Fills the name (at most 127 units), the bus type and the flags; the kinds add the channel
    // count. Always true.
    virtual bool getInfo(BusInfo& info);

    const std::u16string& getName() const { return name; }
    void setName(const char16* text);
    int32 getBusType() const { return busType; }
    int32 getFlags() const { return flags; }
    bool isActive() const { return active; }
    void setActive(bool state) { active = state; }

protected:
    std::u16string name;
    int32 busType;
    int32 flags;
    bool active = false;
};

class AudioBus : public Bus {
public:
    PLUX_OBJECT_TYPE("Plux::AudioBus", Bus)

    AudioBus(const char16* name, int32 busType, int32 flags, SpeakerArrangement arrangement);

    // The channel count is the number of speakers of the arrangement.
    bool getInfo(BusInfo& info) override;

    SpeakerArrangement getArrangement() const { return arrangement; }
    void setArrangement(SpeakerArrangement value) { arrangement = value; }

private:
    SpeakerArrangement arrangement;
};

class EventBus : public Bus {
public:
    PLUX_OBJECT_TYPE("Plux::EventBus", Bus)

    EventBus(const char16* name, int32 busType, int32 flags, int32 channelCount);

    bool getInfo(BusInfo& info) override;

    int32 getChannelCount() const { return channelCount; }

private:
    int32 channelCount;
};

class BusList : public FObject {
public:
    PLUX_OBJECT_TYPE("Plux::BusList", FObject)

    BusList(int32 mediaType, int32 direction) : mediaType(mediaType), direction(direction) {}
    ~BusList() override;

    // Takes over the caller's reference.
    void append(Bus* bus);
    // Null for an index outside the list.
    Bus* at(int32 index) const;
    int32 count() const { return static_cast<int32>(busses.size()); }
    // Releases every bus.
    void removeAll();

    int32 getMediaType() const { return mediaType; }
    int32 getDirection() const { return direction; }

private:
    int32 mediaType;
    int32 direction;
    std::vector<Bus*> busses;
};

// The number of speakers (set bits) of an arrangement.
int32 countSpeakers(SpeakerArrangement arrangement);

} // namespace Plux
