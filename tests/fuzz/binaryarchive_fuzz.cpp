// Binary object archive: objects of any registered class read from the input one after another
// (as pool and project chunks hold them), then written with the archive's writer and read back.
#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "tests/fuzz/fuzzsupport.h"

#include <vector>

namespace {

// A bound on the objects taken from one input, so that a long input of tiny records stays fast.
constexpr int kMaxObjects = 64;

std::vector<CmObject*> readAll(FMemoryStream& stream) {
    std::vector<CmObject*> objects;
    CmBinaryArchive reader(&stream, false);
    for (int i = 0; i < kMaxObjects && stream.tell() < stream.getSize(); ++i) {
        CmObject* object = reader.readObject(nullptr, true);
        if (!object) {
            if (reader.checkStream() == CmArchive::kStreamError) break;
            reader.resetStatus();
            continue;
        }
        objects.push_back(object);
    }
    return objects;
}

void releaseAll(std::vector<CmObject*>& objects) {
    for (CmObject* object : objects) object->release();
    objects.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream input;
    fuzz::fill(input, data, size);
    std::vector<CmObject*> objects = readAll(input);

    FMemoryStream copy;
    {
        CmBinaryArchive writer(&copy, true);
        for (CmObject* object : objects)
            if (!writer.writeObject(object, true)) break;
    }
    releaseAll(objects);
    copy.rewind();
    std::vector<CmObject*> again = readAll(copy);
    releaseAll(again);
    return 0;
}
