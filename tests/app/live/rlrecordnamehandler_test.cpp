// Record naming: the names of new record files (switches, legal names, the 128 cut, the take
// number, no file written over), the record folder with the artist's subfolder, and the record
// settings following the active project, with a folder the project names used only where the
// project may record.
#include "sequencer/app/live/rlrecorddata.h"
#include "sequencer/app/live/rlrecordfolderprompt.h"
#include "sequencer/app/live/rlrecordnamehandler.h"
#include "sequencer/audio/device/irecordfolderprompt.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/files/metadata/recordmetadata.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/ualertcontroller.h"
#include "tests/app/live/rlrecordtesting.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int32 kProduction = RLRecordData::kProductionForFile;
constexpr int32 kArtist = RLRecordData::kArtistForFile;

// Installs a record-folder prompt for one test and takes it out again, also when the test fails.
struct InstalledPrompt {
    explicit InstalledPrompt(IRecordFolderPrompt* prompt) { setRecordFolderPrompt(prompt); }
    ~InstalledPrompt() { setRecordFolderPrompt(nullptr); }
};

} // namespace

TEST_F(RecordNamingTest, RecordFilesAreNamedAfterProductionArtistTrackAndTake) {
    const std::string longProduction(200, 'x');
    struct Case {
        const char* what;
        std::string production;
        std::string artist;
        int32 switches;
        int64 take;
        std::string expected;
    } cases[] = {
        {"a separator in the production", "A/B", "", kProduction, 7, "A_B - Kick_07"},
        {"both switches without texts", "", "", kProduction | kArtist, 7, "Kick_07"},
        {"no trailing separator without an artist", "P", "", kProduction | kArtist, 7, "P - Kick_07"},
        {"production and artist", "Festival", "The Band", kProduction | kArtist, 3,
         "Festival - The Band - Kick_03"},
        {"the artist alone", "Festival", "The Band", kArtist, 3, "The Band - Kick_03"},
        {"both switches off", "Festival", "The Band", 0, 3, "Kick_03"},
        {"cut to 128 before the take", longProduction, "", kProduction, 123,
         (longProduction + " - Kick").substr(0, 128) + "_123"},
        {"a line break and a leading blank", " Line\nTwo", "", kProduction, 1, "Line_Two - Kick_01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handler->setProduction(String(c.production.c_str()));
        handler->setArtist(String(c.artist.c_str()));
        handler->setProductionInFileName((c.switches & kProduction) != 0);
        handler->setArtistInFileName((c.switches & kArtist) != 0);
        takes->getCounter().setCurrent(c.take);
        FNPath* path = handler->makeRecordFilePath(String(u"Kick"), nullptr);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(nameOf(path), c.expected + ".wav");
        // Into the project's "Audio" folder, the record folder of a project without settings.
        FNPath parent(*path);
        parent.goToParent();
        EXPECT_EQ(nativeText(parent), inProject("Audio"));
        path->release();
    }
}

TEST_F(RecordNamingTest, ProviderAnswersOnlyWithAPrefixAndFillsItsBuffer) {
    char16 buffer[IRecordNameProvider::kNameUnits];
    for (char16& unit : buffer) unit = u'#';
    EXPECT_EQ(handler->getRecordFileName(u"Kick", 4, buffer), 1);
    EXPECT_EQ(buffer[0], u'#');

    handler->setProduction(String(u"Show"));
    handler->setProductionInFileName(true);
    EXPECT_EQ(handler->getRecordFileName(u"Kick", 4, buffer), 0);
    EXPECT_EQ(std::u16string(buffer), u"Show - Kick_04");
    for (int32 i = 14; i < IRecordNameProvider::kNameUnits; ++i) ASSERT_EQ(buffer[i], 0) << i;
}

TEST_F(RecordNamingTest, AnExistingRecordFileIsNeverWrittenOver) {
    folder.makeFolder("Show/Audio");
    folder.writeFile("Show/Audio/Kick_02.wav", "an earlier take");
    // The count set back (a project reopened from an older save) names take 2 again.
    takes->getCounter().setCurrent(2);
    FNPath* path = handler->makeRecordFilePath(String(u"Kick"), nullptr);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(nameOf(path), "Kick_02-01.wav");
    path->release();
    EXPECT_EQ(folder.readFile("Show/Audio/Kick_02.wav"), "an earlier take");
}

TEST_F(RecordNamingTest, WithoutAProjectThereIsNoRecordPath) {
    manager->removeProject(root);
    EXPECT_EQ(handler->makeRecordFilePath(String(u"Kick"), nullptr), nullptr);
}

TEST_F(RecordNamingTest, TheArtistIsOneSubfolderOfTheRecordFolder) {
    struct Case {
        const char16* artist;
        std::string expected;
    } cases[] = {
        {u"Band", "Audio/Band"},           {u"", "Audio"},         {u".", "Audio"}, {u"..", "Audio"},
        {u"a/../../b", "Audio/a_.._.._b"}, {u"x\ny", "Audio/x_y"},
    };
    handler->setArtistInSubFolder(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(String(c.artist).text8()));
        handler->setArtist(String(c.artist));
        EXPECT_EQ(nativeText(handler->getRecordPath()), inProject(c.expected));
    }
    handler->setArtist(String(u"Band"));
    handler->setArtistInSubFolder(false);
    EXPECT_EQ(nativeText(handler->getRecordPath()), inProject("Audio"));
}

