/*
 * Runs one JACK client as an audio device and keeps it going when the server, its ports or its
 * buffer size change. openClient registers the ports and builds the channel lists, startLocked
 * activates the client, and from then on process converts the cycle's times and hands the cycle to
 * the engine, which gets this object as its CycleIo for moving samples between port buffers and
 * channels. JACK's other callbacks mostly store atomics and raise events. onNotifyPass does the
 * heavier work of closing, probing and reopening. Functions ending in Locked, and openClient and
 * closeClient, expect the caller to hold lifecycle.
 */
#include "components/halyx/jack/jackdriver.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jack/jack.h>

#include "components/halyx/core/channelcopy.h"
#include "components/halyx/core/monotonicclock.h"
#include "components/halyx/core/scheduling.h"
#include "sequencer/base/threads/frealtimethread.h"
#include "sequencer/foundation/settings/fdefaultpool.h"

namespace halyx::jack {

namespace {

constexpr int64 kProbeIntervalNs = 1000000000; // a server that went away is looked for once a second
constexpr int64 kPortDebounceNs = 500000000;   // physical ports settle before a reset

// libjack reports every failed connection attempt on stderr; the driver answers with its own
// texts instead.
void silent(const char*) {}

// JACK returns a null list when nothing matches, which gives an empty vector here. The flags must
// all match, so the caller's direction flag narrows the physical ports to one side.
std::vector<std::string> physicalPorts(jack_client_t* client, unsigned long flags) {
    std::vector<std::string> names;
    if (const char** list =
            jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | flags)) {
        for (const char** p = list; *p; ++p) names.emplace_back(*p);
        // The list belongs to libjack's allocator; the names were copied into strings before it
        // goes.
        jack_free(list);
    }
    return names;
}

// Null patterns and no flags match every port of every client, other types such as MIDI included,
// because the server's port limit counts them all. Used for the error text in openClient.
int32 countAllPorts(jack_client_t* client) {
    int32 n = 0;
    if (const char** list = jack_get_ports(client, nullptr, nullptr, 0)) {
        while (list[n]) ++n;
        jack_free(list);
    }
    return n;
}

// Decodes by the lead byte: its high bits tell how many continuation bytes follow, and each of
// those adds six bits. The bytes C3 A9 give 0x03, then (0x03 << 6) | 0x29 = 0xE9. The input is not
// validated; a sequence cut off by the end of the text yields what was gathered so far.
std::u16string widen(const std::string& text) {
    // Port names are UTF-8; the program's display names are UTF-16.
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp = c;
        int extra = 0;
        if (c >= 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        }
        ++i;
        for (int k = 0; k < extra && i < text.size(); ++k, ++i) cp = (cp << 6) | (text[i] & 0x3F);
        // Code points above 0xFFFF need a surrogate pair. U+1F600 becomes 0xF600 after the
        // subtraction, which splits into 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16>(cp));
        }
    }
    return out;
}

} // namespace

// The JACK client and its registered ports; null and empty while no client is open.
struct JackDriver::Jack {
    jack_client_t* client = nullptr;
    // Indexed by direction. Entry k belongs to channels[direction][k]; openClient fills both lists
    // together and the process callback relies on equal positions.
    std::vector<jack_port_t*> ports[2];
};

// JACK's callbacks into the driver, with JACK's own signatures.
struct JackDriver::Callbacks {
    // Each callback gets the driver as its untyped argument and casts it back, so they must be
    // registered with a JackDriver pointer and nothing else.
    static int processCallback(jack_nframes_t frames, void* self);
    static int bufferSizeCallback(jack_nframes_t frames, void* self);
    static int sampleRateCallback(jack_nframes_t rate, void* self);
    static int xrunCallback(void* self);
    static void latencyCallback(jack_latency_callback_mode_t mode, void* self);
    static void shutdownCallback(jack_status_t code, const char* reason, void* self);
    static void portRegistrationCallback(jack_port_id_t port, int registered, void* self);
};

