// What another program may put on the clipboard under the time control's own form, pasted into a
// time control: the first byte picks the value's domain (seconds, samples, timecode, bars and
// beats) and whether it allows negative times, the rest is the clipboard's bytes. A paste either
// refuses the bytes and leaves the value exactly as it was, or sets a time that keeps the value
// usable: finite, inside its range, and shown and read back as fields.
#include "sequencer/editors/time/ttimecontrol.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimefields.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/win/urect.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8 choice = data[0];
    auto* tempo = new TSingleTempoTrack(120.f);
    auto* signature = new TSimpleSignatureTrack(3, 4);
    TTimeDomain domain;
    switch (choice % 4) {
    case 0:
        domain = gSecondsDomain;
        break;
    case 1:
        domain = TTimeDomain(TTimeDomain::kSamples, 48000.0);
        break;
    case 2:
        domain = TTimeDomain(TTimeDomain::kFrames2997Drop, 0.0);
        break;
    default:
        domain = TTimeDomain(tempo, signature);
        break;
    }
    auto* value = new TTimeValue(TTime(domain, 5.0), (choice & 0x4) != 0);
    auto* control = new TTimeControl(URect(FRect{0, 0, 200, 20}), 0, value, u"time");
    const double before = value->getTimeValue();
    const bool pasted = control->pasteBytes(data + 1, size - 1);
    const double after = value->getTimeValue();
    if (!pasted && after != before) fuzz::fail("a refused paste changed the value");
    if (!std::isfinite(after)) fuzz::fail("the value is not finite");
    if (after < value->getMinValue() || after > value->getMaxValue()) fuzz::fail("the value left its range");
    TTimeFields fields;
    value->getFields(fields);
    char8 text[TTimeFields::kTextSize];
    fields.toString(text);
    control->release();
    value->release();
    tempo->release();
    signature->release();
    // The fonts the control measured go, as at shut-down.
    TTimeControl::releaseGlyphCache();
    UFontFaceCache::clear();
    return 0;
}
