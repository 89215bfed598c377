/*
 * Arranges stretches of audio streams and gaps of silence into one time line, kept as a row of
 * segments. Edits rearrange the row and leave the audio untouched; they count on a row that starts
 * at frame 0 without holes or overlaps, and normalize tidies it after an insertion or removal. The
 * substream list holds the references to the streams the segments point at, so a stream is added
 * there before its segment joins the row, and clearing drops the segments first. The first
 * substream answers for rate, channels and format. Playing goes through the handles of
 * AudioClusterHandle.
 */
#include "sequencer/audio/streams/audiocluster.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/streams/aclustersegment.h"
#include "sequencer/audio/streams/audioclusterhandle.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "sequencer/model/time/conversion/ttime.h"

#include <algorithm>
#include <limits>
#include <vector>

CMOBJECT_REGISTER(AudioCluster, AudioStream, 0)

namespace {

// The casts here and in streamOf are unchecked. They rely on each list holding its one kind of
// object, which load tests by type before it uses an entry.
AClusterSegment* clusterSegmentOf(const CmLink* link) {
    return static_cast<AClusterSegment*>(link->object);
}

AudioStream* streamOf(const CmLink* link) {
    return static_cast<AudioStream*>(link->object);
}

bool isFileStream(const AudioStream* stream) {
    return stream && stream->isTypeOf("AudioFile");
}

// Clusters nest no deeper than this through their substreams; a deeper chain is refused on
// restore as if it led back to the restoring cluster.
constexpr int32 kMaxClusterNesting = 64;

// Whether stream is target or a cluster that plays target through its substreams.
bool reaches(const AudioStream* stream, const AudioCluster* target, int32 depth) {
    if (stream == target) return true;
    if (!stream->isTypeOf("AudioCluster")) return false;
    // A cluster met 64 levels down counts as reaching the target. This also ends the recursion on
    // a loop among the substreams that does not contain the target.
    if (depth >= kMaxClusterNesting) return true;
    const auto* cluster = static_cast<const AudioCluster*>(stream);
    for (const CmLink* link = cluster->getSubstreams().getHead(); link; link = link->next)
        if (reaches(streamOf(link), target, depth + 1)) return true;
    return false;
}

// The first substream's answer to a format query, or the stream base's without substreams.
template <class Result> Result askFirst(AudioStream* first, Result (AudioStream::*query)(), Result fallback) {
    // The caller works out the fallback even when a first substream exists, so it has to be a
    // query without side effects.
    return first ? (first->*query)() : fallback;
}

// Walks the range of the time line from start on for length frames: visit gets each segment's
// share in order, with the frames skipped at the segment's front, the share's length and its
// position within the range. Answers the frames of the range before position 0 (never more than
// the range), which no segment covers; the shares are placed after them.
template <class Visit> int64 walkRange(const CmLinkedList& segments, int64 start, int64 length, Visit visit) {
    int64 lead = 0;
    if (start < 0) {
        // For start -100 and length 300 the lead is 100 and the first 200 frames of the row are
        // walked, placed from 100 on. For start -500 the lead is capped at 300, the remaining
        // length becomes -200 and the loop does not run.
        lead = std::min(-start, std::max<int64>(length, 0));
        length += start;
        start = 0;
    }
    int64 position = start;
    int64 at = lead;
    for (const CmLink* link = segments.getHead(); link && length > 0; link = link->next) {
        const AClusterSegment& segment = *clusterSegmentOf(link);
        if (segment.getEnd() <= position) continue;
        // In a row without holes, skip is above 0 for the first visited segment at most. A range
        // starting at 150 skips 50 frames of a segment covering 100 to 200, and later segments
        // begin exactly at position.
        int64 skip = std::max<int64>(position - segment.getStart(), 0);
        int64 part = std::min(segment.getLength() - skip, length);
        if (part <= 0) continue;
        visit(segment, skip, part, at);
        at += part;
        position += part;
        length -= part;
    }
    return lead;
}

} // namespace

AudioCluster::AudioCluster() {
    // The two modes differ in whose reference a list holds. Substreams are shared, so the list
    // adds a reference of its own; segments are owned, so the list takes over the one their
    // creator had. That is why new segments are appended below without a release.
    substreams.setOwnership(CmContainer::kSharing);
    segments.setOwnership(CmContainer::kOwning);
}

AudioCluster::AudioCluster(AudioStream* stream) : AudioCluster() {
    if (stream) coverStream(stream);
}

AudioCluster::AudioCluster(FPath& path, int32 flags) : AudioCluster() {
    auto* file = new AudioFile(&path, flags != 0);
    coverStream(file);
    // The substream list now holds its own reference, so the creator's is given up and the file
    // lives as long as something still shares it.
    file->release();
}

