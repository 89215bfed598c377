// `FUrlHttpHandler` and `FUrlHttpsHandler`, the URL handlers of "http" (default port 80) and
// "https" (default port 443). Opening a URL sends one HTTP/1.0 GET, directly or through the proxy
// of the settings group "HttpHandlerDefaults", reads and keeps the response's header block and
// leaves the stream at the first byte of the body, which the caller reads through the URL's
// stream.
//
// Whether a request runs over TLS is decided by the URL's protocol at the moment of the request,
// not by the handler's class, because a redirect can change it. https verifies the server's
// certificate (ntlssession.h) and goes through a proxy with CONNECT, so the proxy sees only the
// host and port. A redirect from https to http is refused.
//
// Basic challenges are answered: a proxy's (407, only while a proxy is in use) with "Proxy User"
// and the proxy password, a server's (401) with what the user types into the credentials dialog
// (credentialshook.h). Typed credentials go only to the scheme, host and port they were typed
// for. The proxy password is a secret: it is kept in the key file "HttpProxyPasswd.key" in the
// "Keys" folder beside the settings files, never in the settings file and never in a log line;
// one found in an old settings file is moved there once.
//
// Outside input is bounded: at most kMaxRedirects redirects and kMaxChallenges answered 401 and
// 407 challenges each per `open`, and the header block's bounds of httpheaderreader.h; past any
// of them `open` is false. Host texts with blanks or control characters are refused.
//
// Threads: `open` runs on a worker thread or on the main thread. On a worker it uses the settings
// as the main thread last read them (see reloadSettings). On a worker a 401 hands the
// credentials question to the main thread through the messenger and waits for the answer; the
// wait ends false on `abort` or when the messenger shuts down. On the main thread the dialog is
// asked directly. `abort` may come from any thread; everything else from the thread that opens.
#pragma once

#include "sequencer/base/threads/fsyncevent.h"
#include "sequencer/foundation/net/furlhandler.h"
#include "sequencer/foundation/net/httpheaderreader.h"

#include <atomic>
#include <mutex>
#include <string>

class FUrlStream;

class FUrlHttpHandler : public FUrlHandler {
public:
    CMOBJECT_CLASS(FUrlHttpHandler, FUrlHandler)

    static constexpr int32 kMaxRedirects = 5;
    static constexpr int32 kMaxChallenges = 2;
    // The settings group the handler reads its proxy from, and the group's keys.
    static constexpr const char8* kSettingsGroup = "HttpHandlerDefaults";
    static constexpr const char8* kUseProxy = "Use Proxy";
    static constexpr const char8* kProxyHost = "Proxy Host";
    static constexpr const char8* kProxyPort = "Proxy Port";
    static constexpr const char8* kProxyUser = "Proxy User";
    static constexpr const char8* kProxyPasswd = "Proxy Passwd";

    explicit FUrlHttpHandler(FUrl* url = nullptr);
    ~FUrlHttpHandler() override;
    FUrlHttpHandler(const FUrlHttpHandler&) = delete;
    FUrlHttpHandler& operator=(const FUrlHttpHandler&) = delete;

    // True at once when a stream is open. False for a connection failure, a short write, a
    // status from 400 to 599, a refused redirect or certificate, a cancelled dialog, a bound
    // passed or an abort; the handler is then closed again.
    bool open() override;
    bool close() override;
    // Ends a blocked read or a wait for the credentials dialog; the handler keeps its stream.
    void abort() override;
    FStream* getStream() override;
    // The last "Content-Length" of the response, 0 when none.
    int64 getSize() override { return contentLength; }
    // "authenticate WWW": asks for the credentials on the main thread and wakes the waiting
    // `open`; 0 for any other message.
    int32 handleMessage(FMessage* message) override;

    // Every non-empty header line received, each followed by "\n" (the status line first).
    const String& getResponseText() const { return responseText; }

    // Stores the proxy password in its key file (an empty text removes the password); false
    // when it could not be written. For the preferences and the tests.
    static bool setProxyPassword(const ConstString& password);

    // The settings group "HttpHandlerDefaults" belongs to the main thread: every `open` there reads
    // it and publishes what it read for the opens of worker threads, which never touch the pool.
    // Start-up and the loading of the settings read it too; whoever changes the group on the main
    // thread (the preferences) calls this so that workers see the change. Does nothing elsewhere.
    static void reloadSettings();

    static FUrlHandler* create(FUrl& url);
    // Registers "http" (80) and "https" (443) with the URL-handler registry, once; the start-up
    // procedures "FUrlHttpHandler" and "FUrlHttpsHandler" call it, and so may tests.
    static void registerSchemes();

private:
    struct ProxySettings;
    struct Limits;
    enum class Step { kDone, kFailed, kAgain };

    // One request and its header block.
    Step fetch(Limits& limits);
    // The CONNECT through the proxy that an https request runs in.
    Step openTunnel(FUrlStream& through, const ProxySettings& proxy, const std::string& host, Limits& limits);
    // Reads until the header block gives an event other than kNeedMore.
    HttpHeaderReader::Event readHeaderEvent(FUrlStream& from, HttpHeaderReader& into);
    // The end of the header block or of the connection: done unless the status is an error.
    Step finishResponse(FUrlStream& from, HttpHeaderReader::Event event);
    Step followRedirect(bool secure, Limits& limits);
    // Asks for the credentials of the current URL; true when they were given.
    bool askCredentials();
    // Closes and releases the stream; false when there was none.
    bool dropStream();
    // Takes over the caller's reference to newStream.
    void takeStream(FUrlStream* newStream);

    HttpHeaderReader reader;
    String responseText;
    int64 contentLength = 0;
    int32 proxyAuthentication = 0;
    int32 wwwAuthentication = 0;
    // The typed credentials and the "scheme://host:port" they were typed for.
    std::mutex credentialsLock;
    String user;
    String password;
    String credentialsOrigin;
    int32 dialogResult = 0;
    FSyncEvent dialogDone;
    std::atomic<bool> aborted{false};
    // Guards the stream pointer against `abort` from another thread.
    std::mutex streamLock;
};

// The handler of "https"; the request runs over TLS because of the URL's protocol.
class FUrlHttpsHandler : public FUrlHttpHandler {
public:
    CMOBJECT_CLASS(FUrlHttpsHandler, FUrlHttpHandler)

    explicit FUrlHttpsHandler(FUrl* url = nullptr) : FUrlHttpHandler(url) {}

    static FUrlHandler* create(FUrl& url);
};
