/*
 * Holds file paths in an owning linked list, where an entry's position doubles as its menu tag.
 * The add method works at the front; restoreAttributes and importSettingsFile append, because
 * stored entries already come newest first. A start-up procedure registers the shared instance
 * with the defaults pool, which then drives storeAttributes and restoreAttributes. Duplicates are
 * found through indexOfEqual, and the change counter is raised after the list has settled, so a
 * view that compares numbers sees the finished state. A menu message ends in handleMessage, which
 * hands a copy of the chosen path to the application.
 */
#include "sequencer/ui/window/application/grecentdocumentpaths.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <algorithm>

CMOBJECT_REGISTER(GRecentDocumentPaths, CmObject, 0)

namespace {

// Held as the base type, since addSingleton takes this pointer's address; instance() casts it
// back.
FObject* theRecentPaths = nullptr;

// The pool writes the list whenever it writes the "Defaults" file, and gives it back after the
// file was read; only a program with a UI keeps one.
bool registerRecentPathsAutoSaver() {
    if (!UController::instance()) return true;
    FDefaultPool* pool = FDefaultPool::instance();
    GRecentDocumentPaths* list = GRecentDocumentPaths::instance();
    if (pool && list) {
        // Taking the list out first keeps it registered once, even if this procedure runs again.
        pool->removeAutoSaver(list);
        pool->addAutoSaver(list);
    }
    return true;
}

const OneTimeProcedure recentPathsStartUp(true, &registerRecentPathsAutoSaver, "GApplication", 50);

// A stored entry: an absolute file path, else null.
FNPath* recentPathFrom(const String& text) {
    if (text.isEmpty()) return nullptr;
    auto* path = new FNPath(text.text16(), FPath::kFile);
    if (!path->isAbsolute()) {
        path->release();
        return nullptr;
    }
    // The caller takes over this reference: it either appends the path to the owning list or
    // releases it.
    return path;
}

} // namespace

// Zero or a negative maximum becomes kDefaultMaximum, so the limit is at least 1 and trim cannot
// drop the entry add has just put in front.
GRecentDocumentPaths::GRecentDocumentPaths(int32 maximum)
    : paths(new CmLinkedList), maximum(maximum > 0 ? maximum : kDefaultMaximum) {
    paths->setOwnership(CmContainer::kOwning);
}

// The change count and the restored flag are not taken over: a copy starts at 0 and false.
GRecentDocumentPaths::GRecentDocumentPaths(const GRecentDocumentPaths& other)
    : CmObject(other), paths(new CmLinkedList), maximum(other.maximum), application(other.application) {
    paths->setOwnership(CmContainer::kOwning);
    for (int32 i = 0; i < other.count(); ++i)
        if (FNPath* path = other.at(i)) paths->append(new FNPath(*path));
}

GRecentDocumentPaths::~GRecentDocumentPaths() {
    // The defaults pool does not hold its auto-savers: a list that goes leaves it.
    if (FDefaultPool* pool = FDefaultPool::instance()) pool->removeAutoSaver(this);
    paths->release();
}

GRecentDocumentPaths* GRecentDocumentPaths::instance() {
    if (!theRecentPaths && !singletonsDestroyed()) {
        theRecentPaths = new GRecentDocumentPaths;
        // A local static is initialized once, so the pointer's address is recorded a single time.
        // The comma expression just supplies a value for it.
        static const bool recorded = (addSingleton(&theRecentPaths), true);
        (void)recorded;
    }
    return static_cast<GRecentDocumentPaths*>(theRecentPaths);
}

int32 GRecentDocumentPaths::count() const {
    return paths->count();
}

FNPath* GRecentDocumentPaths::at(int32 index) const {
    if (index < 0 || index >= paths->count()) return nullptr;
    return castToFNPath(paths->at(index));
}

// Searches from the front and gives the first match, which load uses to tell a duplicate from its
// original.
int32 GRecentDocumentPaths::indexOfEqual(const FNPath& path) const {
    for (int32 i = 0; i < paths->count(); ++i)
        if (paths->at(i)->isEqual(&path)) return i;
    return -1;
}

bool GRecentDocumentPaths::trim() {
    bool dropped = false;
    while (paths->count() > maximum) {
        paths->removeAtIndex(paths->count() - 1);
        dropped = true;
    }
    return dropped;
}

// With entries A, B, C, adding B finds index 1 and gives B, A, C. Adding A finds 0 and changes
// nothing, so the counter stays put and views need not refill.
bool GRecentDocumentPaths::add(const FNPath* path) {
    if (!path) return false;
    bool changed = false;
    const int32 found = indexOfEqual(*path);
    if (found > 0) {
        // The list keeps its own entry: take it out without releasing it, put it in front.
        CmObject* entry = paths->at(found);
        // The owning list gives up its reference on removal; without this extra one the entry
        // could be destroyed before prepend puts it back.
        entry->addRef();
        paths->removeAtIndex(found);
        paths->prepend(entry);
        changed = true;
    } else if (found < 0) {
        paths->prepend(path->clone());
        changed = true;
    }
    if (trim()) changed = true;
    if (changed) ++changes;
    return changed;
}

