// The spine test program: the program's own main function over a test application, run as a
// child process by the X11 tests of the start-up, the second start and quitting. It reports what
// happens as lines on standard output, flushed at once:
//   "level <n>"          a start-up procedure of that level ran
//   "splash waited <ms>" the splash wait ended after that much test-clock time
//   "started"            the platform started the application
//   "window opened" / "window failed"; "window closed" (closing it quits)
//   "desktop windows <n>" the windows the desktop lists after the window opened
//   "open <path>"        openDocument was asked for that path (native form)
//   "windows left <n>"   the desktop's windows after the main loop
//   "exit"               the application was released
//   "font <family> found" / "font <family> missing" whether the font collection lists the family
//                        of SPINE_FONT_FAMILY once the start-up loaded the fonts
// Environment, all optional:
//   SPINE_FAIL_LEVEL=<n>      the procedure of that level fails (0, 50, 99 or 100)
//   SPINE_NO_WINDOW=1         opens no window when started
//   SPINE_SPLASH=1            shows a splash window and waits on a test clock that only sleeps move
//   SPINE_QUIT_AFTER_MS=<ms>  posts "Quit" to the controller that long after the start
//   SPINE_IDLE_STEPS=<n>      reports "idle steps <n> in <ms>" once n idle steps have run
//   SPINE_FONT_FAMILY=<name>  reports whether that font family is listed (see above)
//   SPINE_LAYOUT_FILE=<path>  keeps the window layout in that file (spinelayouts.h)
//   SPINE_DOCUMENTS=1         the File commands work on test documents (spinedocuments.h)
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/gdocument.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/udocumentwindow.h"
#include "sequencer/win/applicationentry.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/uapplication.h"
#include "sequencer/win/urect.h"
#include "tests/win/spineapp/spinedocuments.h"
#include "tests/win/spineapp/spinelayouts.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int32 envNumber(const char* name, int32 fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

