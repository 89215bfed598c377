#include "sequencer/ui/window/application/gapplication.h"

#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/textsubstitution.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/application/gdocument.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

TRANSLATED(kSaveButtonText, "Save");
TRANSLATED(kDontSaveText, "Don't Save");
TRANSLATED(kCancelText, "Cancel");
TRANSLATED(kSaveAsTitle, "Save As");
TRANSLATED(kPreferencesText, "Preferences...");
TRANSLATED(kKeyCommandsText, "Key Commands...");

constexpr const char16* kSaveChangesText = u"Do you want to save the changes to \"%s\" before closing?";

// The command names of the framework menu's File (tags 1-7) and Edit (tags 8-15) items.
constexpr const char8* kFileCommandNames[] = {
    GCommand::kNewName,    GCommand::kOpenName,   GCommand::kCloseName, GCommand::kSaveName,
    GCommand::kSaveAsName, GCommand::kRevertName, GCommand::kQuitName};
constexpr const char8* kEditCommandNames[] = {
    GCommand::kUndoName,  GCommand::kRedoName,   GCommand::kCutName,       GCommand::kCopyName,
    GCommand::kPasteName, GCommand::kDeleteName, GCommand::kSelectAllName, GCommand::kSelectNoneName};

} // namespace

// The running application as the host of the action processors, installed when the program
// starts: the edit menu updates go to the application object, and the application keeps the
// chosen processor.
class GApplicationProcessorHost : public IActionProcessorHost {
public:
    GApplicationProcessorHost() { GActionProcessorBase::setHost(this); }
    ~GApplicationProcessorHost() { GActionProcessorBase::setHost(nullptr); }
    CmObject* getEditMenuReceiver() override { return UApplication::instance(); }
    GActionProcessorBase* getChosenProcessor() override {
        GApplication* application = GApplication::instance();
        return application ? application->getChosenActionProcessor() : nullptr;
    }
    void chooseProcessor(GActionProcessorBase* processor) override {
        if (GApplication* application = GApplication::instance()) application->setActionProcessor(processor);
    }
};

namespace {
GApplicationProcessorHost applicationProcessorHost;
} // namespace

GApplication::GApplication(int32 applicationMode, const char16* name) : UApplication(applicationMode, name) {
    // The recent list opens its chosen entries through the running application.
    if (GRecentDocumentPaths* recent = GRecentDocumentPaths::instance()) recent->setApplication(this);
    // Edits made with no project or window processor of their own are recorded by the
    // process-wide default processor, which the application provides.
    if (!GActionProcessorBase::getDefaultProcessor()) {
        ownDefaultProcessor = new GActionProcessor;
        GActionProcessorBase::setDefaultProcessor(ownDefaultProcessor);
    }
    // The File commands performed by keys and menu items reach the application as command
    // target.
    GCommandManager::instance()->addCommandTarget(this);
}

GApplication::~GApplication() {
    GCommandManager::instance()->removeCommandTarget(this);
    // Documents going away call documentDestroyed: take the list first.
    std::vector<GDocument*> open;
    open.swap(documents);
    for (GDocument* document : open) document->release();
    recentMenus.clear();
    if (GRecentDocumentPaths* recent = GRecentDocumentPaths::instance())
        if (recent->getApplication() == this) recent->setApplication(nullptr);
    // Its destructor withdraws it as default processor; no edit menu update is posted to an
    // application that goes.
    chosenProcessor = nullptr;
    if (ownDefaultProcessor) ownDefaultProcessor->release();
}

GApplication* GApplication::instance() {
    return dynamic_cast<GApplication*>(UApplication::instance());
}

// ---- Documents

GDocument* GApplication::getDocument(int32 index) const {
    if (index < 0 || index >= countDocuments()) return nullptr;
    return documents[static_cast<size_t>(index)];
}

bool GApplication::hasDocument(const GDocument* document) const {
    return document && std::find(documents.begin(), documents.end(), document) != documents.end();
}

