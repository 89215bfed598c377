// The preference manager: its folder paths, what it refuses, the settings round trip, the presets
// of all preferences, the key commands of check boxes and option menus, and how the program makes
// and installs it.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/urect.h"
#include "tests/support/ui/filedpreferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char8* kManagerGroup = "PreferenceManagerTest";

class PreferenceManagerTest : public ::testing::Test {
protected:
    void SetUp() override { FDefaultPool::instance()->removeDefaults(kManagerGroup); }
    void TearDown() override { FDefaultPool::instance()->removeDefaults(kManagerGroup); }
    static FDefaults& group() { return *FDefaultPool::instance()->getDefaults(kManagerGroup, 0, true); }
};

std::string managerText8(const String& text) {
    return text.text8() ? std::string(text.text8()) : std::string();
}

TEST_F(PreferenceManagerTest, PathsFileFoldersCaseSensitivelyAndOnlyOnce) {
    GPreferenceManager manager;
    GTreeEntry* root = manager.getTree()->getRoot();
    EXPECT_EQ(managerText8(root->getOwnName()), "Preferences");
    struct Case {
        const char* what;
        std::vector<const char16*> path; // without the closing null
        const char16* title;
        int32 rootFoldersAfter;
    };
    const Case cases[] = {
        {"an empty path files under the root", {}, u"Top", 1},
        {"a new folder", {u"Audio"}, u"First", 2},
        {"the same folder again", {u"Audio"}, u"Second", 2},
        {"another case is another folder", {u"audio"}, u"Third", 3},
        {"a sub-folder of an existing one", {u"Audio", u"Record"}, u"Fourth", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<const char16*> path = c.path;
        path.push_back(nullptr);
        ASSERT_TRUE(manager.addPreference(new GPreference(c.title), path.data()));
        EXPECT_EQ(root->subEntryCount(), c.rootFoldersAfter);
        std::vector<const char16*> titled = c.path;
        titled.push_back(c.title);
        titled.push_back(nullptr);
        GPreference* found = manager.findPreference(titled.data());
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->getTitle(), String(c.title));
    }
    const char16* audio[] = {u"Audio", nullptr};
    EXPECT_EQ(manager.findPreference(audio), nullptr) << "a folder is no preference";
    EXPECT_EQ(manager.findEntry(nullptr, false), root);
    const char16* missing[] = {u"Video", nullptr};
    EXPECT_EQ(manager.findEntry(missing, false), nullptr);
    EXPECT_EQ(root->subEntryCount(), 3) << "a lookup makes nothing";
    const char16* throughPage[] = {u"Top", u"Below", nullptr};
    ASSERT_TRUE(manager.addPreference(new GPreference(u"Leaf"), throughPage))
        << "a path may lead through a page";
    std::vector<GPreference*> direct;
    EXPECT_TRUE(manager.collectPreferences(audio, direct));
    ASSERT_EQ(direct.size(), 2u) << "the direct entries only";
    EXPECT_EQ(direct[0]->getTitle(), String(u"First"));
    std::vector<GPreference*> none;
    EXPECT_FALSE(manager.collectPreferences(missing, none));
}

TEST_F(PreferenceManagerTest, FilingSetsTheSortKeyAndOnlyPagesStayExpandable) {
    GPreferenceManager manager;
    const char16* path[] = {u"Editing", nullptr};
    auto* value = new GPreferenceValue(GPreferenceValue::kCheckBox, u"Switch");
    ASSERT_TRUE(manager.addPreference(value, path, "z Controls"));
    ASSERT_TRUE(manager.addPreference(new GPreference(u"Page"), path, nullptr));
    EXPECT_STREQ(value->getSortKey().text8(), "z Controls");
    GTreeEntry* folder = manager.findEntry(path, false);
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->isExpandable());
    EXPECT_FALSE(folder->getSubEntryAt(0)->isExpandable()) << "a value preference has no page";
    EXPECT_TRUE(folder->getSubEntryAt(1)->isExpandable());
    EXPECT_FALSE(manager.addPreference(nullptr, path));
    EXPECT_TRUE(manager.removePreference(value));
    EXPECT_FALSE(manager.removePreference(value));
}

int managerHookCalls = 0;

void countingManagerHook() {
    ++managerHookCalls;
}

