/*
 * Locates the folders that hold project templates and lets the user pick one template as the basis
 * of a new project. The folder functions build candidate paths below the program, user and common
 * folders, and most callers keep just those that exist on disk. The list scans its folders once,
 * while it is constructed, into a sorted list of paths it owns, and its rows are that list shifted
 * by one to make room for the empty entry. The panel wraps the list with two buttons, counts as
 * cancelled until OK arrives by button or by endDialog, and hands out a copy of the selected path.
 */
#include "sequencer/app/project/ptemplatepanel.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfileiterator.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/uformlayouter.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <memory>

namespace {

constexpr char16 kProjectTemplates[] = u"Project Templates";
constexpr char16 kLegacyTemplates[] = u"templates";
constexpr char16 kDefaultTemplate[] = u"default";

FNFileSystem& files() {
    return *FNFileSystem::instance();
}

FNPath programFolder() {
    return FNPath(nullptr, FNPath::kProgramFolder, FPath::kFolder);
}

FNPath userFolder() {
    return FNPath(nullptr, FNPath::kUserDataFolder, FPath::kFolder);
}

// The user's folders count only when the user settings folder is not the program folder.
bool hasOwnUserFolder() {
    // The full paths are compared as text, and an empty user path counts as no user folder. If
    // both were the same folder and this test were left out, its templates would be listed twice,
    // because collect keeps duplicates.
    FNPath user = userFolder();
    FNPath program = programFolder();
    String userText;
    String programText;
    user.getFullPath(userText);
    program.getFullPath(programText);
    return !userText.isEmpty() && userText.compare(programText) != 0;
}

// Only builds the path; nothing is created or checked for existence. With fixCase set, the parent
// folder is read from disk to adopt the spelling found there.
FNPath subFolder(const FNPath& parent, const char16* name, bool fixCase) {
    FNPath folder(name, parent, FPath::kFolder);
    if (fixCase) PTemplateFolders::fixNameCase(folder);
    return folder;
}

bool exists(FNPath& folder) {
    return files().folderExists(&folder);
}

URect panelFrame() {
    URect frame;
    frame.rect = FRect{50, 200, 350, 500};
    return frame;
}

} // namespace

void PTemplateFolders::fixNameCase(FNPath& folder) {
    // goToParent changes the path it is called on, so it works on a copy and folder keeps its last
    // component.
    FNPath parent(folder);
    const String name(folder.getName());
    if (name.isEmpty() || !parent.goToParent()) return;
    FNFileIterator iterator(&parent, 0, true);
    while (FPath* entry = iterator.next()) {
        // An exact match ends the search with the name unchanged. An entry that differs only in
        // case, such as "Templates" for "templates", gives the folder its spelling.
        if (entry->getName().compare(name) == 0) return;
        if (entry->getName().compare(name, ConstString::kCaseInsensitive) == 0) {
            folder.setName(entry->getName().text16());
            return;
        }
    }
}

const FFileType& PTemplateFolders::documentFileType() {
    // Static because the function returns a reference, which must stay valid after the call.
    static const FFileType unset;
    GApplication* application = GApplication::instance();
    return application ? application->getDocumentFileType() : unset;
}

std::vector<FNPath> PTemplateFolders::getExistingFolders() {
    std::vector<FNPath> candidates;
    const FNPath program = programFolder();
    // The order of these insertions is the order in which callers see the folders; the existence
    // filter below preserves it.
    candidates.push_back(subFolder(program, kProjectTemplates, false));
    candidates.push_back(subFolder(program, kLegacyTemplates, true));
    const bool ownUser = hasOwnUserFolder();
    const FNPath user = userFolder();
    if (ownUser) candidates.push_back(subFolder(user, kProjectTemplates, false));
    if (UController* controller = UController::instance())
        candidates.push_back(subFolder(controller->getCommonFilesFolder(), kProjectTemplates, false));
    if (ownUser) candidates.push_back(subFolder(user, kLegacyTemplates, true));
    std::vector<FNPath> found;
    for (FNPath& folder : candidates)
        if (exists(folder)) found.push_back(folder);
    return found;
}

