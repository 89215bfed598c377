/*
 * Checks how interrupted recordings are listed in a journal file, parsed back and repaired. A
 * fixture makes a half-finished take by copying a file's bytes before its stream closes. The tests
 * list such copies in a journal inside a temporary folder, run the repair, then examine both the
 * audio files and the journal left behind. Other tests feed hand-written bytes straight to the
 * static parse and format functions, without touching the disk. Frame counts and byte sizes are
 * tied together by 24-bit samples, so a mono frame takes 3 bytes.
 */
#include "sequencer/audio/record/pluxtakejournal.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/audiofilehandler.h"
#include "sequencer/audio/files/metadata/abroadcastchunk.h"
#include "sequencer/audio/files/metadata/recordmetadata.h"
#include "sequencer/foundation/streams/fstream.h"
#include "tests/audio/wave64testing.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Strings = std::vector<std::string>;
using Entries = std::vector<PluxTakeEntry>;

// Builds an entry with a full origin. The record date and time offset keep their defaults, so
// tests that need those set them on the result.
PluxTakeEntry withOrigin(const std::string& file, const std::string& project, int32 track, double start,
                         double offset = 0.0) {
    PluxTakeEntry entry(file);
    entry.project = project;
    entry.trackId = track;
    entry.start = start;
    entry.offset = offset;
    return entry;
}

// The size field of a RIFF file's "data" chunk, as an outside reader takes it.
uint32_t dataSizeField(const std::string& path) {
    // Only the start of the file is asked for, so the "data" chunk has to begin within these 4096
    // bytes to be found.
    const std::string bytes = readNative(path, 4096);
    const size_t at = bytes.find("data");
    // The four id bytes and four size bytes must both be there. A missing or cut chunk gives 0,
    // which no caller here expects as a size.
    if (at == std::string::npos || at + 8 > bytes.size()) return 0;
    uint32_t size = 0;
    // RIFF sizes are little-endian. For 5000 mono frames the size is 15000, or 0x3A98, stored as
    // 98 3A 00 00. Going through uint8_t keeps a byte such as 0x98 from being sign-extended into
    // the higher bits where char is signed.
    for (int i = 0; i < 4; ++i) size |= uint32_t(uint8_t(bytes[at + 4 + size_t(i)])) << (8 * i);
    return size;
}

// GoogleTest makes a new fixture object for each test, so no journal or take is carried over from
// one test to the next through the members here.
class TakeJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        useWaveFiles();
        useWave64Files();
        // A fatal failure in SetUp keeps the test body from running, so no test works with paths
        // in a folder that could not be made.
        ASSERT_TRUE(folder.ok());
    }
    std::string journalPath() const { return folder.nativeOf("state/Maker/takes-in-progress"); }

    // A take as an interruption leaves it: frames synced into the header, then more frames on
    // disk that the header does not tell yet. Answers the file's path.
    std::string interruptedTake(const std::string& name, int64 synced, int64 after) {
        WaveSpec spec;
        // Mono at 24 bits gives the 3 bytes per frame that the tests multiply by when they compare
        // data sizes.
        spec.channels = 1, spec.bits = 24;
        return interruptedTake(name, synced, after, spec);
    }
    // Writes a real take, but answers a copy named "cut-" plus the name, taken before the close.
    // With 5000 synced and 3000 later frames, the copy's header tells 15000 data bytes while 24000
    // follow it. The spec must be 24-bit, as the offsets below count 3 bytes per sample. Tests
    // look for the copy under its prefixed name.
    std::string interruptedTake(const std::string& name, int64 synced, int64 after, const WaveSpec& spec) {
        const std::string path = folder.nativeOf(name);
        const std::string copy = folder.nativeOf("cut-" + name);
        auto file = waveFileAt(path, true);
        applySpec(*file, spec);
        auto* stream = static_cast<AudioFileDataStream*>(file->createDataStream(39));
        EXPECT_NE(stream, nullptr);
        // EXPECT_NE only records the failure and goes on, so a null stream has to be turned away
        // here. The path returned then names a copy that was not written.
        if (!stream) return copy;
        const std::string samples = sampleBytes(spec, synced + after);
        if (synced > 0) {
            EXPECT_EQ(stream->write(int32(synced), samples.data()), synced);
        }
        // The sync has to stand between the two writes. Done after the second one, it would put
        // all frames into the header and leave nothing for the repair to find.
        EXPECT_TRUE(stream->syncSizes());
        if (after > 0) {
            // Continues in the same sample buffer where the first write ended, at byte 15000 for
            // 5000 synced mono frames, so the repaired file can be compared with one unbroken run
            // of samples.
            EXPECT_EQ(stream->write(int32(after), samples.data() + synced * 3 * spec.channels), after);
        }
        // What the disk holds now (the block buffer's last block written out whole).
        stream->getByteStream()->flush();
        // Cuts the copy right behind the last frame, at the data offset plus all frames' bytes.
        // Anything the flush wrote beyond that would otherwise count as extra frames in the
        // repair.
        writeNative(copy, readNative(path).substr(0, size_t(file->getHandler()->getDataOffset() +
                                                            (synced + after) * 3 * spec.channels)));
        // Closing comes after the copy, since a close completes the file. Only the original is
        // finished by it; the copy stays interrupted.
        stream->close();
        stream->release();
        return copy;
    }

    TempFolder folder{"takejournal"};
};

