// The audio event commands in a small project's history: each setting is undone and redone back
// to exactly the stored project; quick successions merge on one event; the clip replacement with
// and without the pool place, its kept offset and length; and which files the replacement sends
// away when it goes.
#include "sequencer/model/audio/commands/maudioeventcommands.h"
#include "sequencer/model/audio/commands/paudioreplacecommand.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "tests/support/model/audiocommandproject.h"
#include "tests/support/model/poolhelpers.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace {

class EventCommands : public testing::Test, protected AudioCommandProject {
protected:
    bool perform(MCommand* command) {
        const bool done = MCommand::perform(command, u"Edit", root);
        command->release();
        return done;
    }
    // A new clip of frames at 44100 over path (not in the pool).
    static PAudioClip* newClip(const char16* path, int64 frames = 441000) {
        auto* audio = new FakeClipAudio(frames, 44100.0f, path);
        auto* made = new PAudioClip(static_cast<PClipAudio*>(audio));
        audio->release();
        return made;
    }
};

} // namespace

TEST_F(EventCommands, everySettingUndoesAndRedoesToTheStoredProject) {
    struct Case {
        const char* edit;
        std::function<MCommand*(AudioCommandProject&)> make;
        std::function<bool(AudioCommandProject&)> changed;
    };
    const Case cases[] = {
        {"volume",
         [](AudioCommandProject& p) { return new MAudioVolumeCommand(p.third, p.trackNode, 0.25f); },
         [](AudioCommandProject& p) { return p.third->getVolume() == 0.25f; }},
        {"volume in a part",
         [](AudioCommandProject& p) { return new MAudioVolumeCommand(p.inPart, p.partContent, 2.0f); },
         [](AudioCommandProject& p) { return p.inPart->getVolume() == 2.0f; }},
        {"description",
         [](AudioCommandProject& p) { return new MAEDescriptionCommand(p.left, p.trackNode, u"Verse"); },
         [](AudioCommandProject& p) { return p.left->getDescription() == String(u"Verse"); }},
        {"snap point",
         [](AudioCommandProject& p) { return new MSnapPointCommand(p.right, p.trackNode, 1234.0); },
         [](AudioCommandProject& p) { return p.right->getSnapPoint() == 1234.0; }},
        {"pitch", [](AudioCommandProject& p) { return new PAudioPitchCommand(p.third, p.trackNode, 1.5); },
         [](AudioCommandProject& p) { return p.third->getPitchFactor() == 1.5; }},
        {"stretch",
         [](AudioCommandProject& p) { return new PAudioStretchCommand(p.third, p.trackNode, 0.5); },
         [](AudioCommandProject& p) { return p.third->getStretchFactor() == 0.5; }},
        {"quantized start",
         [](AudioCommandProject& p) { return new PAudioQuantizeCommand(p.third, p.trackNode, 4.0); },
         [](AudioCommandProject& p) { return p.third->getStart() == 4.0; }},
        {"clip",
         [](AudioCommandProject& p) {
             PAudioClip* other = newClip(u"/project/Audio/other.wav");
             auto* command = new MAudioClipReplaceCommand(p.third, p.trackNode, other);
             other->release();
             return command;
         },
         [](AudioCommandProject& p) { return p.third->getClip() != p.clip; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        const std::string before = form();
        now() += 10000;
        ASSERT_TRUE(perform(c.make(*this)));
        EXPECT_EQ(entries(), 1);
        EXPECT_TRUE(c.changed(*this));
        const std::string after = form();
        EXPECT_NE(after, before);
        expectUndoRedo(
            history(), [this] { return form(); }, before, after);
        expectUndoGivesBack(
            history(), [this] { return form(); }, before);
        history()->clear();
    }
}

TEST_F(EventCommands, theSameVolumeStillCountsAndQuickVolumesMergeOnOneEvent) {
    const float first = third->getVolume();
    ASSERT_TRUE(perform(new MAudioVolumeCommand(third, trackNode, first)));
    EXPECT_EQ(entries(), 1) << "a volume command is never void";
    history()->clear();

    now() += 10000;
    ASSERT_TRUE(perform(new MAudioVolumeCommand(third, trackNode, 0.5f)));
    now() += 100;
    ASSERT_TRUE(perform(new MAudioVolumeCommand(third, trackNode, 0.25f)));
    EXPECT_EQ(entries(), 1);
    now() += 100;
    ASSERT_TRUE(perform(new MAudioVolumeCommand(left, trackNode, 0.25f)));
    EXPECT_EQ(entries(), 2) << "never across events";
    ASSERT_TRUE(history()->undo());
    ASSERT_TRUE(history()->undo());
    EXPECT_EQ(third->getVolume(), first);
}

TEST_F(EventCommands, anEmptyDescriptionRemovesItAndUndoBringsItBack) {
    left->setDescription(u"Chorus");
    ASSERT_TRUE(perform(new MAEDescriptionCommand(left, trackNode, u"")));
    EXPECT_EQ(left->getDescriptionOrNull(), nullptr);
    ASSERT_TRUE(history()->undo());
    EXPECT_EQ(left->getDescription(), String(u"Chorus"));
}

TEST_F(EventCommands, aQuantizedStartKeepsTheSyncPositionAndThePriority) {
    // Onto the left event's start at the same priority: the list's insert would stack the event
    // above it with a new priority.
    left->setPriority(7);
    third->setSyncOffset(1000.0);
    third->setPriority(7);
    const double syncPosition = third->getStart() + third->getSyncOffset();
    ASSERT_TRUE(perform(new PAudioQuantizeCommand(third, trackNode, left->getStart())));
    EXPECT_EQ(third->getStart(), left->getStart());
    EXPECT_DOUBLE_EQ(third->getStart() + third->getSyncOffset(), syncPosition);
    EXPECT_EQ(third->getPriority(), 7);
}

TEST_F(EventCommands, withTheKeepFlagTheEventKeepsItsOffsetAndLength) {
    PAudioClip* shorter = newClip(u"/project/Audio/short.wav", 22050);
    auto* command = new MAudioClipReplaceCommand(third, trackNode, shorter, true);
    command->setFlag(MAudioClipReplaceCommand::kKeepOffsetAndLength, true);
    ASSERT_TRUE(perform(command));
    EXPECT_EQ(third->getClip(), shorter);
    EXPECT_EQ(third->getLength(), 44100.0);
    shorter->release();
}

TEST_F(EventCommands, keepingThePlaceShortensTheEventToAShorterClip) {
    // The third event plays 1 s from 5 s; the new clip holds half a second.
    PAudioClip* shorter = newClip(u"/project/Audio/short.wav", 22050);
    auto* command = new MAudioClipReplaceCommand(third, trackNode, shorter, true);
    shorter->release();
    EXPECT_EQ(command->getStoredOffset(), 0.0);
    EXPECT_EQ(command->getStoredLength(), 22050.0);
    const std::string before = form();
    ASSERT_TRUE(perform(command));
    EXPECT_EQ(third->getLength(), 22050.0);
    EXPECT_EQ(third->getStart(), 5.0);
    ASSERT_TRUE(history()->undo());
    EXPECT_EQ(form(), before);
}

TEST_F(EventCommands, theNewClipTakesTheOldOnesPoolPlaceAndLeavesItOnUndo) {
    PPool* pool = root->getPool();
    GTreeEntry* folder = pool->getMediaTree()->findEntryByObject(clip)->getParentEntry();
    PAudioClip* fresh = newClip(u"/project/Audio/fresh.wav");
    auto* command = new MAudioClipReplaceCommand(third, trackNode, fresh);
    command->setFlag(MAudioClipReplaceCommand::kTakesPoolPlace, true);
    ASSERT_TRUE(perform(command));
    GTreeEntry* entry = pool->getMediaTree()->findEntryByObject(fresh);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getParentEntry(), folder);
    EXPECT_TRUE(pool->containsMedia(fresh));
    // Undo and redo, twice: the pool answers what its tree holds every time.
    for (int32 round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(history()->undo());
        EXPECT_EQ(pool->getMediaTree()->findEntryByObject(fresh), nullptr);
        EXPECT_FALSE(pool->containsMedia(fresh));
        EXPECT_EQ(fresh->getPool(), nullptr);
        EXPECT_TRUE(pool->containsMedia(clip));
        ASSERT_TRUE(history()->redo());
        entry = pool->getMediaTree()->findEntryByObject(fresh);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getParentEntry(), folder);
        EXPECT_TRUE(pool->containsMedia(fresh));
        EXPECT_EQ(fresh->getPool(), pool);
        EXPECT_EQ(third->getClip(), fresh);
    }
    // Held by the test, the pool's entry and the event: nothing more.
    EXPECT_EQ(fresh->getRefCount(), 3);
    fresh->release();
}

