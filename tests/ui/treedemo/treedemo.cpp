// The tree demo: the program's own main function over one window that shows the fixture tree of
// the tree-view tests (tests/support/ui/treefixture.h) in a tree view, with lines and expand
// boxes, several entries selectable, renamed in place, dragged between folders and deleted; every
// edit is undoable (Ctrl+Z) and redoable (Ctrl+Shift+Z) through the application's processor. The
// window's right half is an explorer view over the same tree: a folders-only tree pane, a folder
// pane with the columns Name and Size showing the folder selected there, and a caption with that
// folder's path. A click on a Size cell opens a text edit over it (what is typed becomes the
// entry's size); Tab and Shift+Tab move an open edit from cell to cell, a name cell opening the
// entry's rename. The tree demo's window cases (x11wm) start it as a child process, drive it
// with xdotool and read what it reports, as lines on standard output flushed at once:
//   "window opened" / "window failed"; "window closed" (closing it quits)
//   "pane <n> <x> <y> <width> <height>"   a pane's area in window coordinates (0 the tree, 1 the
//                                         explorer, 2 its tree pane, 3 its folder pane, 4 its
//                                         caption)
//   "row <title> <depth> <left> <top> <right> <bottom> <title x> <box x> <box y> <state>"
//                                         a visible row, top to bottom, in window coordinates:
//                                         its rect, where its title starts, the middle of its
//                                         expand box, and its state ("-", or any of "e" expanded,
//                                         "s" selected, "f" the focus)
//   "rows end"                            after the rows, at the start and after every change
//   "xrow ..." / "xrows end"              the same for the explorer's tree pane
//   "frow ..." / "frows end"              the same for its folder pane (depth and box 0); the
//                                         rect is the name cell's
//   "folder <path>"                       the caption's path ("-" for none), when it changes
//   "edit <title> <column> <left> <top> <right> <bottom> <kind>" / "edit none"
//                                         the folder pane's open edit, in window coordinates,
//                                         when it changes; kind "rename" or "cell"
//   "ready"                               everything above was reported once
//   "exit"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"
#include "sequencer/ui/trees/window/gexplorerview.h"
#include "sequencer/ui/trees/window/gfolderview.h"
#include "sequencer/ui/trees/window/gfolderviewer.h"
#include "sequencer/ui/trees/window/gtreerow.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/utextedit.h"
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
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace {

void report(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

constexpr int32 kPaneWidth = 280;
constexpr int32 kExplorerWidth = 400;
constexpr int32 kExplorerTreeWidth = 150;
constexpr int32 kWindowHeight = 360;
// The tree view's options: one row per entry with lines and expand boxes, several selectable.
constexpr int32 kTreeOptions = GTreeViewerBase::kMultiSelect;
// The scroll view style the tree tests use: scroll bars as needed, a border.
constexpr UScrollView::StyleBits kTreeStyle = 0x18803;
constexpr int32 kRowsPollId = 1;
constexpr int32 kRowsPollMs = 40;

// The explorer's informer: the fixture's titles, icons and renames, and for folder contents the
// columns Name and Size. A click on a Size cell, or a cell edit moved there, opens a text edit
// over the cell; what is typed becomes the entry's size. Name cells are left to the viewer, which
// opens a rename there.
class ExplorerInformer : public FixtureTreeInformer {
public:
    static constexpr int32 kSizeColumn = 1;
    // The cell edit's style, the rename's.
    static constexpr uint32 kCellEditStyle = 3;

    explicit ExplorerInformer(GTree* tree) : FixtureTreeInformer(tree, 0) {}

    bool getColumns(CmObject*, UColumnList& list, bool forContents) override {
        if (!forContents) return false;
        list.addColumn(kNameColumnWidth, u"Name", 20, UColumnList::kUntranslated);
        list.addColumn(kSizeColumnWidth, u"Size", 20, UColumnList::kUntranslated);
        return true;
    }
    bool drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column, int32) override {
        if (column != kSizeColumn) return false;
        port.drawString(sizeOf(entry).text16(), cell, 1, 4);
        return true;
    }
    bool onCellClick(GTreeEntry* entry, const URect& cell, int32 column, CmObject* view, int32) override {
        if (column != kSizeColumn || !entry || !view || !view->isTypeOf("GTreeViewerBase")) return false;
        auto* viewer = static_cast<GTreeViewerBase*>(view);
        viewer->beginEdit(new UTextEdit(cell, kCellEditStyle, sizeOf(entry).text16(), nullptr), cell, -1);
        return true;
    }
    bool editDone(GTreeEntry* entry, int32 column, CmObject* control, CmObject*) override {
        if (column != kSizeColumn || !entry || !control || !control->isTypeOf("UControl")) return false;
        UValue* value = static_cast<UControl*>(control)->getValue();
        if (!value) return false;
        String text;
        value->toString(text);
        sizes[entry] = text;
        return true;
    }

private:
    String sizeOf(GTreeEntry* entry) const {
        auto found = sizes.find(entry);
        return found != sizes.end() ? found->second : String(u"1 KB");
    }

    std::map<GTreeEntry*, String> sizes;
};

// The window: the tree view on the left, the explorer view on the right. It watches the
// tree view's rows and reports them whenever they change; closing it quits.
class TreeDemoWindow : public UWindow {
public:
    TreeDemoWindow(FixtureTree& shown, GTreeInformer* explorerInformer)
        : UWindow(URect(FRect(100, 100, 100 + kPaneWidth + kExplorerWidth, 100 + kWindowHeight)),
                  kStyleFramed | kStyleMinimizeCaption | kStyleSizable, u"Tree Demo") {
        view = new GTreeView(URect(FRect(0, 0, kPaneWidth, kWindowHeight)), shown.informer, kTreeOptions,
                             kTreeStyle, 16);
        addSubView(view);
        explorer = new GExplorerView(URect(FRect(kPaneWidth, 0, kPaneWidth + kExplorerWidth, kWindowHeight)),
                                     explorerInformer, nullptr, true, kExplorerTreeWidth, 16);
        addSubView(explorer);
    }

    int32 getWindowType() const override { return kDocument; }
    CmObject* clone() const override { return nullptr; }
    GTreeViewer* getViewer() const { return view->getTreeViewer(); }
    GTreeViewer* getExplorerTree() const { return explorer->getTreeView()->getTreeViewer(); }
    GFolderViewer* getFolderViewer() const { return explorer->getFolderView()->getFolderViewer(); }

    void startWatching() {
        reportPane(0, view);
        reportPane(1, explorer);
        reportPane(2, explorer->getTreeView());
        reportPane(3, explorer->getFolderView());
        reportPane(4, explorer->getTitleView());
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

    // The rows of a viewer, each line starting with prefix; the expand boxes of a tree viewer.
    static std::string describeRows(GTreeViewerBase* viewer, GTreeViewer* outline, const char* prefix) {
        std::string lines;
        GTreeIterator rows = viewer->newRowIterator();
        for (int32 index = 0; !rows.done(); rows.next(), ++index) {
            GTreeRow row;
            row.row = index;
            URect rect;
            if (!viewer->locate(row) || !viewer->locateRect(row, rect)) continue;
            URect box;
            if (outline) outline->getExpanderRect(row.depth, rect.rect.top, box);
            UPoint topLeft(rect.rect.left, rect.rect.top);
            UPoint bottomRight(rect.rect.right, rect.rect.bottom);
            UPoint boxMiddle((box.rect.left + box.rect.right) / 2, (box.rect.top + box.rect.bottom) / 2);
            UPoint title(rect.rect.left + viewer->getIconWidth(row.entry), rect.rect.top);
            for (UPoint* point : {&topLeft, &bottomRight, &boxMiddle, &title}) viewer->clientToWindow(*point);
            if (!outline) boxMiddle = UPoint(0, 0);
            std::string state;
            if (row.entry->isExpanded()) state += "e";
            if (viewer->isSelected(row.entry)) state += "s";
            if (viewer->getFocusEntry() == row.entry) state += "f";
            lines += std::string(prefix) + " " + titleOf(viewer, row.entry) + " " +
                     std::to_string(outline ? row.depth : 0) + " " + std::to_string(topLeft.x) + " " +
                     std::to_string(topLeft.y) + " " + std::to_string(bottomRight.x) + " " +
                     std::to_string(bottomRight.y) + " " + std::to_string(title.x) + " " +
                     std::to_string(boxMiddle.x) + " " + std::to_string(boxMiddle.y) + " " +
                     (state.empty() ? "-" : state) + "\n";
        }
        return lines + prefix + "s end\n";
    }

    static std::string titleOf(GTreeViewerBase* viewer, GTreeEntry* entry) {
        if (!entry) return "-";
        const char16* name = viewer->getInformer()->getTitle(entry->getObject());
        const String* own = entry->getName();
        const String shown = name ? String(name) : own ? *own : String();
        return shown.text8();
    }

    // The caption's path.
    std::string describeFolder() const {
        const String& path = explorer->getTitleView()->getName();
        return "folder " + (path.isEmpty() ? std::string("-") : std::string(path.text8())) + "\n";
    }

    // The folder pane's open edit.
    std::string describeEdit() const {
        GFolderViewer* viewer = getFolderViewer();
        CmObject* control = viewer->getEditControl();
        if (!control || !control->isTypeOf("UView")) return "edit none\n";
        const FRect frame = static_cast<UView*>(control)->getFrameRect().rect;
        UPoint topLeft(frame.left, frame.top);
        UPoint bottomRight(frame.right, frame.bottom);
        viewer->clientToWindow(topLeft);
        viewer->clientToWindow(bottomRight);
        const bool renaming = viewer->getEditState() == GTreeViewerBase::kRenaming;
        return "edit " + titleOf(viewer, viewer->getEditedEntry()) + " " +
               std::to_string(viewer->getEditedColumn()) + " " + std::to_string(topLeft.x) + " " +
               std::to_string(topLeft.y) + " " + std::to_string(bottomRight.x) + " " +
               std::to_string(bottomRight.y) + " " + (renaming ? "rename" : "cell") + "\n";
    }

    // Reports what changed since the last report.
    void reportRowsIfChanged() {
        const std::string now[] = {describeRows(getViewer(), getViewer(), "row"),
                                   describeRows(getExplorerTree(), getExplorerTree(), "xrow"),
                                   describeRows(getFolderViewer(), nullptr, "frow"), describeFolder(),
                                   describeEdit()};
        for (size_t index = 0; index < std::size(now); ++index) {
            if (now[index] == reported[index]) continue;
            reported[index] = now[index];
            std::fputs(now[index].c_str(), stdout);
        }
        std::fflush(stdout);
    }

    GTreeView* view = nullptr;
    GExplorerView* explorer = nullptr;
    UTimer* poll = nullptr;
    // What was reported last: the rows of the three viewers, the caption's path, the edit.
    std::string reported[5];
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
        explorerInformer = new ExplorerInformer(fixture->tree);
        auto* window = new TreeDemoWindow(*fixture, explorerInformer);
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

    ~TreeDemoApplication() override {
        if (explorerInformer) explorerInformer->release();
    }

private:
    std::unique_ptr<FixtureTree> fixture;
    ExplorerInformer* explorerInformer = nullptr;
};

} // namespace

int applicationEntry() {
    auto* application = new TreeDemoApplication;
    application->run();
    application->release();
    report("exit");
    return 0;
}
