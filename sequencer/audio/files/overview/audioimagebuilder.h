// `AudioImageBuilder`: writes the peak entries of an overview while frames arrive, for a
// whole-file build (`AudioImageFile::build`) or live while a recording writes its audio file.
//
// The builder keeps one peak pair per channel for the block being collected and writes the pairs
// as soon as a block is complete; a build from the first block also extends the coarse level of
// its `AudioImageFile`. `finish` writes the partial last block and the header. Every operation
// runs under the builder's lock, which readers sharing the builder's stream and coarse level take
// for each call; a reader never holds it between calls. The builder holds a reference on its
// overview object; releasing a live builder without `finish` leaves the file without a header,
// so that it is rebuilt the next time.
#pragma once

#include "sequencer/audio/files/overview/audioimageheader.h"
#include "sequencer/base/objects/fobject.h"

class AudioImageFile;
class FLockObject;
class FStream;

class AudioImageBuilder : public FObject {
public:
    FOBJECT_TYPE(AudioImageBuilder, FObject)

    // Wraps stream in a buffered stream of bufferSize bytes and places it at firstEntry.
    AudioImageBuilder(AudioImageFile* image, FStream* stream, int32 channelCount, int64 firstEntry,
                      uint32 bufferSize, bool readWrite);
    ~AudioImageBuilder() override;

    // frameCount interleaved float frames of channelCount channels.
    bool addFrames(const float* samples, int32 frameCount);
    bool finish();
    // The frames to redraw since the last call: from one peak before the new entries to the end
    // of the entries written; false when nothing is new.
    bool getNewRange(int64& firstFrame, int64& endFrame);

    FStream* getStream() const { return stream; }
    FLockObject* getLock() const { return lock; }
    bool isFailed() const { return failed; }

private:
    bool writeBlock();
    void storeCoarse();

    AudioImageFile* image;
    FStream* stream = nullptr;
    AudioImagePeak* blockPeaks = nullptr;
    AudioImagePeak* coarsePeaks = nullptr;
    int16 channelCount;
    int32 framesInBlock = 0;
    int32 framesInCoarse = 0;
    bool failed = false;
    uint32 reportedEntries = 0;
    FLockObject* lock;
    // A build from the first block keeps the coarse level; the frames it has seen place its
    // coarse entries.
    bool keepsCoarse;
    int64 framesSeen = 0;
};