// The Jack holder exists from construction on, so the other methods test only its client for null
// and never the holder itself.
JackDriver::JackDriver() : jack(std::make_unique<Jack>()) {
    // These handlers are global to libjack in this process, not tied to one client, and have to be
    // in place before the first connection attempt to keep it quiet.
    jack_set_error_function(silent);
    jack_set_info_function(silent);
}

JackDriver::~JackDriver() {
    // Ends the client, and with it the callbacks, before the members they use are destroyed.
    close();
}

// Values outside the range are pulled in rather than refused: -1 becomes 0 and 5000 becomes 4096.
// An open client keeps its ports; the counts take effect when openClient runs next.
void JackDriver::setMinimumChannels(int32 capture, int32 playback) {
    minimum[kCapture] = std::clamp(capture, 0, 4096);
    minimum[kPlayback] = std::clamp(playback, 0, 4096);
}

namespace {

// A channel count from the settings group: an integer cell, an integral float or a text.
bool channelCountOf(FDefaults& group, const char8* key, int32& out) {
    int64 value = 0;
    if (const char8* text = group.getString8(key)) {
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an old value would
        // otherwise look like a failure.
        errno = 0;
        const long long parsed = std::strtoll(text, &end, 10);
        // The whole text must be a number: "12" passes, while "12ch", a text without digits and an
        // overflowing number are refused.
        if (end == text || *end != 0 || errno != 0) return false;
        value = parsed;
    } else {
        // An integer cell reads 0 as a float and a float cell 0 as an integer.
        value = group.getInt(key);
        if (value == 0) {
            const double number = group.getFloat(key);
            // NaN fails the comparison with its own floor, and infinity fails the size limit, so
            // the cast below only sees values that fit. 8.0 is taken as 8, 2.5 is refused.
            if (number != std::floor(number) || !(std::fabs(number) <= 1e9)) return false;
            value = static_cast<int64>(number);
        }
    }
    if (value < 0 || value > 4096) return false;
    out = static_cast<int32>(value);
    return true;
}

} // namespace

bool JackDriver::applySettings(FDefaults& group, std::string& error) {
    // Both counts are gathered in a copy and committed together. With "in" at 4 and "out" at 9999
    // the call fails and the valid 4 is dropped too.
    int32 next[2] = {minimum[kCapture], minimum[kPlayback]};
    const char8* keys[2] = {"in", "out"};
    for (int32 dir = 0; dir < 2; ++dir) {
        if (!group.contains(keys[dir])) continue;
        if (!channelCountOf(group, keys[dir], next[dir])) {
            error = std::string(kSettingsGroup) + " settings: " + keys[dir] + ": channels must be 0 to 4096";
            return false;
        }
    }
    setMinimumChannels(next[kCapture], next[kPlayback]);
    return true;
}

bool JackDriver::applyDefaults(std::string& error) {
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* group = pool ? pool->getDefaults(kSettingsGroup, 0, false) : nullptr;
    // No pool or no group counts as success and leaves the minimum counts as they are.
    return !group || applySettings(*group, error);
}

int32 JackDriver::getChannelCount(int32 direction) const {
    std::lock_guard<std::mutex> lock(lifecycle);
    return Driver::getChannelCount(direction);
}

Channel* JackDriver::getChannel(int32 direction, int32 index) const {
    std::lock_guard<std::mutex> lock(lifecycle);
    return Driver::getChannel(direction, index);
}

ChannelRef JackDriver::holdChannel(int32 direction, int32 index) const {
    std::lock_guard<std::mutex> lock(lifecycle);
    return Driver::holdChannel(direction, index);
}

bool JackDriver::isOpen() const {
    std::lock_guard<std::mutex> lock(lifecycle);
    return jack->client != nullptr;
}

// Opening an open driver closes the old client first. Unlike a reset, this starts with empty
// channel lists, so the channels are new objects. Connections kept by the stop survive until the
// next start, whereas close() forgets them.
bool JackDriver::open(std::string& errorText) {
    std::lock_guard<std::mutex> lock(lifecycle);
    if (jack->client) {
        stopLocked();
        closeClient();
    }
    for (auto& list : channels) list.clear();
    if (!openClient(errorText, false)) return false;
    // Cleared only on success, so after a failed open a lost device stays lost and onNotifyPass
    // goes on probing for it.
    lost.store(false, std::memory_order_release);
    return true;
}

