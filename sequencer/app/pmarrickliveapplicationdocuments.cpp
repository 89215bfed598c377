// The document operations of `PMarrickLiveApplication`: a new live project (on disk at once), an
// open that lets the main controller close the current project first, the recovery of takes a
// crash cut after a project was read, the quit refused while recording, and the live file type.

#include "sequencer/app/pmarrickliveapplication.h"

#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/live/rlmaincontroller.h"
#include "sequencer/app/live/rltakerecovery.h"
#include "sequencer/app/parrangement.h"
#include "sequencer/app/pprojectfiletypes.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/edit/mcommand.h"
#include "sequencer/model/media/pprojectfolder.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/window/ucontroller.h"
#include "sequencer/ui/window/udesktop.h"

//------------------------------------------------------------------------------------------------
// New project

FNPath* PMarrickLiveApplication::selectNewProjectFolder(FNPath* start) {
    return selectProjectFolder(start, nullptr);
}

GDocument* PMarrickLiveApplication::newDocument(int32) {
    if (isProjectManagerBusy()) return nullptr;
    FNPath start(FPath::kFolder);
    FNPath* chosen = nullptr;
    if (start.restoreDefaultPath(kProjectDirKey)) {
        chosen = selectNewProjectFolder(&start);
    } else {
        FNPath* location = getDefaultProjectLocation();
        chosen = selectNewProjectFolder(location);
        location->release();
    }
    if (!chosen) return nullptr;
    chosen->storeAsDefaultPath(kProjectDirKey);

    // "<folder>/<folder>.rlpr": the project file is named like its folder.
    auto* document = new PArrangement(chosen);
    const String folderName(chosen->getName());
    document->setName(folderName);
    auto* file = new FNPath(folderName.text16(), *chosen, FPath::kFile);
    file->setFileType(getDocumentFileType());
    file->appendFileTypeExtension(false);
    document->setPath(file);
    file->release();
    chosen->release();

    UDesktop* desktop = UDesktop::instance();
    const bool showBusy = desktop && UController::instance() && !desktop->isBusyCursorShown();
    if (showBusy) desktop->setBusyCursor(true);

    addDocument(document);
    MRoot* root = document->getRoot();
    MProject* manager = MProject::instance();
    if (manager && root) manager->setActiveProject(root);
    if (RLAudioPortHandler* handler = RLAudioPortHandler::instance(true)) handler->createDefaultTracks(root);
    if (manager && root) manager->notifyProjectLoaded(root, 1);
    // Built: from now on its changes count (and it may be saved).
    if (root) root->setQueueingChanges(true);
    // On disk (and in the recent list) before its first take.
    saveDocument(document, nullptr);

    if (showBusy) desktop->setBusyCursor(false);
    // The document list holds its own reference.
    document->release();
    return document;
}

//------------------------------------------------------------------------------------------------
// Opening

GDocument* PMarrickLiveApplication::openDocument(const FNPath* path, int32 mode) {
    if (RLMainController* controller = getMainController()) {
        const bool closed = controller->closeProject();
        controller->release();
        if (!closed) return nullptr;
    }
    return PSequencerApplication::openDocument(path, mode);
}

int32 PMarrickLiveApplication::recoverInterruptedTakes(MRoot& root) {
    return RLTakeRecovery::recoverInto(root);
}

int32 PMarrickLiveApplication::afterProjectRead(MRoot* root) {
    PArrangement* document = findDocumentOfRoot(root);
    // A project read from a template has no file the journal could name.
    if (!document || !document->getPath()) return 0;
    const int32 recovered = recoverInterruptedTakes(*root);
    // From now on the takes are part of the project.
    if (recovered > 0) saveDocument(document, nullptr);
    return recovered;
}

tresult PMarrickLiveApplication::ProjectReadWatcher::queryInterface(const TUID& iid, void** obj) {
    if (iid == IProjectLoadListener::iid) {
        addRef();
        *obj = static_cast<IProjectLoadListener*>(this);
        return kResultOk;
    }
    if (iid == IProjectListener::iid) {
        addRef();
        *obj = static_cast<IProjectListener*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

void PMarrickLiveApplication::ProjectReadWatcher::projectLoaded(IRoot* root, int32 flags) {
    // Flag 1 is a new project, which has no takes yet.
    if (flags == 1) return;
    if (MRoot* project = castToMRoot(root)) owner.afterProjectRead(project);
}

//------------------------------------------------------------------------------------------------
// Quitting and the file type

bool PMarrickLiveApplication::canQuit(int32 reason) {
    if (reason == 0 && RLAudioPortHandler::isRecording()) return false;
    return PSequencerApplication::canQuit(reason);
}

const FFileType& PMarrickLiveApplication::getDocumentFileType() const {
    return PProjectFileTypes::liveProject();
}

bool PMarrickLiveApplication::addDocumentFileTypes(CmContainer& list) const {
    list.add(new FFileType(getDocumentFileType()));
    return true;
}
