// Clips over the stream layer's audio: what a clip made from a stream, a cluster or nothing
// answers, a clip whose cluster travels through both stored forms, and the converter between
// paths and clips.
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/streams/audiocluster.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/audio/streams/audiomemorystream.h"
#include "sequencer/audio/streams/pathtoaudioclipconverter.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/audio/commands/paudioreplacecommand.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudioslices.h"
#include "sequencer/model/media/imediaattributes.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

AudioMemoryStream* memoryStream(int64 frames, float rate) {
    auto* memory = new AudioMemoryStream;
    memory->setChannelCount(2);
    memory->setSampleRate(rate);
    memory->setFrameCount(frames);
    return memory;
}

class ClusterClips : public testing::Test {
protected:
    void SetUp() override { AudioClusterClipAudio::install(); }
    void TearDown() override { PClipAudio::setMaker(nullptr, nullptr); }
};

TEST_F(ClusterClips, aClipWrapsWhatTheStreamLayerGivesIt) {
    struct Case {
        const char* source;
        bool wrapped;
    } cases[] = {{"stream", true}, {"cluster", true}, {"other object", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        AudioMemoryStream* memory = memoryStream(480, 48000.0f);
        FObject* source = memory;
        AudioCluster* cluster = nullptr;
        FAttributes* other = nullptr;
        if (std::string(c.source) == "cluster") source = cluster = new AudioCluster(memory);
        if (std::string(c.source) == "other object") source = other = new FAttributes;
        auto* clip = new PAudioClip(source);
        EXPECT_EQ(clip->getAudio() != nullptr, c.wrapped);
        EXPECT_EQ(clip->getFrameCount(), c.wrapped ? 480 : 0);
        EXPECT_FLOAT_EQ(clip->getSampleRate(), c.wrapped ? 48000.0f : 0.0f);
        EXPECT_EQ(clip->getChannelCount(), c.wrapped ? 2 : 0);
        if (c.wrapped) {
            EXPECT_DOUBLE_EQ(1.0 / clip->getClipDomain().period, 48000.0);
        }
        clip->release();
        if (cluster) cluster->release();
        if (other) other->release();
        memory->release();
    }
}

TEST_F(ClusterClips, theClusterTravelsWithTheClipInBothForms) {
    AudioMemoryStream* memory = memoryStream(960, 44100.0f);
    auto* clip = new PAudioClip(static_cast<FObject*>(memory));
    memory->release();
    auto* event = new MAudioEvent(clip);
    event->setLength(960.0);

    FMemoryStream bytes;
    {
        CmBinaryArchive writer(&bytes, true);
        ASSERT_TRUE(writer.writeObject(event));
    }
    bytes.rewind();
    CmBinaryArchive reader(&bytes, false);
    CmObject* read = reader.readObject("MAudioEvent");
    ASSERT_NE(read, nullptr);
    PAudioClip* back = static_cast<MAudioEvent*>(read)->getClip();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getFrameCount(), 960);
    EXPECT_FLOAT_EQ(back->getSampleRate(), 44100.0f);
    read->release();

    auto* tree = new FAttributes;
    ASSERT_TRUE(clip->storeAttributes(*tree));
    auto* restored = new PAudioClip;
    EXPECT_TRUE(restored->restoreAttributes(*tree));
    EXPECT_EQ(restored->getFrameCount(), 960);
    restored->release();
    tree->release();
    event->release();
    clip->release();
}

