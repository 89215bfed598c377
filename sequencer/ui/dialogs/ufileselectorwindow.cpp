/*
 * Lets the user type a path into a modal dialog and turns that text into an `FNPath` the mode
 * accepts. `WindowSelector::run` builds a window for each request, runs it and takes the result
 * before releasing it. Pressing OK reaches `endDialog`, which hands the field's text to
 * `acceptPath`; only a path accepted there is stored in `chosen` and lets the dialog close. The
 * new path passes from `acceptPath` to `chosen` and then to the caller of `takeChosen`. One static
 * selector serves the whole process.
 */
#include "sequencer/ui/dialogs/ufileselectorwindow.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/textsubstitution.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fpathtext.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/utextedit.h"

#include <string>

namespace {

constexpr int32 kWidth = 480;
constexpr int32 kFileSelectorMargin = UModalDialog::kButtonMargin;
constexpr int32 kLine = 20;

// The program's form of a path as typed.
String programText(const String& typed) {
    const std::string native = utf16ToUtf8(typed.text16() ? typed.text16() : u"");
    return FNFileSystem::fromNativePath(native.c_str());
}

// Whether the name ends in ".<extension>" of one of the types (case ignored).
bool hasTypeExtension(const String& name, const CmContainer* types) {
    String extension;
    if (!types || !FPath(name.text16(), FPath::kFile).getExtension(extension) || extension.isEmpty())
        return false;
    // A name like "take.v2" has an extension but perhaps none of the offered ones; the answer is
    // then false and a save still adds the type's own.
    for (int32 i = 0; i < types->count(); ++i) {
        CmObject* entry = types->at(i);
        if (entry && entry->isTypeOf("FFileType") &&
            static_cast<FFileType*>(entry)->getExtension().compare(extension,
                                                                   ConstString::kCaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The type at index; null when there is none.
const FFileType* typeAt(const CmContainer* types, int32 index) {
    // An index of -1 (no type chosen) ends here as null, and a save then leaves the name as typed.
    if (!types || index < 0 || index >= types->count()) return nullptr;
    CmObject* entry = types->at(index);
    return entry && entry->isTypeOf("FFileType") ? static_cast<const FFileType*>(entry) : nullptr;
}

bool isAbsoluteText(const char16* text) {
    return text && (text[0] == u'/' || text[0] == u'\\');
}

class WindowSelector : public IFileSelector {
public:
    int32 run(const FileSelectorRequest& request, CmContainer& chosen, int16& chosenType) override {
        // The window offers no choice of type, so the caller gets its own initial type back, on
        // Cancel too.
        chosenType = request.initialType;
        // The window keeps the request's types and events as plain pointers; both must live until
        // the window is done.
        auto* window = new UFileSelectorWindow(request.mode, request.title, request.start, request.types,
                                               request.initialType);
        window->setEvents(request.events);
        window->center();
        const int32 result = window->run();
        // Must come before `release`: the destructor releases a path that was not taken.
        FNPath* path = result == UModalDialog::kOkTag ? window->takeChosen() : nullptr;
        window->release();
        if (path && request.resolveShortcuts) FShellActions::resolveShellLink(path);
        // One path, whichever mode: opening several files takes the one the field names.
        if (path) chosen.add(path);
        // Sent last, so a listener that looks into the list on `dialogClosed` finds the path
        // there.
        if (request.events) request.events->dialogClosed(path != nullptr);
        return path ? 1 : 0;
    }
};

WindowSelector& selector() {
    // Built on first use and then kept, so the pointer given to `FShellActions` stays valid
    // between runs; it holds no state of its own.
    static WindowSelector instance;
    return instance;
}

} // namespace

UFileSelectorWindow::UFileSelectorWindow(int32 selectorMode, const char16* title, FNPath* start,
                                         const CmContainer* fileTypes, int16 initialType)
    : UModalDialog(URect(FRect(0, 0, kWidth, 3 * kFileSelectorMargin + 3 * kLine)), kDialogStyle,
                   title ? title : u""),
      mode(selectorMode), types(fileTypes), initialType(initialType) {
    FTranslator* translator = FTranslator::instance();
    const char16* prompt = mode == FileSelectorRequest::kSelectFolder ? u"Folder:" : u"File:";
    addSubView(new ULabel(URect(FRect(kFileSelectorMargin, kFileSelectorMargin, kWidth - kFileSelectorMargin,
                                      kFileSelectorMargin + kLine)),
                          translator->translate(prompt), ULabel::kLeft, 0));
    pathValue = new UStringValue(start ? displayTextOf(*start).text16() : u"");
    field = new UTextEdit(URect(FRect(kFileSelectorMargin, kFileSelectorMargin + kLine,
                                      kWidth - kFileSelectorMargin, kFileSelectorMargin + 2 * kLine)),
                          pathValue, "path");
    field->setMaxLength(FNPath::kMaxNativePath);
    field->setPassesDialogKeys(true);
    addSubView(field);
    problemLabel = new ULabel(URect(FRect(kFileSelectorMargin, 2 * kFileSelectorMargin + 2 * kLine,
                                          kWidth - kFileSelectorMargin, 2 * kFileSelectorMargin + 3 * kLine)),
                              u"", ULabel::kLeft, 0);
    addSubView(problemLabel);
    // Named for outside drivers: "fileSelector.ok", "fileSelector.cancel".
    setButtonRowName(kButtonsName);
    addStandardButtons(kOkTag, kCancelTag);
    setFocusView(field);
}

UFileSelectorWindow::~UFileSelectorWindow() {
    if (chosen) chosen->release();
    pathValue->release();
}

String UFileSelectorWindow::getPathText() const {
    return field->getText();
}

void UFileSelectorWindow::setPathText(const char16* text) {
    field->setEditText(text);
}

// Although const, this can open a question and create a folder on disk, so it is no mere test of
// the text. Blanks around the text are trimmed before it is judged.
FNPath* UFileSelectorWindow::acceptPath(const char16* text, String& why) const {
    String typed(text ? text : u"");
    typed.trim();
    FTranslator* translator = FTranslator::instance();
    if (typed.isEmpty() || !isAbsoluteText(typed.text16())) {
        why = translator->translate(u"Please enter a full path.");
        return nullptr;
    }
    FNFileSystem* files = FNFileSystem::instance();
    const bool folderMode = mode == FileSelectorRequest::kSelectFolder;
    const String full = programText(typed);
    auto* path = new FNPath(full.text16(), folderMode ? FPath::kFolder : FPath::kFile);
    // The same text read as a folder, whatever the mode, so that the file modes can turn down a
    // name that belongs to a folder.
    auto* asFolder = new FNPath(full.text16(), FPath::kFolder);
    const bool isFolder = files->folderExists(asFolder);
    asFolder->release();
    bool accepted = false;
    if (folderMode) {
        accepted = isFolder || offerNewFolder(*path, why);
        if (!accepted && why.isEmpty()) why = translator->translate(u"The folder does not exist.");
    } else if (mode == FileSelectorRequest::kSaveFile) {
        // A name without an extension of the offered types gets the chosen type's extension,
        // so that the file is one the program reads back.
        const FFileType* type = typeAt(types, initialType);
        // Done before the existence test below, so the replace question is about the final name:
        // with an offered extension "mid", "song" becomes "song.mid" and is looked up as that,
        // while "song.MID" stays as typed.
        if (type && !type->getExtension().isEmpty() && !path->getName().isEmpty() &&
            !hasTypeExtension(path->getName(), types)) {
            path->setFileType(*type);
            path->appendFileTypeExtension(false);
        }
        // `goToParent` changes the path it is called on, so the parent is found on a copy and
        // `path` keeps its file name.
        FNPath parent(*path);
        const bool hasParent = parent.goToParent();
        accepted = !isFolder && hasParent && !path->getName().isEmpty() && files->folderExists(&parent);
        if (!accepted) {
            why = translator->translate(u"The file cannot be saved there.");
        } else if (files->exists(path)) {
            // Never over another file unasked.
            accepted = UAlertController::alert(
                           withText(translator->translate(kReplaceText), displayTextOf(*path)).text16(),
                           UAlertController::kQuestion, FTranslatedString::get(FStandardTexts::kReplace),
                           FTranslatedString::get(FStandardTexts::kCancel)) == 1;
            if (!accepted) why = translator->translate(u"Please choose another name.");
        }
    } else {
        accepted = !isFolder && files->exists(path);
        if (!accepted) why = translator->translate(u"The file does not exist.");
    }
    if (accepted) {
        // Clears the reason of an earlier refusal, which `endDialog` would otherwise show again.
        why.assign(u"");
        return path;
    }
    path->release();
    return nullptr;
}

// Only the last folder of a path can be made: for "/a/b/c" the folder "/a/b" must be there
// already, or the user is not asked at all.
bool UFileSelectorWindow::offerNewFolder(FNPath& folder, String& why) const {
    FNFileSystem* files = FNFileSystem::instance();
    // Only a name nothing has taken yet, in a folder that exists.
    String full;
    folder.getFullPath(full);
    // Read as a file, the same text finds a file that already has the name; `acceptPath` has ruled
    // out an existing folder before calling.
    FNPath asFile(full.text16(), FPath::kFile);
    if (asFile.getName().isEmpty() || files->exists(&asFile)) return false;
    FNPath parent(asFile);
    if (!parent.goToParent() || !files->folderExists(&parent)) return false;
    FTranslator* translator = FTranslator::instance();
    // Answer 1 is the first button, "Create"; with another answer nothing is created.
    if (UAlertController::alert(
            withText(translator->translate(kCreateFolderText), displayTextOf(folder)).text16(),
            UAlertController::kQuestion, translator->translate(u"Create"),
            FTranslatedString::get(FStandardTexts::kCancel)) != 1)
        return false;
    // The second check asks the file system again instead of relying on the result of
    // `createFolder` alone.
    if (files->createFolder(&folder) && files->folderExists(&folder)) return true;
    why = translator->translate(u"The folder could not be created.");
    return false;
}

// Moves the reference out instead of adding one: a second call answers null and the destructor
// finds nothing to release.
FNPath* UFileSelectorWindow::takeChosen() {
    FNPath* path = chosen;
    chosen = nullptr;
    return path;
}

// An OK with a refused path returns without reaching `UModalDialog::endDialog`, which is what
// keeps the window open; other results pass straight through.
void UFileSelectorWindow::endDialog(int32 result) {
    if (result != kOkTag) {
        UModalDialog::endDialog(result);
        return;
    }
    FNPath* path = acceptPath(getPathText().text16(), problem);
    // Set on success too: the reason is then empty and the label goes blank.
    problemLabel->setName(problem.text16());
    if (!path) return;
    if (chosen) chosen->release();
    chosen = path;
    if (events) events->pathSelected(path);
    UModalDialog::endDialog(result);
}

void UFileSelectorWindow::install() {
    FShellActions::setFileSelector(&selector());
}

void UFileSelectorWindow::uninstall() {
    FShellActions::setFileSelector(nullptr);
}

IFileSelector* UFileSelectorWindow::getSelector() {
    return &selector();
}
