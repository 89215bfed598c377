// From the recorder's stop to the project file saved. The transport's thread calls the live
// application's drop-out when a take ends, which marks the save; the next housekeeping tick saves
// the active project once the transport, the project manager and the recorder are idle. The
// project is a live project the application made itself (its folder selector answered), with
// `tracks` audio tracks that hold the events of twenty earlier takes each. Every iteration adds
// the next take's event to each track (not timed), then times the drop-out and the tick that
// writes the file; twenty iterations, so the file always holds 21 to 40 takes. The program ticks every
// PMarrickLiveApplication::kHousekeepingInterval ms, so after a stop the user waits up to one interval more
// than this figure before the save begins.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/app/parrangementfakesystem.h"
#include "tests/app/pmarrickliveapplicationtesting.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int32 kEarlierTakes = 20;
// Every iteration adds a take: a fixed count keeps the project between 21 and 40 takes.
constexpr int32 kTimedTakes = 20;
constexpr double kTakeSeconds = 60.0;

// The live application with its project, driven by hand outside a test run.
class RecordedProject : public LiveApplicationTest {
public:
    bool open(int32 tracks) {
        SetUp();
        if (HasFatalFailure()) return false;
        document = makeLiveProject("Gig");
        MRoot* root = document ? document->getRoot() : nullptr;
        if (!root) return false;
        if (!root->getDataNode()) {
            auto* list = new MTrackList(u"Tracks");
            root->setDataNode(list);
            list->release();
        }
        clip = new PAudioClip;
        for (int32 t = 0; t < tracks; ++t) {
            String name;
            name.printf(u"Track %03d", t + 1);
            MAudioTrackEvent* track =
                MAudioTrackEvent::create(root, PDeviceConnection("Mixer", t + 1), name.text16());
            if (!track) return false;
            root->getDataNode()->addEvent(track);
            made.push_back(track);
        }
        for (int32 take = 0; take < kEarlierTakes; ++take) addTake();
        // The project as it stood before the first timed take.
        return app->saveDocument(document, nullptr);
    }
    // One take's event on every track, after the earlier ones; the project has changes.
    void addTake() {
        for (MAudioTrackEvent* track : made) {
            auto* event = new MAudioEvent(clip);
            event->setStart(takes * kTakeSeconds);
            event->setLength(kTakeSeconds - 1.0);
            track->getDataNode()->addEvent(event);
        }
        ++takes;
        document->setModified(true);
        // The program's idle steps deliver the project's updates while the take runs.
        if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
        deliverPosted();
    }
    int64 fileBytes() const { return projects.sizeOf("Gig/Gig.rlpr"); }
    void close() {
        if (clip) clip->release();
        clip = nullptr;
        TearDown();
    }
    void TestBody() override {}

    using LiveApplicationTest::app;
    FakeArrangementSystem system;
    FakeArrangementSystem::Scope systemScope{system};
    PArrangement* document = nullptr;
    PAudioClip* clip = nullptr;
    std::vector<MAudioTrackEvent*> made;
    int32 takes = 0;
};

void stopToSaved(benchmark::State& state) {
    RecordedProject project;
    if (!project.open(int32(state.range(0)))) {
        state.SkipWithError("the live project could not be made and saved");
        project.close();
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        project.addTake();
        state.ResumeTiming();
        project.app->onDropOut();
        if (!project.app->saveAfterRecordingStep()) {
            state.SkipWithError("the tick after the stop did not save the project");
            break;
        }
    }
    state.counters["tracks"] =
        double(RLAudioPortHandler::collectAudioTracks(project.document->getRoot()).size());
    state.counters["events"] = double(project.made.size()) * project.takes;
    state.counters["bytes"] = double(project.fileBytes());
    project.close();
}

} // namespace

BENCHMARK(stopToSaved)->Arg(8)->Arg(64)->Iterations(kTimedTakes)->Unit(benchmark::kMillisecond);
