#include "sequencer/win/uapplication.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/base/threads/fthread.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/converters/converter.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/foundation/net/nmessenger.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/utooltiphandler.h"
#include "sequencer/ui/graphics/colors/udialogscheme.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/colors/usystemscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/skin/fskinmanager.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/crash/fcrashhandler.h"
#include "sequencer/win/edition/editionstore.h"
#include "sequencer/win/edition/limitationreports.h"
#include "sequencer/win/menuitemnames.h"
#include "sequencer/win/window/qeltclipboard.h"

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

namespace {

// Process-wide identity, kept with the class.
String& storedApplicationName() {
    static String name("Uninitialized");
    return name;
}
// The name in the program's 8-bit code page, beside the wide form.
std::string& storedApplicationName8() {
    static std::string name("Uninitialized");
    return name;
}
String& settingsFolderName() {
    static String name;
    return name;
}
String& versionText() {
    static String text("Uninitialized");
    return text;
}
String& buildText() {
    static String text;
    return text;
}
int32 applicationValue = 0;
uint32 lastUniqueId = 0;

TRANSLATED(kApplicationText, "Application");
TRANSLATED(kFileTitle, "File");
TRANSLATED(kEditTitle, "Edit");
TRANSLATED(kNewText, "New");
TRANSLATED(kOpenText, "Open...");
FTranslatedString& kCloseText = FStandardTexts::kClose;
FTranslatedString& kSaveText = FStandardTexts::kSave;
TRANSLATED(kSaveAsText, "Save As...");
TRANSLATED(kRevertText, "Revert");
TRANSLATED(kQuitText, "Quit");
TRANSLATED(kUndoText, "Undo");
TRANSLATED(kRedoText, "Redo");
TRANSLATED(kCutText, "Cut");
TRANSLATED(kCopyText, "Copy");
TRANSLATED(kPasteText, "Paste");
FTranslatedString& kDeleteText = FStandardTexts::kDelete;
FTranslatedString& kSelectAllText = FStandardTexts::kSelectAll;
FTranslatedString& kSelectNoneText = FStandardTexts::kSelectNone;
FTranslatedString& kOkText = FStandardTexts::kOk;

// Menu flag of the Edit menu.
constexpr int32 kEditMenuFlag = 0x80;
constexpr uint8 kDeleteKeyCode = 22;

struct MenuEntry {
    FTranslatedString* text; // null: a separator
    int32 tag;
    const char8* identifier;
    UKeyCode key;
};

UKeyCode ctrl(char16 letter) {
    return UKeyCode(letter, 0, UKeyCode::kControl);
}

void addEntries(UMenu& menu, const MenuEntry* entries, size_t count, FObject* target) {
    for (size_t i = 0; i < count; ++i) {
        const MenuEntry& entry = entries[i];
        if (!entry.text) {
            menu.addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
            continue;
        }
        UMenuItem* item = menu.addItem(String(FTranslatedString::get(*entry.text)), entry.tag, target);
        item->setName(String(entry.identifier));
        if (!entry.key.isEmpty()) item->setKey(entry.key);
    }
}

UMenuItem* findTagInMenu(UMenu* menu, int32 tag) {
    if (!menu) return nullptr;
    for (int32 i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (!item) continue;
        if (item->getTag() == tag) return item;
        if (UMenuItem* found = findTagInMenu(item->getSubMenu(), tag)) return found;
    }
    return nullptr;
}

} // namespace

UApplication::UApplication(int32 mode, const char16* name)
    : applicationMode(mode), applicationFolder(new FNPath), mainThread(new FThread("GUI")),
      warnings(new CmLinkedList) {
    warnings->setOwnership(CmContainer::kOwning);
    UpdateHandler::instance(true);
    setName(name ? name : FTranslatedString::get(kApplicationText));
    setInstance(this);
    // An application made after an earlier one ended finds the messenger that one cleared.
    FMessenger::publish();
    // Modules reach the application through the host context, after the host services; the
    // file, module and service code reaches it as their application.
    FHostContext::instance().addProvider(static_cast<CmObject*>(this));
    setApplicationServices(this);
    // The controller's set-up makes the frame; when another instance took this start's document
    // it reports quit at once.
    controller = new UController(applicationMode);
    if (controller->isQuitting()) quitRequested = true;
    if (!UToolTipHandler::instance() && !singletonsDestroyed()) tooltips = new UToolTipHandler;
}

