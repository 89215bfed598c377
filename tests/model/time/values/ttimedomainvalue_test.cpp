// Domain and format choices: the frame-rate list of each edition, the names of the domain types,
// the integer view over the list, typed names, the domain description interface, and the format
// value keeping up with the transport's frame rate, pull factors and sample rate.
#include "sequencer/model/time/values/ttimedomainvalue.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "tests/model/time/timevaluetest.h"
#include "tests/support/ui/valuetext.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// String(...) is a temporary that dies at the end of the return statement, so the name is returned
// as a std::string that owns its characters rather than as the pointer text8() gives.
std::string domainNameOf(int32 type) {
    return String(TTimeDomainValue::getDomainName(type)).text8();
}

// Builds the list of one edition for a test and the start-up list again afterwards.
class FrameRateList {
public:
    // The list is static and shared by every TTimeDomainValue, so a test that picks an edition has
    // to undo it. Calling buildFrameRateList() without an argument in the destructor takes the
    // edition switch again, also when a failed ASSERT leaves the test early.
    explicit FrameRateList(bool hdtv) { TTimeDomainValue::buildFrameRateList(hdtv); }
    ~FrameRateList() { TTimeDomainValue::buildFrameRateList(); }
};

// Collects the list through its count and index accessors, so one comparison covers the entries,
// their order and the length.
std::vector<int32> listed() {
    std::vector<int32> types;
    for (int32 i = 0; i < TTimeDomainValue::getFrameRateCount(); i++)
        types.push_back(TTimeDomainValue::getFrameRateAt(i));
    return types;
}

} // namespace

using TTimeDomainValueTest = TimeValueTest;

TEST_F(TTimeDomainValueTest, theFrameRateListFollowsTheEdition) {
    {
        // Each edition gets its own block: the guard's destructor has to restore the list before
        // the next guard builds another one.
        FrameRateList list(false);
        // These are domain types, not indices. Types 8 and 9, the film formats, are in neither
        // list, so from type 10 on the index and the type no longer run in step: type 10 sits at
        // index 7.
        EXPECT_EQ(listed(), (std::vector<int32>{1, 2, 3, 4, 5, 6, 7, 10}));
        // A domain whose type is not listed is kept as it is. Only the integer view falls back to
        // 0, which is why the text still reads "60 fps" while getValue() names the entry for
        // seconds.
        TTimeDomainValue sixty(TTimeDomain::kFrames60, 1.0);
        EXPECT_EQ(sixty.getValue(), 0) << "a type outside the list reads as the first entry";
        EXPECT_EQ(valueText8(sixty), "60 fps");
        EXPECT_EQ(sixty.getMax(), 7);
    }
    {
        FrameRateList list(true);
        EXPECT_EQ(listed(), (std::vector<int32>{1, 2, 3, 4, 5, 6, 7, 10, 12, 13, 14, 15}));
        TTimeDomainValue sixty(TTimeDomain::kFrames60, 1.0);
        // The longer list has 12 entries and 60 fps is the last of them, so its index equals
        // getMax(): 12 - 1 = 11.
        EXPECT_EQ(sixty.getValue(), 11);
        EXPECT_EQ(sixty.getMax(), 11);
    }
}