// The folder that held the old clip may go while the replacement is undone: the redo then puts
// the new clip back into the pool without that folder.
TEST_F(EventCommands, aRedoAfterTheOldClipsFolderWentStillPlacesTheNewClip) {
    PPool* pool = root->getPool();
    GTree* tree = pool->getMediaTree();
    GTreeEntry* folder = tree->addEntry(tree->getRoot(), u"Takes", -1);
    ASSERT_NE(folder, nullptr);
    PAudioClip* old = newClip(u"/project/Audio/old.wav");
    ASSERT_NE(pool->insertMedium(old, folder), nullptr);
    third->setDataObject(old);
    PAudioClip* fresh = newClip(u"/project/Audio/fresh.wav");
    auto* command = new MAudioClipReplaceCommand(third, trackNode, fresh);
    command->setFlag(MAudioClipReplaceCommand::kTakesPoolPlace, true);
    ASSERT_TRUE(perform(command));
    ASSERT_TRUE(history()->undo());
    ASSERT_TRUE(tree->removeEntry(folder));
    ASSERT_TRUE(history()->redo());
    EXPECT_EQ(third->getClip(), fresh);
    EXPECT_EQ(fresh->getPool(), pool);
    GTreeEntry* entry = tree->findEntryByObject(fresh);
    ASSERT_NE(entry, nullptr);
    // Where the pool puts an audio clip without a folder: its "Audio" folder, else the top.
    GTreeEntry* expected = pool->getAudioFolder() ? pool->getAudioFolder() : tree->getRoot();
    EXPECT_EQ(entry->getParentEntry(), expected);
    EXPECT_TRUE(pool->containsMedia(fresh));
    fresh->release();
    old->release();
}

