// `PClipAudio`, what an audio clip needs of the audio behind it (the audio cluster of the stream
// layer: one or more files played as one stream). The model lies below the audio streams, so the
// clip holds its audio through this counted object; the stream layer registers a maker that
// wraps its clusters and streams (`setMaker`), and tests register their own stand-ins.
//
// The wrapped object (`getSource`) is what the clip's binary archive writes; on load the clip
// reads an object of the maker's class name (`getSourceClassName`, "AudioCluster" by default)
// and wraps it again. Main thread only, except where said.
#pragma once

#include "sequencer/base/objects/fobject.h"

class FNPath;
class FNPathMapper;
class IMediaAttributes;
class PAudioSlices;

// The waveform overview a recording builds while its audio is written: the recorder feeds it the
// frames as they reach the file and asks it which frames it newly covers, so that the views redraw
// there. Frames count from the file's first frame. Every call takes the builder's own lock, so
// the recorder may feed it without holding its own.
class PClipLiveOverview : public FObject {
public:
    FOBJECT_TYPE(PClipLiveOverview, FObject)

    // frameCount interleaved float frames of the audio's channels.
    virtual bool addFrames(const float* samples, int32 frameCount) = 0;
    // The frames to redraw since the last call; false when nothing is new.
    virtual bool getNewRange(int64& firstFrame, int64& endFrame) = 0;
    // Completes the overview file after the last frame (its header written); false when the file
    // does not hold the whole audio, which is then built again from the audio when next shown.
    virtual bool finish() = 0;
    // Deletes the overview file (the recording left no audio).
    virtual void discard() = 0;
    // The overview file, null without one. No reference.
    virtual FNPath* getPath() const = 0;
};

class PClipAudio : public CmObject {
public:
    FOBJECT_TYPE(PClipAudio, CmObject)

    // Wraps source (a cluster, a stream of the stream layer, or a path object when the layer
    // can open it); null when the source cannot give audio. One reference for the caller.
    using Maker = PClipAudio* (*)(FObject* source);
    // Installs the maker and the class name of the objects it wraps (not copied: a literal).
    // Null removes the maker.
    static void setMaker(Maker maker, const char8* sourceClassName);
    static PClipAudio* wrap(FObject* source);
    static const char8* getSourceClassName();
    // The class name of any audio stream of the layer (new audio a replace command inserts and
    // stores, "AudioStream" by default); not copied: a literal. Null restores the default.
    static void setStreamClassName(const char8* className);
    static const char8* getStreamClassName();

    virtual int64 getFrameCount() const = 0;
    virtual float getSampleRate() const = 0;
    virtual int32 getChannelCount() const = 0;
    // Bits per sample.
    virtual int32 getSampleSize() const = 0;
    virtual int32 countFiles() const = 0;
    // The path of the index-th file (0 the first); null outside the list. No reference.
    virtual FNPath* getFilePath(int32 index) const = 0;
    // The index-th file takes the path; false outside the list.
    virtual bool setFilePath(int32 index, const FNPath& path) = 0;
    // index -1: every file exists.
    virtual bool fileExists(int32 index) const = 0;
    // The first file is open for writing.
    virtual bool isBeingWritten() const = 0;
    // Audio is still being recorded into it.
    virtual bool isRecording() const = 0;
    virtual bool deleteFiles(bool toTrash) = 0;
    // The media attribute set of the first file, null without one. No reference.
    virtual IMediaAttributes* getFileAttributes() const = 0;
    // The unique id of the index-th file, empty when it has none.
    virtual const char16* getFileUID(int32 index) const = 0;
    virtual void setFileUID(int32 index, const char16* uid) = 0;
    // The object wrapped (stored in the clip's archive). No reference.
    virtual FObject* getSource() const = 0;
    // A new wrapper over the frames start .. start + length sharing the files; null on failure.
    virtual PClipAudio* copyRange(int64 start, int64 length) const = 0;
    // After a file grew or shrank (a recording): the audio takes the files' frame counts;
    // answers whether anything changed.
    virtual bool updateFrameCount() = 0;
    // Flushes the first file's writer.
    virtual void flush() = 0;
    // A live overview of the audio being recorded, its file in folder (one reference for the
    // caller); null when it cannot be built while recording (here: always).
    virtual PClipLiveOverview* startLiveOverview(const FNPath& folder) {
        (void)folder;
        return nullptr;
    }
    // The frame of the zero crossing nearest to position; position itself when the audio cannot
    // be searched (here: always).
    virtual int64 findZeroCrossing(int64 position) { return position; }
    // The first file's origin time ("AudioOriginTime", seconds at the file's rate) as a time at
    // the project's rate; false when the file keeps none (here: always).
    virtual bool getOriginTime(double& seconds) const {
        seconds = 0.0;
        return false;
    }
    // Gives the first file the origin time seconds (a time at the project's rate, kept in the file
    // at its own rate, times of day wrapped into one day) and brings its header up to date when
    // that changes the file's origin by a sample or more; false without a readable file or while
    // it is written (its recording stamps it then) (here: always).
    virtual bool setOriginTime(double seconds) {
        (void)seconds;
        return false;
    }
    // The first file's loop (start and end frame) while the file reads and can keep loops; such a
    // file without a loop answers 0..0. False without such a file (here: always).
    virtual bool getFileLoop(int64& start, int64& end) const {
        start = 0;
        end = 0;
        return false;
    }
    // Sets the first file's loop and brings its header up to date; false when there is no such
    // file, it keeps no loops or it is being written (here: always).
    virtual bool setFileLoop(int64 start, int64 end) {
        (void)start;
        (void)end;
        return false;
    }
    // The slice list the first file keeps (one reference for the caller); null when it keeps none
    // (here: always).
    virtual PAudioSlices* readFileSlices() const { return nullptr; }
    // Writes slices into the first file's attributes; false without a file (here: always).
    virtual bool writeFileSlices(const PAudioSlices& slices) {
        (void)slices;
        return false;
    }

