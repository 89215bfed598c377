/*
 * Ports are registered before the client is activated, and from then on JACK's process callback
 * reads the port list without a lock. The callbacks report back through two atomics, a cycle count
 * and a shutdown flag. The destructor reads both to decide whether the client can still be closed.
 */
#include "tests/halyx/jack/identityfeeder.h"

#include "components/halyx/testsig/identity.h"
#include "tests/halyx/jack/jackserver.h"

#include <jack/jack.h>

#include <chrono>
#include <thread>
#include <utility>

namespace halyxtest {

IdentityFeeder::IdentityFeeder(std::string clientName, int32_t bits)
    : name(std::move(clientName)), bits(bits) {}

IdentityFeeder::~IdentityFeeder() {
    if (!client || gone.load(std::memory_order_acquire)) return;
    // A client that was never activated has no cycles to wait for, so it is closed at once.
    if (active && !serverRuns()) return;
    jack_client_close(client);
}

bool IdentityFeeder::serverRuns() const {
    // Compared with the count on entry, not with zero: earlier cycles say nothing about the server
    // now.
    const int64_t seen = cycles();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kServerWaitSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (gone.load(std::memory_order_acquire)) return false;
        if (cycles() != seen) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool IdentityFeeder::open(int32_t ports) {
    if (client) return false;
    client = JackServer::openClient(name.c_str());
    if (!client) return false;
    for (int32_t k = 0; k < ports; ++k) {
        const std::string port = "out_" + std::to_string(k + 1);
        jack_port_t* output =
            jack_port_register(client, port.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (!output) return false;
        outputs.push_back(output);
    }
    // The process callback only fills the ports' buffers: no allocation, lock or I/O.
    jack_set_process_callback(
        client,
        [](jack_nframes_t frames, void* self) {
            auto* feeder = static_cast<IdentityFeeder*>(self);
            // Read once per cycle, so all ports carry the same frame. With 256-frame cycles, 768
            // is followed by 1024; if that cycle is missed, the next one starts at 1280.
            const int64 frame = int64(jack_last_frame_time(feeder->client));
            for (size_t k = 0; k < feeder->outputs.size(); ++k) {
                auto* buffer = static_cast<float*>(jack_port_get_buffer(feeder->outputs[k], frames));
                halyx::testsig::fill(buffer, int32(k), frame, int32(frames), feeder->bits);
            }
            feeder->played.fetch_add(1, std::memory_order_release);
            return 0;
        },
        this);
    jack_on_info_shutdown(
        client,
        [](jack_status_t, const char*, void* self) {
            static_cast<IdentityFeeder*>(self)->gone.store(true, std::memory_order_release);
        },
        this);
    active = jack_activate(client) == 0;
    return active;
}

bool IdentityFeeder::feedCapture(int32_t k, const std::string& capturePort) {
    if (!client || k < 0 || size_t(k) >= outputs.size()) return false;
    const std::string physical = "system:capture_" + std::to_string(k + 1);
    // The result is ignored, since this also fails when the two ports were not connected.
    jack_disconnect(client, physical.c_str(), capturePort.c_str());
    return jack_connect(client, jack_port_name(outputs[size_t(k)]), capturePort.c_str()) == 0;
}

bool IdentityFeeder::setBufferSize(int32_t frames) {
    // The sign is checked before the cast, which would turn -1 into 4294967295.
    return client && frames > 0 && jack_set_buffer_size(client, jack_nframes_t(frames)) == 0;
}

} // namespace halyxtest
