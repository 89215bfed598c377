/*
 * Builds preset files byte by byte, opens them through PluxPresetMedium and compares the
 * attributes it offers with expected text and flags. Presets come from the archive writer, go into
 * a temporary folder and are then opened by path, so a file has to be written before its medium is
 * opened. What the medium reports about the plug-in comes from the component registry, a
 * process-wide object in which the fixture registers one class for the length of a test. Further
 * tests call the archive and the MetaInfo reader and writer directly, to pin down the exact bytes
 * and the handling of damaged or oversized input.
 */
#include "sequencer/plugins/host/pluxpresetmedium.h"

#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/pattributes.h"
#include "sequencer/plugins/host/pluxmetainfo.h"
#include "sequencer/plugins/sdk/pluxpresetarchive.h"
#include "tests/support/bytes.h"
#include "tests/support/outsidetool.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using Archive = Plux::PresetArchive;

// The two ids differ only in the last digit of their first word, so a lookup that ignored that
// digit would take the missing class for the installed one.
const FUID kInstalledClass(0x7E570200, 0x11112222, 0x33334444, 0x55556666);
const FUID kMissingClass(0x7E570201, 0x11112222, 0x33334444, 0x55556666);

// Carries the facts that a medium is expected to repeat for a preset whose class id matches: name,
// sub-categories and vendor.
class PresetClassDescription : public FComponentDescription {
public:
    PresetClassDescription(const char16* name, const char8* subCategories, const FUID& cid)
        : FComponentDescription("Audio Module Class", name, kManyInstances, nullptr, &cid) {
        setSubCategories(subCategories);
    }
    String getVendor() const override { return String(u"A.B Audio"); }
};

// A preset as the writer makes it: header, the given chunks in order, the chunk list.
std::string presetBytes(const FUID& cid,
                        const std::vector<std::pair<Archive::ChunkType, std::string>>& chunks) {
    // The class id is set before writeHeader because the header contains it, and the chunk list
    // goes last because it records where each chunk landed. The checks are EXPECT and not ASSERT,
    // since a fatal assertion can only be used in a function that returns void. With no chunks the
    // result is the 48-byte header followed by a list with no entries.
    FMemoryStream stream;
    Archive archive(&stream);
    archive.setClassId(cid.getTUID());
    EXPECT_TRUE(archive.writeHeader());
    for (const auto& [type, body] : chunks) {
        // MetaInfo has a write call of its own; the other chunk types pass through writeChunk with
        // their type.
        if (type == Archive::kMetaInfo)
            EXPECT_TRUE(archive.writeMetaInfo(body.data(), int32(body.size())));
        else
            EXPECT_TRUE(archive.writeChunk(body.data(), int32(body.size()), type));
    }
    EXPECT_TRUE(archive.writeChunkList());
    return streamBytes(stream);
}

// Each attribute exercises one rule of the reader: an escaped ampersand, an integer, a float with
// a decimal comma, an unknown type, an integer with trailing text and an empty value. The last
// one, PlugInName, collides with a name that the medium also takes from the registered class.
const std::string kMetaInfoXml =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<MetaInfo>\r\n"
    "\t<Attribute id=\"MediaComment\" value=\"Warm &amp; clean\" type=\"string\" "
    "flags=\"\"/>\r\n"
    "\t<Attribute id=\"MediaRating\" value=\"4\" type=\"int\" flags=\"hidden\"/>\r\n"
    "\t<Attribute id=\"MediaTempo\" value=\"120,5\" type=\"float\" "
    "flags=\"hidden|writeProtected\"/>\r\n"
    "\t<Attribute id=\"MediaOdd\" value=\"x\" type=\"blob\" flags=\"\"/>\r\n"
    "\t<Attribute id=\"MediaBadInt\" value=\"4x\" type=\"int\" flags=\"\"/>\r\n"
    "\t<Attribute id=\"MediaEmpty\" value=\"\" type=\"string\" flags=\"\"/>\r\n"
    "\t<Attribute id=\"PlugInName\" value=\"Stored Name\" type=\"string\" "
    "flags=\"writeProtected\"/>\r\n"
    "</MetaInfo>\r\n";