TEST_F(PreferenceManagerTest, TheProgramMakesItByClassNameAndInstallsIt) {
    EXPECT_EQ(GPreferenceManager::instance(), nullptr);
    GPreferenceManager::addCreationHook(&countingManagerHook);
    GPreferenceManager::addCreationHook(&countingManagerHook);
    managerHookCalls = 0;
    FUnknown* made = ClassFactory::instance()->createInstance("GPreferenceManager");
    ASSERT_NE(made, nullptr);
    CmObject* object = castToCmObject(made);
    ASSERT_TRUE(object && object->isTypeOf("GPreferenceManager"));
    auto* manager = static_cast<GPreferenceManager*>(object);
    EXPECT_EQ(GPreferenceManager::instance(), nullptr) << "made is not installed";
    EXPECT_EQ(managerHookCalls, 0);
    GPreferenceManager::install(manager);
    EXPECT_EQ(GPreferenceManager::instance(), manager);
    EXPECT_EQ(managerHookCalls, 1) << "a hook added twice runs once";
    EXPECT_FALSE(manager->arePresetsEnabled());
    EXPECT_FALSE(manager->areKeyCommandsEnabled());
    EXPECT_FALSE(manager->isStoreMarkedOnly());

    auto* copy = static_cast<GPreferenceManager*>(manager->clone());
    EXPECT_EQ(copy->getTree(), manager->getTree()) << "the copy shares the tree";
    EXPECT_EQ(GPreferenceManager::instance(), manager);
    manager->release();
    EXPECT_EQ(GPreferenceManager::instance(), nullptr) << "it uninstalls itself when it goes";
    const char16* path[] = {u"Kept", nullptr};
    EXPECT_TRUE(copy->addPreference(new GPreference(u"Page"), path))
        << "the shared tree outlives the original";
    copy->release();
}

TEST_F(PreferenceManagerTest, RestoreAllAndStoreAllMoveEverySettingThroughTheGroups) {
    testsupport::InstalledPreferenceManager manager;
    bool first = false;
    bool second = true;
    const char16* general[] = {u"General", nullptr};
    const char16* deep[] = {u"General", u"More", nullptr};
    auto* one = new GPrefBoolValue(u"One", &first);
    one->setSettingsKey(kManagerGroup, "One");
    auto* two = new GPrefBoolValue(u"Two", &second);
    two->setSettingsKey(kManagerGroup, "Two");
    ASSERT_TRUE(manager->addPreference(one, deep));
    ASSERT_TRUE(manager->addPreference(two, general));
    group().setInt("One", int64(1));
    group().setInt("Two", int64(0));
    // Before the settings were read nothing is written over them.
    first = true;
    manager->storeAll();
    EXPECT_EQ(group().getInt("One"), 1);
    EXPECT_EQ(group().getInt("Two"), 0);
    EXPECT_FALSE(manager->wasRestored());
    manager->restoreAll();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    first = false;
    second = true;
    manager->storeAll();
    EXPECT_EQ(group().getInt("One"), 0);
    EXPECT_EQ(group().getInt("Two"), 1);
}

TEST_F(PreferenceManagerTest, AllPreferencesBecomeOneAttributeSetAndBack) {
    GPreferenceManager manager;
    bool flag = true;
    const char16* general[] = {u"General", nullptr};
    const char16* editing[] = {u"Editing", nullptr};
    auto* switchPreference = new GPrefBoolValue(u"Switch", &flag);
    switchPreference->setSettingsKey(kManagerGroup, "Switch");
    auto* level = new GPreferenceValue(GPreferenceValue::kValueBox, u"Level");
    level->setPresetKey("Level Only");
    level->getValue()->setValue(12);
    ASSERT_TRUE(manager.addPreference(switchPreference, general));
    ASSERT_TRUE(manager.addPreference(level, editing));
    ASSERT_TRUE(manager.addPreference(new GPreference(u"Unkeyed"), editing));

    FAttributes all;
    ASSERT_TRUE(manager.storeAttributes(all));
    const std::string switchKey = std::string(kManagerGroup) + "Switch";
    ASSERT_NE(all.getAttributes(switchKey.c_str()), nullptr);
    ASSERT_NE(all.getAttributes("Level Only"), nullptr);

    // Marked pages only: the folder "Editing" is marked, "General" is not.
    manager.setStoreMarkedOnly(true);
    manager.findEntry(editing, false)->setFlag(GTreeEntry::kMark, true);
    FAttributes marked;
    manager.storeAttributes(marked);
    EXPECT_EQ(marked.getAttributes(switchKey.c_str()), nullptr);
    EXPECT_NE(marked.getAttributes("Level Only"), nullptr);
    manager.setStoreMarkedOnly(false);

    flag = false;
    level->getValue()->setValue(3);
    // Outside data: an integer where a nested set belongs changes nothing.
    all.remove("Level Only");
    all.setInt("Level Only", 99);
    ASSERT_TRUE(manager.restoreAttributes(all));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(switchPreference->isTouched());
    EXPECT_EQ(level->getValue()->getValue(), 3);
    EXPECT_FALSE(level->isTouched());
}

