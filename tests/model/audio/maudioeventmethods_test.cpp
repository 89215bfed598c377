// The audio edit methods that place, copy, time and replace events: drops of clips (the trash
// refused, a clip of another project listed in this one's pool), copies into another project
// keeping their crossfade, transposition, effective lengths, the time domain of an event
// without clip; replacing audio by a drop onto a shared clip ("All", "Only this", "Cancel"), a
// refused replacement answered as such, root keys once per clip, clip copies of their own, the
// media test and the mute command.
#include "sequencer/model/audio/maudioeditmethods.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/converters/converter.h"
#include "sequencer/foundation/converters/iobjectconverter.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/audio/commands/maudioeventcommands.h"
#include "sequencer/model/audio/commands/mclipcommands.h"
#include "sequencer/model/audio/mpitchfactors.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/trees/gtree.h"
#include "tests/support/model/audiocommandproject.h"
#include "tests/support/model/poolhelpers.h"
#include "tests/support/scopedenv.h"
#include "tests/support/scriptedalerts.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A track node that refuses every write access.
class ClosedTrackNode : public MListNode {
public:
    FOBJECT_TYPE(ClosedTrackNode, MListNode)
    ClosedTrackNode() : MListNode(u"Closed") {}
    MAccessor* newAccessor(int32 mode) override {
        return mode == kWrite ? nullptr : MListNode::newAccessor(mode);
    }
};

// A dropped object that stands for a file, as a file list entry of a drop does.
class DroppedFileEntry : public CmObject {
public:
    FOBJECT_TYPE(DroppedFileEntry, CmObject)
    CmObject* clone() const override { return new DroppedFileEntry; }
};

constexpr const char16* kDroppedFile = u"/converted/dropped.wav";

// Stands in for the audio layer's converters: the entry becomes the path of kDroppedFile, and that
// path a clip of three seconds over it; nothing else is converted.
class DroppedFileConverter : public ObjectConverter {
public:
    static bool namesTheFile(CmObject* object) {
        FNPath* path = castToFNPath(object);
        const FNPath file(kDroppedFile, FPath::kFile);
        return path && path->isEqual(&file);
    }
    tresult canConvert(FUnknown* object, const char8* className) override {
        CmObject* source = castToCmObject(object);
        const std::string to = className ? className : "";
        if (source && source->isTypeOf("DroppedFileEntry")) return to == "FPath" ? kResultOk : kResultFalse;
        return namesTheFile(source) && to == "PAudioClip" ? kResultOk : kResultFalse;
    }
    FUnknown* convert(FUnknown* object, const char8* className) override {
        if (canConvert(object, className) != kResultOk) return nullptr;
        if (castToCmObject(object)->isTypeOf("DroppedFileEntry"))
            return static_cast<FObject*>(new FNPath(kDroppedFile, FPath::kFile));
        auto* audio = new FakeClipAudio(3 * 44100, 44100.0f, kDroppedFile);
        auto* clip = new PAudioClip(static_cast<PClipAudio*>(audio));
        audio->release();
        return static_cast<FObject*>(clip);
    }
    // Joins the registry once for the test program.
    static void install() {
        static const bool once = [] {
            auto* converter = new DroppedFileConverter;
            Converter::instance().addConverter(converter);
            converter->release();
            return true;
        }();
        (void)once;
    }
};

class AudioEventMethods : public ::testing::Test, public AudioCommandProject {
protected:
    AudioEventMethods() {
        auto* audio = new FakeClipAudio(88200, 44100.0f, u"/project/Audio/other.wav");
        otherClip = new PAudioClip(static_cast<PClipAudio*>(audio));
        audio->release();
    }
    ~AudioEventMethods() override { otherClip->release(); }

    static MAudioEditMethods& methods() { return MAudioEditMethods::instance(); }
    std::string lastTitle() const { return text8(history()->getCurrent()->getAction()->getTitle()); }
    int32 usersOf(PAudioClip* c) const { return c->getUsers().count(); }

    // Two seconds of other audio, in no pool yet.
    PAudioClip* otherClip = nullptr;
};

