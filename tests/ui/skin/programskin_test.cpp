// The program's skin files as the build staged them beside MarrickLive.
#include "tests/support/outsidetool.h"
#include "tests/support/stagedskin.h"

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
        for (size_t i = 0; i < document.size(); ++i)
            if (static_cast<unsigned char>(document[i]) > 0x7F) {
                ADD_FAILURE() << "a byte above ASCII at offset " << i;
                break;
            }
    }
    EXPECT_GT(files, 1) << "skin.xml and the files it includes";
}

} // namespace
