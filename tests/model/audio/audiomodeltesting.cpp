/*
 * Fake clip audio for the model's tests, with no samples behind it. FakeClipAudio holds a length,
 * a rate and a path, and keeps in memory the loop, slices and attributes that a file would hold.
 * FakeClusterAudio describes its audio as an ordered list of segments, spans of named files. Its
 * range edits cut that list with slice, join the pieces and end in recount, which keeps the frame
 * total equal to the sum of the segments. The free functions at the end turn objects into archive
 * bytes and back, and alter a class version in such bytes.
 */
#include "tests/model/audio/audiomodeltesting.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/audio/paudioslices.h"
#include "sequencer/model/media/imediaattributes.h"

#include <algorithm>
#include <cstring>

CMOBJECT_REGISTER(FakeClipAudio, CmObject, 0)
CMOBJECT_REGISTER(FakeClusterAudio, FakeClipAudio, 0)

FakeClipAudio::FakeClipAudio(int64 frames, float rate, const char16* file) : frames(frames), rate(rate) {
    // Without a file name the path stays null: there are then no file attributes, slices cannot be
    // written, and deleteFiles has nothing to do.
    if (file) path = new FNPath(file, FPath::kFile);
}

// The path is cloned because both objects release their own. Attributes, slices, the live overview
// and the loop settings are not carried over, so slices written to the original cannot be read
// from the copy.
FakeClipAudio::FakeClipAudio(const FakeClipAudio& other)
    : PClipAudio(other), frames(other.frames), rate(other.rate), writing(other.writing),
      path(other.path ? new FNPath(*other.path) : nullptr), uid(other.uid) {}

FakeClipAudio::~FakeClipAudio() {
    if (liveOverview) liveOverview->release();
    if (path) path->release();
    if (attributes) attributes->release();
    if (fileSlices) fileSlices->release();
}

PClipLiveOverview* FakeClipAudio::startLiveOverview(const FNPath& folder) {
    if (!liveOverviews) return nullptr;
    // The member keeps one reference and the caller gets a second, so the overview outlives
    // whichever lets go first. A new start drops only the member's hold on the previous overview.
    if (liveOverview) liveOverview->release();
    liveOverview = new FakeLiveOverview(new FNPath(u"take.peak", folder, FPath::kFile));
    liveOverview->addRef();
    return liveOverview;
}

bool FakeClipAudio::getFileLoop(int64& start, int64& end) const {
    // Both outputs are written even when the answer is false; they are then 0.
    start = fileKeepsLoops ? loopStart : 0;
    end = fileKeepsLoops ? loopEnd : 0;
    return fileKeepsLoops;
}

bool FakeClipAudio::setFileLoop(int64 start, int64 end) {
    if (!fileKeepsLoops) return false;
    loopStart = start;
    loopEnd = end;
    return true;
}

PAudioSlices* FakeClipAudio::readFileSlices() const {
    // As in a real file, the list goes with the file's "AudioREXSliceList" entry.
    IMediaAttributes* file = getFileAttributes();
    // Removing the attribute is enough to make the slices unreadable, even while fileSlices still
    // holds them. The caller gets a new list of its own.
    if (!fileSlices || !file || !file->hasAttribute(PAudioSlices::kSliceListKey)) return nullptr;
    return new PAudioSlices(*fileSlices);
}

bool FakeClipAudio::writeFileSlices(const PAudioSlices& slices) {
    IMediaAttributes* file = getFileAttributes();
    if (!file) return false;
    if (fileSlices) fileSlices->release();
    fileSlices = new PAudioSlices(slices);
    // The entry's value is the slice count, but readFileSlices looks only at whether the entry
    // exists.
    file->setAttribute(PAudioSlices::kSliceListKey, FTaggedValue(int64(slices.slices.size())), 0);
    return true;
}

