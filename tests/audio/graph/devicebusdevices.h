// The devices and stored records of the device bus tests and of the device bus fuzz harness:
// an audio interface's ports as the audio device layer makes them, a stand-in for the audio
// device manager that older stored connections name, and the older binary pin block written by
// hand. Header only; main thread.
#pragma once

#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/audio/graph/storedbusrecord.h"
#include "tests/mixer/ports/fakeaudiodevice.h"
#include "tests/support/speakertypes.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace devicebustesting {

constexpr int32 kLeft = ASpeakerProperty::kLeft;
constexpr int32 kRight = ASpeakerProperty::kRight;

inline ASpeakerArrangement arrangementOf(std::initializer_list<int32> speakers) {
    return arrangementOfTypes(speakers);
}

// The port ID of what the pin is connected to first, "" without a connection.
inline std::string connectedID(PluxHalyxBusPin* pin) {
    PPort* port = pin ? pin->getConnectedPort() : nullptr;
    String id;
    if (!port || !port->getPortID(id)) return "";
    return id.text8();
}

// The channels of an audio interface as the audio device layer presents them: each capture
// channel is an output port (a source, "capture_k"), each playback channel an input port
// ("playback_k"); the outputs are made first. (`FakeAudioDevice::addAudioPorts` names its ports
// the other way round, which suits the port tests but not a bus that reads a capture channel.)
inline void addHardwarePorts(FakeAudioDevice* device, int32 captures, int32 playbacks) {
    String name;
    for (int32 i = 0; i < captures; i++) {
        name.printf("capture_%d", i + 1);
        device->addOutput(new FakeAudioPort(false, device, name.text8(), i), true);
    }
    for (int32 i = 0; i < playbacks; i++) {
        name.printf("playback_%d", i + 1);
        device->addInput(new FakeAudioPort(true, device, name.text8(), i), true);
    }
}

inline FakeAudioPort* capturePort(PDevice* device, int32 index) {
    return static_cast<FakeAudioPort*>(device->getOutput(index));
}
inline FakeAudioPort* playbackPort(PDevice* device, int32 index) {
    return static_cast<FakeAudioPort*>(device->getInput(index));
}

// A device that the studio finds as the audio device manager of older data: its type test
// answers the manager's class name, and its first child is the audio interface.
class FakeDeviceManager : public PDevice {
public:
    FakeDeviceManager() : PDevice("Halyx Manager", u"Halyx Manager") {}
    CmObject* clone() const override { return new FakeDeviceManager(*this); }
    bool isTypeOf(const char8* name, bool checkBases = true) const override {
        return FObject::classNameIs(name, "PluxDedozUvi") || PDevice::isTypeOf(name, checkBases);
    }
};

// One entry of the older binary pin block.
struct StoredPin {
    int32 version = 3;
    int32 portIndex = 0;
    int32 speakerIndex = 0;
    std::vector<int32> arrangement;
    // Empty: no UID follows. Otherwise written into 256 bytes (cut, never terminated by the
    // writer when it fills them all).
    std::string uid;
    bool fillUid = false;
};

// The bytes of an entry before its UID: version, port index, speaker index, a stereo
// arrangement, the UID flag.
constexpr int64 kStereoEntryHead = 4 + 4 + 4 + (4 + 2 * 4) + 4;

// The whole record: the bus part (storedbusrecord.h, no child busses), block version, count (storedCount when
// given, else the number of entries) and the entries; cut after cutAt bytes when cutAt is not negative.
inline void writeStoredPins(FMemoryStream& stream, int32 busType, const std::vector<int32>& speakers,
                            const std::vector<StoredPin>& entries,
                            std::optional<int32> storedCount = std::nullopt, int64 cutAt = -1) {
    {
        CmBinaryArchive archive(&stream, true);
        StoredBusRecord bus;
        bus.type = busType;
        bus.input = bus.output = speakers;
        writeStoredBusRecord(stream, archive, bus);
        stream.writeInt32(1);
        stream.writeInt32(storedCount ? *storedCount : static_cast<int32>(entries.size()));
        for (const StoredPin& entry : entries) {
            stream.writeInt32(entry.version);
            stream.writeInt32(entry.portIndex);
            stream.writeInt32(entry.speakerIndex);
            stream.writeInt32(static_cast<int32>(entry.arrangement.size()));
            for (int32 type : entry.arrangement) stream.writeInt32(type);
            stream.writeInt32(entry.uid.empty() ? 0 : 1);
            if (!entry.uid.empty()) {
                char8 bytes[256];
                std::memset(bytes, entry.fillUid ? 'x' : 0, sizeof(bytes));
                std::memcpy(bytes, entry.uid.data(), std::min<size_t>(entry.uid.size(), sizeof(bytes)));
                int32 written = 0;
                stream.write(bytes, sizeof(bytes), &written);
            }
            String("Pin").writeToArchive(archive);
            if (entry.version > 3) stream.writeInt32(0);
        }
    }
    if (cutAt >= 0 && cutAt < stream.getSize()) stream.setSize(cutAt);
    stream.rewind();
}

} // namespace devicebustesting
