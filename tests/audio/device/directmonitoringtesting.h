// What the direct-monitoring tests share: a mono path from one hardware input to one hardware
// output through a gain node, built backwards as a channel builds it.
#pragma once

#include "sequencer/audio/device/pluxdirectmonitoring.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"

namespace directmonitoringtesting {

// The node keeps the connection; its input port is set as the input side does.
inline void route(PluxDirectMonitoringGainNode* node, PPort* input, PPort* output) {
    ASpeakerArrangement mono(ASpeakerArrangement::kMono);
    CmLinkedList streams;
    streams.setOwnership(CmContainer::kOwning);
    auto* connection = new PluxDirectMonitoringConnection(output);
    auto* stream = new PluxDirectMonitoringStream(mono.getSpeakerTypeAt(0));
    stream->addConnection(connection);
    streams.append(stream);
    CmLinkedList upstream;
    upstream.setOwnership(CmContainer::kOwning);
    node->buildStreams(mono, &mono, streams, upstream);
    connection->setInputPort(input);
    connection->release();
}

} // namespace directmonitoringtesting