FNPath* PTemplateFolders::findDefaultTemplate() {
    const FFileType& type = documentFileType();
    std::vector<FNPath> candidates;
    // The user's folder is tried first, so a default template there takes precedence over one in
    // the program's folder.
    if (hasOwnUserFolder()) candidates.push_back(subFolder(userFolder(), kProjectTemplates, false));
    candidates.push_back(subFolder(programFolder(), kLegacyTemplates, true));
    for (FNPath& folder : candidates) {
        if (!exists(folder)) continue;
        auto* path = new FNPath(kDefaultTemplate, folder, FPath::kFile);
        // The extension has to be added before the existence test, which looks for the complete
        // file name. Without a set type the plain name "default" is tested.
        if (type.isSet()) {
            path->setFileType(type);
            path->appendFileTypeExtension(false);
        }
        // A path that exists passes to the caller with its reference; one that does not is
        // released before the next folder is tried.
        if (files().fileExists(path)) return path;
        path->release();
    }
    return nullptr;
}

void PTemplateFolders::addApplicationTemplateFolders(CmLinkedList& list) {
    const FNPath program = programFolder();
    // Added whether or not the folder exists, unlike the legacy folder below. The list receives
    // heap copies, as the local paths end with this function.
    list.append(new FNPath(subFolder(program, kProjectTemplates, false)));
    FNPath legacy = subFolder(program, kLegacyTemplates, true);
    if (exists(legacy)) list.append(new FNPath(legacy));
}

void PTemplateFolders::addUserTemplateFolders(CmLinkedList& list) {
    const FNPath user = userFolder();
    FNPath templates = subFolder(user, kProjectTemplates, false);
    // Created before it is added, so that the user has a place to store templates from the start.
    if (!exists(templates)) files().createFolder(&templates);
    list.append(new FNPath(templates));
    FNPath legacy = subFolder(user, kLegacyTemplates, true);
    if (exists(legacy)) list.append(new FNPath(legacy));
}

namespace {

// Draws "Empty" and the template names, and gives them to type-ahead.
class PTemplateListDef : public UMatrixDef {
public:
    // The column is ignored because the list has just one. A row without text answers false.
    bool getCellText(int32, int32 row, String& out) override {
        out = list() ? list()->getRowText(row) : String();
        return !out.isEmpty();
    }

private:
    // The cast holds because only PTemplateList creates this definition, for itself.
    PTemplateList* list() const { return static_cast<PTemplateList*>(getMatrixView()); }
};

} // namespace

PTemplateList::PTemplateList(const URect& size, uint64 flags)
    : UMatrixView(size, flags, new PTemplateListDef, nullptr, kScrollBarWidth), templates(new CmLinkedList) {
    // Owning, so that deleting the container in the destructor also disposes of the paths.
    templates->setOwnership(CmContainer::kOwning);
    // Without an application the folders are not even looked up, and the list shows just its empty
    // row.
    if (GApplication::instance())
        collect(PTemplateFolders::getExistingFolders(), PTemplateFolders::documentFileType());
    showRows();
}

PTemplateList::PTemplateList(const std::vector<FNPath>& folders, const FFileType& type, const URect& size,
                             uint64 flags)
    : UMatrixView(size, flags, new PTemplateListDef, nullptr, kScrollBarWidth), templates(new CmLinkedList) {
    templates->setOwnership(CmContainer::kOwning);
    collect(folders, type);
    showRows();
}

PTemplateList::~PTemplateList() {
    delete templates;
}

void PTemplateList::showRows() {
    // The row count must be set first: selectRow checks against it and would deselect everything
    // while it is still zero.
    setRowCount(countRows());
    selectRow(0);
}

void PTemplateList::collect(const std::vector<FNPath>& folders, const FFileType& type) {
    // Without a document type nothing is a template.
    if (!type.isSet()) return;
    // Paths from all folders are gathered here first, so that the sort runs across folders and not
    // within each one.
    std::vector<FNPath*> found;
    for (const FNPath& folder : folders) {
        FNPath listed(folder);
        FNFileIterator iterator(&listed, 0, false);
        while (FPath* entry = iterator.next()) {
            if (!entry->isFile()) continue;
            if (!entry->getFileType().matches(type)) continue;
            // The entry is copied so that the list has a path of its own once the iterator is
            // gone.
            found.push_back(new FNPath(*static_cast<FNPath*>(entry)));
        }
    }
    // Path order; equal paths (the same folder listed twice) keep both entries.
    std::stable_sort(found.begin(), found.end(), [](FNPath* a, FNPath* b) { return a->compare(b) < 0; });
    // From here on the container owns the paths.
    for (FNPath* path : found) templates->append(path);
}

