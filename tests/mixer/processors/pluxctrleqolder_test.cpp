// The channel EQ's older layouts: the older band attributes it writes and reads, layouts A and B
// of older channel settings from byte fixtures, the older EQ's automation ids and the converter of
// its frequency automation. Stored data is bounded before use: band counts above 4 read four
// bands, a section length outside the stream is refused, and a stored gain, Q or frequency that
// is no finite number leaves its value as it is.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/processors/components/eqcomponent.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/mixer/processors/pluxctrleq.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "tests/support/plugins/olderequalizerforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace ProcessorComponents;

namespace {

// A missing value gives "(none)", so a wrong name fails as a text mismatch that names the value
// instead of ending in a null access.
std::string shown(PluxCtrlEQ& eq, const char8* name) {
    UValue* value = eq.findValue(name);
    if (!value) return "(none)";
    String text;
    value->toString(text);
    return text.text8();
}

// Returns -1 for a missing value, which lies outside the normalized range 0 to 1 and so cannot
// pass for a stored number. The cast relies on the named value being a PluxParamValue; pass names
// of the EQ's parameters.
double normalizedOf(PluxCtrlEQ& eq, const char8* name) {
    UValue* value = eq.findValue(name);
    return value ? static_cast<PluxParamValue*>(value)->getNormalizedValue() : -1.;
}

// Turns pairs of hex digits into bytes in the order written, so "FF5F0000" becomes FF 5F 00 00,
// the little-endian word 24575. Spaces may stand between pairs but not inside one, and a single
// character left at the end is dropped.
std::string fromHex(const char* hex) {
    std::string bytes;
    for (const char* p = hex; p[0] && p[1];) {
        if (*p == ' ') {
            p++;
            continue;
        }
        bytes += char(std::stoi(std::string(p, 2), nullptr, 16));
        p += 2;
    }
    return bytes;
}

// Reads bytes through a binary archive with one of the readers; the stream's position after.
struct Read {
    bool result;
    int64 position;
};
// Picks the reader by layout: load for B, loadOldChannelSettings for A. The stream is rewound
// first because writing leaves its position at the end. The position comes back along with the
// result, so a test can tell how far a reader went even when it refused the data.
Read readWith(PluxCtrlEQ& eq, const std::string& bytes, bool layoutB) {
    FMemoryStream stream;
    stream.writeRaw(bytes.data(), int64(bytes.size()));
    stream.rewind();
    CmBinaryArchive archive(&stream, false);
    const bool result = layoutB ? eq.load(archive) : eq.loadOldChannelSettings(archive);
    return {result, stream.tell()};
}

class OlderEqLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
        eq = new PluxCtrlEQ;
        // A fatal failure here skips the test's body, but TearDown still runs and releases the EQ.
        ASSERT_EQ(eq->getBandParamTags().size(), size_t(PluxCtrlEQ::kControlCount));
    }
    void TearDown() override {
        // The EQ goes before the deferred changes are delivered, so that a change deferred during
        // its release is flushed too and not left to the next test.
        eq->release();
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    }
    PluxCtrlEQ* eq = nullptr;
};

