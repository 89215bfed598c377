// The track events' preference: filed once with the preference manager, kept under its own key
// and bound to the selection mirroring; the obsolete record entry removed from the defaults.
#include "sequencer/model/project/mtrackeventpreferences.h"

#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/support/ui/filedpreferences.h"

#include <gtest/gtest.h>

namespace {

using namespace TrackEventPreferences;

TEST(TrackEventPreferencesTest, theSwitchIsFiledOnceWithAManagerAndDrivesTheMirroring) {
    // This first call runs before the test has installed its manager. The lookup below must then
    // find nothing under the key, so a call made too early leaves nothing behind to be filed
    // later.
    registerPreferences();
    auto* manager = testsupport::installedManager();
    ASSERT_EQ(GPreferenceManager::instance(), manager);
    ASSERT_EQ(testsupport::filedUnderKey(*manager, kSyncSelectionKey, kEditSection), nullptr);
    registerPreferences();
    const int32 filed = testsupport::countFiled(*manager);
    // A repeated call must not file a second entry, so the count is compared with the one taken
    // after the first successful filing.
    registerPreferences();
    EXPECT_EQ(testsupport::countFiled(*manager), filed);

    GPreference* found = testsupport::filedUnderKey(*manager, kSyncSelectionKey, kEditSection);
    ASSERT_NE(found, nullptr);
    // The static_cast below has no check of its own, so the type name is asserted first and the
    // test stops on a mismatch.
    ASSERT_TRUE(found->isTypeOf("GPrefBoolValue"));
    auto* preference = static_cast<GPrefBoolValue*>(found);
    EXPECT_STREQ(preference->getGroup().text8(), kEditSection);
    EXPECT_STREQ(preference->getKey().text8(), kSyncSelectionKey);
    // The addresses are compared, not the values: the preference must be bound to the very flag
    // that the mirroring reads.
    EXPECT_EQ(preference->getVariable(), &syncSelectionFlag());

    for (int32 value : {0, 1}) {
        SCOPED_TRACE(value);
        preference->getValue()->setValueWith(value, true);
        EXPECT_EQ(MTrackEvent::isSyncProjectAndMixerSelection(), value != 0);
    }
    // The manager and the mirroring flag outlive the test body, so both are put back here by hand.
    delete manager;
    MTrackEvent::setSyncProjectAndMixerSelection(true);
}

// The obsolete entry goes once a preference manager exists; the group's other entries stay.
TEST(TrackEventPreferencesTest, theObsoleteRecordEntryIsRemovedWhenPreferencesExist) {
    FDefaultPool* pool = FDefaultPool::instance();
    ASSERT_NE(pool, nullptr);
    const char8* kept = "Kept Beside";
    // The pass without a manager comes first. It shows that the call reports success yet leaves
    // the obsolete entry in place.
    for (bool withManager : {false, true}) {
        SCOPED_TRACE(withManager);
        GPreferenceManager* manager = withManager ? testsupport::installedManager() : nullptr;
        ASSERT_TRUE(pool->setString8(kRecordSection, kObsoleteRecordOnSelectKey, "1"));
        ASSERT_TRUE(pool->setString8(kRecordSection, kept, "1"));
        EXPECT_TRUE(removeObsoleteEntries());
        FDefaults* group = pool->getDefaults(kRecordSection, 0, false);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->contains(kObsoleteRecordOnSelectKey), !withManager);
        EXPECT_TRUE(group->contains(kept));
        delete manager;
    }
    // The pool is a shared instance, so the group written here is taken out again for later tests.
    pool->removeDefaults(kRecordSection);
}

} // namespace
