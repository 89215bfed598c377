// The channel EQ's stored attributes (`PluxCtrlEQ::restoreAttributes`), the tree read from its
// binary archive form: a tree without "Plugin UID" is the older attribute layout ("Bypass" and
// the "Band" trees), one with it the controller device's current form. Whatever the tree holds,
// the EQ's controls stay normalized with finite frequencies (eqlayoutcheck.h), and what it then
// stores as its older band attributes restores into a fresh EQ with the same bands.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "tests/fuzz/eqlayoutcheck.h"

#include <cmath>

namespace {

// The band switches and types read back exactly; gains, frequencies and Qs within what the
// stored numbers and the component's texts round.
void compareBands(PluxCtrlEQ& a, PluxCtrlEQ& b) {
    for (int32 i = 0; i < PluxCtrlEQ::kQControl + PluxCtrlEQ::kBandCount; i++) {
        PluxParamValue* x = a.findParameterNode(a.controlTag(i));
        PluxParamValue* y = b.findParameterNode(b.controlTag(i));
        const double tolerance = i < PluxCtrlEQ::kGainControl ? 0. : 2e-3;
        if (std::fabs(x->getNormalizedValue() - y->getNormalizedValue()) > tolerance)
            fuzz::fail("the written band attributes read back differently");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eqlayoutcheck::registerOnce();
    FMemoryStream input;
    fuzz::fill(input, data, size);
    auto* tree = new FAttributes;
    {
        CmBinaryArchive reader(&input, false);
        tree->load(reader);
    }
    tree->rewindLists();
    auto* eq = new PluxCtrlEQ;
    eq->restoreAttributes(*tree);
    tree->release();
    eqlayoutcheck::check(*eq);
    if (eq->getBandParamTags().size() != size_t(PluxCtrlEQ::kControlCount)) {
        eq->release();
        return 0;
    }

    // The older band attributes it writes read back the same into a fresh EQ.
    auto* written = new FAttributes;
    eq->storeOlderBands(*written);
    if (PluxParamValue* bypass = eq->getBypassValue())
        written->setInt(PluxCtrlEQ::kBypassKey, bypass->getValue());
    written->rewindLists();
    auto* fresh = new PluxCtrlEQ;
    fresh->restoreOlderLayout(*written);
    eqlayoutcheck::check(*fresh);
    compareBands(*eq, *fresh);
    written->release();
    fresh->release();
    eq->release();
    return 0;
}
