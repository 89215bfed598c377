// The "Configurations" presets of the preferences: the input is an attribute tree (first byte:
// its form, cmvariantseeds.h) that the preference manager reads back into every preference. Each
// value keeps the range (and menu entries) the program gave it and stays within it, the switch's flag follows
// its value, a password never takes a text from a preset, and what the manager then stores reads back into a
// second manager unchanged.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "tests/fuzz/cmvariantseeds.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/preferencepresetseeds.h"

namespace {

// The range the program gave a value, taken before the preset is read.
struct Range {
    float min;
    float max;
};

Range rangeOf(UValue* value) {
    if (auto* number = dynamic_cast<UFloatValue*>(value))
        return {number->plugGetMinFloat(), number->plugGetMaxFloat()};
    return {float(value->getMin()), float(value->getMax())};
}

void checkRange(UValue* value, const Range& range) {
    if (dynamic_cast<UStringValue*>(value)) return;
    const Range now = rangeOf(value);
    if (now.min != range.min || now.max != range.max)
        fuzz::fail("a preset changed a value's range or entries");
    if (auto* number = dynamic_cast<UFloatValue*>(value)) {
        const float v = number->getValueFloat();
        if (!(v >= range.min && v <= range.max)) fuzz::fail("a number outside its range");
    } else if (value->getValue() < range.min || value->getValue() > range.max) {
        fuzz::fail("a value outside its range");
    }
}

bool same(UValue* a, UValue* b) {
    if (auto* text = dynamic_cast<UStringValue*>(a))
        return text->getString() == static_cast<UStringValue*>(b)->getString();
    if (auto* number = dynamic_cast<UFloatValue*>(a))
        return number->getValueFloat() == static_cast<UFloatValue*>(b)->getValueFloat();
    return a->getValue() == b->getValue();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FAttributes* tree = cmvariantseeds::readTree(data, size);
    GPreferenceManager manager;
    preferencepresetseeds::Preferences preferences;
    preferencepresetseeds::fill(manager, preferences);
    GPreferenceValue* values[] = {preferences.switchPreference,
                                  preferences.check,
                                  preferences.menu,
                                  preferences.level,
                                  preferences.text,
                                  preferences.number};
    constexpr size_t kValues = sizeof values / sizeof values[0];
    Range ranges[kValues];
    for (size_t i = 0; i < kValues; ++i) ranges[i] = rangeOf(values[i]->getValue());
    manager.restoreAttributes(*tree);
    tree->release();

    for (size_t i = 0; i < kValues; ++i) checkRange(values[i]->getValue(), ranges[i]);
    if (preferences.flag != (preferences.switchPreference->getValue()->getValue() != 0))
        fuzz::fail("the switch's flag and its value differ");
    if (static_cast<UStringValue*>(preferences.password->getValue())->getString() != String(u"kept"))
        fuzz::fail("a password was taken from a preset");
    if (preferences.password->isTouched()) fuzz::fail("a password counts as restored from a preset");

    FAttributes written;
    manager.storeAttributes(written);
    GPreferenceManager again;
    preferencepresetseeds::Preferences copy;
    preferencepresetseeds::fill(again, copy);
    again.restoreAttributes(written);
    GPreferenceValue* copies[] = {
        copy.switchPreference, copy.check, copy.menu, copy.level, copy.text, copy.number};
    for (size_t i = 0; i < kValues; ++i)
        if (!same(values[i]->getValue(), copies[i]->getValue()))
            fuzz::fail("a stored preference came back changed");
    if (copy.flag != preferences.flag) fuzz::fail("the switch came back changed");
    return 0;
}