void JackDriver::setClientName(const std::string& name) {
    std::string usable = name;
    std::replace(usable.begin(), usable.end(), ':', '-');
    // jack_client_name_size counts the terminating NUL.
    const size_t longest = static_cast<size_t>(std::max(jack_client_name_size() - 1, 1));
    if (usable.size() > longest) {
        size_t end = longest;
        // Back to the first byte of a UTF-8 sequence, so that no character is cut in half.
        while (end > 0 && (static_cast<unsigned char>(usable[end]) & 0xC0) == 0x80) --end;
        usable.resize(end);
    }
    if (usable.empty()) return;
    std::lock_guard<std::mutex> guard(lifecycle);
    clientName = std::move(usable);
}

std::string JackDriver::getClientName() const {
    std::lock_guard<std::mutex> guard(lifecycle);
    return clientName;
}

// Builds ports and channels in local lists and installs them only after every registration
// succeeded, so a failure leaves the client null and the channel lists as they were. With
// keepChannels, channels are found again by port name and stay the same objects, so references to
// them remain valid across a reset. The caller must have closed the previous client.
bool JackDriver::openClient(std::string& errorText, bool keepChannels) {
    jack_status_t status{};
    jack_client_t* c = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    // A server that is just starting, or busy, may fail the hand-shake once; a missing server
    // fails at once and is not asked again.
    for (int32 attempt = 0; !c && (status & JackServerError) && !(status & JackServerFailed) && attempt < 3;
         ++attempt) {
        const timespec pause{0, 200000000};
        nanosleep(&pause, nullptr);
        c = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    }
    if (!c) {
        if (status & JackServerFailed) {
            errorText = "The JACK server is not running (start it, for example with jackd -d alsa, or choose "
                        "another driver).";
        } else {
            char text[160];
            std::snprintf(text, sizeof(text),
                          (status & JackServerError)
                              ? "Communication with the JACK server failed (status 0x%x)."
                              : "The JACK server refused the client (status 0x%x).",
                          static_cast<unsigned>(status));
            errorText = text;
        }
        return false;
    }
    // Directions are seen from the JACK graph: a physical input of the hardware delivers samples
    // and is therefore an output port. Our own capture ports are inputs that receive from it,
    // hence the opposite flags below.
    physical[kCapture] = physicalPorts(c, JackPortIsOutput);
    physical[kPlayback] = physicalPorts(c, JackPortIsInput);
    const int32 frames = static_cast<int32>(jack_get_buffer_size(c));
    // Kept channels never shrink, and every channel of one device has the same capacity.
    const int32 room = keepChannels ? std::max(capacity.load(std::memory_order_acquire), frames) : frames;
    const char* prefixes[2] = {"capture_", "playback_"};
    const unsigned long flags[2] = {JackPortIsInput, JackPortIsOutput};
    std::vector<jack_port_t*> registered[2];
    std::vector<ChannelRef> next[2];
    for (int32 dir = 0; dir < 2; ++dir) {
        // The larger of both counts wins. With 8 physical ports and a minimum of 2 there are 8
        // channels; with 1 physical port and a minimum of 4 there are 4, of which the last three
        // have no hardware partner and show their own JACK port name.
        const int32 count = std::max<int32>(static_cast<int32>(physical[dir].size()), minimum[dir]);
        for (int32 k = 0; k < count; ++k) {
            // Port names count from 1 while channel indices count from 0. The name depends on
            // direction and index alone, which is what lets a reopen match old channels to new
            // ports.
            const std::string name = prefixes[dir] + std::to_string(k + 1);
            jack_port_t* port = jack_port_register(c, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, flags[dir], 0);
            if (!port) {
                char text[256];
                std::snprintf(
                    text, sizeof(text),
                    "JACK could not register port %s: the server's port limit is reached with %d ports in "
                    "use (start the server with jackd -p 4096).",
                    name.c_str(), countAllPorts(c));
                errorText = text;
                // Closing the client also releases the ports already registered in this attempt.
                jack_client_close(c);
                return false;
            }
            registered[dir].push_back(port);
            std::u16string display =
                widen(k < static_cast<int32>(physical[dir].size()) ? physical[dir][k]
                                                                   : std::string(jack_port_name(port)));
            ChannelRef channel;
            if (keepChannels) {
                for (const ChannelRef& old : channels[dir]) {
                    if (old->getName() == name) channel = old;
                }
            }
            if (channel) {
                channel->ensureCapacity(room);
                channel->setDisplayName(std::move(display));
            } else {
                channel = ChannelRef(new Channel(dir, k, name, std::move(display), room));
            }
            next[dir].push_back(std::move(channel));
        }
    }
    jack->client = c;
    for (int32 dir = 0; dir < 2; ++dir) {
        jack->ports[dir] = std::move(registered[dir]);
        channels[dir] = std::move(next[dir]);
    }
    bufferSize.store(frames, std::memory_order_release);
    capacity.store(room, std::memory_order_release);
    sampleRate.store(jack_get_sample_rate(c), std::memory_order_release);
    shutdownSeen.store(false, std::memory_order_release);
    // A new client may report an unrelated frame time, so the first cycle takes its position
    // afresh instead of computing a difference to the old one.
    positionValid = false;

    // JACK wants the callbacks set while the client is inactive, so this happens here and not
    // after jack_activate. The lists and atomics they read are already filled.
    jack_set_process_callback(c, Callbacks::processCallback, this);
    jack_set_buffer_size_callback(c, Callbacks::bufferSizeCallback, this);
    jack_set_sample_rate_callback(c, Callbacks::sampleRateCallback, this);
    jack_set_xrun_callback(c, Callbacks::xrunCallback, this);
    jack_set_latency_callback(c, Callbacks::latencyCallback, this);
    jack_on_info_shutdown(c, Callbacks::shutdownCallback, this);
    jack_set_port_registration_callback(c, Callbacks::portRegistrationCallback, this);
    updateLatencies(false);
    return true;
}