// The copy shares the streams but clones the segments, so later edits to one cluster's row leave
// the other's alone. The list modes are set before anything is appended, since they decide how
// each entry is held.
AudioCluster::AudioCluster(const AudioCluster& other) : AudioStream(other) {
    substreams.setOwnership(CmContainer::kSharing);
    segments.setOwnership(CmContainer::kOwning);
    for (const CmLink* link = other.substreams.getHead(); link; link = link->next)
        substreams.append(link->object);
    for (const CmLink* link = other.segments.getHead(); link; link = link->next)
        segments.append(link->object->clone());
}

AudioCluster::~AudioCluster() {
    clear();
}

// Makes the whole stream the next segment, starting at frame 0, so it is meant for a cluster whose
// row is empty. The stream must not be null, because its length is asked for.
void AudioCluster::coverStream(AudioStream* stream) {
    addSubstream(stream);
    segments.append(new AClusterSegment(stream, 0, stream->getFrameCount(), 0));
}

bool AudioCluster::assign(AudioStream* stream) {
    // Assigning a cluster to itself has to stop here, as clear would empty the very lists that are
    // to be copied.
    if (stream == this) return true;
    // The source may be kept alive only by this cluster's substreams.
    SharedPtr<AudioStream> keep(stream);
    clear();
    if (!stream) return true;
    // A cluster is taken over by copying its lists rather than by playing it as a substream, so
    // assigning adds no level of nesting.
    if (stream->isTypeOf("AudioCluster")) {
        const auto* other = static_cast<const AudioCluster*>(stream);
        for (const CmLink* link = other->substreams.getHead(); link; link = link->next)
            substreams.append(link->object);
        for (const CmLink* link = other->segments.getHead(); link; link = link->next)
            segments.append(link->object->clone());
    } else {
        coverStream(stream);
    }
    return true;
}

void AudioCluster::clear() {
    // Segments go before substreams, so that no segment is left pointing at a stream whose last
    // reference has just been dropped.
    removeAllSegments();
    substreams.removeAll();
}

void AudioCluster::removeAllSegments() {
    segments.removeAll();
}

void AudioCluster::addSubstream(AudioStream* stream) {
    // Null is ignored, so callers can pass the stream of a gap without asking first. The order of
    // adding matters: the first stream added becomes the one that answers the format queries.
    if (stream && !substreams.containsIdentical(stream)) substreams.append(stream);
}

bool AudioCluster::usesStream(const AudioStream* stream) const {
    for (const CmLink* link = segments.getHead(); link; link = link->next)
        if (clusterSegmentOf(link)->getStream() == stream) return true;
    return false;
}

AudioStream* AudioCluster::getFirstStream() const {
    return static_cast<AudioStream*>(substreams.getFirst());
}

// Looks at the first substream and no further. With a cluster first and a file second it answers
// null, while fileStreamAt(0) finds that file.
AudioStream* AudioCluster::firstFileStream() const {
    AudioStream* first = getFirstStream();
    return isFileStream(first) ? first : nullptr;
}

AudioStream* AudioCluster::fileStreamAt(int32 index) const {
    if (index < 0) return nullptr;
    for (const CmLink* link = substreams.getHead(); link; link = link->next) {
        if (!isFileStream(streamOf(link))) continue;
        // The index counts file streams alone: with file, cluster, file as substreams, index 1 is
        // the last entry. The comparison uses the value before the decrement.
        if (index-- == 0) return streamOf(link);
    }
    return nullptr;
}

AudioFile* AudioCluster::getAudioFileAt(int32 index) const {
    AudioStream* stream = fileStreamAt(index);
    return stream ? stream->getAudioFile() : nullptr;
}

int32 AudioCluster::countAudioFiles() const {
    int32 count = 0;
    for (const CmLink* link = substreams.getHead(); link; link = link->next)
        if (isFileStream(streamOf(link))) count++;
    return count;
}

AudioFile* AudioCluster::getAudioFile() {
    AudioStream* file = firstFileStream();
    return file ? file->getAudioFile() : nullptr;
}

// Tells whether the row plays the first file from its first to its last frame and nothing else.
// Without a file, a single gap or an empty row qualifies; with a file, an empty row qualifies when
// the file has no frames. setFile uses the answer to decide whether the segment should follow the
// file's length.
bool AudioCluster::isWholeFile() {
    AudioStream* file = firstFileStream();
    if (segments.count() > 1) return false;
    if (segments.count() == 1) {
        auto* segment = static_cast<AClusterSegment*>(segments.getFirst());
        if (!file) return segment->isGap();
        return segment->getStream() == file && segment->getOffset() == 0 &&
               segment->getLength() == file->getFrameCount();
    }
    return !file || file->getFrameCount() == 0;
}

