/*
 * Fills in bus records and keeps ordered lists of reference-counted busses. The audio and event
 * kinds write the channel count, then pass the same record to Bus::getInfo for the name, type and
 * flags. A list keeps the reference handed to append until removeAll, which its destructor also
 * calls.
 */
#include "sequencer/plugins/sdk/pluxbus.h"

#include "sequencer/plugins/sdk/pluxtext.h"

namespace Plux {

int32 countSpeakers(SpeakerArrangement arrangement) {
    return __builtin_popcountll(arrangement);
}

Bus::Bus(const char16* text, int32 busType, int32 flags) : busType(busType), flags(flags) {
    setName(text);
}

void Bus::setName(const char16* text) {
    // A null text becomes an empty name, since building a string from a null pointer is undefined.
    name = text ? std::u16string(text) : std::u16string();
}

bool Bus::getInfo(BusInfo& info) {
    copyText(info.name, kString128Units, name);
    info.busType = busType;
    info.flags = static_cast<uint32>(flags);
    return true;
}

AudioBus::AudioBus(const char16* name, int32 busType, int32 flags, SpeakerArrangement arrangement)
    : Bus(name, busType, flags), arrangement(arrangement) {}

bool AudioBus::getInfo(BusInfo& info) {
    info.channelCount = countSpeakers(arrangement);
    return Bus::getInfo(info);
}

EventBus::EventBus(const char16* name, int32 busType, int32 flags, int32 channelCount)
    : Bus(name, busType, flags), channelCount(channelCount) {}

bool EventBus::getInfo(BusInfo& info) {
    info.channelCount = channelCount;
    return Bus::getInfo(info);
}

BusList::~BusList() {
    removeAll();
}

void BusList::append(Bus* bus) {
    if (bus) busses.push_back(bus);
}

Bus* BusList::at(int32 index) const {
    if (index < 0 || index >= count()) return nullptr;
    return busses[size_t(index)];
}

void BusList::removeAll() {
    std::vector<Bus*> removed;
    // Detached first, so the list already reads as empty while the busses are released.
    removed.swap(busses);
    for (Bus* bus : removed) bus->release();
}

} // namespace Plux
