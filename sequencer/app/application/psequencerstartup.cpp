// The application's start-up: the settings name, the copy of an earlier version's settings on a
// first start, the skin conditions, the post-start (defaults applied, devices activated,
// auto-save started), the user's start-up action and the open-options choice.
#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/app/project/popendocumentoptions.h"
#include "sequencer/app/project/ptemplatepanel.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/model/project/mroot.h"

#include "sequencer/base/objects/diaglog.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnfileiterator.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/presets/fpresetpool.h"
#include "sequencer/ui/presets/presetfiles.h"
#include "sequencer/ui/skin/fskinmanager.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/tools/window/gdrawtool.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/tools/window/gselecttool.h"
#include "sequencer/ui/tools/window/gsizemanipulator.h"
#include "sequencer/ui/tools/window/gsizetool.h"
#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/win/edition/editionstore.h"
#include "sequencer/win/window/platforminfo.h"

#include <cstring>
#include <string>

namespace {

constexpr char16 kProductName[] = u"Marrick Live";
constexpr int32 kProductGeneration = 2;
constexpr char16 kSettingsSuffix[] = u"_64";
constexpr char16 kProgressPrefix[] = u"Initializing: ";

FTranslatedString& kOkText = FStandardTexts::kOk;

// Set while the open-options dialog runs: a second request meanwhile does nothing.
bool openOptionsRunning = false;

// Removes every occurrence of part, letter case ignored.
void removeAll(String& text, const char16* part) {
    const String what(part);
    const int32 n = what.length();
    for (int32 at = text.findNext(0, what, -1, ConstString::kCaseInsensitive); at >= 0;
         at = text.findNext(at, what, -1, ConstString::kCaseInsensitive))
        text.remove(static_cast<uint32>(at), n);
}

// The version part of a settings folder's name: "Marrick Live 1.5_64" gives "1.5".
String versionOfFolderName(const String& name) {
    String version(name);
    removeAll(version, kProductName);
    removeAll(version, kSettingsSuffix);
    version.trim();
    return version;
}

// The user settings folder as a path whose name is the folder's own ("Marrick Live 2_64").
FNPath userSettingsFolder() {
    FNPath standard(nullptr, FNPath::kUserDataFolder, FPath::kFolder);
    String text;
    standard.getFullPath(text);
    while (text.length() > 1 && text.endsWith(ConstString(u"\\")))
        text.remove(static_cast<uint32>(text.length() - 1), 1);
    return FNPath(text.text16(), FPath::kFolder);
}

} // namespace

void PSequencerApplication::setSettingsName() {
    String name;
    name.printf(u"%s %d", kProductName, kProductGeneration);
    UApplication::setSettingsFolderName(name.text16());
}

String PSequencerApplication::getSettingsName() {
    return UApplication::getSettingsFolderName();
}

int32 PSequencerApplication::choosePreviousSettingsFolder(const String& currentName,
                                                          const std::vector<String>& siblings) {
    const String current = versionOfFolderName(currentName);
    const String product(kProductName);
    const String suffix(kSettingsSuffix);
    int32 chosen = -1;
    String best;
    for (size_t i = 0; i < siblings.size(); ++i) {
        const String& name = siblings[i];
        if (name.compare(currentName) == 0) continue;
        if (!name.startsWith(product, ConstString::kCaseInsensitive)) continue;
        // "_64" must follow the first character: a bare "_64..." folder is no version's.
        const int32 at = name.findNext(1, suffix, -1, ConstString::kCaseInsensitive);
        if (at < 1) continue;
        const String version = versionOfFolderName(name);
        if (version.naturalCompare(current, ConstString::kCaseInsensitive) > 0) continue;
        if (version.isEmpty()) {
            // An unnumbered folder only stands in while nothing better was found.
            if (chosen < 0) chosen = static_cast<int32>(i);
            continue;
        }
        if (chosen < 0 || best.isEmpty() || version.naturalCompare(best, ConstString::kCaseInsensitive) > 0) {
            chosen = static_cast<int32>(i);
            best = version;
        }
    }
    return chosen;
}

bool PSequencerApplication::locatePreviousSettingsFolder(FNPath& result) const {
    FNPath settings = userSettingsFolder();
    const String currentName(settings.getName());
    FNPath parent(settings);
    if (currentName.isEmpty() || !parent.goToParent()) return false;
    std::vector<String> names;
    std::vector<FNPath> folders;
    FNFileIterator iterator(&parent, 0, true);
    while (FPath* entry = iterator.next()) {
        // Only real folders: a link could lead the copy anywhere.
        if (entry->getKind() != FPath::kFolder) continue;
        names.push_back(entry->getName());
        folders.push_back(*static_cast<FNPath*>(entry));
    }
    const int32 chosen = choosePreviousSettingsFolder(currentName, names);
    if (chosen < 0) return false;
    result = folders[static_cast<size_t>(chosen)];
    return true;
}