// Names do not depend on the edition: types 12 to 15 have theirs although no list is built here. A
// type outside the known range, such as 16 or -1, gives an empty name and not an error.
TEST_F(TTimeDomainValueTest, everyDomainTypeHasItsName) {
    struct Case {
        int32 type;
        const char* name;
    } cases[] = {
        {0, "Bars+Beats"},
        {1, "Seconds"},
        {2, "24 fps"},
        {3, "25 fps"},
        {4, "29.97 fps"},
        {5, "30 fps"},
        {6, "29.97 dfps"},
        {7, "30 dfps"},
        {8, "Feet+Frames 16mm"},
        {9, "Feet+Frames 35mm"},
        {10, "Samples"},
        {12, "23.98 fps"},
        {13, "24.98 fps"},
        {14, "59.94 fps"},
        {15, "60 fps"},
        {16, ""},
        {-1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(domainNameOf(c.type), c.name) << c.type;

    // The user frame rate is static too, so it is saved here and put back at the end for the tests
    // that follow.
    const int32 saved = TTimeDomain::getUserFrameRate();
    TTimeDomain::setUserFrameRate(48);
    EXPECT_EQ(domainNameOf(TTimeDomain::kFramesUser), "48 fps (User)");
    TTimeDomain::setUserFrameRate(50);
    EXPECT_EQ(domainNameOf(TTimeDomain::kFramesUser), "50 fps (User)") << "rebuilt when the rate changes";
    TTimeDomain::setUserFrameRate(saved);
}

TEST_F(TTimeDomainValueTest, theIndexAndTypedNamesChooseFromTheList) {
    FrameRateList list(false);
    auto engine = std::make_unique<TGTransport>();
    // The rate has to be set before the samples entry is chosen below, because the period of that
    // domain comes from the transport.
    ASSERT_TRUE(engine->setSampleRate(96000.0));
    TTimeDomainValue value;
    EditCounter controller;
    value.setController(&controller, 1, false);

    // Index 2 is the third entry of the short list {1, 2, 3, ...}, which is type 3, 25 fps.
    value.setValue(2);
    EXPECT_EQ(value.getDomain().type, TTimeDomain::kFrames25);
    value.setValue(99);
    EXPECT_EQ(value.getDomain().type, TTimeDomain::kSamples) << "the index is clamped";
    EXPECT_DOUBLE_EQ(value.getDomain().period, 1.0 / 96000.0) << "samples at the transport's rate";
    // Negative indices are clamped at the other end: -3 becomes 0, the entry for seconds.
    value.setValue(-3);
    EXPECT_EQ(value.getDomain().type, TTimeDomain::kSeconds);

    value.getPlug()->setText(u"29.97 dfps");
    EXPECT_EQ(value.getDomain().type, TTimeDomain::kFrames2997Drop);
    // The three setValue() calls above reported nothing to the controller. Only typed text counts
    // as an edit, so the count is 1 here.
    EXPECT_EQ(controller.edits, 1);
    // "60 fps" is the name of a known type but is not in this list. It is therefore accepted as
    // text, selects entry 0 and counts as the second edit, unlike the two texts after it.
    value.getPlug()->setText(u"60 fps");
    EXPECT_EQ(value.getDomain().type, TTimeDomain::kSeconds) << "a name outside the list selects entry 0";
    value.getPlug()->setText(u"fast");
    value.getPlug()->setText(u"");
    EXPECT_EQ(controller.edits, 2) << "text that names nothing is ignored";

    // textForValue() gives the name of any entry, here entry 1, while the value stands at entry 0.
    // The domain checked afterwards must not have moved.
    String other;
    value.textForValue(1, other);
    EXPECT_STREQ(other.text8(), "24 fps");
    EXPECT_EQ(value.getDomain().type, TTimeDomain::kSeconds) << "the shown entry is put back";
}

TEST_F(TTimeDomainValueTest, settingTheSameDomainSignalsNothing) {
    TTimeDomainValue value(TTimeDomain::kFrames25, 1.0);
    ChangeRecorder recorder;
    value.addDependent(&recorder);
    // Both setters compare with the domain already held. deliver() runs before the count so that a
    // message still waiting would be seen.
    value.setDomainType(TTimeDomain::kFrames25);
    value.setDomain(TTimeDomain(TTimeDomain::kFrames25, 1.0));
    deliver();
    EXPECT_EQ(recorder.count(UValue::kChanged), 0);
    value.setDomainType(TTimeDomain::kFrames30);
    deliver();
    EXPECT_EQ(recorder.count(UValue::kChanged), 1);

    // Ticks over the maps of another project are another domain.
    TSingleTempoTrack* tempoA = new TSingleTempoTrack(120.f);
    // Both domains below are musical and so of the same type. They differ only in the tracks they
    // point to, so the comparison has to include the tracks, or the second setDomain() would be
    // dropped as no change.
    TSimpleSignatureTrack* signatureA = new TSimpleSignatureTrack(4, 4);
    TSingleTempoTrack* tempoB = new TSingleTempoTrack(90.f);
    TSimpleSignatureTrack* signatureB = new TSimpleSignatureTrack(3, 4);
    value.setDomain(TTimeDomain(tempoA, signatureA));
    value.setDomain(TTimeDomain(tempoB, signatureB));
    EXPECT_EQ(value.getDomain().tempoTrack, tempoB);
    // The recorder is declared after the value and is destroyed before it, so it has to be taken
    // off the dependents while both exist.
    value.removeDependent(&recorder);
    // Moving to seconds makes the value drop the last pair of tracks. After that the only
    // reference left on each is the one from new, which is what the loop checks before releasing
    // it.
    value.setDomain(gSecondsDomain);
    // The casts give the four pointers of two classes one common type, which the braced list
    // needs.
    for (FObject* map : {static_cast<FObject*>(tempoA), static_cast<FObject*>(signatureA),
                         static_cast<FObject*>(tempoB), static_cast<FObject*>(signatureB)}) {
        EXPECT_EQ(map->getRefCount(), 1);
        map->release();
    }
}

// In each row a result of 0 means the call filled in its argument and 1 means the domain has no
// such property. Pulled rates report the whole number they derive from plus a flag: 29.97 fps
// gives 30 with kPulledRate, 23.98 fps gives 24.
TEST_F(TTimeDomainValueTest, theInfoInterfaceDescribesTheDomain) {
    struct Case {
        int32 type;
        int32 kind;
        int32 rateResult;
        int64 nominal;
        int32 flags;
        int32 gaugeResult;
        int32 gauge;
    } cases[] = {
        {1, ITimeDomainInfo::kSecondsKind, 1, 0, 0, 1, -1},
        {4, ITimeDomainInfo::kFramesKind, 0, 30, ITimeDomainInfo::kPulledRate, 1, -1},
        {6, ITimeDomainInfo::kFramesKind, 0, 30, ITimeDomainInfo::kPulledRate | ITimeDomainInfo::kDropFrame,
         1, -1},
        {12, ITimeDomainInfo::kFramesKind, 0, 24, ITimeDomainInfo::kPulledRate, 1, -1},
        {3, ITimeDomainInfo::kFramesKind, 0, 25, 0, 1, -1},
        {8, ITimeDomainInfo::kFilmKind, 1, 0, 0, 0, 0},
        {9, ITimeDomainInfo::kFilmKind, 1, 0, 0, 0, 1},
        {10, ITimeDomainInfo::kSamplesKind, 1, 0, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TTimeDomainValue value(c.type, 48000.0);
        ITimeDomainInfo* info = nullptr;
        ASSERT_EQ(value.getPlug()->queryInterface(ITimeDomainInfo::iid, reinterpret_cast<void**>(&info)),
                  kResultOk);
        EXPECT_EQ(info->getDomainKind(), c.kind);
        ITimeDomainInfo::FrameRateInfo rate;
        EXPECT_EQ(info->getFrameRateInfo(rate), c.rateResult);
        if (c.rateResult == 0) {
            EXPECT_EQ(rate.nominalRate, c.nominal);
            EXPECT_EQ(rate.flags, c.flags);
        }
        // The preset of -1 shows whether getFilmGauge() wrote to its argument: only the two film
        // rows expect another number, 0 for 16mm and 1 for 35mm.
        int32 gauge = -1;
        EXPECT_EQ(info->getFilmGauge(gauge), c.gaugeResult);
        EXPECT_EQ(gauge, c.gauge);
        EXPECT_EQ(info->getTempoTrack(), nullptr);
        // queryInterface() hands out a reference that the caller has to give back.
        info->release();
    }
    TSingleTempoTrack* tempo = new TSingleTempoTrack(120.f);
    TSimpleSignatureTrack* signature = new TSimpleSignatureTrack(4, 4);
    {
        // The value lives in its own block so that it has dropped its references before the test
        // releases the tracks.
        TTimeDomainValue musical(tempo, signature);
        EXPECT_EQ(musical.getDomainInfo()->getDomainKind(), ITimeDomainInfo::kMusicalKind);
        // Interfaces are compared by address. The cast names the way to FUnknown through
        // TTempoTrack, so both sides point to the same base of the object.
        EXPECT_EQ(musical.getDomainInfo()->getTempoTrack(),
                  static_cast<FUnknown*>(static_cast<TTempoTrack*>(tempo)));
        EXPECT_EQ(musical.getDomainInfo()->getSignatureTrack(),
                  static_cast<FUnknown*>(static_cast<TSignatureTrack*>(signature)));
    }
    tempo->release();
    signature->release();
}

TEST_F(TTimeDomainValueTest, theFormatValueFollowsTheTransportWithoutASignal) {
    auto engine = std::make_unique<TGTransport>();
    ASSERT_TRUE(engine->setFrameRateType(TTimeDomain::kFrames25));
    TTimeFormatValue format;
    EditCounter controller;
    format.setController(&controller, 1, false);
    // The integer view has three entries: 0 for seconds, 1 for timecode and 2 for samples. The
    // frame rate is not chosen here but taken from the transport.
    EXPECT_EQ(format.getMax(), 2);

    format.setValue(1);
    EXPECT_EQ(format.getDomain().type, TTimeDomain::kFrames25) << "Timecode is the transport's rate";
    EXPECT_EQ(format.getValue(), 1);
    EXPECT_EQ(valueText8(format), "Timecode");

    ChangeRecorder recorder;
    format.addDependent(&recorder);
    // The new rate shows up the next time the domain is read. No kChanged goes out, so a dependent
    // that must redraw on a rate change cannot rely on this value to tell it.
    ASSERT_TRUE(engine->setFrameRateType(TTimeDomain::kFrames2997Drop));
    EXPECT_EQ(format.getDomain().type, TTimeDomain::kFrames2997Drop);
    deliver();
    EXPECT_EQ(recorder.count(UValue::kChanged), 0);

    ASSERT_TRUE(engine->setSampleRate(48000.0));
    format.getPlug()->setText(u"Samples");
    EXPECT_EQ(format.getDomain().type, TTimeDomain::kSamples);
    EXPECT_DOUBLE_EQ(format.getDomain().period, 1.0 / 48000.0);
    EXPECT_EQ(format.getValue(), 2);
    ASSERT_TRUE(engine->setSampleRate(96000.0));
    EXPECT_DOUBLE_EQ(format.getDomain().period, 1.0 / 96000.0) << "and the sample rate";
    format.getPlug()->setText(u"25 fps");
    EXPECT_EQ(format.getDomain().type, TTimeDomain::kSamples) << "only family names are read";
    format.getPlug()->setText(u"Seconds");
    EXPECT_EQ(format.getValue(), 0);
    // The two edits are "Samples" and "Seconds". The refused "25 fps" and the direct setValue(1)
    // are not counted.
    EXPECT_EQ(controller.edits, 2);

    TTimeFormatValue user(TTimeDomain::kFramesUser, 1.0);
    EXPECT_EQ(user.getValue(), 0) << "the user rate is no timecode family";
    format.removeDependent(&recorder);
    deliver();
}

TEST_F(TTimeDomainValueTest, domainValuesAreFoundBehindInterfacesAndCopied) {
    TTimeFormatValue format(TTimeDomain::kFrames30, 1.0);
    EXPECT_EQ(TTimeDomainValue::fromUnknown(format.getPlug()), &format);
    UValue plain;
    EXPECT_EQ(TTimeDomainValue::fromUnknown(plain.getPlug()), nullptr);
    EXPECT_EQ(TTimeDomainValue::fromUnknown(nullptr), nullptr);
    // clone() returns the base class, so the type is asserted before the static_cast relies on it.
    // The copy starts with a reference of its own, released below.
    CmObject* copy = format.clone();
    ASSERT_TRUE(copy->isTypeOf("TTimeFormatValue", false));
    EXPECT_EQ(static_cast<TTimeFormatValue*>(copy)->getDomain().type, TTimeDomain::kFrames30);
    copy->release();
}
