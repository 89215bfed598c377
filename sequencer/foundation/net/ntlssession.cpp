/*
 * Runs a TLS client over a caller's Transport by wrapping it in a custom OpenSSL BIO. The connect
 * method builds context, BIO and SSL object in that order, binds the expected host, then performs
 * the handshake; OpenSSL calls back into transportRead and transportWrite for the raw bytes. The
 * connected flag is set only after verification and gates read, write and shutdown. OpenSSL's
 * error queue belongs to the thread, not the session, so it is emptied around the calls to keep
 * old errors out of new results.
 */
#include "sequencer/foundation/net/ntlssession.h"

#include "sequencer/base/objects/diaglog.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <string>

struct NTlsSession::State {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    BIO_METHOD* method = nullptr;
    Transport* transport = nullptr;

    // Runs correctly after a connect that stopped halfway, since these functions accept null. The
    // method table goes last because the BIO freed with ssl still refers to it.
    ~State() {
        SSL_free(ssl); // frees the BIO too
        SSL_CTX_free(context);
        BIO_meth_free(method);
    }
};

namespace {

constexpr const char8* kTlsLogArea = "NTlsSession";

NTlsSession::Transport* transportOf(BIO* bio) {
    return static_cast<NTlsSession::Transport*>(BIO_get_data(bio));
}

// Retry flags are cleared and never set, so OpenSSL takes a failed send as final instead of asking
// for another attempt.
int transportWrite(BIO* bio, const char* data, int length) {
    BIO_clear_retry_flags(bio);
    NTlsSession::Transport* transport = transportOf(bio);
    if (!transport || length <= 0) return 0;
    int32 sent = transport->send(data, length);
    return sent > 0 ? sent : -1;
}

// The record layer asks for exactly the bytes of the record it reads, so a transport that
// blocks until all asked bytes arrived never waits past the record's end.
int transportRead(BIO* bio, char* buffer, int length) {
    BIO_clear_retry_flags(bio);
    NTlsSession::Transport* transport = transportOf(bio);
    if (!transport || length <= 0) return 0;
    int32 received = transport->receive(buffer, length);
    return received > 0 ? received : 0;
}

// OpenSSL flushes the BIO during the handshake and treats a result of 0 as failure, so the flush
// must answer 1 although nothing is buffered here.
long transportControl(BIO*, int command, long, void*) {
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int transportCreate(BIO* bio) {
    // OpenSSL refuses to read or write through a BIO that is not marked initialised.
    BIO_set_init(bio, 1);
    return 1;
}

// The reason of the first queued OpenSSL error, else fallback; empties the queue.
std::string queuedReason(const char8* fallback) {
    unsigned long code = ERR_get_error();
    std::string reason;
    if (code != 0) {
        const char* text = ERR_reason_error_string(code);
        if (text) {
            reason = text;
        } else {
            // Codes without a registered text are rendered in OpenSSL's generic form, cut to fit
            // the buffer.
            char buffer[256];
            ERR_error_string_n(code, buffer, sizeof(buffer));
            reason = buffer;
        }
    } else {
        reason = fallback;
    }
    ERR_clear_error();
    return reason;
}

bool isAddressLiteral(const char8* host) {
    in_addr address;
    return inet_pton(AF_INET, host, &address) == 1;
}

} // namespace

NTlsSession::NTlsSession() : state(new State) {}

NTlsSession::~NTlsSession() {
    delete state;
}

bool NTlsSession::connect(Transport& transport, const char8* host) {
    ERR_clear_error();
    // An existing SSL object marks the session as used; a further connection needs a new
    // NTlsSession.
    if (state->ssl || !host || !host[0]) {
        diagLog(kTlsLogArea, "TLS connection refused: %s",
                state->ssl ? "session already used" : "no host name");
        return false;
    }
    state->transport = &transport;
    state->context = SSL_CTX_new(TLS_client_method());
    if (!state->context) {
        diagLog(kTlsLogArea, "TLS set-up failed: %s", queuedReason("no context").c_str());
        return false;
    }
    SSL_CTX_set_min_proto_version(state->context, TLS1_2_VERSION);
    // With SSL_VERIFY_PEER and no callback, a certificate chain that does not verify ends the
    // handshake itself.
    SSL_CTX_set_verify(state->context, SSL_VERIFY_PEER, nullptr);
    if (SSL_CTX_set_default_verify_paths(state->context) != 1) {
        diagLog(kTlsLogArea, "TLS set-up failed: trust store not loaded: %s",
                queuedReason("unknown").c_str());
        return false;
    }

    state->method = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "network stream");
    if (!state->method || BIO_meth_set_write(state->method, transportWrite) != 1 ||
        BIO_meth_set_read(state->method, transportRead) != 1 ||
        BIO_meth_set_ctrl(state->method, transportControl) != 1 ||
        BIO_meth_set_create(state->method, transportCreate) != 1) {
        diagLog(kTlsLogArea, "TLS set-up failed: %s", queuedReason("no transport").c_str());
        return false;
    }
    state->ssl = SSL_new(state->context);
    BIO* bio = state->ssl ? BIO_new(state->method) : nullptr;
    if (!bio) {
        diagLog(kTlsLogArea, "TLS set-up failed: %s", queuedReason("no session").c_str());
        return false;
    }
    // Must be set before the handshake: without the pointer both transport callbacks answer 0.
    BIO_set_data(bio, &transport);
    // The same BIO serves both directions, and the SSL object takes over its single reference, so
    // it is not freed separately.
    SSL_set_bio(state->ssl, bio, bio);