// Command targets see the actions the tests send; the manager is one while its flag is on.
int32 sendPreferenceAction(GPreferenceManager& manager, const char8* message, const char8* category,
                           const String& name, const char16* title) {
    auto* action = new GAction(category, name.text8());
    action->setTitle(title);
    FMessage request(message);
    request.setObject(GAction::kActionAttribute, action, 1);
    return manager.handleMessage(&request);
}

TEST_F(PreferenceManagerTest, KeyCommandsStepCheckBoxesAndMenusByTheirEnglishNames) {
    GCommandManager* commands = GCommandManager::instance();
    ASSERT_NE(commands, nullptr);
    const bool locked = commands->isLocked();
    commands->setLocked(false);
    {
        GPreferenceManager manager;
        const char16* general[] = {u"General", nullptr};
        auto* before = new GPreferenceValue(GPreferenceValue::kCheckBox, u"Before");
        ASSERT_TRUE(manager.addPreference(before, general));
        EXPECT_TRUE(before->getCommandName().isEmpty()) << "no key command while the flag is off";
        manager.setKeyCommandsEnabled(true);

        struct Case {
            const char* what;
            int32 kind;
            bool noKeyCommand;
            const char8* expectedName; // empty: none
        };
        const Case cases[] = {
            {"check box", GPreferenceValue::kCheckBox, false, "General - Check"},
            {"option menu", GPreferenceValue::kOptionMenu, false, "General - Menu"},
            {"value box: none", GPreferenceValue::kValueBox, false, ""},
            {"suppressed", GPreferenceValue::kCheckBox, true, ""},
        };
        const char16* titles[] = {u"Check", u"Menu", u"Box", u"Quiet"};
        std::vector<GPreferenceValue*> filed;
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.what);
            UValue* value = nullptr;
            if (c.kind == GPreferenceValue::kOptionMenu) {
                const char16* texts[] = {u"A", u"B", u"C", nullptr};
                value = new UStringListValue(texts);
            }
            auto* preference = new GPreferenceValue(c.kind, titles[i], value);
            ASSERT_TRUE(manager.addPreference(preference, general, nullptr, c.noKeyCommand));
            EXPECT_STREQ(preference->getCommandName().text8(), c.expectedName);
            if (c.expectedName[0]) {
                GCommand* command =
                    commands->findCommand(GPreferenceManager::kCommandCategory, c.expectedName);
                ASSERT_NE(command, nullptr);
            }
            filed.push_back(preference);
        }

        const String checkName(u"General - Check");
        const String menuName(u"General - Menu");
        EXPECT_EQ(sendPreferenceAction(manager, GAction::kCanInterpretMessage, "Preferences",
                                       String(u"Anything"), u"x"),
                  1);
        EXPECT_EQ(sendPreferenceAction(manager, GAction::kInterpretMessage, "Other", checkName, u"x"), 0)
            << "another category";
        EXPECT_EQ(sendPreferenceAction(manager, GAction::kInterpretMessage, "Preferences",
                                       String(u"General - Gone"), u"x"),
                  0)
            << "a command whose preference is gone is not interpreted";
        for (int32 expected : {1, 0, 1}) {
            EXPECT_EQ(
                sendPreferenceAction(manager, GAction::kInterpretMessage, "Preferences", checkName, u"Check"),
                1);
            EXPECT_EQ(filed[0]->getValue()->getValue(), expected);
        }
        for (int32 expected : {1, 2, 0}) {
            EXPECT_EQ(
                sendPreferenceAction(manager, GAction::kInterpretMessage, "Preferences", menuName, u"Menu"),
                1);
            EXPECT_EQ(filed[1]->getValue()->getValue(), expected);
        }
        // While the dialog shows it the command changes nothing and still counts.
        // The dialog shows it (the control, when the window side builds one, is the page's).
        if (UView* control = filed[0]->createView(URect())) control->release();
        EXPECT_EQ(
            sendPreferenceAction(manager, GAction::kInterpretMessage, "Preferences", checkName, u"Check"), 1);
        EXPECT_EQ(filed[0]->getValue()->getValue(), 1);
        filed[0]->closeView();
        manager.setKeyCommandsEnabled(false);
        commands->removeCategory(GPreferenceManager::kCommandCategory);
    }
    commands->setLocked(locked);
}

TEST_F(PreferenceManagerTest, FolderPathsTranslateEachEnglishName) {
    GPreferencePath path(u"Editing/Project & Mixer");
    const char16** elements = path.add(u"Title");
    ASSERT_NE(elements[0], nullptr);
    EXPECT_EQ(std::u16string(elements[0]), u"Editing");
    EXPECT_EQ(std::u16string(elements[1]), u"Project & Mixer");
    EXPECT_EQ(std::u16string(elements[2]), u"Title");
    EXPECT_EQ(elements[3], nullptr);
    GPreferencePath empty(u"");
    EXPECT_EQ(empty.elements()[0], nullptr);
}

} // namespace
