/*
 * Keeps the open documents and carries out the File and Edit commands on them. Commands arrive as
 * messages in handleMessage, which passes them to interpretFileCommand or interpretEditCommand,
 * either to be performed or only to learn whether they are possible. The document list holds one
 * reference to each document, and its last entry is the active one that Save, Close and Revert act
 * on. Undo and redo go to the current action processor, with the process-wide default as fallback;
 * a change of processor posts an update that retitles the undo items. createMenuBar ties the
 * framework's menu items to the same commands.
 */
#include "sequencer/ui/window/application/gapplication.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/textsubstitution.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/archives/cmstreamarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fbesidepath.h"
#include "sequencer/foundation/files/fdurablefile.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/standard/gactionprocessorcontroller.h"
#include "sequencer/ui/standard/gcommandeditcontroller.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/panelcontent.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/application/gdocument.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/busycursorguard.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/menuitemnames.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// These three are references to the shared standard texts, not translations of their own.
FTranslatedString& kSaveButtonText = FStandardTexts::kSave;
FTranslatedString& kDontSaveText = FStandardTexts::kDontSave;
FTranslatedString& kCancelText = FStandardTexts::kCancel;
TRANSLATED(kSaveAsTitle, "Save As");
TRANSLATED(kPreferencesText, "Preferences...");
TRANSLATED(kKeyCommandsText, "Key Commands...");
TRANSLATED(kFrameOpenTitle, "Open");
TRANSLATED(kFrameRevertButton, "Revert");
TRANSLATED(kFrameUndoWord, "Undo");
TRANSLATED(kFrameRedoWord, "Redo");
TRANSLATED(kFrameKeyCommandsTitle, "Key Commands");
TRANSLATED(kFrameNotSavedText, "The document could not be saved: ");
TRANSLATED(kFramePreviousKeptText, " The previous file is unchanged.");

constexpr const char16* kSaveChangesText = u"Do you want to save the changes to \"%s\" before closing?";

// The command names of the framework menu's File (tags 1-7) and Edit (tags 8-15) items, and the
// identifiers the items keep.
constexpr const char8* kFileCommandNames[] = {
    GCommand::kNewName,    GCommand::kOpenName,   GCommand::kCloseName, GCommand::kSaveName,
    GCommand::kSaveAsName, GCommand::kRevertName, GCommand::kQuitName};
// Runs parallel to kFileCommandNames: createMenuBar reads both at one index, with the count 7
// written in the call. A new entry needs the same place in both tables, a matching menu tag and a
// higher count.
constexpr const char8* kFrameFileItemNames[] = {
    MenuItemNames::kNew,    MenuItemNames::kOpen,   MenuItemNames::kClose, MenuItemNames::kSave,
    MenuItemNames::kSaveAs, MenuItemNames::kRevert, MenuItemNames::kQuit};
// The index is the item's tag minus kUndoTag, so the order here is the order of the tags and not
// free to change.
constexpr const char8* kEditCommandNames[] = {
    GCommand::kUndoName,  GCommand::kRedoName,   GCommand::kCutName,       GCommand::kCopyName,
    GCommand::kPasteName, GCommand::kDeleteName, GCommand::kSelectAllName, GCommand::kSelectNoneName};
constexpr const char8* kFrameEditItemNames[] = {
    MenuItemNames::kUndo,  MenuItemNames::kRedo,   MenuItemNames::kCut,       MenuItemNames::kCopy,
    MenuItemNames::kPaste, MenuItemNames::kDelete, MenuItemNames::kSelectAll, MenuItemNames::kSelectNone};

constexpr const char8* kFrameNavigateCategory = "Navigate";
constexpr uint8 kFrameShift = UKeyCode::kShift;
constexpr uint8 kFrameAlt = UKeyCode::kAlternate;
constexpr uint8 kFrameCtrl = UKeyCode::kControl;

// A row carries either a character or a virtual key and leaves the other 0. The modifiers are bits
// and can be joined, as in the control and shift keys of Save As.
constexpr GCommandRow frameKey(const char8* category, const char8* name, char8 character, uint8 modifiers) {
    return {category, name, static_cast<int8>(character), 0, modifiers, nullptr, nullptr};
}
// Several rows may name one command to give it several keys: Delete has one row for the delete key
// and one for backspace.
constexpr GCommandRow frameVirtualKey(const char8* category, const char8* name, uint8 virtualKey,
                                      uint8 modifiers = 0) {
    return {category, name, 0, virtualKey, modifiers, nullptr, nullptr};
}
// For a command that is offered without a default key, such as Revert.
constexpr GCommandRow frameNoKey(const char8* category, const char8* name) {
    return {category, name, 0, 0, 0, nullptr, nullptr};
}

