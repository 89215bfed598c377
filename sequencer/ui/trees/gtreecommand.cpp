/*
 * Carries out single edits on a tree and keeps what is needed to reverse them. Each doIt hands its
 * change to the tree and, only once that has succeeded, records the placed entry, the former
 * parent and place, or the former title. undoIt works from that record and does nothing while it
 * is unset. The return value is true in every case, so a refused first execution shows only in the
 * void state. Pointers a command stores are held when they are stored and dropped in its
 * destructor or when they are replaced.
 */
#include "sequencer/ui/trees/gtreecommand.h"

#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeinformer.h"

GTreeCommand::GTreeCommand(GTree* tree, bool force) : tree(tree), flags(force ? kForce : 0) {
    hold(tree);
}

GTreeCommand::GTreeCommand(const GTreeCommand& other)
    : GActionTarget(other), tree(other.tree), flags(other.flags) {
    hold(tree);
}

GTreeCommand::~GTreeCommand() {
    drop(tree);
}

// Has to run before the edit: it looks at the folder as it was, and an entry that has been removed
// no longer leads to its former parent. A null entry leaves the state alone.
void GTreeCommand::applyVoidRule(const GTreeEntry* entry) {
    if (entry && entry->hasFlag(GTreeEntry::kContentsFetched) && !(flags & kForce)) setState(kActionVoid);
}

void GTreeCommand::announceChange() {
    if (tree) tree->notifyChangedLater(GTree::kChanged);
}

// Accepts a null entry, so callers can pass members that no execution has set yet. The filter must
// not be null.
bool GTreeCommand::concernsEntry(FObjectFilter* filter, GTreeEntry* entry) {
    return entry && (filter->matches(entry) || (entry->getObject() && filter->matches(entry->getObject())));
}

void GTreeCommand::hold(CmObject* object) {
    if (object) object->addRef();
}

void GTreeCommand::drop(CmObject* object) {
    if (object) object->release();
}

namespace {

// A folder that lost its last sub-entry is shown neither expanded nor open.
void gTreeCollapseWhenEmpty(GTreeEntry* folder) {
    if (!folder || folder->subEntryCount() != 0) return;
    folder->setFlag(GTreeEntry::kExpanded, false);
    folder->setFlag(GTreeEntry::kOpen, false);
}

// Places an entry that is in no list into folder, at its end or in sort order; the folder's list
// gets a reference of its own, so the caller's stays with the caller.
bool gTreePlaceHeld(GTree* tree, GTreeEntry* folder, GTreeEntry* entry) {
    // This reference is the one the list keeps. It is taken before the call and given back on
    // refusal, which cannot destroy the entry because the caller still holds it.
    entry->addRef();
    if (tree->insertEntry(folder, entry, -1)) return true;
    entry->release();
    return false;
}

} // namespace

GTreeInsertCommand::GTreeInsertCommand(GTree* tree, GTreeEntry* parent, CmObject* item, const char16* name,
                                       bool force)
    : GTreeCommand(tree, force), parent(parent), item(item), name(name ? name : u"") {
    hold(parent);
    hold(item);
}

// The copy also takes over the inserted entry, so a clone of an executed command counts as
// executed: its doIt is refused, while undoIt and redoIt act on the same entry.
GTreeInsertCommand::GTreeInsertCommand(const GTreeInsertCommand& other)
    : GTreeCommand(other), parent(other.parent), item(other.item), name(other.name),
      inserted(other.inserted) {
    hold(parent);
    hold(item);
    hold(inserted);
}

GTreeInsertCommand::~GTreeInsertCommand() {
    // When the item is itself a tree entry, inserted and item are the same object, held twice and
    // therefore dropped twice.
    drop(inserted);
    drop(item);
    drop(parent);
}

bool GTreeInsertCommand::doIt() {
    // Without a parent the entry goes below the tree's root; redoIt makes the same choice.
    GTreeEntry* folder = parent ? parent : (tree ? tree->getRoot() : nullptr);
    if (inserted || !folder || !item) {
        refused();
        return true;
    }
    applyVoidRule(folder);
    GTreeEntry* placed = nullptr;
    if (item->isTypeOf("GTreeEntry")) {
        auto* entry = static_cast<GTreeEntry*>(item);
        if (gTreePlaceHeld(tree, folder, entry)) placed = entry;
    } else {
        // An entry of a tree that owns its objects takes over a reference, also when adding
        // fails: it is one of the command's own.
        if (tree->getFlags() & GTree::kOwnsObjects) item->addRef();
        placed = tree->addEntry(folder, item, name.isEmpty() ? nullptr : name.text16(), -1);
    }
    if (!placed) {
        refused();
        return true;
    }
    inserted = placed;
    // Keeps the entry alive while it is undone and out of the tree, so that redoIt puts back this
    // very object with its sub-entries instead of making a new one.
    hold(inserted);
    tree->setExpanded(folder, true);
    announceChange();
    return true;
}

