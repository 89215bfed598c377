// Reading and writing a large live project in both file forms through the application's own
// openProject and writeProject: 256 audio tracks holding 10,000 audio events together, in the
// XML form (".rlpr") and the chunk form (".mpr"). The project is built once per form; each
// iteration writes it again, or opens the file written and closes the project. The counters say
// what the file holds and what the last opening read back (tracks, events).
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/app/pprojectfiletesting.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int32 kTracks = 256;
constexpr int32 kEvents = 10000;

const char* const kForms[] = {"Show/Show.rlpr", "Show/Show.mpr"};

// The application, its private settings and the project, saved once in the form asked for.
class LargeProject {
public:
    explicit LargeProject(const char* relative) : relative(relative) {
        temp.makeFolder("Show");
        FNPath folder = temp.path("Show", FPath::kFolder);
        document = newSavableProject(folder);
        MRoot* root = document->getRoot();
        if (!root) return;
        MDataNode* list = root->getDataNode();
        if (!list) {
            auto* tracks = new MTrackList(u"Tracks");
            root->setDataNode(tracks);
            tracks->release();
            list = root->getDataNode();
        }
        auto* clip = new PAudioClip;
        for (int32 t = 0; t < kTracks; ++t) {
            String name;
            name.printf(u"Track %03d", t + 1);
            MAudioTrackEvent* track =
                MAudioTrackEvent::create(root, PDeviceConnection("Mixer", t + 1), name.text16());
            if (!track) continue;
            const int32 events = kEvents / kTracks + (t < kEvents % kTracks ? 1 : 0);
            for (int32 e = 0; e < events; ++e) {
                auto* event = new MAudioEvent(clip);
                event->setStart(e * 4.0);
                event->setLength(3.5);
                track->getDataNode()->addEvent(event);
            }
            list->addEvent(track);
        }
        clip->release();
        saved = app->writeProject(document, path());
    }
    ~LargeProject() {
        while (app->countDocuments() > 0) app->removeDocument(app->getDocument(0));
        if (document) document->release();
        if (FMessenger* messenger = FMessenger::instance())
            messenger->cancelMessages(static_cast<CmObject*>(app.get()));
    }
    FNPath path() const { return temp.path(relative); }

    PrivateSettingsFolders settings;
    TempFolder temp{"bench-project"};
    SharedPtr<ProjectApplication> app = SharedPtr<ProjectApplication>::adopt(new ProjectApplication);
    std::string relative;
    PArrangement* document = nullptr;
    bool saved = false;
};

void writeProject(benchmark::State& state) {
    LargeProject project(kForms[state.range(0)]);
    if (!project.saved) {
        state.SkipWithError("the project could not be written");
        return;
    }
    for (auto _ : state) {
        if (!project.app->writeProject(project.document, project.path())) {
            state.SkipWithError("a save failed");
            break;
        }
    }
    state.SetLabel(state.range(0) == 0 ? "XML form" : "chunk form");
    state.counters["bytes"] = double(project.temp.sizeOf(project.relative));
}

void openProject(benchmark::State& state) {
    LargeProject project(kForms[state.range(0)]);
    if (!project.saved) {
        state.SkipWithError("the project could not be written");
        return;
    }
    // The project written is opened as a document of its own: the built one leaves the list.
    while (project.app->countDocuments() > 0) project.app->removeDocument(project.app->getDocument(0));
    int32 tracks = 0, events = 0;
    for (auto _ : state) {
        FNPath path = project.path();
        PArrangement* opened = project.app->openProject(&path, 0, nullptr);
        state.PauseTiming();
        if (!opened) {
            state.SkipWithError("the project could not be opened");
            state.ResumeTiming();
            break;
        }
        const std::vector<MAudioTrackEvent*> read = RLAudioPortHandler::collectAudioTracks(opened->getRoot());
        tracks = int32(read.size());
        events = 0;
        for (MAudioTrackEvent* track : read)
            if (track->getDataNode()) events += track->getDataNode()->getEventCount();
        while (project.app->countDocuments() > 0) project.app->removeDocument(project.app->getDocument(0));
        opened->release();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) == 0 ? "XML form" : "chunk form");
    state.counters["tracks"] = tracks;
    state.counters["events"] = events;
}

} // namespace

BENCHMARK(writeProject)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(openProject)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
