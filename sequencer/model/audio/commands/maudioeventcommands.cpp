/*
 * Sets one property of an audio event per run, or adjusts the events of the edit just made. A
 * swapping run reads the event's value, writes its field into the event and keeps what it read, so
 * the next run goes the other way. Replacing a clip also moves references, pool membership and the
 * project root between two clips, and the command's state tells it whether it is doing or undoing.
 * When such a command is destroyed, its stored clip's files may go to the recycle bin, once the
 * helpers at the top have looked for other users in the pool and the undo histories.
 */
#include "sequencer/model/audio/commands/maudioeventcommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/audio/commands/paudioreplacecommand.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/ppoolconversion.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"

#include <algorithm>
#include <string>
#include <vector>

CMOBJECT_REGISTER(MAudioVolumeCommand, MCommand, 0)
CMOBJECT_REGISTER(MAEDescriptionCommand, MCommand, 0)
CMOBJECT_REGISTER(MSnapPointCommand, MCommand, 0)
CMOBJECT_REGISTER(PAudioPitchCommand, MCommand, 0)
CMOBJECT_REGISTER(PAudioStretchCommand, MCommand, 0)
CMOBJECT_REGISTER(MAudioClipReplaceCommand, MCommand, 0)
CMOBJECT_REGISTER(PSetSyncPointPostCommand, MCommand, 0)
CMOBJECT_REGISTER(PPrioritizeRecentReplacesCommand, MCommand, 0)

namespace {

// The paths are borrowed from the clip's audio and are not released here, so the list is good only
// while the clip keeps that audio. A clip without audio gives an empty list.
std::vector<FNPath*> filesOfClip(const PAudioClip& clip) {
    std::vector<FNPath*> files;
    const int32 count = clip.getAudio() ? clip.getAudio()->countFiles() : 0;
    for (int32 i = 0; i < count; ++i)
        if (FNPath* file = clip.getAudio()->getFilePath(i)) files.push_back(file);
    return files;
}

// The same file, also when the two paths spell it differently (a link, "..").
bool sameFile(const FNPath& one, const FNPath& other) {
    // Equal spellings are settled without resolving anything. When either path cannot be resolved,
    // the two count as different.
    if (one.isEqual(&other)) return true;
    std::string resolvedOne;
    std::string resolvedOther;
    return PoolConversion::resolvedNative(one, resolvedOne) &&
           PoolConversion::resolvedNative(other, resolvedOther) && resolvedOne == resolvedOther;
}

// Any file of the clip, not only its first.
bool namesFile(const PAudioClip& clip, const FNPath& file) {
    for (FNPath* own : filesOfClip(clip))
        if (sameFile(*own, file)) return true;
    return false;
}

// Any file that source (a range a replace command keeps, or the new audio it inserts) plays.
bool sourceNamesFile(FObject* source, const FNPath& file) {
    // The wrapped audio comes with a reference that is released below, so the loop ends through
    // its condition and not through a return.
    PClipAudio* audio = source ? PClipAudio::wrap(source) : nullptr;
    if (!audio) return false;
    bool found = false;
    for (int32 i = 0, n = audio->countFiles(); i < n && !found; ++i)
        if (FNPath* own = audio->getFilePath(i)) found = sameFile(*own, file);
    audio->release();
    return found;
}

// Another medium of the pool names the file (its path or, for a clip, any file of its audio).
bool poolNamesFile(const PPool& pool, const PAudioClip* going, const FNPath& file) {
    for (int32 i = 0, n = pool.countMedia(); i < n; ++i) {
        PMediaDescriptor* medium = pool.getMediumAt(i);
        // The clip that is going must be skipped: it names its own files, and counting it would
        // make each of them look shared.
        if (!medium || medium == going) continue;
        if (medium->getPath() && sameFile(*medium->getPath(), file)) return true;
        if (PAudioClip* other = castToAudioClip(medium); other && namesFile(*other, file)) return true;
    }
    return false;
}

// Matches what in a command of an undo history still needs the file: a clip other than the one
// going that names it, or a replace command whose kept range or new audio plays it (a process
// over the whole of a clip leaves the clip without the file, but its undo puts the file back).
class FileUserFilter : public FObjectFilter {
public:
    FileUserFilter(const PAudioClip* going, const FNPath& file) : going(going), file(file) {}
    bool matches(FObject* object) override {
        // The stored clip itself is no match; otherwise a command that lists it would count as
        // another user and keep its files from being trashed.
        if (PAudioClip* other = castToAudioClip(object)) return other != going && namesFile(*other, file);
        if (!object || !object->isTypeOf("PAudioCommand")) return false;
        auto* command = static_cast<PAudioCommand*>(object);
        if (sourceNamesFile(command->getUndoData(), file)) return true;
        auto* replace =
            object->isTypeOf("PAudioReplaceCommand") ? static_cast<PAudioReplaceCommand*>(object) : nullptr;
        return replace && sourceNamesFile(replace->getInserted(), file);
    }

private:
    const PAudioClip* going;
    const FNPath& file;
};

struct HistorySearch {
    FileUserFilter* filter;
    bool found;
};

bool searchHistory(GActionProcessor* processor, void* context) {
    auto* search = static_cast<HistorySearch*>(context);
    // A hit is set and never cleared, so a later processor without a match cannot hide an earlier
    // one.
    if (processor->findAction(search->filter)) search->found = true;
    return !search->found;
}

} // namespace