// Layout A, two bands, little-endian: the count, the bypass (1), band 1 on with type code 2
// (type 1), gain 24575 of 32767 (+12 dB), 1000 Hz and Q 16383; band 2 off with type code 7
// (type 2, the last of band 2's types), gain 0, 250 Hz and Q 0.
TEST_F(OlderEqLayoutTest, layoutAFromItsBytes) {
    // A band takes seven words here: on, type, gain, frequency, Q and two more that are zero. The
    // whole is 8 + 2 * 28 = 64 bytes. Gain is a share of the range from -24 to +24 dB: 24575 /
    // 32767 is 0.75, and -24 + 0.75 * 48 = 12 dB.
    const std::string bytes = fromHex("02000000 01000000"
                                      "01000000 02000000 FF5F0000 00007A44 FF3F0000 00000000 00000000"
                                      "00000000 07000000 00000000 00007A43 00000000 00000000 00000000");
    const Read read = readWith(*eq, bytes, false);
    EXPECT_TRUE(read.result);
    // Ending at byte 64 shows that the two last words of each band are consumed as well; without
    // that, band 2 would be read from the wrong offset.
    EXPECT_EQ(read.position, int64(bytes.size()));
    EXPECT_EQ(eq->getBypassValue()->getNormalizedValue(), 1.);
    struct Expect {
        const char8* name;
        const char* text;
    };
    for (const Expect& e :
         {Expect{"band1:on", "On"}, Expect{"band1:type", "Low Shelf"}, Expect{"band1:gain", "12.0 dB"},
          Expect{"band1:freq", "1000"}, Expect{"band2:on", "Off"}, Expect{"band2:type", "Parametric II"},
          Expect{"band2:gain", "-24.0 dB"}, Expect{"band2:freq", "250"}})
        EXPECT_EQ(shown(*eq, e.name), e.text) << e.name;
    // 16383 / 32767 falls about 0.000015 short of 0.5, so the tolerance still tells the exact
    // quotient from a rounded half.
    EXPECT_NEAR(normalizedOf(*eq, "band1:q"), 16383. / 32767., 1e-6);
    EXPECT_EQ(normalizedOf(*eq, "band2:q"), 0.);
    EXPECT_TRUE(eq->isInactive()) << "bypassed";
}

// Layout B, one band, little-endian: version 5, the section of 36 bytes (count, the band, the
// skipped float, the bypass 0 and four bytes the reader skips), then a word after the section.
TEST_F(OlderEqLayoutTest, layoutBFromItsBytes) {
    // A band has five words here, not seven, and the bypass follows the bands instead of preceding
    // them. The section adds up as 4 for the count, 20 for the band and 4 each for the float, the
    // bypass and the skipped bytes: 36, or 24 in hex. The length does not include the version or
    // itself.
    const std::string bytes = fromHex("05000000 24000000"
                                      "01000000"
                                      "01000000 01000000 FF3F0000 00409C46 FF7F0000"
                                      "00000000 00000000 EFBEADDE"
                                      "44332211");
    const Read read = readWith(*eq, bytes, true);
    EXPECT_TRUE(read.result);
    // The section starts at byte 8 and ends at 44 of 48. What the reader understands ends at 40,
    // so it has to go on to the stored length; otherwise whatever follows the section would be
    // read from the wrong place.
    EXPECT_EQ(read.position, int64(bytes.size()) - 4) << "the reader ends at the section's end";
    EXPECT_EQ(shown(*eq, "band1:on"), "On");
    EXPECT_EQ(shown(*eq, "band1:type"), "Parametric I") << "type code 1";
    EXPECT_EQ(shown(*eq, "band1:freq"), "20000") << "20000 Hz on the older taper is 20000 Hz";
    EXPECT_EQ(normalizedOf(*eq, "band1:q"), 1.);
    EXPECT_EQ(eq->getBypassValue()->getNormalizedValue(), 0.);
    EXPECT_FALSE(eq->isInactive());
}

TEST_F(OlderEqLayoutTest, theBandCountsAreClampedToFour) {
    using namespace olderequalizerforms;
    for (bool layoutB : {false, true}) {
        SCOPED_TRACE(layoutB ? "layout B" : "layout A");
        // A new EQ for each layout, so that an "On" cannot be left over from the pass before.
        PluxCtrlEQ* fresh = new PluxCtrlEQ;
        Band on;
        on.on = 1;
        std::string bytes;
        if (layoutB) {
            LayoutB form;
            // The stored count says 7 while four records follow. A reader that believed it would
            // look for three more bands past the end of the data.
            form.bandCount = 7;
            form.bands.assign(4, on);
            bytes = write(form);
        } else {
            LayoutA form;
            form.bandCount = 7;
            form.bands.assign(4, on);
            bytes = write(form);
        }
        const Read read = readWith(*fresh, bytes, layoutB);
        EXPECT_TRUE(read.result) << "four band records, as many as there are";
        EXPECT_EQ(read.position, int64(bytes.size()));
        for (const char8* name : {"band1:on", "band4:on"}) EXPECT_EQ(shown(*fresh, name), "On") << name;
        fresh->release();
    }
}