AClusterSegment* AudioCluster::findSegment(int64 position) const {
    for (const CmLink* link = segments.getHead(); link; link = link->next) {
        AClusterSegment* segment = clusterSegmentOf(link);
        if (segment->isGap()) continue;
        // The segment found need not contain the position. With a gap from 0 to 100 and audio from
        // 100 to 200, position 50 gives the audio segment and position 200 gives null. A position
        // of 0 or less gives the first segment that has a stream.
        if (position <= 0 || segment->getEnd() > position) return segment;
    }
    return nullptr;
}

AClusterSegment* AudioCluster::nextSegmentWithStream(AClusterSegment* segment) const {
    if (!segment) return nullptr;
    bool passed = false;
    for (const CmLink* link = segments.getHead(); link; link = link->next) {
        // Tested before the flag is set, so the given segment is not its own successor. A segment
        // that is not in this row leaves the flag unset and gives null.
        if (passed && !clusterSegmentOf(link)->isGap()) return clusterSegmentOf(link);
        if (link->object == segment) passed = true;
    }
    return nullptr;
}

void AudioCluster::collectSegments(CmContainer& list, int64 from, int64 to) const {
    for (const CmLink* link = segments.getHead(); link; link = link->next) {
        AClusterSegment* segment = clusterSegmentOf(link);
        // Stopping early relies on ascending starts. The bounds are uneven: for 100 to 200, a
        // segment starting at 200 is collected while one ending at 100 is not.
        if (segment->getStart() > to) break;
        if (segment->getEnd() > from) list.add(segment);
    }
}

bool AudioCluster::insert(int64 start, int64 length, AudioStream* source, int64 sourceOffset) {
    // Insertion shifts everything from start on to the right by length. The new segments are built
    // completely before the row or the substreams change, so both refusals leave the cluster as it
    // was.
    if (source && length > source->getFrameCount()) return false;
    if (length <= 0) return true;

    // The new segments, placed from start on.
    std::vector<AClusterSegment*> added;
    auto dropAdded = [&added] {
        for (AClusterSegment* segment : added) segment->release();
    };
    // A cluster is flattened: copies of its segments go into the row, not one segment that plays
    // the cluster. As the copies are finished before the row changes, source may be this cluster
    // itself.
    if (source && source->isTypeOf("AudioCluster")) {
        const auto* other = static_cast<const AudioCluster*>(source);
        int64 placed = 0;
        for (const CmLink* link = other->segments.getHead(); link && placed < length; link = link->next) {
            const AClusterSegment* from = clusterSegmentOf(link);
            if (sourceOffset > 0 && from->getEnd() <= sourceOffset) continue;
            auto* copy = new AClusterSegment(*from);
            if (copy->getStart() < sourceOffset) {
                // Cuts the front off the segment that spans sourceOffset. With sourceOffset 30, a
                // segment at 0 with offset 500 and length 100 becomes offset 530 and length 70; an
                // insertion of 50 frames then shortens it to 50 below.
                int64 cut = sourceOffset - copy->getStart();
                copy->setOffset(copy->getOffset() + cut);
                copy->setLength(copy->getLength() - cut);
            }
            copy->setLength(std::min(copy->getLength(), length - placed));
            copy->setStart(start + placed);
            placed += copy->getLength();
            added.push_back(copy);
        }
        // A source that ends early is made up with silence, so that no hole opens in the row.
        if (placed < length)
            added.push_back(new AClusterSegment(nullptr, 0, length - placed, start + placed));
    } else {
        added.push_back(new AClusterSegment(source, source ? sourceOffset : 0, length, start));
    }

    // Run once the insertion can no longer be refused, so a failed call leaves no stray
    // substreams. It comes before the segments join the row, so the streams they play are already
    // held.
    auto adopt = [this, &added] {
        for (AClusterSegment* segment : added) addSubstream(segment->getStream());
    };

    auto* last = static_cast<AClusterSegment*>(segments.getLast());
    if (!last || start >= last->getEnd()) {
        int64 end = last ? last->getEnd() : 0;
        // An insertion past the end fills the distance with silence: a row of 100 frames and start
        // 250 give a gap of 150 frames at 100.
        if (start > end) segments.append(new AClusterSegment(nullptr, 0, start - end, end));
        adopt();
        for (AClusterSegment* segment : added) segments.append(segment);
        normalize();
        return true;
    }

    // The segment after which the new ones go (null: before the first).
    AClusterSegment* before = nullptr;
    // At frame 0 there is no segment to follow, so before stays null and the first new segment is
    // prepended.
    bool found = start == 0;
    if (!found) {
        for (const CmLink* link = segments.getHead(); link; link = link->next) {
            AClusterSegment* segment = clusterSegmentOf(link);
            if (segment->getEnd() == start) {
                before = segment;
                found = true;
                break;
            }
            if (segment->getStart() < start && segment->getEnd() > start) {
                // Split: this segment keeps the part before start, the rest follows the insertion.
                int64 cut = start - segment->getStart();
                // With a segment at 0 of length 100 and offset 20, start 40 leaves 40 frames in
                // front and makes a rest of 60 frames with offset 60. The rest is placed at start
                // for now and moves with the later segments below. It must be made before
                // setLength, which changes the length it is worked out from.
                auto* rest = new AClusterSegment(segment->getStream(), segment->getOffset() + cut,
                                                 segment->getLength() - cut, start);
                segment->setLength(cut);
                segments.insertAfter(segment, rest);
                before = segment;
                found = true;
                break;
            }
        }
    }
    if (!found) {
        // Reached when no segment ends at start or spans it, as with a negative start on a row
        // that has segments. The row is still untouched, so dropping the new segments is enough.
        dropAdded();
        return false;
    }
    adopt();
    AClusterSegment* previous = before;
    for (AClusterSegment* segment : added) {
        if (previous)
            segments.insertAfter(previous, segment);
        else
            segments.prepend(segment);
        previous = segment;
    }
    bool after = false;
    for (const CmLink* link = segments.getHead(); link; link = link->next) {
        // Tested before the flag is set, so the last new segment stays put and those behind it
        // move. Shifting by length is right because the new segments add up to exactly length,
        // made up with silence where needed.
        if (after) clusterSegmentOf(link)->setStart(clusterSegmentOf(link)->getStart() + length);
        if (link->object == previous) after = true;
    }
    normalize();
    return true;
}