GDocument* GApplication::findDocument(const FNPath& path) const {
    for (GDocument* document : documents)
        if (FNPath* own = document->getPath(); own && own->isEqual(&path)) return document;
    return nullptr;
}

bool GApplication::addDocument(GDocument* document) {
    if (!document || hasDocument(document)) return false;
    document->addRef();
    documents.push_back(document);
    return true;
}

bool GApplication::removeDocument(GDocument* document) {
    auto found = std::find(documents.begin(), documents.end(), document);
    if (found == documents.end()) return false;
    documents.erase(found);
    document->release();
    return true;
}

void GApplication::documentDestroyed(GDocument* document) {
    auto found = std::find(documents.begin(), documents.end(), document);
    if (found != documents.end()) documents.erase(found);
}

GDocument* GApplication::newDocument(int32) {
    return nullptr;
}

GDocument* GApplication::openDocument(const FNPath*, int32) {
    return nullptr;
}

bool GApplication::openDocument(const FNPath& path, int32 flags) {
    return openDocument(&path, flags) != nullptr;
}

bool GApplication::saveDocument(GDocument*, const FNPath*) {
    return false;
}

GDocument* GApplication::getActiveDocument() {
    return documents.empty() ? nullptr : documents.back();
}

bool GApplication::openFile(const FNPath* path, const FNPath*) {
    if (!path || !isDocumentFile(*path)) return false;
    return openDocument(path, 0) != nullptr;
}

bool GApplication::canOpenFile(const FNPath& path) {
    return isDocumentFile(path);
}

void GApplication::cleanUpBackups(GDocument*) {}

bool GApplication::closeDocument(GDocument* document) {
    if (!document || !hasDocument(document)) return false;
    if (!document->canClose()) return false;
    if (document->isModified() && document->canBeSaved()) {
        const String question = withText(kSaveChangesText, document->getName());
        const int32 answer = UAlertController::alert(
            question.text16(), UAlertController::kQuestion, FTranslatedString::get(kSaveButtonText),
            FTranslatedString::get(kDontSaveText), FTranslatedString::get(kCancelText));
        if (answer == 1) {
            // A document that could not be saved stays open, so nothing is lost.
            const bool saved =
                document->getPath() ? saveDocument(document, nullptr) : saveDocumentAs(document);
            if (!saved) return false;
        } else if (answer != 2) {
            return false;
        }
    }
    // The list's reference may be the last one: keep the document alive until it is out.
    document->addRef();
    document->deactivate();
    removeDocument(document);
    document->release();
    return true;
}

bool GApplication::saveDocumentAs(GDocument* document) {
    if (!document) return false;
    FFileType type(getDocumentFileType());
    FNPath start(FPath::kFolder);
    FNPath* folder = document->getDefaultFolder(start) ? &start : nullptr;
    // The selector gives a name without the type's extension that extension and asks before it
    // names a file that exists (the file selector window): the name it answers is the one saved.
    FNPath* chosen = FShellActions::selectFileToSave(FTranslatedString::get(kSaveAsTitle), &type, folder);
    if (!chosen) return false;
    const bool saved = saveDocument(document, chosen);
    chosen->release();
    return saved;
}

// ---- Document file types

const FFileType& GApplication::getDocumentFileType() const {
    static const FFileType none;
    return none;
}

bool GApplication::addDocumentFileTypes(CmContainer& list) const {
    const FFileType& type = getDocumentFileType();
    if (!type.isSet()) return false;
    list.add(new FFileType(type));
    return true;
}

bool GApplication::isDocumentFile(const FNPath& path) const {
    CmLinkedList types;
    types.setOwnership(CmContainer::kOwning);
    if (!addDocumentFileTypes(types)) return false;
    FNPath probe(path);
    const FFileType& fileType = probe.getFileType();
    for (int32 i = 0; i < types.count(); ++i)
        if (auto* type = dynamic_cast<FFileType*>(types.at(i)); type && type->matches(fileType)) return true;
    return false;
}

