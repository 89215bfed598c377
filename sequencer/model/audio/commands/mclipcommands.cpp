#include "sequencer/model/audio/commands/mclipcommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudioslices.h"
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
    clip->setLoopPoints(left, right);
    left = oldLeft;
    right = oldRight;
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
    if (current == key) {
        setState(kActionVoid);
        return true;
    }
    clip->setRootKey(key);
    key = static_cast<int16>(current);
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
    if (current) current->addRef();
    // The clip takes over the command's reference.
    clip->setSlices(slices);
    slices = current;
    return true;
}
