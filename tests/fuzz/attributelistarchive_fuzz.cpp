// The archive form of by-name sorted attribute lists, as messages and media descriptors read
// theirs: a list read from the input, written again and read back.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/attributelistarchive.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream input;
    fuzz::fill(input, data, size);
    CmOrderedArray* list = nullptr;
    {
        CmBinaryArchive reader(&input, false);
        loadAttributeListFromArchive(&list, reader);
    }
    FMemoryStream copy;
    bool saved = false;
    {
        CmBinaryArchive writer(&copy, true);
        saved = saveAttributeListToArchive(list, writer);
    }
    if (list) list->release();
    if (saved) {
        copy.rewind();
        CmOrderedArray* again = nullptr;
        CmBinaryArchive reader(&copy, false);
        loadAttributeListFromArchive(&again, reader);
        if (again) again->release();
    }
    return 0;
}
