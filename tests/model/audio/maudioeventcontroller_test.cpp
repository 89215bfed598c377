// The audio event controller: refreshing its fields from an event, each field's edit as one undo
// step with its title on one event and on a selection (relative to the shown event), the volume
// limited to its range also from a silent shown event, nudges, locks, the file name renamed
// through the pool, and the registry's creators.
#include "sequencer/model/audio/maudioeventcontroller.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/model/audio/maudioeditmethods.h"
#include "sequencer/model/audio/mpitchfactors.h"
#include "sequencer/model/edit/context/mnumerichelpers.h"
#include "sequencer/model/edit/controllers/mrelativetimevalue.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "tests/model/time/transportfixture.h"
#include "tests/support/model/audiocommandproject.h"
#include "tests/support/model/dbvaluestandin.h"
#include "tests/support/model/poolfakeclips.h"
#include "tests/support/model/poolhelpers.h"
#include "tests/support/model/testviewer.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every event of the selection is shown in the first track's context.
class AudioInfoContexts : public MEventContextProvider {
public:
    explicit AudioInfoContexts(MContext* context) : context(context) {}
    MContext* getEventContext(MEvent*) override { return context; }
    MContext* context;
};

class AudioEventControllerTest : public ::testing::Test, public AudioCommandProject {
protected:
    AudioEventControllerTest() { useDbValueStandIn(); }
    ~AudioEventControllerTest() override {
        if (controller) controller->release();
        if (selection) selection->release();
        if (contexts) contexts->release();
    }

    // A controller of one event in the first track.
    MAudioEventController* single(MAudioEvent* event) {
        controller = new MAudioEventController(event, trackContext);
        return controller;
    }
    // A controller of a selection shown through its first entry.
    MAudioEventController* multi(std::initializer_list<MAudioEvent*> events) {
        selection = new CmArray(0, -1);
        for (MAudioEvent* event : events) selection->add(event);
        contexts = new AudioInfoContexts(trackContext);
        controller = new MAudioEventController;
        controller->setEvents(selection, contexts);
        return controller;
    }
    UFloatValue* volume() { return static_cast<UFloatValue*>(controller->getParameter("volume")); }
    std::string lastTitle() const { return text8(history()->getCurrent()->getAction()->getTitle()); }

    MAudioEventController* controller = nullptr;
    CmArray* selection = nullptr;
    AudioInfoContexts* contexts = nullptr;
};

