// The fade functions run through the audio edit methods: fades to the transport's cursor, a fade
// curve from the fade editor, and the value steps handed to the multi-event controller. Each real
// run is one undo step under the function's title, and undo gives the events back exactly.
#include "sequencer/base/objects/fuid.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/model/audio/maudioeditmethods.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/audio/msimpleinterpolators.h"
#include "sequencer/model/edit/meventcontroller.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "tests/support/model/audiofunctionproject.h"
#include "tests/support/model/curvepoints.h"

#include <string>

namespace {

class FadeFunctions : public AudioFunctionProject {
protected:
    // Runs the named action (attributes through prepare) and answers the result.
    template <class Prepare> int32 run(const char8* name, Prepare prepare, bool checkOnly = false) {
        auto* action = new GAction(MAudioEditMethods::kAudioCategory, name);
        prepare(action);
        const int32 answer = MAudioEditMethods::instance().interpretAction(viewer, action, checkOnly);
        action->release();
        return answer;
    }
    int32 run(const char8* name) {
        return run(name, [](GAction*) {});
    }
    void cursorAt(double seconds) { transport.locateNow(TTime(gSecondsDomain, seconds)); }
    std::string form() const { return archiveBytes(trackNode); }
    String lastTitle() const {
        GActionNode* node = history()->getCurrent();
        return node && node->getAction() ? node->getAction()->getTitle() : String();
    }

    TGTransport transport;
};

TEST_F(FadeFunctions, aFadeInToTheEventStartIsZeroAndCommittedOnlyWhenItChanges) {
    struct Case {
        double cursor;
        double fadeBefore;
        double fadeAfter; // seconds
        int32 steps;
    } cases[] = {
        {1.0, 0.0, 0.0, 0},
        {1.0, 0.3, 0.0, 1},
        {1.75, 0.0, 0.75, 1},
        {3.0, 0.2, 2.0, 1}, // the cursor on the end still lies in the event
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cursor << " " << c.fadeBefore);
        MAudioEvent* event = add(1.0, 2.0);
        if (c.fadeBefore > 0.0) event->setFadeInLength(c.fadeBefore * kRate);
        cursorAt(c.cursor);
        const int32 before = entries();
        const std::string was = form();
        EXPECT_EQ(run("Fade In to Cursor"), 1);
        EXPECT_NEAR(event->getFadeInLength(), c.fadeAfter * kRate, 1e-6);
        ASSERT_EQ(entries() - before, c.steps);
        if (c.steps) {
            EXPECT_EQ(lastTitle(), String(u"Fade In to Cursor"));
            // A fade the run made stays behind the undo with length 0 (the length command's
            // way), so only an event that had its fade gives back its stored form exactly.
            if (c.fadeBefore > 0.0)
                expectUndoGivesBack(
                    history(), [this] { return form(); }, was);
            else
                ASSERT_TRUE(history()->undo());
            EXPECT_NEAR(event->getFadeInLength(), c.fadeBefore * kRate, 1e-6);
        }
        viewer->getSelection()->removeAll();
        trackNode->removeEvent(event);
        event->release();
    }
}

TEST_F(FadeFunctions, aFadeOutToTheCursorChangesOnlyTheEventsUnderItInOneStep) {
    MAudioEvent* a = add(0.0, 4.0);
    MAudioEvent* b = add(2.0, 4.0);
    MAudioEvent* c = add(5.0, 2.0); // the cursor lies before it
    for (MAudioEvent* e : {a, b}) e->setFadeOutLength(0.1 * kRate);
    cursorAt(3.0);
    const std::string was = form();
    EXPECT_EQ(run("Fade Out to Cursor"), 1);
    EXPECT_NEAR(a->getFadeOutLength(), 1.0 * kRate, 1e-6);
    EXPECT_NEAR(b->getFadeOutLength(), 3.0 * kRate, 1e-6);
    EXPECT_EQ(c->getFadeOut(), nullptr);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(lastTitle(), String(u"Fade Out to Cursor"));
    const std::string after = form();
    expectUndoRedo(
        history(), [this] { return form(); }, was, after);

    cursorAt(10.0);
    EXPECT_EQ(run(
                  "Fade Out to Cursor", [](GAction*) {}, true),
              -1);
    EXPECT_EQ(run("Fade Out to Cursor"), -1);
}

