// Attribute trees in their binary form inside an object archive (`FAttributes::load`), as
// objects store them in pools and projects; what was read is saved and loaded once more.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream input;
    fuzz::fill(input, data, size);
    auto* tree = new FAttributes;
    {
        CmBinaryArchive reader(&input, false);
        tree->load(reader);
    }
    FMemoryStream copy;
    bool saved = false;
    {
        CmBinaryArchive writer(&copy, true);
        saved = tree->save(writer);
    }
    tree->release();
    if (saved) {
        copy.rewind();
        auto* again = new FAttributes;
        CmBinaryArchive reader(&copy, false);
        again->load(reader);
        again->release();
    }
    return 0;
}
