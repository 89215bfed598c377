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
class IMediaAttributes;
class PAudioSlices;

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
    // The frame of the zero crossing nearest to position; position itself when the audio cannot
    // be searched (here: always).
    virtual int64 findZeroCrossing(int64 position) { return position; }
    // The first file's origin time ("AudioOriginTime", seconds at the file's rate) as a time at
    // the project's rate; false when the file keeps none (here: always).
    virtual bool getOriginTime(double& seconds) const {
        seconds = 0.0;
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
};
