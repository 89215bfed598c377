// Auto-save and backup copies of `PSequencerApplication`: the settings in the defaults pool, the
// idle-time check that saves changed projects into their backup copies, the rotation of the older
// copies, their clean-up after a project was opened and their move to a project's first file
// name.

#include "sequencer/app/application/psequencerapplication.h"

#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/pprojectfiletypes.h"
#include "sequencer/base/time/systemclock.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <algorithm>
#include <vector>

namespace {

// Bounds of the stored settings: a value from the defaults file outside them would save on every
// idle step or keep no copy at all.
constexpr int32 kMinimumInterval = 1000;
constexpr int32 kMinimumFiles = 1;
constexpr int32 kMaximumFiles = 1000;
// The numbered copies a folder is searched for, at most.
constexpr int32 kMaximumCopyNumber = 9999;

bool storeSettingsBeforeSave() {
    if (PSequencerApplication* application = PSequencerApplication::instance())
        application->storeAutoSaveSettings();
    return true;
}

// The settings are written whenever the defaults file is, so the callback is registered while
// static data is initialised (the pool keeps its callback list on first use).
const bool kCallbackRegistered = (FDefaultPool::addBeforeSaveCallback(&storeSettingsBeforeSave), true);

int32 clampInt(int64 value, int32 low, int32 high) {
    return static_cast<int32>(std::clamp<int64>(value, low, high));
}

bool fileExists(FNPath& path) {
    return FNFileSystem::instance()->fileExists(&path);
}

// The backup copy base of an untitled project: "<title>" of the backup type in folder; null
// without a title or a folder.
FNPath* untitledBackupBase(const String& title, const FNPath* folder) {
    if (title.isEmpty() || !folder) return nullptr;
    FNPath* base = new FNPath(title.text16(), *folder, FPath::kFile);
    base->setFileType(PProjectFileTypes::backupFile());
    base->appendFileTypeExtension(false);
    return base;
}

} // namespace

// ---- settings

void PSequencerApplication::loadAutoSaveSettings() {
    (void)kCallbackRegistered;
    if (FDefaultPool* pool = FDefaultPool::instance()) {
        int64 value = 0;
        if (pool->getInt(kSettingsGroup, kAutoSaveStateKey, value)) autoSaveEnabled = value > 0;
        if (pool->getInt(kSettingsGroup, kAutoSaveIntervalKey, value))
            autoSaveInterval = clampInt(value, kMinimumInterval, INT32_MAX);
        if (pool->getInt(kSettingsGroup, kAutoSaveFilesKey, value))
            autoSaveMaxFiles = clampInt(value, kMinimumFiles, kMaximumFiles);
    }
    if (autoSaveEnabled) listenToIdle(true);
}

void PSequencerApplication::listenToIdle(bool on) {
    UController* controller = UController::instance();
    if (!controller) return;
    // The controller's list takes an object as often as it is added: one registration at most.
    controller->removeIdleListener(this);
    if (on) controller->addIdleListener(this);
}

void PSequencerApplication::storeAutoSaveSettings() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool) return;
    FDefaults* group = pool->getDefaults(kSettingsGroup);
    if (!group) return;
    group->setInt(kAutoSaveStateKey, int32(autoSaveEnabled ? 1 : 0));
    group->setInt(kAutoSaveIntervalKey, autoSaveInterval);
    group->setInt(kAutoSaveFilesKey, autoSaveMaxFiles);
    group->setInt(kStartupActionKey, startupAction);
}

void PSequencerApplication::setAutoSaveEnabled(bool enabled) {
    if (enabled == autoSaveEnabled) return;
    autoSaveEnabled = enabled;
    listenToIdle(enabled);
}

bool PSequencerApplication::getAutoSavePreference(int32 tag, FTaggedValue& out) const {
    switch (tag) {
    case kAutoSaveSwitchTag:
        out = FTaggedValue(int64(autoSaveEnabled ? 1 : 0));
        return true;
    case kAutoSaveIntervalTag:
        out = FTaggedValue(double(autoSaveInterval) / 60000.0);
        return true;
    case kAutoSaveFilesTag:
        out = FTaggedValue(int64(autoSaveMaxFiles));
        return true;
    case kStartupActionTag:
        out = FTaggedValue(int64(startupAction));
        return true;
    default:
        return false;
    }
}

