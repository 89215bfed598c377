// `NTlsSession`, the client side of one TLS connection (TLS 1.2 or later) over a byte transport
// that the caller supplies, such as a connected network stream. The HTTP client runs its https
// requests through it.
//
// The server's certificate chain is verified against the system trust store (which honours
// $SSL_CERT_FILE and $SSL_CERT_DIR), and the certificate must name the host: a DNS name is
// checked as a host name and also sent as the server name (SNI), an IPv4 literal is checked as
// an IP address. A failed handshake writes one diagnostic log line with the reason ("self-signed
// certificate", "IP address mismatch", ...), never any key material.
//
// One thread uses a session at a time; the transport decides how long a read may block, and
// aborting the transport makes a blocked read return. OpenSSL stays inside ntlssession.cpp.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class NTlsSession {
public:
    // The bytes underneath the session. Both answer the bytes moved, 0 or less when the
    // connection ended, failed or was aborted.
    class Transport {
    public:
        virtual int32 receive(void* buffer, int32 length) = 0;
        virtual int32 send(const void* buffer, int32 length) = 0;

    protected:
        ~Transport() = default;
    };

    NTlsSession();
    ~NTlsSession();
    NTlsSession(const NTlsSession&) = delete;
    NTlsSession& operator=(const NTlsSession&) = delete;

    // Runs the handshake over transport, which must outlive the session. False, with a log line
    // naming the reason, when the handshake or the verification of the server fails; the session
    // is then unusable.
    bool connect(Transport& transport, const char8* host);
    bool isConnected() const { return connected; }

    // Reads until length bytes arrived or the connection ended; answers the bytes read.
    int32 read(void* buffer, int32 length);
    // Writes all bytes unless the connection fails; answers the bytes written.
    int32 write(const void* buffer, int32 length);
    // Sends the closing alert when the session is connected; the transport stays open.
    void shutdown();

private:
    struct State;
    State* state;
    bool connected = false;
};
