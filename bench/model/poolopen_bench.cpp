// Speed of opening a project of 10^4 takes, as the project reader meets it: a project folder
// with an "Audio" folder of 10^4 files (all there), ten tracks of 1000 audio events, each event
// playing a take of its own, and the pool holding the takes in its "Audio" folder.
// - poolOpen: the stored project (the binary container file, or the XML form) read back, then
//   the after-load sequence: `connectMedia(path, 1, 1)`, `removeUnusedMedia(null, false, true)`
//   and `resolveMissingFiles(false, true)`. This is the "pool opens" figure, and it should stay
//   under half a second; the tracks and events read with it are part of it;
// - afterLoad/stored: the after-load sequence alone on a project just read (the reading not timed);
//   afterLoad/storedTenthPlayed: the same with only every tenth take played, the others unused;
// - afterLoad/earlierProject: the same sequence on a project whose pool has no media yet, as one
//   saved by the earlier program opens: the 10^4 media of the events join the pool one by one.
// Building and releasing the projects is not timed. The counter gives media per second.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/archives/frootarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The audio of a take as the audio layer gives it, reduced to what opening a project asks of it:
// one file, looked for on disk, stored with the clip in both forms. It is its own stored object.
class PoolOpenDiskAudio : public PClipAudio {
public:
    CMOBJECT_CLASS(PoolOpenDiskAudio, PClipAudio)

    PoolOpenDiskAudio() = default;
    explicit PoolOpenDiskAudio(const FNPath& file) : path(new FNPath(file)) {}
    PoolOpenDiskAudio(const PoolOpenDiskAudio& other)
        : PClipAudio(other), path(other.path ? new FNPath(*other.path) : nullptr) {}
    ~PoolOpenDiskAudio() override {
        if (path) path->release();
    }
    CmObject* clone() const override { return new PoolOpenDiskAudio(*this); }

    bool save(CmArchive& archive) override {
        String text;
        if (path) path->getFullPath(text);
        archive.getStream()->writeStringRecord(text);
        return archive.checkStream() == 0;
    }
    bool load(CmArchive& archive) override {
        String text;
        if (!archive.getStream()->readStringRecord(text)) return false;
        setText(text);
        return archive.checkStream() == 0;
    }
    bool storeAttributes(FAttributes& attributes) override {
        String text;
        if (path) path->getFullPath(text);
        return attributes.setString(kPathKey, text.text16());
    }
    bool restoreAttributes(FAttributes& attributes) override {
        String text;
        attributes.getString(kPathKey, text);
        setText(text);
        return true;
    }

    int64 getFrameCount() const override { return 44100; }
    float getSampleRate() const override { return 44100.0f; }
    int32 getChannelCount() const override { return 1; }
    int32 getSampleSize() const override { return 24; }
    int32 countFiles() const override { return path ? 1 : 0; }
    FNPath* getFilePath(int32 index) const override { return index == 0 ? path : nullptr; }
    bool setFilePath(int32 index, const FNPath& file) override {
        if (index != 0) return false;
        if (path) path->release();
        path = new FNPath(file);
        return true;
    }
    bool fileExists(int32) const override {
        FNFileSystem* files = FNFileSystem::instance();
        return path && files && files->fileExists(path);
    }
    bool isBeingWritten() const override { return false; }
    bool isRecording() const override { return false; }
    bool deleteFiles(bool) override { return false; }
    IMediaAttributes* getFileAttributes() const override { return nullptr; }
    const char16* getFileUID(int32) const override { return u""; }
    void setFileUID(int32, const char16*) override {}
    FObject* getSource() const override { return const_cast<PoolOpenDiskAudio*>(this); }
    PClipAudio* copyRange(int64, int64) const override { return nullptr; }
    bool updateFrameCount() override { return false; }
    void flush() override {}

private:
    static constexpr const char8* kPathKey = "Path";
    void setText(const String& text) {
        if (path) path->release();
        path = text.isEmpty() ? nullptr : new FNPath(text.text16(), FPath::kFile);
    }
    FNPath* path = nullptr;
};

