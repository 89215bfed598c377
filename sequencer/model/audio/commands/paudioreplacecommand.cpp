/*
 * Replaces a range of frames in a clip's audio, undoes that, and stores the command in binary or
 * attribute form. A do copies the old range as undo data, removes it and inserts the new audio; an
 * undo does the reverse, and both end in finish, which updates the edit history and the clip. The
 * clip hears of moved frames only after both range edits succeeded. The base command looks after
 * the clip and the undo data, the derived one after the new audio, and binary loading must read
 * the fields in the order in which saving wrote them.
 */
#include "sequencer/model/audio/commands/paudioreplacecommand.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudioedithistory.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/project/mtypedreads.h"

#include <cstdint>
#include <utility>

// The third argument is the class version; load asks the archive for the stored one to pick the
// right layout, so a changed layout needs a higher number here.
CMOBJECT_REGISTER_ABSTRACT(PAudioCommand, MCommand, PAudioCommand::kClassVersion)
CMOBJECT_REGISTER(PAudioReplaceCommand, PAudioCommand, PAudioReplaceCommand::kClassVersion)

namespace {

// A stored count outside the 32-bit range reads as -1, which makes the command void; a missing
// key leaves the field.
void readStoredCount(FAttributes& attributes, const char8* key, int32& field) {
    int64 value = 0;
    if (!attributes.getInt(key, value)) return;
    // A stored 3000000000 becomes -1 here, where a bare cast would wrap it to some other number;
    // isMalformed then stops the runs.
    field = (value < INT32_MIN || value > INT32_MAX) ? -1 : int32(value);
}

// An object record the archive could not use (unknown class, wrong class, failed load) was
// skipped by its length: the fields after it still read, so the error is dealt with here. A
// stream error stays.
void forgiveObjectError(CmArchive& archive) {
    const int32 status = archive.getStatus();
    if (status == CmArchive::kObjectError || status == CmArchive::kUnknownClass) archive.resetStatus();
}

// After this call a status other than 0 is no longer an object error, so the loaders can treat it
// as a reason to stop.
CmObject* readStoredObject(CmArchive& archive, const char8* className) {
    CmObject* object = ModelReads::readTyped<CmObject>(archive, className);
    forgiveObjectError(archive);
    return object;
}

} // namespace

// ---- PAudioCommand ----

PAudioCommand::PAudioCommand(PAudioClip* clip, int32 startFrame, int32 frames)
    : clip(clip), startFrame(startFrame), frames(frames) {}

PAudioCommand::PAudioCommand(const PAudioCommand& other)
    : MCommand(other), clip(other.clip), undoData(other.undoData), startFrame(other.startFrame),
      frames(other.frames), lengthChange(other.lengthChange), audioFlags(other.audioFlags) {
    // holdsClip is not copied and starts as false, so the copy never releases a clip reference
    // that belongs to the other command.
    if (undoData) undoData->addRef();
}

PAudioCommand::~PAudioCommand() {
    setUndoData(nullptr);
    setClip(nullptr);
}

// Consumes the caller's reference. When the same object comes in again, the slot already has its
// own reference and the extra one is released.
void PAudioCommand::setUndoData(CmObject* data) {
    if (undoData == data) {
        if (data) data->release();
        return;
    }
    CmObject* old = undoData;
    undoData = data;
    if (old) old->release();
}

// The fields are updated before the release, so code run by that release sees the new state.
// Passing the same clip also gives back the restore's reference, so the new owner must already
// keep the clip alive.
void PAudioCommand::setClip(PAudioClip* newClip) {
    PAudioClip* old = clip;
    const bool heldOld = holdsClip;
    clip = newClip;
    holdsClip = false;
    if (heldOld && old) old->release();
}

// Takes over the reference of the object. One of the wrong class is released, and like null it
// leaves the current clip in place.
void PAudioCommand::takeRestoredClip(CmObject* object) {
    PAudioClip* restored = castToAudioClip(object);
    if (!restored) {
        if (object) object->release();
        return;
    }
    // Gives back the reference of an earlier restore before the new one is recorded.
    setClip(nullptr);
    clip = restored;
    holdsClip = true;
}

void PAudioCommand::getObjects(CmContainer* nodes, CmContainer*) {
    if (nodes && clip) nodes->add(clip);
}

bool PAudioCommand::merge(IActionTarget*) {
    return false;
}

