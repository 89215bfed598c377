// The program's skin files as the build staged them beside MarrickLive.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/fskinmanager.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/win/uapplication.h"
#include "tests/support/outsidetool.h"
#include "tests/support/stagedskin.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/fakeeventhandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Walks the staged folder with all its subfolders and puts each XML file through three checks: an
// outside XML tool, the program's own reader and a scan for bytes above ASCII.
TEST(ProgramSkinFiles, everyFileIsWellFormedXmlKeptToAscii) {
    const std::filesystem::path skins = stagedSkinsFolder();
    ASSERT_TRUE(std::filesystem::is_regular_file(stagedSkinFile())) << stagedSkinFile();
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(skins)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
        SCOPED_TRACE(entry.path().string());
        ++files;
        // The file is read in binary, so the offset reported below is the byte's real position in
        // the file.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string document = text.str();
        EXPECT_TRUE(passesXmllint(document));
        // Every section of every file is read: nothing is misplaced.
        UIDescriptionReader reader(document.c_str(), static_cast<int32>(document.size()));
        EXPECT_TRUE(reader.parse(nullptr)) << utf8(String(reader.getErrorText()));
        // The cast matters where char is signed: a byte such as 0xE9 would be negative there and
        // never exceed 0x7F. The loop stops at the first such byte, which gives one failure for
        // each file instead of one for each byte.
        for (size_t i = 0; i < document.size(); ++i)
            if (static_cast<unsigned char>(document[i]) > 0x7F) {
                ADD_FAILURE() << "a byte above ASCII at offset " << i;
                break;
            }
    }
    // Guards against a loop that found nothing, in which case every check above would pass without
    // having run.
    EXPECT_GT(files, 1) << "skin.xml and the files it includes";
}

TEST(ProgramSkinFiles, thePackIsMadeForMarrickLive) {
    FakeEventHandler platform;
    SharedPtr<UApplication> app = SharedPtr<UApplication>::adopt(new UApplication(1, u"Marrick Live"));
    FSkinManager manager;
    FSkinPack pack(FNPath(FNFileSystem::fromNativePath(stagedSkinFile().c_str()).text16(), FPath::kFile));
    EXPECT_TRUE(manager.validate(pack, false));
    EXPECT_EQ(utf8(pack.skinName), "Marrick Live");
    EXPECT_EQ(utf8(pack.author), "Tolvane");
    // The pack and manager stay the same and only the application's name changes. The second
    // answer shows that each validation asks for the name anew.
    app->setName(u"Brevant Studio");
    EXPECT_FALSE(manager.validate(pack, false));
}

TEST(ProgramSkinFiles, theSchemeFontsTakeTheSizeAndStyleTheFileGives) {
    // The staged pack copied with attributes of some font entries edited: the default scheme
    // shows the edit, and the entries left alone keep the sizes and styles the files give.
    struct Case {
        const char8* font;
        const char* from; // an attribute of the font's entry, replaced by to
        const char* to;
        int32 size;
        int16 style;
    };
    const Case cases[] = {
        {"label", "size=\"11\"", "size=\"17\"", 17, 0},
        {"tinylabel", "size=\"9\"", "size=\"14\" style=\"bold\"", 14, 1},
        {"dataXL", nullptr, nullptr, 16, 1},
        {"message", nullptr, nullptr, 12, 0},
    };
    TempFolder temp("programskinfonts");
    ASSERT_TRUE(temp.ok());
    std::filesystem::copy(stagedSkinsFolder(), temp.nativeOf("Skins"),
                          std::filesystem::copy_options::recursive);
    std::string scheme = temp.readFile("Skins/skin/scheme.xml");
    for (const Case& test : cases) {
        if (!test.from) continue;
        // The text is searched afresh for every case, because a longer replacement shifts all that
        // follows it.
        const size_t entry = scheme.find(std::string("<font name=\"") + test.font + "\"");
        ASSERT_NE(entry, std::string::npos) << test.font;
        const size_t end = scheme.find("/>", entry);
        const size_t at = scheme.find(test.from, entry);
        // The attribute has to lie before the end of this font's own entry; otherwise the search
        // has run on into a later font. A failed search gives npos, the largest size_t, and is
        // caught here too.
        ASSERT_LT(at, end) << test.font;
        scheme.replace(at, std::string(test.from).size(), test.to);
    }
    temp.writeFile("Skins/skin/scheme.xml", scheme);

    // Makes a new scheme the default for the length of the test and undoes it on every way out,
    // including a failed ASSERT. The member's initializer runs before the constructor's body, so
    // the scheme exists when it is made the default. The destructor clears the default before it
    // gives the scheme up.
    struct SchemeScope {
        SchemeScope() { UScheme::setDefaultScheme(scheme); }
        ~SchemeScope() {
            UScheme::setDefaultScheme(nullptr);
            scheme->release();
        }
        UScheme* scheme = new UScheme;
    } scope;
    {
        // The wizard lives only in this block. The fonts are read after it is gone, so they must
        // have been put into the default scheme by the load.
        SharedPtr<UIWizard> wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
        ASSERT_TRUE(wizard->loadSkin(temp.path("Skins/skin/skin.xml"))) << utf8(wizard->getErrorText());
    }
    for (const Case& test : cases) {
        SCOPED_TRACE(test.font);
        // The font is looked up by the name used in the file. The expected style is 1 for the bold
        // edit of "tinylabel" and 0 for "label", which gets a size alone.
        const UFont& font = scope.scheme->getFont(UScheme::getFontIndex(test.font));
        EXPECT_EQ(font.getSize(), test.size);
        EXPECT_EQ(font.getStyle(), test.style);
    }
}

} // namespace
