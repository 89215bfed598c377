// The small project the audio edit command tests run on: a root with a pool and two seconds
// tracks. The first track holds two events of one pool clip that overlap by half a second and are
// crossfaded (the left one's fade-out and the right one's fade-in cover the overlap), and a third
// event after them; the second track holds a part whose content holds one event of the clip. The
// clips count samples at 44100 Hz, so a second is 44100 units. `form` is the whole project's
// stored form (each track's node and events, the part's content, the clip), compared byte for
// byte by the undo checks. For test programs that link the model's audio test helpers. Main
// thread.
#pragma once

#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mpart.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/model/edit/commands/mstoredforms.h"
#include "tests/support/model/historysteps.h"

#include <gtest/gtest.h>

#include <string>

// The part of the second track: a plain part over its content node.
class AudioCommandPart : public MPartEvent {
public:
    FOBJECT_TYPE(AudioCommandPart, MPartEvent)
    AudioCommandPart() = default;
    AudioCommandPart(const AudioCommandPart& other) : MPartEvent(other) {}
    CmObject* clone() const override { return new AudioCommandPart(*this); }
    int32 getStackingKind() const override { return kStackByVertical; }
};

class AudioCommandProject {
public:
    static constexpr double kRate = 44100.0;

    AudioCommandProject() {
        GActionProcessor::setClock(&clockNow);
        now() = 0;
        root = new MRoot(nullptr);
        root->setLength(600.0);
        trackList = new MListNode(u"Tracks");
        root->setDataNode(trackList);
        trackNode = new MListNode(u"Track 1");
        secondNode = new MListNode(u"Track 2");
        track = new MTrackEvent(trackNode);
        second = new MTrackEvent(secondNode);
        trackList->addEvent(track);
        trackList->addEvent(second);
        rootContext = new MContext(root);
        trackContext = new MContext(rootContext, track);
        secondContext = new MContext(rootContext, second);

        auto* audio = new FakeClipAudio(441000, 44100.0f, u"/project/Audio/take.wav");
        clip = new PAudioClip(static_cast<PClipAudio*>(audio));
        audio->release();
        root->getPool()->insertMedium(clip);

        left = addEvent(trackNode, 0.0, 2.0);
        right = addEvent(trackNode, 1.5, 2.0);
        MAudioEvent::linkCrossfade(left, right);
        left->setFadeOutLength(0.5 * kRate);
        right->setFadeInLength(0.5 * kRate);
        third = addEvent(trackNode, 5.0, 1.0);

        partContent = new MPartNode(u"Part");
        part = new AudioCommandPart;
        part->setContentNode(partContent);
        part->setStart(1.0);
        part->setLength(4.0);
        secondNode->addEvent(part);
        inPart = addEvent(partContent, 0.5, 1.0);
    }
    AudioCommandProject(const AudioCommandProject&) = delete;
    AudioCommandProject& operator=(const AudioCommandProject&) = delete;
    ~AudioCommandProject() {
        secondContext->release();
        trackContext->release();
        rootContext->release();
        partContent->release();
        trackNode->release();
        secondNode->release();
        root->setDataNode(nullptr);
        trackList->release();
        clip->release();
        root->release();
        GActionProcessor::setClock(nullptr);
    }

    // An event of the clip on node from start for length (both in seconds), from the clip's start.
    MAudioEvent* addEvent(MListNode* node, double start, double length) {
        auto* event = new MAudioEvent(clip);
        event->setStart(start);
        event->setLength(length * kRate);
        node->addEvent(event);
        return event;
    }

    // The whole project's stored form: each node's attribute form with its events' binary forms
    // (the binary form keeps what the attribute form leaves out, such as fade splices), then the
    // clip's attribute form.
    std::string form() const {
        return nodeForm(trackNode) + "#" + nodeForm(secondNode) + "#" + nodeForm(partContent) + "#" +
               storedForm(clip);
    }
    static std::string nodeForm(MListNode* node) {
        std::string bytes = modelForm(node);
        for (CmIDLink* link = node->getEvents().getHead(); link; link = link->getNext())
            bytes += "|" + archiveBytes(static_cast<MEvent*>(link));
        return bytes;
    }

    // Performs the command as one undoable step of the project and gives up the caller's reference.
    bool perform(MCommand* command, const char16* title = u"Edit") {
        const bool done = MCommand::perform(command, title, root);
        command->release();
        return done;
    }

    // Performs the command as one step (giving up the caller's reference) and checks that it
    // changes the project, and that undo gives back the form before it and redo the form after it,
    // twice over. Run it under ASSERT_NO_FATAL_FAILURE.
    void expectOneStepThatUndoesAndRedoes(MCommand* command, const char16* title) {
        const std::string before = form();
        ASSERT_TRUE(perform(command, title));
        EXPECT_EQ(entries(), 1);
        const std::string after = form();
        EXPECT_TRUE(after != before) << "the edit changes the project";
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(history()->undo());
            EXPECT_TRUE(form() == before) << "undo, round " << round;
            ASSERT_TRUE(history()->redo());
            EXPECT_TRUE(form() == after) << "redo, round " << round;
        }
    }

    GActionProcessor* history() const { return root->getActionProcessor(); }
    int32 entries() const { return historySteps(history()); }
    // The history's clock, in milliseconds.
    static int64& now() {
        static int64 value = 0;
        return value;
    }
    static int64 clockNow() { return now(); }

    FakeClipAudioScope audioScope;
    MRoot* root = nullptr;
    MListNode* trackList = nullptr;
    MListNode* trackNode = nullptr;
    MListNode* secondNode = nullptr;
    MTrackEvent* track = nullptr;
    MTrackEvent* second = nullptr;
    MContext* rootContext = nullptr;
    MContext* trackContext = nullptr;
    MContext* secondContext = nullptr;
    PAudioClip* clip = nullptr;
    // Crossfaded on the first track: left (0 s, 2 s long) into right (1.5 s, 2 s long).
    MAudioEvent* left = nullptr;
    MAudioEvent* right = nullptr;
    // Alone on the first track from 5 s, 1 s long.
    MAudioEvent* third = nullptr;
    MPartNode* partContent = nullptr;
    MPartEvent* part = nullptr;
    // In the part, from 0.5 s, 1 s long.
    MAudioEvent* inPart = nullptr;
};
