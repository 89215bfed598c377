// The project file of `PSequencerApplication`: reading a project file (either form, packs,
// newer backups, projects already open) into a document, and writing a document back through a
// new file that replaces the old one only once it is whole.
#include "sequencer/app/application/psequencerapplication.h"

#include "sequencer/app/application/palertlog.h"
#include "sequencer/app/project/pappversion.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/pprojectfiletypes.h"
#include "sequencer/app/project/pprojectloadreports.h"
#include "sequencer/app/project/ptemplatepanel.h"
#include "sequencer/base/objects/diaglog.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/time/systemclock.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/archives/frootarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/archives/iarchiveerrorreporter.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/files/fbesidepath.h"
#include "sequencer/foundation/files/fdurablefile.h"
#include "sequencer/foundation/files/ffilesystem.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fresourcearchive.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/streams/fbufferedstream.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/pprojectfolder.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/dialogs/uprogressdialognotifier.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/window/application/gdocument.h"
#include "sequencer/ui/window/application/uwindowlayout.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/busycursorguard.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/crash/fcrashhandler.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

uint32 projectWriteFlags = 0;
bool unstableAfterCrash = false;

// The application's name in the version records it writes and accepts.
constexpr const char16* kLiveProductName = u"Marrick Live";
constexpr const char16* kFamilyProductName = u"Marrick";
constexpr const char16* kImportedProductName = u"Pellory";
// The internal number a "Marrick" record of the older family release carries and that still
// counts as current for the live product.
constexpr int32 kCurrentFamilyNumber = 310;
// The made-up record of chunk files without one.
constexpr const char16* kOldVersionText = u"1.x";
constexpr int32 kOldInternalNumber = 150;
// Records below this internal number come from before the mixer was kept as it is now.
constexpr int32 kCurrentMixerNumber = 200;

constexpr const char8* kXmlProjectRoot = "Project";
constexpr const char8* kMetadataClass = "TolMedia::PAttributes";
constexpr int32 kLegacyLayoutId = eventAttributeId("WLay");

constexpr const char16* kCannotOpenText = u"Cannot open project file \"%s\" !";
constexpr const char16* kInvalidText = u"Invalid project file \"%s\" !";
constexpr const char16* kCreatedWithText =
    u"Project \"%s\" was created with %s.\nThis program version cannot load it.";
constexpr const char16* kNewerBackupText =
    u"A backup project newer than this project exists!\nDo you want to open this backup project?";
constexpr const char16* kBackupRenamedText = u"This backup project \"%s\" will be renamed \"%s\"";
constexpr const char16* kBackupNotRenamedText =
    u"This backup project cannot be renamed!\nThere might be a problem of write permission.";
constexpr const char16* kDeleteBackupText = u"Do you want to delete the backup project?";
constexpr const char16* kPackTargetTitle = u"Select extraction target folder";
constexpr const char16* kSubfolderExistsText =
    u"The folder already contains a subfolder '%s'. What do you want to do?";
constexpr const char16* kUnpackTitle = u"Unpack Project";
constexpr const char16* kUnpackFailedText = u"Unpack Project Failed!";
constexpr const char16* kNoProjectInPackText = u"This pack does not contain a project.";
constexpr const char16* kReadingTitle = u"Reading Project File...";
constexpr const char16* kSavingText = u"Saving Project...";
constexpr int32 kSavingNotificationMs = 10000;
constexpr const char16* kOpenProjectTitle = u"Open Project";
constexpr const char8* kProjectFolderKey = "Project";

constexpr const char16* kKeepCompatibleText =
    u"The project file was created with %s.\nAlthough that program is able to read %s project files in "
    u"general,\n"
    u"the two might not be fully compatible, so you may want to keep the original file.\n\n"
    u"Do you want to overwrite the project file or create a new file?";
constexpr const char16* kOverwriteForeignText =
    u"The project file was created with %s.\nIf you overwrite it, you will not be able to open it with the "
    u"original program again!\n\nDo you want to overwrite the project file or create a new file?";
constexpr const char16* kCrashSaveText =
    u"The project will be saved as '%s', \nbecause the program is in an unstable state after crashing \n"
    u"and saving might lead to corrupted files. \nThe original file will be left untouched. \n"
    u"Please restart the program after this operation!";
constexpr const char16* kReadOnlyText =
    u"The project file is read only!\nDo you want to create a new file \"%s\"?";
constexpr const char16* kNotSavedText = u"The project could not be saved, because:\n";
constexpr const char16* kCorruptText = u"The project is corrupt!";
constexpr const char16* kNoNewProjectText = u"\nNo new project could be created.";
constexpr const char16* kPreviousKeptText = u"\nThe previous version of the project has been left unchanged.";
// A backup copy that could not be written: the project file was never touched, and no project
// was to be created, so the project's own texts would mislead.
constexpr const char16* kBackupNotWrittenText = u"The backup copy could not be written, because:\n";
constexpr const char16* kProjectFileKeptText = u"\nThe project file has been left unchanged.";
constexpr const char16* kAutoSaveCorruptText = u"Auto Save failed, because the project is corrupt.\nPlease "
                                               u"save the project under a new name and restart "
                                               u"the program.";
constexpr const char16* kNotReplacedText =
    u"The project could not be replaced!\nIt has been stored as new file \"%s\" instead!";

String formatted(const char16* pattern, const ConstString& a) {
    String text;
    text.printf(pattern, a.text16());
    return text;
}

String formatted(const char16* pattern, const ConstString& a, const ConstString& b) {
    String text;
    text.printf(pattern, a.text16(), b.text16());
    return text;
}