TEST_F(EventCommands, withoutWriteAccessNothingChanges) {
    struct ClosedNode : MListNode {
        ClosedNode() : MListNode(u"Closed") {}
        MAccessor* newAccessor(int32 mode) override {
            return mode == kWrite ? nullptr : MListNode::newAccessor(mode);
        }
    };
    auto* closed = new ClosedNode;
    auto* event = new MAudioEvent(clip);
    closed->addEvent(event);
    const std::vector<MCommand*> commands = {
        new MAEDescriptionCommand(event, closed, u"x"), new MSnapPointCommand(event, closed, 5.0),
        new PAudioPitchCommand(event, closed, 2.0),     new PAudioStretchCommand(event, closed, 2.0),
        new PAudioQuantizeCommand(event, closed, 3.0),  new MAudioClipReplaceCommand(event, closed, nullptr)};
    for (MCommand* command : commands) {
        SCOPED_TRACE(command->getClassName());
        EXPECT_FALSE(perform(command));
        EXPECT_EQ(entries(), 0);
    }
    EXPECT_EQ(event->getClip(), clip);
    EXPECT_FALSE(perform(new PAudioPitchCommand(nullptr, trackNode, 2.0))) << "no event";
    closed->release();
}

TEST_F(EventCommands, theCommandsAreMadeByNameButTheQuantizeCommandIsNot) {
    for (const char8* name : {"MAudioVolumeCommand", "MAEDescriptionCommand", "MAudioClipReplaceCommand",
                              "MSnapPointCommand", "PAudioPitchCommand", "PAudioStretchCommand"}) {
        SCOPED_TRACE(name);
        FUnknown* made = ClassFactory::instance()->createInstance(name);
        ASSERT_NE(made, nullptr);
        auto* command = castToMCommand(made, name);
        ASSERT_NE(command, nullptr);
        EXPECT_FALSE(command->doIt()) << "an empty command refuses to run";
        made->release();
    }
    EXPECT_EQ(ClassFactory::instance()->createInstance("PAudioQuantizeCommand"), nullptr);
}