const char8* PSequencerApplication::asianFontCondition(int32 languageIndex) {
    switch (languageIndex) {
    case kJapaneseLanguage:
        return "JAPANESE_FONTS";
    case kChineseLanguage:
        return "CHINESE_FONTS";
    case kKoreanLanguage:
        return "KOREAN_FONTS";
    default:
        return nullptr;
    }
}

bool PSequencerApplication::wantsLegacyFonts(bool markerExists, const String& systemName) {
    const bool windowsXp = systemName.compare(ConstString(u"Windows XP")) == 0;
    return markerExists ? !windowsXp : windowsXp;
}

void PSequencerApplication::defineSkinConditions() {
    UIWizard* wizard = UIWizard::instance();
    wizard->addCondition("notepad");
    wizard->addCondition("keyEditInspector");
    if (!isEditionValueOff(EditionKey::kVirtualKeyboardDevice)) wizard->addCondition("virtualKeyboard");
    if (!isEditionValueOff(EditionKey::kScorePageView)) wizard->addCondition("pageview");

    String systemName;
    {
        auto* platform = new PlatformInfo;
        platform->getOSName(systemName);
        platform->release();
    }
    FNPath marker(u"LEGACY_FONTS", FNPath::kProgramFolder, FPath::kFile);
    if (wantsLegacyFonts(FNFileSystem::instance()->fileExists(&marker), systemName))
        wizard->addCondition("LEGACY_FONTS");

    const char8* fontCondition = nullptr;
    if (FLocale* locale = FLocale::instance()) fontCondition = asianFontCondition(locale->getLanguageIndex());
    if (fontCondition) {
        wizard->addCondition("ASIAN_FONTS");
        wizard->addCondition(fontCondition);
    }
}

bool PSequencerApplication::loadGuiResources() {
    return loadLastSkin(false);
}

void PSequencerApplication::copyEarlierSettings() {
    FNFileSystem* files = FNFileSystem::instance();
    FNPath settings = userSettingsFolder();
    if (!files->folderExists(&settings)) files->createFolder(&settings);
    if (!files->isFolderEmpty(&settings)) return;
    FNPath previous(FPath::kFolder);
    if (locatePreviousSettingsFolder(previous)) {
        setSplashText(u"Getting settings from previous program version");
        files->copyFolder(&previous, &settings, -1);
    }
    FNPath presets(presetfiles::kPresetsFolderName, FNPath::kProgramFolder, FPath::kFolder);
    if (files->folderExists(&presets)) {
        FNPath target(presetfiles::kPresetsFolderName, settings, FPath::kFolder);
        files->createFolder(&target);
        files->copyFolder(&presets, &target, -1);
    }
    files->removeEmptyFolders(&settings);
}

void PSequencerApplication::registerStartupCommands(GCommandManager* manager) {
    if (!manager) return;
    int32 count = 0;
    const GCommandRow* rows = GApplication::getCommandTable(count);
    manager->registerCommands(rows, count);
}

namespace {

// Binds function in the global pool's group of that name, which is made and added when missing.
void bindStartupModifier(const char8* groupName, const char8* function, int32 mask) {
    GEditModifierPool* pool = GEditModifierPool::instance();
    if (GEditModifiers* group = pool ? pool->getOrAddModifiers(groupName) : nullptr)
        group->setModifier(function, mask);
}

} // namespace