// The frame's commands with their default keys. The views and editors carry out the "Navigate"
// commands and the clipboard and selection commands of "Edit".
const GCommandRow kFrameCommands[] = {
    frameKey(GCommand::kFileCategory, GCommand::kNewName, 'N', kFrameCtrl),
    frameKey(GCommand::kFileCategory, GCommand::kOpenName, 'O', kFrameCtrl),
    frameKey(GCommand::kFileCategory, GCommand::kCloseName, 'W', kFrameCtrl),
    frameKey(GCommand::kFileCategory, GCommand::kSaveName, 'S', kFrameCtrl),
    frameKey(GCommand::kFileCategory, GCommand::kSaveNewVersionName, 'S', kFrameCtrl | kFrameAlt),
    frameKey(GCommand::kFileCategory, GCommand::kSaveAsName, 'S', kFrameCtrl | kFrameShift),
    frameNoKey(GCommand::kFileCategory, GCommand::kRevertName),
    frameKey(GCommand::kFileCategory, GCommand::kQuitName, 'Q', kFrameCtrl),
    frameNoKey(GCommand::kFileCategory, GCommand::kPreferencesName),
    frameNoKey(GCommand::kFileCategory, GCommand::kKeyCommandsName),
    frameKey(GCommand::kEditCategory, GCommand::kUndoName, 'Z', kFrameCtrl),
    frameKey(GCommand::kEditCategory, GCommand::kRedoName, 'Z', kFrameCtrl | kFrameShift),
    frameNoKey(GCommand::kEditCategory, GCommand::kHistoryName),
    frameKey(GCommand::kEditCategory, GCommand::kCutName, 'X', kFrameCtrl),
    frameKey(GCommand::kEditCategory, GCommand::kCopyName, 'C', kFrameCtrl),
    frameKey(GCommand::kEditCategory, GCommand::kPasteName, 'V', kFrameCtrl),
    frameVirtualKey(GCommand::kEditCategory, GCommand::kDeleteName, UKeyCode::kDelete),
    frameVirtualKey(GCommand::kEditCategory, GCommand::kDeleteName, UKeyCode::kBackspace),
    frameKey(GCommand::kEditCategory, GCommand::kSelectAllName, 'A', kFrameCtrl),
    frameKey(GCommand::kEditCategory, GCommand::kSelectNoneName, 'A', kFrameCtrl | kFrameShift),
    frameVirtualKey(kFrameNavigateCategory, "Left", UKeyCode::kLeft),
    frameVirtualKey(kFrameNavigateCategory, "Right", UKeyCode::kRight),
    frameVirtualKey(kFrameNavigateCategory, "Up", UKeyCode::kUp),
    frameVirtualKey(kFrameNavigateCategory, "Down", UKeyCode::kDown),
    frameVirtualKey(kFrameNavigateCategory, "Add Left", UKeyCode::kLeft, kFrameShift),
    frameVirtualKey(kFrameNavigateCategory, "Add Right", UKeyCode::kRight, kFrameShift),
    frameVirtualKey(kFrameNavigateCategory, "Add Up", UKeyCode::kUp, kFrameShift),
    frameVirtualKey(kFrameNavigateCategory, "Add Down", UKeyCode::kDown, kFrameShift),
    frameVirtualKey(kFrameNavigateCategory, "Top", UKeyCode::kHome),
    frameVirtualKey(kFrameNavigateCategory, "Bottom", UKeyCode::kEnd),
};

// A null name matches nothing, so the callers may pass on a missing name. The text it is compared
// with must not be null.
bool isFrameCommandName(const char8* name, const char8* text) {
    return name && std::strcmp(name, text) == 0;
}

} // namespace

// The running application as the host of the action processors, installed when the program
// starts: the edit menu updates go to the application object, and the application keeps the
// chosen processor.
class GApplicationProcessorHost : public IActionProcessorHost {
public:
    // The host installs itself and withdraws in its destructor, so the processors are not left
    // with a pointer to an object that is gone.
    GApplicationProcessorHost() { GActionProcessorBase::setHost(this); }
    ~GApplicationProcessorHost() { GActionProcessorBase::setHost(nullptr); }
    CmObject* getEditMenuReceiver() override { return UApplication::instance(); }
    // Null also when the running application is of a class other than GApplication, since
    // instance() checks the type.
    GActionProcessorBase* getChosenProcessor() override {
        GApplication* application = GApplication::instance();
        return application ? application->getChosenActionProcessor() : nullptr;
    }
    void chooseProcessor(GActionProcessorBase* processor) override {
        if (GApplication* application = GApplication::instance()) application->setActionProcessor(processor);
    }
    void processorDestroyed(GActionProcessorBase* processor) override {
        GApplication* application = GApplication::instance();
        if (application && application->getCurrentActionProcessor() == processor)
            application->setCurrentActionProcessor(nullptr);
    }
};

namespace {
// Exists independently of the application object, which is why its methods look the application up
// at each call and cope with finding none.
GApplicationProcessorHost applicationProcessorHost;
} // namespace

GApplication::GApplication(int32 applicationMode, const char16* name) : UApplication(applicationMode, name) {
    // The recent list opens its chosen entries through the running application.
    if (GRecentDocumentPaths* recent = GRecentDocumentPaths::instance()) recent->setApplication(this);
    // Edits made with no project or window processor of their own are recorded by the
    // process-wide default processor, which the application provides.
    if (!GActionProcessorBase::getDefaultProcessor()) {
        // Remembered as the application's own only when it was made here, so the destructor does
        // not release a default processor that was already set.
        ownDefaultProcessor = new GActionProcessor;
        GActionProcessorBase::setDefaultProcessor(ownDefaultProcessor);
    }
}

GApplication::~GApplication() {
    // Documents going away call documentDestroyed: take the list first.
    std::vector<GDocument*> open;
    // With the member list empty, a documentDestroyed call during the releases finds nothing to
    // erase, and the loop runs over a vector that nobody changes.
    open.swap(documents);
    for (GDocument* document : open) document->release();
    recentMenus.clear();
    // Withdraws only itself: if the recent list has been given another application by now, that
    // one stays.
    if (GRecentDocumentPaths* recent = GRecentDocumentPaths::instance())
        if (recent->getApplication() == this) recent->setApplication(nullptr);
    // Its destructor withdraws it as default processor; no edit menu update is posted to an
    // application that goes.
    chosenProcessor = nullptr;
    currentProcessor = nullptr;
    if (ownDefaultProcessor) ownDefaultProcessor->release();
}

// Null when no application runs or when it is not a GApplication, so callers have to test the
// answer.
GApplication* GApplication::instance() {
    return dynamic_cast<GApplication*>(UApplication::instance());
}