// The path-to-clip converter: a path of a readable audio file becomes a clip over it (asked for
// as the clip or any of its bases), a clip with a path gives its path back; nothing else.
TEST_F(ClusterClips, pathsOfReadableAudioFilesAndClipsConvertIntoEachOther) {
    useWaveFiles();
    TempFolder folder("pathtoclip");
    ASSERT_TRUE(folder.ok());
    const WaveSpec spec{.channels = 1, .bits = 16, .rate = 44100};
    ASSERT_TRUE(writeWave(folder.nativeOf("take.wav"), spec, sampleBytes(spec, 500)));
    {
        FILE* text = std::fopen(folder.nativeOf("notes.wav").c_str(), "w");
        ASSERT_NE(text, nullptr);
        std::fputs("not a wave file at all", text);
        std::fclose(text);
    }
    auto* take = new FNPath(folder.path("take.wav"));
    auto* notes = new FNPath(folder.path("notes.wav"));
    auto* missing = new FNPath(folder.path("missing.wav"));
    auto* clip = new PAudioClip(static_cast<FObject*>(take));
    auto* empty = new PAudioClip;
    auto* other = new FAttributes;
    struct Case {
        const char* what;
        FObject* source;
        const char8* target;
        bool converts;
    } cases[] = {
        {"wave to clip", take, "PAudioClip", true},     {"wave to a base", take, "MDataNode", true},
        {"wave to any object", take, "CmObject", true}, {"wave to a path", take, "FNPath", false},
        {"text file", notes, "PAudioClip", false},      {"missing file", missing, "PAudioClip", false},
        {"clip to path", clip, "FNPath", true},         {"clip to plain path", clip, "FPath", true},
        {"clip to clip", clip, "PAudioClip", false},    {"clip without path", empty, "FNPath", false},
        {"other object", other, "PAudioClip", false},
    };
    auto* converter = new PathToAudioClipConverter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(converter->canConvert(c.source, c.target), c.converts ? kResultOk : kResultFalse);
        FUnknown* made = converter->convert(c.source, c.target);
        EXPECT_EQ(made != nullptr, c.converts);
        if (auto* madeClip = castToAudioClip(castToCmObject(made))) {
            EXPECT_EQ(madeClip->getFrameCount(), 500);
            EXPECT_TRUE(madeClip->getPath()->isEqual(take));
        } else if (CmObject* path = castToCmObject(made)) {
            EXPECT_TRUE(path->isTypeOf("FNPath"));
            EXPECT_TRUE(path->isEqual(take));
        }
        if (made) made->release();
    }
    converter->release();
    other->release();
    empty->release();
    clip->release();
    missing->release();
    notes->release();
    take->release();
}

// A clip over a file takes the file's origin time (without a transport: as the file keeps it),
// its slice list goes into the file's attributes, and a Wave file, which keeps no loops, leaves
// the loop to the clip.
TEST_F(ClusterClips, aClipSharesOriginTimeSlicesAndLoopWithItsFile) {
    useWaveFiles();
    TempFolder folder("cliporigin");
    ASSERT_TRUE(folder.ok());
    const WaveSpec spec{.channels = 1, .bits = 16, .rate = 48000};
    ASSERT_TRUE(writeWave(folder.nativeOf("take.wav"), spec, sampleBytes(spec, 100)));
    auto* path = new FNPath(folder.path("take.wav"));
    auto* clip = new PAudioClip(static_cast<FObject*>(path));
    path->release();
    ASSERT_NE(clip->getFileAttributes(), nullptr);
    EXPECT_DOUBLE_EQ(clip->getOriginTime(), 0.0);
    clip->getFileAttributes()->setAttribute(AudioFileAttributes::kAudioOriginTime, FTaggedValue(7200.25), 2);
    clip->readFileAttributes();
    EXPECT_DOUBLE_EQ(clip->getOriginTime(), 7200.25);

    auto* slices = new PAudioSlices;
    slices->slices.resize(3);
    for (size_t i = 0; i < 3; ++i) slices->slices[i].position = int32(i) * 10;
    clip->setSlices(slices);
    PAudioSlices* inFile = clip->getAudio()->readFileSlices();
    ASSERT_NE(inFile, nullptr);
    EXPECT_EQ(inFile->slices.size(), 3u);
    inFile->release();
    clip->setSlices(nullptr);
    EXPECT_EQ(clip->getAudio()->readFileSlices(), nullptr);
    EXPECT_EQ(clip->getSlices(), nullptr);

    int64 left = -1, right = -1;
    clip->getLoopPoints(left, right);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 100);
    clip->setLoopPoints(10, 90);
    clip->getLoopPoints(left, right);
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 90);
    clip->release();
}

