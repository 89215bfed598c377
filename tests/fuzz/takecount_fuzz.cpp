// The take count a project file carries: the root "TakeCount" of the XML form (first byte even;
// the rest is the document) or the count's attribute tree in binary form (odd).
//
// Properties: the count read is never negative, and it is stored and restored unchanged.
#include "sequencer/app/live/takecount.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

void check(TakeCount& count) {
    if (count.getTakeCount() < 0) fuzz::fail("a count below zero was read");
    FAttributes tree;
    if (!count.storeAttributes(tree)) fuzz::fail("a count could not be stored");
    TakeCount again;
    again.restoreAttributes(tree);
    if (again.getTakeCount() != count.getTakeCount()) fuzz::fail("a stored count restored another");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    if (data[0] & 1) {
        FAttributes* tree = fuzz::readAttributeTree(input);
        TakeCount count;
        count.restoreAttributes(*tree);
        tree->release();
        check(count);
        return 0;
    }
    // No project manager: the holder only takes the count.
    RLTakeCountHolder holder;
    FXmlRootArchive reader(&input, 0);
    if (reader.read("TolvaneProject")) holder.restore(reader);
    check(holder.getCounter());
    return 0;
}
