/*
 * Tests how UApplication chooses, loads and records a skin, with the parsing replaced by a wizard
 * that succeeds or fails by file name. The SkinChoice fixture installs that wizard and a skin
 * manager, a test calls loadLastSkin or loadSkin, and then it looks at what the call left behind:
 * the wizard's list of loads, the path stored in the defaults, the manager's current pack and the
 * alerts. The stored path and the alert count outlive a single call, so they are cleared or
 * compared with their value before it. The last test uses a skin manager by itself.
 */
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/ucolorgrouphandler.h"
#include "sequencer/ui/graphics/colors/ucolortransform.h"
#include "sequencer/ui/skin/fskinmanager.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uskinlistener.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/win/uapplication.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/fakeeventhandler.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Copies the text into a std::string, so that expectations compare and print names rather than
// pointers, and the temporary folder's path stays out of them.
std::string nameOf(const FNPath& path) {
    return std::string(path.getName().text8());
}

// A skin loader that loads the files named in `loadable` and records every load it is asked for.
class RecordingWizard : public UIWizard {
public:
    // The name is recorded before the outcome is decided, so loads also holds the failed attempts,
    // in their order. Only the file name is looked up; the folder and the file's content play no
    // part. A failure fills the inherited errorText and errorContext, which the application's
    // parse alert quotes.
    bool loadSkin(const FNPath& path) override {
        loads.push_back(nameOf(path));
        if (loadable.count(nameOf(path))) return true;
        errorText = failureText.c_str();
        errorContext = failureContext.c_str();
        return false;
    }
    // Empty at first, so each load fails until a test names files here.
    std::set<std::string> loadable;
    std::vector<std::string> loads;
    std::u16string failureText;
    std::u16string failureContext;
};

// Turns the answer of canRecordSkin into a switch, to be set before the load that should see it.
class SkinsTestApplication : public UApplication {
public:
    bool canRecordSkin() override { return recordSkins; }
    bool recordSkins = true;
};

// Skin files in a temporary folder, a skin manager listing some of them, and the loader above.
class SkinChoice : public ::testing::Test {
protected:
    // The files and the packs do not match: unlisted.xml exists on disk but is no pack, and
    // gone.xml is a pack without a file. first.xml heads the list, so it is the next one tried
    // once the recorded and the default skin have failed.
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        for (const char* name : {"last.xml", "default.xml", "first.xml", "unlisted.xml"})
            folder.writeFile(name, "<skin/>");
        // The fixture keeps only plain pointers to the wizard and the manager. TearDown ends them
        // through destroyInstance and through a release of the manager's instance, so a test must
        // not release them itself.
        wizard = new RecordingWizard;
        UIWizard::setInstance(wizard);
        manager = new FSkinManager;
        for (const char* name : {"first.xml", "last.xml", "default.xml", "gone.xml"})
            manager->addPack(folder.path(name));
        manager->setDefaultSkinPath(folder.path("default.xml"));
        FDefaultPool::instance()->setObject(UApplication::kDefaultsGroup, UApplication::kLastSkinKey,
                                            nullptr);
        UAlertController::setAnswer(1);
    }
    // The application goes first, while the manager and the wizard still exist; left to its
    // member's destructor, it would outlive both. The stored skin is cleared because the defaults
    // pool is shared with later tests of the process.
    void TearDown() override {
        FDefaultPool::instance()->setObject(UApplication::kDefaultsGroup, UApplication::kLastSkinKey,
                                            nullptr);
        app = nullptr;
        if (FSkinManager::instance()) FSkinManager::instance()->release();
        UIWizard::destroyInstance();
    }
    void storeLastSkin(const char* name) {
        FDefaultPool::instance()->setObject(UApplication::kDefaultsGroup, UApplication::kLastSkinKey,
                                            static_cast<FObject*>(new FNPath(folder.path(name))));
    }
    // An empty string stands for nothing stored and also for a stored object that is not a path.
    std::string recordedLastSkin() {
        FUnknown* stored =
            FDefaultPool::instance()->getObject(UApplication::kDefaultsGroup, UApplication::kLastSkinKey);
        const FNPath* path = stored ? FNPath::fromUnknown(stored) : nullptr;
        return path ? nameOf(*path) : std::string();
    }

    // Declared ahead of app, so it is built before the application and destroyed after it.
    FakeEventHandler platform;
    TempFolder folder{"skins"};
    RecordingWizard* wizard = nullptr;
    FSkinManager* manager = nullptr;
    SharedPtr<SkinsTestApplication> app = SharedPtr<SkinsTestApplication>::adopt(new SkinsTestApplication);
};

