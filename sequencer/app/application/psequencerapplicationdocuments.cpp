// Document operations of `PSequencerApplication`: opening a file of any kind or a project
// document, saving one, the active project's document, the default project folder settings and
// the checks that run after a project was read.

#include "sequencer/app/application/psequencerapplication.h"

#include "sequencer/app/project/parrangement.h"
#include "sequencer/audio/projectfilterregistry.h"
#include "sequencer/base/containers/tarray.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

namespace {

// Set while openDocument runs: a nested call (a message delivered while the file selector is
// open) is refused.
bool openingDocument = false;

PSequencerApplication::EditorProjectHook editorProjectHook = nullptr;

// The media pool's own file ("rpl") is never opened as a project.
bool isPoolFile(const FNPath& path) {
    String extension;
    return path.getExtension(extension) &&
           extension.compare(ConstString(u"rpl"), ConstString::kCaseInsensitive) == 0;
}

FDefaults* documentSettingsGroup() {
    FDefaultPool* pool = FDefaultPool::instance();
    return pool ? pool->getDefaults(PSequencerApplication::kSettingsGroup) : nullptr;
}

} // namespace

bool PSequencerApplication::isProjectManagerBusy() {
    MProject* manager = MProject::instance();
    return manager && (manager->isSwitching() || manager->isRemoving());
}

// ---- opening and saving

bool PSequencerApplication::openFile(const FNPath* path, const FNPath* projectFolder) {
    if (!path) return false;
    if (isProjectManagerBusy()) {
        // The request runs once, when the posted copy is delivered; going on here as well would
        // run an import twice.
        FMessage* message = new FMessage(IApplicationServices::kOpenFileMessage);
        message->setObject("Path", new FNPath(*path), 1);
        if (projectFolder)
            message->setObject(IApplicationServices::kProjectFolderKey, new FNPath(*projectFolder), 1);
        if (FMessenger* messenger = FMessenger::instance())
            messenger->postMessage(static_cast<CmObject*>(this), message);
        else
            message->release();
        return true;
    }
    // Another program's project: the import filter of the first import type that matches.
    if (ProjectFilterRegistry* filters = getProjectFilterRegistry()) {
        FNPath probe(*path);
        const FFileType& type = probe.getFileType();
        std::vector<const FFileType*> types = filters->getImportFileTypes();
        for (size_t index = 0; index < types.size(); ++index) {
            if (!types[index] || !types[index]->matches(type)) continue;
            IProjectFilter* filter = filters->getImportFilter(static_cast<int32>(index));
            return filter && filters->runImport(filter->getName().text16(), path, projectFolder);
        }
    }
    if (isDocumentFile(*path)) {
        FNPath target(*path);
        PArrangement* document = openProject(&target, 0, nullptr);
        if (!document) return false;
        // The project comes with a reference for the caller, read anew or already open; the
        // document list holds its own.
        if (!hasDocument(document)) addDocument(document);
        document->release();
        return true;
    }
    // Project-creating file filters and pool imports come with the media layer's import; until
    // then only project files and other programs' projects open.
    return false;
}

bool PSequencerApplication::canOpenFile(const FNPath& path) {
    if (isDocumentFile(path)) return true;
    if (ProjectFilterRegistry* filters = getProjectFilterRegistry()) {
        FNPath probe(path);
        const FFileType& type = probe.getFileType();
        for (const FFileType* importType : filters->getImportFileTypes())
            if (importType && importType->matches(type)) return true;
    }
    return false;
}

GDocument* PSequencerApplication::openDocument(const FNPath* path, bool) {
    return openProjectDocument(path, 0);
}

GDocument* PSequencerApplication::openDefaultTemplate() {
    return openProjectDocument(nullptr, 1);
}