// The matching entry is released here, so a pointer obtained from at() must not be used afterwards
// unless the caller holds its own reference.
bool GRecentDocumentPaths::remove(FNPath* path) {
    if (!path) return false;
    const int32 found = indexOfEqual(*path);
    if (found < 0) return false;
    paths->removeAtIndex(found);
    ++changes;
    return true;
}

void GRecentDocumentPaths::removeAll() {
    if (paths->count() == 0) return;
    paths->removeAll();
    ++changes;
}

bool GRecentDocumentPaths::storeAttributes(FAttributes& attributes) {
    // One attribute set per entry, in the path's own form (name, folder, kind, file type).
    for (int32 i = 0; i < paths->count(); ++i)
        if (FNPath* path = castToFNPath(paths->at(i)))
            attributes.storeObjectToSubList(kPathsList, path, false);
    return true;
}

bool GRecentDocumentPaths::restoreAttributes(FAttributes& attributes) {
    paths->removeAll();
    // Set even when no path follows, so a stored empty list still counts as restored.
    restored = true;
    // The file is outside input: at most the maximum of absolute, distinct file paths.
    attributes.rewindList(kPathsList);
    const int32 stored = attributes.getListCount(kPathsList);
    // The limit counts kept entries, not stored ones. With a maximum of 3 and A, A, B, C, D
    // stored, the second A is rejected, C fills the list and D is not read.
    for (int32 i = 0; i < stored && paths->count() < maximum; ++i) {
        auto* path = new FNPath;
        if (!attributes.restoreNextFromSubList(kPathsList, path)) {
            path->release();
            break;
        }
        if (path->getKind() != FPath::kFile || path->getName().isEmpty() || !path->isAbsolute() ||
            indexOfEqual(*path) >= 0)
            path->release();
        else
            paths->append(path);
    }
    ++changes;
    return true;
}

bool GRecentDocumentPaths::load(CmArchive& archive) {
    const bool loaded = paths->load(archive);
    // The archive may hold anything: only paths stay, each once, up to the maximum; a path whose
    // file has gone is dropped.
    paths->setOwnership(CmContainer::kOwning);
    // Without a file system no file can be confirmed, and the list ends up empty.
    FNFileSystem* files = FNFileSystem::instance();
    for (int32 i = 0; i < paths->count();) {
        FNPath* path = castToFNPath(paths->at(i));
        // Earlier entries have already passed, so a smaller index from the search means a
        // duplicate: in A, B, A the last one finds 0 instead of 2 and goes. The index moves on
        // only for a kept entry, because a removal shifts the next one into place.
        bool keep = path && i < maximum && indexOfEqual(*path) == i;
        if (keep) {
            FNPath probe(*path);
            keep = files && files->fileExists(&probe);
        }
        if (keep)
            ++i;
        else
            paths->removeAtIndex(i);
    }
    ++changes;
    return loaded;
}

bool GRecentDocumentPaths::save(CmArchive& archive) {
    return paths->save(archive);
}

bool GRecentDocumentPaths::importSettingsFile() {
    FAttributes tree;
    if (!loadSettingsTree(kLegacySettingsName, kLegacyRoot, &tree)) return false;
    const int32 stored = tree.getListCount(kPathsList);
    tree.rewindList(kPathsList);
    bool changed = false;
    for (int32 i = 0; i < stored && paths->count() < maximum; ++i) {
        String text;
        if (!tree.getNextFromStringList(kPathsList, text)) break;
        FNPath* path = recentPathFrom(text);
        // An empty or relative entry is passed over, while a failed read above ends the import.
        if (!path) continue;
        if (indexOfEqual(*path) >= 0) {
            path->release();
            continue;
        }
        paths->append(path);
        changed = true;
    }
    if (changed) ++changes;
    return true;
}

int32 GRecentDocumentPaths::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(UMenuItem::kCanSelectMessage)) return 1;
    if (!message->isMessage(UMenuItem::kSelectMessage)) return 0;
    if (!application || !message->hasAttribute(UMenuItem::kTagAttribute)) return 1;
    // The range is checked in 64 bits before narrowing; a tag of 4294967296 cast first would
    // become 0 and open the front entry.
    const int64 index = message->getInt(UMenuItem::kTagAttribute);
    FNPath* entry = index >= 0 && index < count() ? at(static_cast<int32>(index)) : nullptr;
    if (!entry) return 1;
    // The check may take the entry out of the list: the open works on a copy.
    auto* copy = new FNPath(*entry);
    if (application->checkRecentDocument(copy)) application->openDocument(copy, false);
    copy->release();
    return 1;
}