UApplication::~UApplication() {
    // What the program put on the clipboard goes first.
    QeltClipboard::instance()->setData(nullptr);
    // The peers hear the bye while the socket layer is up: the shut-down procedures next take
    // it down.
    NMessenger::stopCurrent();
    runExitProcedures();
    // From now on no plug-in or service library is freed.
    FModule::setKeepLibrariesLoaded();
    FComponentRegistry::instance().unloadAll();
    FHostContext::instance().removeProvider(static_cast<CmObject*>(this));
    // An application released after a newer one was made leaves the newer one in place.
    if (getApplicationServices() == this) setApplicationServices(nullptr);
    // No main loop delivers a posted message any more: what is queued goes now, while the
    // objects below still exist, and nothing is queued from here on. An application released
    // after a newer one was made leaves the newer one its messenger.
    if (instance() == this) FMessenger::clearInstance();
    // Each destructor still finds its own instance pointer; it is cleared right after.
    UWindowManager::destroyInstance();
    if (FSkinManager* skins = FSkinManager::instance()) skins->release();
    UIWizard::destroyInstance();
    // The controller's destructor tears the frame down and clears its own instance pointer.
    delete controller;
    controller = nullptr;
    Graphics::setFactory(nullptr); // the windows that drew through it are gone
    delete tooltips;
    tooltips = nullptr;
    discardProcedures();
    if (fileMenu) fileMenu->release();
    if (editMenu) editMenu->release();
    delete mainThread;
    if (instance() == this) setInstance(nullptr);
    delete warnings;
    applicationFolder->release();
}

