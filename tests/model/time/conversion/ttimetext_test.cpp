// The text of a time: `TTime::toString` shows what a time value in the time's domain shows, with
// the project's offsets, and `TTime::fromString` reads that text back into the same value.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "tests/model/time/timevaluetest.h"
#include "tests/support/ui/valuetext.h"

#include <string>

namespace {

// A musical domain over 120 bpm in 4/4, holding its own references.
class TimeTextMaps {
public:
    // In 4/4 a bar is 4 * 480 = 1920 ticks. The references made here are held until the
    // destructor.
    TimeTextMaps() : tempo(new TSingleTempoTrack(120.f)), signature(new TSimpleSignatureTrack(4, 4)) {}
    ~TimeTextMaps() {
        tempo->release();
        signature->release();
    }
    TTimeDomain domain() const { return TTimeDomain(tempo, signature); }

    TSingleTempoTrack* tempo;
    TSimpleSignatureTrack* signature;
};

std::u16string timeTextOf(const TTime& time) {
    String text;
    time.toString(text);
    return std::u16string(text.text16());
}

// Narrows unit by unit, which keeps the text only for ASCII.
std::string timeTextNarrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

} // namespace

using TTimeTextTest = TimeValueTest;

TEST_F(TTimeTextTest, textIsTheTimeValuesTextAndReadsBackToTheSameTime) {
    TimeTextMaps maps;
    // Offsets change the text, not the value: sample 100 with 1 s at 44100 Hz shows 44200. At 25
    // fps, 1252 frames are 50 s and 2 frames. Tick 2400 is one bar of 1920 and one beat of 480,
    // shown as 2.02 because bars and beats count from 1.
    struct Case {
        const char* name;
        int32 type; // -1: the musical domain
        double value;
        double offsetSeconds;
        int32 barOffset;
        const char* text;
    } cases[] = {
        {"seconds with a 1 h offset", 1, 1.5, 3600, 0, "1:00:01.500"},
        {"seconds without offset", 1, 61.25, 0, 0, "0:01:01.250"},
        {"negative seconds", 1, -2.5, 0, 0, nullptr},
        {"25 fps frames", 3, 1252, 0, 0, "0:00:50:02"},
        {"samples take the offset", 10, 100, 1, 0, "44200"},
        {"tick 0 with bar offset 4 shows bar 5", -1, 0, 0, 4, "5.01.01.000"},
        {"one bar and a beat", -1, 2400, 0, 0, "2.02.01.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTimeFields::setTimeDisplayOptions(TTimeFields::kFeetCountFromProjectStart);
        device.offsetSeconds = c.offsetSeconds;
        device.barOffset = c.barOffset;
        // The rate matters only to the samples case; the frame type brings its own 25 fps.
        const TTimeDomain domain = c.type < 0 ? maps.domain() : TTimeDomain(c.type, 44100.0);
        const TTime time(domain, c.value);

        const std::u16string text = timeTextOf(time);
        TTimeValue shown(time, true);
        EXPECT_EQ(timeTextNarrow(text), valueText8(shown));
        // A case without a text is checked only against the time value's text and by reading back.
        if (c.text) {
            EXPECT_EQ(timeTextNarrow(text), c.text);
        }

        // Starts from a value no case uses, so the result must come from the text. Reading has to
        // take the offset off again: 44200 gives 100.
        TTime read(domain, 77.0);
        ASSERT_TRUE(read.fromString(text.c_str()));
        EXPECT_DOUBLE_EQ(read.value, c.value);
        EXPECT_EQ(read.domain.type, domain.type);
    }
}

TEST_F(TTimeTextTest, textThatIsNoTimeLeavesTheTimeAsItWas) {
    // The last text begins like a time and breaks off at its final character, so a valid start
    // must not be taken as a result.
    const char16* texts[] = {nullptr, u"", u"soon", u"1:00:0x"};
    for (const char16* text : texts) {
        // A null pointer cannot be made into a u16string, so it is named separately.
        SCOPED_TRACE(text ? timeTextNarrow(text) : std::string("null"));
        TTime time(gSecondsDomain, 12.5);
        EXPECT_FALSE(time.fromString(text));
        EXPECT_EQ(time.value, 12.5);
    }
}
