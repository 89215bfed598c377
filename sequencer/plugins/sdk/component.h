// `Plux::Component`: the processing half of a plug-in written on these classes, with its four bus
// lists (audio and event, input and output) and the answers of `IPluxComponent`. A derived
// component adds its busses in its `initialize` override and calls the base; the base `terminate`
// removes them again. What it does on `setActive`, `setState` and `getState` is the derived
// class's (the base answers 0, not implemented, not implemented). Main thread.
#pragma once

#include "sequencer/plugins/sdk/componentbase.h"
#include "sequencer/plugins/sdk/pluxbus.h"

namespace Plux {

class Component : public ComponentBase, public IPluxComponent {
public:
    PLUX_OBJECT_TYPE("Component", ComponentBase)
    PLUX_REFCOUNT
    tresult queryInterface(const TUID& iid, void** obj) override;

    Component();
    ~Component() override;

    // initialize is ComponentBase's; terminate empties the four bus lists first.
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    // getControllerClassId: the controller class when it is set (not all zero), else 1.
    // setMode, reservedSlot9: not implemented. getBusCount: 0 for an unknown media type.
    // getBusInfo: 1 for a missing list or bus. activateBus: 1 for a missing bus.
    tresult getControllerClassId(TUID* classId) override;
    tresult setMode(int32 mode) override;
    int32 getBusCount(int32 mediaType, int32 direction) override;
    tresult getBusInfo(int32 mediaType, int32 direction, int32 index, BusInfo* info) override;
    tresult reservedSlot9(void* in, void* out) override;
    tresult activateBus(int32 mediaType, int32 direction, int32 index, bool state) override;
    tresult setActive(bool state) override;
    tresult setState(IPluxStream* stream) override;
    tresult getState(IPluxStream* stream) override;

    void setControllerClass(const TUID& classId) { controllerClass = classId; }

    // New busses at the end of their list, which holds the only reference.
    AudioBus* addAudioInput(const char16* name, SpeakerArrangement arrangement, int32 busType = kMain,
                            int32 flags = kDefaultActive);
    AudioBus* addAudioOutput(const char16* name, SpeakerArrangement arrangement, int32 busType = kMain,
                             int32 flags = kDefaultActive);
    EventBus* addEventInput(const char16* name, int32 channels = 16, int32 busType = kMain,
                            int32 flags = kDefaultActive);
    EventBus* addEventOutput(const char16* name, int32 channels = 16, int32 busType = kMain,
                             int32 flags = kDefaultActive);

    // The bus at index when it is of the kind (by type test), else null.
    AudioBus* getAudioInput(int32 index) const;
    AudioBus* getAudioOutput(int32 index) const;
    EventBus* getEventInput(int32 index) const;
    EventBus* getEventOutput(int32 index) const;
    // The list of the media type and direction; null for another media type or direction.
    BusList* getBusList(int32 mediaType, int32 direction) const;

    tresult renameBus(int32 mediaType, int32 direction, int32 index, const char16* name);
    tresult removeAudioBusses();
    tresult removeEventBusses();
    tresult removeAllBusses();

    // The index of speaker (one bit) among the arrangement's channels: the number of set bits
    // below it and 0; -1 and 1 when the arrangement has no such speaker.
    static tresult getSpeakerChannelIndex(SpeakerArrangement arrangement, uint64 speaker, int32* index);

protected:
    TUID controllerClass{};
    BusList* audioInputs;
    BusList* audioOutputs;
    BusList* eventInputs;
    BusList* eventOutputs;
};

} // namespace Plux