    // Edits of the segment list behind the audio, for the replace commands. They change only
    // which ranges of which files play, never a file. The objects they exchange are the layer's
    // own: a kept range is an object of class getSourceClassName (a cluster of the same files),
    // new audio any object of class getStreamClassName. Without such a layer (here) nothing can
    // be edited and every edit answers false.
    // A new object (one reference for the caller) that plays the frames start .. start + length
    // of the audio and refers to the same files; null on failure.
    virtual CmObject* copyRangeSource(int64 start, int64 length) const {
        (void)start;
        (void)length;
        return nullptr;
    }
    // Takes the frames start .. start + length out; later frames move left. False (no change)
    // when the range does not lie in the audio.
    virtual bool removeRange(int64 start, int64 length) {
        (void)start;
        (void)length;
        return false;
    }
    // Puts length frames of source (a kept range or new audio) from its frame sourceOffset at
    // start; later frames move right. False (no change) when the source does not hold them or
    // start lies beyond the end.
    virtual bool insertRange(int64 start, int64 length, FObject* source, int64 sourceOffset) {
        (void)start;
        (void)length;
        (void)source;
        (void)sourceOffset;
        return false;
    }
    // Whether every file that source (a kept range) plays is present.
    virtual bool sourceFilesPresent(FObject* source) const {
        (void)source;
        return false;
    }
    // A new object over the whole first file of the audio (one reference for the caller); null
    // without one.
    virtual CmObject* firstFileSource() const { return nullptr; }
    // Drops the files that no segment plays any more (the first file stays).
    virtual void removeUnusedFiles() {}
    // The audio plays its first file whole and unchanged.
    virtual bool isFirstFileWhole() const { return false; }
    // The relocation of missing files for a kept range or new audio (source): each file that
    // cannot be found, or every file when force is set, asks the map for a new path and takes
    // it. True when any file took a new path.
    virtual bool relocateSource(FObject* source, FNPathMapper* mapper, bool force) const {
        (void)source;
        (void)mapper;
        (void)force;
        return false;
    }
    // Brings the overview file at overview up to date for an edited region (firstFrame, with
    // frameDelta frames added or, negative, removed when shift is set, else replaced); with
    // revertIfOriginal and the audio again its first file whole, the overview of that file is
    // taken. False when it could not be done (here: always).
    virtual bool updateOverviewRegion(const FNPath& overview, bool revertIfOriginal, int64 firstFrame,
                                      int64 frameDelta, bool shift) {
        (void)overview;
        (void)revertIfOriginal;
        (void)firstFrame;
        (void)frameDelta;
        (void)shift;
        return false;
    }
};
