// `PluxAudioClick`, the metronome click generator.
//
// One instance exists per process: the start-up procedure "PluxAudioClick" (level 50) makes it
// and the shut-down procedure of that name deletes it. It leaves the transport's listener list
// itself when it goes, so it may go before or after the transport's other clients. It is no
// operator of its own: device output busses and process channels call `render` while they
// process a block, when the click is on for them, and mix it into their first two channels.
//
// Click events (a sample position and an accent flag) wait in two queues of 64 entries, A and B.
// Each event sounds for 100 ms: a square-wave tick at the normal or the accent pitch that decays
// with the fourth power of the remaining time, or the loaded click sound of its kind.
//
// Threads:
// - `render` runs on the audio thread or a realtime slave: no allocation, no lock, no I/O.
//   Several busses may render the same block, also at once: each gets the whole click.
// - `scheduleA` and `scheduleB` each have one writer thread (whoever produces the events); the
//   queues are lock-free rings whose positions are atomics. A full queue refuses the event, so
//   no unread entry is overwritten. A slower renderer may still be reading an entry another
//   renderer has just dropped, which the producer may then refill: after reading an entry,
//   `render` checks that the read position has not moved past it, and skips ahead if it has.
// - The transport's reset (its stop notification, on the transport's thread) only records the
//   write positions and counts a request; the next `render` carries it out on the engine's
//   threads, the only ones that move the read positions.
// - Pitches and levels may be set from the main thread while the engine runs (atomics). Sound
//   loading suspends the engine, so `render` never sees a half-loaded sound.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <atomic>
#include <memory>

class DspBufferKernel;
class FPath;
class ITransport;
class TGTransport;

class PluxAudioClick : public CmObject {
public:
    CMOBJECT_CLASS(PluxAudioClick, CmObject)

    // Entries of each queue.
    static constexpr int32 kQueueLength = 64;
    // Seconds one click sounds.
    static constexpr double kClickSeconds = 0.1;

    // Default pitches and levels, registered with the global transport when there is one.
    PluxAudioClick();
    // Every setting, pitch, level, queue entry and position, and copies of the loaded sounds;
    // the copy registers a transport client of its own.
    PluxAudioClick(const PluxAudioClick& other);
    PluxAudioClick& operator=(const PluxAudioClick&) = delete;
    // Unregisters from the transport (when it is still the one registered with) and frees the
    // sounds.
    ~PluxAudioClick() override;

    CmObject* clone() const override { return new PluxAudioClick(*this); }

    // The click of the process, or null before start-up and after shutdown.
    static PluxAudioClick* getInstance();
    // Makes the click of the process (the start-up procedure's step); true.
    static bool createInstance();
    // Deletes it (the application's shutdown step); nothing when there is none.
    static void deleteInstance();

    // --- audio thread ---

    // Adds the clicks that fall into [blockPosition, blockPosition + frameCount) into left and
    // right, scaled by the two gains. Queue B is rendered first; with useQueueA, queue A is used
    // while B holds nothing unread (the device busses pass the root's count-in state). Events
    // that were over before the block are removed; one that ends inside it stays queued until
    // the next block, so that every caller of the block renders it. Nothing without a process
    // root or at a rate below 10 Hz.
    void render(bool useQueueA, int32 frameCount, int64 blockPosition, float gainLeft, float gainRight,
                float* left, float* right);

    // --- event producer (one writer thread per queue) ---

    // Appends an event at position (samples) to queue A or B; false, and the queue unchanged,
    // while 64 events are unread.
    bool scheduleA(int64 position, bool accent);
    bool scheduleB(int64 position, bool accent);

    // --- any thread ---

    // Asks the next `render` to drop every event scheduled so far (events scheduled after the
    // request stay). The transport client's stop notification calls it.
    void requestReset();

    // --- configuration (main thread) ---