// The clip's audio does the relocating, so without a clip or its audio the answer is false as
// well.
bool PAudioCommand::relocate(FNPathMapper* mapper, bool force) {
    if (!undoData || !clip || !clip->getAudio()) return false;
    return clip->getAudio()->relocateSource(undoData, mapper, force);
}

bool PAudioCommand::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    if (!archive.writeObject(clip) || !archive.writeObject(undoData)) return false;
    stream->writeInt32(startFrame);
    stream->writeInt32(frames);
    stream->writeInt32(lengthChange);
    // The cast keeps the bits: flags of 0xFFFF are written as -1 and load's cast to uint16 turns
    // them back into 0xFFFF.
    stream->writeInt16(int16(audioFlags));
    return archive.checkStream() == 0;
}

bool PAudioCommand::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    takeRestoredClip(readStoredObject(archive, "PAudioClip"));
    setUndoData(readStoredObject(archive, PClipAudio::getSourceClassName()));
    if (archive.getStatus() != 0) return false;
    // Read into locals, so a record that breaks off among these numbers leaves the three fields as
    // they were. The clip and the undo data have been handled by then.
    int32 start = 0, count = 0, change = 0;
    if (!stream->readInt32(start) || !stream->readInt32(count) || !stream->readInt32(change)) {
        archive.setError(CmArchive::kStreamError, "PAudioCommand");
        return false;
    }
    startFrame = start;
    frames = count;
    lengthChange = change;
    // A version 0 record has no flags, so they must not keep a value from before the load.
    audioFlags = 0;
    if (archive.getClassVersion("PAudioCommand") > 0) {
        int16 stored = 0;
        if (!stream->readInt16(stored)) {
            archive.setError(CmArchive::kStreamError, "PAudioCommand");
            return false;
        }
        audioFlags = uint16(stored);
    }
    return archive.checkStream() == 0;
}

bool PAudioCommand::storeAttributes(FAttributes& attributes) {
    if (clip) attributes.setObject(kClipKey, clip, false);
    if (undoData) attributes.setObject(kUndoKey, undoData, false);
    attributes.setInt(kStartFrameKey, int64(startFrame));
    attributes.setInt(kFramesKey, int64(frames));
    // This key, "Inserted Frames", is easily confused with the derived command's "Frames
    // inserted". After a do that replaces 100 frames by 40, this one holds -60 and the other 40.
    attributes.setInt(kLengthChangeKey, int64(lengthChange));
    attributes.setInt(kFlagsKey, int64(audioFlags));
    return true;
}

// A missing key leaves its field unchanged, whereas the binary load reads the fields in a fixed
// sequence.
bool PAudioCommand::restoreAttributes(FAttributes& attributes) {
    if (CmObject* restored = ModelReads::readTyped<CmObject>(attributes, kClipKey, "PAudioClip"))
        takeRestoredClip(restored);
    if (CmObject* kept =
            ModelReads::readTyped<CmObject>(attributes, kUndoKey, PClipAudio::getSourceClassName()))
        setUndoData(kept);
    readStoredCount(attributes, kStartFrameKey, startFrame);
    readStoredCount(attributes, kFramesKey, frames);
    int64 value = 0;
    // Clamped instead of set to -1, because a negative length change is an ordinary value:
    // 3000000000 becomes 2147483647.
    if (attributes.getInt(kLengthChangeKey, value))
        lengthChange = int32(value < INT32_MIN ? INT32_MIN : (value > INT32_MAX ? INT32_MAX : value));
    // Only the low 16 bits are kept, so a stored 0x10002 reads as 0x2.
    if (attributes.getInt(kFlagsKey, value)) audioFlags = uint16(value);
    return true;
}

// ---- PAudioReplaceCommand ----

PAudioReplaceCommand::PAudioReplaceCommand(PAudioClip* clip, int32 startFrame, int32 frames,
                                           int32 framesInserted, CmObject* inserted)
    : PAudioCommand(clip, startFrame, frames), inserted(inserted), framesInserted(framesInserted) {}

PAudioReplaceCommand::PAudioReplaceCommand(const PAudioReplaceCommand& other)
    : PAudioCommand(other), inserted(other.inserted), framesInserted(other.framesInserted), name(other.name) {
    if (inserted) inserted->addRef();
}

PAudioReplaceCommand::~PAudioReplaceCommand() {
    if (inserted) inserted->release();
}

