// The waveform overview of real Wave files: written through an `AudioFile` and its writer, the
// overview object reads them through the file's own frame reader. An overview is built and found
// again, found outdated or invalid once the file changed, built live while the writer writes, and
// after a removal equals a fresh build of the edited file.
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/overview/audiofileframereader.h"
#include "sequencer/audio/files/overview/audioimageaccessor.h"
#include "sequencer/audio/files/overview/audioimagebuilder.h"
#include "sequencer/audio/files/overview/audioimagefile.h"
#include "sequencer/audio/files/overview/audioimageheader.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/ui/dialogs/uprogressdialog.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/peakentries.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32 kChannels = 2;
// The peak entries start right behind the header, so this is also the offset at which the tests
// cut the file.
constexpr int32 kOverviewHeader = AudioImageHeader::kHeaderSize;

// Stereo floats that 16-bit samples hold exactly, different in every block.
std::vector<float> takeSamples(int64_t frames, uint32_t seed = 1) {
    std::vector<float> out(size_t(frames * kChannels));
    // The unsigned arithmetic wraps at 32 bits by definition, so a seed gives the same samples on
    // every platform.
    uint32_t state = seed * 2654435761u;
    for (size_t i = 0; i < out.size(); i++) {
        state = state * 1664525u + 1013904223u;
        // 512 floats are 256 stereo frames, one block of the overview. The level starts at 2000,
        // is 2977 in the second block and stays below 32000, so neighbouring blocks get different
        // peaks and a shifted or stale entry shows up in a comparison.
        const int64_t level = 2000 + int64_t((i / 512) * 977 % 30000);
        // The value is a whole number from -level to level - 1 divided by 32768, so storing it in
        // 16 bits and reading it back loses nothing and the peaks can be compared bit by bit.
        out[i] = float(double(int64_t(state % uint32_t(2 * level)) - level) / 32768.0);
    }
    return out;
}

// Sets what the caller hands over, not what the file stores: interleaved 32-bit floats go in, and
// the writer converts them to the 16 or 8 bits of the take.
void overviewSetFloatClient(IAudioAccessor& accessor) {
    accessor.setFrameFormat(kFrameFormatInterleaved);
    accessor.setSampleFormat(kSampleFormatFloat);
    accessor.setSampleSize(32);
}

class AudioFileOverview : public ::testing::Test {
protected:
    void SetUp() override {
        useWaveFiles();
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("Audio");
        temp.makeFolder("Peaks");
        temp.makeFolder("tmp");
        // Temporary files that follow TMPDIR land inside the test's own folder instead of the
        // system's.
        tmpdir = std::make_unique<ScopedEnv>("TMPDIR", temp.nativeOf("tmp"));
    }

    std::string audioPath(const char* name = "take.wav") const {
        return temp.nativeOf(std::string("Audio/") + name);
    }
    FNPath peaks() const { return temp.path("Peaks", FPath::kFolder); }

    // Returns the file object before it has a writer, because the live test needs the object
    // itself to attach the overview and to mark it as being written.
    static SharedPtr<AudioFile> newTake(const std::string& path) {
        auto file = waveFileAt(path, true);
        WaveSpec spec;
        spec.channels = kChannels;
        spec.bits = 16;
        spec.rate = 48000;
        applySpec(*file, spec);
        return file;
    }

    // Writes a whole take through a new object's writer.
    static void writeTake(const std::string& path, const std::vector<float>& samples) {
        // File and writer are both local, so the take is closed on return and the tests read it
        // back through an object of their own.
        auto file = newTake(path);
        auto writer = SharedPtr<IAudioAccessor>::adopt(file->createWriter());
        ASSERT_TRUE(writer && writer->isValid());
        overviewSetFloatClient(*writer);
        // The writer counts in frames, not in floats: 20000 floats are 10000 stereo frames.
        const uint32 frames = uint32(samples.size() / kChannels);
        ASSERT_EQ(writer->write(frames, samples.data(), true), int32(frames));
    }

