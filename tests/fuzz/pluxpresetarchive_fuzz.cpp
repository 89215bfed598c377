// The plug-in preset file as the archive reads it (`Plux::PresetArchive::readChunkList` and the
// restores): the input is the file. Every recorded chunk must lie inside the file, every restore
// must hand the plug-in exactly its chunk's bytes and nothing outside them, the MetaInfo read
// gives at most its chunk, and a preset that loads saves again into a file that reads back with
// the same class id and states.
#include "sequencer/plugins/sdk/pluxpresetarchive.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/pluxpresetarchiveseeds.h"

#include <string>

namespace {

using Archive = Plux::PresetArchive;
using pluxpresetarchiveseeds::TextStateComponent;
using pluxpresetarchiveseeds::TextStateController;

// Program-list and unit data that keep what they are given.
class KeptProgramData : public IPluxProgramListData, public IPluxUnitData {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult programDataSupported(Plux::ProgramListID) override { return kResultOk; }
    tresult getProgramData(Plux::ProgramListID, int32, IPluxStream*) override { return kResultOk; }
    tresult setProgramData(Plux::ProgramListID listId, int32, IPluxStream* data) override {
        id = listId;
        kept = pluxpresetarchiveseeds::readWindow(data);
        return kResultOk;
    }
    tresult unitDataSupported(Plux::UnitID) override { return kResultOk; }
    tresult getUnitData(Plux::UnitID, IPluxStream*) override { return kResultOk; }
    tresult setUnitData(Plux::UnitID unitId, IPluxStream* data) override {
        return setProgramData(unitId, 0, data);
    }
    int32 id = 0;
    std::string kept;
};

std::string chunkOf(const std::string& file, const Archive::Entry* entry, int64 skip = 0) {
    return file.substr(size_t(entry->offset + skip), size_t(entry->size - skip));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    FMemoryStream stream;
    fuzz::fill(stream, data, size);
    Archive archive(&stream);
    if (!archive.readChunkList()) return 0;
    const Archive::Entry* first = archive.getLastEntry() - (archive.getEntryCount() - 1);
    for (int32 i = 0; i < archive.getEntryCount(); i++) {
        const Archive::Entry& entry = first[i];
        if (entry.offset < 0 || entry.size < 0 || entry.offset > int64(size) ||
            entry.size > int64(size) - entry.offset)
            fuzz::fail("a recorded chunk lies outside the file");
    }

    auto* component = new TextStateComponent;
    auto* controller = new TextStateController;
    if (const Archive::Entry* comp = archive.getEntry(Archive::kComponentState)) {
        if (!archive.restoreComponentState(component) || component->restored != chunkOf(file, comp))
            fuzz::fail("the component was not given exactly its chunk");
        if (!archive.restoreComponentState(controller) ||
            controller->componentRestored != chunkOf(file, comp))
            fuzz::fail("the controller was not given exactly the component's chunk");
    }
    if (const Archive::Entry* cont = archive.getEntry(Archive::kControllerState)) {
        if (!archive.restoreControllerState(controller) || controller->restored != chunkOf(file, cont))
            fuzz::fail("the controller was not given exactly its chunk");
    }
    if (const Archive::Entry* prog = archive.getEntry(Archive::kProgramData)) {
        KeptProgramData program;
        const bool restored =
            archive.restoreProgramData(static_cast<IPluxProgramListData*>(&program), nullptr, 0);
        if (restored != (prog->size >= 4)) fuzz::fail("program data restored against its size");
        if (restored && program.kept != chunkOf(file, prog, 4))
            fuzz::fail("the program data was not given exactly its chunk");
        const int32 other = program.id + 1;
        if (restored && archive.restoreProgramData(static_cast<IPluxUnitData*>(&program), &other))
            fuzz::fail("program data restored under another id");
    }
    int32 infoSize = 0;
    std::string xml;
    if (archive.readMetaInfo(nullptr, infoSize)) {
        // The size is bounded by the file before the buffer is made.
        if (infoSize > int32(size)) fuzz::fail("the MetaInfo is larger than the file");
        xml.resize(size_t(infoSize));
        int32 got = infoSize;
        if (!archive.readMetaInfo(xml.data(), got) || got != infoSize)
            fuzz::fail("the MetaInfo does not read whole");
        if (xml != chunkOf(file, archive.getEntry(Archive::kMetaInfo)))
            fuzz::fail("the MetaInfo is not its chunk");
    }

    // A preset that loads saves again and reads back the same.
    if (Archive::loadPreset(&stream, archive.getClassId(), component, controller)) {
        component->state = component->restored;
        controller->state = controller->restored;
        FMemoryStream saved;
        if (!Archive::savePreset(&saved, archive.getClassId(), component, controller,
                                 xml.empty() ? nullptr : xml.data(), int32(xml.size())))
            fuzz::fail("a loaded preset does not save");
        auto* again = new TextStateComponent;
        auto* againController = new TextStateController;
        if (!Archive::loadPreset(&saved, archive.getClassId(), again, againController) ||
            again->restored != component->state || againController->restored != controller->state)
            fuzz::fail("a saved preset does not load the same states");
        again->release();
        againController->release();
    }
    component->release();
    controller->release();
    return 0;
}
