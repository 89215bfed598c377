// `PluxOpFreezePlayer`: plays the freeze file of a frozen channel or instrument in its place, as
// the inner operator of a patcher. A bus operator whose channels are filled from the file in step
// with the engine position.
//
// The audio thread never touches the disk: the player owns a `PluxStreamCache`, a ring of samples
// that the recorder's disk preloader fills ahead of time through the player's reader (`readRange`,
// `refreshIfChanged`), and each block is copied out of that ring. Engine positions run on without
// jumps; the reader maps them onto project positions through the transport's eternal-to-project
// transformer, so a cycle jump inside a block is read as two pieces of the file.
//
// Stored data is untrusted: the freeze file is restored only from an object that passes the
// "AudioStream" type test, and a missing one fails the restore.
//
// Threads: `process` on the unit's block thread (copies from the ring only); `readRange` and
// `refreshIfChanged` on the preloader thread, which alone uses the file reader; set-up,
// relocation and persistence on the main thread.
#pragma once

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/disk/pluxstreamcache.h"

#include <vector>

class AudioAccessor;
class AudioStream;
class FNPath;
class FPath;
class PluxProcessTimer;

class PluxOpFreezePlayer : public PluxOpBus {
public:
    CMOBJECT_CLASS(PluxOpFreezePlayer, PluxOpBus)

    // Samples of slack in the interleaved scratch block of a multichannel read.
    static constexpr int32 kScratchSlack = 50;

    // Bus part (name, type 1); empty cache; the file held with one reference when given.
    explicit PluxOpFreezePlayer(const String& name = String(), AudioStream* freezeFile = nullptr);
    // The bus part and the file (a reference of its own); a reader and a cache of its own, made
    // on first use, and not registered with the recorder.
    PluxOpFreezePlayer(const PluxOpFreezePlayer& other);
    // Unregisters the cache from the recorder, releases the reader and the file.
    ~PluxOpFreezePlayer() override;

    CmObject* clone() const override { return new PluxOpFreezePlayer(*this); }

    // Nothing for the current file; else the reader is closed and the new file kept.
    void setFreezeFile(AudioStream* stream);
    AudioStream* getFreezeFile() const { return freezeFile; }
    // The file's path when it is an FNPath, else null (no reference added).
    FNPath* getFreezeFilePath() const;
    // With a valid file and a recorder: the cache gets the file's channels and
    // trunc(preload seconds x rate) frames and is registered with the recorder.
    void setupPlayback();
    // Unregisters the cache from the recorder.
    void stopPlayback();
    // stopPlayback of op when it is a freeze player; nothing otherwise.
    static void stopPlaybackOf(PluxOperator* op);
    // The reader is made again on the next read.
    void closeReader();
    // With a file: marks it in use by the player (off clears the mark). The file's state flags
    // stay as they are: a file marked temporary would be deleted with its last reference.
    void setFileInUse(bool on);
    bool isFileInUse() const { return fileInUse; }
    // Looks for the file in folder's "Freeze" sub-folder when it is missing (see the source).
    bool relocateFreezeFile(const FNPath& folder);

    PluxStreamCache& getCache() { return cache; }

    // --- the reader (preloader thread) ---

    // Engine frames [start, start + frames) into channels buffers: 0, or the first negative
    // result of a file read (the failed stretch is silence).
    int32 readRange(int64 start, int32 frames, int32 channels, float* const* buffers);
    // Reloads the cached range when the transformer's folding changed since the last look.
    bool refreshIfChanged();

    // --- overrides ---

    bool load(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // The operator part, then the cache follows the new rate when playback is set up.
    void setSampleRate(double rate) override;
    // Copies the block from the ring (see the source). True when it came from the ring.
    bool process() override;
    // The operator's wiring, not the bus's: the player has no sources.
    bool connectBuffers() override;
    // The bus's; the reader then maps the file's channels onto the new speakers.
    bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    // -1: endless.
    int32 getTailSamples() override { return -1; }

private:
    // The cache's view of the player.
    class Reader : public PluxStreamCache::Source {
    public:
        explicit Reader(PluxOpFreezePlayer& owner) : owner(owner) {}
        int32 read(int64 position, int32 frameCount, int32 channelCount, float* const* targets) override;
        bool prefetch(int64 start, int64 end, bool alignToEnd, bool crossfade) override;
        int64 getOffset() override;

    private:
        PluxOpFreezePlayer& owner;
    };

    // File frames [h, m) into buffers (requested channels); 0, -1 or a negative reader result;
    // silence in every buffer on failure.
    int32 readFileRange(int64 h, int64 m, int32 channels, float* const* buffers);
    bool openReader();
    // Copies the requested channels out of an interleaved block of the file's: by speaker type
    // onto the player's speakers when the file has each of them, else in the file's order.
    void copyOutOfInterleaved(int32 frames, const float* interleaved, int32 n, float* const* buffers);
    // The player's output speakers as the reader sees them (under the cache's lock).
    void takeRequestedSpeakers();
    // Configures the cache for the file at rate; false without a valid file or recorder.
    bool configureCache(double rate);

    PluxStreamCache cache;
    Reader reader{*this};
    AudioStream* freezeFile = nullptr;
    AudioAccessor* fileReader = nullptr;
    int32 lastChangeCount = -1;
    std::vector<int32> requestedTypes;
    const PluxProcessTimer* clock = nullptr;
    bool registered = false;
    bool fileInUse = false;
};