std::string textOf(IMediaAttributes& set, const char8* id) {
    FTaggedValue value;
    if (set.getAttribute(id, value) != 0) return "<none>";
    switch (value.getKind()) {
    case FTaggedValue::kInteger:
        return "int " + std::to_string(value.value.intValue);
    case FTaggedValue::kFloat:
        return "float " + PluxMetaInfo::formatFloat(value.value.floatValue);
    case FTaggedValue::kString8:
        return std::string("text8 ") + value.value.string8;
    case FTaggedValue::kString16:
        return "text16 " + utf8(String(value.value.string16));
    case FTaggedValue::kObject:
        return "object";
    default:
        return "?";
    }
}

int32 flagsOf(IMediaAttributes& set, const char8* id) {
    // Starts at -1, which is no valid combination of flags, so a missing attribute can be told
    // from one whose flags are 0.
    int32 flags = -1;
    set.getAttributeFlags(id, flags);
    return flags;
}

class PluxPresetMediumTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        FComponentRegistry::instance().addComponent(
            new PresetClassDescription(u"Test Synth", "Instrument|Synth", kInstalledClass));
    }
    // The registry outlives the fixture, so a class left in it would still count as installed in
    // later tests.
    void TearDown() override { FComponentRegistry::instance().removeComponent(kInstalledClass); }

    SharedPtr<PluxPresetMedium> open(const std::string& name) {
        auto* path = new FNPath(temp.path(name));
        // The medium has to hold its own reference to the path, because the creator's reference is
        // released right after construction. The medium's own first reference passes to the shared
        // pointer through adopt, so nothing here releases it by hand.
        auto* medium = new PluxPresetMedium(path);
        path->release();
        return SharedPtr<PluxPresetMedium>::adopt(medium);
    }

    // The framework constructs a new fixture for each test, so tests can reuse file names such as
    // "Bright.pluxpreset" without meeting each other's files.
    TempFolder temp{"pluxpreset"};
};

} // namespace

