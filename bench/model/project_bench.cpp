// Speed of a whole project root (`MRoot`) as the program meets it:
// - save and load of a project of 1000 tracks, in the binary form inside the project container
//   file (`RIFF`/`MRCK`, `MRoot::writeProjectContainer`, read back through `FRootArchive`) and in
//   the attribute form as XML (`MRoot::writeProjectXml`, read back through `FXmlRootArchive`).
//   Each track has a mixer connection, an event ID and a content node of 8 events; the load
//   includes building every object, the release of the loaded project is not timed. A project of
//   this size should load in well under half a second;
// - one update pass (`MRootUpdater::deliverChanges`, reached through the update handler as the
//   idle step reaches it) delivering 10^4 queued nodes: 1000 tracks with 10 parts each, every
//   part's content node changed once; the flags climb through the track nodes and the track list
//   to the root, which sends one change. The queueing itself is not timed;
// - one constraint pass (`MRootUpdater::testConstraints`, run after every action that enters
//   the history) over the same project with every part node and every track node queued, as a
//   large edit leaves them before the idle step: each part event's holder is queued and must be
//   found among the nodes already visited. The pass should grow linearly with the queue;
// - `MRoot::renumberTracks` over 1000 connected tracks, in one track list and in ten folders of
//   100 tracks whose 'TLID' groups are numbered from 9 down to 0. Every index is reset before
//   each pass (not timed), so each pass gives every track a new number;
// - undoing and redoing, through the project's history, one macro of 10^3 move commands (every
//   event of a track nudged by half a second), each followed by its update pass.
// The time per iteration is the figure to read; the counters give tracks, nodes or commands per
// second.
#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/frootarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/mgroupevent.h"
#include "sequencer/model/edit/events/mpart.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mrootupdater.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/support/stackedtestevent.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int32 kTracks = 1000;
constexpr int32 kEventsPerTrack = 8;
constexpr int32 kPartsPerTrack = 10;
constexpr int32 kMacroCommands = 1000;
constexpr const char8* kRootName = "Arrangement1";
constexpr const char8* kDocumentTag = "Project";

void deliverAll() {
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
}

std::u16string trackName(int32 index) {
    std::u16string name = u"Track ";
    for (char c : std::to_string(index + 1)) name += char16_t(c);
    return name;
}

// A part showing a content node of its own.
class BenchPart : public MPartEvent {
public:
    FOBJECT_TYPE(BenchPart, MPartEvent)
    BenchPart(MDataNode* node, double at) {
        setContentNode(node);
        setStart(at);
        setLength(1.0);
    }
    BenchPart(const BenchPart& other) : MPartEvent(other) {}
    CmObject* clone() const override { return new BenchPart(*this); }
    int32 getStackingKind() const override { return kStackByStart; }
};

// A connected track holding node; the track takes over the node's and connection's references.
MTrackEvent* newTrack(MDataNode* node, int32 index) {
    auto* track = new MTrackEvent(node, new MTrack(nullptr, PDeviceConnection("Mixer", index + 1)));
    track->getTrack()->release();
    if (node) node->release();
    return track;
}

// A new project (not activated) whose track list is given to fill.
MRoot* newRoot(MTrackList*& list) {
    auto* root = new MRoot(nullptr);
    root->setLength(3600.0);
    list = new MTrackList(u"Tracks");
    root->setDataNode(list);
    list->release();
    return root;
}

// The project that is saved and loaded: a working directory (a project saved without one does
// not load again), kTracks tracks, each with a content node of kEventsPerTrack events one second
// apart and an event ID.
MRoot* newStoredProject() {
    MTrackList* list = nullptr;
    MRoot* root = newRoot(list);
    auto* directory = new FNPath(u"/projects/bench", FPath::kFolder);
    root->setWorkingDirectory(directory);
    directory->release();
    for (int32 i = 0; i < kTracks; i++) {
        auto* node = new MListNode(trackName(i).c_str());
        for (int32 e = 0; e < kEventsPerTrack; e++) node->addEvent(new StackedTestEvent(double(e)));
        MTrackEvent* track = newTrack(node, i);
        list->addEvent(track);
        root->registerEventID(track);
    }
    return root;
}

int32 countTracks(MRoot* root) {
    TArray<MEvent*> tracks;
    if (root && root->getDataNode()) MGroupEvent::collectTracks(root->getDataNode(), tracks, true);
    return tracks.total();
}

