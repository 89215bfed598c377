// Speed of the tree viewer on a real X server ($DISPLAY, e.g. an Xvfb; skipped without one): a
// tree view of 800 x 600 over 100,000 entries (1,000 folders of 100, the root hidden), every
// folder expanded.
// - treeViewerPaintScreen: the window drawn again with the view scrolled to the middle of the
//   rows (the paint walks the rows above the screen as well). Goal: under 5 ms.
// - treeViewerExpandAll: every folder collapsed (not timed), then expanded with the size update.
//   Goal: under 50 ms.
// - treeViewerPageScroll: the vertical position moved by a page (wrapping), the change delivered
//   and the uncovered rows painted.
// - treeViewerResortFolder: one folder of 1,000 entries re-sorted the other way and the tree's
//   change delivered to the viewer (the viewer follows the whole tree).
#include "bench/ui/controlpanel.h"

#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeinformer.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/values/uvalue.h"

#include <chrono>
#include <string>

namespace {

constexpr int32 kViewerBenchFolders = 1000;
constexpr int32 kViewerBenchEntries = 100;
constexpr int32 kViewerBenchWidth = 800;
constexpr int32 kViewerBenchHeight = 600;

std::u16string viewerBenchName(const char* prefix, int32 i) {
    const std::string text = prefix + std::to_string(100000 + i);
    return std::u16string(text.begin(), text.end());
}

// The tree with its informer; released with the session's panel.
struct ViewerBenchTree {
    ViewerBenchTree() {
        tree = new GTree(u"Pool", nullptr, 0);
        informer = new GTreeInformer(tree, 0);
        GTreeEntry* root = tree->getRoot();
        for (int32 f = 0; f < kViewerBenchFolders; ++f) {
            GTreeEntry* folder = tree->addEntry(root, viewerBenchName("Folder ", f).c_str(), -1);
            for (int32 e = 0; e < kViewerBenchEntries; ++e) {
                GTreeEntry* leaf = tree->addEntry(folder, viewerBenchName("Take ", e).c_str(), -1);
                leaf->setFlag(GTreeEntry::kExpandable, false);
            }
            if (f == 0) big = folder;
        }
        for (int32 e = kViewerBenchEntries; e < 1000; ++e) {
            GTreeEntry* leaf = tree->addEntry(big, viewerBenchName("Take ", e).c_str(), -1);
            leaf->setFlag(GTreeEntry::kExpandable, false);
        }
        big->setFlag(GTreeEntry::kSorted, true);
        big->setSortKey(1);
        tree->setAllExpanded(true);
    }
    ~ViewerBenchTree() {
        informer->release();
        tree->release();
    }
    GTree* tree = nullptr;
    GTreeInformer* informer = nullptr;
    GTreeEntry* big = nullptr;
};

bool openTreeView(benchpanel::ControlPanel& session, ViewerBenchTree& data, GTreeView*& view) {
    return session.open(FRect(0, 0, kViewerBenchWidth, kViewerBenchHeight), [&](UPanel& panel) {
        view = new GTreeView(URect(FRect(0, 0, kViewerBenchWidth, kViewerBenchHeight)), data.informer,
                             GTreeViewer::kHideRoot, 0x18803, 16);
        panel.addSubView(view);
    });
}

int64 viewerBenchNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void treeViewerPaintScreen(benchmark::State& state) {
    ViewerBenchTree data;
    benchpanel::ControlPanel session;
    GTreeView* view = nullptr;
    if (!openTreeView(session, data, view)) {
        state.SkipWithError("no X display");
        return;
    }
    UValue* value = view->getVScrollValue();
    value->setValue(value->getMax() / 2);
    UpdateHandler::instance(true)->deliverDeferedChanges(value);
    session.pump(50);
    session.timeFullRedraws(state);
    state.SetLabel("100,000 entries, scrolled to the middle, 800 x 600");
}

void treeViewerExpandAll(benchmark::State& state) {
    ViewerBenchTree data;
    benchpanel::ControlPanel session;
    GTreeView* view = nullptr;
    if (!openTreeView(session, data, view)) {
        state.SkipWithError("no X display");
        return;
    }
    GTreeViewer* viewer = view->getTreeViewer();
    for (auto _ : state) {
        viewer->expandAll(false);
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        const int64 begin = viewerBenchNow();
        viewer->expandAll(true);
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        state.SetIterationTime(double(viewerBenchNow() - begin) / 1e9);
    }
    state.SetLabel("1,000 folders of 100 with the size update");
}

void treeViewerPageScroll(benchmark::State& state) {
    ViewerBenchTree data;
    benchpanel::ControlPanel session;
    GTreeView* view = nullptr;
    if (!openTreeView(session, data, view)) {
        state.SkipWithError("no X display");
        return;
    }
    session.timeChanges(state, [&](int64) {
        UValue* value = view->getVScrollValue();
        const int32 unit = std::max(1, view->getVerticalUnit());
        const int32 page = std::max(1, view->getClipHeight() / unit);
        const int32 next = value->getValue() + page;
        value->setValue(next > value->getMax() ? 0 : next);
        return value;
    });
    state.counters.erase("drawn");
    state.SetLabel("one page of 100,000 rows at 800 x 600");
}

void treeViewerResortFolder(benchmark::State& state) {
    ViewerBenchTree data;
    benchpanel::ControlPanel session;
    GTreeView* view = nullptr;
    if (!openTreeView(session, data, view)) {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state) {
        const int64 begin = viewerBenchNow();
        data.big->setSortKey(int16(-data.big->getSortKey()));
        data.big->resort(data.tree);
        data.tree->notifyChangedLater(GTree::kChanged);
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        state.SetIterationTime(double(viewerBenchNow() - begin) / 1e9);
    }
    state.SetLabel("one folder of 1,000 in a tree of 101,000");
}

} // namespace

BENCHMARK(treeViewerPaintScreen)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(treeViewerExpandAll)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(treeViewerPageScroll)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(treeViewerResortFolder)->Unit(benchmark::kMillisecond)->UseManualTime();