    // Only the entries are compared, without the header in front of them. Bytes too short to hold
    // a header give an empty string instead of an exception from substr.
    static std::string entriesOf(const std::string& bytes) {
        return bytes.size() >= size_t(kOverviewHeader) ? bytes.substr(kOverviewHeader) : std::string();
    }

    // The overview file of the object: its temporary copy when it has one.
    static std::string overviewBytes(const AudioImageFile& image) {
        // After a region update the current entries are in the temporary copy, while the primary
        // file may still hold the old ones, so the copy has to be asked for first.
        FNPath* path = image.getTemporaryPath() ? image.getTemporaryPath() : image.getPrimaryPath();
        if (!path) return std::string();
        String full;
        path->getFullPath(full);
        std::string native;
        for (int32 i = 0; i < full.length(); ++i) {
            char16 c = full.getChar16(uint32(i));
            // The path object may use backslashes, the native calls need slashes. Cutting each
            // character to a char is right for ASCII paths.
            native.push_back(c == u'\\' ? '/' : char(c));
        }
        return readNative(native);
    }

    // A fresh whole build of the file at path into a folder of its own.
    std::string freshEntries(const std::string& path) {
        temp.makeFolder("Fresh");
        auto file = waveFileAt(path, false);
        // A separate folder keeps this build from replacing the overview in Peaks that it is
        // compared with.
        FNPath folder = temp.path("Fresh", FPath::kFolder);
        auto imagePath = SharedPtr<FNPath>::adopt(file->makeImagePath(folder));
        EXPECT_TRUE(imagePath);
        // A fatal assertion cannot be used in a function that returns a value, hence the check and
        // the early return.
        if (!imagePath) return std::string();
        auto image = SharedPtr<AudioImageFile>::adopt(new AudioImageFile(file, imagePath.get(), false));
        EXPECT_TRUE(image->create(nullptr, nullptr));
        return entriesOf(overviewBytes(*image));
    }

    TempFolder temp{"audiofileoverview"};
    // Declared after the folder and therefore destroyed before it: the variable stops pointing
    // there before the folder object goes.
    std::unique_ptr<ScopedEnv> tmpdir;
};

} // namespace

TEST_F(AudioFileOverview, isBuiltFromTheFileAndFoundAgain) {
    const std::vector<float> samples = takeSamples(10000);
    writeTake(audioPath(), samples);
    auto file = waveFileAt(audioPath(), false);
    EXPECT_EQ(file->openImageFile(peaks(), nullptr), nullptr) << "nothing to find before a build";

    auto imagePath = SharedPtr<FNPath>::adopt(file->makeImagePath(peaks()));
    ASSERT_TRUE(imagePath);
    {
        // The object lives in a scope of its own, so the search further down has to find the
        // overview on disk and cannot profit from an open one.
        auto image = SharedPtr<AudioImageFile>::adopt(new AudioImageFile(file, imagePath.get(), true));
        EXPECT_TRUE(image->needsUpdate());
        ASSERT_TRUE(image->create(nullptr, nullptr));
        EXPECT_FALSE(image->needsUpdate());
        // 10000 frames are 39 full blocks of 256 and a rest of 16, which gets an entry too: 40 for
        // each channel.
        EXPECT_EQ(image->getEntryCount(), kChannels * 40);
        EXPECT_EQ(entriesOf(overviewBytes(*image)), expectedPeakEntries(kChannels, samples));
        AudioImageHeader header;
        file->fillImageHeader(header);
        EXPECT_EQ(header.channelCount, kChannels);
        EXPECT_EQ(header.frameCount, 10000);
    }
    // The same call gave null before the build. It succeeds now because the overview's header
    // agrees with the audio file.
    auto found = SharedPtr<AudioImageFile>::adopt(file->openImageFile(peaks(), nullptr));
    ASSERT_TRUE(found) << "the built overview belongs to the file";
    EXPECT_EQ(found->getEntryCount(), kChannels * 40);
    EXPECT_FALSE(found->needsUpdate());
    EXPECT_EQ(found->getAudio(), static_cast<IAudioImageAudio*>(file.get()));
}

