// The pool's commands of category "Media" and the emptying of its Trash.
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/ppoolbuttons.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace {

// The name of the "Media" command an action carries, or null.
const char8* poolCommandName(CmObject* action) {
    const char8* category = nullptr;
    const char8* name = nullptr;
    // Either kind of object may carry the command. An object of another type, or null, leaves both
    // strings null and so ends in the null return below.
    if (action && action->isTypeOf("GAction", true)) {
        auto* request = static_cast<GAction*>(action);
        category = request->getCategory().text8();
        name = request->getName().text8();
    } else if (action && action->isTypeOf("GCommand", true)) {
        auto* command = static_cast<GCommand*>(action);
        category = command->getCategory().text8();
        name = command->getName().text8();
    }
    // The category is compared as well as the name, so a command of another category with the same
    // name is not taken for the pool's.
    if (!category || !name || std::strcmp(category, PPool::kCommandCategory) != 0) return nullptr;
    return name;
}

bool poolCommandIs(const char8* name, const char8* command) {
    return std::strcmp(name, command) == 0;
}

} // namespace

// Stops at the first medium whose files fail the check; a pool without media has none missing.
bool PPool::hasMissingFiles() {
    std::vector<PMediaDescriptor*> media;
    collectMedia(media);
    return std::any_of(media.begin(), media.end(),
                       [](PMediaDescriptor* medium) { return !medium->checkFilesExist(); });
}

// Works in three steps: gather the trashed media at every depth, delete them, then prune the
// entries left without any object. Pruning runs even when the deletion reports failure, and that
// result is what the caller gets. Without a Trash folder there is nothing to do, which counts as
// success.
bool PPool::emptyTrash(CmObject* processor, int32 bits) {
    if (!trashFolder) return true;
    std::vector<PMediaDescriptor*> trashed;
    GTreeIterator walk(mediaTree, trashFolder, GTreeIterator::kObjectsRecursive);
    while (!walk.done()) {
        CmObject* object = walk.next()->getObject();
        if (object && object->isTypeOf("PMediaDescriptor"))
            trashed.push_back(static_cast<PMediaDescriptor*>(object));
    }
    // The list is complete before this call, so no iterator is walking the tree while media are
    // deleted.
    const bool ok = deleteMedia(processor, trashed, bits);
    // Only the entries of media that went leave the Trash: a medium whose file is still on disk
    // keeps its entry, so that the pool still names that file.
    std::vector<GTreeEntry*> empty;
    // Only direct children of the Trash are tested. A subfolder still holding one medium counts 1
    // and stays whole; at 0 it goes with everything below it.
    for (GTreeEntry* entry = trashFolder->getFirstSubEntry(); entry; entry = entry->getNextSibling())
        if (!entry->getObject() && entry->countObjects(true) == 0) empty.push_back(entry);
    // Removal waits for a second pass because the loop above needs each entry still linked to
    // reach its next sibling.
    for (GTreeEntry* entry : empty) mediaTree->removeEntry(entry);
    relistMedia();
    mediaTree->notifyChanged(GTree::kChanged);
    return ok;
}

// Serves both the state query and the execution of a command. A query answers 1 for available and
// -1 for known but unavailable; an execution answers 1 once the command is taken, even if the user
// cancels. 0 means the command is not one handled here.
int32 PPool::handleMessage(FMessage* message) {
    if (!message) return 0;
    const bool execute = message->isMessage(GAction::kInterpretMessage);
    if (!execute && !message->isMessage(GAction::kCanInterpretMessage))
        return CmObject::handleMessage(message);
    const char8* name = poolCommandName(message->getObject(GAction::kActionAttribute));
    if (!name) return 0;
    // Whether a medium lies outside the Trash, judged by its first entry, from one walk (every
    // command's state asks it).
    const bool outsideTrash = [this] {
        if (!mediaTree) return false;
        std::unordered_set<const CmObject*> met;
        GTreeIterator walk(mediaTree, GTreeIterator::kObjectsRecursive);
        while (!walk.done()) {
            GTreeEntry* entry = walk.next();
            CmObject* object = entry->getObject();
            // A medium met again is skipped: one listed first in the Trash and later in a folder
            // does not count as outside.
            if (!object || !object->isTypeOf("PMediaDescriptor") || !met.insert(object).second) continue;
            if (!trashFolder || !trashFolder->isAncestorOf(entry, true)) return true;
        }
        return false;
    }();
    if (poolCommandIs(name, kCheckFilesCommand)) {
        if (!execute) return hasMissingFiles() ? 1 : -1;
        resolveMissingFiles(true, false);
        return 1;
    }
    if (poolCommandIs(name, kEmptyTrashCommand)) {
        if (!execute) return trashFolder && trashFolder->subEntryCount() > 0 ? 1 : -1;
        // The live flag skips the question. Otherwise only answer 1, the erase button, goes on.
        if (!getLiveFlag() && askUser(kEmptyTrashQuestion, AlertKinds::kQuestion, PoolButtons::kErase,
                                      PoolButtons::kCancel) != 1)
            return 1;
        emptyTrash(nullptr, kDeleteFiles);
        return 1;
    }
    if (poolCommandIs(name, kRemoveUnusedMediaCommand)) {
        if (!execute) return outsideTrash ? 1 : -1;
        // Undoable through the chosen action processor when there is one.
        GActionProcessorBase* processor = GActionProcessorBase::getChosenProcessor();
        if (!processor) processor = GActionProcessorBase::getDefaultProcessor();
        removeUnusedMedia(processor, true, false);
        return 1;
    }
    if (poolCommandIs(name, kPrepareArchiveCommand)) {
        // Both conditions must hold: a pool whose media all lie in the Trash answers -1 even with
        // no file missing.
        if (!execute) return !hasMissingFiles() && outsideTrash ? 1 : -1;
        prepareArchive();
        return 1;
    }
    if (poolCommandIs(name, kConformFilesCommand)) {
        // Every audio clip of the pool, the bit depth included.
        if (!execute) return (root || !getWorkingDirectory()) && !hasMissingFiles() ? 1 : -1;
        // The null list sets no selection, and the last argument, false, lets the conversion ask
        // questions and report problems.
        conformFiles(nullptr, true, false);
        return 1;
    }
    if (poolCommandIs(name, kImportMediumCommand)) return execute ? 1 : -1;
    return 0;
}