bool GTreeInsertCommand::undoIt() {
    if (inserted && tree->removeEntry(inserted)) announceChange();
    return true;
}

bool GTreeInsertCommand::redoIt() {
    GTreeEntry* folder = parent ? parent : tree->getRoot();
    if (inserted && gTreePlaceHeld(tree, folder, inserted)) announceChange();
    return true;
}

bool GTreeInsertCommand::concerns(FObjectFilter* filter, int32, CmContainer*) {
    if (!filter) return false;
    if (filter->matches(this) || (item && filter->matches(item))) return true;
    return concernsEntry(filter, inserted) || concernsEntry(filter, parent);
}

GTreeRemoveCommand::GTreeRemoveCommand(GTree* tree, GTreeEntry* entry, bool force)
    : GTreeCommand(tree, force), entry(entry) {
    hold(entry);
}

GTreeRemoveCommand::GTreeRemoveCommand(const GTreeRemoveCommand& other)
    : GTreeCommand(other), entry(other.entry), parent(other.parent) {
    hold(entry);
    hold(parent);
}

GTreeRemoveCommand::~GTreeRemoveCommand() {
    drop(parent);
    drop(entry);
}

// Shared by doIt and redoIt, so each removal records the parent anew. An entry without a parent,
// such as the root, is refused.
bool GTreeRemoveCommand::removeFromTree() {
    GTreeEntry* previous = entry ? entry->getParentEntry() : nullptr;
    if (!tree || !previous) return false;
    // Held meanwhile: the removal releases the list's reference.
    previous->addRef();
    if (!tree->removeEntry(entry)) {
        previous->release();
        return false;
    }
    // On a redo the previous parent is often the one already stored. Its new reference was taken
    // above, so dropping the old one first cannot free it.
    drop(parent);
    parent = previous;
    announceChange();
    return true;
}

bool GTreeRemoveCommand::doIt() {
    if (entry) applyVoidRule(entry->getParentEntry());
    if (!removeFromTree()) refused();
    return true;
}

bool GTreeRemoveCommand::undoIt() {
    // The tree refuses an entry that is still in a list, so a removal that did not happen is
    // never undone into a second place.
    if (parent && gTreePlaceHeld(tree, parent, entry)) announceChange();
    return true;
}

bool GTreeRemoveCommand::redoIt() {
    removeFromTree();
    return true;
}

bool GTreeRemoveCommand::concerns(FObjectFilter* filter, int32, CmContainer*) {
    return filter && (filter->matches(this) || concernsEntry(filter, entry));
}

GTreeMoveCommand::GTreeMoveCommand(GTree* tree, GTreeEntry* entry, GTreeEntry* target, bool force)
    : GTreeCommand(tree, force), entry(entry), target(target) {
    hold(entry);
    hold(target);
}

GTreeMoveCommand::GTreeMoveCommand(const GTreeMoveCommand& other)
    : GTreeCommand(other), entry(other.entry), target(other.target), source(other.source),
      sourceIndex(other.sourceIndex), targetIndex(other.targetIndex), moved(other.moved) {
    hold(entry);
    hold(target);
    hold(source);
}

GTreeMoveCommand::~GTreeMoveCommand() {
    drop(source);
    drop(target);
    drop(entry);
}

GTreeEntry* GTreeMoveCommand::getOtherParent() const {
    return moved ? source : target;
}

// Serves both directions, because from and fromIndex are the members describing the other side.
// With an unsorted target B of three sub-entries, moving an entry from place 2 of folder A leaves
// source A, sourceIndex 2 and targetIndex 3. Undo then passes A and 2 as the destination and
// writes B and 3 back into target and targetIndex. A refused move changes none of them.
bool GTreeMoveCommand::moveInto(GTreeEntry* folder, int32 index, GTreeEntry*& from, int32& fromIndex) {
    GTreeEntry* previous = entry ? entry->getParentEntry() : nullptr;
    if (!tree || !previous || !folder) return false;
    // Read before the move, after which getIndex would count siblings in the new folder.
    const int32 previousIndex = entry->getIndex();
    if (!tree->moveEntry(entry, folder, index)) return false;
    if (from != previous) {
        hold(previous);
        drop(from);
        from = previous;
    }
    fromIndex = previousIndex;
    gTreeCollapseWhenEmpty(previous);
    announceChange();
    return true;
}

