/*
 * Checks how the program writes a project to disk and reads it back, in the XML form and in the
 * RIFF chunk form. A typical test saves a project into a temporary folder, changes its bytes or
 * file times, opens it through the application object and compares the document, the messages
 * shown and the number of open documents. The application object records texts and hands out
 * prepared answers, so both are set up before an open. An opened document is in the application's
 * list and also carries a reference for the caller: removeDocument ends the first and release the
 * second.
 */
#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/app/project/pappversion.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/pprojectfiletypes.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fresourcearchive.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "tests/app/pprojectfiletesting.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/outsidetool.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace {

// --- recognising the XML form ---

TEST(ProjectXmlDetection, findsTheRootElementRightAfterAnOpeningBracket) {
    // The name must follow a "<" at once: a space in between, another case or a missing last
    // letter is refused, and so is the name without the bracket. What comes before the bracket or
    // after the name does not matter, so an XML declaration may stand in front and the closing ">"
    // may be absent.
    struct Case {
        const char* bytes;
        bool recognised;
    } cases[] = {
        {"", false},
        {"<", false},
        {"<TolvaneProject", true},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TolvaneProject>\r\n", true},
        {"< TolvaneProject>", false},
        {PSequencerApplication::kProjectXmlRootElement, false},
        {"<TolvaneProjec", false},
        {"<tolvaneproject>", false},
        {"RIFF\0\0\0\4MRCK", false},
    };
    for (const Case& c : cases) {
        FFileType* type = detectProjectXml(c.bytes, int32(std::strlen(c.bytes)));
        EXPECT_EQ(type != nullptr, c.recognised) << c.bytes;
        if (type) {
            EXPECT_TRUE(type->matches(PProjectFileTypes::tolvaneProject()));
        }
    }
    // The same string was recognised above; here the length says that only one byte may be looked
    // at.
    EXPECT_EQ(detectProjectXml("<TolvaneProject", 1), nullptr) << "one byte is never a project";
}

// The live project counts as a kind of the XML project. The Marrick project and the backup do not,
// so code that asks for the XML type must not expect them.
TEST(ProjectFileTypes, liveProjectsAreOfTheXmlFormAndTheTwoChunkProductsStayApart) {
    EXPECT_TRUE(PProjectFileTypes::liveProject().matches(PProjectFileTypes::tolvaneProject()));
    EXPECT_FALSE(PProjectFileTypes::marrickProject().matches(PProjectFileTypes::tolvaneProject()));
    EXPECT_FALSE(PProjectFileTypes::backupFile().matches(PProjectFileTypes::tolvaneProject()));
    EXPECT_TRUE(PProjectFileTypes::isBrevantProject(PProjectFileTypes::brevantProject()));
    EXPECT_FALSE(PProjectFileTypes::isBrevantProject(PProjectFileTypes::marrickProject()));
    FNPath live(u"\\tmp\\Show.rlpr", FPath::kFile);
    EXPECT_TRUE(live.getFileType().matches(PProjectFileTypes::liveProject()))
        << "the extension is registered";
}

// --- the version tests of the live product ---

TEST(LiveVersionRules, readsOnlyLiveRecordsThatAreNotNewer) {
    // The program's number is 400 in these calls. Readable and current are separate answers:
    // record 401 is not readable but counts as current, and 250 is readable but not current. The
    // application name is compared without regard to case and may go on after "Marrick Live", as
    // in "marrick live studio".
    struct Case {
        const char16* application;
        int32 number;
        bool readable;
        bool current;
    } cases[] = {
        {u"Marrick Live", 400, true, true},  {u"marrick live studio", 250, true, false},
        {u"Marrick Live", 401, false, true}, {u"Marrick", 310, false, true},
        {u"Marrick", 311, false, false},     {u"Marrick", 150, false, false},
        {u"Brevant", 100, false, false},
    };
    for (const Case& c : cases) {
        PAppVersion record(c.application, u"Version 2.0.0", c.number, u"");
        EXPECT_EQ(PSequencerApplication::acceptsLiveVersion(&record, 400), c.readable) << utf8(c.application);
        EXPECT_EQ(PSequencerApplication::isCurrentLiveVersion(&record, 400), c.current)
            << utf8(c.application);
    }
    EXPECT_FALSE(PSequencerApplication::acceptsLiveVersion(nullptr, 400)) << "a file without a record";
}

TEST_F(ProjectFileTest, theFamilysVersionTestsReadWhatIsNotNewer) {
    struct Case {
        int32 number;
        bool readable;
        bool current;
    } cases[] = {{150, true, false}, {400, true, true}, {401, false, true}};
    for (const Case& c : cases) {
        PAppVersion record(u"Brevant", u"Version 5", c.number, u"");
        // The qualified call runs the base class's own rule and passes over an override in the
        // test application. By that rule the product name does not decide: Brevant 150 is readable
        // here, while the live rule above refuses Brevant 100.
        EXPECT_EQ(app->PSequencerApplication::canReadVersion(&record), c.readable) << c.number;
        EXPECT_EQ(app->PSequencerApplication::isCurrentVersion(&record), c.current) << c.number;
    }
    EXPECT_TRUE(app->PSequencerApplication::canReadVersion(nullptr))
        << "the family reads files without a record";
}

// --- the two forms ---

TEST_F(ProjectFileTest, aNewLiveProjectIsWrittenInTheXmlForm) {
    // savedProject hands back a document with a reference for the caller. The file is complete by
    // then, so the document can go before the bytes are read.
    PArrangement* document = savedProject("Show/Show.rlpr");
    document->release();
    std::string bytes = temp.readFile("Show/Show.rlpr");
    // rfind with start 0 looks at the beginning only, so this says that the file starts with these
    // lines, CR LF line ends included.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TolvaneProject>\r\n", 0), 0u);
    EXPECT_NE(bytes.find("<root name=\"Version\""), std::string::npos);
    EXPECT_NE(bytes.find("<root name=\"Project\""), std::string::npos);
    EXPECT_EQ(bytes.find("\"Metadata\""), std::string::npos) << "the XML form has no metadata root";
    EXPECT_TRUE(passesXmllint(bytes));
}

