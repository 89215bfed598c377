// Overview files on disk: written the way the builder writes them, then named, matched with their
// audio file, opened, found outdated or incomplete, and refused when crafted.
#include "sequencer/audio/files/overview/audioimagevalidation.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "tests/support/peakentries.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps just the low byte of each UTF-16 unit, which is exact for the ASCII names used here. A
// character above 0xFF would lose its high byte, so two different names could then compare equal.
std::string narrow(const ConstString& text) {
    std::string out;
    for (int32 i = 0; i < text.length(); ++i) out.push_back(static_cast<char>(text.getChar16(uint32(i))));
    return out;
}

std::string entriesOf(int32 channels, const std::vector<float>& samples) {
    return expectedPeakEntries(channels, samples);
}

// Goes through the real fill() and encode(), so the bytes are the ones the code under test
// produces, not a hand-written layout. The string is built with an explicit length because the
// header can contain zero bytes, which would end a C string early.
std::string headerOf(int32 channels, int64 frames, const FNPath* audioPath) {
    AudioImageHeader header;
    header.fill(channels, frames, audioPath);
    uint8 bytes[AudioImageHeader::kHeaderSize];
    header.encode(bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// Samples are interleaved, and the frame count is the sample count divided by the channels: 600
// stereo samples give 300 frames. The number of samples must be a multiple of the channel count,
// or the division drops the remainder from the header's count.
std::string overviewOf(int32 channels, const std::vector<float>& samples, const FNPath* audioPath) {
    return headerOf(channels, int64(samples.size()) / channels, audioPath) + entriesOf(channels, samples);
}

// Reads whole 8-byte entries from the end of the standard 96-byte header; it does not look at the
// data offset stored in the header. A partial entry at the end is ignored, and a file no longer
// than the header gives an empty list.
std::vector<AudioImagePeak> entriesIn(const std::string& file) {
    std::vector<AudioImagePeak> peaks;
    for (size_t at = AudioImageHeader::kHeaderSize; at + 8 <= file.size(); at += 8)
        peaks.push_back(AudioImagePeak::decode(reinterpret_cast<const uint8*>(file.data() + at)));
    return peaks;
}

// Overwrites four bytes, most significant first: 999 becomes 00 00 03 E7. The caller must keep at
// + 4 within the string, since the index is not checked.
void putBig32(std::string& bytes, size_t at, uint32 value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = static_cast<char>(value >> (24 - 8 * i));
}

// Lays out a project with the audio in "Audio" and its overview in the sibling folder "Peaks", a
// pair of folders for which the name needs no path hash. The audio file holds four bytes and no
// samples: frame and channel counts reach the validation through AudioImageSource.
class AudioImageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("Project");
        temp.makeFolder("Project/Audio");
        temp.makeFolder("Project/Peaks");
        // Written before a test writes its overview, so tests that set no file times get an
        // overview that is not older than the audio and do not run into kOutdated.
        temp.writeFile("Project/Audio/take.wav", "RIFF");
        audio = temp.path("Project/Audio/take.wav");
        image = temp.path("Project/Peaks/take.peak");
    }

    // Stores a pointer to the path, not a copy, so a path passed in must outlive the returned
    // source. Null stands for the fixture's take.wav.
    AudioImageSource sourceFor(int64 frames, int32 channels, const FNPath* path = nullptr) const {
        AudioImageSource source;
        source.path = path ? path : &audio;
        source.frameCount = frames;
        source.channelCount = channels;
        return source;
    }

    // Sets access and modification time to a whole second, with no fraction that could tip a
    // comparison. Writing or truncating a file changes its time again, so call this afterwards.
    // The ASSERT inside leaves this helper only; the calling test goes on, marked as failed.
    void setTime(const std::string& relative, time_t seconds) const {
        struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, temp.nativeOf(relative).c_str(), times, 0), 0);
    }

    TempFolder temp{"audioimage"};
    FNPath audio;
    FNPath image;
};

