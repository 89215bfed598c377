// The transport's tempo controller over a project tempo track that the engine converts with:
// the values following the track, the rehearsal switch in rehearsal mode, typed tempos, and the
// master switch with and without the Control modifier.
#include "sequencer/model/time/tempo/mtempotrackevent.h"
#include "sequencer/model/time/tempo/ttempocontroller.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/values/ufloatvalue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Plays the controller's owner: a test sets the modifier keys that the controller will read, and
// counts how often it reports a modification.
class FakeOwner : public ITempoControllerOwner {
public:
    int32 getModifiers() override { return modifiers; }
    void resetModifiers() override { modifiers = 0; }
    void markModified() override { ++modified; }

    int32 modifiers = 0;
    int modified = 0;
};

// The dispatch hook is a plain function with no access to the fixture, so it records into this
// static list. The list outlives each test, and SetUp empties it.
std::vector<std::string>& performed() {
    static std::vector<std::string> commands;
    return commands;
}

int32 tempoRecordCommand(GCommand& command, int32, bool execute) {
    // Calls that do not execute leave no record, so the list holds only commands that were really
    // run, as "category/name".
    if (execute) {
        String category(command.getCategory());
        String name(command.getName());
        category.toMultiByte();
        name.toMultiByte();
        performed().push_back(std::string(category.text8()) + "/" + name.text8());
    }
    return 1;
}

// The cast is unchecked and holds only while the controller's tempo value is a UFloatValue.
float tempoOf(TTempoController& controller) {
    return static_cast<UFloatValue*>(controller.getTempoValue())->getValueFloat();
}

class TempoControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<TGTransport>();
        // 100 BPM differs from the 120 that a new controller shows, so a test can tell whether the
        // value came from the track.
        track = new MTempoTrackEvent(100.f);
        engine->setTempoSignatureTracks(track, nullptr);
        controller = new TTempoController(nullptr, &owner);
        performed().clear();
    }
    void TearDown() override {
        // The controller goes first, while the engine and track still exist; then the engine lets
        // go of the track before the fixture gives up its own reference.
        controller->release();
        engine->setTempoSignatureTracks(nullptr, nullptr);
        track->release();
        engine.reset();
        // The hook is global and would otherwise stay in place for later tests.
        GCommandManager::setDispatchHook(nullptr);
    }
    // Puts the track into rehearsal mode at the given tempo and then updates the controller by
    // hand, so that its values show the new state before a test acts on them.
    void rehearse(float bpm) {
        track->setRehearsalTempo(bpm);
        track->setRehearsalMode(true);
        controller->updateFromTempoTrack(engine->getTempoTrack(), 0.0);
    }
    // Goes through the plug as an edit by the user does, so the controller reacts to it;
    // updateFromTempoTrack only shows values.
    void press(UValue* value, int32 state) { value->getPlug()->setValueEdited(state); }

    std::unique_ptr<TGTransport> engine;
    MTempoTrackEvent* track = nullptr;
    FakeOwner owner;
    TTempoController* controller = nullptr;
};

TEST_F(TempoControllerTest, ValuesFollowTheTrackWithoutReachingTheEdits) {
    EXPECT_STREQ(controller->getClassName(), "FController");
    EXPECT_EQ(controller->findValue("tempo"), controller->getTempoValue());
    EXPECT_EQ(controller->findValue("rehearsalTempo"), controller->getRehearsalValue());
    EXPECT_EQ(controller->findValue("masterOn"), controller->getMasterValue());
    // Attaching a track to the engine does not change what is shown: the controller keeps its
    // initial 120 until the first update.
    EXPECT_FLOAT_EQ(tempoOf(*controller), 120.f);
    EXPECT_FLOAT_EQ(controller->getSavedTempo(), 120.f);

    EXPECT_EQ(TTempoController::transportTempoTrack(), static_cast<TTempoTrack*>(track));
    EXPECT_EQ(TTempoController::projectTempoTrack(), track);
    controller->updateFromTempoTrack(engine->getTempoTrack(), 0.0);
    EXPECT_FLOAT_EQ(tempoOf(*controller), 100.f);
    // The master value is the reverse of rehearsal mode: 1 while the track's own tempo map rules,
    // 0 in rehearsal.
    EXPECT_EQ(controller->getMasterValue()->getValue(), 1);
    rehearse(80.f);
    EXPECT_FLOAT_EQ(tempoOf(*controller), 80.f);
    EXPECT_EQ(controller->getMasterValue()->getValue(), 0);
    EXPECT_FLOAT_EQ(track->getRehearsalTempo(), 80.f) << "showing is no edit";
    // Without a track the update leaves the values as they were.
    controller->updateFromTempoTrack(nullptr, 0.0);
    EXPECT_FLOAT_EQ(tempoOf(*controller), 80.f);
}