TEST_F(ProjectFileTest, theChunkFormHasOnePairOfChunksPerRootInOrder) {
    PArrangement* document = savedProject("Show/Show.mpr");
    document->release();
    std::string bytes = temp.readFile("Show/Show.mpr");
    std::string formType;
    std::vector<Chunk> chunks;
    ASSERT_TRUE(splitContainer(bytes, formType, chunks))
        << "big-endian lengths, the header's counting the bytes after it, no pad bytes";
    EXPECT_EQ(formType, "MRCK");
    std::vector<std::string> names;
    // Chunks come in pairs: an even index holds the "ROOT" that names a part, the odd one after it
    // the "ARCH" with the object. Five roots make ten chunks, so the fourth root is at index 6.
    for (size_t i = 0; i < chunks.size(); i++) {
        EXPECT_EQ(chunks[i].id, i % 2 == 0 ? "ROOT" : "ARCH") << i;
        if (i % 2 == 0) names.push_back(rootName(chunks[i].payload));
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         PSequencerApplication::kVersionRoot, PSequencerApplication::kChunkProjectRoot,
                         PSequencerApplication::kDevicesRoot, PSequencerApplication::kWindowLayoutsRoot,
                         PSequencerApplication::kMetadataRoot}));
    EXPECT_EQ(chunks[0].payload, rootPayload(PSequencerApplication::kVersionRoot, "PAppVersion"));
    EXPECT_EQ(chunks[2].payload, rootPayload(PSequencerApplication::kChunkProjectRoot, "PArrangement"));
    EXPECT_EQ(chunks[4].payload, rootPayload(PSequencerApplication::kDevicesRoot, "FAttributes"));
    EXPECT_EQ(chunks[6].payload, rootPayload(PSequencerApplication::kWindowLayoutsRoot, "UWindowLayout"));
    EXPECT_EQ(chunks[8].payload, rootPayload(PSequencerApplication::kMetadataRoot, "TolMedia::PAttributes"));
}

TEST_F(ProjectFileTest, aSecondSaveWritesTheSameBytesInBothForms) {
    for (const char* name : {"Show/Show.rlpr", "Show/Show.mpr"}) {
        PArrangement* document = savedProject(name);
        std::string first = temp.readFile(name);
        // The path now exists, so this save has to replace the file. Equal bytes also mean that
        // nothing which differs from one save to the next, such as a clock time, gets into the
        // file.
        ASSERT_TRUE(app->writeProject(document, temp.path(name))) << name;
        EXPECT_EQ(temp.readFile(name), first) << name;
        EXPECT_FALSE(temp.exists("Show/Show-01.rlpr") || temp.exists("Show/Show-01.mpr"))
            << "the new file replaced the old one: " << name;
        document->release();
    }
}

TEST_F(ProjectFileTest, bothFormsReadBackTheDocument) {
    for (const char* name : {"Show/Show.rlpr", "Show/Show.mpr"}) {
        PArrangement* written = savedProject(name, u"Nora");
        // The written document goes first, so that the author checked below can only come from the
        // file.
        written->release();
        PArrangement* document = open(name);
        ASSERT_NE(document, nullptr) << name << ": " << lastText();
        EXPECT_EQ(utf8(document->getAuthor()), "Nora") << name;
        ASSERT_NE(document->getReadVersion(), nullptr);
        EXPECT_EQ(utf8(document->getReadVersion()->getApplication()), "Marrick Live");
        ASSERT_NE(document->getPath(), nullptr);
        EXPECT_EQ(utf8(pathText(*document->getPath())), utf8(pathText(temp.path(name))));
        EXPECT_TRUE(app->hasDocument(document));
        EXPECT_EQ(MProject::instance()->getActiveProject(), document->getRoot()) << "projects open activated";
        EXPECT_FALSE(document->isModified());
        app->removeDocument(document);
        document->release();
    }
}

namespace {

// An object kept on the project root that notes the restore-mode word while the project is read.
class ProjectReadModeProbe : public CmObject {
public:
    CMOBJECT_CLASS(ProjectReadModeProbe, CmObject)
    CmObject* clone() const override { return new ProjectReadModeProbe; }
    // The restore mode is a global word that carries its mark only during the read, so it has to
    // be noted from inside load. Nothing is taken from the archive, which fits save below, where
    // nothing is written.
    bool load(CmArchive&) override {
        seenMode = CopyModeFlags::restoreMode;
        return true;
    }
    bool save(CmArchive&) override { return true; }
    // Static because the reader makes the probe itself and the test has no pointer to it. The
    // value -1 means that load has not run.
    static int32 seenMode;
};
int32 ProjectReadModeProbe::seenMode = -1;

} // namespace

CMOBJECT_REGISTER(ProjectReadModeProbe, CmObject, 0)