// ---- Documents

GDocument* GApplication::getDocument(int32 index) const {
    // The index runs from 0 to countDocuments() - 1; anything else gives null.
    if (index < 0 || index >= countDocuments()) return nullptr;
    return documents[static_cast<size_t>(index)];
}

bool GApplication::hasDocument(const GDocument* document) const {
    return document && std::find(documents.begin(), documents.end(), document) != documents.end();
}

// Compares paths, not contents. A document without a path, such as one not saved yet, is passed
// over.
GDocument* GApplication::findDocument(const FNPath& path) const {
    for (GDocument* document : documents)
        if (FNPath* own = document->getPath(); own && own->isEqual(&path)) return document;
    return nullptr;
}

// Each document stands in the list once, with one reference held for it. A null or a repeated
// document changes nothing, so the references always match the entries.
bool GApplication::addDocument(GDocument* document) {
    if (!document || hasDocument(document)) return false;
    document->addRef();
    documents.push_back(document);
    return true;
}

// The entry goes before the reference: if the release destroys the document, its documentDestroyed
// call no longer finds it. A caller that uses the document afterwards needs a reference of its
// own, as closeDocument takes.
bool GApplication::removeDocument(GDocument* document) {
    auto found = std::find(documents.begin(), documents.end(), document);
    if (found == documents.end()) return false;
    documents.erase(found);
    document->release();
    return true;
}

// The document is already being destroyed, so its entry is dropped without a release.
void GApplication::documentDestroyed(GDocument* document) {
    auto found = std::find(documents.begin(), documents.end(), document);
    if (found != documents.end()) documents.erase(found);
}

// Makes no document here; the New command is still answered as handled.
GDocument* GApplication::newDocument(int32) {
    return nullptr;
}

// A null path asks the user for a file. With reopen the check for an already open document is
// skipped, so that revertDocument can read the file a second time beside the old document. The
// answer carries no reference for the caller: the list holds the document.
GDocument* GApplication::openDocument(const FNPath* path, bool reopen) {
    SharedPtr<FNPath> target;
    if (path) {
        target = SharedPtr<FNPath>::adopt(new FNPath(*path));
    } else {
        FNPath start(FPath::kFolder);
        // Without a remembered folder the selector is given no start path at all, instead of the
        // empty one made here.
        const bool remembered = start.restoreDefaultPath(kProjectDefaultPath);
        CmLinkedList types;
        types.setOwnership(CmContainer::kOwning);
        collectFileTypes(true, types);
        FNPath* chosen = FShellActions::selectFileToOpen(FTranslatedString::get(kFrameOpenTitle), &types, 0,
                                                         remembered ? &start : nullptr);
        // The user cancelled: nothing is opened and the remembered folder stays as it was.
        if (!chosen) return nullptr;
        target = SharedPtr<FNPath>::adopt(chosen);
        // The next Open starts where this one ended, also when the file turns out unreadable.
        FNPath folder(target->getFolder().text16(), FPath::kFolder);
        folder.storeAsDefaultPath(kProjectDefaultPath);
    }
    // One file is one document: two documents of one file would overwrite each other's saves.
    if (!reopen)
        if (GDocument* open = findDocument(*target.get())) {
            // The open document is the answer, and its file is not read again. A document without
            // a window is still returned.
            if (UWindow* window = open->getWindow()) window->bringToFront();
            return open;
        }

    GDocument* document = nullptr;
    FNFileSystem* files = FNFileSystem::instance();
    if (FStream* stream =
            files->openStream(target.get(), FFileSystem::kRead | FFileSystem::kShareRead, nullptr)) {
        {
            // The inner block ends the archive before the stream it reads from is closed.
            CmStreamArchive archive(stream, false);
            // The file's own class name makes nothing but a document.
            document = static_cast<GDocument*>(archive.readRoot("GDocument"));
        }
        files->closeStream(stream);
    }
    if (!document) return nullptr;
    // A document that was read but is not valid never enters the list or the recent documents;
    // releasing the archive's reference is all the cleaning up it needs.
    if (!document->isValid()) {
        document->release();
        return nullptr;
    }
    // The path is set before the document is listed, so findDocument can recognise its file from
    // then on.
    document->setPath(target.get());
    // The list holds the document from now on; the archive's reference goes.
    if (!hasDocument(document)) addDocument(document);
    document->release();
    document->openWindow(0);
    // Noted as recent only at this point, so a file that could not be read does not get into the
    // recent list.
    if (FNPath* own = document->getPath()) addRecentDocument(own);
    return document;
}

bool GApplication::openDocument(const FNPath& path, int32) {
    return openDocument(&path, false) != nullptr;
}

