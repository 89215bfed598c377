// `AudioImageFile`: the waveform overview of one audio file. It finds and validates the overview
// file (".peak"), builds it from the audio in one pass with progress and cancel, builds it live
// while the audio is recorded (through `AudioImageBuilder`), updates a region of it after an audio
// edit, keeps a private temporary copy for audio that has been edited, carries overview data in
// and out of an object archive, and makes the readers that views draw from.
//
// The object reads its audio file through `IAudioImageAudio`, holding one reference to it. Whole-file
// builds run on the overview thread or the main thread; the busy flag keeps two builds of one
// object apart. During a live build the recording side calls the builder while the main thread
// reads through readers that share the builder's stream and lock; every other state change
// happens on the main thread. Temporary copies live in the folder "Peak" of the temporary folder,
// which belongs to this user alone (mode 0700, owner checked); their files are created new and
// never through a link. Failures are reported by false results; nothing is shown here.
#pragma once

#include "sequencer/audio/files/overview/audioimageheader.h"
#include "sequencer/base/objects/fobject.h"

#include <atomic>

class AudioImageBuilder;
class AudioImageCache;
class CmArchive;
class FFileType;
class FNPath;
class FStream;
class IAudioImageAccessor;
class IAudioImageAudio;
class UProgressNotifier;

class AudioImageFile : public CmObject {
public:
    CMOBJECT_CLASS(AudioImageFile, CmObject)

    enum Flags : uint32 {
        kPresent = 0x01,  // an overview file at the primary path belongs to this object
        kOutdated = 0x02, // the audio file was written after the overview file
        kInvalid = 0x04,  // header, frame count, channel count or size do not match
        kBusy = 0x08,     // a build or region update is running
        kFailed = 0x10,   // the last build failed, was cancelled or its file was not created
    };

    AudioImageFile();
    // Takes a reference on audio and on primaryPath (either may be null); runs `open` when open
    // is true.
    AudioImageFile(IAudioImageAudio* audio, FNPath* primaryPath, bool open);
    ~AudioImageFile() override;

    static int32 getBytesPerEntry() { return AudioImageHeader::kBytesPerEntry; }
    static int32 getStandardFramesPerPeak() { return AudioImageHeader::kFramesPerPeak; }
    static int32 getFramesPerCoarseEntry() { return AudioImageHeader::kFramesPerCoarseEntry; }
    static const FFileType& getFileType();

    // The overview path inside folder for audio's current path, or for audioPath when given; null
    // when the audio has no path.
    static FNPath* makeImagePath(IAudioImageAudio& audio, const FNPath& folder,
                                 const FNPath* audioPath = nullptr);
    // The header a writer stores for audio: its counts and the path fields of audioPath (the
    // audio's current path when none is given).
    static void fillImageHeader(IAudioImageAudio& audio, AudioImageHeader& header,
                                const FNPath* audioPath = nullptr);
    static bool isValidImageFile(const FNPath& path, IAudioImageAudio& audio, const FNPath* previousPath);
    // The overview of audio found in folder under its current name or, renamed to it, under the
    // name of previousPath; null when there is none that matches (the caller then builds).
    static AudioImageFile* openImageFile(IAudioImageAudio& audio, const FNPath& folder,
                                         const FNPath* previousPath);

    bool open();
    bool needsUpdate() const;
    // Builds the whole overview unless it is complete; progress and cancelFlag may be null.
    bool create(UProgressNotifier* progress, const std::atomic<bool>* cancelFlag);
    // Computes blockCount blocks from firstBlock into stream (an open overview file).
    bool build(int64 firstBlock, int64 blockCount, FStream* stream, UProgressNotifier* progress,
               const std::atomic<bool>* cancelFlag);
    // The builder of a recording (the caller gets its reference), or null.
    AudioImageBuilder* startLiveBuild();
    // After an audio edit of frameDelta frames at firstFrame (negative: removed); shift tells
    // whether the frames after the edit moved.
    bool updateRegion(bool revertIfOriginal, int64 firstFrame, int64 frameDelta, bool shift,
                      UProgressNotifier* progress);

    // Takes over the overview of another object of the same audio (a copied clip).
    bool copyFrom(AudioImageFile& other);

    bool makeTemporaryPath();
    bool prepareTemporaryCopy();
    bool revertToPrimary();
    void discardTemporaryCopy();
    bool deleteFiles();

    void setPrimaryPath(FNPath* path);
    // An object that has only a temporary copy takes the overview found for audioFile in folder.
    bool relocate(IAudioImageAudio& audioFile, const FNPath& folder, const FNPath* previousPath);
    // After the audio file got a new name: the overview file follows it within its folder.
    void followAudioFile();
    // Renames the overview file to path's name within its folder and rewrites its header.
    void moveTo(const FNPath& path);
    bool rewriteHeader();
    bool writeHeader(FStream& stream);

    // The archive form of the temporary copy's entries.
    bool store(CmArchive& archive);
    bool restore(CmArchive& archive);

    void clearCache();
    void buildCache(FStream* stream, int32 channelCount);

    // Readers (the caller gets the reference); null when there is nothing to read.
    IAudioImageAccessor* createAccessor(int64 startFrame, int64 endFrame, int32 channelCount,
                                        double framesPerPixel);
    IAudioImageAccessor* createFullAccessor();
    IAudioImageAccessor* createRangeAccessor(uint32 first, uint32 last);

    IAudioImageAudio* getAudio() const { return audio; }
    FNPath* getPrimaryPath() const { return primaryPath; }
    FNPath* getTemporaryPath() const { return temporaryPath; }
    uint32 getFlags() const { return flags.load(); }
    uint32 getDataOffset() const { return dataOffset; }
    int64 getEntryCount() const { return entryCount.load(); }
    int32 getFramesPerPeak() const { return framesPerPeak; }
    AudioImageCache* getCache() const { return cache; }
    AudioImageBuilder* getLiveBuilder() const { return liveBuilder; }
    bool isAudioWriting() const;

private:
    friend class AudioImageBuilder;

    // The audio's channel count and frame count at this moment.
    int32 audioChannels() const;
    int64 audioFrames() const;
    int64 expectedEntries() const;
    // The file every read and rebuild uses: the temporary copy when there is one.
    FNPath* currentPath() const;
    FStream* openForReading() const;
    // The temporary copy, empty, for reading and writing.
    FStream* createTemporaryFile();
    FStream* createImageFile(FNPath* path);
    void deleteFile(FNPath* path);
    void setCache(AudioImageCache* newCache);
    // Holds a reference to newAudio, releasing the audio held before.
    void setAudio(IAudioImageAudio* newAudio);
    void setFlag(uint32 flag, bool on);
    // Recomputes blocks firstBlock up to the end of the audio into file, after cutting it there.
    bool recomputeToEnd(FStream* file, int64 firstBlock, UProgressNotifier* progress);
    bool moveEntries(FStream* file, int64 from, int64 to);

    IAudioImageAudio* audio = nullptr;
    FNPath* primaryPath = nullptr;
    FNPath* temporaryPath = nullptr;
    uint32 dataOffset = AudioImageHeader::kHeaderSize;
    std::atomic<int64> entryCount{0};
    int32 framesPerPeak = AudioImageHeader::kFramesPerPeak;
    AudioImageBuilder* liveBuilder = nullptr;
    AudioImageCache* cache = nullptr;
    std::atomic<uint32> flags{0};
};