// Records of the earliest class versions in a chunk file of this program's platform are read in
// the layouts this program wrote before; a file of another platform's program in the common ones.
TEST_F(ProjectFileTest, theChunkReaderTellsTheProjectWhetherItsFileIsOfThisPlatform) {
    PArrangement* written = newSavableProject(folder());
    // Hung on the root before the save, so that the probe is written with the project and its load
    // runs on the later opens.
    written->getRoot()->setAttributeObjectByKind(0x50726F62, new ProjectReadModeProbe, 1);
    ASSERT_TRUE(app->writeProject(written, temp.path("Show/Show.mpr"))) << lastText();
    written->release();
    const std::string bytes = temp.readFile("Show/Show.mpr");
    std::string otherPlatform = bytes;
    const size_t at = otherPlatform.find(PAppVersion::kPlatform);
    ASSERT_NE(at, std::string::npos);
    // Seven bytes give way to seven others: the lengths of the chunks stay true, and the two files
    // differ in the platform text alone.
    otherPlatform.replace(at, 7, "Linux32");
    const struct {
        const char* what;
        std::string bytes;
        bool earlier;
    } cases[] = {
        {"this platform", bytes, true},
        {"another platform", otherPlatform, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp.writeFile("Show/Read.mpr", c.bytes);
        // Set back for each file, so a probe that is not read cannot pass on the result of the
        // file before.
        ProjectReadModeProbe::seenMode = -1;
        PArrangement* document = open("Show/Read.mpr");
        ASSERT_NE(document, nullptr) << lastText();
        ASSERT_NE(ProjectReadModeProbe::seenMode, -1) << "the probe was not read";
        EXPECT_EQ((ProjectReadModeProbe::seenMode & CopyModeFlags::kEarlierLinuxLayout) != 0, c.earlier);
        // The mark is global; left standing, it would change how later reads take their records.
        EXPECT_EQ(CopyModeFlags::restoreMode & CopyModeFlags::kEarlierLinuxLayout, 0) << "the mark stayed";
        app->removeDocument(document);
    }
}

TEST_F(ProjectFileTest, anExistingFileKeepsItsForm) {
    // XML content under the family's chunk extension stays XML, chunk content under the live
    // extension stays chunk form.
    PArrangement* xml = savedProject("Show/Xml.rlpr");
    // The copy has to be in place before writeProject, which goes by the content of a file already
    // at the path. The extension settles the form only where there is no file yet, as with the
    // names given to savedProject.
    temp.writeFile("Show/Xml.mpr", temp.readFile("Show/Xml.rlpr"));
    ASSERT_TRUE(app->writeProject(xml, temp.path("Show/Xml.mpr")));
    EXPECT_EQ(temp.readFile("Show/Xml.mpr").rfind("<?xml", 0), 0u);
    xml->release();

    PArrangement* chunk = savedProject("Show/Chunk.mpr");
    temp.writeFile("Show/Chunk.rlpr", temp.readFile("Show/Chunk.mpr"));
    ASSERT_TRUE(app->writeProject(chunk, temp.path("Show/Chunk.rlpr")));
    EXPECT_EQ(temp.readFile("Show/Chunk.rlpr").rfind("RIFF", 0), 0u);
    chunk->release();
}

TEST_F(ProjectFileTest, openingAnOpenPathReturnsThatDocumentWithoutReading) {
    savedProject("Show/Show.rlpr")->release();
    PArrangement* first = open("Show/Show.rlpr");
    ASSERT_NE(first, nullptr);
    // Bytes that are no project: if the file were read again, open would give null and not the
    // same document.
    temp.writeFile("Show/Show.rlpr", "not read again");
    PArrangement* again = open("Show/Show.rlpr");
    EXPECT_EQ(again, first);
    EXPECT_EQ(app->countDocuments(), 1);
    // The open document comes back with a reference of its own for the caller.
    if (again) again->release();
    // Each open gave one reference. After the second is given back the document must still be
    // listed and usable through the first.
    EXPECT_TRUE(app->hasDocument(first));
    EXPECT_NE(first->getPath(), nullptr);
    first->release();
}

// --- what the reader refuses ---

// Chunk files put together from the chunks of one the program wrote.
class ChunkFixtureTest : public ProjectFileTest {
protected:
    void SetUp() override {
        ProjectFileTest::SetUp();
        savedProject("Show/Base.mpr")->release();
        std::string form;
        ASSERT_TRUE(splitContainer(temp.readFile("Show/Base.mpr"), form, chunks));
        // Enough for two pairs: index 0 and 1 are the version root and its record, 2 and 3 the
        // project root and its object. The tests put their changes in by these positions.
        ASSERT_GE(chunks.size(), 4u);
    }
    // Only the record at index 1 is exchanged; its root at index 0 stays. Working on a copy leaves
    // chunks as read for the next case.
    std::vector<Chunk> withVersion(const std::string& payload) const {
        std::vector<Chunk> out = chunks;
        out[1].payload = payload;
        return out;
    }
    // Drops the version pair, so the file starts with the project root.
    std::vector<Chunk> withoutVersion() const { return std::vector<Chunk>(chunks.begin() + 2, chunks.end()); }

    std::vector<Chunk> chunks;
};

TEST_F(ChunkFixtureTest, readsOrRefusesContainersByTheirChunks) {
    std::vector<Chunk> unknownFirst = chunks;
    // Three bytes without a pad byte: a reader that rounded chunk lengths up to even would miss
    // the start of the next chunk.
    unknownFirst.insert(unknownFirst.begin(), Chunk{"JUNK", "odd"});
    std::vector<Chunk> unknownBetween = chunks;
    // Position 2 lies between the version pair and the project pair, so no root is parted from its
    // archive.
    unknownBetween.insert(unknownBetween.begin() + 2, Chunk{"LIST", std::string(5, 'x')});
    std::vector<Chunk> archiveFirst = chunks;
    archiveFirst.insert(archiveFirst.begin(), Chunk{"ARCH", chunks[1].payload});
    // The project root holds the version record: an object of the wrong class.
    std::vector<Chunk> wrongClass = chunks;
    // Root and object are changed together and agree with each other; what is wrong is only that
    // the project root leads to a PAppVersion.
    wrongClass[2].payload = rootPayload(PSequencerApplication::kChunkProjectRoot, "PAppVersion");
    wrongClass[3].payload = chunks[1].payload;
    struct Case {
        const char* what;
        std::string bytes;
        bool opens;
        std::string message;
    } cases[] = {
        {"as written", joinContainer("MRCK", chunks), true, ""},
        {"an odd unknown chunk first, unpadded", joinContainer("MRCK", unknownFirst), true, ""},
        {"an unknown chunk between the roots", joinContainer("MRCK", unknownBetween), true, ""},
        {"\"ARCH\" before any \"ROOT\"", joinContainer("MRCK", archiveFirst), false,
         "Invalid project file \"P.rlpr\" !"},
        {"header length 0", "RIFF" + be32(0) + "MRCK", false, "Invalid project file \"P.rlpr\" !"},
        {"header length 4", "RIFF" + be32(4) + "MRCK", false, "Invalid project file \"P.rlpr\" !"},
        {"another form type", joinContainer("MRCX", chunks), false, "Invalid project file \"P.rlpr\" !"},
        {"a length past the end", joinContainer("MRCK", chunks) + "", false, ""},
        {"no version record", joinContainer("MRCK", withoutVersion()), false,
         "Invalid project file \"P.rlpr\" !"},
        {"another product's record",
         joinContainer("MRCK", withVersion(versionPayload(u"Brevant", u"Version 5", 100))), false,
         "Project \"P.rlpr\" was created with Brevant Version 5.\nThis program version cannot load it."},
        {"a newer live record",
         joinContainer("MRCK", withVersion(versionPayload(u"Marrick Live", u"Version 2.0.1", 401))), false,
         "Project \"P.rlpr\" was created with Marrick Live Version 2.0.1.\nThis program version cannot load "
         "it."},
        {"an older live record",
         joinContainer("MRCK", withVersion(versionPayload(u"Marrick Live", u"Version 1.5", 380))), true, ""},
        {"a project root of the wrong class", joinContainer("MRCK", wrongClass), false,
         "Invalid project file \"P.rlpr\" !"},
    };
    // The length field of the last case says more than the file holds.
    cases[7].bytes = joinContainer("MRCK", chunks);
    // A chunk is id, length and payload, so the last length field starts the payload's size plus 4
    // before the end. In a file of 1000 bytes with a last payload of 60 it is bytes 936 to 939. It
    // now claims 100 bytes more than there are. The fixed index 7 depends on the order of the rows
    // above.
    cases[7].bytes.replace(cases[7].bytes.size() - chunks.back().payload.size() - 4, 4,
                           be32(uint32(chunks.back().payload.size() + 100)));
    cases[7].message = "Invalid project file \"P.rlpr\" !";
    for (const Case& c : cases) {
        temp.writeFile("Show/P.rlpr", c.bytes);
        app->texts.clear();
        PArrangement* document = open("Show/P.rlpr");
        EXPECT_EQ(document != nullptr, c.opens) << c.what << ": " << lastText();
        if (!c.opens) {
            // A refused file gives one message and no more, and leaves nothing in the list of open
            // documents.
            EXPECT_EQ(app->texts, std::vector<std::string>{c.message}) << c.what;
            EXPECT_EQ(app->countDocuments(), 0) << c.what;
        }
        if (document) {
            app->removeDocument(document);
            document->release();
        }
    }
}

TEST_F(ChunkFixtureTest, olderChunkFilesWithoutARecordNameTheirProduct) {
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {"Show/Old.mpr",
         "Project \"Old.mpr\" was created with Marrick 1.x.\nThis program version cannot load it."},
        {"Show/Old.bpr",
         "Project \"Old.bpr\" was created with Brevant 1.x.\nThis program version cannot load it."},
        {"Show/Old.rlpr", "Invalid project file \"Old.rlpr\" !"},
    };
    for (const Case& c : cases) {
        // The three files get the same bytes without a version record, so only the extension can
        // tell the product: .mpr names Marrick, .bpr names Brevant, and .rlpr names none and is
        // reported as invalid.
        temp.writeFile(c.name, joinContainer("MRCK", withoutVersion()));
        app->texts.clear();
        EXPECT_EQ(open(c.name), nullptr) << c.name;
        EXPECT_EQ(app->texts, std::vector<std::string>{c.message});
    }
}