bool AudioCluster::remove(int64 start, int64 length) {
    // The part before frame 0 is cut off: start -50 with length 200 removes frames 0 to 150.
    if (start < 0) {
        length += start;
        start = 0;
    }
    if (length <= 0) return true;
    if (start == 0 && length >= getFrameCount()) {
        removeAllSegments();
        // Removing everything leaves one gap of length 0 instead of an empty row. The substreams
        // stay, so the cluster keeps its format, and normalize drops the empty gap after the next
        // insertion.
        segments.append(new AClusterSegment(nullptr, 0, 0, 0));
        return true;
    }
    const int64 end = start + length;
    std::vector<AClusterSegment*> emptied;
    for (const CmLink* link = segments.getHead(); link; link = link->next) {
        AClusterSegment* segment = clusterSegmentOf(link);
        if (segment->getEnd() <= start) continue;
        if (segment->getStart() >= end) {
            segment->setStart(segment->getStart() - length);
            continue;
        }
        // The segment meets the range: it keeps what lies before it and what lies after it,
        // the latter moved to begin at start.
        bool keepsFront = segment->getStart() < start;
        bool keepsBack = segment->getEnd() > end;
        if (keepsBack) {
            int64 cut = end - segment->getStart();
            // Removing 30 to 70 from a segment of 100 frames at offset 0 gives a back piece with
            // offset 70, length 30 and start 30, and the segment itself is then shortened to 30.
            // The back piece comes first because it is worked out from the old length.
            auto* back = new AClusterSegment(segment->getStream(), segment->getOffset() + cut,
                                             segment->getLength() - cut, start);
            segments.insertAfter(segment, back);
            // Steps over the back piece. It already lies at its final place inside the removed
            // range, so the next round would take it for audio to remove.
            link = link->next;
        }
        if (keepsFront)
            segment->setLength(start - segment->getStart());
        else
            emptied.push_back(segment);
    }
    // Removed after the walk, since taking a segment out of the list during it would pull the
    // current link away.
    for (AClusterSegment* segment : emptied) segments.removeObject(segment);
    normalize();
    return true;
}

bool AudioCluster::replace(int64 start, int64 length, AudioStream* source) {
    // The insertion's own refusals are checked first: after the removal a failed insertion would
    // leave the cluster without the range.
    if (start < 0 || (source && length > source->getFrameCount())) return false;
    // The range may run past the end: on a row of 100 frames, replacing 50 frames at 80 removes
    // 20, appends 50 and leaves 130.
    return remove(start, length) && insert(start, length, source, 0);
}

