// The project container (`FRootArchive`), in the byte order of project and pool files: the
// input is checked (`isValid`), opened with the form type it carries, and every root it lists
// is loaded. Then the first root is removed from the file and a loaded root is added to it
// again under a new name, and the changed file is opened and read once more.
#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/archives/frootarchive.h"
#include "sequencer/foundation/streams/friffstream.h"
#include "tests/fuzz/fuzzsupport.h"

#include <string>
#include <vector>

namespace {

// Loads every root; answers the objects, each with the reference handed to the caller.
std::vector<CmObject*> loadAll(FMemoryStream& stream, std::vector<std::string>& names) {
    std::vector<CmObject*> objects;
    stream.rewind();
    FRootArchive archive(&stream);
    if (!archive.isValid()) return objects;
    // Opened with the form type the header carries.
    stream.rewind();
    int32 formType = 0, riffSize = 0;
    {
        FRiffStream riff(&stream);
        riff.readRiffHeader(formType, riffSize);
    }
    stream.rewind();
    if (!archive.open(formType)) return objects;
    for (int32 i = 0; i < archive.countRoots(); ++i) {
        const char8* name = archive.getRootName(i);
        if (!name) continue;
        names.push_back(name);
        archive.getRootClassName(i);
        if (CmObject* object = archive.getRoot(name)) objects.push_back(object);
    }
    return objects;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream stream;
    fuzz::fill(stream, data, size);
    stream.setByteOrder(1);
    std::vector<std::string> names;
    std::vector<CmObject*> objects = loadAll(stream, names);
    if (!names.empty()) {
        stream.rewind();
        FRootArchive::removeRootFrom(&stream, names.front().c_str());
    }
    if (!objects.empty()) {
        stream.rewind();
        FRootArchive::addRootTo(&stream, "fuzz added root", objects.front());
    }
    for (CmObject* object : objects) object->release();
    std::vector<std::string> again;
    objects = loadAll(stream, again);
    for (CmObject* object : objects) object->release();
    return 0;
}
