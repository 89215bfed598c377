// Seeds of the pool harnesses, written with the pool's own writers: pools with their media trees
// in both stored forms, and cache files of a few pools (the first byte is the harness's medium
// count). Included by the seed generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/ppoolcache.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "tests/fuzz/audiotrackseeds.h"
#include "tests/support/model/poolcachemedia.h"

#include <string>
#include <vector>

namespace poolseeds {

template <class Writer> void write(Writer seed) {
    FNPath folder(u"/projects/show/", FPath::kFolder);
    auto* plain = new PPool(&folder);
    seed("pool", "default", audiotrackseeds::archived(plain));
    seed("pool", "default-tree", audiotrackseeds::storedTree(plain));
    plain->release();
    auto* folders = new PPool(&folder);
    GTree* tree = folders->getMediaTree();
    GTreeEntry* takes = tree->addEntry(folders->getAudioFolder(), u"Takes", -1);
    tree->addEntry(takes, new FNPath(u"/disk/takes/", FPath::kFolder), u"Disk", -1);
    tree->addEntry(folders->getTrashFolder(), u"Old", -1);
    folders->setRecordFolderEntry(takes);
    FNPath record(u"/disk/record/", FPath::kFolder);
    folders->setPhysicalRecordFolder(&record);
    FNPath document(u"/projects/show/show.rlpr", FPath::kFile);
    folders->setDocumentPath(&document);
    folders->getPoolID();
    seed("pool", "folders", audiotrackseeds::archived(folders));
    seed("pool", "folders-tree", audiotrackseeds::storedTree(folders));
    folders->release();

    const int32 none = PoolCacheMediaStandIn::kNone;
    struct Cache {
        const char* name;
        std::vector<int32> values;
    };
    const Cache caches[] = {
        {"one", {7}},
        {"gaps", {1, none, 3, none, 5}},
        {"thirty-three", {none, none, none, none, none, none, none, none, none, none, none,
                          none, none, none, none, none, none, none, none, none, none, none,
                          none, none, none, none, none, none, none, none, none, none, 33}},
    };
    for (const Cache& c : caches) {
        PoolCacheMediaStandIn media(c.values);
        FMemoryStream stream;
        PPoolCache::write(stream, media);
        std::string bytes(1, char(c.values.size()));
        bytes.append(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
        seed("poolcache", c.name, bytes);
    }
}

} // namespace poolseeds