// The port pointers die with the client, so they are cleared along with it. The channels are left
// alone, because a reopen takes them over; close() and open() clear them themselves.
void JackDriver::closeClient() {
    if (!jack->client) return;
    jack_client_close(jack->client);
    jack->client = nullptr;
    jack->ports[0].clear();
    jack->ports[1].clear();
}

void JackDriver::close() {
    std::lock_guard<std::mutex> lock(lifecycle);
    stopLocked();
    closeClient();
    wasStarted = false;
    for (auto& list : channels) list.clear();
    for (auto& kept : keptConnections) kept.clear();
}

bool JackDriver::reset(std::string& errorText) {
    std::lock_guard<std::mutex> lock(lifecycle);
    if (!jack->client) {
        errorText = "The device is not open.";
        return false;
    }
    return reopenLocked(errorText);
}

// Reads the started state first, since stopLocked clears it. If opening fails, the driver ends up
// closed; if only the restart fails, the client stays open but stopped. endReset runs in both
// cases, otherwise isRunning() would answer false for good.
bool JackDriver::reopenLocked(std::string& errorText) {
    const bool restart = engine.isStarted();
    beginReset();
    stopLocked();
    closeClient();
    // Resetting until the client runs again, so that no moment looks like a lost server.
    const bool ok = openClient(errorText, true) && (!restart || startLocked());
    endReset();
    return ok;
}

bool JackDriver::start() {
    std::lock_guard<std::mutex> lock(lifecycle);
    return startLocked();
}

