// Time values: the text of a position in every display format with the project's offsets, typed
// text, the range and its clamping, the integer view at the int32 limits, stepping, domain
// changes, following the transport's format, the proxy, the pre-roll value and persistence.
#include "sequencer/model/time/values/ttimevalue.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/values/ttimedomainvalue.h"
#include "tests/model/time/timevaluetest.h"
#include "tests/support/ui/valuetext.h"

#include <climits>
#include <memory>
#include <string>

namespace {

// A musical domain over a constant tempo and signature, holding its own references.
class TimeValueMaps {
public:
    // Each track starts with the one reference this object owns. Domains made by domain() take
    // their own, so the destructor gives back only what the constructor got.
    TimeValueMaps(int32 numerator = 4, int32 denominator = 4)
        : tempo(new TSingleTempoTrack(120.f)), signature(new TSimpleSignatureTrack(numerator, denominator)) {}
    ~TimeValueMaps() {
        tempo->release();
        signature->release();
    }
    TTimeDomain domain() const { return TTimeDomain(tempo, signature); }

    TSingleTempoTrack* tempo;
    TSimpleSignatureTrack* signature;
};

// The two presets differ in the subframes bit alone, so a difference between rows comes from
// subframes and not from the way feet are counted.
constexpr int32 kSubframesOff = TTimeFields::kFeetCountFromProjectStart;
constexpr int32 kSubframesOn = TTimeFields::kFeetCountFromProjectStart | TTimeFields::kShowTimecodeSubframes;

} // namespace

using TTimeValueTest = TimeValueTest;