TEST_F(ProjectFileTest, foreignAndBrokenFilesOpenNothing) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"empty", "", "Invalid project file \"P.rlpr\" !"},
        {"text", "hello", "Invalid project file \"P.rlpr\" !"},
        {"XML of another root", "<?xml version=\"1.0\"?>\r\n<Settings/>\r\n",
         "Invalid project file \"P.rlpr\" !"},
        {"a broken XML project", "<TolvaneProject><rootObjects><root name=\"Version\" ID=\"1\"/>",
         "Invalid project file \"P.rlpr\" !"},
    };
    for (const Case& c : cases) {
        temp.writeFile("Show/P.rlpr", c.bytes);
        app->texts.clear();
        EXPECT_EQ(open("Show/P.rlpr"), nullptr) << c.what;
        EXPECT_EQ(app->texts, std::vector<std::string>{c.message}) << c.what;
    }
    // The project root names the version record's object: it is of the wrong class.
    savedProject("Show/Real.rlpr")->release();
    std::string xml = temp.readFile("Show/Real.rlpr");
    // In this file ID 1 is the version record and ID 2 the project. Only the reference is
    // rewritten and both objects stay as they are, so the XML is still well formed and only the
    // class is wrong.
    const std::string projectRoot = "<root name=\"Project\" ID=\"2\"/>";
    const size_t at = xml.find(projectRoot);
    ASSERT_NE(at, std::string::npos);
    xml.replace(at, projectRoot.size(), "<root name=\"Project\" ID=\"1\"/>");
    temp.writeFile("Show/P.rlpr", xml);
    app->texts.clear();
    EXPECT_EQ(open("Show/P.rlpr"), nullptr);
    EXPECT_EQ(app->texts, std::vector<std::string>{"Invalid project file \"P.rlpr\" !"});

    app->texts.clear();
    // A file that is not there has a message of its own, apart from the one for a file that cannot
    // be read as a project.
    EXPECT_EQ(open("Show/Missing.rlpr"), nullptr);
    EXPECT_EQ(app->texts, std::vector<std::string>{"Cannot open project file \"Missing.rlpr\" !"});
}

