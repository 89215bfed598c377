// What the audio model tests share: a stand-in for the audio behind a clip (frames, rate and
// files kept in memory, stored in both forms under its own class name), objects written to and
// read from binary archive bytes, and the forging of a class version in such bytes (archives of
// older class versions).
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/media/pattributes.h"
#include "tests/support/bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A live overview that keeps what it is fed: each call of getNewRange reports the frames fed
// since the one before.
class FakeLiveOverview : public PClipLiveOverview {
public:
    explicit FakeLiveOverview(FNPath* file = nullptr) : path(file) {}
    ~FakeLiveOverview() override {
        if (path) path->release();
    }
    bool addFrames(const float* samples, int32 count) override {
        if (!samples) return false;
        fed += count;
        return true;
    }
    bool getNewRange(int64& first, int64& end) override {
        if (fed <= reported) return false;
        first = reported;
        end = fed;
        reported = fed;
        return true;
    }
    bool finish() override { return finished = true; }
    void discard() override { discarded = true; }
    FNPath* getPath() const override { return path; }

    int64 fed = 0;
    int64 reported = 0;
    bool finished = false;
    bool discarded = false;
    // Owned; null for none.
    FNPath* path = nullptr;
};

class FakeClipAudio : public PClipAudio {
public:
    CMOBJECT_CLASS(FakeClipAudio, PClipAudio)

    FakeClipAudio() = default;
    FakeClipAudio(int64 frames, float rate, const char16* path = nullptr);
    FakeClipAudio(const FakeClipAudio& other);
    ~FakeClipAudio() override;
    CmObject* clone() const override { return new FakeClipAudio(*this); }

    bool isEqual(const CmObject* other) const override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    int64 getFrameCount() const override { return frames; }
    float getSampleRate() const override { return rate; }
    int32 getChannelCount() const override { return 1; }
    int32 getSampleSize() const override { return 24; }
    int32 countFiles() const override { return path ? 1 : 0; }
    FNPath* getFilePath(int32 index) const override { return index == 0 ? path : nullptr; }
    bool setFilePath(int32 index, const FNPath& newPath) override;
    bool fileExists(int32) const override { return path != nullptr && !missing; }
    bool isBeingWritten() const override { return writing; }
    bool isRecording() const override { return writing; }
    // As the audio layer does: a file on disk goes (to the trash with toTrash).
    bool deleteFiles(bool toTrash) override;
    // The first file's media attributes, while the stand-in has a file.
    IMediaAttributes* getFileAttributes() const override;
    const char16* getFileUID(int32 index) const override { return index == 0 ? uid.text16() : u""; }
    void setFileUID(int32 index, const char16* text) override {
        if (index == 0) uid = String(text ? text : u"");
    }
    FObject* getSource() const override { return const_cast<FakeClipAudio*>(this); }
    PClipAudio* copyRange(int64 start, int64 length) const override;
    bool updateFrameCount() override { return false; }
    void flush() override {}
    // With liveOverviews, a `FakeLiveOverview` whose file is "take.peak" in folder, kept in
    // liveOverview as well.
    PClipLiveOverview* startLiveOverview(const FNPath& folder) override;
    // With crossingEvery set, the audio crosses zero on every multiple of it.
    // The file's loop while fileKeepsLoops.
    bool getFileLoop(int64& start, int64& end) const override;
    bool setFileLoop(int64 start, int64 end) override;
    // The file's slice list: a copy of fileSlices, null without one.
    PAudioSlices* readFileSlices() const override;
    bool writeFileSlices(const PAudioSlices& slices) override;
    // With origin set (not negative), the file's origin time at the project's rate.
    bool getOriginTime(double& seconds) const override {
        seconds = origin < 0.0 ? 0.0 : origin;
        return origin >= 0.0;
    }
    // Keeps what the clip gives, in originsGiven.
    bool setOriginTime(double seconds) override {
        originsGiven.push_back(seconds);
        return path != nullptr;
    }
    int64 findZeroCrossing(int64 position) override {
        if (crossingEvery <= 0) return position;
        const int64 below = position / crossingEvery * crossingEvery;
        return position - below <= below + crossingEvery - position ? below : below + crossingEvery;
    }