// The offset is added in the unit of the domain: 1.5 s + 3600 s reads 1:00:01.500, and sample 100
// + 1 s at 44100 reads 44200. At 25 fps, 1252.5 frames are 50 s and 2.5 frames; the half frame
// shows as .40 because a frame has 80 subframes. Musical positions ignore the offset in seconds
// and use the bar offset, so tick 0 with offset 4 is bar 5.
TEST_F(TTimeValueTest, textShowsAbsoluteTimesWithTheProjectOffsets) {
    TimeValueMaps maps;
    struct Case {
        const char* name;
        int32 type; // -1: the musical domain
        double value;
        int32 timeFlags;
        double offsetSeconds;
        int32 barOffset;
        int32 options;
        const char* text;
    } cases[] = {
        {"seconds with a 1 h offset", 1, 1.5, 0, 3600, 0, kSubframesOff, "1:00:01.500"},
        {"no offset", 1, 1.5, TTimeValueBase::kNoOffset, 3600, 0, kSubframesOff, "0:00:01.500"},
        {"signed values take no offset", 1, 1.5, TTimeValueBase::kSigned, 3600, 0, kSubframesOff,
         "0:00:01.500"},
        {"compact", 1, 90.5, TTimeValueBase::kCompact, 0, 0, kSubframesOff, "1:30.500"},
        {"25 fps, subframes off", 3, 1252.5, 0, 0, 0, kSubframesOff, "0:00:50:02"},
        {"25 fps, subframes on", 3, 1252.5, 0, 0, 0, kSubframesOn, "0:00:50:02.40"},
        {"25 fps, the offset in frames", 3, 0, 0, 10, 0, kSubframesOff, "0:00:10:00"},
        {"hide finest drops subframes", 3, 1252.5, TTimeValueBase::kHideFinest, 0, 0, kSubframesOn,
         "0:00:50:02"},
        {"samples take the offset", 10, 100, 0, 1, 0, kSubframesOff, "44200"},
        {"tick 0 with bar offset 4 shows bar 5", -1, 0, 0, 3600, 4, kSubframesOff, "5.01.01.000"},
        {"bar offset left out without offset", -1, 0, TTimeValueBase::kNoOffset, 0, 4, kSubframesOff,
         "1.01.01.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The options and the device's offsets are shared state that outlives a row, so every row
        // sets all three before the text is built.
        TTimeFields::setTimeDisplayOptions(c.options);
        device.offsetSeconds = c.offsetSeconds;
        device.barOffset = c.barOffset;
        const TTimeDomain domain = c.type < 0 ? maps.domain() : TTimeDomain(c.type, 44100.0);
        TTimeValue value(TTime(domain, c.value), false);
        if (c.timeFlags & TTimeValueBase::kNoOffset) value.setNoOffset(true);
        if (c.timeFlags & TTimeValueBase::kSigned) value.setSigned(true);
        if (c.timeFlags & TTimeValueBase::kCompact) value.setCompact(true);
        if (c.timeFlags & TTimeValueBase::kHideFinest) value.setHideFinest(true);
        EXPECT_EQ(valueText8(value), c.text);
    }
}

// Parsing undoes what the text output adds. 0:00:50:02 is 50 * 25 + 2 = 1252 frames, and .40 adds
// 40/80 of a frame. Bar 6 less offset 4 is the second bar, 4 quarters of 480 ticks = 1920. 0:10:00
// under a 1 h offset is 600 - 3600 = -3000 s and is held at 0.
TEST_F(TTimeValueTest, typedTextTakesTheOffsetsOffAndIsClampedToTheRange) {
    TimeValueMaps maps;
    struct Case {
        const char* name;
        int32 type; // -1: the musical domain
        double offsetSeconds;
        int32 barOffset;
        int32 options;
        const char16* text;
        double value;
    } cases[] = {
        {"seconds, 1 h offset", 1, 3600, 0, kSubframesOff, u"1:00:01.500", 1.5},
        {"25 fps, subframes off: the last number is frames", 3, 0, 0, kSubframesOff, u"0:00:50:02", 1252},
        {"25 fps, subframes on: the last number is subframes", 3, 0, 0, kSubframesOn, u"0:00:50:02.40",
         1252.5},
        {"bar 5 with bar offset 4 is tick 0", -1, 0, 4, kSubframesOff, u"5.1.1.0", 0},
        {"bar 6 with bar offset 4 is one bar", -1, 0, 4, kSubframesOff, u"6.1.1.0", 1920},
        {"beyond 365 days is held at 365 days", 10, 0, 0, kSubframesOff, u"99999999999999",
         31536000.0 * 44100},
        {"before the offset is held at 0", 1, 3600, 0, kSubframesOff, u"0:10:00.000", 0},
        {"text that is no time gives 0, then the range", 1, 0, 0, kSubframesOff, u"soon", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTimeFields::setTimeDisplayOptions(c.options);
        device.offsetSeconds = c.offsetSeconds;
        device.barOffset = c.barOffset;
        const TTimeDomain domain = c.type < 0 ? maps.domain() : TTimeDomain(c.type, 44100.0);
        // Starting at 77, which no row expects, shows that a result of 0 comes from the text and
        // not from the start value.
        TTimeValue value(TTime(domain, 77.0), false);
        EditCounter controller;
        value.setController(&controller, 1, false);
        value.getPlug()->setText(c.text);
        EXPECT_DOUBLE_EQ(value.getTimeValue(), c.value);
        // Typed text counts as one edit even when it is clamped or is no time at all.
        // TTimeDomainValue differs here: it ignores text that names nothing.
        EXPECT_EQ(controller.edits, 1);
    }
}

TEST_F(TTimeValueTest, integerViewSaturatesAtTheInt32Limits) {
    // 6.2 hours at 96 kHz lie past 2^31 samples.
    struct Case {
        double value;
        int32 expected;
    } cases[] = {
        {2147483648.0, INT32_MAX}, {3e9, INT32_MAX}, {2147483647.0, INT32_MAX}, {-2147483649.0, INT32_MIN},
        {-3e9, INT32_MIN},         {12345.9, 12345}, {-12345.9, -12345},
    };
    for (const Case& c : cases) {
        // Passing true allows negative times; without it the negative rows would be held at 0. The
        // default range is 31536000 s * 96000 = about 3.03e12 samples, so 3e9 is stored whole and
        // only the integer view saturates.
        TTimeValue value(TTimeDomain(TTimeDomain::kSamples, 96000.0), true);
        value.setValue(c.value);
        EXPECT_EQ(value.getValue(), c.expected) << c.value;
    }
    TTimeValue samples(TTimeDomain(TTimeDomain::kSamples, 96000.0), true);
    // The bounds pass through the same integer view: a year of samples does not fit either, so
    // both ends read as the int32 limits.
    EXPECT_EQ(samples.getMax(), INT32_MAX);
    EXPECT_EQ(samples.getMin(), INT32_MIN);
}

TEST_F(TTimeValueTest, rangeDefaultsToAYearAndLimitsMoveTheValue) {
    TTimeValue positive(TTime(gSecondsDomain, 10.0), false);
    EXPECT_EQ(positive.getMinValue(), 0.0);
    EXPECT_EQ(positive.getMaxValue(), TTimeValue::kDefaultRangeSeconds);
    TTimeValue negative(TTime(gSecondsDomain, 10.0), true);
    EXPECT_EQ(negative.getMinValue(), -TTimeValue::kDefaultRangeSeconds);
    EXPECT_TRUE(negative.hasTimeFlag(TTimeValueBase::kNegativeAllowed));

    TTimeValue frames(TTimeDomain(TTimeDomain::kFrames25, 1.0), false);
    // The default range is a length in seconds and is converted to the domain's unit: 31536000 *
    // 25 = 788400000 frames.
    EXPECT_DOUBLE_EQ(frames.getMaxValue(), TTimeValue::kDefaultRangeSeconds * 25);

    positive.setValue(-5.0);
    EXPECT_EQ(positive.getTimeValue(), 0.0);
    positive.setValue(20.0);
    // Lowering the maximum below the current 20 pulls the value down with it. The value must stay
    // inside its range after a change of limits too, not only after setValue().
    positive.setMax(15.0);
    EXPECT_EQ(positive.getTimeValue(), 15.0);
    // The last limit set wins: 40 is above the maximum of 15, so the maximum moves up to 40 and
    // the value follows.
    positive.setMin(40.0);
    EXPECT_EQ(positive.getMaxValue(), 40.0) << "a min above max raises max";
    EXPECT_EQ(positive.getTimeValue(), 40.0);
    // 250 frames at 25 fps are 10 s. The limit is stored in the value's own domain, whatever
    // domain it was given in.
    positive.setMax(TTime(TTimeDomain::kFrames25, 1.0, 250.0));
    EXPECT_DOUBLE_EQ(positive.getMaxValue(), 10.0) << "limits given as times are converted";
    EXPECT_DOUBLE_EQ(positive.getMaxTime().convertTo(gSecondsDomain), 10.0);
}

TEST_F(TTimeValueTest, changesAreSignalledOnlyWhenTheValueMoves) {
    TTimeValue value(TTime(gSecondsDomain, 1.0), false);
    ChangeRecorder recorder;
    value.addDependent(&recorder);
    // The new time is converted to the value's domain before it is compared, so another unit for
    // the same moment is no change.
    value.setTime(TTime(TTimeDomain::kFrames25, 1.0, 25.0));
    deliver();
    EXPECT_EQ(recorder.count(UValue::kChanged), 0) << "25 frames are the 1 s it holds";
    value.setSeconds(2.0, false);
    deliver();
    EXPECT_EQ(recorder.count(UValue::kChanged), 1);
    // Both numbers lie beyond the bound of 31536000 s. The first moves the value from 2 s to the
    // bound; the second is clamped to the same place and must not signal again.
    value.setValue(1e12);
    value.setValue(1e13);
    deliver();
    EXPECT_EQ(recorder.count(UValue::kChanged), 2) << "a value held at the bound moves once";
    value.removeDependent(&recorder);
}

// The step for ticks is a quarter note, 480, whatever the signature: in 6/8 it goes from 960 to
// 1440 and not by an eighth. Two steps down from there give 480, which is 2 * 960 - 1440.
TEST_F(TTimeValueTest, steppingMovesOneUnitOrAQuarterNoteAndReportsTheEdit) {
    TimeValueMaps sixEight(6, 8);
    struct Case {
        const char* name;
        TTimeDomain domain;
        double from;
        double up;
    } cases[] = {
        {"seconds", gSecondsDomain, 1.0, 2.0},
        {"frames", TTimeDomain(TTimeDomain::kFrames25, 1.0), 10.0, 11.0},
        {"ticks in 6/8", sixEight.domain(), 960.0, 1440.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTimeValue value(TTime(c.domain, c.from), false);
        EditCounter controller;
        value.setController(&controller, 1, false);
        value.increment();
        EXPECT_DOUBLE_EQ(value.getTimeValue(), c.up);
        value.decrement();
        value.decrement();
        EXPECT_DOUBLE_EQ(value.getTimeValue(), 2 * c.from - c.up);
        // Stepping counts as a user edit, so every increment() and decrement() reaches the
        // controller.
        EXPECT_EQ(controller.edits, 3);
    }
    // The value starts at 0, which is its minimum because negative times are not allowed.
    TTimeValue atZero(gSecondsDomain, false);
    atZero.decrement();
    EXPECT_EQ(atZero.getTimeValue(), 0.0) << "stepping is clamped";
}

TEST_F(TTimeValueTest, aNewDomainConvertsValueAndRangeUnlessTheValueFollowsTheTransport) {
    TTimeValue value(TTime(gSecondsDomain, 2.0), false);
    value.setMax(100.0);
    // The position stays the same moment and only its unit changes: 2 s become 50 frames, and the
    // maximum of 100 s becomes 2500 frames.
    value.setDomain(TTimeDomain(TTimeDomain::kFrames25, 1.0));
    EXPECT_EQ(value.getDomain().type, TTimeDomain::kFrames25);
    EXPECT_DOUBLE_EQ(value.getTimeValue(), 50.0);
    EXPECT_DOUBLE_EQ(value.getMaxValue(), 2500.0);

    TTimeDomainValue samples(TTimeDomain::kSamples, 48000.0);
    // setDomainFrom() takes the domain out of another value through its plug: 2 s at 48000 are
    // 96000 samples. It returns false for a plug that does not belong to a domain value, as the
    // next call shows.
    EXPECT_TRUE(value.getTimeValueInterface()->setDomainFrom(samples.getPlug()));
    EXPECT_DOUBLE_EQ(value.getTimeValue(), 96000.0);
    TTimeValue notADomain;
    EXPECT_FALSE(value.getTimeValueInterface()->setDomainFrom(notADomain.getPlug()));

    // While following, the display format comes from the transport, so setDomain() does nothing
    // and the value stays in samples.
    value.setFollowTransportFormat(true);
    value.setDomain(gSecondsDomain);
    EXPECT_EQ(value.getDomain().type, TTimeDomain::kSamples) << "ignored while following";
}

TEST_F(TTimeValueTest, aFollowingValueShowsTheTransportFormatAndHearsItsChanges) {
    TTimeFields::setTimeDisplayOptions(kSubframesOff);
    auto engine = std::make_unique<TGTransport>();
    engine->setFrameRateType(TTimeDomain::kFrames25);
    engine->setTimeFormat(TTimeDomain::kFrames25);
    auto* format = new TTimeFormatValue(engine->getTimeFormat());
    // The device has to offer the format value before following is switched on, because that is
    // the object the value then observes.
    device.formatValue = format;

    TTimeValue value(TTime(gSecondsDomain, 2.0), false);
    value.setFollowTransportFormat(true);
    EXPECT_EQ(value.getObservedFormat(), format);
    // A following value has two domains: the one it stores its time in, here seconds, and the one
    // it shows and reads text in, here 25 fps.
    EXPECT_EQ(value.getDisplayDomain().type, TTimeDomain::kFrames25);
    EXPECT_EQ(valueText8(value), "0:00:02:00");
    // The text is read in the display domain and converted back: 3 s and 5 frames are 3 + 5/25 =
    // 3.2 s.
    value.getPlug()->setText(u"0:00:03:05");
    EXPECT_DOUBLE_EQ(value.getSeconds(), 3.2) << "typed in frames, kept in seconds";
    EXPECT_EQ(value.getDomain().type, TTimeDomain::kSeconds);

    ChangeRecorder recorder;
    value.addDependent(&recorder);
    // Messages left over from the edits above are delivered and dropped first, so the count below
    // holds only what the format change causes.
    deliver();
    recorder.messages.clear();
    format->notifyChanged(UValue::kChanged);
    deliver();
    EXPECT_EQ(recorder.count(UValue::kChanged), 1) << "a format change redraws the value";

    TTimeValue copy(value);
    EXPECT_EQ(copy.getObservedFormat(), format) << "a copy follows the same format";

    // The device's pointer is cleared before the release, which destroys the format value, so
    // nothing can reach the object through the device afterwards.
    device.formatValue = nullptr;
    // The values observe the format without keeping it alive: this release is the last one
    // although two values still point to it. Both have to drop their pointer when it goes.
    format->release();
    EXPECT_FALSE(value.isFollowTransportFormat()) << "the format going away ends the following";
    EXPECT_EQ(value.getObservedFormat(), nullptr);
    EXPECT_EQ(copy.getObservedFormat(), nullptr);
    value.removeDependent(&recorder);
    engine.reset();
    // With no format to follow and no transport left, the text falls back to the value's own
    // domain, and the time typed in frames is still there as 3.200 s.
    EXPECT_EQ(valueText8(value), "0:00:03.200");
}

TEST_F(TTimeValueTest, aProxyMirrorsItsTargetAndPassesEditsBeyondTheTolerance) {
    // The target counts samples while the proxy works in seconds, so everything the proxy shows is
    // converted: 96000 / 48000 = 2 s, and the maximum of 480000 samples is 10 s.
    auto* target = new TTimeValue(TTime(TTimeDomain::kSamples, 48000.0, 96000.0), false);
    target->setMax(480000.0);
    EditCounter targetController;
    target->setController(&targetController, 7, false);
    {
        TTimeProxyValue proxy(target);
        EXPECT_DOUBLE_EQ(proxy.getSeconds(), 2.0);
        EXPECT_DOUBLE_EQ(proxy.getMaxValue(), 10.0) << "the target's range in seconds";

        target->setValue(144000.0);
        // The proxy learns of a move of its target through the change message, so it is up to date
        // only after deliver().
        deliver();
        EXPECT_DOUBLE_EQ(proxy.getSeconds(), 3.0);
        EXPECT_EQ(targetController.edits, 0) << "following the target is no edit";

        proxy.setSeconds(4.0, false);
        // The other direction needs no deliver(): the proxy writes to the target at once, 4 s *
        // 48000 = 192000, and the target's controller sees it as an edit.
        EXPECT_DOUBLE_EQ(target->getTimeValue(), 192000.0);
        EXPECT_EQ(targetController.edits, 1);
        deliver();

        // Differences below the tolerance of the proxy's domain stay with the proxy.
        proxy.setSeconds(4.00005, false);
        EXPECT_DOUBLE_EQ(target->getTimeValue(), 192000.0) << "below 0.0001 s";
        proxy.setSeconds(4.0, false);
        // In samples the tolerance is half a sample: 0.4 stays with the proxy, a whole sample goes
        // through. Changing the proxy's domain alone is no edit of the target.
        proxy.setDomain(TTimeDomain(TTimeDomain::kSamples, 48000.0));
        proxy.setValue(192000.4);
        EXPECT_DOUBLE_EQ(target->getTimeValue(), 192000.0) << "below half a sample";
        EXPECT_EQ(targetController.edits, 1);
        proxy.setValue(192001.0);
        EXPECT_DOUBLE_EQ(target->getTimeValue(), 192001.0);
        EXPECT_EQ(targetController.edits, 2);
        proxy.setDomain(gSecondsDomain);
        deliver();

        // 50 s exceed the target's range, so the proxy ends at 10 s as well and does not keep a
        // time its target cannot hold.
        proxy.setSeconds(50.0, false);
        EXPECT_DOUBLE_EQ(proxy.getSeconds(), 10.0) << "the target's bound holds";

        // A copied proxy shares the target and holds a reference of its own. The block ends before
        // the count is checked, so both the detached proxy and the copy must have let go of the
        // target by then.
        TTimeProxyValue copy(proxy);
        EXPECT_EQ(copy.getTarget(), target);
        proxy.setTarget(nullptr);
        EXPECT_EQ(proxy.getTarget(), nullptr);
    }
    EXPECT_EQ(target->getRefCount(), 1) << "the proxies gave back their references";
    target->release();
}

TEST_F(TTimeValueTest, thePrerollValueIsACompactSignedDurationUpTo30Seconds) {
    TPrerollValue preroll;
    EXPECT_EQ(preroll.getMaxValue(), 30.0);
    preroll.setSeconds(45.0, false);
    EXPECT_EQ(preroll.getSeconds(), 30.0);
    EXPECT_TRUE(preroll.isCompact());
    EXPECT_TRUE(preroll.isNoOffset());
    EXPECT_TRUE(preroll.isSigned());
    EXPECT_TRUE(preroll.isHideFinest());
    EXPECT_TRUE(preroll.hasFlag(UValue::kStepwise));
    device.offsetSeconds = 3600;
    preroll.setSeconds(2.0, false);
    // The finest part of a time in seconds is still shown although isHideFinest() is set; in the
    // timecode rows above that flag drops the subframes. Compact leaves out the leading zero hours
    // and minutes.
    EXPECT_EQ(valueText8(preroll), "2.000") << "compact and without the project offset";
}

TEST_F(TTimeValueTest, shortTextIsCompactForOneCall) {
    TTimeValue value(TTime(gSecondsDomain, 90.5), false);
    String text;
    // toStringShort() uses the compact form for this call only. The flag must read false
    // afterwards, or the next ordinary text would lose its hours.
    value.toStringShort(text);
    EXPECT_STREQ(text.text8(), "1:30.500");
    EXPECT_FALSE(value.isCompact());
    EXPECT_EQ(valueText8(value), "0:01:30.500");
}

TEST_F(TTimeValueTest, persistenceCarriesTheTimeAndConvertsTheRange) {
    TTimeValue stored(TTime(TTimeDomain::kFrames25, 1.0, 50.0), false);
    FMemoryStream stream;
    {
        // The writer goes out of scope before the stream is rewound, so only the reader uses the
        // stream from then on.
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(stored.save(writer));
    }
    stream.rewind();
    TTimeValue loaded(TTime(gSecondsDomain, 0.0), false);
    loaded.setMax(100.0);
    {
        CmBinaryArchive reader(&stream, false);
        ASSERT_TRUE(loaded.load(reader));
    }
    EXPECT_EQ(loaded.getDomain().type, TTimeDomain::kFrames25);
    EXPECT_DOUBLE_EQ(loaded.getTimeValue(), 50.0);
    // The domain and the position come from the archive, but the range does not: the stored value
    // had the default of a year, while the loaded one keeps its own 100 s, now 100 * 25 = 2500
    // frames.
    EXPECT_DOUBLE_EQ(loaded.getMaxValue(), 2500.0) << "100 s became frames";

    // A cut archive is refused and changes nothing.
    FMemoryStream cut;
    // Four bytes are too few for a stored time, so load() fails. It must not have touched the
    // value by then, which is why the old 50 is checked.
    cut.writeInt32(7);
    cut.rewind();
    {
        CmBinaryArchive reader(&cut, false);
        EXPECT_FALSE(loaded.load(reader));
    }
    EXPECT_DOUBLE_EQ(loaded.getTimeValue(), 50.0);

    // A stored time beyond the range is held at its bound.
    FAttributes attributes;
    // 5000 frames fit the year's range of the value that stores them but not the 2500 of the one
    // that restores them. The restore succeeds and clamps instead of failing.
    TTimeValue far(TTime(TTimeDomain::kFrames25, 1.0, 5000.0), false);
    ASSERT_TRUE(far.storeAttributes(attributes));
    ASSERT_TRUE(loaded.restoreAttributes(attributes));
    EXPECT_DOUBLE_EQ(loaded.getTimeValue(), 2500.0);
}

TEST_F(TTimeValueTest, theTimeValueInterfaceReachesTheValue) {
    TTimeValue value(TTime(TTimeDomain::kSamples, 1000.0, 0.0), false);
    ITimeValue* part = nullptr;
    ASSERT_EQ(value.getPlug()->queryInterface(ITimeValue::iid, reinterpret_cast<void**>(&part)), kResultOk);
    EditCounter controller;
    value.setController(&controller, 1, false);
    // At a rate of 1000 samples per second, 2.5 s are 2500 samples. With true as the second
    // argument the change is reported to the controller as an edit.
    part->setSeconds(2.5, true);
    EXPECT_DOUBLE_EQ(value.getTimeValue(), 2500.0);
    EXPECT_DOUBLE_EQ(part->getSeconds(), 2.5);
    EXPECT_EQ(controller.edits, 1);
    part->setCompact(true);
    EXPECT_TRUE(part->isCompact());
    // fromUnknown() leads from the interface back to the object that owns it, so both names mean
    // the same value and no copy is involved.
    EXPECT_EQ(TTimeValue::fromUnknown(part), &value);
    part->release();
}