TEST_F(AudioFileOverview, holdsItsFileUntilItGoes) {
    writeTake(audioPath(), takeSamples(1000));
    auto held = waveFileAt(audioPath(), false);
    auto imagePath = SharedPtr<FNPath>::adopt(held->makeImagePath(peaks()));
    // A plain pointer, since the test decides itself when the overview lets go.
    auto* image = new AudioImageFile(held, imagePath.get(), false);
    AudioFile* file = held;
    // The counting goes: the smart pointer, the overview and this reference make three. Clearing
    // the pointer leaves two, and the release below leaves the overview's one.
    file->addRef();
    held = nullptr;
    EXPECT_EQ(file->release(), 1u) << "the overview keeps the file alive";
    EXPECT_EQ(image->getAudio()->describeImageSource().frameCount, 1000);
    // This drops the last reference to the audio file as well, so the file pointer must not be
    // used after it.
    image->release();
}

TEST_F(AudioFileOverview, isFoundOutdatedOrInvalidOnceTheFileGrew) {
    writeTake(audioPath(), takeSamples(5000));
    {
        auto file = waveFileAt(audioPath(), false);
        auto imagePath = SharedPtr<FNPath>::adopt(file->makeImagePath(peaks()));
        auto image = SharedPtr<AudioImageFile>::adopt(new AudioImageFile(file, imagePath.get(), false));
        ASSERT_TRUE(image->create(nullptr, nullptr));
    }
    // The take is written again, longer.
    const std::vector<float> longer = takeSamples(7000, 2);
    writeTake(audioPath(), longer);
    // Only the frame count may differ here: the overview is touched after the take was written
    // again, so it is not older than its audio file however slowly the machine runs.
    struct timespec touched[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    ASSERT_EQ(utimensat(AT_FDCWD, temp.nativeOf("Peaks/take.peak").c_str(), touched, 0), 0);
    auto file = waveFileAt(audioPath(), false);
    auto imagePath = SharedPtr<FNPath>::adopt(file->makeImagePath(peaks()));
    // The search rejects an overview whose header does not fit the file, so a caller gets null
    // here just as if there were none.
    EXPECT_EQ(file->openImageFile(peaks(), nullptr), nullptr);
    {
        auto image = SharedPtr<AudioImageFile>::adopt(new AudioImageFile(file, imagePath.get(), true));
        // The header still says 5000 frames, the take now has 7000. Opened directly, the object
        // exists but carries the flag, and so can be rebuilt in place.
        EXPECT_NE(image->getFlags() & AudioImageFile::kInvalid, 0u) << "its frame count is another";
        EXPECT_TRUE(image->needsUpdate());
    }

    // An overview older than its audio file is outdated whatever its counts say.
    std::string native = temp.nativeOf("Peaks/take.peak");
    {
        // Builds the overview anew so that its counts are right again; the time set below is then
        // the only thing wrong with it.
        auto image = SharedPtr<AudioImageFile>::adopt(new AudioImageFile(file, imagePath.get(), false));
        ASSERT_TRUE(image->create(nullptr, nullptr));
    }
    // Both access and modification time are moved far into the past, well before the take was
    // written.
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, native.c_str(), times, 0), 0);
    auto image = SharedPtr<AudioImageFile>::adopt(new AudioImageFile(file, imagePath.get(), true));
    EXPECT_NE(image->getFlags() & AudioImageFile::kOutdated, 0u);
    EXPECT_TRUE(image->needsUpdate());
    // An outdated overview is repaired by the same object: create replaces the old entries with
    // those of the current take.
    ASSERT_TRUE(image->create(nullptr, nullptr));
    EXPECT_EQ(entriesOf(overviewBytes(*image)), expectedPeakEntries(kChannels, longer));
}

