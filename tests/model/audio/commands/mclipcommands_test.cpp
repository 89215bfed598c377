// The clip attribute commands in a small project's history: every kind undone and redone back to
// exactly the stored project; the root key's void run; merges on one clip within the merge window,
// never across clips or for renames and slices; the transpose lock and root key without write
// access; beats and signature that the clip does not keep; slices as objects; renaming through the
// pool, outside a pool and refused; copies, affected objects and registration.
#include "sequencer/model/audio/commands/mclipcommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudioslices.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/media/imediaattributes.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/model/audiocommandproject.h"
#include "tests/support/model/poolfakeclips.h"
#include "tests/support/model/poolhelpers.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

PAudioSlices* twoSlices(int32 first, int32 second) {
    auto* slices = new PAudioSlices;
    slices->tempo = 120.0;
    slices->ppqBase = 480;
    slices->slices.push_back({first, 100, 0.0});
    slices->slices.push_back({second, 100, 480.0});
    return slices;
}

// A clip that can refuse its write access.
class ClosableClip : public PAudioClip {
public:
    // The clip takes its own hold on the audio: the test that uses this class releases its
    // reference straight after construction and goes on using the clip.
    explicit ClosableClip(PClipAudio* audio) : PAudioClip(audio) {}
    MAccessor* newAccessor(int32 mode) override {
        // Only kWrite is refused, and only while closed is set; other modes still reach
        // PAudioClip. A command under test therefore meets a null accessor just where it is about
        // to write.
        return closed && mode == kWrite ? nullptr : PAudioClip::newAccessor(mode);
    }
    // Starts open, so that a test can put values into the clip first and close it just before the
    // commands run.
    bool closed = false;
};

// The project is a base of the fixture, so tests name its clip, root and history directly.
// Googletest builds a new fixture for each test, so every test starts with its own project,
// history and clock setting.
class ClipCommands : public testing::Test, protected AudioCommandProject {};

using ClipMake = std::function<MCommand*(AudioCommandProject&)>;

