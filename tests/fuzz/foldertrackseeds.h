// Seeds of the folder track harness, written with the program's own writers: a collapsed, soloed
// folder with an edit group holding a track and a nested folder with a track of its own, and an
// empty expanded one, each in its binary form and as an attribute tree. Included by the seed
// generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mfoldertrack.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/fuzz/audiotrackseeds.h"

#include <string>

namespace foldertrackseeds {

inline MTrackEvent* folderChildTrack(const char16* name) {
    auto* node = new MListNode(name);
    auto* track = new MTrackEvent(node, nullptr);
    node->release();
    track->setTrack(new MTrack(nullptr, PDeviceConnection()));
    return track;
}

// Calls write(name, bytes) for each seed.
template <class Write> void writeFolderTrackSeeds(Write write) {
    const EditionRow editGroups[] = {{EditionKey::kEditGroups, 1.0f}};
    EditionStore::loadEditionTable(editGroups, 1);
    auto* folder = new MFolderTrack(nullptr, u"Band");
    folder->getDataNode()->addEvent(folderChildTrack(u"Bass"));
    auto* inner = new MFolderTrack(nullptr, u"Drums");
    inner->getDataNode()->addEvent(folderChildTrack(u"Kick"));
    folder->getDataNode()->addEvent(inner);
    folder->setExpanded(false, true);
    folder->setSoloFlags(PSoloClient::kSoloed | PSoloClient::kUserMute);
    folder->setEditGroup(true);
    write("nested", audiotrackseeds::archived(folder));
    write("nested-tree", audiotrackseeds::storedTree(folder));
    folder->release();

    auto* empty = new MFolderTrack(nullptr, u"Empty");
    write("empty", audiotrackseeds::archived(empty));
    write("empty-tree", audiotrackseeds::storedTree(empty));
    empty->release();
}

} // namespace foldertrackseeds
