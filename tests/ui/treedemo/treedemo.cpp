// The tree demo: the program's own main function over one window that shows the fixture tree of
// the tree-view tests (tests/support/ui/treefixture.h) in a tree view, with lines and expand
// boxes, several entries selectable, renamed in place, dragged between folders and deleted; every
// edit is undoable (Ctrl+Z) and redoable (Ctrl+Shift+Z) through the application's processor. The
// window's right half is the second pane's slot, empty for now. The tree demo's window cases
// (x11wm) start it as a child process, drive it with xdotool and read what it reports, as lines
// on standard output flushed at once:
//   "window opened" / "window failed"; "window closed" (closing it quits)
//   "pane <n> <x> <y> <width> <height>"   a pane's area in window coordinates (0 the tree)
//   "row <title> <depth> <left> <top> <right> <bottom> <title x> <box x> <box y> <state>"
//                                         a visible row, top to bottom, in window coordinates:
//                                         its rect, where its title starts, the middle of its
//                                         expand box, and its state ("-", or any of "e" expanded,
//                                         "s" selected, "f" the focus)
//   "rows end"                            after the rows, at the start and after every change
//   "ready"                               everything above was reported once
//   "exit"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"
#include "sequencer/ui/trees/window/gtreerow.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/applicationentry.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/mswindow.h"
#include "tests/support/ui/treefixture.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

void report(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

constexpr int32 kPaneWidth = 280;
constexpr int32 kWindowHeight = 360;
// The tree view's options: one row per entry with lines and expand boxes, several selectable.
constexpr int32 kTreeOptions = GTreeViewerBase::kMultiSelect;
// The scroll view style the tree tests use: scroll bars as needed, a border.
constexpr UScrollView::StyleBits kTreeStyle = 0x18803;
constexpr int32 kRowsPollId = 1;
constexpr int32 kRowsPollMs = 40;

// The window: the tree view on the left, the second pane's slot on the right. It watches the
// tree view's rows and reports them whenever they change; closing it quits.
class TreeDemoWindow : public UWindow {
public:
    TreeDemoWindow(FixtureTree& shown)
        : UWindow(URect(FRect(100, 100, 100 + 2 * kPaneWidth, 100 + kWindowHeight)),
                  kStyleFramed | kStyleMinimizeCaption | kStyleSizable, u"Tree Demo") {
        view = new GTreeView(URect(FRect(0, 0, kPaneWidth, kWindowHeight)), shown.informer, kTreeOptions,
                             kTreeStyle, 16);
        addSubView(view);
        secondPane = new UView(URect(FRect(kPaneWidth, 0, 2 * kPaneWidth, kWindowHeight)), u"Second Pane");
        addSubView(secondPane);
    }

    int32 getWindowType() const override { return kDocument; }
    CmObject* clone() const override { return nullptr; }
    GTreeViewer* getViewer() const { return view->getTreeViewer(); }

    void startWatching() {
        reportPane(0, view);
        reportPane(1, secondPane);
        reportRowsIfChanged();
        poll = new UTimer(this, kRowsPollId, kRowsPollMs);
    }

    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage(UTimer::kTimerMessage)) {
            reportRowsIfChanged();
            return 1;
        }
        // The edit commands of the keys go to the tree (its viewer has the keyboard focus).
        if (message && (message->isMessage(GAction::kInterpretMessage) ||
                        message->isMessage(GAction::kCanInterpretMessage)))
            if (GTreeViewer* viewer = getViewer())
                if (const int32 answer = viewer->handleMessage(message)) return answer;
        return UWindow::handleMessage(message);
    }

    void close() override {
        if (poll) {
            UTimer::stop(poll);
            poll = nullptr;
        }
        if (!closing) {
            closing = true;
            report("window closed");
            if (UController* controller = UController::instance()) controller->postQuit();
        }
        UWindow::close();
    }

