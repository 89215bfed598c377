// Seeds of the link group harness (mixergroup_fuzz.cpp), written with the group's own writer: a
// group with its default categories, one with categories of its own, one without any, and a
// tree that claims more categories than a group takes. Each is the attribute tree in its binary
// form. Included by the seed generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/slots/pmixergroup.h"

#include <string>

namespace mixergroupseeds {

inline std::string treeBytes(FAttributes& tree) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        tree.save(writer);
    }
    const auto* bytes = static_cast<const char*>(stream.getData());
    return std::string(bytes, bytes + stream.getSize());
}

inline std::string groupBytes(PMixerGroup& group) {
    FAttributes tree;
    group.storeAttributes(tree);
    return treeBytes(tree);
}

template <class Seed> void write(Seed seed) {
    PMixerGroup defaults(u"Drums");
    seed("mixergroup", "defaults", groupBytes(defaults));
    PMixerGroup own(u"Vocals");
    own.clearIncludes();
    for (const char8* category : {"mute", "eq", "always"}) own.addInclude(category);
    seed("mixergroup", "own-categories", groupBytes(own));
    PMixerGroup unnamed;
    seed("mixergroup", "no-name-no-categories", groupBytes(unnamed));
    PMixerGroup crowded(u"Crowded");
    for (int32 i = 0; i < PMixerGroup::kMaxIncludes + 4; ++i) crowded.addInclude("sends");
    seed("mixergroup", "beyond-the-ceiling", groupBytes(crowded));
}

} // namespace mixergroupseeds