TEST_F(ProjectFileTest, canLoadProjectFileReadsOnlyTheVersionRecord) {
    savedProject("Show/Live.rlpr")->release();
    savedProject("Show/Live.mpr")->release();
    std::string form;
    std::vector<Chunk> chunks;
    ASSERT_TRUE(splitContainer(temp.readFile("Show/Live.mpr"), form, chunks));
    std::vector<Chunk> foreign = chunks;
    // Index 1 is the version record. The rest stays a whole live project, so the record alone
    // turns the answer to false.
    foreign[1].payload = versionPayload(u"Brevant", u"Version 5", 100);
    temp.writeFile("Show/Foreign.mpr", joinContainer("MRCK", foreign));
    temp.writeFile("Show/NoRecord.mpr",
                   joinContainer("MRCK", std::vector<Chunk>(chunks.begin() + 2, chunks.end())));
    temp.writeFile("Show/Text.rlpr", "text");
    struct Case {
        const char* name;
        bool loadable;
    } cases[] = {
        {"Show/Live.rlpr", true},     {"Show/Live.mpr", true},   {"Show/Foreign.mpr", false},
        {"Show/NoRecord.mpr", false}, {"Show/Text.rlpr", false}, {"Show/Missing.rlpr", false},
    };
    for (const Case& c : cases) EXPECT_EQ(app->canLoadProjectFile(temp.path(c.name)), c.loadable) << c.name;
    EXPECT_TRUE(app->texts.empty()) << "it asks and tells nothing";
}

} // namespace

namespace {

// --- newer backups ---

class NewerBackupTest : public ProjectFileTest {
protected:
    void SetUp() override {
        ProjectFileTest::SetUp();
        // The author tells the two files apart later: "Project" or "Backup" shows which one was
        // opened.
        savedProject("Show/Show.rlpr", u"Project")->release();
        savedProject("Show/Show.bak", u"Backup")->release();
        app->texts.clear();
    }
    // The backup's last change this many seconds after the project's.
    void setBackupLater(int seconds) {
        // A fixed base time for both files keeps the case from depending on how fast they were
        // written. The first entry is the access time and the second the time of the last change,
        // which is the one meant here.
        struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
        utimensat(AT_FDCWD, temp.nativeOf("Show/Show.rlpr").c_str(), times, 0);
        // With 5 the backup is 5 s later. With 0 the seconds are equal and it gets 0.9 s on top,
        // so that case holds only if the comparison is by whole seconds.
        times[0].tv_sec = times[1].tv_sec = 1700000000 + seconds;
        // Within the same second the backup is not newer.
        if (seconds == 0) times[0].tv_nsec = times[1].tv_nsec = 900000000;
        utimensat(AT_FDCWD, temp.nativeOf("Show/Show.bak").c_str(), times, 0);
    }
};

TEST_F(NewerBackupTest, aNewerBackupIsOfferedAndOpenedUnderANewName) {
    // Answers are used up in the order of the questions. When the backup is opened, two texts need
    // only one answer, as the second only tells the new name.
    struct Case {
        const char* what;
        int seconds;
        std::deque<int32> answers;
        std::vector<std::string> texts;
        const char* author;
        const char* path;
        bool backupStays;
    } cases[] = {
        {"the same second", 0, {}, {}, "Project", "Show.rlpr", true},
        {"open",
         5,
         {1},
         {"A backup project newer than this project exists!\nDo you want to open this backup project?",
          "This backup project \"Show.bak\" will be renamed \"Show-01.rlpr\""},
         "Backup",
         "Show-01.rlpr",
         false},
        {"no, delete",
         5,
         {2, 1},
         {"A backup project newer than this project exists!\nDo you want to open this backup project?",
          "Do you want to delete the backup project?"},
         "Project",
         "Show.rlpr",
         false},
        // The kept backup is newer than the project: nothing that cleans up backups may run.
        {"no, keep",
         5,
         {2, 2},
         {"A backup project newer than this project exists!\nDo you want to open this backup project?",
          "Do you want to delete the backup project?"},
         "Project",
         "Show.rlpr",
         true},
    };
    for (const Case& c : cases) {
        // An earlier case may have renamed or deleted the backup, so it is written anew. This
        // comes before setBackupLater, as saving gives the file a fresh time.
        if (!temp.exists("Show/Show.bak")) savedProject("Show/Show.bak", u"Backup")->release();
        // A leftover Show-01.rlpr would stand in the way of the name the renamed backup is
        // expected to get.
        unlink(temp.nativeOf("Show/Show-01.rlpr").c_str());
        setBackupLater(c.seconds);
        app->texts.clear();
        app->answers = c.answers;
        PArrangement* document = open("Show/Show.rlpr");
        ASSERT_NE(document, nullptr) << c.what;
        EXPECT_EQ(app->texts, c.texts) << c.what;
        EXPECT_EQ(utf8(document->getAuthor()), c.author) << c.what;
        EXPECT_EQ(utf8(document->getPath()->getName()), c.path) << c.what;
        EXPECT_EQ(temp.exists("Show/Show.bak"), c.backupStays) << c.what;
        app->removeDocument(document);
        document->release();
    }
}

// --- project packs ---

class ProjectPackTest : public ProjectFileTest {
protected:
    void SetUp() override {
        ProjectFileTest::SetUp();
        temp.makeFolder("Out");
        target = temp.path("Out", FPath::kFolder);
        // The application takes the unpack folder from this pointer in place of asking. It points
        // at a member, which lives as long as the test; null stands for no folder chosen.
        app->packTarget = &target;
    }
    // Packs the folder relative into "<name>.tolvane-project-pack".
    void pack(const std::string& relative, const std::string& name) {
        FNPath source = temp.path(relative, FPath::kFolder);
        FNPath path = temp.path(name + ".tolvane-project-pack");
        auto* archive = new FResourceArchive(&path);
        EXPECT_TRUE(archive->pack(&source, 0, nullptr, nullptr));
        // Closed before it is released, so that the whole pack is on disk when a test opens it.
        archive->close();
        archive->release();
    }
    PArrangement* openPack(const std::string& name) { return open(name + ".tolvane-project-pack"); }

