// The audio edit methods' answers to the viewers' actions (which name runs what, and what the
// viewer is told), checked without and with events to work on, and the module's start-up with
// its two preferences.
#include "sequencer/model/audio/maudioeditmethods.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "tests/support/model/audiofunctionproject.h"
#include "tests/support/ui/filedpreferences.h"

namespace {

using AudioEditDispatch = AudioFunctionProject;

// Hands the viewer's action to the shared instance and returns its raw answer, because the table
// tells -1, 0, 1 and 5 apart. With checkOnly true the call asks what would happen; with false it
// runs the function. The action belongs to this helper and is released once the answer has been
// read.
int32 ask(IEditViewer* viewer, const char8* category, const char8* name, bool checkOnly) {
    auto* action = new GAction(category, name);
    const int32 answer = MAudioEditMethods::instance().interpretAction(viewer, action, checkOnly);
    action->release();
    return answer;
}

// One expected pair of answers for a category and name. Both parts count, and so does the case of
// the letters: "Bounce" under kAudio answers -1, while "bounce" answers 0.
struct DispatchCase {
    const char8* category;
    const char8* name;
    int32 withoutEvents; // checked on a viewer with an empty selection
    int32 withEvents;    // checked on a viewer with a selected event under the cursor
};

constexpr const char8* kAudio = MAudioEditMethods::kAudioCategory;
constexpr const char8* kEdit = MAudioEditMethods::kEditCategory;
constexpr const char8* kQuantize = MAudioEditMethods::kQuantizeCategory;

// The table is walked twice, once for each answer column. A name under the wrong category answers
// 0, as "Transport" with "Quantize" does, and one name may differ between categories: "Quantize"
// gives 1 under kAudio but -1 under kQuantize. "Remove Fades" shows the effect of the selection,
// going from -1 to 1 once there is an event with a fade to work on.
const DispatchCase kDispatch[] = {
    {kAudio, "To Origin", -1, -1},
    {kAudio, "Update Origin", -1, -1},
    {kAudio, "Open Process History", 1, 1},
    {kAudio, "Open Fade Editors", -1, -1},
    {kAudio, "Apply Fade Curve", -1, -1}, // without "Fade In" or "Fade Out"
    {kAudio, "Bounce", -1, -1},
    {kAudio, "Snap Point to Cursor", 1, 1},
    {kAudio, "Freeze Edits", -1, -1},
    {kAudio, "Crossfade", -1, -1},
    {kAudio, "Remove Fades", -1, 1},
    {kAudio, "Adjust Fades to Range", -1, -1},
    {kAudio, "Fade In to Cursor", -1, 1},
    {kAudio, "Fade Out to Cursor", -1, 1},
    {kAudio, "Strip Silence", -1, -1}, // never in a check
    {kAudio, "Events+Regions from Detect Silence", -1, -1},
    {kAudio, "Dissolve Part", -1, -1},
    {kAudio, "Events to Part", 0, 0},
    {kAudio, "Delete Overlaps", -1, 1},
    {kAudio, "Set Tempo From Event", -1, -1},
    {kAudio, "Set Definition From Tempo", -1, -1},
    {kAudio, "Stretch to Project Tempo", -1, -1},
    {kAudio, "Close Gaps", -1, -1},
    {kAudio, "Close Gaps (Crossfade)", -1, 1},
    {kAudio, "Increment Event Volume", -1, 1},
    {kAudio, "Decrement Event Volume", -1, 1},
    {kAudio, "Increment Fade In Length", -1, 1},
    {kAudio, "Decrement Fade In Length", -1, 1},
    {kAudio, "Increment Fade Out Length", -1, 1},
    {kAudio, "Decrement Fade Out Length", -1, 1},
    {kAudio, "Quantize", 1, 1},
    {kAudio, "bounce", 0, 0},
    {kAudio, "Simple Bounce", 0, 0},
    {kEdit, "Bounce", 0, 0},
    {kEdit, "Simple Bounce", 5, 5}, // the active context holds a track
    {kQuantize, "Quantize", -1, -1},
    {kQuantize, "Undo Quantize", 5, 5},
    {kQuantize, "Apply Fade Curve", 0, 0},
    {"Transport", "Quantize", 0, 0},
};

// The pass over the empty selection has to come first, since the events added afterwards stay for
// the rest of the test.
TEST_F(AudioEditDispatch, everyNameAnswersAsTheTableSaysAndAChecksChangesNothing) {
    for (const DispatchCase& c : kDispatch) {
        SCOPED_TRACE(testing::Message() << c.category << " / " << c.name);
        EXPECT_EQ(ask(viewer, c.category, c.name, true), c.withoutEvents);
    }
    // An event with a fade-in, overlapping another, under the cursor at 0 s.
    MAudioEvent* first = add(0.0, 2.0);
    // Fade lengths are counted in frames, unlike the seconds given to add, so half a second is 0.5
    // * kRate.
    first->setFadeInLength(0.5 * kRate);
    add(1.0, 2.0);
    // Taken after the events are in place, so that a difference at the end can come from nothing
    // but the checks in between.
    const std::string before = archiveBytes(trackNode);
    for (const DispatchCase& c : kDispatch) {
        SCOPED_TRACE(testing::Message() << c.category << " / " << c.name << " with events");
        EXPECT_EQ(ask(viewer, c.category, c.name, true), c.withEvents);
    }
    // The bytes would reveal a changed event, and the history count a step that was filed without
    // changing one.
    EXPECT_EQ(archiveBytes(trackNode), before);
    EXPECT_EQ(entries(), 0);
}

// Both calls really run the function instead of checking it. Without a viewer, or with the root
// context active, the answer is 0, where the table expects 5 for a context that holds a track.
TEST_F(AudioEditDispatch, simpleBounceNeedsAViewerWhoseContextHoldsATrack) {
    EXPECT_EQ(ask(nullptr, kEdit, "Simple Bounce", false), 0);
    viewer->setActiveContext(rootContext);
    EXPECT_EQ(ask(viewer, kEdit, "Simple Bounce", false), 0);
}

TEST(AudioEditMethodsModule, theStartUpFilesBothPreferencesAndTheModeFollowsItsValue) {
    // The module's state is static and may have been set up earlier in the same process, so the
    // test first brings it to the stopped state, in which the mode reads 0.
    MAudioEditMethods::terminate();
    EXPECT_EQ(MAudioEditMethods::getNewVersionMode(), 0);
    MAudioEditMethods::setNewVersionMode(2); // nothing without the value
    EXPECT_EQ(MAudioEditMethods::getNewVersionMode(), 0);
    {
        // The manager lives in this inner block, and terminate is called before the block ends,
        // while the manager still exists.
        GPreferenceManager manager;
        GPreferenceManager::install(&manager);
        ASSERT_TRUE(MAudioEditMethods::initialize());
        UMenuValue* value = MAudioEditMethods::getNewVersionModeValue();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->getMax(), 2);
        MAudioEditMethods::setNewVersionMode(MAudioEditMethods::kAssumeSkipping);
        EXPECT_EQ(MAudioEditMethods::getNewVersionMode(), 2);
        auto* shared = static_cast<GPreferenceValue*>(
            testsupport::filedUnderKey(manager, MAudioEditMethods::kNewVersionKey));
        ASSERT_NE(shared, nullptr);
        // The same pointer, not an equal number: the preference wraps the module's own value, so a
        // change through either is seen by both.
        EXPECT_EQ(shared->getValue(), static_cast<UValue*>(value));
        EXPECT_STREQ(shared->getGroup().text8(), "Audio");
        EXPECT_STREQ(shared->getKey().text8(), "New Version Mode");
        EXPECT_EQ(String(shared->getTitle()), String(u"On Processing Shared Clips"));
        // The choices in their order.
        const char16* choices[] = {u"Open Options Dialog", u"Assume New Versions", u"Assume Skipping"};
        ASSERT_EQ(value->getMenu()->countItems(), 3);
        // Tag and position must agree, because the mode is stored as a number: kAssumeSkipping is
        // 2 and has to mean the third entry.
        for (int32 i = 0; i < 3; ++i) {
            EXPECT_EQ(value->getMenu()->getItem(i)->getTitle(), String(choices[i])) << i;
            EXPECT_EQ(value->getMenu()->getItem(i)->getTag(), i) << i;
        }
        auto* preview = static_cast<GPreferenceValue*>(
            testsupport::filedUnderKey(manager, MAudioEditMethods::kLocalPreviewKey));
        ASSERT_NE(preview, nullptr);
        EXPECT_STREQ(preview->getGroup().text8(), "Transport");
        EXPECT_STREQ(preview->getKey().text8(), "Local Preview Start/Stop");
        EXPECT_EQ(String(preview->getTitle()), String(u"Playback Toggle triggers Local Preview"));
        MAudioEditMethods::terminate();
        EXPECT_EQ(MAudioEditMethods::getNewVersionMode(), 0);
    }
    EXPECT_TRUE(MAudioEditMethods::initialize()); // without a manager only the value is made
    EXPECT_NE(MAudioEditMethods::getNewVersionModeValue(), nullptr);
}

// Compares addresses, so an event must hand out the shared instance and not an equal object of its
// own.
TEST(AudioEditMethodsModule, audioEventsAnswerTheAudioEditMethods) {
    MAudioEvent event;
    EXPECT_EQ(event.getEditMethods(), &MAudioEditMethods::instance());
}

} // namespace
