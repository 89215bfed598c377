// Loopback addresses of this process alone, for tests of the network messenger: 127.a.b.host with
// a and b from the process id, so that test programs running side by side never share an address
// (and thus never the messenger's fixed ports).
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <string>

namespace processloopback {

// In network order.
inline uint32 testAddress(int32 host) {
    const uint32 pid = static_cast<uint32>(::getpid());
    const uint32 a = 10 + (pid / 250) % 240;
    const uint32 b = 1 + pid % 250;
    return htonl((127u << 24) | (a << 16) | (b << 8) | static_cast<uint32>(host));
}

// The dotted form of an address in network order.
inline std::string addressText(uint32 address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr value{address};
    ::inet_ntop(AF_INET, &value, text, sizeof(text));
    return text;
}

} // namespace processloopback