    FNPath target;
};

TEST_F(ProjectPackTest, aPackIsUnpackedIntoASubfolderAndItsProjectOpened) {
    temp.makeFolder("Song");
    // The packed project works in its own folder, which the pack carries.
    PArrangement* packed = newSavableProject(temp.path("Song", FPath::kFolder), u"Packed");
    EXPECT_TRUE(app->writeProject(packed, temp.path("Song/Song.rlpr"))) << lastText();
    packed->release();
    pack("Song", "Song");
    // The packed folder is still here, so the unpacked project is a copy of it: opening asks which
    // working directory to use, and "New (1)" (the recorder's answer) takes the unpacked folder.
    AlertRecorder alerts;
    PArrangement* document = openPack("Song");
    ASSERT_NE(document, nullptr) << lastText();
    EXPECT_EQ(alerts.countAlerts(), 1);
    EXPECT_EQ(std::string(alerts.getLastText().text8()).rfind("The project file has been moved!", 0), 0u);
    ASSERT_NE(document->getRoot()->getWorkingDirectory(), nullptr);
    // The file was saved with the first "Song" as its working directory. The answer has to move it
    // to the folder of the unpacked copy.
    EXPECT_EQ(utf8(pathText(*document->getRoot()->getWorkingDirectory())),
              utf8(pathText(temp.path("Out/Song", FPath::kFolder))));
    EXPECT_EQ(utf8(document->getAuthor()), "Packed");
    EXPECT_EQ(utf8(pathText(*document->getPath())), utf8(pathText(temp.path("Out/Song/Song.rlpr"))));

    // "Song" now exists in the target, so every further unpack here asks first. Answer 1 unpacks
    // beside it as "Song-01", 2 opens the project of the existing folder, and 3 opens nothing.
    struct Case {
        int32 answer;
        bool opens;
        const char* folder;
    } cases[] = {{1, true, "Out/Song-01/Song.rlpr"}, {2, true, "Out/Song/Song.rlpr"}, {3, false, nullptr}};
    for (const Case& c : cases) {
        app->texts.clear();
        app->answers = {c.answer};
        PArrangement* again = openPack("Song");
        EXPECT_EQ(app->texts.front(),
                  "The folder already contains a subfolder 'Song'. What do you want to do?");
        EXPECT_EQ(again != nullptr, c.opens) << c.answer;
        if (!again) continue;
        EXPECT_EQ(utf8(pathText(*again->getPath())), utf8(pathText(temp.path(c.folder)))) << c.answer;
        // The old folder's project is the open document: it stays listed, and like a project
        // read anew it comes back with a reference for the caller.
        if (again != document) app->removeDocument(again);
        again->release();
    }
    app->removeDocument(document);
    document->release();
}

TEST_F(ProjectPackTest, aPackOpensWhateverTheFolderItWasPackedInIsCalled) {
    // The unpacked project's folder sits in "Out": a packed folder's parent whose name ends in
    // letters of "Out" in another case must not make the moved working directory unfindable.
    for (const char* parent : {"T", "BoaT", "ABOUT", "about", "Gig"}) {
        const std::string folder = std::string(parent) + "/Song";
        temp.makeFolder(parent);
        temp.makeFolder(folder);
        PArrangement* packed = newSavableProject(temp.path(folder, FPath::kFolder), u"Packed");
        EXPECT_TRUE(app->writeProject(packed, temp.path(folder + "/Song.rlpr"))) << lastText();
        packed->release();
        pack(folder, "Song");
        AlertRecorder alerts;
        PArrangement* document = openPack("Song");
        ASSERT_NE(document, nullptr) << parent << ": " << lastText();
        ASSERT_NE(document->getRoot()->getWorkingDirectory(), nullptr) << parent;
        EXPECT_EQ(utf8(pathText(*document->getRoot()->getWorkingDirectory())),
                  utf8(pathText(temp.path("Out/Song", FPath::kFolder))))
            << parent;
        app->removeDocument(document);
        document->release();
        // Without this the next pass would find "Song" in the target and be asked about the
        // subfolder first.
        std::filesystem::remove_all(temp.nativeOf("Out/Song"));
    }
}

TEST_F(ProjectPackTest, aCraftedOrEmptyPackOpensNothingAndLeavesNoFolder) {
    // A resource archive with one file entry whose name would write beside or above the folder
    // the pack is unpacked into.
    auto le32 = [](uint32 v) {
        // Lowest byte first: 23 becomes 17 00 00 00 in hex.
        std::string s(4, '\0');
        for (int i = 0; i < 4; i++) s[size_t(i)] = char((v >> (8 * i)) & 0xFF);
        return s;
    };
    // The entry names climb with forward and with back slashes, and one is a bare ".."; each has
    // to fail the whole pack.
    for (const char* name : {"..", "../escape.txt", "../../escape.txt", "a\\..\\..\\escape.txt"}) {
        std::string directory = le32(2) + le32(23) + le32(1) + name + std::string(1, '\0');
        // The file is put together by hand: header text, one content byte, the directory, then the
        // directory's size and the closing words. The header text is 23 bytes long, so the "X"
        // lies at offset 23, the second number written in the directory.
        temp.writeFile("Evil.tolvane-project-pack", std::string("Tolvane Resource File\r\n") + "X" +
                                                        directory + le32(uint32(directory.size())) + le32(1) +
                                                        le32(16) + "TRFF");
        app->texts.clear();
        EXPECT_EQ(openPack("Evil"), nullptr) << name;
        EXPECT_EQ(app->texts, std::vector<std::string>{"Unpack Project Failed!"}) << name;
        // Not even the folder for the unpacked project may stay behind, and nothing may appear in
        // the target or next to it.
        EXPECT_FALSE(temp.exists("Out/Evil")) << name;
        EXPECT_FALSE(temp.exists("Out/escape.txt")) << name;
        EXPECT_FALSE(temp.exists("escape.txt")) << name;
    }

    // A pack whose name without its extension is "..": its folder would be the target's parent.
    temp.makeFolder("Song");
    savedProject("Song/Song.rlpr")->release();
    pack("Song", "..");
    // A file in the target and one beside it show that a failed unpack clears away nothing it did
    // not make.
    temp.writeFile("Out/keep.txt", "kept");
    app->texts.clear();
    EXPECT_EQ(openPack(".."), nullptr);
    EXPECT_EQ(app->texts, std::vector<std::string>{"Unpack Project Failed!"});
    EXPECT_TRUE(temp.exists("Out/keep.txt"));
    EXPECT_TRUE(temp.exists("Song/Song.rlpr")) << "nothing beside the target was touched";

    temp.makeFolder("Notes");
    temp.writeFile("Notes/notes.txt", "no project here");
    pack("Notes", "Notes");
    app->texts.clear();
    // A pack that unpacks well but has no project file gets a different message from one that
    // cannot be unpacked.
    EXPECT_EQ(openPack("Notes"), nullptr);
    EXPECT_EQ(app->texts, std::vector<std::string>{"This pack does not contain a project."});

    // Giving no folder is a choice of the user, not an error, so nothing is told.
    app->packTarget = nullptr;
    app->texts.clear();
    EXPECT_EQ(openPack("Notes"), nullptr) << "no target folder chosen";
    EXPECT_TRUE(app->texts.empty());
}

} // namespace