TEST_F(TakeJournalTest, JournalIsReplacedWholeAndPrivate) {
    PluxTakeJournal journal(journalPath());
    const Strings first{folder.nativeOf("a.wav"), folder.nativeOf("b.wav")};
    ASSERT_TRUE(journal.write(first));
    struct stat info;
    ASSERT_EQ(stat(journalPath().c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: read and write
    // for the owner, nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    Strings read;
    EXPECT_EQ(journal.read(read), PluxTakeJournal::kReadOk);
    EXPECT_EQ(read, first);
    // The second list is shorter and shares no path with the first, so appended or left-over lines
    // would show up in the next read.
    ASSERT_TRUE(journal.write(Strings{folder.nativeOf("c.wav")}));
    EXPECT_EQ(journal.read(read), PluxTakeJournal::kReadOk);
    EXPECT_EQ(read, Strings{folder.nativeOf("c.wav")});
    EXPECT_FALSE(folder.exists("state/Maker/takes-in-progress.new")) << "no temporary file is left";
    // An empty list removes the journal.
    ASSERT_TRUE(journal.write({}));
    // After an empty write the answer is that the journal is missing, not an empty list read well.
    EXPECT_EQ(journal.read(read), PluxTakeJournal::kReadMissing);
}

TEST_F(TakeJournalTest, DefaultPathFollowsTheStateFolder) {
    {
        // The inner block ends this setting before the second half of the test makes its own.
        ScopedEnv state("XDG_STATE_HOME", "/somewhere/state");
        const std::string path = PluxTakeJournal::defaultPath();
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for the prefix.
        EXPECT_EQ(path.rfind("/somewhere/state/", 0), 0u) << path;
        // The file name with its leading slash is 18 characters long.
        EXPECT_EQ(path.substr(path.size() - 18), "/takes-in-progress");
    }
    ScopedEnv state("XDG_STATE_HOME", nullptr);
    ScopedEnv home("HOME", "/home/someone");
    // Without a state folder in the environment, the path falls back to .local/state under HOME.
    EXPECT_EQ(PluxTakeJournal::defaultPath().rfind("/home/someone/.local/state/", 0), 0u);
}

// A fault ends the parsing, but the paths read before it are still handed out along with
// kReadBroken. Callers can therefore use the good part of a damaged journal.
TEST_F(TakeJournalTest, ParsingStopsAtTheFirstFault) {
    const std::string header = std::string(PluxTakeJournal::kHeader) + "\n";
    struct Case {
        const char* what;
        std::string bytes;
        PluxTakeJournal::ReadResult result;
        Strings files;
    };
    // Each case holds one fault. The cut last line has no line break, so "/a/2" is not taken even
    // though it looks like a path. In the relative path case the valid third line is dropped as
    // well, because it follows the fault. The byte C3 opens a two-byte UTF-8 sequence, which "("
    // cannot continue. The long path is the slash plus kMaxPathBytes characters, one byte over the
    // limit.
    const Case cases[] = {
        {"two entries", header + "/a/1.wav\n/a/2.w64\n", PluxTakeJournal::kReadOk, {"/a/1.wav", "/a/2.w64"}},
        {"only the header", header, PluxTakeJournal::kReadOk, {}},
        {"no header", "/a/1.wav\n", PluxTakeJournal::kReadBroken, {}},
        {"another version", "marrick-takes 2\n/a/1.wav\n", PluxTakeJournal::kReadBroken, {}},
        {"a cut last line", header + "/a/1.wav\n/a/2", PluxTakeJournal::kReadBroken, {"/a/1.wav"}},
        {"a relative path",
         header + "/a/1.wav\na/2.wav\n/a/3.wav\n",
         PluxTakeJournal::kReadBroken,
         {"/a/1.wav"}},
        {"a control character", header + "/a/\x01.wav\n", PluxTakeJournal::kReadBroken, {}},
        {"an empty line", header + "\n/a/1.wav\n", PluxTakeJournal::kReadBroken, {}},
        {"invalid UTF-8", header + "/a/\xC3(.wav\n", PluxTakeJournal::kReadBroken, {}},
        {"a path too long",
         header + "/" + std::string(PluxTakeJournal::kMaxPathBytes, 'x') + "\n",
         PluxTakeJournal::kReadBroken,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Strings files;
        EXPECT_EQ(PluxTakeJournal::parse(c.bytes.data(), int64(c.bytes.size()), files), c.result);
        EXPECT_EQ(files, c.files);
    }
    // Counts are bounded: entries beyond the limit are not read.
    std::string many = header;
    // The loop includes its bound and so writes kMaxEntries + 1 lines. They are all the same path,
    // which also shows that duplicates are kept and counted.
    for (int32 i = 0; i <= PluxTakeJournal::kMaxEntries; ++i) many += "/f\n";
    Strings files;
    EXPECT_EQ(PluxTakeJournal::parse(many.data(), int64(many.size()), files), PluxTakeJournal::kReadBroken);
    EXPECT_EQ(int32(files.size()), PluxTakeJournal::kMaxEntries);
    // One byte over the size limit. The content has no valid header either, so the result shows
    // that the size is judged first.
    const std::string huge(size_t(PluxTakeJournal::kMaxFileBytes + 1), 'x');
    EXPECT_EQ(PluxTakeJournal::parse(huge.data(), int64(huge.size()), files), PluxTakeJournal::kReadTooLarge);
    // The list still held kMaxEntries paths from the parse before, so this also checks that a
    // refused parse clears its output.
    EXPECT_TRUE(files.empty());
}

TEST_F(TakeJournalTest, FormatLeavesOutWhatNoReaderWouldTake) {
    // A line break inside a path would split it into two lines, and the reader would stop at the
    // second, "2.wav", losing all entries after it. Leaving out the bad paths keeps "/a/3.wav"
    // readable.
    const std::string text = PluxTakeJournal::format({"/a/1.wav", "relative.wav", "/a/\n2.wav", "/a/3.wav"});
    Strings files;
    EXPECT_EQ(PluxTakeJournal::parse(text.data(), int64(text.size()), files), PluxTakeJournal::kReadOk);
    EXPECT_EQ(files, (Strings{"/a/1.wav", "/a/3.wav"}));
}

TEST_F(TakeJournalTest, RepairGivesInterruptedTakesEveryFrameOnDisk) {
    const std::string take = interruptedTake("take.wav", 5000, 3000);
    const std::string take64 = interruptedTake("take.w64", 4000, 2400);
    const std::string empty = interruptedTake("empty.wav", 0, 0);
    // Before the repair the header tells only the frames synced.
    EXPECT_EQ(dataSizeField(take), 5000u * 3);
    PluxTakeJournal journal(journalPath());
    ASSERT_TRUE(journal.write({take, take64, empty, folder.nativeOf("gone.wav")}));
    // The count takes in the two repaired takes and the empty one that gets deleted. The file that
    // does not exist adds nothing.
    EXPECT_EQ(journal.repair(), 3);
    // The size field grows from 15000 to 24000 bytes, which is the 5000 synced frames and the 3000
    // behind them.
    EXPECT_EQ(dataSizeField(take), 8000u * 3);
    struct Repaired {
        std::string path;
        int64 frames;
        bool wave64;
    };
    for (const Repaired& r : {Repaired{take, 8000, false}, Repaired{take64, 6400, true}}) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(waveFileAt(r.path, false)->getFrameCount(), r.frames);
        ExpectedAudio expected{1, 48000, r.frames, {}};
        expected.rules.dataLast = r.wave64;
        AudioChunkWalk walk;
        EXPECT_TRUE(checkAudioFile(r.path, expected, walk));
    }
    EXPECT_FALSE(folder.exists("cut-empty.wav")) << "a take without frames is deleted";
    Strings read;
    EXPECT_EQ(journal.read(read), PluxTakeJournal::kReadMissing) << "the journal is dropped";
}

TEST_F(TakeJournalTest, RepairTouchesOnlyWaveFilesOfTheUser) {
    struct Case {
        const char* what;
        std::string path;
        PluxTakeJournal::RepairResult result;
    };
    folder.writeFile("notes.txt", "not audio at all, but long enough");
    const std::string take = interruptedTake("linked.wav", 100, 100);
    // The link points to a take that can be repaired, so a skip can only come from the path being
    // a link.
    ASSERT_EQ(symlink(take.c_str(), folder.nativeOf("link.wav").c_str()), 0);
    folder.makeFolder("folder.wav");
    // The take itself comes last, so it is still interrupted while the link and the relative path
    // to it are tried.
    const Case cases[] = {
        {"a missing file", folder.nativeOf("missing.wav"), PluxTakeJournal::kSkipped},
        {"a text file", folder.nativeOf("notes.txt"), PluxTakeJournal::kSkipped},
        {"a link", folder.nativeOf("link.wav"), PluxTakeJournal::kSkipped},
        {"a folder", folder.nativeOf("folder.wav"), PluxTakeJournal::kSkipped},
        {"a relative path", "cut-linked.wav", PluxTakeJournal::kSkipped},
        {"the take itself", take, PluxTakeJournal::kRepaired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PluxTakeJournal::repairFile(c.path), c.result);
    }
    EXPECT_EQ(folder.readFile("notes.txt"), "not audio at all, but long enough");
}

// A file this process still writes (its writer has not finished: its last samples and its header
// are still to come) is not read: the repair leaves it as it is and listed, and repairs it once
// the writer let go of it.
TEST_F(TakeJournalTest, RepairWaitsForAFileItsWriterHasNotFinished) {
    const std::string take = interruptedTake("busy.wav", 500, 300);
    const std::string other = interruptedTake("other.wav", 500, 300);
    const std::string before = readNative(take);
    // Opens for update without truncating; a "wb" mode would empty the take before the test
    // begins.
    FILE* writer = std::fopen(take.c_str(), "r+b");
    ASSERT_NE(writer, nullptr);
    // Read-only descriptors are no writers.
    FILE* reader = std::fopen(other.c_str(), "rb");
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(PluxTakeJournal::isOpenForWriting(take));
    EXPECT_FALSE(PluxTakeJournal::isOpenForWriting(other));
    EXPECT_EQ(PluxTakeJournal::repairFile(take), PluxTakeJournal::kInUse);
    EXPECT_EQ(readNative(take), before);

    PluxTakeJournal journal(journalPath());
    ASSERT_TRUE(journal.writeEntries(
        Entries{withOrigin(take, "/shows/a/a.rlpr", 3, 1.0), withOrigin(other, "/shows/a/a.rlpr", 4, 1.0)}));
    // Only the other take counts. The busy one is neither repaired nor dropped, and its entry is
    // written back with its origin.
    EXPECT_EQ(journal.repair(), 1);
    EXPECT_EQ(readNative(take), before);
    Entries listed;
    EXPECT_EQ(journal.readEntries(listed), PluxTakeJournal::kReadOk);
    EXPECT_EQ(listed, Entries{withOrigin(take, "/shows/a/a.rlpr", 3, 1.0)})
        << "the busy file left the journal";

    std::fclose(writer);
    std::fclose(reader);
    EXPECT_FALSE(PluxTakeJournal::isOpenForWriting(take));
    // With the writer closed, a second run on the same journal finds the entry left in it and
    // repairs the take, after which nothing is listed and the journal goes away.
    EXPECT_EQ(journal.repair(), 1);
    EXPECT_EQ(waveFileAt(take, false)->getFrameCount(), 800);
    EXPECT_EQ(journal.readEntries(listed), PluxTakeJournal::kReadMissing);
}

TEST_F(TakeJournalTest, FinishedFileKeepsItsHeader) {
    // A file that was finished before the journal was brought up to date has chunks after its
    // samples: they are not taken for frames, and the whole file is not written to.
    WaveSpec spec;
    spec.channels = 1, spec.bits = 24, spec.ixml = true;
    const std::string path = folder.nativeOf("finished.wav");
    ASSERT_TRUE(writeWave(path, spec, sampleBytes(spec, 4000)));
    const std::string before = readNative(path);
    // A file that needs no change is answered with kRepaired too, so this result does not mean
    // that bytes were written.
    EXPECT_EQ(PluxTakeJournal::repairFile(path), PluxTakeJournal::kRepaired);
    EXPECT_EQ(waveFileAt(path, false)->getFrameCount(), 4000);
    EXPECT_EQ(readNative(path), before);
}

// A killed take never reached its close, which writes the iXML chunk and the "bext" date, time
// and time reference: the repair writes them as the close would have, from what the journal
// entry knows of the take, and keeps a date the file holds already.
TEST_F(TakeJournalTest, RepairFinishesAnInterruptedTakeAsItsCloseWould) {
    WaveSpec spec;
    spec.channels = 1, spec.bits = 24, spec.bext = true, spec.ixml = true;
    const std::string take = interruptedTake("bwf.wav", 4800, 2400, spec);
    {
        // What the kill left: no iXML, no date.
        const std::string bytes = readNative(take);
        ASSERT_NE(bytes.find("bext"), std::string::npos);
        EXPECT_EQ(bytes.find("iXML"), std::string::npos);
        int64 date = 0;
        // Passes when the attribute is absent as well as when it is present but not positive;
        // either way there is no date yet.
        EXPECT_FALSE(waveFileAt(take, false)->getIntAttribute(AudioFileAttributes::kAudioRecordDate, date) &&
                     date > 0);
    }
    // The entry carries what the header cannot tell. Its start, offset and time offset give the
    // time of the first sample, and its record date fills the missing one.
    PluxTakeEntry entry(take);
    entry.project = folder.nativeOf("show.rlpr");
    entry.trackId = 3;
    entry.start = 12.5;
    entry.offset = 2.0;
    entry.timeOffset = 3600.0;
    // Three days and a few seconds ago, so that it is no stamp of the repair's own.
    entry.recordDate = recordDateNow() - 3 * 86400 - 17;
    EXPECT_EQ(PluxTakeJournal::repairFile(entry), PluxTakeJournal::kRepaired);

    ExpectedAudio expected{1, 48000, 7200, {}};
    AudioChunkWalk walk;
    EXPECT_TRUE(checkAudioFile(take, expected, walk));
    const AudioChunk* ixml = walk.find("iXML");
    ASSERT_NE(ixml, nullptr) << "the repaired take has no iXML";
    EXPECT_GT(ixml->offset, walk.dataOffset) << "the iXML follows the samples, as a closed take's does";
    auto repaired = waveFileAt(take, false);
    EXPECT_EQ(repaired->getFrameCount(), 7200);
    int64 date = 0;
    EXPECT_TRUE(repaired->getIntAttribute(AudioFileAttributes::kAudioRecordDate, date));
    EXPECT_EQ(date, entry.recordDate);
    // The file's first sample: the take's start less the pre-record, on the project's timeline.
    EXPECT_NEAR(AudioFileAttributes::getOriginTime(repaired->getMediaAttributes()),
                ABroadcastChunk::fromProjectRateTime(48000, 12.5 - 2.0 + 3600.0), 1.0 / 48000);
    EXPECT_EQ(readFrames(take), sampleBytes(spec, 7200)) << "the frames changed";

    // A second repair of the now finished file changes nothing; a date the file holds stays.
    const std::string finished = readNative(take);
    PluxTakeEntry later = entry;
    // An hour later than the date now in the file. If the entry's date won over the file's, the
    // bytes compared below would differ.
    later.recordDate += 3600;
    EXPECT_EQ(PluxTakeJournal::repairFile(later), PluxTakeJournal::kRepaired);
    EXPECT_EQ(readNative(take), finished);
}

} // namespace

TEST_F(TakeJournalTest, EntriesNameWhereTheirTakeBelongs) {
    // Covers entries with and without an origin side by side. A negative start is valid, as the
    // third entry shows, while a negative offset is refused elsewhere in these tests.
    const Entries entries = {withOrigin("/p/Audio/Kick_01.wav", "/p/p.rlpr", 3, 12.25, 1.5),
                             PluxTakeEntry("/p/Audio/prepared.wav"),
                             withOrigin("/p/Audio/Snare_01.wav", "/p/p.rlpr", 4, -0.5, 2.0)};
    const std::string bytes = PluxTakeJournal::formatEntries(entries);
    // The search begins at index 16 to pass the line break that ends the header, so the text
    // compared is the header and the first entry. A header of 16 or more characters would need a
    // later starting point.
    EXPECT_EQ(bytes.substr(0, bytes.find('\n', 16) + 1),
              std::string(PluxTakeJournal::kHeader) + "\n/p/Audio/Kick_01.wav\t/p/p.rlpr\t3\t12.25\t1.5\n");
    Entries read;
    EXPECT_EQ(PluxTakeJournal::parseEntries(bytes.data(), int64(bytes.size()), read),
              PluxTakeJournal::kReadOk);
    EXPECT_EQ(read, entries);

    // A journal of paths alone (as earlier versions wrote them) reads as entries without origin.
    const std::string old = std::string(PluxTakeJournal::kHeader) + "\n/a/1.wav\n/a/2.wav\n";
    EXPECT_EQ(PluxTakeJournal::parseEntries(old.data(), int64(old.size()), read), PluxTakeJournal::kReadOk);
    EXPECT_EQ(read, (Entries{PluxTakeEntry("/a/1.wav"), PluxTakeEntry("/a/2.wav")}));
    EXPECT_FALSE(read[0].hasOrigin());

    // And the paths-alone reader of a journal with origins takes the paths.
    Strings files;
    // Of each line only the first tab-separated field is taken, so both readers accept the same
    // journal.
    EXPECT_EQ(PluxTakeJournal::parse(bytes.data(), int64(bytes.size()), files), PluxTakeJournal::kReadOk);
    EXPECT_EQ(files, (Strings{"/p/Audio/Kick_01.wav", "/p/Audio/prepared.wav", "/p/Audio/Snare_01.wav"}));
}

// The entry of a take also keeps the take's date and the project's time offset (two more fields);
// an entry without them (as earlier versions wrote it) reads with neither.
TEST_F(TakeJournalTest, EntriesKeepTheTakesDateAndTheTimeOffset) {
    PluxTakeEntry dated = withOrigin("/p/Audio/Kick_01.wav", "/p/p.rlpr", 3, 12.25, 1.5);
    // Larger than 32 bits can hold, so a date narrowed anywhere on the way out or back would fail
    // the comparison.
    dated.recordDate = 63931954507LL;
    dated.timeOffset = -3600.5;
    // Has a time offset but no date, a mix that must survive the round trip just as the full set
    // does.
    PluxTakeEntry offsetOnly = withOrigin("/p/Audio/Snare_01.wav", "/p/p.rlpr", 4, 1.0, 0.5);
    offsetOnly.timeOffset = 10.0;
    const Entries entries = {dated, offsetOnly, withOrigin("/p/Audio/Hat_01.wav", "/p/p.rlpr", 5, 1.0)};
    const std::string bytes = PluxTakeJournal::formatEntries(entries);
    EXPECT_NE(bytes.find("/p/Audio/Kick_01.wav\t/p/p.rlpr\t3\t12.25\t1.5\t63931954507\t-3600.5\n"),
              std::string::npos)
        << bytes;
    // With neither a date nor a time offset the line ends after five fields, the same form as
    // entries written without them.
    EXPECT_NE(bytes.find("/p/Audio/Hat_01.wav\t/p/p.rlpr\t5\t1\t0\n"), std::string::npos) << bytes;
    Entries read;
    EXPECT_EQ(PluxTakeJournal::parseEntries(bytes.data(), int64(bytes.size()), read),
              PluxTakeJournal::kReadOk);
    EXPECT_EQ(read, entries);

    const std::string header = std::string(PluxTakeJournal::kHeader) + "\n";
    // Each line is sound up to its sixth field, so the fault lies in the date, the time offset or
    // the number of fields. The date of 19 digits would still fit a signed 64-bit integer, so the
    // reader's bound is tighter than overflow.
    const struct Case {
        const char* what;
        std::string line;
    } refused[] = {
        {"a date that is no number", "/a/1.wav\t/a/a.rlpr\t1\t0\t0\tx\t0\n"},
        {"a negative date", "/a/1.wav\t/a/a.rlpr\t1\t0\t0\t-5\t0\n"},
        {"a date of too many digits", "/a/1.wav\t/a/a.rlpr\t1\t0\t0\t1234567890123456789\t0\n"},
        {"no time offset", "/a/1.wav\t/a/a.rlpr\t1\t0\t0\t5\t\n"},
        {"a time offset beyond the longest project", "/a/1.wav\t/a/a.rlpr\t1\t0\t0\t5\t1e99\n"},
        {"eight fields", "/a/1.wav\t/a/a.rlpr\t1\t0\t0\t5\t0\t0\n"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        const std::string text = header + c.line;
        EXPECT_EQ(PluxTakeJournal::parseEntries(text.data(), int64(text.size()), read),
                  PluxTakeJournal::kReadBroken);
        // Before the first case the list still holds the three entries read above, so a parse that
        // fails at once must also clear what was there.
        EXPECT_TRUE(read.empty());
    }
}

TEST_F(TakeJournalTest, AnOriginAReaderWouldRefuseIsNeverRead) {
    // A valid entry stands before each faulty line, to tell a reader that stops at the fault from
    // one that throws everything away.
    const std::string header = std::string(PluxTakeJournal::kHeader) + "\n/a/ok.wav\t/a/a.rlpr\t1\t0\t0\n";
    // Lines of one, five or seven fields are read elsewhere in these tests; two, four and six are
    // refused here. Track numbers start at 1 and end at 2147483647, so 2147483648 is the first one
    // too large. A number must fill its whole field, which rules out "1.5x" and an empty start.
    const struct Case {
        const char* what;
        std::string line;
    } cases[] = {
        {"two fields", "/a/1.wav\t/a/a.rlpr\n"},
        {"four fields", "/a/1.wav\t/a/a.rlpr\t1\t0\n"},
        {"six fields", "/a/1.wav\t/a/a.rlpr\t1\t0\t0\t9\n"},
        {"a relative project", "/a/1.wav\ta.rlpr\t1\t0\t0\n"},
        {"track 0", "/a/1.wav\t/a/a.rlpr\t0\t0\t0\n"},
        {"a negative track", "/a/1.wav\t/a/a.rlpr\t-2\t0\t0\n"},
        {"a track beyond 31 bits", "/a/1.wav\t/a/a.rlpr\t2147483648\t0\t0\n"},
        {"a track with a sign", "/a/1.wav\t/a/a.rlpr\t+2\t0\t0\n"},
        {"no start", "/a/1.wav\t/a/a.rlpr\t2\t\t0\n"},
        {"a start that is no number", "/a/1.wav\t/a/a.rlpr\t2\tnan\t0\n"},
        {"a start beyond the longest project", "/a/1.wav\t/a/a.rlpr\t2\t1e99\t0\n"},
        {"a start with more after it", "/a/1.wav\t/a/a.rlpr\t2\t1.5x\t0\n"},
        {"a negative offset", "/a/1.wav\t/a/a.rlpr\t2\t1\t-1\n"},
        {"an empty file field", "\t/a/a.rlpr\t2\t1\t0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = header + c.line;
        Entries read;
        EXPECT_EQ(PluxTakeJournal::parseEntries(bytes.data(), int64(bytes.size()), read),
                  PluxTakeJournal::kReadBroken);
        // What came before the fault is kept.
        EXPECT_EQ(read, (Entries{withOrigin("/a/ok.wav", "/a/a.rlpr", 1, 0.0)}));
    }
    // The writer leaves out an origin no reader would take, keeping the file.
    const std::string written = PluxTakeJournal::formatEntries(Entries{
        withOrigin("/a/1.wav", "relative.rlpr", 1, 0.0), withOrigin("/a/2.wav", "/a/a.rlpr", 0, 0.0),
        withOrigin("/a/3.wav", "/a/a.rlpr", 1, 1e12), withOrigin("/a/4.wav", "/a/a.rlpr", 1, 0.0, -0.5)});
    Entries read;
    EXPECT_EQ(PluxTakeJournal::parseEntries(written.data(), int64(written.size()), read),
              PluxTakeJournal::kReadOk);
    // Each of the four origins has one fault: a relative project, track 0, a start far too late, a
    // negative offset. The entry shrinks to its path instead of vanishing, so the take can still
    // be repaired.
    EXPECT_EQ(read, (Entries{PluxTakeEntry("/a/1.wav"), PluxTakeEntry("/a/2.wav"), PluxTakeEntry("/a/3.wav"),
                             PluxTakeEntry("/a/4.wav")}));
}

TEST_F(TakeJournalTest, RepairKeepsTheTakesOfKnownProjectsForTheirNextOpening) {
    const std::string kick = interruptedTake("kick.wav", 500, 300);
    const std::string snare = interruptedTake("snare.wav", 500, 300);
    const std::string empty = interruptedTake("empty.wav", 0, 0);
    // All of its frames are synced, so only the missing origin sets it apart from the takes that
    // are kept.
    const std::string unknown = interruptedTake("unknown.wav", 500, 0);
    PluxTakeJournal journal(journalPath());
    // A take of an earlier crash whose project was not opened since.
    const PluxTakeEntry earlier = withOrigin("/shows/old/Audio/Kick_01.wav", "/shows/old/old.rlpr", 2, 0.0);
    // The recovered list is a second file beside the journal. Filling it first shows whether the
    // repair adds to it or replaces it.
    ASSERT_TRUE(journal.writeRecovered(Entries{earlier}));
    ASSERT_TRUE(journal.writeEntries(
        Entries{withOrigin(kick, "/shows/a/a.rlpr", 3, 1.0), withOrigin(snare, "/shows/a/a.rlpr", 4, 1.0),
                withOrigin(empty, "/shows/a/a.rlpr", 5, 1.0), PluxTakeEntry(unknown)}));
    // All four count, including the deleted empty take and the one without a project, although
    // only two of them go on to the recovered list.
    EXPECT_EQ(journal.repair(), 4);
    Entries recovered;
    EXPECT_EQ(journal.readRecovered(recovered), PluxTakeJournal::kReadOk);
    // Repaired files with a project; a deleted one (no frames) and one of no known project are not.
    EXPECT_EQ(recovered, (Entries{withOrigin(kick, "/shows/a/a.rlpr", 3, 1.0),
                                  withOrigin(snare, "/shows/a/a.rlpr", 4, 1.0), earlier}));
    struct stat info;
    ASSERT_EQ(stat(journal.getRecoveredPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(journal.writeRecovered({}));
    // An empty recovered list removes its file, the same rule the journal follows.
    EXPECT_EQ(journal.readRecovered(recovered), PluxTakeJournal::kReadMissing);
}
