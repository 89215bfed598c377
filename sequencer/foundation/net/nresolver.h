// What the socket layer shares: the one name resolver, the loopback-only policy, the flag that
// allows reverse lookups, the sockets-ready flag and the time limits of network waits.
//
// Every name lookup of the network classes (name to IPv4 address, address to name) goes through
// `resolveName`, which calls the installed resolver function; tests install their own so that no
// test waits on DNS. Addresses are IPv4 in network byte order throughout.
//
// Loopback-only policy: when the environment variable SEQ_NET_LOOPBACK_ONLY is set to anything
// but "" or "0", destinations outside 127.0.0.0/8 are refused (with a diagnostic log line) and
// "all local addresses" binds as 127.0.0.1. The variable is read on each check.
//
// All functions are safe from any thread except the audio thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class String;

// Time limits of network waits, in milliseconds. Every wait also ends at once when the socket is
// closed or its stream aborted.
inline constexpr int32 kNetConnectTimeout = 10000;
// The longest an HTTP read waits without any data arriving.
inline constexpr int32 kNetHttpReadIdleTimeout = 30000;
// The longest a messenger frame may take to arrive whole.
inline constexpr int32 kNetFrameDeadline = 5000;
// The longest a send waits for room in the socket's buffer before it gives up.
inline constexpr int32 kNetSendTimeout = 30000;

// Status codes of socket operations.
enum : int32 {
    kNetOk = 0,
    kNetNoSocket = -3001,
    kNetBindFailed = -3002,
    kNetConnectFailed = -3003,
    kNetAddressFailed = -3004,
    kNetRefused = -3005,  // the loopback-only policy refused the destination
    kNetTimedOut = -3006, // a time limit ran out (connect)
    kNetListenFailed = -3007,
};

// One lookup: forward (host name to its first IPv4 address) or reverse (address to host name).
struct NNameQuery {
    bool reverse = false;
    // Forward: the name to look up and the protocol for the hints (6 TCP, 17 UDP, 0 any).
    const char8* host = nullptr;
    int32 protocol = 0;
    // Forward: the result; reverse: the address to look up. Network byte order.
    uint32 address = 0;
    // Reverse: the host name found, NUL-terminated (cut to fit).
    char8 name[256] = {};
};

// True when the lookup found an answer (filled into query). Must be callable from any thread.
using NResolverFunction = bool (*)(NNameQuery& query);

// Installs resolver (null: back to the system's getaddrinfo/getnameinfo); answers the previous
// one (null for the system's).
NResolverFunction setNameResolver(NResolverFunction resolver);
// Runs the installed resolver.
bool resolveName(NNameQuery& query);
// The system's resolver: getaddrinfo (IPv4, stream for protocol 6, datagram for 17) and
// getnameinfo (NI_NAMEREQD).
bool systemNameResolver(NNameQuery& query);

// Forward lookup of host; false when it does not resolve. A dotted IPv4 text is converted
// without a lookup.
bool resolveHostToAddress(const char8* host, int32 protocol, uint32& address);
// Reverse lookup of address; false when it has no name.
bool resolveAddressToName(uint32 address, String& name);

// The dotted text of address ("127.0.0.1"), into out (at least 16 bytes); answers out.
char8* formatAddress(uint32 address, char8* out);
// Parses a dotted IPv4 text (four decimal values 0-255, nothing else); false for anything else.
bool parseDottedAddress(const char8* text, uint32& address);

// True when SEQ_NET_LOOPBACK_ONLY asks for the loopback-only policy.
bool isLoopbackOnly();
// True when address lies in 127.0.0.0/8.
bool isLoopbackAddress(uint32 address);
// True when a connection or datagram to address is allowed; else logs one line naming what
// (e.g. "connect") and the address, and answers false.
bool isDestinationAllowed(uint32 address, const char8* what);
// The address that stands for "all local addresses": INADDR_ANY, or 127.0.0.1 under the
// loopback-only policy.
uint32 anyLocalAddress();

// Whether reverse lookups (address to name) are made at all; initially true. The messenger turns
// them off when the own address cannot be resolved back; the streams and the server consult it.
bool reverseLookupsEnabled();
void setReverseLookupsEnabled(bool enabled);

// The sockets-ready flag, set by the start-up procedure "NStream" and cleared by its shut-down
// procedure (and by "NSocket"'s). Set from the start too, so that code that runs before the
// start-up procedures (tests) can use sockets. With the flag clear every operation fails.
bool socketsReady();
void setSocketsReady(bool ready);

// A monotonic clock in milliseconds, for deadlines.
int64 netMonotonicMilliseconds();
