// Writing iXML from media attributes: mapped fields, track lists, the typed section, rewriting a
// present document, and a document that every XML parser takes (checked with xmllint).
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/metadata/aixmlattributes.h"
#include "sequencer/audio/files/metadata/aixmlfieldtable.h"
#include "sequencer/audio/files/metadata/aixmlprocessor.h"
#include "sequencer/audio/files/metadata/aixmlwriter.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/base/values/cmrational.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/audio/paudioslices.h"
#include "sequencer/ui/window/core/hostmemoryallocator.h"
#include "tests/audio/files/metadata/ixmltesting.h"
#include "tests/support/outsidetool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace AFA = AudioFileAttributes;
using TolMedia::PAttributes;
using namespace ixmltest;

namespace {

// The document writeIXml gives for set, built on present; checked with xmllint.
std::string aixmlWrite(IMediaAttributes& set, const std::string& present = std::string()) {
    AIXmlProcessor processor;
    // A null pointer with length 0 tells writeIXml that there is no present document. The
    // const_cast relies on the writer leaving the incoming buffer unchanged, which a test further
    // down checks.
    void* data = present.empty() ? nullptr : const_cast<char*>(present.data());
    int32 length = static_cast<int32>(present.size());
    // The ASSERT macros return without a value and so cannot be used in a function that returns a
    // string; EXPECT records the failure and carries on.
    EXPECT_EQ(processor.writeIXml(&data, &length, &set), kResultOk);
    if (!data) return std::string();
    std::string document(static_cast<const char*>(data), static_cast<size_t>(length));
    // The returned block comes from the host allocator and has to go back there, after the text
    // has been copied.
    HostMemoryAllocator::instance().free(data);
    EXPECT_TRUE(passesXmllint(document));
    // RIFF chunks are aligned to even offsets, so the writer pads the document itself to an even
    // size.
    EXPECT_EQ(document.size() % 2, 0u);
    return document;
}

bool contains(const std::string& document, const std::string& part) {
    // This is a plain substring search: a bare name also matches inside longer ones, so callers
    // add the angle brackets where the exact element matters.
    return document.find(part) != std::string::npos;
}

// A channel list of count sets, each handed to fill.
template <class Fill> IHostList* channelList(int32 count, Fill fill) {
    auto* list = new UHostList;
    for (int32 k = 0; k < count; k++) {
        auto* channel = new PAttributes;
        // The index passed to fill starts at 0, whereas the numbers written into tracks start at
        // 1.
        fill(*channel, k);
        list->add(static_cast<IMediaAttributes*>(channel));
        // The list keeps the channel alive from here on, so the reference from new is given up.
        channel->release();
    }
    return list;
}

void setList(IMediaAttributes& set, const char8* key, IHostList* list) {
    // The inner cast picks the object form of FTaggedValue. Flags 2 match what the reader gives a
    // channel list.
    set.setAttribute(key, FTaggedValue(static_cast<FUnknown*>(list)), 2);
}

TEST(IXmlWritingTest, monoTrackCarriesOnlyFunctionAndName) {
    PAttributes file;
    // The count must equal the length of the list set next; if they disagree, the writer leaves
    // the track list out.
    file.setAttribute(AFA::kAudioChannels, FTaggedValue(int64(1)), 2);
    setList(file, AFA::kAudioChannelList, channelList(1, [](PAttributes& channel, int32) {
                channel.setAttribute(AFA::kChannelType, FTaggedValue(int64(3)), 0);
                channel.setAttribute(AIXmlKeys::kChannelTrackName, FTaggedValue(u"Boom \u00e9"), 0);
            }));
    const std::string document = aixmlWrite(file);
    // The expected text fixes layout as well as content: TRACK stands two tabs deep because it
    // lies in TRACK_LIST under the root. Type 3 is written as C-LCRS, and the name goes out as
    // UTF-8.
    EXPECT_TRUE(contains(document, "\t\t<TRACK>\r\n\t\t\t<FUNCTION>C-LCRS</FUNCTION>\r\n"
                                   "\t\t\t<NAME>Boom \xc3\xa9</NAME>\r\n\t\t</TRACK>\r\n"))
        << document;
    // With a single channel there is nothing to tell apart, so both index elements are left out
    // while the count is still written.
    EXPECT_FALSE(contains(document, "INTERLEAVE_INDEX"));
    EXPECT_FALSE(contains(document, "CHANNEL_INDEX"));
    EXPECT_TRUE(contains(document, "<TRACK_COUNT>1</TRACK_COUNT>"));
}

TEST(IXmlWritingTest, stereoTracksAreNumbered) {
    PAttributes file;
    file.setAttribute(AFA::kAudioChannels, FTaggedValue(int64(2)), 2);
    setList(file, AFA::kAudioChannelList, channelList(2, [](PAttributes& channel, int32 k) {
                // The types are 1 for the first track and 2 for the second, written as L-MIX and
                // R-MIX. No track number is set, so CHANNEL_INDEX follows the position.
                channel.setAttribute(AFA::kChannelType, FTaggedValue(int64(k + 1)), 0);
            }));
    const std::string document = aixmlWrite(file);
    for (const char8* part :
         {"<FUNCTION>L-MIX</FUNCTION>", "<FUNCTION>R-MIX</FUNCTION>",
          "<INTERLEAVE_INDEX>1</INTERLEAVE_INDEX>", "<INTERLEAVE_INDEX>2</INTERLEAVE_INDEX>",
          "<CHANNEL_INDEX>1</CHANNEL_INDEX>", "<CHANNEL_INDEX>2</CHANNEL_INDEX>"})
        EXPECT_TRUE(contains(document, part)) << part;

    // Read back, the tracks give the same speakers.
    PAttributes back;
    ASSERT_EQ(read(back, document), kResultOk);
    IHostList* list = listOf(back, AFA::kAudioChannelList);
    ASSERT_TRUE(list && list->count() == 2);
    // Type 2 went out as the text R-MIX and has to come back as 2, so the reading and writing
    // sides must agree on the function names.
    EXPECT_EQ(intOf(*setAt(*list, 1), AFA::kChannelType), 2);
}

TEST(IXmlWritingTest, trackListThatDisagreesWithTheChannelsIsLeftOut) {
    PAttributes file;
    file.setAttribute(AFA::kAudioChannels, FTaggedValue(int64(2)), 2);
    // Three empty sets against two channels: the length alone rules the list out, whatever its
    // entries hold.
    setList(file, AFA::kAudioChannelList, channelList(3, [](PAttributes&, int32) {}));
    const std::string present =
        document("<TRACK_LIST><TRACK_COUNT>3</TRACK_COUNT><TRACK><NAME>a</NAME></TRACK>"
                 "</TRACK_LIST><SCENE>1</SCENE>");
    const std::string written = aixmlWrite(file, present);
    // The bare word also matches TRACK_LIST and TRACK_COUNT, so the whole old list must be gone,
    // not just its tracks. SCENE stays although the set has no scene, because an attribute that
    // was never set does not delete its element.
    EXPECT_FALSE(contains(written, "TRACK")) << written;
    EXPECT_TRUE(contains(written, "<SCENE>1</SCENE>"));
}

TEST(IXmlWritingTest, frameRatesGetTheirCommonTexts) {
    // Rounded rates find their exact fraction: 29.97 and 30000/1001 give the same text. A rate
    // without a common fraction is multiplied by 10000 and rounded: 12.34567 becomes 123456.7 and
    // then 123457. 48 takes that way too, hence 480000/10000 and not 48/1.
    struct Case {
        double rate;
        const char8* text;
    } cases[] = {{29.97, "30000/1001"},
                 {30000.0 / 1001.0, "30000/1001"},
                 {25, "25/1"},
                 {23.976, "24000/1001"},
                 {59.94, "60000/1001"},
                 {48, "480000/10000"},
                 {12.34567, "123457/10000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PAttributes file;
        file.setAttribute(AIXmlKeys::kMediaFrameRate, FTaggedValue(c.rate), 0);
        EXPECT_TRUE(contains(aixmlWrite(file), std::string("<MASTER_SPEED>") + c.text + "</MASTER_SPEED>"));
    }
}

TEST(IXmlWritingTest, originTimeBecomesTheTimeReference) {
    PAttributes file;
    // 90 seconds at 48000 samples per second are 4320000 samples. That is below 4294967296, so it
    // fits the low half and the high half is 0.
    file.setAttribute(AFA::kAudioOriginTime, FTaggedValue(90.0), 2);
    file.setAttribute(AFA::kAudioSampleRate, FTaggedValue(48000.0), 2);
    const std::string document = aixmlWrite(file);
    EXPECT_TRUE(contains(document, "<BWF_TIME_REFERENCE_HIGH>0</BWF_TIME_REFERENCE_HIGH>"));
    EXPECT_TRUE(contains(document, "<BWF_TIME_REFERENCE_LOW>4320000</BWF_TIME_REFERENCE_LOW>"));
    // Neither the origin in seconds nor the rate goes into the typed section.
    EXPECT_FALSE(contains(document, AudioFileAttributes::kAudioOriginTime));
    EXPECT_FALSE(contains(document, AudioFileAttributes::kAudioSampleRate));
}

TEST(IXmlWritingTest, valuesOfTheBroadcastFieldsAreFormatted) {
    PAttributes file;
    // Levels are written with two decimals. -0.125 has an exact binary form and lies halfway
    // between two results; -0.13 shows that halves round away from zero, where rounding to even
    // would give -0.12.
    file.setAttribute(AFA::kAudioBWFLoudnessValue, FTaggedValue(-23.0), 2);
    file.setAttribute(AFA::kAudioBWFMaxTruePeakLevel, FTaggedValue(-0.125), 2);
    // One attribute in seconds feeds two elements, so date and time have to be split out of the
    // same number.
    file.setAttribute(AFA::kAudioRecordDate,
                      FTaggedValue(int64(CmTime(CmDate(4, 7, 2010), 13, 5, 9).getSeconds())), 2);
    file.setAttribute(AFA::kAudioMUID, FTaggedValue("0123456789ABCDEF0123456789ABCDEF"), 2);
    const std::string document = aixmlWrite(file);
    for (const char8* part : {"<BWF_LOUDNESS_VALUE>-23.00</BWF_LOUDNESS_VALUE>",
                              "<BWF_MAX_TRUE_PEAK_LEVEL>-0.13</BWF_MAX_TRUE_PEAK_LEVEL>",
                              "<BWF_ORIGINATION_DATE>2010-07-04</BWF_ORIGINATION_DATE>",
                              "<BWF_ORIGINATION_TIME>13:05:09</BWF_ORIGINATION_TIME>",
                              "<BWF_UMID>0123456789ABCDEF0123456789ABCDEF</BWF_UMID>"})
        EXPECT_TRUE(contains(document, part)) << part << "\n" << document;
}

TEST(IXmlWritingTest, loudnessBeyondItsFieldIsHeldAtTheFieldsEnds) {
    // The ends are those of a signed 16-bit count of hundredths: 32767 / 100 = 327.67 and -32768 /
    // 100 = -327.68. The value 1e12 would overflow a 32-bit integer once scaled by 100, so the
    // limit has to be applied before any such conversion.
    struct Case {
        double value;
        const char8* expected;
    } cases[] = {
        {400.0, "<BWF_LOUDNESS_VALUE>327.67</BWF_LOUDNESS_VALUE>"},
        {-400.0, "<BWF_LOUDNESS_VALUE>-327.68</BWF_LOUDNESS_VALUE>"},
        {1e12, "<BWF_LOUDNESS_VALUE>327.67</BWF_LOUDNESS_VALUE>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        PAttributes file;
        file.setAttribute(AFA::kAudioBWFLoudnessValue, FTaggedValue(c.value), 2);
        const std::string document = aixmlWrite(file);
        EXPECT_TRUE(contains(document, c.expected)) << document;
    }
}

TEST(IXmlWritingTest, foreignElementsSurviveARewrite) {
    // The elements are deliberately out of name order, both at the top level and inside ZOO_APP,
    // where SETTING comes before DEEP. The output must sort them on each level without losing the
    // unknown ones.
    const std::string present = document("<ZOO_APP><SETTING>1</SETTING><DEEP><X>y</X></DEEP></ZOO_APP>"
                                         "<SCENE>old</SCENE><AAA_FIRST>a</AAA_FIRST>");
    PAttributes file;
    file.setAttribute(AIXmlKeys::kAudioScene, FTaggedValue(u"new"), 0);
    const std::string written = aixmlWrite(file, present);
    EXPECT_TRUE(contains(written, "\t<ZOO_APP>\r\n\t\t<DEEP>\r\n\t\t\t<X>y</X>\r\n\t\t</DEEP>\r\n"
                                  "\t\t<SETTING>1</SETTING>\r\n\t</ZOO_APP>\r\n"))
        << written;
    EXPECT_TRUE(contains(written, "<SCENE>new</SCENE>"));
    // Siblings stand in name order.
    EXPECT_LT(written.find("AAA_FIRST"), written.find("<SCENE>"));
    EXPECT_LT(written.find("<SCENE>"), written.find("<TOLVANE>"));
    // If the section were missing, find would return npos, the largest possible value, and this
    // comparison would fail. It thus also shows that the program's section is written when the set
    // holds just a mapped field.
    EXPECT_LT(written.find("<TOLVANE>"), written.find("<ZOO_APP>"));
    // A second rewrite changes nothing.
    EXPECT_EQ(aixmlWrite(file, written), written);
}

TEST(IXmlWritingTest, deletedFieldsRemoveTheirElementsAndEmptiedParents) {
    struct Case {
        const char8* present;
        bool bextStays;
    } cases[] = {{"<BEXT><BWF_DESCRIPTION>d</BWF_DESCRIPTION></BEXT>", false},
                 {"<BEXT><BWF_DESCRIPTION>d</BWF_DESCRIPTION><OTHER>o</OTHER></BEXT>", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present);
        PAttributes file;
        // Setting and then removing is the point: the set must know the attribute was deleted. A
        // set that never had it would leave the element in place, as SCENE shows in the track list
        // test above.
        file.setAttribute(AFA::kAudioBWFDescription, FTaggedValue(u"d"), 0);
        file.removeAttribute(AFA::kAudioBWFDescription);
        const std::string written = aixmlWrite(file, document(c.present));
        EXPECT_FALSE(contains(written, "BWF_DESCRIPTION"));
        // BEXT disappears once its last child has gone, but stays while OTHER, which the program
        // does not map, is still in it.
        EXPECT_EQ(contains(written, "<BEXT>"), c.bextStays) << written;
    }
}

TEST(IXmlWritingTest, ownSectionIsReplacedByEveryOtherAttribute) {
    const std::string present =
        document("<TOLVANE><ATTR_LIST><ATTR><TYPE>int</TYPE><NAME>Stale</NAME><VALUE>1</VALUE></ATTR>"
                 "</ATTR_LIST></TOLVANE>");
    // The set combines ordinary values of several types with ones that must stay out: an attribute
    // with flags 8, and the sample size and channel count, which describe the format.
    PAttributes file;
    file.setAttribute(WaveFileHandler::kMusicalTempo, FTaggedValue(int64(120)), 0);
    file.setAttribute("Gain", FTaggedValue(2.0), 6);
    file.setAttribute("Narrow", FTaggedValue("a&b"), 0);
    file.setAttribute("Wide", FTaggedValue(u"\u00fcber"), 0);
    file.setAttribute("ThisFileOnly", FTaggedValue(int64(1)), 8);
    file.setAttribute(AFA::kAudioSampleSize, FTaggedValue(int64(24)), 2);
    file.setAttribute(AFA::kAudioChannels, FTaggedValue(int64(2)), 2);
    file.setAttribute(WaveFileHandler::kMusicalSignature,
                      FTaggedValue(static_cast<FObject*>(new CmRational(6, 8))), 0);
    setList(file, PAudioSlices::kSliceListKey, channelList(2, [](PAttributes& slice, int32 k) {
                slice.setAttribute("Position", FTaggedValue(int64(10 * (k + 1))), 0);
            }));
    const std::string written = aixmlWrite(file, present);
    // The section is built anew rather than merged, so an item the set does not hold disappears
    // even though the present document had it.
    EXPECT_FALSE(contains(written, "Stale"));
    EXPECT_TRUE(contains(written, "<NAME>MusicalTempo</NAME>"));
    EXPECT_TRUE(contains(written, "<VALUE>2.0</VALUE>"));
    EXPECT_TRUE(contains(written, "<FLAGS>6</FLAGS>"));
    // Entries are named from zero, so item1 is the second and last slice.
    EXPECT_TRUE(contains(written, "<NAME>item1</NAME>"));
    for (const char8* absent :
         {"ThisFileOnly", AudioFileAttributes::kAudioSampleSize, "<NAME>AudioChannels</NAME>"})
        EXPECT_FALSE(contains(written, absent)) << absent;

    PAttributes back;
    // Reading into an empty set shows that types, flags and nesting survive the round trip. The
    // narrow text comes back with its ampersand unescaped, equal to the wide literal.
    ASSERT_EQ(read(back, written), kResultOk);
    EXPECT_EQ(intOf(back, WaveFileHandler::kMusicalTempo), 120);
    EXPECT_EQ(floatOf(back, "Gain"), 2.0);
    EXPECT_EQ(flagsOf(back, "Gain"), 6);
    EXPECT_EQ(attributeText(back, "Narrow"), std::u16string(u"a&b"));
    EXPECT_EQ(attributeText(back, "Wide"), std::u16string(u"\u00fcber"));
    FTaggedValue signature;
    ASSERT_EQ(back.getAttribute(WaveFileHandler::kMusicalSignature, signature), kResultOk);
    CmObject* rational = castToCmObject(signature.value.object);
    ASSERT_TRUE(rational && rational->isTypeOf("CmRational"));
    EXPECT_EQ(static_cast<CmRational*>(rational)->getDenominator(), 8);
    IHostList* slices = listOf(back, PAudioSlices::kSliceListKey);
    ASSERT_TRUE(slices && slices->count() == 2);
    EXPECT_EQ(intOf(*setAt(*slices, 1), "Position"), 20);
}

// Only the characters that matter in element text are escaped; quotes stay as they are. Line
// feeds, other control characters and U+FFFE are dropped, the tab and U+FFFD are kept, and a lone
// surrogate becomes U+FFFD, so the result holds two of those in a row.
TEST(IXmlWritingTest, textsAreEscapedAndCleanedOfWhatXmlForbids) {
    // Narrow text is taken as UTF-8 if it is valid, otherwise as ANSI: byte e9 alone becomes é and
    // 80 becomes the euro sign. The split literal in the narrow controls row is needed because b
    // is a hex digit and would be read as part of the escape.
    struct Case {
        const char8* name;
        FTaggedValue value;
        const char8* written;
    } cases[] = {
        {"entities", FTaggedValue(u"a<b & \"q\" 'x' >"), "<NOTE>a&lt;b &amp; \"q\" 'x' &gt;</NOTE>"},
        {"line feeds", FTaggedValue(u"one\ntwo"), "<NOTE>onetwo</NOTE>"},
        {"wide controls", FTaggedValue(u"a\u0001b\u000bc\tx\ufffey\ufffd\xd800z"),
         "<NOTE>abc\txy\xef\xbf\xbd\xef\xbf\xbdz</NOTE>"},
        {"narrow controls",
         FTaggedValue("a\x01\x1f"
                      "b"),
         "<NOTE>ab</NOTE>"},
        {"narrow ANSI", FTaggedValue("caf\xe9 \x80"), "<NOTE>caf\xc3\xa9 \xe2\x82\xac</NOTE>"},
        {"narrow UTF-8", FTaggedValue("caf\xc3\xa9"), "<NOTE>caf\xc3\xa9</NOTE>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PAttributes file;
        file.setAttribute(AFA::kAudioNotes, c.value, 0);
        // Also through the typed section.
        file.setAttribute("Comment", c.value, 0);
        const std::string written = aixmlWrite(file);
        EXPECT_TRUE(contains(written, c.written)) << written;
    }
}

TEST(IXmlWritingTest, documentsHaveEvenSizes) {
    bool padded = false;
    // Each step makes the scene one byte longer, so even and odd sizes alternate and two of the
    // four documents need padding.
    for (int32 n = 1; n <= 4; n++) {
        PAttributes file;
        file.setAttribute(AIXmlKeys::kAudioScene,
                          FTaggedValue(std::string(static_cast<size_t>(n), 's').c_str()), 0);
        const std::string written = aixmlWrite(file);
        ASSERT_EQ(written.size() % 2, 0u);
        // The padding is a blank after the final line end, where XML allows white space; inside
        // the root it would become part of the content.
        if (written.back() == ' ') {
            padded = true;
            EXPECT_EQ(written.substr(written.size() - 3), "\r\n ");
        }
    }
    // Without this check the test would still pass if no size had needed padding and the branch
    // above had never run.
    EXPECT_TRUE(padded);
}

TEST(IXmlWritingTest, writeIXmlLeavesTheIncomingBufferAlone) {
    PAttributes file;
    file.setAttribute(AIXmlKeys::kAudioScene, FTaggedValue(u"2"), 0);
    const std::string present = document("<SCENE>1</SCENE>");
    std::string incoming = present;
    AIXmlProcessor processor;
    // The pointer is used both ways: it names the present document on entry and a new block on
    // return. Just that new block is freed; the incoming one still belongs to the string.
    void* data = incoming.data();
    int32 length = static_cast<int32>(incoming.size());
    ASSERT_EQ(processor.writeIXml(&data, &length, &file), kResultOk);
    EXPECT_NE(data, incoming.data());
    EXPECT_EQ(incoming, present);
    HostMemoryAllocator::instance().free(data);

    int32 size = 0;
    EXPECT_EQ(processor.writeIXml(nullptr, &size, &file), kInvalidArgument);
    EXPECT_EQ(processor.writeIXml(&data, nullptr, &file), kInvalidArgument);
    // A missing set gives kResultFalse and not kInvalidArgument, the same distinction readIXml
    // makes.
    EXPECT_EQ(processor.writeIXml(&data, &size, nullptr), kResultFalse);
}

TEST(IXmlWritingTest, refusedPresentDocumentsAreReplaced) {
    std::string opening, closing;
    // A thousand levels are more than the reader accepts. The write must not fail because of that:
    // it starts from an empty document, and the old content is given up.
    for (int32 i = 0; i < 1000; i++) {
        opening += "<A>";
        closing += "</A>";
    }
    PAttributes file;
    file.setAttribute(AIXmlKeys::kAudioTake, FTaggedValue(u"5"), 0);
    const std::string written = aixmlWrite(file, document(opening + closing));
    EXPECT_FALSE(contains(written, "<A>"));
    EXPECT_TRUE(contains(written, "<TAKE>5</TAKE>"));
}

TEST(IXmlWritingTest, buildsTheChunkForAFile) {
    PAttributes file;
    file.setAttribute(AIXmlKeys::kAudioTake, FTaggedValue(u"5"), 0);
    const std::string present = document("<OTHER>o</OTHER>");
    FMemoryStream payload(const_cast<char*>(present.data()), static_cast<int32>(present.size()));
    AIXmlProcessor forFile(&file);
    // The result is a new stream the caller has to release, already back at position 0 so it can
    // be copied into the file at once.
    FMemoryStream* written = forFile.buildDocument(&payload, static_cast<int64>(present.size()));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->tell(), 0);
    // The text is copied out before the release, because the data belongs to the stream.
    const std::string text(static_cast<const char*>(written->getData()),
                           static_cast<size_t>(written->getSize()));
    written->release();
    EXPECT_TRUE(contains(text, "<OTHER>o</OTHER>"));
    EXPECT_TRUE(contains(text, "<TAKE>5</TAKE>"));
    EXPECT_TRUE(passesXmllint(text));
    AIXmlProcessor withoutTarget;
    EXPECT_EQ(withoutTarget.buildDocument(nullptr, 0), nullptr);
}

TEST(IXmlWriterTest, layoutSwitchesDropTabsAndLineEnds) {
    auto* tree = new AIXmlAttributes;
    auto* bext = new AIXmlAttributes;
    bext->setText("BWF_DESCRIPTION", "d");
    // The tree takes the child over, so bext gets no release of its own and goes with the tree at
    // the end.
    tree->setChild("BEXT", bext);
    struct Case {
        bool indent;
        bool lineEnd;
        const char8* body;
    } cases[] = {
        {true, true,
         "<BWFXML>\r\n\t<BEXT>\r\n\t\t<BWF_DESCRIPTION>d</BWF_DESCRIPTION>\r\n\t</BEXT>\r\n</BWFXML>\r\n"},
        {false, true,
         "<BWFXML>\r\n<BEXT>\r\n<BWF_DESCRIPTION>d</BWF_DESCRIPTION>\r\n</BEXT>\r\n</BWFXML>\r\n"},
        {false, false, "<BWFXML><BEXT><BWF_DESCRIPTION>d</BWF_DESCRIPTION></BEXT></BWFXML>"},
    };
    for (const Case& c : cases) {
        auto* stream = new FMemoryStream;
        AIXmlWriter writer(stream);
        writer.setIndent(c.indent);
        writer.setLineEnd(c.lineEnd);
        ASSERT_TRUE(writer.writeDocument(*tree));
        std::string text(static_cast<const char*>(stream->getData()), static_cast<size_t>(stream->getSize()));
        // The writer lives until the end of the loop body, longer than the stream, so it has to
        // let go of the stream before the release.
        writer.setOutput(nullptr);
        stream->release();
        // The declaration ends with a line break in each layout, even with line ends switched off.
        const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
        std::string expected = declaration + c.body;
        // The padding rule holds for each layout, so the expected text gets the same blank when
        // its length is odd.
        if (expected.size() % 2) expected += ' ';
        EXPECT_EQ(text, expected);
        EXPECT_TRUE(passesXmllint(text));
    }
    tree->release();
}

} // namespace