namespace {

// What a clip replacement that goes does with the files of the clip it holds out of use: only
// the files made for that clip, inside the project folder, that nothing else names, and to the
// trash, never erased.
class ClipReplaceFiles : public EventCommands {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        folder.makeFolder("project");
        folder.makeFolder("project/Audio");
        folder.makeFolder("elsewhere");
        folder.makeFolder("home");
        setPoolWorkingFolder(*root, folder.path("project", FPath::kFolder));
        folder.writeFile("project/Audio/take.wav", "RIFF");
        take = newClip(programPath("project/Audio/take.wav").text16());
        take->markRecorded();
        root->getPool()->insertMedium(take);
        third->setDataObject(take);
    }
    void TearDown() override { take->release(); }
    String programPath(const std::string& relative) const {
        return poolProgramPath(folder.nativeOf(relative));
    }
    // Replaces the third event's clip by one over relative (a recording's clip, made for the
    // replacement), undoes it and lets a new edit drop it.
    void replaceUndoAndDrop(const std::string& relative) {
        PAudioClip* made = newClip(programPath(relative).text16());
        made->markRecorded();
        auto* command = new MAudioClipReplaceCommand(third, trackNode, made);
        command->setFlag(MAudioClipReplaceCommand::kTakesPoolPlace, true);
        made->release();
        now() += 10000;
        ASSERT_TRUE(perform(command));
        ASSERT_TRUE(history()->undo());
        now() += 10000;
        ASSERT_TRUE(perform(new MAudioVolumeCommand(left, trackNode, 0.5f)));
    }
    bool inTrash(const std::string& name) const { return folder.exists("home/Trash/files/" + name); }

    TempFolder folder{"clipreplacefiles"};
    ScopedEnv dataHome{"XDG_DATA_HOME", folder.nativeOf("home")};
    PAudioClip* take = nullptr;
};

} // namespace

TEST_F(ClipReplaceFiles, aCopyOfATakeNeverTakesTheTakesFilesAlong) {
    // The copy shares the take's file, as a unique copy of a new recording does.
    replaceUndoAndDrop("project/Audio/take.wav");
    EXPECT_TRUE(folder.exists("project/Audio/take.wav"));
    EXPECT_FALSE(inTrash("take.wav"));
}

namespace {

// Audio of a pool clip that plays a second file after its first.
class TwoFileClipAudio : public FakeClipAudio {
public:
    TwoFileClipAudio(const char16* first, const char16* second) : FakeClipAudio(441000, 44100.0f, first) {
        secondPath = new FNPath(second, FPath::kFile);
    }
    ~TwoFileClipAudio() override { secondPath->release(); }
    int32 countFiles() const override { return 2; }
    FNPath* getFilePath(int32 index) const override {
        return index == 1 ? secondPath : FakeClipAudio::getFilePath(index);
    }

private:
    FNPath* secondPath = nullptr;
};

} // namespace

