// Value variants restored from attribute trees from outside (skin attributes, settings, presets):
// the first byte chooses the tree's form (cmvariantseeds.h), the rest is the tree. A variant is
// restored from the tree itself and from each nested tree in it. A restore that fails leaves the
// variant empty; one that succeeds holds a real type word and owns its text or object, so that
// it still reads after the tree is gone. Each variant converts, compares with the others, is
// copied and is stored and restored again, giving the same value.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/cmvariant.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "tests/fuzz/cmvariantseeds.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// At most this many nested trees restore a variant, so that a long input stays fast.
constexpr int32 kMaxNestedVariants = 16;

bool holdsBorrowed(const CmVariant& variant) {
    if (variant.isOwned()) return false;
    return variant.getText8() || variant.getText16() || variant.getObject();
}

void checkSameValue(const CmVariant& first, const CmVariant& again) {
    if (again.getType() != first.getType()) fuzz::fail("a stored variant came back of another type");
    if (first.getKind() == CmVariant::kFloat) {
        const double a = first.getFloat();
        const double b = again.getFloat();
        if (!(a == b || (std::isnan(a) && std::isnan(b)))) fuzz::fail("a stored float came back changed");
    } else if (first.getKind() == CmVariant::kObject) {
        if (again.getObject() != first.getObject()) fuzz::fail("a stored object came back as another");
    } else if (!again.isEqual(&first) || !first.isEqual(&again)) {
        fuzz::fail("a stored variant came back unequal");
    }
}

CmVariant* restoreOne(FAttributes& tree) {
    auto* variant = new CmVariant;
    variant->setInteger(7);
    const bool restored = variant->restoreAttributes(tree);
    if (!restored && !variant->isEmpty()) fuzz::fail("a failed restore left a value");
    if (restored && !CmVariant::isValidType(variant->getType()))
        fuzz::fail("a restored type word of two kinds");
    if (holdsBorrowed(*variant)) fuzz::fail("a restored variant borrows from the tree");
    return variant;
}

void exercise(const CmVariant& variant) {
    variant.getFloat();
    variant.getInt();
    String text;
    variant.toString(text);
    CmVariant copy(variant);
    if (holdsBorrowed(copy)) fuzz::fail("a copy borrows");
    if (copy.getKind() != variant.getKind()) fuzz::fail("a copy of another kind");
    auto* stored = new FAttributes;
    if (!const_cast<CmVariant&>(variant).storeAttributes(*stored)) fuzz::fail("a variant did not store");
    CmVariant again;
    if (!again.restoreAttributes(*stored)) fuzz::fail("a stored variant did not restore");
    stored->release();
    checkSameValue(variant, again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FAttributes* tree = cmvariantseeds::readTree(data, size);
    std::vector<CmVariant*> variants;
    variants.push_back(restoreOne(*tree));
    const int32 count = tree->countAttributes();
    for (int32 i = 0; i < count && int32(variants.size()) <= kMaxNestedVariants; ++i)
        if (FAttributes* nested = tree->getAttributes(tree->getAttributeID(i)))
            variants.push_back(restoreOne(*nested));
    // From here on nothing may point into the tree.
    tree->release();
    for (CmVariant* variant : variants) exercise(*variant);
    for (CmVariant* a : variants)
        for (CmVariant* b : variants) {
            a->isEqual(b);
            const int32 order = a->compare(b);
            const bool ownOrder = a->getKind() != CmVariant::kObject || b->getKind() != CmVariant::kObject;
            if (ownOrder && (order < -1 || order > 1)) fuzz::fail("an order outside -1..1");
        }
    for (CmVariant* variant : variants) variant->release();
    return 0;
}
