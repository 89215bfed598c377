#include "sequencer/ui/tools/geditmodifierpreference.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/win/urect.h"
#include "tests/support/outsidetool.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/filedpreferences.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char8* kPageTestGroup = "Page Test Size Objects";

struct MadeView {
    URect frame;
    GEditModifierPool* pool = nullptr;
    int32 count = 0;
} madeView;

UView* recordViewRequest(const URect& frame, GEditModifierPool* pool) {
    madeView.frame = URect(frame.rect);
    madeView.pool = pool;
    ++madeView.count;
    return nullptr;
}

// A group of the global pool as code registers it, put back to its built-in masks for each test;
// the page works on a fresh defaults snapshot and without the window side's view.
class ModifierPage : public ::testing::Test {
protected:
    void SetUp() override {
        GEditModifierPool* global = GEditModifierPool::instance();
        ASSERT_NE(global, nullptr);
        group = global->getModifiers(kPageTestGroup);
        if (!group) {
            group = new GEditModifiers(kPageTestGroup);
            global->addModifiers(group);
            group->release();
        }
        group->setModifier("Disable Snapping", 4);
        group->setModifier("Repeat Event", 2);
        group->setModifier("Common Position", 0);
        GEditModifierPreference::releaseDefaultsSnapshot();
        previousMaker = GEditModifierPreference::setViewMaker(&recordViewRequest);
        madeView = MadeView();
    }
    void TearDown() override {
        GEditModifierPreference::setViewMaker(previousMaker);
        GEditModifierPreference::releaseDefaultsSnapshot();
    }

    // Stored page attributes binding the test group's functions.
    static FAttributes* storedMasks(const char* snapping, const char* repeat) {
        auto* tree = new FAttributes;
        auto* masks = new FAttributes;
        masks->setString8("Disable Snapping", snapping);
        masks->setString8("Repeat Event", repeat);
        tree->setObject(kPageTestGroup, masks, true);
        return tree;
    }

    GEditModifiers* group = nullptr;
    GEditModifierPreference::ViewMaker previousMaker = nullptr;
};

} // namespace

TEST_F(ModifierPage, resetBringsBackTheMasksFromBeforeTheFirstStoredSettings) {
    GEditModifierPreference page;
    FAttributes* stored = storedMasks("Shift", "Alt");
    ASSERT_TRUE(page.restoreAttributes(*stored));
    stored->release();
    EXPECT_EQ(group->getModifier("Disable Snapping"), 1);
    ASSERT_NE(GEditModifierPreference::getDefaultsSnapshot(), nullptr);

    page.createView(URect(FRect(0, 0, 200, 300)));
    GEditModifierPool* copy = page.getEditCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(madeView.pool, copy) << "the view shows the edit copy";
    GEditModifiers* edited = copy->getModifiers(kPageTestGroup);
    ASSERT_NE(edited, nullptr);
    EXPECT_NE(edited, group);
    edited->setModifier("Repeat Event", 8);
    EXPECT_EQ(group->getModifier("Repeat Event"), 2) << "edits stay in the copy until applied";

    page.resetToDefault();
    EXPECT_EQ(edited->getModifier("Disable Snapping"), 4);
    EXPECT_EQ(edited->getModifier("Repeat Event"), 2);
    EXPECT_EQ(group->getModifier("Disable Snapping"), 1) << "not applied yet";
    page.apply();
    EXPECT_EQ(group->getModifier("Disable Snapping"), 4);

    FAttributes* later = storedMasks("Meta", "Alt");
    ASSERT_TRUE(page.restoreAttributes(*later));
    later->release();
    EXPECT_EQ(edited->getModifier("Disable Snapping"), 8) << "while open the copy restores";
    EXPECT_EQ(group->getModifier("Disable Snapping"), 4);
    page.resetToDefault();
    EXPECT_EQ(edited->getModifier("Disable Snapping"), 4) << "the snapshot is taken once";

    page.closeView();
    EXPECT_EQ(page.getEditCopy(), nullptr);
    page.resetToDefault(); // without a copy: nothing
}

