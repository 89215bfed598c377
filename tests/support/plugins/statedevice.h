// A controller device for the plug-in state's tests and fuzz harness: it implements what the
// state needs of a device (`IPluxStateDevice`) over the real processor and edit-controller holders
// of a registry of the caller's, keeps its values in plain members and records the MIDI ports,
// side-chain connections and bus layouts it is given; and the test plug-in's processor state
// bytes. Header-only; the caller's thread.
#pragma once

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/plugins/device/pluxctrlstate.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "tests/plugins/testplugin/testplugin.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace statedevice {

// The test plug-in's processor state for a normalised gain and a mode (its layout, testplugin.h).
inline std::vector<uint8> testGainState(double normalized, uint32 mode = 0) {
    // The 16 equals the byte count of what follows it: 8 for the gain, 4 for the mode and 4 zero
    // bytes. With the three leading words the result is 28 bytes.
    std::vector<uint8> bytes;
    // Shifting out the lowest byte first gives the same bytes on a host of either byte order:
    // put(16) appends 16, 0, 0, 0.
    auto put = [&bytes](uint32 word) {
        for (int32 b = 0; b < 4; b++) bytes.push_back(uint8(word >> (8 * b)));
    };
    put(testplugin::kProcessorStateTag);
    put(testplugin::kStateVersion);
    put(16);
    uint64 bits;
    // Copies the bit pattern, as reading a double through an integer pointer would be undefined
    // behaviour. The low word goes first: 1.0 is 0x3FF0000000000000, so the words are 0 and
    // 0x3FF00000.
    std::memcpy(&bits, &normalized, 8);
    put(uint32(bits));
    put(uint32(bits >> 32));
    put(mode);
    put(0);
    return bytes;
}

// One recorded port. The defaulted comparison covers every member, so a test can compare whole
// port lists in order.
struct Port {
    bool input;
    int32 index;
    int32 channels;
    bool instrument;
    std::u16string name;
    bool operator==(const Port&) const = default;
};

// Setters store into public members that the getters and the test read directly, while
// instantiateClass builds real halves from the registry. The device owns one reference to each
// half; a processor may stand without a controller, but no path here creates a controller without
// a processor.
class StateDevice : public IPluxStateDevice {
public:
    // Only a reference is kept, and instantiateClass passes its address on, so the registry must
    // outlive the device.
    explicit StateDevice(FComponentRegistry& registry) : registry(registry) {}
    // A copy would hold the same two pointers and release them a second time.
    StateDevice(const StateDevice&) = delete;
    StateDevice& operator=(const StateDevice&) = delete;
    virtual ~StateDevice() { releaseHalves(); }

    PluxAudioComponent* getStateProcessor() override { return processor; }
    PluxEditController* getStateEditController() override { return controller; }
    FUID getStateClassID() override { return classId; }
    void setStateClassID(const FUID& cid) override { classId = cid; }
    int32 getStateKindCode() override { return kind; }
    String getStateTitle() override { return title; }
    void setStateTitle(const String& text) override { title = text; }
    String getStateNodeName() override { return nodeName; }
    void setStateNodeName(const String& name) override { nodeName = name; }
    bool isStateActive() override { return active; }
    // Only changes flagged as edits are counted, so a test can tell a user-style switch from a
    // plain restore that ends in the same active value.
    void setStateActive(bool on, bool asEdit) override {
        active = on;
        if (asEdit) activeEdits++;
    }
    bool isSideChainEnabled() override { return sideChain; }
    void setSideChainEnabled(bool on) override { sideChain = on; }
    void getEditorRect(int32 r[4]) override {
        for (int32 i = 0; i < 4; i++) r[i] = rect[i];
    }
    void setEditorRect(const int32 r[4]) override {
        for (int32 i = 0; i < 4; i++) rect[i] = r[i];
    }
    // Leaves out untouched when no name was set. An empty name that was set still counts as one,
    // which is why a flag is kept beside the text.
    bool getProgramName(String& out) override {
        if (!hasProgramName) return false;
        out = programName;
        return true;
    }
    void setProgramName(const String& text) override {
        hasProgramName = true;
        programName = text;
    }
    // The tag read and the tag written are separate members: setBypassTag does not change what
    // this returns.
    int32 getBypassTargetTag() override { return bypassTarget; }
    void setBypassTag(int32 tag) override { bypassTag = tag; }
    bool getABToggle() override { return abToggle; }
    void setABToggle(bool on) override { abToggle = on; }

    bool hasEngineOperator() override { return engineOperator; }
    void ensureEngineOperator() override { engineOperator = true; }
    int32 countSideChainInputs() override { return int32(sideChainBusIds.size()); }
    // With sideChainBusIds {3, -1}, index 0 yields bus 3, while indexes 1 and 2 return false and
    // leave busId as it was.
    bool getSideChainBusId(int32 index, int32& busId) override {
        if (index < 0 || index >= int32(sideChainBusIds.size()) || sideChainBusIds[size_t(index)] < 0)
            return false;
        busId = sideChainBusIds[size_t(index)];
        return true;
    }
    // The list never grows here: the test sizes it first, and an index outside it is ignored.
    void connectSideChain(int32 index, int32 busId) override {
        if (index >= 0 && index < int32(sideChainBusIds.size())) sideChainBusIds[size_t(index)] = busId;
    }
    void setEngineArrangements(CmArray* inputs, CmArray* outputs) override {
        engineInputs = masksOf(inputs);
        engineOutputs = masksOf(outputs);
    }