IMediaAttributes* FakeClipAudio::getFileAttributes() const {
    if (!path) return nullptr;
    // Made on first request, hence the cast in a const method. The object stays owned by this
    // audio and is returned without an added reference.
    auto* self = const_cast<FakeClipAudio*>(this);
    if (!self->attributes) self->attributes = new TolMedia::PAttributes;
    return self->attributes;
}

bool FakeClipAudio::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("FakeClipAudio")) return false;
    const auto* audio = static_cast<const FakeClipAudio*>(other);
    // The path plays no part: two files of the same length and rate count as equal.
    return frames == audio->frames && rate == audio->rate;
}

bool FakeClipAudio::deleteFiles(bool toTrash) {
    FNFileSystem* system = FNFileSystem::instance();
    // Nothing to delete is a success; only a failing file operation answers false.
    if (path && system && system->fileExists(path))
        return toTrash ? system->moveToRecycleBin(path) : system->deleteFile(path);
    return true;
}

bool FakeClipAudio::setFilePath(int32 index, const FNPath& newPath) {
    if (index != 0) return false;
    if (path) path->release();
    path = new FNPath(newPath);
    return true;
}

PClipAudio* FakeClipAudio::copyRange(int64 start, int64 length) const {
    // The range may end exactly at the last frame: of 100 frames, (60, 40) is accepted and (60,
    // 41) gives null. The start serves only this check, since the copy records a length and no
    // position.
    if (start < 0 || start + length > frames) return nullptr;
    auto* copy = new FakeClipAudio(*this);
    copy->frames = length;
    return copy;
}

bool FakeClipAudio::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    stream->writeInt64(frames);
    stream->writeFloat(rate);
    String text;
    // A null path is written as an empty string, which load turns back into null. The order of
    // frames, rate and path must match in both.
    if (path) path->getFullPath(text);
    stream->writeStringRecord(text);
    return archive.checkStream() == 0;
}

bool FakeClipAudio::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    String text;
    // A failed read can leave frames or rate already changed; the path is replaced only once all
    // three reads have succeeded.
    if (!stream->readInt64(frames) || !stream->readFloat(rate) || !stream->readStringRecord(text))
        return false;
    if (path) path->release();
    path = text.isEmpty() ? nullptr : new FNPath(text.text16(), FPath::kFile);
    return archive.checkStream() == 0;
}

bool FakeClipAudio::storeAttributes(FAttributes& attributes) {
    attributes.setInt("Frames", frames);
    attributes.setFloat("Rate", rate);
    return true;
}

bool FakeClipAudio::restoreAttributes(FAttributes& attributes) {
    attributes.getInt("Frames", frames);
    double value = 0.0;
    // Read through a double, so the rate changes only when the entry is found.
    if (attributes.getFloat("Rate", value)) rate = float(value);
    return true;
}

FakeClipAudioScope::FakeClipAudioScope() {
    PClipAudio::setMaker(nullptr, "FakeClipAudio");
    PClipAudio::setStreamClassName("FakeClipAudio");
}

FakeClipAudioScope::~FakeClipAudioScope() {
    // Resets to null, not to earlier values: a scope nested in another ends the outer one's
    // settings too.
    PClipAudio::setMaker(nullptr, nullptr);
    PClipAudio::setStreamClassName(nullptr);
}

// ---- FakeClusterAudio ----

FakeClusterAudio::FakeClusterAudio(const char16* file, int64 frames, float rate)
    : FakeClipAudio(frames, rate, file), firstFile(file), firstFileFrames(frames) {
    // One segment spans the whole file, so the total set by the base constructor already fits and
    // no recount is needed. Unlike the base, this constructor needs a non-null file name.
    segments.push_back({firstFile, 0, frames});
}

FakeClusterAudio::FakeClusterAudio(const FakeClusterAudio& other)
    : FakeClipAudio(other), segments(other.segments), firstFile(other.firstFile),
      firstFileFrames(other.firstFileFrames), filesGone(other.filesGone) {}