// A null path saves to the document's own path. With neither, the answer is false and no message
// appears, so the callers check for a path first or ask for one.
bool GApplication::saveDocument(GDocument* document, const FNPath* path, int32) {
    if (!document) return false;
    const FNPath* target = path ? path : document->getPath();
    if (!target) return false;
    // The data go beside the file and take its place only once they are whole on the disk: a
    // full disk or a failing write leaves the old file as it was.
    FNFileSystem* files = FNFileSystem::instance();
    // A copy of the target, since the path is needed again for the replacement and for the message
    // after a failure.
    FNPath destination(*target);
    FNPath saving = besidePath(destination, fdurable::kSavingSuffix, true);
    // Removes what an interrupted earlier save may have left under the temporary name.
    files->deleteFile(&saving);
    int32 error = 0;
    bool written = false;
    if (FStream* stream = files->createStream(&saving, FFileSystem::kRead | FFileSystem::kWrite, &error)) {
        {
            // The archive ends with this block, before the stream is flushed and closed, so
            // nothing is written through it afterwards.
            CmStreamArchive archive(stream, true);
            written = archive.writeRoot(document);
        }
        stream->flush();
        // Buffered data may fail only when it is flushed, so the stream's error is read after the
        // flush and overrules a success reported by writeRoot.
        if (auto* file = dynamic_cast<FFileStream*>(stream)) {
            if (int32 streamError = file->getError(true)) {
                error = streamError;
                written = false;
            }
        }
        files->closeStream(stream);
        // The stream is closed before its file takes the place of the old one, and only a file
        // written without error gets that far.
        if (written && !files->replaceFile(&saving, &destination)) {
            written = false;
            // errno can still be 0 after a failed replacement; EIO then stands in, so that a
            // failure is mapped and not a success.
            error = FNFileSystem::mapErrno(errno != 0 ? errno : EIO, FNFileSystem::kIoOther);
        }
        // Covers both a failed write and a failed replacement, so the partial file does not stay
        // beside the document.
        if (!written) files->deleteFile(&saving);
    }
    if (!written) {
        // Marks the document as changed after any failure, so that closing it asks about saving
        // again.
        document->setModified(true);
        String reason;
        // With error still 0 the reason stays empty and the message ends after its fixed text.
        if (error != 0) FNFileSystem::formatSystemError(error, reason);
        String text(FTranslatedString::get(kFrameNotSavedText));
        text.append(reason);
        // Said only when a file stands at the destination: a failed first save under a new name
        // has no previous file.
        if (files->fileExists(&destination)) text.append(FTranslatedString::get(kFramePreviousKeptText));
        UAlertController::alert(text.text16(), UAlertController::kInformation, nullptr);
        return false;
    }
    // A save to an explicitly given path leaves the recent documents alone.
    if (!path && document->getPath()) addRecentDocument(document->getPath());
    document->clearModified();
    return true;
}

// The document added last counts as active. After opening A and then B it is B, and once B is
// closed it is A again. Null when nothing is open.
GDocument* GApplication::getActiveDocument() {
    return documents.empty() ? nullptr : documents.back();
}

// Checks the file type before opening, so a file of another type is refused without being read.
// The second path is not used here.
bool GApplication::openFile(const FNPath* path, const FNPath*) {
    if (!path || !isDocumentFile(*path)) return false;
    return openDocument(path, false) != nullptr;
}

bool GApplication::canOpenFile(const FNPath& path) {
    return isDocumentFile(path);
}

void GApplication::cleanUpBackups(GDocument*) {}

// False means that the document stays open: it is not in the list, it refuses to close, its save
// failed, or the user cancelled. One that cannot be saved is closed without the question.
bool GApplication::closeDocument(GDocument* document) {
    if (!document || !hasDocument(document)) return false;
    if (!document->canClose()) return false;
    if (document->isModified() && document->canBeSaved()) {
        const String question = withText(kSaveChangesText, document->getTitle());
        // The answers count the buttons from 1 in the order given: 1 saves, 2 closes without
        // saving, and every other value keeps the document open.
        const int32 answer = UAlertController::alert(
            question.text16(), UAlertController::kQuestion, FTranslatedString::get(kSaveButtonText),
            FTranslatedString::get(kDontSaveText), FTranslatedString::get(kCancelText));
        if (answer == 1) {
            // A document that could not be saved stays open, so nothing is lost.
            const bool saved =
                document->getPath() ? saveDocument(document, nullptr, 0) : saveDocumentAs(document);
            if (!saved) return false;
        } else if (answer != 2) {
            return false;
        }
    }
    // The list's reference may be the last one: keep the document alive until it is out.
    document->addRef();
    // Runs while the document is still in the list. removeDocument then gives up the list's
    // reference, and the release after it may destroy the document.
    document->deactivate();
    removeDocument(document);
    document->release();
    return true;
}

bool GApplication::saveDocumentAs(GDocument* document) {
    if (!document) return false;
    CmLinkedList types;
    types.setOwnership(CmContainer::kOwning);
    collectFileTypes(false, types);
    FNPath start(FPath::kFolder);
    // Without a default path the selector gets null instead of the empty folder object.
    FNPath* folder = document->getDefaultPath(start) ? &start : nullptr;
    // The selector gives a name without the type's extension that extension and asks before it
    // names a file that exists (the file selector window): the name it answers is the one saved.
    FNPath* chosen = FShellActions::selectFileToSave(FTranslatedString::get(kSaveAsTitle), &types, 0, folder);
    if (!chosen) return false;
    const bool saved = saveUnderNewPath(document, chosen);
    // The chosen path belongs to this method and is released whether the save worked or not.
    chosen->release();
    return saved;
}

bool GApplication::saveUnderNewPath(GDocument* document, FNPath* path) {
    // A document that could not be saved stays where its file is: its path must keep naming
    // the file that holds its last saved state.
    SharedPtr<FNPath> former(document->getPath());
    // The new path has to be in place before the save: saveDocument is called without a path,
    // writes to the document's own and then enters it among the recent documents.
    document->setPath(path);
    if (saveDocument(document, nullptr, 0)) return true;
    document->setPath(former.get());
    return false;
}

// Writes the document under a new unique name and lets it go on under that name; the earlier file
// stays as it is. Without a path there is no name to derive one from, so this becomes Save As.
bool GApplication::saveNewVersion(GDocument* document) {
    if (!document) return false;
    FNPath* own = document->getPath();
    if (!own) return saveDocumentAs(document);
    // The name is changed on a copy, since the document's own path is still needed should the save
    // fail.
    auto* next = new FNPath(*own);
    next->makeUniqueName();
    const bool saved = saveUnderNewPath(document, next);
    next->release();
    return saved;
}

