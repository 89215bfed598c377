// The studio's device-state records from outside data, as project files store them: the input is
// read as the older binary record (`PStudio::loadDeviceStates`: count, then name and state block
// per entry) and, separately, as an attribute tree in its binary form restored as the attribute
// record (`PStudio::restoreDeviceStates`: "StoredDevices" and one section per device). A studio
// with a project-state device, an inactive one and a plain one takes them. Whatever was kept for
// absent devices must have a name and a state, be written by the attribute store under one name
// each, and come back whole when that record is restored again.
//
// The port registry's part of the record has a harness of its own; it is left alone here.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/studio/pdevicestates.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <set>
#include <string>

namespace {

using fuzz::require;

// A device whose state is one integer in both forms.
class StateDevice : public PDevice {
public:
    StateDevice(const char8* name) : PDevice(name, nullptr) {}
    bool storeAttributes(FAttributes& attributes) override { return attributes.setInt("Value", value); }
    bool restoreAttributes(FAttributes& attributes) override { return attributes.getInt("Value", value); }
    bool save(CmArchive& archive) override { return archive.getStream()->writeInt32(value); }
    bool load(CmArchive& archive) override { return archive.getStream()->readInt32(value); }
    int32 value = 0;
};

PStudio* makeStudio() {
    auto* studio = new PStudio;
    studio->setKeepPortRegistry(true);
    studio->addDevice(new StateDevice("Mixer"), PDeviceNode::kNodeStateInProject);
    studio->addDevice(new StateDevice("Transport"),
                      PDeviceNode::kNodeStateInProject | PDeviceNode::kNodeActivationFailed);
    studio->addDevice(new StateDevice("Plain"), 0);
    return studio;
}

void destroyStudio(PStudio* studio) {
    studio->removeAllDevices();
    studio->release();
    PStudio::clearInstance();
}

std::string narrow(const String& text) {
    String copy(text);
    copy.toMultiByte();
    return copy.text8() ? copy.text8() : "";
}

void checkMissingRecords(PStudio& studio) {
    for (int32 i = 0; i < studio.countMissingDevices(); i++) {
        PMissingDeviceData* missing = studio.getMissingDevice(i);
        require(missing != nullptr);
        require(!missing->getName().isEmpty());
        require(missing->getAttributeState() || missing->hasBinaryState());
    }
}

// Stores the studio's record, checks that every name is written once, restores the record through
// its binary form into a fresh studio and checks that the absent devices' records all came back.
void storeAndRestoreAgain(PStudio& studio) {
    FAttributes record;
    require(studio.storeDeviceStates(record));
    std::set<std::string> names;
    String name;
    record.rewindList("StoredDevices");
    while (record.getNextFromStringList("StoredDevices", name)) {
        require(names.insert(narrow(name)).second);
        require(record.getAttributes(narrow(name).c_str()) != nullptr);
    }
    std::set<std::string> missing;
    for (int32 i = 0; i < studio.countMissingDevices(); i++) {
        const std::string kept = narrow(studio.getMissingDevice(i)->getName());
        require(names.count(kept) == 1);
        missing.insert(kept);
    }

    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        require(record.save(writer));
    }
    stream.rewind();
    FAttributes* again = fuzz::readAttributeTree(stream);
    PStudio* second = makeStudio();
    second->restoreDeviceStates(*again);
    checkMissingRecords(*second);
    require(second->countMissingDevices() == int32(missing.size()));
    again->release();
    destroyStudio(second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        FMemoryStream input;
        fuzz::fill(input, data, size);
        PStudio* studio = makeStudio();
        CmBinaryArchive reader(&input, false);
        studio->loadDeviceStates(reader);
        checkMissingRecords(*studio);
        storeAndRestoreAgain(*studio);
        destroyStudio(studio);
    }
    {
        FMemoryStream input;
        fuzz::fill(input, data, size);
        FAttributes* tree = fuzz::readAttributeTree(input);
        PStudio* studio = makeStudio();
        studio->restoreDeviceStates(*tree);
        tree->release();
        checkMissingRecords(*studio);
        storeAndRestoreAgain(*studio);
        destroyStudio(studio);
    }
    return 0;
}
