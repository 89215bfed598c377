#include "sequencer/ui/trees/gtreecommand.h"

#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"

GTreeCommand::GTreeCommand(GTree* tree, bool force) : tree(tree), flags(force ? kForce : 0) {
    if (tree) tree->addRef();
}

GTreeCommand::~GTreeCommand() {
    if (tree) tree->release();
}

void GTreeCommand::applyVoidRule(const GTreeEntry* entry) {
    if (entry && entry->hasFlag(GTreeEntry::kContentsFetched) && !(flags & kForce)) setState(kActionVoid);
}

void GTreeCommand::announceChange() {
    if (tree) tree->notifyChangedLater(GTree::kChanged);
}

bool GTreeCommand::concernsEntry(FObjectFilter* filter, GTreeEntry* entry) {
    return entry && (filter->matches(entry) || (entry->getObject() && filter->matches(entry->getObject())));
}

GTreeMoveCommand::GTreeMoveCommand(GTree* tree, GTreeEntry* entry, GTreeEntry* target, bool force)
    : GTreeCommand(tree, force), entry(entry), otherParent(target) {
    if (entry) entry->addRef();
    if (otherParent) otherParent->addRef();
}

GTreeMoveCommand::~GTreeMoveCommand() {
    if (entry) entry->release();
    if (otherParent) otherParent->release();
}

bool GTreeMoveCommand::doIt() {
    GTreeEntry* previous = entry ? entry->getParentEntry() : nullptr;
    if (!tree || !previous || !otherParent) return true;
    applyVoidRule(previous);
    int32 previousIndex = entry->getIndex();
    if (!tree->moveEntry(entry, otherParent, otherIndex)) return true;
    previous->addRef();
    otherParent->release();
    otherParent = previous;
    otherIndex = previousIndex;
    if (otherParent->subEntryCount() == 0) {
        otherParent->setFlag(GTreeEntry::kExpanded, false);
        otherParent->setFlag(GTreeEntry::kOpen, false);
    }
    announceChange();
    return true;
}

bool GTreeMoveCommand::concerns(FObjectFilter* filter, int32, CmContainer*) {
    return filter &&
           (filter->matches(this) || concernsEntry(filter, entry) || concernsEntry(filter, otherParent));
}