// ---- Menus and commands

UMenuItem* GApplication::insertCommandItem(UMenu* menu, const char8* category, const char8* name,
                                           const char16* title, int32 index, int32 tag, const char16* icon,
                                           int32 flags) {
    if (!menu || !category || !*category || !name || !*name) return nullptr;
    GCommandManager* commands = GCommandManager::instance();
    GCommand* command = commands->registerCommand(category, name, title);
    if (!command) return nullptr;
    auto* item = new UCommandMenuItem(String(title && *title ? title : command->getTitle().text16()), tag,
                                      command, String(), static_cast<uint32>(flags));
    if (icon) item->setIcon(String(icon));
    std::vector<UKeyCode> keys;
    if (commands->getKeyCommands(category, name, keys)) item->setKey(keys.front());
    if (!menu->insertItem(item, index)) return nullptr;
    return item;
}

UMenuBar* GApplication::createMenuBar() {
    UMenuBar* bar = UApplication::createMenuBar();
    if (!bar) return nullptr;
    GCommandManager* commands = GCommandManager::instance();
    const bool locked = commands->isLocked();
    commands->setLocked(false);
    // The framework's File and Edit items perform their commands; the items' keys become the
    // commands' default keys unless a key is bound already.
    auto bindItems = [&](UMenu* menu, const char8* category, const char8* const* names, int32 firstTag,
                         int32 count) {
        if (!menu) return;
        for (int32 i = 0; i < count; ++i) {
            UMenuItem* item = menu->findItemByTag(firstTag + i);
            if (!item) continue;
            UKeyCode key;
            const bool hasKey = item->getKey(key);
            GCommand* command =
                commands->registerCommand(category, names[i], nullptr, hasKey ? &key : nullptr);
            if (command) item->setTarget(command);
        }
    };
    bindItems(getFileMenu(), GCommand::kFileCategory, kFileCommandNames, kNewTag, 7);
    bindItems(getEditMenu(), GCommand::kEditCategory, kEditCommandNames, kUndoTag, 8);
    if (UMenu* file = getFileMenu()) {
        const int32 revert = file->indexOf(file->findItemByTag(kRevertTag));
        if (revert >= 0) {
            file->insertItem(new UCommandMenuItem(String(UMenuItem::kSeparatorTitle), 0, nullptr),
                             revert + 1);
            if (UMenuItem* item = insertCommandItem(file, GCommand::kFileCategory, GCommand::kPreferencesName,
                                                    FTranslatedString::get(kPreferencesText), revert + 2, 0))
                item->setName(String("preferences item"));
            insertCommandItem(file, GCommand::kFileCategory, GCommand::kKeyCommandsName,
                              FTranslatedString::get(kKeyCommandsText), revert + 3, 0);
        }
    }
    commands->setLocked(locked);
    return bar;
}

void GApplication::registerDefaultCommands() {
    GCommandManager* commands = GCommandManager::instance();
    for (const char8* name : kFileCommandNames) commands->registerCommand(GCommand::kFileCategory, name);
    for (const char8* name : {GCommand::kPreferencesName, GCommand::kKeyCommandsName})
        commands->registerCommand(GCommand::kFileCategory, name);
    for (const char8* name : kEditCommandNames) commands->registerCommand(GCommand::kEditCategory, name);
}

UMenu* GApplication::createNamedMenu(const char8*, FObject*) {
    return nullptr;
}

bool GApplication::handleKey(const UKeyCode& key) {
    if (GCommandManager::instance()->performKey(key)) return true;
    return UApplication::handleKey(key);
}

