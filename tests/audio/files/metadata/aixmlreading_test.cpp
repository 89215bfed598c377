// Reading iXML into media attributes: the field table, the track list, the typed attribute list of
// the program's own section, and documents that are broken, too deep or too large.
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/metadata/aixmlattributes.h"
#include "sequencer/audio/files/metadata/aixmlfieldtable.h"
#include "sequencer/audio/files/metadata/aixmlprocessor.h"
#include "sequencer/audio/files/wave/codecattributes.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/base/values/cmrational.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/fxmlparser2.h"
#include "sequencer/foundation/xml/xmlhandler.h"
#include "sequencer/model/audio/paudioslices.h"
#include "sequencer/ui/window/core/hostmemoryallocator.h"
#include "tests/audio/files/metadata/ixmltesting.h"
#include "tests/support/mutation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace AFA = AudioFileAttributes;
using TolMedia::PAttributes;
using namespace ixmltest;

namespace {

// A typed item of the program's own section.
std::string typedItem(const std::string& type, const std::string& name, const std::string& value,
                      const std::string& more = std::string()) {
    // Name, value and more are pasted in unescaped, so a caller passes text that is already valid
    // XML. The more part lands after VALUE, which is how the Label item below gets its FLAGS
    // element.
    return "<ATTR><TYPE>" + type + "</TYPE><NAME>" + name + "</NAME><VALUE>" + value + "</VALUE>" + more +
           "</ATTR>";
}

// Returns a fragment without a root element; callers pass it through readBody or document() before
// it is read.
std::string ownSection(const std::string& items) {
    return "<TOLVANE><ATTR_LIST>" + items + "</ATTR_LIST></TOLVANE>";
}

// GoogleTest builds a new fixture object for each test, so what one test reads into file never
// reaches the next. Tests that need a set without format attributes make their own PAttributes
// instead.
class IXmlReadingTest : public ::testing::Test {
protected:
    // The stereo 16-bit 48 kHz file that a Wave handler has parsed before it reads the chunk.
    void SetUp() override {
        // The third argument is the attribute's flags, the number flagsOf returns. The values
        // belong together: 2 channels of 16 bits make the 4-byte frame set below.
        file.setAttribute(AFA::kAudioChannels, FTaggedValue(int64(2)), 2);
        file.setAttribute(AFA::kAudioSampleSize, FTaggedValue(int64(16)), 2);
        file.setAttribute(AFA::kAudioFrameSize, FTaggedValue(int64(4)), 1);
        // The rate must be present, and as a floating value, for the time reference test to get
        // seconds; without it the reader keeps a sample count instead.
        file.setAttribute(AFA::kAudioSampleRate, FTaggedValue(48000.0), 2);
        file.setAttribute(AFA::kAudioSampleFormat, FTaggedValue(int64(1)), 1);
    }

    // Repeated calls within a test work on the same set, so a later read meets whatever an earlier
    // one stored.
    tresult readBody(const std::string& body) { return read(file, document(body)); }