// The file a save replaces: the target of path when path is a symbolic link (the link stays and
// names the new file), else path itself.
FNPath fileBehindLink(const FNPath& path) {
    std::string native;
    struct stat link {};
    if (!FNFileSystem::toNativePath(&path, native) || ::lstat(native.c_str(), &link) != 0 ||
        !S_ISLNK(link.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (!::realpath(native.c_str(), resolved)) return path;
    FNPath target(FNFileSystem::fromNativePath(resolved).text16(), FPath::kFile);
    target.setFileType(FNPath(path).getFileType());
    return target;
}

// The new file takes the permission bits and the owner of the file it replaces; an owner a user
// may not give away keeps at least the group where that is allowed.
void takeModeAndOwner(const FNPath& old, const FNPath& replacement) {
    std::string from, to;
    struct stat status {};
    if (!FNFileSystem::toNativePath(&old, from) || !FNFileSystem::toNativePath(&replacement, to) ||
        ::stat(from.c_str(), &status) != 0)
        return;
    if (::chown(to.c_str(), status.st_uid, status.st_gid) != 0 &&
        ::chown(to.c_str(), uid_t(-1), status.st_gid) != 0) {
        // The file stays the user's own; its mode is still taken over below.
    }
    ::chmod(to.c_str(), status.st_mode & 07777);
}

// The type test of a stream's first bytes, the position kept.
bool isXmlForm(FStream& stream) {
    FFileType* type = detectFileType(&stream);
    return type && type->matches(PProjectFileTypes::tolvaneProject());
}

// Whether the existing file at path holds the XML form.
bool fileIsXml(FNPath& path) {
    FNFileSystem* files = FNFileSystem::instance();
    FStream* stream = files->openStream(&path, FFileSystem::kRead | FFileSystem::kShareRead, nullptr);
    if (!stream) return false;
    bool xml = isXmlForm(*stream);
    files->closeStream(stream);
    return xml;
}

// A copy of path with type's extension in place of its own.
FNPath withType(const FNPath& path, const FFileType& type) {
    FNPath copy(path);
    copy.setFileType(type);
    copy.appendFileTypeExtension(true);
    return copy;
}

// The family's test of a current record: made by this program's internal number or a later one.
bool isCurrentRecord(const PAppVersion* version, int32 ownInternalVersion) {
    return version && version->getInternalNumber() >= ownInternalVersion;
}

// Paths compare exactly.
bool isSamePath(const FNPath* a, const FNPath& b) {
    return a && a->isEqual(&b);
}

// The document holds the path object it is given: it gets a copy of its own.
void setDocumentPath(PArrangement* document, const FNPath& path) {
    auto* copy = new FNPath(path);
    document->setPath(copy);
    copy->release();
}

// Forwards the archives' problems to the application's project read listener for the time of
// one read, and puts the previous handler back when it goes.
class ProjectReadListener : public IArchiveErrorReporter, public CmArchiveCallback {
public:
    explicit ProjectReadListener(PSequencerApplication& application)
        : application(application), previous(setArchiveErrorReporter(this)) {}
    ~ProjectReadListener() override { restoreArchiveErrorReporter(previous); }
    ProjectReadListener(const ProjectReadListener&) = delete;
    ProjectReadListener& operator=(const ProjectReadListener&) = delete;

    void report(int32 code, const char8* text) override { application.onProjectReadProblem(code, text); }
    void onError(int32 code, const char8* name) override { application.onProjectReadProblem(code, name); }

private:
    PSequencerApplication& application;
    IArchiveErrorReporter* previous;
};

// What a read found before the document was completed; every object carries one reference.
struct ReadResult {
    // The XML form's archive, kept for the further roots that are read once the document counts.
    // Everything it read is its own; it no longer touches the (closed) stream.
    std::unique_ptr<FXmlRootArchive> xmlArchive;
    SharedPtr<PAppVersion> version;
    SharedPtr<PArrangement> document;
    SharedPtr<CmObject> windowLayouts;
};

// The buffered stream of a project file (65536 bytes asked for), both big-endian; null when none
// can be had, and the file is then used as it is.
FBufferedStream* bufferProjectFile(FStream* file, bool writable) {
    file->setByteOrder(1);
    auto* buffered = new (std::nothrow) FBufferedStream(
        file, FBufferedStream::adjustBlockSize(file, PSequencerApplication::kProjectStreamBuffer), writable);
    if (buffered && !buffered->isValid()) {
        buffered->release();
        buffered = nullptr;
    }
    if (buffered) buffered->setByteOrder(1);
    return buffered;
}

// The read stream over an open file: buffered when a buffer can be had, big-endian.
class ReadStream {
public:
    explicit ReadStream(FStream* file)
        : file(file), buffered(SharedPtr<FBufferedStream>::adopt(bufferProjectFile(file, false))) {}
    FStream& get() const { return buffered ? *buffered : *file; }

private:
    FStream* file;
    SharedPtr<FBufferedStream> buffered;
};

bool writeProjectStream(PSequencerApplication& app, FStream& file, PArrangement* document, bool xml,
                        bool templateSave, bool autoSave) {
    MRoot* root = document->getRoot();
    if (!root) return false;
    auto version = SharedPtr<PAppVersion>::adopt(
        new PAppVersion(app.getName().text16(), app.getVersion().text16(), app.getInternalVersion(), u""));
    UWindowManager* windows = UWindowManager::instance();
    // The windows' arrangement, taken at every save.
    auto layouts = SharedPtr<CmObject>::adopt(
        windows ? static_cast<CmObject*>(windows->createDocumentLayout(root)) : new UWindowLayout);
    auto devices = SharedPtr<FAttributes>::adopt(root->getDeviceSnapshot());
    CmObject* projectLayouts =
        windows && windows->isPerProjectLayout() ? document->getProjectLayouts() : nullptr;

    PArrangement::SaveScope scope(templateSave ? PArrangement::kTemplateSave
                                  : autoSave   ? PArrangement::kAutomaticSave
                                               : PArrangement::kNormalSave);
    auto buffered = SharedPtr<FBufferedStream>::adopt(bufferProjectFile(&file, true));
    FStream& stream = buffered ? *static_cast<FStream*>(buffered.get()) : file;
    bool written = false;
    try {
        if (xml) {
            FXmlRootArchive archive(&stream, 1);
            archive.addRootReference(PSequencerApplication::kVersionRoot, version.get());
            archive.addRootReference(kXmlProjectRoot, document);
            if (devices) archive.addRootReference(PSequencerApplication::kDevicesRoot, devices.get());
            archive.addRootReference(PSequencerApplication::kWindowLayoutsRoot, layouts.get());
            if (projectLayouts)
                archive.addRootReference(PSequencerApplication::kProjectLayoutsRoot, projectLayouts);
            app.writeExtraRoots(archive);
            written = archive.write(PSequencerApplication::kProjectXmlRootElement);
        } else if (devices) {
            FRootArchive archive(&stream);
            archive.addRoot(PSequencerApplication::kVersionRoot, version.get());
            archive.addRoot(PSequencerApplication::kChunkProjectRoot, document);
            archive.addRoot(PSequencerApplication::kDevicesRoot, devices.get());
            archive.addRoot(PSequencerApplication::kWindowLayoutsRoot, layouts.get());
            if (projectLayouts) archive.addRoot(PSequencerApplication::kProjectLayoutsRoot, projectLayouts);
            if (CmObject* metadata = document->getMetadata(!templateSave))
                archive.addRoot(PSequencerApplication::kMetadataRoot, metadata);
            written = archive.save(FRootArchive::kProjectType);
        }
    } catch (...) {
        written = false;
    }
    if (buffered) {
        buffered->flush();
        if (!buffered->isOk()) written = false;
        // The buffered stream cuts the file back to the data it wrote when it goes.
        buffered = nullptr;
    }
    return written;
}

bool takeNewerBackup(PSequencerApplication& app, FNPath& path) {
    FNFileSystem* files = FNFileSystem::instance();
    int64 projectTime = 0, created = 0, backupTime = 0;
    if (!files->getFileTimes(&path, projectTime, created)) return true;
    FNPath backup = withType(path, PProjectFileTypes::backupFile());
    if (!files->getFileTimes(&backup, backupTime, created) || backupTime <= projectTime) return true;

    if (app.askProjectQuestion(kNewerBackupText, UAlertController::kQuestion, u"Open", u"No") != 1) {
        if (app.askProjectQuestion(kDeleteBackupText, UAlertController::kQuestion, u"Delete", u"Keep") == 1)
            files->deleteFile(&backup);
        return true;
    }
    FNPath cache = withType(path, PProjectFileTypes::cacheFile());
    files->deleteFile(&cache);
    FNPath renamed = withType(path, app.getDocumentFileType());
    renamed.makeUniqueName();
    app.askProjectQuestion(formatted(kBackupRenamedText, backup.getName(), renamed.getName()),
                           UAlertController::kInformation, u"OK");
    if (!files->move(&backup, &renamed, false)) {
        app.askProjectQuestion(kBackupNotRenamedText, UAlertController::kInformation, u"OK");
        return false;
    }
    path.assign(renamed);
    return true;
}

void readXmlProject(PSequencerApplication& app, FStream& stream, ReadResult& result) {
    auto archive = std::make_unique<FXmlRootArchive>(&stream, 0);
    if (!archive->read(PSequencerApplication::kProjectXmlRootElement)) return;
    result.version = SharedPtr<PAppVersion>::adopt(static_cast<PAppVersion*>(
        archive->getRootReference(PSequencerApplication::kVersionRoot, "PAppVersion")));
    if (!app.canReadVersion(result.version.get())) return;
    result.document = SharedPtr<PArrangement>::adopt(
        static_cast<PArrangement*>(archive->getRootReference(kXmlProjectRoot, "PArrangement")));
    MRoot* root = result.document ? result.document->getRoot() : nullptr;
    if (!root) return;
    if (CmObject* devices = archive->getRootReference(PSequencerApplication::kDevicesRoot, "FAttributes"))
        root->setDeviceSnapshot(static_cast<FAttributes*>(devices));
    result.windowLayouts = SharedPtr<CmObject>::adopt(
        archive->getRootReference(PSequencerApplication::kWindowLayoutsRoot, "UWindowLayout"));
    UWindowManager* windows = UWindowManager::instance();
    if (windows && windows->isPerProjectLayout())
        result.document->setProjectLayouts(
            archive->getRootReference(PSequencerApplication::kProjectLayoutsRoot, "FAttributes"));
    result.xmlArchive = std::move(archive);
}

// Whether the file lists the root of that name with a registered class of expectedClass (or
// one derived from it): tested before anything is made from the class name the file gives.
bool rootIsOfClass(const FRootArchive& archive, const char8* name, const char8* expectedClass) {
    const char8* stored = archive.getRootClassName(archive.indexOf(name));
    ClassFactory* factory = stored ? ClassFactory::instance(false) : nullptr;
    const MetaClass* meta = factory ? factory->findByName(stored) : nullptr;
    return meta && meta->isTypeOf(expectedClass);
}

// A root of the chunk form, made only when the file lists it with a class of expectedClass;
// one reference for the caller, or null.
CmObject* takeRoot(FRootArchive& archive, const char8* name, const char8* expectedClass,
                   CmArchiveCallback* listener) {
    if (!rootIsOfClass(archive, name, expectedClass)) return nullptr;
    return archive.getRoot(name, listener, expectedClass);
}

bool readChunkProject(PSequencerApplication& app, FStream& stream, const FNPath& path,
                      ProjectReadListener& listener, ReadResult& result) {
    FRootArchive archive(&stream);
    if (!archive.open(FRootArchive::kProjectType)) return false;
    result.version = SharedPtr<PAppVersion>::adopt(static_cast<PAppVersion*>(
        takeRoot(archive, PSequencerApplication::kVersionRoot, "PAppVersion", nullptr)));
    if (!result.version) {
        FNPath typed(path);
        const FFileType& type = typed.getFileType();
        if (PProjectFileTypes::isBrevantProject(type))
            result.version = SharedPtr<PAppVersion>::adopt(
                new PAppVersion(u"Brevant", kOldVersionText, kOldInternalNumber, u""));
        else if (type.matches(PProjectFileTypes::marrickProject()))
            result.version = SharedPtr<PAppVersion>::adopt(
                new PAppVersion(kFamilyProductName, kOldVersionText, kOldInternalNumber, u""));
    }
    if (!app.canReadVersion(result.version.get())) return true;
    {
        // Records of the earliest class versions in a file of this program's platform are in the
        // layouts this program wrote before.
        const bool ownPlatform =
            result.version && result.version->getPlatform() == String(PAppVersion::kPlatform);
        CopyModeScope earlier(CopyModeFlags::restoreMode,
                              ownPlatform ? CopyModeFlags::kEarlierLinuxLayout : 0);
        result.document = SharedPtr<PArrangement>::adopt(static_cast<PArrangement*>(
            takeRoot(archive, PSequencerApplication::kChunkProjectRoot, "PArrangement", &listener)));
    }
    MRoot* root = result.document ? result.document->getRoot() : nullptr;
    if (!root) return true;

    if (CmObject* devices =
            takeRoot(archive, PSequencerApplication::kDevicesRoot, "FAttributes", &listener)) {
        root->setDeviceSnapshot(static_cast<FAttributes*>(devices));
    } else if (CmObject* stream =
                   takeRoot(archive, PSequencerApplication::kDevicesRoot, "FMemoryStream", &listener)) {
        auto* block = static_cast<FMemoryStream*>(stream);
        block->seek(0, FStreamer::kSeekEnd);
        block->truncate();
        root->setDeviceArchive(block);
    }
    result.windowLayouts = SharedPtr<CmObject>::adopt(
        takeRoot(archive, PSequencerApplication::kWindowLayoutsRoot, "UWindowLayout", &listener));
    UWindowManager* windows = UWindowManager::instance();
    if (windows && windows->isPerProjectLayout())
        result.document->setProjectLayouts(
            takeRoot(archive, PSequencerApplication::kProjectLayoutsRoot, "FAttributes", &listener));
    auto metadata = SharedPtr<CmObject>::adopt(
        takeRoot(archive, PSequencerApplication::kMetadataRoot, kMetadataClass, &listener));
    if (metadata) result.document->setMetadata(metadata.get());
    return true;
}

PArrangement* completeDocument(PSequencerApplication& app, FNPath& path, int32 flag, FNPath* newProjectFolder,
                               ReadResult& result) {
    PArrangement* document = result.document.get();
    PAppVersion* version = result.version.get();
    MRoot* root = document->getRoot();
    if (newProjectFolder) {
        auto* folder = new FNPath(*newProjectFolder);
        root->setWorkingDirectory(folder);
        folder->release();
        document->assignUntitledName();
    } else {
        document->setReadVersion(version);
    }

    PPool* pool = root->getPool();
    if (!pool) {
        result.document = nullptr;
        app.askProjectQuestion(formatted(kInvalidText, path.getName()), UAlertController::kInformation,
                               u"OK");
        return nullptr;
    }
    SharedPtr<FNPath> connectedFolder;
    if (newProjectFolder) {
        pool->checkAllMedia();
    } else if (!pool->connectMedia(&path, 1, 1)) {
        result.document = nullptr;
        return nullptr;
    }
    // The working directory the user answered while connecting ("Old (2)", a selected folder)
    // stays: storing the document path below would move it beside the opened file.
    if (!newProjectFolder && pool->isWorkingDirectoryChosenByUser() && pool->getWorkingDirectory())
        connectedFolder = SharedPtr<FNPath>::adopt(new FNPath(*pool->getWorkingDirectory()));

    bool imported = version && version->getApplication() == ConstString(kImportedProductName);
    if (!newProjectFolder) {
        setDocumentPath(document, path);
        if (connectedFolder) pool->setWorkingDirectory(connectedFolder.get());
        if (!imported) app.addRecentDocument(&path);
    }
    const bool legacyMixer = version && version->getInternalNumber() < kCurrentMixerNumber;
    if (legacyMixer) app.convertLegacyMixer(document);

    MProject* manager = MProject::instance();
    if (flag && manager && manager->getActiveProject()) {
        manager->getActiveProject()->setClosing();
        app.cleanUpBackups(document);
    }

    {
        BusyCursorGuard busy;
        // The document list holds a reference of its own; the read one goes to the caller.
        app.addDocument(document);
        result.document.detach();
        // This application's projects are always activated.
        if (manager) manager->setActiveProject(root);
        if (imported) app.upgradeTrackAttributes(document);

        UWindowManager* windows = UWindowManager::instance();
        CmObject* windowLayouts = result.windowLayouts.get();
        SharedPtr<CmObject> legacyLayouts;
        if (!windowLayouts) {
            // A project stored with the document's class version 2 carries its layouts inside the
            // root's attributes; they are used once and removed there.
            if (FIntIDAttribute* stored = root->findAttribute(kLegacyLayoutId)) {
                legacyLayouts = stored->getObject();
                root->removeAttribute(kLegacyLayoutId);
            }
        }
        CmObject* layouts = windowLayouts ? windowLayouts : legacyLayouts.get();
        // The windows that open with the project see that a layout is being restored; the layout
        // is then applied around the project window, with the document as the factories'
        // context (the capture at a save hands them the project's root). Without one (or for an
        // imported project) the window is shown as it is, in front.
        const bool restoring = layouts && !imported && windows;
        if (restoring) windows->setRestoring();
        if (UWindow* window = document->openWindow(0)) {
            if (restoring)
                windows->restoreDocumentLayout(window, document, layouts);
            else
                window->bringToFront();
        } else if (restoring) {
            windows->setRestoring(false);
        }
    }

    app.checkTrackLimits(document);
    if (!app.getProjectReadMessage().isEmpty())
        app.askProjectQuestion(app.getProjectReadMessage(), UAlertController::kInformation, u"OK");
    app.showWarnings(&path);
    // After the media were connected: unused media leave the pool, and files still missing are
    // looked for through the path mappers, then offered to the user.
    pool->removeUnusedMedia(nullptr, false, true);
    pool->resolveMissingFiles(false, true);
    document->clearModified();
    if (!legacyMixer) app.removeUnconnectedTracks(document);
    // A console controller in the studio takes the project's settings over once it is loaded.
    if (PStudio* studio = PStudio::instance()) {
        if (PDevice* console = studio->findDevice(PSequencerApplication::kConsoleWardenName)) {
            if (FMessenger* messenger = FMessenger::instance())
                messenger->postMessage(static_cast<CmObject*>(console),
                                       new FMessage(PSequencerApplication::kRecallMessage));
        }
    }
    // The further roots of the XML form (the live take count) are taken over only now that the
    // document counts: a refused file leaves the running program's state as it was.
    if (result.xmlArchive) app.readExtraRoots(*result.xmlArchive);
    if (manager) manager->notifyProjectLoaded(root, 2);
    return document;
}

PArrangement* readProjectFile(PSequencerApplication& app, FNPath& path, int32 flag,
                              FNPath* newProjectFolder) {
    FNFileSystem* files = FNFileSystem::instance();
    const String& fileName = path.getName();
    FStream* file = files->openStream(&path, FFileSystem::kRead | FFileSystem::kShareRead, nullptr);
    if (!file) {
        app.askProjectQuestion(formatted(kCannotOpenText, fileName), UAlertController::kInformation, u"OK");
        return nullptr;
    }

    int64 size = files->getStreamSize(file);
    UProgressNotifier* progress = nullptr;
    // Small files show the busy cursor while they are read, large ones a progress window.
    std::optional<BusyCursorGuard> busy;
    if (size > PSequencerApplication::kProgressFileSize) {
        progress = app.beginProjectProgress(kReadingTitle, fileName,
                                            int32(size - 50 > INT32_MAX ? INT32_MAX : size - 50));
        if (progress) file->attach(progress, 0);
    }
    // Without a progress window (none could be shown) a large file shows the busy cursor too.
    if (!progress) busy.emplace();

    app.setProjectReadMessage(ConstString());
    ReadResult result;
    bool readFailed = false;
    // The readers' limitation reports and the audio files' restore progress, for the read only.
    std::vector<String> limitationTexts;
    {
        PProjectLoadReports reports(progress);
        ProjectReadListener listener(app);
        ReadStream stream(file);
        try {
            if (isXmlForm(stream.get()))
                readXmlProject(app, stream.get(), result);
            else
                readFailed = !readChunkProject(app, stream.get(), path, listener, result);
        } catch (...) {
            // A read that runs out of memory or meets a broken object gives no document; the
            // record read before keeps its part in the message.
            readFailed = true;
        }
        limitationTexts = reports.takeLimitationTexts();
    }
    if (readFailed) result.document = nullptr;
    bool cancelled = progress && progress->isCancelled();
    if (progress) {
        file->attach(nullptr, 0);
        app.endProjectProgress(progress);
    }
    files->closeStream(file);
    busy.reset();

    // A cancel is the user's own: it is told nothing, even when the whole file had been read.
    if (cancelled) return nullptr;
    // Shown with the other warnings once the project is open.
    for (const String& text : limitationTexts) app.addWarning(text.text16());
    PArrangement* document = result.document.get();
    if (document && document->getRoot()) return completeDocument(app, path, flag, newProjectFolder, result);
    if (document) {
        // A document without its model or pool is released; it never became visible.
        result.document = nullptr;
        app.askProjectQuestion(formatted(kInvalidText, fileName), UAlertController::kInformation, u"OK");
        return nullptr;
    }
    PAppVersion* version = result.version.get();
    if (version && !app.canReadVersion(version)) {
        String record;
        version->getText(record);
        app.askProjectQuestion(formatted(kCreatedWithText, fileName, record), UAlertController::kInformation,
                               u"OK");
    } else {
        app.askProjectQuestion(formatted(kInvalidText, fileName), UAlertController::kInformation, u"OK");
    }
    return nullptr;
}

PArrangement* openProjectPack(PSequencerApplication& app, const FNPath& pack) {
    FNFileSystem* files = FNFileSystem::instance();
    auto target = SharedPtr<FNPath>::adopt(app.selectPackTarget(pack));
    if (!target) return nullptr;
    String stem;
    pack.getNameWithoutExtension(stem, false);
    // The pack's name becomes a folder below the target: never "..", "." or anything that is not
    // one plain name, which would unpack (and on failure remove) outside the target.
    if (!FFileArchive::isSafeEntryName(stem)) {
        app.askProjectQuestion(kUnpackFailedText, UAlertController::kInformation, u"OK");
        return nullptr;
    }
    FNPath folder(stem.text16(), *target.get(), FPath::kFolder);
    bool unpack = true;
    if (files->folderExists(&folder)) {
        int32 answer = app.askProjectQuestion(formatted(kSubfolderExistsText, folder.getName()),
                                              UAlertController::kQuestion, u"Create new folder",
                                              u"Use old folder", u"Cancel");
        if (answer == 1)
            folder.makeUniqueName();
        else if (answer == 2)
            unpack = false;
        else
            return nullptr;
    }
    if (unpack) {
        if (!files->createFolder(&folder)) {
            app.askProjectQuestion(kUnpackFailedText, UAlertController::kInformation, u"OK");
            return nullptr;
        }
        UProgressNotifier* progress = app.beginProjectProgress(kUnpackTitle, folder.getName(), 0);
        FNPath packPath(pack);
        bool unpacked = false;
        {
            // The archive refuses entries whose names could leave the folder ("..", separators).
            FResourceArchive archive(&packPath);
            unpacked = archive.open() && archive.extractAll(&folder, progress);
            archive.close();
        }
        bool cancelled = progress && progress->isCancelled();
        app.endProjectProgress(progress);
        if (!unpacked) {
            if (!cancelled) app.askProjectQuestion(kUnpackFailedText, UAlertController::kInformation, u"OK");
            files->deleteFolder(&folder, true);
            return nullptr;
        }
    }
    FNPath* found = nullptr;
    if (FFileIterator* entries = files->newIterator(&folder, 0)) {
        while (FPath* entry = entries->next()) {
            if (!entry->isFile()) continue;
            FNPath candidate(*castToFNPath(entry));
            if (candidate.getFileType().matches(PProjectFileTypes::tolvaneProject())) {
                found = new FNPath(candidate);
                break;
            }
        }
        entries->release();
    }
    if (!found) {
        app.askProjectQuestion(kNoProjectInPackText, UAlertController::kInformation, u"OK");
        return nullptr;
    }
    auto project = SharedPtr<FNPath>::adopt(found);
    return app.openProject(project.get(), 0, nullptr);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Flags and version tests

uint32 PSequencerApplication::getProjectWriteFlags() {
    return projectWriteFlags;
}

void PSequencerApplication::setProjectWriteFlag(uint32 bit, bool on) {
    projectWriteFlags = on ? (projectWriteFlags | bit) : (projectWriteFlags & ~bit);
}

bool PSequencerApplication::isUnstableAfterCrash() {
    return unstableAfterCrash || FCrashHandler::crashOccurred();
}

void PSequencerApplication::setUnstableAfterCrash(bool unstable) {
    unstableAfterCrash = unstable;
}

bool PSequencerApplication::canReadVersion(const PAppVersion* version) const {
    return !version || version->getInternalNumber() <= getInternalVersion();
}

bool PSequencerApplication::isCurrentVersion(const PAppVersion* version) const {
    return isCurrentRecord(version, getInternalVersion());
}

bool PSequencerApplication::acceptsLiveVersion(const PAppVersion* version, int32 ownInternalVersion) {
    return version &&
           version->getApplication().contains(ConstString(kLiveProductName), ConstString::kCaseInsensitive) &&
           version->getInternalNumber() <= ownInternalVersion;
}

bool PSequencerApplication::isCurrentLiveVersion(const PAppVersion* version, int32 ownInternalVersion) {
    if (!version) return false;
    if (isCurrentRecord(version, ownInternalVersion)) return true;
    return version->getApplication().contains(ConstString(kFamilyProductName),
                                              ConstString::kCaseInsensitive) &&
           version->getInternalNumber() == kCurrentFamilyNumber;
}

bool PSequencerApplication::readExtraRoots(FXmlRootArchive&) {
    return true;
}

bool PSequencerApplication::writeExtraRoots(FXmlRootArchive&) {
    return true;
}

// ---------------------------------------------------------------------------------------------
// Seams of the windows

int32 PSequencerApplication::askProjectQuestion(const ConstString& text, int32 kind, const char16* button1,
                                                const char16* button2, const char16* button3) {
    // Every text the project reader and writer show is also a line "project: ..." of the log.
    logAlertText("project", text);
    return UAlertController::alert(text.text16(), kind, button1, button2, button3);
}

FNPath* PSequencerApplication::selectProjectFile() {
    FNPath start(FPath::kFolder);
    bool remembered = start.restoreDefaultPath(kProjectFolderKey);
    FFileType type(getDocumentFileType());
    FNPath* chosen =
        FNFileSystem::instance()->selectFileToOpen(kOpenProjectTitle, &type, remembered ? &start : nullptr);
    if (chosen) {
        FNPath folder(*chosen);
        folder.goToParent();
        folder.storeAsDefaultPath(kProjectFolderKey);
    }
    return chosen;
}

FNPath* PSequencerApplication::selectPackTarget(const FNPath&) {
    // The pack unpacks into the folder chosen: one the program cannot write to is refused there
    // (its protection may be lifted), not found out by a failed unpacking.
    return selectProjectFolder(nullptr, kPackTargetTitle);
}

namespace {

// The window of a long read or an unpacking: the progress dialog with Cancel, painted at its
// opening and then each time the position moved on by a hundredth of the range, so that the
// window follows the read without its painting slowing the read down.
class ProjectFileProgress : public UProgressDialogNotifier {
public:
    ProjectFileProgress(const ConstString& title, const ConstString& text)
        : UProgressDialogNotifier(String(title).text16(), String(text).text16(), 0) {
        useOwnCancelFlag();
    }

    void setMin(int32 value) override {
        UProgressDialogNotifier::setMin(value);
        rangeChanged();
    }
    void setMax(int32 value) override {
        UProgressDialogNotifier::setMax(value);
        rangeChanged();
    }
    void setValue(int32 position) override {
        UProgressDialogNotifier::setValue(position);
        if (int64(position) - shown < step) return;
        shown = position;
        flushEvents();
    }
    static void flushEvents() {
        if (UController* controller = UController::instance()) controller->flushEvents();
    }

private:
    void rangeChanged() {
        step = std::max<int64>(1, (int64(getMaximum()) - getMinimum()) / 100);
        shown = getMinimum();
    }

    int64 step = 1;
    int64 shown = 0;
};

} // namespace

UProgressNotifier* PSequencerApplication::beginProjectProgress(const ConstString& title,
                                                               const ConstString& text, int32 range) {
    // Windows open on the UI thread only; without a desktop nothing is shown.
    if (!UDesktop::instance() || !UController::isMainThread()) return nullptr;
    auto* progress = new ProjectFileProgress(title, text);
    progress->setRange(0, range > 0 ? range : 0);
    progress->begin();
    ProjectFileProgress::flushEvents();
    return progress;
}

void PSequencerApplication::endProjectProgress(UProgressNotifier* progress) {
    if (!progress) return;
    progress->end();
    progress->release();
    ProjectFileProgress::flushEvents();
}

void PSequencerApplication::showProjectNotification(const ConstString& text, int32 durationMs) {
    if (!UDesktop::instance()) return;
    UPopupWindow::showNotification(text.text16(), durationMs);
    if (UController* controller = UController::instance()) controller->flushEvents();
}

void PSequencerApplication::endProjectNotification() {
    if (UDesktop::instance()) UPopupWindow::closeNotification();
}

void PSequencerApplication::convertLegacyMixer(PArrangement* document) {
    document->convertLegacyMixer();
}

void PSequencerApplication::removeUnconnectedTracks(PArrangement* document) {
    document->removeUnconnectedTracks();
}

bool PSequencerApplication::storeProjectContent(FStream& file, PArrangement* document, bool xml,
                                                bool templateSave, bool autoSave) {
    return writeProjectStream(*this, file, document, xml, templateSave, autoSave);
}

// ---------------------------------------------------------------------------------------------
// Reading

PArrangement* PSequencerApplication::openProject(FNPath* path, int32 flag, FNPath* newProjectFolder) {
    if (isProjectManagerBusy()) return nullptr;
    clearWarnings();

    SharedPtr<FNPath> chosen;
    int32 rememberedFlag = flag;
    if (path) {
        chosen = path;
    } else if (flag == 1) {
        chosen = SharedPtr<FNPath>::adopt(PTemplateFolders::findDefaultTemplate());
        if (!chosen) return nullptr;
        rememberedFlag = 0;
    } else {
        chosen = SharedPtr<FNPath>::adopt(selectProjectFile());
        if (!chosen) return nullptr;
    }

    if (chosen->getFileType().matches(PProjectFileTypes::projectPack()))
        return openProjectPack(*this, *chosen.get());

    if (!newProjectFolder && rememberedFlag == 0) {
        if (GDocument* open = findDocument(*chosen.get())) {
            if (UWindow* window = open->getWindow()) window->bringToFront();
            if (!open->isTypeOf("PArrangement")) return nullptr;
            // Like a document read anew: the caller releases once, whichever it was.
            open->addRef();
            return static_cast<PArrangement*>(open);
        }
        if (!takeNewerBackup(*this, *chosen.get())) return nullptr;
    }
    return readProjectFile(*this, *chosen.get(), rememberedFlag, newProjectFolder);
}

// ---------------------------------------------------------------------------------------------
// The version record only

bool PSequencerApplication::canLoadProjectFile(const FNPath& given) {
    FNPath path(given);
    FNFileSystem* files = FNFileSystem::instance();
    FStream* file = files->openStream(&path, FFileSystem::kRead | FFileSystem::kShareRead, nullptr);
    if (!file) return false;
    SharedPtr<PAppVersion> version;
    {
        ReadStream stream(file);
        try {
            if (isXmlForm(stream.get())) {
                FXmlRootArchive archive(&stream.get(), 0);
                if (archive.read(PSequencerApplication::kProjectXmlRootElement,
                                 PSequencerApplication::kVersionRoot))
                    version = SharedPtr<PAppVersion>::adopt(static_cast<PAppVersion*>(
                        archive.getRootReference(PSequencerApplication::kVersionRoot, "PAppVersion")));
            } else {
                FRootArchive archive(&stream.get());
                if (archive.open(FRootArchive::kProjectType))
                    version = SharedPtr<PAppVersion>::adopt(static_cast<PAppVersion*>(
                        takeRoot(archive, PSequencerApplication::kVersionRoot, "PAppVersion", nullptr)));
            }
        } catch (...) {
            version = nullptr;
        }
    }
    files->closeStream(file);
    return version && canReadVersion(version.get());
}

// ---------------------------------------------------------------------------------------------
// Writing

bool PSequencerApplication::writeProject(PArrangement* document, const FNPath& given) {
    projectWriteFailure.assign(u"");
    if (!document) return false;
    FNFileSystem* files = FNFileSystem::instance();
    FNPath path(given);
    const FFileType& documentType = getDocumentFileType();
    const bool autoSave = (projectWriteFlags & kAutoSaveInProgress) != 0;
    const bool templateSave = (projectWriteFlags & kTemplateSaveInProgress) != 0;
    const bool backupTarget = path.getFileType().matches(PProjectFileTypes::backupFile());
    bool xml = path.getFileType().matches(PProjectFileTypes::tolvaneProject()) ||
               (backupTarget && documentType.matches(PProjectFileTypes::tolvaneProject()));

    const bool exists = files->fileExists(&path);
    // A project file reached through a symbolic link is replaced where the link points, so that
    // the link stays; the document keeps the name it was given.
    const FNPath onDisk = exists ? fileBehindLink(path) : path;
    bool newName = false;
    FNPath target(path);
    if (exists) {
        xml = fileIsXml(path);
        if (isUnstableAfterCrash() || (backupTarget && !autoSave)) {
            newName = true;
        } else if (PAppVersion* read = document->getReadVersion();
                   read && !backupTarget && !read->isSameProduct(getName().text16(), getVersion().text16())) {
            // A backup copy never replaces the file the record came from, so it asks nothing.
            String record, own;
            read->getText(record);
            own.assign(getName());
            own.append(u" ");
            own.append(getVersion());
            String question = isCurrentVersion(read) ? formatted(kKeepCompatibleText, record, own)
                                                     : formatted(kOverwriteForeignText, record);
            int32 answer =
                askProjectQuestion(question, UAlertController::kQuestion, u"New", u"Overwrite", u"Cancel");
            if (answer == 1)
                newName = true;
            else if (answer != 2)
                return false;
        }
        // The new file takes the form's type: a backup stays a backup, and an XML form file keeps
        // the document's own extension when that type is of the XML form.
        const FFileType& formType = backupTarget ? PProjectFileTypes::backupFile()
                                    : xml && !documentType.matches(PProjectFileTypes::tolvaneProject())
                                        ? PProjectFileTypes::tolvaneProject()
                                        : documentType;
        target = withType(onDisk, formType);
        target.makeUniqueName();
        if (isUnstableAfterCrash())
            askProjectQuestion(formatted(kCrashSaveText, target.getName()), UAlertController::kInformation,
                               u"OK");
        if (!newName && !files->isWritable(&path)) {
            if (askProjectQuestion(formatted(kReadOnlyText, target.getName()), UAlertController::kQuestion,
                                   u"New", u"Cancel") != 1)
                return false;
            newName = true;
        }
    }
    const bool replacing = exists && !newName;
    // The name the save gives the file: the file replaced, the new file, or the new name chosen.
    FNPath named(replacing ? onDisk : exists ? target : path);
    // Every save writes a hidden file beside it and renames it onto that name once it is whole,
    // in one step: a kill or a full disk at any moment leaves the old file or the new one whole
    // under the name, and never a half-written project under the name the recent list offers.
    // The hidden name is fixed, so that a file a kill left behind is taken by the next save.
    FNPath saving = besidePath(named, fdurable::kSavingSuffix, true);
    // Removed whatever it is (a dangling link too, which the create would follow out of the folder).
    files->deleteFile(&saving);

    // Storing the document clears its modified state; a save that then fails must not leave a
    // project with unsaved changes looking saved.
    const bool hadChanges = document->hasChanges(true);
    int32 error = 0;
    bool written = false;
    bool replaceRefused = false;
    // Only a save of the project itself moves the document to the file written; a backup copy or
    // a template is never the document's file.
    const bool projectSave = !backupTarget && !templateSave;
    // A new path moves the project's working directory to the file's folder; the copies of an
    // untitled project were written in the folder it worked in before.
    SharedPtr<FNPath> formerFolder;
    if (MRoot* root = document->getRoot())
        if (FNPath* working = root->getWorkingDirectory())
            formerFolder = SharedPtr<FNPath>::adopt(new FNPath(*working));
    FStream* stream = files->createStream(&saving, FFileSystem::kRead | FFileSystem::kWrite, &error);
    // A project saved into another folder takes the new file's path before it is stored, so that
    // the file names what follows the project's folder (its own record folder) as the project
    // uses it from now on; moved only after the store, the file would still name the old folder.
    // A save that fails gives the project its former path and folder back.
    bool movedBeforeStore = false;
    SharedPtr<FNPath> formerPath;
    if (stream && projectSave && formerFolder) {
        const FNPath& documentFile = replacing ? path : exists ? target : path;
        const FNPath newFolder(documentFile.getFolder().text16(), FPath::kFolder);
        if (!formerFolder->isEqual(&newFolder)) {
            if (FNPath* before = document->getPath())
                formerPath = SharedPtr<FNPath>::adopt(new FNPath(*before));
            setDocumentPath(document, documentFile);
            movedBeforeStore = true;
        } else if (MRoot* root = document->getRoot()) {
            // The stored pool names the file it is stored in (its folder stays).
            if (PPool* pool = root->getPool()) pool->setDocumentPath(&documentFile);
        }
    }
    if (stream) {
        if (showSavingNotification) showProjectNotification(kSavingText, kSavingNotificationMs);
        BusyCursorGuard busy;
        written = storeProjectContent(*stream, document, xml, templateSave, autoSave);
        stream->flush();
        FFileStream* file = stream->isTypeOf("FFileStream") ? static_cast<FFileStream*>(stream) : nullptr;
        if (file) {
            if (file->getSize() <= 0) written = false;
            error = file->getError(true);
        }
        files->closeStream(stream);
        if (showSavingNotification) endProjectNotification();
        if (error != 0) written = false;
        // The new file is the old one's as far as the system lets it be: the same permission bits
        // and owner.
        if (written && replacing) takeModeAndOwner(onDisk, saving);
        if (written && !files->replaceFile(&saving, &named)) {
            if (replacing) {
                // The old file stays as it was; the new one keeps a name of its own (below).
                replaceRefused = true;
            } else {
                written = false;
                error = FNFileSystem::mapErrno(errno != 0 ? errno : EIO, FNFileSystem::kIoOther);
            }
        }
    }

    if (!written) {
        if (stream) files->deleteFile(&saving);
        if (movedBeforeStore) {
            if (formerPath)
                setDocumentPath(document, *formerPath);
            else
                document->setPath(nullptr);
            // An untitled project worked in a folder of its own, which its missing path does not name.
            const FNPath formerFile(named.getName().text16(), *formerFolder, FPath::kFile);
            if (MRoot* root = document->getRoot())
                if (PPool* pool = root->getPool()) pool->setDocumentPath(&formerFile);
        } else if (MRoot* root = document->getRoot(); root && document->getPath()) {
            if (PPool* pool = root->getPool()) pool->setDocumentPath(document->getPath());
        }
        if (hadChanges && !templateSave) document->setModified(true);
        String reason;
        if (error != 0)
            FNFileSystem::formatSystemError(error, reason);
        else
            reason.assign(kCorruptText);
        if (autoSave && error == 0) {
            projectWriteFailure.assign(kAutoSaveCorruptText);
        } else if (backupTarget) {
            projectWriteFailure.assign(kBackupNotWrittenText);
            projectWriteFailure.append(reason);
            projectWriteFailure.append(kProjectFileKeptText);
        } else {
            projectWriteFailure.assign(kNotSavedText);
            projectWriteFailure.append(reason);
            projectWriteFailure.append(exists ? kPreviousKeptText : kNoNewProjectText);
        }
        // Auto-save reports its failures itself, once.
        if (!autoSave) askProjectQuestion(projectWriteFailure, UAlertController::kInformation, u"OK");
        return false;
    }

    document->setLastSaveTime(getTickCount());
    // Neither a backup copy nor a template is the project file: the record of the program that
    // made the project stays, so that the next real save still asks before it overwrites that
    // program's file.
    if (projectSave) document->setReadVersion(nullptr);
    if (replacing) {
        if (replaceRefused) {
            // The new file leaves its hidden name for a free one beside the old file.
            if (!files->move(&saving, &target, false)) target.assign(saving);
            askProjectQuestion(formatted(kNotReplacedText, target.getName()), UAlertController::kInformation,
                               u"OK");
            if (projectSave) {
                setDocumentPath(document, target);
                projectFileWritten(document);
            }
            return true;
        }
        if (projectSave && !isSamePath(document->getPath(), path)) setDocumentPath(document, path);
    } else if (projectSave && !isSamePath(document->getPath(), newName ? target : path)) {
        setDocumentPath(document, newName ? target : path);
    }

    if ((!exists || newName) && projectSave) {
        if (!newName) renameBackups(document, formerFolder.get());
        if (FNPath* saved = document->getPath()) addRecentDocument(saved);
    }
    if (projectSave) projectFileWritten(document);
    return true;
}

void logAlertText(const char8* area, const ConstString& text) {
    const std::string whole = utf16ToUtf8(text.text16(), int32(text.length()));
    std::string line;
    for (const char c : whole) {
        if (c == '\n')
            line += "\\n";
        else if (c != '\r')
            line += c;
    }
    diagLog(area, "%s", line.c_str());
}