// Reads the file into a new document and drops the old one only after that worked. If the file
// cannot be read, the old document stays open with its edits.
bool GApplication::revertDocument(GDocument* document) {
    if (!document || !document->getPath()) return false;
    const int32 answer = UAlertController::alert(kRevertQuestion, UAlertController::kQuestion,
                                                 FTranslatedString::get(kFrameRevertButton),
                                                 FTranslatedString::get(kCancelText));
    if (answer != 1) return false;
    BusyCursorGuard busy;
    // The old document keeps its place until the file was read again.
    SharedPtr<GDocument> old(document);
    FNPath path(*document->getPath());
    // The reopen flag is essential: without it openDocument would find the old document by its
    // path and return it, and nothing would be read.
    if (!openDocument(&path, true)) return false;
    old->closeWindow();
    // The file's content is the new document's now. The old one leaves the list with its
    // window: left there it would answer the next open of the file, with the edits the revert
    // threw away.
    if (hasDocument(old.get())) {
        old->deactivate();
        removeDocument(old.get());
    }
    return true;
}

void GApplication::openKeyCommandEditor() {
    GCommandEditController::runEditor(GCommandManager::instance());
}

// Opens at most one such window: one that is already there is found by its controller's class name
// and brought to the front.
void GApplication::openKeyCommandList() {
    UDesktop* desktop = UDesktop::instance();
    if (!desktop) return;
    if (UWindow* open = desktop->findWindowByControllerClass("GCommandEditController")) {
        open->bringToFront();
        return;
    }
    auto* list = new GCommandEditController(GCommandManager::instance());
    UView* view = UIWizard::instance()->createViewFromTemplate(GCommandEditController::kTemplateName,
                                                               list->getController());
    // Falls back to a view built by the controller when the template yields none. If that fails
    // too, the controller is released and no window opens.
    if (!view) view = list->createView(GCommandEditController::kTemplateName, nullptr);
    if (!view) {
        list->release();
        return;
    }
    UBaseView* content =
        windowContentOf(view, FTranslatedString::get(kFrameKeyCommandsTitle), list->getController());
    // The window takes over the content's reference.
    if (!UWindow::openView(content, UBaseView::kFloatingWindow, true, true, keyCommandEditorOwner()))
        content->release();
    list->release();
}

// ---- Document file types

const FFileType& GApplication::getDocumentFileType() const {
    // A static, because the method returns a reference that has to stay valid. The type is unset,
    // so collectFileTypes adds nothing and isDocumentFile refuses every file unless a document
    // type is supplied.
    static const FFileType none;
    return none;
}

bool GApplication::collectFileTypes(bool, CmContainer& list) const {
    const FFileType& type = getDocumentFileType();
    if (!type.isSet()) return false;
    // Adds a new object each time, so the list should be an owning one, as the callers in this
    // class make it.
    list.add(new FFileType(type));
    return true;
}

bool GApplication::isDocumentFile(const FNPath& path) const {
    CmLinkedList types;
    types.setOwnership(CmContainer::kOwning);
    // With no document types at all, no file counts as a document.
    if (!collectFileTypes(true, types)) return false;
    FNPath probe(path);
    const FFileType& fileType = probe.getFileType();
    for (int32 i = 0; i < types.count(); ++i)
        if (auto* type = dynamic_cast<FFileType*>(types.at(i)); type && type->matches(fileType)) return true;
    return false;
}

// ---- Menus and commands

void GApplication::bindMenuItem(UMenuItem* item, const char8* category, const char8* name,
                                const char16* title) {
    if (!item) return;
    GCommandManager* commands = GCommandManager::instance();
    GCommand* command = commands->registerCommand(category, name, title);
    if (!command) return;
    // From here on choosing the item performs the command.
    item->setTarget(command);
    // A null or empty title leaves the item's own text, which is how the framework's items keep
    // theirs.
    if (title && *title) item->setTitle(String(title));
    // The standard commands are always offered: their items do not follow the command's state.
    uint32 flags = item->getFlags();
    // A command that can be disabled clears the flag, so its item follows it; for the others the
    // flag is set. The test below then greys an item at once if its command is disabled at this
    // moment.
    if (command->canBeDisabled())
        flags &= ~UMenuItem::kItemCommandKeepsState;
    else
        flags |= UMenuItem::kItemCommandKeepsState;
    item->setFlags(flags);
    if (!command->isEnabled() && !item->hasFlag(UMenuItem::kItemCommandKeepsState)) item->setEnabled(false);
    // The shortcut shown is the key bound last.
    UKeyCode shown;
    if (commands->getShownKey(category, name, shown)) item->setKey(shown);
}

// Null when the menu or the tag is missing, so callers can tell whether there is an item to name.
// The item keeps its title.
UMenuItem* GApplication::bindMenuItemByTag(UMenu* menu, int32 tag, const char8* category, const char8* name) {
    UMenuItem* item = menu ? menu->findItemByTag(tag) : nullptr;
    if (item) bindMenuItem(item, category, name, nullptr);
    return item;
}

UMenuItem* GApplication::insertMenuCommand(UMenu* menu, const char8* category, const char8* name,
                                           const char16* title, int32 index, int32 tag, const char16* icon,
                                           int32 flags) {
    if (!menu || !category || !*category || !name || !*name) return nullptr;
    GCommand* command = GCommandManager::instance()->registerCommand(category, name, title);
    if (!command) return nullptr;
    // Without a title of its own the item shows the title of the command.
    auto* item = new UCommandMenuItem(String(title && *title ? title : command->getTitle().text16()), tag,
                                      nullptr, String(), static_cast<uint32>(flags));
    if (icon) item->setIcon(String(icon));
    // The title was set when the item was made, so none is passed here; the call adds the target,
    // the flags and the key.
    bindMenuItem(item, category, name, nullptr);
    if (!menu->insertItem(item, index)) return nullptr;
    return item;
}

