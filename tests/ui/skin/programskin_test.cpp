// The program's skin files as the build staged them beside MarrickLive.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/skin/fskinmanager.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/win/uapplication.h"
#include "tests/support/outsidetool.h"
#include "tests/support/stagedskin.h"
#include "tests/support/text.h"
#include "tests/support/ui/fakeeventhandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(ProgramSkinFiles, everyFileIsWellFormedXmlKeptToAscii) {
    const std::filesystem::path skins = stagedSkinsFolder();
    ASSERT_TRUE(std::filesystem::is_regular_file(stagedSkinFile())) << stagedSkinFile();
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(skins)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
        SCOPED_TRACE(entry.path().string());
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string document = text.str();
        EXPECT_TRUE(passesXmllint(document));
        // Every section of every file is read: nothing is misplaced.
        UIDescriptionReader reader(document.c_str(), static_cast<int32>(document.size()));
        EXPECT_TRUE(reader.parse(nullptr)) << utf8(String(reader.getErrorText()));
        for (size_t i = 0; i < document.size(); ++i)
            if (static_cast<unsigned char>(document[i]) > 0x7F) {
                ADD_FAILURE() << "a byte above ASCII at offset " << i;
                break;
            }
    }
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
    app->setName(u"Brevant Studio");
    EXPECT_FALSE(manager.validate(pack, false));
}

} // namespace
