// Whole archives of root objects in the binary attribute-tree form (`FBinaryRootArchive`):
// the roots read from the input, of any class, written again and read back.
#include "sequencer/foundation/archives/fbinaryrootarchive.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "tests/fuzz/fuzzsupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream input;
    fuzz::fill(input, data, size);
    CmArray roots;
    roots.setOwnership(CmContainer::kOwning);
    {
        FBinaryRootArchive reader(&input, false);
        reader.readRoots(roots);
    }
    if (roots.count() == 0) return 0;
    std::vector<CmObject*> list;
    for (int32 i = 0; i < roots.count(); ++i) list.push_back(roots.at(i));
    FMemoryStream copy;
    bool written = false;
    {
        FBinaryRootArchive writer(&copy, true);
        written = writer.writeRoots(list.data(), int32(list.size()));
    }
    if (written) {
        copy.rewind();
        CmArray again;
        again.setOwnership(CmContainer::kOwning);
        FBinaryRootArchive reader(&copy, false);
        reader.readRoots(again);
    }
    return 0;
}