// Builds a new cluster whose frame 0 is the start of the range; the caller owns the reference
// returned. The range is not made up at the end: 100 frames from 60 on in a row of 100 give 40.
// Null means that the range met no segment and had no part before frame 0.
AudioCluster* AudioCluster::copyRange(int64 start, int64 length) {
    auto* copy = new AudioCluster;
    // Taken even when the range does not play it, so that the copy answers the format queries as
    // this cluster does.
    if (AudioStream* first = getFirstStream()) copy->addSubstream(first);
    int64 lead = walkRange(
        segments, start, length, [copy](const AClusterSegment& segment, int64 skip, int64 part, int64 at) {
            copy->addSubstream(segment.getStream());
            copy->segments.append(new AClusterSegment(
                segment.getStream(), segment.isGap() ? 0 : segment.getOffset() + skip, part, at));
        });
    // The shares were placed behind the lead, so this gap fits in front without moving them.
    // Copying 50 frames from -20 gives 20 frames of silence and then the row's first 30.
    if (lead > 0) copy->segments.prepend(new AClusterSegment(nullptr, 0, lead, 0));
    if (copy->segments.isEmpty()) {
        copy->release();
        return nullptr;
    }
    return copy;
}

// Works as a cut that keeps the length: the range is copied out for the caller and silence of the
// same length takes its place. The copy must come first, because the removal discards the
// segments.
AudioCluster* AudioCluster::clearRange(int64 start, int64 length) {
    AudioCluster* result = copyRange(start, length);
    if (!result) return nullptr;
    // Before the time line there is nothing to clear: the copy has its silence there, and only
    // the rest of the range is replaced (an insertion before frame 0 would fail after the
    // removal, and the cluster would lose the range).
    if (start < 0) {
        length += start;
        start = 0;
    }
    if (length <= 0) return result;
    auto* silence = new AudioCluster;
    if (AudioStream* first = getFirstStream()) silence->addSubstream(first);
    silence->segments.append(new AClusterSegment(nullptr, 0, length, 0));
    // The gap is exactly length frames long, so insert's check of the source length passes.
    bool done = remove(start, length) && insert(start, length, silence, 0);
    silence->release();
    if (!done) {
        result->release();
        return nullptr;
    }
    return result;
}

// Drops empty segments and joins neighbours that play on without a break, such as offset 0 with
// length 100 followed by offset 100 with length 50 of the same stream. Neighbouring gaps join
// whatever their offsets. The starts are neither checked nor changed, so callers must have closed
// the row first.
void AudioCluster::normalize() {
    AClusterSegment* kept = nullptr;
    std::vector<AClusterSegment*> dropped;
    for (const CmLink* link = segments.getHead(); link; link = link->next) {
        AClusterSegment* segment = clusterSegmentOf(link);
        if (segment->getLength() <= 0) {
            dropped.push_back(segment);
            continue;
        }
        if (kept && segment->getStream() == kept->getStream() &&
            (segment->isGap() || segment->getOffset() == kept->getOffset() + kept->getLength())) {
            kept->setLength(kept->getLength() + segment->getLength());
            dropped.push_back(segment);
            continue;
        }
        kept = segment;
    }
    for (AClusterSegment* segment : dropped) segments.removeObject(segment);
}

bool AudioCluster::removeUnusedStreams() {
    std::vector<AudioStream*> unused;
    for (const CmLink* link = substreams.getHead(); link; link = link->next) {
        AudioStream* stream = streamOf(link);
        // The first substream stays even when no segment plays it, because it answers for the
        // format. Nested clusters stay too, as this looks at file streams alone.
        if (link != substreams.getHead() && isFileStream(stream) && !usesStream(stream))
            unused.push_back(stream);
    }
    for (AudioStream* stream : unused) substreams.removeObject(stream);
    return true;
}

// Compares two rows segment by segment, beginning in each with the first one that ends after
// start. Rows cut differently do not match even with the same sound: over 100 frames, one segment
// of 100 fails against two of 50. With identityOnly false, separate stream objects that isEqual
// accepts count as the same stream; two gaps match through their null streams.
bool AudioCluster::compareRange(AudioCluster& other, int64 start, int64 length, bool identityOnly) {
    if (start < 0) {
        length += start;
        start = 0;
    }
    if (length <= 0) return true;
    const CmLink* mine = segments.getHead();
    const CmLink* theirs = other.segments.getHead();
    while (mine && clusterSegmentOf(mine)->getEnd() <= start) mine = mine->next;
    while (theirs && clusterSegmentOf(theirs)->getEnd() <= start) theirs = theirs->next;
    int64 e = 0;
    int64 f = 0;
    for (; mine; mine = mine->next, theirs = theirs->next) {
        if (!theirs) return false;
        const AClusterSegment* a = clusterSegmentOf(mine);
        const AClusterSegment* b = clusterSegmentOf(theirs);
        bool sameStream =
            a->getStream() == b->getStream() ||
            (!identityOnly && a->getStream() && b->getStream() && a->getStream()->isEqual(b->getStream()));
        if (!sameStream || a->getOffset() - a->getStart() + e != b->getOffset() - b->getStart() + f)
            return false;
        e = a->getEnd() - start;
        f = b->getEnd() - start;
        if (e >= length && f >= length) return true;
    }
    // This row ran out before both had covered the range, so they match if the other has no
    // segments left either.
    return theirs == nullptr;
}

