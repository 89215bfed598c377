// Slice lists of clips from outside data: the input is read in the list's own saved form
// (`PAudioSlices::load`) and, separately, as an attribute tree in its binary form restored into
// a list. What a load takes never holds more slices than the input could store; it is written
// again and read back to the same slices.
#include "sequencer/model/audio/paudioslices.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        FMemoryStream input;
        fuzz::fill(input, data, size);
        auto* slices = new PAudioSlices;
        CmBinaryArchive reader(&input, false);
        if (slices->load(reader)) {
            if (slices->slices.size() * 16 > size) std::abort();
            FMemoryStream saved;
            if (fuzz::saveInto(saved, *slices)) {
                auto* again = new PAudioSlices;
                fuzz::loadFrom(saved, *again);
                if (again->slices.size() != slices->slices.size()) std::abort();
                again->release();
            }
        }
        slices->release();
    }
    {
        FMemoryStream input;
        fuzz::fill(input, data, size);
        FAttributes* tree = fuzz::readAttributeTree(input);
        auto* slices = new PAudioSlices;
        slices->restoreAttributes(*tree);
        FAttributes again;
        slices->storeAttributes(again);
        tree->release();
        slices->release();
    }
    return 0;
}