// Must follow each change to the segments, as frames is what the range checks rely on.
void FakeClusterAudio::recount() {
    // Neighbours that continue one another are one segment, as a cluster keeps them.
    std::vector<Segment> merged;
    for (const Segment& segment : segments) {
        // {A, 0, 100} and {A, 100, 50} become {A, 0, 150}, while {A, 0, 100} and {A, 200, 50} stay
        // apart. Empty segments vanish.
        if (!merged.empty() && merged.back().file == segment.file &&
            merged.back().offset + merged.back().length == segment.offset)
            merged.back().length += segment.length;
        else if (segment.length > 0)
            merged.push_back(segment);
    }
    segments = merged;
    frames = 0;
    for (const Segment& segment : segments) frames += segment.length;
}

std::vector<FakeClusterAudio::Segment> FakeClusterAudio::slice(int64 start, int64 length) const {
    std::vector<Segment> out;
    int64 at = 0;
    for (const Segment& segment : segments) {
        // Here at is the segment's position in the cluster, and offset its position in the file.
        // With {A, 0, 100} and {B, 50, 80}, slice(80, 60) gives {A, 80, 20} and {B, 50, 40}. A
        // zero length gives an empty list.
        const int64 from = std::max(start, at), to = std::min(start + length, at + segment.length);
        if (from < to) out.push_back({segment.file, segment.offset + (from - at), to - from});
        at += segment.length;
    }
    return out;
}

bool FakeClusterAudio::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("FakeClusterAudio")) return false;
    const auto* audio = static_cast<const FakeClusterAudio*>(other);
    // Comparing lists works because recount merges neighbours, so the same content has the same
    // segments however it was edited. The first file is not compared.
    return segments == audio->segments && rate == audio->rate;
}

bool FakeClusterAudio::save(CmArchive& archive) {
    if (!FakeClipAudio::save(archive)) return false;
    FStream* stream = archive.getStream();
    stream->writeInt32(int32(segments.size()));
    for (const Segment& segment : segments) {
        stream->writeStringRecord(String(segment.file.c_str()));
        stream->writeInt64(segment.offset);
        stream->writeInt64(segment.length);
    }
    stream->writeStringRecord(String(firstFile.c_str()));
    stream->writeInt64(firstFileFrames);
    return archive.checkStream() == 0;
}

bool FakeClusterAudio::load(CmArchive& archive) {
    if (!FakeClipAudio::load(archive)) return false;
    FStream* stream = archive.getStream();
    int32 count = 0;
    if (!stream->readInt32(count) || count < 0) return false;
    segments.clear();
    for (int32 i = 0; i < count; ++i) {
        String text;
        Segment segment;
        if (!stream->readStringRecord(text) || !stream->readInt64(segment.offset) ||
            !stream->readInt64(segment.length) || segment.offset < 0 || segment.length < 0)
            return false;
        segment.file = text.text16();
        segments.push_back(segment);
    }
    String first;
    if (!stream->readStringRecord(first) || !stream->readInt64(firstFileFrames)) return false;
    firstFile = first.text16();
    // Replaces the frame count read by the base with the sum of the segments.
    recount();
    return archive.checkStream() == 0;
}

CmObject* FakeClusterAudio::copyRangeSource(int64 start, int64 length) const {
    if (start < 0 || length <= 0 || start + length > frames) return nullptr;
    auto* copy = new FakeClusterAudio(*this);
    // Only the segments are narrowed; the copy keeps the first file's name and length even if the
    // range lies outside it.
    copy->segments = slice(start, length);
    copy->recount();
    return copy;
}

bool FakeClusterAudio::removeRange(int64 start, int64 length) {
    if (start < 0 || length <= 0 || start + length > frames) return false;
    std::vector<Segment> kept = slice(0, start);
    // Removing (40, 20) from {A, 0, 100} leaves {A, 0, 40} and {A, 60, 40}, 80 frames in two
    // segments, because the offsets no longer meet.
    for (const Segment& segment : slice(start + length, frames - start - length)) kept.push_back(segment);
    segments = kept;
    recount();
    return true;
}