bool AudioCluster::syncLength() {
    AudioStream* file = firstFileStream();
    auto* first = static_cast<AClusterSegment*>(segments.getFirst());
    // The result tells whether the length was changed, so false also covers a cluster with no file
    // in first place or no segments.
    if (!file || !first || first->getLength() == file->getFrameCount()) return false;
    first->setLength(file->getFrameCount());
    return true;
}

bool AudioCluster::checkFile(int32 index) {
    AudioFile* audioFile = getAudioFileAt(index);
    // The file's own look at the disk also refreshes its missing-file state.
    if (!audioFile || !audioFile->isValid() || !audioFile->checkFileExists()) return false;
    const AudioStream* file = audioFile;
    const int64 frames = audioFile->getFrameCount();
    for (const CmLink* link = segments.getHead(); link; link = link->next) {
        AClusterSegment* segment = clusterSegmentOf(link);
        if (segment->getStream() != file ||
            segment->getEnd() - segment->getStart() + segment->getOffset() <= frames)
            continue;
        // A lone segment that reaches past the file's end can be shortened without opening a hole.
        // In a longer row that would leave one, so the check fails instead.
        if (segments.count() > 1) return false;
        // With 900 frames in the file, a segment with offset 200 and length 800 is cut to 700.
        // With offset 1000 the result is -100: nothing of it can be played, and the check fails.
        int64 available = frames - segment->getOffset();
        if (available < 0) return false;
        segment->setLength(available);
    }
    return true;
}

bool AudioCluster::makePrimaryStream(AudioStream* stream) {
    if (!stream) return true;
    if (substreams.containsIdentical(stream)) {
        // Taking the stream out of the list drops the list's reference, which may be the last one,
        // so it is held until the stream is back in front.
        SharedPtr<AudioStream> keep(stream);
        substreams.removeObject(stream);
        substreams.prepend(stream);
    } else if (substreams.isEmpty()) {
        // A stream from outside is accepted when there are no substreams yet. Otherwise the call
        // changes nothing and still answers true.
        substreams.append(stream);
    }
    return true;
}

// Turns the part of the row within the range into playable segments in seconds, leaving out the
// gaps. Frames are converted at the first substream's rate. At 48000 frames per second, a range
// from 48000 with length 24000 inside a segment at 0 with offset 0 gives start 0, offset 1 and end
// 0.5 seconds.
void AudioCluster::exportSegments(CmContainer& list, int64 start, int64 length) {
    list.setOwnership(CmContainer::kSharing);
    AudioStream* first = getFirstStream();
    const TTimeDomain frames(TTimeDomain::kSamples, first ? first->getSampleRate() : getSampleRate());
    auto seconds = [&frames](int64 value) { return TTime(frames, double(value)).convertTo(gSecondsDomain); };
    // Before the time line nothing plays; the range's own positions still count from its start.
    walkRange(segments, start, length, [&](const AClusterSegment& segment, int64 skip, int64 part, int64 at) {
        if (segment.isGap()) return;
        auto* played = new PAudioSegment(segment.getStream());
        played->setStart(seconds(at));
        played->setOffset(seconds(segment.getOffset() + skip));
        played->setEnd(seconds(at + part));
        list.add(played);
        // The list is in sharing mode and holds its own reference, so the creator's is given up
        // here.
        played->release();
    });
}

bool AudioCluster::isEqual(const CmObject* other) const {
    if (other == this) return true;
    if (!other || !other->isTypeOf("AudioCluster")) return false;
    // The casts are there because compareRange and getFrameCount are not const; neither changes
    // the row.
    auto* self = const_cast<AudioCluster*>(this);
    return self->compareRange(*static_cast<AudioCluster*>(const_cast<CmObject*>(other)), 0,
                              self->getFrameCount(), false);
}

bool AudioCluster::storeAttributes(FAttributes& attributes) {
    for (const CmLink* link = substreams.getHead(); link; link = link->next)
        attributes.addToObjectList("Substreams", link->object, false);
    for (const CmLink* link = segments.getHead(); link; link = link->next) {
        auto* tree = new FAttributes;
        clusterSegmentOf(link)->storeAttributes(*tree);
        // On success the sub-list takes over the tree; a tree it refuses still belongs to this
        // method.
        if (!attributes.addToSubList("Segments", tree)) tree->release();
    }
    return true;
}

