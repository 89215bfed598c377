// `AudioFile`, the audio stream of one file on disk, and `AudioFileDataStream`, the data stream
// through which its samples are read and written.
//
// Recording creates one `AudioFile` per track and writes into it; clips, the pool, overviews,
// export and consolidation open existing ones. The object keeps the file's path, its media
// attributes (audiofileattributes.h), the file's loop points and a format handler
// (audiofilehandler.h) that it chooses for itself. The header is read lazily, once, under one
// process-wide lock, by the first question that needs the file's format. Samples never pass
// through the object itself but through the data streams it opens or creates. It stores itself in
// projects and binary archives and restores itself even when its file is missing or broken: it
// then keeps the stored format, answers format queries from it and opens no data stream.
//
// Stored format values are outside data: they are checked before anything is read (at least one
// channel, a sample size of 8, 16, 24 or 32 bits, a frame holding every channel's bytes), and a
// file whose stored values fail is unreadable. Opening a file never writes to it.
//
// Reference counted. The attributes are changed on the main thread or by the one recording thread
// that writes the file while disk threads read the format: the set is a shared one (every call
// under its own lock, never taken on an audio thread); the state flags and the frame count are
// atomic; data streams belong to the thread that opened them.
#pragma once

#include "sequencer/audio/files/audiofileinterfaces.h"
#include "sequencer/audio/files/overview/audioimageaudio.h"
#include "sequencer/audio/streams/audiostream.h"

#include <atomic>
#include <cstdint>
#include <vector>

class AudioFileHandler;
class AudioImageFile;
class AudioImageHeader;
class FFileStream;
class FNPath;
class FStream;
class String;

namespace TolMedia {
class PAttributes;
}

