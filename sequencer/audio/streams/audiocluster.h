// `AudioCluster`, a stream whose audio is a row of segments laid end to end on its own time line:
// ranges of other streams (its substreams, usually audio files) and gaps of silence.
//
// Audio clips play parts of one or more files as one stream through a cluster, and edit that
// material (copy, remove, insert or replace ranges, clear them to silence) by changing only the
// segments, never the files. The first substream gives the cluster its format and answers the
// file questions; every substream is read in that format. The segments follow one another
// without holes from position 0, and every stream a segment plays is in the substream list,
// which holds one reference per entry; the segments hold none.
//
// `openDataStream` gives a handle that reads the time line (silence for gaps and outside the
// segments) from a copy of the segments taken at opening, so the cluster may be edited while it
// is read; `createDataStream` records into the single substream while the segments grow
// (audioclusterhandle.h). Edits run on the main thread; a cluster has no lock.
#pragma once

#include "sequencer/audio/streams/audiostream.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"

class AClusterSegment;
class CmContainer;
class FNPath;
class FPath;

class AudioCluster : public AudioStream {
public:
    CMOBJECT_CLASS(AudioCluster, AudioStream)

    // No substream, no segment.
    AudioCluster();
    // stream becomes the only substream, covered by one segment from frame 0 to its end.
    explicit AudioCluster(AudioStream* stream);
    // A new `AudioFile` for path (flags not 0: a file about to be written) becomes the only
    // substream, covered as above; the substream list holds the file's only reference.
    AudioCluster(FPath& path, int32 flags);
    // Shares the substreams and owns clones of the segments.
    AudioCluster(const AudioCluster& other);
    AudioCluster& operator=(const AudioCluster&) = delete;
    ~AudioCluster() override;

    CmObject* clone() const override { return new AudioCluster(*this); }

    // Starts anew from stream: the substreams and segment clones of a cluster, or a plain stream
    // covered by one segment.
    bool assign(AudioStream* stream);
    // Removes every segment and every substream.
    void clear();

    // Queries.
    AudioStream* getFirstStream() const;
    // The index-th substream that is an audio file, counting only those; null when there are
    // fewer. No reference added.
    AudioFile* getAudioFileAt(int32 index) const;
    int32 countAudioFiles() const;
    // The cluster plays exactly one audio file from its first to its last frame.
    bool isWholeFile();
    // The first segment with a stream that ends after position (for position <= 0 the first
    // segment with a stream).
    AClusterSegment* findSegment(int64 position) const;
    AClusterSegment* nextSegmentWithStream(AClusterSegment* segment) const;
    // Adds to list, in order, the segments from the first that ends after from up to the last
    // that starts at or before to.
    void collectSegments(CmContainer& list, int64 from, int64 to) const;
    const CmLinkedList& getSegments() const { return segments; }
    const CmLinkedList& getSubstreams() const { return substreams; }
    // The segment list itself, which a handle writing into the cluster extends.
    CmLinkedList& getSegmentList() { return segments; }

    // Edits, in frames of the cluster's time line.
    // Inserts length frames of source (a stream or a cluster) from sourceOffset on, or silence
    // without source, at start; later material moves right. False (no change) when the source
    // is shorter than length or start falls in a hole.
    bool insert(int64 start, int64 length, AudioStream* source, int64 sourceOffset);
    // Removes the range; later material moves left.
    bool remove(int64 start, int64 length);
    // remove, then insert length frames of source (or silence) there; false without change
    // for a start before frame 0 or a source shorter than length.
    bool replace(int64 start, int64 length, AudioStream* source);
    // A new cluster (one reference) that plays the range; a negative start gives leading
    // silence. Null when the range holds no material.
    AudioCluster* copyRange(int64 start, int64 length);
    // copyRange, after which the range plays silence of the same length here.
    AudioCluster* clearRange(int64 start, int64 length);
    // Removes empty segments and merges neighbours that continue one another.
    void normalize();
    // Drops the audio files that are not the first substream and that no segment plays.
    bool removeUnusedStreams();
    // Both clusters play the same material over the range; with identityOnly the streams must be
    // the same objects, otherwise equal streams count too.
    bool compareRange(AudioCluster& other, int64 start, int64 length, bool identityOnly);
    // Sets the first segment to the first file's frame count; true when it changed.
    bool syncLength();
    // The index-th audio file is usable; a single segment longer than the file is shortened.
    bool checkFile(int32 index);
    // Moves a substream to the front, or adds stream to an empty list.
    bool makePrimaryStream(AudioStream* stream);
    // Describes the range as playback segments (`PAudioSegment`, times in seconds at the first
    // substream's rate) added to list, which is switched to sharing its entries.
    void exportSegments(CmContainer& list, int64 start, int64 length);

    // New files made like this stream's (audioclusterfiles.cpp).
    // A new file object (one reference for the caller) for audio derived from this stream: the
    // name and file type of the stream's file, in folder or else beside that file, with the
    // type's extension and made unique, so that no existing file is overwritten; the format of
    // the stream's source file with no frames. With temporary the file goes with its object
    // unless it is stored. Null without a file of its own, for a folder that is no folder, and
    // when no free name can be found.
    AudioFile* createFileLikeStream(FNPath* folder, bool temporary);
    // The zero crossing nearest to position, read as 16-bit frames through an accessor
    // (audioclusterzerocrossing.cpp; the search itself is `ZeroCrossing::find`); position itself
    // when the stream cannot be read or shows nothing to find.
    int64 findZeroCrossing(int64 position);

    // Stream behaviour.
    bool isEqual(const CmObject* other) const override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    // Fails when a segment plays a stream that is not one of the substreams, or has a negative
    // or overflowing offset, length or start; the segments restored by the call are then dropped.
    bool restoreAttributes(FAttributes& attributes) override;
    bool isValid() override;
    FPath* getFile() const override;
    bool setFile(FPath* path) override;
    bool relocate(FNPathMapper* mapper, bool force) override;
    // Records into the single substream (null for any other number of substreams).
    AudioStreamHandle* createDataStream(int32 mode) override;
    // A handle over the time line; null when a substream a segment plays cannot be opened.
    AudioStreamHandle* openDataStream(int32 mode) override;
    void setWriting(bool writing) override;
    bool isWriting() const override;
    bool removeFile(bool toRecycleBin) override;
    // True with more than one segment; otherwise that of the first substream's file.
    bool isReadOnly() const override;
    bool getSpeakerArrangement(ASpeakerArrangement& out) override;
    AudioFile* getAudioFile() override;

    // The first substream's answers (the defaults without one); the frame count is the sum of the
    // segment lengths.
    AUDIO_STREAM_FORMAT_QUERIES(FDECLARE_OVERRIDE)

private:
    // The first substream when it is an audio file.
    AudioStream* firstFileStream() const;
    // The index-th substream that is an audio file.
    AudioStream* fileStreamAt(int32 index) const;
    void addSubstream(AudioStream* stream);
    bool usesStream(const AudioStream* stream) const;
    void removeAllSegments();
    // Appends one segment covering stream.
    void coverStream(AudioStream* stream);
    // A restored segment refers to nothing but a substream, with usable values.
    bool isRestoredSegmentSound(const AClusterSegment& segment) const;
    // Drops the segments after the first keep ones (a failed restore).
    void truncateSegments(int32 keep);

    // Ownership mode 2: one reference per entry.
    CmLinkedList substreams;
    // Ownership mode 1: the list owns its segments.
    CmLinkedList segments;
};

// The object when its class chain holds `AudioCluster`, else null (null stays null).
AudioCluster* castToAudioCluster(FObject* object);