TEST_F(AudioEventMethods, dropsMakeEventsOfPoolClips) {
    EXPECT_TRUE(methods().acceptsObject(otherClip, left, 0));
    EXPECT_TRUE(methods().acceptsObject(right, left, 0));
    EXPECT_FALSE(methods().acceptsObject(root, left, 0));

    MEvent* made = methods().createEventForObject(trackContext, otherClip, 7.0);
    ASSERT_NE(made, nullptr);
    auto* event = static_cast<MAudioEvent*>(made);
    EXPECT_EQ(event->getClip(), otherClip);
    EXPECT_TRUE(root->getPool()->containsMedia(otherClip));
    EXPECT_DOUBLE_EQ(event->getStart(), 7.0);
    EXPECT_DOUBLE_EQ(event->getLength(), 88200.0);
    made->release();

    // A clip in the pool's trash is neither taken nor made an event of.
    ASSERT_TRUE(root->getPool()->moveMediumToTrash(otherClip));
    EXPECT_FALSE(methods().acceptsObject(otherClip, left, 0));
    EXPECT_EQ(methods().createEventForObject(trackContext, otherClip, 7.0), nullptr);
    EXPECT_EQ(methods().createEventForObject(trackContext, left, 7.0), nullptr);
}

// A dropped file, or an object the converters turn into its path, becomes an event of a new clip
// over the file, listed in the pool.
TEST_F(AudioEventMethods, dropsOfFilesMakeEventsThroughTheConverters) {
    DroppedFileConverter::install();
    auto* path = new FNPath(kDroppedFile, FPath::kFile);
    auto* entry = new DroppedFileEntry;
    auto* unknown = new FNPath(u"/converted/unknown.wav", FPath::kFile);
    EXPECT_TRUE(methods().acceptsObject(path, left, 0));
    EXPECT_TRUE(methods().acceptsObject(entry, left, 0));
    EXPECT_FALSE(methods().acceptsObject(unknown, left, 0));
    EXPECT_EQ(methods().createEventForObject(trackContext, unknown, 1.0), nullptr);
    for (FObject* dropped : {static_cast<FObject*>(path), static_cast<FObject*>(entry)}) {
        SCOPED_TRACE(dropped->getClassName());
        MEvent* made = methods().createEventForObject(trackContext, dropped, 4.0);
        ASSERT_NE(made, nullptr);
        auto* event = static_cast<MAudioEvent*>(made);
        PAudioClip* used = event->getClip();
        ASSERT_NE(used, nullptr);
        EXPECT_TRUE(DroppedFileConverter::namesTheFile(used->getPath()));
        EXPECT_TRUE(root->getPool()->containsMedia(used));
        EXPECT_DOUBLE_EQ(event->getStart(), 4.0);
        EXPECT_DOUBLE_EQ(event->getLength(), 3 * 44100.0);
        made->release();
    }
    for (CmObject* object :
         {static_cast<CmObject*>(path), static_cast<CmObject*>(entry), static_cast<CmObject*>(unknown)})
        object->release();
}

