// The studio's device states in the project: the attribute record the project writer stores,
// the older binary record, and the records of devices that were missing when a project was read.
#include "sequencer/mixer/studio/pdevicestates.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "sequencer/mixer/studio/pstudio.h"

#include <cstring>
#include <vector>

PMissingDeviceData::PMissingDeviceData(const ConstString& name) : name(name) {}

PMissingDeviceData::PMissingDeviceData(const PMissingDeviceData& other)
    : CmObject(other), name(other.name), binaryState(other.binaryState) {
    setAttributeState(other.attributeState);
}

PMissingDeviceData::~PMissingDeviceData() {
    setAttributeState(nullptr);
}

void PMissingDeviceData::setAttributeState(FAttributes* section) {
    if (section == attributeState) return;
    if (section) section->addRef();
    if (attributeState) attributeState->release();
    attributeState = section;
}

FAttributes* PMissingDeviceData::makeSection() const {
    if (attributeState) {
        attributeState->addRef();
        return attributeState;
    }
    if (!hasBinaryState()) return nullptr;
    auto* section = new FAttributes;
    section->setBinary(kBinaryStateKey, binaryState.getData(), static_cast<uint32>(binaryState.getSize()),
                       true);
    return section;
}

bool PMissingDeviceData::readBinarySection(FAttributes& section, FMemoryStream& out) {
    if (section.countAttributes() != 1 || !section.contains(kBinaryStateKey)) return false;
    const void* data = section.getBinaryData(kBinaryStateKey);
    const uint32 size = section.getBinarySize(kBinaryStateKey);
    if (!data && size) return false;
    out.reset();
    if (size && out.writeRaw(data, size) != int64(size)) return false;
    out.rewind();
    return true;
}

//------------------------------------------------------------------------------------------------

namespace {

// The names of the sections a record lists, in writing order.
std::vector<String> storedDeviceNames(FAttributes& record) {
    std::vector<String> names;
    record.rewindList("StoredDevices");
    const int32 n = record.getListCount("StoredDevices");
    String name;
    for (int32 i = 0; i < n && record.getNextFromStringList("StoredDevices", name); i++)
        names.push_back(name);
    record.rewindList("StoredDevices");
    return names;
}

bool containsName(const std::vector<String>& names, const ConstString& name) {
    for (const String& entry : names)
        if (entry.compare(name) == 0) return true;
    return false;
}

// Narrow text of a name read from a record, which may have arrived wide.
String narrowName(const ConstString& name) {
    String narrow(name);
    narrow.toMultiByte();
    return narrow;
}

// The record's own entries: a section under one of these names would replace them.
bool isReservedName(const ConstString& name) {
    return name.compare(ConstString("StoredDevices")) == 0 ||
           name.compare(ConstString("PortDescriptors")) == 0;
}

// Each entry of the binary record takes at least its name's and its block's length fields.
constexpr int64 kSmallestStateEntry = 8;

} // namespace

bool PStudio::writesDeviceState(PDevice* device) const {
    return device && device->hasNodeFlag(PDeviceNode::kNodeStateInProject) &&
           !device->hasNodeFlag(PDeviceNode::kNodeActivationFailed);
}

bool PStudio::loadDeviceFrom(PDevice* device, FMemoryStream& block) {
    block.rewind();
    CmBinaryArchive archive(&block, false);
    const bool ok = device->load(archive);
    block.rewind();
    return ok;
}

bool PStudio::restoreDeviceFrom(PDevice* device, FAttributes& section) {
    FMemoryStream block;
    if (PMissingDeviceData::readBinarySection(section, block)) return loadDeviceFrom(device, block);
    section.rewindLists();
    return device->restoreAttributes(section);
}

bool PStudio::storeDeviceStates(FAttributes& record) {
    try {
        std::vector<String> written;
        for (int32 i = 0; i < countDevices(); i++) {
            PDevice* device = getDevice(i);
            if (!writesDeviceState(device) || isReservedName(ConstString(device->getName()))) continue;
            auto* section = new FAttributes;
            if (device->storeAttributes(*section) && section->countAttributes() > 0) {
                record.addToStringList("StoredDevices", device->getName());
                record.setObject(device->getName(), section, true);
                written.emplace_back(device->getName());
            } else {
                section->release();
            }
        }
        // Sections of devices that are absent go back into the record, whichever form they came
        // from; a device that wrote its own section just now takes precedence.
        for (int32 i = 0; i < countMissingDevices(); i++) {
            PMissingDeviceData* missing = getMissingDevice(i);
            String name = narrowName(missing->getName());
            if (name.isEmpty() || isReservedName(name) || containsName(written, name)) continue;
            FAttributes* section = missing->makeSection();
            if (!section) continue;
            record.addToStringList("StoredDevices", name.text8());
            record.setObject(name.text8(), section, true);
            written.push_back(name);
        }
        if (!(state & kKeepPortRegistry))
            if (PPortRegistry* registry = PPortRegistry::instance()) registry->storePortDescriptors(record);
        return record.convertObjectsForArchive();
    } catch (...) {
        return false;
    }
}