// The length change is not tested, since it is below 0 whenever fewer frames go in than come out.
bool PAudioReplaceCommand::isMalformed() const {
    return startFrame < 0 || frames < 0 || framesInserted < 0;
}

// Example: start 1000, 500 frames out, 200 in. The audio must have at least 1500 frames; 1000 to
// 1500 is copied and removed, 200 frames go in at 1000, the clip is told of shifts by -500 and
// then +200, and the length change is -300.
bool PAudioReplaceCommand::doIt() {
    if (audioFlags & kSwitchedOff) return true;
    // A forged record, or a range with nothing to replace: nothing to do.
    if (isMalformed() || (frames == 0 && framesInserted == 0)) {
        setState(kActionVoid);
        return true;
    }
    PClipAudio* audio = clip ? clip->getAudio() : nullptr;
    if (!audio) return false;
    const int64 start = startFrame;
    if (frames > 0) {
        // In 32 bits, a start of 2147483000 plus 1000 frames would overflow; in 64 bits it is
        // 2147484000 and compares correctly.
        if (audio->getFrameCount() < start + int64(frames)) return false;
        // A restored command takes its undo data afresh on its first run.
        if (getState() == kActionNew) setUndoData(nullptr);
    }
    // Marks undo data made by this very run. A failure drops only that, while data kept from an
    // earlier run stays for the next attempt.
    bool tookUndo = false;
    if (frames > 0) {
        // A redo finds its undo data still here and does not copy the range again.
        if (!undoData) {
            CmObject* kept = audio->copyRangeSource(start, frames);
            if (!kept) return false;
            setUndoData(kept);
            tookUndo = true;
        }
        if (!audio->removeRange(start, frames)) {
            if (tookUndo) setUndoData(nullptr);
            return false;
        }
    }
    // Has to be read between the two edits, as it describes the audio without the old range and
    // before the new one; the clip gets it with the removal's shift further down.
    const bool wholeAfterRemoval = audio->isFirstFileWhole();
    // A count above 0 without new audio fails in the same way as a refused insertion. The last
    // argument is the frame within the source to begin at.
    if (framesInserted > 0 && (!inserted || !audio->insertRange(start, framesInserted, inserted, 0))) {
        // The clip refuses the new audio: what was removed goes back, the run fails and no
        // history gains an entry.
        if (frames > 0) audio->insertRange(start, frames, undoData, 0);
        if (tookUndo) setUndoData(nullptr);
        return false;
    }
    // Equal counts move nothing, so the clip gets one framesReplaced instead of two shifts. A pure
    // deletion reports just this negative shift.
    if (frames > 0 && frames != framesInserted) clip->framesShifted(start, -int64(frames), wholeAfterRemoval);
    if (framesInserted > 0) {
        if (framesInserted == frames)
            clip->framesReplaced(start, frames);
        else
            clip->framesShifted(start, framesInserted);
    }
    // Set before finish, which reads it to decide whether the clip's length needs an update.
    lengthChange = framesInserted - frames;
    finish(true);
    return true;
}

// Mirrors doIt with the counts exchanged: in the example above, 200 frames come out at 1000, the
// kept 500 go back in, and the length change is +300.
bool PAudioReplaceCommand::undoIt() {
    if (audioFlags & kSwitchedOff) return true;
    if (isMalformed() || (frames == 0 && framesInserted == 0)) return true;
    PClipAudio* audio = clip ? clip->getAudio() : nullptr;
    if (!audio) return false;
    const int64 start = startFrame;
    // Only the segments leave the audio; the command still holds the new audio for a redo.
    if (framesInserted > 0 && !audio->removeRange(start, framesInserted)) return false;
    const bool wholeAfterRemoval = audio->isFirstFileWhole();
    if (frames > 0) {
        bool restored = false;
        if (undoData && audio->sourceFilesPresent(undoData))
            restored = audio->insertRange(start, frames, undoData, 0);
        if (!restored) {
            // The kept range is gone: the same frames of the clip's first file stand in.
            if (CmObject* first = audio->firstFileSource()) {
                // Starts at frame start of the file, not at 0: the undo data begins with the range
                // itself, but the first file is read at the range's own position.
                restored = audio->insertRange(start, frames, first, start);
                first->release();
            }
        }
        if (!restored) {
            // The new audio goes back in and the undo fails before the clip or the history has
            // been told anything.
            if (framesInserted > 0) audio->insertRange(start, framesInserted, inserted, 0);
            return false;
        }
    }
    if (framesInserted > 0 && framesInserted != frames)
        clip->framesShifted(start, -int64(framesInserted), wholeAfterRemoval);
    if (frames > 0) {
        if (frames == framesInserted)
            clip->framesReplaced(start, frames);
        else
            clip->framesShifted(start, frames);
    }
    lengthChange = frames - framesInserted;
    finish(false);
    return true;
}

