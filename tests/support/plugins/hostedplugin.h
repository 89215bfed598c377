// The steps that tests and benchmarks of a plug-in module (the test plug-in above all) share when
// they load it and run it through the host's processor holder: the module loaded from its native
// file name, on its own or into a component registry, and the holder's first audio busses bound to
// the caller's stereo buffers. Header-only; the thread of the caller.
#pragma once

#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"

namespace hostedplugin {

// The module of the native file name, loaded on its own (the caller releases it).
inline FModule* loadModule(const char* nativeFile) {
    String text = FNFileSystem::fromNativePath(nativeFile);
    FNPath path(text.text16(), FPath::kFile);
    return new FModule(&path);
}

// Gives modules the program's host context and adds the module of the native file name to the
// registry; answers whether the registry took it.
inline bool addModule(FComponentRegistry& registry, const char* nativeFile) {
    FModule::setHostContext(&FHostContext::instance());
    String text = FNFileSystem::fromNativePath(nativeFile);
    FNPath path(text.text16(), FPath::kFile);
    return registry.addModule(&path);
}

// Binds the holder's first audio input and output bus, each as one stereo connection, to the
// two channels of inputs[0] and outputs[0]; answers what prepareBuffers answers.
inline bool prepareStereoBuffers(PluxAudioComponent& holder, float** const* inputs, float** const* outputs) {
    auto* connections = new CmArray;
    connections->setOwnership(CmContainer::kOwning);
    auto* bus = new PluxConnectionArrangement;
    ASpeakerArrangement stereo;
    stereo.setPlugSpeakerMask(3);
    bus->setArrangement(stereo);
    connections->add(bus);
    const bool prepared = holder.prepareBuffers(connections, inputs, connections, outputs);
    connections->release();
    return prepared;
}

} // namespace hostedplugin