bool GTreeMoveCommand::doIt() {
    if (entry) applyVoidRule(entry->getParentEntry());
    if (moved || !moveInto(target, targetIndex, source, sourceIndex)) {
        refused();
        return true;
    }
    moved = true;
    // Replaces the initial -1 with the place the entry really got, which redoIt asks for if no
    // undo has recorded another.
    targetIndex = entry->getIndex();
    return true;
}

bool GTreeMoveCommand::undoIt() {
    // A refused undo leaves moved set, so the command still knows that the entry is in the target.
    if (moved && moveInto(source, sourceIndex, target, targetIndex)) moved = false;
    return true;
}

bool GTreeMoveCommand::redoIt() {
    // A null source means that no first execution succeeded, so there is nothing to repeat.
    if (!moved && source && moveInto(target, targetIndex, source, sourceIndex)) moved = true;
    return true;
}

bool GTreeMoveCommand::concerns(FObjectFilter* filter, int32, CmContainer*) {
    return filter && (filter->matches(this) || concernsEntry(filter, entry) ||
                      concernsEntry(filter, target) || concernsEntry(filter, source));
}

GTreeRenameCommand::GTreeRenameCommand(GTree* tree, GTreeEntry* entry, const char16* newName, bool force,
                                       GTreeInformer* informer)
    : GTreeCommand(tree, force), entry(entry), informer(informer), newName(newName ? newName : u"") {
    hold(entry);
    hold(informer);
}

GTreeRenameCommand::GTreeRenameCommand(const GTreeRenameCommand& other)
    : GTreeCommand(other), entry(other.entry), informer(other.informer), newName(other.newName),
      oldName(other.oldName), renamed(other.renamed) {
    hold(entry);
    hold(informer);
}

GTreeRenameCommand::~GTreeRenameCommand() {
    drop(informer);
    drop(entry);
}

bool GTreeRenameCommand::giveTitle(const String& text) {
    if (!tree || !entry || entry->getTree() != tree || text.isEmpty()) return false;
    const char16* title = tree->getEntryTitle(entry);
    // The comparison is with the title the tree shows, which for an entry with a data object need
    // not be its own name.
    if (title && text == String(title)) return false;
    // setName refuses an entry that has a data object, so such a title can change only through an
    // informer.
    if (entry->getObject()) {
        GTreeInformer* renamer = informer ? informer : tree->getInformer();
        if (!renamer || !renamer->renameEntry(entry, text.text16())) return false;
    } else {
        entry->setName(text.text16());
    }
    GTreeEntry* parent = entry->getParentEntry();
    // Follows the title change because the sorted place is found by comparing entries, and the old
    // place may no longer fit.
    if ((tree->getFlags() & GTree::kSorted) && parent) parent->reposition(tree, entry);
    announceChange();
    return true;
}

bool GTreeRenameCommand::doIt() {
    if (renamed || !tree || !entry || entry->getTree() != tree) {
        refused();
        return true;
    }
    applyVoidRule(entry->getParentEntry());
    const char16* title = tree->getEntryTitle(entry);
    // Copied before giveTitle runs, since afterwards the tree would report the new title. It
    // reaches oldName only if the rename succeeds.
    const String previous(title ? title : u"");
    if (!giveTitle(newName)) {
        refused();
        return true;
    }
    oldName = previous;
    renamed = true;
    return true;
}

bool GTreeRenameCommand::undoIt() {
    if (renamed && giveTitle(oldName)) renamed = false;
    return true;
}

bool GTreeRenameCommand::redoIt() {
    // oldName is filled only by a successful doIt, so an empty one keeps redo from performing a
    // rename that was refused at first.
    if (!renamed && !oldName.isEmpty() && giveTitle(newName)) renamed = true;
    return true;
}

bool GTreeRenameCommand::concerns(FObjectFilter* filter, int32, CmContainer*) {
    return filter && (filter->matches(this) || concernsEntry(filter, entry));
}
