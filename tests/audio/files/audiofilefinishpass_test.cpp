// Files finished in one pass, as the recorder's stop of many takes finishes them: a written file
// that a data stream closes in the pass stays open in it, its header finished, until the pass
// ends and waits for it; it then holds the bytes of a file finished on its own, in every format a
// take is recorded in. A file without frames is closed at once (a prepared file may be deleted
// next), inner passes hand their files on, and a pass keeps a bounded number of files open.
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofilefinishpass.h"
#include "tests/audio/wave64testing.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

WaveSpec finishSpec(int bits, bool isFloat = false, bool broadcast = false, bool rf64 = false) {
    WaveSpec s;
    s.channels = 1, s.bits = bits, s.isFloat = isFloat;
    s.bext = broadcast, s.ixml = broadcast;
    s.forceRF64 = rf64;
    return s;
}

class AudioFileFinishPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        useWaveFiles();
        useWave64Files();
        ASSERT_TRUE(folder.ok());
    }
    TempFolder folder{"finishpass"};
};

} // namespace

TEST_F(AudioFileFinishPassTest, FilesFinishedInAPassHoldTheBytesOfFilesFinishedOneByOne) {
    struct Case {
        const char* name;
        const char* extension;
        WaveSpec spec;
        // Bytes of the file's own id, made new for every file written (a broadcast file's UMID,
        // 16 bytes, and its 32 digits in the iXML document): they may differ, no other may.
        size_t ownIdBytes;
    };
    const Case cases[] = {
        {"wave", ".wav", finishSpec(24), 0},
        {"float", ".wav", finishSpec(32, true), 0},
        {"broadcast", ".wav", finishSpec(24, false, true), 48},
        {"rf64", ".wav", finishSpec(24, false, false, true), 0},
        {"wave64", ".w64", finishSpec(24), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.nativeOf(std::string(c.name) + c.extension);
        const std::string samples = sampleBytes(c.spec, 30001);
        ASSERT_TRUE(writeWave(path, c.spec, samples));
        const std::string alone = readNative(path);
        std::remove(path.c_str());
        {
            AudioFileFinishPass pass;
            ASSERT_TRUE(writeWave(path, c.spec, samples));
            EXPECT_EQ(pass.countKept(), 1) << "the file was closed before the pass ended";
            EXPECT_TRUE(pass.end());
            EXPECT_EQ(pass.countKept(), 0);
        }
        const std::string inPass = readNative(path);
        ASSERT_EQ(inPass.size(), alone.size());
        size_t differing = 0, first = alone.size();
        for (size_t i = 0; i < alone.size(); ++i)
            if (inPass[i] != alone[i]) {
                ++differing;
                first = std::min(first, i);
            }
        EXPECT_LE(differing, c.ownIdBytes)
            << "the pass changed the file's bytes from byte " << first << " on";
        ExpectedAudio expected{c.spec.channels, int(c.spec.rate), 30001, {}};
        expected.rules.dataLast = std::string(c.extension) == ".w64";
        EXPECT_TRUE(checkAudioFile(path, expected));
        EXPECT_TRUE(readFrames(path) == samples);
    }
}

TEST_F(AudioFileFinishPassTest, APassKeepsWrittenFilesOnlyAndABoundedNumberOfThem) {
    const WaveSpec spec = finishSpec(24);
    const std::string samples = sampleBytes(spec, 10);
    {
        SCOPED_TRACE("a file without frames");
        AudioFileFinishPass pass;
        auto file = waveFileAt(folder.nativeOf("empty.wav"), true);
        applySpec(*file, spec);
        AudioStreamHandle* stream = file->createDataStream(AudioFile::kWriterOpenMode);
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->close());
        stream->release();
        EXPECT_EQ(pass.countKept(), 0);
    }
    {
        SCOPED_TRACE("an inner pass");
        AudioFileFinishPass outer;
        {
            AudioFileFinishPass inner;
            EXPECT_EQ(AudioFileFinishPass::current(), &inner);
            ASSERT_TRUE(writeWave(folder.nativeOf("inner.wav"), spec, samples));
            EXPECT_EQ(inner.countKept(), 1);
        }
        EXPECT_EQ(AudioFileFinishPass::current(), &outer);
        EXPECT_EQ(outer.countKept(), 1) << "the inner pass did not hand its file on";
    }
    EXPECT_EQ(AudioFileFinishPass::current(), nullptr);
    {
        SCOPED_TRACE("more files than a pass keeps open");
        const int32 count = AudioFileFinishPass::kMaxKeptFiles + 1;
        {
            AudioFileFinishPass pass;
            for (int32 i = 0; i < count; ++i) {
                ASSERT_TRUE(writeWave(folder.nativeOf("many" + std::to_string(i) + ".wav"), spec, samples));
                EXPECT_LE(pass.countKept(), AudioFileFinishPass::kMaxKeptFiles);
            }
        }
        for (int32 i = 0; i < count; ++i)
            EXPECT_TRUE(readFrames(folder.nativeOf("many" + std::to_string(i) + ".wav")) == samples) << i;
    }
}