bool JackDriver::startLocked() {
    if (!jack->client || shutdownSeen.load(std::memory_order_acquire)) return false;
    if (engine.isStarted()) return true;
    engine.resetThreadSetup();
    // Set before activation, because the process callback can run before jack_activate returns. A
    // failed activation takes it back.
    engine.setStarted(true);
    if (jack_activate(jack->client) != 0) {
        engine.setStarted(false);
        return false;
    }
    // JACK connects ports of an active client only, so this cannot move ahead of jack_activate.
    // The same goes for the thread id used below, as the process thread starts with the
    // activation.
    restoreConnections();
    const int32 cpu = processor.load(std::memory_order_acquire);
    if (cpu >= 0) setThreadProcessor(jack_client_thread_id(jack->client), cpu);
    wasStarted = true;
    return true;
}

void JackDriver::stop() {
    std::lock_guard<std::mutex> lock(lifecycle);
    stopLocked();
    wasStarted = false;
}

void JackDriver::stopLocked() {
    if (!engine.isStarted()) return;
    // The engine is marked stopped before the client is deactivated, so cycles that still arrive
    // meanwhile already find it stopped.
    engine.setStarted(false);
    // jack_deactivate returns once the process callback can no longer run. It also breaks every
    // connection of our ports: they are kept to be made again at the next start.
    if (jack->client && !shutdownSeen.load(std::memory_order_acquire)) {
        keepConnections();
        jack_deactivate(jack->client);
    }
}

void JackDriver::keepConnections() {
    for (int32 dir = 0; dir < 2; ++dir) {
        // One entry per port, empty at first. A port without connections yields a null list and
        // keeps its empty entry, which restoreConnections takes as a wish for the physical port.
        keptConnections[dir].assign(jack->ports[dir].size(), {});
        for (size_t k = 0; k < jack->ports[dir].size(); ++k) {
            const char** list = jack_port_get_all_connections(jack->client, jack->ports[dir][k]);
            if (!list) continue;
            for (const char** other = list; *other; ++other) keptConnections[dir][k].emplace_back(*other);
            jack_free(list);
        }
    }
}

void JackDriver::restoreConnections() {
    for (int32 dir = 0; dir < 2; ++dir) {
        for (size_t k = 0; k < jack->ports[dir].size(); ++k) {
            const char* own = jack_port_name(jack->ports[dir][k]);
            auto connect = [&](const std::string& other) {
                // jack_connect takes the source first. A capture port is the receiving end, a
                // playback port the sending end.
                if (dir == kCapture)
                    jack_connect(jack->client, other.c_str(), own);
                else
                    jack_connect(jack->client, own, other.c_str());
            };
            // A port that went away meanwhile (its client ended) is left out: the connect fails.
            // A port kept without connections (or asked while the server was going) gets its
            // physical port, as at the first start.
            if (k < keptConnections[dir].size() && !keptConnections[dir][k].empty()) {
                for (const std::string& other : keptConnections[dir][k]) connect(other);
            } else if (k < physical[dir].size()) {
                connect(physical[dir][k]);
            }
        }
        // Kept connections serve one start; the next stop records the then current ones anew.
        keptConnections[dir].clear();
    }
}

// Does not take lifecycle, so a caller need not wait for a reopen in progress; the resetting flag
// covers that time.
bool JackDriver::isRunning() const {
    return engine.isStarted() && !shutdownSeen.load(std::memory_order_acquire) && !isResetting() &&
           !lost.load(std::memory_order_acquire);
}

void JackDriver::refresh() {
    std::lock_guard<std::mutex> lock(lifecycle);
    if (!jack->client) return;
    sampleRate.store(jack_get_sample_rate(jack->client), std::memory_order_release);
    updateLatencies(false);
}

int32 JackDriver::getBlockSize() const {
    const int32 frames = bufferSize.load(std::memory_order_acquire);
    // Before the first successful open no size is known, and callers get 64 rather than a zero
    // they might divide by or allocate with.
    return frames > 0 ? frames : 64;
}

double JackDriver::getSampleRate() const {
    return sampleRate.load(std::memory_order_acquire);
}

bool JackDriver::isSampleRateSupported(double rate) const {
    return rate > 0 && rate == getSampleRate();
}

bool JackDriver::setSampleRate(double rate) {
    // The server owns the rate, so nothing is changed here: asking for the current rate succeeds,
    // any other fails.
    return isSampleRateSupported(rate);
}