    // Counts each call and stores the mode even when the present processor is kept. A failed
    // creation leaves no halves, but classId and nodeName keep their former values, since both are
    // assigned only after the processor is initialised.
    bool instantiateClass(const FUID& cid, const String& name, int32 mode) override {
        instantiations++;
        ioMode = mode;
        // A matching id alone is not enough, because setStateClassID can store it before a
        // processor exists. On this early return the name is not applied.
        if (processor && classId == cid) return true;
        releaseHalves();
        processor = PluxAudioComponent::createByClassID(cid, &registry);
        if (!processor || !processor->initialize()) {
            releaseHalves();
            return false;
        }
        FUID controllerId;
        if (processor->getControllerClassID(controllerId)) {
            controller = PluxEditController::createForClassID(controllerId, &registry);
            // A controller that fails to initialise is dropped without failing the call: the
            // device goes on with its processor alone and the result is still true.
            if (controller && !controller->initialize()) {
                controller->release();
                controller = nullptr;
            }
        }
        classId = cid;
        // An empty name means "keep the present one"; instantiateMissing relies on this.
        if (!name.isEmpty()) nodeName = name;
        return true;
    }
    // A forced failure returns before instantiateClass, so instantiations and ioMode do not
    // change. Otherwise ioMode becomes -1, distinct from its initial -2.
    bool instantiateMissing(const FUID& cid) override {
        if (failMissing) return false;
        return instantiateClass(cid, String(), -1);
    }
    // Counts explicit releases only; the replacement of halves inside instantiateClass goes
    // straight to releaseHalves and is not counted.
    void releasePlugin() override {
        releases++;
        missing = false;
        releaseHalves();
        classId = FUID();
        // The ports survive when the unloaded flag is up, so that flag has to be set before this
        // call to keep them.
        if (!unloaded) ports.clear();
    }
    bool isUnloadedFlagSet() override { return unloaded; }
    void setUnloadedFlag(bool on) override { unloaded = on; }
    void setMissingFlag(bool on) override { missing = on; }
    bool isMissingFlagSet() override { return missing; }

    void createMidiPort(bool input, int32 index, int32 channels, bool instrument,
                        const String& name) override {
        // The conversion works on a copy because name is const; the u16string then owns its text
        // after the copy is gone.
        String wide(name);
        wide.toWideString();
        ports.push_back({input, index, channels, instrument, std::u16string(wide.text16())});
    }
    bool hasMidiPorts(bool input) override {
        for (const Port& port : ports)
            if (port.input == input) return true;
        return false;
    }
    // Looks only in takenNames, which the test fills. Creating a port does not make its name
    // taken.
    bool isPortNameTaken(const String& name) override {
        String wide(name);
        wide.toWideString();
        for (const std::u16string& taken : takenNames)
            if (taken == wide.text16()) return true;
        return false;
    }
    void createMidiPortsFromProcessor(bool instrument) override {
        // Relies on kOutput directly following kInput, so inputs are appended before outputs.
        // Without a processor the loop does not run, and ports already present stay in the list.
        for (int32 direction = Plux::kInput; processor && direction <= Plux::kOutput; direction++) {
            for (int32 i = 0; i < processor->getBusCount(Plux::kEvent, direction); i++) {
                Plux::BusInfo info{};
                // A bus without info is skipped but the numbering goes on: if bus 1 of three
                // fails, the ports carry indexes 0 and 2.
                if (processor->getBusInfo(Plux::kEvent, direction, i, info))
                    ports.push_back({direction == Plux::kInput, i, info.channelCount, instrument, info.name});
            }
        }
    }
    void bindMidiInputs() override { bindings++; }
    void refreshParameters() override { refreshes++; }
    // Kept in call order, so a test can check the sequence as well as the messages.
    void announceStateChange(int32 message) override { announced.push_back(message); }
    void markModified() override { modified++; }

    FComponentRegistry& registry;
    PluxAudioComponent* processor = nullptr;
    PluxEditController* controller = nullptr;
    FUID classId;
    int32 kind = 2;
    String title;
    String nodeName;
    bool active = false;
    int32 activeEdits = 0;
    bool sideChain = false;
    int32 rect[4] = {0, 0, 0, 0};
    bool hasProgramName = false;
    String programName;
    int32 bypassTarget = -1;
    int32 bypassTag = -1;
    bool abToggle = false;
    bool engineOperator = false;
    // The bus id each side-chain input is connected to, -1 for one the operator does not return.
    std::vector<int32> sideChainBusIds;
    std::vector<uint64> engineInputs;
    std::vector<uint64> engineOutputs;
    int32 ioMode = -2;
    int32 instantiations = 0;
    int32 releases = 0;
    bool unloaded = false;
    bool missing = false;
    // Set by the test to make instantiateMissing fail; nothing in this class changes it.
    bool failMissing = false;
    std::vector<Port> ports;
    std::vector<std::u16string> takenNames;
    int32 bindings = 0;
    int32 refreshes = 0;
    std::vector<int32> announced;
    int32 modified = 0;

private:
    // Shared by the destructor, releasePlugin and instantiateClass. Clearing the pointers makes a
    // repeated call harmless; classId is left to the caller.
    void releaseHalves() {
        if (controller) controller->release();
        if (processor) processor->release();
        controller = nullptr;
        processor = nullptr;
    }
    // Yields one mask per entry and an empty vector for a null list. An entry that is null or of
    // another type becomes 0 instead of being dropped, so positions still match the bus indexes:
    // arrangement, null, arrangement gives {m0, 0, m2}.
    static std::vector<uint64> masksOf(CmArray* list) {
        std::vector<uint64> masks;
        for (int32 i = 0; list && i < list->count(); i++) {
            CmObject* entry = list->at(i);
            masks.push_back(entry && entry->isTypeOf("ASpeakerArrangement", true)
                                ? static_cast<ASpeakerArrangement*>(entry)->getPlugSpeakerMask()
                                : 0);
        }
        return masks;
    }
};

} // namespace statedevice