int32 PTemplateList::countRows() const {
    return templates->count() + 1;
}

String PTemplateList::getRowText(int32 row) const {
    if (row == 0) return String(kEmptyRowText);
    // With three templates countRows is 4: row 3 reads template 2, and row 4 gives an empty
    // string.
    if (row < 0 || row >= countRows()) return String();
    FNPath* path = castToFNPath(templates->at(row - 1));
    String name;
    if (path) path->getNameWithoutExtension(name, false);
    return name;
}

void PTemplateList::selectRow(int32 row) {
    if (row < 0 || row >= getRowCount()) {
        deselectAll();
        return;
    }
    UMatrixView::selectRow(row);
}

FNPath* PTemplateList::getSelectedTemplate() const {
    const int32 selectedRow = getSelectedRow();
    // Covers both cases without a template: a negative row for no selection and row 0 for the
    // empty entry.
    if (selectedRow <= 0) return nullptr;
    FNPath* path = castToFNPath(templates->at(selectedRow - 1));
    return path ? new FNPath(*path) : nullptr;
}

POpenTemplatePanel::POpenTemplatePanel(PTemplateList* list)
    : UModalDialog(panelFrame(), kWindowFlags, u"New Project"),
      templateList(list ? list : new PTemplateList) {
    UFormLayouter form(*this);
    form.addText(kTemplatesLabel, 0);
    // The list starts below the label, which it would cover otherwise.
    form.newLine();
    // The bottom row is as high as the scheme's buttons.
    UScheme* scheme = getScheme();
    form.startFromBottom(scheme ? scheme->getMetric(UScheme::getMetricIndex(kButtonHeightMetric)) : -1);
    form.setAlignment(UFormLayouter::kRight);
    // Right-aligned items go from the right edge inwards: "OK" last, at the far right.
    for (UView* button : {form.addButton(kOkTitle, kButtonAttach, kOkTag),
                          form.addButton(kCancelTitle, kButtonAttach, kCancelTag)})
        if (button && button->isTypeOf("UControl")) {
            auto* control = static_cast<UControl*>(button);
            // Makes the panel the button's controller, so that a click reaches notify and is told
            // apart by its tag.
            control->setController(this, control->getTag());
            // "OK" is the default button: Return presses it.
            if (control->getTag() == kOkTag) control->setDefault(1);
        }
    FRect free;
    // Asked for after the label and buttons are placed, so the list gets the space they leave.
    form.getFreeArea(free);
    templateList->setSize(URect(free), false);
    templateList->setAttach(PTemplateList::kListAttach);
    // The panel keeps its own reference besides the one the view tree holds.
    templateList->addRef();
    // If the view is refused, only the reference meant for the view tree is dropped; the panel's
    // own, added above, lasts until the destructor.
    if (!addSubView(templateList)) templateList->release();
}

POpenTemplatePanel::POpenTemplatePanel(const POpenTemplatePanel& other)
    : UModalDialog(other), templateList(other.templateList), cancelled(other.cancelled) {
    // The copy shares the same list, and so its selection; each panel releases its reference once.
    templateList->addRef();
}

POpenTemplatePanel::~POpenTemplatePanel() {
    templateList->release();
}

FNPath* POpenTemplatePanel::getSelectedTemplate() const {
    return templateList->getSelectedTemplate();
}

bool POpenTemplatePanel::onButton(int32 tag) {
    if (tag != kOkTag && tag != kCancelTag) return false;
    // Cleared before the dialog ends, so whoever continues after the panel closes already reads
    // the right answer.
    if (tag == kOkTag) cancelled = false;
    // Only an open panel ends: ending closes it.
    if (getPlatformWindow()) UModalDialog::endDialog(tag);
    return true;
}

void POpenTemplatePanel::notify(CmObject* sender, int32 message) {
    // Only a change to a non-zero value counts as a press; a button going back to zero is passed
    // on. So is any tag that onButton does not handle.
    if (message == UValue::kChanged)
        if (UValue* value = castToUValue(sender))
            if (value->getValue() != 0 && onButton(value->getTag())) return;
    UModalDialog::notify(sender, message);
}

void POpenTemplatePanel::endDialog(int32 result) {
    // Needed for endings that do not pass through onButton, which calls the base method directly.
    if (result == kOkTag) cancelled = false;
    UModalDialog::endDialog(result);
}