UMenuBar* GApplication::createMenuBar() {
    UMenuBar* bar = UApplication::createMenuBar();
    if (!bar) return nullptr;
    GCommandManager* commands = GCommandManager::instance();
    // The lock is lifted while commands and keys are registered, and the state found here is put
    // back at the end, so a manager that was locked is locked again.
    const bool locked = commands->isLocked();
    commands->setLocked(false);
    // The framework's File and Edit items perform their commands; the items' keys become the
    // commands' default keys unless a key is bound already.
    auto bindItems = [&](UMenu* menu, const char8* category, const char8* const* names,
                         const char8* const* identifiers, int32 firstTag, int32 count) {
        if (!menu) return;
        for (int32 i = 0; i < count; ++i) {
            UMenuItem* item = menu->findItemByTag(firstTag + i);
            // A menu may lack some of the items; the others are bound all the same.
            if (!item) continue;
            UKeyCode key;
            // The key has to be registered before the item is bound, because bindMenuItem then
            // asks the manager which key to show.
            if (item->getKey(key)) commands->registerCommand(category, names[i], nullptr, &key);
            if (bindMenuItemByTag(menu, firstTag + i, category, names[i]))
                item->setName(String(identifiers[i]));
        }
    };
    // The tag and the table index advance together: with kNewTag = 1, the step i = 3 binds tag 4
    // to the fourth name, Save.
    bindItems(getFileMenu(), GCommand::kFileCategory, kFileCommandNames, kFrameFileItemNames, kNewTag, 7);
    bindItems(getEditMenu(), GCommand::kEditCategory, kEditCommandNames, kFrameEditItemNames, kUndoTag, 8);
    if (UMenu* file = getFileMenu()) {
        const int32 revert = file->indexOf(file->findItemByTag(kRevertTag));
        if (revert >= 0) {
            // The additions follow Revert directly. With Revert at index 5, the separator goes to
            // 6, Preferences to 7 and Key Commands to 8. Without a Revert item none of them is
            // added.
            file->insertItem(new UCommandMenuItem(String(UMenuItem::kSeparatorTitle), 0, nullptr),
                             revert + 1);
            if (UMenuItem* item = insertMenuCommand(file, GCommand::kFileCategory, GCommand::kPreferencesName,
                                                    FTranslatedString::get(kPreferencesText), revert + 2, 0))
                item->setName(String(MenuItemNames::kPreferences));
            insertMenuCommand(file, GCommand::kFileCategory, GCommand::kKeyCommandsName,
                              FTranslatedString::get(kKeyCommandsText), revert + 3, 0);
        }
    }
    commands->setLocked(locked);
    return bar;
}

const GCommandRow* GApplication::getCommandTable(int32& count) {
    // Taken from the size of the table, so a new row needs no change here.
    count = static_cast<int32>(sizeof(kFrameCommands) / sizeof(kFrameCommands[0]));
    return kFrameCommands;
}

void GApplication::registerCommands() {
    int32 count = 0;
    const GCommandRow* rows = getCommandTable(count);
    GCommandManager::instance()->registerCommands(rows, count);
}

// No named menus are offered here, whatever the name.
UMenu* GApplication::createNamedMenu(const char8*, FObject*) {
    return nullptr;
}

// Command keys come first, so a key bound to a command does not reach the framework's own key
// handling.
bool GApplication::handleKey(const UKeyCode& key) {
    if (GCommandManager::instance()->handleKey(key)) return true;
    return UApplication::handleKey(key);
}

// Answers 1 when the command is possible or was carried out, -1 when it is known but cannot be
// done now, and 0 when it is not one of these. handleMessage takes 1 and -1 as final and passes 0
// on. With execute false nothing is changed.
int32 GApplication::interpretFileCommand(const char8* name, bool execute) {
    if (!name) return 0;
    auto is = [name](const char8* text) { return isFrameCommandName(name, text); };
    if (is(GCommand::kNewName)) {
        if (execute) newDocument(0);
        return 1;
    }
    // Answers 1 even when the user cancels the selector or the file cannot be read; the failure is
    // not reported to the sender.
    if (is(GCommand::kOpenName)) {
        if (execute) openDocument(nullptr, false);
        return 1;
    }
    if (is(GCommand::kQuitName)) {
        if (execute) {
            // The controller ends the program if there is one; otherwise the application asks for
            // the quit itself.
            if (UController* controller = UController::instance())
                controller->quit();
            else
                requestQuit();
        }
        return 1;
    }
    if (is(GCommand::kKeyCommandsName)) {
        if (execute) openKeyCommandEditor();
        return 1;
    }
    if (is(GCommand::kPreferencesName)) {
        // The dialog shows the manager's preferences: without a manager there is nothing to show.
        if (!GPreferenceManager::instance() || !opensPreferences()) return -1;
        if (execute) openPreferences();
        return 1;
    }
    if (is(GCommand::kRevertName)) {
        GDocument* document = getActiveDocument();
        // A document that was never saved has no file to go back to.
        if (!document || !document->getPath()) return -1;
        if (!execute) return 1;
        revertDocument(document);
        return -1;
    }
    const bool saveNew = is(GCommand::kSaveNewVersionName);
    if (is(GCommand::kCloseName) || is(GCommand::kSaveName) || saveNew || is(GCommand::kSaveAsName)) {
        GDocument* document = getActiveDocument();
        if (!document) return -1;
        // Save and Save New Version need a document that can be saved. Close and Save As pass this
        // test, as both remain open to a document that cannot.
        if ((is(GCommand::kSaveName) || saveNew) && !document->canBeSaved()) return -1;
        if (!execute) return 1;
        bool done = false;
        // The order of the cases matters: Save arrives at the path test, and without a path it
        // becomes Save As, while Save As asks for a name even when there is a path.
        if (is(GCommand::kCloseName))
            done = closeDocument(document);
        else if (saveNew)
            done = saveNewVersion(document);
        else if (is(GCommand::kSaveAsName) || !document->getPath())
            done = saveDocumentAs(document);
        else
            done = saveDocument(document, nullptr, 0);
        // Cancelling a question or a selector counts as not done and gives -1, so the command is
        // not handed on to the framework after the user declined it.
        return done ? 1 : -1;
    }
    return 0;
}

