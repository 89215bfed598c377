// The attribute trees a control panel reads from presets and settings: the values of a value
// container under their names (`UValueContainer::restoreValues`) and the variants stored beside
// them as nested trees. The first byte chooses the tree's form (cmvariantseeds.h). Every value
// must stay within its range after the restore; the container is then stored and restored into
// a second one, which must read the same values.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/cmvariant.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/fuzz/cmvariantseeds.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>

namespace {

// At most this many nested trees restore a variant.
constexpr int32 kMaxPresetVariants = 16;

void checkRanges(UValueContainer& container) {
    for (int32 i = 0; i < container.countValues(); ++i) {
        UValue* value = container.getValueAt(i);
        IValuePlug* plug = value->getPlug();
        if (auto* number = dynamic_cast<UFloatValue*>(value)) {
            const float v = number->getValueFloat();
            if (!(v >= plug->getMinFloat() && v <= plug->getMaxFloat()))
                fuzz::fail("a float value outside its range");
        } else if (!dynamic_cast<UStringValue*>(value)) {
            if (value->getValue() < value->getMin() || value->getValue() > value->getMax())
                fuzz::fail("a value outside its range");
        }
    }
}

void checkSame(UValueContainer& first, UValueContainer& second) {
    for (int32 i = 0; i < first.countValues(); ++i) {
        UValue* a = first.getValueAt(i);
        UValue* b = second.getValueAt(i);
        if (auto* text = dynamic_cast<UStringValue*>(a)) {
            if (text->getString() != static_cast<UStringValue*>(b)->getString())
                fuzz::fail("a stored text came back changed");
        } else if (auto* number = dynamic_cast<UFloatValue*>(a)) {
            if (number->getValueFloat() != static_cast<UFloatValue*>(b)->getValueFloat())
                fuzz::fail("a stored float came back changed");
        } else if (a->getValue() != b->getValue()) {
            fuzz::fail("a stored value came back changed");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FAttributes* tree = cmvariantseeds::readTree(data, size);
    UValueContainer panel;
    cmvariantseeds::addPresetValues(panel);
    panel.restoreValues(*tree);
    checkRanges(panel);
    int32 variants = 0;
    const int32 count = tree->countAttributes();
    for (int32 i = 0; i < count && variants < kMaxPresetVariants; ++i) {
        const char8* name = tree->getAttributeID(i);
        if (!tree->getAttributes(name)) continue;
        ++variants;
        CmVariant variant;
        if (tree->restoreObject(name, &variant)) {
            String text;
            variant.toString(text);
            // A preset keeps what the panel shows: the variant goes back under its name.
            tree->storeObject(name, &variant);
        } else if (!variant.isEmpty()) {
            fuzz::fail("a failed restore left a value");
        }
    }
    tree->release();
    auto* stored = new FAttributes;
    panel.storeValues(*stored);
    UValueContainer again;
    cmvariantseeds::addPresetValues(again);
    again.restoreValues(*stored);
    stored->release();
    checkRanges(again);
    checkSame(panel, again);
    return 0;
}