std::string containerBytes(MRoot* root) {
    FMemoryStream stream;
    stream.setByteOrder(1);
    if (!root->writeProjectContainer(stream, kRootName)) return {};
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

std::string xmlBytes(MRoot* root) {
    FMemoryStream stream;
    if (!root->writeProjectXml(stream, kRootName, kDocumentTag)) return {};
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

MRoot* loadContainer(const std::string& bytes) {
    FMemoryStream stream;
    stream.setByteOrder(1);
    stream.writeRaw(bytes.data(), int64(bytes.size()));
    stream.rewind();
    FRootArchive archive(&stream);
    if (!archive.open(FRootArchive::kProjectType)) return nullptr;
    return static_cast<MRoot*>(archive.getRoot(kRootName, nullptr, "MRoot"));
}

MRoot* loadXml(const std::string& bytes) {
    FMemoryStream stream;
    stream.writeRaw(bytes.data(), int64(bytes.size()));
    stream.rewind();
    FXmlRootArchive reader(&stream, 0);
    if (!reader.read(kDocumentTag)) return nullptr;
    return static_cast<MRoot*>(reader.getRootReference(kRootName, "MRoot"));
}

// Arg 0: the container file; 1: XML.
void saveProject(benchmark::State& state) {
    UpdateHandler::instance(true);
    const bool xml = state.range(0) != 0;
    MRoot* root = newStoredProject();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string written = xml ? xmlBytes(root) : containerBytes(root);
        if (written.empty()) {
            state.SkipWithError("the save failed");
            break;
        }
        bytes = written.size();
        benchmark::DoNotOptimize(written.data());
    }
    state.SetLabel(xml ? "XML" : "container file");
    state.counters["bytes"] = double(bytes);
    state.counters["tracks/s"] =
        benchmark::Counter(double(kTracks), benchmark::Counter::kIsIterationInvariantRate);
    root->release();
    deliverAll();
}

void loadProject(benchmark::State& state) {
    UpdateHandler::instance(true);
    const bool xml = state.range(0) != 0;
    MRoot* source = newStoredProject();
    const std::string bytes = xml ? xmlBytes(source) : containerBytes(source);
    source->release();
    deliverAll();
    for (auto _ : state) {
        MRoot* back = xml ? loadXml(bytes) : loadContainer(bytes);
        state.PauseTiming();
        const int32 tracks = countTracks(back);
        if (back) back->release();
        deliverAll();
        state.ResumeTiming();
        if (tracks != kTracks) {
            state.SkipWithError(("the load gave " + std::to_string(tracks) + " tracks").c_str());
            break;
        }
    }
    state.SetLabel(xml ? "XML" : "container file");
    state.counters["bytes"] = double(bytes.size());
    state.counters["tracks/s"] =
        benchmark::Counter(double(kTracks), benchmark::Counter::kIsIterationInvariantRate);
}

// 1000 tracks of 10 parts, each part with a content node of its own: 10^4 nodes queued, then one
// update pass.
void deliverQueuedNodes(benchmark::State& state) {
    UpdateHandler::instance(true);
    MTrackList* list = nullptr;
    MRoot* root = newRoot(list);
    std::vector<MDataNode*> partNodes;
    for (int32 i = 0; i < kTracks; i++) {
        auto* node = new MPartNode(trackName(i).c_str());
        for (int32 p = 0; p < kPartsPerTrack; p++) {
            auto* content = new MPartNode(u"Part");
            node->addEvent(new BenchPart(content, 2.0 * p));
            partNodes.push_back(content);
            content->release();
        }
        list->addEvent(newTrack(node, i));
    }
    root->activate();
    deliverAll();
    for (auto _ : state) {
        state.PauseTiming();
        for (MDataNode* node : partNodes) {
            node->setDirty(MDataNode::UpdateContent);
            node->notifyChanged(1);
        }
        const size_t queued = root->getUpdater()->countQueuedNodes();
        state.ResumeTiming();
        deliverAll();
        if (queued != partNodes.size() || root->hasPendingUpdates()) {
            state.SkipWithError("the nodes were not queued and delivered in one pass");
            break;
        }
    }
    state.counters["nodes/s"] =
        benchmark::Counter(double(partNodes.size()), benchmark::Counter::kIsIterationInvariantRate);
    root->release();
    deliverAll();
}

// The same project, every part node and every track node queued, and one constraint pass over
// them; nothing is delivered while it is timed.
void testQueuedConstraints(benchmark::State& state) {
    UpdateHandler::instance(true);
    MTrackList* list = nullptr;
    MRoot* root = newRoot(list);
    std::vector<MDataNode*> queued;
    for (int32 i = 0; i < kTracks; i++) {
        auto* node = new MPartNode(trackName(i).c_str());
        for (int32 p = 0; p < kPartsPerTrack; p++) {
            auto* content = new MPartNode(u"Part");
            node->addEvent(new BenchPart(content, 2.0 * p));
            queued.push_back(content);
            content->release();
        }
        list->addEvent(newTrack(node, i));
        queued.push_back(node);
    }
    root->activate();
    deliverAll();
    for (MDataNode* node : queued) root->queueChangedNode(node);
    if (root->getUpdater()->countQueuedNodes() != queued.size())
        state.SkipWithError("the nodes were not queued");
    for (auto _ : state) root->getUpdater()->testConstraints(root, nullptr, {});
    state.counters["nodes/s"] =
        benchmark::Counter(double(queued.size()), benchmark::Counter::kIsIterationInvariantRate);
    deliverAll();
    root->release();
    deliverAll();
}

// Arg 1: one track list; 10: ten folders of 100 tracks, 'TLID' 0 to 9.
void renumberTracks(benchmark::State& state) {
    UpdateHandler::instance(true);
    const int32 folders = int32(state.range(0));
    MTrackList* list = nullptr;
    MRoot* root = newRoot(list);
    std::vector<MTrack*> connections;
    std::vector<MTrackList*> lists;
    if (folders <= 1) {
        lists.push_back(list);
    } else {
        for (int32 f = 0; f < folders; f++) {
            auto* inner = new MTrackList(u"Folder");
            list->addEvent(new MTrackEvent(inner));
            inner->release();
            lists.push_back(inner);
        }
    }
    for (int32 i = 0; i < kTracks; i++) {
        MTrackEvent* track = newTrack(new MListNode(trackName(i).c_str()), i);
        const int32 group = i % int32(lists.size());
        if (folders > 1) track->setAttributeInt(eventAttributeId("TLID"), group);
        lists[size_t(group)]->addEvent(track);
        connections.push_back(track->getTrack());
    }
    root->activate();
    deliverAll();
    for (auto _ : state) {
        state.PauseTiming();
        for (MTrack* connection : connections) connection->setMixerIndexDirect(0);
        state.ResumeTiming();
        root->renumberTracks();
    }
    int32 numbered = 0;
    for (MTrack* connection : connections)
        if (connection->getMixerIndex() > 0) numbered++;
    if (numbered != kTracks) state.SkipWithError("not every track was numbered");
    state.SetLabel(folders > 1 ? "ten folders by group" : "one track list");
    state.counters["tracks/s"] =
        benchmark::Counter(double(kTracks), benchmark::Counter::kIsIterationInvariantRate);
    root->release();
    deliverAll();
}

// One track of 10^3 events; one macro moves each by half a second. Each iteration undoes the
// macro and redoes it, each followed by its update pass.
void undoRedoMacro(benchmark::State& state) {
    UpdateHandler::instance(true);
    MTrackList* list = nullptr;
    MRoot* root = newRoot(list);
    auto* node = new MListNode(u"Track");
    std::vector<MEvent*> events;
    for (int32 e = 0; e < kMacroCommands; e++) {
        auto* event = new StackedTestEvent(double(e), MEvent::kStackByStart);
        node->addEvent(event);
        events.push_back(event);
    }
    list->addEvent(newTrack(node, 0));
    root->activate();
    deliverAll();
    auto* macro = new MMacroCommand;
    for (MEvent* event : events) macro->add(new MSimpleMoveCommand(event, node, event->getStart() + 0.5));
    if (!MCommand::perform(macro, u"Move", root)) state.SkipWithError("the macro failed");
    deliverAll();
    GActionProcessor* history = root->getActionProcessor();
    for (auto _ : state) {
        if (!history->undo()) {
            state.SkipWithError("undo failed");
            break;
        }
        deliverAll();
        if (!history->redo()) {
            state.SkipWithError("redo failed");
            break;
        }
        deliverAll();
    }
    if (events.back()->getStart() != double(kMacroCommands - 1) + 0.5)
        state.SkipWithError("redo lost a move");
    state.counters["commands/s"] =
        benchmark::Counter(2.0 * kMacroCommands, benchmark::Counter::kIsIterationInvariantRate);
    root->release();
    deliverAll();
}

} // namespace

BENCHMARK(saveProject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(loadProject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(deliverQueuedNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(testQueuedConstraints)->Unit(benchmark::kMillisecond);
BENCHMARK(renumberTracks)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(undoRedoMacro)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
