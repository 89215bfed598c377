// A JACK client that plays the identity signal into a program's capture ports, as a mixing desk
// would: one output port per channel, channel k (from 0) on port "out_<k + 1>", and each cycle the
// frames of the server's own frame time, so that a sample names the frame of the server's
// timeline it was played at. A take that lost frames then shows a gap, and one that kept its
// place across a loss a stretch of silence followed by the frames of the time after it.
// The client goes on the server named by $JACK_DEFAULT_SERVER (it never starts one).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// libjack's client and port handles (jack_client_t, jack_port_t), so that this header needs no
// JACK headers.
struct _jack_client;
struct _jack_port;

namespace halyxtest {

class IdentityFeeder {
public:
    // bits: the identity signal's sample width (halyx::testsig). A name of the process alone
    // (ownClientName in jackserver.h) keeps test cases running side by side apart.
    explicit IdentityFeeder(std::string clientName = "identity-feeder", int32_t bits = 24);
    // Closes the client, unless its server went away: libjack may already have released what
    // the close would touch. On a loaded machine libjack may tell of a killed server seconds
    // late, so a client whose cycles stopped waits for that word and is left open without it.
    ~IdentityFeeder();
    IdentityFeeder(const IdentityFeeder&) = delete;
    IdentityFeeder& operator=(const IdentityFeeder&) = delete;

    // Opens the client with that many output ports and activates it; false when the server
    // cannot be reached or a port cannot be made.
    bool open(int32_t ports);
    // Port k + 1 feeds the capture port alone: the server's own system:capture_<k + 1>, which a
    // driver connects to its capture_<k + 1> at its start, is disconnected from it first.
    bool feedCapture(int32_t k, const std::string& capturePort);
    // The server's buffer size, as a patchbay sets it.
    bool setBufferSize(int32_t frames);
    // Cycles played so far.
    int64_t cycles() const { return played.load(std::memory_order_acquire); }
    // Whether the server shut the client down (or went away).
    bool serverGone() const { return gone.load(std::memory_order_acquire); }

private:
    // How long the destructor waits for a cycle, or for the word that the server went away.
    static constexpr int kServerWaitSeconds = 20;

    // Whether the client's server still runs its cycles: true once a cycle ran, false once the
    // server shut the client down or after kServerWaitSeconds without either.
    bool serverRuns() const;

    std::string name;
    int32_t bits;
    _jack_client* client = nullptr;
    std::vector<_jack_port*> outputs;
    bool active = false;
    std::atomic<int64_t> played{0};
    std::atomic<bool> gone{false};
};

} // namespace halyxtest
