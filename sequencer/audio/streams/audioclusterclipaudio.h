// `AudioClusterClipAudio`, the audio of a clip as the stream layer gives it: an `AudioCluster`
// (one or more files played as one stream) behind the model's `PClipAudio`. `install` makes the
// model's clips wrap clusters, streams and paths through it and read and write clusters
// ("AudioCluster") in their stored forms; the start-up procedure "AudioClusterClipAudio"
// (level 50) calls it. It also installs the fade stream maker of the collector
// (`AFadeStreamMaker`). Main thread only.
#pragma once

#include "sequencer/model/audio/pclipaudio.h"

class AudioCluster;
class AudioFile;

class AudioClusterClipAudio : public PClipAudio {
public:
    FOBJECT_TYPE(AudioClusterClipAudio, PClipAudio)

    // Takes a reference to cluster.
    explicit AudioClusterClipAudio(AudioCluster* cluster);
    AudioClusterClipAudio(const AudioClusterClipAudio& other);
    AudioClusterClipAudio& operator=(const AudioClusterClipAudio&) = delete;
    ~AudioClusterClipAudio() override;

    // A cluster is taken as it is, any other stream is wrapped in a new cluster, a path becomes a
    // cluster over a new audio file for it; null for anything else.
    static PClipAudio* make(FObject* source);
    static bool install();

    // Clones the cluster.
    CmObject* clone() const override { return new AudioClusterClipAudio(*this); }
    bool isEqual(const CmObject* other) const override;

    int64 getFrameCount() const override;
    float getSampleRate() const override;
    int32 getChannelCount() const override;
    int32 getSampleSize() const override;
    int32 countFiles() const override;
    FNPath* getFilePath(int32 index) const override;
    bool setFilePath(int32 index, const FNPath& path) override;
    bool fileExists(int32 index) const override;
    bool isBeingWritten() const override;
    bool isRecording() const override;
    bool deleteFiles(bool toTrash) override;
    IMediaAttributes* getFileAttributes() const override;
    // The files keep no unique ids of their own here: empty.
    const char16* getFileUID(int32 index) const override;
    void setFileUID(int32 index, const char16* uid) override;
    FObject* getSource() const override;
    PClipAudio* copyRange(int64 start, int64 length) const override;
    bool updateFrameCount() override;
    // The recording path flushes its writer itself: nothing here.
    void flush() override {}
    // The first file's overview, built live by an `AudioImageBuilder` into a new overview file
    // in folder; null without a file or when the overview file cannot be made.
    PClipLiveOverview* startLiveOverview(const FNPath& folder) override;
    // The cluster's search; position without cluster.
    int64 findZeroCrossing(int64 position) override;
    // Through the Broadcast Wave rule between the file's rate and the project's.
    bool getOriginTime(double& seconds) const override;
    bool setOriginTime(double seconds) override;
    // The first file's first loop.
    bool getFileLoop(int64& start, int64& end) const override;
    bool setFileLoop(int64 start, int64 end) override;
    // The first file's "AudioREXSliceList", tempo and PPQ base.
    PAudioSlices* readFileSlices() const override;
    bool writeFileSlices(const PAudioSlices& slices) override;
    // The range edits over the cluster's segments: kept ranges are clusters, new audio any
    // stream. Dropping unused files also merges segments that continue one another.
    CmObject* copyRangeSource(int64 start, int64 length) const override;
    bool removeRange(int64 start, int64 length) override;
    bool insertRange(int64 start, int64 length, FObject* source, int64 sourceOffset) override;
    bool sourceFilesPresent(FObject* source) const override;
    CmObject* firstFileSource() const override;
    void removeUnusedFiles() override;
    bool isFirstFileWhole() const override;
    bool relocateSource(FObject* source, FNPathMapper* mapper, bool force) const override;

    AudioCluster* getCluster() const { return cluster; }

private:
    AudioFile* firstFile() const;

    AudioCluster* cluster;
};
