// The new user's road on JACK instead of the dummy device, as a fixture over newuserroad.h: each
// case starts a JACK server of its own (dummy backend, 48 kHz; by default blocks of 1024, long
// enough that a loaded machine keeps up with the cycles, and not synchronous, as a user's server
// runs; a fixture may ask for a synchronous server and other blocks before SetUp) and
// MarrickLive on it with the driver's port minimum at eight each way ("in" and "out" of the "JACK"
// settings group, written into the program's defaults file before it starts). A test client
// (tests/halyx/jack/identityfeeder.h) plays the identity signal through the server into the
// program's capture_1 .. capture_8, channel k - 1 on capture_k, in place of the server's own two
// capture ports.
#pragma once

#include "tests/app/x11/newuserroad.h"
#include "tests/halyx/jack/identityfeeder.h"
#include "tests/halyx/jack/jackserver.h"
#include "tests/support/scopedenv.h"

#include <cstdint>
#include <memory>
#include <string>

namespace livetest {

class JackNewUserRoad : public NewUserRoad {
protected:
    static constexpr int kRate = 48000;
    static constexpr int kIdentityBits = 24;
    // The program's pre-record by default: a take begins that long before Record.
    static constexpr int kPreRecordSeconds = 10;
    // A 24-bit mono take's bytes per second.
    static constexpr long long kBytesPerSecond = 3LL * kRate;
    // The take's length the road waits for before it stops: the pre-record and three seconds
    // more.
    static constexpr long long kTakeBytes = (kPreRecordSeconds + 3LL) * kBytesPerSecond;

    JackNewUserRoad();

    void SetUp() override;
    // The program and the client leave the server before it ends.
    void TearDown() override;

    // The test client plays channel k - 1 into the program's capture_k alone, for k = 1..8;
    // waits until the ports are there and the signal runs through the server.
    void feedTheProgramsCapturePorts();
    // Waits until the signal has been on the ports for the pre-record and a second more, so that
    // the whole take, pre-record included, holds it (and not the silence from before the client
    // was connected).
    void waitForSignalInPreRecord();
    // The program started, New Project with the signal on the capture ports, track 1 renamed,
    // the record panel filled, and Easy Record once the pre-record holds the signal; waits until
    // track 1's take holds minimumBytes.
    void startOneTake(const std::string& name, long long minimumBytes);
    // startOneTake, and once the take holds a few seconds unlock and stop.
    void recordOneTake(const std::string& name);

    // The server's shape, set before SetUp: its block in frames, and whether it runs
    // synchronously (each cycle waits for every client, so a late one delays it instead of being
    // dropped).
    int block = 1024;
    bool synchronous = false;

    std::unique_ptr<ScopedEnv> serverEnv;
    std::unique_ptr<halyxtest::JackServer> server;
    std::unique_ptr<halyxtest::IdentityFeeder> feeder;
    // The client's cycles when it was connected.
    int64_t fedAt = 0;
};

} // namespace livetest
