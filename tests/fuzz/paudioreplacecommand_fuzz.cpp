// Replace commands from outside data, as a clip's edit history stores them: the input is read as
// a command in its binary archive form and, separately, as an attribute tree in its binary form
// restored into a command. Whatever was taken (counts, kept range, new audio, name) is then run
// on a clip of its own over 256 frames of a memory stream: do, undo and redo either fail or
// leave the clip's audio as long as the counts say, never with a negative or overflowing range;
// the command is then written again and read back.
#include "sequencer/audio/streams/audiocluster.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/audio/streams/audiomemorystream.h"
#include "sequencer/model/audio/commands/paudioreplacecommand.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudioedithistory.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

constexpr int64 kClipFrames = 256;

PAudioClip* newReplaceTarget() {
    auto* memory = new AudioMemoryStream;
    memory->setChannelCount(1);
    memory->setSampleRate(48000.0f);
    memory->setFrameCount(kClipFrames);
    auto* cluster = new AudioCluster(memory);
    memory->release();
    auto* clip = new PAudioClip(static_cast<FObject*>(cluster));
    cluster->release();
    return clip;
}

void runOnClip(PAudioReplaceCommand& stored) {
    auto* command = static_cast<PAudioReplaceCommand*>(stored.clone());
    PAudioClip* clip = newReplaceTarget();
    command->setClip(clip);
    command->setState(kActionNew);
    const bool done = command->performStep(MCommand::kExecute);
    const int64 frames = clip->getFrameCount();
    if (frames < 0) fuzz::fail("negative clip length");
    if (done && command->getState() == kActionDone) {
        if (command->getFrames() < 0 || command->getFramesInserted() < 0 || command->getStartFrame() < 0)
            fuzz::fail("a malformed command ran");
        if (!(command->getAudioFlags() & PAudioCommand::kSwitchedOff) &&
            frames != kClipFrames - command->getFrames() + command->getFramesInserted())
            fuzz::fail("the clip's length does not follow the counts");
        if (command->performStep(MCommand::kUndo) && clip->getFrameCount() != kClipFrames)
            fuzz::fail("undo did not give the length back");
        command->performStep(MCommand::kRedo);
    } else if (frames != kClipFrames) {
        fuzz::fail("a run that did nothing changed the clip");
    }
    command->release();
    clip->release();
}

void use(PAudioReplaceCommand& command) {
    runOnClip(command);
    command.setClip(nullptr);
    fuzz::writeAndReadBack<PAudioReplaceCommand>(&command, "PAudioReplaceCommand",
                                                 [](PAudioReplaceCommand& again) { again.getName(); });
    FAttributes tree;
    command.storeAttributes(tree);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AudioClusterClipAudio::install();
    fuzz::readBothForms<PAudioReplaceCommand>(
        data, size, "PAudioReplaceCommand", [] { return new PAudioReplaceCommand; }, use, use);
    return 0;
}
