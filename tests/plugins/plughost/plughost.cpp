// The plug-in host demo: the program's own main function over a small application whose one
// window, "Plug-in Host", holds the effect menu of an insert slot (`PluxEffectTypeValue`, kind 0)
// as an option menu; a chosen class is instantiated in a controller device
// (`PluxCtrlInternalEffect`) whose "Edit" switch (fixture skin template "PlugHostDevice") opens the
// plug-in's editor window through the program's editor windows, with the skin's "PLUXFxHeader"
// above the plug-in's own view. The plug-in classes come from the "PLX3" folder beside the
// program, which the program's start-up scans as it does for the product (the test plug-in module
// is copied there).
// The window cases (plughost_x11wm_test.cpp) start it as a child process, drive it with xdotool
// and read what it reports, as lines on standard output flushed at once:
//   "window opened" / "window failed"; "window closed" (closing it quits)
//   "option <x> <y> <width> <height>"   the option menu in window coordinates
//   "menu <title> [<icon>]" / "menu <submenu> > <title> [<icon>]"
//                                       the effect menu, entry by entry ("-" a separator), with
//                                       the skin bitmap of an entry's icon; "menu end" after it
//   "ready"                             everything above was reported
//   "chosen <value> <text>"             the value after each change
//   "skin loaded" / "skin failed"       the fixture skin (SEQ_PLUGHOST_SKIN) as the program's skin
//   "device <title>" / "device failed"  a chosen class instantiated in a controller device
//   "edit <x> <y> <width> <height>"     the device's "edit" switch in window coordinates
//   "exit"
// With PLUGHOST_GENERATED_CLASSES=<n> in its environment the demo adds n generated effect classes
// (named "Generated 01" onwards, each in a sub-category of its own, so that each is lifted onto the
// menu's top level; never instantiated) to the registry before it builds the menu, so that a long
// list splits into "More Plug-ins..." as the user sees it.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/plugins/catalog/pluxeffecttypevalue.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "sequencer/plugins/editor/pluxeditorwindows.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/popups/uoptionmenu.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/applicationentry.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/mswindow.h"
#include "tests/support/programskin.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void report(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void reportMenuEntries(const UMenu& menu, const std::string& prefix) {
    for (int32 i = 0; i < menu.countItems(); ++i) {
        UMenuItem* item = menu.getItem(i);
        if (!item) continue;
        const std::string title = item->isSeparator() ? "-" : item->getTitle().text8();
        if (const UMenu* sub = UMenu::subMenuOf(item); sub && sub != &menu) {
            reportMenuEntries(*sub, prefix + title + " > ");
            continue;
        }
        std::string line = "menu " + prefix + title;
        if (!item->getIcon().isEmpty()) line += std::string(" [") + item->getIcon().text8() + "]";
        report(line);
    }
}

// The generated classes the environment asks for, each with a class id of its own.
void addGeneratedClasses() {
    const char* asked = std::getenv("PLUGHOST_GENERATED_CLASSES");
    const int count = asked ? std::atoi(asked) : 0;
    for (int i = 0; i < count && i < 100; ++i) {
        const FUID cid(0x47454E00u + uint32(i), 0x504C5547, 0x484F5354, 0x44454D4F);
        char name[16];
        std::snprintf(name, sizeof name, "Generated %02d", i + 1);
        const String title(name);
        auto* description =
            new FComponentDescription(PluxPlugInfoManager::kAudioModuleCategory, title.text16(),
                                      FComponentDescription::kManyInstances, nullptr, &cid);
        char subCategory[16];
        std::snprintf(subCategory, sizeof subCategory, "Fx|Kind %02d", i + 1);
        description->setSubCategories(subCategory);
        description->sdkVersion = u"PLUX 3.1";
        FComponentRegistry::instance().addComponent(description);
    }
}

// The effect value: reports each change.
class ReportedEffectType : public PluxEffectTypeValue {
public:
    void notifyChanged(int32 message) override {
        PluxEffectTypeValue::notifyChanged(message);
        String text;
        toString(text);
        report("chosen " + std::to_string(getValue()) + " " + text.text8());
        if (chosen) chosen(getValue());
    }
    void (*chosen)(int32 value) = nullptr;
};

