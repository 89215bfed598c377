// Loading skins: description files with their includes, skin packages, what fails a load (and
// leaves the skin as it was), files outside the pack, the bound on compressed files, the
// header's translation files, reloading, and description text merged in by components.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/compression/fcompressionengine.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fresourcearchive.h"
#include "sequencer/foundation/files/fvirtualfilesystem.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uskinlistener.h"
#include "tests/support/tempfolder.h"
#include "tests/support/xmltags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Goes from the native path to the framework's own text form before building the path, since test
// data is located by native file names. The path is marked as a file, not a folder.
FNPath fixturePath(const std::string& relative) {
    const String text = FNFileSystem::fromNativePath(testDataPath("ui/skins/" + relative).c_str());
    return FNPath(text.text16(), FPath::kFile);
}

// Follows the wizard's description without checking for null, so something must have been loaded
// or added before it is called.
bool hasTemplate(UIWizard& wizard, const char8* name) {
    return wizard.getDescription()->findTemplate(name) != nullptr;
}

// A skin file with one template of that name and the colour "back".
std::string skinText(const char* templateName, const char* colour = "#102030",
                     const std::string& header = std::string()) {
    // The scheme stands before the templates, and tests depend on that: a section inserted ahead
    // of the templates fails after the scheme's colour has already been read. The header text must
    // bring its own indentation and line end, as includeLine does.
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<skin>\n  <header>\n") + header +
           "  </header>\n  <scheme>\n    <color name=\"back\" value=\"" + colour +
           "\"/>\n  </scheme>\n  <templates>\n    <template name=\"" + templateName +
           "\"/>\n  </templates>\n</skin>\n";
}

std::string includeLine(const char* file) {
    return std::string("    <include file=\"") + file + "\"/>\n";
}

// Each test gets its own temporary folder and its own wizard, apart from the global one. Members
// are destroyed in reverse order, so the wizard goes before the folder its skin was read from.
class SkinLoad : public ::testing::Test {
protected:
    // Runs before every test of the fixture, so registering the archive handler has to succeed
    // again when it was already done in the same process.
    void SetUp() override {
        // Include conditions are decided by the current skin manager.
        UIWizard::instance();
        ASSERT_TRUE(temp.ok());
        ASSERT_TRUE(registerResourceArchiveHandler());
    }
    // A skin that was there before, so that a failed load can be seen to keep it.
    void loadBefore() {
        write("before/skin.xml", skinText("Before"));
        ASSERT_TRUE(wizard->loadSkin(temp.path("before/skin.xml"))) << wizard->getErrorText().text8();
        ASSERT_TRUE(hasTemplate(*wizard, "Before"));
    }
    // A file of the temporary folder, its folders made as needed.
    void write(const std::string& relative, const std::string& content) const {
        // Walks the slashes from left to right, so that a parent exists before its child: for
        // "Dark/views/panel.xml" it makes "Dark" and then "Dark/views". Existing folders are
        // skipped, which lets a test write the same file again.
        for (size_t slash = relative.find('/'); slash != std::string::npos;
             slash = relative.find('/', slash + 1))
            if (!temp.exists(relative.substr(0, slash))) temp.makeFolder(relative.substr(0, slash));
        temp.writeFile(relative, content);
    }
    // Packs a folder of the temporary directory into an archive beside it. The engine is passed
    // only together with the compress option, otherwise null. The archive object is
    // reference-counted, and it is closed before the reference is given up so that the finished
    // file can be opened by the caller.
    FNPath pack(const std::string& folder, const std::string& name, bool compress) {
        FNPath source = temp.path(folder, FPath::kFolder);
        FNPath path = temp.path(name);
        auto* archive = new FResourceArchive(&path);
        FUID engine(FZlibEngine::classId);
        const int32 options =
            FResourceArchive::kPackRecursive | (compress ? FResourceArchive::kPackCompress : 0);
        EXPECT_TRUE(archive->pack(&source, options, nullptr, compress ? &engine : nullptr));
        archive->close();
        archive->release();
        return temp.path(name);
    }

    TempFolder temp{"skinload"};
    SharedPtr<UIWizard> wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
};

} // namespace