bool AudioCluster::isRestoredSegmentSound(const AClusterSegment& segment) const {
    // A segment may play nothing but a gap or one of the substreams, since it is the substream
    // list that keeps the streams alive.
    return segment.hasUsableRange() && (segment.isGap() || substreams.containsIdentical(segment.getStream()));
}

void AudioCluster::truncateSegments(int32 keep) {
    while (segments.count() > keep) {
        CmObject* last = segments.removeLast();
        last->release();
    }
}

// Adds to what the cluster already holds instead of replacing it. Substreams are read first,
// because each segment is then checked against them. When a segment is unsound, the segments added
// by this call are taken off again and the earlier ones stay.
bool AudioCluster::restoreAttributes(FAttributes& attributes) {
    const int32 count = attributes.getListCount("Substreams");
    attributes.rewindList("Substreams");
    for (int32 i = 0; i < count; i++) {
        CmObject* object = attributes.getNextFromObjectList("Substreams", "AudioStream");
        if (!object) continue;
        auto* stream = static_cast<AudioStream*>(object);
        // A cluster among its own substreams would play itself for ever and never be freed.
        if (!reaches(stream, this, 0)) addSubstream(stream);
        object->release();
    }

    const int32 kept = segments.count();
    int64 total = getFrameCount();
    bool sound = true;
    attributes.rewindList("Segments");
    while (FAttributes* tree = attributes.getNextFromSubList("Segments")) {
        auto* segment = new AClusterSegment;
        // Checked while the tree still holds the segment's stream.
        sound = segment->restoreAttributes(*tree) && isRestoredSegmentSound(*segment) &&
                segment->getLength() <= std::numeric_limits<int64>::max() - total;
        tree->release();
        if (!sound) {
            segment->release();
            break;
        }
        total += segment->getLength();
        segments.append(segment);
    }
    attributes.rewindList("Segments");
    if (!sound) truncateSegments(kept);
    return sound;
}

bool AudioCluster::save(CmArchive& archive) {
    AudioStream* file = firstFileStream();
    // The path, or null, comes before the two lists, and load reads in this same order.
    if (!archive.writeObject(file ? file->getFile() : nullptr)) return false;
    if (!substreams.save(archive) || !segments.save(archive)) return false;
    return archive.checkStream() == 0;
}

// Replaces the contents, and a load that fails at any step leaves the cluster empty, unlike
// restoreAttributes, which keeps the earlier segments.
bool AudioCluster::load(CmArchive& archive) {
    clear();
    // The path is read to move past it in the archive and then dropped; the substreams bring their
    // own files.
    CmObject* path = archive.readObject(nullptr);
    if (path) path->release();
    if (archive.getStatus() != 0) return false;
    bool loaded = substreams.load(archive) && segments.load(archive) && archive.checkStream() == 0;
    // The lists keep the modes the cluster relies on: a stored mode decides whose references
    // the entries hold.
    loaded = loaded && substreams.getOwnership() == CmContainer::kSharing &&
             segments.getOwnership() == CmContainer::kOwning;
    for (const CmLink* link = substreams.getHead(); loaded && link; link = link->next)
        loaded = link->object->isTypeOf("AudioStream") && !reaches(streamOf(link), this, 0);
    int64 total = 0;
    for (const CmLink* link = segments.getHead(); loaded && link; link = link->next) {
        // The archive still holds every stream it read, so a segment's stream can be checked here
        // even when no substream keeps it.
        loaded = link->object->isTypeOf("AClusterSegment", false) &&
                 isRestoredSegmentSound(*clusterSegmentOf(link)) &&
                 clusterSegmentOf(link)->getLength() <= std::numeric_limits<int64>::max() - total;
        if (loaded) total += clusterSegmentOf(link)->getLength();
    }
    if (!loaded) {
        // Back to the cluster's own modes; the lists release what they read in any mode once.
        substreams.setOwnership(CmContainer::kSharing);
        segments.setOwnership(CmContainer::kOwning);
        clear();
    }
    return loaded;
}