TEST_F(TempoControllerTest, RehearsalSwitchInRehearsalModeSlowsTheRehearsalTempoAndBack) {
    rehearse(100.f);
    UValue* tempo = controller->getTempoValue();
    // Switching on takes 100 down to 75 in both the shown value and the track. The tempo value is
    // disabled meanwhile, and the saved tempo keeps the 100 that switching off brings back.
    press(controller->getRehearsalValue(), 1);
    EXPECT_FLOAT_EQ(tempoOf(*controller), 75.f);
    EXPECT_FLOAT_EQ(track->getRehearsalTempo(), 75.f);
    EXPECT_FALSE(tempo->hasFlag(UValue::kValueEnabled));
    EXPECT_FLOAT_EQ(controller->getSavedTempo(), 100.f);

    press(controller->getRehearsalValue(), 0);
    EXPECT_FLOAT_EQ(tempoOf(*controller), 100.f);
    EXPECT_FLOAT_EQ(track->getRehearsalTempo(), 100.f);
    EXPECT_TRUE(tempo->hasFlag(UValue::kValueEnabled));
}

// In rehearsal mode 90 reaches the track, while 0 and -5 are rejected and the display returns to
// 100. Outside it, 90 is shown but the track's rehearsal tempo stays 100.
TEST_F(TempoControllerTest, TypedTempoSetsTheRehearsalTempoOnlyWhenItIsOne) {
    struct Case {
        const char16* typed;
        bool rehearsalMode;
        float rehearsalTempo;
        float shown;
    };
    const Case cases[] = {{u"90", true, 90.f, 90.f},
                          {u"0", true, 100.f, 100.f},
                          {u"-5", true, 100.f, 100.f},
                          {u"90", false, 100.f, 90.f}};
    for (const Case& c : cases) {
        // Starts each case from 100 again, since the one before may have left 90. The mode is set
        // afterwards, with no further update, so the shown tempo is still 100 when the text
        // arrives.
        rehearse(100.f);
        track->setRehearsalMode(c.rehearsalMode);
        controller->getTempoValue()->getPlug()->setText(c.typed);
        EXPECT_FLOAT_EQ(track->getRehearsalTempo(), c.rehearsalTempo) << c.rehearsalMode;
        EXPECT_FLOAT_EQ(tempoOf(*controller), c.shown) << c.rehearsalMode;
    }
    String shown;
    controller->getTempoValue()->toString(shown);
    EXPECT_FALSE(shown.isEmpty()) << "the value writes its own text";
}

TEST_F(TempoControllerTest, MasterSwitchesRehearsalModeOrWithControlOpensTheTempoTrack) {
    // Brings the master value to 1 first, so that pressing 0 is a real change.
    controller->updateFromTempoTrack(engine->getTempoTrack(), 0.0);
    UValue* master = controller->getMasterValue();
    // Off means rehearsal mode on. Each switch in either direction marks the owner modified once.
    press(master, 0);
    EXPECT_TRUE(track->isRehearsalMode());
    EXPECT_EQ(owner.modified, 1);
    press(master, 1);
    EXPECT_FALSE(track->isRehearsalMode());
    EXPECT_EQ(owner.modified, 2);

    GCommandManager::instance()->registerCommand("Project", "Open Tempo Track");
    GCommandManager::setDispatchHook(&tempoRecordCommand);
    // The controller reads 4 as the Control modifier. The press then runs the command instead of
    // switching: the master value returns to 1, rehearsal mode stays off and the owner's count
    // stays at 2.
    owner.modifiers = 4;
    press(master, 0);
    EXPECT_EQ(master->getValue(), 1) << "put back";
    EXPECT_FALSE(track->isRehearsalMode());
    EXPECT_EQ(owner.modified, 2);
    // Comparing the whole list also proves that the command ran exactly once.
    EXPECT_EQ(performed(), std::vector<std::string>{"Project/Open Tempo Track"});
}

} // namespace
