// The upkeep of fades and crossfades after an edit (which fade wins, symmetric crossfades
// following their overlap, links moved to replacing events or removed), "Remove Fades", and the
// crossfade operations used by consolidation and copies.
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/audio/commands/mcrossfadecommands.h"
#include "sequencer/model/audio/functions/mfadeupkeep.h"
#include "sequencer/model/audio/maudioeditmethods.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/mreplacecommand.h"
#include "sequencer/model/edit/commands/msizecommand.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "tests/support/model/audiofunctionproject.h"

#include <string>

namespace {

using namespace AudioEditFunctions;

class FadeUpkeep : public AudioFunctionProject {
protected:
    ~FadeUpkeep() override {
        if (action) action->release();
    }
    // The action (made when there is none) gets command (taken over) as a target, as the edit
    // the check follows; the check then runs on the track.
    void check(MCommand* command) {
        if (!action) action = new GAction;
        action->addTarget(command->getInterface(), true);
        command->release();
        checkFadeConstraints(trackContext, action, trackNode);
    }
    // Undoes the corrections the check added to the action (the edit's own stand-in never ran).
    bool undoCorrections() {
        MCommand* corrections = action->countTargets() > 1 ? castToMCommand(action->getTarget(1)) : nullptr;
        return corrections && MCommand::unexecute(corrections);
    }
    // A left and a right event whose overlap (seconds) is covered by the crossfade.
    void crossfade(double overlap) {
        left = add(0.0, 4.0);
        right = add(4.0 - overlap, 3.0);
        MAudioEvent::linkCrossfade(left, right);
        left->setFadeOutLength(overlap * kRate);
        right->setFadeInLength(overlap * kRate);
    }
    double seconds(double units) const { return units / kRate; }