    // Must precede the handshake, which checks the certificate against the host set here. An
    // address literal gets only the IP check, as SNI carries DNS names; for a name, both the SNI
    // and the host check must be accepted.
    bool literal = isAddressLiteral(host);
    bool named =
        literal ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(state->ssl), host) == 1
                : SSL_set_tlsext_host_name(state->ssl, host) == 1 && SSL_set1_host(state->ssl, host) == 1;
    if (!named) {
        diagLog(kTlsLogArea, "TLS connection to %s refused: %s", host,
                queuedReason("host not usable").c_str());
        return false;
    }

    if (SSL_connect(state->ssl) != 1) {
        // A verification error explains the failure better than the generic queued one, so it is
        // preferred when there is one.
        long verified = SSL_get_verify_result(state->ssl);
        std::string reason = verified != X509_V_OK ? X509_verify_cert_error_string(verified)
                                                   : queuedReason("connection ended during the handshake");
        ERR_clear_error();
        diagLog(kTlsLogArea, "TLS connection to %s failed: %s", host, reason.c_str());
        return false;
    }
    X509* certificate = SSL_get1_peer_certificate(state->ssl);
    long verified = SSL_get_verify_result(state->ssl);
    X509_free(certificate);
    // The result is X509_V_OK also when the server sent no certificate, so its presence is tested
    // separately. The pointer serves only as a null test after the free above.
    if (!certificate || verified != X509_V_OK) {
        diagLog(kTlsLogArea, "TLS connection to %s failed: %s", host,
                certificate ? X509_verify_cert_error_string(verified) : "no server certificate");
        return false;
    }
    connected = true;
    return true;
}

int32 NTlsSession::read(void* buffer, int32 length) {
    if (!connected || !buffer || length <= 0) return 0;
    int32 total = 0;
    auto* bytes = static_cast<uint8*>(buffer);
    // One SSL_read returns at most one record's data, 16384 bytes, so a read of 20000 takes at
    // least two rounds.
    while (total < length) {
        // SSL_get_error also looks at the error queue, so a leftover entry could turn an orderly
        // end into an error.
        ERR_clear_error();
        int got = SSL_read(state->ssl, bytes + total, length - total);
        if (got <= 0) {
            int error = SSL_get_error(state->ssl, got);
            // After the peer's closing alert the session stays connected, so shutdown can still
            // send its own alert. Other errors end it.
            if (error != SSL_ERROR_ZERO_RETURN) connected = false;
            ERR_clear_error();
            break;
        }
        total += got;
    }
    return total;
}

int32 NTlsSession::write(const void* buffer, int32 length) {
    if (!connected || !buffer || length <= 0) return 0;
    int32 total = 0;
    auto* bytes = static_cast<const uint8*>(buffer);
    while (total < length) {
        ERR_clear_error();
        int sent = SSL_write(state->ssl, bytes + total, length - total);
        if (sent <= 0) {
            // A failed write is not retried; from here on read and write return 0 and shutdown
            // does nothing.
            connected = false;
            ERR_clear_error();
            break;
        }
        total += sent;
    }
    return total;
}

void NTlsSession::shutdown() {
    // This also skips sessions that broke down, as OpenSSL forbids SSL_shutdown after a fatal
    // error.
    if (!connected) return;
    ERR_clear_error();
    // A single call sends the alert without waiting for the peer's.
    SSL_shutdown(state->ssl);
    ERR_clear_error();
    connected = false;
}