int32 GApplication::interpretFileCommand(const char8* name, bool execute) {
    if (!name) return 0;
    auto is = [name](const char8* text) { return std::strcmp(name, text) == 0; };
    if (is(GCommand::kNewName)) {
        if (execute) newDocument(0);
        return 1;
    }
    if (is(GCommand::kOpenName)) {
        if (execute) openDocument(nullptr, 0);
        return 1;
    }
    if (is(GCommand::kQuitName)) {
        if (execute) {
            if (UController* controller = UController::instance())
                controller->quit();
            else
                requestQuit();
        }
        return 1;
    }
    if (is(GCommand::kCloseName) || is(GCommand::kSaveName) || is(GCommand::kSaveAsName)) {
        GDocument* document = getActiveDocument();
        if (!document) return -1;
        if (is(GCommand::kSaveName) && !document->canBeSaved()) return -1;
        if (!execute) return 1;
        bool done = false;
        if (is(GCommand::kCloseName))
            done = closeDocument(document);
        else if (is(GCommand::kSaveAsName) || !document->getPath())
            done = saveDocumentAs(document);
        else
            done = saveDocument(document, nullptr);
        return done ? 1 : -1;
    }
    return 0;
}

int32 GApplication::handleMessage(FMessage* message) {
    if (!message) return 0;
    // The Edit menus are rebuilt here once they exist.
    if (message->isMessage(IActionProcessorHost::kUpdateEditMenusMessage)) return 1;
    if (message->isMessage(IApplicationServices::kServiceActionMessage)) {
        // What a module asked for while documents could not be opened at once.
        const char8* command = message->getString8(IApplicationServices::kCommandKey);
        if (!command || std::strcmp(command, IApplicationServices::kOpenFileMessage) != 0) return 0;
        CmObject* folderObject = message->getObject(IApplicationServices::kProjectFolderKey);
        FNPath* folder = castToFNPath(folderObject);
        // A "ProjectDir" that is not a path makes the open fail rather than open the file
        // without its folder.
        if (!folderObject || folder)
            openFile(castToFNPath(message->getObject(IApplicationServices::kPathKey)), folder);
        return 1;
    }
    const bool interpret = message->isMessage(GAction::kInterpretMessage);
    if (interpret || message->isMessage(GAction::kCanInterpretMessage)) {
        auto* action = dynamic_cast<GAction*>(message->getObject(GAction::kActionAttribute));
        if (action && action->getCategory() == ConstString(GCommand::kFileCategory)) {
            const String name(action->getName());
            if (int32 answer = interpretFileCommand(name.text8(), interpret)) return answer;
        }
        return UApplication::handleMessage(message);
    }
    return UApplication::handleMessage(message);
}

// ---- Edit menu processor and undo preferences

GActionProcessorBase* GApplication::getActionProcessor() const {
    return chosenProcessor ? chosenProcessor : GActionProcessorBase::getDefaultProcessor();
}

void GApplication::setActionProcessor(GActionProcessorBase* processor) {
    GActionProcessorBase* before = getActionProcessor();
    chosenProcessor = processor;
    if (getActionProcessor() != before) GActionProcessorBase::postEditMenuUpdate();
}

bool GApplication::setUndoPreference(const char8* key, int64 value) {
    if (!key) return false;
    if (std::strcmp(key, kMaximumUndo) == 0) {
        const int64 kept = std::clamp<int64>(value, 1, kUnlimitedUndo);
        GActionProcessor::setHistoryLimit(kept == kUnlimitedUndo ? -1 : static_cast<int32>(kept));
        return true;
    }
    if (std::strcmp(key, kUndoBranches) == 0) {
        GActionProcessor::setBranchingEnabled(value != 0);
        return true;
    }
    return false;
}

int64 GApplication::getUndoPreference(const char8* key) {
    if (!key) return 0;
    if (std::strcmp(key, kMaximumUndo) == 0) {
        const int32 limit = GActionProcessor::getHistoryLimit();
        return limit < 0 ? kUnlimitedUndo : limit;
    }
    if (std::strcmp(key, kUndoBranches) == 0) return GActionProcessor::isBranchingEnabled() ? 1 : 0;
    return 0;
}