constexpr int32 kPoolOpenMedia = 10000;
constexpr int32 kPoolOpenTracks = 10;
constexpr const char8* kPoolOpenRootName = "Arrangement1";
constexpr const char8* kPoolOpenDocumentTag = "Project";

// A private folder "show" with "Audio/take<i>.wav" for every take, made once per run.
struct PoolOpenFolder {
    PoolOpenFolder() {
        char pattern[] = "/tmp/poolopen-XXXXXX";
        if (!::mkdtemp(pattern)) return;
        root = pattern;
        ::mkdir((root + "/show").c_str(), 0700);
        ::mkdir((root + "/show/Audio").c_str(), 0700);
        for (int32 i = 0; i < kPoolOpenMedia; i++)
            if (FILE* file = std::fopen(native(take(i)).c_str(), "wb")) std::fclose(file);
    }
    ~PoolOpenFolder() {
        if (!root.empty()) std::system(("rm -rf '" + root + "'").c_str());
    }
    static std::string take(int32 index) { return "show/Audio/take" + std::to_string(index) + ".wav"; }
    std::string native(const std::string& relative) const { return root + "/" + relative; }
    FNPath path(const std::string& relative, int16 kind) const {
        String text = FNFileSystem::fromNativePath(native(relative).c_str());
        return FNPath(text.text16(), kind);
    }
    std::string root;
};

PoolOpenFolder& poolOpenFolder() {
    static PoolOpenFolder folder;
    return folder;
}

FNPath poolOpenDocument() {
    return poolOpenFolder().path("show/show.rlpr", FPath::kFile);
}

// The project as it was saved: working in "show", stored at "show/show.rlpr"; with inPool the
// takes are in the pool, otherwise only the events know them. With playedEvery k only every k-th
// take is played: the others are in the pool (inPool), unused.
MRoot* newPoolOpenProject(bool inPool, int32 playedEvery = 1) {
    const PoolOpenFolder& folder = poolOpenFolder();
    auto* root = new MRoot(nullptr);
    root->setLength(3600.0);
    auto* working = new FNPath(folder.path("show", FPath::kFolder));
    root->setWorkingDirectory(working);
    working->release();
    auto* list = new MTrackList(u"Tracks");
    root->setDataNode(list);
    list->release();
    const int32 perTrack = kPoolOpenMedia / kPoolOpenTracks;
    for (int32 t = 0; t < kPoolOpenTracks; t++) {
        auto* node = new MListNode(u"Track");
        for (int32 e = 0; e < perTrack; e++) {
            const FNPath file = folder.path(PoolOpenFolder::take(t * perTrack + e), FPath::kFile);
            auto* audio = new PoolOpenDiskAudio(file);
            auto* clip = new PAudioClip(audio);
            audio->release();
            // Takes are recordings: the pool keeps them in the Trash while no event plays them.
            clip->setStateFlag(PMediaDescriptor::kRecorded, true);
            if ((t * perTrack + e) % playedEvery != 0) {
                if (inPool) root->getPool()->insertMedium(clip);
                clip->release();
                continue;
            }
            auto* event = new MAudioEvent(clip);
            event->setStart(double(e) * 2.0);
            event->setLength(1.0);
            node->addEvent(event);
            clip->release();
        }
        // A track the mixer plays: the XML form brings no track without a connection back.
        auto* track = new MTrackEvent(node, new MTrack(nullptr, PDeviceConnection("Mixer", t + 1)));
        track->getTrack()->release();
        node->release();
        list->addEvent(track);
    }
    // The events' takes join the pool as they do when it looks at its media.
    if (inPool) {
        std::vector<PPool::MediaUse> uses;
        root->getPool()->collectMediaUse(uses);
    }
    const FNPath document = poolOpenDocument();
    root->getPool()->setDocumentPath(&document);
    return root;
}