    PAttributes file;
};

// Each row is read twice: an empty set takes the value from the document, while a set that already
// holds the key keeps its own. Both reads return kResultOk, so a field that is passed over does
// not count as an error.
TEST_F(IXmlReadingTest, fieldsFillOnlyAttributesTheFileLacks) {
    // FAMILY_UID and BWF_DESCRIPTION sit one level down, so these rows also cover fields found by
    // a path. The last row checks decoding: the UTF-8 bytes c3 a9 become the single UTF-16 unit
    // 00e9.
    struct Case {
        const char8* body;
        const char8* key;
        const char16* expected;
    } cases[] = {
        {"<SCENE>12A</SCENE>", AIXmlKeys::kAudioScene, u"12A"},
        {"<TAKE>3</TAKE>", AIXmlKeys::kAudioTake, u"3"},
        {"<TAPE>R07</TAPE>", AIXmlKeys::kAudioReel, u"R07"},
        {"<NOTE>wind noise</NOTE>", AFA::kAudioNotes, u"wind noise"},
        {"<FILE_SET><FAMILY_UID>F1</FAMILY_UID></FILE_SET>", AIXmlKeys::kAudioIXMLFamilyUID, u"F1"},
        {"<BEXT><BWF_DESCRIPTION>D\xc3\xa9j\xc3\xa0</BWF_DESCRIPTION></BEXT>", AFA::kAudioBWFDescription,
         u"D\u00e9j\u00e0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        PAttributes fresh;
        ASSERT_EQ(read(fresh, document(c.body)), kResultOk);
        EXPECT_EQ(attributeText(fresh, c.key), std::u16string(c.expected));

        PAttributes holding;
        holding.setAttribute(c.key, FTaggedValue(u"kept"), 0);
        ASSERT_EQ(read(holding, document(c.body)), kResultOk);
        EXPECT_EQ(attributeText(holding, c.key), std::u16string(u"kept"));
    }
}

TEST_F(IXmlReadingTest, whitespaceNeverBecomesAValue) {
    // SCENE holds a child element, so its own text is just the line breaks and tabs used for
    // layout. Stored as it stands, that text would give the file a scene name made of white space.
    ASSERT_EQ(readBody("\r\n\t<NOTE> </NOTE>\r\n\t<SCENE>\r\n\t\t<X>1</X>\r\n\t</SCENE>\r\n"), kResultOk);
    EXPECT_FALSE(file.hasAttribute(AFA::kAudioNotes));
    EXPECT_FALSE(file.hasAttribute(AIXmlKeys::kAudioScene));
}

// A rate needs a numerator, a slash and a denominator other than zero. 30000/1001 gives about
// 29.97; 25/0, a bare 25 and x/2 set nothing, which the empty optional stands for.
TEST_F(IXmlReadingTest, frameRatesAreReadAsFractions) {
    struct Case {
        const char8* text;
        std::optional<double> expected;
    } cases[] = {{"30000/1001", 30000.0 / 1001.0},
                 {"25/1", 25.0},
                 {"25/0", std::nullopt},
                 {"25", std::nullopt},
                 {"x/2", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PAttributes fresh;
        read(fresh, document(std::string("<SPEED><MASTER_SPEED>") + c.text + "</MASTER_SPEED></SPEED>"));
        // The comparison is exact, so the reader has to arrive at the same double as the plain
        // division in the table; a rate rounded to 29.97 would fail.
        EXPECT_EQ(floatOf(fresh, AIXmlKeys::kMediaFrameRate), c.expected);
    }
}

TEST_F(IXmlReadingTest, trackListMustDescribeEveryChannel) {
    // Three tracks contradict the two channels the fixture has set. The list is dropped as a whole
    // rather than cut to two entries, and the read still succeeds.
    const std::string three = "<TRACK_LIST><TRACK><NAME>Boom</NAME></TRACK><TRACK><NAME>Lav</NAME></TRACK>"
                              "<TRACK><NAME>Plant</NAME></TRACK></TRACK_LIST>";
    ASSERT_EQ(readBody(three), kResultOk);
    EXPECT_FALSE(file.hasAttribute(AFA::kAudioChannelList));

    const std::string two =
        "<TRACK_LIST><TRACK_COUNT>2</TRACK_COUNT><TRACK><NAME>Boom</NAME></TRACK>"
        "<TRACK><CHANNEL_INDEX>7</CHANNEL_INDEX><NAME>Lav \xc3\xa9</NAME></TRACK></TRACK_LIST>";
    ASSERT_EQ(readBody(two), kResultOk);
    IHostList* list = listOf(file, AFA::kAudioChannelList);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    // The list gets flags 2, the same as the channel count and sample rate in SetUp.
    EXPECT_EQ(flagsOf(file, AFA::kAudioChannelList), 2);
    IMediaAttributes* second = setAt(*list, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(attributeText(*second, AIXmlKeys::kChannelTrackName), std::u16string(u"Lav \u00e9"));
    // The track number is the CHANNEL_INDEX as written, 7, and not the position in the list. The
    // first track has no such element and therefore gets no number, not a default one.
    EXPECT_EQ(intOf(*second, AIXmlKeys::kChannelTrackNumber), 7);
    EXPECT_FALSE(setAt(*list, 0)->hasAttribute(AIXmlKeys::kChannelTrackNumber));
    EXPECT_EQ(intOf(file, AFA::kAudioChannels), 2);
}

TEST_F(IXmlReadingTest, trackFunctionsGiveSpeakerTypes) {
    // This set has no channel count, so four tracks are accepted here; in the fixture's
    // two-channel file the same list would be dropped.
    PAttributes fresh;
    const std::string body =
        "<TRACK_LIST><TRACK><FUNCTION>Lc-7.1</FUNCTION></TRACK><TRACK><FUNCTION>MIX</FUNCTION>"
        "</TRACK><TRACK><FUNCTION>ODD</FUNCTION></TRACK><TRACK><NAME>n</NAME></TRACK>"
        "</TRACK_LIST>";
    ASSERT_EQ(read(fresh, document(body)), kResultOk);
    IHostList* list = listOf(fresh, AFA::kAudioChannelList);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 4);
    // The function text decides the type: Lc-7.1 gives 7, MIX gives 0 and ODD gives -3. A track
    // without a FUNCTION element gets no type at all, so an absent attribute and -3 have to be
    // told apart.
    EXPECT_EQ(intOf(*setAt(*list, 0), AFA::kChannelType), 7);
    EXPECT_EQ(intOf(*setAt(*list, 1), AFA::kChannelType), 0);
    EXPECT_EQ(intOf(*setAt(*list, 2), AFA::kChannelType), -3);
    EXPECT_FALSE(setAt(*list, 3)->hasAttribute(AFA::kChannelType));
}

TEST_F(IXmlReadingTest, timeReferenceHalvesGiveTheOriginInSeconds) {
    ASSERT_EQ(readBody("<BEXT><BWF_TIME_REFERENCE_LOW>100000</BWF_TIME_REFERENCE_LOW>"
                       "<BWF_TIME_REFERENCE_HIGH>1</BWF_TIME_REFERENCE_HIGH></BEXT>"),
              kResultOk);
    // The two halves form one 64-bit sample count: 1 * 4294967296 + 100000 = 4295067296 samples,
    // which at 48000 per second is about 89480.57 seconds. A reader that ignored the high half
    // would give about 2.08 seconds.
    EXPECT_EQ(floatOf(file, AFA::kAudioOriginTime), (4294967296.0 + 100000.0) / 48000.0);
    EXPECT_EQ(flagsOf(file, AFA::kAudioOriginTime), 2);
    // The sample count is an intermediate value; once the origin in seconds exists it must no
    // longer be in the set.
    EXPECT_FALSE(file.hasAttribute(AFA::kTempAttrOriginTimeSamples));
}

TEST_F(IXmlReadingTest, originWaitsForTheRateWhenTheFileHasNone) {
    PAttributes fresh;
    // Without a rate, 480000 samples cannot be turned into seconds, so the count waits under the
    // temporary key. The high half is missing from the document and counts as zero.
    read(fresh, document("<BEXT><BWF_TIME_REFERENCE_LOW>480000</BWF_TIME_REFERENCE_LOW></BEXT>"));
    EXPECT_EQ(intOf(fresh, AFA::kTempAttrOriginTimeSamples), 480000);
    EXPECT_FALSE(fresh.hasAttribute(AFA::kAudioOriginTime));
}

TEST_F(IXmlReadingTest, dateAndTimeMakeOneRecordDate) {
    ASSERT_EQ(readBody("<BEXT><BWF_ORIGINATION_DATE>2010-07-04</BWF_ORIGINATION_DATE>"
                       "<BWF_ORIGINATION_TIME>13:05:09</BWF_ORIGINATION_TIME></BEXT>"),
              kResultOk);
    // CmDate takes day, month, year, while the document writes year, month, day. Swapping the
    // first two would still be a valid date, 7 April, so the order matters here.
    const CmTime expected(CmDate(4, 7, 2010), 13, 5, 9);
    EXPECT_EQ(intOf(file, AFA::kAudioRecordDate), int64(expected.getSeconds()));
    EXPECT_EQ(flagsOf(file, AFA::kAudioRecordDate), 2);
}

TEST_F(IXmlReadingTest, malformedDatesLeaveTheAttributeAlone) {
    // The texts have too few parts, too many parts, a month 13, a day February lacks, and no
    // digits. 2010-02-30 is the subtle one: a lenient conversion would roll it over to 2 March
    // instead of rejecting it.
    for (const char8* date : {"2010-07", "2010-07-04-01", "2010-13-01", "2010-02-30", "x-y-z"}) {
        SCOPED_TRACE(date);
        PAttributes fresh;
        read(fresh,
             document(std::string("<BEXT><BWF_ORIGINATION_DATE>") + date + "</BWF_ORIGINATION_DATE></BEXT>"));
        EXPECT_FALSE(fresh.hasAttribute(AFA::kAudioRecordDate));
    }
}

TEST_F(IXmlReadingTest, loudnessValuesAreKept) {
    ASSERT_EQ(readBody("<BEXT><BWF_LOUDNESS_VALUE>-23.00</BWF_LOUDNESS_VALUE></BEXT>"), kResultOk);
    // -23 has an exact binary form, so a plain equality check is enough.
    EXPECT_EQ(floatOf(file, AFA::kAudioBWFLoudnessValue), -23.0);
}

TEST_F(IXmlReadingTest, typedItemsOverwriteWhatTheFileHas) {
    // The old tempo of 90 is there to be replaced. Items of the program's own section win over
    // what the set holds, the opposite of the mapped fields, which fill gaps.
    file.setAttribute(WaveFileHandler::kMusicalTempo, FTaggedValue(int64(90)), 0);
    // The items cover the accepted forms: a comma as decimal sign, so 0,5 reads as 0.5, UTF-8 text
    // with flags, and a rational that has NUMERATOR and DENOMINATOR in place of VALUE. The last
    // two, a float that is no number and an unknown type, drop out alone; the read succeeds and
    // the other items are kept.
    const std::string items =
        typedItem("int", WaveFileHandler::kMusicalTempo, "5") + typedItem("float", "Gain", "0,5") +
        typedItem("string", "Label", "caf\xc3\xa9", "<FLAGS>2</FLAGS>") +
        "<ATTR><TYPE>rational</TYPE><NAME>MusicalSignature</NAME><NUMERATOR>6</NUMERATOR>"
        "<DENOMINATOR>8</DENOMINATOR></ATTR>" +
        typedItem("float", "Bad", "abc") + typedItem("colour", "Odd", "1");
    ASSERT_EQ(readBody(ownSection(items)), kResultOk);
    EXPECT_EQ(intOf(file, WaveFileHandler::kMusicalTempo), 5);
    EXPECT_EQ(floatOf(file, "Gain"), 0.5);
    EXPECT_EQ(attributeText(file, "Label"), std::u16string(u"caf\u00e9"));
    EXPECT_EQ(flagsOf(file, "Label"), 2);
    FTaggedValue signature;
    ASSERT_EQ(file.getAttribute(WaveFileHandler::kMusicalSignature, signature), kResultOk);
    CmObject* object = castToCmObject(signature.value.object);
    // The type must be confirmed before the casts below, because static_cast does no check of its
    // own. The ASSERT ends the test if the object is missing or of another class.
    ASSERT_TRUE(object && object->isTypeOf("CmRational"));
    EXPECT_EQ(static_cast<CmRational*>(object)->getNumerator(), 6);
    EXPECT_EQ(static_cast<CmRational*>(object)->getDenominator(), 8);
    EXPECT_FALSE(file.hasAttribute("Bad"));
    EXPECT_FALSE(file.hasAttribute("Odd"));
}

// A file that claims another format in its typed list would have its samples read wrongly.
TEST_F(IXmlReadingTest, typedItemsNeverSetTheFormatOrHandlerOptions) {
    // The rows mix keys that describe the sample format with handler options, chunk switches,
    // identifiers, a path and the temporary sample count. A new key of one of these kinds needs a
    // row here, since the typed section would otherwise overwrite it like an ordinary attribute.
    struct Case {
        const char8* type;
        const char8* key;
        const char8* value;
    } cases[] = {
        {"int", AudioFileAttributes::kAudioChannels, "6"},
        {"int", AudioFileAttributes::kAudioFrameSize, "12"},
        {"int", AudioFileAttributes::kAudioSampleSize, "24"},
        {"float", AudioFileAttributes::kAudioSampleRate, "96000"},
        {"int", AudioFileAttributes::kAudioSampleFormat, "2"},
        {"int", AudioFileAttributes::kAudioByteOrder, "1"},
        {"int", AudioFileAttributes::kAudioFrameFormat, "2"},
        {"int", AudioFileAttributes::kMediaFrameCount, "99"},
        {"string", AudioFileAttributes::kAudioChannelList, "x"},
        {"int", WaveFileHandler::kNoWaveRF64Format, "1"},
        {"int", WaveFileHandler::kNoWaveExtensibleFormat, "1"},
        {"int", WaveFileHandler::kAudioWAVForceAlignment, "0"},
        {"int", WaveFileHandler::kAudioRF64FileFormat, "1"},
        {"int", AudioFileAttributes::kChunkIXML, "0"},
        {"int", AudioFileAttributes::kChunkBroadast, "0"},
        {"string", CodecAttributes::kAttributeName, "x"},
        {"string", AudioFileAttributes::kAudioMUID, "00"},
        {"string", "AudioScene", "forged"},
        {"string", AudioFileAttributes::kFilePath, "/etc/passwd"},
        {"int", AudioFileAttributes::kTempAttrOriginTimeSamples, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The copy is taken before each row, so a difference is reported under the key that caused
        // it.
        PAttributes before(file);
        const std::string direct = typedItem(c.type, c.key, c.value);
        // The same item flattened out of a nested list.
        const std::string nested =
            "<ATTR><TYPE>list</TYPE><NAME>n</NAME><ATTR_LIST>" + direct + "</ATTR_LIST></ATTR>";
        // A list item that holds an ATTR_LIST passes its items on to the surrounding set, so a
        // refusal that looked at the top level alone would let the nested form through.
        for (const std::string& items : {direct, nested}) {
            ASSERT_EQ(readBody(ownSection(items)), kResultOk);
            // Comparing the whole set also catches a key the file did not have before, such as the
            // path, which a check of single format values would miss.
            EXPECT_EQ(file.compare(&before), 0);
        }
    }
    EXPECT_EQ(intOf(file, AFA::kAudioChannels), 2);
    EXPECT_EQ(intOf(file, AFA::kAudioFrameSize), 4);
}

TEST_F(IXmlReadingTest, itemListsBecomeListsOfSets) {
    // ITEM_LIST builds a list object with one attribute set for each ITEM, in document order,
    // whereas ATTR_LIST alone merges into the set around it. The name is spelled out here and
    // looked up through kSliceListKey below, so the two must stay equal.
    const std::string slices = "<ATTR><TYPE>list</TYPE><NAME>AudioREXSliceList</NAME><ITEM_LIST>"
                               "<ITEM><TYPE>list</TYPE><NAME>item0</NAME><ATTR_LIST>" +
                               typedItem("int", "Position", "10") +
                               typedItem("int", AudioFileAttributes::kAudioChannels, "9") +
                               "</ATTR_LIST></ITEM>"
                               "<ITEM><TYPE>list</TYPE><NAME>item1</NAME><ATTR_LIST>" +
                               typedItem("int", "Position", "20") + "</ATTR_LIST></ITEM></ITEM_LIST></ATTR>";
    ASSERT_EQ(readBody(ownSection(slices)), kResultOk);
    IHostList* list = listOf(file, PAudioSlices::kSliceListKey);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(intOf(*setAt(*list, 0), "Position"), 10);
    // Inside an entry of a list the keys are the entry's own.
    EXPECT_EQ(intOf(*setAt(*list, 0), AudioFileAttributes::kAudioChannels), 9);
    EXPECT_EQ(intOf(*setAt(*list, 1), "Position"), 20);
    // The 9 inside the entry must not leak out: the file's own channel count is still 2.
    EXPECT_EQ(intOf(file, AFA::kAudioChannels), 2);
}

TEST_F(IXmlReadingTest, nestedListsApplyOnlyToABoundedDepth) {
    // With zero levels the item stands directly in the section; each pass wraps one more list
    // around it, so two levels mean a list within a list.
    auto nest = [](int32 levels) {
        std::string items = typedItem("int", "Deep", "1");
        for (int32 i = 0; i < levels; i++)
            items = "<ATTR><TYPE>list</TYPE><NAME>n</NAME><ATTR_LIST>" + items + "</ATTR_LIST></ATTR>";
        return ownSection(items);
    };
    PAttributes shallow;
    ASSERT_EQ(read(shallow, document(nest(AIXmlProcessor::kMaxListDepth))), kResultOk);
    EXPECT_EQ(intOf(shallow, "Deep"), 1);
    PAttributes deep;
    // One level past the bound loses the item but not the document: the read still returns
    // kResultOk. The bounds in the next test are stricter and refuse the document whole.
    ASSERT_EQ(read(deep, document(nest(AIXmlProcessor::kMaxListDepth + 1))), kResultOk);
    EXPECT_FALSE(deep.hasAttribute("Deep"));
}

TEST_F(IXmlReadingTest, documentsBeyondTheBoundsAreRefusedWhole) {
    std::string opening, closing;
    // A reader that recursed once for each element without a bound could run out of stack at
    // 100000 levels, so the depth has to be limited while parsing and not afterwards.
    for (int32 i = 0; i < 100000; i++) {
        opening += "<A>";
        closing += "</A>";
    }
    const std::string deep = opening + "<SCENE>1</SCENE>" + closing;
    std::string wide;
    // The names all differ, from N followed by the highest number down to N1, so that every
    // element needs an entry of its own. The loop makes one more than kMaxEntries.
    for (int32 i = AIXmlProcessor::kMaxEntries + 1; i > 0; i--) {
        const std::string name = "N" + std::to_string(i);
        wide += "<" + name + ">1</" + name + ">";
    }
    std::string many;
    // Counting from 0 up to and including the limit gives kMaxElements + 1 elements.
    for (int32 i = 0; i <= AIXmlProcessor::kMaxElements; i++) many += "<ATTR/>";
    // SCENE comes first in each document, so a reader that stored values while still parsing would
    // already have set it when the limit is hit. In the last row the note alone has
    // kMaxDocumentSize bytes and the markup around it takes the document past the limit.
    struct Case {
        const char8* name;
        std::string document;
    } cases[] = {
        {"deep", document("<SCENE>1</SCENE>" + deep)},
        {"wide", document("<SCENE>1</SCENE>" + wide)},
        {"many elements", document("<SCENE>1</SCENE><ATTR_LIST>" + many + "</ATTR_LIST>")},
        {"above 16 MiB",
         document("<SCENE>1</SCENE><NOTE>" + std::string(AIXmlProcessor::kMaxDocumentSize, 'x') + "</NOTE>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PAttributes before(file);
        EXPECT_EQ(read(file, c.document), kResultFalse);
        EXPECT_EQ(file.compare(&before), 0);
        EXPECT_FALSE(file.hasAttribute(AIXmlKeys::kAudioScene));
    }
}

// Seeded byte flips, cuts and copies of a document the program wrote, with a typed section that
// claims another format: the file keeps its format and the rewrite stays well-formed.
TEST_F(IXmlReadingTest, mutatedDocumentsNeverChangeTheFormat) {
    PAttributes source;
    source.setAttribute(AIXmlKeys::kAudioScene, FTaggedValue(u"12A"), 0);
    source.setAttribute(WaveFileHandler::kMusicalTempo, FTaggedValue(int64(120)), 0);
    // The writer keeps the channel count out of the typed section, so the item is written under a
    // neutral key and renamed in the finished text.
    source.setAttribute("Forged", FTaggedValue(int64(6)), 0);
    void* data = nullptr;
    int32 length = 0;
    AIXmlProcessor writer;
    ASSERT_EQ(writer.writeIXml(&data, &length, &source), kResultOk);
    // The text is copied before the block goes back to the host allocator, which writeIXml's
    // caller has to do.
    std::string original(static_cast<const char*>(data), static_cast<size_t>(length));
    HostMemoryAllocator::instance().free(data);
    // The forged key becomes one that decides how samples are read.
    for (size_t at = original.find("Forged"); at != std::string::npos; at = original.find("Forged", at))
        original.replace(at, 6, AudioFileAttributes::kAudioChannels);

    MutationPlan plan;
    // A fixed seed keeps the mutants the same from run to run, so a failure can be repeated.
    plan.seed = 18;
    plan.mutants = 300;
    plan.cutsAndCopies = true;
    forEachMutant(original, {}, plan, [&](const Mutant& mutant) {
        std::string mutated = mutant.bytes;
        SCOPED_TRACE(mutant.description);
        PAttributes before(file);
        // A length of zero is an invalid argument to the reader, so an empty mutant goes straight
        // to the rewrite. The result is not checked, as a mutant may be read or refused. The set
        // is not reset in between, so values taken from one mutant stay for the next.
        if (!mutated.empty()) read(file, mutated);
        EXPECT_EQ(intOf(file, AFA::kAudioChannels), 2);
        EXPECT_EQ(intOf(file, AFA::kAudioFrameSize), 4);
        EXPECT_EQ(intOf(file, AFA::kAudioSampleSize), 16);
        EXPECT_EQ(floatOf(file, AFA::kAudioSampleRate), 48000.0);

        AIXmlProcessor rewriter;
        // Goes in as the mutated text and comes back as a new block from the writer. If the write
        // fails, it may still point into the string, so the early return below leaves without
        // freeing it.
        void* block = mutated.empty() ? nullptr : mutated.data();
        int32 size = static_cast<int32>(mutated.size());
        if (rewriter.writeIXml(&block, &size, &file) != kResultOk) {
            ADD_FAILURE() << "the rewrite failed";
            return false;
        }
        auto* handler = new XmlHandler;
        auto* parser = new FXmlParser2(handler);
        FMemoryStream rewritten(block, size);
        EXPECT_TRUE(parser->parse(&rewritten));
        // Parser and handler are reference counted; the releases give up the references that came
        // with new. The block is freed after the parse because the stream was set up on that
        // memory.
        parser->release();
        handler->release();
        HostMemoryAllocator::instance().free(block);
        return !HasFatalFailure();
    });
}

TEST_F(IXmlReadingTest, depthWithinTheBoundReads) {
    std::string body = "<SCENE>1</SCENE>";
    // The root and SCENE use up the two levels subtracted here, so the document is exactly
    // kMaxDepth deep. The check looks at TAKE because it stands directly under the root, where the
    // field is mapped; the buried SCENE is not.
    for (int32 i = 0; i < AIXmlProcessor::kMaxDepth - 2; i++) body = "<A>" + body + "</A>";
    ASSERT_EQ(readBody("<TAKE>2</TAKE>" + body), kResultOk);
    EXPECT_EQ(attributeText(file, AIXmlKeys::kAudioTake), std::u16string(u"2"));
}

TEST_F(IXmlReadingTest, brokenDocumentsKeepWhatCameBeforeTheError) {
    // The text goes to read() without document(), so it really ends inside an open TAKE with BEXT
    // and the root unclosed. Values from elements completed before that point are stored and the
    // result is still kResultOk.
    ASSERT_EQ(read(file, "<BWFXML><SCENE>12A</SCENE><BEXT><BWF_DESCRIPTION>d</BWF_DESCRIPTION><TAKE>cut"),
              kResultOk);
    EXPECT_EQ(attributeText(file, AIXmlKeys::kAudioScene), std::u16string(u"12A"));
    EXPECT_EQ(attributeText(file, AFA::kAudioBWFDescription), std::u16string(u"d"));
    PAttributes garbage;
    // Bytes without any element are no document.
    EXPECT_EQ(read(garbage, "\x01\x02 not xml"), kResultFalse);
    EXPECT_EQ(garbage.countAttributes(), 0);
}

TEST_F(IXmlReadingTest, mixedContentKeepsTheStructure) {
    // The loose words around the child must neither replace BWF_DESCRIPTION nor keep the following
    // SCENE from being found.
    ASSERT_EQ(readBody("<BEXT>lead<BWF_DESCRIPTION>d</BWF_DESCRIPTION>tail</BEXT><SCENE>s</SCENE>"),
              kResultOk);
    EXPECT_EQ(attributeText(file, AFA::kAudioBWFDescription), std::u16string(u"d"));
    EXPECT_EQ(attributeText(file, AIXmlKeys::kAudioScene), std::u16string(u"s"));
}

TEST_F(IXmlReadingTest, otherRootsAreNotMapped) {
    PAttributes fresh;
    // A well-formed document with another root is no error: the read succeeds and simply maps
    // nothing.
    ASSERT_EQ(read(fresh, "<OTHER><SCENE>1</SCENE></OTHER>"), kResultOk);
    EXPECT_FALSE(fresh.hasAttribute(AIXmlKeys::kAudioScene));
}

TEST_F(IXmlReadingTest, argumentsAreChecked) {
    AIXmlProcessor processor;
    const std::string text = document("<SCENE>1</SCENE>");
    // Missing data and a length of zero or less are invalid arguments, while a missing set gives
    // kResultFalse; callers can tell the two apart.
    EXPECT_EQ(processor.readIXml(nullptr, 5, &file), kInvalidArgument);
    EXPECT_EQ(processor.readIXml(text.data(), 0, &file), kInvalidArgument);
    EXPECT_EQ(processor.readIXml(text.data(), -1, &file), kInvalidArgument);
    EXPECT_EQ(processor.readIXml(text.data(), int32(text.size()), nullptr), kResultFalse);
    // The set is lent for one call only.
    EXPECT_EQ(processor.getTarget(), nullptr);
}

TEST_F(IXmlReadingTest, componentIsMadeByClassId) {
    FUnknown* made = ClassFactory::instance()->createInstance(IAIXmlProcessor::iid);
    ASSERT_NE(made, nullptr);
    void* face = nullptr;
    // queryInterface adds a second reference to the one from createInstance, hence the two
    // releases at the end. The cast from void* is valid because the pointer was stored for exactly
    // this interface.
    ASSERT_EQ(made->queryInterface(IAIXmlProcessor::iid, &face), kResultOk);
    auto* processor = static_cast<IAIXmlProcessor*>(face);
    const std::string text = document("<SCENE>9</SCENE>");
    EXPECT_EQ(processor->readIXml(text.data(), int32(text.size()), &file), kResultOk);
    EXPECT_EQ(attributeText(file, AIXmlKeys::kAudioScene), std::u16string(u"9"));
    processor->release();
    made->release();
}

TEST_F(IXmlReadingTest, chunkPayloadIsReadForTheFile) {
    // The explicit length is needed because a C string would end at the first zero byte. The 16
    // bytes are two zeros, 13 characters and the literal's own closing zero; the reader has to
    // stop at the document's end and ignore them.
    const std::string text = document("<SCENE>4</SCENE>") + std::string("\0\0garbage after", 16);
    FMemoryStream payload(const_cast<char*>(text.data()), int32(text.size()));
    AIXmlProcessor forFile(&file);
    EXPECT_TRUE(forFile.readChunk(&payload, int64(text.size())));
    EXPECT_EQ(attributeText(file, AIXmlKeys::kAudioScene), std::u16string(u"4"));
    FMemoryStream again(const_cast<char*>(text.data()), int32(text.size()));
    // The size passed in is what counts: the stream itself is short, yet a size one above the
    // limit is refused. A new stream is used because the first has already been read.
    EXPECT_FALSE(forFile.readChunk(&again, int64(AIXmlProcessor::kMaxDocumentSize) + 1));
    AIXmlProcessor withoutTarget;
    FMemoryStream third(const_cast<char*>(text.data()), int32(text.size()));
    EXPECT_FALSE(withoutTarget.readChunk(&third, int64(text.size())));
}

} // namespace
