// Edit histories of clips from outside data: the input is read as a history in its binary archive
// form (the entry list and the commands inside) and, separately, as an attribute tree in its
// binary form restored into the history of a clip. Every entry kept holds a process command that
// edits the history's own clip; the positions are recomputed, and the history is copied, written
// again and read back.
#include "sequencer/audio/streams/audiocluster.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/audio/streams/audiomemorystream.h"
#include "sequencer/model/audio/commands/paudioreplacecommand.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudioedithistory.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

void check(PAudioEditHistory& history) {
    for (int32 i = 0; i < history.countEntries(); ++i) {
        PAudioEditData* entry = history.getEntry(i);
        if (!entry || !entry->isTypeOf("PAudioEditData")) fuzz::fail("an entry of another class");
        PAudioCommand* command = entry->getCommand();
        if (!command || !command->isTypeOf("PAudioCommand")) fuzz::fail("an entry without process");
        if (command->getClip() != history.getClip()) fuzz::fail("a process of another clip");
    }
    history.updatePositions();
}

void use(PAudioEditHistory& history) {
    check(history);
    auto* copy = static_cast<PAudioEditHistory*>(history.clone());
    check(*copy);
    copy->setClip(nullptr);
    copy->release();
    fuzz::writeAndReadBack<PAudioEditHistory>(&history, "PAudioEditHistory", check);
    FAttributes tree;
    history.storeAttributes(tree);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AudioClusterClipAudio::install();
    auto* clip = new PAudioClip;
    fuzz::readBothForms<PAudioEditHistory>(
        data, size, "PAudioEditHistory", [clip] { return new PAudioEditHistory(clip); },
        [](PAudioEditHistory& history) {
            // Read on its own, the history has no clip: its processes edit none.
            use(history);
        },
        [](PAudioEditHistory& history) {
            use(history);
            history.setClip(nullptr);
        });
    clip->release();
    return 0;
}