TEST_F(AudioFileOverview, isBuiltLiveWhileTheWriterWrites) {
    const std::vector<float> samples = takeSamples(20000);
    auto file = newTake(audioPath());
    auto imagePath = SharedPtr<FNPath>::adopt(file->makeImagePath(peaks()));
    ASSERT_TRUE(imagePath);
    // The overview is attached while the take is still empty; its entries come from the builder,
    // not from reading the file.
    auto image = SharedPtr<AudioImageFile>::adopt(new AudioImageFile(file, imagePath.get(), false));
    auto writer = SharedPtr<IAudioAccessor>::adopt(file->createWriter());
    ASSERT_TRUE(writer && writer->isValid());
    overviewSetFloatClient(*writer);
    // Marks the take as still growing. As long as this is set, needsUpdate stays false, although
    // the frame count changes with every write.
    file->setWriting(true);
    auto builder = SharedPtr<AudioImageBuilder>::adopt(image->startLiveBuild());
    ASSERT_TRUE(builder);

    // 1024 frames fill four blocks of the overview, but 20000 is no multiple of that: the
    // twentieth round brings only 544 frames and ends inside a block.
    constexpr int32 kBlock = 1024;
    int64 done = 0;
    while (done < 20000) {
        const int32 block = int32(std::min<int64>(kBlock, 20000 - done));
        const float* data = samples.data() + done * kChannels;
        // Writer and builder get the same frames in the same order. Frames missing on one side
        // would shift every later entry against the audio.
        ASSERT_EQ(writer->write(uint32(block), data, false), block);
        ASSERT_TRUE(builder->addFrames(data, block));
        done += block;
        // A drawing pass in between reads what the builder wrote so far.
        auto reader = SharedPtr<IAudioImageAccessor>::adopt(image->createFullAccessor());
        ASSERT_TRUE(reader);
        AudioImagePeak first;
        EXPECT_TRUE(reader->getPeak(0, first));
    }
    EXPECT_FALSE(image->needsUpdate()) << "a file still being written asks for nothing";
    // The last block holds only 78 * 256 = 19968 to 20000, that is 32 frames, and is complete only
    // with finish. Then the builder goes, the writing mark is taken off and the writer is
    // released, so that the search below meets a closed take.
    EXPECT_TRUE(builder->finish());
    builder = nullptr;
    file->setWriting(false);
    writer = nullptr;

    EXPECT_EQ(entriesOf(overviewBytes(*image)), expectedPeakEntries(kChannels, samples));
    auto found = SharedPtr<AudioImageFile>::adopt(file->openImageFile(peaks(), nullptr));
    ASSERT_TRUE(found) << "the finished live overview belongs to the file";
    // 78 full blocks and the one with the last 32 frames make 79 for each channel.
    EXPECT_EQ(found->getEntryCount(), kChannels * 79);
    EXPECT_EQ(entriesOf(overviewBytes(*found)), freshEntries(audioPath()));
}

