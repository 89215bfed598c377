// Speed of building views from a skin: the fixture skin "controls"
// (tests/data/ui/skins/controls/) loaded once by the program's skin manager, then its window
// template "Controls" built through UIWizard::createViewFromTemplate with a controller that
// hands each control a value of its name, and the built view released.
// - buildControlsWindow: the whole window; its template "Many" alone places about 200 controls
//   (film-strip and text switches, text buttons, value boxes, texts, check boxes), beside the
//   switches, buttons, tips and the matrix of the other families (goal: under 20 ms).
// - buildManyControls: template "Many" alone, the figure per control shown as "per control".
// - drawControlsWindow: the built window open on a real X server ($DISPLAY; skipped without
//   one) and drawn whole again, as the window redraw measure does it.
#include "bench/ui/controlpanel.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

namespace {

const std::string kControlsSkin = std::string(MARRICK_SOURCE_DIR) + "/tests/data/ui/skins/controls/skin.xml";

// Hands out one value per name, made when a control first asks for it and kept, as a
// controller owns the values its views show.
class EveryValueController : public FController {
public:
    ~EveryValueController() override {
        for (auto& [name, value] : values) value->release();
    }
    UValue* findValue(const char8* name) override {
        if (!name) return FController::findValue(name);
        UValue*& value = values[name];
        if (!value) value = new UValue;
        return value;
    }

private:
    std::map<std::string, UValue*> values;
};

// The skin manager over the fixture skin, with the scheme and UI controller the controls use.
// With session false the caller has made them (a control panel on the display).
class ControlsSkin {
public:
    explicit ControlsSkin(bool session = true) {
        if (session) {
            scheme = new UScheme;
            scheme->initColors();
            scheme->initFonts();
            UScheme::setDefaultScheme(scheme);
            ui = new UController(1);
        }
        wizard = new UIWizard;
        UIWizard::setInstance(wizard);
        const String path = FNFileSystem::fromNativePath(kControlsSkin.c_str());
        loaded = wizard->loadSkin(FNPath(path.text16(), FPath::kFile));
        if (loaded)
            wizard->finish();
        else
            error = std::string("the fixture skin does not load: ") + wizard->getErrorText().text8();
    }
    ~ControlsSkin() {
        controller->release();
        UIWizard::destroyInstance();
        if (!scheme) return;
        delete ui;
        UScheme::setDefaultScheme(nullptr);
        scheme->release();
    }
    ControlsSkin(const ControlsSkin&) = delete;
    ControlsSkin& operator=(const ControlsSkin&) = delete;

    // Times building the template and releasing what was built; false when it builds nothing.
    bool time(benchmark::State& state, const char8* name) {
        for (auto _ : state) {
            UView* built = wizard->createViewFromTemplate(name, controller->getController());
            if (!built) {
                state.SkipWithError("the fixture skin has no such template");
                return false;
            }
            benchmark::DoNotOptimize(built);
            built->release();
        }
        return true;
    }

    // A new view of the template; null when the skin has none.
    UView* build(const char8* name) {
        return wizard->createViewFromTemplate(name, controller->getController());
    }

    bool loaded = false;
    std::string error;

private:
    UScheme* scheme = nullptr;
    UController* ui = nullptr;
    UIWizard* wizard = nullptr;
    EveryValueController* controller = new EveryValueController;
};

// The views below view, view itself included.
int64_t viewsIn(UView* view) {
    int64_t count = 1;
    for (int32 i = 0; i < view->countSubViews(); ++i) count += viewsIn(view->getSubViewAt(i));
    return count;
}

void buildControlsWindow(benchmark::State& state) {
    ControlsSkin skin;
    if (!skin.loaded) {
        state.SkipWithError(skin.error.c_str());
        return;
    }
    skin.time(state, "Controls");
    state.SetLabel("template \"Controls\" of the fixture skin");
}

void buildManyControls(benchmark::State& state) {
    ControlsSkin skin;
    if (!skin.loaded) {
        state.SkipWithError(skin.error.c_str());
        return;
    }
    if (!skin.time(state, "Many")) return;
    UView* built = UIWizard::instance()->createViewFromTemplate("Many", nullptr);
    const int64_t controls = built ? viewsIn(built) - 1 : 0;
    if (built) built->release();
    state.counters["controls"] = double(controls);
    state.counters["per control"] =
        benchmark::Counter(double(controls) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("template \"Many\" of the fixture skin");
}

void drawControlsWindow(benchmark::State& state) {
    benchpanel::ControlPanel session;
    std::unique_ptr<ControlsSkin> skin;
    bool built = false;
    const bool open = session.open(FRect(0, 0, 1200, 900), [&](UPanel& panel) {
        skin = std::make_unique<ControlsSkin>(false);
        UView* view = skin->loaded ? skin->build("Controls") : nullptr;
        if (!view) return;
        panel.addSubView(view);
        built = true;
    });
    if (!open || !built) {
        state.SkipWithError(!skin ? "no X display" : "the fixture skin does not build its window");
        return;
    }
    session.timeFullRedraws(state);
    state.SetLabel("template \"Controls\" at 1200 x 900");
    // The window and its views go first, then the skin manager that built them; what they
    // posted on the way is delivered while the display is still there.
    session.panel->close(); // which lets go of the panel
    session.panel = nullptr;
    skin.reset();
    session.pump(50);
}

} // namespace

BENCHMARK(buildControlsWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(buildManyControls)->Unit(benchmark::kMillisecond);
BENCHMARK(drawControlsWindow)->Unit(benchmark::kMicrosecond)->UseManualTime();