TEST_F(ModifierPage, storesTheCopyWhileOpenElseTheGlobalPool) {
    GEditModifierPreference page;
    FAttributes closed;
    ASSERT_TRUE(page.storeAttributes(closed));
    ASSERT_NE(closed.getAttributes(kPageTestGroup), nullptr);
    page.createView(URect(FRect(0, 0, 400, 300)));
    page.getEditCopy()->getModifiers(kPageTestGroup)->setModifier("Common Position", 1);
    FAttributes open;
    ASSERT_TRUE(page.storeAttributes(open));
    String text;
    ASSERT_TRUE(open.getAttributes(kPageTestGroup)->getString("Common Position", text));
    EXPECT_STREQ(text.text8(), "Shift");
    ASSERT_TRUE(closed.getAttributes(kPageTestGroup)->getString("Common Position", text));
    EXPECT_STREQ(text.text8(), "none");
}

TEST_F(ModifierPage, theViewIsAtLeast350PixelsWide) {
    GEditModifierPreference page;
    const struct {
        FRect given;
        int32 width;
    } rows[] = {{FRect(10, 0, 110, 200), 350}, {FRect(0, 0, 350, 200), 350}, {FRect(0, 0, 500, 200), 500}};
    for (const auto& row : rows) {
        page.createView(URect(row.given));
        EXPECT_EQ(madeView.frame.rect.left, row.given.left);
        EXPECT_EQ(madeView.frame.rect.getWidth(), row.width);
        EXPECT_EQ(madeView.frame.rect.getHeight(), 200);
    }
    EXPECT_EQ(madeView.count, 3);
    GEditModifierPreference::setViewMaker(nullptr);
    EXPECT_EQ(page.createView(URect(FRect(0, 0, 10, 10))), nullptr);
}

TEST_F(ModifierPage, theManagerKeepsThePageUnderItsPresetKeyAndRestoresItLater) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    ScopedEnv configHome("XDG_CONFIG_HOME", temp.nativeOf("config"));
    GPreferenceManager manager;
    GPreferenceManager::install(&manager);
    ASSERT_EQ(GPreferenceManager::instance(), &manager);
    auto* page = new GEditModifierPreference;
    ASSERT_TRUE(manager.addPreference(page, GPreferencePath(u"Editing"), GEditModifierPreference::kPageName));
    EXPECT_EQ(GEditModifierPreference::getDefaultsSnapshot(), nullptr)
        << "nothing loaded while groups register";
    EXPECT_EQ(String(page->getTitle()), String(u"Tool Modifiers"));

    FAttributes preferences;
    manager.storeAttributes(preferences);
    FAttributes* kept = preferences.getAttributes(GEditModifierPreference::kStorageKey);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept->getAttributes(kPageTestGroup), nullptr);
    kept->getAttributes(kPageTestGroup)->setString8("Repeat Event", "Shift+Alt");
    manager.restoreAttributes(preferences);
    EXPECT_EQ(group->getModifier("Repeat Event"), 3);
    EXPECT_TRUE(page->isTouched()) << "a preset was restored into it";
    manager.restoreAll();
    EXPECT_FALSE(page->loadSettings()) << "no settings file yet";
    EXPECT_EQ(group->getModifier("Repeat Event"), 3);
}

TEST_F(ModifierPage, theSettingsFileIsWellFormedAndReadsBack) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    ScopedEnv configHome("XDG_CONFIG_HOME", temp.nativeOf("config"));
    FNPath::setApplicationFolderNames(u"Tolvane", u"Modifier Test");
    const std::string file = "config/Tolvane/Modifier Test_64/Edit Modifiers.xml";
    GEditModifierPreference page;
    group->setModifier("Common Position", 5);
    ASSERT_TRUE(page.saveSettings());
    ASSERT_TRUE(temp.exists(file));
    const std::string document = temp.readFile(file);
    EXPECT_TRUE(passesXmllint(document));
    EXPECT_NE(document.find("<EditModifiers"), std::string::npos);
    EXPECT_NE(document.find("Shift+Ctrl"), std::string::npos);

    group->setModifier("Common Position", 0);
    group->setModifier("Disable Snapping", 1);
    ASSERT_TRUE(page.loadSettings());
    EXPECT_EQ(group->getModifier("Common Position"), 5);
    EXPECT_EQ(group->getModifier("Disable Snapping"), 4);

    temp.writeFile(file, "<EditModifiers><broken");
    temp.writeFile("config/Tolvane/Modifier Test_64/Edit Modifiers_old.xml", "");
    group->setModifier("Repeat Event", 8);
    page.loadSettings();
    EXPECT_EQ(group->getModifier("Repeat Event"), 8) << "a damaged file changes nothing";
    FNPath::setApplicationFolderNames(nullptr, nullptr);
}
