// `AudioClusterHandle`, the open stream of an `AudioCluster`.
//
// A reading handle walks the cluster's time line: each segment's frames come from its substream
// through an accessor of the handle's own that converts them into the cluster's format, gaps and
// positions outside the segments give silence. It reads a copy of the segments taken when it was
// opened, so edits of the cluster do not reach it. A writing handle (opened with kOpenWrite or
// made by `create`) reads the cluster's own segments and records into the first substream at
// its position: over the last segment, extending it, or in a new segment at the time line's end
// when data follow silence (or another substream's passage) or the reverse.
//
// The accessors, and with them the substream handles and a reference to each substream, live as
// long as the handle is open. Buffers are in the cluster's format and layout: interleaved frames,
// channel blocks of the call's frame count each, or an array of channel pointers. One thread at a
// time; no allocation while reading or writing.
#pragma once

#include "sequencer/audio/streams/audiostream.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"

#include <vector>

class AClusterSegment;
class AudioAccessor;
class AudioCluster;

class AudioClusterHandle : public AudioStreamHandle {
public:
    // A handle over the time line, or null when a substream that a segment plays cannot be
    // opened. A substream that no segment plays and that cannot be opened is left out.
    static AudioClusterHandle* open(AudioCluster& cluster, int32 mode);
    // A writing handle that records into the cluster's single substream; null for a cluster with
    // any other number of substreams or when the substream gives no handle.
    static AudioClusterHandle* create(AudioCluster& cluster, int32 mode);

    AudioClusterHandle(AudioCluster& cluster, bool writeMode);
    ~AudioClusterHandle() override;

    // Frames of the time line from the position on, silence where no segment plays. A negative
    // result leaves the position where it was.
    int32 read(int32 frames, void* buffer) override;
    // Records at the position; a null buffer records silence as a gap. A position before the last
    // segment or past the time line's end, and frames that another segment plays, are refused
    // (kAudioResultFailed) with nothing written.
    int32 write(int32 frames, const void* buffer) override;
    // Any position is taken, except that a writing handle over more than one segment stays put.
    int64 seek(int64 frame) override;
    int64 tell() override { return position; }
    // Closes every substream handle.
    bool close() override;

    bool isWriteMode() const { return writeMode; }
    // For tests: the accessors, one per substream that could be opened.
    const CmLinkedList& getAccessors() const { return accessors; }

private:
    AudioCluster& cluster() const;
    // The accessor reading stream, or null.
    AudioAccessor* accessorFor(const AudioStream* stream) const;
    AudioAccessor* firstAccessor() const;
    // Gives an accessor the cluster's format; separate channels reach it as channel pointers.
    void adopt(AudioAccessor* accessor);
    // Where channel c of the caller's buffer of total frames begins.
    uint8* channelStart(const void* buffer, int32 total, int32 c) const;
    // Frame at of the caller's buffer of total frames in the form the accessors take: the
    // address of interleaved frames, or channel pointers advanced to that frame.
    void* frameAt(const void* buffer, int32 total, int32 at);
    void fillSilence(void* buffer, int32 total, int32 at, int32 frames) const;

    int64 position = 0;
    // Owned; one per substream, in the cluster's order.
    CmLinkedList accessors;
    // Owned clones of the cluster's segments (empty for a handle made by `create`).
    CmLinkedList segmentCopy;
    bool writeMode = false;
    int32 frameSize = 0;
    // The caller's layout: interleaved, channel blocks or channel pointers (one channel is
    // always interleaved).
    int32 layout = kFrameFormatInterleaved;
    int32 channels = 1;
    int32 sampleBytes = 0;
    // The channel pointers handed to the accessors, one per channel.
    std::vector<uint8*> pointers;
    uint8 silence = 0;
};