// Each make function first brings the project into the state its case names, directly on the clip
// and outside the history, and then returns the command. That prepared state is the one undo has
// to reach again, not the untouched project.
TEST_F(ClipCommands, everyKindUndoesAndRedoesToTheStoredProject) {
    struct Case {
        const char* edit;
        ClipMake make;
    };
    const Case cases[] = {
        {"transpose lock on",
         [](AudioCommandProject& p) { return new PAudioClipTransposeLockCommand(p.clip, true); }},
        {"transpose lock off",
         [](AudioCommandProject& p) {
             // Without the lock set beforehand, switching it off would change nothing and there
             // would be no step to undo.
             p.clip->setTransposeLock(true);
             return new PAudioClipTransposeLockCommand(p.clip, false);
         }},
        {"loop points",
         [](AudioCommandProject& p) {
             // With 10..1000 already kept, undo has to write old values back. The next case keeps
             // no loop, so there undo has to take the values away instead.
             p.clip->setLoopPoints(10, 1000);
             return new PAudioLoopPointsCommand(p.clip, 100, 2000);
         }},
        {"loop points where none were kept",
         [](AudioCommandProject& p) { return new PAudioLoopPointsCommand(p.clip, 100, 2000); }},
        {"loop points where only the left end was kept",
         [](AudioCommandProject& p) {
             // Writes the left key alone, past setLoopPoints. Undo then has to treat the two ends
             // separately: 7 comes back on the left, while the right end, which was not kept, has
             // to go.
             p.clip->getAdditional().setInt(PAudioClip::kLoopLeftKey, 7);
             return new PAudioLoopPointsCommand(p.clip, 100, 2000);
         }},
        {"root key",
         [](AudioCommandProject& p) {
             // A key other than the 64 given to the command, because asking for the key already in
             // place is a void run without an entry.
             p.clip->setRootKey(60);
             return new PAudioRootKeyCommand(p.clip, 64);
         }},
        {"root key where none was kept",
         [](AudioCommandProject& p) { return new PAudioRootKeyCommand(p.clip, 64); }},
        {"slices set",
         [](AudioCommandProject& p) { return new PAudioSliceCommand(p.clip, twoSlices(0, 2000)); }},
        {"slices removed",
         [](AudioCommandProject& p) {
             // Undo has to bring back this list, so the command must keep it alive while the clip
             // has none.
             p.clip->setSlices(twoSlices(10, 20));
             return new PAudioSliceCommand(p.clip, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        // A new project per case keeps the history entries and clip values of one case out of the
        // next.
        AudioCommandProject p;
        // The argument c.make(p) is evaluated before the helper is entered, so the case's
        // preparation is already done when the helper starts. A fatal assertion inside the helper
        // only leaves the helper; the macro around it ends this test as well.
        ASSERT_NO_FATAL_FAILURE(p.expectOneStepThatUndoesAndRedoes(c.make(p), u"Clip"));
    }
}

// Undo takes a loop or root key away from the file where the file kept none: a file that keeps
// loops gets its 0..0 back, and the file's "MusicalRootKey" goes again.
TEST_F(ClipCommands, undoLeavesTheFileWithoutTheValuesItDidNotKeep) {
    // An unchecked downcast: it relies on the project's clip being built on a FakeClipAudio. The
    // cast gives access to the fake file's loop fields, which the clip's own interface does not
    // show.
    auto* audio = static_cast<FakeClipAudio*>(clip->getAudio());
    // Has to be set before the commands run, and before the form is taken for comparison, so that
    // the loop is written to loopStart and loopEnd of the file.
    audio->fileKeepsLoops = true;
    IMediaAttributes* file = clip->getFileAttributes();
    ASSERT_NE(file, nullptr);
    // The precondition for the check after undo: had the file kept a root key from the start, its
    // removal by undo would be wrong and the test would prove nothing.
    ASSERT_FALSE(file->hasAttribute(IMediaAttributes::kMusicalRootKey));
    const std::string before = form();

    perform(new PAudioLoopPointsCommand(clip, 100, 2000), u"Loop");
    EXPECT_EQ(audio->loopStart, 100);
    EXPECT_EQ(audio->loopEnd, 2000);
    // Moves the clock well past the loop edit. The two edits stay separate entries, so each undo
    // below takes back one of them.
    now() = 5000;
    perform(new PAudioRootKeyCommand(clip, 64), u"Root Key");
    EXPECT_TRUE(file->hasAttribute(IMediaAttributes::kMusicalRootKey));
    EXPECT_EQ(entries(), 2);

    // The newest step goes first: this undo removes the root key and leaves the loop, the next one
    // puts the loop back to 0..0.
    ASSERT_TRUE(history()->undo());
    EXPECT_FALSE(file->hasAttribute(IMediaAttributes::kMusicalRootKey));
    // getRootKey answers -1 when no key is kept.
    EXPECT_EQ(clip->getRootKey(), -1);
    ASSERT_TRUE(history()->undo());
    EXPECT_EQ(audio->loopStart, 0);
    EXPECT_EQ(audio->loopEnd, 0);
    // Compared as a bool, so that a mismatch does not print two whole project texts.
    EXPECT_TRUE(form() == before);
    // Redo runs in the order of the edits, loop first and root key second, so both values are back
    // only after two calls.
    ASSERT_TRUE(history()->redo());
    ASSERT_TRUE(history()->redo());
    EXPECT_EQ(audio->loopEnd, 2000);
    EXPECT_EQ(clip->getRootKey(), 64);
}

// The root key in place is void and leaves no entry; another key is written and undone.
TEST_F(ClipCommands, theRootKeyInPlaceIsVoid) {
    clip->setRootKey(62);
    const std::string before = form();
    perform(new PAudioRootKeyCommand(clip, 62), u"Root Key");
    // A void run succeeds in changing nothing, and the history drops it. If it were recorded, the
    // user would have an undo step with no visible effect.
    EXPECT_EQ(entries(), 0);
    EXPECT_TRUE(form() == before);
    perform(new PAudioRootKeyCommand(clip, 65), u"Root Key");
    EXPECT_EQ(clip->getRootKey(), 65);
    ASSERT_TRUE(history()->undo());
    EXPECT_EQ(clip->getRootKey(), 62);
}

// Beats and signature are not kept by the clip: the commands run, change nothing and keep what
// the clip reported; they are not void, so the step is recorded.
TEST_F(ClipCommands, beatsAndSignatureStoreWhatTheClipReports) {
    const std::string before = form();
    auto* beats = new PAudioBeatsCommand(clip, 3, 5);
    auto* signature = new PAudioSignatureCommand(clip, 7, 8);
    // Run through MCommand::execute and not through the history, so the test can read the commands
    // afterwards and has to release them itself. The casts give both list elements one type, which
    // the braced list needs.
    for (MCommand* command : {static_cast<MCommand*>(beats), static_cast<MCommand*>(signature)}) {
        ASSERT_TRUE(MCommand::execute(command));
        // The state is what tells a recorded step from a void one: kActionDone although nothing in
        // the clip changed.
        EXPECT_EQ(command->getState(), kActionDone);
    }
    // After the run the command holds the old values in place of the requested ones. Asked for 3
    // and 5 it now holds the reported 0 and 0, and the signature holds 4/4 in place of 7/8.
    EXPECT_EQ(beats->getFirst(), 0);
    EXPECT_EQ(beats->getSecond(), 0);
    EXPECT_EQ(signature->getNumerator(), 4);
    EXPECT_EQ(signature->getDenominator(), 4);
    EXPECT_TRUE(form() == before);
    beats->release();
    signature->release();
}

TEST_F(ClipCommands, theTransposeLockAddsAndRemovesItsKey) {
    auto* lock = new PAudioClipTransposeLockCommand(clip, true);
    ASSERT_TRUE(MCommand::execute(lock));
    EXPECT_TRUE(clip->isTransposeLocked());
    // The run exchanges the wanted state with the former one: built with true, the command now
    // holds false, which is what undo writes.
    EXPECT_FALSE(lock->getLocked());
    ASSERT_TRUE(MCommand::unexecute(lock));
    EXPECT_FALSE(clip->isTransposeLocked());
    lock->release();
}

TEST_F(ClipCommands, withoutWriteAccessTheLockAndRootKeyFail) {
    auto* audio = new FakeClipAudio(1000, 44100.0f, u"/elsewhere/closed.wav");
    auto* closed = new ClosableClip(audio);
    // The clip lives on with its own reference; from here on the audio goes when the clip does.
    audio->release();
    // The key is put in place while the clip can still be written, so the check at the end has a
    // known value to find unchanged.
    closed->setRootKey(60);
    closed->closed = true;
    // The third command asks for 60, the key already in place. It has to fail like the others:
    // refused access outweighs the void run that the same request gets on an open clip.
    MCommand* commands[] = {new PAudioClipTransposeLockCommand(closed, true),
                            new PAudioRootKeyCommand(closed, 61), new PAudioRootKeyCommand(closed, 60)};
    for (MCommand* command : commands) {
        EXPECT_FALSE(MCommand::execute(command));
        command->release();
    }
    EXPECT_FALSE(closed->isTransposeLocked());
    EXPECT_EQ(closed->getRootKey(), 60);
    closed->closed = false;
    closed->release();
}

// A null slice list takes the clip's list away; undo gives the very same object back.
TEST_F(ClipCommands, slicesComeAndGoAsObjects) {
    // The test keeps only the bare pointer. It stays valid because the list belongs to the clip
    // first, then to the command that removed it, and after undo to the clip again.
    PAudioSlices* list = twoSlices(0, 500);
    clip->setSlices(list);
    auto* remove = new PAudioSliceCommand(clip, nullptr);
    ASSERT_TRUE(MCommand::execute(remove));
    EXPECT_EQ(clip->getSlices(), nullptr);
    // Clip and command have exchanged their lists: the command was built with null and now holds
    // the removed object for undo.
    EXPECT_EQ(remove->getSlices(), list);
    // Cloning a command that has run shares the held list and does not duplicate it. Releasing the
    // clone must leave the list alive, since the undo below still hands it back to the clip.
    auto* copy = static_cast<PAudioSliceCommand*>(remove->clone());
    EXPECT_EQ(copy->getSlices(), list);
    copy->release();
    ASSERT_TRUE(MCommand::unexecute(remove));
    EXPECT_EQ(clip->getSlices(), list);
    EXPECT_EQ(remove->getSlices(), nullptr);
    remove->release();
}

// Loop points, root key, transpose lock, beats and signature merge on one clip within the window;
// renames and slices never; another clip never.
TEST_F(ClipCommands, mergesOnOneClipOnly) {
    // newPoolFakeClip notes the clips it makes here; the loop at the end of the test releases
    // them.
    std::vector<PAudioClip*> clipsHeld;
    PAudioClip* other = newPoolFakeClip(u"/project/Audio/other.wav", clipsHeld);
    struct Case {
        const char* what;
        // Takes a clip and not the project, so that one recipe can build a command for either
        // clip.
        std::function<MCommand*(PAudioClip*)> make;
        bool merges;
    };
    const Case cases[] = {
        {"loop points", [](PAudioClip* c) { return new PAudioLoopPointsCommand(c, 1, 2); }, true},
        {"root key", [](PAudioClip* c) { return new PAudioRootKeyCommand(c, 3); }, true},
        {"transpose lock", [](PAudioClip* c) { return new PAudioClipTransposeLockCommand(c, true); }, true},
        {"beats", [](PAudioClip* c) { return new PAudioBeatsCommand(c, 1, 2); }, true},
        {"signature", [](PAudioClip* c) { return new PAudioSignatureCommand(c, 3, 4); }, true},
        {"rename", [](PAudioClip* c) { return new MAudioClipRenameCommand(c, u"x"); }, false},
        {"slices", [](PAudioClip* c) { return new PAudioSliceCommand(c, nullptr); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MCommand* first = c.make(clip);
        MCommand* second = c.make(clip);
        MCommand* elsewhere = c.make(other);
        // The commands have not run and the clock is not moved between them, so only their kind
        // and their clip decide the answer.
        EXPECT_EQ(first->merge(second->getInterface()), c.merges);
        EXPECT_FALSE(first->merge(elsewhere->getInterface()));
        // Each command is released by the test even after a merge, because merging does not use up
        // the caller's reference.
        for (MCommand* command : {first, second, elsewhere}) command->release();
    }
    // Two loop edits within the window are one step back to the loop before both.
    int64 left = 0;
    int64 right = 0;
    clip->getLoopPoints(left, right);
    now() = 10;
    perform(new PAudioLoopPointsCommand(clip, 5, 50), u"Loop");
    // 490 after the first edit and still inside the window, hence one entry. The merged step must
    // keep the oldest loop: undo leads to the state before 5..50, not to 5..50.
    now() = 500;
    perform(new PAudioLoopPointsCommand(clip, 6, 60), u"Loop");
    EXPECT_EQ(entries(), 1);
    ASSERT_TRUE(history()->undo());
    // Starts at -1 while left and right started at 0, so a getLoopPoints that wrote nothing could
    // not pass the comparison.
    int64 l = -1;
    int64 r = -1;
    clip->getLoopPoints(l, r);
    EXPECT_EQ(l, left);
    EXPECT_EQ(r, right);
    for (PAudioClip* held : clipsHeld) held->release();
}

TEST_F(ClipCommands, renamingGoesThroughThePool) {
    TempFolder folder("mclipcommands");
    ASSERT_TRUE(folder.ok());
    // A few bytes are enough here: the clip on top is a fake, and the test only looks at which
    // files exist. The second file serves as the taken name and later as the file of the clip
    // outside the pool.
    folder.writeFile("take.wav", "RIFF");
    folder.writeFile("taken.wav", "RIFF");
    std::vector<PAudioClip*> held;
    PAudioClip* onDisk = newPoolFakeClip(poolProgramPath(folder.nativeOf("take.wav")).text16(), held);
    // The clip must be in the pool before it can be renamed, as the last part of this test shows
    // with a clip that was not inserted.
    ASSERT_NE(root->getPool()->insertMedium(onDisk), nullptr);
    EXPECT_EQ(text8(onDisk->getName().text16()), "take");

    ASSERT_TRUE(perform(new MAudioClipRenameCommand(onDisk, u"Verse"), u"Rename"));
    // The command is given a bare name; the file keeps its extension, so "Verse" turns take.wav
    // into Verse.wav. The old file being gone shows a move and not a copy.
    EXPECT_TRUE(folder.exists("Verse.wav"));
    EXPECT_FALSE(folder.exists("take.wav"));
    EXPECT_EQ(text8(onDisk->getName().text16()), "Verse");
    ASSERT_TRUE(history()->undo());
    EXPECT_TRUE(folder.exists("take.wav"));
    EXPECT_EQ(text8(onDisk->getName().text16()), "take");
    // Leaves clip and file at "Verse", the state the refused rename below has to preserve.
    ASSERT_TRUE(history()->redo());
    EXPECT_TRUE(folder.exists("Verse.wav"));

    // A taken name: the pool says so and refuses; the command fails and leaves no entry.
    const int32 steps = entries();
    {
        AlertRecorder alerts;
        // Sets the answer before the command runs, since the pool raises its alert during the
        // rename.
        alerts.setAnswer(1);
        EXPECT_FALSE(perform(new MAudioClipRenameCommand(onDisk, u"taken"), u"Rename"));
        EXPECT_EQ(alerts.countAlerts(), 1);
    }
    EXPECT_EQ(entries(), steps);
    EXPECT_TRUE(folder.exists("Verse.wav"));

    // Outside any pool.
    std::vector<PAudioClip*> loose;
    // This clip points at an existing file but is not inserted into the pool. The rename has to
    // fail without touching the file.
    PAudioClip* free = newPoolFakeClip(poolProgramPath(folder.nativeOf("taken.wav")).text16(), loose);
    auto* rename = new MAudioClipRenameCommand(free, u"other");
    EXPECT_FALSE(MCommand::execute(rename));
    EXPECT_TRUE(folder.exists("taken.wav"));
    rename->release();
    for (PAudioClip* c : loose) c->release();
    // Taken out of the pool first, while the test's own reference still keeps the clip alive for
    // the release that follows.
    root->getPool()->removeMedium(onDisk);
    for (PAudioClip* c : held) c->release();
}

// None of the commands is run, so each has to name its clip from what its constructor was given.
// For these commands the clip counts as the node and the list of objects stays empty.
TEST_F(ClipCommands, theClipIsTheAffectedNode) {
    MCommand* commands[] = {new MAudioClipRenameCommand(clip, u"x"),
                            new PAudioBeatsCommand(clip, 1, 1),
                            new PAudioClipTransposeLockCommand(clip, true),
                            new PAudioLoopPointsCommand(clip, 1, 2),
                            new PAudioRootKeyCommand(clip, 1),
                            new PAudioSignatureCommand(clip, 1, 1),
                            new PAudioSliceCommand(clip, nullptr)};
    for (MCommand* command : commands) {
        SCOPED_TRACE(command->getClassName());
        CmLinkedList nodes;
        CmLinkedList objects;
        command->getObjects(&nodes, &objects);
        // Has to stop the test on a wrong count, because the next check reads through the head of
        // the list.
        ASSERT_EQ(nodes.count(), 1);
        EXPECT_EQ(nodes.getHead()->object, static_cast<CmObject*>(clip));
        EXPECT_EQ(objects.count(), 0);
        MCommand* copy = static_cast<MCommand*>(command->clone());
        // Guards against a command that inherits its clone from a base class and so would come
        // back as a different kind.
        EXPECT_STREQ(copy->getClassName(), command->getClassName());
        copy->release();
        command->release();
    }
}

TEST_F(ClipCommands, registration) {
    // Commands made by name have no clip yet. They must refuse to execute instead of reaching
    // through the missing clip.
    for (const char8* name : {"MAudioClipRenameCommand", "PAudioBeatsCommand", "PAudioLoopPointsCommand",
                              "PAudioSignatureCommand", "PAudioSliceCommand"}) {
        SCOPED_TRACE(name);
        const MetaClass* meta = ClassFactory::instance()->findByName(name);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->getParent(), &MCommand::metaClass);
        EXPECT_EQ(meta->getVersion(), 0);
        MCommand* command = castToMCommand(meta->createInstance(), name);
        ASSERT_NE(command, nullptr);
        EXPECT_FALSE(MCommand::execute(command)) << "an empty command refuses to run";
        command->release();
    }
    // These two are not known to the factory. They report the metaclass of MCommand, yet isTypeOf
    // still answers to their own name, so the metaclass alone does not identify them.
    for (const char8* name : {"PAudioClipTransposeLockCommand", "PAudioRootKeyCommand"})
        EXPECT_EQ(ClassFactory::instance()->findByName(name), nullptr) << name;
    auto* key = new PAudioRootKeyCommand(clip, 1);
    EXPECT_EQ(key->getMetaClass(), &MCommand::metaClass);
    EXPECT_TRUE(key->isTypeOf("PAudioRootKeyCommand", false));
    key->release();
}

} // namespace