TEST_F(ClipReplaceFiles, aFileAnyFileOfAnotherPoolClipNamesStays) {
    ASSERT_EQ(::symlink(folder.nativeOf("project/Audio").c_str(), folder.nativeOf("project/Linked").c_str()),
              0);
    const struct {
        const char* what;
        std::string first;
        std::string second;
    } cases[] = {
        {"its first file, spelt through a link", "project/Linked/shared.wav", "project/Audio/take.wav"},
        {"its second file", "project/Audio/take.wav", "project/Audio/shared.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.writeFile("project/Audio/shared.wav", "RIFF");
        auto* audio = new TwoFileClipAudio(programPath(c.first).text16(), programPath(c.second).text16());
        auto* user = new PAudioClip(static_cast<PClipAudio*>(audio));
        audio->release();
        root->getPool()->insertMedium(user);
        replaceUndoAndDrop("project/Audio/shared.wav");
        EXPECT_TRUE(folder.exists("project/Audio/shared.wav"));
        EXPECT_FALSE(inTrash("shared.wav"));
        root->getPool()->removeMedium(user);
        user->release();
    }
}

TEST_F(ClipReplaceFiles, aFileAnotherHeldCommandNamesStays) {
    // The take leaves the pool, but an undo step still holds it out of use. The clip that takes
    // its place is in the pool, so the replacement that goes knows the project folder.
    PAudioClip* other = newClip(programPath("project/Audio/other.wav").text16());
    root->getPool()->insertMedium(other);
    now() += 10000;
    ASSERT_TRUE(perform(new MAudioClipReplaceCommand(third, trackNode, other)));
    other->release();
    root->getPool()->removeMedium(take);
    replaceUndoAndDrop("project/Audio/take.wav");
    EXPECT_TRUE(folder.exists("project/Audio/take.wav"));
    EXPECT_FALSE(inTrash("take.wav"));
}

// A process held by an undo step still needs the files of the range it took out (its undo puts
// them back) and of the audio it put in (its redo), also where its clip no longer names them.
TEST_F(ClipReplaceFiles, aFileAHeldProcessKeepsOrPutsInStays) {
    folder.writeFile("project/Audio/base.wav", "RIFF");
    // Nothing else names the take: the event plays another pool clip, and the take is gone.
    PAudioClip* other = newClip(programPath("project/Audio/other.wav").text16());
    root->getPool()->insertMedium(other);
    third->setDataObject(other);
    other->release();
    root->getPool()->removeMedium(take);
    const struct {
        const char* what;
        const char* before; // the file the clip plays before the process
        const char* after;  // the file the process puts in
    } cases[] = {
        // The whole clip was processed: it plays the processed file only.
        {"the range it took out", "project/Audio/take.wav", "project/Audio/base.wav"},
        {"the audio it put in", "project/Audio/base.wav", "project/Audio/take.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        history()->clear();
        auto* audio = new FakeClusterAudio(programPath(c.before).text16(), 1000);
        auto* processed = new PAudioClip(static_cast<PClipAudio*>(audio));
        audio->release();
        root->getPool()->insertMedium(processed);
        now() += 10000;
        ASSERT_TRUE(perform(new PAudioReplaceCommand(
            processed, 0, 1000, 1000, new FakeClusterAudio(programPath(c.after).text16(), 1000))));
        // The clip lists the file it plays now, never the take's.
        const FNPath base(programPath("project/Audio/base.wav").text16(), FPath::kFile);
        ASSERT_TRUE(processed->getAudio()->setFilePath(0, base));
        ASSERT_TRUE(processed->setPath(&base));
        replaceUndoAndDrop("project/Audio/take.wav");
        EXPECT_TRUE(folder.exists("project/Audio/take.wav"));
        EXPECT_FALSE(inTrash("take.wav"));
        root->getPool()->removeMedium(processed);
        processed->release();
    }
}

TEST_F(ClipReplaceFiles, theNewClipsOwnFileGoesToTheTrashOnlyFromInsideTheProject) {
    folder.writeFile("project/Audio/new.wav", "RIFF");
    folder.writeFile("elsewhere/outside.wav", "RIFF");
    // A link inside the project folder that leads out of it: the file lies where the link leads.
    ASSERT_EQ(::symlink(folder.nativeOf("elsewhere").c_str(), folder.nativeOf("project/Escape").c_str()), 0);
    replaceUndoAndDrop("project/Audio/new.wav");
    replaceUndoAndDrop("elsewhere/outside.wav");
    replaceUndoAndDrop("project/Escape/outside.wav");
    EXPECT_FALSE(folder.exists("project/Audio/new.wav"));
    EXPECT_TRUE(inTrash("new.wav")) << "to the trash, never erased";
    EXPECT_TRUE(folder.exists("elsewhere/outside.wav"));
    EXPECT_FALSE(inTrash("outside.wav"));
}

TEST_F(ClipReplaceFiles, aClipRestoredFromAProjectKeepsItsFiles) {
    folder.writeFile("project/Audio/restored.wav", "RIFF");
    PAudioClip* made = newClip(programPath("project/Audio/restored.wav").text16());
    made->markRecorded();
    made->setStateFlag(PMediaDescriptor::kArchived, true);
    auto* command = new MAudioClipReplaceCommand(third, trackNode, made);
    command->setFlag(MAudioClipReplaceCommand::kTakesPoolPlace, true);
    made->release();
    ASSERT_TRUE(perform(command));
    ASSERT_TRUE(history()->undo());
    history()->clear();
    EXPECT_TRUE(folder.exists("project/Audio/restored.wav"));
}

namespace {

// The post commands adjust the events the running edit noted and leave no undo step.
class PostCommands : public EventCommands {
protected:
    void SetUp() override {
        rootEdit = new MEditContext(root);
        trackEdit = new MEditContext(rootEdit, track);
    }
    void TearDown() override {
        MEditContext::finishEdit();
        trackEdit->release();
        rootEdit->release();
    }
    MEditContext* rootEdit = nullptr;
    MEditContext* trackEdit = nullptr;
};

} // namespace

TEST_F(PostCommands, theEditedEventsTakeRisingPrioritiesFromTheFirst) {
    left->setPriority(5);
    for (MAudioEvent* event : {left, right, third}) MEditContext::noteEditedEvent(trackEdit, event);
    // The action ends void: the processor keeps nothing.
    perform(new PPrioritizeRecentReplacesCommand);
    EXPECT_EQ(left->getPriority(), 5);
    EXPECT_EQ(right->getPriority(), 6);
    EXPECT_EQ(third->getPriority(), 7);
    EXPECT_EQ(entries(), 0) << "no undo step of its own";
}

TEST_F(PostCommands, theSnapPointsGoWhereTheClipPlaysTheOffsetAfterEachStart) {
    third->setOffset(4410.0);
    MEditContext::noteEditedEvent(trackEdit, third);
    MEditContext::noteEditedEvent(trackEdit, left);
    auto* command = new PSetSyncPointPostCommand(1.5, trackEdit);
    ASSERT_TRUE(MCommand::execute(command));
    EXPECT_EQ(command->getState(), kActionDone) << "executed outside a history: done";
    command->release();
    EXPECT_NEAR(third->getSnapPoint(), 4410.0 + 1.5 * kRate, 1e-6);
    EXPECT_NEAR(left->getSnapPoint(), 1.5 * kRate, 1e-6);
    MEditContext::noteEditedEvent(trackEdit, third);
    third->setSnapPoint(0.0);
    perform(new PSetSyncPointPostCommand(1.0, trackEdit));
    EXPECT_NEAR(third->getSnapPoint(), 4410.0 + kRate, 1e-6);
    EXPECT_EQ(entries(), 0) << "no undo step of its own";
    // The edit is closed: nothing is left to adjust.
    for (MCommand* late : {static_cast<MCommand*>(new PSetSyncPointPostCommand(1.5, trackEdit)),
                           static_cast<MCommand*>(new PPrioritizeRecentReplacesCommand),
                           static_cast<MCommand*>(new PSetSyncPointPostCommand(1.5, nullptr))}) {
        EXPECT_FALSE(late->doIt());
        late->release();
    }
}