void PSequencerApplication::registerToolSettings(GCommandManager* manager) {
    GEditModifierPool::enablePreferencePage(true);
    GSelectTool::registerDragAndDropModifiers(GSelectTool::kDefaultCopyMask,
                                              GSelectTool::kDefaultSharedCopyMask,
                                              GSelectTool::kDefaultConstraintMask);
    GSelectTool::registerModifier(kSplitEventFunction, IMainLoop::kAlt);
    GSelectTool::registerModifier(kSlipEventFunction, IMainLoop::kControl | IMainLoop::kAlt);
    GSelectTool::registerModifier(kEditVelocityFunction, IMainLoop::kShift | IMainLoop::kControl);
    bindStartupModifier(kRangeToolGroup, kExcludeRowFunction, IMainLoop::kControl);
    bindStartupModifier(kRangeToolGroup, kSelectFullVerticalFunction,
                        IMainLoop::kShift | IMainLoop::kControl);
    bindStartupModifier(GSizeManipulator::kModifierGroup, GSizeManipulator::kDisableSnapping,
                        IMainLoop::kControl);
    bindStartupModifier(GSizeManipulator::kModifierGroup, kRepeatEventFunction, IMainLoop::kAlt);
    bindStartupModifier(GSizeManipulator::kModifierGroup, GSizeManipulator::kCommonPosition, 0);
    bindStartupModifier(GSizeManipulator::kModifierGroup, kTimeStretchFunction, 0);
    GEditController::registerPopupToolboxPreference();
    if (!manager) return;
    // The editors' tool switches and the tools' own commands; the keys are the user's to bind.
    const char8* const toolCommands[] = {GEditController::kNextTool, GEditController::kPreviousTool,
                                         GSelectTool::kCommandName,  kRangeToolCommand,
                                         GSizeTool::kCommandName,    GDrawTool::kCommandName,
                                         GLineTool::kCommandName,    GEditController::kPopupTools};
    for (const char8* name : toolCommands) manager->registerCommand(GTool::kToolCategory, name);
    for (int32 number = 1; number <= GEditController::kToolNumbers; ++number) {
        const std::string name = GEditController::kToolNumberPrefix + std::to_string(number);
        manager->registerCommand(GTool::kToolCategory, name.c_str());
    }
}

namespace {

// Registers the sequencer's start-up commands when the program's application object is of the
// sequencer's family.
bool registerSequencerStartupCommands() {
    if (PSequencerApplication::instance())
        PSequencerApplication::registerStartupCommands(GCommandManager::instance());
    return true;
}

const OneTimeProcedure sequencerCommandsProcedure(true, &registerSequencerStartupCommands,
                                                  PSequencerApplication::kCommandsProcedureName,
                                                  PSequencerApplication::kCommandsProcedureLevel);

} // namespace

bool PSequencerApplication::createSchemes() {
    if (!GApplication::createSchemes()) return false;
    UScheme::setApplicationScheme(UScheme::getDefaultScheme());
    return true;
}

bool PSequencerApplication::startup() {
    if (GCommandManager* commands = GCommandManager::instance()) commands->setMacrosEnabled(false);
    // Modules whose factories lack the Unicode flag are taken only when all their classes are
    // device detectors or remote devices; the console class is always read from its module.
    FComponentRegistry& registry = FComponentRegistry::instance();
    registry.addAcceptedCategory("Remote Devices");
    registry.addAcceptedCategory("Device Detection");
    registry.addAlwaysLoadClass(u"EuCon");
    loadEditionTable();
    if (startBlocked) return false;
    registerToolSettings(GCommandManager::instance());
    // A project's name is its file's without the extension of the program's own project files.
    MRoot::setDocumentFileType(&getDocumentFileType());
    loadHelpMap();
    copyEarlierSettings();

    setSplashText(u"Global Settings");
    if (FDefaultPool* pool = FDefaultPool::instance()) pool->load();
    // The frame's start-up: the level-0 one-time procedures.
    const bool started = GApplication::startup();
    // Every application preference but the undo branches (nothing without a preference manager).
    registerPreferences(kKnobModePreference | kShowTipsPreference | kMaximumUndoPreference |
                        kDragDelayPreference | kSliderModePreference);

    if (!startGuiResources()) return false;
    return started;
}

bool PSequencerApplication::startGuiResources() {
    setSplashText(u"Loading GUI Resources ...");
    defineSkinConditions();
    setSplashText(u"Loading GUI Resources ...");
    // The skin packs of the program folder, found right before the skin is chosen.
    FSkinManager* skins = FSkinManager::instance();
    if (!skins) skins = new FSkinManager;
    skins->scan(FSkinManager::kDefaultSkinName);
    if (!loadGuiResources()) {
        diagLog("skin", "no skin loaded (%d skin packs found)", static_cast<int>(skins->countPacks()));
        UAlertController::alert(u"Could not load GUI Resources!\n", UAlertController::kInformation,
                                FTranslatedString::get(kOkText));
        startBlocked = true;
        return false;
    }
    // Which skin the program shows, for the diagnostic log.
    if (FSkinPack* pack = skins->getCurrentPack()) {
        std::string native;
        if (pack->getPath() && FNFileSystem::toNativePath(pack->getPath(), native))
            diagLog("skin", "loaded %s", native.c_str());
    }
    // A recording must not be interrupted by the screen saver; the platform restores it.
    if (UController* controller = getController()) controller->enableScreenSaver(false);
    setSplashText(nullptr);
    return true;
}

