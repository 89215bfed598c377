// The creators by class id of the time values, their start-up steps and the time display
// preference.
#include "sequencer/model/time/values/ttimevalueclassids.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/model/time/conversion/ttimefields.h"
#include "sequencer/model/time/values/ttimedomainvalue.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/window/core/idesktopwindows.h"

namespace {

// The interface part forwards `addRef`, `release` and `queryInterface` to the value that contains
// it, so a caller holding only this pointer still governs the lifetime of the whole object.
FUnknown* createTimeValue() {
    return (new TTimeValue(TTime(), false))->getTimeValueInterface();
}

FUnknown* createTimeFormatValue() {
    return (new TTimeFormatValue(TTimeDomain::kSeconds, 1.0))->getPlug();
}

FUnknown* createTimeValuePlug() {
    return (new TTimeValue(TTime(), false))->getPlug();
}

MetaClass timeValueById(nullptr, &createTimeValue, &TTimeValueClassIds::kTimeValue, nullptr);
MetaClass timeFormatValueById(nullptr, &createTimeFormatValue, &TTimeValueClassIds::kTimeFormatValue,
                              nullptr);
MetaClass timeValuePlugById(nullptr, &createTimeValuePlug, &TTimeValueClassIds::kTimeValuePlug, nullptr);

FTranslatedString kSubframesTitle = {WideLiteralCache::instance()->wideString("Show Timecode Subframes"),
                                     nullptr};
FTranslatedString kClassIdsTransportPath = {WideLiteralCache::instance()->wideString("Transport"), nullptr};

// Null until `setRegistrar` is called. It is read only when `registerPreferences` runs, so
// installing one later registers nothing until that is called again.
TTimeValuePreferences::Registrar registrar = nullptr;

// Gives the option bit for a tag; 0 means the tag is unknown, which `handleChange` answers with
// false.
int32 optionBitOf(int32 tag) {
    if (tag == TTimeValuePreferences::kSubframesTag) return TTimeFields::kShowTimecodeSubframes;
    if (tag == TTimeValuePreferences::kFeetFromProjectStartTag)
        return TTimeFields::kFeetCountFromProjectStart;
    return 0;
}

// Every open window but the modal dialogs shows its times again.
void redrawWindows() {
    // Without a window manager the redraw is skipped; the option has been stored by then all the
    // same.
    if (IDesktopWindows* windows = IDesktopWindows::instance()) windows->redrawWindows();
}

bool buildFrameRates() {
    TTimeDomainValue::buildFrameRateList();
    return true;
}

// A preference that cannot be registered leaves the option at its default; start-up goes on.
bool registerTimeValuePreferences() {
    TTimeValuePreferences::registerPreferences();
    return true;
}

const OneTimeProcedure frameRatesAtStartUp(true, &buildFrameRates, "TTimeDomainValue", 50);
const OneTimeProcedure preferencesAtStartUp(true, &registerTimeValuePreferences, "TTimeValue", 50);

} // namespace

namespace TTimeValuePreferences {

bool handleChange(int32 mode, int32 tag, int32& value) {
    const int32 bit = optionBitOf(tag);
    // An unknown tag leaves both value and the options untouched.
    if (!bit) return false;
    const int32 options = TTimeFields::getTimeDisplayOptions();
    // Any mode other than kRead is handled as a write.
    if (mode == kRead) {
        value = (options & bit) ? 1 : 0;
        return true;
    }
    // Only the tag's own bit moves: options 2 with the subframes tag and value 5 become 3, and a
    // later read answers 1, not 5.
    const int32 changed = value ? (options | bit) : (options & ~bit);
    // An unchanged option word still counts as handled, but costs no redraw.
    if (changed == options) return true;
    // Stored before the redraw, so that the windows draw their times with the new setting.
    TTimeFields::setTimeDisplayOptions(changed);
    redrawWindows();
    return true;
}

void setRegistrar(Registrar newRegistrar) {
    registrar = newRegistrar;
}

bool registerPreferences() {
    // Having no registrar counts as success; false can only come from the registrar itself.
    if (!registrar) return true;
    return registrar(FTranslatedString::get(kSubframesTitle), "TTimeValue", "Show Timecode Subframes",
                     FTranslatedString::get(kClassIdsTransportPath), kSubframesTag, &handleChange);
}

} // namespace TTimeValuePreferences
