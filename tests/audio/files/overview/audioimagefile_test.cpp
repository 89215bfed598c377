// The overview object and its builder over an audio file held in memory: whole-file builds with
// progress and cancel, live builds while the audio is written, region updates after edits (each
// compared with a fresh build of the edited audio), the readers at every zoom, the archive form,
// and the private folder of temporary copies.
#include "sequencer/audio/files/overview/audioimageaccessor.h"
#include "sequencer/audio/files/overview/audioimageaudio.h"
#include "sequencer/audio/files/overview/audioimagebuilder.h"
#include "sequencer/audio/files/overview/audioimagefile.h"
#include "sequencer/audio/files/overview/flockobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "tests/support/peakentries.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace {

// Entries start right after the header. The file sizes the tests expect put it at 96 bytes: 1000
// mono frames give 4 entries of 8 bytes, so 96 + 32 = 128.
constexpr int32 kImageFileHeader = AudioImageHeader::kHeaderSize;

// An audio file in memory: interleaved floats, a path and a writing state.
class MemoryAudio : public IAudioImageAudio {
public:
    MemoryAudio(const FNPath& path, int32 channels) : path(path), channels(channels) {}

    // Computed afresh at each call from the public members, so a test edits samples, path or
    // writing and the next description shows it. The path is handed out as a pointer to the
    // member: a later change of path shows through it as well. The division drops an incomplete
    // last frame.
    AudioImageSource describeImageSource() override {
        AudioImageSource source;
        source.path = &path;
        source.channelCount = channels;
        source.frameCount = int64(samples.size()) / channels;
        source.writing = writing;
        return source;
    }

    IAudioImageFrameReader* openFrameReader() override {
        // The tests compare this count before and after a call to learn whether the call went back
        // to the audio or got by with the entries it had.
        ++readersOpened;
        return new Reader(*this);
    }

    // Owned by the test; the overview objects' references are only counted.
    tresult queryInterface(const TUID&, void** obj) override {
        if (obj) *obj = nullptr;
        return kNoInterface;
    }
    // Counting starts at 0 and reaching 0 again deletes nothing, since a unique_ptr in the test
    // owns the object. That unique_ptr has to outlive the overview objects, which is why the tests
    // declare the audio first.
    uint32 addRef() override { return uint32(++references); }
    uint32 release() override { return uint32(--references); }

    // A sample pattern that differs in every block: a sine with a slowly rising level.
    static std::vector<float> pattern(int64 frames, int32 channels, int32 seed = 0) {
        std::vector<float> out(size_t(frames * channels));
        // The level runs from 0.2 to just under 0.9, so no sample reaches full scale. It climbs by
        // 7/1000 of its span per frame and wraps after about 143 frames, which is shorter than a
        // block of 256. A different seed moves both the sine and the level, so edited audio gives
        // other peaks than the audio it replaces.
        for (int64 f = 0; f < frames; ++f)
            for (int32 c = 0; c < channels; ++c)
                out[size_t(f * channels + c)] =
                    float(std::sin(0.013 * double(f + seed) * (c + 1)) *
                          (0.2 + 0.7 * double((f * 7 + c * 131 + seed) % 1000) / 1000.0));
        return out;
    }

    FNPath path;
    int32 channels;
    std::vector<float> samples;
    bool writing = false;
    int32 readersOpened = 0;
    int32 references = 0;
    // Reads fail from this frame on; -1 never.
    int64 failAt = -1;
    // Runs before every read.
    std::function<void()> onRead;

private:
    class Reader : public IAudioImageFrameReader {
    public:
        // Keeps a reference and looks at the samples at each read, so changes made between reads
        // are seen. The audio must outlive the reader.
        explicit Reader(MemoryAudio& audio) : audio(audio) {}
        bool seekFrame(int64 frame) override {
            // The frame just past the last one is accepted: a read from there returns 0 frames,
            // not an error.
            if (frame < 0 || frame > int64(audio.samples.size()) / audio.channels) return false;
            position = frame;
            return true;
        }
        // Returns whole frames, not samples: fewer than asked near the end, 0 at the end, -1 on
        // failure. A failed read leaves the position where it was.
        int32 readFrames(float* out, int32 frameCount) override {
            // Runs on the thread that builds, in the middle of the build, so a hook can call back
            // into the overview object and see its state while busy. It comes before the failure
            // check, so failing reads run it too.
            if (audio.onRead) audio.onRead();
            // Looks at the start of the read only. With failAt at 20000, a read that begins at
            // 19000 still delivers frames beyond 20000, and the next one that begins at or after
            // 20000 fails.
            if (audio.failAt >= 0 && position >= audio.failAt) return -1;
            int64 left = int64(audio.samples.size()) / audio.channels - position;
            int32 n = int32(std::min<int64>(left, frameCount));
            std::copy_n(audio.samples.begin() + position * audio.channels, size_t(n) * audio.channels, out);
            position += n;
            return n;
        }

    private:
        MemoryAudio& audio;
        int64 position = 0;
    };
};

// Progress that records what a build reported and can cancel it.
class RecordingProgress : public UProgressNotifier {
public:
    void begin() override {
        // Counted apart from end() so a test can check that the two stay paired when a build is
        // cancelled or fails.
        ++begun;
        UProgressNotifier::begin();
    }
    void end() override {
        ++ended;
        UProgressNotifier::end();
    }
    void setValue(int32 position) override {
        UProgressNotifier::setValue(position);
        // Once set, the flag stays set even if a later position is lower. The build learns of it
        // when it next asks isCancelled(), so a cancel takes effect after the step that reported
        // the position.
        if (cancelAt >= 0 && position >= cancelAt) cancel = true;
    }
    bool isCancelled() const override { return cancel; }

    int32 begun = 0, ended = 0;
    // Compared with the reported position, which the builds count in frames; a negative value
    // never cancels.
    int32 cancelAt = -1;
    bool cancel = false;
};

// Reference-counted objects are given back through release() instead of delete, because another
// holder may still use them.
template <class T> struct Released {
    void operator()(T* object) const {
        if (object) object->release();
    }
};
// Takes over the reference that new or a create call returned and adds none of its own, so
// wrapping the same pointer twice would release it twice.
template <class T> using Ref = std::unique_ptr<T, Released<T>>;