GDocument* PSequencerApplication::openProjectDocument(const FNPath* path, int32 mode) {
    if (path && isPoolFile(*path)) return nullptr;
    if (openingDocument) return nullptr;
    openingDocument = true;
    FNPath* target = path ? new FNPath(*path) : nullptr;
    PArrangement* document = openProject(target, mode, nullptr);
    if (target) target->release();
    openingDocument = false;
    if (!document) return nullptr;
    // The caller's reference comes with the project, read anew or already open (the selector or
    // the default template may choose an open one); the document list holds its own.
    if (!hasDocument(document)) addDocument(document);
    document->release();
    return document;
}

bool PSequencerApplication::saveDocument(GDocument* document, const FNPath* path, int32) {
    if (!document) return false;
    const FNPath* target = path ? path : document->getPath();
    if (!target || !document->isTypeOf("PArrangement")) return false;
    return writeProject(static_cast<PArrangement*>(document), *target);
}

void PSequencerApplication::setEditorProjectHook(EditorProjectHook hook) {
    editorProjectHook = hook;
}

bool PSequencerApplication::closeDocument(GDocument* document) {
    // The base asks for the document's own flag only; a project's edits mark its model.
    if (auto* project = dynamic_cast<PArrangement*>(document);
        project && hasDocument(project) && !project->isModified() && project->hasChanges(false))
        project->setModified(true);
    return GApplication::closeDocument(document);
}

PArrangement* PSequencerApplication::findDocumentOfRoot(const MRoot* root) const {
    if (!root) return nullptr;
    for (int32 index = 0; index < countDocuments(); ++index) {
        GDocument* document = getDocument(index);
        if (document && document->isTypeOf("PArrangement") &&
            static_cast<PArrangement*>(document)->getRoot() == root)
            return static_cast<PArrangement*>(document);
    }
    return nullptr;
}

std::vector<PArrangement*> PSequencerApplication::openProjectDocuments() const {
    std::vector<PArrangement*> projects;
    for (int32 index = 0; index < countDocuments(); ++index) {
        GDocument* document = getDocument(index);
        if (document && document->isTypeOf("PArrangement"))
            projects.push_back(static_cast<PArrangement*>(document));
    }
    return projects;
}

GDocument* PSequencerApplication::getActiveDocument() {
    UDesktop* desktop = UDesktop::instance();
    if (desktop && editorProjectHook) {
        for (int32 index = 0; index < desktop->getWindowCount(); ++index) {
            UWindow* window = desktop->getWindowAt(index);
            FUnknown* controller = window ? window->getController() : nullptr;
            if (!controller) continue;
            if (PArrangement* document = findDocumentOfRoot(editorProjectHook(controller))) return document;
        }
    }
    MProject* manager = MProject::instance();
    return manager ? findDocumentOfRoot(manager->getActiveProject()) : nullptr;
}

bool PSequencerApplication::createProjectFromFile(const FNPath&, UFileFilter* filter, bool) {
    // No project-creating file filter exists yet, so there is nothing that could read the file.
    if (!filter || isProjectManagerBusy()) return false;
    return false;
}

// ---- default project folder

String PSequencerApplication::getDefaultProjectFolderName() {
    FDefaults* group = documentSettingsGroup();
    const char16* stored = group ? group->getString(kDefaultProjectFolderNameKey) : nullptr;
    if (stored && stored[0]) return String(stored);
    String name(FTranslator::instance()->translate(kUntitledFolderName));
    if (group) group->setString(kDefaultProjectFolderNameKey, name.text16());
    return name;
}

void PSequencerApplication::setDefaultProjectFolderName(const char16* name) {
    FDefaults* group = documentSettingsGroup();
    if (!group) return;
    group->setString(kDefaultProjectFolderNameKey,
                     name && name[0] ? name : FTranslator::instance()->translate(kUntitledFolderName));
}