    // x in 0..1 (clamped): normal pitch 250 .. 500 .. 1000 Hz, accent pitch 500 .. 1000 .. 2000 Hz,
    // linear on each half. Not a number changes nothing.
    void setNormalPitch(double x);
    void setAccentPitch(double x);
    // The synthesis level is the gain that the program's volume fader curve gives for fader
    // position x. False, and the level unchanged, while no fader curve service is registered.
    bool setNormalLevel(double x);
    bool setAccentLevel(double x);
    // Reads at most one click length (100 ms at the engine's rate) of the file at path, converted
    // to the engine's rate, one channel, 32-bit float, with the engine suspended. The old sound
    // of that kind is dropped first; false when nothing could be read (no sound then), also for
    // a file whose rate lies more than a factor 100 from the engine's (beyond what the rate
    // converter converts) or that has more than 64 channels.
    bool loadAccentSound(FPath* path);
    bool loadNormalSound(FPath* path);
    // Whether loaded sounds are played (true after construction).
    void setUseSounds(bool use) { useSounds.store(use, std::memory_order_relaxed); }
    bool isUsingSounds() const { return useSounds.load(std::memory_order_relaxed); }

    double getNormalPitch() const { return normalPitch.load(std::memory_order_relaxed); }
    double getAccentPitch() const { return accentPitch.load(std::memory_order_relaxed); }
    float getNormalLevel() const { return normalLevel.load(std::memory_order_relaxed); }
    float getAccentLevel() const { return accentLevel.load(std::memory_order_relaxed); }
    float getNormalSoundLevel() const { return normalSoundLevel; }
    float getAccentSoundLevel() const { return accentSoundLevel; }
    int64 getNormalSoundLength() const { return normalSoundLength; }
    int64 getAccentSoundLength() const { return accentSoundLength; }
    // The loaded samples (null without a sound), for tests.
    const float* getNormalSound() const { return normalSound; }
    const float* getAccentSound() const { return accentSound; }

    // The click's transport client, as registered with the transport.
    ITransport* getTransportClient() const;
    // The client state the transport last wrote into the client.
    int32 getClientState() const;

    // The click length in samples at a rate: 0.1 x rate, truncated (0 for rates that give none).
    static int32 clickLength(double sampleRate);

    // Test seam: called by `render` on its own thread each time it is about to read a queue
    // entry, so that a test can put another renderer's and the producer's steps between the
    // walk's choice of an entry and its read. Null (nothing called) unless a test sets it.
    using EntryReadHook = void (*)(void* context);
    void setEntryReadHook(EntryReadHook hook, void* context);

private:
    class TransportClient;
    struct Entry {
        std::atomic<int64> position{0};
        std::atomic<int32> accent{0};
    };
    struct Queue {
        Entry entries[kQueueLength];
        // Running counts of events written and read; entry index = count modulo 64. The writer
        // owns `write`, the audio thread `read`; unread = write - read.
        std::atomic<uint32> write{0};
        std::atomic<uint32> read{0};
        // The write count when the last reset was asked for.
        std::atomic<uint32> resetMark{0};
    };

    bool schedule(Queue& queue, int64 position, bool accent);
    // Engine threads: carries out a reset on one queue.
    static void skipToResetMark(Queue& queue);
    // Engine threads: drops the event at the walk's cursor, when it is the first unread one and
    // no other caller dropped it already; the cursor moves past it in any case.
    static void dropEvent(Queue& queue, uint32& cursor);
    // The click of an event at position is over at sample at.
    static bool isOver(int64 at, int64 position, int32 length);
    // Renders k samples of the event's click from click sample d into left and right.
    void renderStretch(bool accent, int64 d, int32 k, double sampleRate, int32 length, float gainLeft,
                       float gainRight, float* left, float* right);
    bool loadSound(float*& sound, int64& soundLength, FPath* path);
    static bool levelOf(double x, float& level);
    void registerClient();

    TransportClient* client = nullptr;
    TGTransport* transport = nullptr;
    std::atomic<double> normalPitch{500.0};
    std::atomic<double> accentPitch{1000.0};
    int64 accentSoundLength = 0;
    int64 normalSoundLength = 0;
    Queue queueA;
    Queue queueB;
    std::atomic<float> normalLevel{0.75f};
    std::atomic<float> accentLevel{0.75f};
    float accentSoundLevel = 0.5f;
    float normalSoundLevel = 0.5f;
    // Resets asked for (any thread) and carried out (audio thread).
    std::atomic<uint32> resetRequests{0};
    std::atomic<uint32> resetsDone{0};
    float* accentSound = nullptr;
    float* normalSound = nullptr;
    std::atomic<bool> useSounds{true};
    std::unique_ptr<DspBufferKernel> kernel;
    std::atomic<EntryReadHook> entryReadHook{nullptr};
    void* entryReadContext = nullptr;
};
