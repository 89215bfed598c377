// Seeds of the MIDI editor association harness (midieditorassociation_fuzz.cpp), written with the
// record's own writer: a record with a node path, one with an empty path and one whose path holds
// text beyond Latin-1. Each is the attribute tree in its binary form. Included by the seed
// generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/slots/pmidieditorassociation.h"

#include <string>

namespace midieditorassociationseeds {

inline std::string recordBytes(const char16* path) {
    PMidiEditorAssociation record;
    record.setNodePath(path);
    FAttributes tree;
    record.storeAttributes(tree);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        tree.save(writer);
    }
    const auto* bytes = static_cast<const char*>(stream.getData());
    return std::string(bytes, bytes + stream.getSize());
}

template <class Seed> void write(Seed seed) {
    seed("midieditorassociation", "path", recordBytes(u"Studio/MIDI In 1"));
    seed("midieditorassociation", "empty-path", recordBytes(u""));
    seed("midieditorassociation", "other-scripts", recordBytes(u"Ger\u00e4t/\u9375\u76e4"));
}

} // namespace midieditorassociationseeds