TEST_F(AudioEventMethods, aMusicalClipMakesAnEmptyTrackMusical) {
    // The clip keeps a musical domain given to its own domain.
    otherClip->getTimeDomain() = TTimeDomain(root->getTempoTrack(), root->getSignatureTrack());
    auto* emptyNode = new MListNode(u"Track 3");
    auto* emptyTrack = new MTrackEvent(emptyNode);
    trackList->addEvent(emptyTrack);
    auto* emptyContext = new MContext(rootContext, emptyTrack);
    ASSERT_FALSE(emptyNode->getTimeDomain().isMusical());
    ASSERT_TRUE(otherClip->getTimeDomain().isMusical());
    ASSERT_EQ(emptyContext->getDataNode(), emptyNode);
    MEvent* made = methods().createEventForObject(emptyContext, otherClip, 0.0);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(emptyNode->getTimeDomain().isMusical());
    EXPECT_TRUE(emptyContext->getTimeDomain().isMusical());
    made->release();
    // A track that holds events keeps its domain.
    const bool before = trackNode->getTimeDomain().isMusical();
    made = methods().createEventForObject(trackContext, otherClip, 0.0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(trackNode->getTimeDomain().isMusical(), before);
    made->release();
    emptyContext->release();
    trackList->removeEvent(emptyTrack);
    emptyTrack->release();
    emptyNode->release();
}

TEST_F(AudioEventMethods, aClipOfAnotherProjectJoinsThisPoolAsACopy) {
    auto* elsewhere = new MRoot(nullptr);
    ASSERT_NE(elsewhere->getPool()->insertMedium(otherClip), nullptr);
    MEvent* made = methods().createEventForObject(trackContext, otherClip, 0.0);
    ASSERT_NE(made, nullptr);
    PAudioClip* used = static_cast<MAudioEvent*>(made)->getClip();
    EXPECT_NE(used, otherClip);
    EXPECT_EQ(used->getPool(), root->getPool());
    EXPECT_EQ(otherClip->getPool(), elsewhere->getPool());
    made->release();
    elsewhere->getPool()->removeMedium(otherClip);
    elsewhere->release();
}

TEST_F(AudioEventMethods, copiesIntoAnotherProjectKeepTheirCrossfade) {
    auto* target = new MRoot(nullptr);
    auto* source = new CmArray(0, -1);
    source->add(left);
    source->add(right);
    source->add(third);
    auto* copies = new CmArray(0, -1);
    copies->setOwnership(CmContainer::kOwning);
    ASSERT_TRUE(methods().copyEvents(target, source, copies, 0, 0));
    ASSERT_EQ(copies->count(), 3);
    auto* a = static_cast<MAudioEvent*>(copies->at(0));
    auto* b = static_cast<MAudioEvent*>(copies->at(1));
    auto* c = static_cast<MAudioEvent*>(copies->at(2));
    EXPECT_EQ(a->getNextPartner(), b);
    EXPECT_EQ(b->getPrevPartner(), a);
    EXPECT_EQ(c->getPrevPartner(), nullptr);
    // The originals keep their own link.
    EXPECT_EQ(left->getNextPartner(), right);
    // One clip in the target pool serves all three copies.
    EXPECT_EQ(a->getClip(), b->getClip());
    EXPECT_EQ(a->getClip(), c->getClip());
    EXPECT_EQ(a->getClip()->getPool(), target->getPool());
    EXPECT_EQ(clip->getPool(), root->getPool());

    // Without a successor among the copied events no link is made.
    auto* alone = new CmArray(0, -1);
    alone->add(left);
    auto* single = new CmArray(0, -1);
    single->setOwnership(CmContainer::kOwning);
    ASSERT_TRUE(methods().copyEvents(nullptr, alone, single, 0, 0));
    EXPECT_EQ(static_cast<MAudioEvent*>(single->at(0))->getNextPartner(), nullptr);
    EXPECT_EQ(static_cast<MAudioEvent*>(single->at(0))->getClip(), clip);

    PAudioClip* imported = a->getClip();
    for (CmArray* list : {source, copies, alone, single}) list->release();
    target->getPool()->removeMedium(imported);
    target->release();
}

TEST_F(AudioEventMethods, transpositionIsLimitedAndKeepsTheFineTune) {
    struct Case {
        int32 semitones;
        int32 cents;
        int32 expectedSemitones;
    };
    const Case cases[] = {{30, 7, 24}, {-30, -7, -24}, {5, 0, 5}, {-2, 12, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.semitones);
        third->setPitchFactor(PitchFactors::semitoneFactor(3) * PitchFactors::centFactor(c.cents));
        MCommand* command = methods().createTransposeCommand(third, trackNode, c.semitones);
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE(MCommand::execute(command));
        command->release();
        EXPECT_NEAR(third->getPitchFactor(),
                    PitchFactors::semitoneFactor(c.expectedSemitones) * PitchFactors::centFactor(c.cents),
                    1e-12);
    }
    EXPECT_EQ(methods().createTransposeCommand(part, secondNode, 2), nullptr);
}

// A range copy of audio events trims them at the edges, also when splitting is asked for.
TEST_F(AudioEventMethods, rangeCopiesTrimAudioEventsAtTheEdges) {
    for (int32 options : {0, MEditMethods::kCopyRangeSplit}) {
        SCOPED_TRACE(options);
        auto* copies = new CmArray(0, -1);
        copies->setOwnership(CmContainer::kOwning);
        ASSERT_TRUE(methods().copyRange(trackContext, 1.0, 2.0, options, 0, copies));
        ASSERT_EQ(copies->count(), 2);
        auto* a = static_cast<MAudioEvent*>(copies->at(0));
        auto* b = static_cast<MAudioEvent*>(copies->at(1));
        EXPECT_DOUBLE_EQ(a->getStart(), 1.0);
        EXPECT_DOUBLE_EQ(a->getLength(), kRate);
        EXPECT_DOUBLE_EQ(a->getOffset(), kRate);
        EXPECT_DOUBLE_EQ(b->getStart(), 1.5);
        EXPECT_DOUBLE_EQ(b->getLength(), 1.5 * kRate);
        // Trimmed, not split: the copy keeps the fade-in it had.
        EXPECT_DOUBLE_EQ(b->getFadeInLength(), 0.5 * kRate);
        copies->release();
    }
    // The originals stay as they were.
    EXPECT_DOUBLE_EQ(left->getLength(), 2.0 * kRate);
    auto* none = new CmArray(0, -1);
    EXPECT_FALSE(methods().copyRange(trackContext, 10.0, 1.0, 0, 0, none));
    none->release();
}

TEST_F(AudioEventMethods, effectiveLengthEndsAtACrossfadeSuccessorInTheSet) {
    auto* both = new CmArray(0, -1);
    both->add(left);
    both->add(right);
    auto* leftOnly = new CmArray(0, -1);
    leftOnly->add(left);
    EXPECT_DOUBLE_EQ(methods().getEffectiveLength(trackContext, left, both), 1.5);
    EXPECT_DOUBLE_EQ(methods().getEffectiveLength(trackContext, left, leftOnly), 2.0);
    EXPECT_DOUBLE_EQ(methods().getEffectiveLength(trackContext, right, both), 2.0);
    both->release();
    leftOnly->release();
}

TEST_F(AudioEventMethods, anEventWithoutClipCountsSamplesAtTheProjectRate) {
    auto* bare = new MAudioEvent;
    const TTimeDomain* domain = methods().getEditTimeDomain(trackContext, bare);
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(domain->type, 10);
    EXPECT_TRUE(domain->isSameAs(TTimeDomain(10, root->getSampleRate())));
    bare->release();
    EXPECT_TRUE(methods().handlesEvent(left));
    EXPECT_FALSE(methods().handlesEvent(part));
    EXPECT_FALSE(methods().handlesEvent(nullptr));
}

// A drop onto an event whose clip four events use: the answer decides which events change.
TEST_F(AudioEventMethods, dropOntoASharedClipAsksWhichEvents) {
    ASSERT_EQ(usersOf(clip), 4);
    struct Case {
        const char8* what;
        int32 answer;
        bool result;
        int32 replaced; // events that play the dropped clip afterwards
    };
    const Case cases[] = {
        {"All", 1, true, 4}, {"Only this", 2, true, 1}, {"Cancel", 3, false, 0}, {"closed", 0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now() += 5000;
        const std::string before = form();
        const int32 steps = entries();
        ScriptedAlerts alerts({c.answer});
        EXPECT_EQ(methods().replaceAudioByDrop(trackContext, left, otherClip), c.result);
        ASSERT_EQ(alerts.getQuestions().size(), 1u);
        EXPECT_EQ(alerts.getQuestions()[0].text, text8(MAudioEditMethods::kReplaceAllQuestion));
        EXPECT_EQ(alerts.getQuestions()[0].buttons, (std::vector<std::string>{"All", "Only this", "Cancel"}));
        EXPECT_EQ(usersOf(otherClip), c.replaced);
        if (c.replaced == 1) {
            EXPECT_EQ(left->getClip(), otherClip);
        }
        if (c.result) {
            EXPECT_EQ(entries(), steps + 1);
            EXPECT_EQ(lastTitle(), "Replace Audio");
            ASSERT_TRUE(history()->undo());
        } else {
            EXPECT_EQ(entries(), steps);
        }
        EXPECT_TRUE(form() == before);
        EXPECT_EQ(usersOf(clip), 4);
    }
}

TEST_F(AudioEventMethods, dropOntoAClipOfOneEventAsksNothing) {
    auto* audio = new FakeClipAudio(44100, 44100.0f, u"/project/Audio/single.wav");
    auto* own = new PAudioClip(static_cast<PClipAudio*>(audio));
    audio->release();
    root->getPool()->insertMedium(own);
    third->setDataObject(own);
    ScriptedAlerts alerts;
    EXPECT_TRUE(methods().replaceAudioByDrop(trackContext, third, otherClip));
    EXPECT_TRUE(alerts.getQuestions().empty());
    EXPECT_EQ(third->getClip(), otherClip);
    // Neither an event nor anything but a clip replaces audio.
    EXPECT_FALSE(methods().replaceAudioByDrop(trackContext, third, left));
    EXPECT_FALSE(methods().replaceAudioByDrop(trackContext, third, root));
    EXPECT_FALSE(methods().replaceAudioByDrop(trackContext, part, otherClip));
    own->release();
}

// The performed replacement's answer is the drop's: a track that refuses its write access makes
// the drop fail, and nothing enters the history.
TEST_F(AudioEventMethods, aRefusedReplacementIsNoSuccess) {
    auto* closed = new ClosedTrackNode;
    auto* event = new MAudioEvent(otherClip);
    event->setLength(kRate);
    closed->addEvent(event);
    auto* closedTrack = new MTrackEvent(closed);
    trackList->addEvent(closedTrack);
    auto* sole = new MContext(rootContext, closedTrack);
    auto* audio = new FakeClipAudio(44100, 44100.0f, u"/project/Audio/drop.wav");
    auto* dropped = new PAudioClip(static_cast<PClipAudio*>(audio));
    audio->release();
    const int32 steps = entries();
    EXPECT_FALSE(methods().replaceAudioByDrop(sole, event, dropped));
    EXPECT_EQ(event->getClip(), otherClip);
    EXPECT_EQ(entries(), steps);
    sole->release();
    trackList->removeEvent(closedTrack);
    closedTrack->release();
    closed->removeEvent(event);
    event->release();
    closed->release();
    dropped->release();
}

TEST_F(AudioEventMethods, rootKeysOncePerClip) {
    clip->setRootKey(60);
    {
        MCommandBuilder builder(root);
        EXPECT_TRUE(methods().addRootKeyCommand(builder, left, nullptr, 60));
        EXPECT_TRUE(builder.isEmpty());
    }
    MCommandBuilder builder(root);
    EXPECT_TRUE(methods().addRootKeyCommand(builder, left, nullptr, 64));
    EXPECT_TRUE(methods().addRootKeyCommand(builder, right, nullptr, 64));
    EXPECT_TRUE(methods().addRootKeyCommand(builder, part, nullptr, 64));
    EXPECT_EQ(builder.getMacro()->countCommands(), 1);
    ASSERT_TRUE(builder.commit(u"Root Key"));
    EXPECT_EQ(clip->getRootKey(), 64);
    // Any command of the builder that acts on the clip already keeps the key command out.
    MCommandBuilder locked(root);
    locked.add(new PAudioClipTransposeLockCommand(clip, true));
    EXPECT_TRUE(methods().addRootKeyCommand(locked, left, nullptr, 67));
    EXPECT_EQ(locked.getMacro()->countCommands(), 1);
}

TEST_F(AudioEventMethods, makeClipUniqueGivesTheEventACopyInThePoolFolder) {
    const std::string before = form();
    MCommandBuilder builder(root);
    ASSERT_TRUE(methods().makeClipUnique(builder, trackContext, left));
    ASSERT_TRUE(builder.commit(u"Make Unique"));
    PAudioClip* copy = left->getClip();
    ASSERT_NE(copy, clip);
    // The copy is held by the event and by its pool entry (and, until the root delivers, by its
    // update queue), and by nothing else.
    root->unqueueNode(copy);
    EXPECT_EQ(copy->getRefCount(), 2);
    EXPECT_EQ(right->getClip(), clip);
    EXPECT_TRUE(root->getPool()->containsMedia(clip));
    EXPECT_TRUE(root->getPool()->containsMedia(copy));
    EXPECT_EQ(root->getPool()->getFolderForMedium(copy), root->getPool()->getFolderForMedium(clip));
    ASSERT_TRUE(history()->undo());
    EXPECT_EQ(left->getClip(), clip);
    // Undone, the copy is out of the pool: the command alone holds it, so it goes with the
    // command.
    root->unqueueNode(copy);
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(root->getPool()->getMediaTree()->findEntryByObject(copy), nullptr);
    EXPECT_FALSE(root->getPool()->containsMedia(copy));
    EXPECT_NE(root->getPool()->getMediaTree()->findEntryByObject(clip), nullptr);
    EXPECT_TRUE(form() == before);

    auto* bare = new MAudioEvent;
    MCommandBuilder other(root);
    EXPECT_FALSE(methods().makeClipUnique(other, trackContext, bare));
    EXPECT_TRUE(other.isEmpty());
    bare->release();
}

// A unique copy of a new recording shares the take's file: undoing it and letting a new edit drop
// the step sends nothing of the take away.
TEST_F(AudioEventMethods, aUniqueCopyOfATakeLeavesTheTakesFileAlone) {
    TempFolder folder("maudioeventmethods");
    ASSERT_TRUE(folder.ok());
    folder.makeFolder("project");
    folder.makeFolder("project/Audio");
    folder.makeFolder("home");
    ScopedEnv dataHome("XDG_DATA_HOME", folder.nativeOf("home"));
    setPoolWorkingFolder(*root, folder.path("project", FPath::kFolder));
    folder.writeFile("project/Audio/take.wav", "RIFF");
    auto* audio = new FakeClipAudio(441000, 44100.0f,
                                    poolProgramPath(folder.nativeOf("project/Audio/take.wav")).text16());
    auto* take = new PAudioClip(static_cast<PClipAudio*>(audio));
    audio->release();
    take->markRecorded();
    root->getPool()->insertMedium(take);
    third->setDataObject(take);

    now() += 10000;
    MCommandBuilder builder(root);
    ASSERT_TRUE(methods().makeClipUnique(builder, trackContext, third));
    // Even a copy that carries the take's marks as a new recording leaves the take's file alone.
    ASSERT_EQ(builder.getMacro()->countCommands(), 1);
    auto* replace = dynamic_cast<MAudioClipReplaceCommand*>(builder.getMacro()->getCommand(0));
    ASSERT_NE(replace, nullptr);
    replace->getStoredClip()->markRecorded();
    ASSERT_TRUE(builder.commit(u"Make Unique"));
    EXPECT_NE(third->getClip(), take);
    ASSERT_TRUE(history()->undo());
    EXPECT_EQ(third->getClip(), take);
    now() += 10000;
    auto* edit = new MAudioVolumeCommand(left, trackNode, 0.5f);
    ASSERT_TRUE(MCommand::perform(edit, u"Edit", root));
    edit->release();
    EXPECT_TRUE(folder.exists("project/Audio/take.wav"));
    EXPECT_FALSE(folder.exists("home/Trash/files/take.wav"));
    take->release();
}

TEST_F(AudioEventMethods, muteAndMediaTests) {
    MCommandBuilder builder(root);
    EXPECT_TRUE(methods().addMuteCommand(builder, trackContext, left, true));
    third->setFlags(third->getFlags() | MEvent::kFullEditLock);
    EXPECT_FALSE(methods().addMuteCommand(builder, trackContext, third, true));
    EXPECT_EQ(builder.getMacro()->countCommands(), 1);
    EXPECT_FALSE(methods().canEditMedia(third, 0, 0));
    third->setFlags(third->getFlags() & ~MEvent::kFullEditLock);
    // A clip found offline (its files missing) may not be edited, whatever the event's locks.
    for (bool online : {true, false}) {
        SCOPED_TRACE(online);
        auto* audio = new FakeClipAudio(44100, 44100.0f, u"/project/Audio/checked.wav");
        auto* checked = new PAudioClip(static_cast<PClipAudio*>(audio));
        audio->release();
        checked->setStateFlag(PMediaDescriptor::kOnlineChecked, true);
        checked->setStateFlag(PMediaDescriptor::kOnline, online);
        third->setDataObject(checked);
        EXPECT_EQ(methods().canEditMedia(third, 0, 0), online);
        third->setDataObject(clip);
        checked->release();
    }
    auto* bare = new MAudioEvent;
    EXPECT_FALSE(methods().canEditMedia(bare, 0, 0));
    bare->release();
}

} // namespace