    GAction* action = nullptr;
    MAudioEvent* left = nullptr;
    MAudioEvent* right = nullptr;
};

TEST_F(FadeUpkeep, theEditsCommandDecidesWhichFadeWinsAndTheActionKeepsTheChoice) {
    struct Case {
        const char* what;
        MCommand* (*make)();
        int64 stored; // "PreferFade" on the action before the check, 0 for none
        double fadeIn;
        double fadeOut;
        int64 storedAfter;
    } cases[] = {
        {"size end", [] { return static_cast<MCommand*>(new MSizeEndCommand); }, 0, 2.0, 2.0, 1},
        {"move", [] { return static_cast<MCommand*>(new MSimpleMoveCommand); }, 0, 3.0, 1.0, -1},
        {"crossfade", [] { return static_cast<MCommand*>(new MCrossfadeCommand); }, 0, 3.0, 2.0, 2},
        {"move after a size end", [] { return static_cast<MCommand*>(new MSimpleMoveCommand); }, 1, 2.0, 2.0,
         1},
        {"size end after a move", [] { return static_cast<MCommand*>(new MSizeEndCommand); }, -1, 3.0, 1.0,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MAudioEvent* event = add(0.0, 4.0);
        event->setFadeInLength(3.0 * kRate);
        event->setFadeOutLength(2.0 * kRate);
        action = new GAction;
        if (c.stored) action->setInt(kPreferFadeAttribute, c.stored);
        check(c.make());
        EXPECT_NEAR(seconds(event->getFadeInLength()), c.fadeIn, 1e-9);
        EXPECT_NEAR(seconds(event->getFadeOutLength()), c.fadeOut, 1e-9);
        EXPECT_EQ(action->getInt(kPreferFadeAttribute), c.storedAfter);
        // The corrections joined the action: its undo gives the fades back.
        if (action->countTargets() > 1) {
            ASSERT_TRUE(undoCorrections());
            EXPECT_NEAR(seconds(event->getFadeInLength()), 3.0, 1e-9);
            EXPECT_NEAR(seconds(event->getFadeOutLength()), 2.0, 1e-9);
        }
        action->release();
        action = nullptr;
        trackNode->removeEvent(event);
        event->release();
    }
}

TEST_F(FadeUpkeep, aSymmetricCrossfadeFollowsItsOverlapAndAnAsymmetricOneKeepsItsFades) {
    struct Case {
        bool symmetric;
        double newStart;
        double expected;
        int32 targets;
    } cases[] = {
        {true, 2.5, 1.5, 2},
        {true, 3.0 - 0.00001 / 44100.0, 1.0, 1}, // a change below the tolerance makes no command
        {false, 2.5, 1.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.symmetric << " " << c.newStart);
        crossfade(1.0);
        left->setFollowsOverlap(c.symmetric);
        right->setStart(c.newStart);
        action = nullptr;
        check(new MSimpleMoveCommand);
        EXPECT_NEAR(seconds(left->getFadeOutLength()), c.expected, 1e-9);
        EXPECT_NEAR(seconds(right->getFadeInLength()), c.expected, 1e-9);
        EXPECT_EQ(action->countTargets(), c.targets);
        EXPECT_EQ(left->getNextPartner(), right);
        action->release();
        action = nullptr;
        for (MAudioEvent* e : {left, right}) {
            trackNode->removeEvent(e);
            e->release();
        }
    }
}

TEST_F(FadeUpkeep, aLinkWhoseEventsNoLongerOverlapGoesUndoablyAndOneToADeletedEventAtOnce) {
    crossfade(1.0);
    right->setStart(5.0);
    check(new MSimpleMoveCommand);
    EXPECT_EQ(left->getNextPartner(), nullptr);
    ASSERT_EQ(action->countTargets(), 2);
    ASSERT_TRUE(undoCorrections());
    EXPECT_EQ(left->getNextPartner(), right);
    action->release();
    action = nullptr;

    right->setStart(3.0);
    // The node hands its reference on the removed event over; the test releases it at the end.
    trackNode->removeEvent(right);
    check(new MSimpleMoveCommand);
    EXPECT_EQ(left->getNextPartner(), nullptr);
    EXPECT_EQ(action->countTargets(), 1);
    right->release();
}

TEST_F(FadeUpkeep, theLinkMovesToTheEventThatTookThePartnersPlace) {
    crossfade(1.0);
    auto* taken = new MAudioEvent(clip);
    taken->setStart(3.0);
    taken->setLength(3.0 * kRate);
    auto* replace = new MReplaceCommand(trackNode, right, taken);
    ASSERT_TRUE(MCommand::execute(replace));
    check(new MSimpleMoveCommand);
    EXPECT_EQ(left->getNextPartner(), taken);
    EXPECT_EQ(taken->getPrevPartner(), left);
    ReplaceBatch::finish();
    action->release();
    action = nullptr;
    replace->release();
}

TEST_F(FadeUpkeep, removeFadesWithNothingToRemoveIsNotPossible) {
    add(0.0, 2.0);
    auto* remove = new GAction(MAudioEditMethods::kAudioCategory, "Remove Fades");
    EXPECT_EQ(MAudioEditMethods::instance().interpretAction(viewer, remove, true), -1);
    // A real run that finds nothing reports the same, not success.
    EXPECT_EQ(MAudioEditMethods::instance().interpretAction(viewer, remove, false), -1);
    EXPECT_EQ(entries(), 0);
    remove->release();
}

TEST_F(FadeUpkeep, removeFadesOnARangeTouchingOnlyTheCrossfadeRemovesItAndNotTheOuterFades) {
    crossfade(1.0);
    left->setFadeInLength(0.5 * kRate);
    right->setFadeOutLength(0.5 * kRate);
    viewer->useRange(3.2, 3.8);
    viewer->select(left);
    viewer->select(right);
    auto* remove = new GAction(MAudioEditMethods::kAudioCategory, "Remove Fades");
    EXPECT_EQ(MAudioEditMethods::instance().interpretAction(viewer, remove, false), 1);
    remove->release();
    EXPECT_EQ(left->getNextPartner(), nullptr);
    EXPECT_EQ(left->getFadeOutLength(), 0.0);
    EXPECT_EQ(right->getFadeInLength(), 0.0);
    EXPECT_NEAR(seconds(left->getFadeInLength()), 0.5, 1e-9);
    EXPECT_NEAR(seconds(right->getFadeOutLength()), 0.5, 1e-9);
    EXPECT_EQ(entries(), 1);
    GActionNode* node = history()->getCurrent();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getAction()->getTitle(), String(u"Remove Fades"));
    ASSERT_TRUE(history()->undo());
    EXPECT_EQ(left->getNextPartner(), right);
}

TEST_F(FadeUpkeep, aCrossfadeFitsItsOverlapAndCopiesAreLinkedLikeTheirSources) {
    crossfade(1.0);
    right->setStart(2.0);
    fitCrossfadeToOverlap(trackContext, left);
    EXPECT_NEAR(seconds(left->getFadeOutLength()), 2.0, 1e-9);
    EXPECT_NEAR(seconds(right->getFadeInLength()), 2.0, 1e-9);

    CmArray copies;
    copies.setOwnership(CmContainer::kOwning);
    for (MAudioEvent* source : {left, right}) {
        auto* copy = new MAudioEvent(clip);
        copy->setAttributeObjectByKind(EventAttributes::kCopySource, source, 0);
        copies.add(copy);
    }
    relinkCopiedCrossfades(&copies);
    auto* first = castToMAudioEvent(copies.at(0));
    auto* second = castToMAudioEvent(copies.at(1));
    EXPECT_EQ(first->getNextPartner(), second);
    EXPECT_EQ(second->getPrevPartner(), first);
}

} // namespace

