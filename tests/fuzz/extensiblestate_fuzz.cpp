// The state an extensible view keeps in window layouts: the input is an attribute tree in its
// binary form (as a window layout holds it) with the view's "AddedMembers". It is restored into a
// retracted and into an extended view, which then extend or retract, store their state and take
// it back once more. Rectangles and sizes out of bounds and entries of other kinds must be left
// out, never placed.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "tests/fuzz/extensiblestateseeds.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

void exercise(UExtensibleView* view, FAttributes& stored) {
    view->restoreAttributes(stored);
    const FRect& frame = view->getFrameRect().rect;
    if (frame.right < frame.left || frame.bottom < frame.top) fuzz::fail("an inverted view frame");
    if (view->isExtended())
        view->retract();
    else
        view->extend();
    auto* again = new FAttributes;
    view->storeAttributes(*again);
    view->restoreAttributes(*again);
    again->release();
    view->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream input;
    fuzz::fill(input, data, size);
    auto* stored = new FAttributes;
    {
        CmBinaryArchive reader(&input, false);
        stored->load(reader);
    }
    exercise(extensiblestateseeds::makeView(nullptr), *stored);
    auto* closed = new UIntValue(0, 1);
    exercise(extensiblestateseeds::makeView(closed), *stored);
    closed->release();
    stored->release();
    return 0;
}
