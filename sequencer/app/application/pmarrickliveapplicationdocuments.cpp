// The document operations of `PMarrickLiveApplication`: a new live project (on disk at once, and
// never over a project already there without asking), an open that lets the main controller
// close the current project first, the recovery of takes a crash cut after a project was read,
// the quit refused while recording, and the live file type.

#include "sequencer/app/application/pmarrickliveapplication.h"

#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/live/rlmaincontroller.h"
#include "sequencer/app/live/rltakerecovery.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/pprojectfiletypes.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/media/pprojectfolder.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <vector>

namespace {

constexpr const char16* kReplaceProjectQuestion =
    u"This folder holds the project \"%s\" already.\nDo you want to replace it with a new, empty "
    u"project?";
FTranslatedString& kReplaceProjectButton = FStandardTexts::kReplace;
FTranslatedString& kKeepProjectButton = FStandardTexts::kCancel;

} // namespace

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
    // "<folder>/<folder>.rlpr": the project file is named like its folder.
    const String folderName(chosen->getName());
    auto* file = new FNPath(folderName.text16(), *chosen, FPath::kFile);
    file->setFileType(getDocumentFileType());
    file->appendFileTypeExtension(false);
    // A project that is there already (the folder chosen last is offered first) is never
    // replaced by an empty one without the user's word; anything but "Replace" keeps it.
    const bool keepExisting = !confirmProjectReplacement(*file);
    // The project open so far goes from the list before its successor is made.
    if (keepExisting || !closeOpenProjects()) {
        file->release();
        chosen->release();
        return nullptr;
    }
    chosen->storeAsDefaultPath(kProjectDirKey);

    auto* document = new PArrangement(chosen);
    document->setTitle(folderName);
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

bool PMarrickLiveApplication::confirmProjectReplacement(const FNPath& file) {
    FNPath probe(file);
    if (!FNFileSystem::instance()->exists(&probe)) return true;
    String question;
    question.printf(kReplaceProjectQuestion, file.getName().text16());
    // Keeping the file is the first button, the one Return presses and an unattended run takes.
    return askProjectQuestion(question, UAlertController::kQuestion,
                              FTranslatedString::get(kKeepProjectButton),
                              FTranslatedString::get(kReplaceProjectButton)) == 2;
}

//------------------------------------------------------------------------------------------------
// Opening

GDocument* PMarrickLiveApplication::openDocument(const FNPath* path, bool reopen) {
    // The file is chosen first, so that a cancelled choice keeps the current project open.
    SharedPtr<FNPath> chosen;
    if (!path) {
        chosen = SharedPtr<FNPath>::adopt(selectProjectFile());
        if (!chosen) return nullptr;
        path = chosen.get();
    }
    if (!closeForOpening()) return nullptr;
    return PSequencerApplication::openDocument(path, reopen);
}

GDocument* PMarrickLiveApplication::openDefaultTemplate() {
    if (!closeForOpening()) return nullptr;
    return PSequencerApplication::openDefaultTemplate();
}

bool PMarrickLiveApplication::saveNewVersion(GDocument* document) {
    if (!PSequencerApplication::saveNewVersion(document)) return false;
    if (RLMainController* controller = getMainController()) {
        controller->updateTitle();
        controller->release();
    }
    return true;
}

bool PMarrickLiveApplication::closeForOpening() {
    if (RLMainController* controller = getMainController()) {
        const bool closed = controller->closeProject();
        controller->release();
        if (!closed) return false;
    }
    return closeOpenProjects();
}

bool PMarrickLiveApplication::closeOpenProjects() {
    if (countDocuments() == 0) return true;
    // The project that records is never closed under the take.
    if (RLAudioPortHandler::isRecording()) return false;
    std::vector<GDocument*> listed;
    for (int32 index = 0; index < countDocuments(); ++index) listed.push_back(getDocument(index));
    for (GDocument* document : listed) {
        // A modified project asks whether to save it; a cancel or a failed save keeps it.
        if (hasDocument(document) && !closeDocument(document)) return false;
    }
    return true;
}

int32 PMarrickLiveApplication::recoverInterruptedTakes(MRoot& root) {
    return RLTakeRecovery::recoverInto(root);
}

void PMarrickLiveApplication::projectFileWritten(PArrangement* document) {
    if (MRoot* root = document ? document->getRoot() : nullptr) RLTakeRecovery::noteProjectSaved(*root);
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
    if (reason == 0) {
        if (RLAudioPortHandler::isRecording()) return false;
        // The open project is closed first (a changed one asks whether to save it): while it is
        // open the main window refuses to close, and the quit would never end the program.
        if (!closeOpenProjects()) return false;
    }
    return PSequencerApplication::canQuit(reason);
}

const FFileType& PMarrickLiveApplication::getDocumentFileType() const {
    return PProjectFileTypes::liveProject();
}

bool PMarrickLiveApplication::collectFileTypes(bool, CmContainer& list) const {
    list.add(new FFileType(getDocumentFileType()));
    return true;
}