TEST_F(RecordNamingTest, RecordSettingsStayWithTheirProject) {
    handler->setProduction(String(u"Festival"));
    handler->setArtist(String(u"The Band"));
    handler->setEngineer(String(u"Eve"));
    handler->setProductionInFileName(true);

    openOtherProject("Other");
    EXPECT_EQ(text8(handler->getData()->getProduction()), "");
    EXPECT_FALSE(handler->isProductionInFileName());
    EXPECT_EQ(nativeText(handler->getRecordPath()), folder.nativeOf("Other/Audio"));

    ASSERT_TRUE(manager->setActiveProject(root));
    EXPECT_EQ(text8(handler->getData()->getProduction()), "Festival");
    EXPECT_EQ(text8(handler->getData()->getArtist()), "The Band");
    EXPECT_EQ(text8(handler->getData()->getEngineer()), "Eve");
    EXPECT_TRUE(handler->isProductionInFileName());
    EXPECT_EQ(nativeText(handler->getRecordPath()), inProject("Audio"));
}

TEST_F(RecordNamingTest, AFolderTheProjectNamesIsUsedOnlyInsideTheProjectOrOnceTheUserSaysUse) {
    folder.makeFolder("Elsewhere");
    folder.makeFolder("Show/Takes");
    // The program's question; the alert box answers the button set by the case (1 = "Use").
    RLRecordFolderPrompt question;
    InstalledPrompt installed(&question);
    String asked;
    RLRecordFolderPrompt::makeQuestion(
        FNPath(FNFileSystem::fromNativePath(folder.nativeOf("Elsewhere").c_str()).text16(), FPath::kFolder),
        asked);
    EXPECT_NE(text8(asked).find(folder.nativeOf("Elsewhere")), std::string::npos)
        << "the question names the folder";
    struct Case {
        const char* what;
        std::string stored;
        int32 button; // the user's answer to a question
        std::string expected;
        bool questioned;
        bool missingAlert;
    } cases[] = {
        {"inside the project", inProject("Takes"), 2, inProject("Takes"), false, false},
        {"outside the project, Use", folder.nativeOf("Elsewhere"), 1, folder.nativeOf("Elsewhere"), true,
         false},
        {"outside the project, Cancel", folder.nativeOf("Elsewhere"), 2, inProject("Audio"), true, true},
        {"outside the project, box closed", folder.nativeOf("Elsewhere"), 0, inProject("Audio"), true, true},
        {"deleted", inProject("Gone"), 1, inProject("Audio"), false, true},
        {"a way out through the parent, Cancel", inProject("Takes/../../Elsewhere"), 2, inProject("Audio"),
         true, true},
    };
    openOtherProject("Other");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings as the project file brought them (set while the project is not active,
        // whose deactivation stores the handler's own).
        RLRecordData stored;
        stored.setProduction(String(u"Stored"));
        stored.addRecordFolder(
            FNPath(FNFileSystem::fromNativePath(c.stored.c_str()).text16(), FPath::kFolder));
        auto* set = new FAttributes;
        stored.storeAttributes(*set);
        root->setAttributeObjectByKind(eventAttributeId("RLRD"), set, EventAttributes::kOwnedObject);
        UAlertController::setAnswer(c.button);
        const int32 alertsBefore = UAlertController::countAlerts();
        ASSERT_TRUE(manager->setActiveProject(root));
        UAlertController::setAnswer(1);
        EXPECT_EQ(nativeText(handler->getRecordPath()), c.expected);
        EXPECT_EQ(text8(handler->getData()->getProduction()), "Stored");
        EXPECT_EQ(UAlertController::countAlerts() - alertsBefore,
                  (c.questioned ? 1 : 0) + (c.missingAlert ? 1 : 0));
        if (c.missingAlert) {
            EXPECT_EQ(text8(UAlertController::getLastText()),
                      text8(String(RLRecordNameHandler::kFolderMissingText)));
        } else if (c.questioned) {
            EXPECT_EQ(text8(UAlertController::getLastText()), text8(asked));
        }
        ASSERT_TRUE(manager->setActiveProject(other));
    }
}

