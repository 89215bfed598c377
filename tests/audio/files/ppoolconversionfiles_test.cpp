// The pool's conforming and converting over real Wave files and the real audio services: every
// file written is checked by outside tools (soxi, sndfile-info and the others of audiofilecheck.h)
// for the rate, bit depth, channels and frame count asked for; a cancel after two of five files
// leaves no new file; an edit version keeps its shared file; the origin stamp keeps its samples.
#include "sequencer/audio/files/audiofileservices.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/media/iaudioservices.h"
#include "sequencer/model/media/ipoolwindows.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/ppoolconversion.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/model/fakepoolwindows.h"
#include "tests/support/model/fixedrateprovider.h"
#include "tests/support/model/poolhelpers.h"
#include "tests/support/outsidetool.h"
#include "tests/support/scriptedalerts.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Frames of each source: less than one copy block, so each file reports two progress positions.
constexpr int64 kConversionSourceFrames = 20000;

struct ConversionRootDeleter {
    void operator()(MRoot* root) const { root->release(); }
};

// The bit depth soxi and sndfile-info report; -1 when one does not say.
int conversionSoxiBits(const std::string& native) {
    ToolRun run = runTool({"soxi", "-b", native});
    return run.exitCode == 0 ? std::atoi(run.output.c_str()) : -1;
}

int conversionSndfileBits(const std::string& native) {
    ToolRun run = runTool({"sndfile-info", native});
    const std::string::size_type at = run.output.find("Bit Width");
    if (at == std::string::npos) return -1;
    const std::string::size_type colon = run.output.find(':', at);
    return colon == std::string::npos ? -1 : std::atoi(run.output.c_str() + colon + 1);
}

std::set<std::string> conversionFilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

// A project at 44100 Hz and 16 bits in a temporary folder, with the real audio services.
class PoolConversionFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(toolInstalled("soxi"));
        ASSERT_TRUE(toolInstalled("sndfile-info"));
        ASSERT_TRUE(folder.ok());
        useWaveFiles();
        AudioClusterClipAudio::install();
        previous = IAudioServices::install(&AudioFileServices::instance());
        folder.makeFolder("project");
        folder.makeFolder("project/Audio");
        root.reset(new MRoot(nullptr));
        setPoolWorkingFolder(*root, folder.path("project", FPath::kFolder));
        root->setSampleRateProvider(&provider);
        addPoolTrackList(*root);
        pool = root->getPool();
        ASSERT_NE(pool, nullptr);
    }
    void TearDown() override {
        for (PAudioClip* clip : clips) clip->release();
        root.reset();
        IAudioServices::install(previous);
        PClipAudio::setMaker(nullptr, nullptr);
    }

    // A pool clip over a new Wave file at the relative path.
    PAudioClip* clipOver(const std::string& relative, const WaveSpec& wave, double originSeconds = 0.0) {
        const std::string native = folder.nativeOf(relative);
        SharedPtr<AudioFile> file = waveFileAt(native, true);
        applySpec(*file, wave);
        if (originSeconds > 0.0) file->setOriginTime(originSeconds);
        AudioStreamHandle* stream = file->createDataStream(3);
        EXPECT_NE(stream, nullptr);
        if (!stream || !writeAndClose(stream, wave, sampleBytes(wave, kConversionSourceFrames)))
            return nullptr;
        auto* path = new FNPath(folder.path(relative));
        auto* clip = new PAudioClip(static_cast<FObject*>(path));
        path->release();
        clips.push_back(clip);
        EXPECT_NE(clip->getAudio(), nullptr);
        EXPECT_TRUE(pool->addMedia(clip));
        return clip;
    }
    std::string fileOf(PAudioClip* clip) const {
        return clip->getFile(0) ? nativeText(*clip->getFile(0)) : "";
    }

    // The file passes the outside tools with the rate, depth and channels asked for, and the
    // frames of a 20000-frame source at sourceRate: a rate change keeps the length in time to a
    // frame, which every tool must then agree on.
    void expectFile(const std::string& native, int rate, int bits, int channels, double sourceRate) {
        SCOPED_TRACE(native);
        const double frames = double(kConversionSourceFrames) * rate / sourceRate;
        AudioFileFacts facts;
        ASSERT_TRUE(AudioFileServices::instance().probeFile(
            FNPath(FNFileSystem::fromNativePath(native.c_str()).text16(), FPath::kFile), facts));
        EXPECT_LE(std::fabs(double(facts.frameCount) - frames), 1.0);
        ExpectedAudio expected;
        expected.channels = channels;
        expected.sampleRate = rate;
        expected.frames = facts.frameCount;
        EXPECT_TRUE(checkAudioFile(native, expected));
        EXPECT_EQ(conversionSoxiBits(native), bits);
        EXPECT_EQ(conversionSndfileBits(native), bits);
    }

    TempFolder folder{"poolconversion"};
    FixedRateProvider provider{44100.0, 16};
    std::unique_ptr<MRoot, ConversionRootDeleter> root;
    PPool* pool = nullptr;
    std::vector<PAudioClip*> clips;
    IAudioServices* previous = nullptr;
    FakePoolWindows windows;
};