void PSequencerApplication::finishStartup() {
    postStartup();
    if (isQuitRequested()) return;
    if (UController* controller = getController()) controller->animationsEnabled = true;
}

void PSequencerApplication::postStartup() {
    setSplashText(u"Global Settings");
    // The preset pool is read right after the defaults (their after-load hook) and written when
    // they are about to be saved.
    FPresetPool::setUsesDefaultsHooks(true);
    if (FDefaultPool* pool = FDefaultPool::instance()) pool->afterLoad();
    // Earlier builds kept the recent projects in a settings file of their own: when the defaults
    // held no list, that file starts it, once (it is not written again).
    if (GRecentDocumentPaths* recent = getRecentDocuments(); recent && !recent->wasRestored())
        recent->importSettingsFile();
    updateRecentDocumentsMenus(nullptr);
    // The defaults' after-load hook read the user's key bindings (every command table is
    // registered by now: the start-up's procedures did that) unless the file is switched off.
    if (GCommandManager* commands = GCommandManager::instance())
        keyCommandsReadTried = commands->usesDefaultsHooks();

    setSplashText(u"Devices");
    if (studio) {
        studio->addDependent(this);
        studio->loadSetup();
        studio->startDevices();
    }
    startTransportClock();
    if (FMessenger* messenger = FMessenger::instance()) messenger->dispatchMessages();

    // The frame's post-start: the level-100 procedures, the start-up wait, the splash closed.
    GApplication::finishStartup();
    loadAutoSaveSettings();
}

bool PSequencerApplication::startTransportClock() {
    if (!transport) return false;
    if (!transportClockStarted) transportClockStarted = transport->startClock();
    return transportClockStarted;
}

void PSequencerApplication::setSplashText(const char16* text) {
    if (!getSplashWindow()) return;
    GApplication::setSplashText(composeSplashText(text, splashShowsProgressPrefix()).text16());
}

String PSequencerApplication::composeSplashText(const char16* text, bool withPrefix) {
    String shown;
    if (withPrefix) shown.assign(kProgressPrefix);
    if (text) shown.append(text);
    return shown;
}

int32 PSequencerApplication::chooseStartupAction(int32 configured, bool controlHeld) {
    if (controlHeld) return kShowOpenOptions;
    return configured >= kDoNothing && configured <= kShowOpenOptions ? configured : kShowOpenOptions;
}

void PSequencerApplication::runStartupAction() {
    if (FDefaultPool* pool = FDefaultPool::instance()) {
        int32 stored = 0;
        if (pool->getInt(kSettingsGroup, kStartupActionKey, stored)) startupAction = stored;
    }
    if (countDocuments() > 0) return;
    bool controlHeld = false;
    if (UController* controller = getController())
        controlHeld = (controller->updateModifiers() & UController::kControl) != 0;
    switch (chooseStartupAction(startupAction, controlHeld)) {
    case kDoNothing:
        break;
    case kOpenLastProject: {
        GRecentDocumentPaths* recent = getRecentDocuments();
        if (FNPath* last = recent ? recent->at(0) : nullptr) {
            FNPath path(*last);
            openDocument(&path, false);
        }
        break;
    }
    case kOpenDefaultTemplate:
        openDefaultTemplate();
        break;
    case kShowOpenDialog:
        openDocument(nullptr, false);
        break;
    case kShowTemplateDialog:
        newDocument(0);
        break;
    default:
        showOpenOptions();
        break;
    }
}

void PSequencerApplication::showOpenOptions() {
    if (openOptionsRunning) return;
    openOptionsRunning = true;
    FMessage* result = runOpenOptionsDialog();
    openOptionsRunning = false;
    if (result) {
        handleMessage(result);
        result->release();
    } else if (getApplicationMode() == 1) {
        if (UController* controller = getController()) controller->postQuit();
    }
}

FMessage* PSequencerApplication::runOpenOptionsDialog() {
    FMessage* result = nullptr;
    auto* dialog = new POpenDocumentOptions(this, &result);
    dialog->runModal();
    dialog->release();
    return result;
}

bool PSequencerApplication::runTemplatePanel(FNPath*& chosen) {
    chosen = nullptr;
    auto* panel = new POpenTemplatePanel;
    // Its buttons end the modal loop; run closes the panel then, which runModal alone leaves on
    // the screen.
    panel->run();
    const bool cancelled = panel->isCancelled();
    if (!cancelled) chosen = panel->getSelectedTemplate();
    panel->release();
    return !cancelled;
}
