/*
 * Swaps one attribute of a pool clip per run: its name, beats, transpose lock, loop, root key,
 * signature or slices. A loop or root key can be missing from the file or from the clip's own
 * keys, so those two commands also carry bits that tell where the value was absent. A run that
 * goes back then removes what was not there before, instead of leaving a written value behind. The
 * helpers in the unnamed namespace work out those bits.
 */
#include "sequencer/model/audio/commands/mclipcommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudioslices.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/media/imediaattributes.h"
#include "sequencer/model/media/ppool.h"

CMOBJECT_REGISTER(MAudioClipRenameCommand, MCommand, 0)
CMOBJECT_REGISTER(PAudioBeatsCommand, MCommand, 0)
CMOBJECT_REGISTER(PAudioLoopPointsCommand, MCommand, 0)
CMOBJECT_REGISTER(PAudioSignatureCommand, MCommand, 0)
CMOBJECT_REGISTER(PAudioSliceCommand, MCommand, 0)

namespace {

// After a change made inside the clip's write access: the clip's update flags and its dependents.
void clipAttributeChanged(PAudioClip* clip) {
    clip->setDirty(3);
    clip->notifyChanged(1);
}

// Where a clip keeps no loop or root key of its own: the bits of the loop and root key commands.
enum ClipValueAbsent : uint8 {
    // The file keeps loops and holds none (0..0).
    kNoFileLoop = 0x1,
    // Left and right have separate bits, because a clip can hold one key and lack the other.
    kNoLoopLeftKey = 0x2,
    kNoLoopRightKey = 0x4,
    // The file has attributes without "MusicalRootKey".
    kNoFileRootKey = 0x8,
    kNoRootKeyKey = 0x10,
};

bool clipKeyAbsent(const PAudioClip* clip, const char8* key) {
    const FAttributes* list = clip->findAdditional();
    return !list || !list->contains(key);
}

void removeClipKey(PAudioClip* clip, const char8* key) {
    if (FAttributes* list = clip->findAdditional()) list->remove(key);
}

// Where the clip's loop is not kept now: the file's when the file keeps loops, else each key.
uint8 absentLoop(const PAudioClip* clip) {
    int64 start = 0;
    int64 end = 0;
    PClipAudio* audio = clip->getAudio();
    // A file that keeps loops decides alone, and the clip's keys are not looked at. Otherwise a
    // clip with just the left key gives 0x4, and one with neither gives 0x6.
    if (audio && audio->getFileLoop(start, end)) return start == 0 && end == 0 ? kNoFileLoop : 0;
    uint8 bits = 0;
    if (clipKeyAbsent(clip, PAudioClip::kLoopLeftKey)) bits |= kNoLoopLeftKey;
    if (clipKeyAbsent(clip, PAudioClip::kLoopRightKey)) bits |= kNoLoopRightKey;
    return bits;
}

uint8 absentRootKey(const PAudioClip* clip) {
    uint8 bits = 0;
    IMediaAttributes* file = clip->getFileAttributes();
    // A clip without file attributes sets no file bit, so a later run removes nothing from a file.
    // With the key missing in both places the result is 0x8 | 0x10 = 0x18.
    if (file && !file->hasAttribute(IMediaAttributes::kMusicalRootKey)) bits |= kNoFileRootKey;
    if (clipKeyAbsent(clip, PAudioClip::kRootKeyKey)) bits |= kNoRootKeyKey;
    return bits;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// MAudioClipRenameCommand

MAudioClipRenameCommand::MAudioClipRenameCommand(PAudioClip* clip, const char16* name)
    : MAudioEditCommand(clip), name(name ? name : u"") {}

bool MAudioClipRenameCommand::doIt() {
    PAudioClip* clip = getClip();
    if (!clip) return false;
    PPool* pool = clip->getPool();
    if (!pool) return false;
    // The name is copied before the pool renames the clip, or undo would have no old name to go
    // back to.
    String current(clip->getName());
    const bool renamed = pool->renameMediumFile(clip, name.text16(), true);
    // The old name is kept also when the pool refused: the command is then dropped as failed.
    name = current;
    return renamed;
}

// ---------------------------------------------------------------------------------------------
// PAudioBeatsCommand

bool PAudioBeatsCommand::doIt() {
    PAudioClip* clip = getClip();
    if (!clip) return false;
    int32 oldFirst = 0;
    int32 oldSecond = 0;
    // The pair is read before it is set, because setBeats replaces both numbers.
    clip->getBeats(oldFirst, oldSecond);
    clip->setBeats(first, second);
    first = oldFirst;
    second = oldSecond;
    return true;
}

// ---------------------------------------------------------------------------------------------
// PAudioClipTransposeLockCommand

bool PAudioClipTransposeLockCommand::doIt() {
    PAudioClip* clip = getClip();
    if (!clip) return false;
    WriteAccess access(clip);
    if (!access.isOpen()) return false;
    const bool current = clip->isTransposeLocked();
    clip->setTransposeLock(locked);
    locked = current;
    clipAttributeChanged(clip);
    return true;
}

// ---------------------------------------------------------------------------------------------
// PAudioLoopPointsCommand

bool PAudioLoopPointsCommand::doIt() {
    PAudioClip* clip = getClip();
    if (!clip) return false;
    int64 oldLeft = 0;
    int64 oldRight = 0;
    clip->getLoopPoints(oldLeft, oldRight);
    // The bits must be read before the loop is set. If the file keeps no loops and the clip has
    // neither key, setting 100..500 leaves none at 0x6; undo then sets the old points, removes
    // both keys and stores 0 for the redo.
    const uint8 absent = absentLoop(clip);
    if (none & kNoFileLoop) {
        // The file held no loop: 0..0 is how it keeps none.
        clip->setLoopPoints(0, 0);
    } else {
        clip->setLoopPoints(left, right);
        // Removal follows the setter, so that a key it writes does not stay behind.
        if (none & kNoLoopLeftKey) removeClipKey(clip, PAudioClip::kLoopLeftKey);
        if (none & kNoLoopRightKey) removeClipKey(clip, PAudioClip::kLoopRightKey);
    }
    left = oldLeft;
    right = oldRight;
    none = absent;
    return true;
}

// ---------------------------------------------------------------------------------------------
// PAudioRootKeyCommand

bool PAudioRootKeyCommand::doIt() {
    PAudioClip* clip = getClip();
    if (!clip) return false;
    WriteAccess access(clip);
    if (!access.isOpen()) return false;
    const int32 current = clip->getRootKey();
    // Leaving here keeps key and none as they were, and the scope's end releases the write access.
    if (current == key) {
        setState(kActionVoid);
        return true;
    }
    // These bits describe the clip before this run and are for the next one; the removals below
    // still use those saved by the previous run.
    const uint8 absent = absentRootKey(clip);
    clip->setRootKey(key);
    if (none & kNoFileRootKey) {
        if (IMediaAttributes* file = clip->getFileAttributes())
            file->removeAttribute(IMediaAttributes::kMusicalRootKey);
    }
    if (none & kNoRootKeyKey) removeClipKey(clip, PAudioClip::kRootKeyKey);
    key = static_cast<int16>(current);
    none = absent;
    clipAttributeChanged(clip);
    clip->flush();
    return true;
}

// ---------------------------------------------------------------------------------------------
// PAudioSignatureCommand

bool PAudioSignatureCommand::doIt() {
    PAudioClip* clip = getClip();
    if (!clip) return false;
    int32 oldNumerator = 0;
    int32 oldDenominator = 0;
    // With 4/4 on the clip and 3/4 in the command, a run leaves 3/4 on the clip and 4/4 in the
    // command.
    clip->getSignature(oldNumerator, oldDenominator);
    clip->setSignature(numerator, denominator);
    numerator = oldNumerator;
    denominator = oldDenominator;
    return true;
}

// ---------------------------------------------------------------------------------------------
// PAudioSliceCommand

PAudioSliceCommand::PAudioSliceCommand(const PAudioSliceCommand& other)
    : MAudioEditCommand(other), slices(other.slices) {
    if (slices) slices->addRef();
}

PAudioSliceCommand::~PAudioSliceCommand() {
    if (slices) slices->release();
}

bool PAudioSliceCommand::doIt() {
    PAudioClip* clip = getClip();
    if (!clip) return false;
    PAudioSlices* current = clip->getSlices();
    // This reference keeps the replaced list alive for undo once the clip has let go of it.
    if (current) current->addRef();
    // The clip takes over the command's reference.
    clip->setSlices(slices);
    // The former pointer is overwritten without a release, since its reference now belongs to the
    // clip. A clip without slices leaves null here, and the next run hands that null back.
    slices = current;
    return true;
}