// More than a query: a lone segment that reaches past the end of its stream is shortened here, as
// in checkFile, and the cluster then counts as valid.
bool AudioCluster::isValid() {
    for (const CmLink* link = substreams.getHead(); link; link = link->next) {
        AudioStream* stream = streamOf(link);
        // A broken stream matters when a segment plays it or when it is the only substream; an
        // unused one among several does no harm.
        if (!stream->isValid() && (substreams.count() == 1 || usesStream(stream))) return false;
    }
    for (const CmLink* link = segments.getHead(); link; link = link->next) {
        AClusterSegment* segment = clusterSegmentOf(link);
        if (segment->isGap()) continue;
        int64 frames = segment->getStream()->getFrameCount();
        if (segment->getOffset() + segment->getLength() <= frames) continue;
        int64 available = frames - segment->getOffset();
        if (segments.count() != 1 || available < 0) return false;
        segment->setLength(available);
    }
    return true;
}

FPath* AudioCluster::getFile() const {
    AudioStream* first = getFirstStream();
    return first ? first->getFile() : nullptr;
}

bool AudioCluster::setFile(FPath* path) {
    AudioStream* file = firstFileStream();
    if (!file) return true;
    // Both answers are taken before the path changes, since setFile may alter the file's length
    // and validity.
    bool wasWhole = isWholeFile();
    bool wasValid = file->isValid();
    file->setFile(path);
    // When a missing file is found again, a segment that covered the whole file is given the
    // length the file really has. A segment covering part of it keeps its range.
    if (wasWhole && !wasValid && file->isValid() && !segments.isEmpty())
        static_cast<AClusterSegment*>(segments.getFirst())->setLength(file->getFrameCount());
    return true;
}

bool AudioCluster::relocate(FNPathMapper* mapper, bool force) {
    bool relocated = AudioStream::relocate(mapper, force);
    for (const CmLink* link = substreams.getHead(); link; link = link->next)
        if (streamOf(link)->relocate(mapper, force)) relocated = true;
    return relocated;
}

AudioStreamHandle* AudioCluster::createDataStream(int32 mode) {
    return AudioClusterHandle::create(*this, mode);
}

AudioStreamHandle* AudioCluster::openDataStream(int32 mode) {
    return AudioClusterHandle::open(*this, mode);
}

void AudioCluster::setWriting(bool writing) {
    if (AudioStream* file = firstFileStream()) file->setWriting(writing);
}

bool AudioCluster::isWriting() const {
    AudioStream* file = firstFileStream();
    return file && file->isWriting();
}

bool AudioCluster::removeFile(bool toRecycleBin) {
    bool removed = true;
    // A failure does not end the loop, so the other files are still removed. Without any file
    // stream the answer is true.
    for (const CmLink* link = substreams.getHead(); link; link = link->next)
        if (isFileStream(streamOf(link)) && !streamOf(link)->removeFile(toRecycleBin)) removed = false;
    return removed;
}

bool AudioCluster::isReadOnly() const {
    // A row of several segments counts as read-only whatever its files allow; with one segment or
    // none, the first file decides.
    if (segments.count() > 1) return true;
    AudioStream* file = firstFileStream();
    return file && file->isReadOnly();
}

bool AudioCluster::getSpeakerArrangement(ASpeakerArrangement& out) {
    AudioStream* first = getFirstStream();
    return first ? first->getSpeakerArrangement(out) : AudioStream::getSpeakerArrangement(out);
}

int32 AudioCluster::getFrameFormat() {
    // The fallback names the base class, because a plain getFrameFormat() here would call this
    // method again without end. The other format queries do the same.
    return askFirst(getFirstStream(), &AudioStream::getFrameFormat, AudioStream::getFrameFormat());
}

int32 AudioCluster::getFrameSize() {
    return askFirst(getFirstStream(), &AudioStream::getFrameSize, AudioStream::getFrameSize());
}

int32 AudioCluster::getByteOrder() {
    return askFirst(getFirstStream(), &AudioStream::getByteOrder, AudioStream::getByteOrder());
}

int32 AudioCluster::getChannelCount() {
    return askFirst(getFirstStream(), &AudioStream::getChannelCount, AudioStream::getChannelCount());
}

float AudioCluster::getSampleRate() {
    return askFirst(getFirstStream(), &AudioStream::getSampleRate, AudioStream::getSampleRate());
}

int64 AudioCluster::getFrameCount() {
    int64 total = 0;
    // Adds up the lengths instead of taking the last segment's end; the two agree as long as the
    // row starts at 0 and has no holes.
    for (const CmLink* link = segments.getHead(); link; link = link->next)
        total += clusterSegmentOf(link)->getLength();
    return total;
}

int32 AudioCluster::getSampleFormat() {
    return askFirst(getFirstStream(), &AudioStream::getSampleFormat, AudioStream::getSampleFormat());
}

int32 AudioCluster::getSampleSize() {
    return askFirst(getFirstStream(), &AudioStream::getSampleSize, AudioStream::getSampleSize());
}
