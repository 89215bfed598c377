// The JACK driver: the default JACK server (libjack honours JACK_DEFAULT_SERVER) as one
// device with "capture_k" input ports and "playback_k" output ports.
//
// Per direction there are as many channels as the server has physical ports at open, but at
// least the configured minimum; start() activates the client and connects our port k to
// physical port k. The process callback is the shared cycle: JACK's per-cycle buffers move
// with connections, so they are copied to and from the channels' own stable buffers and
// never handed out. Times are converted from JACK's clock (CLOCK_MONOTONIC_RAW) to
// CLOCK_MONOTONIC; the 32-bit frame time is extended to a 64-bit position, jumps included.
//
// Threads: open/close/start/stop/reset on the main thread; the process callback on JACK's
// process thread (no allocation, no lock, no I/O); buffer-size, rate, latency, xrun, port
// and shutdown callbacks on JACK's notification thread, which only record and raise; the
// "Halyx Notify" thread (onNotifyPass) reopens after a shutdown and polls, once a second,
// for a server that went away. Main and notify thread serialise on one lifecycle mutex.
//
// A stop (and a reset, which stops and starts again) keeps the connections of our ports and
// makes them again at the next start instead of the physical ones: deactivating a JACK client
// breaks them, and a capture port patched from a desk would otherwise record silence (or the
// physical input the user had taken off it) from then on.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "components/halyx/core/driver.h"

class FDefaults;

namespace halyx::jack {

class JackDriver : public Driver, private CycleIo {
public:
    JackDriver();
    ~JackDriver() override;

    const char8* getName() const override { return "JACK"; }
    const char16* getTitle() const override { return u"JACK"; }

    // The least channel count per direction; main thread, before open.
    void setMinimumChannels(int32 capture, int32 playback);
    int32 getMinimumChannels(int32 direction) const {
        return direction == kPlayback ? minimum[1] : minimum[0];
    }

    // The driver's settings group in the defaults pool, named like the driver. "in" and "out"
    // (numbers or texts, 0 to 4096) are the least capture and playback channel counts, for a
    // server with fewer physical ports than the program wants to patch.
    static constexpr const char8* kSettingsGroup = "JACK";
    // Takes the counts the group holds (a missing key keeps its count); on a bad value nothing
    // changes and error names the group and the key.
    bool applySettings(FDefaults& group, std::string& error);
    // applySettings with the group of the program's defaults pool; true when there is none.
    bool applyDefaults(std::string& error);
    // The client name the next open asks JACK for (patchbays list the ports under it). A colon,
    // which separates the client from the port in a port's full name, becomes "-"; a name longer
    // than JACK takes is cut at a character's boundary; an empty name keeps the current one.
    void setClientName(const std::string& name);
    std::string getClientName() const;

    bool open(std::string& errorText) override;
    void close() override;
    bool isOpen() const override;
    bool reset(std::string& errorText) override;
    bool isLost() const override { return lost.load(std::memory_order_acquire); }

    // Locked: the notify thread may rebuild the lists after a server shutdown.
    int32 getChannelCount(int32 direction) const override;
    Channel* getChannel(int32 direction, int32 index) const override;
    ChannelRef holdChannel(int32 direction, int32 index) const override;

    bool start() override;
    void stop() override;
    bool isRunning() const override;
    void refresh() override;

    int32 getBlockSize() const override;
    double getSampleRate() const override;
    bool isSampleRateSupported(double rate) const override;
    bool setSampleRate(double rate) override;
    bool getLatencies(int64& input, int64& output) const override;

    int32 getClockSourceCount() const override { return 1; }
    bool getClockSourceName(int32 index, char8* buffer, int32 size) const override;
    int32 getClockSource() const override { return 0; }
    bool setClockSource(int32 index) override { return index == 0; }
    int32 getExternalClock(bool& flag) const override;

    bool isPullFactorSupported(double factor) const override { return factor == 1.0; }
    bool setPullFactor(double factor) override { return factor == 1.0; }

    bool setDriverThreadProcessor(int32 processor) override;
    void onNotifyPass() override;

    // The full JACK name of our port ("Halyx:capture_1"), empty when there is none.
    std::string getPortName(int32 direction, int32 index) const;
    // The server's own buffer-size change (tests use it; the program never asks).
    bool requestBufferSize(int32 frames);

private:
    bool openClient(std::string& errorText, bool keepChannels);
    void closeClient();
    bool startLocked();
    void stopLocked();
    // Closes the client and opens it anew under the same channels, started again when it ran;
    // the driver counts as resetting throughout. Caller holds lifecycle.
    bool reopenLocked(std::string& errorText);
    void updateLatencies(bool announce);
    bool serverAnswers();
    // Before a deactivation: every connection of our ports (the physical ones, a patchbay's,
    // another client's). After the next activation restoreConnections makes them again; a port
    // with nothing kept (the first start, a port added by a reset, a port left unconnected) gets
    // its physical port of the same number. Caller holds lifecycle, with the client open.
    void keepConnections();
    void restoreConnections();

    // JACK's types stay in jackdriver.cpp, so that no file outside this folder sees a JACK
    // header: the client with its ports, and the callbacks with JACK's signatures.
    struct Jack;
    struct Callbacks;

    int process(uint32 frames) noexcept;
    // CycleIo, process thread.
    void readCapture(int32 frames) noexcept override;
    void writePlayback(int32 frames) noexcept override;
    void writeSilence(int32 frames) noexcept override;

    mutable std::mutex lifecycle;
    std::string clientName = "Halyx";
    int32 minimum[2] = {2, 2};
    std::unique_ptr<Jack> jack;           // always there; its client is null while closed
    std::vector<std::string> physical[2]; // physical port names, our channel k <-> entry k
    bool wasStarted = false;              // what a reopen after shutdown restores
    // Per direction and port: the other ends kept across a stop (main and notify thread, locked).
    std::vector<std::vector<std::string>> keptConnections[2];

    std::atomic<bool> lost{false};
    std::atomic<bool> shutdownSeen{false};
    std::atomic<int32> bufferSize{0};
    std::atomic<int32> capacity{0};
    std::atomic<double> sampleRate{0.0};
    std::atomic<int64> latency[2] = {};
    std::atomic<int64> portsChangedAt{0};
    std::atomic<int32> processor{-1};
    int64 lastProbe = 0;

    // Process thread only.
    uint32 cycleFrames = 0;
    bool positionValid = false;
    uint32 lastFrameTime = 0; // JACK's 32-bit frame time of the last cycle
    int64 position = 0;
};

} // namespace halyx::jack