TEST_F(AudioFileOverview, equalsAFreshBuildAfterARemoval) {
    struct Case {
        const char* name;
        int64 first;
        int64 removed;
    };
    // The first cut starts at block 10 and takes four whole blocks, so the later blocks keep their
    // contents. Removing 300 frames from 1000 moves every later frame by a part of a block, which
    // changes all blocks from number 3 on. The third cut runs from block 2 into block 10. The last
    // leaves nothing behind it, only a shorter final block.
    const Case cases[] = {
        {"wholeBlocksOnABoundary", 2560, 1024},
        {"partOfABlock", 1000, 300},
        {"acrossBlocks", 700, 2000},
        {"theTail", 9000, 1000},
    };
    const std::vector<float> samples = takeSamples(10000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before left its edited take on disk, so each row starts by writing the full one
        // again.
        writeTake(audioPath(), samples);
        auto file = waveFileAt(audioPath(), false);
        auto imagePath = SharedPtr<FNPath>::adopt(file->makeImagePath(peaks()));
        auto image = SharedPtr<AudioImageFile>::adopt(new AudioImageFile(file, imagePath.get(), false));
        ASSERT_TRUE(image->create(nullptr, nullptr));

        // The edit: the frames are cut out of the take, and the file object reads it anew.
        std::vector<float> edited(samples.begin(), samples.begin() + c.first * kChannels);
        edited.insert(edited.end(), samples.begin() + (c.first + c.removed) * kChannels, samples.end());
        writeTake(audioPath(), edited);
        // Setting a copy of the same path makes the object forget what it had read of the old
        // take. The count is checked next, since the update computes its blocks from the file as
        // it is now.
        auto samePath = SharedPtr<FNPath>::adopt(static_cast<FNPath*>(file->getFile()->clone()));
        file->setFile(samePath);
        ASSERT_EQ(file->getFrameCount(), 10000 - c.removed);

        // The update runs after the audio was cut. It takes the first removed frame and the change
        // in length, negative for a removal.
        ASSERT_TRUE(image->updateRegion(false, c.first, -c.removed, true, nullptr));
        ASSERT_TRUE(image->getTemporaryPath()) << "an edit moves the overview onto a temporary copy";
        // Taking out 1024 frames leaves 8976, which are 35 full blocks and a rest: 36 for each
        // channel, 72 in all.
        EXPECT_EQ(image->getEntryCount(),
                  AudioImageValidation::expectedEntryCount(10000 - c.removed, 256, kChannels));
        EXPECT_EQ(entriesOf(overviewBytes(*image)), expectedPeakEntries(kChannels, edited));
        // The two comparisons differ in source: the one above is computed from the samples in
        // memory, this one from a build that reads the file.
        EXPECT_EQ(entriesOf(overviewBytes(*image)), freshEntries(audioPath()));
        // Takes away the row's overview files, the temporary copy included, before the next row
        // builds at the same path.
        image->deleteFiles();
    }
}

TEST_F(AudioFileOverview, theFrameReaderDeliversFloatsOfAnyStoredFormat) {
    WaveSpec spec;
    spec.channels = 1;
    spec.bits = 24;
    spec.rate = 44100;
    // 24-bit little-endian samples of 0.5 and -0.25.
    const std::string bytes = std::string("\x00\x00\x40", 3) + std::string("\x00\x00\xE0", 3);
    // Each sample is given to the string with its length of 3, because it starts with zero bytes
    // that would otherwise end it. As 24-bit numbers they are 0x400000 / 0x800000 = 0.5 and, with
    // the sign bit set, -0.25.
    ASSERT_TRUE(writeWave(audioPath("mono24.wav"), spec, bytes));
    auto file = waveFileAt(audioPath("mono24.wav"), false);
    std::unique_ptr<IAudioImageFrameReader> reader(file->openFrameReader());
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->seekFrame(0));
    float out[4] = {};
    // Four frames are asked for and two are there: a short read returns what it has, and only the
    // next one returns 0.
    ASSERT_EQ(reader->readFrames(out, 4), 2);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], -0.25f);
    EXPECT_EQ(reader->readFrames(out, 4), 0) << "0 at the end of the audio";
    // Reaching the end does not use the reader up; a seek back makes it deliver again.
    ASSERT_TRUE(reader->seekFrame(1));
    ASSERT_EQ(reader->readFrames(out, 1), 1);
    EXPECT_EQ(out[0], -0.25f);

    auto missing = waveFileAt(audioPath("missing.wav"), false);
    EXPECT_EQ(missing->openFrameReader(), nullptr) << "a file that does not open gives no reader";
    EXPECT_EQ(missing->describeImageSource().frameCount, 0);
}