TEST_F(AudioEventControllerTest, refreshShowsTheEventAndLocksDisableFields) {
    left->setVolume(0.5f);
    left->setPitchFactor(PitchFactors::semitoneFactor(2) * PitchFactors::centFactor(-7));
    single(left);
    const std::string clipName = text8(clip->getName().text16());
    EXPECT_EQ(text8(static_cast<UStringValue*>(controller->getParameter("fileName"))->getString().text16()),
              clipName);
    // Without a description the event's name is the clip's.
    EXPECT_EQ(text8(static_cast<UStringValue*>(controller->getParameter("eventName"))->getString().text16()),
              clipName);
    EXPECT_DOUBLE_EQ(static_cast<MRelativeTimeValue*>(controller->getParameter("fadeOut"))->getTimeValue(),
                     0.5 * kRate);
    EXPECT_DOUBLE_EQ(static_cast<MRelativeTimeValue*>(controller->getParameter("fadeIn"))->getTimeValue(),
                     0.0);
    EXPECT_NEAR(volume()->getValueFloat(), 20.0 * std::log10(0.5), 1e-4);
    EXPECT_EQ(controller->getParameter("tune")->getValue(), -7);
    EXPECT_EQ(controller->getParameter("followGlobalTranspose")->getValue(), 1);
    EXPECT_EQ(controller->getParameter("unknownField"), nullptr);

    // A silent event shows the range's minimum.
    left->setVolume(0.0f);
    controller->updateValues(MAudioEventController::kVolumeTag, left, trackContext);
    EXPECT_FLOAT_EQ(volume()->getValueFloat(), MAudioEventController::kMinVolumeDb);

    // The position lock disables the snap point, the full edit lock the other audio fields.
    left->setFlags(left->getFlags() | MEvent::kPositionLock);
    controller->updateValues(MEventController::kAllTags, left, trackContext);
    EXPECT_FALSE(controller->getParameter("snapPoint")->plugIsEnabled());
    EXPECT_TRUE(volume()->plugIsEnabled());
    left->setFlags((left->getFlags() & ~MEvent::kPositionLock) | MEvent::kFullEditLock);
    controller->updateValues(MEventController::kAllTags, left, trackContext);
    EXPECT_TRUE(controller->getParameter("snapPoint")->plugIsEnabled());
    for (const char8* name : {"fileName", "eventName", "fadeIn", "fadeOut", "volume", "tune"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(controller->getParameter(name)->plugIsEnabled());
    }
}

// One edit of each field on the left event: the event after it, one undo step with the field's
// title, and undo and redo restore the project exactly.
TEST_F(AudioEventControllerTest, eachFieldIsOneUndoStep) {
    struct Case {
        const char8* what;
        std::function<void(MAudioEventController*)> edit;
        std::function<bool(MAudioEvent*)> done;
        const char16* title;
    };
    const std::vector<Case> cases = {
        {"volume",
         [](MAudioEventController* c) {
             static_cast<UFloatValue*>(c->getParameter("volume"))->setValueFloatEdited(-6.0f);
         },
         [](MAudioEvent* e) { return std::fabs(e->getVolume() - dbToGain(-6.0)) < 1e-6; }, u"Set Volume"},
        {"fade-in longer than the event",
         [](MAudioEventController* c) {
             auto* v = static_cast<MRelativeTimeValue*>(c->getParameter("fadeIn"));
             v->setValue(10.0 * kRate);
             v->valueEdited();
         },
         [](MAudioEvent* e) { return e->getFadeInLength() == e->getLength(); }, u"Modify Fade In"},
        {"fade-out",
         [](MAudioEventController* c) {
             auto* v = static_cast<MRelativeTimeValue*>(c->getParameter("fadeOut"));
             v->setValue(0.25 * kRate);
             v->valueEdited();
         },
         [](MAudioEvent* e) { return e->getFadeOutLength() == 0.25 * kRate; }, u"Modify Fade Out"},
        {"description",
         [](MAudioEventController* c) {
             auto* v = static_cast<UStringValue*>(c->getParameter("eventName"));
             v->setString(u"Verse");
             v->valueEdited();
         },
         [](MAudioEvent* e) { return text8(e->getDescription().text16()) == "Verse"; },
         u"Set Event Description"},
        {"tune keeps the semitones",
         [](MAudioEventController* c) {
             UValue* v = c->getParameter("tune");
             v->setValue(30);
             v->valueEdited();
         },
         [](MAudioEvent* e) { return std::fabs(e->getPitchFactor() - 1.14208) < 1e-5; }, u"Set Fine-Tune"},
        {"snap point moves the event",
         [](MAudioEventController* c) {
             static_cast<TTimeValue*>(c->getParameter("snapPoint"))->setSeconds(0.75, true);
         },
         [](MAudioEvent* e) { return std::fabs(e->getStart() - 0.75) < 1e-9; }, u"Move Events"},
        {"follow global transpose",
         [](MAudioEventController* c) {
             UValue* v = c->getParameter("followGlobalTranspose");
             v->setValue(0);
             v->valueEdited();
         },
         [](MAudioEvent* e) { return e->getClip()->isTransposeLocked(); }, u"Set Follow Global Transpose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now() += 5000;
        // A fade-in of its own: a fade-in made by the edit stays behind (empty) after undo.
        left->setFadeInLength(100.0);
        left->setPitchFactor(PitchFactors::semitoneFactor(2) * PitchFactors::centFactor(11));
        const std::string before = form();
        const int32 steps = entries();
        MAudioEventController* made = new MAudioEventController(left, trackContext);
        c.edit(made);
        EXPECT_TRUE(c.done(left));
        EXPECT_EQ(entries(), steps + 1);
        EXPECT_EQ(lastTitle(), text8(c.title));
        const std::string after = form();
        ASSERT_TRUE(history()->undo());
        EXPECT_TRUE(form() == before);
        ASSERT_TRUE(history()->redo());
        EXPECT_TRUE(form() == after);
        ASSERT_TRUE(history()->undo());
        made->release();
    }
}

TEST_F(AudioEventControllerTest, unchangedOrLockedEditsMakeNoStep) {
    single(left);
    const int32 steps = entries();
    // The shown level entered again.
    volume()->setValueFloatEdited(volume()->getValueFloat());
    // The clip's own name as description, while there is none.
    auto* name = static_cast<UStringValue*>(controller->getParameter("eventName"));
    name->setString(clip->getName().text16());
    name->valueEdited();
    EXPECT_EQ(entries(), steps);

    // With the position lock the snap point and the offset make no command.
    left->setFlags(left->getFlags() | MEvent::kPositionLock);
    static_cast<TTimeValue*>(controller->getParameter("snapPoint"))->setSeconds(1.0, true);
    auto* offset = static_cast<MRelativeTimeValue*>(controller->getParameter("offset"));
    offset->setValue(100.0);
    offset->valueEdited();
    EXPECT_EQ(entries(), steps);
    EXPECT_EQ(left->getStart(), 0.0);
    EXPECT_EQ(left->getOffset(), 0.0);
    left->setFlags(left->getFlags() & ~MEvent::kPositionLock);

    // A muted event's fades are not edited.
    left->setMuted(true);
    auto* fade = static_cast<MRelativeTimeValue*>(controller->getParameter("fadeIn"));
    fade->setValue(100.0);
    fade->valueEdited();
    EXPECT_EQ(entries(), steps);
    EXPECT_EQ(left->getFadeInLength(), 0.0);
}

TEST_F(AudioEventControllerTest, descriptionEqualToTheClipNameClearsIt) {
    left->setDescription(u"Intro");
    single(left);
    auto* name = static_cast<UStringValue*>(controller->getParameter("eventName"));
    name->setString(clip->getName().text16());
    name->valueEdited();
    EXPECT_TRUE(left->getDescription().isEmpty());
}

TEST_F(AudioEventControllerTest, offsetAloneIsClampedToTheClip) {
    // The clip holds 10 s; the third event is 1 s long, so its offset stops at 9 s.
    single(third);
    auto* offset = static_cast<MRelativeTimeValue*>(controller->getParameter("offset"));
    offset->setValue(20.0 * kRate);
    offset->valueEdited();
    EXPECT_DOUBLE_EQ(third->getOffset(), 9.0 * kRate);
}

// A selection's offset moves every event by the shown event's change; one event it would carry
// past its clip refuses the whole edit.
TEST_F(AudioEventControllerTest, selectionOffsetPastAClipRefusesTheEdit) {
    multi({third, left});
    auto* offset = static_cast<MRelativeTimeValue*>(controller->getParameter("offset"));
    const int32 steps = entries();
    // The third event may go to 9 s, the left one (2 s long) only to 8 s.
    offset->setValue(8.5 * kRate);
    offset->valueEdited();
    EXPECT_EQ(entries(), steps);
    EXPECT_EQ(third->getOffset(), 0.0);
    EXPECT_EQ(left->getOffset(), 0.0);
    EXPECT_DOUBLE_EQ(offset->getTimeValue(), 0.0);
    offset->setValue(kRate);
    offset->valueEdited();
    EXPECT_EQ(entries(), steps + 1);
    EXPECT_DOUBLE_EQ(third->getOffset(), kRate);
    EXPECT_DOUBLE_EQ(left->getOffset(), kRate);
}

// A selection shown through the left event: each event's level moves by the shown event's change
// in dB, within -60..+24 dB.
TEST_F(AudioEventControllerTest, selectionVolumeIsRelativeAndLimited) {
    struct Case {
        const char8* what;
        float shown, other, entered;
        double expectedOther;
    };
    const std::vector<Case> cases = {
        {"-6 dB to 0 dB doubles", float(dbToGain(-6.0)), 0.25f, 0.0f, 0.25 * dbToGain(6.0)},
        {"limited at +24 dB", float(dbToGain(-40.0)), 1.0f, 20.0f, dbToGain(24.0)},
        {"limited at -60 dB", 1.0f, float(dbToGain(-50.0)), -30.0f, dbToGain(-60.0)},
        // From a silent shown event: every event takes the entered level (not 10^50).
        {"from silence", 0.0f, 0.5f, -6.0f, dbToGain(-6.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        left->setVolume(c.shown);
        right->setVolume(c.other);
        if (controller) controller->release();
        if (selection) selection->release();
        if (contexts) contexts->release();
        multi({left, right});
        const int32 steps = entries();
        now() += 5000;
        volume()->setValueFloatEdited(c.entered);
        EXPECT_NEAR(right->getVolume(), c.expectedOther, 1e-5 * c.expectedOther);
        EXPECT_TRUE(std::isfinite(right->getVolume()));
        EXPECT_NEAR(left->getVolume(), dbToGain(c.entered), 1e-5);
        EXPECT_EQ(entries(), steps + 1);
        EXPECT_EQ(lastTitle(), "Set Volume");
    }
}

TEST_F(AudioEventControllerTest, selectionFadesAndTuneAreRelative) {
    left->setFadeInLength(1000.0);
    right->setFadeInLength(0.5 * kRate);
    left->setPitchFactor(PitchFactors::centFactor(5));
    right->setPitchFactor(PitchFactors::semitoneFactor(-3) * PitchFactors::centFactor(-10));
    multi({left, right});
    auto* fade = static_cast<MRelativeTimeValue*>(controller->getParameter("fadeIn"));
    fade->setValue(3000.0);
    fade->valueEdited();
    EXPECT_DOUBLE_EQ(left->getFadeInLength(), 3000.0);
    EXPECT_DOUBLE_EQ(right->getFadeInLength(), 0.5 * kRate + 2000.0);
    UValue* tune = controller->getParameter("tune");
    tune->setValue(15);
    tune->valueEdited();
    EXPECT_EQ(PitchFactors::cents(left->getPitchFactor()), 15);
    EXPECT_EQ(PitchFactors::cents(right->getPitchFactor()), 0);
    EXPECT_EQ(PitchFactors::semitones(right->getPitchFactor()), -3);
}

TEST_F(AudioEventControllerTest, nudgesStepTheFields) {
    left->setVolume(1.0f);
    single(left);
    const int32 steps = entries();
    now() += 5000;
    controller->nudgeValue("volume", 3);
    EXPECT_NEAR(gainToDb(left->getVolume()), 0.3, 1e-4);
    now() += 5000;
    controller->nudgeValue("volume", -5);
    EXPECT_NEAR(gainToDb(left->getVolume()), -0.2, 1e-4);
    now() += 5000;
    controller->nudgeValue("tune", 4);
    EXPECT_EQ(PitchFactors::cents(left->getPitchFactor()), 4);
    now() += 5000;
    const double fadeOut = left->getFadeOutLength();
    controller->nudgeValue("fadeOut", 2);
    EXPECT_GT(left->getFadeOutLength(), fadeOut);
    EXPECT_EQ(entries(), steps + 4);
    // A snap point nudge of 0 steps does nothing.
    const double start = left->getStart();
    controller->nudgeValue("snapPoint", 0);
    EXPECT_EQ(left->getStart(), start);
    EXPECT_EQ(entries(), steps + 4);
}

// The audio edit function "Increment Event Volume" steps a viewer's selection through this
// controller: every selected event 1 dB louder, in one undo step.
TEST_F(AudioEventControllerTest, theVolumeStepFunctionRaisesTheSelectionByOneDecibel) {
    left->setVolume(1.0f);
    right->setVolume(0.5f);
    TestViewer viewer(root, trackContext);
    viewer.select(left);
    viewer.select(right);
    const int32 steps = entries();
    // As the start-up's one-time procedure does.
    ASSERT_TRUE(MAudioEventController::registerControllers());
    FUnknown* made = FComponentRegistry::instance().createComponentFor(left, "MultiEventController");
    CmObject* object = made ? castToCmObject(made) : nullptr;
    const bool ours = object && object->isTypeOf("MAudioEventController");
    if (object) object->release();
    if (!ours) GTEST_SKIP() << "a stand-in controller of another test is registered for audio events";
    auto* action = new GAction(MAudioEditMethods::kAudioCategory, "Increment Event Volume");
    EXPECT_EQ(MAudioEditMethods::instance().interpretAction(&viewer, action, false), 1);
    action->release();
    EXPECT_NEAR(gainToDb(left->getVolume()), 1.0, 1e-4);
    EXPECT_NEAR(gainToDb(right->getVolume()), gainToDb(0.5) + 1.0, 1e-4);
    ASSERT_EQ(entries(), steps + 1);
    EXPECT_EQ(lastTitle(), "Set Volume");
}

TEST_F(AudioEventControllerTest, fileNameRenamesTheClipWithoutUndoStep) {
    TempFolder folder("maudioeventcontroller");
    ASSERT_TRUE(folder.ok());
    folder.writeFile("take.wav", "RIFF");
    std::vector<PAudioClip*> held;
    PAudioClip* onDisk = newPoolFakeClip(poolProgramPath(folder.nativeOf("take.wav")).text16(), held);
    ASSERT_NE(root->getPool()->insertMedium(onDisk), nullptr);
    auto* event = new MAudioEvent(onDisk);
    event->setLength(kRate);
    trackNode->addEvent(event);
    single(event);
    const int32 steps = entries();
    auto* name = static_cast<UStringValue*>(controller->getParameter("fileName"));
    name->setString(u"Verse");
    name->valueEdited();
    EXPECT_TRUE(folder.exists("Verse.wav"));
    EXPECT_EQ(text8(onDisk->getName().text16()), "Verse");
    EXPECT_EQ(text8(name->getString().text16()), "Verse");
    EXPECT_EQ(entries(), steps);
    controller->release();
    controller = nullptr;
    trackNode->removeEvent(event);
    event->release();
    for (PAudioClip* each : held) each->release();
}

TEST_F(AudioEventControllerTest, rootKeyIsOneCommandForTheClip) {
    auto* key = new UIntValue(0, 127);
    key->setValue(64);
    single(left);
    controller->setRootKeyValue(key);
    key->setController(controller, MEventInfoController::kRootKeyTag, false);
    key->release();
    const int32 steps = entries();
    ASSERT_TRUE(controller->editField(MEventInfoController::kRootKeyTag));
    EXPECT_EQ(clip->getRootKey(), 64);
    EXPECT_EQ(entries(), steps + 1);
}

// The snap point, the end of the fade-in and the start of the fade-out become the transport's
// position, but only while it stands in edit mode.
class AudioEventControllerLocate : public TransportFixture {};

TEST_F(AudioEventControllerLocate, fieldsLocateAStandingTransport) {
    AudioCommandProject p;
    useDbValueStandIn();
    struct Row {
        int32 tag;
        bool editMode;
        double expected; // below 0: no locate
    };
    using C = MAudioEventController;
    // The right event: 1.5 s to 3.5 s, with a half-second fade-in; its fade-out is made 0.25 s.
    const Row rows[] = {
        {C::kFadeInTag, true, 2.0}, {C::kFadeOutTag, true, 3.25}, {C::kFadeInTag, false, -1.0}};
    p.right->setFadeOutLength(0.25 * AudioCommandProject::kRate);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        device->editMode->setValue(row.editMode ? 1 : 0);
        device->playing = false;
        auto* controller = new MAudioEventController(p.right, p.trackContext);
        const char8* located = controller->locateField(row.tag);
        if (row.expected >= 0.0) {
            ASSERT_NE(located, nullptr);
            EXPECT_NEAR(device->getPosition(), row.expected, 1e-6);
        } else {
            EXPECT_EQ(located, nullptr);
        }
        controller->release();
    }
    device->editMode->setValue(0);
}

TEST_F(AudioEventControllerTest, registryMakesControllersForAudioEventsOnly) {
    FUnknown* made = MAudioEventController::createForEvent(left, nullptr);
    ASSERT_NE(made, nullptr);
    auto* one = static_cast<MAudioEventController*>(castToCmObject(made));
    EXPECT_EQ(one->getEvent(), left);
    EXPECT_EQ(text8(one->getViewName()), "AudioEventInfoView");
    one->release();
    FUnknown* many = MAudioEventController::createForSelection(left, nullptr);
    ASSERT_NE(many, nullptr);
    EXPECT_TRUE(static_cast<MAudioEventController*>(castToCmObject(many))->isMulti());
    castToCmObject(many)->release();
    EXPECT_EQ(MAudioEventController::createForEvent(part, nullptr), nullptr);
    EXPECT_EQ(MAudioEventController::createForSelection(part, nullptr), nullptr);
    EXPECT_TRUE(MAudioEventController::registerControllers());
}

TEST_F(AudioEventControllerTest, aSelectionOfOtherEventsIsNotFollowed) {
    selection = new CmArray(0, -1);
    selection->add(part);
    contexts = new AudioInfoContexts(trackContext);
    controller = new MAudioEventController;
    controller->setEvents(selection, contexts);
    UValue* tune = controller->getParameter("tune");
    const int32 steps = entries();
    tune->setValue(10);
    tune->valueEdited();
    EXPECT_EQ(entries(), steps);
}

} // namespace
