// The version record of project files: the record of the running program, the product test and
// the text used in messages, the binary form by stored class version (with its integer in the
// stream's byte order), the attribute form with its optional entries, and both registry names.
#include "sequencer/app/project/pappversion.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/text.h"
#include "tests/support/versionedreader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// "Mmm d yyyy" or "Mmm dd yyyy": an English month, the day without leading zero, the year.
bool isBuildDate(const std::string& date) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The search starts where the day starts. "Dec 1 2026" has its blank at 5, which gives the day
    // "1" and the year "2026". A day padded with a second blank, "Dec  1 2026", finds the blank at
    // 4, so its day is empty and the date is refused.
    const size_t blank = date.find(' ', 4);
    if (date.size() < 10 || date[3] != ' ' || blank == std::string::npos) return false;
    bool month = false;
    for (const char* name : months) month = month || date.compare(0, 3, name) == 0;
    const std::string day = date.substr(4, blank - 4);
    const std::string year = date.substr(blank + 1);
    // An empty string counts as no number, so digits(day) also guards the look at day[0] in the
    // return below. The cast is needed because std::isdigit is undefined for negative char values.
    auto digits = [](const std::string& s) {
        for (char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        return !s.empty();
    };
    return month && digits(day) && day.size() <= 2 && day[0] != '0' && digits(year) && year.size() == 4;
}

// The fields of one stored record, as written by a program of that class version.
void writeRecord(FMemoryStream& stream, int32 classVersion) {
    CmBinaryArchive writer(&stream, true);
    String("Marrick Live").writeToArchive(writer);
    String("2.0.0").writeToArchive(writer);
    String("Dec 1 2026").writeToArchive(writer);
    // The number goes straight to the stream, between the third and the fourth string, and so
    // takes the stream's byte order. Later class versions only append fields after it, which is
    // why the conditions below build on each other: version 1 ends after the platform, version 2
    // adds three more strings.
    stream.writeInt32(400);
    if (classVersion > 0) String("Linux64").writeToArchive(writer);
    if (classVersion > 1) {
        String("Pro").writeToArchive(writer);
        String("UTF-8").writeToArchive(writer);
        String("de").writeToArchive(writer);
    }
}

TEST(PAppVersionTest, aRecordOfTheRunningProgramNamesThisPlatformItsBuildAndTheUserLanguage) {
    PAppVersion version(u"Marrick Live", u"Version 2.0.0", 400, u"");
    EXPECT_EQ(text8(version.getApplication()), "Marrick Live");
    EXPECT_EQ(text8(version.getVersion()), "Version 2.0.0");
    EXPECT_EQ(version.getInternalNumber(), 400);
    // The constructor gets neither platform nor encoding, so it fills them in itself. The literal
    // ties this expectation to a 64-bit Linux build.
    EXPECT_EQ(text8(version.getPlatform()), "Linux64");
    EXPECT_EQ(text8(version.getFlavour()), "");
    EXPECT_EQ(text8(version.getEncoding()), "UTF-8");
    // The expected code is asked from the locale at run time, so the test does not depend on the
    // user's language; the length check then demands a two-letter code whatever that language is.
    EXPECT_EQ(text8(version.getLanguage()),
              FLocale::getLanguageCode(FLocale::instance()->getLanguageIndex()));
    EXPECT_EQ(version.getLanguage().length(), 2);
    // One blank between the fields, also before a one-digit day.
    EXPECT_TRUE(isBuildDate(text8(version.getBuildDate()))) << text8(version.getBuildDate());

    String shown;
    // The text is the name, one blank and the version string as given. The word "Version" in the
    // result comes from the constructor's argument and is not added by getText.
    version.getText(shown);
    EXPECT_EQ(text8(shown), "Marrick Live Version 2.0.0");
}