// Conforming to 44100 Hz and 16 bits: a rate change, a depth raised, both; replaced in place
// (silent) or kept beside the old file ("Keep").
TEST_F(PoolConversionFilesTest, conformedFilesHaveTheProjectsRateAndDepth) {
    struct Case {
        const char* name;
        int sourceRate;
        int sourceBits;
        int channels;
        bool silent;
    };
    const Case cases[] = {
        {"rate", 48000, 16, 2, true},
        {"depth", 44100, 8, 1, true},
        {"rate and depth", 48000, 8, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveSpec wave;
        wave.rate = c.sourceRate;
        wave.bits = c.sourceBits;
        wave.channels = c.channels;
        const std::string relative = std::string("project/Audio/") + c.name + ".wav";
        PAudioClip* clip = clipOver(relative, wave);
        ASSERT_NE(clip, nullptr);
        ScriptedAlerts alerts({1});
        const std::vector<PMediaDescriptor*> list{clip};
        EXPECT_TRUE(pool->conformFiles(&list, true, c.silent));
        EXPECT_EQ(fileOf(clip) == folder.nativeOf(relative), c.silent) << "silent replaces in place";
        expectFile(fileOf(clip), 44100, 16, c.channels, c.sourceRate);
        EXPECT_EQ(clip->getSampleRate(), 44100.0f);
        if (!c.silent)
            expectFile(folder.nativeOf(relative), c.sourceRate, c.sourceBits, c.channels, c.sourceRate);
        pool->removeMedium(clip);
    }
}

// Five files, the progress cancelled after the second: no new file, every clip on its old file.
// An edit version sharing a file keeps it while its partner is conformed.
TEST_F(PoolConversionFilesTest, aCancelLeavesNothingAndEditVersionsKeepTheirFile) {
    WaveSpec wave;
    wave.rate = 48000;
    std::vector<PAudioClip*> five;
    for (int i = 0; i < 5; ++i) {
        five.push_back(clipOver("project/Audio/take" + std::to_string(i) + ".wav", wave));
        ASSERT_NE(five.back(), nullptr);
    }
    const std::set<std::string> before = conversionFilesIn(folder.nativeOf("project/Audio"));
    windows.cancelProgressAt(4);
    {
        ScriptedAlerts alerts;
        EXPECT_FALSE(pool->conformFiles(nullptr, false, true));
    }
    EXPECT_EQ(conversionFilesIn(folder.nativeOf("project/Audio")), before);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(fileOf(five[size_t(i)]),
                  folder.nativeOf("project/Audio/take" + std::to_string(i) + ".wav"));
        EXPECT_EQ(five[size_t(i)]->getSampleRate(), 48000.0f);
    }
    for (PAudioClip* clip : five) pool->removeMedium(clip);

    windows.cancelProgressAt(-1);
    PAudioClip* clip = clipOver("project/Audio/shared.wav", wave);
    ASSERT_NE(clip, nullptr);
    auto* version = static_cast<PAudioClip*>(clip->clone());
    clips.push_back(version);
    ASSERT_TRUE(pool->addMedia(version));
    ScriptedAlerts alerts;
    const std::vector<PMediaDescriptor*> list{clip};
    EXPECT_TRUE(pool->conformFiles(&list, false, true));
    EXPECT_EQ(fileOf(version), folder.nativeOf("project/Audio/shared.wav"));
    EXPECT_NE(fileOf(clip), fileOf(version));
    expectFile(fileOf(version), 48000, 16, 2, 48000.0);
    expectFile(fileOf(clip), 44100, 16, 2, 48000.0);
    EXPECT_TRUE(clip->getStateFlags() & PMediaDescriptor::kNewFile);
}

// Converting with chosen options to 44100 Hz and 16 bits: as a new medium, replacing the file in
// place, and as new files the clips take; the origin stamp keeps its sample count.
TEST_F(PoolConversionFilesTest, convertedFilesHaveTheChosenFormat) {
    struct Case {
        const char* name;
        int32 option;
        int32 channels;
        std::vector<int32> answers;
    };
    const Case cases[] = {
        {"new files", PConvertOptions::kNewFiles, -1, {}},
        {"replace files", PConvertOptions::kReplaceFiles, 1, {1}},
        {"new and replace in pool", PConvertOptions::kNewAndReplaceInPool, 2, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveSpec wave;
        wave.rate = 48000;
        wave.bits = 24;
        wave.bext = true;
        const std::string relative = std::string("project/Audio/") + c.name + ".wav";
        PAudioClip* clip = clipOver(relative, wave, 1.0);
        ASSERT_NE(clip, nullptr);
        PConvertOptions options;
        options.sampleRate = 44100.0;
        options.bitDepth = 16;
        options.sampleFormat = 1;
        options.channels = c.channels;
        options.replaceOption = c.option;
        windows.answerConvertOptions(&options);
        const int32 media = pool->countMedia();
        ScriptedAlerts alerts(c.answers);
        const std::vector<PMediaDescriptor*> list{clip};
        EXPECT_TRUE(pool->convertFiles(&list));
        const int channels = c.channels > 0 ? c.channels : 2;
        PAudioClip* converted = clip;
        if (c.option == PConvertOptions::kNewFiles) {
            ASSERT_EQ(pool->countMedia(), media + 1);
            converted = castToAudioClip(pool->getMedia(media));
            ASSERT_NE(converted, nullptr);
            expectFile(fileOf(clip), 48000, 24, 2, 48000.0);
        } else if (c.option == PConvertOptions::kReplaceFiles) {
            EXPECT_EQ(fileOf(clip), folder.nativeOf(relative));
        } else {
            EXPECT_NE(fileOf(clip), folder.nativeOf(relative));
            expectFile(folder.nativeOf(relative), 48000, 24, 2, 48000.0);
        }
        expectFile(fileOf(converted), 44100, 16, channels, 48000.0);
        // The stamp stays at sample 48000, now 48000 / 44100 s.
        EXPECT_NEAR(converted->getOriginTime(), 48000.0 / 44100.0, 1e-9);
        if (converted != clip) pool->removeMedium(converted);
        pool->removeMedium(clip);
    }
}

} // namespace