// Gives each test its own project folder and temporary folder. The overview objects from
// makeImage() share one image path, so a second object opens what the first one wrote.
class AudioImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("Project");
        temp.makeFolder("Project/Audio");
        temp.makeFolder("Project/Peaks");
        temp.makeFolder("tmp");
        // The four bytes are not playable audio: the samples come from MemoryAudio. The file is
        // there because the overview code looks at the audio file on disk too, for instance at its
        // time of change.
        temp.writeFile("Project/Audio/take.wav", "RIFF");
        // Sends the temporary copies into the test's own folder, where the tests can look at them
        // under "tmp/Peak". It has to be in place before an overview object asks for a temporary
        // path.
        tmpdir = std::make_unique<ScopedEnv>("TMPDIR", temp.nativeOf("tmp"));
        imagePath = temp.path("Project/Peaks/take.peak");
    }

    std::unique_ptr<MemoryAudio> makeAudio(int32 channels, int64 frames) {
        auto audio = std::make_unique<MemoryAudio>(temp.path("Project/Audio/take.wav"), channels);
        audio->samples = MemoryAudio::pattern(frames, channels);
        return audio;
    }

    // The object holds a counted reference to the audio, so the audio must be destroyed after it.
    // Pass false for open where the test starts without using an existing image file, as for live
    // builds and restores.
    Ref<AudioImageFile> makeImage(MemoryAudio& audio, bool open = true) {
        return Ref<AudioImageFile>(new AudioImageFile(&audio, &imagePath, open));
    }

    std::string primaryFile() const { return temp.readFile("Project/Peaks/take.peak"); }

    // Turns the path's backslashes into slashes for the system calls and cuts each character to
    // one byte, so it is right for ASCII paths only.
    static std::string nativeText(const FNPath& path) {
        String full;
        path.getFullPath(full);
        std::string native;
        for (int32 i = 0; i < full.length(); ++i) {
            char16 c = full.getChar16(uint32(i));
            native.push_back(c == u'\\' ? '/' : char(c));
        }
        return native;
    }

    // Reads a file by its full path, for the temporary copies whose names are chosen at run time.
    // A file that can't be opened gives an empty string, the same as an empty file, so callers
    // compare with entries that are not empty.
    static std::string readNative(const FNPath& path) {
        std::string native = nativeText(path);
        int fd = ::open(native.c_str(), O_RDONLY);
        std::string out;
        if (fd < 0) return out;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof(buffer))) > 0) out.append(buffer, size_t(n));
        ::close(fd);
        return out;
    }

    static std::string entriesOfFile(const std::string& file) {
        // A file shorter than the header gives no entries. Without the check substr would throw
        // for a start past the end, and the test would stop with an exception instead of a failed
        // comparison.
        return file.size() >= size_t(kImageFileHeader) ? file.substr(kImageFileHeader) : std::string();
    }

    TempFolder temp{"audioimagefile"};
    // Declared after temp, so it is destroyed before the folder it names.
    std::unique_ptr<ScopedEnv> tmpdir;
    FNPath imagePath;
};

// Whole-file builds

TEST_F(AudioImageFileTest, createWritesEveryBlockAndTheHeaderOfItsAudio) {
    // fileSize is the 96-byte header plus 8 bytes for each channel of each block of 256 frames,
    // where a partial last block counts as a whole one.
    struct Case {
        int32 channels;
        int64 frames;
        size_t fileSize;
    };
    // 1000 frames make 4 blocks, the last with 232 frames. 256 frames make exactly one, so 104
    // bytes shows that no empty block is added after a full one. 70000 frames make 274 blocks (273
    // full ones and 112 frames), times 6 channels.
    const Case cases[] = {{1, 1000, 128}, {2, 1000, 96 + 64}, {1, 256, 104}, {6, 70000, 96 + 8 * 6 * 274}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.frames << " frames");
        auto audio = makeAudio(c.channels, c.frames);
        auto image = makeImage(*audio);
        EXPECT_TRUE(image->needsUpdate());
        ASSERT_TRUE(image->create(nullptr, nullptr));
        EXPECT_TRUE(image->getFlags() & AudioImageFile::kPresent);
        std::string file = primaryFile();
        EXPECT_EQ(file.size(), c.fileSize);
        EXPECT_EQ(entriesOfFile(file), expectedPeakEntries(c.channels, audio->samples));
        EXPECT_FALSE(image->needsUpdate());
        // A new object finds the file valid and complete.
        auto reopened = makeImage(*audio);
        EXPECT_EQ(reopened->getFlags() & (AudioImageFile::kInvalid | AudioImageFile::kOutdated), 0u);
        // The entry count covers all channels together: the stereo case has 4 blocks and 8
        // entries.
        EXPECT_EQ(reopened->getEntryCount(), int64(c.fileSize - 96) / 8);
        EXPECT_FALSE(reopened->needsUpdate());
    }
}

TEST_F(AudioImageFileTest, createOfACompleteOverviewLeavesTheFileAlone) {
    auto audio = makeAudio(1, 1000);
    ASSERT_TRUE(makeImage(*audio)->create(nullptr, nullptr));
    auto image = makeImage(*audio);
    // Taken after the second object has opened the file, so only what create() does is measured. A
    // new reader would mean that it built the overview again.
    int32 readers = audio->readersOpened;
    ASSERT_TRUE(image->create(nullptr, nullptr));
    EXPECT_EQ(audio->readersOpened, readers);
}

TEST_F(AudioImageFileTest, cancelledOrFailedBuildLeavesNoFileAndMarksFailure) {
    struct Case {
        const char* what;
        bool cancelFlag;
        int32 cancelByProgressAt;
        int64 failReadAt;
    };
    // The three ways to stop act at different moments: the flag is set before the build starts,
    // the progress cancels once 16384 frames are reported, and the read fails partway through the
    // 100000 frames.
    const Case cases[] = {{"cancel flag", true, -1, -1},
                          {"progress cancel", false, 16384, -1},
                          {"read failure", false, -1, 20000}};
    // The cases share one image path, so each removes its file at the end. If a complete overview
    // stayed behind, the next create() would find nothing to do and could neither be cancelled nor
    // fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto audio = makeAudio(2, 100000);
        audio->failAt = c.failReadAt;
        auto image = makeImage(*audio);
        std::atomic<bool> cancel{c.cancelFlag};
        RecordingProgress progress;
        progress.cancelAt = c.cancelByProgressAt;
        EXPECT_FALSE(image->create(&progress, &cancel));
        EXPECT_TRUE(image->getFlags() & AudioImageFile::kFailed);
        EXPECT_FALSE(image->getFlags() & AudioImageFile::kBusy);
        EXPECT_EQ(image->getEntryCount(), 0);
        // A partial file must not stay under the image's name, where a later object would open it.
        EXPECT_FALSE(temp.exists("Project/Peaks/take.peak"));
        // Compared with each other and not with 1, so the check also holds for a build that stops
        // before it begins its progress.
        EXPECT_EQ(progress.begun, progress.ended);
        // The next build starts again and succeeds.
        cancel = false;
        audio->failAt = -1;
        // The same object is used again, so this also shows that a failed build leaves it neither
        // busy nor stuck in the failed state.
        EXPECT_TRUE(image->create(nullptr, &cancel));
        EXPECT_FALSE(image->getFlags() & AudioImageFile::kFailed);
        EXPECT_EQ(entriesOfFile(primaryFile()), expectedPeakEntries(2, audio->samples));
        ::unlink(temp.nativeOf("Project/Peaks/take.peak").c_str());
    }
}

