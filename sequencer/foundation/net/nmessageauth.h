// `NMessageAuth`: the authentication of the network messenger's datagrams and frames.
//
// Every datagram and every message frame ends in a 60-byte trailer: "TVM1", the sender's clock
// as int64 little-endian Unix seconds, 16 random bytes (the nonce) and an HMAC-SHA256 keyed by
// the shared secret over a label naming the channel ("TOLVANE-UDP1" or "TOLVANE-TCP1"), every
// byte before the trailer, the time and the nonce. A receiver takes the data only when the tag
// matches, the time lies within 120 s of its own clock and the nonce was not seen within that
// window. Only peers that hold the secret can thus announce themselves or deliver messages, and
// a recorded datagram or frame cannot be played again.
//
// The secret and the tags are never logged. All operations may be called from any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <array>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <vector>

class NMessageAuth {
public:
    static constexpr int32 kTrailerSize = 60;
    static constexpr int32 kNonceSize = 16;
    static constexpr int32 kTagSize = 32;
    // A shorter secret is refused.
    static constexpr int32 kMinSecretSize = 16;
    static constexpr int32 kMaxSecretSize = 4096;
    // The largest distance between the sender's and the receiver's clock, in seconds.
    static constexpr int64 kWindowSeconds = 120;
    // Nonces remembered at most; when the cache is full of nonces that are still within the
    // window, further data is refused until some of them expire.
    static constexpr size_t kMaxNonces = 16384;

    enum Channel : int32 { kDatagram, kFrame };
    enum Result : int32 { kAccepted, kNoSecret, kNoTrailer, kWrongTag, kStaleTime, kReplayed, kCacheFull };

    NMessageAuth();
    ~NMessageAuth();
    NMessageAuth(const NMessageAuth&) = delete;
    NMessageAuth& operator=(const NMessageAuth&) = delete;

    // False (and the secret unchanged) for fewer than kMinSecretSize or more than
    // kMaxSecretSize bytes. A new secret forgets the nonces seen.
    bool setSecret(const uint8* data, int32 length);
    void clearSecret();
    bool hasSecret() const;

    // Appends the trailer over all of data; false without a secret or when the system gives no
    // random bytes. time: the sender's Unix seconds.
    bool appendTrailer(std::vector<uint8>& data, Channel channel, int64 time) const;
    bool appendTrailer(std::vector<uint8>& data, Channel channel) const {
        return appendTrailer(data, channel, now());
    }

    // Checks the trailer at the end of data (the payload is the length - kTrailerSize bytes
    // before it) against the clock value now and records its nonce when it is accepted.
    Result verify(const uint8* data, size_t length, Channel channel, int64 now);

    // The reason for a log line.
    static const char8* describe(Result result);
    // The system clock in Unix seconds.
    static int64 now();

private:
    using Nonce = std::array<uint8, kNonceSize>;

    bool computeTag(const uint8* data, size_t length, Channel channel, const uint8* timeAndNonce,
                    uint8* tag) const;
    void forgetExpired(int64 now);

    mutable std::mutex lock;
    std::vector<uint8> secret;
    std::set<Nonce> seen;
    // Expiry time (the sender's time + the window) of every nonce in seen.
    std::multimap<int64, Nonce> expiries;
};
