// The live application's preference manager: made by class name and installed before any
// start-up procedure, it files the components' preferences (the control modes among them) and
// moves them through the settings file: restored after it is read, stored before it is written.
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "tests/app/pmarrickliveapplicationtesting.h"
#include "tests/support/ui/filedpreferences.h"

namespace {

TEST_F(LiveApplicationTest, theManagerFilesTheControlModesAndMovesThemThroughTheSettingsFile) {
    GPreferenceManager* manager = GPreferenceManager::instance();
    ASSERT_NE(manager, nullptr) << "installed when the application is made";
    EXPECT_STREQ(manager->getClassName(), "GPreferenceManager");
    EXPECT_FALSE(manager->arePresetsEnabled());
    EXPECT_FALSE(manager->areKeyCommandsEnabled());
    ASSERT_TRUE(app->startup());

    struct Case {
        const char16* folder;
        const char16* title;
        const char8* key;
    };
    const Case cases[] = {
        {u"Editing/Controls", u"Slider Mode", "Slider Mode"},
        {u"Editing/Controls", u"Knob Mode", "Knob Mode"},
        {u"General", u"Show Tips", "Show Tips"},
        {u"Editing", u"Drag Delay", "Drag Delay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        GPreference* filed = testsupport::filedAt(*manager, c.folder, c.title);
        ASSERT_NE(filed, nullptr);
        EXPECT_STREQ(filed->getGroup().text8(), GApplication::kPreferenceGroup);
        EXPECT_STREQ(filed->getKey().text8(), c.key);
    }

    const int16 sliderBefore = GApplication::sliderMode;
    const int16 knobBefore = GApplication::knobMode;
    FDefaultPool* pool = FDefaultPool::instance();
    ASSERT_NE(pool, nullptr);
    pool->setInt(GApplication::kPreferenceGroup, "Slider Mode", int64(2));
    pool->setInt(GApplication::kPreferenceGroup, "Knob Mode", int64(0));
    ASSERT_TRUE(pool->afterLoad());
    EXPECT_EQ(GApplication::sliderMode, 2) << "restored after the settings file was read";
    EXPECT_EQ(GApplication::knobMode, 0);

    GApplication::sliderMode = 3;
    ASSERT_TRUE(pool->save(true));
    int32 stored = -1;
    ASSERT_TRUE(pool->getInt(GApplication::kPreferenceGroup, "Slider Mode", stored));
    EXPECT_EQ(stored, 3) << "stored before the settings file was written";
    GApplication::sliderMode = sliderBefore;
    GApplication::knobMode = knobBefore;

    // A preference filed after the settings were read (a device made later) takes its stored
    // setting as it is filed.
    pool->setInt(GApplication::kPreferenceGroup, "Late Switch", int64(1));
    bool late = false;
    auto* preference = new GPrefBoolValue(u"Late Switch", &late);
    preference->setSettingsKey(GApplication::kPreferenceGroup, "Late Switch");
    const char16* folder[] = {u"General", nullptr};
    ASSERT_TRUE(manager->addPreference(preference, folder));
    EXPECT_TRUE(late);
    preference->bind(nullptr);
    pool->getDefaults(GApplication::kPreferenceGroup)->remove("Late Switch");
}

} // namespace