TEST_F(AudioImageFileTest, secondBuildWhileOneRunsIsRefused) {
    auto audio = makeAudio(1, 3000);
    auto image = makeImage(*audio);
    int32 nested = 0;
    // Starts as true so that the test fails if the hook never runs.
    bool nestedResult = true;
    audio->onRead = [&] {
        // Only the first read tries the nested calls. They run on the building thread itself, so
        // they have to be refused at once: waiting for the running build would never end.
        if (nested++ == 0) {
            EXPECT_TRUE(image->getFlags() & AudioImageFile::kBusy);
            // The region update is tried only after create() has returned false, so the result is
            // false exactly when both were refused.
            nestedResult =
                image->create(nullptr, nullptr) || image->updateRegion(false, 0, 256, false, nullptr);
        }
    };
    ASSERT_TRUE(image->create(nullptr, nullptr));
    EXPECT_FALSE(nestedResult);
    EXPECT_FALSE(image->getFlags() & AudioImageFile::kBusy);
    // The refused region update must not leave a temporary copy behind; otherwise the object would
    // carry on with that copy instead of the primary file.
    EXPECT_EQ(image->getTemporaryPath(), nullptr);
    EXPECT_EQ(entriesOfFile(primaryFile()), expectedPeakEntries(1, audio->samples));
}

TEST_F(AudioImageFileTest, buildReportsProgressWithTheAudioFileName) {
    auto audio = makeAudio(1, 40000);
    auto image = makeImage(*audio);
    RecordingProgress progress;
    ASSERT_TRUE(image->create(&progress, nullptr));
    EXPECT_EQ(progress.begun, 1);
    EXPECT_EQ(progress.ended, 1);
    // Progress counts frames of the audio, not blocks, and ends exactly at the maximum although
    // the last block is partial (40000 is 156 blocks and 64 frames).
    EXPECT_EQ(progress.getMaximum(), 40000);
    EXPECT_EQ(progress.getValue(), 40000);
    EXPECT_EQ(String(progress.getText()).compare(ConstString(u"Updating Image on \"take.wav\"")), 0);
}

TEST_F(AudioImageFileTest, audioWrittenAfterTheOverviewMakesItOutdated) {
    auto audio = makeAudio(1, 1000);
    ASSERT_TRUE(makeImage(*audio)->create(nullptr, nullptr));
    struct timespec later[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    // 100 seconds ahead puts the audio clearly after the overview written a moment ago, whatever
    // the resolution of the file system's times. Both the access time and the time of change are
    // set.
    later[0].tv_sec = later[1].tv_sec = time(nullptr) + 100;
    later[0].tv_nsec = later[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, temp.nativeOf("Project/Audio/take.wav").c_str(), later, 0), 0);
    auto image = makeImage(*audio);
    EXPECT_TRUE(image->getFlags() & AudioImageFile::kOutdated);
    EXPECT_TRUE(image->needsUpdate());
    // The rebuild has to clear the flag although the audio file's time still lies ahead of the
    // clock; otherwise such a file would be rebuilt at every opening.
    ASSERT_TRUE(image->create(nullptr, nullptr));
    EXPECT_FALSE(image->getFlags() & AudioImageFile::kOutdated);
}

TEST_F(AudioImageFileTest, audioThatGrewMakesTheOverviewInvalidUntilRebuilt) {
    auto audio = makeAudio(2, 3000);
    ASSERT_TRUE(makeImage(*audio)->create(nullptr, nullptr));
    // The file on disk is not touched, so the new length alone has to give the overview away: 3000
    // frames need 12 blocks, 5000 need 20. The other seed changes the first 3000 frames too, so
    // entries kept from the old overview would show in the comparison.
    audio->samples = MemoryAudio::pattern(5000, 2, 9);
    auto image = makeImage(*audio);
    EXPECT_TRUE(image->getFlags() & AudioImageFile::kInvalid);
    EXPECT_TRUE(image->needsUpdate());
    ASSERT_TRUE(image->create(nullptr, nullptr));
    EXPECT_EQ(entriesOfFile(primaryFile()), expectedPeakEntries(2, audio->samples));
}

// Live builds

TEST_F(AudioImageFileTest, liveBuildWritesBlocksWhileRecordingAndTheHeaderAtFinish) {
    auto audio = makeAudio(1, 0);
    audio->writing = true;
    auto image = makeImage(*audio, false);
    Ref<AudioImageBuilder> builder(image->startLiveBuild());
    ASSERT_TRUE(builder);
    // One live builder at a time: while the first is held, a second request gets null.
    EXPECT_EQ(image->startLiveBuild(), nullptr);
    std::vector<float> recorded = MemoryAudio::pattern(1000, 1);
    // Blocks of 100 frames don't line up with the 256 frames of a peak, so the builder has to
    // carry the rest from one call to the next. The samples are appended to the audio first, so
    // its described length already covers the frames handed over.
    for (size_t at = 0; at < recorded.size(); at += 100) {
        std::vector<float> block(recorded.begin() + long(at), recorded.begin() + long(at + 100));
        audio->samples.insert(audio->samples.end(), block.begin(), block.end());
        ASSERT_TRUE(builder->addFrames(block.data(), 100));
    }
    // 1000 frames fill 3 blocks (768 frames). The other 232 wait in the builder until finish()
    // writes them as the fourth entry.
    EXPECT_EQ(image->getEntryCount(), 3);
    {
        // Readers of the running build see the entries written so far.
        Ref<IAudioImageAccessor> reader(image->createFullAccessor());
        ASSERT_TRUE(reader);
        AudioImagePeak peak;
        EXPECT_TRUE(reader->getPeak(2, peak));
        // The unfinished fourth block is not readable, since its peaks could still change.
        EXPECT_FALSE(reader->getPeak(3, peak));
    }
    audio->writing = false;
    ASSERT_TRUE(builder->finish());
    EXPECT_EQ(image->getEntryCount(), 4);
    // Releasing the builder is what ends the live build for the image; finish() alone completes
    // the file.
    builder.reset();
    EXPECT_EQ(image->getLiveBuilder(), nullptr);
    std::string file = primaryFile();
    EXPECT_EQ(file.size(), 128u);
    // The tag at the start is written by finish(), so its presence marks a completed overview.
    EXPECT_EQ(file.substr(0, 4), "PIFF");
    EXPECT_EQ(entriesOfFile(file), expectedPeakEntries(1, audio->samples));
    EXPECT_FALSE(makeImage(*audio)->needsUpdate());
}

TEST_F(AudioImageFileTest, liveBuildReleasedWithoutFinishIsRebuiltNextTime) {
    auto audio = makeAudio(1, 0);
    audio->writing = true;
    auto image = makeImage(*audio, false);
    Ref<AudioImageBuilder> builder(image->startLiveBuild());
    ASSERT_TRUE(builder);
    audio->samples = MemoryAudio::pattern(1000, 1);
    ASSERT_TRUE(builder->addFrames(audio->samples.data(), 1000));
    // Releasing without finish() stands for a recording that was broken off. Entries may be in the
    // file, but the header lacks its tag, and this is how the next object knows not to use them.
    builder.reset();
    audio->writing = false;
    EXPECT_NE(primaryFile().substr(0, 4), "PIFF");
    auto reopened = makeImage(*audio);
    EXPECT_TRUE(reopened->getFlags() & AudioImageFile::kInvalid);
    EXPECT_TRUE(reopened->needsUpdate());
    ASSERT_TRUE(reopened->create(nullptr, nullptr));
    EXPECT_EQ(entriesOfFile(primaryFile()), expectedPeakEntries(1, audio->samples));
}