// An origin time given to the clip goes into its Broadcast Wave file's header, where a new reader
// finds it; a time of the same sample writes nothing, and a file still being recorded is left to
// its recording.
TEST_F(ClusterClips, anOriginTimeGivenToTheClipReachesItsFilesHeader) {
    useWaveFiles();
    TempFolder folder("cliporiginset");
    ASSERT_TRUE(folder.ok());
    const WaveSpec spec{.channels = 1, .bits = 16, .rate = 48000, .bext = true};
    ASSERT_TRUE(writeWave(folder.nativeOf("take.wav"), spec, sampleBytes(spec, 100)));
    const auto clipOf = [&] {
        auto* path = new FNPath(folder.path("take.wav"));
        auto* made = new PAudioClip(static_cast<FObject*>(path));
        path->release();
        return made;
    };
    PAudioClip* clip = clipOf();
    clip->setOriginTime(3600.5);
    EXPECT_DOUBLE_EQ(clip->getOriginTime(), 3600.5);
    clip->release();
    PAudioClip* reread = clipOf();
    EXPECT_DOUBLE_EQ(reread->getOriginTime(), 3600.5);

    AudioCluster* cluster = static_cast<AudioClusterClipAudio*>(reread->getAudio())->getCluster();
    ASSERT_TRUE(cluster && cluster->countAudioFiles() > 0);
    AudioFile* file = cluster->getAudioFileAt(0);
    ASSERT_NE(file, nullptr);
    file->setStateFlag(AudioFile::kModified, false);
    reread->setOriginTime(3600.5 + 0.1 / 48000.0);
    EXPECT_FALSE(file->hasStateFlag(AudioFile::kModified)) << "the same sample";
    file->setWriting(true);
    reread->setOriginTime(10.0);
    file->setWriting(false);
    EXPECT_DOUBLE_EQ(reread->getOriginTime(), 10.0) << "the clip keeps the time";
    double inFile = 0.0;
    ASSERT_TRUE(file->getFloatAttribute(AudioFileAttributes::kAudioOriginTime, inFile));
    EXPECT_DOUBLE_EQ(inFile, 3600.5) << "a file being recorded is left alone";
    reread->release();
}

// A header that cannot be written (the file's place now holds a folder) is no success: the clip's
// audio answers false and its file stays marked modified, its origin time only in memory.
TEST_F(ClusterClips, anOriginTimeTheHeaderCannotTakeIsReportedAsFailed) {
    useWaveFiles();
    TempFolder folder("cliporiginfail");
    ASSERT_TRUE(folder.ok());
    const WaveSpec spec{.channels = 1, .bits = 16, .rate = 48000, .bext = true};
    ASSERT_TRUE(writeWave(folder.nativeOf("take.wav"), spec, sampleBytes(spec, 100)));
    auto* path = new FNPath(folder.path("take.wav"));
    auto* clip = new PAudioClip(static_cast<FObject*>(path));
    path->release();
    auto* audio = static_cast<AudioClusterClipAudio*>(clip->getAudio());
    ASSERT_NE(audio, nullptr);
    AudioCluster* cluster = audio->getCluster();
    ASSERT_TRUE(cluster && cluster->countAudioFiles() > 0);
    AudioFile* file = cluster->getAudioFileAt(0);
    ASSERT_NE(file, nullptr);
    double before = 0.0;
    audio->getOriginTime(before);
    ASSERT_EQ(std::remove(folder.nativeOf("take.wav").c_str()), 0);
    folder.makeFolder("take.wav");
    ASSERT_TRUE(folder.exists("take.wav"));
    EXPECT_FALSE(audio->setOriginTime(20.0));
    EXPECT_TRUE(file->hasStateFlag(AudioFile::kModified));
    clip->release();
}

TEST_F(ClusterClips, aPartialCopySharesTheStream) {
    AudioMemoryStream* memory = memoryStream(1000, 48000.0f);
    auto* clip = new PAudioClip(static_cast<FObject*>(memory));
    memory->release();
    PAudioClip* part = clip->copyRange(100, 300, nullptr);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getFrameCount(), 300);
    part->release();
    clip->release();
}

