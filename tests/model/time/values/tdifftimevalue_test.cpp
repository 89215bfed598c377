// Length values: a length's fields in linear and musical domains (borrowing across sixteenths,
// beats and bars), typed lengths moving the end, stepping and the domain change.
#include "sequencer/model/time/values/tdifftimevalue.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/time/conversion/ttimefields.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "tests/model/time/timevaluetest.h"
#include "tests/support/ui/valuetext.h"

#include <string>
#include <vector>

namespace {

// Checks lengths that are stored as a start and an end, where editing the length moves only the
// end. Reading splits the difference into fields, with the sign reported apart from them, so the
// helper returns both. The musical cases count 480 ticks to a quarter note and 120 to a sixteenth,
// while the length of a beat and a bar follows the signature. Edits go in through the plug,
// setFields or stepping, and a counting controller or a recorder shows how many of them were
// announced.
std::vector<int64> diffFieldsOf(TDiffTimeValue& value, bool& negative) {
    TTimeFields fields;
    value.getFields(fields);
    negative = fields.isNegative();
    std::vector<int64> out;
    for (int32 i = 0; i < fields.getFieldCount(); i++) out.push_back(fields.getField(i));
    return out;
}

// Owns one tempo map and one signature map and releases them at the end of its scope. The tests
// declare it before the values that use its domain, so the maps outlive those values.
class DiffTimeMaps {
public:
    DiffTimeMaps(int32 numerator, int32 denominator)
        : tempo(new TSingleTempoTrack(120.f)), signature(new TSimpleSignatureTrack(numerator, denominator)) {}
    ~DiffTimeMaps() {
        tempo->release();
        signature->release();
    }
    TTimeDomain domain() const { return TTimeDomain(tempo, signature); }

    TSingleTempoTrack* tempo;
    TSimpleSignatureTrack* signature;
};

} // namespace

using TDiffTimeValueTest = TimeValueTest;