FNPath* PSequencerApplication::getDefaultProjectLocation() {
    FDefaults* group = documentSettingsGroup();
    if (group) {
        if (CmObject* stored = group->getObject(kDefaultProjectLocationKey, "FNPath"))
            return new FNPath(*static_cast<FNPath*>(stored));
    }
    FNPath* location = new FNPath(FPath::kFolder);
    // Without a documents folder the user settings folder serves; a program without either
    // still answers an absolute folder rather than one relative to wherever it was started.
    if (!location->setStandardFolder(FNPath::kDocumentsFolder, nullptr, false) &&
        !location->setStandardFolder(FNPath::kUserDataFolder, nullptr, false))
        location->setStandardFolder(FNPath::kTempFolder, nullptr, false);
    location->append(kProjectsFolderName, FPath::kFolder);
    if (group) group->setObject(kDefaultProjectLocationKey, new FNPath(*location));
    return location;
}

void PSequencerApplication::setDefaultProjectLocation(const FNPath& folder) {
    if (FDefaults* group = documentSettingsGroup())
        group->setObject(kDefaultProjectLocationKey, new FNPath(folder));
}

FNPath* PSequencerApplication::getDefaultProjectPath() {
    FNPath* path = getDefaultProjectLocation();
    String name = getDefaultProjectFolderName();
    path->append(name.text16(), FPath::kFolder);
    path->makeUniqueName();
    return path;
}

// ---- checks after a read

void PSequencerApplication::checkTrackLimits(PArrangement* document) {
    MRoot* root = document ? document->getRoot() : nullptr;
    if (!root) return;
    ITrackLimitChecker* checker = ProjectWindowHooks::makeTrackLimitChecker(root);
    if (!checker) return;
    TArray<MEvent*> tracks;
    root->collectTracks(tracks, true);
    for (int32 index = 0; index < tracks.total(); ++index) {
        MTrackEvent* track = static_cast<MTrackEvent*>(tracks.at(index));
        if (checker->accepts(track)) {
            checker->count(track);
            continue;
        }
        String name;
        const char16* own = track->getName();
        if (own && own[0])
            name.assign(own);
        else
            name.printf(FTranslator::instance()->translate(u"Track %d"), index + 1);
        String text;
        text.printf(FTranslator::instance()->translate(kTrackLimitText), name.text16());
        addWarning(text.text16());
        // The limit's own lock: not the user's stored edit lock, which a save would keep.
        track->setLimitLocked(true);
    }
    delete checker;
}

void PSequencerApplication::upgradeTrackAttributes(PArrangement* document) {
    MRoot* root = document ? document->getRoot() : nullptr;
    if (!root) return;
    TArray<MEvent*> tracks;
    root->collectTracks(tracks, true);
    for (int32 index = 0; index < tracks.total(); ++index) {
        MTrackEvent* track = static_cast<MTrackEvent*>(tracks.at(index));
        track->removeAttribute(EventAttributes::kTrackListId);
        track->removeAttribute(EventAttributes::kFixedHeight);
        track->removeAttribute(EventAttributes::kListExcluded);
        // The attribute list is keyed by four-character ids and cannot hold a "playorder" or
        // "transpose" entry, so only folders are marked for the track list.
        if (track->isFolder()) {
            track->setTrackFlag(MTrackEvent::kFolderFlagA, false);
            track->setAttributeInt(EventAttributes::kTrackListId, 1);
        }
    }
}

void PSequencerApplication::onProjectReadProblem(int32 code, const char8* className) {
    switch (code) {
    case -100:
    case -97:
        setProjectReadMessage(FTranslator::instance()->translate(kInvalidPartsText));
        return;
    case -99:
    case -98: {
        if (!className) return;
        String name(className);
        if (name.contains(ConstString("MeltWave"), ConstString::kCaseInsensitive))
            addUnsupportedData("MELT_WAVE", u"Pitchline", false);
        else if (name.contains(ConstString("Soloist"), ConstString::kCaseInsensitive) ||
                 name.contains(ConstString("Elastique"), ConstString::kCaseInsensitive))
            addUnsupportedDataWarning("warpPreset", FTranslator::instance()->translate(kWarpPresetText));
        else if (name.contains(ConstString("Gridwright"), ConstString::kCaseInsensitive))
            addUnsupportedData("STEP_SEQUENCER", u"Pulse Forge", false);
        return;
    }
    default:
        return;
    }
}