namespace {

// An audio track's events in a project: an edit performed through the history is followed by the
// check, whose corrections undo with the edit.
TEST(FadeUpkeepOnAudioTracks, anEditOnAnAudioTrackIsFollowedByItsCorrectionsInTheSameStep) {
    FakeClipAudioScope audioScope;
    auto* root = new MRoot;
    root->setLength(600.0);
    auto* tracks = new MListNode(u"Tracks");
    root->setDataNode(tracks);
    MAudioTrackEvent* track = MAudioTrackEvent::create(root, PDeviceConnection("Mixer", 1), u"Audio");
    ASSERT_NE(track, nullptr);
    tracks->addEvent(track); // the list takes over the reference
    auto* rootContext = new MContext(root);
    auto* context = new MContext(rootContext, track);
    auto* audio = new FakeClipAudio(441000, 44100.0f, u"/takes/take.wav");
    auto* clip = new PAudioClip(static_cast<PClipAudio*>(audio));
    audio->release();
    auto* event = new MAudioEvent(clip);
    event->setStart(1.0);
    event->setLength(5.0 * 44100.0);
    event->setFadeInLength(3.0 * 44100.0);
    event->setFadeOutLength(2.0 * 44100.0);
    track->getDataNode()->addEvent(event);

    // The end moves in; the track hears "TestConstraints" with the edit's action: the fade-out
    // wins and the fade-in yields.
    auto* size = new MSizeEndCommand(event, context, 5.0);
    ASSERT_TRUE(MCommand::execute(size));
    auto* action = new GAction(nullptr, nullptr);
    action->addTarget(size->getInterface(), true);
    FMessage message(MTrackEvent::kTestConstraints);
    message.setObject(GAction::kActionAttribute, action, 0);
    track->handleMessage(&message);
    EXPECT_NEAR(event->getLength(), 4.0 * 44100.0, 1e-6);
    EXPECT_NEAR(event->getFadeInLength(), 2.0 * 44100.0, 1e-6);
    EXPECT_NEAR(event->getFadeOutLength(), 2.0 * 44100.0, 1e-6);
    EXPECT_EQ(action->countTargets(), 2);
    ASSERT_TRUE(action->undo());
    EXPECT_NEAR(event->getLength(), 5.0 * 44100.0, 1e-6);
    EXPECT_NEAR(event->getFadeInLength(), 3.0 * 44100.0, 1e-6);
    action->release();
    size->release();

    context->release();
    rootContext->release();
    clip->release();
    root->setDataNode(nullptr);
    tracks->release();
    root->release();
}

} // namespace