TEST_F(TDiffTimeValueTest, musicalLengthsAreCountedFieldByFieldWithBorrows) {
    DiffTimeMaps fourFour(4, 4);
    DiffTimeMaps threeFour(3, 4);
    DiffTimeMaps sixEight(6, 8);
    DiffTimeMaps sevenThirtyTwo(7, 32);
    struct Case {
        const char* name;
        // Held by reference, since a copy would release the same two maps a second time.
        const DiffTimeMaps& maps;
        double start, end;
        std::vector<int64> fields; // bars, beats, sixteenths, ticks
        bool negative;
    } cases[] = {
        {"bar 1 beat 4 to bar 2 beat 1", fourFour, 1440, 1920, {0, 1, 0, 0}, false},
        {"a tick borrows a sixteenth", fourFour, 100, 130, {0, 0, 0, 30}, false},
        {"ticks across a sixteenth", fourFour, 110, 130, {0, 0, 0, 20}, false},
        {"a beat borrows a bar of 3/4", threeFour, 960, 1920, {0, 2, 0, 0}, false},
        {"two bars and a sixteenth", fourFour, 0, 3960, {2, 0, 1, 0}, false},
        {"start after end is negative", fourFour, 1920, 1440, {0, 1, 0, 0}, true},
        {"no length", fourFour, 960, 960, {0, 0, 0, 0}, false},
        // Beats of eighths hold two sixteenths: a borrow takes the beat's own length.
        {"a sixteenth across an eighth beat", sixEight, 360, 480, {0, 0, 1, 0}, false},
        {"ticks across an eighth beat", sixEight, 230, 250, {0, 0, 0, 20}, false},
        {"a beat borrows a bar of 6/8", sixEight, 1200, 1920, {0, 3, 0, 0}, false},
        // Beats shorter than a sixteenth hold ticks only.
        {"ticks across a thirty-second beat", sevenThirtyTwo, 50, 70, {0, 0, 0, 20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Traced for 1440 to 1920 in 4/4: the start is bar 0 beat 3 and the end bar 1 beat 0. That
        // gives 1 bar and -3 beats, and borrowing the bar as 4 beats leaves 0 bars and 1 beat.
        TDiffTimeValue value(c.maps.domain(), c.start, c.end);
        bool negative = false;
        // The borrow depends on the signature. In 6/8 a beat has 240 ticks, so 360 to 480 borrows
        // 2 sixteenths and leaves 1. In 7/32 a beat has only 60 ticks, so 50 to 70 gives 10 - 50 +
        // 60 = 20.
        EXPECT_EQ(diffFieldsOf(value, negative), c.fields);
        EXPECT_EQ(negative, c.negative);
    }
    TDiffTimeValue shown(fourFour.domain(), 1440, 1920);
    EXPECT_EQ(valueText8(shown), "0.01.00.000") << "lengths are shown 0-based";
}

TEST_F(TDiffTimeValueTest, linearLengthsAreTheDifferenceInTheStartDomain) {
    device.offsetSeconds = 3600; // never added to a length
    // Frame 300 at 25 frames per second is 12 seconds, so the length is 2 seconds although the two
    // ends use different domains.
    TDiffTimeValue value(TTime(gSecondsDomain, 10.0), TTime(TTimeDomain::kFrames25, 1.0, 300.0));
    EXPECT_EQ(valueText8(value), "0:00:02.000");
    value.setStartEnd(TTime(gSecondsDomain, 10.0), TTime(gSecondsDomain, 9.5));
    EXPECT_EQ(valueText8(value), "-0:00:00.500");
    EXPECT_EQ(value.getEnd().domain.type, TTimeDomain::kFrames25) << "the end keeps its domain";
    // The new end of 9.5 seconds is converted to the frames already in use: 9.5 times 25 is 237.5.
    // Fractions of a frame are kept.
    EXPECT_DOUBLE_EQ(value.getEnd().value, 237.5);
}

TEST_F(TDiffTimeValueTest, typedLengthsMoveTheEnd) {
    DiffTimeMaps fourFour(4, 4);
    DiffTimeMaps sixEight(6, 8);
    struct Case {
        const char* name;
        const DiffTimeMaps* maps; // null: seconds
        double start;
        const char16* text;
        double end;
    } cases[] = {
        {"seconds", nullptr, 10.0, u"0:00:02.500", 12.5},
        {"one bar from bar 1 beat 4", &fourFour, 1440, u"1.0.0.0", 3360},
        {"a beat from beat 4 carries into the next bar", &fourFour, 1440, u"0.1.0.0", 1920},
        {"sixteenths carry into a beat", &fourFour, 1440 + 360, u"0.0.2.0", 1920 + 120},
        {"a negative end is held at 0", &fourFour, 0, u"-1.0.0.0", 0},
        // Eighth beats: ticks past the beat carry by 240, not by a quarter note.
        {"ticks carry by an eighth beat", &sixEight, 230, u"0.0.2.100", 570},
        {"sixteenths past an eighth beat", &sixEight, 0, u"0.0.3.0", 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTimeDomain domain = c.maps ? c.maps->domain() : gSecondsDomain;
        // Start and end are equal, so the whole distance to the expected end comes from the typed
        // text.
        TDiffTimeValue value(domain, c.start, c.start);
        EditCounter controller;
        value.setController(&controller, 1, false);
        value.getPlug()->setText(c.text);
        // In 6/8, two sixteenths and 100 ticks from 230 give 230 + 240 + 100 = 570. In 4/4, two
        // sixteenths from 1800 pass the bar line at 1920 and end at 2040.
        EXPECT_DOUBLE_EQ(value.getEnd().value, c.end);
        // One typed text counts as one edit, also in the case where the end is held at 0 and does
        // not move.
        EXPECT_EQ(controller.edits, 1);
    }
}

TEST_F(TDiffTimeValueTest, aMusicalLengthWithoutASignatureMapLeavesTheEnd) {
    TDiffTimeValue value(TTimeDomain(nullptr, nullptr), 0.0, 480.0);
    TTimeFields fields(TTimeDomain::kMusicalTicks);
    fields.setField(0, 2);
    // Two bars cannot be turned into ticks without a signature, so the call has to leave the end
    // at 480 and must not fail on the null maps.
    value.setFields(fields, true);
    EXPECT_EQ(value.getEnd().value, 480.0);
}

TEST_F(TDiffTimeValueTest, steppingMovesTheEndAndTheDomainMovesBoth) {
    DiffTimeMaps fourFour(4, 4);
    struct Case {
        const char* name;
        TTimeDomain domain;
        // Counted in the domain's own unit, so the same expectations serve seconds, ticks and
        // frames.
        double step;
    } cases[] = {
        {"a millisecond in seconds", gSecondsDomain, 0.001},
        {"a quarter note in ticks", fourFour.domain(), 480},
        {"one frame", TTimeDomain(TTimeDomain::kFrames25, 1.0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDiffTimeValue value(c.domain, 10.0, 20.0);
        EditCounter controller;
        value.setController(&controller, 1, false);
        value.increment();
        EXPECT_DOUBLE_EQ(value.getEnd().value, 20.0 + c.step);
        value.decrement();
        value.decrement();
        // One step up and two down leave the end one step below 20, while the start stays at 10.
        // Each of the three steps is reported as an edit.
        EXPECT_DOUBLE_EQ(value.getEnd().value, 20.0 - c.step);
        EXPECT_DOUBLE_EQ(value.getStart().value, 10.0);
        EXPECT_EQ(controller.edits, 3);
    }

    TDiffTimeValue value(gSecondsDomain, 1.0, 3.0);
    ChangeRecorder recorder;
    value.addDependent(&recorder);
    value.setDomain(TTimeDomain(TTimeDomain::kFrames25, 1.0));
    value.setDomain(TTimeDomain(TTimeDomain::kFrames25, 1.0));
    // These times equal the stored 25 and 75 frames, so the comparison must be made after
    // conversion for the call to count as no change.
    value.setStartEnd(TTime(gSecondsDomain, 1.0), TTime(gSecondsDomain, 3.0));
    // Changes are deferred, so the recorder can be checked only after delivery.
    deliver();
    EXPECT_EQ(recorder.count(UValue::kChanged), 1) << "only the first call changed anything";
    EXPECT_DOUBLE_EQ(value.getStart().value, 25.0);
    EXPECT_DOUBLE_EQ(value.getEnd().value, 75.0);
    // Default times are in seconds. getStartEnd fills them in the domain they arrive with, so 75
    // frames come back as 3 seconds.
    TTime start, end;
    value.getStartEnd(start, end);
    EXPECT_DOUBLE_EQ(end.value, 3.0) << "read back in the caller's domain";
    // The recorder is declared after the value and is destroyed before it, so it has to be taken
    // off the list of dependents first.
    value.removeDependent(&recorder);
}