// ---- swapping settings ----

bool MAudioVolumeCommand::doIt() {
    // With the event at 1.0 and the field at 0.5, a run leaves the event at 0.5 and the field at
    // 1.0; the next run swaps them back.
    MAudioEvent* audioEvent = getAudioEvent();
    if (!audioEvent) return false;
    const float old = audioEvent->getVolume();
    audioEvent->setVolume(volume);
    volume = old;
    markChanged(audioEvent, true);
    if (node) node->notifyChanged(1);
    return true;
}

bool MAEDescriptionCommand::doIt() {
    MAudioEvent* audioEvent = getAudioEvent();
    if (!audioEvent) return false;
    WriteAccess access(node);
    if (!access.isOpen()) return false;
    markChanged(audioEvent, false);
    const char16* current = audioEvent->getDescriptionOrNull();
    // The text is copied before setDescription, because current refers to the event's text, which
    // that call replaces. An event without a description is remembered as empty text.
    const String old(current ? current : u"");
    audioEvent->setDescription(description.text16());
    description = old;
    return true;
}

bool MSnapPointCommand::doIt() {
    MAudioEvent* audioEvent = getAudioEvent();
    if (!audioEvent) return false;
    WriteAccess access(node);
    if (!access.isOpen()) return false;
    const double old = audioEvent->getSnapPoint();
    markChanged(audioEvent, false);
    audioEvent->setSnapPoint(snapPoint);
    snapPoint = old;
    return true;
}

bool PAudioFactorCommandBase::doIt() {
    MAudioEvent* audioEvent = getAudioEvent();
    if (!audioEvent) return false;
    WriteAccess access(node);
    if (!access.isOpen()) return false;
    // The stretch flag is fixed at construction and is not swapped, so undo and redo reach the
    // same one of the two factors.
    const double old = stretch ? audioEvent->getStretchFactor() : audioEvent->getPitchFactor();
    if (stretch)
        audioEvent->setStretchFactor(factor);
    else
        audioEvent->setPitchFactor(factor);
    factor = old;
    markChanged(audioEvent, true);
    node->notifyChanged(1);
    return true;
}

// ---- post commands ----

PSetSyncPointPostCommand::PSetSyncPointPostCommand(double offset, MContext* context)
    : offset(offset), context(context) {
    if (context) context->addRef();
}

PSetSyncPointPostCommand::PSetSyncPointPostCommand(const PSetSyncPointPostCommand& other)
    : MCommand(other), offset(other.offset), context(other.context) {
    if (context) context->addRef();
}

PSetSyncPointPostCommand::~PSetSyncPointPostCommand() {
    if (context) context->release();
}

bool PSetSyncPointPostCommand::doIt() {
    if (!context) return false;
    CmLinkedList events;
    MEditContext::collectEditedEvents(context, events);
    if (events.isEmpty()) return false;
    for (const CmLink* link = events.getHead(); link; link = link->next) {
        auto* event = static_cast<MEvent*>(link->object);
        // Start and offset are both in seconds: an event that starts at 12.0 with an offset of
        // 0.25 gets the snap point that plays at 12.25.
        const double at = context->getEventStart(event) + offset;
        // The event's own context counts in its units from its clip's origin.
        auto* own = new MContext(context, event);
        event->setSnapPoint(own->secondsToLocal(event, at));
        own->release();
    }
    MEditContext::selectEditedEvents(context);
    MEditContext::finishEdit();
    setState(kActionVoid);
    return true;
}