TEST_F(RecordNamingTest, ASecondHandlerLeavesTheDeviceToTheFirst) {
    ASSERT_EQ(deck->getRecordNameProvider(), static_cast<IRecordNameProvider*>(handler));
    ASSERT_EQ(recordFilePathService(), static_cast<IRecordFilePathService*>(handler));
    auto* second = new RLRecordNameHandler;
    EXPECT_EQ(deck->getRecordNameProvider(), static_cast<IRecordNameProvider*>(handler));
    EXPECT_EQ(recordFilePathService(), static_cast<IRecordFilePathService*>(handler));
    second->release();
    EXPECT_EQ(deck->getRecordNameProvider(), static_cast<IRecordNameProvider*>(handler));
    EXPECT_EQ(recordFilePathService(), static_cast<IRecordFilePathService*>(handler));
    // The handler that goes withdraws both.
    handler->release();
    handler = nullptr;
    EXPECT_EQ(deck->getRecordNameProvider(), nullptr);
    EXPECT_NE(recordFilePathService(), nullptr);
    EXPECT_EQ(dynamic_cast<RLRecordNameHandler*>(recordFilePathService()), nullptr);
}

TEST_F(RecordNamingTest, EngineerAndDirectorFeedTheBroadcastDefaultsNotTheNames) {
    handler->setProduction(String(u"Festival"));
    handler->setArtist(String(u"The Band"));
    handler->setProductionInFileName(true);
    // The name of the path the handler makes now (the path released again).
    auto madeName = [this] {
        FNPath* path = handler->makeRecordFilePath(String(u"Kick"), nullptr);
        const std::string name = nameOf(path);
        if (path) path->release();
        return name;
    };
    const std::string before = madeName();
    handler->setDirector(String(u"Dan"));
    handler->setEngineer(String(u"Eve"));
    EXPECT_EQ(text8(getDefaultBwfDescription()), "Festival - The Band - Director: Dan");
    EXPECT_EQ(text8(getDefaultBwfAuthor()), "Eve");
    EXPECT_EQ(madeName(), before);
}

