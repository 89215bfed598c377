/*
 * Translates between host names and IPv4 addresses and holds the process-wide network switches.
 * Lookups go through `resolveName`, which prefers an installed resolver to the system's; dotted
 * addresses are parsed directly and never reach it. Addresses are `uint32` values in network
 * order, so their bytes in memory read from left to right as in the dotted text. The shared
 * settings are atomics, so any thread may read or change them.
 */
#include "sequencer/foundation/net/nresolver.h"

#include "sequencer/base/objects/diaglog.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/threads/threadtimerqueue.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
std::atomic<NResolverFunction> installedResolver{nullptr};
std::atomic<bool> reverseLookups{true};
std::atomic<bool> ready{true};
} // namespace

// Returns the previous resolver so that a caller can put it back; null selects the system resolver
// again.
NResolverFunction setNameResolver(NResolverFunction resolver) {
    return installedResolver.exchange(resolver, std::memory_order_acq_rel);
}

bool resolveName(NNameQuery& query) {
    NResolverFunction resolver = installedResolver.load(std::memory_order_acquire);
    return resolver ? resolver(query) : systemNameResolver(query);
}

bool systemNameResolver(NNameQuery& query) {
    if (query.reverse) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = query.address;
        char8 name[NI_MAXHOST] = {};
        // `NI_NAMEREQD` makes an address without a name fail instead of returning its digits as
        // the name.
        if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof(address), name, sizeof(name),
                        nullptr, 0, NI_NAMEREQD) != 0)
            return false;
        std::snprintf(query.name, sizeof(query.name), "%.*s", int(sizeof(query.name) - 1), name);
        return true;
    }
    if (!query.host || !*query.host) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps `getaddrinfo` from listing the same address once per type.
    hints.ai_socktype = query.protocol == IPPROTO_UDP ? SOCK_DGRAM : SOCK_STREAM;
    hints.ai_protocol = query.protocol;
    addrinfo* found = nullptr;
    if (getaddrinfo(query.host, nullptr, &hints, &found) != 0 || !found) return false;
    bool ok = false;
    for (addrinfo* entry = found; entry; entry = entry->ai_next)
        if (entry->ai_family == AF_INET && entry->ai_addr) {
            query.address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
            ok = true;
            break;
        }
    freeaddrinfo(found);
    return ok;
}

// `address` is written only on success, so a caller's value survives a failed lookup.
bool resolveHostToAddress(const char8* host, int32 protocol, uint32& address) {
    if (!host) return false;
    if (parseDottedAddress(host, address)) return true;
    NNameQuery query;
    query.host = host;
    query.protocol = protocol;
    if (!resolveName(query)) return false;
    address = query.address;
    return true;
}

bool resolveAddressToName(uint32 address, String& name) {
    NNameQuery query;
    query.reverse = true;
    query.address = address;
    if (!resolveName(query)) return false;
    // An installed resolver may have filled the whole array, so the end is forced before the text
    // is read.
    query.name[sizeof(query.name) - 1] = 0;
    name.assign(query.name);
    return true;
}

char8* formatAddress(uint32 address, char8* out) {
    const auto* bytes = reinterpret_cast<const uint8*>(&address);
    std::snprintf(out, 16, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return out;
}

// Accepts exactly four decimal parts and nothing after them; "1.2.3" fails at the missing dot.
// Leading zeros stay decimal, so "010" is 10.
bool parseDottedAddress(const char8* text, uint32& address) {
    if (!text) return false;
    uint8 bytes[4] = {};
    const char8* p = text;
    for (int32 part = 0; part < 4; part++) {
        if (part > 0) {
            if (*p != '.') return false;
            p++;
        }
        int32 value = 0;
        int32 digits = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
            // Checked at every digit, so "300" fails on its third and `value` cannot overflow.
            if (++digits > 3 || value > 255) return false;
            p++;
        }
        if (digits == 0) return false;
        bytes[part] = static_cast<uint8>(value);
    }
    if (*p) return false;
    std::memcpy(&address, bytes, 4);
    return true;
}

// Unset, empty and "0" mean off; any other text, even "no", means on.
bool isLoopbackOnly() {
    const char* value = std::getenv("SEQ_NET_LOOPBACK_ONLY");
    return value && *value && std::strcmp(value, "0") != 0;
}

bool isLoopbackAddress(uint32 address) {
    return (ntohl(address) >> 24) == 127;
}

bool isDestinationAllowed(uint32 address, const char8* what) {
    if (!isLoopbackOnly() || isLoopbackAddress(address)) return true;
    char8 text[16];
    diagLog("net", "%s to %s refused: SEQ_NET_LOOPBACK_ONLY allows 127.0.0.0/8 only", what ? what : "send",
            formatAddress(address, text));
    return false;
}

uint32 anyLocalAddress() {
    return isLoopbackOnly() ? htonl(INADDR_LOOPBACK) : htonl(INADDR_ANY);
}

bool reverseLookupsEnabled() {
    return reverseLookups.load(std::memory_order_acquire);
}

void setReverseLookupsEnabled(bool enabled) {
    reverseLookups.store(enabled, std::memory_order_release);
}

bool socketsReady() {
    return ready.load(std::memory_order_acquire);
}

void setSocketsReady(bool value) {
    ready.store(value, std::memory_order_release);
}

int64 netMonotonicMilliseconds() {
    return ThreadTimerQueue::now();
}