TEST(PAppVersionTest, theProductTestComparesNameAndVersionExactly) {
    const PAppVersion version(u"Marrick Live", u"2.0.0", 400, u"");
    // Each refused row departs from the record in one point: letter case, last digit, a shortened
    // name, a trailing blank, a null name. A comparison that ignores case, trims or matches
    // prefixes would fail here, and null has to give a plain false.
    struct Case {
        const char16* name;
        const char16* versionText;
        bool same;
    } cases[] = {
        {u"Marrick Live", u"2.0.0", true},   {u"marrick live", u"2.0.0", false},
        {u"Marrick Live", u"2.0.1", false},  {u"Marrick", u"2.0.0", false},
        {u"Marrick Live ", u"2.0.0", false}, {nullptr, u"2.0.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? String(c.name).text8() : "null");
        EXPECT_EQ(version.isSameProduct(c.name, c.versionText), c.same);
    }
}

TEST(PAppVersionTest, theBinaryFormIsReadByTheStoredClassVersion) {
    // The empty strings matter as much as the filled ones: a field that the stored version lacks
    // must stay empty and must not be filled with the running program's platform, encoding or
    // language.
    struct Case {
        int32 classVersion;
        const char* platform;
        const char* flavour;
        const char* encoding;
        const char* language;
    } cases[] = {
        {0, "", "", "", ""},
        {1, "Linux64", "", "", ""},
        {2, "Linux64", "Pro", "UTF-8", "de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classVersion);
        FMemoryStream stream;
        writeRecord(stream, c.classVersion);
        // Taken before the rewind as the end mark for the read. A load that stopped early or ran
        // on into the next object's data would leave the stream at another position.
        const int64 written = stream.getSize();
        stream.rewind();
        auto* version = new PAppVersion;
        VersionedReader reader(&stream, c.classVersion);
        ASSERT_TRUE(version->load(reader));
        // Exactly the fields of that version are taken: nothing is left and nothing read past.
        EXPECT_EQ(stream.tell(), written);
        EXPECT_EQ(text8(version->getApplication()), "Marrick Live");
        EXPECT_EQ(text8(version->getVersion()), "2.0.0");
        EXPECT_EQ(text8(version->getBuildDate()), "Dec 1 2026");
        EXPECT_EQ(version->getInternalNumber(), 400);
        EXPECT_EQ(text8(version->getPlatform()), c.platform);
        EXPECT_EQ(text8(version->getFlavour()), c.flavour);
        EXPECT_EQ(text8(version->getEncoding()), c.encoding);
        EXPECT_EQ(text8(version->getLanguage()), c.language);
        version->release();
    }
}

TEST(PAppVersionTest, theInternalNumberTravelsInTheStreamsByteOrderAndAnEmptyFlavourIsStillWritten) {
    PAppVersion version(u"A", u"1", 401, u"");
    // Order 0 stores the low byte first and order 1 the high byte first. 401 is 0x191, so its
    // bytes are 91 01 00 00 or 00 00 01 91, and the two forms cannot be confused.
    for (int16 order : {int16(0), int16(1)}) {
        SCOPED_TRACE(order);
        FMemoryStream stream;
        stream.setByteOrder(order);
        {
            CmBinaryArchive writer(&stream, true);
            ASSERT_TRUE(version.save(writer));
        }
        const std::string bytes(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
        // The explicit length is needed because of the zero bytes. Without it this string would
        // end at its first byte and be empty, and find would succeed on any content.
        const std::string bigEndian("\x00\x00\x01\x91", 4);
        const std::string littleEndian("\x91\x01\x00\x00", 4);
        EXPECT_NE(bytes.find(order ? bigEndian : littleEndian), std::string::npos);

        stream.rewind();
        PAppVersion back;
        VersionedReader reader(&stream, PAppVersion::kClassVersion);
        ASSERT_TRUE(back.load(reader));
        EXPECT_EQ(back.getInternalNumber(), 401);
        EXPECT_EQ(text8(back.getEncoding()), "UTF-8");
        EXPECT_EQ(text8(back.getLanguage()), text8(version.getLanguage()));
        // Ending exactly at the end shows that the empty flavour was written too. Had it been left
        // out, the reader would take the encoding for the flavour and lack a string at the end.
        EXPECT_EQ(stream.tell(), stream.getSize());
    }
}

TEST(PAppVersionTest, aTruncatedRecordFailsItsLoad) {
    FMemoryStream full;
    writeRecord(full, 2);
    // The cuts leave nothing, a piece of the beginning, half, and all but the last byte. The last
    // one is the hardest case: only the language, the final field, is incomplete, and load must
    // still report failure although the fields before it could be read.
    for (int64 cut : {int64(0), int64(3), full.getSize() / 2, full.getSize() - 1}) {
        SCOPED_TRACE(cut);
        FMemoryStream stream;
        stream.writeRaw(full.getData(), cut);
        stream.rewind();
        PAppVersion version;
        VersionedReader reader(&stream, 2);
        EXPECT_FALSE(version.load(reader));
    }
}

TEST(PAppVersionTest, theAttributeFormLeavesOutAnEmptyFlavourAndNeedsNameAndVersion) {
    {
        PAppVersion version(u"Marrick Live", u"2.0.0", 400, u"");
        FAttributes attributes;
        ASSERT_TRUE(version.storeAttributes(attributes));
        // In this form a missing key stands for an empty flavour, unlike the binary form, where
        // the string keeps its place because fields are found by order alone.
        EXPECT_FALSE(attributes.contains("Flavour"));
        for (const char* key :
             {"Application", "Version", "BuildDate", "InternalNumber", "Platform", "Encoding", "Language"})
            EXPECT_TRUE(attributes.contains(key)) << key;
        PAppVersion back;
        ASSERT_TRUE(back.restoreAttributes(attributes));
        EXPECT_EQ(text8(back.getBuildDate()), text8(version.getBuildDate()));
        EXPECT_EQ(back.getInternalNumber(), 400);
        EXPECT_EQ(text8(back.getPlatform()), "Linux64");
    }
    {
        PAppVersion version(u"Marrick Live", u"2.0.0", 400, u"Pro");
        FAttributes attributes;
        version.storeAttributes(attributes);
        String flavour;
        ASSERT_TRUE(attributes.getString("Flavour", flavour));
        EXPECT_EQ(text8(flavour), "Pro");
    }

    struct Case {
        const char* name;
        bool withApplication;
        bool withVersion;
        bool restores;
    } cases[] = {
        {"both", true, true, true},
        {"no application", false, true, false},
        {"no version", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FAttributes attributes;
        if (c.withApplication) attributes.setString("Application", ConstString("Marrick Live"));
        if (c.withVersion) attributes.setString("Version", ConstString("2.0.0"));
        PAppVersion version;
        EXPECT_EQ(version.restoreAttributes(attributes), c.restores);
        if (c.restores) {
            // A fresh record keeps its initial 0 when the number is not among the attributes; name
            // and version alone are enough to restore.
            EXPECT_EQ(version.getInternalNumber(), 0);
        }
    }
}

TEST(PAppVersionTest, missingOptionalAttributesKeepOrClearTheirFields) {
    // Build date, platform and number stay as they were; flavour, encoding and language empty.
    FAttributes full;
    // The values differ from what a fresh record holds, so that the second restore can tell kept
    // from cleared: a number of 150 instead of 0, and a flavour of "Pro" instead of nothing.
    PAppVersion(u"Old", u"1.0", 150, u"Pro").storeAttributes(full);
    PAppVersion version;
    ASSERT_TRUE(version.restoreAttributes(full));

    FAttributes bare;
    bare.setString("Application", ConstString("New"));
    bare.setString("Version", ConstString("2.0"));
    // The same record is restored again on purpose. The number 150 must survive, while "Pro" must
    // go: an empty flavour is stored by leaving its key out, so a kept value would turn a record
    // without flavour into a "Pro" one.
    ASSERT_TRUE(version.restoreAttributes(bare));
    EXPECT_EQ(text8(version.getApplication()), "New");
    EXPECT_EQ(version.getInternalNumber(), 150);
    EXPECT_EQ(text8(version.getPlatform()), "Linux64");
    EXPECT_FALSE(version.getBuildDate().isEmpty());
    EXPECT_EQ(text8(version.getFlavour()), "");
    EXPECT_EQ(text8(version.getEncoding()), "");
    EXPECT_EQ(text8(version.getLanguage()), "");
}

TEST(PAppVersionTest, bothRegistryNamesMakeTheRecordAndItRoundTripsAsAnObject) {
    // Pins the class version that the tests above are built on. When it rises, writeRecord and the
    // table of stored versions need the new fields as well.
    ASSERT_EQ(PAppVersion::metaClass.getVersion(), 2);
    for (const char* name : {"PAppVersion", "Application Version"}) {
        SCOPED_TRACE(name);
        FUnknown* made = ClassFactory::instance()->createInstance(name);
        ASSERT_NE(made, nullptr);
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr);
        // The type name is the same for both registry names, so the second one is only another way
        // to create the same class.
        EXPECT_TRUE(object->isTypeOf("PAppVersion"));
        object->release();
    }

    auto* version = new PAppVersion(u"Marrick Live", u"2.0.0", 400, u"Pro");
    FMemoryStream stream;
    {
        // The block ends the writer before the stream is rewound and read by a second archive.
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(version));
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    CmObject* back = reader.readObject("PAppVersion");
    ASSERT_NE(back, nullptr);
    // The cast is unchecked and relies on the reader having been asked for this class by name. The
    // object read back is separate from the one written, so both are released at the end.
    auto* record = static_cast<PAppVersion*>(back);
    EXPECT_TRUE(record->isSameProduct(u"Marrick Live", u"2.0.0"));
    EXPECT_EQ(text8(record->getFlavour()), "Pro");
    EXPECT_EQ(text8(record->getPlatform()), "Linux64");
    EXPECT_EQ(record->getInternalNumber(), 400);
    back->release();
    version->release();
}

} // namespace