TEST_F(PluxPresetMediumTest, readsTheClassItsDescriptionAndTheMetaInfoOfAPreset) {
    temp.writeFile("Bright.pluxpreset", presetBytes(kInstalledClass, {{Archive::kComponentState, "state"},
                                                                      {Archive::kProgramData, "prog"},
                                                                      {Archive::kMetaInfo, kMetaInfoXml}}));
    SharedPtr<PluxPresetMedium> medium = open("Bright.pluxpreset");
    ASSERT_TRUE(medium->isReadOk());
    EXPECT_TRUE(medium->isPluginInstalled());
    EXPECT_EQ(medium->getClassID(), kInstalledClass);
    // The set belongs to the medium, so the reference is only good while the medium is alive.
    IMediaAttributes& set = *medium->getAttributes();
    struct Case {
        const char8* id;
        std::string value;
        int32 flags;
    };
    // The flags add up: 1 is "hidden", 2 is "writeProtected", as MediaRating and MediaTempo show,
    // and 8 marks an attribute that is not written to MetaInfo. The file path's 10 is therefore 8
    // + 2. The three attributes at the end have a type or value the reader does not take; they are
    // left out one by one and do not make the preset unreadable.
    const Case cases[] = {
        {AudioFileAttributes::kMediaType, "text8 PluxPreset", 2},
        {AudioFileAttributes::kFilePath, "object", 10},
        {PluxPresetMedium::kUnitTypePath, "text8 program", 3},
        {PluxPresetMedium::kUniqueID, "text8 7E570200111122223333444455556666", 3},
        {PluxPresetMedium::kPlugInCategory, "text16 Instrument|Synth", 2},
        // The file's own value replaces the computed one.
        {PluxPresetMedium::kPlugInName, "text16 Stored Name", 2},
        {PluxPresetMedium::kPlugInVendor, "text16 A.B Audio", 2},
        {PluxPresetMedium::kMusicalMidiInstrument, "text16 Test Synth", 2},
        {AudioFileAttributes::kFileName, "text16 Bright.pluxpreset", 8},
        {"MediaComment", "text16 Warm & clean", 0},
        {"MediaRating", "int 4", 1},
        {"MediaTempo", "float 120.5", 3},
        {"MediaOdd", "<none>", -1},
        {"MediaBadInt", "<none>", -1},
        {"MediaEmpty", "<none>", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(textOf(set, c.id), c.value);
        EXPECT_EQ(flagsOf(set, c.id), c.flags);
    }
}

TEST_F(PluxPresetMediumTest, aPresetOfAMissingOrLowerCaseInstrumentClassShowsLess) {
    // Registered by this test alone, so the test also removes it at its end; TearDown only knows
    // the installed class.
    FUID lowerCase(0x7E570202, 0x11112222, 0x33334444, 0x55556666);
    FComponentRegistry::instance().addComponent(
        new PresetClassDescription(u"Quiet", "instrument|synth", lowerCase));
    temp.writeFile("missing.pluxpreset", presetBytes(kMissingClass, {{Archive::kComponentState, "state"},
                                                                     {Archive::kMetaInfo, kMetaInfoXml}}));
    temp.writeFile("lower.pluxpreset", presetBytes(lowerCase, {{Archive::kComponentState, "state"}}));

    SharedPtr<PluxPresetMedium> missing = open("missing.pluxpreset");
    ASSERT_TRUE(missing->isReadOk());
    // A missing plug-in does not make the preset unreadable: the class id and the stored MetaInfo
    // come from the file, while vendor and category need the registered class.
    EXPECT_FALSE(missing->isPluginInstalled());
    IMediaAttributes& set = *missing->getAttributes();
    EXPECT_EQ(textOf(set, PluxPresetMedium::kUniqueID), "text8 7E570201111122223333444455556666");
    EXPECT_EQ(textOf(set, "MediaRating"), "int 4");
    EXPECT_EQ(textOf(set, PluxPresetMedium::kPlugInVendor), "<none>");
    EXPECT_EQ(textOf(set, PluxPresetMedium::kPlugInCategory), "<none>");
    EXPECT_EQ(textOf(set, PluxPresetMedium::kUnitTypePath), "<none>");

    SharedPtr<PluxPresetMedium> lower = open("lower.pluxpreset");
    EXPECT_EQ(textOf(*lower->getAttributes(), PluxPresetMedium::kPlugInName), "text16 Quiet");
    // The sub-categories are compared with case: "instrument|synth" does not make the class an
    // instrument, although its name is still found.
    EXPECT_EQ(textOf(*lower->getAttributes(), PluxPresetMedium::kMusicalMidiInstrument), "<none>");
    FComponentRegistry::instance().removeComponent(lowerCase);
}

TEST_F(PluxPresetMediumTest, aFileThatIsNoPresetGivesOnlyItsTypeAndPath) {
    // An empty string means that no file is written at all. The third case keeps just the 48
    // header bytes, so the list offset in them points to the end of the file, where no list
    // follows.
    const std::pair<const char*, std::string> cases[] = {
        {"absent.pluxpreset", ""},
        {"text.pluxpreset", "hello, this is no preset"},
        {"nolist.pluxpreset", presetBytes(kInstalledClass, {}).substr(0, 48)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        if (!bytes.empty()) temp.writeFile(name, bytes);
        SharedPtr<PluxPresetMedium> medium = open(name);
        EXPECT_FALSE(medium->isReadOk());
        // The third case does have a class id in its header, yet the id stays empty because the
        // preset as a whole did not read.
        EXPECT_EQ(medium->getClassID(), FUID());
        EXPECT_EQ(medium->getAttributes()->countAttributes(), 2);
        EXPECT_EQ(textOf(*medium->getAttributes(), AudioFileAttributes::kMediaType), "text8 PluxPreset");
    }
    // Without a path there is no path attribute either, which leaves only the media type, and
    // storing has no file to work on.
    PluxPresetMedium empty;
    EXPECT_EQ(empty.getAttributes()->countAttributes(), 1);
    EXPECT_FALSE(empty.isWritable());
    EXPECT_FALSE(empty.storeMetaInfo());
}

TEST(PluxPresetArchive, writesTheHeaderTheChunksAndTheListAtTheRecordedOffset) {
    const std::string bytes =
        presetBytes(kInstalledClass, {{Archive::kComponentState, "abc"}, {Archive::kControllerState, "de"}});
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end: 48 header bytes, 5 of chunk data and 8 for "List" and its count make 61. The class id
    // starts a literal of its own, since "\0" directly followed by "7" would be read as the octal
    // escape "\07". The list offset 0x35 is 53, or 48 + 5.
    std::string expected("PLX3\x01\0\0\0"
                         "7E570200111122223333444455556666"
                         "\x35\0\0\0\0\0\0\0"
                         "abcde"
                         "List\x02\0\0\0",
                         61);
    // An entry takes 20 bytes: a four-character id, then offset and size as 8-byte little-endian
    // numbers. "abc" starts right after the header at 0x30 (48), so "de" starts at 0x33 (51).
    expected += std::string("Comp\x30\0\0\0\0\0\0\0\x03\0\0\0\0\0\0\0", 20);
    expected += std::string("Cont\x33\0\0\0\0\0\0\0\x02\0\0\0\0\0\0\0", 20);
    EXPECT_EQ(bytes, expected);
}

TEST(PluxMetaInfo, writesUtf8WithAByteOrderMarkCrLfAndTabsLeavingOutWhatIsNotStored) {
    // The ids are not added in alphabetical order, yet the output is sorted by id: MediaNarrow is
    // set after MediaWhole and written before MediaRating. FileName is dropped for its flag 8 and
    // MediaBlank for its empty value.
    TolMedia::PAttributes set;
    set.setAttribute("FileName", FTaggedValue(u"x.pluxpreset"), 8);
    set.setAttribute("MediaComment", FTaggedValue(u"Caf\u00e9 <\"A&B\">"), 0);
    set.setAttribute("MediaRating", FTaggedValue(int64(-3)), 1);
    set.setAttribute("MediaTempo", FTaggedValue(2.5), 2);
    set.setAttribute("MediaWhole", FTaggedValue(3.0), 3);
    set.setAttribute("MediaNarrow", FTaggedValue("Gain"), 0);
    set.setAttribute("MediaBlank", FTaggedValue(u""), 0);
    std::string xml;
    ASSERT_TRUE(PluxMetaInfo::write(set, xml));
    EXPECT_EQ(
        xml,
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<MetaInfo>\r\n"
        "\t<Attribute id=\"MediaComment\" value=\"Caf\xC3\xA9 &lt;&quot;A&amp;B&quot;&gt;\" type=\"string\" "
        "flags=\"\"/>\r\n"
        "\t<Attribute id=\"MediaNarrow\" value=\"Gain\" type=\"string\" flags=\"\"/>\r\n"
        "\t<Attribute id=\"MediaRating\" value=\"-3\" type=\"int\" flags=\"hidden\"/>\r\n"
        "\t<Attribute id=\"MediaTempo\" value=\"2.5\" type=\"float\" flags=\"writeProtected\"/>\r\n"
        "\t<Attribute id=\"MediaWhole\" value=\"3.0\" type=\"float\" flags=\"hidden|writeProtected\"/>\r\n"
        "</MetaInfo>\r\n");
    // The three bytes of the byte order mark are cut off before the outside check; the reader
    // below gets the text with them.
    EXPECT_TRUE(passesXmllint(xml.substr(3)));

    TolMedia::PAttributes back;
    ASSERT_TRUE(PluxMetaInfo::read(xml.data(), int64(xml.size()), back));
    EXPECT_EQ(textOf(back, "MediaComment"), "text16 Caf\xC3\xA9 <\"A&B\">");
    // The whole number is written as "3.0" with type float, and comes back as a float and not as
    // an integer.
    EXPECT_EQ(textOf(back, "MediaWhole"), "float 3.0");
    EXPECT_EQ(flagsOf(back, "MediaWhole"), 3);
    EXPECT_EQ(textOf(back, "FileName"), "<none>");
}

TEST(PluxMetaInfo, aBrokenDocumentKeepsWhatWasReadBeforeTheError) {
    const std::string xml =
        "<MetaInfo><Attribute id=\"A\" value=\"1\" type=\"int\" flags=\"\"/><Attribute id=";
    TolMedia::PAttributes set;
    // The result false does not mean an empty set, so a caller that wants all or nothing must
    // discard the set itself.
    EXPECT_FALSE(PluxMetaInfo::read(xml.data(), int64(xml.size()), set));
    EXPECT_EQ(textOf(set, "A"), "int 1");
}

TEST(PluxMetaInfo, setsNoMoreThanItsLimitOfAttributes) {
    std::string xml = "<MetaInfo>";
    // The ids are distinct, so the count cannot be held down by one attribute replacing another.
    // The surplus 20 are dropped without an error, and the missing type and flags are accepted.
    for (int i = 0; i < PluxMetaInfo::kMaxAttributes + 20; i++)
        xml += "<Attribute id=\"K" + std::to_string(i) + "\" value=\"v\"/>";
    xml += "</MetaInfo>";
    TolMedia::PAttributes set;
    EXPECT_TRUE(PluxMetaInfo::read(xml.data(), int64(xml.size()), set));
    EXPECT_EQ(set.countAttributes(), PluxMetaInfo::kMaxAttributes);
}

TEST_F(PluxPresetMediumTest, storingTheMetaInfoReplacesTheLastChunkAndKeepsTheOthers) {
    const std::string original = presetBytes(kInstalledClass, {{Archive::kComponentState, "component state"},
                                                               {Archive::kControllerState, "controller"},
                                                               {Archive::kMetaInfo, kMetaInfoXml}});
    temp.writeFile("Bright.pluxpreset", original);
    SharedPtr<PluxPresetMedium> medium = open("Bright.pluxpreset");
    ASSERT_TRUE(medium->isWritable());
    IMediaAttributes& set = *medium->getAttributes();
    // One attribute goes and one changes, so the new MetaInfo differs from the old in length and
    // content.
    set.removeAttribute("MediaComment");
    set.setAttribute("MediaRating", FTaggedValue(int64(5)), 1);
    ASSERT_TRUE(medium->storeMetaInfo());

    const std::string stored = temp.readFile("Bright.pluxpreset");
    // The comparison stops at byte 40 because the next 8 bytes hold the list offset, which moves
    // with the length of the MetaInfo. The two state chunks follow from byte 48 on, 15 + 10 = 25
    // bytes.
    EXPECT_EQ(stored.substr(0, 40), original.substr(0, 40));
    EXPECT_EQ(stored.substr(48, 25), "component statecontroller");
    // The new content is prepared under this side name, which must be gone once the store has
    // succeeded.
    EXPECT_FALSE(temp.exists("Bright.pluxpreset.saving"));
    FMemoryStream stream;
    fillStream(stream, stored);
    Archive archive(&stream);
    ASSERT_TRUE(archive.readChunkList());
    ASSERT_EQ(archive.getEntryCount(), 3);
    const Archive::Entry* info = archive.getEntry(Archive::kMetaInfo);
    ASSERT_EQ(info, archive.getLastEntry());
    EXPECT_EQ(info->offset, 48 + 25);
    // The file ends with the new chunk list: nothing of the longer old MetaInfo stays.
    EXPECT_EQ(int64(stored.size()), info->offset + info->size + 8 + 3 * Archive::kEntrySize);

    SharedPtr<PluxPresetMedium> again = open("Bright.pluxpreset");
    EXPECT_EQ(textOf(*again->getAttributes(), "MediaRating"), "int 5");
    EXPECT_EQ(textOf(*again->getAttributes(), "MediaComment"), "<none>");
    EXPECT_EQ(textOf(*again->getAttributes(), "MediaTempo"), "float 120.5");
    std::string xml(size_t(info->size), '\0');
    int32 size = int32(info->size);
    ASSERT_TRUE(archive.readMetaInfo(xml.data(), size));
    // Both carry flag 8, as they describe where the file lies and not the preset. The unique id
    // below was not in the original MetaInfo; it was computed on opening and is stored along with
    // its flags.
    EXPECT_EQ(xml.find("FileName"), std::string::npos);
    EXPECT_EQ(xml.find("FilePath"), std::string::npos);
    EXPECT_NE(
        xml.find("<Attribute id=\"PLX3UniqueID\" value=\"7E570200111122223333444455556666\" type=\"string\" "
                 "flags=\"hidden|writeProtected\"/>"),
        std::string::npos);
}

// Storing reads the preset and puts a new file in its place; whatever fails, the preset stays as
// it was (opening it for writing first would have emptied it).
TEST_F(PluxPresetMediumTest, aMetaInfoThatCannotBeStoredLeavesThePresetAsItWas) {
    // A list that places "Info" on the header or over the component state.
    auto withInfoAt = [](int64 offset) {
        std::string bytes = presetBytes(
            kInstalledClass, {{Archive::kComponentState, "state"}, {Archive::kMetaInfo, kMetaInfoXml}});
        int64 list = 0;
        // The list offset sits at byte 40 of the header. From there the write skips "List" and its
        // count (8 bytes), the first entry and the 4-byte id of the second, which lands on the
        // offset field of "Info". Copying the number as it lies in memory relies on a
        // little-endian machine, as the file format is little-endian.
        std::memcpy(&list, bytes.data() + 40, 8);
        std::memcpy(bytes.data() + list + 8 + Archive::kEntrySize + 4, &offset, 8);
        return bytes;
    };
    // Offset 8 falls inside the class id text, and 50 inside "state", which covers bytes 48 to 52.
    // In the first case the chunks are intact, but replacing a MetaInfo that is not last would
    // touch the chunk behind it.
    const std::pair<const char*, std::string> cases[] = {
        {"info not last", presetBytes(kInstalledClass, {{Archive::kComponentState, "state"},
                                                        {Archive::kMetaInfo, kMetaInfoXml},
                                                        {Archive::kControllerState, "controller"}})},
        {"info on the header", withInfoAt(8)},
        {"info over the state", withInfoAt(50)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        temp.writeFile("p.pluxpreset", bytes);
        SharedPtr<PluxPresetMedium> medium = open("p.pluxpreset");
        // These presets still read well; it is the store that has to refuse them.
        ASSERT_TRUE(medium->isReadOk());
        // Changes a value, so a store that went through by mistake would show in the bytes.
        medium->getAttributes()->setAttribute("MediaRating", FTaggedValue(int64(1)), 0);
        EXPECT_FALSE(medium->storeMetaInfo());
        EXPECT_EQ(temp.readFile("p.pluxpreset"), bytes);
        EXPECT_FALSE(temp.exists("p.pluxpreset.saving"));
    }
    // A preset replaced meanwhile by something that is no preset is not written over.
    temp.writeFile("q.pluxpreset", presetBytes(kInstalledClass, {{Archive::kComponentState, "state"}}));
    // The medium was opened on a good preset, so the store has to look at the file again and
    // cannot go by what it found on opening.
    SharedPtr<PluxPresetMedium> medium = open("q.pluxpreset");
    temp.writeFile("q.pluxpreset", "user data");
    EXPECT_FALSE(medium->storeMetaInfo());
    EXPECT_EQ(temp.readFile("q.pluxpreset"), "user data");
}