class AudioFile : public AudioStream,
                  public IAudioFileAttributes,
                  public IAudioFileSetup,
                  public IAudioFileStatus,
                  public IAudioImageAudio {
public:
    CMOBJECT_CLASS(AudioFile, AudioStream)

    // The state flags.
    enum StateFlags : uint16 {
        // The attributes describe the file: its header was read, or this object makes the file.
        kHeaderRead = 0x0001,
        // Attributes or loops changed since the header was read or written.
        kModified = 0x0002,
        // The file is missing, its header does not read, or a data stream does not open.
        kUnreadable = 0x0004,
        // The file is deleted with the object (scratch files).
        kTemporary = 0x0008,
        // The handler failed to parse the header.
        kParseFailed = 0x0010,
        // The handler is parsing: attribute changes do not set kModified.
        kApplyingHeader = 0x0020,
        // The samples are encoded (compressed); set by parsers.
        kEncoded = 0x0080,
        // Stored into or restored from a project or archive.
        kPersisted = 0x0200,
    };

    // The mode in which createWriter creates the file: read and write, shared for both.
    static constexpr int32 kWriterOpenMode = 15;

    // Without a file: the default format.
    AudioFile();
    // Holds the path (may be null) and chooses a handler; with newFile the header counts as read
    // and the caller sets the format before it creates the file.
    AudioFile(FPath* path, bool newFile);
    // Flags (kTemporary excepted: the original deletes a scratch file), loops, a copy of the path
    // and the attributes not flagged "this file only".
    AudioFile(const AudioFile& other);
    AudioFile& operator=(const AudioFile& other);
    // Deletes a temporary file unless it was unreadable or persisted meanwhile.
    ~AudioFile() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }

    // Binary form: int64 frames, int16 sample size, frame size and channels, float rate, path.
    // Loading and restoring start the attribute set and the loops from the defaults.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // The project form: "FPath", "FrameCount", "Sample Size", "Frame Size", "SpeakerArr" or
    // "Channels", "Rate", "Format", "ByteOrder", "DataOffset", "archivePath".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new AudioFile(*this); }

    // The stream operations.
    bool isValid() override;
    FPath* getFile() const override { return file; }
    bool setFile(FPath* path) override;
    AudioStreamHandle* createDataStream(int32 mode) override;
    AudioStreamHandle* openDataStream(int32 mode) override;
    bool removeFile(bool toRecycleBin) override;
    // Reads the header first; the stored channel list, else the default for the channel count.
    bool getSpeakerArrangement(ASpeakerArrangement& out) override;
    AudioFile* getAudioFile() override { return this; }
    virtual CmObject* reservedObject() { return nullptr; }
    // Byte order, frame layout, frame size, sample format and size are shown as internal.
    virtual void hideFormatAttributes();

    // The format queries read the header first, then answer from the attributes.
    AUDIO_STREAM_FORMAT_QUERIES(FDECLARE_OVERRIDE)
    float getBitRate() override;

    // IAudioFileAttributes.
    IMediaAttributes* getAttributes() override;
    bool saveAttributes() override;
    bool setChunkEnabled(const char8* id, bool on) override;
    bool canStoreMetadata() override;

    // IAudioFileSetup and IAudioFileStatus.
    using AudioStream::getFileType;
    int32 getFileTypeCount() override;
    bool getFileType(int32 index, FFileType& out) override;
    bool setPath(FUnknown* path) override;
    void setSampleFormat(int32 format) override;
    void setSampleSize(int32 bits) override;
    void setChannelCount(int32 channels) override;
    // Marks modified and tells the handler when the rate changes outside header reading; stored
    // rounded to single precision. A negative rate, or one no float holds, is ignored.
    void setSampleRate(double rate) override;
    // Creates the file (mode kWriterOpenMode) and answers an accessor that owns the new data
    // stream, in the file's format; an invalid accessor when the file cannot be created.
    IAudioAccessor* createWriter() override;
    int32 getStatus() override;

    // The waveform overview: the file's native path, counts and writing state, and readers of
    // interleaved float frames opened for shared reading (null when the file does not open).
    AudioImageSource describeImageSource() override;
    IAudioImageFrameReader* openFrameReader() override;
    // The overview file's path inside folder for this file, or for audioPath when given (new
    // reference); null without a native path.
    FNPath* makeImagePath(const FNPath& folder, const FNPath* audioPath = nullptr);
    // The header an overview writer stores for this file, with the path fields of audioPath when
    // given.
    void fillImageHeader(AudioImageHeader& header, const FNPath* audioPath = nullptr);
    // The overview of this file found in folder (renamed from the name of previousPath when only
    // that one matches), with one reference; null when none matches and the caller builds.
    AudioImageFile* openImageFile(const FNPath& folder, const FNPath* previousPath);

    // The handler's frame limit, 0 without handler.
    int64 getMaxFrameCount();
    // Replaces the handler by the first the registry makes for the file; false without one.
    bool selectHandler();
    AudioFileHandler* getHandler() const { return handler; }
    // Reads the header once; false when it cannot be read (then kUnreadable stays set).
    bool ensureHeaderRead();
    bool checkFileExists();
    // Empties the attributes but "archivePath"; sets the kind of medium and the file's path and
    // name, and unless keepFormat the default format, no loops and kEncoded clear.
    void resetAttributes(bool keepFormat);
    // Lets the handler bring the header up to date when something changed, or always with force
    // (also while the file is still being written); false without handler, with nothing to save,
    // or when the header could not be written (the file then stays marked modified).
    bool saveChanges(bool force);
    // Takes the format (and for another audio file its attributes and loops, read from its header
    // first) of a source stream.
    void copyFormatFrom(AudioStream* source, bool copyAll);
    // Reads the header, then true when the samples are not encoded.
    bool isPlainPcm();

    // Loops: start and end frame of each, at most maxLoops of them.
    bool supportsLoops() const { return maxLoops > 0; }
    int32 getLoopCount();
    bool getLoop(int32 index, int64& start, int64& end);
    bool addLoop(int64 start, int64 end);
    bool setLoop(int32 index, int64 start, int64 end);
    int16 getMaxLoops() const { return maxLoops; }
    // Set by parsers.
    void setMaxLoops(int16 count) { maxLoops = count; }
    // Set by parsers before they read a file's loops.
    void clearLoops() { loops.clear(); }

    // Typed access to the attributes; "mark modified" means kModified unless kApplyingHeader.
    bool getIntAttribute(const char8* name, int64& out);
    bool getFloatAttribute(const char8* name, double& out);
    // No reference added.
    CmObject* getObjectAttribute(const char8* name);
    bool getTextAttribute(const char8* name, String& out);
    bool hasAttribute(const char8* name);
    bool removeAttribute(const char8* name);
    // False, nothing done, when the attribute already holds the value; flags 1 when internal.
    bool setIntAttribute(const char8* name, int64 value, bool internal);
    bool setFloatAttribute(const char8* name, double value, bool internal);
    bool setTextAttribute(const char8* name, const char8* text, bool internal);
    bool setTextAttribute(const char8* name, const char16* text, bool internal);
    bool setTextAttribute(const char8* name, const String& text, bool internal);
    // Stores object with a reference of the set's own; false for null.
    bool setObjectAttribute(const char8* name, CmObject* object, bool internal);
    const char8* getMUID();
    bool setMUID(const char8* text);
    bool ensureMUID();
    double getOriginTime();
    void setOriginTime(double seconds);
    void setFrameCount(int64 frames);
    // The data stream's own growth while writing: stored without a modification mark.
    void noteFramesWritten(int64 frames);
    // "MediaFrameCount" as last stored, on any thread (the disk writer moves it on while the
    // loaders and the main thread read it); false when the file has none. No header read.
    bool loadFrameCount(int64& frames) const;
    bool setSpeakerArrangement(const ASpeakerArrangement& arrangement);
    void setChannelList(const ASpeakerArrangement& arrangement);
    void updateFrameSize();
    bool deriveTimeAttributes();

    // The set itself, for handlers and metadata code.
    IMediaAttributes& getMediaAttributes();
    TolMedia::PAttributes& getAttributeSet() { return *attributes; }

    uint16 getStateFlags() const { return stateFlags.load(std::memory_order_acquire); }
    bool hasStateFlag(uint16 flag) const { return (getStateFlags() & flag) != 0; }
    void setStateFlag(uint16 flag, bool on);
    // kModified, unless kApplyingHeader is set.
    void markModified();