namespace {

// --- reading large files and damaged parts ---

TEST_F(ProjectFileTest, aLargeFileIsReadWithAProgressWindowThatCanCancel) {
    savedProject("Show/Small.rlpr")->release();
    // One author of 420000 characters is enough to bring the file over the 409600 bytes required
    // below, however little the rest takes.
    const std::u16string longAuthor(420000, u'n');
    savedProject("Show/Large.rlpr", longAuthor.c_str())->release();
    const long long size = temp.sizeOf("Show/Large.rlpr");
    ASSERT_GT(size, 409600);
    // The progress text holds a title, the file name and a number that is the file size less 50:
    // 430000 bytes give 429950. The small file must show no window at all. A cancelled read has
    // shown its window by then, so its text is expected too.
    struct Case {
        const char* name;
        bool cancel;
        bool opens;
        std::vector<std::string> progress;
    } cases[] = {
        {"Show/Small.rlpr", false, true, {}},
        {"Show/Large.rlpr",
         false,
         true,
         {"Reading Project File... | Large.rlpr | " + std::to_string(size - 50)}},
        {"Show/Large.rlpr",
         true,
         false,
         {"Reading Project File... | Large.rlpr | " + std::to_string(size - 50)}},
    };
    for (const Case& c : cases) {
        app->progressShown.clear();
        app->texts.clear();
        app->cancelProgress = c.cancel;
        PArrangement* document = open(c.name);
        EXPECT_EQ(document != nullptr, c.opens) << c.name << " " << c.cancel;
        EXPECT_EQ(app->progressShown, c.progress) << c.name;
        if (c.cancel) {
            EXPECT_TRUE(app->texts.empty()) << "a cancelled read tells nothing: " << lastText();
            EXPECT_EQ(app->countDocuments(), 0);
        }
        if (document) {
            app->removeDocument(document);
            document->release();
        }
    }
}

TEST_F(ProjectFileTest, aCancelAfterTheWholeFileWasReadTellsNothingAndTakesNothingOver) {
    // The progress window is cancelled once the XML file has been parsed whole: the document is
    // dropped without a word, and none of its further roots (the live take count) reach the
    // running program.
    const std::u16string longAuthor(420000, u'n');
    savedProject("Show/Large.rlpr", longAuthor.c_str())->release();
    struct Case {
        bool cancel;
        bool opens;
        int32 extraRootReads;
    } cases[] = {{true, false, 0}, {false, true, 1}};
    for (const Case& c : cases) {
        app->texts.clear();
        app->extraRootReads = 0;
        // Keeps the ordinary cancel off, so only the one after the parse can act.
        app->cancelProgress = false;
        app->cancelAfterParse = c.cancel;
        PArrangement* document = open("Show/Large.rlpr");
        app->cancelAfterParse = false;
        EXPECT_EQ(document != nullptr, c.opens) << c.cancel;
        EXPECT_TRUE(app->texts.empty()) << c.cancel << ": " << lastText();
        // The counter tells how often further roots were taken over. 0 with a cancel shows that it
        // came before them, and 1 without it that the file has something there to take.
        EXPECT_EQ(app->extraRootReads, c.extraRootReads) << c.cancel;
        EXPECT_EQ(app->countDocuments(), c.opens ? 1 : 0) << c.cancel;
        if (document) {
            app->removeDocument(document);
            document->release();
        }
    }
}

} // namespace

