#include "sequencer/app/project/ptemplatepanel.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfileiterator.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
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
    FNPath user = userFolder();
    FNPath program = programFolder();
    String userText;
    String programText;
    user.getFullPath(userText);
    program.getFullPath(programText);
    return !userText.isEmpty() && userText.compare(programText) != 0;
}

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
    FNPath parent(folder);
    const String name(folder.getName());
    if (name.isEmpty() || !parent.goToParent()) return;
    FNFileIterator iterator(&parent, 0, true);
    while (FPath* entry = iterator.next()) {
        if (entry->getName().compare(name) == 0) return;
        if (entry->getName().compare(name, ConstString::kCaseInsensitive) == 0) {
            folder.setName(entry->getName().text16());
            return;
        }
    }
}

const FFileType& PTemplateFolders::documentFileType() {
    static const FFileType unset;
    GApplication* application = GApplication::instance();
    return application ? application->getDocumentFileType() : unset;
}

std::vector<FNPath> PTemplateFolders::getExistingFolders() {
    std::vector<FNPath> candidates;
    const FNPath program = programFolder();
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
    if (hasOwnUserFolder()) candidates.push_back(subFolder(userFolder(), kProjectTemplates, false));
    candidates.push_back(subFolder(programFolder(), kLegacyTemplates, true));
    for (FNPath& folder : candidates) {
        if (!exists(folder)) continue;
        auto* path = new FNPath(kDefaultTemplate, folder, FPath::kFile);
        if (type.isSet()) {
            path->setFileType(type);
            path->appendFileTypeExtension(false);
        }
        if (files().fileExists(path)) return path;
        path->release();
    }
    return nullptr;
}

void PTemplateFolders::addApplicationTemplateFolders(CmLinkedList& list) {
    const FNPath program = programFolder();
    list.append(new FNPath(subFolder(program, kProjectTemplates, false)));
    FNPath legacy = subFolder(program, kLegacyTemplates, true);
    if (exists(legacy)) list.append(new FNPath(legacy));
}

void PTemplateFolders::addUserTemplateFolders(CmLinkedList& list) {
    const FNPath user = userFolder();
    FNPath templates = subFolder(user, kProjectTemplates, false);
    if (!exists(templates)) files().createFolder(&templates);
    list.append(new FNPath(templates));
    FNPath legacy = subFolder(user, kLegacyTemplates, true);
    if (exists(legacy)) list.append(new FNPath(legacy));
}

PTemplateList::PTemplateList() : templates(new CmLinkedList) {
    templates->setOwnership(CmContainer::kOwning);
    if (GApplication::instance())
        collect(PTemplateFolders::getExistingFolders(), PTemplateFolders::documentFileType());
}

PTemplateList::PTemplateList(const std::vector<FNPath>& folders, const FFileType& type)
    : templates(new CmLinkedList) {
    templates->setOwnership(CmContainer::kOwning);
    collect(folders, type);
}

PTemplateList::PTemplateList(const PTemplateList& other)
    : CmObject(other), templates(new CmLinkedList), selectedRow(other.selectedRow) {
    templates->setOwnership(CmContainer::kOwning);
    std::unique_ptr<CmIterator> it(other.templates->newIterator());
    while (CmObject* object = it->next())
        if (FNPath* path = castToFNPath(object)) templates->append(new FNPath(*path));
}

PTemplateList::~PTemplateList() {
    delete templates;
}

void PTemplateList::collect(const std::vector<FNPath>& folders, const FFileType& type) {
    // Without a document type nothing is a template.
    if (!type.isSet()) return;
    std::vector<FNPath*> found;
    for (const FNPath& folder : folders) {
        FNPath listed(folder);
        FNFileIterator iterator(&listed, 0, false);
        while (FPath* entry = iterator.next()) {
            if (!entry->isFile()) continue;
            if (!entry->getFileType().matches(type)) continue;
            found.push_back(new FNPath(*static_cast<FNPath*>(entry)));
        }
    }
    // Path order; equal paths (the same folder listed twice) keep both entries.
    std::stable_sort(found.begin(), found.end(), [](FNPath* a, FNPath* b) { return a->compare(b) < 0; });
    for (FNPath* path : found) templates->append(path);
    selectedRow = 0;
}

int32 PTemplateList::countRows() const {
    return templates->count() + 1;
}

String PTemplateList::getRowText(int32 row) const {
    if (row == 0) return String(u"Empty");
    if (row < 0 || row >= countRows()) return String();
    FNPath* path = castToFNPath(templates->at(row - 1));
    String name;
    if (path) path->getNameWithoutExtension(name, false);
    return name;
}

void PTemplateList::selectRow(int32 row) {
    selectedRow = row >= 0 && row < countRows() ? row : -1;
}

FNPath* PTemplateList::getSelectedTemplate() const {
    if (selectedRow <= 0) return nullptr;
    FNPath* path = castToFNPath(templates->at(selectedRow - 1));
    return path ? new FNPath(*path) : nullptr;
}

POpenTemplatePanel::POpenTemplatePanel(PTemplateList* list)
    : UModalDialog(panelFrame(), kWindowFlags, u"New Project"),
      templateList(list ? list : new PTemplateList) {}

POpenTemplatePanel::POpenTemplatePanel(const POpenTemplatePanel& other)
    : UModalDialog(other), templateList(other.templateList), cancelled(other.cancelled) {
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
    if (tag == kOkTag) cancelled = false;
    // Only an open panel closes: closing ends with the window's release.
    if (getPlatformWindow()) close();
    return true;
}