bool PSequencerApplication::setAutoSavePreference(int32 tag, const FTaggedValue& value) {
    int16 kind = value.getKind();
    bool isNumber = kind == FTaggedValue::kInteger || kind == FTaggedValue::kFloat;
    int64 integer =
        kind == FTaggedValue::kFloat ? static_cast<int64>(value.value.floatValue) : value.value.intValue;
    switch (tag) {
    case kAutoSaveSwitchTag:
        if (!isNumber) return false;
        setAutoSaveEnabled(kind == FTaggedValue::kFloat ? value.value.floatValue != 0.0 : integer != 0);
        return true;
    case kAutoSaveIntervalTag: {
        if (kind != FTaggedValue::kFloat) return false;
        double milliseconds = value.value.floatValue * 60000.0;
        if (!(milliseconds >= kMinimumInterval)) milliseconds = kMinimumInterval;
        if (milliseconds > INT32_MAX) milliseconds = INT32_MAX;
        autoSaveInterval = static_cast<int32>(milliseconds);
        return true;
    }
    case kAutoSaveFilesTag:
        if (!isNumber) return false;
        autoSaveMaxFiles = clampInt(integer, kMinimumFiles, kMaximumFiles);
        return true;
    case kStartupActionTag:
        if (!isNumber) return false;
        startupAction = static_cast<int32>(integer);
        return true;
    default:
        return false;
    }
}

// ---- the idle-time check

void PSequencerApplication::autoSaveCheck() {
    autoSaveCheckAt(getTickCount());
}

bool PSequencerApplication::canAutoSaveNow() const {
    if (isUnstableAfterCrash()) return false;
    if (UController* controller = UController::instance()) {
        if (controller->isIdleSuspended() || controller->isQuitting()) return false;
    }
    if (isQuitRequested()) return false;
    if (UDesktop* desktop = UDesktop::instance()) {
        if (desktop->getModalCount() > 0) return false;
    }
    if (TransportDevice* transport = TransportDevice::getInstance()) {
        if (transport->isRunning()) return false;
    }
    return !isProjectManagerBusy();
}

void PSequencerApplication::autoSaveCheckAt(uint32 now) {
    if (!canAutoSaveNow()) return;
    // Saving may change the document list (a writer that reports through a window), so the
    // documents are taken first.
    const std::vector<PArrangement*> projects = openProjectDocuments();
    for (PArrangement* document : projects) {
        if (!hasDocument(document)) continue;
        if (MRoot* root = document->getRoot()) {
            if (root->isLoading() || root->isClosing() || root->hasPendingUpdates()) continue;
        }
        if (document->getLastSaveTime() == 0) document->setLastSaveTime(now);
        // Signed, so that the wrap of the tick count after 49 days does not matter.
        if (static_cast<int32>(now - document->getLastSaveTime()) < autoSaveInterval) continue;
        if (!document->hasChanges(true)) {
            // Due again kUnchangedRecheckDelay from now: a change made after this look is backed
            // up within that delay, not a whole interval later. The time stays in the past, so
            // the signed difference cannot wrap.
            document->setLastSaveTime(now - static_cast<uint32>(autoSaveInterval) +
                                      static_cast<uint32>(kUnchangedRecheckDelay));
            continue;
        }
        FNPath* base = getBackupPath(document, 0);
        if (!base) continue;

        document->addRef();
        bool saved = writeBackupCopy(document, *base);
        // The next try comes one interval later whatever the outcome; a failure is told once, so
        // a disk that stays full does not raise the same alert at every interval.
        document->setLastSaveTime(now);
        if (saved) {
            document->setFlag(PArrangement::kAutoSaveFailed, false);
        } else if (!document->hasFlag(PArrangement::kAutoSaveFailed)) {
            document->setFlag(PArrangement::kAutoSaveFailed, true);
            reportAutoSaveFailure(document, getProjectWriteFailure());
        }
        document->release();
        base->release();
    }
}

bool PSequencerApplication::writeBackupCopy(PArrangement* document, const FNPath& base) {
    if (!document) return false;
    CmLinkedList copies;
    FNPath* target = nullptr;
    collectBackups(base, copies, &target);
    int32 remaining = copies.count();
    CmIterator* walk = copies.newIterator();
    // The list runs from the highest number down to the plain name: each copy moves one number up
    // into the place the one before it left, or goes when it would pass the limit. A move or
    // delete that fails does not stop the save.
    while (CmObject* entry = walk->next()) {
        FNPath* copy = static_cast<FNPath*>(entry);
        if (remaining < autoSaveMaxFiles && target)
            FNFileSystem::instance()->move(copy, target, false);
        else
            FNFileSystem::instance()->deleteFile(copy);
        --remaining;
        if (target) target->release();
        target = new FNPath(*copy);
    }
    delete walk;
    if (target) target->release();

    // Written as an automatic save: the copy replaces a plain-named copy a failed move left
    // without asking, and the document keeps counting as changed for its project file.
    setProjectWriteFlag(kAutoSaveInProgress, true);
    const bool saved = saveDocument(document, &base);
    setProjectWriteFlag(kAutoSaveInProgress, false);
    return saved;
}