bool FakeClusterAudio::insertRange(int64 start, int64 length, FObject* source, int64 sourceOffset) {
    if (refuseInsert || !source || !source->isTypeOf("FakeClusterAudio") || start < 0 || start > frames ||
        length <= 0 || sourceOffset < 0)
        return false;
    const auto* from = static_cast<const FakeClusterAudio*>(source);
    if (sourceOffset + length > from->frames) return false;
    // The new list is built completely before segments is replaced, so the source may be this very
    // object. Putting back a removed piece at its old place lets recount merge the parts into one
    // segment again. A start equal to frames appends.
    std::vector<Segment> joined = slice(0, start);
    for (const Segment& segment : from->slice(sourceOffset, length)) joined.push_back(segment);
    for (const Segment& segment : slice(start, frames - start)) joined.push_back(segment);
    segments = joined;
    recount();
    return true;
}

bool FakeClusterAudio::sourceFilesPresent(FObject* source) const {
    // The flag asked is the source's, not this object's.
    return source && source->isTypeOf("FakeClusterAudio") &&
           !static_cast<FakeClusterAudio*>(source)->filesGone;
}

CmObject* FakeClusterAudio::firstFileSource() const {
    if (firstFile.empty()) return nullptr;
    return new FakeClusterAudio(firstFile.c_str(), firstFileFrames, rate);
}

bool FakeClusterAudio::isFirstFileWhole() const {
    // Also true again after a cut has been undone, since the merged list is back to one full
    // segment.
    return segments.size() == 1 && segments[0] == Segment{firstFile, 0, firstFileFrames};
}

bool FakeClusterAudio::relocateSource(FObject* source, FNPathMapper*, bool) const {
    // Only records the call; the answer is whatever the test has set in relocates.
    relocated.push_back(source);
    return relocates;
}

bool FakeClusterAudio::updateOverviewRegion(const FNPath&, bool revertIfOriginal, int64 firstFrame,
                                            int64 frameDelta, bool shift) {
    overviewUpdates.push_back({revertIfOriginal, firstFrame, frameDelta, shift});
    return true;
}

std::string FakeClusterAudio::describe() const {
    std::string out;
    for (const Segment& segment : segments) {
        if (!out.empty()) out += ' ';
        out += String(segment.file.c_str()).text8();
        // Written as file:offset+length, for example "A:0+40 A:60+40".
        out += ':' + std::to_string(segment.offset) + '+' + std::to_string(segment.length);
    }
    return out;
}

std::string archiveBytes(CmObject* object) {
    FMemoryStream stream;
    {
        // The inner block destroys the writer before the stream's bytes are taken.
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(object));
    }
    return streamBytes(stream);
}

CmObject* readArchiveBytes(const std::string& bytes, const char8* className) {
    FMemoryStream stream;
    fillStream(stream, bytes);
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    return reader.readObject(className);
}

std::string withClassVersion(std::string bytes, const char8* className, int16 version) {
    // A class record: the name with its terminator, then the version as 16 bits.
    const std::string name = std::string(className) + '\0';
    // Searching with the terminator keeps a name from matching the start of a longer one. Only the
    // first occurrence is changed.
    const size_t at = bytes.find(name);
    EXPECT_NE(at, std::string::npos) << className;
    // EXPECT_NE does not end the function, so this return keeps npos out of the position
    // arithmetic.
    if (at == std::string::npos) return bytes;
    const size_t field = at + name.size();
    FMemoryStream probe;
    // Encoding through a stream gives the bytes the stream itself would write, and replacing as
    // many as were encoded leaves the later records in place.
    probe.writeInt16(version);
    const std::string encoded = streamBytes(probe);
    bytes.replace(field, encoded.size(), encoded);
    return bytes;
}
