// Time values as projects, settings and typing hand them data: the binary form of a time value
// (`TTimeValue::load`), its attribute form read from an XML tree (`TTimeValue::restoreAttributes`)
// and typed text (`setText` on the plug) into a position and a length, and the same text read by a
// time (`TTime::fromString`). The first byte picks the
// reader and, for text, the domain; the rest is its input. Whatever a value takes must keep it
// usable: a finite time inside its range, a range whose bounds are finite and in order, and a text
// that can be shown and typed back.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/model/time/values/tdifftimevalue.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>
#include <string>

namespace {

void check(TTimeValue& value) {
    const double x = value.getTimeValue();
    if (!std::isfinite(x)) fuzz::fail("the value is no number");
    if (!std::isfinite(value.getMinValue()) || !std::isfinite(value.getMaxValue()))
        fuzz::fail("a bound is no number");
    if (value.getMinValue() > value.getMaxValue()) fuzz::fail("the bounds are out of order");
    if (x < value.getMinValue() || x > value.getMaxValue()) fuzz::fail("the value lies outside its range");
    value.getValue();
    String text;
    value.toString(text);
    TTimeValue again(TTime(value.getDomain(), 0.0), true);
    again.getPlug()->setText(text.text16());
    if (!std::isfinite(again.getTimeValue())) fuzz::fail("the shown text reads back as no number");
}

TTimeDomain textDomain(uint8_t choice, TSingleTempoTrack* tempo, TSimpleSignatureTrack* signature) {
    static const int32 types[] = {1, 2, 3, 6, 7, 8, 9, 10, 11, 14};
    const int32 index = choice % 11;
    if (index == 10) return TTimeDomain(tempo, signature);
    return TTimeDomain(types[index], 48000.0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        TTimeValue value(TTime(TTimeDomain::kFrames25, 1.0, 50.0), false);
        value.setMax(1000.0);
        CmBinaryArchive reader(&input, false);
        value.load(reader);
        check(value);
        break;
    }
    case 1: {
        auto* tree = new FAttributes;
        {
            FXmlRootArchive archive(&input, 0);
            archive.readTree("Settings", tree);
        }
        TTimeValue value(TTime(TTimeDomain::kSamples, 44100.0, 3.0), true);
        value.restoreAttributes(*tree);
        check(value);
        tree->release();
        break;
    }
    default: {
        if (size < 2) return 0;
        auto* tempo = new TSingleTempoTrack(120.f);
        auto* signature = new TSimpleSignatureTrack(3, 4);
        const std::u16string text(reinterpret_cast<const char16_t*>(data + 2), (size - 2) / 2);
        {
            const TTimeDomain domain = textDomain(data[1], tempo, signature);
            TTimeValue position(TTime(domain, 0.0), (data[1] & 0x80) != 0);
            position.getPlug()->setText(text.c_str());
            check(position);
            TDiffTimeValue length(domain, 960.0, 960.0);
            length.getPlug()->setText(text.c_str());
            if (!std::isfinite(length.getEnd().value)) fuzz::fail("a typed length gives no number");
            String shown;
            length.toString(shown);
            // A time reads the same text as a value does; text it refuses leaves it as it was.
            TTime time(domain, 7.0);
            const bool read = time.fromString(text.c_str());
            if (!read && time.value != 7.0) fuzz::fail("refused text changed the time");
            if (!std::isfinite(time.value)) fuzz::fail("the time's text gives no number");
            String timeText;
            time.toString(timeText);
        }
        tempo->release();
        signature->release();
        break;
    }
    }
    return 0;
}