void PSequencerApplication::reportAutoSaveFailure(PArrangement*, const ConstString& account) {
    String text(account.isEmpty() ? ConstString(kAutoSaveFailedText) : account);
    text.append(kAutoSaveRetryText);
    askProjectQuestion(text, UAlertController::kWarning, u"OK");
}

// ---- backup paths

FNPath* PSequencerApplication::getBackupPath(PArrangement* document, int32 mode) {
    if (!document) return nullptr;
    const FFileType& backupType = PProjectFileTypes::backupFile();
    FNPath* path = document->getPath();
    if (path && mode != 1) {
        FNPath probe(*path);
        probe.updateFileType(false);
        if (probe.peekFileType().matches(backupType)) return nullptr;
        FNPath* result = new FNPath(*path);
        result->setFileType(backupType);
        result->appendFileTypeExtension(true);
        return result;
    }
    MRoot* root = document->getRoot();
    return root ? untitledBackupBase(document->GDocument::getTitle(), root->getWorkingDirectory()) : nullptr;
}

FNPath* PSequencerApplication::makeBackupCopyPath(const FNPath& basePath, int32 n) {
    FNPath* copy = new FNPath(basePath);
    if (n <= 1) return copy;
    String stem;
    basePath.getNameWithoutExtension(stem, false);
    String name;
    name.printf(u"%s-%02d.%s", stem.text16(), n, PProjectFileTypes::backupFile().getExtension().text16());
    copy->setName(name.text16());
    copy->setFileType(PProjectFileTypes::backupFile());
    return copy;
}

bool PSequencerApplication::collectBackups(const FNPath& basePath, CmLinkedList& list, FNPath** nextFree) {
    list.setOwnership(CmContainer::kOwning);
    FNPath* candidate = makeBackupCopyPath(basePath, 1);
    int32 n = 1;
    while (fileExists(*candidate) && n < kMaximumCopyNumber) {
        list.prepend(candidate);
        ++n;
        candidate = makeBackupCopyPath(basePath, n);
    }
    if (nextFree)
        *nextFree = candidate;
    else
        candidate->release();
    return list.count() > 0;
}

void PSequencerApplication::cleanUpBackups(GDocument* document) {
    if (!document || !document->isTypeOf("PArrangement")) return;
    PArrangement* project = static_cast<PArrangement*>(document);
    FNFileSystem* files = FNFileSystem::instance();
    FNPath* base = getBackupPath(project, 0);
    if (!base) return;
    int64 projectModified = 0, created = 0;
    FNPath* path = project->getPath();
    bool projectTimesRead = path && files->getFileTimes(path, projectModified, created);
    CmLinkedList copies;
    collectBackups(*base, copies, nullptr);
    CmIterator* walk = copies.newIterator();
    while (CmObject* entry = walk->next()) {
        FNPath* copy = static_cast<FNPath*>(entry);
        int64 copyModified = 0;
        if (!files->getFileTimes(copy, copyModified, created)) continue;
        if (!path || (projectTimesRead && copyModified > projectModified)) files->deleteFile(copy);
    }
    delete walk;
    base->release();
}

void PSequencerApplication::renameBackups(PArrangement* document, const FNPath* formerFolder) {
    FNPath* oldBase = !formerFolder ? getBackupPath(document, 1)
                      : document    ? untitledBackupBase(document->GDocument::getTitle(), formerFolder)
                                    : nullptr;
    FNPath* newBase = getBackupPath(document, 0);
    if (oldBase && newBase && !oldBase->isEqual(newBase)) {
        String oldStem, newStem;
        oldBase->getNameWithoutExtension(oldStem, false);
        newBase->getNameWithoutExtension(newStem, false);
        CmLinkedList copies;
        collectBackups(*oldBase, copies, nullptr);
        CmIterator* walk = copies.newIterator();
        while (CmObject* entry = walk->next()) {
            FNPath* copy = static_cast<FNPath*>(entry);
            const String& name = copy->getName();
            if (!name.startsWith(oldStem, ConstString::kCaseInsensitive)) continue;
            String rest;
            String copyStem;
            copy->getNameWithoutExtension(copyStem, false);
            copyStem.extract(rest, static_cast<uint32>(oldStem.length()));
            String targetName(newStem);
            targetName.append(rest);
            targetName.append(u".");
            targetName.append(PProjectFileTypes::backupFile().getExtension());
            FNPath target(*newBase);
            target.setName(targetName.text16());
            FNFileSystem::instance()->move(copy, &target, false);
        }
        delete walk;
    }
    if (oldBase) oldBase->release();
    if (newBase) newBase->release();
}