TEST_F(AudioImageFileTest, newRangeStartsOnePeakBeforeTheNewEntries) {
    auto audio = makeAudio(2, 0);
    audio->writing = true;
    auto image = makeImage(*audio, false);
    Ref<AudioImageBuilder> builder(image->startLiveBuild());
    ASSERT_TRUE(builder);
    int64 first = -1, end = -1;
    // Nothing is complete yet, so there is no range to redraw.
    EXPECT_FALSE(builder->getNewRange(first, end));
    std::vector<float> block = MemoryAudio::pattern(600, 2);
    ASSERT_TRUE(builder->addFrames(block.data(), 600));
    ASSERT_TRUE(builder->getNewRange(first, end));
    EXPECT_EQ(first, 0);
    // The range is in frames and covers complete blocks only: 600 frames hold 2 blocks, so it ends
    // at 512 and 88 frames stay pending.
    EXPECT_EQ(end, 512);
    // Asking takes the range: a second call without new entries gets nothing.
    EXPECT_FALSE(builder->getNewRange(first, end));
    ASSERT_TRUE(builder->addFrames(block.data(), 600));
    ASSERT_TRUE(builder->getNewRange(first, end));
    // 1200 frames make 4 complete blocks, so the new entries cover 512 to 1024. The range starts
    // at 512 - 256 = 256, so the last peak already handed out is included again.
    EXPECT_EQ(first, 256);
    EXPECT_EQ(end, 1024);
}