TEST_F(OlderEqLayoutTest, layoutBRefusesWhatItsSectionCannotHold) {
    using namespace olderequalizerforms;
    // bandRead tells whether band 1 takes the "On" that each form stores; if not, it must still
    // show the "Off" of a new EQ.
    struct Case {
        const char* what;
        LayoutB form;
        bool result;
        bool bandRead;
    };
    LayoutB refusedVersion;
    refusedVersion.version = 1001;
    LayoutB negative;
    negative.lengthField = -8;
    LayoutB oversized;
    oversized.lengthField = 100000;
    LayoutB tooShort;
    // Twelve bytes hold the count and 8 of the band's 20, so the band starts inside the section
    // but does not fit.
    tooShort.lengthField = 12;
    LayoutB lastVersion;
    // 1000 is the highest version accepted and 1001 the first refused, so the two cases pin the
    // limit from both sides.
    lastVersion.version = 1000;
    // This has to happen before the table below is built, since each Case holds its own copy of
    // the form.
    for (auto& form : {&refusedVersion, &negative, &oversized, &tooShort, &lastVersion})
        form->bands[0].on = 1;
    const Case cases[] = {
        {"version 1001", refusedVersion, false, false},
        {"a negative section", negative, false, false},
        {"a section beyond the stream", oversized, false, false},
        {"a section shorter than its bands", tooShort, false, false},
        {"version 1000", lastVersion, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PluxCtrlEQ* fresh = new PluxCtrlEQ;
        const std::string bytes = write(c.form);
        const Read read = readWith(*fresh, bytes, true);
        EXPECT_EQ(read.result, c.result);
        // A refused layout must not be applied in part: "Off" shows that the stored band did not
        // reach the EQ, even where the section's start is readable.
        EXPECT_EQ(shown(*fresh, "band1:on"), c.bandRead ? "On" : "Off");
        if (std::string(c.what) == "version 1001") {
            EXPECT_EQ(read.position, 4) << "nothing read past the version";
        }
        fresh->release();
    }
}

TEST_F(OlderEqLayoutTest, aCutLayoutIsAnError) {
    using namespace olderequalizerforms;
    const std::string a = write(LayoutA());
    const std::string b = write(LayoutB());
    // The cuts fall inside the first word, inside the second and, by the byte layouts above,
    // inside band 1's record.
    for (size_t cut : {size_t(2), size_t(6), size_t(30)}) {
        PluxCtrlEQ* fresh = new PluxCtrlEQ;
        EXPECT_FALSE(readWith(*fresh, a.substr(0, cut), false).result) << "layout A cut at " << cut;
        EXPECT_FALSE(readWith(*fresh, b.substr(0, cut), true).result) << "layout B cut at " << cut;
        fresh->release();
    }
}

TEST_F(OlderEqLayoutTest, theOlderBandAttributesRoundTrip) {
    using namespace olderequalizerforms;
    // Each band lists on, type, gain in dB, frequency in Hz and Q; the last argument is the
    // bypass. The older Q converts as (36 q - 0.33) / 35.67, so 0.33 / 36 gives 0, 0.5 gives about
    // 0.495 and 1 gives 1.
    FAttributes* tree =
        attributes({{1, 2, -7.5, 180., 0.33 / 36.}, {0, 1, 3., 2200., 0.5}, {1, 0, 24., 9000., 1.}}, 1);
    eq->restoreAttributes(*tree);
    tree->release();
    struct Expect {
        const char8* name;
        const char* text;
    };
    // The tree has no record for band 4, so its 10000 is the frequency an EQ holds when nothing is
    // stored for that band.
    for (const Expect& e :
         {Expect{"band1:on", "On"}, Expect{"band1:type", "Low Cut Resonant"}, Expect{"band1:gain", "-7.5 dB"},
          Expect{"band1:freq", "180"}, Expect{"band2:on", "Off"}, Expect{"band2:freq", "2200"},
          Expect{"band3:gain", "24.0 dB"}, Expect{"band3:freq", "9000"}, Expect{"band4:freq", "10000"}})
        EXPECT_EQ(shown(*eq, e.name), e.text) << e.name;
    EXPECT_NEAR(normalizedOf(*eq, "band1:q"), 0., 1e-6) << "0.33 / 36 is the older form of 0";
    EXPECT_NEAR(normalizedOf(*eq, "band3:q"), (36. - 0.33) / 35.67, 1e-6) << "beyond 1: bounded";
    EXPECT_EQ(eq->getBypassValue()->getNormalizedValue(), 1.);

    // What the EQ writes reads back the same.
    auto* written = new FAttributes;
    eq->storeOlderBands(*written);
    // All four bands are written, though three were restored.
    ASSERT_EQ(written->getListCount(PluxCtrlEQ::kBandKey), PluxCtrlEQ::kBandCount);
    written->rewindLists();
    FAttributes* first = written->getNextFromSubList(PluxCtrlEQ::kBandKey);
    // The starting values differ from the expected ones, so a getter that left its argument alone
    // would be noticed.
    double q = -1., gain = 0., hz = 0.;
    int32 type = -1;
    ASSERT_TRUE(first->getFloat(PluxCtrlEQ::kQKey, q));
    EXPECT_NEAR(q, 0.33 / 36., 1e-6);
    ASSERT_TRUE(first->getFloat(PluxCtrlEQ::kGainKey, gain));
    EXPECT_NEAR(gain, -7.5, 1e-3);
    ASSERT_TRUE(first->getFloat(PluxCtrlEQ::kFreqKey, hz));
    EXPECT_NEAR(hz, 180., 0.5);
    ASSERT_TRUE(first->getInt(PluxCtrlEQ::kTypeKey, type));
    EXPECT_EQ(type, 2);
    first->release();
    // Fetching band 1 above moved the list's cursor on; it is put back so that the second EQ reads
    // from band 1 again.
    written->rewindLists();
    auto* other = new PluxCtrlEQ;
    other->restoreOlderLayout(*written);
    for (const char8* name :
         {"band1:on", "band1:type", "band1:gain", "band1:freq", "band1:q", "band3:gain", "band3:freq"})
        EXPECT_EQ(shown(*other, name), shown(*eq, name)) << name;
    other->release();
    written->release();
}

// A stored gain, Q or frequency that is no finite number leaves the value unchanged (as written,
// it would reach the value, which takes its minimum, and the frequency text "nan" would be set).
TEST_F(OlderEqLayoutTest, aStoredNumberThatIsNotFiniteLeavesItsValue) {
    using namespace olderequalizerforms;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    FAttributes* good = attributes({{1, 0, 6., 500., 0.2}}, 0);
    struct Case {
        const char* what;
        AttributeBand band;
        const char8* name;
    };
    // Each case spoils one field and keeps the good tree's numbers in the others; the name is the
    // value that must stay as it was.
    const Case cases[] = {
        {"gain NaN", {1, 0, nan, 500., 0.2}, "band1:gain"},
        {"gain +inf", {1, 0, inf, 500., 0.2}, "band1:gain"},
        {"gain -inf", {1, 0, -inf, 500., 0.2}, "band1:gain"},
        {"Q NaN", {1, 0, 6., 500., nan}, "band1:q"},
        {"Q inf", {1, 0, 6., 500., inf}, "band1:q"},
        {"frequency NaN", {1, 0, 6., nan, 0.2}, "band1:freq"},
        {"frequency inf", {1, 0, 6., inf, 0.2}, "band1:freq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PluxCtrlEQ* fresh = new PluxCtrlEQ;
        // The good tree is read once per case, so its list cursor has to return to the start each
        // time.
        good->rewindLists();
        fresh->restoreOlderLayout(*good);
        // Taken after the good tree was restored, so the value to keep is the stored one, such as
        // 6 dB for the gain.
        const std::string before = shown(*fresh, c.name);
        FAttributes* broken = attributes({c.band}, 0);
        fresh->restoreOlderLayout(*broken);
        broken->release();
        EXPECT_EQ(shown(*fresh, c.name), before);
        fresh->release();
    }
    good->release();

    // Layout A and B: a frequency float that is no number leaves the band's frequency.
    Band bad;
    bad.on = 1;
    // Gain and Q are integers in both byte layouts, which leaves the frequency as the band field
    // that can hold no number.
    bad.frequency = std::numeric_limits<float>::quiet_NaN();
    LayoutA a;
    a.bandCount = 1;
    a.bands = {bad};
    LayoutB b;
    b.bandCount = 1;
    b.bands = {bad};
    for (bool layoutB : {false, true}) {
        PluxCtrlEQ* fresh = new PluxCtrlEQ;
        const std::string before = shown(*fresh, "band1:freq");
        // The read still succeeds: a bad number costs the band its frequency, not the whole
        // layout.
        EXPECT_TRUE(readWith(*fresh, layoutB ? write(b) : write(a), layoutB).result);
        EXPECT_EQ(shown(*fresh, "band1:freq"), before) << (layoutB ? "layout B" : "layout A");
        fresh->release();
    }
}

TEST_F(OlderEqLayoutTest, theOlderEqsAutomationIdsMapToTheBands) {
    struct Case {
        int32 legacyId;
        const char8* name; // null: not mapped
        bool converter;
    };
    // The ids run in groups of four, one id per band, in the order on, type, gain, frequency and
    // Q, starting at 4119. So 4133 = 4119 + 3 * 4 + 2 is band 3's frequency. 4118 and 4139 are the
    // neighbours just outside the range.
    const Case cases[] = {
        {4119, "band1:on", false},   {4122, "band4:on", false},   {4123, "band1:type", false},
        {4127, "band1:gain", false}, {4130, "band4:gain", false}, {4131, "band1:freq", true},
        {4133, "band3:freq", true},  {4135, "band1:q", false},    {4138, "band4:q", false},
        {4118, nullptr, false},      {4139, nullptr, false},      {4102, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legacyId);
        // A start value that is neither a band's tag nor -1 shows that an unmapped id has its tag
        // set to -1 and not left alone.
        int32 tag = 12345;
        PluxUnitNode* unit = nullptr;
        IParamValueConverter* converter = nullptr;
        const bool mapped = eq->mapLegacyParameter(c.legacyId, tag, unit, converter);
        EXPECT_EQ(mapped, c.name != nullptr);
        EXPECT_EQ(tag, c.name ? eq->findValue(c.name)->getTag() : -1);
        if (c.name) {
            EXPECT_NE(unit, nullptr) << "the unit holding the value";
        }
        EXPECT_EQ(converter != nullptr, c.converter);
        // The caller owns the converter it receives and must release it; the unit is not released.
        if (converter) converter->release();
    }
}

TEST_F(OlderEqLayoutTest, theFrequencyConverterPutsTheOlderTaperOnTheCurrentOne) {
    int32 tag = 0;
    PluxUnitNode* unit = nullptr;
    IParamValueConverter* converter = nullptr;
    ASSERT_TRUE(eq->mapLegacyParameter(4131, tag, unit, converter));
    ASSERT_NE(converter, nullptr);
    // The older taper: f = 20 + 19980 n^3.
    auto olderOf = [](double hz) { return std::cbrt((hz - 20.) / 19980.); };
    struct Case {
        double hz;
        double current;
    };
    // 1000 Hz sits at the cube root of 980 / 19980, about 0.366, on the older taper and at 0.5 on
    // the current one, so an automation point at 0.366 has to move to 0.5 to keep its frequency.
    for (const Case& c : {Case{20000., 1.}, Case{1000., 0.5}, Case{20., 0.}})
        EXPECT_NEAR(converter->convert(olderOf(c.hz), nullptr), c.current, 1e-6) << c.hz << " Hz";
    // The current value is the component's own taper of the same frequency.
    for (double hz : {50., 440., 5000.})
        EXPECT_NEAR(converter->convert(olderOf(hz), nullptr), eqFrequencyToNormalized(hz), 1e-6) << hz;
    double step = 0.;
    const double at = converter->convert(olderOf(1000.), &step);
    // The step is the distance on the current taper to a slightly higher frequency. In Hz it is
    // 0.1 + 4.9 * (f - 20) / 19980, from 0.1 at the bottom to 5 at the top. At 1000 Hz that is
    // about 0.34, so value plus step must be the place of 1000.34 Hz.
    EXPECT_GT(step, 0.);
    EXPECT_NEAR(
        at + step,
        std::pow((980. + 0.1 + 4.9 * (980. / 19980.)) / 19980., double(PluxCtrlEQ::frequencyTaperExponent())),
        1e-9);
    converter->release();
}

} // namespace