int32 GApplication::interpretEditCommand(const char8* name, bool execute) {
    const bool undo = isFrameCommandName(name, GCommand::kUndoName);
    if (undo || isFrameCommandName(name, GCommand::kRedoName)) {
        GActionProcessorBase* processor = getCurrentActionProcessor();
        // With no processor, or one that is in the middle of a step, the answer is 0 and the
        // framework gets the command.
        if (!processor || processor->isBusy()) return 0;
        // Asks only whether there is a step to undo or redo; the processor is not touched.
        if (!execute) return (undo ? processor->getUndoAction() : processor->getRedoAction()) ? 1 : 0;
        if (undo)
            processor->undo();
        else
            processor->redo();
        return 1;
    }
    if (isFrameCommandName(name, GCommand::kHistoryName)) {
        UWindow* owner = nullptr;
        GActionProcessor* processor = findHistoryProcessor(owner);
        if (!processor) return 0;
        // The question needs just a processor with a history. The window that owns it matters only
        // when the history is opened.
        if (!execute) return 1;
        return GActionProcessorController::openEditHistory(processor, owner) ? 1 : 0;
    }
    return 0;
}

// Edit menu updates and service requests are settled here. Command messages go by their category,
// and whatever is left without an answer goes to the framework's handler.
int32 GApplication::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(IActionProcessorHost::kUpdateEditMenusMessage)) {
        updateEditMenus();
        return 1;
    }
    if (message->isMessage(IApplicationServices::kServiceActionMessage)) {
        // What a module asked for while documents could not be opened at once.
        const char8* command = message->getString8(IApplicationServices::kCommandKey);
        // Opening a file is the only service action known here; any other gives 0 without reaching
        // the framework's handler.
        if (!command || std::strcmp(command, IApplicationServices::kOpenFileMessage) != 0) return 0;
        CmObject* folderObject = message->getObject(IApplicationServices::kProjectFolderKey);
        FNPath* folder = castToFNPath(folderObject);
        // A "ProjectDir" that is not a path makes the open fail rather than open the file
        // without its folder.
        if (!folderObject || folder)
            openFile(castToFNPath(message->getObject(IApplicationServices::kPathKey)), folder);
        return 1;
    }
    // Performing a command and asking whether it is possible take the same way; the flag becomes
    // the execute argument of the interpreters.
    const bool interpret = message->isMessage(GAction::kInterpretMessage);
    if (interpret || message->isMessage(GAction::kCanInterpretMessage)) {
        auto* action = dynamic_cast<GAction*>(message->getObject(GAction::kActionAttribute));
        if (action) {
            const String category(action->getCategory());
            const String name(action->getName());
            int32 answer = 0;
            if (isFrameCommandName(category.text8(), GCommand::kFileCategory))
                answer = interpretFileCommand(name.text8(), interpret);
            else if (isFrameCommandName(category.text8(), GCommand::kEditCategory))
                answer = interpretEditCommand(name.text8(), interpret);
            else if (isFrameCommandName(category.text8(), "Windows"))
                if (UController* controller = UController::instance())
                    if (UMenuBar* bar = controller->getMenuBar()) answer = bar->handleMessage(message);
            // A -1 ends the search as well, so the framework does not get a command that was
            // refused here. Only 0 falls through.
            if (answer != 0) return answer;
        }
        return UApplication::handleMessage(message);
    }
    return UApplication::handleMessage(message);
}

// ---- Edit menu processors and undo preferences

GActionProcessor* GApplication::findHistoryProcessor(UWindow*& owner) const {
    owner = nullptr;
    UDesktop* desktop = UDesktop::instance();
    UWindow* active = desktop ? desktop->getActiveWindow() : nullptr;
    // The current processor itself when it keeps a history, owned by the nearest window (the
    // active one or one of its owners) whose processor it is.
    if (auto* current = dynamic_cast<GActionProcessor*>(getCurrentActionProcessor())) {
        // If no window on the way up has the current processor, the owner stays null and the
        // processor is returned nonetheless, so callers must accept a history without a window.
        for (UWindow* window = active; window; window = window->getOwner())
            if (window->getContextProcessor() == current) {
                owner = window;
                break;
            }
        return current;
    }
    // Else the history of the nearest window that has one.
    for (UWindow* window = active; window; window = window->getOwner())
        if (auto* processor = dynamic_cast<GActionProcessor*>(window->getContextProcessor())) {
            owner = window;
            return processor;
        }
    return nullptr;
}

// The processor chosen for the application, which may differ from the current one:
// getCurrentActionProcessor answers what undo and redo act on.
GActionProcessorBase* GApplication::getActionProcessor() const {
    return chosenProcessor ? chosenProcessor : GActionProcessorBase::getDefaultProcessor();
}

GActionProcessorBase* GApplication::getCurrentActionProcessor() const {
    return currentProcessor ? currentProcessor : GActionProcessorBase::getDefaultProcessor();
}

