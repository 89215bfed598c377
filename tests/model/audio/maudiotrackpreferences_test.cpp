// The audio tracks' preferences: filed once under their pages and keys, bound to the program's
// flags, the muted-events value on above 0, and the track events' record on selection.
#include "sequencer/model/audio/maudiotrackpreferences.h"

#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/support/ui/filedpreferences.h"

#include <gtest/gtest.h>

namespace {

class AudioTrackPreferencesTest : public testing::Test {
protected:
    void TearDown() override {
        AudioTrackPreferences::setPlayMutedAsDeleted(false);
        delete manager;
    }
    GPreferenceValue* find(const char16* page, const char8* key) {
        GPreference* found = testsupport::filedUnderKey(*manager, key);
        EXPECT_NE(found, nullptr);
        if (found) {
            EXPECT_EQ(testsupport::folderOf(*manager, found), String(page)) << "filed on its page";
        }
        return found && found->isTypeOf("GPreferenceValue") ? static_cast<GPreferenceValue*>(found) : nullptr;
    }
    GPreferenceManager* manager = nullptr;
};

TEST_F(AudioTrackPreferencesTest, areFiledOnceAndSetTheProgramsFlags) {
    AudioTrackPreferences::registerPreferences();
    manager = testsupport::installedManager();
    const int32 before = testsupport::countFiled(*manager);
    AudioTrackPreferences::registerPreferences();
    AudioTrackPreferences::registerPreferences();
    ASSERT_EQ(testsupport::countFiled(*manager), before + 3);

    struct Case {
        const char16* page;
        const char8* key;
        const char8* section;
        int32 value;
        bool (*flag)();
    } cases[] = {
        {AudioTrackPreferences::kRecordAudioPage, AudioTrackPreferences::kImagesKey,
         AudioTrackPreferences::kAudioRecordSection, 1, &AudioTrackPreferences::createImagesDuringRecord},
        {AudioTrackPreferences::kEditingAudioPage, MAudioEvent::kMutedAsDeletedKey,
         MAudioEvent::kMutedAsDeletedSection, 2, &AudioTrackPreferences::playMutedAsDeleted},
        {AudioTrackPreferences::kProjectMixerPage, AudioTrackPreferences::kRecordOnSelectionKey,
         AudioTrackPreferences::kRecordSection, 1, &AudioTrackPreferences::recordOnSelection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        GPreferenceValue* preference = find(c.page, c.key);
        ASSERT_NE(preference, nullptr);
        EXPECT_STREQ(preference->getGroup().text8(), c.section);
        EXPECT_STREQ(preference->getKey().text8(), c.key);
        preference->getValue()->setValueWith(c.value, true);
        EXPECT_TRUE(c.flag());
        preference->getValue()->setValueWith(0, true);
        EXPECT_FALSE(c.flag());
    }
}

TEST_F(AudioTrackPreferencesTest, audioTrackEventsRecordOnSelectionAsThePreferenceSays) {
    manager = testsupport::installedManager();
    AudioTrackPreferences::registerPreferences();
    GPreferenceValue* preference =
        find(AudioTrackPreferences::kProjectMixerPage, AudioTrackPreferences::kRecordOnSelectionKey);
    ASSERT_NE(preference, nullptr);
    auto* event = new MAudioTrackEvent;
    for (int32 on : {1, 0}) {
        preference->getValue()->setValueWith(on, true);
        EXPECT_EQ(event->recordFollowsSelection(), on == 1);
    }
    event->release();
    EXPECT_TRUE(AudioTrackPreferences::setPlayMutedAsDeleted(true));
    EXPECT_FALSE(AudioTrackPreferences::setPlayMutedAsDeleted(true));
}

} // namespace