TEST_F(AudioImageFileTest, coarseReaderOfALiveBuildNeverBlocksTheRecording) {
    auto audio = makeAudio(1, 0);
    audio->writing = true;
    auto image = makeImage(*audio, false);
    Ref<AudioImageBuilder> builder(image->startLiveBuild());
    ASSERT_TRUE(builder);
    std::vector<float> block = MemoryAudio::pattern(20000, 1);
    ASSERT_TRUE(builder->addFrames(block.data(), 20000));
    Ref<IAudioImageAccessor> coarse(image->createAccessor(0, 20000, 1, 8192.0));
    ASSERT_TRUE(coarse);
    EXPECT_EQ(coarse->getFramesPerPeak(), 8192u);
    AudioImagePeak peak;
    // 20000 frames hold 2 complete coarse peaks of 8192 frames, so 1 is the last index.
    EXPECT_TRUE(coarse->getPeak(1, peak));
    // With the reader still alive, the recording side goes on at once.
    auto recording = std::async(std::launch::async, [&] { return builder->addFrames(block.data(), 20000); });
    // A time limit turns a recording thread that is stuck behind the reader into a failed test.
    ASSERT_EQ(recording.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(recording.get());
    // 40000 frames hold 4 coarse peaks. The reader opened at 20000 frames sees the later ones
    // without being created again.
    EXPECT_TRUE(coarse->getPeak(3, peak));
    // While a reader call runs, the lock is held: a recording thread waits for that call only.
    builder->getLock()->lock();
    auto blocked = std::async(std::launch::async, [&] { return builder->addFrames(block.data(), 100); });
    // EXPECT and not ASSERT: returning here would skip the unlock, and the destructor of the
    // future would then wait for a thread that can't go on.
    EXPECT_EQ(blocked.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    builder->getLock()->unlock();
    EXPECT_TRUE(blocked.get());
}

// Region updates: every edit ends with the entries of a fresh build of the edited audio.

struct RegionCase {
    const char* what;
    int32 channels;
    int64 frames;
    int64 firstFrame;
    // With shift, negative removes that many frames at firstFrame and positive inserts them.
    // Without shift it is the length of the region changed in place.
    int64 frameDelta;
    bool shift;
    // Whether the update has to read audio. Dropping whole entries, or a region that touches no
    // entry, needs no reader.
    bool recomputes;
};

class AudioImageRegionTest : public AudioImageFileTest, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(AudioImageRegionTest, regionUpdateEqualsAFreshBuild) {
    const RegionCase& c = GetParam();
    auto audio = makeAudio(c.channels, c.frames);
    auto image = makeImage(*audio);
    ASSERT_TRUE(image->create(nullptr, nullptr));

    std::vector<float>& s = audio->samples;
    // An index into the interleaved samples, so frame 1000 of a stereo file is at 2000.
    const size_t at = size_t(c.firstFrame * c.channels);
    if (!c.shift) {
        // The caller may name a region that runs past the end; only frames there change.
        std::vector<float> changed = MemoryAudio::pattern(c.frameDelta, c.channels, 77);
        // Limits the change to the samples that exist: a region of 400 mono frames at 4900 in 5000
        // changes 100. For the region after the end, the start is past the samples and n is 0, so
        // the copy below starts at the end of the vector and writes nothing.
        size_t n = std::min(changed.size(), s.size() > at ? s.size() - at : 0);
        std::copy_n(changed.begin(), n, s.begin() + long(std::min(at, s.size())));
    } else if (c.frameDelta < 0) {
        s.erase(s.begin() + long(at), s.begin() + long(at + size_t(-c.frameDelta * c.channels)));
    } else {
        std::vector<float> inserted = MemoryAudio::pattern(c.frameDelta, c.channels, 55);
        s.insert(s.begin() + long(at), inserted.begin(), inserted.end());
    }
    // Counted after the first build, so only the readers opened by updateRegion() are compared.
    int32 readers = audio->readersOpened;
    // The audio is edited first: updateRegion() reads the peaks it needs from the edited samples
    // and takes the new length from them.
    ASSERT_TRUE(image->updateRegion(false, c.firstFrame, c.frameDelta, c.shift, nullptr));
    EXPECT_EQ(audio->readersOpened > readers, c.recomputes);
    ASSERT_NE(image->getTemporaryPath(), nullptr);
    const int64 frames = int64(s.size()) / c.channels;
    // Rounded up to whole blocks per channel: 5000 stereo frames less 512 leave 4488, which make
    // 18 blocks and 36 entries.
    EXPECT_EQ(image->getEntryCount(), c.channels * ((frames + 255) / 256));
    std::string copy = readNative(*image->getTemporaryPath());
    // Compares the whole rest of the file, so old entries left behind the new end after a removal
    // would be found too.
    EXPECT_EQ(entriesOfFile(copy), expectedPeakEntries(c.channels, s));
    // The primary file keeps the unedited overview.
    EXPECT_EQ(entriesOfFile(primaryFile()).size(), size_t(c.channels * ((c.frames + 255) / 256) * 8));
    Ref<IAudioImageAccessor> reader(image->createFullAccessor());
    ASSERT_TRUE(reader);
    AudioImagePeak last;
    // After an insertion the last entry lies beyond the end of the primary file, so it can only
    // have come from the temporary copy.
    EXPECT_TRUE(reader->getPeak(uint32(image->getEntryCount() - 1), last));
}

// An edit gets by without audio when both its start and its length are multiples of 256: 1024 and
// -512 drop two entries per channel. A start at 1000 or a length of 300 mixes the frames of
// neighbouring blocks, so peaks have to be taken anew. Inserted audio needs new peaks even on a
// boundary. Frame 5120 is the end of block 19, the last one that 5000 frames use, so a change from
// there on touches no entry.
INSTANTIATE_TEST_SUITE_P(
    Edits, AudioImageRegionTest,
    ::testing::Values(RegionCase{"two whole blocks removed from the middle", 2, 5000, 1024, -512, true,
                                 false},
                      RegionCase{"whole blocks removed from the start", 1, 3000, 0, -768, true, false},
                      RegionCase{"removal that splits a block", 2, 5000, 1000, -512, true, true},
                      RegionCase{"removal of a partial block on a boundary", 1, 5000, 1024, -300, true, true},
                      RegionCase{"removal of the end", 1, 5000, 4000, -1000, true, true},
                      RegionCase{"whole blocks inserted on a boundary", 2, 5000, 1280, 512, true, true},
                      RegionCase{"whole blocks inserted inside a block", 1, 5000, 1300, 768, true, true},
                      RegionCase{"odd insertion", 2, 5000, 1300, 333, true, true},
                      RegionCase{"frames changed in place", 2, 5000, 700, 900, false, true},
                      RegionCase{"frames changed up to past the end", 1, 5000, 4900, 400, false, true},
                      RegionCase{"region after the end", 2, 5000, 5120, 300, false, false}),
    [](const ::testing::TestParamInfo<RegionCase>& info) {
        std::string name;
        // Test names can't hold spaces, so other characters become underscores. The descriptions
        // have to stay different after that, because the names must be unique.
        for (const char* c = info.param.what; *c; ++c) name.push_back(std::isalnum(*c) ? *c : '_');
        return name;
    });

TEST_F(AudioImageFileTest, revertToTheUneditedAudioDropsTheTemporaryCopy) {
    auto audio = makeAudio(1, 3000);
    auto image = makeImage(*audio);
    ASSERT_TRUE(image->create(nullptr, nullptr));
    std::vector<float> original = audio->samples;
    audio->samples.erase(audio->samples.begin(), audio->samples.begin() + 512);
    ASSERT_TRUE(image->updateRegion(false, 0, -512, true, nullptr));
    ASSERT_NE(image->getTemporaryPath(), nullptr);
    std::string copy = readNative(*image->getTemporaryPath());
    EXPECT_FALSE(copy.empty());
    // The audio goes back to its first state before the image is told, as with the other edits.
    audio->samples = original;
    // True in the first argument says that the audio equals the unedited file again. The primary
    // file still has those entries, so the image returns to it and lets the copy go.
    ASSERT_TRUE(image->updateRegion(true, 0, 512, true, nullptr));
    EXPECT_EQ(image->getTemporaryPath(), nullptr);
    // 3000 frames make 12 blocks; the dropped copy had 10.
    EXPECT_EQ(image->getEntryCount(), 12);
}

// Readers

TEST_F(AudioImageFileTest, wholeFileReaderRefillsTheBlockOfEntriesAroundAnIndex) {
    auto audio = makeAudio(1, 256 * 9000);
    auto image = makeImage(*audio);
    ASSERT_TRUE(image->create(nullptr, nullptr));
    Ref<IAudioImageAccessor> reader(image->createFullAccessor());
    ASSERT_TRUE(reader);
    // The concrete type shows which entries are in the buffer, which the interface does not tell.
    auto* accessor = static_cast<AudioImageAccessor*>(reader.get());
    AudioImagePeak peak;
    EXPECT_FALSE(accessor->getPeak(9000, peak));
    // Indexes run from 0 to 8999. The one past the end is refused before anything is read into the
    // buffer.
    EXPECT_EQ(accessor->getBufferLength(), 0u);
    ASSERT_TRUE(accessor->getPeak(5000, peak));
    // The buffer is filled from a multiple of 4096 entries, so index 5000 brings in 4096 to 8191.
    // Neighbouring indexes, in either direction, then need no further read.
    EXPECT_EQ(accessor->getFirstIndex(), 4096u);
    EXPECT_EQ(accessor->getBufferLength(), 4096u * 8);
    ASSERT_TRUE(accessor->getPeak(8500, peak));
    EXPECT_EQ(accessor->getFirstIndex(), 8192u);
    // The last block is short: 808 entries, at 8 bytes each.
    EXPECT_EQ(accessor->getBufferLength(), (9000u - 8192u) * 8);
    std::string expected = expectedPeakEntries(1, audio->samples);
    EXPECT_EQ(AudioImagePeak::decode(reinterpret_cast<const uint8*>(expected.data()) + 8 * 8500).positivePeak,
              peak.positivePeak);
}

TEST_F(AudioImageFileTest, rangeReaderHoldsItsRangeAfterOneRead) {
    auto audio = makeAudio(1, 256 * 100);
    auto image = makeImage(*audio);
    ASSERT_TRUE(image->create(nullptr, nullptr));
    Ref<IAudioImageAccessor> reader(image->createRangeAccessor(10, 40));
    ASSERT_TRUE(reader);
    auto* accessor = static_cast<AudioImageAccessor*>(reader.get());
    // The range includes both ends: 10 to 40 are 31 entries or 248 bytes, and the buffer has room
    // for 32.
    EXPECT_EQ(accessor->getBufferCapacity(), 256u);
    std::string expected = expectedPeakEntries(1, audio->samples);
    for (uint32 index = 10; index <= 40; ++index) {
        AudioImagePeak peak;
        ASSERT_TRUE(accessor->getPeak(index, peak));
        // The first index stays put over the whole loop, so the buffer was never filled again from
        // another place.
        EXPECT_EQ(accessor->getFirstIndex(), 10u);
        AudioImagePeak want =
            AudioImagePeak::decode(reinterpret_cast<const uint8*>(expected.data()) + 8 * index);
        EXPECT_EQ(peak.positivePeak, want.positivePeak);
        EXPECT_EQ(peak.negativePeak, want.negativePeak);
    }
}

// A range reader whose read falls short of the image's entry count still holds its range when the
// entries from its first to its last are there; a whole-file reader refuses the short block.
TEST_F(AudioImageFileTest, aRangeReaderTakesAShortReadThatHoldsItsRange) {
    auto audio = makeAudio(1, 256 * 42);
    auto image = makeImage(*audio);
    ASSERT_TRUE(image->create(nullptr, nullptr));
    // The buffer of 32 entries from 10 would reach exactly to index 41, the last one of the image.
    ASSERT_EQ(image->getEntryCount(), 42);
    std::string expected = expectedPeakEntries(1, audio->samples);
    struct Case {
        int64 entriesOnDisk;
        bool lastReads, secondLastReads;
    };
    // 31 entries from 10 are the whole range; 30 leave only its last one out; 29 are too few.
    for (const Case& c : {Case{41, true, true}, Case{40, false, true}, Case{39, false, false}}) {
        SCOPED_TRACE(c.entriesOnDisk);
        // The file is cut behind the image's back. The object still counts 42 entries, so the
        // index check passes and the shortage shows only in the read.
        ASSERT_EQ(::truncate(temp.nativeOf("Project/Peaks/take.peak").c_str(),
                             off_t(kImageFileHeader + 8 * c.entriesOnDisk)),
                  0);
        Ref<IAudioImageAccessor> reader(image->createRangeAccessor(10, 40));
        ASSERT_TRUE(reader);
        // The last index comes first, so it meets an empty buffer. With 39 entries on disk even
        // index 10 is refused although it is there, as the read leaves out more than the last
        // entry of the range.
        for (uint32 index : {40u, 39u, 10u}) {
            SCOPED_TRACE(index);
            const bool reads = index == 40 ? c.lastReads : c.secondLastReads;
            AudioImagePeak peak;
            ASSERT_EQ(reader->getPeak(index, peak), reads);
            if (!reads) continue;
            AudioImagePeak want =
                AudioImagePeak::decode(reinterpret_cast<const uint8*>(expected.data()) + 8 * index);
            EXPECT_EQ(peak.positivePeak, want.positivePeak);
            EXPECT_EQ(peak.negativePeak, want.negativePeak);
        }
    }
    Ref<IAudioImageAccessor> whole(image->createFullAccessor());
    ASSERT_TRUE(whole);
    AudioImagePeak peak;
    // 39 of 42 entries are on disk. The whole-file reader gives up the entire block, so index 10
    // fails here although the file holds it.
    EXPECT_FALSE(whole->getPeak(10, peak));
}

TEST_F(AudioImageFileTest, zoomChoosesTheCoarseLevelFrom8192FramesPerPixel) {
    auto audio = makeAudio(2, 256 * 100);
    auto image = makeImage(*audio);
    ASSERT_TRUE(image->create(nullptr, nullptr));
    // The first object could have made its coarse level during the build. A reopened one has to
    // work it out from the entries in the file.
    auto reopened = makeImage(*audio);
    Ref<IAudioImageAccessor> fine(reopened->createAccessor(0, 0, 2, 8191.9));
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->getFramesPerPeak(), 256u);
    Ref<IAudioImageAccessor> coarse(reopened->createAccessor(0, 0, 2, 8192.0));
    ASSERT_TRUE(coarse);
    EXPECT_EQ(coarse->getFramesPerPeak(), 8192u);
    // 100 fine entries per channel make 3 coarse entries per channel; the last 4 are left out.
    ASSERT_NE(reopened->getCache(), nullptr);
    // A coarse peak covers 32 fine ones (8192 / 256), so 100 per channel give 3 full groups, 6
    // entries for both channels.
    EXPECT_EQ(reopened->getCache()->countEntries(), 6u);
    for (uint32 channel = 0; channel < 2; ++channel) {
        for (uint32 group = 0; group < 3; ++group) {
            AudioImagePeak expected;
            // Entries alternate between the channels, so a group starts every 64 entries and one
            // channel is read in steps of 2. The last index is included: for group 1, channel 0,
            // that is 64 to 126, which are 32 entries.
            fine->getPeakRange(group * 64 + channel, group * 64 + channel + 62, 2, expected);
            AudioImagePeak got;
            ASSERT_TRUE(coarse->getPeak(group * 2 + channel, got));
            EXPECT_EQ(got.positivePeak, expected.positivePeak);
            EXPECT_EQ(got.negativePeak, expected.negativePeak);
        }
    }
    AudioImagePeak none;
    EXPECT_FALSE(coarse->getPeak(6, none));
    // Starts at 1.0 so that the check can tell a result set to zero from one left alone. A range
    // whose first index is after its last has no entries.
    AudioImagePeak empty{1.0f, 1.0f};
    fine->getPeakRange(5, 4, 1, empty);
    EXPECT_EQ(empty.positivePeak, 0.0f);
    EXPECT_EQ(empty.negativePeak, 0.0f);
}

TEST_F(AudioImageFileTest, noReaderForAnOverviewWithoutEntries) {
    auto audio = makeAudio(1, 1000);
    auto image = makeImage(*audio);
    // The audio has frames but no overview was built, so there is no file and no entry. Each of
    // the three ways to get a reader answers null, which callers have to expect.
    EXPECT_EQ(image->createAccessor(0, 0, 1, 1.0), nullptr);
    EXPECT_EQ(image->createFullAccessor(), nullptr);
    EXPECT_EQ(image->createRangeAccessor(0, 3), nullptr);
}

TEST_F(AudioImageFileTest, noReaderWhileABuildRuns) {
    // The overview thread's build replaces and grows the coarse level as it goes; a view that asks
    // meanwhile gets no reader, at any zoom, and gets one again when the build has ended.
    auto audio = makeAudio(2, 256 * 300);
    auto image = makeImage(*audio);
    int32 reads = 0;
    std::vector<bool> offered;
    audio->onRead = [&] {
        // At the first read no block has been built, so a refusal there could come from the lack
        // of entries and would say nothing about the running build.
        if (reads++ == 0) return;
        for (double zoom : {1.0, 8192.0}) {
            Ref<IAudioImageAccessor> reader(image->createAccessor(0, 0, 2, zoom));
            offered.push_back(bool(reader));
        }
        Ref<IAudioImageAccessor> full(image->createFullAccessor());
        Ref<IAudioImageAccessor> range(image->createRangeAccessor(0, 3));
        offered.push_back(bool(full));
        offered.push_back(bool(range));
    };
    ASSERT_TRUE(image->create(nullptr, nullptr));
    // Without this, a build that read the audio just once would pass the loop below with nothing
    // checked.
    ASSERT_FALSE(offered.empty());
    for (bool taken : offered) EXPECT_FALSE(taken);
    audio->onRead = nullptr;
    Ref<IAudioImageAccessor> coarse(image->createAccessor(0, 0, 2, 8192.0));
    EXPECT_TRUE(coarse);
}

// The archive form

class AudioImageArchiveTest : public AudioImageFileTest {
protected:
    // An edited overview (on its temporary copy) stored into an archive, followed by a marker.
    std::string storedArchive(MemoryAudio& audio) {
        // The image and its temporary copy are gone when this returns, so a restore has only the
        // returned bytes to work from. The caller's audio stays edited and matches the stored
        // entries. The checks are EXPECT because ASSERT needs a function that returns void.
        auto image = makeImage(audio);
        EXPECT_TRUE(image->create(nullptr, nullptr));
        audio.samples.erase(audio.samples.begin(), audio.samples.begin() + 256 * audio.channels);
        EXPECT_TRUE(image->updateRegion(false, 0, -256, true, nullptr));
        FMemoryStream stream;
        CmBinaryArchive archive(&stream, true);
        EXPECT_TRUE(image->store(archive));
        // Lets the tests see where a restore stops reading: the marker comes out right only if
        // exactly the overview's bytes were consumed.
        stream.writeInt32(kMarker);
        return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
    }

    static constexpr int32 kMarker = 0x5EED1234;
};

TEST_F(AudioImageArchiveTest, restoredOverviewHoldsTheStoredEntries) {
    auto audio = makeAudio(2, 3000);
    std::string bytes = storedArchive(*audio);
    // A 12-byte prefix, the entries and the 4-byte marker. Of 3000 frames 256 were removed, and
    // the remaining 2744 make 11 blocks for each of 2 channels.
    ASSERT_EQ(bytes.size(), size_t(12 + 8 * 2 * 11 + 4));
    FMemoryStream stream(bytes.data(), int32(bytes.size()));
    CmBinaryArchive archive(&stream, false);
    auto restored = makeImage(*audio, false);
    ASSERT_TRUE(restored->restore(archive));
    EXPECT_EQ(restored->getEntryCount(), 22);
    int32 marker = 0;
    ASSERT_TRUE(stream.readInt32(marker));
    EXPECT_EQ(marker, kMarker);
    ASSERT_NE(restored->getTemporaryPath(), nullptr);
    EXPECT_EQ(entriesOfFile(readNative(*restored->getTemporaryPath())),
              expectedPeakEntries(2, audio->samples));
    // The primary file still holds the overview of the unedited audio; the restored copy is what
    // counts here.
    EXPECT_FALSE(restored->needsUpdate());
}

TEST_F(AudioImageArchiveTest, restoreRefusesBadPrefixesAndWritesNoFile) {
    struct Case {
        // The fields up to byteCount are the prefix in the order it is stored. dataBytes is how
        // much really follows, and consumed says whether the restore is expected to skip the
        // entries although it refuses them.
        const char* what;
        int32 framesPerPeak;
        int16 revision, version;
        int32 byteCount;
        int32 dataBytes;
        bool consumed;
    };
    // Each row spoils one value of a prefix that otherwise fits: 256, 200, 1 and 16 bytes, which
    // are the 2 entries of 512 mono frames. In the last row the byte count is sound, so the
    // entries can be skipped and what follows in the archive stays readable.
    const Case cases[] = {
        {"wrong revision", 256, 199, 1, 16, 16, false},
        {"wrong version", 256, 200, 2, 16, 16, false},
        {"negative count", 256, 200, 1, -8, 16, false},
        {"count not whole entries", 256, 200, 1, 12, 16, false},
        {"count beyond the data", 256, 200, 1, 64, 16, false},
        {"no frames per peak", 0, 200, 1, 16, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMemoryStream stream;
        stream.writeInt32(c.framesPerPeak);
        stream.writeInt16(c.revision);
        stream.writeInt16(c.version);
        stream.writeInt32(c.byteCount);
        std::string data(size_t(c.dataBytes), '\x11');
        stream.writeRaw(data.data(), c.dataBytes);
        stream.writeInt32(kMarker);
        stream.rewind();
        CmBinaryArchive archive(&stream, false);
        auto audio = makeAudio(1, 512);
        auto image = makeImage(*audio, false);
        EXPECT_FALSE(image->restore(archive));
        EXPECT_EQ(image->getTemporaryPath(), nullptr);
        EXPECT_EQ(image->getEntryCount(), 0);
        // Where the count or the layout can't be relied on, there is no right place to stop, so
        // the position is checked only for the row that promises it.
        if (c.consumed) {
            int32 marker = 0;
            ASSERT_TRUE(stream.readInt32(marker));
            EXPECT_EQ(marker, kMarker);
        }
    }
}

TEST_F(AudioImageArchiveTest, entriesAreConsumedWhenNoTemporaryFileCanBeMade) {
    auto audio = makeAudio(1, 3000);
    std::string bytes = storedArchive(*audio);
    // The temporary folder's "Peak" is a plain file now: no copy can be made there.
    temp.makeFolder("blocked");
    temp.writeFile("blocked/Peak", "not a folder");
    // Set after storedArchive(), which itself needs a temporary copy. It covers the folder set up
    // for the test until this test ends.
    ScopedEnv blocked("TMPDIR", temp.nativeOf("blocked"));
    FMemoryStream stream(bytes.data(), int32(bytes.size()));
    CmBinaryArchive archive(&stream, false);
    auto restored = makeImage(*audio, false);
    // The restore fails, but it has to read past its entries all the same; otherwise whatever is
    // stored next in the archive would be read from the wrong place.
    EXPECT_FALSE(restored->restore(archive));
    EXPECT_EQ(restored->getEntryCount(), 0);
    int32 marker = 0;
    ASSERT_TRUE(stream.readInt32(marker));
    EXPECT_EQ(marker, kMarker);
}

TEST_F(AudioImageArchiveTest, storeWritesNothingWithoutATemporaryCopy) {
    auto audio = makeAudio(1, 3000);
    auto image = makeImage(*audio);
    ASSERT_TRUE(image->create(nullptr, nullptr));
    FMemoryStream stream;
    CmBinaryArchive archive(&stream, true);
    // Returns true although nothing is written, so success doesn't mean that the archive holds an
    // overview. Not even the 12-byte prefix is there, and a caller that loads such an archive must
    // know not to call restore().
    EXPECT_TRUE(image->store(archive));
    EXPECT_EQ(stream.getSize(), 0);
}

// The private folder of temporary copies

TEST_F(AudioImageFileTest, temporaryCopiesLiveInAPrivateFolder) {
    temp.makeFolder("tmp/Peak");
    // Set with chmod because the mode given when a folder is made is cut by the umask. The folder
    // exists already and is open to everyone, so makeTemporaryPath() has to narrow it and not just
    // create it with the right mode.
    ASSERT_EQ(chmod(temp.nativeOf("tmp/Peak").c_str(), 0777), 0);
    auto audio = makeAudio(1, 1000);
    auto image = makeImage(*audio, false);
    ASSERT_TRUE(image->makeTemporaryPath());
    struct stat info;
    ASSERT_EQ(stat(temp.nativeOf("tmp/Peak").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const std::string copy = nativeText(*image->getTemporaryPath());
    // Searching backwards from position 0 tests for a prefix: the name starts with that of the
    // audio file, and the rest is left open.
    EXPECT_EQ(copy.rfind(temp.nativeOf("tmp/Peak/take"), 0), 0u);
    // The file exists as soon as the path has been chosen, which reserves the name before anything
    // is written to it.
    ASSERT_EQ(stat(copy.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A second object of the same audio gets a name of its own.
    auto other = makeImage(*audio, false);
    ASSERT_TRUE(other->makeTemporaryPath());
    EXPECT_NE(nativeText(*other->getTemporaryPath()), copy);
    // The copy belongs to its object and is deleted with it.
    image.reset();
    EXPECT_NE(::access(copy.c_str(), F_OK), 0);
}

TEST_F(AudioImageFileTest, temporaryFolderThatIsALinkIsRefused) {
    temp.makeFolder("elsewhere");
    ASSERT_EQ(symlink(temp.nativeOf("elsewhere").c_str(), temp.nativeOf("tmp/Peak").c_str()), 0);
    auto audio = makeAudio(1, 1000);
    auto image = makeImage(*audio, false);
    // Refused even though the link leads to a usable folder: the copies have to be in a real
    // folder of that name.
    EXPECT_FALSE(image->makeTemporaryPath());
    EXPECT_FALSE(temp.exists("elsewhere/take.peak"));
}

TEST_F(AudioImageFileTest, plantedLinkAtTheTemporaryNameIsNotWrittenThrough) {
    auto audio = makeAudio(1, 1000);
    std::string planted;
    {
        // Finds out which name is chosen first. The object removes its file when it goes, so the
        // name is free for the link below.
        auto first = makeImage(*audio, false);
        ASSERT_TRUE(first->makeTemporaryPath());
        planted = nativeText(*first->getTemporaryPath());
    }
    temp.writeFile("victim", "keep");
    ASSERT_EQ(symlink(temp.nativeOf("victim").c_str(), planted.c_str()), 0);
    auto image = makeImage(*audio, false);
    ASSERT_TRUE(image->makeTemporaryPath());
    // A name that is already taken, here by a link, is passed over for another one.
    EXPECT_NE(nativeText(*image->getTemporaryPath()), planted);
    // A whole build writes through the object, so the file the link leads to would have lost its
    // content if it had been opened through the link.
    ASSERT_TRUE(image->create(nullptr, nullptr));
    EXPECT_EQ(temp.readFile("victim"), "keep");
    ::unlink(planted.c_str());
}

// Names and copies

TEST_F(AudioImageFileTest, overviewUnderThePreviousNameTakesTheCurrentNameAndPath) {
    auto audio = makeAudio(2, 3000);
    audio->path = temp.path("Project/Audio/old.wav");
    temp.writeFile("Project/Audio/old.wav", "RIFF");
    FNPath oldImage = temp.path("Project/Peaks/old.peak");
    {
        Ref<AudioImageFile> built(new AudioImageFile(audio.get(), &oldImage, false));
        ASSERT_TRUE(built->create(nullptr, nullptr));
    }
    // A copy, taken before the audio gets its new path, because the member itself changes on the
    // next line.
    const FNPath previous = audio->path;
    audio->path = temp.path("Project/Audio/take.wav");
    const FNPath folder = temp.path("Project/Peaks", FPath::kFolder);
    // Without the previous name the search looks for "take.peak" only, and that does not exist
    // yet.
    EXPECT_EQ(AudioImageFile::openImageFile(*audio, folder, nullptr), nullptr);
    Ref<AudioImageFile> found(AudioImageFile::openImageFile(*audio, folder, &previous));
    ASSERT_TRUE(found);
    // The file is renamed and not copied, so no second overview stays under the old name.
    EXPECT_FALSE(temp.exists("Project/Peaks/old.peak"));
    std::string file = primaryFile();
    AudioImageHeader expected;
    AudioImageFile::fillImageHeader(*audio, expected);
    uint8 header[kImageFileHeader];
    expected.encode(header);
    // The header has to be byte for byte what the audio under its new path would get, while the
    // entries are carried over without a new build.
    EXPECT_EQ(file.substr(0, kImageFileHeader),
              std::string(reinterpret_cast<const char*>(header), kImageFileHeader));
    EXPECT_EQ(entriesOfFile(file), expectedPeakEntries(2, audio->samples));
    EXPECT_FALSE(found->needsUpdate());
}

TEST_F(AudioImageFileTest, copiedClipTakesOverTheEditedOverview) {
    auto audio = makeAudio(1, 3000);
    auto source = makeImage(*audio);
    ASSERT_TRUE(source->create(nullptr, nullptr));
    // Removes frames 256 to 767, two whole blocks, so the edited overview has 10 entries where the
    // primary file of the source still has 12.
    audio->samples.erase(audio->samples.begin() + 256, audio->samples.begin() + 768);
    ASSERT_TRUE(source->updateRegion(false, 256, -512, true, nullptr));
    FNPath copyPath = temp.path("Project/Peaks/copy.peak");
    Ref<AudioImageFile> copy(new AudioImageFile(audio.get(), &copyPath, false));
    ASSERT_TRUE(copy->copyFrom(*source));
    EXPECT_EQ(copy->getEntryCount(), source->getEntryCount());
    EXPECT_TRUE(copy->getFlags() & AudioImageFile::kPresent);
    // The edited entries arrive in the copy's own primary file, so the copy does not depend on the
    // temporary file of its source.
    EXPECT_EQ(entriesOfFile(temp.readFile("Project/Peaks/copy.peak")),
              expectedPeakEntries(1, audio->samples));
    EXPECT_FALSE(copy->needsUpdate());
}

TEST_F(AudioImageFileTest, overviewFollowsTheAudioFilesNewName) {
    auto audio = makeAudio(1, 1000);
    auto image = makeImage(*audio);
    ASSERT_TRUE(image->create(nullptr, nullptr));
    temp.writeFile("Project/Audio/renamed.wav", "RIFF");
    // The path has to change before followAudioFile(), which takes the new name from the audio.
    audio->path = temp.path("Project/Audio/renamed.wav");
    image->followAudioFile();
    EXPECT_FALSE(temp.exists("Project/Peaks/take.peak"));
    EXPECT_TRUE(temp.exists("Project/Peaks/renamed.peak"));
    EXPECT_TRUE(AudioImageFile::isValidImageFile(*image->getPrimaryPath(), *audio, nullptr));
}

TEST_F(AudioImageFileTest, everyOverviewHoldsItsAudioUntilItGoes) {
    auto audio = makeAudio(1, 1000);
    {
        auto image = makeImage(*audio);
        // One reference for each overview object, taken when it is constructed. create() on the
        // next line must not leave another one behind.
        EXPECT_EQ(audio->references, 1);
        ASSERT_TRUE(image->create(nullptr, nullptr));
        Ref<AudioImageFile> found(
            AudioImageFile::openImageFile(*audio, temp.path("Project/Peaks", FPath::kFolder), nullptr));
        ASSERT_TRUE(found);
        EXPECT_EQ(audio->references, 2);
        // Declared before the copy that refers to it, so it is destroyed after it.
        auto other = std::make_unique<MemoryAudio>(temp.path("Project/Audio/take.wav"), 1);
        other->samples = audio->samples;
        // Starts without an image path, so the temporary copy made next is the only file it has
        // until relocate() gives it the folder.
        Ref<AudioImageFile> copy(new AudioImageFile(other.get(), nullptr, false));
        ASSERT_TRUE(copy->prepareTemporaryCopy());
        ASSERT_TRUE(copy->relocate(*audio, temp.path("Project/Peaks", FPath::kFolder), nullptr));
        EXPECT_EQ(other->references, 0) << "a relocated object lets go of the audio it had";
        // The three are image, found and the relocated copy. All of them go at the end of the
        // block, which brings the count back to 0.
        EXPECT_EQ(audio->references, 3);
    }
    EXPECT_EQ(audio->references, 0);
}

} // namespace
