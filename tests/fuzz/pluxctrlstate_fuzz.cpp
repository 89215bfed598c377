// A controller device's plug-in state restored from an attribute tree (`PluxCtrlState::restore`),
// the tree read from its binary archive form as projects and mixer settings hold it. No module
// is loaded: a stored class id selects among the registered classes only (one installed stand-in
// with a wrapped id) or becomes a placeholder. Bit 0 of the first byte chooses the restore mode
// (load or slot copy), bit 1 whether the device is unloaded and reloaded afterwards.
//
// Properties: the ports, bus layouts and side-chain connections made are bounded by the stored
// entries and 128, whatever counts the tree claims; objects of the wrong class are not used; a
// placeholder stores the processor and controller bytes it was given byte for byte; a stored
// form restores again into a fresh device, and unloading and reloading keeps the ports.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/pluxctrlstateseeds.h"

namespace {

std::string streamBytes(FAttributes& tree, const char8* key) {
    auto* stream = static_cast<FMemoryStream*>(tree.getObject(key, "FMemoryStream"));
    if (!stream) return {};
    std::string bytes(static_cast<const char*>(stream->getData()), size_t(stream->getSize()));
    stream->release();
    return bytes;
}

void checkBounds(statedevice::StateDevice& device) {
    if (device.ports.size() > size_t(2 * PluxCtrlState::kMaxStoredEntries))
        fuzz::fail("more ports than the bound allows");
    if (device.engineInputs.size() > size_t(PluxCtrlState::kMaxStoredEntries) ||
        device.engineOutputs.size() > size_t(PluxCtrlState::kMaxStoredEntries))
        fuzz::fail("more stored arrangements than the bound allows");
    for (const statedevice::Port& port : device.ports)
        if (port.channels < 1 || port.channels > PluxCtrlState::kDefaultMidiChannels)
            fuzz::fail("a port with a channel count out of range");
    if (PluxAudioComponent* processor = device.processor) {
        for (int32 direction = Plux::kInput; direction <= Plux::kOutput; direction++)
            if (processor->getBusCount(Plux::kAudio, direction) > PluxCtrlState::kMaxStoredEntries ||
                processor->getBusCount(Plux::kEvent, direction) > PluxCtrlState::kMaxStoredEntries)
                fuzz::fail("the placeholder took more busses than the bound allows");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    installBaseStorage();
    const int32 mode = (data[0] & 1) ? PluxCtrlState::kRestoreCopy : PluxCtrlState::kRestoreLoad;
    const bool unloadAfter = (data[0] & 2) != 0;
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    auto* tree = new FAttributes;
    {
        CmBinaryArchive reader(&input, false);
        tree->load(reader);
    }
    FComponentRegistry registry;
    registerMissingPluginClass(String(u"Installed"), FUID(pluxctrlstateseeds::kInstalledClass), false,
                               nullptr, &registry);
    auto* stored = new FAttributes;
    {
        statedevice::StateDevice device(registry);
        device.engineOperator = true;
        device.sideChainBusIds = {1, 2, 3};
        PluxCtrlState state(device, &registry);
        state.restore(*tree, mode);
        checkBounds(device);
        // A placeholder gives back exactly the bytes it was given.
        const bool placeholder = device.processor && device.missing && !device.unloaded;
        if (placeholder) {
            auto* written = new FAttributes;
            state.store(*written);
            const std::string component = streamBytes(*tree, PluxCtrlState::kAudioComponent);
            if (!component.empty() && streamBytes(*written, PluxCtrlState::kAudioComponent) != component)
                fuzz::fail("the placeholder changed the processor bytes");
            const std::string controller = streamBytes(*tree, PluxCtrlState::kEditController);
            if (!controller.empty() && device.controller &&
                streamBytes(*written, PluxCtrlState::kEditController) != controller)
                fuzz::fail("the placeholder changed the controller bytes");
            written->release();
        }
        if (unloadAfter && device.processor) {
            state.unload();
            const size_t ports = device.ports.size();
            state.reload();
            if (device.ports.size() < ports) fuzz::fail("unloading and reloading lost ports");
            checkBounds(device);
        }
        state.store(*stored);
        state.exchangeAB();
    }
    {
        statedevice::StateDevice again(registry);
        PluxCtrlState state(again, &registry);
        state.restore(*stored);
        checkBounds(again);
    }
    stored->release();
    tree->release();
    registry.unloadAll();
    return 0;
}