void GApplication::storeCurrentProcessor(GActionProcessorBase* processor) {
    // The application's own processor is kept as none, so that it stays current when the
    // process-wide default processor is replaced.
    currentProcessor = processor == GActionProcessorBase::getDefaultProcessor() ? nullptr : processor;
}

// The choice always changes, the current processor only in two cases: it takes over a new choice
// when none is current, and it is cleared when the choice is withdrawn and was the current one.
// With A current, choosing B leaves A current.
void GApplication::setActionProcessor(GActionProcessorBase* processor) {
    GActionProcessorBase* before = getCurrentActionProcessor();
    GActionProcessorBase* formerChoice = chosenProcessor;
    chosenProcessor = processor;
    if (processor && !currentProcessor)
        storeCurrentProcessor(processor);
    else if (!processor && formerChoice && currentProcessor == formerChoice)
        storeCurrentProcessor(nullptr);
    // Compares what the getter answers, not the stored pointer. Going from none to the default
    // processor is no change and posts no update.
    if (getCurrentActionProcessor() != before) GActionProcessorBase::postEditMenuUpdate();
}

void GApplication::setCurrentActionProcessor(GActionProcessorBase* processor) {
    GActionProcessorBase* before = getCurrentActionProcessor();
    // Null returns to the chosen processor, and without one to the process-wide default.
    storeCurrentProcessor(processor ? processor : chosenProcessor);
    if (getCurrentActionProcessor() != before) GActionProcessorBase::postEditMenuUpdate();
}

void GApplication::updateEditMenus() {
    // In this mode windows can have menu bars of their own, and each bar shows the undo steps of
    // its window's processor. Windows without a bar or a processor are passed over.
    if (getApplicationMode() == 1) {
        UDesktop* desktop = UDesktop::instance();
        CmLinkedList windows;
        if (desktop && desktop->collectWindowsOfClass("UWindow", &windows)) {
            for (int32 i = 0; i < windows.count(); ++i) {
                auto* window = dynamic_cast<UWindow*>(windows.at(i));
                GActionProcessorBase* processor = window ? window->getContextProcessor() : nullptr;
                if (window && window->getMenuBar() && processor)
                    updateUndoItems(window->getMenuBar(), processor);
            }
        }
        // The application menu bar of the separate windows follows the current processor.
        if (UController* controller = UController::instance())
            updateUndoItems(controller->getMenuBar(), getCurrentActionProcessor());
        return;
    }
    UController* controller = UController::instance();
    // A missing controller gives a null bar, which updateUndoItems ignores.
    updateUndoItems(controller ? controller->getMenuBar() : nullptr, getCurrentActionProcessor());
}

void GApplication::updateUndoItems(UMenuBar* bar, GActionProcessorBase* processor) {
    if (!bar) return;
    const String undoWord(FTranslatedString::get(kFrameUndoWord));
    const String redoWord(FTranslatedString::get(kFrameRedoWord));
    int32 updated = 0;
    auto update = [&](UMenuItem* item, const String& word, GAction* step) {
        // The tag alone is not enough, as another menu may use the same number: the title must
        // begin with the word too. Every title set below begins with it, so the item is found
        // again at the next update.
        if (!item || !item->getTitle().startsWith(word)) return;
        // With nothing to undo, or while the processor is busy, the item returns to the bare word
        // and is disabled. Otherwise a step titled "Move" gives "Undo Move".
        if (!processor || !step || processor->isBusy()) {
            item->setTitle(word);
            item->setEnabled(false);
        } else {
            String title(word);
            title.append(u" ");
            title.append(step->getTitle());
            item->setTitle(title);
            item->setEnabled(true);
        }
        ++updated;
    };
    // Stops once two items were updated, so the remaining menus are not searched.
    for (int32 i = 0; i < bar->countMenus() && updated < 2; ++i) {
        UMenu* menu = bar->getMenu(i);
        if (!menu) continue;
        update(menu->findItemByTag(kUndoTag), undoWord, processor ? processor->getUndoAction() : nullptr);
        if (updated >= 2) break;
        update(menu->findItemByTag(kRedoTag), redoWord, processor ? processor->getRedoAction() : nullptr);
    }
}

bool GApplication::setUndoPreference(const char8* key, int64 value) {
    if (!key) return false;
    if (std::strcmp(key, kMaximumUndo) == 0) {
        // Values below 1 become 1, so at least one step is kept, and values above the limit count
        // as unlimited. The processor expects -1 for unlimited: 0 is stored as 1, 50 as 50 and
        // kUnlimitedUndo as -1.
        const int64 kept = std::clamp<int64>(value, 1, kUnlimitedUndo);
        GActionProcessor::setHistoryLimit(kept == kUnlimitedUndo ? -1 : static_cast<int32>(kept));
        return true;
    }
    if (std::strcmp(key, kUndoBranches) == 0) {
        GActionProcessor::setBranchingEnabled(value != 0);
        return true;
    }
    // An unknown key is refused, so the caller can look for it elsewhere.
    return false;
}

int64 GApplication::getUndoPreference(const char8* key) {
    if (!key) return 0;
    if (std::strcmp(key, kMaximumUndo) == 0) {
        // Turns the processor's negative limit back into kUnlimitedUndo, so a value that was set
        // reads back in the form setUndoPreference takes.
        const int32 limit = GActionProcessor::getHistoryLimit();
        return limit < 0 ? kUnlimitedUndo : limit;
    }
    if (std::strcmp(key, kUndoBranches) == 0) return GActionProcessor::isBranchingEnabled() ? 1 : 0;
    // An unknown key reads as 0, the same answer as for branching that is switched off.
    return 0;
}
