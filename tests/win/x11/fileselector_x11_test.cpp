// The file selector on a real X server, as a user imports audio files: the program's own
// selector window opens over the skin's window, the user clicks into its path field, types and
// confirms with Return or gives up with Escape. The second import of the same type opens in the
// folder of the file chosen the first time, which the settings file ("Defaults", group "Default
// Paths", private XDG folders) holds under 'Default Path for ".wav" Files'; a cancelled import
// changes no stored folder. A picture of the second import's window is kept as
// fileselector-second-import.png in <build>/test-artefacts/ui.
#include "tests/win/x11/skinwindow.h"

#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "sequencer/ui/dialogs/ufileselector.h"
#include "sequencer/ui/dialogs/ufileselectorwindow.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

constexpr const char8* kWavFolderKey = "Default Path for \".wav\" Files";

class FileSelectorOnX : public seamtest::SkinWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(files.ok());
        ASSERT_TRUE(settings.ok());
        seamtest::SkinWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        files.makeFolder("Takes");
        files.makeFolder("Loops");
        for (const char* name : {"Takes/a.wav", "Takes/b.wav", "Loops/c.wav"}) files.writeFile(name, "RIFF");
        forgetFolder();
        // The settings file goes to $XDG_CONFIG_HOME/<maker>/<program>_64/Defaults.xml.
        FNPath::setApplicationFolderNames(u"Tolvane", u"File Selector Test");
        types.setOwnership(CmContainer::kOwning);
        types.add(new FFileType(u"Wave File", u"WAVE", u"wav"));
        UModalDialog::setShowsWindows(true);
        UFileSelectorWindow::install();
    }
    void TearDown() override {
        UFileSelectorWindow::uninstall();
        UModalDialog::setShowsWindows(false);
        forgetFolder();
        FNPath::setApplicationFolderNames(nullptr, nullptr);
        FShellActions::sharedDefaultPath()->assign(FNPath(FPath::kFolder));
        seamtest::SkinWindowTest::TearDown();
    }
    static void forgetFolder() {
        if (FDefaults* group = FDefaultPool::instance()->getDefaults(FNPath::kDefaultPathGroup))
            group->remove(kWavFolderKey);
    }

    // One import as the user does it: inside the window, act gets the shown field's text and
    // the window. The chosen file's native text, or "" on Cancel.
    std::string import(const std::function<void(const std::string& shown, UWindow& dialog)>& act) {
        std::string shownStart = "(never shown)";
        whenModal([&] {
            UWindow* dialog = modalWindow();
            ASSERT_TRUE(dialog && dialog->isTypeOf("UFileSelectorWindow"));
            auto* selector = static_cast<UFileSelectorWindow*>(dialog);
            shownStart = utf8(selector->getPathText());
            // The user clicks into the field at its end and goes on from there.
            ASSERT_TRUE(clickAt(centreOf(selector->getPathField())));
            ASSERT_TRUE(pressKey("End"));
            act(shownStart, *dialog);
            EXPECT_TRUE(pump([&] { return !dialog->isWindowOpen() || selector->hasEnded(); }))
                << "the window stays open";
            if (!selector->hasEnded()) selector->endDialog(UModalDialog::kCancelTag);
        });
        FNPath* chosen =
            UFileSelector::selectFile(u"Import Audio File", &types, 0, nullptr, nullptr, &window());
        EXPECT_TRUE(modalStepRan()) << "the selector window never opened";
        lastShown = shownStart;
        if (!chosen) return "";
        std::string text;
        FNFileSystem::toNativePath(chosen, text);
        chosen->release();
        return text;
    }
    bool typeText(const std::string& text) {
        return runXdotool({"type", "--clearmodifiers", "--delay", "20", text});
    }
    // The folder the settings file remembers for WAV files, as the program reads the file back
    // into a pool of its own; "(none)" when it remembers none.
    std::string storedFolder() {
        EXPECT_TRUE(saveSettingsFile(u"Defaults", "Defaults", FDefaultPool::instance(), false));
        auto* pool = new FDefaultPool;
        std::string folder = "(unreadable)";
        if (loadSettingsFile(u"Defaults", "Defaults", pool)) {
            FDefaults* group = pool->getDefaults(FNPath::kDefaultPathGroup, 0, false);
            const char16* text = group ? group->getString(kWavFolderKey) : nullptr;
            folder = "(none)";
            if (text) {
                FNPath path(text, FPath::kFolder);
                std::string native;
                FNFileSystem::toNativePath(&path, native);
                folder = native;
            }
        }
        pool->release();
        return folder;
    }
    // The settings file's text.
    std::string settingsText() const {
        if (!std::filesystem::is_directory(settings.nativeOf("config"))) return "(no settings folder)";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(settings.nativeOf("config")))
            if (entry.path().filename() == "Defaults.xml") {
                std::ifstream in(entry.path());
                std::stringstream text;
                text << in.rdbuf();
                return text.str();
            }
        return "(no settings file)";
    }

    TempFolder files{"fileselectorx"};
    TempFolder settings{"fileselectorxsettings"};
    ScopedEnv configHome{"XDG_CONFIG_HOME", settings.nativeOf("config")};
    CmLinkedList types;
    std::string lastShown;
};

TEST_F(FileSelectorOnX, theSecondImportOfATypeOpensInTheFolderChosenFirstAndCancelKeepsIt) {
    const std::string takes = files.nativeOf("Takes");
    // The first import: nothing remembered, the user types the whole path.
    EXPECT_EQ(import([&](const std::string&, UWindow&) {
                  ASSERT_TRUE(typeText(files.nativeOf("Takes/a.wav")));
                  ASSERT_TRUE(pressKey("Return"));
              }),
              files.nativeOf("Takes/a.wav"));
    EXPECT_EQ(lastShown, "") << "no folder remembered before";
    EXPECT_EQ(storedFolder(), takes);
    const std::string text = settingsText();
    EXPECT_NE(text.find("Default Paths"), std::string::npos) << text;
    EXPECT_NE(text.find("Default Path for"), std::string::npos) << text;

    // The second import opens in that folder: the user only adds the file's name.
    EXPECT_EQ(import([&](const std::string& shown, UWindow& dialog) {
                  EXPECT_EQ(shown, takes);
                  ASSERT_TRUE(typeText("/b.wav"));
                  screenshot("fileselector-second-import", &dialog);
                  ASSERT_TRUE(pressKey("Return"));
              }),
              files.nativeOf("Takes/b.wav"));
    EXPECT_EQ(lastShown, takes);
    EXPECT_EQ(storedFolder(), takes);

    // A file of another folder typed, then Escape: nothing chosen, nothing stored.
    EXPECT_EQ(import([&](const std::string&, UWindow&) {
                  ASSERT_TRUE(typeText("/../../Loops/c.wav"));
                  ASSERT_TRUE(pressKey("Escape"));
              }),
              "");
    EXPECT_EQ(storedFolder(), takes) << "Cancel stores no folder";

    // And the next import still opens where the first one went.
    EXPECT_EQ(import([&](const std::string&, UWindow&) { ASSERT_TRUE(pressKey("Escape")); }), "");
    EXPECT_EQ(lastShown, takes);
}

} // namespace