// The fixture skin as the program's skin: the editor window's header and the device's switches.
bool loadHostSkin() {
    std::string error;
    if (!loadProgramSkin(SEQ_PLUGHOST_SKIN, error)) {
        report("skin failed " + error);
        return false;
    }
    report("skin loaded");
    return true;
}

// The controller device of the chosen class and the window that shows its switches.
PDeviceNode* deviceRoot = nullptr;
PluxCtrlInternalEffect* hostedDevice = nullptr;
UView* hostWindowView = nullptr;

void releaseDevice() {
    if (!hostedDevice) return;
    hostedDevice->closeEditor();
    hostedDevice->releasePlugin();
    deviceRoot->removeChild(hostedDevice);
    hostedDevice->release();
    hostedDevice = nullptr;
}

// The class of the chosen value (its registry ordinal + 1) in a fresh controller device, with the
// device's "edit" switch shown below the menu.
void makeDevice(int32 value) {
    if (value <= 0 || hostedDevice || !hostWindowView) return;
    FComponentRegistry& registry = FComponentRegistry::instance();
    FComponentDescription* description =
        registry.findComponentByNumber(PluxPlugInfoManager::kAudioModuleCategory, value - 1);
    auto* device = new PluxCtrlInternalEffect;
    device->setComponentRegistry(&registry);
    if (!description || !device->instantiateClass(description, nullptr)) {
        device->release();
        report("device failed");
        return;
    }
    if (!deviceRoot) deviceRoot = new PDeviceNode("Devices", u"Devices", nullptr);
    deviceRoot->addChild(device);
    hostedDevice = device;
    report(std::string("device ") + String(device->getTitle()).text8());
    UIWizard* wizard = UIWizard::instance();
    UView* switches =
        wizard ? wizard->createViewFromTemplate("PlugHostDevice", device->getController()) : nullptr;
    if (!switches) return;
    switches->setSize(URect(FRect(20, 60, 20 + switches->getFrameRect().rect.getWidth(),
                                  60 + switches->getFrameRect().rect.getHeight())),
                      false);
    hostWindowView->addSubView(switches);
    UPoint origin(0, 0);
    switches->clientToWindow(origin);
    report("edit " + std::to_string(origin.x) + " " + std::to_string(origin.y) + " " +
           std::to_string(switches->getClientWidth()) + " " + std::to_string(switches->getClientHeight()));
}

// The window: closing it quits the program.
class HostWindow : public UWindow {
public:
    HostWindow()
        : UWindow(URect(FRect(100, 100, 520, 340)), kStyleFramed | kStyleMinimizeCaption, u"Plug-in Host") {}
    int32 getWindowType() const override { return kDocument; }
    CmObject* clone() const override { return nullptr; }
    void close() override {
        report("window closed");
        releaseDevice();
        PluxEditorWindows::install(false);
        if (UController* controller = UController::instance()) controller->postQuit();
        UWindow::close();
    }
};

class PlugHostApplication : public GApplication {
public:
    PlugHostApplication() : GApplication(1, u"Plug-in Host") {}

    void started() override {
        addGeneratedClasses();
        loadHostSkin();
        // The plug-in editor windows, as the program's start-up installs them.
        PluxEditorWindows::install(true);
        auto* effect = new ReportedEffectType;
        effect->chosen = &makeDevice;
        effect->setKind(PluxEffectTypeValue::kEffects);
        effect->rebuildMenu();
        auto* window = new HostWindow;
        hostWindowView = window;
        auto* option =
            new UOptionMenu(URect(FRect(20, 20, 300, 42)), UOptionMenu::kFramed, effect, nullptr, 0);
        window->addSubView(option);
        // The control holds the value from now on.
        effect->release();
        // An open window holds itself (its close releases it); one that cannot open goes at once.
        const bool opened = window->open();
        report(opened ? "window opened" : "window failed");
        if (!opened) {
            window->release();
            return;
        }
        UPoint origin(0, 0);
        option->clientToWindow(origin);
        report("option " + std::to_string(origin.x) + " " + std::to_string(origin.y) + " " +
               std::to_string(option->getClientWidth()) + " " + std::to_string(option->getClientHeight()));
        if (UMenu* menu = effect->getMenu()) reportMenuEntries(*menu, "");
        report("menu end");
        report("ready");
    }
};

} // namespace

int applicationEntry() {
    auto* application = new PlugHostApplication;
    application->run();
    application->release();
    report("exit");
    return 0;
}