void report(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

bool runLevel(int32 level) {
    report("level " + std::to_string(level));
    return envNumber("SPINE_FAIL_LEVEL", -1) != level;
}
bool level0() {
    return runLevel(0);
}
bool level50() {
    return runLevel(50);
}
bool level99() {
    return runLevel(99);
}
bool level100() {
    return runLevel(100);
}
OneTimeProcedure procedure0(true, &level0, "SpineLevel0", 0);
OneTimeProcedure procedure50(true, &level50, "SpineLevel50", 50);
OneTimeProcedure procedure99(true, &level99, "SpineLevel99", 99);
OneTimeProcedure procedure100(true, &level100, "SpineLevel100", 100);

// A clock that stands still except while the program sleeps on it.
uint32 testTime = 0;
uint32 testTick() {
    return testTime;
}
void testSleep(int32 milliseconds) {
    if (milliseconds > 0) testTime += static_cast<uint32>(milliseconds);
}
const UController::Clock testClock = {&testTick, &testSleep};

// Stands for the product's splash window: never opened, only shown as the application's.
class SplashWindow : public UWindow {
public:
    int32 getWindowType() const override { return 1; }
    CmObject* clone() const override { return nullptr; }
};

// Counts idle steps and reports once enough have run.
class IdleCounter : public CmObject {
public:
    explicit IdleCounter(int32 wanted) : wanted(wanted), first(plat::getTickCount()) {}
    int32 handleMessage(FMessage* message) override {
        if (!message || !message->isMessage(UController::kIdleMessage) || wanted <= 0) return 0;
        if (++count == wanted) {
            report("idle steps " + std::to_string(count) + " in " +
                   std::to_string(plat::getTickCount() - first));
            wanted = 0;
        }
        return 1;
    }

private:
    int32 wanted;
    int32 count = 0;
    uint32 first;
};

void postQuit(plat::HWnd, uint32, uint64, uint32) {
    if (UController* controller = UController::instance()) controller->postQuit();
}

// The program's one document window: closing it quits, as the product's does.
class DocumentWindow : public UDocWindow {
public:
    DocumentWindow(const URect& frame, const char16* title) : UDocWindow(frame, 0, title) {}
    void close() override {
        spinelayouts::save(&report);
        report("window closed");
        UDocWindow::close();
        if (UController* controller = UController::instance()) controller->postQuit();
    }
};

class SpineApplication : public GApplication {
public:
    SpineApplication() : GApplication(1, u"Spine App") {}

    void started() override {
        report("started");
        if (spinedocuments::enabled()) spinedocuments::start(&report);
        if (envNumber("SPINE_NO_WINDOW", 0)) return;
        URect frame;
        frame.rect = FRect{100, 100, 420, 340};
        UDocWindow* window = new DocumentWindow(frame, u"Spine App");
        // An open window holds itself (its close releases it); one that cannot open goes at once.
        const bool opened = window->open();
        report(opened ? "window opened" : "window failed");
        if (!opened) window->release();
        if (opened) spinelayouts::start(window, &report);
        UDesktop* desktop = UDesktop::instance();
        report("desktop windows " + std::to_string(desktop ? desktop->getWindowCount() : 0));
    }

    GDocument* openDocument(const FNPath* path, bool reopen) override {
        if (path) report("open " + spinedocuments::nativePath(*path));
        if (!spinedocuments::enabled()) return nullptr;
        GDocument* document = GApplication::openDocument(path, reopen);
        if (!document || !document->getPath())
            report("open failed");
        else
            report("opened " + spinedocuments::nativePath(*document->getPath()) + " " +
                   std::to_string(countDocuments()));
        return document;
    }
    GDocument* newDocument(int32) override {
        return spinedocuments::enabled() ? spinedocuments::newDocument(*this, &report) : nullptr;
    }
    bool saveDocument(GDocument* document, const FNPath* path, int32 flags) override {
        const bool saved = GApplication::saveDocument(document, path, flags);
        const FNPath* target = path ? path : document ? document->getPath() : nullptr;
        if (target) report("saved " + spinedocuments::nativePath(*target) + (saved ? " 1" : " 0"));
        return saved;
    }
    const FFileType& getDocumentFileType() const override {
        return spinedocuments::enabled() ? spinedocuments::fileType() : GApplication::getDocumentFileType();
    }
    bool handleKey(const UKeyCode& key) override {
        if (!spinedocuments::enabled()) return GApplication::handleKey(key);
        const bool handled = spinedocuments::handleKey(*this, key, &report) || GApplication::handleKey(key);
        spinedocuments::afterKey(*this, &report);
        return handled;
    }

protected:
    void initialize() override {
        UApplication::initialize();
        if (const char* family = std::getenv("SPINE_FONT_FAMILY")) {
            String name;
            name.fromUTF8(family);
            report(std::string("font ") + family +
                   (UFont::findFontFamily(name.text16()) >= 0 ? " found" : " missing"));
        }
        if (!envNumber("SPINE_SPLASH", 0)) return;
        splash = new SplashWindow;
        setSplashWindow(splash);
    }
    void installMenusAndWaitForSplash() override {
        const uint32 before = UController::getTickCount();
        UApplication::installMenusAndWaitForSplash();
        if (splash) report("splash waited " + std::to_string(UController::getTickCount() - before));
        closeSplash();
    }
    void runMainLoop() override {
        UApplication::runMainLoop();
        UDesktop* desktop = UDesktop::instance();
        report("windows left " + std::to_string(desktop ? desktop->getWindowCount() : 0));
    }

private:
    SplashWindow* splash = nullptr;
};

} // namespace

int applicationEntry() {
    if (envNumber("SPINE_SPLASH", 0)) UController::setClock(&testClock);
    auto* application = new SpineApplication;
    IdleCounter counter(envNumber("SPINE_IDLE_STEPS", 0));
    if (UController* controller = UController::instance()) controller->addIdleListener(&counter);
    if (const int32 quitAfter = envNumber("SPINE_QUIT_AFTER_MS", 0); quitAfter > 0)
        plat::setTimer(0, 0, static_cast<uint32>(quitAfter), &postQuit);
    application->run();
    if (UController* controller = UController::instance()) controller->removeIdleListener(&counter);
    application->release();
    report("exit");
    return 0;
}