// "SubfolderPanel" is the trap: it would turn up if a bare name were looked for beside the
// including file. The root's "RootPanel" must be found instead, and a successful load has to leave
// the error text empty.
TEST_F(SkinLoad, includesAreMergedTwoLevelsDeepBareNamesFromTheRootOthersBesideTheirFile) {
    ASSERT_TRUE(wizard->loadSkin(fixturePath("includes/skin.xml"))) << wizard->getErrorText().text8();
    for (const char8* name : {"Root", "Common", "Main", "RootPanel", "Deep"})
        EXPECT_TRUE(hasTemplate(*wizard, name)) << name;
    EXPECT_FALSE(hasTemplate(*wizard, "SubfolderPanel")) << "a bare include name is read at the skin's root";
    EXPECT_EQ(wizard->getErrorText(), u"");
}

// Failures differ in what they report. Too many include levels fail with an empty text, a
// misplaced tag gives a message and a line, and a file of another type is turned down without
// touching the error text at all.
TEST_F(SkinLoad, aFailedLoadKeepsTheSkinAndSaysWhy) {
    loadBefore();
    write("notes.txt", "plain text");
    struct Case {
        const char* label;
        FNPath path;
        const char* error;   // null: the error text stays as it was
        const char* context; // null: not compared
    };
    const Case cases[] = {
        {"three levels of includes", fixturePath("toodeep/skin.xml"), "", nullptr},
        {"a colour among the resources", fixturePath("misplacedcolor.xml"), "Unexpected Tag!", "Line 7"},
        {"another file type", temp.path("notes.txt"), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        wizard->prepare();
        // Taken just before the load, so that for the other file type an equal text afterwards
        // shows that the load wrote nothing.
        const std::string before = wizard->getErrorText().text8();
        EXPECT_FALSE(wizard->loadSkin(c.path)) << c.label;
        EXPECT_TRUE(hasTemplate(*wizard, "Before")) << c.label;
        EXPECT_FALSE(hasTemplate(*wizard, "Top")) << c.label;
        EXPECT_EQ(std::string(wizard->getErrorText().text8()), c.error ? c.error : before) << c.label;
        if (c.context) {
            EXPECT_EQ(std::string(wizard->getContextText().text8()), c.context) << c.label;
        }
    }
    EXPECT_FALSE(wizard->loadSkin(temp.path("gone/skin.xml")));
    const std::string notFound = wizard->getErrorText().text8();
    // rfind with position 0 can match only at the very start, so this checks the beginning of the
    // message. The path in the middle depends on the temporary folder and is checked just for
    // "gone".
    EXPECT_EQ(notFound.rfind("Skin file \n\n'", 0), 0u) << notFound;
    EXPECT_NE(notFound.find("gone"), std::string::npos) << notFound;
    // The expected ending has 12 characters: the quote, two line breaks and the nine of "not
    // found".
    EXPECT_EQ(notFound.substr(notFound.size() - 12), "'\n\nnot found");
    EXPECT_TRUE(hasTemplate(*wizard, "Before"));
}

// The default scheme is shared by the whole process, so the test puts in its own and restores the
// earlier one at the end. The broken skins carry the colour #405060, so any part of them that
// leaked into the scheme would show against #102030.
TEST_F(SkinLoad, aSkinThatFailsToLoadLeavesTheDefaultSchemeAsItWas) {
    UScheme* previous = UScheme::getDefaultScheme();
    // Holds the earlier scheme with a reference of the test's own, so that it is still alive when
    // it is set back, whatever replacing it does to the other references.
    if (previous) previous->addRef();
    auto* scheme = new UScheme;
    UScheme::setDefaultScheme(scheme);
    // Gives 0 when the colour is missing. The colours used here are opaque, #102030 reading as
    // 0xFF102030, so 0 can't be mistaken for one of them.
    const auto back = [scheme] {
        UColor colour;
        return scheme->findColor("back", colour) ? colour.getARGB() : 0u;
    };
    loadBefore();
    EXPECT_EQ(back(), 0xFF102030u);
    std::string misplaced = skinText("Broken", "#405060");
    // Puts the misplaced colour behind the scheme section, so the parser has read the new "back"
    // by the time it fails.
    misplaced.insert(misplaced.find("  <templates>"),
                     "  <resources>\n    <color name=\"x\"/>\n  </resources>\n");
    write("misplaced/skin.xml", misplaced);
    write("missing/skin.xml", skinText("Broken", "#405060", includeLine("gone.xml")));
    for (const char* pack : {"misplaced", "missing"}) {
        EXPECT_FALSE(wizard->loadSkin(temp.path(std::string(pack) + "/skin.xml"))) << pack;
        EXPECT_EQ(back(), 0xFF102030u) << pack << ": the scheme section read before the failure";
    }
    write("after/skin.xml", skinText("After", "#405060"));
    EXPECT_TRUE(wizard->loadSkin(temp.path("after/skin.xml")));
    EXPECT_EQ(back(), 0xFF405060u) << "a skin that loads gives the scheme its entries";
    // The earlier scheme is set back before the test gives up its references to both, so the
    // default is never left pointing at a scheme the test has let go.
    UScheme::setDefaultScheme(previous);
    scheme->release();
    if (previous) previous->release();
}

// Each case names its template after its own label. The wizard keeps the last skin that loaded, so
// a fixed name would still be found after a refused load and make it look like a success.
TEST_F(SkinLoad, filesOutsideThePackAreRefusedAsMissing) {
    loadBefore();
    write("outside.xml", skinText("Outside"));
    write("pack/inside.xml", skinText("Inside"));
    // The link lies inside the pack while its target does not, so a check of the written name
    // alone would let it through. The path has to be judged by where it leads.
    ASSERT_EQ(symlink(temp.nativeOf("outside.xml").c_str(), temp.nativeOf("pack/linked.xml").c_str()), 0);
    struct Case {
        const char* label;
        const char* include;
        bool loads;
    };
    const Case cases[] = {
        {"a file of the pack", "inside.xml", true},
        {"an absolute name from the pack's root", "/inside.xml", true},
        {"the folder above", "../outside.xml", false},
        {"a link leaving the pack", "linked.xml", false},
    };
    for (const Case& c : cases) {
        write("pack/skin.xml", skinText(c.label, "#102030", includeLine(c.include)));
        EXPECT_EQ(wizard->loadSkin(temp.path("pack/skin.xml")), c.loads) << c.label;
        EXPECT_EQ(hasTemplate(*wizard, c.label), c.loads) << c.label;
        EXPECT_FALSE(hasTemplate(*wizard, "Outside")) << c.label;
    }
}

// Takes the same pack through loadSkin with a path and through loadSkinPackage with a stream, both
// plain and compressed. The include in a subfolder shows that nested files are found inside the
// archive too.
TEST_F(SkinLoad, aSkinPackageIsReadFromItsArchiveFileAndFromMemory) {
    write("Dark/skin.xml", skinText("Dark", "#102030", includeLine("views/panel.xml")));
    write("Dark/views/panel.xml", skinText("DarkPanel"));
    for (bool compress : {false, true}) {
        const FNPath archive = pack("Dark", compress ? "Packed.trf" : "Plain.trf", compress);
        // A new wizard for each load, so a template that is found must come from that archive and
        // not from the one before.
        auto fromFile = SharedPtr<UIWizard>::adopt(new UIWizard);
        ASSERT_TRUE(fromFile->loadSkin(archive)) << compress << fromFile->getErrorText().text8();
        EXPECT_TRUE(hasTemplate(*fromFile, "Dark")) << compress;
        EXPECT_TRUE(hasTemplate(*fromFile, "DarkPanel"));

        FNPath opened(archive);
        FStream* stream = FNFileSystem::instance()->openStream(&opened, FFileSystem::kRead, nullptr);
        ASSERT_NE(stream, nullptr);
        auto fromMemory = SharedPtr<UIWizard>::adopt(new UIWizard);
        EXPECT_TRUE(fromMemory->loadSkinPackage(stream)) << compress;
        EXPECT_TRUE(hasTemplate(*fromMemory, "DarkPanel"));
        // loadSkinPackage leaves the stream to its caller, which closes it after success and,
        // further down, after failure as well.
        FNFileSystem::instance()->closeStream(stream);
    }
    // Begins like an archive but has no valid content after the first line, so the load has to
    // fail while reading the archive instead of at the file type.
    write("broken.trf", "Tolvane Resource File\r\nnot an archive");
    FNPath broken = temp.path("broken.trf");
    FStream* stream = FNFileSystem::instance()->openStream(&broken, FFileSystem::kRead, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(wizard->loadSkinPackage(stream));
    FNFileSystem::instance()->closeStream(stream);
    EXPECT_FALSE(wizard->loadSkinPackage(nullptr));
}

// The same folder is loaded directly, packed and packed with compression. The translation file is
// named relative to the skin file, so it must be found on disk and inside both archives.
TEST_F(SkinLoad, theTranslationFilesOfTheHeaderAreReadFromEveryKindOfSkinFile) {
    write("Lang/skin.xml", skinText("Lang", "#102030", "    <translations file=\"lang/de.txt\"/>\n"));
    write("Lang/lang/de.txt", "Hello=Hallo");
    struct Case {
        const char* what;
        FNPath path;
    };
    const Case cases[] = {{"folder", temp.path("Lang/skin.xml")},
                          {"archive", pack("Lang", "Lang.trf", false)},
                          {"compressed archive", pack("Lang", "LangPacked.trf", true)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto loader = SharedPtr<UIWizard>::adopt(new UIWizard);
        ASSERT_TRUE(loader->loadSkin(c.path)) << loader->getErrorText().text8();
        // The header's end hands the file to the translator while the skin file is read.
        EXPECT_EQ(loader->getDescription()->countLoadedTranslations(), 1);
    }
}

namespace {

// The archive with the one entry's unpacked size, as its directory stores it, set to 0: the entry
// then announces no size. False when the size is not found exactly once.
bool dropAnnouncedSize(std::string& archive, uint64_t unpacked) {
    // The width and byte order of the stored size are not assumed: it is sought in 4 and 8 bytes,
    // in either order. For 0x12345 the 4-byte forms are 45 23 01 00 and 00 01 23 45.
    std::vector<std::string> forms;
    for (int bytes : {4, 8}) {
        std::string little;
        std::string big;
        for (int i = 0; i < bytes; ++i) {
            little.push_back(static_cast<char>((unpacked >> (8 * i)) & 0xFF));
            big.insert(big.begin(), static_cast<char>((unpacked >> (8 * i)) & 0xFF));
        }
        forms.push_back(little);
        forms.push_back(big);
    }
    size_t found = std::string::npos;
    size_t length = 0;
    for (const std::string& form : forms)
        for (size_t at = archive.find(form); at != std::string::npos; at = archive.find(form, at + 1)) {
            // A size below 4 GB has its 4-byte little-endian form at the start of the 8-byte one,
            // so both can match at one position. That counts as one find, and the longer length is
            // kept. A match anywhere else makes the place ambiguous, and nothing is changed.
            if (found != std::string::npos && found != at) return false;
            found = at;
            length = std::max(length, form.size());
        }
    if (found == std::string::npos) return false;
    // Zeros of the same length replace the size, so the positions of everything else in the
    // archive stay valid.
    archive.replace(found, length, std::string(length, '\0'));
    return true;
}

} // namespace

// Tries the bound twice, with an entry that states its unpacked size and with one that states 0.
// Comparing the error text with kSkinFileTooLarge shows that the size was the reason, and not,
// say, an archive damaged by the edit.
TEST_F(SkinLoad, aCompressedSkinFileLargerThanTheBoundFailsTheLoad) {
    loadBefore();
    // A comment long enough to pass the bound, which packs into a few kilobytes.
    std::string text = skinText("Huge");
    // The spaces alone fill the bound, so the markup around them takes the file past it. A run of
    // equal characters compresses very well, which keeps the archive small.
    text.insert(text.find("<skin>"), "<!--" + std::string(UIWizard::kMaxDecompressedSize, ' ') + "-->\n");
    // The size must be kept before the text is emptied, since dropAnnouncedSize searches the
    // archive for exactly this number.
    const uint64_t unpacked = text.size();
    write("Huge/skin.xml", text);
    text.clear();
    // clear() keeps the allocated memory; this asks for it to be given back before the packing
    // starts.
    text.shrink_to_fit();
    const FNPath archive = pack("Huge", "Huge.trf", true);
    // The archive already holds the long text, so emptying the source doesn't change what is
    // loaded below.
    write("Huge/skin.xml", "");
    EXPECT_FALSE(wizard->loadSkin(archive));
    EXPECT_EQ(std::u16string(wizard->getErrorText().text16()), UIWizard::kSkinFileTooLarge);
    EXPECT_TRUE(hasTemplate(*wizard, "Before"));
    EXPECT_FALSE(hasTemplate(*wizard, "Huge"));

    // An entry that announces no size is held to the bound all the same.
    std::string bytes = temp.readFile("Huge.trf");
    ASSERT_TRUE(dropAnnouncedSize(bytes, unpacked));
    temp.writeFile("Unsized.trf", bytes);
    wizard->prepare();
    EXPECT_FALSE(wizard->loadSkin(temp.path("Unsized.trf")));
    EXPECT_EQ(std::u16string(wizard->getErrorText().text16()), UIWizard::kSkinFileTooLarge);
    EXPECT_TRUE(hasTemplate(*wizard, "Before"));
    EXPECT_FALSE(hasTemplate(*wizard, "Huge"));
}

namespace {

// Counts how often it is told. The test makes no call to register it, so constructing the listener
// is enough to be notified.
class CountingListener : public USkinListener {
public:
    void skinChanged() override { ++told; }
    int told = 0;
};

} // namespace

// Runs on the global wizard, so it must put the earlier description back. A successful reload
// reads the same path again and notifies once; a failed one keeps the description object and
// notifies nobody.
TEST_F(SkinLoad, reloadReadsTheSourceAgainTellsTheListenersAndKeepsTheOldSkinOnAParseError) {
    // The listeners follow the global skin manager.
    UIWizard* global = UIWizard::instance();
    UIDescription* previous = global->getDescription();
    // Loading a skin replaces the global description, so the test's own reference keeps the
    // earlier one alive until it is set back.
    previous->addRef();
    write("live/skin.xml", skinText("Live", "#102030"));
    ASSERT_TRUE(global->loadSkin(temp.path("live/skin.xml")));
    // Created after the first load, so the count starts with the reload.
    CountingListener listener;
    UColor colour;
    ASSERT_TRUE(global->getDescription()->findColor("back", colour));
    EXPECT_EQ(colour.getARGB(), 0xFF102030u);

    write("live/skin.xml", skinText("Live", "#405060"));
    EXPECT_TRUE(global->reloadDescription());
    EXPECT_EQ(listener.told, 1);
    ASSERT_TRUE(global->getDescription()->findColor("back", colour));
    EXPECT_EQ(colour.getARGB(), 0xFF405060u);

    write("live/skin.xml", "<skin><resources><color name=\"back\" value=\"#000000\"/></resources></skin>");
    // Kept for comparing addresses only, so no reference is taken. The failed reload must leave
    // the same object in place, not an equal copy.
    UIDescription* kept = global->getDescription();
    FMessage reload(UIWizard::kReloadDescription);
    EXPECT_EQ(global->handleMessage(&reload), 1) << "handled although it failed";
    EXPECT_EQ(global->getDescription(), kept);
    EXPECT_EQ(listener.told, 1) << "a failed reload tells nobody";
    EXPECT_EQ(std::string(global->getErrorText().text8()), "Unexpected Tag!");

    // The wizard gets its description back first, and only then does the test drop the reference
    // that kept it alive.
    global->setDescription(previous);
    previous->release();
}

// The order of the steps matters: the wizard starts without a description, the first text installs
// one, and later texts are merged into it. Reloading fails both before and after, for want of
// anything loaded and then for want of a file.
TEST(SkinText, componentTextIsMergedOrInstalledAndATemporaryTemplateComesAndGoes) {
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    EXPECT_FALSE(wizard->reloadDescription()) << "nothing loaded";
    wizard->addDescription("<skin><templates><template name=\"Alert\"/></templates></skin>");
    EXPECT_TRUE(hasTemplate(*wizard, "Alert")) << "installed when there was none";
    EXPECT_FALSE(wizard->reloadDescription()) << "text has no source to read again";
    wizard->addDescription("<skin><templates><template name=\"Tips\"/></templates></skin>");
    EXPECT_TRUE(hasTemplate(*wizard, "Alert"));
    EXPECT_TRUE(hasTemplate(*wizard, "Tips")) << "merged into the current one";
    // A template before the misplaced colour is dropped with the rest of the text.
    wizard->addDescription("<skin><templates><template name=\"Broken\"/></templates><resources><color "
                           "name=\"x\"/></resources></skin>");
    EXPECT_FALSE(hasTemplate(*wizard, "Broken")) << "text that does not parse leaves nothing";

    // A text that parses but brings no template gives null, so a caller has to check before using
    // the result.
    EXPECT_EQ(wizard->addTemporaryTemplate("<skin><resources/></skin>"), nullptr);
    UITemplateElement* options = wizard->addTemporaryTemplate(
        "<skin><templates><template name=\"ExportOptions\"/></templates></skin>");
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(std::string(options->getName().text8()), "ExportOptions");
    EXPECT_EQ(wizard->getDescription()->findTemplate("ExportOptions"), options);
    // Takes the template out of the tree without destroying it. From here the test owns it, which
    // is why it can still ask for the parent and must delete it at the end.
    wizard->removeTemplate(options);
    EXPECT_EQ(options->getParent(), nullptr);
    EXPECT_FALSE(hasTemplate(*wizard, "ExportOptions"));
    EXPECT_TRUE(hasTemplate(*wizard, "Tips"));
    delete options;
}
