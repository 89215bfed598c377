// Seeds of the plug-in state harness (pluxctrlstate_fuzz.cpp), written by the state's own writer
// from a device over a placeholder (no module is ever loaded): a loaded plug-in with its busses,
// ports, side-chain inputs, state bytes and an A/B setting, the same plug-in unloaded, and a
// stored form without class id. Each seed is a mode byte and the tree in its binary archive form. Included by
// the seed generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/base/objects/cmuid.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/plugins/host/pluxplaceholder.h"
#include "tests/support/plugins/statedevice.h"

#include <string>

namespace pluxctrlstateseeds {

// The class id the seeds store, a wrapped plug-in's id so that the harness's installed class with
// the same wrapped id is found too.
inline constexpr TUID kSeedClass = makeTUID(0x504C5800, 0x7E570300, 0x11112222, 0x33334444);
// The installed class the harness registers, with the same wrapped id.
inline constexpr TUID kInstalledClass = makeTUID(0x504C5800, 0x7E5703AA, 0x55556666, 0x77778888);

inline std::string archived(FAttributes& tree) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        tree.save(writer);
    }
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

inline FMemoryStream* bytesStream(const std::string& bytes) {
    auto* stream = new FMemoryStream;
    stream->writeRaw(bytes.data(), int64(bytes.size()));
    stream->rewind();
    return stream;
}

template <class Seed> void write(Seed seed) {
    installBaseStorage();
    FComponentRegistry registry;
    registerMissingPluginClass(String(u"Seed Synth"), FUID(kSeedClass), true, nullptr, &registry);
    {
        statedevice::StateDevice device(registry);
        PluxCtrlState state(device, &registry);
        // The placeholder takes the layout and the bytes it is given, as the plug-in had them.
        auto* given = new FAttributes;
        auto* uid = new CmUID(kSeedClass);
        given->storeObject(PluxCtrlState::kPluginUID, uid);
        uid->release();
        given->setString(PluxCtrlState::kPluginName, u"Seed Synth");
        for (uint64 mask : {uint64(3), uint64(0x80000)}) {
            auto* arrangement = new ASpeakerArrangement;
            arrangement->setPlugSpeakerMask(mask);
            given->storeObjectToSubList(PluxCtrlState::kAudioInputArrangement, arrangement, false);
            given->storeObjectToSubList(PluxCtrlState::kAudioOutputArrangement, arrangement, false);
            arrangement->release();
        }
        given->addToStringList(PluxCtrlState::kEventInputName, u"Input 1", true);
        given->addToStringList(PluxCtrlState::kEventOutputName, u"Output 1", true);
        given->setObject(PluxCtrlState::kAudioComponent, bytesStream(std::string("\x01\0\0\0gain", 8)), true);
        given->setObject(PluxCtrlState::kEditController, bytesStream("program=2"), true);
        state.restore(*given);
        given->release();
        device.engineOperator = true;
        device.sideChainBusIds = {4000001, 4000002};
        device.sideChain = true;
        device.active = true;
        device.setProgramName(String(u"Seed Program"));
        device.bypassTarget = 4203;
        int32 rect[4] = {0, 0, 500, 300};
        device.setEditorRect(rect);
        state.exchangeAB();

        auto* loaded = new FAttributes;
        state.store(*loaded);
        // The harness's first byte: the restore mode and whether it unloads and reloads.
        seed("pluxctrlstate", "placeholder", std::string(1, '\x00') + archived(*loaded));
        seed("pluxctrlstate", "placeholder-unload", std::string(1, '\x02') + archived(*loaded));
        loaded->remove(PluxCtrlState::kPluginUID);
        seed("pluxctrlstate", "without-class-copy", std::string(1, '\x01') + archived(*loaded));
        loaded->release();

        state.unload();
        auto* unloaded = new FAttributes;
        state.store(*unloaded);
        seed("pluxctrlstate", "unloaded", std::string(1, '\x00') + archived(*unloaded));
        unloaded->release();
    }
    registry.unloadAll();
}

} // namespace pluxctrlstateseeds
