// Seeds of the freeze player harness (freezeplayer_fuzz.cpp), written with the program's own
// writers: a player's attribute form with its freeze file, the same with the "Stream" of another
// class, and the binary form (the bus record, written by its layout, then the file object). The
// first byte is the harness's choice. Included by the seed generator, which passes its writer of
// one seed file.
#pragma once

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/graph/disk/pluxopfreezeplayer.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/audio/graph/storedbusrecord.h"

#include <string>

namespace freezeplayerseeds {

inline std::string bytes(FMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

inline std::string tree(FAttributes& attributes) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        attributes.save(writer);
    }
    return std::string(1, '\x01') + bytes(stream);
}

template <typename Seed> void write(Seed seed) {
    auto* path = new FNPath(u"\\nonexistent\\Freeze\\Audio 01.wav", FPath::kFile);
    auto* file = new AudioFile(path, false);
    path->release();
    auto* player = new PluxOpFreezePlayer(String("freeze"), file);
    const ASpeakerArrangement stereo(ASpeakerArrangement::kStereo);
    player->setArrangements(stereo, stereo);

    auto* stored = new FAttributes;
    player->storeAttributes(*stored);
    seed("freezeplayer", "tree-with-file", tree(*stored));
    auto* other = new FAttributes;
    other->setString8("Name", "not a stream");
    stored->setObject("Stream", other, true);
    seed("freezeplayer", "tree-stream-of-another-class", tree(*stored));
    stored->release();

    StoredBusRecord record;
    record.input = record.output = {-1, -2};
    record.name = "freeze";
    FMemoryStream binary;
    {
        CmBinaryArchive writer(&binary, true);
        writeStoredBusRecord(binary, writer, record);
        writer.writeObject(file);
    }
    seed("freezeplayer", "binary-with-file", std::string(1, '\x00') + bytes(binary));

    player->release();
    file->release();
}

} // namespace freezeplayerseeds
