// Seeds of the plug-in preset medium harness (pluxpresetmedium_fuzz.cpp), written with the preset
// archive and the MetaInfo writer: a preset with component, controller and program chunks and a
// MetaInfo of every value type, one without MetaInfo, and one whose MetaInfo is not the last
// chunk. Included by the seed generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/pattributes.h"
#include "sequencer/plugins/host/pluxmetainfo.h"
#include "sequencer/plugins/sdk/pluxpresetarchive.h"

#include <string>
#include <utility>
#include <vector>

namespace pluxpresetseeds {

template <typename Seed> void write(Seed seed) {
    using Archive = Plux::PresetArchive;
    TolMedia::PAttributes set;
    set.setAttribute("MediaComment", FTaggedValue(u"Warm \u00e9 <clean>"), 0);
    set.setAttribute("MediaRating", FTaggedValue(int64(4)), 1);
    set.setAttribute("MediaTempo", FTaggedValue(120.5), 3);
    set.setAttribute("PLX3UniqueID", FTaggedValue("7E570200111122223333444455556666"), 3);
    std::string xml;
    PluxMetaInfo::write(set, xml);
    auto preset = [&](const std::vector<std::pair<Archive::ChunkType, std::string>>& chunks) {
        FMemoryStream stream;
        Archive archive(&stream);
        archive.setClassId(makeTUID(0x7E570200, 0x11112222, 0x33334444, 0x55556666));
        archive.writeHeader();
        for (const auto& [type, body] : chunks) {
            if (type == Archive::kMetaInfo)
                archive.writeMetaInfo(body.data(), int32(body.size()));
            else
                archive.writeChunk(body.data(), int32(body.size()), type);
        }
        archive.writeChunkList();
        return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
    };
    seed("pluxpresetmedium", "full",
         preset({{Archive::kComponentState, "component"},
                 {Archive::kControllerState, "controller"},
                 {Archive::kProgramData, std::string("\x01\0\0\0program", 11)},
                 {Archive::kMetaInfo, xml}}));
    seed("pluxpresetmedium", "no-metainfo", preset({{Archive::kComponentState, "component"}}));
    seed("pluxpresetmedium", "metainfo-inside",
         preset({{Archive::kComponentState, "component"},
                 {Archive::kMetaInfo, xml},
                 {Archive::kControllerState, "controller"}}));
}

} // namespace pluxpresetseeds
