// Seeds of the audio track, region and slice-list harnesses, written with the program's own
// writers: an audio track event with its connection and auto-fade setting, a region and a slice
// list, each in its binary form and as an attribute tree. Included by the seed generator, which
// passes its writer of one seed file.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/audio/mautofadesetting.h"
#include "sequencer/model/audio/mregionmarker.h"
#include "sequencer/model/audio/paudioslices.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"

#include <string>

namespace audiotrackseeds {

// The object as a binary archive writes it; the generator's other model seeds use it too.
inline std::string archived(CmObject* object) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        writer.writeObject(object);
    }
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

// The attribute tree the object stores, in its binary form.
inline std::string storedTree(CmObject* object) {
    auto* tree = new FAttributes;
    object->storeAttributes(*tree);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        tree->save(writer);
    }
    tree->release();
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

template <class Write> void write(Write seed) {
    auto* node = new MListNode(u"Audio");
    auto* track = new MAudioTrack(nullptr, PDeviceConnection("Mixer", 4));
    track->setTrackFlags(MAudioTrack::kFlag0 | MAudioTrack::kFlag4);
    auto* event = new MAudioTrackEvent(node, track);
    seed("audiotrack", "plain", archived(event));
    seed("audiotrack", "plain-tree", storedTree(event));
    auto* setting = new MAutoFadeSetting;
    setting->flags = MAutoFadeSetting::kFadeIn | MAutoFadeSetting::kCrossfade;
    setting->fadeLength = 0.02;
    event->setAutoFadeSetting(setting);
    seed("audiotrack", "autofades", archived(event));
    seed("audiotrack", "autofades-tree", storedTree(event));
    seed("audiotrack", "connection", archived(track));
    event->release();
    track->release();
    node->release();

    // An audio folder of an older archive with its audio track inside.
    auto* folderNode = new MListNode(u"Folder");
    auto* folderTrack = new MAudioTrack(nullptr, PDeviceConnection("Mixer", 1));
    auto* folder = new MAudioTrackEvent(folderNode, folderTrack);
    folder->setAttributeInt(MAudioTrackEvent::kFolderImportKey, 1);
    auto* childNode = new MListNode(u"Vocals");
    auto* childTrack = new MAudioTrack(nullptr, PDeviceConnection("Mixer", 2));
    auto* child = new MAudioTrackEvent(childNode, childTrack);
    if (MAccessor* accessor = folderNode->newAccessor(MAccessor::kUnlocked)) {
        accessor->insert(child);
        accessor->release();
    }
    seed("audiotrack", "folder", archived(folder));
    childTrack->release();
    childNode->release();
    folder->release();
    folderTrack->release();
    folderNode->release();

    auto* region = new MRegionMarker(u"Take 2");
    region->setStart(96000.0);
    region->setLength(192000.0);
    region->setOrigin(4.0);
    region->setSnap(100000.0);
    region->setAttributeInt(0x706D6554, 1);
    seed("regionmarker", "take", archived(region));
    seed("regionmarker", "take-tree", storedTree(region));
    region->release();

    auto* slices = new PAudioSlices(2);
    slices->tempo = 96.0;
    slices->ppqBase = 480;
    slices->slices.push_back({0, 22050, 0.0});
    slices->slices.push_back({22050, 44100, 480.0});
    FMemoryStream own;
    {
        CmBinaryArchive writer(&own, true);
        slices->save(writer);
    }
    seed("audioslices", "two", std::string(static_cast<const char*>(own.getData()), size_t(own.getSize())));
    seed("audioslices", "two-tree", storedTree(slices));
    slices->release();
}

} // namespace audiotrackseeds