bool JackDriver::getLatencies(int64& input, int64& output) const {
    // A buffer size of 0 means no client was ever opened, and then the latencies have no meaning.
    if (bufferSize.load(std::memory_order_acquire) == 0) return false;
    input = latency[kCapture].load(std::memory_order_acquire);
    output = latency[kPlayback].load(std::memory_order_acquire);
    return true;
}

bool JackDriver::getClockSourceName(int32 index, char8* buffer, int32 size) const {
    if (index != 0 || !buffer || size <= 0) return false;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", "JACK Server");
    return true;
}

int32 JackDriver::getExternalClock(bool& flag) const {
    // The server cannot tell whether its hardware follows an outside clock.
    flag = false;
    return kResultFalse;
}

bool JackDriver::setDriverThreadProcessor(int32 next) {
    // Stored even when nothing runs, so that startLocked can apply it to the process thread of the
    // next activation. A start skips a negative number and leaves the thread where the system puts
    // it.
    processor.store(next, std::memory_order_release);
    std::lock_guard<std::mutex> lock(lifecycle);
    if (jack->client && engine.isStarted())
        return setThreadProcessor(jack_client_thread_id(jack->client), next);
    return true;
}

std::string JackDriver::getPortName(int32 direction, int32 index) const {
    std::lock_guard<std::mutex> lock(lifecycle);
    if (direction < 0 || direction > 1 || index < 0 ||
        index >= static_cast<int32>(jack->ports[direction].size()))
        return {};
    return jack_port_name(jack->ports[direction][index]);
}

bool JackDriver::requestBufferSize(int32 frames) {
    std::lock_guard<std::mutex> lock(lifecycle);
    // True means that the server took the request. The new size reaches the driver through
    // bufferSizeCallback.
    return jack->client && jack_set_buffer_size(jack->client, static_cast<jack_nframes_t>(frames)) == 0;
}

void JackDriver::updateLatencies(bool announce) {
    int64 found[2] = {0, 0};
    const jack_latency_callback_mode_t modes[2] = {JackCaptureLatency, JackPlaybackLatency};
    for (int32 dir = 0; dir < 2; ++dir) {
        for (jack_port_t* port : jack->ports[dir]) {
            jack_latency_range_t range{};
            jack_port_get_latency_range(port, modes[dir], &range);
            // One figure per direction: the worst case over its ports. Ports with maxima of 256
            // and 512 frames report 512; without ports it is 0.
            found[dir] = std::max<int64>(found[dir], range.max);
        }
    }
    const bool changed = found[0] != latency[0].load() || found[1] != latency[1].load();
    latency[0].store(found[0], std::memory_order_release);
    latency[1].store(found[1], std::memory_order_release);
    // The event is raised only from the latency callback and only for a real change, so that
    // repeated callbacks with equal figures stay silent.
    if (announce && changed) events.raise(Event::kLatencyChanged);
}

// Opens and at once closes a throwaway client. JackNoStartServer keeps the probe from launching a
// server itself.
bool JackDriver::serverAnswers() {
    jack_status_t status{};
    jack_client_t* probe = jack_client_open("Halyx probe", JackNoStartServer, &status);
    if (!probe) return false;
    jack_client_close(probe);
    return true;
}