// Candidates come in this order: the recorded skin, the default, then the manager's packs as
// listed, stopping at the first that loads. In "none loads" last.xml and default.xml are tried
// first, first.xml follows from the packs, the other two are not repeated, and gone.xml is passed
// over for want of a file: three loads in all.
TEST_F(SkinChoice, loadLastSkinTriesEachCandidateOnceInItsOrder) {
    struct Case {
        const char* name;
        const char* stored; // null: nothing recorded
        std::set<std::string> loadable;
        const char* defaultSkin;
        bool loaded;
        std::vector<std::string> loads;
        // The skin recorded after the call: the one that loaded or, when none did, the one that
        // was recorded before, so a failed start does not lose it.
        const char* recorded;
    };
    const Case cases[] = {
        {"the recorded skin",
         "last.xml",
         {"last.xml", "default.xml"},
         "default.xml",
         true,
         {"last.xml"},
         "last.xml"},
        {"nothing recorded", nullptr, {"default.xml"}, "default.xml", true, {"default.xml"}, "default.xml"},
        // A recorded skin that no longer exists is skipped without a load.
        {"recorded file gone",
         "gone.xml",
         {"default.xml"},
         "default.xml",
         true,
         {"default.xml"},
         "default.xml"},
        {"recorded fails",
         "last.xml",
         {"default.xml"},
         "default.xml",
         true,
         {"last.xml", "default.xml"},
         "default.xml"},
        // The default is the recorded skin: not tried twice.
        {"default is the recorded",
         "default.xml",
         {"first.xml"},
         "default.xml",
         true,
         {"default.xml", "first.xml"},
         "first.xml"},
        // A recorded skin the manager does not list is not a candidate.
        {"recorded unlisted",
         "unlisted.xml",
         {"unlisted.xml", "default.xml"},
         "default.xml",
         true,
         {"default.xml"},
         "default.xml"},
        {"no default", nullptr, {"first.xml"}, nullptr, true, {"first.xml"}, "first.xml"},
        {"none loads",
         "last.xml",
         {},
         "default.xml",
         false,
         {"last.xml", "default.xml", "first.xml"},
         "last.xml"},
    };
    for (const Case& c : cases) {
        // Each case must undo what the one before recorded. The first case leaves last.xml
        // recorded; without the clearing, "nothing recorded" would try last.xml ahead of
        // default.xml and its list of loads would not match.
        if (c.stored)
            storeLastSkin(c.stored);
        else
            FDefaultPool::instance()->setObject(UApplication::kDefaultsGroup, UApplication::kLastSkinKey,
                                                nullptr);
        // Without a default the path is set to an empty one, since the manager would otherwise
        // keep the default of the case before.
        manager->setDefaultSkinPath(c.defaultSkin ? folder.path(c.defaultSkin) : FNPath(FPath::kFile));
        wizard->loadable = c.loadable;
        wizard->loads.clear();
        EXPECT_EQ(app->loadLastSkin(false), c.loaded) << c.name;
        EXPECT_EQ(wizard->loads, c.loads) << c.name;
        EXPECT_EQ(recordedLastSkin(), c.recorded ? c.recorded : "") << c.name;
        // The current pack is not reset between cases, so it says something only after a
        // successful load; after "none loads" it may still be the pack of an earlier case.
        if (c.loaded) {
            ASSERT_NE(manager->getCurrentPack(), nullptr) << c.name;
            EXPECT_EQ(std::string(manager->getCurrentPack()->getPath()->getName().text8()), c.recorded)
                << c.name;
        }
    }
}

// The cases show the order of the checks. missing.xml is neither on disk nor listed and gets the
// "not found" text, so the file is checked before the list. unlisted.xml exists but fails the list
// check. first.xml passes both and fails in the wizard, whose loadable set is empty here.
TEST_F(SkinChoice, loadSkinExplainsWhyASkinDidNotLoad) {
    wizard->failureText = u"Unexpected Tag!";
    wizard->failureContext = u"Line 3";
    struct Case {
        const char* name;
        const char* file;
        bool showErrors;
        std::u16string alert; // empty: none shown
    };
    // The "not found" alert quotes the full path, which depends on the temporary folder and has to
    // be built at run time; the alert for an unlisted skin quotes the name alone.
    String missingFull;
    folder.path("missing.xml").getFullPath(missingFull);
    const std::u16string missingPath(missingFull.text16());
    const Case cases[] = {
        {"missing", "missing.xml", true, u"Skin file '" + missingPath + u"' not found!"},
        {"not listed", "unlisted.xml", true,
         u"'unlisted.xml' is not a valid skin file for this application!"},
        {"parse failure", "first.xml", true, u"Skin parsing failed: Unexpected Tag!\nContext: Line 3"},
        {"quietly", "first.xml", false, u""},
    };
    for (const Case& c : cases) {
        // The alert count runs on from case to case, so only its difference tells whether this
        // load showed one.
        const int32 alertsBefore = UAlertController::countAlerts();
        EXPECT_FALSE(app->loadSkin(folder.path(c.file), c.showErrors)) << c.name;
        if (c.alert.empty()) {
            EXPECT_EQ(UAlertController::countAlerts(), alertsBefore) << c.name;
        } else {
            EXPECT_EQ(UAlertController::countAlerts(), alertsBefore + 1) << c.name;
            EXPECT_EQ(std::u16string(UAlertController::getLastText().text16()), c.alert) << c.name;
        }
        EXPECT_EQ(recordedLastSkin(), "") << c.name;
        EXPECT_EQ(manager->getCurrentPack(), nullptr) << c.name;
    }
}