TEST_F(RecordNamingTest, SavingTheProjectStoresItsRecordSettingsAndTheEngineer) {
    handler->setProduction(String(u"Festival"));
    handler->setEngineer(String(u"Eve"));
    FAttributes stored;
    ASSERT_TRUE(root->storeAttributes(stored));
    // The root holds the settings under "RLRD" from the save on.
    FIntIDAttribute* entry = root->findAttribute(eventAttributeId("RLRD"));
    ASSERT_NE(entry, nullptr);
    CmObject* object = entry->getObject();
    ASSERT_TRUE(object && object->isTypeOf("FAttributes"));
    RLRecordData copy;
    copy.restoreAttributes(*static_cast<FAttributes*>(object));
    EXPECT_EQ(text8(copy.getProduction()), "Festival");
    // The next new project starts with the same engineer.
    if (FDefaultPool* pool = FDefaultPool::instance()) {
        FDefaults* group = pool->getDefaults(RLRecordNameHandler::kSettingsGroup, 0, true);
        ASSERT_NE(group, nullptr);
        const char16* engineer = group->getString(RLRecordNameHandler::kEngineerKey);
        ASSERT_NE(engineer, nullptr);
        EXPECT_EQ(text8(String(engineer)), "Eve");
        openOtherProject("Other");
        EXPECT_EQ(text8(handler->getData()->getEngineer()), "Eve");
        group->setString(RLRecordNameHandler::kEngineerKey, u"");
    }
}

// A project saved into another folder (its file and pool folder move there): the next takes go
// into the new folder's "Audio" when they went into the project's own "Audio" (with the artist's
// subfolder), in the handler, the pool and the device alike; a folder the user chose elsewhere,
// and a save beside the old file, leave the record folder where it was.
TEST_F(RecordNamingTest, TheProjectsOwnAudioFolderFollowsASaveIntoAnotherFolder) {
    folder.makeFolder("Elsewhere");
    folder.makeFolder("Moved");
    const auto fileAt = [&](const std::string& relative) {
        return FNPath(FNFileSystem::fromNativePath(folder.nativeOf(relative).c_str()).text16(), FPath::kFile);
    };
    const auto saveAs = [&](const std::string& relative) {
        document->file = fileAt(relative);
        root->getPool()->setDocumentPath(&document->file);
    };
    struct Case {
        const char* what;
        const char* chosen; // a folder the user chose, or null for the project's "Audio"
        bool artistFolder;
        const char* savedAs;
        std::string expected;
    } cases[] = {
        {"the project's folder", nullptr, false, "Moved/Show.rlpr", folder.nativeOf("Moved/Audio")},
        {"with the artist's folder", nullptr, true, "Moved/Show.rlpr", folder.nativeOf("Moved/Audio/Band")},
        {"a folder the user chose", "Elsewhere", false, "Moved/Show.rlpr", folder.nativeOf("Elsewhere")},
        {"beside the old file", nullptr, false, "Show/Copy.rlpr", inProject("Audio")},
    };
    handler->setArtist(String(u"Band"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        saveAs("Show/Show.rlpr");
        handler->resetRecordFolderToProject();
        handler->setArtistInSubFolder(c.artistFolder);
        if (c.chosen) {
            handler->addRecordFolder(FNPath(
                FNFileSystem::fromNativePath(folder.nativeOf(c.chosen).c_str()).text16(), FPath::kFolder));
            handler->applyRecordFolder();
        }
        saveAs(c.savedAs);
        EXPECT_EQ(nativeText(handler->getRecordPath()), c.expected);
        ASSERT_NE(root->getPool()->getRecordFolder(), nullptr);
        EXPECT_EQ(nativeText(*root->getPool()->getRecordFolder()), c.expected);
        ASSERT_NE(deck->getRecordFolder(), nullptr);
        EXPECT_EQ(nativeText(*deck->getRecordFolder()), c.expected);
    }
    FNPath moved(FNFileSystem::fromNativePath(folder.nativeOf("Moved/Audio").c_str()).text16(),
                 FPath::kFolder);
    EXPECT_TRUE(FNFileSystem::instance()->folderExists(&moved)) << "the new folder is made";
}