namespace {

TEST_F(ChunkFixtureTest, olderRecordsRunTheLegacyMixerConversionAndTheOthersTheTrackRemoval) {
    // 199 and 200 mark the border: the records below 200 get the legacy mixer conversion, the one
    // at 200 the track removal, and no case gets both. A file without a record is treated like the
    // newer one.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> conversions;
    } cases[] = {
        {"record 150",
         joinContainer("MRCK", withVersion(versionPayload(u"Marrick Live", u"Version 1.0", 150))),
         {"legacy mixer"}},
        {"record 199",
         joinContainer("MRCK", withVersion(versionPayload(u"Marrick Live", u"Version 1.1", 199))),
         {"legacy mixer"}},
        {"record 200",
         joinContainer("MRCK", withVersion(versionPayload(u"Marrick Live", u"Version 1.2", 200))),
         {"unconnected tracks"}},
        {"no record", joinContainer("MRCK", withoutVersion()), {"unconnected tracks"}},
    };
    // The family reads files without a record.
    app->familyVersionRules = true;
    for (const Case& c : cases) {
        temp.writeFile("Show/P.rlpr", c.bytes);
        app->conversions.clear();
        PArrangement* document = open("Show/P.rlpr");
        ASSERT_NE(document, nullptr) << c.what << ": " << lastText();
        EXPECT_EQ(app->conversions, c.conversions) << c.what;
        app->removeDocument(document);
        document->release();
    }
}

TEST_F(ChunkFixtureTest, aDamagedPartIsReportedAndTheRestOfTheProjectOpens) {
    // The device record moved to the end of the file and cut in half: the archive runs out of
    // bytes inside it.
    std::vector<Chunk> damaged;
    // The step is 2 because root and archive belong together. This pass copies the other pairs in
    // their order; the next one appends the device pair.
    for (size_t i = 0; i + 1 < chunks.size(); i += 2)
        if (rootName(chunks[i].payload) != PSequencerApplication::kDevicesRoot)
            damaged.insert(damaged.end(), {chunks[i], chunks[i + 1]});
    for (size_t i = 0; i + 1 < chunks.size(); i += 2)
        if (rootName(chunks[i].payload) == PSequencerApplication::kDevicesRoot) {
            // The root stays whole, so the part is still recognised by its name and fails only
            // while its object is read.
            damaged.push_back(chunks[i]);
            damaged.push_back(
                Chunk{"ARCH", chunks[i + 1].payload.substr(0, chunks[i + 1].payload.size() / 2)});
        }
    ASSERT_EQ(damaged.size(), chunks.size());
    temp.writeFile("Show/P.rlpr", joinContainer("MRCK", damaged));
    app->texts.clear();
    PArrangement* document = open("Show/P.rlpr");
    ASSERT_NE(document, nullptr) << lastText();
    // One message stands for the whole file and is given although the document opens; a damaged
    // part is no reason to return null.
    EXPECT_EQ(app->texts,
              std::vector<std::string>{"Parts of the project file are invalid. The file could not be "
                                       "loaded completely!"});
    document->release();
}

} // namespace

namespace {

TEST_F(ProjectFileTest, aTemplateReadIntoANewFolderBecomesAnUntitledProjectOfThatFolder) {
    savedProject("Show/Template.rlpr", u"Template")->release();
    temp.makeFolder("Fresh");
    FNPath fresh = temp.path("Fresh", FPath::kFolder);
    FNPath path = temp.path("Show/Template.rlpr");
    const int32 recent = GApplication::getRecentDocuments()->count();
    // The third argument makes this a template read: the file gives the content, the folder
    // becomes the working directory, and the document keeps neither path nor version record.
    PArrangement* first = app->openProject(&path, 0, &fresh);
    ASSERT_NE(first, nullptr) << lastText();
    EXPECT_EQ(first->getPath(), nullptr) << "it is saved under a name of its own later";
    EXPECT_EQ(first->getReadVersion(), nullptr);
    EXPECT_EQ(utf8(first->getAuthor()), "Template");
    EXPECT_EQ(utf8(first->getTitle()).rfind("Untitled", 0), 0u) << utf8(first->getTitle());
    ASSERT_NE(first->getRoot()->getWorkingDirectory(), nullptr);
    EXPECT_EQ(utf8(pathText(*first->getRoot()->getWorkingDirectory())), utf8(pathText(fresh)));
    EXPECT_EQ(GApplication::getRecentDocuments()->count(), recent) << "a template is not a recent project";

    // The first document is still held here. Unlike a plain open of an open path, this call must
    // make another one with a title of its own.
    PArrangement* second = app->openProject(&path, 0, &fresh);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "a template is read again for every new project";
    EXPECT_NE(utf8(second->getTitle()), utf8(first->getTitle()));
    first->release();
    second->release();
}

} // namespace

namespace {

TEST_F(ProjectFileTest, aConsoleControllerIsToldToRecallAfterALoad) {
    savedProject("Show/Show.rlpr")->release();
    PStudio* studio = PStudio::instance();
    ASSERT_NE(studio, nullptr);
    // The studio takes the reference and gives it back when the device is removed.
    auto* console = new PDevice(PSequencerApplication::kConsoleWardenName, u"Console Warden");
    ASSERT_TRUE(studio->addDevice(console, 0));
    PArrangement* document = open("Show/Show.rlpr");
    ASSERT_NE(document, nullptr);
    // The load only queues the message, so it is looked up in the messenger and not in the device.
    EXPECT_TRUE(FMessenger::instance()->isMessagePending(static_cast<CmObject*>(console),
                                                         PSequencerApplication::kRecallMessage));
    // Taken out before removeDevice, which gives back the studio's reference: a message still
    // queued would be left naming a device that may be gone.
    FMessenger::instance()->cancelMessages(static_cast<CmObject*>(console));
    EXPECT_TRUE(studio->removeDevice(console));
    document->release();
}

} // namespace