namespace {

// The overview's own progress dialog needs the window system: the setting of the window tests
// beside the files of the overview tests.
class AudioFileOverviewDialog : public AudioFileOverview {
protected:
    void SetUp() override {
        // The base sets up the folders and TMPDIR first; the window system is added on top of
        // them.
        AudioFileOverview::SetUp();
        plat::open(nullptr);
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
        ASSERT_NE(FMessenger::instance(), nullptr);
        desktop = new UDesktop;
    }
    void TearDown() override {
        // The desktop is released while the platform is still open, the reverse of the order in
        // SetUp.
        desktop->release();
        plat::close();
    }

    // Mono 8-bit keeps a long take small on disk.
    static void writeMono8(const std::string& path, const std::vector<float>& samples) {
        auto file = waveFileAt(path, true);
        WaveSpec spec;
        spec.channels = 1;
        spec.bits = 8;
        spec.rate = 44100;
        applySpec(*file, spec);
        auto writer = SharedPtr<IAudioAccessor>::adopt(file->createWriter());
        ASSERT_TRUE(writer && writer->isValid());
        overviewSetFloatClient(*writer);
        ASSERT_EQ(writer->write(uint32(samples.size()), samples.data(), true), int32(samples.size()));
    }

    // Looks through the desktop's windows for an open one of the dialog's type. The type check
    // comes before the cast, and null means that no such dialog is showing.
    UProgressDialog* openProgressDialog() const {
        for (int32 i = 0; i < desktop->getWindowCount(); i++) {
            UWindow* window = desktop->getWindowAt(i);
            if (window && window->isTypeOf("UProgressDialog") && window->isWindowOpen())
                return static_cast<UProgressDialog*>(window);
        }
        return nullptr;
    }

    UController controller;
    FakePlatformWindowFactory factory;
    FakePlatformInfo platform;
    UDesktop* desktop = nullptr;
};

// An audio file seen through a hook that runs before every read of the overview's build, so that
// a test can look at the desktop while an update runs.
class WatchedAudio : public IAudioImageAudio {
public:
    WatchedAudio(AudioFile& file, std::function<void()> hook) : file(file), hook(std::move(hook)) {}

    AudioImageSource describeImageSource() override { return file.describeImageSource(); }
    IAudioImageFrameReader* openFrameReader() override {
        IAudioImageFrameReader* inner = file.openFrameReader();
        // A failed open is passed on as null, so the overview sees the same failure as with the
        // bare file.
        return inner ? new Reader(inner, hook) : nullptr;
    }
    tresult queryInterface(const TUID&, void** obj) override {
        if (obj) *obj = nullptr;
        return kNoInterface;
    }
    // The counting is handed to the audio file, because this object lives on the test's stack and
    // must not be deleted by a release. It therefore has to outlive the overview that uses it.
    uint32 addRef() override { return file.addRef(); }
    uint32 release() override { return file.release(); }

private:
    class Reader : public IAudioImageFrameReader {
    public:
        Reader(IAudioImageFrameReader* inner, const std::function<void()>& hook) : inner(inner), hook(hook) {}
        bool seekFrame(int64 frame) override { return inner->seekFrame(frame); }
        int32 readFrames(float* samples, int32 frameCount) override {
            // The hook runs inside the update, between two steps of the build, the only time at
            // which the update's dialog can be seen or cancelled.
            hook();
            return inner->readFrames(samples, frameCount);
        }

    private:
        std::unique_ptr<IAudioImageFrameReader> inner;
        // Refers to the hook of the object that made the reader, so a reader must not outlive that
        // object. The inner reader is owned and goes with this one.
        const std::function<void()>& hook;
    };

    AudioFile& file;
    std::function<void()> hook;
};

// Progress that counts the operations it saw.
class CountingProgress : public UProgressNotifier {
public:
    void begin() override {
        // Counts first and then lets the base do its work, so the progress behaves as usual for
        // the update.
        ++begun;
        UProgressNotifier::begin();
    }
    int32 begun = 0;
};

} // namespace

