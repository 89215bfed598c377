// Building the main window ("RLMainWindow") from the program's skin files over an open project of 64
// tracks, as the program does when a project opens: the dummy device with 64 inputs, the port
// handler's mono busses, a new project's default tracks on their channels in the active slot,
// the main controller over it and the editors' real track view and channel meters. Each
// iteration builds the template, puts it into a shown window (the meter bridges make their
// meters when they attach) and lets it go again.
#include "sequencer/app/application/pmarrickliveapplication.h"
#include "sequencer/app/live/rlmaincontroller.h"
#include "sequencer/app/live/skin/liveskin.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "tests/app/live/rlaudioporthandlertesting.h"
#include "tests/app/live/skin/programskintesting.h"
#include "tests/support/privatestatehome.h"

#include <benchmark/benchmark.h>

namespace {

PrivateStateHome stateHome;

constexpr int32 kTracks = 64;

// A window that counts as shown without a platform window, so that the views in it attach.
class ShownMainWindow : public UWindow {
public:
    ShownMainWindow() : UWindow(URect(FRect(0, 0, 960, 640)), 0, u"main") {}
    int32 getWindowType() const override { return kDocument; }
    bool isShowing() const override { return true; }
};

// The port handler tests' devices, driven by hand outside a test run, with an open project.
class OpenProjectDevices : public porthandlertest::PortHandlerTest {
public:
    bool open() {
        SetUp();
        if (HasFatalFailure() || !RLAudioPortHandler::registerAudioTrackClass()) return false;
        startDevices(kTracks, 2, kTracks);
        if (HasFatalFailure() || !handler->updateBusses(true) || !settle()) return false;
        projects = new MProject;
        MProject::setInstance(projects);
        main = new RLMainController(nullptr);
        root = new MRoot(nullptr);
        auto* list = new MTrackList(u"Tracks");
        root->setDataNode(list);
        list->release();
        projects->addProject(root);
        if (!projects->setActiveProject(root)) return false;
        tracks = handler->createDefaultTracks(root);
        return settle();
    }
    void close() {
        if (projects) {
            projects->setActiveProject(nullptr);
            if (root) projects->removeProject(root);
        }
        if (main) main->release();
        if (root) root->release();
        if (projects) {
            MProject::setInstance(nullptr);
            projects->release();
        }
        TearDown();
    }
    void TestBody() override {}

    MProject* projects = nullptr;
    MRoot* root = nullptr;
    RLMainController* main = nullptr;
    int32 tracks = 0;
};

UView* findNamed(UView* view, const char16* name) {
    if (view->getName() == String(name)) return view;
    for (int32 i = 0; i < view->countSubViews(); ++i)
        if (UView* found = findNamed(view->getSubViewAt(i), name)) return found;
    return nullptr;
}

int32 countViews(UView* view) {
    int32 count = 1;
    for (int32 i = 0; i < view->countSubViews(); ++i) count += countViews(view->getSubViewAt(i));
    return count;
}

void buildMainWindow(benchmark::State& state) {
    if (!programskin::load()) {
        state.SkipWithError("the program's skin did not load");
        return;
    }
    OpenProjectDevices devices;
    if (!devices.open() || devices.tracks != kTracks) {
        state.SkipWithError("the devices could not be started with a project of a track per input");
        devices.close();
        return;
    }
    UIWizard* wizard = UIWizard::instance();
    int32 views = 0;
    for (auto _ : state) {
        auto* window = new ShownMainWindow;
        UView* view = wizard->createViewFromTemplate(PMarrickLiveApplication::kMainWindowTemplate,
                                                     devices.main->getController());
        if (!view) {
            state.SkipWithError("the main window's template did not build");
            window->release();
            break;
        }
        window->addSubView(view);
        window->attached(nullptr);
        state.PauseTiming();
        views = countViews(view);
        // The project's track view is there, as the editors make it.
        UView* tracks = findNamed(view, u"projectTracks");
        if (!tracks || tracks->countSubViews() == 0) {
            state.SkipWithError("the main window shows no track view");
            window->removeAllSubViews();
            window->release();
            break;
        }
        window->removeAllSubViews();
        window->release();
        state.ResumeTiming();
    }
    state.counters["tracks"] = devices.tracks;
    state.counters["views"] = views;
    state.SetLabel("64 tracks, dummy device");
    devices.close();
}
BENCHMARK(buildMainWindow)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
