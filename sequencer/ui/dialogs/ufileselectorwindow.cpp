#include "sequencer/ui/dialogs/ufileselectorwindow.h"

#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/utextedit.h"

#include <string>

namespace {

constexpr int32 kWidth = 480;
constexpr int32 kMargin = UModalDialog::kButtonMargin;
constexpr int32 kLine = 20;

// The path as the user reads and types it on this system: "/" separators.
String nativeText(const FPath& path) {
    String full;
    path.getFullPath(full);
    std::u16string text(full.text16() ? full.text16() : u"");
    for (char16& c : text)
        if (c == u'\\') c = u'/';
    return String(text.c_str());
}

bool isAbsoluteText(const char16* text) {
    return text && (text[0] == u'/' || text[0] == u'\\');
}

class WindowSelector : public IFileSelector {
public:
    int32 run(const FileSelectorRequest& request, CmContainer& chosen, int16& chosenType) override {
        chosenType = request.initialType;
        auto* window = new UFileSelectorWindow(request.mode, request.title, request.start);
        window->center();
        const int32 result = window->run();
        FNPath* path = result == UModalDialog::kOkTag ? window->takeChosen() : nullptr;
        window->release();
        if (!path) return 0;
        chosen.add(path);
        return 1;
    }
};

WindowSelector& selector() {
    static WindowSelector instance;
    return instance;
}

} // namespace

UFileSelectorWindow::UFileSelectorWindow(int32 selectorMode, const char16* title, FNPath* start)
    : UModalDialog(URect(FRect(0, 0, kWidth, 3 * kMargin + 3 * kLine)), kDialogStyle, title ? title : u""),
      mode(selectorMode) {
    FTranslator* translator = FTranslator::instance();
    const char16* prompt = mode == FileSelectorRequest::kSelectFolder ? u"Folder:" : u"File:";
    addSubView(new ULabel(URect(FRect(kMargin, kMargin, kWidth - kMargin, kMargin + kLine)),
                          translator->translate(prompt), ULabel::kLeft, 0));
    pathValue = new UStringValue(start ? nativeText(*start).text16() : u"");
    field = new UTextEdit(URect(FRect(kMargin, kMargin + kLine, kWidth - kMargin, kMargin + 2 * kLine)),
                          pathValue, "path");
    field->setMaxLength(FNPath::kMaxNativePath);
    field->setPassesDialogKeys(true);
    addSubView(field);
    problemLabel =
        new ULabel(URect(FRect(kMargin, 2 * kMargin + 2 * kLine, kWidth - kMargin, 2 * kMargin + 3 * kLine)),
                   u"", ULabel::kLeft, 0);
    addSubView(problemLabel);
    addStandardButtons();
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
    auto* path = new FNPath(typed.text16(), folderMode ? FPath::kFolder : FPath::kFile);
    auto* asFolder = new FNPath(typed.text16(), FPath::kFolder);
    const bool isFolder = files->folderExists(asFolder);
    asFolder->release();
    bool accepted = false;
    if (folderMode) {
        accepted = isFolder;
        if (!accepted) why = translator->translate(u"The folder does not exist.");
    } else if (mode == FileSelectorRequest::kSaveFile) {
        FNPath parent(*path);
        const bool hasParent = parent.goToParent();
        accepted = !isFolder && hasParent && !path->getName().isEmpty() && files->folderExists(&parent);
        if (!accepted) why = translator->translate(u"The file cannot be saved there.");
    } else {
        accepted = !isFolder && files->exists(path);
        if (!accepted) why = translator->translate(u"The file does not exist.");
    }
    if (accepted) {
        why.assign(u"");
        return path;
    }
    path->release();
    return nullptr;
}

FNPath* UFileSelectorWindow::takeChosen() {
    FNPath* path = chosen;
    chosen = nullptr;
    return path;
}

void UFileSelectorWindow::endDialog(int32 result) {
    if (result != kOkTag) {
        UModalDialog::endDialog(result);
        return;
    }
    FNPath* path = acceptPath(getPathText().text16(), problem);
    problemLabel->setName(problem.text16());
    if (!path) return;
    if (chosen) chosen->release();
    chosen = path;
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