bool PPrioritizeRecentReplacesCommand::doIt() {
    CmLinkedList events;
    MEditContext::collectEditedEvents(nullptr, events);
    if (events.isEmpty()) return false;
    CmObject* first = events.getFirst();
    int32 priority = first->isTypeOf("MAudioEvent") ? static_cast<MEvent*>(first)->getPriority() : 0;
    for (const CmLink* link = events.getHead(); link; link = link->next) {
        auto* event = static_cast<MEvent*>(link->object);
        event->setPriority(priority);
        // The priority is read back, so the next event builds on what this one really holds.
        // Starting at 5, three events get 5, 6 and 7 if the values are stored as given.
        priority = event->getPriority() + 1;
    }
    setState(kActionVoid);
    return true;
}

// ---- MAudioClipReplaceCommand ----

bool PAudioQuantizeCommand::doIt() {
    MAudioEvent* audioEvent = getAudioEvent();
    if (!audioEvent || !node) return false;
    MAccessor* accessor = node->newAccessor(MDataNode::kWrite);
    if (!accessor) return false;
    node->setDirty(MDataNode::UpdateList);
    // The old start serves the sync offset as well as undo. Moving from 10 to 8 with a sync offset
    // of 2 gives 2 + 10 - 8 = 4, so the sync position stays at 12.
    const double old = audioEvent->getStart();
    // The event is out of the node while its start changes and is inserted again afterwards. An
    // event that was not in the node is changed but not inserted.
    const bool wasThere = accessor->remove(audioEvent);
    // The sync position stays where it was.
    audioEvent->setSyncOffset(audioEvent->getSyncOffset() + old - start);
    audioEvent->setStart(start);
    if (wasThere) {
        const int32 priority = audioEvent->getPriority();
        accessor->insert(audioEvent);
        if (audioEvent->getPriority() != priority) audioEvent->setPriority(priority);
    }
    start = old;
    accessor->release();
    return true;
}

MAudioClipReplaceCommand::MAudioClipReplaceCommand(MAudioEvent* event, MDataNode* node, PAudioClip* newClip,
                                                   bool keepPlace)
    : MAudioEditCommand(event, node), clip(newClip) {
    if (clip) clip->addRef();
    if (!event) return;
    offset = event->getOffset();
    length = event->getLength();
    MRoot* root = node ? node->getRoot() : nullptr;
    MEditContext* context = keepPlace && root ? root->getEventContext(event, false) : nullptr;
    if (!context) return;
    const double start = context->getEventStart(event);
    const double end = context->getEventEnd(event);
    const double projectOffset = context->getEventOffset(event);
    // The limits are worked out on a copy that holds the new clip, so the event itself stays
    // untouched until the command runs.
    auto* probe = new MAudioEvent(*event);
    probe->setDataObject(newClip);
    double minStart = 0.0, maxStart = 0.0, minEnd = 0.0, maxEnd = end;
    probe->getResizeLimits(context, true, &minStart, &maxStart, &minEnd, &maxEnd);
    // The old end is kept unless the new clip allows less: with start 4, end 10 and a latest end
    // of 8, the span is 8 - 4 = 4 seconds.
    probe->setLength(context->secondsToEventSpan(probe, std::min(maxEnd, end) - start));
    double minOffset = 0.0, maxOffset = projectOffset;
    // The offset limits are asked for after the length is set, so they are those of a probe that
    // already has its final length.
    probe->getOffsetLimits(context, &minOffset, &maxOffset);
    probe->setOffset(context->secondsToEventOffset(probe, std::min(maxOffset, projectOffset)));
    offset = probe->getOffset();
    length = probe->getLength();
    probe->setDataObject(nullptr);
    probe->release();
    context->release();
}

MAudioClipReplaceCommand::MAudioClipReplaceCommand(const MAudioClipReplaceCommand& other)
    : MAudioEditCommand(other), clip(other.clip), pool(other.pool), offset(other.offset),
      length(other.length) {
    if (clip) clip->addRef();
    if (pool) pool->addRef();
}