// Handles at most one of three cases per pass: a shutdown just seen, a lost server being probed
// for, or physical ports that changed. Runs under lifecycle throughout, so open, close and start
// on the main thread wait for it.
void JackDriver::onNotifyPass() {
    std::lock_guard<std::mutex> lock(lifecycle);
    const int64 now = monotonicNow();
    if (shutdownSeen.load(std::memory_order_acquire) && jack->client) {
        // The server dropped us. The old client is only closed here, off its own threads.
        // When the server still answers, the device is reopened under the same channels and
        // the program is told to start again.
        engine.setStarted(false);
        closeClient();
        std::string error;
        if (serverAnswers() && openClient(error, true)) {
            wasStarted = false;
            events.raise(Event::kHalyxStopped);
        } else {
            // With the client now null the shutdown case cannot match again, so the removal is
            // raised once and later passes take the probing case. The first probe follows one
            // interval from now.
            lost.store(true, std::memory_order_release);
            lastProbe = now;
            events.raise(Event::kDeviceWasRemoved);
        }
        return;
    }
    if (lost.load(std::memory_order_acquire) && !jack->client && now - lastProbe >= kProbeIntervalNs) {
        lastProbe = now;
        if (serverAnswers()) {
            // Ends the probing. The device is only announced here and stays closed until open() is
            // called.
            lost.store(false, std::memory_order_release);
            events.raise(Event::kRegisteredDeviceArrived);
        }
        return;
    }
    const int64 changed = portsChangedAt.load(std::memory_order_acquire);
    // Each port change moves the time stamp, so the wait starts over: changes at 0 and 300 ms are
    // acted on at 800 ms at the earliest. Zero means that nothing is pending.
    if (jack->client && changed && now - changed >= kPortDebounceNs) {
        // Cleared before the ports are counted, so that a change arriving during the count sets it
        // again and gets a pass of its own.
        portsChangedAt.store(0, std::memory_order_release);
        const size_t counts[2] = {physicalPorts(jack->client, JackPortIsOutput).size(),
                                  physicalPorts(jack->client, JackPortIsInput).size()};
        // A reopen interrupts the audio, so it is done only when a count differs from the one at
        // the last open; ports that vanish and return within the wait cost nothing.
        if (counts[0] != physical[0].size() || counts[1] != physical[1].size()) {
            std::string error;
            reopenLocked(error);
            events.raise(Event::kDeviceWasReset);
        }
    }
}

int JackDriver::Callbacks::processCallback(jack_nframes_t frames, void* self) {
    return static_cast<JackDriver*>(self)->process(frames);
}

int JackDriver::process(uint32 frames) noexcept {
    // The thread is JACK's: it also runs other callbacks (the buffer size at activation) and its
    // own ending after the last cycle, none of which is realtime work. It carries the realtime
    // mark for the cycles only.
    struct CycleMark {
        CycleMark() { FRealtimeThread::mark(); }
        ~CycleMark() { FRealtimeThread::unmark(); }
    } cycleMark;
    // Kept for the port buffer calls of this cycle, which need JACK's full frame count even when
    // fewer frames are copied.
    cycleFrames = frames;
    jack_nframes_t frameTime = 0;
    jack_time_t cycleStart = 0, nextStart = 0;
    float periodUs = 0;
    // Without cycle times the current time stands in for the cycle's start, which makes its age
    // close to zero.
    if (jack_get_cycle_times(jack->client, &frameTime, &cycleStart, &nextStart, &periodUs) != 0) {
        frameTime = jack_last_frame_time(jack->client);
        cycleStart = jack_get_time();
    }
    // JACK's clock is CLOCK_MONOTONIC_RAW: carry the cycle's age over to our clock instead.
    const int64 systemTime = monotonicNow() - static_cast<int64>(jack_get_time() - cycleStart) * 1000;
    if (!positionValid) {
        position = frameTime;
        positionValid = true;
    } else {
        // Difference modulo 2^32: the frame time wraps after 12.4 h at 96 kHz. Forward jumps
        // (xruns) pass through. A frame time that did not advance (seen on a loaded non-RT
        // server) still starts a new block, so the position moves on by the block.
        const auto delta = static_cast<int32>(frameTime - lastFrameTime);
        position += delta > 0 ? delta : static_cast<int64>(frames);
    }
    lastFrameTime = frameTime;
    // Until the engine is set up for a changed buffer size, copy what fits.
    const int32 copied =
        std::min<int32>(static_cast<int32>(frames), capacity.load(std::memory_order_acquire));
    engine.runCycle(*this, copied, systemTime, position);
    return 0;
}

