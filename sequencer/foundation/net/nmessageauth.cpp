/*
 * Computes and checks the authentication trailer with OpenSSL's HMAC. Sending and receiving both
 * go through computeTag, so the two sides agree only while label, payload, time and nonce are fed
 * in one order. A received trailer passes magic, tag, clock and nonce checks in that order, and
 * its nonce is stored last. One mutex guards the secret and the two nonce containers; the private
 * helpers expect their caller to hold it.
 */
#include "sequencer/foundation/net/nmessageauth.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <ctime>

namespace {

constexpr char8 kTrailerMagic[4] = {'T', 'V', 'M', '1'};
// 24 bytes, starting at trailer offset 4 after the magic. The tag therefore starts at 28 and its
// 32 bytes end at 60, which is kTrailerSize.
constexpr int32 kTimeAndNonceSize = 8 + NMessageAuth::kNonceSize;

// The label enters the tag but is not sent, so a datagram presented as a frame fails with
// kWrongTag even though its bytes are unchanged.
const char8* labelOf(NMessageAuth::Channel channel) {
    return channel == NMessageAuth::kDatagram ? "TOLVANE-UDP1" : "TOLVANE-TCP1";
}

// Shifting bytes out gives little-endian on every host: 258 becomes 02 01 followed by six zeros.
// getInt64 is the exact reverse.
void putInt64(uint8* out, int64 value) {
    uint64 bits = static_cast<uint64>(value);
    for (int32 i = 0; i < 8; i++) out[i] = static_cast<uint8>(bits >> (8 * i));
}

int64 getInt64(const uint8* in) {
    uint64 bits = 0;
    for (int32 i = 0; i < 8; i++) bits |= static_cast<uint64>(in[i]) << (8 * i);
    return static_cast<int64>(bits);
}

} // namespace

NMessageAuth::NMessageAuth() = default;

NMessageAuth::~NMessageAuth() {
    clearSecret();
}

bool NMessageAuth::setSecret(const uint8* data, int32 length) {
    if (!data || length < kMinSecretSize || length > kMaxSecretSize) return false;
    std::lock_guard<std::mutex> guard(lock);
    // Wiped before assign, which may free the old buffer with the old key still in it.
    if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
    secret.assign(data, data + length);
    seen.clear();
    expiries.clear();
    return true;
}

void NMessageAuth::clearSecret() {
    std::lock_guard<std::mutex> guard(lock);
    if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
    seen.clear();
    expiries.clear();
}

bool NMessageAuth::hasSecret() const {
    std::lock_guard<std::mutex> guard(lock);
    return !secret.empty();
}

int64 NMessageAuth::now() {
    return static_cast<int64>(std::time(nullptr));
}

// Reads secret without locking, because the callers already hold the non-recursive mutex. tag
// needs room for kTagSize bytes.
bool NMessageAuth::computeTag(const uint8* data, size_t length, Channel channel, const uint8* timeAndNonce,
                              uint8* tag) const {
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (!mac) return false;
    EVP_MAC_CTX* context = EVP_MAC_CTX_new(mac);
    bool ok = context != nullptr;
    if (ok) {
        char digest[] = "SHA256";
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
        const char8* label = labelOf(channel);
        size_t written = 0;
        ok =
            EVP_MAC_init(context, secret.data(), secret.size(), params) == 1 &&
            EVP_MAC_update(context, reinterpret_cast<const unsigned char*>(label), std::strlen(label)) == 1 &&
            (length == 0 || EVP_MAC_update(context, data, length) == 1) &&
            EVP_MAC_update(context, timeAndNonce, kTimeAndNonceSize) == 1 &&
            EVP_MAC_final(context, tag, &written, kTagSize) == 1 && written == static_cast<size_t>(kTagSize);
    }
    // Both free calls accept null, so a context that could not be made takes the same way out.
    EVP_MAC_CTX_free(context);
    EVP_MAC_free(mac);
    return ok;
}

bool NMessageAuth::appendTrailer(std::vector<uint8>& data, Channel channel, int64 time) const {
    std::lock_guard<std::mutex> guard(lock);
    if (secret.empty()) return false;
    uint8 trailer[kTrailerSize];
    std::memcpy(trailer, kTrailerMagic, 4);
    putInt64(trailer + 4, time);
    if (RAND_bytes(trailer + 12, kNonceSize) != 1) return false;
    // The payload grows only after the tag is complete, so a failure leaves data as it was.
    if (!computeTag(data.data(), data.size(), channel, trailer + 4, trailer + 4 + kTimeAndNonceSize))
        return false;
    data.insert(data.end(), trailer, trailer + kTrailerSize);
    return true;
}

// The comparison is strict to match verify. A time of 1000 expires at 1120 and is still accepted
// at 1120, so its nonce must still be known then; at 1121 the clock check refuses it.
void NMessageAuth::forgetExpired(int64 now) {
    while (!expiries.empty() && expiries.begin()->first < now) {
        seen.erase(expiries.begin()->second);
        expiries.erase(expiries.begin());
    }
}

NMessageAuth::Result NMessageAuth::verify(const uint8* data, size_t length, Channel channel, int64 now) {
    if (!data || length < static_cast<size_t>(kTrailerSize)) return kNoTrailer;
    const size_t payload = length - kTrailerSize;
    const uint8* trailer = data + payload;
    if (std::memcmp(trailer, kTrailerMagic, 4) != 0) return kNoTrailer;
    std::lock_guard<std::mutex> guard(lock);
    if (secret.empty()) return kNoSecret;
    uint8 expected[kTagSize];
    if (!computeTag(data, payload, channel, trailer + 4, expected)) return kWrongTag;
    bool same = CRYPTO_memcmp(expected, trailer + 4 + kTimeAndNonceSize, kTagSize) == 0;
    OPENSSL_cleanse(expected, sizeof(expected));
    if (!same) return kWrongTag;
    // Read after the tag matched, so kStaleTime means a sender with the right secret but a distant
    // clock.
    const int64 time = getInt64(trailer + 4);
    // Written so that no extreme time overflows.
    if (time < now - kWindowSeconds || time > now + kWindowSeconds) return kStaleTime;
    forgetExpired(now);
    Nonce nonce;
    std::memcpy(nonce.data(), trailer + 12, kNonceSize);
    if (seen.count(nonce) != 0) return kReplayed;
    // Refuses instead of dropping an old nonce, since a dropped one could be replayed within its
    // window.
    if (seen.size() >= kMaxNonces) return kCacheFull;
    seen.insert(nonce);
    // A sender's clock may run 120 s ahead, so a nonce can stay for up to 240 s of local time.
    expiries.emplace(time + kWindowSeconds, nonce);
    return kAccepted;
}

const char8* NMessageAuth::describe(Result result) {
    switch (result) {
    case kAccepted:
        return "accepted";
    case kNoSecret:
        return "no shared secret";
    case kNoTrailer:
        return "no authentication trailer";
    case kWrongTag:
        return "wrong authentication tag";
    case kStaleTime:
        return "time outside the accepted window";
    case kReplayed:
        return "replayed nonce";
    case kCacheFull:
        return "too many recent messages";
    }
    return "refused";
}