TEST_F(FadeFunctions, aCurveWithoutLengthKeepsTheLengthsAndSkipsEventsWithoutThatFade) {
    MAudioEvent* faded = add(0.0, 2.0);
    faded->setFadeInLength(0.5 * kRate);
    MAudioEvent* plain = add(3.0, 2.0);
    auto* curve = new MLinearInterpolator;
    curvetesting::addCurvePoints(curve, {{0.0, 0.0}, {1.0, 0.25}, {2.0, 1.0}});
    curve->fitRangeToPoints();
    const std::string was = form();
    EXPECT_EQ(run("Apply Fade Curve",
                  [curve](GAction* action) {
                      action->setInt("Fade In", 1);
                      action->setObject("Curve", curve, false);
                      action->setTitle(u"Apply Fade Curve");
                  }),
              1);
    EXPECT_NEAR(faded->getFadeInLength(), 0.5 * kRate, 1e-6);
    ASSERT_NE(faded->getFadeIn()->getCurve(), nullptr);
    // The copy was fitted to the fade's own ranges: its middle point keeps its share.
    MInterpolator* applied = faded->getFadeIn()->getCurve();
    EXPECT_NEAR(applied->evaluate(applied->getXMin() + 0.5 * (applied->getXMax() - applied->getXMin())),
                applied->getYMin() + 0.25 * (applied->getYMax() - applied->getYMin()), 1e-9);
    EXPECT_EQ(plain->getFadeIn(), nullptr);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(lastTitle(), String(u"Apply Fade Curve"));
    expectUndoGivesBack(
        history(), [this] { return form(); }, was);
    curve->release();
}

TEST_F(FadeFunctions, aCurveNeedsAFadeSideAndWithoutACurveTheDefaultsAreApplied) {
    MAudioEvent* event = add(0.0, 2.0);
    EXPECT_EQ(run("Apply Fade Curve"), -1);
    EXPECT_EQ(run(
                  "Apply Fade Curve", [](GAction* action) { action->setInt("Fade Out", 1); }, true),
              1);
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(run("Apply Fade Curve", [](GAction* action) { action->setInt("Fade Out", 1); }), 1);
    // No default length is stored: one timecode frame of the transport.
    EXPECT_NEAR(event->getFadeOutLength(), kRate / transport.getFramesPerSecond(), 1e-6);
    ASSERT_NE(event->getFadeOut(), nullptr);
    EXPECT_NE(event->getFadeOut()->getCurve(), nullptr);
    EXPECT_EQ(entries(), 1);
}

// An audio event of the test's own class: the recorder below, registered for exactly this class,
// is found for it before any controller registered for every audio event.
class SteppedAudioEvent : public MAudioEvent {
public:
    FOBJECT_TYPE(SteppedAudioEvent, MAudioEvent)
    using MAudioEvent::MAudioEvent;
};

const FUID kStepRecorderId(0x5E7A11C0, 0x4D2B4F60, 0x9A31C7E2, 0x0B6D58F4);

// A multi-event controller that only records its steps.
struct StepRecorder : public MEventController {
    void nudgeValue(const char8* name, int32 steps) override {
        lastName = name;
        lastSteps = steps;
        ++calls;
    }
    static inline std::string lastName;
    static inline int32 lastSteps = 0;
    static inline int32 calls = 0;
};

FUnknown* makeStepRecorder(FObject*, FComponentDescription*) {
    return static_cast<FObject*>(new StepRecorder);
}

TEST_F(FadeFunctions, valueStepsGoToTheControllerWithTheirNameAndSign) {
    FComponentRegistry& registry = FComponentRegistry::instance();
    auto* event = new SteppedAudioEvent(clip);
    event->setLength(2.0 * kRate);
    trackNode->addEvent(event);
    viewer->select(event);
    ASSERT_TRUE(registry.registerCompiledIn("MultiEventController", "SteppedAudioEvent", 1, &makeStepRecorder,
                                            &kStepRecorderId));
    struct Case {
        const char8* name;
        const char8* value;
        int32 steps;
    } cases[] = {
        {"Increment Event Volume", "volume", 10},    {"Decrement Event Volume", "volume", -10},
        {"Increment Fade In Length", "fadeIn", 1},   {"Decrement Fade In Length", "fadeIn", -1},
        {"Increment Fade Out Length", "fadeOut", 1}, {"Decrement Fade Out Length", "fadeOut", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32 calls = StepRecorder::calls;
        EXPECT_EQ(run(
                      c.name, [](GAction*) {}, true),
                  1);
        EXPECT_EQ(StepRecorder::calls, calls);
        EXPECT_EQ(run(c.name), 1);
        EXPECT_EQ(StepRecorder::calls, calls + 1);
        EXPECT_EQ(StepRecorder::lastName, c.value);
        EXPECT_EQ(StepRecorder::lastSteps, c.steps);
    }
    registry.removeComponent(kStepRecorderId);
    viewer->getSelection()->removeAll();
    EXPECT_EQ(run("Increment Event Volume"), -1);
}

} // namespace