MAudioClipReplaceCommand::~MAudioClipReplaceCommand() {
    if (clip) {
        // In these two states the stored clip is the new one, out of use. After a do it is the
        // event's old clip, whose files must stay.
        const int32 state = getState();
        const int32 stateFlags = clip->getStateFlags();
        if ((state == kActionNew || state == kActionUndone) && hasFlag(kTakesPoolPlace) &&
            !(stateFlags & PMediaDescriptor::kArchived) &&
            (stateFlags & (PMediaDescriptor::kRecorded | PMediaDescriptor::kNewFile)))
            trashUnsharedFiles();
        // A clip this command may hold last must not wait in its project's update queue.
        if (MRoot* root = clip->getRoot()) root->unqueueNode(clip);
        clip->release();
    }
    if (pool) pool->release();
}

void MAudioClipReplaceCommand::trashUnsharedFiles() {
    FNFileSystem* system = FNFileSystem::instance();
    // The pool is known once a run has found the event's clip in one. A command that never got
    // that far has no folder to compare with and leaves the files alone.
    FNPath* folder = pool ? pool->getWorkingDirectory() : nullptr;
    if (!system || !folder) return;
    for (FNPath* file : filesOfClip(*clip)) {
        bool shared = poolNamesFile(*pool, clip, *file);
        if (!shared) {
            FileUserFilter filter(clip, *file);
            HistorySearch search{&filter, false};
            GActionProcessor::visitProcessors(&searchHistory, &search);
            shared = search.found;
        }
        if (shared || !PoolConversion::liesInside(*file, *folder) || !system->fileExists(file)) continue;
        system->moveToRecycleBin(file);
    }
}

bool MAudioClipReplaceCommand::doIt() {
    MAudioEvent* audioEvent = getAudioEvent();
    if (!audioEvent) return false;
    WriteAccess access(node);
    if (!access.isOpen()) return false;
    markChanged(audioEvent, true);
    PAudioClip* old = audioEvent->getClip();
    const double oldOffset = audioEvent->getOffset();
    const double oldLength = audioEvent->getLength();
    if (old) {
        PPool* oldPool = old->getPool();
        if (oldPool && oldPool != pool) {
            // The pool is remembered because undo clears the pool of the clip it takes out, and
            // the trash step needs it later.
            oldPool->addRef();
            if (pool) pool->release();
            pool = oldPool;
        }
        // This must come before the undo branch below, which clears the root of old and would
        // leave none to hand over.
        if (clip) clip->setRoot(old->getRoot());
        if (hasFlag(kTakesPoolPlace) && oldPool && clip) {
            // Through the pool, so that its list of media follows the tree: what it answers for a
            // clip is what the tree holds.
            const int32 state = getState();
            if (state == kActionNew || state == kActionUndone) {
                // The new clip goes into the folder that holds the event's clip now.
                GTreeEntry* folder = oldPool->getFolderForMedium(old);
                clip->setPool(nullptr);
                oldPool->insertMedium(clip, folder);
            } else if (state == kActionDone && oldPool->containsMedia(old)) {
                // Undo: the clip the run put in leaves the pool (and its project) again.
                oldPool->removeMedium(old);
                old->setPool(nullptr);
                old->setRoot(nullptr);
            }
        }
        // The command takes its reference before setDataObject, because the event may hold the
        // last other one.
        old->addRef();
        old->notifyChanged(1);
    }
    audioEvent->setDataObject(clip);
    if (!hasFlag(kKeepOffsetAndLength)) {
        audioEvent->setOffset(offset);
        audioEvent->setLength(length);
    }
    // The old values are stored also when the event kept its own offset and length.
    offset = oldOffset;
    length = oldLength;
    markChanged(audioEvent, true);
    if (clip) {
        clip->notifyChanged(1);
        // The command's reference to the clip put in goes only now, after the event has taken it;
        // released earlier, the clip could be destroyed before it is set.
        clip->release();
    }
    clip = old;
    return true;
}

void MAudioClipReplaceCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    if (nodes) {
        if (node) nodes->add(node);
        // After a do the stored clip is the old one and the event's clip the new one, after an
        // undo the reverse, so both are reported either way.
        if (clip) nodes->add(clip);
        if (MAudioEvent* audioEvent = getAudioEvent())
            if (PAudioClip* current = audioEvent->getClip()) nodes->add(current);
    }
    if (objects && event) objects->add(event);
}