TEST_F(SkinChoice, aLoadedSkinTellsTheSkinListenersAndAFailedOneDoesNot) {
    // Counts the skin loads it is told of.
    class Follower : public USkinListener {
    public:
        void skinChanged() override { told++; }
        int32 told = 0;
    };
    // Nothing here registers the follower: constructing it is enough for it to be told. The failed
    // load comes first, so the final count of 1 belongs to the successful one alone.
    Follower follower;
    wizard->loadable = {"first.xml"};
    EXPECT_FALSE(app->loadSkin(folder.path("last.xml"), false));
    EXPECT_EQ(follower.told, 0);
    EXPECT_TRUE(app->loadSkin(folder.path("first.xml"), false));
    EXPECT_EQ(follower.told, 1);
}

// The wizard would load first.xml, yet the refusal of canRecordSkin alone makes loadSkin return
// false, with no record and no current pack.
TEST_F(SkinChoice, aSkinTheApplicationDoesNotRecordCountsAsNotLoaded) {
    wizard->loadable = {"first.xml"};
    app->recordSkins = false;
    EXPECT_FALSE(app->loadSkin(folder.path("first.xml"), true));
    EXPECT_EQ(recordedLastSkin(), "");
    EXPECT_EQ(manager->getCurrentPack(), nullptr);
}

// Two entries start from the same colour and differ in their group, so a difference after the load
// can come only from the transform of the chassis group.
TEST_F(SkinChoice, loadedSkinTakesTheActiveColourTransforms) {
    auto* description = new UIDescription;
    const struct {
        const char16* name;
        const char16* group;
    } colours[] = {{u"knobRim", u"chassis"}, {u"plainRim", u""}};
    for (const auto& c : colours) {
        auto* entry =
            static_cast<UIColorElement*>(description->getScheme().createEntry(UIElement::kColor, c.name));
        entry->setColor(UColor(0xFF336699u));
        entry->setGroup(UIDescription::parseGroup(c.group));
    }
    wizard->setDescription(description);
    // Gives up the test's own reference; the wizard keeps the description alive for the findColor
    // calls below.
    description->release();
    wizard->loadable = {"first.xml"};

    auto* handler = new UColorGroupHandler;
    // The transform must exist and have its hue delta before loadSkin, because the load is what
    // applies it to the description's colours.
    UColorGroupHandler::addTransform(0x10000);
    UColorTransform* chassis = UColorGroupHandler::findTransform(0x10000);
    ASSERT_NE(chassis, nullptr);
    chassis->setDeltaHue(40);
    ASSERT_TRUE(app->loadSkin(folder.path("first.xml"), false));

    // Only the hue delta was set, so the expected colour is the original with 40 added to its hue
    // and lightness and saturation left alone. plainRim, without a group, must keep its exact
    // value.
    UColor expected(0xFF336699u);
    expected.adjustHLS(40, 0, 0);
    UColor found;
    ASSERT_TRUE(description->findColor("knobRim", found));
    EXPECT_TRUE(found == expected);
    ASSERT_TRUE(description->findColor("plainRim", found));
    EXPECT_TRUE(found == UColor(0xFF336699u));

    handler->release();
    // The deltas of the chassis group are kept in settings that outlast the handler; removing the
    // three keys keeps the hue of 40 from reaching later tests.
    if (FDefaults* settings = UColorGroupHandler::getSettings())
        for (const char* key :
             {"ColorTransformChassis(dH)", "ColorTransformChassis(dS)", "ColorTransformChassis(dL)"})
            settings->remove(key);
}

TEST(SkinManager, listsEachPathOnceAndMakesTheLoadedPackCurrent) {
    TempFolder folder("skins");
    ASSERT_TRUE(folder.ok());
    // Packs are validated: both are skin descriptions.
    for (const char* name : {"a.xml", "b.xml"}) folder.writeFile(name, "<skin/>");
    FSkinManager* manager = new FSkinManager;
    EXPECT_EQ(FSkinManager::instance(), manager);
    EXPECT_TRUE(manager->addPack(folder.path("a.xml")));
    EXPECT_TRUE(manager->addPack(folder.path("a.xml")));
    EXPECT_EQ(manager->countPacks(), 1);
    EXPECT_TRUE(manager->contains(folder.path("a.xml")));
    EXPECT_FALSE(manager->contains(folder.path("b.xml")));
    // A pack not listed yet is added when it becomes current.
    manager->setCurrentPack(folder.path("b.xml"), nullptr);
    EXPECT_EQ(manager->countPacks(), 2);
    EXPECT_EQ(manager->getCurrentPack(), manager->getPack(1));
    manager->setCurrentPack(folder.path("a.xml"), nullptr);
    EXPECT_EQ(manager->countPacks(), 2);
    EXPECT_EQ(manager->getCurrentPack(), manager->getPack(0));
    EXPECT_EQ(manager->getPack(2), nullptr);
    EXPECT_EQ(manager->getPack(-1), nullptr);
    // This is the only reference, so the release destroys the manager and the instance must read
    // null again.
    manager->release();
    EXPECT_EQ(FSkinManager::instance(), nullptr);
}

} // namespace
