// The desktop's side of `ICommandWindows`, installed while static data is initialised: the command
// manager's dispatch asks the newest live desktop for its windows, the application object last,
// and tells the event handler registry's handlers of every performed command.
#include "sequencer/ui/window/core/icommandwindows.h"

#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/controller/ueventhandlerregistry.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/uapplication.h"

// A window that runs a modal loop, with a loop of its own or without.
class UDesktopRunningModalFilter : public UWindowFilter {
public:
    bool accept(UWindow* window) override {
        return window && (window->isModal() || window->isModalWithoutLoop());
    }
};

class UDesktopCommandWindows : public ICommandWindows {
public:
    UDesktopCommandWindows() { ICommandWindows::install(this); }
    ~UDesktopCommandWindows() {
        if (ICommandWindows::instance() == this) ICommandWindows::install(nullptr);
    }

    CmObject* findModalWindow() override {
        UDesktop* desktop = UDesktop::instance();
        if (!desktop) return nullptr;
        UDesktopRunningModalFilter filter;
        return desktop->findWindow(filter);
    }
    CmObject* findWindowOfType(int32 type) override {
        UDesktop* desktop = UDesktop::instance();
        return desktop ? desktop->findWindowOfType(type) : nullptr;
    }
    CmObject* getActiveWindow() override {
        UDesktop* desktop = UDesktop::instance();
        return desktop ? desktop->getActiveWindow() : nullptr;
    }
    CmObject* getApplication() override { return UApplication::instance(); }
    int32 getApplicationKind() override {
        UApplication* application = UApplication::instance();
        return application ? application->getApplicationMode() : 0;
    }
    bool isIdling() override {
        UController* controller = UController::instance();
        return controller && controller->isInIdle();
    }
    void commandPerformed(const char8* category, const char8* name, const char16* title) override {
        // A handler may leave while it is told, the last one taking the registry with it: both are
        // looked up again after every call.
        for (int32 i = 0;; ++i) {
            UEventHandlerRegistry* registry = UEventHandlerRegistry::instance();
            if (!registry || i >= registry->countHandlers()) return;
            if (UEventHandler* handler = registry->getHandler(i))
                handler->onCommandPerformed(category, name, title);
        }
    }
};

namespace {
UDesktopCommandWindows desktopCommandWindowsSide;
} // namespace
