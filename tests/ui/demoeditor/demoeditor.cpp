// The demo editor: the program's own main function over a small document application whose one
// window shows coloured boxes in two views inside a scroll view, under a test skin that has the
// tool bar's switch bitmaps ("ToolBarSwitches"). The demo editor's window cases (x11wm) start it
// as a child process, drive it with xdotool and read what it reports, as lines on standard
// output flushed at once:
//   "skin loaded" / "skin failed <reason>"
//   "toolbar switches <left> <middle> <right>"   the bitmaps "ToolBarSwitches" names
//   "window opened" / "window failed"; "window closed" (closing it quits)
//   "view <n> <x> <y> <width> <height>"           a box view's client area in window coordinates
//   "box <view> <id> <left> <top> <right> <bottom>" a box, at the start and after every change
//   "ready"                                       everything above was reported
//   "exit"
// Environment, optional: DEMOEDITOR_SKIN=<path of a skin.xml> instead of the test skin.
//
// The editing layer comes in here: the window becomes the edit controller's window with one edit
// unit, the two box views its viewers with the four standard tools, and the tool bar row the
// controller's tool group built from "ToolBarSwitches" (see `buildEditor`).
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/ui/window/windows/udocumentwindow.h"
#include "sequencer/win/applicationentry.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/mswindow.h"
#include "tests/ui/demoeditor/demoboxes.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace demoeditor;

constexpr const char16* kWindowTitle = u"Demo Editor";
// The skin element of the tool bar's switch bitmaps and its three properties.
constexpr const char8* kToolBarSwitches = "ToolBarSwitches";
constexpr const char8* kSwitchParts[] = {"left", "middle", "right"};
constexpr int32 kToolbarHeight = 30;

void report(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// The test skin (or DEMOEDITOR_SKIN) as the program's skin.
bool loadDemoSkin() {
    const char* file = std::getenv("DEMOEDITOR_SKIN");
    const std::string native = file && *file ? file : SEQ_DEMOEDITOR_SKIN;
    auto* wizard = new UIWizard;
    UIWizard::setInstance(wizard);
    const String path = FNFileSystem::fromNativePath(native.c_str());
    if (!wizard->loadSkin(FNPath(path.text16(), FPath::kFile))) {
        report(std::string("skin failed ") + wizard->getErrorText().text8());
        return false;
    }
    wizard->finish();
    report("skin loaded");
    return true;
}

void reportToolbarSwitches() {
    UIWizard* wizard = UIWizard::instance();
    UPropertyCollection* switches = wizard && wizard->getDescription()
                                        ? wizard->getDescription()->findPropertyCollection(kToolBarSwitches)
                                        : nullptr;
    std::string line = "toolbar switches";
    for (const char8* part : kSwitchParts) {
        const String* bitmap = switches ? switches->findPropertyValue(part) : nullptr;
        line += " " + (bitmap ? std::string(bitmap->text8()) : std::string("-"));
    }
    report(line);
}

// The program's one window: closing it quits.
class DemoWindow : public UDocWindow {
public:
    DemoWindow(const URect& frame, uint32 style) : UDocWindow(frame, style, kWindowTitle) {}
    void close() override {
        report("window closed");
        UDocWindow::close();
        if (UController* controller = UController::instance()) controller->postQuit();
    }
};

struct Editor {
    DemoBoxView* views[2] = {nullptr, nullptr};
};

// The window's content: the tool bar row on top and, below it, the scroll view over the two box
// views. The tool bar row stays empty until the edit controller's tool group fills it.
void buildEditor(UWindow& window, Editor& editor) {
    const int32 width = window.getClientWidth();
    const int32 height = window.getClientHeight();
    auto* toolbar = new UView(URect(FRect(0, 0, width, kToolbarHeight)), u"toolbar");
    toolbar->setAttach(UView::kAttachLeft | UView::kAttachRight);
    window.addSubView(toolbar);

    auto* content = new UView(URect(FRect(0, 0, 600, 440)), u"boxes");
    editor.views[0] = new DemoBoxView(FRect(0, 0, 600, 200), u"first", 0, false, firstViewBoxes(), &report);
    editor.views[1] =
        new DemoBoxView(FRect(0, 220, 600, 420), u"second", 1, true, secondViewBoxes(), &report);
    content->addSubView(editor.views[0]);
    content->addSubView(editor.views[1]);
    auto* scroller = new UScrollView(URect(FRect(0, kToolbarHeight, width, height)),
                                     UScrollView::kHorizontalBar | UScrollView::kVerticalBar, content);
    scroller->setAttach(UView::kAttachAll);
    window.addSubView(scroller);
}

void reportViews(const Editor& editor) {
    for (const DemoBoxView* view : editor.views) {
        UPoint origin(0, 0);
        view->clientToWindow(origin);
        report("view " + std::to_string(view->getNumber()) + " " + std::to_string(origin.x) + " " +
               std::to_string(origin.y) + " " + std::to_string(view->getClientWidth()) + " " +
               std::to_string(view->getClientHeight()));
        view->reportBoxes();
    }
}

class DemoEditorApplication : public GApplication {
public:
    DemoEditorApplication() : GApplication(1, u"Demo Editor") {}

    void started() override {
        loadDemoSkin();
        reportToolbarSwitches();
        URect frame(FRect(100, 100, 740, 580));
        auto* window = new DemoWindow(frame, kStyleFramed | kStyleMinimizeCaption | kStyleSizable);
        buildEditor(*window, editor);
        // An open window holds itself (its close releases it); one that cannot open goes at once.
        const bool opened = window->open();
        report(opened ? "window opened" : "window failed");
        if (!opened) {
            window->release();
            return;
        }
        reportViews(editor);
        report("ready");
    }

private:
    Editor editor;
};

} // namespace

int applicationEntry() {
    auto* application = new DemoEditorApplication;
    application->run();
    application->release();
    report("exit");
    return 0;
}