bool PStudio::restoreDeviceStates(FAttributes& record) {
    record.rewindLists();
    bool ok = true;
    if (!(state & kKeepPortRegistry))
        if (PPortRegistry* registry = PPortRegistry::instance())
            if (!registry->restorePortDescriptors(record)) ok = false;

    // The records of the project before belong to that project.
    missingDevices->removeAll();

    std::vector<String> restored;
    for (int32 i = 0; i < countDevices(); i++) {
        PDevice* device = getDevice(i);
        if (!writesDeviceState(device)) continue;
        restored.emplace_back(device->getName());
        FAttributes* section = record.getAttributes(device->getName());
        if (section && !restoreDeviceFrom(device, *section)) ok = false;
    }

    for (const String& listed : storedDeviceNames(record)) {
        String name = narrowName(listed);
        if (name.isEmpty() || isReservedName(name) || containsName(restored, name)) continue;
        FAttributes* section = record.getAttributes(name.text8());
        if (!section) continue;
        auto* missing = new PMissingDeviceData(name);
        if (!PMissingDeviceData::readBinarySection(*section, missing->getBinaryState()))
            missing->setAttributeState(section);
        missingDevices->add(missing);
        // A name listed twice keeps its first section only.
        restored.push_back(name);
    }
    return ok;
}

bool PStudio::loadDeviceStates(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 count = 0;
    if (!stream || !stream->readInt32(count) || count < 0) return false;
    missingDevices->removeAll();

    // The count is a promise only: entries are read one by one, and the first that cannot be read
    // ends the load. A count the stream cannot hold is reported, after what it holds was used.
    bool ok = true;
    const int64 remaining = stream->remainingBytes();
    if (remaining >= 0 && int64(count) > remaining / kSmallestStateEntry) ok = false;

    for (int32 i = 0; i < count; i++) {
        String stored;
        if (!stored.readFromArchive(archive)) return false;
        // Each block is framed by its length: it is read whole before the device sees it, so a
        // device that fails on its block leaves the entries after it readable.
        FMemoryStream block;
        if (!block.load(archive)) return false;
        String name = narrowName(stored);
        // A state without a name belongs to no device and could not be written again; one named
        // after the record's own entries could not either.
        if (block.getSize() == 0 || name.isEmpty()) continue;
        PDevice* device = findDevice(name.text8());
        if (device) {
            if (writesDeviceState(device) && !loadDeviceFrom(device, block)) ok = false;
            continue;
        }
        if (isReservedName(name)) continue;
        auto* missing = new PMissingDeviceData(name);
        missing->getBinaryState().takeOver(block);
        missing->getBinaryState().rewind();
        missingDevices->add(missing);
    }
    return ok;
}

void PStudio::resetDeviceStates() {
    for (int32 i = 0; i < countDevices(); i++) {
        PDevice* device = getDevice(i);
        if (device->hasNodeFlag(PDeviceNode::kNodeStateInProject)) device->reset();
    }
    missingDevices->removeAll();
    if (PPortRegistry* registry = PPortRegistry::peekInstance()) registry->releasePortDescriptors();
}

int32 PStudio::countMissingDevices() const {
    return missingDevices->count();
}

PMissingDeviceData* PStudio::getMissingDevice(int32 index) const {
    return static_cast<PMissingDeviceData*>(missingDevices->at(index));
}

void PStudio::applyMissingDevice(PDevice* device) {
    for (int32 i = 0; i < countMissingDevices(); i++) {
        PMissingDeviceData* missing = getMissingDevice(i);
        if (missing->getName().compare(ConstString(device->getName())) != 0) continue;
        if (FAttributes* section = missing->getAttributeState()) {
            section->rewindLists();
            device->restoreAttributes(*section);
        } else if (missing->hasBinaryState()) {
            loadDeviceFrom(device, missing->getBinaryState());
        }
        missingDevices->removeAtIndex(i);
        return;
    }
}