// A recording's overview is built live into an overview file in the folder asked for: what it is
// fed it reports as new, finishing completes the file (which then matches its audio), and a take
// that is thrown away takes the file with it. Audio without a file has no overview.
TEST_F(ClusterClips, theFilesOverviewIsBuiltLiveIntoTheImagesFolder) {
    useWaveFiles();
    TempFolder folder("cliplive");
    ASSERT_TRUE(folder.ok());
    folder.makeFolder("Images");
    const FNPath images = folder.path("Images", FPath::kFolder);
    const WaveSpec mono{.channels = 1, .bits = 16, .rate = 48000};
    constexpr int32 kFrames = 4096;
    ASSERT_TRUE(writeWave(folder.nativeOf("take.wav"), mono, sampleBytes(mono, kFrames)));
    for (bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "finished" : "discarded");
        auto* path = new FNPath(folder.path("take.wav"));
        auto* clip = new PAudioClip(static_cast<FObject*>(path));
        path->release();
        ASSERT_NE(clip->getAudio(), nullptr);
        PClipLiveOverview* overview = clip->getAudio()->startLiveOverview(images);
        ASSERT_NE(overview, nullptr);
        ASSERT_NE(overview->getPath(), nullptr);
        EXPECT_TRUE(overview->getPath()->isInside(images));
        FNPath overviewFile(*overview->getPath());

        const std::vector<float> samples(kFrames, 0.5f);
        int64 first = -1, end = -1;
        EXPECT_FALSE(overview->getNewRange(first, end)) << "nothing fed yet";
        ASSERT_TRUE(overview->addFrames(samples.data(), kFrames));
        ASSERT_TRUE(overview->getNewRange(first, end));
        EXPECT_EQ(first, 0);
        EXPECT_GT(end, 0);
        EXPECT_LE(end, kFrames);
        if (kept) {
            EXPECT_TRUE(overview->finish()) << "the overview holds the whole file";
            EXPECT_TRUE(nativeFileSystem().exists(&overviewFile));
        } else {
            overview->discard();
            EXPECT_FALSE(nativeFileSystem().exists(&overviewFile));
        }
        overview->release();
        clip->release();
    }

    AudioMemoryStream* memory = memoryStream(480, 48000.0f);
    auto* unnamed = new PAudioClip(static_cast<FObject*>(memory));
    memory->release();
    ASSERT_NE(unnamed->getAudio(), nullptr);
    EXPECT_EQ(unnamed->getAudio()->startLiveOverview(images), nullptr);
    unnamed->release();
}

} // namespace

// A replace command on a clip over the stream layer's cluster: the segments change, the kept
// range refers to the same stream, and undo and redo give back the cluster's stored form.
TEST_F(ClusterClips, aReplaceCommandEditsTheClustersSegments) {
    AudioMemoryStream* memory = memoryStream(1000, 48000.0f);
    auto* cluster = new AudioCluster(memory);
    auto* clip = new PAudioClip(static_cast<FObject*>(cluster));
    AudioMemoryStream* newAudio = memoryStream(300, 48000.0f);
    auto stored = [cluster] {
        auto* tree = new FAttributes;
        cluster->storeAttributes(*tree);
        FMemoryStream bytes;
        {
            CmBinaryArchive writer(&bytes, true);
            writer.writeObject(tree);
        }
        tree->release();
        // The segments: a memory stream is no file, so the cluster keeps the new audio among its
        // substreams after an undo; files that no segment plays go.
        const std::string all(static_cast<const char*>(bytes.getData()), size_t(bytes.getSize()));
        const size_t at = all.find("Segments");
        return at == std::string::npos ? all : all.substr(at);
    };
    const std::string before = stored();
    auto* command = new PAudioReplaceCommand(clip, 100, 200, 300, newAudio);
    ASSERT_TRUE(MCommand::execute(command));
    EXPECT_EQ(clip->getFrameCount(), 1100);
    EXPECT_EQ(cluster->getSegments().count(), 3);
    ASSERT_NE(command->getUndoData(), nullptr);
    EXPECT_TRUE(command->getUndoData()->isTypeOf("AudioCluster"));
    EXPECT_EQ(static_cast<AudioCluster*>(command->getUndoData())->getFrameCount(), 200);
    const std::string after = stored();
    ASSERT_TRUE(MCommand::unexecute(command));
    EXPECT_EQ(clip->getFrameCount(), 1000);
    EXPECT_TRUE(stored() == before);
    ASSERT_TRUE(command->performStep(MCommand::kRedo));
    EXPECT_TRUE(stored() == after);
    command->release();
    clip->release();
    cluster->release();
    memory->release();
}