TEST_F(AudioFileOverviewDialog, aLongRegionUpdateWithoutProgressShowsItsOwnDialog) {
    struct Case {
        const char* name;
        int64 removed;
        bool callersProgress;
        bool cancelInDialog;
        bool dialogShown;
        bool succeeds;
    };
    // At 44100 Hz a minute is 44100 * 60 = 2646000 frames. A change of exactly that length stays
    // silent, one frame more opens the dialog. The length of the change decides, not the little
    // that remains to be computed.
    const Case cases[] = {
        {"moreThanAMinute", 2646001, false, false, true, true},
        {"exactlyAMinute", 2646000, false, false, false, true},
        {"theCallersProgress", 2700000, true, false, false, true},
        {"cancelledInTheDialog", 2700000, false, true, true, false},
    };
    constexpr int64 kFrames = 2800000;
    std::vector<float> samples(static_cast<size_t>(kFrames));
    // The values run from -1 to 127/128 in steps of 1/128, which 8-bit samples hold exactly, so
    // the expected entries can be computed from these floats.
    for (int64 i = 0; i < kFrames; i++) samples[size_t(i)] = float(int64((i * 37) % 256) - 128) / 128.0f;
    const std::string path = audioPath("long.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeMono8(path, samples);
        auto file = waveFileAt(path, false);
        auto imagePath = SharedPtr<FNPath>::adopt(file->makeImagePath(peaks()));
        {
            // The first build uses the bare file, so the hook sees nothing but the update that
            // follows.
            auto built = SharedPtr<AudioImageFile>::adopt(new AudioImageFile(file, imagePath.get(), false));
            ASSERT_TRUE(built->create(nullptr, nullptr));
        }

        bool dialogSeen = false;
        // Declared before the overview that reads through it, and therefore destroyed after it.
        WatchedAudio watched(*file, [&] {
            if (UProgressDialog* dialog = openProgressDialog()) {
                dialogSeen = true;
                EXPECT_EQ(dialog->getName(), String(u"Update Image"));
                EXPECT_EQ(dialog->getText(), String(u"Updating Image on \"long.wav\""));
                EXPECT_EQ(dialog->getFlags(), 16);
                // Cancels from inside a read, as a user would while the update is running;
                // updateRegion then has to return false.
                if (c.cancelInDialog) dialog->cancel();
            }
        });
        auto image = SharedPtr<AudioImageFile>::adopt(new AudioImageFile(&watched, imagePath.get(), true));
        // The overview on disk was taken in without a new build: 2800000 / 256 = 10937.5, so 10938
        // entries for the one channel.
        ASSERT_EQ(image->getEntryCount(), AudioImageValidation::expectedEntryCount(kFrames, 256, 1));

        // The removal leaves a few blocks to compute after the cut, which the build reports.
        const int64 first = 1000;
        std::vector<float> edited(samples.begin(), samples.begin() + first);
        edited.insert(edited.end(), samples.begin() + first + c.removed, samples.end());
        writeMono8(path, edited);
        auto samePath = SharedPtr<FNPath>::adopt(static_cast<FNPath*>(file->getFile()->clone()));
        file->setFile(samePath);

        CountingProgress given;
        const bool updated =
            image->updateRegion(false, first, -c.removed, true, c.callersProgress ? &given : nullptr);
        EXPECT_EQ(updated, c.succeeds);
        EXPECT_EQ(dialogSeen, c.dialogShown);
        // This holds for the cancelled update too: the dialog must not stay behind on the desktop.
        EXPECT_EQ(openProgressDialog(), nullptr) << "the dialog closes when the update ends";
        if (c.callersProgress) {
            EXPECT_GT(given.begun, 0) << "the caller's progress is used instead";
        }
        // After a cancelled update the entries are not compared, since nothing is promised about
        // them.
        if (c.succeeds) {
            EXPECT_EQ(entriesOf(overviewBytes(*image)), expectedPeakEntries(1, edited));
        }
        image->deleteFiles();
    }
}