private:
    void dropHandler();
    // "FilePath" := a copy of the path and "FileName" := its name, when there is one.
    void storeFilePath();
    void copyFrom(const AudioFile& other);
    // frameCount := "MediaFrameCount" of the set, after anything that may have changed it.
    void takeFrameCount();
    // "MediaFrameCount" := frames, in the set and frameCount.
    void putFrameCount(int64 frames);

    AudioFileHandler* handler = nullptr;
    std::atomic<uint16> stateFlags{0};
    // "MediaFrameCount" for every thread, kNoFrameCount without one: the attribute set is
    // written by one thread at a time, but the count is read by others meanwhile.
    static constexpr int64 kNoFrameCount = INT64_MIN;
    std::atomic<int64> frameCount{kNoFrameCount};
    TolMedia::PAttributes* attributes = nullptr;
    FPath* file = nullptr;
    int16 maxLoops = 0;
    std::vector<int64> loops;
};

// The data stream of the base handler: frames of the file's format over a byte stream (the file
// stream, or a buffered stream over it) that it owns. Closing after a write lets the handler
// finish the header. One thread at a time.
class AudioFileDataStream : public AudioStreamHandle {
public:
    // The byte stream's reference is taken over.
    // created: the stream made the file (its header written, no sample yet), so closing finishes
    // the header even when no frame was written (an empty take is a finished file too).
    AudioFileDataStream(AudioFile* owner, FStream* stream, bool created = false);
    ~AudioFileDataStream() override;

    // Frames up to "MediaFrameCount"; kAudioResultFailed without stream, frames or frame size.
    int32 read(int32 frames, void* buffer) override;
    // Grows "MediaFrameCount" past the end; kAudioResultFailed when nothing was written. A short
    // write counts as a full disk: the file keeps whole frames only (a partial frame is cut off),
    // "MediaFrameCount" and the header's sizes tell exactly them, the answer is the whole frames
    // this call added, and every later write fails.
    int32 write(int32 frames, const void* buffer) override;
    int64 seek(int64 frame) override;
    int64 tell() override;
    // Finishes the header after a write or of a file the stream made, then closes the byte stream;
    // false when the header did not finish (the stream is closed all the same).
    bool close() override;

    FStream* getByteStream() const { return byteStream; }
    bool wasWritten() const { return (flags & kWritten) != 0; }
    // A write came short (the disk is full): the file holds whole frames up to the frame count.
    bool isDiskFull() const { return (flags & kDiskFull) != 0; }
    // While recording: writes the current sizes into the header (no other byte changes) and
    // flushes the samples and the header to the disk. True when done, or when nothing was
    // written yet; false without stream or handler, or when the sizes or the flush failed.
    bool syncSizes();
    // syncSizes in two halves, for a round over many files: beginSync writes the current sizes
    // into the header (the samples a block buffer holds go to the file first, and the header's
    // pages are rewritten alone, never the block around them) and starts writing the file's
    // changed pages to the disk without waiting; finishSync waits until they are there
    // (fdatasync). Between the two the stream takes writes as ever; finishSync then flushes them
    // too. Both answer as syncSizes does.
    bool beginSync();
    bool finishSync();
    // While recording: starts writing the whole pages of samples that reached the file since the
    // last start to the disk, without waiting, once they make up at least minimumBytes; so that
    // the disk writes as the recording goes, and a sync later finds little left to wait for.
    // False when the disk refused.
    bool startWriteBack(int64 minimumBytes);
    // Cuts a file on disk back to its first frames (at most the frames it holds): the frames
    // after them go, the file ends on whole frames there, "MediaFrameCount" and the header's sizes
    // tell exactly them, and the stream stands after them. False without a file on disk, for
    // more frames than the file holds, or when the cut or the sizes failed. False too when
    // samples before the cut, still held back, came short on the disk: the file then ends on the
    // whole frames it really holds, "MediaFrameCount" and the header tell them, and every later
    // write fails.
    bool cutBackTo(int64 frames);

private:
    enum : int16 { kWritten = 0x01, kDiskFull = 0x02, kCreated = 0x04 };

    // After a short write: cuts the file to its whole frames and writes their sizes; answers the
    // frame count the file keeps.
    int64 keepWholeFrames(int64 startFrame, int64 bytesWritten);
    // The file (the byte stream, or the file under its block buffer, which goes) ends after its
    // first kept frames: cut there, "MediaFrameCount" and the header's sizes tell them, and the
    // stream stands after them. False when a step failed.
    bool endAfterFrames(FFileStream& file, int64 kept);

    AudioFile* getOwner() const;
    int32 frameSize() const;
    // Where the samples begin in the byte stream: the handler's data offset, 0 without handler.
    int64 dataOffset() const;

    FStream* byteStream;
    int16 flags = 0;
    // Where the next startWriteBack begins, in bytes of the file.
    int64 writeBackFrom = 0;
};