    int64 frames = 0;
    float rate = 44100.0f;
    bool writing = false;
    // Set: the stand-in's file is not on disk.
    bool missing = false;
    int64 crossingEvery = 0;
    double origin = -1.0;
    std::vector<double> originsGiven;
    bool fileKeepsLoops = false;
    int64 loopStart = 0;
    int64 loopEnd = 0;
    // The slice list the stand-in's file keeps (owned), null for none.
    PAudioSlices* fileSlices = nullptr;
    FNPath* path = nullptr;
    String uid;
    TolMedia::PAttributes* attributes = nullptr;
    bool liveOverviews = false;
    // The last live overview started (a reference kept), null before the first.
    FakeLiveOverview* liveOverview = nullptr;
};

// A stand-in whose audio is a row of segments (ranges of named files), so the replace commands'
// range edits can be followed: each segment plays length frames of file from offset. Kept
// ranges and new audio are stand-ins of this class too. The first file's length is that of the
// first segment it was made with.
class FakeClusterAudio : public FakeClipAudio {
public:
    CMOBJECT_CLASS(FakeClusterAudio, FakeClipAudio)

    struct Segment {
        std::u16string file;
        int64 offset = 0;
        int64 length = 0;
        bool operator==(const Segment&) const = default;
    };
    // A region edit the overview was told of.
    struct OverviewUpdate {
        bool revert;
        int64 first;
        int64 delta;
        bool shift;
        bool operator==(const OverviewUpdate&) const = default;
    };

    FakeClusterAudio() = default;
    // One segment over the whole of file (also the first file's path).
    FakeClusterAudio(const char16* file, int64 frames, float rate = 44100.0f);
    FakeClusterAudio(const FakeClusterAudio& other);
    CmObject* clone() const override { return new FakeClusterAudio(*this); }

    bool isEqual(const CmObject* other) const override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;

    CmObject* copyRangeSource(int64 start, int64 length) const override;
    bool removeRange(int64 start, int64 length) override;
    bool insertRange(int64 start, int64 length, FObject* source, int64 sourceOffset) override;
    bool sourceFilesPresent(FObject* source) const override;
    CmObject* firstFileSource() const override;
    void removeUnusedFiles() override { ++unusedDrops; }
    bool isFirstFileWhole() const override;
    bool relocateSource(FObject* source, FNPathMapper* mapper, bool force) const override;
    bool updateOverviewRegion(const FNPath& overview, bool revertIfOriginal, int64 firstFrame,
                              int64 frameDelta, bool shift) override;

    // "file:offset+length" per segment, separated by spaces.
    std::string describe() const;

    std::vector<Segment> segments;
    std::u16string firstFile;
    int64 firstFileFrames = 0;
    // Set: the files of this stand-in are gone (a kept range whose files were deleted).
    bool filesGone = false;
    // Set: insertions into this stand-in are refused.
    bool refuseInsert = false;
    // What relocateSource answers, and the sources it was asked about.
    bool relocates = false;
    mutable std::vector<const FObject*> relocated;
    int32 unusedDrops = 0;
    std::vector<OverviewUpdate> overviewUpdates;

private:
    void recount();
    std::vector<Segment> slice(int64 start, int64 length) const;
};

// Makes the clips of a test read and write the stand-in as their audio; restores the default
// when it goes.
class FakeClipAudioScope {
public:
    FakeClipAudioScope();
    ~FakeClipAudioScope();
};

// The object written by a binary archive.
std::string archiveBytes(CmObject* object);
// The object of className read back from bytes (with one reference), or null.
CmObject* readArchiveBytes(const std::string& bytes, const char8* className);
// The bytes with the class version recorded for className replaced by version.
std::string withClassVersion(std::string bytes, const char8* className, int16 version);