void JackDriver::readCapture(int32 frames) noexcept {
    for (size_t k = 0; k < jack->ports[kCapture].size(); ++k) {
        // Fetched anew in every cycle, since JACK may hand out a different buffer each time.
        const auto* in =
            static_cast<const float*>(jack_port_get_buffer(jack->ports[kCapture][k], cycleFrames));
        copyCaptureIn(*channels[kCapture][k].get(), in, frames);
    }
}

void JackDriver::writePlayback(int32 frames) noexcept {
    for (size_t k = 0; k < jack->ports[kPlayback].size(); ++k) {
        auto* out = static_cast<float*>(jack_port_get_buffer(jack->ports[kPlayback][k], cycleFrames));
        // Gets both lengths, as the port buffer spans the whole cycle while the channel may hold
        // fewer frames until it has grown.
        copyPlaybackOut(*channels[kPlayback][k].get(), out, frames, static_cast<int32>(cycleFrames));
    }
}

void JackDriver::writeSilence(int32) noexcept {
    for (jack_port_t* port : jack->ports[kPlayback]) {
        // Clears the whole port buffer, whatever frame count is passed in, because JACK does not
        // promise that an output buffer starts out silent.
        std::memset(jack_port_get_buffer(port, cycleFrames), 0, sizeof(float) * cycleFrames);
    }
}

int JackDriver::Callbacks::bufferSizeCallback(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackDriver*>(arg);
    const int32 size = static_cast<int32>(frames);
    const int32 previous = self->bufferSize.exchange(size, std::memory_order_acq_rel);
    // At activation this runs on the process thread with the size of open(): nothing to grow.
    // Later it runs on the notification thread with no cycle in flight, where growing may
    // allocate; the old buffers live on in their channels.
    if (size > self->capacity.load(std::memory_order_acquire)) {
        for (auto& list : self->channels) {
            for (ChannelRef& channel : list) channel->ensureCapacity(size);
        }
        // Published after every channel has grown, since process limits its copy to this value. It
        // only rises: going from 1024 back to 256 frames leaves the capacity at 1024.
        self->capacity.store(size, std::memory_order_release);
    }
    if (previous != 0 && previous != size) self->events.raise(Event::kDeviceWasReset);
    return 0;
}

int JackDriver::Callbacks::sampleRateCallback(jack_nframes_t rate, void* arg) {
    auto* self = static_cast<JackDriver*>(arg);
    // The exchange gives the old rate, so the event is raised for a real change and not when JACK
    // reports the rate already stored by openClient.
    const double previous = self->sampleRate.exchange(static_cast<double>(rate), std::memory_order_acq_rel);
    if (previous != 0 && previous != rate) self->events.raise(Event::kSampleRateChanged);
    return 0;
}

int JackDriver::Callbacks::xrunCallback(void* arg) {
    auto* self = static_cast<JackDriver*>(arg);
    // Relaxed order is enough for a plain count that publishes no other data.
    self->engine.getCounters().xruns.fetch_add(1, std::memory_order_relaxed);
    self->events.raise(Event::kOverloadDetected);
    return 0;
}

void JackDriver::Callbacks::latencyCallback(jack_latency_callback_mode_t, void* arg) {
    static_cast<JackDriver*>(arg)->updateLatencies(true);
}

void JackDriver::Callbacks::shutdownCallback(jack_status_t, const char*, void* arg) {
    auto* self = static_cast<JackDriver*>(arg);
    // isRunning() answers false from here on, before anything is posted.
    self->shutdownSeen.store(true, std::memory_order_release);
    self->events.poke();
}

void JackDriver::Callbacks::portRegistrationCallback(jack_port_id_t id, int, void* arg) {
    auto* self = static_cast<JackDriver*>(arg);
    jack_port_t* port = jack_port_by_id(self->jack->client, id);
    // Ports of other programs, and our own, come and go without mattering. An id that no longer
    // resolves cannot be checked and counts as a possible physical change; the count in
    // onNotifyPass decides.
    if (port && !(jack_port_flags(port) & JackPortIsPhysical)) return;
    self->portsChangedAt.store(monotonicNow(), std::memory_order_release);
}

} // namespace halyx::jack