// The sine fades from full to half amplitude over the 1000 samples, so the blocks have different
// peaks and an entry in the wrong place would show.
TEST_F(AudioImageFiles, writtenOverviewOpensWithItsEntries) {
    std::vector<float> samples(1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::sin(float(i) * 0.05f) * (1.0f - float(i) / 2000.0f);
    temp.writeFile("Project/Peaks/take.peak", overviewOf(1, samples, &audio));
    // 1000 frames in blocks of 256 make 4 entries, the last one partial: 96 header bytes + 4 * 8 =
    // 128.
    EXPECT_EQ(temp.sizeOf("Project/Peaks/take.peak"), 128);

    AudioImageOpening opened = AudioImageValidation::open(image, sourceFor(1000, 1));
    ASSERT_EQ(opened.error, AudioImageError::kNone);
    EXPECT_EQ(opened.entryCount, 4);
    EXPECT_EQ(opened.dataOffset, 96u);
    EXPECT_EQ(opened.framesPerPeak, 256);

    // 256, 256, 256 and 232 frames.
    std::vector<AudioImagePeak> peaks = entriesIn(temp.readFile("Project/Peaks/take.peak"));
    ASSERT_EQ(peaks.size(), 4u);
    for (size_t block = 0; block < 4; ++block) {
        auto first = samples.begin() + long(block * 256),
             last = samples.begin() + long(std::min<size_t>(1000, block * 256 + 256));
        // Both peaks are stored as magnitudes of zero or more. A block reaching -0.8 has a
        // negativePeak of 0.8, and one that never goes below zero has 0, which is what the outer
        // max with 0.0f gives.
        float high = std::max(0.0f, *std::max_element(first, last));
        float low = std::max(0.0f, -*std::min_element(first, last));
        EXPECT_EQ(peaks[block].positivePeak, high) << block;
        EXPECT_EQ(peaks[block].negativePeak, low) << block;
    }
}

// 300 frames make two blocks, of 256 and 44 frames, and each block has one entry per channel: left
// and right of the first block, then left and right of the second.
TEST_F(AudioImageFiles, stereoEntriesAlternateLeftAndRight) {
    std::vector<float> samples;
    for (int i = 0; i < 300; ++i) {
        samples.push_back(0.5f);
        samples.push_back(-0.25f);
    }
    // Index 598 is the left sample of the last frame. It falls in the second block, so the third
    // entry alone rises to 0.75 while the first stays at 0.5.
    samples[2 * 299] = 0.75f;
    temp.writeFile("Project/Peaks/take.peak", overviewOf(2, samples, &audio));
    std::vector<AudioImagePeak> peaks = entriesIn(temp.readFile("Project/Peaks/take.peak"));
    ASSERT_EQ(peaks.size(), 4u);
    const float expected[4][2] = {{0.5f, 0.0f}, {0.0f, 0.25f}, {0.75f, 0.0f}, {0.0f, 0.25f}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(peaks[i].positivePeak, expected[i][0]) << i;
        EXPECT_EQ(peaks[i].negativePeak, expected[i][1]) << i;
    }
    EXPECT_EQ(AudioImageValidation::open(image, sourceFor(300, 2)).error, AudioImageError::kNone);
}

TEST_F(AudioImageFiles, silentAndEmptyAudioGiveZeroEntries) {
    temp.writeFile("Project/Peaks/take.peak", overviewOf(1, std::vector<float>(600, 0.0f), &audio));
    for (const AudioImagePeak& peak : entriesIn(temp.readFile("Project/Peaks/take.peak"))) {
        EXPECT_EQ(peak.positivePeak, 0.0f);
        EXPECT_EQ(peak.negativePeak, 0.0f);
    }

    // Without frames the overview is the bare header of 96 bytes. That is a valid file with an
    // entry count of 0, not an error.
    temp.writeFile("Project/Peaks/take.peak", overviewOf(2, {}, &audio));
    EXPECT_EQ(temp.sizeOf("Project/Peaks/take.peak"), 96);
    AudioImageOpening opened = AudioImageValidation::open(image, sourceFor(0, 2));
    EXPECT_EQ(opened.error, AudioImageError::kNone);
    EXPECT_EQ(opened.entryCount, 0);
}

// Each case changes one thing in a valid mono overview of 1000 frames (128 bytes), so the expected
// error can come from that change alone. The numeric fields patched here are big-endian.
TEST_F(AudioImageFiles, openingRefusesCraftedAndMismatchedFiles) {
    const std::string valid = overviewOf(1, std::vector<float>(1000, 0.5f), &audio);
    struct Case {
        const char* what;
        // A plain function pointer, which the lambdas convert to because they capture nothing. It
        // takes the string by value, so a case can edit its copy and the next one still starts
        // from the valid bytes.
        std::string (*craft)(std::string);
        AudioImageError expected;
    } cases[] = {
        {"truncated header", [](std::string b) { return b.substr(0, 50); }, AudioImageError::kShortHeader},
        {"empty file", [](std::string) { return std::string(); }, AudioImageError::kShortHeader},
        {"header of zeros", [](std::string b) { return std::string(96, '\0') + b.substr(96); },
         AudioImageError::kBadMagic},
        {"magic", [](std::string b) { return b.replace(0, 4, "RIFF"); }, AudioImageError::kBadMagic},
        {"version",
         [](std::string b) {
             b[5] = 2;
             return b;
         },
         AudioImageError::kBadVersion},
        {"revision 201",
         [](std::string b) {
             b[7] = char(201);
             return b;
         },
         AudioImageError::kBadRevision},
        {"negative channel count",
         [](std::string b) {
             // All bits set read as -1 in a signed 32-bit field, which is refused as a bad count
             // before it is compared with the source.
             putBig32(b, 12, 0xFFFFFFFFu);
             return b;
         },
         AudioImageError::kBadChannelCount},
        {"negative frames per peak",
         [](std::string b) {
             putBig32(b, 20, 0x80000000u);
             return b;
         },
         AudioImageError::kBadFramesPerPeak},
        {"other frame count",
         [](std::string b) {
             // 999 frames also need 4 entries, so the file size still fits; comparing the counts
             // is what finds the difference.
             putBig32(b, 16, 999);
             return b;
         },
         AudioImageError::kFrameCountMismatch},
        {"other channel count",
         [](std::string b) {
             // Two channels are a legal count, so the error is the mismatch with the mono source
             // and not kBadChannelCount.
             putBig32(b, 12, 2);
             return b;
         },
         AudioImageError::kChannelCountMismatch},
        {"data offset beyond the file",
         [](std::string b) {
             // As an unsigned offset this lies almost 4 GiB in, far past the end of the 128-byte
             // file.
             putBig32(b, 8, 0xFFFFFFFFu);
             return b;
         },
         AudioImageError::kSizeMismatch},
        {"last entry missing", [](std::string b) { return b.substr(0, b.size() - 8); },
         AudioImageError::kSizeMismatch},
        {"a byte after the entries", [](std::string b) { return b + '\0'; }, AudioImageError::kSizeMismatch},
        {"entries of other frames per peak",
         [](std::string b) {
             // With one frame per peak, 1000 frames would need 1000 entries, or 8000 bytes, while
             // the file holds 32 bytes of them.
             putBig32(b, 20, 1);
             return b;
         },
         AudioImageError::kSizeMismatch},
        {"revision 199 opens",
         [](std::string b) {
             // Opening accepts this older revision, whereas matchImageFile refuses the same byte
             // with kRevisionMismatch.
             b[7] = char(199);
             return b;
         },
         AudioImageError::kNone},
        {"stored data offset is taken",
         [](std::string b) {
             // The entries move back by 8 bytes and the stored offset moves with them: 104 + 4 * 8
             // = 136 is the new file size. A reader that assumed 96 would find a size that does
             // not fit.
             putBig32(b, 8, 104);
             return b.insert(96, 8, '\0');
         },
         AudioImageError::kNone},
    };
    for (const Case& c : cases) {
        temp.writeFile("Project/Peaks/take.peak", c.craft(valid));
        // Equal times, set after the write, keep the age check from deciding a case.
        setTime("Project/Audio/take.wav", 1000);
        setTime("Project/Peaks/take.peak", 1000);
        EXPECT_EQ(AudioImageValidation::open(image, sourceFor(1000, 1)).error, c.expected) << c.what;
    }
    // Opens the file the loop wrote last, so the case with the moved data offset has to stay at
    // the end of the table.
    AudioImageOpening offset = AudioImageValidation::open(image, sourceFor(1000, 1));
    EXPECT_EQ(offset.dataOffset, 104u);
    EXPECT_EQ(offset.entryCount, 4);

    EXPECT_EQ(AudioImageValidation::open(temp.path("Project/Peaks/none.peak"), sourceFor(1000, 1)).error,
              AudioImageError::kMissing);
}

// The overview is outdated only when the audio file is strictly later. One second is enough (1001
// against 1000), and equal times pass. The file is written once and just the times change between
// cases.
TEST_F(AudioImageFiles, laterAudioFileMakesTheOverviewOutdated) {
    temp.writeFile("Project/Peaks/take.peak", overviewOf(1, std::vector<float>(10, 0.5f), &audio));
    struct Case {
        time_t audioTime;
        time_t imageTime;
        AudioImageError expected;
    } cases[] = {
        {2000, 1000, AudioImageError::kOutdated},
        {1001, 1000, AudioImageError::kOutdated},
        {1000, 1000, AudioImageError::kNone},
        {999, 1000, AudioImageError::kNone},
    };
    for (const Case& c : cases) {
        setTime("Project/Audio/take.wav", c.audioTime);
        setTime("Project/Peaks/take.peak", c.imageTime);
        EXPECT_EQ(AudioImageValidation::open(image, sourceFor(10, 1)).error, c.expected) << c.audioTime;
    }
    // Without a readable audio file time the check is skipped.
    FNPath gone = temp.path("Project/Audio/gone.wav");
    // The result is kNone even though the header was filled from the path of take.wav, so opening
    // does not fail over a different audio path here.
    EXPECT_EQ(AudioImageValidation::open(image, sourceFor(10, 1, &gone)).error, AudioImageError::kNone);
}

// 1001 frames need 4 entries just as 1000 do, so the size cannot reveal the change. Both open and
// matchImageFile have to compare the counts themselves.
TEST_F(AudioImageFiles, changedAudioLengthMakesTheOverviewOutdated) {
    temp.writeFile("Project/Peaks/take.peak", overviewOf(1, std::vector<float>(1000, 0.5f), &audio));
    EXPECT_EQ(AudioImageValidation::open(image, sourceFor(1001, 1)).error,
              AudioImageError::kFrameCountMismatch);
    EXPECT_EQ(AudioImageValidation::open(image, sourceFor(1000, 2)).error,
              AudioImageError::kChannelCountMismatch);
    EXPECT_EQ(AudioImageValidation::matchImageFile(image, sourceFor(1001, 1), nullptr),
              AudioImageError::kFrameCountMismatch);
    EXPECT_EQ(AudioImageValidation::matchImageFile(image, sourceFor(1000, 2), nullptr),
              AudioImageError::kChannelCountMismatch);
}

// The header's frame count is a signed 32-bit field that is held at 2147483647, while the number
// of entries has to come from the source's full 64-bit count. These 2147483948 frames need 8388610
// entries.
TEST_F(AudioImageFiles, framesBeyondThirtyOneBitsStoreTheLimitAndSizeFollowsTheFullCount) {
    const int64 frames = 2147483648LL + 300;
    const int64 entries = (frames + 255) / 256;
    temp.writeFile("Project/Peaks/take.peak", headerOf(1, frames, &audio));
    std::string bytes = temp.readFile("Project/Peaks/take.peak");
    EXPECT_EQ(bytes.substr(16, 4), std::string("\x7F\xFF\xFF\xFF"));
    // A sparse file of the full size.
    ASSERT_EQ(truncate(temp.nativeOf("Project/Peaks/take.peak").c_str(), 96 + 8 * entries), 0);
    // Resizing changed the overview's modification time, so both times are set again before
    // opening.
    setTime("Project/Audio/take.wav", 1000);
    setTime("Project/Peaks/take.peak", 1000);
    AudioImageOpening opened = AudioImageValidation::open(image, sourceFor(frames, 1));
    EXPECT_EQ(opened.error, AudioImageError::kNone);
    EXPECT_EQ(opened.entryCount, entries);
    // An overview sized by the limited count does not open.
    ASSERT_EQ(
        truncate(temp.nativeOf("Project/Peaks/take.peak").c_str(), 96 + 8 * ((2147483647LL + 255) / 256)), 0);
    setTime("Project/Peaks/take.peak", 1000);
    EXPECT_EQ(AudioImageValidation::open(image, sourceFor(frames, 1)).error, AudioImageError::kSizeMismatch);
}

// In this table a name goes without a hash when the overview lies in the audio file's own folder,
// or when the audio is directly in a folder spelled exactly "Audio" and the overview folder is its
// sibling. A lower-case "audio", another parent, or a level more on either side brings the hash
// back. A trailing backslash makes no difference.
TEST(AudioImageNames, hashIsLeftOutOnlyBesideTheAudioFile) {
    struct Case {
        const char16* audio;
        const char16* folder;
        bool hash;
    } cases[] = {
        {u"\\p\\Audio\\take.wav", u"\\p\\Audio", false},
        {u"\\p\\Audio\\take.wav", u"\\p\\Audio\\", false},
        {u"\\p\\Audio\\take.wav", u"\\p\\Peaks", false},
        {u"\\p\\Audio\\take.wav", u"\\p\\Peaks\\", false},
        {u"\\p\\Other\\take.wav", u"\\p\\Peaks", true},
        {u"\\p\\audio\\take.wav", u"\\p\\Peaks", true},
        {u"\\p\\Audio\\take.wav", u"\\q\\Peaks", true},
        {u"\\p\\Audio\\take.wav", u"\\p\\Audio\\Peaks", true},
        {u"\\p\\Audio\\x\\take.wav", u"\\p\\Peaks", true},
        {u"\\Audio\\take.wav", u"\\Peaks", false},
    };
    for (const Case& c : cases) {
        FNPath audio(c.audio, FPath::kFile), folder(c.folder, FPath::kFolder);
        EXPECT_EQ(AudioImageValidation::needsPathHash(folder, audio), c.hash)
            << narrow(String(c.audio)) << " in " << narrow(String(c.folder));
        // The returned path belongs to the caller, who releases it at the end of each pass.
        FNPath* image = AudioImageValidation::makeImagePath(folder, audio);
        String expectedName(u"take");
        if (c.hash) {
            String full;
            audio.getFullPath(full);
            // The hash can be negative, so its absolute value goes into the name, padded to two
            // digits: a hash of -7 would give "take07.peak".
            expectedName.printf(u"take%02d", std::abs(AudioImageHeader::calculatePathHash(full)));
        }
        expectedName.append(u".peak");
        EXPECT_EQ(narrow(image->getName()), narrow(expectedName)) << narrow(String(c.audio));
        String folderText;
        FNPath(c.folder, FPath::kFolder).getFullPath(folderText);
        // getFolder() is expected to end in a backslash, so one is added to the cases written
        // without it.
        if (!folderText.endsWith(ConstString(u"\\"))) folderText.append(u"\\");
        EXPECT_EQ(narrow(image->getFolder()), narrow(folderText));
        image->release();
    }
}

// Just the last extension is replaced, so "a.b.wav" keeps its inner dot, and a character not
// allowed in file names becomes an underscore. In the long case the 300 letters are cut to 255,
// which with the five characters of ".peak" makes exactly 260.
TEST(AudioImageNames, nameIsValidShortAndEndsInPeak) {
    struct Case {
        std::u16string audioName;
        std::string expected;
    } cases[] = {
        {u"take 1.wav", "take 1.peak"},
        {u"take", "take.peak"},
        {u"a.b.wav", "a.b.peak"},
        {u"what?.wav", "what_.peak"},
        {std::u16string(300, u'x') + u".peak.wav", "x" + std::string(254, 'x') + ".peak"},
    };
    FNPath folder(u"\\p\\Audio", FPath::kFolder);
    for (const Case& c : cases) {
        FNPath audio((u"\\p\\Audio\\" + c.audioName).c_str(), FPath::kFile);
        FNPath* image = AudioImageValidation::makeImagePath(folder, audio);
        EXPECT_EQ(narrow(image->getName()), c.expected);
        EXPECT_LE(image->getName().length(), 260);
        image->release();
    }
}

// The file on disk is plain take.peak throughout. Whether paths are compared follows from the
// overview folder and the audio path, as needsPathHash sees them, and not from digits in the
// actual file name.
TEST_F(AudioImageFiles, matchComparesPathsOnlyWhenTheNameCarriesAHash) {
    temp.makeFolder("Project/Recordings");
    temp.writeFile("Project/Recordings/take.wav", "RIFF");
    FNPath recorded = temp.path("Project/Recordings/take.wav");
    // This file is never created; matching works on the path alone.
    FNPath moved = temp.path("Project/Recordings/renamed.wav");
    FNPath peaks = temp.path("Project/Peaks", FPath::kFolder);
    ASSERT_TRUE(AudioImageValidation::needsPathHash(peaks, recorded));
    ASSERT_FALSE(AudioImageValidation::needsPathHash(peaks, audio));

    temp.writeFile("Project/Peaks/take.peak", overviewOf(1, std::vector<float>(10, 0.5f), &recorded));
    EXPECT_EQ(AudioImageValidation::matchImageFile(image, sourceFor(10, 1, &recorded), nullptr),
              AudioImageError::kNone);
    EXPECT_EQ(AudioImageValidation::matchImageFile(image, sourceFor(10, 1, &moved), nullptr),
              AudioImageError::kPathMismatch);
    // The path given as third argument is the one compared with the header. An overview made for
    // take.wav therefore stays valid for the renamed source as long as the former path is passed,
    // and fails when the new one is.
    EXPECT_TRUE(AudioImageValidation::isValidImageFile(image, sourceFor(10, 1, &moved), &recorded));
    EXPECT_FALSE(AudioImageValidation::isValidImageFile(image, sourceFor(10, 1, &moved), &moved));
    // Path fields compare ignoring ASCII case.
    std::string bytes = temp.readFile("Project/Peaks/take.peak");
    // Bytes 32 to 95 hold the path fields. The cast to unsigned char is needed because toupper is
    // undefined for negative values.
    for (size_t i = 32; i < 96; ++i) bytes[i] = char(std::toupper(static_cast<unsigned char>(bytes[i])));
    temp.writeFile("Project/Peaks/take.peak", bytes);
    EXPECT_EQ(AudioImageValidation::matchImageFile(image, sourceFor(10, 1, &recorded), nullptr),
              AudioImageError::kNone);

    // Beside the audio file in "Audio" the path is not compared.
    FNPath elsewhere = temp.path("Project/Audio/other.wav");
    // The header now names other.wav, yet the overview still matches take.wav, because no hash is
    // needed for this pair of folders.
    temp.writeFile("Project/Peaks/take.peak", overviewOf(1, std::vector<float>(10, 0.5f), &elsewhere));
    EXPECT_EQ(AudioImageValidation::matchImageFile(image, sourceFor(10, 1), nullptr), AudioImageError::kNone);
}

// Matching demands the current revision, unlike opening, and reads no further than the header.
// That is why the file with extra bytes, which open would refuse for its size, is accepted here.
TEST_F(AudioImageFiles, matchRefusesWhatTheHeaderCheckRefusesAndOlderRevisions) {
    const std::string valid = overviewOf(1, std::vector<float>(10, 0.5f), &audio);
    struct Case {
        const char* what;
        std::string bytes;
        AudioImageError expected;
    } cases[] = {
        {"valid", valid, AudioImageError::kNone},
        {"revision 199", std::string(valid).replace(7, 1, 1, char(199)), AudioImageError::kRevisionMismatch},
        {"revision 201", std::string(valid).replace(7, 1, 1, char(201)), AudioImageError::kBadRevision},
        {"short", valid.substr(0, 95), AudioImageError::kShortHeader},
        {"magic", std::string(valid).replace(0, 1, 1, 'p'), AudioImageError::kBadMagic},
        {"no channels", std::string(valid).replace(15, 1, 1, '\0'), AudioImageError::kBadChannelCount},
        // Sizes are not part of the match.
        {"extra bytes", valid + "xyz", AudioImageError::kNone},
    };
    for (const Case& c : cases) {
        temp.writeFile("Project/Peaks/take.peak", c.bytes);
        EXPECT_EQ(AudioImageValidation::matchImageFile(image, sourceFor(10, 1), &audio), c.expected)
            << c.what;
    }
    EXPECT_EQ(
        AudioImageValidation::matchImageFile(temp.path("Project/Peaks/none.peak"), sourceFor(10, 1), nullptr),
        AudioImageError::kMissing);
}

// The count is the number of blocks, rounded up, times the channels: 257 frames at 256 per peak
// are 2 blocks, and in stereo 4 entries. Negative frames, or zero frames per peak or channels,
// give -1.
TEST(AudioImageCompleteness, expectedEntriesAndUpdates) {
    struct Case {
        int64 frames;
        int32 framesPerPeak;
        int32 channels;
        int64 expected;
    } counts[] = {
        {0, 256, 1, 0},   {1, 256, 1, 1}, {256, 256, 2, 2}, {257, 256, 2, 4},      {1000, 256, 1, 4},
        {-1, 256, 1, -1}, {10, 0, 1, -1}, {10, 256, 0, -1}, {INT64_MAX, 1, 2, -1}, {INT64_MAX / 4, 1, 2, -1},
    };
    for (const Case& c : counts)
        EXPECT_EQ(AudioImageValidation::expectedEntryCount(c.frames, c.framesPerPeak, c.channels), c.expected)
            << c.frames << " " << c.framesPerPeak << " " << c.channels;

    AudioImageSource source;
    source.frameCount = 1000;
    source.channelCount = 2;
    EXPECT_TRUE(AudioImageValidation::needsUpdate(0, 256, source));
    // 1000 stereo frames need 8 entries, so 7 are one short and 8 are complete.
    EXPECT_TRUE(AudioImageValidation::needsUpdate(7, 256, source));
    EXPECT_FALSE(AudioImageValidation::needsUpdate(8, 256, source));
    // Zero frames per peak have no valid expected count, so no update is asked for, although there
    // are no entries yet.
    EXPECT_FALSE(AudioImageValidation::needsUpdate(0, 0, source));
    // While the source is being written an incomplete overview is not reported as needing an
    // update.
    source.writing = true;
    EXPECT_FALSE(AudioImageValidation::needsUpdate(0, 256, source));
}

} // namespace
