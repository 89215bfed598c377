#include "sequencer/plugins/sdk/component.h"

namespace Plux {

Component::Component()
    : audioInputs(new BusList(kAudio, kInput)), audioOutputs(new BusList(kAudio, kOutput)),
      eventInputs(new BusList(kEvent, kInput)), eventOutputs(new BusList(kEvent, kOutput)) {}

Component::~Component() {
    audioInputs->release();
    audioOutputs->release();
    eventInputs->release();
    eventOutputs->release();
}

tresult Component::queryInterface(const TUID& iid, void** obj) {
    PLUX_QUERY(iid, obj, IPluxComponent)
    return ComponentBase::queryInterface(iid, obj);
}

tresult Component::initialize(FUnknown* context) {
    return ComponentBase::initialize(context);
}

tresult Component::terminate() {
    removeAllBusses();
    return ComponentBase::terminate();
}

tresult Component::getControllerClassId(TUID* classId) {
    if (controllerClass == TUID{}) return kResultFalse;
    if (!classId) return kInvalidArgument;
    *classId = controllerClass;
    return kResultOk;
}

tresult Component::setMode(int32) {
    return kNotImplemented;
}

tresult Component::reservedSlot9(void*, void*) {
    return kNotImplemented;
}

BusList* Component::getBusList(int32 mediaType, int32 direction) const {
    // Only the two directions have lists: any other answers none rather than the outputs.
    if (direction != kInput && direction != kOutput) return nullptr;
    if (mediaType == kAudio) return direction == kInput ? audioInputs : audioOutputs;
    if (mediaType == kEvent) return direction == kInput ? eventInputs : eventOutputs;
    return nullptr;
}

int32 Component::getBusCount(int32 mediaType, int32 direction) {
    BusList* list = getBusList(mediaType, direction);
    return list ? list->count() : 0;
}

tresult Component::getBusInfo(int32 mediaType, int32 direction, int32 index, BusInfo* info) {
    BusList* list = getBusList(mediaType, direction);
    Bus* bus = list ? list->at(index) : nullptr;
    if (!bus || !info) return kResultFalse;
    info->mediaType = mediaType;
    info->direction = direction;
    return bus->getInfo(*info) ? kResultOk : kResultFalse;
}

tresult Component::activateBus(int32 mediaType, int32 direction, int32 index, bool state) {
    BusList* list = getBusList(mediaType, direction);
    Bus* bus = list ? list->at(index) : nullptr;
    if (!bus) return kResultFalse;
    bus->setActive(state);
    return kResultOk;
}

tresult Component::setActive(bool) {
    return kResultOk;
}

tresult Component::setState(IPluxStream*) {
    return kNotImplemented;
}

tresult Component::getState(IPluxStream*) {
    return kNotImplemented;
}

AudioBus* Component::addAudioInput(const char16* name, SpeakerArrangement arrangement, int32 busType,
                                   int32 flags) {
    auto* bus = new AudioBus(name, busType, flags, arrangement);
    audioInputs->append(bus);
    return bus;
}

AudioBus* Component::addAudioOutput(const char16* name, SpeakerArrangement arrangement, int32 busType,
                                    int32 flags) {
    auto* bus = new AudioBus(name, busType, flags, arrangement);
    audioOutputs->append(bus);
    return bus;
}

EventBus* Component::addEventInput(const char16* name, int32 channels, int32 busType, int32 flags) {
    auto* bus = new EventBus(name, busType, flags, channels);
    eventInputs->append(bus);
    return bus;
}

EventBus* Component::addEventOutput(const char16* name, int32 channels, int32 busType, int32 flags) {
    auto* bus = new EventBus(name, busType, flags, channels);
    eventOutputs->append(bus);
    return bus;
}

namespace {

template <class Kind> Kind* busOfKind(BusList* list, int32 index, const char8* kindName) {
    Bus* bus = list->at(index);
    return bus && bus->isTypeOf(kindName, true) ? static_cast<Kind*>(bus) : nullptr;
}

} // namespace

AudioBus* Component::getAudioInput(int32 index) const {
    return busOfKind<AudioBus>(audioInputs, index, "Plux::AudioBus");
}

AudioBus* Component::getAudioOutput(int32 index) const {
    return busOfKind<AudioBus>(audioOutputs, index, "Plux::AudioBus");
}

EventBus* Component::getEventInput(int32 index) const {
    return busOfKind<EventBus>(eventInputs, index, "Plux::EventBus");
}

EventBus* Component::getEventOutput(int32 index) const {
    return busOfKind<EventBus>(eventOutputs, index, "Plux::EventBus");
}

tresult Component::renameBus(int32 mediaType, int32 direction, int32 index, const char16* name) {
    BusList* list = getBusList(mediaType, direction);
    Bus* bus = list ? list->at(index) : nullptr;
    if (!bus) return kResultFalse;
    bus->setName(name);
    return kResultOk;
}

tresult Component::removeAudioBusses() {
    audioInputs->removeAll();
    audioOutputs->removeAll();
    return kResultOk;
}

tresult Component::removeEventBusses() {
    eventInputs->removeAll();
    eventOutputs->removeAll();
    return kResultOk;
}

tresult Component::removeAllBusses() {
    removeAudioBusses();
    return removeEventBusses();
}

tresult Component::getSpeakerChannelIndex(SpeakerArrangement arrangement, uint64 speaker, int32* index) {
    if (!index) return kInvalidArgument;
    if (speaker == 0 || (arrangement & speaker) == 0) {
        *index = -1;
        return kResultFalse;
    }
    *index = countSpeakers(arrangement & (speaker - 1));
    return kResultOk;
}

} // namespace Plux