private:
    static void reportPane(int number, UView* pane) {
        UPoint origin(0, 0);
        pane->clientToWindow(origin);
        report("pane " + std::to_string(number) + " " + std::to_string(origin.x) + " " +
               std::to_string(origin.y) + " " + std::to_string(pane->getClientWidth()) + " " +
               std::to_string(pane->getClientHeight()));
    }

    std::string describeRows() {
        GTreeViewer* viewer = getViewer();
        std::string lines;
        GTreeIterator rows = viewer->newRowIterator();
        for (int32 index = 0; !rows.done(); rows.next(), ++index) {
            GTreeRow row;
            row.row = index;
            URect rect;
            if (!viewer->locate(row) || !viewer->locateRect(row, rect)) continue;
            URect box;
            viewer->getExpanderRect(row.depth, rect.rect.top, box);
            UPoint topLeft(rect.rect.left, rect.rect.top);
            UPoint bottomRight(rect.rect.right, rect.rect.bottom);
            UPoint boxMiddle((box.rect.left + box.rect.right) / 2, (box.rect.top + box.rect.bottom) / 2);
            UPoint title(rect.rect.left + viewer->getIconWidth(row.entry), rect.rect.top);
            for (UPoint* point : {&topLeft, &bottomRight, &boxMiddle, &title}) viewer->clientToWindow(*point);
            std::string state;
            if (row.entry->isExpanded()) state += "e";
            if (viewer->isSelected(row.entry)) state += "s";
            if (viewer->getFocusEntry() == row.entry) state += "f";
            const char16* name = viewer->getInformer()->getTitle(row.entry->getObject());
            const String* own = row.entry->getName();
            const String shown = name ? String(name) : own ? *own : String();
            lines += "row " + std::string(shown.text8()) + " " + std::to_string(row.depth) + " " +
                     std::to_string(topLeft.x) + " " + std::to_string(topLeft.y) + " " +
                     std::to_string(bottomRight.x) + " " + std::to_string(bottomRight.y) + " " +
                     std::to_string(title.x) + " " + std::to_string(boxMiddle.x) + " " +
                     std::to_string(boxMiddle.y) + " " + (state.empty() ? "-" : state) + "\n";
        }
        return lines;
    }

    void reportRowsIfChanged() {
        const std::string now = describeRows();
        if (now == lastRows) return;
        lastRows = now;
        std::fputs(now.c_str(), stdout);
        report("rows end");
    }

    GTreeView* view = nullptr;
    UView* secondPane = nullptr;
    UTimer* poll = nullptr;
    std::string lastRows;
    bool closing = false;
};

// Undo, redo and delete on their usual keys; the application carries out undo and redo in its
// processor, which records the tree's edits.
void registerEditKeys() {
    GCommandManager* manager = GCommandManager::instance();
    if (!manager) return;
    const UKeyCode undo('Z', 0, UKeyCode::kControl);
    const UKeyCode redo('Z', 0, UKeyCode::kControl | UKeyCode::kShift);
    const UKeyCode remove(0, UKeyCode::kDelete, 0);
    manager->registerCommand(GCommand::kEditCategory, GCommand::kUndoName, nullptr, &undo);
    manager->registerCommand(GCommand::kEditCategory, GCommand::kRedoName, nullptr, &redo);
    manager->registerCommand(GCommand::kEditCategory, GCommand::kDeleteName, nullptr, &remove);
}

class TreeDemoApplication : public GApplication {
public:
    TreeDemoApplication() : GApplication(1, u"Tree Demo") {}

    void started() override {
        registerEditKeys();
        fixture = std::make_unique<FixtureTree>();
        auto* window = new TreeDemoWindow(*fixture);
        const bool opened = window->open();
        report(opened ? "window opened" : "window failed");
        if (!opened) {
            window->release();
            return;
        }
        window->setFocusView(window->getViewer());
        window->startWatching();
        report("ready");
    }

private:
    std::unique_ptr<FixtureTree> fixture;
};

} // namespace

int applicationEntry() {
    auto* application = new TreeDemoApplication;
    application->run();
    application->release();
    report("exit");
    return 0;
}