// Needs a clip, which both runs have checked, and the final length change.
void PAudioReplaceCommand::finish(bool doing) {
    const int64 start = startFrame;
    PAudioEditHistory* history = clip->getEditHistory();
    if (doing) {
        // The dirty range covers what now lies at start: 1000 to 1200 after a do with 200 new
        // frames, and an empty range after a pure deletion.
        clip->addDirtyRange(start, start + framesInserted);
        history->addCommand(this);
    } else {
        clip->addDirtyRange(start, start + frames);
        history->removeCommand(this);
    }
    // Comes after the history gained or lost this command, so the positions are worked out from
    // the new list.
    history->updatePositions();
    clip->setDirty(PAudioClip::kUpdateAudio);
    // Done once, after both range edits, and not between them, when the audio is only half
    // changed.
    if (PClipAudio* audio = clip->getAudio()) audio->removeUnusedFiles();
    if (lengthChange != 0) clip->setDirty(PAudioClip::kUpdateLength);
    // Comes last, so listeners find the audio, the history and the update flags already settled.
    clip->notifyChanged(1);
}

bool PAudioReplaceCommand::relocate(FNPathMapper* mapper, bool force) {
    // The result is stored first so that the new audio is tried even when the undo data has
    // already moved.
    bool moved = PAudioCommand::relocate(mapper, force);
    if (inserted && clip && clip->getAudio() && clip->getAudio()->relocateSource(inserted, mapper, force))
        moved = true;
    return moved;
}

bool PAudioReplaceCommand::save(CmArchive& archive) {
    if (!PAudioCommand::save(archive)) return false;
    // Not tested for null, as the base save succeeds only with a stream; load relies on the base
    // in the same way.
    FStream* stream = archive.getStream();
    if (!archive.writeObject(inserted)) return false;
    stream->writeInt32(framesInserted);
    if (!name.writeToArchive(archive)) return false;
    return archive.checkStream() == 0;
}

bool PAudioReplaceCommand::load(CmArchive& archive) {
    if (!PAudioCommand::load(archive)) return false;
    FStream* stream = archive.getStream();
    CmObject* audio = readStoredObject(archive, PClipAudio::getStreamClassName());
    if (inserted) inserted->release();
    // Assigned even when null. With a frame count above 0, a do then fails instead of inserting
    // older audio.
    inserted = audio;
    if (archive.getStatus() != 0) return false;
    int32 count = 0;
    if (!stream->readInt32(count)) {
        archive.setError(CmArchive::kStreamError, "PAudioReplaceCommand");
        return false;
    }
    // A version 0 record of 500 frames replaced by 200 has 200 in the base part and 500 here. The
    // swap below can only run once both are read.
    framesInserted = count;
    String text;
    if (!text.readFromArchive(archive)) {
        archive.setError(CmArchive::kStreamError, "PAudioReplaceCommand");
        return false;
    }
    name = text;
    // The first version wrote the two counts the other way round.
    if (archive.getClassVersion("PAudioReplaceCommand") == 0) std::swap(frames, framesInserted);
    return archive.checkStream() == 0;
}

bool PAudioReplaceCommand::storeAttributes(FAttributes& attributes) {
    PAudioCommand::storeAttributes(attributes);
    if (inserted) attributes.setObject(kInsertedKey, inserted, false);
    attributes.setInt(kFramesInsertedKey, int64(framesInserted));
    attributes.setString(kNameKey, name);
    return true;
}

bool PAudioReplaceCommand::restoreAttributes(FAttributes& attributes) {
    PAudioCommand::restoreAttributes(attributes);
    if (CmObject* audio =
            ModelReads::readTyped<CmObject>(attributes, kInsertedKey, PClipAudio::getStreamClassName())) {
        // The old audio is let go only when the attributes supplied a new one.
        if (inserted) inserted->release();
        inserted = audio;
    }
    readStoredCount(attributes, kFramesInsertedKey, framesInserted);
    String text;
    if (attributes.getString(kNameKey, text)) name = text;
    return true;
}
