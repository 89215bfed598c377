/*
 * Answers the model's questions about track colours from the default colour scheme and from colour
 * sets passed in as plain objects. It keeps no state: the scheme is fetched anew for each
 * question. A lookup that fails answers false, zero or -1 and leaves the caller's output value
 * untouched.
 */
#include "sequencer/app/project/ptrackcolorenvironment.h"

#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/ucolorset.h"
#include "sequencer/ui/graphics/colors/uscheme.h"

namespace {

// Turns null and objects of another type into null, so the callers need a single test before using
// the set.
UColorSet* trackColourEnvironmentSet(FObject* colorSet) {
    return colorSet && colorSet->isTypeOf("UColorSet") ? static_cast<UColorSet*>(colorSet) : nullptr;
}

} // namespace

PTrackColorEnvironment& PTrackColorEnvironment::shared() {
    static PTrackColorEnvironment environment;
    return environment;
}

FObject* PTrackColorEnvironment::getEventColorSet(MRoot*) {
    return nullptr;
}

int32 PTrackColorEnvironment::countColors(FObject* colorSet) {
    UColorSet* set = trackColourEnvironmentSet(colorSet);
    return set ? set->getCount() : 0;
}

bool PTrackColorEnvironment::getSetColor(FObject* colorSet, int32 index, uint32& packed) {
    UColorSet* set = trackColourEnvironmentSet(colorSet);
    if (!set || index < 0 || index >= set->getCount()) return false;
    packed = set->getPackedColor(index);
    return true;
}

int32 PTrackColorEnvironment::indexOfColor(FObject* colorSet, uint32 packed) {
    UColorSet* set = trackColourEnvironmentSet(colorSet);
    return set ? set->indexOf(UColor(packed)) : -1;
}

bool PTrackColorEnvironment::hasColorScheme() {
    return UScheme::getDefaultScheme() != nullptr;
}

bool PTrackColorEnvironment::findSchemeColor(const char8* name, uint32& packed) {
    UScheme* scheme = UScheme::getDefaultScheme();
    UColor colour;
    // The result goes into a local colour first, so packed is written only after the name was
    // found.
    if (!scheme || !name || !scheme->findColor(name, colour)) return false;
    packed = colour.getARGB();
    return true;
}

bool PTrackColorEnvironment::getCurrentColor(uint32&) {
    return false;
}