tresult UApplication::queryInterface(const TUID& iid, void** obj) {
    if (iid == IHostContext::iid) {
        addRef();
        *obj = static_cast<IHostContext*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

tresult UApplication::requestService(const TUID& classId, void** obj) {
    ClassFactory* factory = ClassFactory::instance(true);
    FUnknown* service = factory ? factory->createInstance(classId) : nullptr;
    *obj = service;
    return service ? kResultOk : kResultFalse;
}

int32 UApplication::handleMessage(FMessage* message) {
    if (!message) return 0;
    const bool select = message->isMessage(UMenuItem::kSelectMessage);
    if (!select && !message->isMessage(UMenuItem::kCanSelectMessage)) return CmObject::handleMessage(message);
    if (!message->hasAttribute(UMenuItem::kTagAttribute)) return 0;
    const int64 tag = message->getInt(UMenuItem::kTagAttribute);
    if (tag != kQuitTag && tag != kAboutTag) return 0;
    if (select) {
        if (tag == kQuitTag) {
            if (UController* c = UController::instance()) c->quit();
        } else {
            showAbout(false);
        }
    }
    return 1;
}

void UApplication::loadEditionTable(const EditionRow* table, int32 count) {
    EditionStore::loadEditionTable(table, count);
}

bool UApplication::isEditionValueOff(const char8* name) const {
    return EditionStore::isEditionValueOff(name);
}

int32 UApplication::getEditionValue(const char8* name, FTaggedValue& value) const {
    return EditionStore::getEditionValue(name, value);
}

bool UApplication::isQuitRequested() const {
    return quitRequested || (controller && controller->isQuitting());
}

void UApplication::run() {
    if (isQuitRequested()) {
        quitRequested = true;
        return;
    }
    initialize();
    // onInitialize may have asked to quit: no splash and no start-up procedures then.
    if (isQuitRequested()) return;
    showSplash();
    // A failed level-0 procedure ends start-up like any later one: without this test the levels
    // up to 99 would find the list already gone and the program would carry on half started.
    bool started = startup();
    if (isQuitRequested()) {
        closeSplash();
        discardProcedures();
        return;
    }
    if (!started || !runInitProcedures(99)) {
        closeSplash();
        discardProcedures();
        requestQuit();
        return;
    }
    installMenusAndWaitForSplash();
    if (isQuitRequested()) return;
    finishStartup();
    // A failed start-up of the application's own ends the program before its main loop.
    if (!isQuitRequested()) runMainLoop();
    // The shut-down procedures run when the application goes (the destructor), after the
    // clipboard and the network messenger, which still need what they take down.
}

void UApplication::initialize() {
    // The program's own fonts (the "fonts" folder beside it) before the schemes pick theirs.
    UFont::loadFonts();
    loadSchemes();
    chooseLanguage();
    splashStart = UController::getTickCount();
    onInitialize();
}

namespace {

// A scheme made for use gets its fonts, then the system's colours.
void setUpScheme(UScheme* scheme) {
    scheme->initFonts();
    scheme->initColors();
}

} // namespace

void UApplication::loadSchemes() {
    if (!createSchemes()) return;
    UScheme* defaultScheme = UScheme::getDefaultScheme();
    UScheme* dialogScheme = UScheme::getDialogScheme();
    UScheme* systemScheme = UScheme::getSystemScheme();
    if (defaultScheme) setUpScheme(defaultScheme);
    if (dialogScheme && dialogScheme != defaultScheme) setUpScheme(dialogScheme);
    if (systemScheme && systemScheme != defaultScheme && systemScheme != dialogScheme)
        setUpScheme(systemScheme);
}

bool UApplication::createSchemes() {
    // The dialog scheme delegates to the default scheme; the system scheme keeps the system's
    // look whatever skin loads later.
    if (!UScheme::getDefaultScheme()) {
        UScheme* scheme = new UScheme;
        UScheme::setDefaultScheme(scheme);
        scheme->release();
    }
    // Windows inside dialogs take the default scheme's look with the dialog background.
    if (!UScheme::getDialogScheme()) {
        UScheme* scheme = new UDialogScheme(UScheme::getDefaultScheme());
        UScheme::setDialogScheme(scheme);
        scheme->release();
    }
    if (!UScheme::getSystemScheme()) {
        UScheme* scheme = new USystemScheme;
        UScheme::setSystemScheme(scheme);
        scheme->release();
    }
    return true;
}

void UApplication::chooseLanguage() {
    FTranslator* translator = FTranslator::instance();
    if (!translator) return;
    // A marker file beside the program makes it work on US English: no stored choice, no check.
    FNPath marker(FTranslator::kEnglishMarkerName, FNPath::kProgramFolder, FPath::kFile);
    if (FNFileSystem::instance()->fileExists(&marker)) {
        translator->loadLanguage(FLocale::getLanguageCode(0));
        return;
    }
    // The application's translation switch is on.
    if (translator->start(false)) {
        if (UIWizard* wizard = UIWizard::instance()) wizard->addCondition(FTranslator::kAsianCondition);
    }
}

bool UApplication::startup() {
    return runInitProcedures(0);
}

void UApplication::installMenusAndWaitForSplash() {
    if (UMenuBar* bar = createMenuBar()) {
        // The controller takes the bar over (it releases it when it goes): its keys and
        // commands reach the menus from now on.
        if (controller)
            controller->setMenuBar(bar);
        else
            bar->release();
    }
    waitForSplash();
}

void UApplication::waitForSplash() {
    while (splashWindow) {
        int32 buttons = 0;
        int32 modifiers = 0;
        if (controller) {
            buttons = controller->getMouseButtons();
            // What is held now, not what the last event said: nothing pumps during this wait.
            modifiers = controller->updateModifiers();
        }
        if (buttons != 0 || modifiers != 0) break;
        if (static_cast<int32>(UController::getTickCount() - splashStart) > kMinimumSplashMilliseconds) break;
        // No loop runs yet: the splash paints what the window system uncovered meanwhile (its
        // first showing included) itself.
        splashWindow->redraw();
        UController::sleep(kSplashPollMilliseconds);
    }
}

UApplication::StartupState UApplication::getStartupState() const {
    switch (startupState.load()) {
    case 1:
        return kStartupBusy;
    case -1:
        return kStartupFailed;
    default:
        return kStartupDone;
    }
}

void UApplication::finishStartup() {
    runInitProcedures(100);
    // The command line's paths are absolute already, so the current folder may change.
    FNPath programFolder(nullptr, FNPath::kProgramFolder, FPath::kFolder);
    FNFileSystem::instance()->setCurrentFolder(&programFolder);
    StartupState state;
    while ((state = getStartupState()) == kStartupBusy)
        std::this_thread::sleep_for(std::chrono::milliseconds(kStartupPollMilliseconds));
    if (state == kStartupFailed) {
        requestQuit();
        if (controller) controller->quit();
    }
    closeSplash();
}

void UApplication::runMainLoop() {
    if (controller) controller->run(this);
}

bool UApplication::onActivate(bool) {
    return true;
}

UMenuBar* UApplication::createMenuBar() {
    const MenuEntry fileEntries[] = {
        {&kNewText, kNewTag, MenuItemNames::kNew, ctrl('N')},
        {&kOpenText, kOpenTag, MenuItemNames::kOpen, ctrl('O')},
        {&kCloseText, kCloseTag, MenuItemNames::kClose, ctrl('W')},
        {nullptr, 0, nullptr, {}},
        {&kSaveText, kSaveTag, MenuItemNames::kSave, ctrl('S')},
        {&kSaveAsText, kSaveAsTag, MenuItemNames::kSaveAs, {}},
        {&kRevertText, kRevertTag, MenuItemNames::kRevert, {}},
        {nullptr, 0, nullptr, {}},
        {&kQuitText, kQuitTag, MenuItemNames::kQuit, ctrl('Q')},
    };
    const MenuEntry editEntries[] = {
        {&kUndoText, kUndoTag, MenuItemNames::kUndo, ctrl('Z')},
        {&kRedoText, kRedoTag, MenuItemNames::kRedo, ctrl('Y')},
        {nullptr, 0, nullptr, {}},
        {&kCutText, kCutTag, MenuItemNames::kCut, ctrl('X')},
        {&kCopyText, kCopyTag, MenuItemNames::kCopy, ctrl('C')},
        {&kPasteText, kPasteTag, MenuItemNames::kPaste, ctrl('V')},
        {&kDeleteText, kDeleteTag, MenuItemNames::kDelete, UKeyCode(0, kDeleteKeyCode, 0)},
        {nullptr, 0, nullptr, {}},
        {&kSelectAllText, kSelectAllTag, MenuItemNames::kSelectAll, ctrl('A')},
        {&kSelectNoneText, kSelectNoneTag, MenuItemNames::kSelectNone, {}},
    };
    if (fileMenu) fileMenu->release();
    if (editMenu) editMenu->release();
    fileMenu = new UMenu(String(FTranslatedString::get(kFileTitle)));
    addEntries(*fileMenu, fileEntries, std::size(fileEntries), this);
    editMenu = new UMenu(String(FTranslatedString::get(kEditTitle)));
    addEntries(*editMenu, editEntries, std::size(editEntries), this);
    editMenu->setFlags(editMenu->getFlags() | kEditMenuFlag);
    // Undo and Redo start disabled. They stay entries that ask their command whether they can be
    // chosen (no static flag): nothing else keeps their enabled state up to date.
    for (int32 tag : {int32(kUndoTag), int32(kRedoTag)}) editMenu->findItemByTag(tag)->setEnabled(false);
    UMenuBar* bar = new UMenuBar;
    // The bar holds a reference of its own; the application keeps one for findMenuItem.
    fileMenu->addRef();
    bar->addMenu(fileMenu);
    editMenu->addRef();
    bar->addMenu(editMenu);
    return bar;
}

UMenuItem* UApplication::findMenuItem(int32 tag) {
    if (tag >= kNewTag && tag <= kQuitTag) return findTagInMenu(fileMenu, tag);
    if (tag >= kUndoTag && tag <= kSelectNoneTag) return findTagInMenu(editMenu, tag);
    if (tag == kAboutTag) {
        // The about entry lives in the Help menu the controller's menu bar keeps.
        UMenuBar* bar = controller ? controller->getMenuBar() : nullptr;
        return bar ? findTagInMenu(bar->getHelpMenu(), tag) : nullptr;
    }
    return nullptr;
}

bool UApplication::canQuit(int32) {
    return true;
}

const String& UApplication::getName() const {
    return storedApplicationName();
}

void UApplication::setName(const char16* text) {
    storedApplicationName() = text ? text : u"";
    String narrow(storedApplicationName());
    narrow.toMultiByte();
    storedApplicationName8() = narrow.text8() ? narrow.text8() : "";
}

const char8* UApplication::getName8() const {
    return storedApplicationName8().c_str();
}

String UApplication::getTitle() const {
    return getName();
}

const String& UApplication::getVersion() const {
    return versionText();
}

const String& UApplication::getBuild() const {
    return buildText();
}

void UApplication::setVersion(const char16* version, const char16* build) {
    versionText() = version ? version : u"";
    buildText() = build ? build : u"";
    FCrashHandler::setVersion(versionText().text8(), buildText().text8());
}

void UApplication::setAppValue(int32 value) {
    applicationValue = value;
}

int32 UApplication::getAppValue() const {
    return applicationValue;
}

String UApplication::getSettingsFolderName() {
    if (!settingsFolderName().isEmpty()) return settingsFolderName();
    return storedApplicationName();
}

void UApplication::setSettingsFolderName(const char16* name) {
    settingsFolderName() = name ? name : u"";
}

void UApplication::showAbout(bool asSplash) {
    if (asSplash) return;
    UAlertController::alert(getName().text16(), UAlertController::kInformation,
                            FTranslatedString::get(kOkText));
}

void UApplication::closeSplash() {
    if (!splashWindow) return;
    UWindow* window = splashWindow;
    splashWindow = nullptr;
    window->close();
}

void UApplication::setSplashText(const char16*) {
    // Only the product's about dialog shows start-up texts; any other splash window ignores them.
}

bool UApplication::openDocument(const FNPath&, int32) {
    return false;
}

bool UApplication::openFile(const FNPath* path, const FNPath*) {
    return path && openDocument(*path, 0);
}

void UApplication::showStartupMessage(const ConstString& text) {
    String wide(text);
    wide.toWideString();
    setSplashText(wide.text16());
}

void UApplication::showAlert(const ConstString& text) {
    String wide(text);
    wide.toWideString();
    UAlertController::alert(wide.text16(), UAlertController::kWarning, FTranslatedString::get(kOkText));
}

const char16* UApplication::getProductText(int32 which) {
    switch (which) {
    case kProductNameText:
        return getName().text16();
    case kProductVersionText:
        return getVersion().text16();
    case kProductBuildText:
        return getBuild().text16();
    default:
        return nullptr;
    }
}

const char8* UApplication::getLanguageCode() {
    // The translator has no tables to choose from yet: the built-in texts are what is shown.
    return kBuiltInLanguage;
}

bool UApplication::openDocumentNow(FPath* path, FPath* projectFolder) {
    if (!path) return false;
    // A module may hand in a path of its own kind: it is taken as a native path.
    FNPath document;
    static_cast<FPath&>(document).assign(*path);
    FNPath folder;
    if (projectFolder) static_cast<FPath&>(folder).assign(*projectFolder);
    return openFile(&document, projectFolder ? &folder : nullptr);
}

bool UApplication::openDocuments(const CmContainer& list) {
    bool opened = false;
    for (int32 i = 0; i < list.count(); ++i) {
        if (const FNPath* path =
                FNPath::fromUnknown(list.at(i) ? static_cast<FObject*>(list.at(i)) : nullptr))
            opened |= openDocument(*path, 0);
    }
    return opened;
}

bool UApplication::canOpenFile(const FNPath&) {
    return false;
}

namespace {

// The native path an item stands for, with a reference for the caller: the item itself, or the
// path the converters make of it (a dropped file arrives among the drag's objects as a "file"
// URL or an audio clip); null when it names none.
FNPath* pathOfItem(FObject* item) {
    if (FNPath* path = FNPath::fromUnknown(item)) {
        path->addRef();
        return path;
    }
    if (!item) return nullptr;
    FUnknown* made = Converter::instance().convertToPath(item);
    if (!made) return nullptr;
    if (FNPath* path = FNPath::fromUnknown(made)) return path;
    made->release();
    return nullptr;
}

} // namespace

bool UApplication::canOpenItem(FObject* item) {
    FNPath* path = pathOfItem(item);
    if (!path) return false;
    const bool can = canOpenFile(*path);
    path->release();
    return can;
}

bool UApplication::openItem(FObject* item, int32) {
    FNPath* path = pathOfItem(item);
    if (!path) return false;
    const bool opened = canOpenFile(*path) && openFile(path, nullptr);
    path->release();
    return opened;
}

bool UApplication::handleKey(const UKeyCode& key) {
    UController* c = UController::instance();
    UMenuBar* bar = c ? c->getMenuBar() : nullptr;
    return bar && bar->handleKey(key);
}

void UApplication::openDocumentFromCommandLine(const char16* text) {
    if (!text || !*text) return;
    // The command line is absolute already; only the quotes around a path with blanks go.
    std::u16string path;
    for (const char16* c = text; *c; ++c)
        if (*c != u'"') path += *c;
    if (path.empty()) return;
    FNPath document(path.c_str(), FPath::kFile);
    openDocument(document, 0);
}

uint32 UApplication::newUniqueId() {
    uint32 id = static_cast<uint32>(std::time(nullptr)) * 1000u + UController::getTickCount() % 1000u;
    if (id <= lastUniqueId) id = lastUniqueId + 1;
    lastUniqueId = id;
    return id;
}