std::string poolOpenBytes(MRoot* root, bool xml) {
    FMemoryStream stream;
    if (!xml) stream.setByteOrder(1);
    const bool written = xml ? root->writeProjectXml(stream, kPoolOpenRootName, kPoolOpenDocumentTag)
                             : root->writeProjectContainer(stream, kPoolOpenRootName);
    if (!written) return {};
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

MRoot* poolOpenRead(const std::string& bytes, bool xml) {
    FMemoryStream stream;
    if (!xml) stream.setByteOrder(1);
    stream.writeRaw(bytes.data(), int64(bytes.size()));
    stream.rewind();
    if (xml) {
        FXmlRootArchive reader(&stream, 0);
        if (!reader.read(kPoolOpenDocumentTag)) return nullptr;
        return static_cast<MRoot*>(reader.getRootReference(kPoolOpenRootName, "MRoot"));
    }
    FRootArchive archive(&stream);
    if (!archive.open(FRootArchive::kProjectType)) return nullptr;
    return static_cast<MRoot*>(archive.getRoot(kPoolOpenRootName, nullptr, "MRoot"));
}

// What the project reader runs once the project is read; false when the media did not connect.
bool poolOpenAfterLoad(MRoot* root) {
    PPool* pool = root ? root->getPool() : nullptr;
    if (!pool) return false;
    const FNPath document = poolOpenDocument();
    if (!pool->connectMedia(&document, 1, 1)) return false;
    pool->removeUnusedMedia(nullptr, false, true);
    pool->resolveMissingFiles(false, true);
    return true;
}

// Every played take in the pool, online (the unused ones left it after the load).
const char* poolOpenFault(MRoot* root, int32 playedEvery = 1) {
    PPool* pool = root ? root->getPool() : nullptr;
    if (!pool) return "the project did not read";
    const int32 played = kPoolOpenMedia / playedEvery;
    if (pool->countMedia() != played) return "the pool does not hold every played take";
    for (int32 index : {0, played / 2, played - 1})
        if (!pool->getMediumAt(index)->checkOnline()) return "a take is not online";
    return nullptr;
}

void poolOpenRelease(MRoot* root) {
    if (root) root->release();
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
}

// Arg 0: the container file; 1: XML.
void poolOpen(benchmark::State& state) {
    UpdateHandler::instance(true);
    const bool xml = state.range(0) != 0;
    MRoot* source = newPoolOpenProject(true);
    const std::string bytes = poolOpenBytes(source, xml);
    poolOpenRelease(source);
    for (auto _ : state) {
        MRoot* root = poolOpenRead(bytes, xml);
        const bool connected = poolOpenAfterLoad(root);
        state.PauseTiming();
        const char* fault = connected ? poolOpenFault(root) : "the media did not connect";
        poolOpenRelease(root);
        state.ResumeTiming();
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
    }
    state.SetLabel(xml ? "XML" : "container file");
    state.counters["bytes"] = double(bytes.size());
    state.counters["media/s"] =
        benchmark::Counter(double(kPoolOpenMedia), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(poolOpen)->ArgName("xml")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// earlier: an earlier program's project, whose takes only its events know; otherwise a project
// read back from its container file, in which only every playedEvery-th take is played.
void afterLoad(benchmark::State& state, bool earlier, int32 playedEvery) {
    UpdateHandler::instance(true);
    std::string bytes;
    if (!earlier) {
        MRoot* source = newPoolOpenProject(true, playedEvery);
        bytes = poolOpenBytes(source, false);
        poolOpenRelease(source);
    }
    for (auto _ : state) {
        state.PauseTiming();
        MRoot* root = earlier ? newPoolOpenProject(false) : poolOpenRead(bytes, false);
        state.ResumeTiming();
        const bool connected = poolOpenAfterLoad(root);
        state.PauseTiming();
        const char* fault = connected ? poolOpenFault(root, playedEvery) : "the media did not connect";
        poolOpenRelease(root);
        state.ResumeTiming();
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
    }
    state.counters["media/s"] =
        benchmark::Counter(double(kPoolOpenMedia), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(afterLoad, stored, false, 1)->Unit(benchmark::kMillisecond);
// Most takes of a session are never used: the unused recordings go to the Trash, then leave.
BENCHMARK_CAPTURE(afterLoad, storedTenthPlayed, false, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(afterLoad, earlierProject, true, 1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

CMOBJECT_REGISTER(PoolOpenDiskAudio, CmObject, 0)

int main(int argc, char** argv) {
    // The clips store their audio, which reads back as such.
    PClipAudio::setMaker(nullptr, "PoolOpenDiskAudio");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
